#pragma once
// The import's vocabulary: which article fields an import file can fill, under which column
// headings each is recognised, and the two readers of cell values that are neither plain text
// nor numbers. Pure functions over cell values: no database, no settings, no widgets, and no
// errors (a reader that does not understand a value returns nullopt; the caller decides).

#include "importieren/zellen.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace importieren {

// The 20 field keys in recognition order, each with its heading aliases (lower case, as
// written; compared after _kopfname). The order decides which field a heading gets when more
// than one could match. Built once, never changed.
const std::vector<std::pair<QString, QStringList>>& SPALTEN_ERKENNUNG();

// Field key -> 0-based column position; only recognised fields, no position twice.
using Zuordnung = std::map<QString, int>;

// A heading cell normalised for comparison: empty for a cell that counts as empty (nothing,
// "", 0, false); otherwise its text trimmed of Unicode white space, fully case-folded, every
// run of full stops and white space made one blank, trimmed again ("MwSt. %" -> "mwst %").
QString _kopfname(const Zellwert& text);

// One pass over the heading row, left to right: a heading goes to the first field in table
// order that is still free and has an alias equal to the whole normalised heading.
Zuordnung _spalten_zuordnen(const Zeile& kopfzeile);

// The headings the import recognises, one line for each field a user fills, as the import
// window's help lists them in the interface language: every heading it names is one of the
// field's aliases ("•  SAP  oder  Artikelnummer  –  die eigene Nummer (Pflicht)").
QString aufbau_hilfe();

// Yes/no: true for "1", "ja", "j", "yes", "y", "true", "wahr", "x", "wichtig", "hoch"; false for
// "0", "nein", "no", "n", "false", "falsch", "normal" and the empty cell (trimmed, lower case);
// nullopt for anything else.
std::optional<bool> _wahrheitswert(const Zellwert& text);

// Price basis: "netto" for "netto", "net", "net price"; "brutto" for "brutto", "gross",
// "gross price"; only when `standard` is "auto" also "auto" for "auto" and "automatic"; the
// empty cell gives `standard` unchanged (trimmed, case-folded, inner blanks kept); nullopt for
// anything else.
std::optional<QString> _preisbasis(const Zellwert& text, const std::optional<QString>& standard);

}  // namespace importieren

#pragma once
// Field lists: the product-image field that every list holds, the useful fields beside it,
// the test whether a source is set up, and the suggested fields of the field chooser.
//
// A field record is a JSON object {name, selektor, selektor_alt, ist_preis, [wert], ...};
// a field list is a JSON array of them (null counts as the empty list). Rows of table
// `feld` are accepted as well and read by column name.

#include "basis/json.h"
#include "db/datenbank.h"  // PRODUKTBILD_NAME
#include "db/zeile.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace db {

// A template's slim field list (Datenbank::_schlank) as `felder_json` stores it. Throws
// basis::Eingabefehler, with `domain` named, when the text is longer than a restore takes
// (db::lesegrenze): the user's own backup would be refused afterwards.
QString vorlagentext(const basis::Json& schlanke, const QString& domain);

// The ready-made fields of the field chooser: name and whether it is a price, in order.
const std::vector<std::pair<QString, bool>>& FELD_VORSCHLAEGE();

// Whether the record or row is the product-image field: its name, trimmed and fully
// case-folded, equals "Produktbild" case-folded. A missing, null, empty or non-text name
// never matches.
bool ist_produktbild_feld(const basis::Json& feld);
bool ist_produktbild_feld(const Zeile& feld);

// The fields that are not the product-image field, in their order.
// Throws basis::Eingabefehler when `felder` is neither null nor an array of objects.
basis::Json nutzfelder(const basis::Json& felder);
std::vector<Zeile> nutzfelder(const std::vector<Zeile>& felder);

// True when one useful field has a selector that is not blank; fallback selectors and the
// image field's selector do not count. Same errors as nutzfelder().
bool hat_eingerichtete_nutzfelder(const basis::Json& felder);
bool hat_eingerichtete_nutzfelder(const std::vector<Zeile>& felder);

// A new list of new records that holds the product-image field: every image field is named
// "Produktbild", is no price, gets "@image" when its selector is blank, and gains an empty
// `selektor_alt` list and an empty `wert` where those keys are missing; without one, an
// image record {name, selektor, selektor_alt, ist_preis, wert} is appended. Other records
// keep their keys and values. The argument is not changed. Same errors as nutzfelder().
basis::Json produktbild_ergaenzen(const basis::Json& felder);
basis::Json produktbild_ergaenzen(const std::vector<Zeile>& felder);

// The selector paths stored under `schluessel` ("selektor_alt", a finding's "varianten"):
// a list, or the JSON text of one; text entries only, in order. Anything else gives none.
QStringList wegliste(const basis::Json& satz, const char* schluessel);

// A row as a plain record: column names as keys in their order, values in their stored
// types (NULL as null, BLOB as UTF-8 text).
basis::Json feld_als_json(const Zeile& feld);

}  // namespace db

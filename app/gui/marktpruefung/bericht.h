#pragma once
// The report every market check leaves when it ends, however it ends. Settings key
// "marktpruefung_berichte_v1": one JSON list, newest first, at most 100 reports.

#include "basis/json.h"

#include <QString>

#include <optional>

class QAbstractButton;

namespace db {
class Datenbank;
}

namespace marktpruefung {

struct Marktlauf;

inline const QString BERICHTE_SCHLUESSEL = QStringLiteral("marktpruefung_berichte_v1");
inline constexpr int BERICHTE_HOECHSTENS = 100;

// Writes the report of the ending run `lauf` (null counts as an empty run) with `status`
// ("abgeschlossen", "abgebrochen" or "vorzeitig_beendet") at the front of the stored list;
// a damaged stored value is replaced. Puts a one-line summary on `pruefknopf`'s tool tip and
// enables `berichtsknopf` (either may be null). Returns the report written.
basis::Json marktcheck_bericht_speichern(db::Datenbank& db, std::optional<qint64> artikel_id, const Marktlauf* lauf,
                                         const QString& status, QAbstractButton* pruefknopf = nullptr,
                                         QAbstractButton* berichtsknopf = nullptr);

// The stored reports as they stand; an empty list for a missing, empty, unreadable or
// non-list value.
basis::Json marktcheck_berichte_lesen(db::Datenbank& db);

}  // namespace marktpruefung

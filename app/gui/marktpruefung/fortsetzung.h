#pragma once
// The one stored continuation of a cancelled market check: where the market-list pass stood
// and what the run had found so far, so that the next check of the same article at the same
// address can go on at the first market not finished. Settings key
// "marktpruefung_fortsetzen_v1"; "{}" means none (the key is never deleted).

#include "basis/json.h"

#include <QString>

#include <optional>

namespace db {
class Datenbank;
}

namespace marktpruefung {

struct Marktlauf;

inline const QString FORTSETZUNG_SCHLUESSEL = QStringLiteral("marktpruefung_fortsetzen_v1");

// Stores the run's position and results when it can be continued: at least one market of
// the list finished and at least one still open. A market still in progress (any phase but
// "auto_zwischen" and "fertig") counts as open. Otherwise nothing is written and an earlier
// record stays. `lauf` null writes nothing.
void marktcheck_fortsetzung_speichern(db::Datenbank& db, std::optional<qint64> artikel_id, const Marktlauf* lauf);

// The stored record when it belongs to this article (null matches an unstored one) and this
// exact address and stopped inside the market list (0 < auto_index < number of markets);
// nullopt for anything else, including unreadable or damaged values. Changes nothing.
std::optional<basis::Json> marktcheck_fortsetzung_laden(db::Datenbank& db, std::optional<qint64> artikel_id,
                                                        const QString& adresse);

// Clears the record, whatever article it belongs to.
void marktcheck_fortsetzung_loeschen(db::Datenbank& db);

}  // namespace marktpruefung

#pragma once
// The remote configuration of the maker's document service: a minimum and a recommended
// program version, a hint for the update dialogs, and whether the full handover package with
// logins may be made.
//
// laden() and dokument_pruefen() run in a pool job and touch no setting; the stored copy
// ("konfig_dokument") is written and read on the GUI thread, and every read verifies it
// again. Without a valid copy every answer is the one that restricts nothing. The messages
// are German texts through `t`, as for every signed document.

#include "basis/json.h"

#include <QString>

#include <optional>

namespace db {
class Datenbank;
}

namespace konfig {

inline constexpr qint64 MAX_BYTES = 16384;
inline const QString CACHE_SCHLUESSEL = QStringLiteral("konfig_dokument");

// The configuration's address under the build's document service.
QString KONFIG_URL();
// The key that verifies the configuration: the notices key of the build.
QString SCHLUESSEL_HEX();

// Checks a parsed document completely and returns a copy; throws basis::Eingabefehler with the
// first failing check's message.
basis::Json dokument_pruefen(const basis::Json& daten, const QString& schluessel_hex = SCHLUESSEL_HEX());

struct Quelle {
    QString url = KONFIG_URL();
    QString schluessel_hex = SCHLUESSEL_HEX();
    int zeitlimit_ms = 10000;
};

// The verified document, nullopt for 404. Throws basis::Laufzeitfehler for another error status
// or no connection, basis::Eingabefehler for a body that is too large or no valid document
// ("Konfigurationsdatei ist ungültig."). Blocks; never on the GUI thread.
std::optional<basis::Json> laden(const Quelle& quelle = {});

// Stores a document that laden() returned; nothing for nullopt or an empty record.
void cache_schreiben(db::Datenbank& db, const std::optional<basis::Json>& dokument);

// The stored copy verified again; nullopt when missing, empty or no longer valid. Never throws
// for a bad copy.
std::optional<basis::Json> _cache(db::Datenbank& db, const QString& schluessel_hex = SCHLUESSEL_HEX());

QString min_version(db::Datenbank& db, const QString& schluessel_hex = SCHLUESSEL_HEX());
QString empfohlene_version(db::Datenbank& db, const QString& schluessel_hex = SCHLUESSEL_HEX());
QString update_hinweis(db::Datenbank& db, const QString& schluessel_hex = SCHLUESSEL_HEX());
bool vollpaket_erlaubt(db::Datenbank& db, const QString& schluessel_hex = SCHLUESSEL_HEX());

// "sperre" when the running version is below the minimum, else "warnung" when below the
// recommended one, else the empty text. Throws basis::Eingabefehler when a version of a valid
// copy that decides is not a version number.
QString update_pflicht(db::Datenbank& db, const QString& schluessel_hex = SCHLUESSEL_HEX(),
                       const QString& aktuell = QString());

}  // namespace konfig

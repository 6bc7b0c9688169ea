#pragma once
// The signed VAT-rate document of the maker's document service: fetching and checking it, and
// handing its rule record to the VAT rules (steuer).
//
// The VAT rules live in memory, so that net and gross figures stay the same from one start to
// the next the last verified document is also kept in the settings ("steuersaetze_dokument")
// and applied again at every start, verified anew. laden() and aktualisieren() block and run in
// a pool job; the stored copy is read and written on the GUI thread. Messages are German texts
// through `t`, as for every signed document.

#include "basis/json.h"

#include <QString>

#include <optional>

namespace db {
class Datenbank;
}

namespace steuersaetze {

inline constexpr qint64 MAX_BYTES = 65536;
inline const QString CACHE_SCHLUESSEL = QStringLiteral("steuersaetze_dokument");

QString URL();
QString SCHLUESSEL_HEX();  // the update key of the build

// The canonical bytes the signature covers (the caller removes "signatur").
QByteArray _kanonisch(const basis::Json& daten);

// Checks a parsed document completely and returns a copy; throws basis::Eingabefehler with the
// first failing check's message.
basis::Json dokument_pruefen(const basis::Json& daten, const QString& schluessel_hex = SCHLUESSEL_HEX());

struct Quelle {
    QString url = URL();
    QString schluessel_hex = SCHLUESSEL_HEX();
    int zeitlimit_ms = 15000;
};

// The verified document, nullopt for 404. Throws basis::Laufzeitfehler for another error status
// or no connection, basis::Eingabefehler for a body that is too large, no JSON, or fails the
// check (with the check's message). Blocks; never on the GUI thread.
std::optional<basis::Json> laden(const Quelle& quelle = {});

// False for nothing or an empty record; else verifies the document again (its errors pass on),
// applies its "mwst" record to the active VAT rules and returns true.
bool anwenden(const std::optional<basis::Json>& dokument, const QString& schluessel_hex = SCHLUESSEL_HEX());

// laden() and anwenden(); false for 404 and for every failure, which leaves the rules as they
// were. Never throws.
bool aktualisieren(const Quelle& quelle = {});

// aktualisieren() that hands back the verified document it applied (nullopt whenever
// aktualisieren() gives false), so that the job's handler can store it. Never throws.
std::optional<basis::Json> aktualisieren_dokument(const Quelle& quelle = {});

// Stores a verified document that was applied, when it differs from the stored copy. GUI
// thread.
void cache_schreiben(db::Datenbank& db, const basis::Json& dokument);

// Applies the stored copy when it still verifies; false when there is none or it does not.
// Never throws for a bad copy. GUI thread.
bool gespeichert_anwenden(db::Datenbank& db, const QString& schluessel_hex = SCHLUESSEL_HEX());

}  // namespace steuersaetze

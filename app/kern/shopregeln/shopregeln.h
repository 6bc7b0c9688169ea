#pragma once
// The signed shop-rule catalogue of the maker's document service: fetching and checking it
// (laden, dokument_pruefen, _kanonisch) and carrying it into the retailer table (anwenden).
//
// laden() blocks for the whole request and runs in a pool job; everything else runs on any
// thread, anwenden() on the GUI thread, which owns the database.
//
// The document service's address and the verification key are fixed at build time; callers
// pass them only in tests, which sign their catalogues with a key pair of their own.

#include "basis/json.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringView>

#include <optional>

namespace db {
class Datenbank;
}

namespace shopregeln {

// The build's base address of the document service (https).
QString SERVER_URL();
// The build's update key: 64 hexadecimal characters of an Ed25519 public key.
QString UPDATE_PUBKEY_HEX();

inline constexpr qint64 MAX_BYTES = 262144;
inline constexpr int MAX_REGELN = 150;
// The keys of one rule.
const QSet<QString>& FELDER();

// The catalogue's address under `basis`: trailing "/" removed, then "/v1/shop-regeln".
QString url(const QString& basis = SERVER_URL());

struct Quelle {
    QString basis = SERVER_URL();
    QString schluessel_hex = UPDATE_PUBKEY_HEX();
    int zeitlimit_ms = 15000;  // connecting and the whole transfer
};

// Downloads the catalogue and returns it verified; nullopt when the service answers 404 (none
// published). Throws basis::Laufzeitfehler for no connection, a time-out, a refused redirect or
// another error status, basis::Eingabefehler for a body that is too large, no JSON or fails
// dokument_pruefen. Blocks; never on the GUI thread.
std::optional<basis::Json> laden(const Quelle& quelle = {});

// Checks a parsed catalogue completely (format, every rule, the Ed25519 signature under
// `schluessel_hex`) and returns a copy of it; throws basis::Eingabefehler with the first failing
// check's message.
basis::Json dokument_pruefen(const basis::Json& daten, const QString& schluessel_hex = UPDATE_PUBKEY_HEX());

// The bytes the signature covers: `daten` in the canonical JSON style, UTF-8. The caller
// removes "signatur" first.
QByteArray _kanonisch(const basis::Json& daten);

struct Ergebnis {
    int aktualisiert = 0;  // rules applied (entries created or updated)
    int geschuetzt = 0;    // rules skipped because the user made the entry
    qint64 katalog = 0;    // the version in force afterwards; 0 when no catalogue was given
};

// Carries a verified catalogue into `shop_suche` when its version is higher than the one
// applied last: every rule's entry gets the rule's name, address and wholesale flag, except
// entries the user made (`eigen`), and the version goes to `shopregeln_katalog`. All of it is
// one unit of work: a failure stores no entry and no version. Nothing (nullopt, null or an
// empty object) changes nothing. Throws what dokument_pruefen throws, basis::Eingabefehler for
// a stored version that is not a whole number, and the database's errors.
Ergebnis anwenden(db::Datenbank& db, const std::optional<basis::Json>& dokument,
                  const QString& schluessel_hex = UPDATE_PUBKEY_HEX());

}  // namespace shopregeln

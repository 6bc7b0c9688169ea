#pragma once
// The notices of the maker's document service: a signed list of messages for the users, each
// valid between two days and, where the maker wants it, for a range of program versions.
//
// laden() blocks and runs in a pool job; it keeps nothing. Its messages are German texts
// through `t`, so they reach the window in the interface language. This unit also holds the
// notices key, which verifies every document of the newer envelope (terms, configuration,
// notices of schema 2).

#include "basis/json.h"

#include <QList>
#include <QString>

namespace mitteilungen {

// The build's notices key: 64 hexadecimal characters of an Ed25519 public key.
QString MITTEILUNGS_PUBKEY_HEX();
// The notices' address under the build's document service.
QString MITTEILUNGEN_URL();

inline constexpr qint64 MAX_BYTES = 262144;
inline constexpr int MAX_MITTEILUNGEN = 20;

// The version parts of a notice's bound or the program's version, padded to four; throws
// basis::Eingabefehler "Ungültige Versionsnummer in einer Mitteilung." for anything else.
QList<QString> _versionsteile(const QString& version);

// An ISO 8601 date of the years 1 to 9999 naming an existing day: YYYY-MM-DD, YYYYMMDD, or a
// week date (YYYY-Www-D, YYYYWwwD, YYYY-Www, YYYYWww).
bool ist_iso_datum(const QString& text);

struct Schluessel {
    QString update_hex;       // schema 1
    QString mitteilungen_hex; // schema 2
};
Schluessel standard_schluessel();

// Checks a parsed document completely and returns a copy; throws basis::Eingabefehler with the
// first failing check's message.
basis::Json dokument_pruefen(const basis::Json& daten, const Schluessel& schluessel = standard_schluessel());

// Copies of the notices active on `heute` (YYYY-MM-DD; empty: today) for `version` (empty: the
// program's), most important first, then the earliest end, then by id.
basis::Json aktive(const basis::Json& eintraege, const QString& heute = QString(), const QString& version = QString());

struct Quelle {
    QString url = MITTEILUNGEN_URL();
    Schluessel schluessel = standard_schluessel();
    int zeitlimit_ms = 10000;
    QString heute;    // empty: today
    QString version;  // empty: the program's
};

// The active notices (a JSON array); empty for 404. Throws basis::Laufzeitfehler for another
// error status or no connection, basis::Eingabefehler for a body that is too large or no valid
// document ("Mitteilungsdatei ist ungültig."). Blocks; never on the GUI thread.
basis::Json laden(const Quelle& quelle = {});

}  // namespace mitteilungen

#pragma once
// The update manifest of the maker's document service and the comparison of version numbers.
//
// manifest_laden() blocks for the whole request and runs in a pool job; the rest are pure
// functions for any thread. The manifest travels on as its verified JSON record, so that the
// download can verify it again, signature included, before it fetches and before it hands the
// file on; Manifest is a typed view of such a record for callers that only read it.
//
// Every message passes through t.

#include "basis/json.h"

#include <QList>
#include <QString>

namespace updater {

// The manifest's address under the build's document service.
QString UPDATE_MANIFEST_URL();
// The update key of the build (64 hexadecimal characters).
QString UPDATE_PUBKEY_HEX();

inline constexpr int ZEITLIMIT_S = 15;
inline constexpr qint64 MAX_MANIFEST_BYTES = 131072;
inline constexpr qint64 MAX_INSTALLER_BYTES = 629145600;
inline constexpr qsizetype MAX_HINWEISE = 50000;

// The installer's file extension on this platform: the Windows installer ".exe"; on Linux the
// package ".deb", which the package manager installs.
QString INSTALLER_ENDUNG();

// A verified manifest record, read.
struct Manifest {
    QString version;
    QString datei;     // the installer's file name
    QString url;       // "/v1/update/datei/" + datei, relative to the service's base address
    qint64 groesse = 0;
    QString sha256;    // 64 lower-case hexadecimal digits
    QString hinweise;  // release notes, outside text
    QString datum;
};

// Reads a record that manifest_pruefen returned.
Manifest manifest_lesen(const basis::Json& record);

// The three or four numbers of a version number ("1.2.3", "1.2.3.4"); a JSON value that is
// not such a text throws basis::Eingabefehler "Ungültige Versionsnummer in der
// Update-Information.". Groups of any length compare by value (leading zeros dropped), so
// the parts are kept as digit texts.
QList<QString> _versionsteile(const basis::Json& version);
// Compares version parts from the left, the shorter padded with zeros: below 0, 0 or above 0.
int versionsteile_vergleichen(QList<QString> a, QList<QString> b);
// True when `version` is newer than `aktuell` (shorter padded with zeros); throws as above.
bool ist_neuer(const basis::Json& version, const basis::Json& aktuell);
bool ist_neuer(const basis::Json& version);  // against the running program's version

// The full check of a manifest; returns a copy of the record, "signatur" included. Throws
// basis::Eingabefehler with the first failing check's message. `endung` is the installer
// extension the file name must carry.
basis::Json manifest_pruefen(const basis::Json& daten, const QString& schluessel_hex = UPDATE_PUBKEY_HEX(),
                             const QString& endung = INSTALLER_ENDUNG());

struct Quelle {
    QString url = UPDATE_MANIFEST_URL();
    QString schluessel_hex = UPDATE_PUBKEY_HEX();
    QString endung = INSTALLER_ENDUNG();
    int zeitlimit_ms = ZEITLIMIT_S * 1000;
};

// Fetches, reads and verifies the manifest. Throws basis::Laufzeitfehler for 404 (nothing
// published), another error status or no connection, basis::Eingabefehler for a body that is
// too large, not JSON, or fails manifest_pruefen. Blocks; never on the GUI thread.
basis::Json manifest_laden(const Quelle& quelle = {});

}  // namespace updater

#pragma once
// Building the hand-over package: one ZIP file with the whole database, the browser profile
// folders (logins and cookies of the retailer sites) and the evidence pictures, so that a
// colleague's computer can take over the complete working data.
//
// The building comes in two halves, so that the long part runs in a pool job:
//   auto plan = uebergabe::bau_planen(db, ziel);          // GUI thread: commits, reads profiles
//   uebergabe::paket_schreiben(plan, fortschritt, &stop);  // any thread: files only
// paket_bauen() does both at once on the calling thread.
//
// The database copy is read through a second, read-only connection after the commit, so it
// holds every change made until then. Every temporary file has a unique name of the build's
// own (basis::Arbeitsrest) and is removed whatever the outcome; the package replaces the
// target only once it is complete, and it is readable by its owner only (it holds logins).

#include "basis/json.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <vector>

namespace db {
class Datenbank;
}

namespace uebergabe {

// Progress of long work: bytes done of bytes in all. `gesamt` 0 means that the share
// left cannot be measured (a busy indicator).
using Fortschritt = std::function<void(qint64 fertig, qint64 gesamt)>;

// From this many bytes of content on the archive is written with the ZIP64 extension, whose
// fields hold sizes and offsets beyond 4 GiB.
inline constexpr qint64 ZIP64_AB = 0xF0000000LL;

// What a build needs from the database, taken on the GUI thread.
struct Bauplan {
    QString datenordner;
    QString datenbank;    // the live database file
    QString ziel;         // the package file to write
    QStringList profile;  // the profile folders to pack, ascending by code point
    bool hat_belege = false;
    basis::Json manifest;
    bool zip64 = false;  // always ZIP64, whatever the size (tests)
};

// One file to pack: where it lies and its member name.
struct Packdatei {
    QString pfad;
    QString name;
    qint64 groesse = 0;
};

// Whether one component of a member name (a file or folder name) unpacks as it stands on
// every system a package may go to, Windows among them: not empty, none of "." and "..", at
// most 255 UTF-16 units, no control character, none of \ / : * ? " < > |, no final dot or
// blank, and no device name of Windows (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM and LPT with
// a digit or one of the superscripts ¹ ² ³, also with an extension, in any case). The package
// check and the build share this rule.
bool _namensteil_tragbar(QStringView teil);

// The path of the live database file: the data folder joined with "kelvaro.db".
QString _db_pfad();

// The profile folders of the data folder that a package carries: "browser" and the stored
// folder of every listed profile (blanks trimmed, empty ones skipped), only names of the form
// "browser" or "browser_" + [a-z0-9_-], only real folders (no links); each once, ascending by
// code point. An error while the profiles are read keeps what was gathered before.
QStringList _profilordner(db::Datenbank& db);

// The files below `quelle`, top-down (a folder's files first, then its sub-folders, each by
// name), with member names `zielpraefix` + "/" + the relative path. Sub-folders named as one
// of _UEBERSPRINGEN are left out with everything below, at any depth; links are never
// followed, and a file or folder whose name a package cannot carry (_namensteil_tragbar), or
// whose name differs from an earlier one of its folder only in letter case, is passed over.
// A folder that cannot be listed adds nothing.
std::vector<Packdatei> _dateien(const QString& quelle, const QString& zielpraefix);

// The manifest record with its keys in their fixed order.
basis::Json manifest(const QString& erstellt, const QString& absender, const QStringList& profile, bool hat_belege);
// Its bytes: indented by two, non-ASCII as it is, UTF-8, no final line break.
QByteArray manifest_bytes(const basis::Json& manifest);

// Commits the database's connection and gathers what the build needs. `absender` is the
// sender's name for the manifest (the empty text when none).
Bauplan bau_planen(db::Datenbank& db, const QString& ziel, const QString& absender = QString());

// Writes the package of `plan`; any thread. Progress in bytes of content; once `*abbruch` is
// set the work ends soon with basis::Abgebrochen. On any failure (a cancel among them) an
// existing file at the target is left as it was and no temporary file stays behind. A file
// that cannot be read is left out. Returns the target path.
QString paket_schreiben(const Bauplan& plan, const Fortschritt& fortschritt = {},
                        const std::atomic<bool>* abbruch = nullptr);

// The whole build on the calling thread: `flush` first (its errors ignored), then
// bau_planen and paket_schreiben. Returns the target path.
QString paket_bauen(db::Datenbank& db, const QString& ziel, const QString& absender = QString(),
                    const std::function<void()>& flush = {});

// The size of a package in bytes as estimated from the live files: the database file and
// every file that a build would pack (uncompressed). Never fails for a missing or unreadable
// file; changes nothing.
qint64 groessen_schaetzung(db::Datenbank& db);

// Removes what a killed build left: its database copy in the data folder and the half
// archive beside the target that its note there names (a running build keeps its own); for
// the start's tidying. The next build does the same first, and also removes half archives
// beside its own target.
void bau_reste_entfernen();

}  // namespace uebergabe

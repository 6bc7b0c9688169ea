#pragma once
// The receiving side's first half: checking a hand-over package and staging it in the data
// folder for the take-over at the next start. Nothing of the running program's data is
// touched here.
//
// A package is refused as "Die Datei ist kein Kelvaro-Übergabe-Paket." when one of its member
// names could reach outside its folder or onto another file: an absolute path, an empty, "."
// or ".." component, a backslash, a colon (drive letters), control characters, a link, an
// encrypted member, a name that stands twice (also in another letter case, or as a file where
// another member needs a folder), a component that does not unpack on Windows
// (_namensteil_tragbar), stated sizes whose sum exceeds what a number holds, a first
// component under "profile/" that is no
// profile folder name ("browser" or "browser_" + [a-z0-9_-]), or a file at the root that the
// take-over would mistake for one of its own ("bereit.json", the database's -wal, -shm and
// -journal files, a file "profile" or "preisbelege" where folders belong). Unpacking writes no
// member beyond the size its directory states, and not more than the disk has free.
//
// Both operations read the whole database member and run its quick check: they run in
// pool jobs, with progress and cancel (basis::Abgebrochen; nothing is left behind then).

#include "basis/json.h"
#include "uebergabe/paket.h"
#include "uebergabe/uebernahme.h"  // the staging folder, _pending_ordner()

#include <QString>

#include <atomic>
#include <functional>
#include <optional>

namespace uebergabe {

namespace detail {
// The free bytes of the drive that holds `ordner`, -1 when unknown; tests put a small drive
// in its place.
extern std::function<qint64(const QString& ordner)> freier_platz;
}  // namespace detail

// The tables a package's database must have.
inline const QStringList PFLICHTTABELLEN = {QStringLiteral("artikel"), QStringLiteral("verlauf"),
                                            QStringLiteral("feld"), QStringLiteral("einstellungen")};

// Checks the package at `pfad` and returns its manifest record. Fails with basis::Eingabefehler
// whose text is one of the finished messages:
//   "Die Datei ist kein Kelvaro-Übergabe-Paket."  no readable ZIP archive, a refused member
//                                                 name, or a manifest `typ` other than ours
//   "Das Paket ist unvollständig."                "uebergabe.json" or "kelvaro.db" missing at
//                                                 the root
//   "Das Paket hat ein beschädigtes Inhaltsverzeichnis."  the manifest no UTF-8 JSON object
//   "Die enthaltene Datenbank ist unvollständig."  a required table missing, or a table or
//                                                 column the program reads missing after the
//                                                 upkeep of an opening (or that upkeep failing)
//   "Die enthaltene Datenbank ist beschädigt."     no database, or its quick check not "ok"
//   "Die enthaltene Datenbank speichert ihre Texte als UTF-16; Kelvaro-Datenbanken verwenden UTF-8."
//   "Die enthaltene Datenbank enthält in der Tabelle „…“ Zeilen, die Kelvaro so nicht speichern kann."
//                                                 a row the program's schema refuses
//   "Die enthaltene Datenbank enthält in der Tabelle „…“ einen Schlüssel oder Schlüsselzähler über …"
//                                                 a key or counter above 2^62
// and with basis::Laufzeitfehler for a failure of the file system (disk full). The database is
// checked as the restore checks a backup (datenbank_pruefen) on a temporary copy in the data
// folder (its name begins with "_pruef_"), removed afterwards. Any thread.
basis::Json paket_pruefen(const QString& pfad, const Fortschritt& fortschritt = {},
                          const std::atomic<bool>* abbruch = nullptr);

// The check of a package's database, which the staging and the take-over at start run as
// well: the restore's own check (sicherungen::kopie_pruefen) with the database messages
// above, on `datei`, a file nobody else has open, which it leaves rebuilt from its rows in the
// program's own schema. Returns the number of rows left out for want of their parent row.
// basis::Abgebrochen on a cancel, basis::Laufzeitfehler (German reason first) when the file
// system fails.
qint64 datenbank_pruefen(const QString& datei, const std::atomic<bool>* abbruch = nullptr);

// Checks the package and stages it: unpacked into a new private folder in the data folder,
// its database checked (and brought up to the program's schema) there, the marker
// "bereit.json" written, and only then put in place of any earlier staging folder. Returns the manifest record. Fails with the check's errors or a
// basis::Laufzeitfehler of the file system; an earlier staged package then stays as it was
// unless it could only be partly removed, and it never stays marked as ready when its
// content was touched. Any thread.
basis::Json uebernahme_vormerken(const QString& pfad, const Fortschritt& fortschritt = {},
                                 const std::atomic<bool>* abbruch = nullptr);

// The manifest record of a staged package; nothing when none is staged or its manifest cannot
// be read.
std::optional<basis::Json> ausstehende_uebernahme();

// Removes the staging folder with everything in it; errors are ignored.
void uebernahme_verwerfen();

// Removes the check copies and half-unpacked staging folders in the data folder that a killed
// process left (a running check or staging keeps its own); for the start's tidying. The next
// check or staging does the same first.
void reste_entfernen();

}  // namespace uebergabe

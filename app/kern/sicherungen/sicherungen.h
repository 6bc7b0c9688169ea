#pragma once
// Complete copies of the program's database file: made, pruned, listed, checked and put back.
// Free functions without state of their own; the settings hold the configuration and the
// time of the last automatic copy. Nothing here shows a message: errors go to the caller.
//
// A copy is read from a second, read-only connection to the file (the write-ahead log gives
// it one committed snapshot), so the copying itself can run in a pool job:
//   auto plan = sicherungen::planen(db, jetzt, true);        // GUI thread: settings
//   sicherungen::kopieren_und_begrenzen(plan);                // any thread: files only
//   sicherungen::vermerken(db, plan);                         // GUI thread: the record
// erstellen() does the three in a row. Only the restore writes on the GUI connection.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "basis/reste.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace db {
class Datenbank;
class SqlFehler;
}

namespace sicherungen {

namespace detail {
// Runs after each step of a copy's pages (a test's look at a known point); empty in the program.
extern std::function<void()> nach_kopierschritt;
}  // namespace detail

// How many automatic copies a folder keeps when nothing usable is set, and the bounds.
inline constexpr int STANDARD_MAXIMUM = 14;
inline constexpr int KLEINSTES_MAXIMUM = 2;
inline constexpr int GROESSTES_MAXIMUM = 100;

struct Eintrag {
    QString pfad;
    qint64 bytes = 0;
    QDateTime zeit;  // last modification
};

// The backup folder: `eingetragen` when given (an explicit empty text counts as blank),
// else the stored `sicherung_ordner`; blank means <data folder>/sicherungen/automatisch.
// Not created.
QString ordner(db::Datenbank& db, const std::optional<QString>& eingetragen = std::nullopt);

// The recorded time of the last automatic copy; none when empty or no date.
std::optional<QDateTime> letzte_sicherung(db::Datenbank& db);
// Whether an automatic copy is due at `jetzt` (default: the program's clock).
bool faellig(db::Datenbank& db, const std::optional<QDateTime>& jetzt = std::nullopt);

// The limit as a whole number within 2..100; a text that is no whole number gives 14.
int grenze(const QString& maximum);

// Copies the whole database of the file `quelle` to `ziel`, through `ziel` + ".tmp", which
// replaces `ziel` only when complete and whose lock (basis::Arbeitsrest) it holds meanwhile.
// On failure nothing is left at the temporary name.
// Any thread; opens its own read-only connection. Returns `ziel`. With `abbruch`, the pages
// go over in steps of a few megabytes, one snapshot of the store throughout; once the flag
// is set, the copy stops after its step with basis::Abgebrochen, nothing left. A failed write
// names `anzeige` when given (the file the user chose, where `ziel` is a temporary of its own).
QString datei_sichern(const QString& quelle, const QString& ziel, const std::atomic<bool>* abbruch = nullptr,
                      const QString& anzeige = QString());

// Everything a copy needs from the settings, taken on the GUI thread.
struct Plan {
    QString quelle;  // the database file
    QString ordner;
    QString ziel;
    QDateTime zeit;
    bool automatisch = true;
    int maximum = STANDARD_MAXIMUM;
};
// Commits the open connection first: the copy is read on a connection of its own and must
// hold what the user just saved.
Plan planen(db::Datenbank& db, const std::optional<QDateTime>& jetzt = std::nullopt, bool automatisch = true,
            const std::optional<QString>& zielordner = std::nullopt,
            const std::optional<QVariant>& maximum = std::nullopt);
// Writes the copy and, for an automatic one, prunes the folder; half-written copies of a
// killed process in the folder go first. Any thread.
void kopieren_und_begrenzen(const Plan& plan, const std::atomic<bool>* abbruch = nullptr);
// For an automatic copy: records its time in `sicherung_letzte`. GUI thread.
void vermerken(db::Datenbank& db, const Plan& plan);
// For a copy the user asked for ("Jetzt sichern"): records its time in `sicherung_letzte_hand`,
// apart from the automatic ones, whose schedule it does not move. GUI thread.
void hand_vermerken(db::Datenbank& db, const Plan& plan);
// The recorded time of the last copy made by hand; none when empty or no date.
std::optional<QDateTime> letzte_handsicherung(db::Datenbank& db);

// One copy made at once on the calling thread; returns its path. A manual copy ("manuell")
// neither records its time nor prunes.
QString erstellen(db::Datenbank& db, const std::optional<QDateTime>& jetzt = std::nullopt, bool automatisch = true,
                  const std::optional<QString>& zielordner = std::nullopt,
                  const std::optional<QVariant>& maximum = std::nullopt);

// Keeps the newest automatic copies ("kelvaro-auto-*.db") of the folder up to the limit
// (`maximum`, else `sicherung_max`) and deletes the rest; other files are never touched.
void begrenzen(db::Datenbank& db, const std::optional<QString>& zielordner = std::nullopt,
               const std::optional<QVariant>& maximum = std::nullopt);
// Folder-only form for a pool job.
void ordner_begrenzen(const QString& ordner, int maximum);

// The files "kelvaro-*.db" of the stored backup folder, newest first.
std::vector<Eintrag> liste(db::Datenbank& db);

// The refusals of a check of a database from outside, as the caller words them. In `zeile`
// and `schluessel`, "{tabelle}" stands for the table's name and "{grenze}" for the largest
// key a file may bring.
struct Pruefmeldungen {
    QString unvollstaendig;  // no database of the program (tables or columns missing)
    QString beschaedigt;     // damaged pages
    QString kodierung;       // texts kept in UTF-16
    QString zeile;           // a row the program's schema refuses (NOT NULL, CHECK, UNIQUE)
    QString schluessel;      // a key or key counter above 2^62
    // A text beyond its cap: "{tabelle}", "{spalte}", "{zeile}" (the row's key) and "{grenze}"
    // (characters); the whole file's rows or text beyond theirs: "{tabelle}" and "{grenze}".
    QString text;
    QString zeilen;
    QString gesamttext;
    // A number out of its range, or a text in a number column: "{tabelle}", "{spalte}",
    // "{zeile}" (the row's key, or the setting's name), "{wert}" and "{bereich}".
    QString wert;
};

// What a database from outside may bring: each text up to the cap of its column
// (db::lesegrenze), counted whole as db::textlaenge counts it; rows and characters of all texts
// of the whole file.
inline constexpr qint64 ZEILEN_HOECHSTENS = 50'000'000;
inline constexpr qint64 GESAMTTEXT_HOECHSTENS = 8'000'000'000;

// The German reason for an error SQLite reported, with SQLite's own words after it as a
// detail: "Auf dem Datenträger ist nicht genug Platz frei (technische Angabe: database or
// disk is full)." `sonst` is the reason for the codes that have none of their own (SQLite's
// plain error, a broken rule); by default a general one.
QString sql_grund(const db::SqlFehler& fehler, const QString& sonst = QString());

// The check that every database from outside passes before it replaces the live data (a
// backup, a hand-over package's database). It works on `kopie`, a private copy nobody else
// has open: the tables artikel, verlauf, feld and einstellungen present, texts in UTF-8, the
// quick check "ok" (pages, cells, NOT NULL, CHECK; the file's indexes are never read), every
// column of the program's tables there unless the upkeep of an opening adds it to files of
// earlier versions. Then only the file's rows come in, never its
// schema: a new store made with the program's own schema (at `seitengroesse` when > 0, so
// that its pages can go into a live database of that size) takes, table by table and
// parents before children, the program's columns of the copy by name, in one transaction,
// and gets the upkeep of an opening; it replaces `kopie` afterwards, one file with no log
// beside it. No trigger, view, index, table definition, default or foreign-key action of the
// file acts later, and no take-back a run of the file's machine left pending (teilruecknahme) is
// taken over: it would be replayed at the opening, past the check. A text beyond its cap
// (db::lesegrenze, the text counted whole, a NUL in it too) refuses the file; the control
// characters the import drops go from the texts. More rows or text than the caps allow,
// a row the schema refuses, a key the file does not hold as a whole number (NULL, a text, a
// fraction), a key or key counter above 2^62 (the keys as the new store holds them), and a
// price, VAT rate, factor, source's wait or setting outside the ranges of the dialogs and the
// import, or a text in one of these number columns, refuse the file; a row whose parent row is missing (history of a deleted source
// and the like) is left out. Each table's key counter ends above the larger of its largest key
// and the file's counter. The new store gets planner statistics of its own, never the file's.
// Returns the number of rows left out.
// basis::Eingabefehler with one of `meldungen`; db::SqlFehler with SQLITE_INTERRUPT while
// `*abbruch` is true; basis::Laufzeitfehler (sql_grund) when the file system fails (disk
// full, a read error); other errors of the file system as they come. Any thread.
qint64 kopie_pruefen(const QString& kopie, const Pruefmeldungen& meldungen, const std::atomic<bool>* abbruch = nullptr,
                     int seitengroesse = 0);

// The temporaries of the backup jobs, for the start's tidying: the half-written copies in
// `ordner` (the backup folder) and the restore's check copies in the data folder that a
// killed process left, told by the locks beside them (a file of the user's under such a name
// stays). A job of a running process keeps its own.
void reste_entfernen(const QString& ordner);

// The restore's first half, for a job. The file is read under SQLite's shared lock, as SQLite
// reads it: a file another program writes gives one committed state, or, when its writer does
// not let a reader in within a few seconds, a basis::Laufzeitfehler "Die Datei wird gerade von
// einem anderen Programm benutzt …" with nothing changed. the check of kopie_pruefen (at the live database's
// `seitengroesse` when given), whose new store lies in the data folder under a name of the
// restore's own. A single file with nothing of SQLite's beside it is read where it lies (and
// read again, or refused as in use, when its state changed meanwhile: another program may
// rewrite it in place without SQLite's lock); any
// other (one in the write-ahead log, one with a journal beside it) is first copied there as
// plain files with as much of its log and journal as SQLite reads, and opened there, where an
// interrupted change is rolled back; a log or journal SQLite refuses to open refuses the file
// as damaged. The file at `pfad` is only read, and nothing is created beside it; the tidying of
// check copies that killed processes left never takes it. The messages are
// "Die Datei ist keine vollständige Kelvaro-Sicherung.", "Die Sicherungsdatei ist
// beschädigt.", one for texts in UTF-16, one naming the table of a row the schema refuses and
// one naming the table of a key beyond the range, and "Die ausgewählte Sicherungsdatei ist
// nicht mehr vorhanden." when `pfad` is no file (basis::Eingabefehler); SQLite's interrupt error while `*abbruch` is true;
// basis::Laufzeitfehler with the German reason first for a file that cannot be read or copied
// (sql_grund for SQLite's errors); a new store that cannot be written (a full disk, the
// file-size limit) is "Die Sicherung {pfad} lässt sich nicht einspielen: {grund} Ihr
// Datenstand ist unverändert.". Any thread. The checked copy, ready to go in, is removed
// with the returned object. `ausgelassen`, when given, receives the number of rows left out
// for want of their parent row.
std::unique_ptr<basis::Arbeitsrest> vorbereiten(const QString& pfad, int seitengroesse = 0,
                                                const std::atomic<bool>* abbruch = nullptr, qint64* ausgelassen = nullptr);

// Refuses (basis::Eingabefehler) the file `pfad` when it is the database in use at `laufend`,
// under whatever name: a restore from the store itself would restore nothing.
void nicht_die_laufende(const QString& pfad, const QString& laufend);

// Checks that `pfad` is a usable backup, on a copy (vorbereiten, removed again); nothing at
// `pfad` is written or created.
void pruefen(const QString& pfad, const std::atomic<bool>* abbruch = nullptr);

// The emergency copy of the current data before a restore, in the stored backup folder
// (never a folder a caller chose). The plan commits the open connection first, so that the
// copy holds what the restore would replace; kopieren_und_begrenzen then writes it in a job
// and prunes nothing.
Plan notkopie_planen(db::Datenbank& db, const std::optional<QDateTime>& jetzt = std::nullopt);
// Plan and copy at once on the calling thread; returns the copy's path.
QString notkopie(db::Datenbank& db, const std::optional<QDateTime>& jetzt = std::nullopt);
// The settings that belong to this machine and steer where and how much the program writes or
// sends: its folders (the automatic copies, the automatic export), how many automatic copies
// the backup folder keeps, and the mail report (account, recipients, switch, last sending). A
// restore and a hand-over keep this machine's own, and a package never brings them: a file
// from outside must not send the program's writes into a folder of its choice, have the next
// copy prune the folder to its count, nor have the reports log in to its server with the
// password this machine stored for its own account.
const QStringList& eigene_einstellungen();
// This machine's own settings of the database file `live` written into the database file
// `ziel` that is to replace it: as they stand in `live`, or absent (the defaults) when `live` is
// no file or does not read. Errors of writing `ziel` pass to the caller.
void eigene_einstellungen_behalten(const QString& live, const QString& ziel);
// The page size of the open database, for vorbereiten.
int seitengroesse(db::Datenbank& db);
// Puts the whole content of `vorbereitet` (a copy that vorbereiten checked) into the open
// database (GUI thread), keeping this machine's own settings (eigene_einstellungen: as they
// were, or absent again), then runs the opening upkeep. On a failed copy the open database
// keeps its previous content (basis::Laufzeitfehler). When anything fails after the content
// was replaced, the emergency copy `notkopie` is put back and the message says where it lies
// (and whether putting it back worked). Each message gives its German reason first; SQLite's
// words follow only as a detail. `kopiert`, when given, tells whether the content was
// replaced, also when it was put back afterwards. A refused copy is said of `sicherung`, the
// backup the user chose (`vorbereitet` when empty), as vorbereiten says its refusals.
void einspielen(db::Datenbank& db, const QString& vorbereitet, const QString& notkopie = QString(),
                bool* kopiert = nullptr, const QString& sicherung = QString());
// The result line of a restore: that it is done, and how many rows were left out for want of
// their parent row when there were any.
QString wiederhergestellt_meldung(qint64 ausgelassen);
// How many rows were left out for want of their parent row, as a sentence; empty for none.
QString ausgelassen_meldung(qint64 ausgelassen);
// vorbereiten, notkopie and einspielen in a row; returns the emergency copy's path.
QString wiederherstellen(db::Datenbank& db, const QString& pfad, const std::optional<QDateTime>& jetzt = std::nullopt,
                         qint64* ausgelassen = nullptr);

}  // namespace sicherungen

#pragma once
// The steps of the program's start, one function each, so that the entry in main.cpp reads
// as the sequence it is and every step can be tested on its own.

#include <QString>
#include <QStringList>

#include <exception>

class Hauptfenster;

namespace plattform {
class Instanzmarke;
}

namespace start {

// Environment defaults for the embedded web engine, set when the variable is not present.
inline constexpr char CHROMIUM_FLAGS_STANDARD[] =
    "--disable-gpu --disable-gpu-compositing --disable-software-rasterizer --log-level=3";
inline constexpr char LOGGING_RULES_STANDARD[] = "qt.webenginecontext.info=false";

// The command-line switch of the quiet scheduled run.
inline constexpr char STILL_SCHALTER[] = "--auto";

// Fixes the program's own executable path from the first command-line argument, made
// absolute against the current working directory. An argument without any folder part is
// what a shell found on PATH: it is looked up there the same way. Also tells the language
// unit where the program folder is.
void programmpfad_festlegen(const QString& argument0);
// The path fixed at start; the running executable's path when none was fixed.
QString programmpfad();

// Gives QTWEBENGINE_CHROMIUM_FLAGS and QT_LOGGING_RULES their defaults, each only when the
// environment does not hold the variable at all; a present value (also an empty one) stays.
void umgebung_vorbereiten();

// Takes a staged hand-over package in, only while no other instance of the program runs
// beside this one (`marke`, this process's marker): moved away under an open database, that
// instance would go on writing into the backup folder. The package then stays staged for a
// later start. Returns whether the take-over was tried. A failed take-over is not thrown: the
// start goes on with the data folder as it is, and the main window reports the failure from
// the take-over record.
bool uebernahme_beim_start(const plattform::Instanzmarke& marke);

// Empties the profile caches the storage upkeep marked while their pages were open, and
// removes the run cache folders earlier versions left in the profile folders; beside another
// instance on the same data, what it may hold open stays.
void cachereste_beim_start(const plattform::Instanzmarke& marke);

// Chooses the interface language from the stored setting "sprache" ("auto" when it cannot
// be read) and returns what the language unit chose.
QString sprache_festlegen();

// The stored interface language for a start that must not touch any data (the quiet start
// that finds another instance running): read through a read-only connection from the
// database file where it already lies, "auto" when there is none or it cannot be read.
// Creates no file or folder. Returns what the language unit chose.
QString sprache_lesend_festlegen();

// The text of an error for the user, in the interface language. The program's own errors
// carry their finished message. SQLite's and the operating system's own texts (and those of
// any other library) cannot be translated: a sentence that says who reported the error comes
// first, the raw text after it on its own line.
QString fehler_fuer_nutzer(const std::exception& fehler);
QString fehler_fuer_nutzer(std::exception_ptr fehler);
// Makes the slot and timer guard word its reports with fehler_fuer_nutzer.
void fehlerwortlaut_einrichten();
// The guard's reporter (with fehlerwortlaut_einrichten): a message box in the interface, one
// line on standard error in quiet mode, off the GUI thread and once the program is on its way
// out, where a box would hold it open.
void fehlermelder_einrichten(bool still);
// From the quit of `fenster` on (its beenden_angefordert), the reporter writes to standard
// error only, also for a slot that fails while the window closes.
void programmende_beachten(Hauptfenster& fenster);

// Reports a failed start: one line "Kelvaro: text" on standard error in quiet mode, else a
// critical message without a parent window.
void startfehler_melden(std::exception_ptr fehler, bool still);

// The store a normal start opens (the data folder's database file).
QString datenbank_beim_start();
// While an import of another window of the program writes the store at `pfad`, a small window
// says so and that the program starts when it ends, with a button to cancel. Returns at once
// when no import writes; true once it has ended, false when the user cancelled. The mark is
// looked at every `takt_ms`.
bool auf_import_warten(const QString& pfad, int takt_ms = 250);
// Whether a start that failed with `fehler` met an import of another window of the program
// (a busy store while the import's mark is held): the start waits for it and tries again.
bool import_hielt_den_start(std::exception_ptr fehler, const QString& pfad);

// The explicit taskbar identity of this program version ("Orsenhald.Kelvaro.Anwendung.0.9.3").
QString taskleisten_kennung();
void taskleiste_vorbereiten();

// Quiet mode: some argument is exactly "--auto" (case-sensitive, at any position).
bool still_erkennen(const QStringList& argumente);

// The terms gate of a normal start, on the main window's database: true when start-up may
// go on. Asks for consent when the terms in force are newer than the agreed version; a
// terms text that cannot be shown, or a failure while showing it or recording the consent,
// ends in a critical message and false.
bool _agb_zustimmung(Hauptfenster& fenster);

}  // namespace start

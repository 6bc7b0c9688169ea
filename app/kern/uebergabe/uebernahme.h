#pragma once
// Taking over a staged hand-over package at start: before anything opens the database or a
// browser profile, the data that the package replaces go into a backup folder and the staged
// database, browser profile folders and evidence pictures take their place. The main window
// learns from the process-wide record what happened.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace uebergabe {

namespace detail {
// Checks the database that came in as a package's database is checked (datenbank_pruefen,
// which opens it as the start opens it), gives it this machine's own settings of the live
// database (sicherungen::eigene_einstellungen_behalten) and returns the number of rows it left out; tests of
// the moves alone put one in place that takes any file.
extern std::function<qint64(const QString& pfad)> datenbank_oeffnen;
}  // namespace detail

// The staging folder in the data folder; not created here.
QString _pending_ordner();

// What the take-over of this start did.
struct Uebernahme {
    // The take-over backup folder (its full path). After a failure whose rollback was
    // complete the folder is gone again (it was left empty); the path still names it.
    QString sicherung;
    // The profile folders taken over.
    QStringList profile;
    // Empty after a complete take-over; otherwise why it failed (finished German text).
    QString fehler;
    // After a failure: whether the previous data are all back in the data folder.
    bool wiederhergestellt = true;
    // Rows of the package's database left out for want of their parent row.
    qint64 ausgelassen = 0;

    bool misslungen() const { return !fehler.isEmpty(); }
};

// Puts a staged package in place of the current data. Returns (false, "") when nothing is
// staged (no marker, or no staged database): then nothing changes and nothing is created.
// After a take-over returns (true, full path of the take-over backup folder).
//
// The database that came in passes the package's check once more before anything is moved,
// which rebuilds it from its rows in the program's own schema and opens it as the start opens
// it (upkeep included): what moves in is that rebuilt file. One that fails counts as a failed
// take-over. When the take-over fails after it has begun, what had been moved is moved back, the
// failure is recorded for letzte_uebernahme_holen() and the error is thrown on. The staged
// package loses its marker then, so it is never tried again at every start: the user reads
// the package in again once the cause is mended.
std::pair<bool, QString> uebernahme_anwenden();

// The start's line after a complete take-over: that the package came in, where the previous
// data lie, and how many rows were left out for want of their parent row when there were any.
QString eingespielt_meldung(const Uebernahme& uebernahme);

// Records the take-over of this start; a later record replaces an earlier one.
void uebernahme_merken(const Uebernahme& uebernahme);

// The take-over record of this start, once: a second call returns nullopt. nullopt when no
// take-over was tried.
std::optional<Uebernahme> letzte_uebernahme_holen();

}  // namespace uebergabe

#pragma once
// The main window's data-care commands: the automatic backup at start and after price runs,
// a backup on demand, opening the backup folder, restoring a backup, the monthly storage
// upkeep and the entries of the hand-over package. The backup unit (sicherungen) shows
// nothing; every message and question of these commands comes from here.
//
// Copies and checks of the database file run in pool jobs on a second, read-only
// connection; only the restore step itself writes on the window's connection. The
// automatic work reports when it is done (`ruhig`), so that a quiet start does not quit
// while a copy is still being written.

#include "fenster/warten.h"
#include "rueckgaengig/schrittverlauf.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class QLabel;
class QWidget;

namespace db {
class Datenbank;
}
namespace paket {
struct Paketinhalt;
}

namespace datenpflegebefehle {

using fenster::Jobsignale;

class Datenpflegebefehle : public QObject {
    Q_OBJECT
public:
    struct Anbindung {
        QWidget* fenster = nullptr;  // the main window: parent of messages without a dialog
        bool still = false;          // quiet scheduled start
        std::function<void(const QString&)> melden;  // the status line
        // The undo history that other units hold by reference: a restore empties it.
        rueckgaengig::Schrittverlauf* schritte = nullptr;
        std::function<bool()> lauf_aktiv;
        // Closes the open work windows, whose content a restore replaces.
        std::function<void()> arbeitsfenster_schliessen;
        // The views a restore refreshes, in this order.
        std::function<void()> filterlisten_fuellen;
        std::function<void()> tabelle_laden;
        std::function<void()> shopliste_laden;
        std::function<void()> detail_anzeigen;
        std::function<void()> zeitplan_anzeigen;
        std::function<void()> schritte_anzeigen;
        // The undo button, after the history was emptied.
        std::function<void()> zurueck_anzeigen;
        // --- For the article package commands.
        // The marked article rows (ticked, else selected).
        std::function<QList<qint64>()> markierte_ids;
        // The window's shared label factory for the package dialogs.
        std::function<QLabel*(const QString& text, const QString& rolle)> beschriftung;
        // Opens an undo step over all articles and the shop templates; closes it with the
        // articles created since, or drops it from the history.
        std::function<rueckgaengig::Eintrag(const QString& beschreibung)> schritt_merken;
        std::function<void(const rueckgaengig::Eintrag&)> schritt_abschliessen;
        std::function<void(const rueckgaengig::Eintrag&)> schritt_verwerfen;
        // --- For the hand-over package.
        // Whether the maker's configuration allows building one; unset: its stored copy
        // decides (konfig::vollpaket_erlaubt), as for the export menu's entry.
        std::function<bool()> vollpaket_erlaubt;
        // Ends the program after a staging without asking anything (beenden_erzwungen).
        std::function<void()> beenden;
    };

    Datenpflegebefehle(db::Datenbank& db, Anbindung anbindung, QObject* eltern = nullptr);
    ~Datenpflegebefehle() override;

    // --- Automatic backup: starts the copy in a pool job when one is due and returns true,
    // else false. When the copy is made, its time is recorded and `gemacht` gets its path;
    // a failure is kept in `_letzter_sicherungsfehler` and shown in the status line. A check
    // while a copy is still being written starts nothing.
    bool _automatische_sicherung_pruefen(std::function<void(const QString& pfad)> gemacht = {});

    // --- Commands the settings dialog calls. `dialog_eltern` owns the messages when given.
    // A copy of the kind "auto" in `zielordner` (none: the stored folder; empty: the default
    // folder), pruned to `maximum`; its path, or nullopt after a failure (with a warning).
    std::optional<QString> sicherung_jetzt(QWidget* dialog_eltern = nullptr,
                                           const std::optional<QString>& zielordner = std::nullopt,
                                           std::optional<int> maximum = std::nullopt);
    // A manual copy into the stored backup folder before a command replaces data, in a job
    // under a busy indicator and without a message of its own; its path. Throws with the
    // reason when it cannot be written.
    QString sicherung_vor_aenderung(QWidget* dialog_eltern = nullptr);
    // Creates the backup folder when missing and hands it to the desktop.
    void sicherungsordner_oeffnen(const std::optional<QString>& zielordner = std::nullopt);
    // Asks for a file in the backup folder and restores it; false when none was chosen.
    bool sicherung_wiederherstellen(QWidget* dialog_eltern = nullptr,
                                    const std::optional<QString>& zielordner = std::nullopt);
    // Checks `pfad`, asks, writes the emergency copy and restores; true after a completed
    // restore. Refused while a price run works on the data.
    bool datenbank_wiederherstellen(const QString& pfad, QWidget* dialog_eltern = nullptr);

    // --- Article packages. Writes the marked article rows (else all; in backup mode always
    // all) into a package file after the export dialog; the file is built in a job with
    // progress and cancel, and the command returns when it has reported. True when a file
    // was written.
    bool paket_erzeugen(bool sicherung = false);
    // The safety copy: paket_erzeugen in backup mode.
    bool sicherung_erstellen();
    // Reads a package file in a job and hands it to the import dialog; the takeover is one
    // undo step. Refused while a price run works on the data.
    void paket_einlesen();
    // The part after the file was read (also for tests): the undo step around the dialog.
    void _paket_uebernehmen(const paket::Paketinhalt& inhalt, const QString& pfad);

    // --- Hand-over package. Builds the package of all data after the warning and the save
    // dialog: the browser profiles get a moment to write their state (a timer), then the
    // database copy and the packing run in a job with progress and cancel.
    void vollpaket_erzeugen();
    // Checks a package in a job, shows its sender and asks, stages it in a job for the next
    // start and ends the program.
    void vollpaket_einlesen();
    // How long the browser profiles are given to write their state before a build.
    static constexpr int FLUSH_MS = 1200;

    // --- Monthly storage upkeep: when switched on and due, trims the image cache in a pool
    // job, then empties the browser caches, tidies the evidence folder and compacts the
    // database, and records the time. The compaction of a store in a file runs in a worker on
    // a connection of its own (db::Datenbank::verdichten_nebenher), the status line saying so:
    // the window answers meanwhile. A failure is kept in `_letzter_speicherfehler` and shown in
    // the status line; nothing is recorded then. A picture step the decoder stopped (the helper
    // does not start, say) does not stop the rest: the upkeep is recorded, the status line says
    // the step stopped and why, and the step alone comes again at the next start.
    void _automatische_speicherpflege_pruefen();
    // The program quits: a running compaction is stopped and rolled back, and the upkeep is not
    // recorded (the next start tries it again); one that ended before the stop is told and
    // recorded as it ended. Its copy and its write-back stop between two of their steps; one
    // that no longer stops (the log of a finished write-back is being copied into the file) is
    // left to finish after a while: its end is told as usual while the program runs on (the
    // tray), and a quit does not wait for it (programmende). Returns once its worker has ended
    // or was left; nothing while none runs.
    void beim_beenden();
    // The program ends: a running automatic backup stops after its current step, its
    // temporary removed and nothing recorded, so that the exit's wait for the pool is short.
    // Beside a compaction left to finish, the program's writes from here on fail at once
    // instead of waiting for it (they only keep the window's place).
    void programmende();
    // The program's last step before its store closes (the window is gone): a compaction left
    // to finish has been told to stop and ends at its next look; it is waited for up to
    // `hoechstens`, so that its copy, its connection and with it the store's log go before the
    // process does. Nothing is reported. True when no worker is left.
    bool verdichtung_abwarten(std::chrono::milliseconds hoechstens);
    // For a test: runs in the compaction's worker every few thousand steps of its rebuild, with
    // the flag that stops it.
    std::function<void(const std::atomic<bool>& abbruch)> _im_verdichten;
    // The same before each part of the compaction's write-back.
    std::function<void(const std::atomic<bool>& abbruch)> _im_zurueckschreiben;

    // Whether automatic work is ahead or under way: the first backup check (at start) has
    // not run yet, or a copy or the upkeep has not reported.
    bool beschaeftigt() const { return !geprueft_ || laufend_ > 0; }

    QString _letzter_sicherungsfehler;
    QString _letzter_speicherfehler;
    // What the end of the running upkeep adds to its word: the picture step stopped.
    QString speicherhinweis_;

signals:
    // beschaeftigt() has become false.
    void ruhig();

private:
    using Ausgang = fenster::Wartausgang;
    using Warteanzeige = fenster::Warteanzeige;
    // Runs `arbeit` in a pool job while a modal busy indicator with `text` is shown over
    // `eltern`; with `abbrechbar` it has a cancel button that sets the flag the work gets.
    // Returns when the job has reported.
    Ausgang _warten(QWidget* eltern, const QString& text, std::function<void(const std::atomic<bool>*)> arbeit,
                    bool abbrechbar);
    // The same for the hand-over package: a window-modal dialog over the main window with a
    // cancel button, showing the job's progress in bytes (a busy indicator while it reports
    // none). The job starts after `vorlauf_ms` (a timer; the event loop runs on meanwhile).
    Ausgang _warten_mit_fortschritt(const QString& titel, const QString& text, int vorlauf_ms,
                                    std::function<void(const std::atomic<bool>*,
                                                       const std::function<void(qint64, qint64)>&)> arbeit);
    // Runs `arbeit` in a pool job and calls `fertig` with its error text (empty on success)
    // on this object's thread; counts as automatic work until then.
    void _im_hintergrund(std::function<void()> arbeit, std::function<void(const QString& fehler)> fertig);
    void _job_beendet();
    // The compaction's worker, started after verdichten_nebenher_vorbereiten; `erledigt` runs
    // on this thread after a finished compaction, `misslungen` after a failed one.
    void _verdichten_nebenher(std::function<void()> erledigt, std::function<void(const QString&)> misslungen);
    // Joins the compaction's worker and tells and records what it did; `melden_wenn_ruhig`:
    // the "quiet" signal may follow.
    void _verdichtung_auswerten(bool melden_wenn_ruhig);
    bool _sicherung_starten(std::function<void(const QString& pfad)> gemacht);
    // What the window keeps from the database, re-derived after a restore.
    void _nach_wiederherstellung();
    void melden(const QString& text);
    // A failure of the automatic work: the status line, and standard error in quiet mode.
    void automatikfehler(const QString& text);
    QWidget* eltern(QWidget* dialog_eltern) const;

    db::Datenbank& db_;
    Anbindung a_;
    int laufend_ = 0;
    bool sicherung_laeuft_ = false;
    // Stops the automatic backup's copy; shared with its job, which may outlive this object.
    std::shared_ptr<std::atomic<bool>> sicherung_abbruch_ = std::make_shared<std::atomic<bool>>(false);
    bool geprueft_ = false;
    // The compaction's worker, the flag that stops it and what it ended with (read once it is
    // joined).
    // What the worker uses, shared with it: a worker left to finish at the quit outlives this
    // object.
    struct Verdichtung {
        std::atomic<bool> abbruch{false};
        std::function<void(const std::atomic<bool>&)> haken;  // _im_verdichten at the start
        std::function<void(const std::atomic<bool>&)> teil_haken;  // _im_zurueckschreiben at the start
        qint64 frei = 0;                                        // bytes the file gave back
        bool log_leer = true;                                   // its write-ahead log emptied
        bool abgebrochen = false;                               // stopped by the flag, rolled back
        bool verschoben = false;                                // gave way to the program's writes
        std::exception_ptr fehler;
        std::promise<void> ende;  // set by the worker when it is through
        std::shared_future<void> geendet = ende.get_future().share();
        std::mutex sperre;
        bool verlassen = false;  // this object is gone: nothing is reported to it
    };
    std::thread verdichtung_;
    std::shared_ptr<Verdichtung> verdichtet_;
    bool verdichtung_belassen_ = false;  // left to finish by a quit
    std::function<void()> verdichtung_erledigt_;
    std::function<void(const QString&)> verdichtung_misslungen_;
};

}  // namespace datenpflegebefehle

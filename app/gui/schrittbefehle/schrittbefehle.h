#pragma once
// The main window's undo commands: opening and closing the undo steps of the window's
// commands, the back button's state, taking the newest step back after a question,
// acknowledging changes as one step, and discarding the last price run.

#include "rueckgaengig/schrittverlauf.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QPushButton;
class QWidget;

namespace db { class Datenbank; }

namespace schrittbefehle {

class Schrittbefehle : public QObject {
    Q_OBJECT

public:
    // What the commands ask of the window. Unset functions are skipped.
    struct Anbindung {
        // Parent of the question.
        QWidget* eltern = nullptr;
        std::function<void(const QString&)> melden;
        std::function<void()> filterlisten_fuellen;
        std::function<void()> tabelle_laden;
        // The reload beside the window (it refills the filter choices itself), then `danach`;
        // taken over tabelle_laden after a take-back beside the window.
        std::function<void(std::function<void()> danach)> tabelle_laden_nebenher;
        // Holds back the reloads beside the window while the share lives: a take-back beside
        // it reloads once for what came in meanwhile (a run's end) and its own writes.
        std::function<std::shared_ptr<void>()> nebenher_zurueckhalten;
        std::function<void()> detail_anzeigen;
        // While a price run is going on nothing is taken back: the run writes into the same
        // rows, and its own end sets the button again.
        std::function<bool()> lauf_aktiv;

        // For acknowledging changes and discarding the last run.
        db::Datenbank* db = nullptr;
        std::function<QList<qint64>()> markierte_ids;
        // A manual backup of the database before the discard; returns the file's path and
        // throws with a finished message when it cannot be written.
        std::function<QString(QWidget* eltern)> sicherung_anlegen;
        std::function<void()> shopliste_laden;
        std::function<void()> schritte_anzeigen;
        // Reloads an open evaluations window; one that fails to reload is dropped there.
        std::function<void()> auswertungen_neu_laden;
        // Forgets the run summary of the discarded run.
        std::function<void()> laufzusammenfassung_verwerfen;
    };

    // Keeps `schritte` and `knopf` (neither owned; the button may be null).
    Schrittbefehle(rueckgaengig::Schrittverlauf& schritte, QPushButton* knopf, Anbindung anbindung,
                   QObject* eltern = nullptr);

    // Opens a step before a command's first change; it lies on the history at once.
    rueckgaengig::Eintrag _schritt_merken(const QString& beschreibung,
                                          const std::optional<QList<qint64>>& artikel_ids = std::nullopt,
                                          bool alle = false, bool mit_vorlagen = false, bool nur_artikel = false);
    // Closes a step after the command's last change and brings the button up to date.
    void _schritt_abschliessen(const rueckgaengig::Eintrag& eintrag);
    // Takes an opened step off the history again (the command wrote nothing).
    void _schritt_verwerfen(const rueckgaengig::Eintrag& eintrag);
    // Back button state and tooltip from the history; disabled while a run is going on.
    void _zurueck_anzeigen();
    // Takes the newest step back after a question and shows the data as they are again;
    // refused with a message while a run is going on.
    void schritt_zurueck();
    // Clears the changed mark of the marked articles (all when none is marked) as one step.
    void aenderungen_quittieren();
    // Restores the data as before the last price run, after a question and a manual backup.
    void letzten_abruf_verwerfen();
    // The reset point's stored status as the discard question shows it.
    static QString status_anzeige(const QString& status);
    // From this many covered sources on a take-back runs beside the window (the smaller ones
    // take moments).
    static inline qint64 nebenher_ab = 2000;

    // Lets go of `schritte` on a worker, where the last share of each is freed.
    static void entsorgen(std::vector<rueckgaengig::Eintrag> schritte);

    // The take-back's work over the store, with a report of the parts done; its description.
    using Arbeit = std::function<QString(db::Datenbank& datenbank, const std::function<void(qint64, qint64)>& fortschritt)>;

private:
    // Whether a take-back over `quellen` covered sources runs beside the window: over a store
    // file from nebenher_ab sources on, while the window's connection holds no transaction.
    bool _beiseite(qint64 quellen) const;
    // With `beiseite`, `arbeit` runs on a worker with a connection of its own, which holds the
    // store's write lock to its one commit as an import does: the window answers under a
    // progress dialog `text` meanwhile and takes no input. Otherwise it runs here. Errors reach
    // the caller as arbeit's.
    // nullopt where the program quit before the work beside the window was done.
    std::optional<QString> _ausfuehren(const QString& text, bool beiseite, const Arbeit& arbeit);
    // A run's end that still packs its step: waited for beside the window, then finished here.
    void _ausstehendes_abwarten();
    // The views after a take-back (with `beiseite` the list read beside the window; with
    // `mit_shopliste` the retailers' list too), then `danach`.
    void _ansichten_laden(bool beiseite, bool mit_shopliste, std::function<void()> danach);

    rueckgaengig::Schrittverlauf& schritte_;
    QPointer<QPushButton> knopf_;
    Anbindung a_;
};

}  // namespace schrittbefehle

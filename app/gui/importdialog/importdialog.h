#pragma once
// The article import window: the expected file structure, the file choice, the two import
// options and the profile for new articles, a preview of what the import does with every row
// of the chosen table, and the import itself. The reading, the entries and the run are the
// functions of the kern unit `importieren`; the window shows them and holds their state.

#include "importieren/eintraege.h"
#include "importieren/lauf.h"

#include "rundgang/rundgang.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QAbstractNativeEventFilter;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QResizeEvent;
class QScrollArea;
class QTableView;

namespace db {
class Datenbank;
}
namespace fenster {
class Sanduhr;
}

namespace importdialog {

// The preview's nine column titles, translated once when first asked for.
const QStringList& VORSCHAU_SPALTEN();
// The preview's name, area, address and status columns (logical, as VORSCHAU_SPALTEN names
// them).
inline constexpr int SPALTE_BEZEICHNUNG = 1;
inline constexpr int SPALTE_BEREICH = 2;
inline constexpr int SPALTE_ADRESSE = 7;
inline constexpr int SPALTE_STATUS = 8;

// The preview's rows over the dialog's entries: each cell's text (and the same as tool tip,
// for a narrowed column) is made when the view asks for it, so a table of a hundred thousand
// rows costs only the rows in sight. neu_fuellen() after every change of the entries.
class Vorschaumodell : public QAbstractTableModel {
    Q_OBJECT

public:
    Vorschaumodell(const std::vector<importieren::Importeintrag>& eintraege, QObject* eltern);

    // Takes the entries as they stand now (all rows new to the view).
    void neu_fuellen();

    int rowCount(const QModelIndex& eltern = {}) const override;
    int columnCount(const QModelIndex& eltern = {}) const override;
    QVariant data(const QModelIndex& stelle, int rolle = Qt::DisplayRole) const override;
    QVariant headerData(int abschnitt, Qt::Orientation richtung, int rolle = Qt::DisplayRole) const override;

    // The text of one cell, as shown.
    QString text(int zeile, int spalte) const;

private:
    const std::vector<importieren::Importeintrag>& eintraege_;
    int zeilen_ = 0;
};

// What a pool job reading a file hands back to the window: the read table after the checks.
struct Lesebote {
    importieren::Dateiannahme annahme;
    std::exception_ptr fehler;
};

// While the returned handle lives, a window manager's close request for a top-level window other
// than `ausser` reaches that window as its close(), also while a modal window blocks it (X11; a
// null handle elsewhere, where the system itself keeps a blocked window from being closed).
std::shared_ptr<QAbstractNativeEventFilter> schliessbitte_hoeren(QWidget* ausser);

class ImportDialog : public QDialog {
    Q_OBJECT

public:
    explicit ImportDialog(db::Datenbank& datenbank, QWidget* parent = nullptr);
    ~ImportDialog() override;

    db::Datenbank& db;
    std::vector<importieren::Importeintrag> eintraege;

    QPushButton* btn_tour = nullptr;
    QPushButton* btn_datei = nullptr;
    QPushButton* btn_vorlage = nullptr;
    QLabel* dateiname = nullptr;
    QCheckBox* opt_aktualisieren = nullptr;
    QCheckBox* opt_vorlage = nullptr;
    QComboBox* profilwahl = nullptr;
    QTableView* tabelle = nullptr;
    Vorschaumodell* vorschau = nullptr;
    QFrame* statusfeld = nullptr;
    QLabel* status = nullptr;
    // Shown while the import writes: a long table takes a while.
    QProgressBar* fortschritt = nullptr;
    QPushButton* btn_import = nullptr;
    // Disabled while the import writes: the run is one unit of work that only a quit of the
    // program stops.
    QPushButton* btn_abbrechen = nullptr;

    // Set once the import has run: the result line for the main window's status line.
    std::optional<QString> ergebnis_text;
    // Runs right before the import writes, with the entries it is about to carry out (the
    // caller's undo step notes the own tiers of their numbers there). Its errors stop the
    // import before anything is written.
    std::function<void(const std::vector<importieren::Importeintrag>&)> vor_dem_import;
    // Runs when a quit has stopped the running import, while the store is still open (the
    // caller discards its undo step there).
    std::function<void()> nach_dem_verwerfen;

    // The four steps of the guided tour, made afresh at each start.
    std::vector<rundgang::Schritt> _tour_schritte();

    // Asks for a file and loads it (see datei_laden); a cancelled choice changes nothing.
    void datei_waehlen();
    // Resets the preview and reads `pfad` in a pool job under the wait cursor; the window
    // takes the result over when the job is done (signal datei_verarbeitet).
    void datei_laden(const QString& pfad);
    // True while the import writes its rows.
    bool schreibt() const { return schreibt_; }
    // True while a chosen file is read or its first preview built (until datei_verarbeitet).
    bool liest() const { return bool(bote_) || datei_offen_; }
    // True while the preview's entries are built on the worker.
    bool baut() const { return bau_.joinable(); }
    // A read table after its checks (data there, both required columns, no text over its cap):
    // tells a refusal, or notes the purchase-price hint and builds the preview.
    void annahme_uebernehmen(importieren::Dateiannahme annahme);
    // The entries afresh from the kept rows, with the update option as it stands now. For a
    // store in a file they are matched on a worker with a read-only connection of its own: the
    // window shows the progress, the import button stays off, and the result replaces the
    // entries in one piece (signal vorschau_fertig). A build still running is called off first.
    void _vorschau_aufbauen();
    // Table, summary and import button from `eintraege` and the hint.
    void _tabelle_fuellen();
    // Carries the entries out in one unit of work and accepts the dialog when it is done; in a
    // worker for a store in a file (see there), so the call returns at once. A failure leaves
    // the store as it was, keeps the dialog open and is told through basis::geschuetzt.
    void importieren();
    // The program quits: a running import is stopped and rolled back (nothing of it stays), and
    // the dialog rejected. Nothing while no import runs. The main window calls it on every window
    // that has it.
    Q_INVOKABLE void beim_beenden();
    // The quit asks first: meanwhile the running import waits before its next row (before its
    // commit at the latest), so that an answer given later still finds it running. True when
    // an import is held now and a quit would discard it; false when none runs or its commit
    // is already under way (a quit then waits for it and keeps it).
    Q_INVOKABLE bool arbeit_anhalten();
    // The quit was called off: a held import goes on.
    Q_INVOKABLE void arbeit_fortsetzen();
    // For a test: runs in the import's worker after each entry written, with their count.
    std::function<void(size_t)> _im_lauf_nach_zeile;
    // Reads what the import needs of the store as it stands before it (the caller's undo step)
    // while the window goes on: `lesen` runs on a worker with a read-only connection of its own,
    // beside the file's read and the preview, and is to return soon once the flag says the
    // dialog ends. The import button stays off until it is done (signal vorbereitet). Where a
    // second connection cannot see the rows (a store outside a file, writes of the program's
    // own connection not yet committed), `lesen` runs here at once on the window's connection.
    // A failure on the worker is not told: the caller sees nothing read and takes the window's
    // connection when the import starts.
    void vorbereiten(std::function<void(db::Datenbank&, const std::atomic<bool>&)> lesen);
    // True while vorbereiten()'s worker reads.
    bool bereitet_vor() const { return vorbereitung_.joinable(); }
    // For a test: runs in the worker when a quit's question holds it.
    std::function<void()> _im_halt;
    // For a test, from any thread: a quit has called the running import off.
    bool _import_abgebrochen() const { return abbruch_; }
    // For a test: runs in the pool job of a chosen file before it reads the file.
    std::function<void()> _vor_dem_lesen;
    // For a test: runs in the preview's worker after each row matched, with their count.
    std::function<void(size_t)> _im_bau_nach_zeile;
    // For a test: the running preview build has been called off.
    bool _bau_abgebrochen() const { return bau_abbruch_; }
    void vorlage_erstellen();
    // Progress of the running import, one step per percent.
    void _fortschritt_zeigen(size_t erledigt, size_t gesamt);

signals:
    // A chosen file has been read and handled (its preview shown, or refused with its message).
    void datei_verarbeitet();
    // A preview build has ended: its entries are shown, or its failure told.
    void vorschau_fertig();
    // vorbereiten()'s worker has ended (also when it failed).
    void vorbereitet();
    // The preview's build has matched `erledigt` of the table's `gesamt` rows (a step per
    // percent).
    void vorschau_fortschritt(int erledigt, int gesamt);
    // The running import has shown this step (a test watches the window between steps).
    void fortschritt_gezeigt(int erledigt, int gesamt);

protected:
    // Ignored while the import writes (Escape, the window's close button, a stray reject).
    void done(int ergebnis) override;
    // A low dialog gives gaps and the second option's hint to the preview.
    void resizeEvent(QResizeEvent* ereignis) override;

private:
    void _gelesen();
    // A refused file leaves the window as it was before the choice: the last file that passed
    // (its name, preview and summary), or none.
    void _vorher_herstellen();
    // Stops a preview build and waits for its worker (a row's work at most); nothing of it is
    // taken over.
    void _bau_abbrechen();
    // The worker's end: its entries shown, or its failure told.
    void _bau_beenden(unsigned nummer);
    // The end of a file's handling: the wait cursor goes and the waiting side learns of it.
    void _datei_abschliessen();
    // Stops vorbereiten()'s worker and waits for it (a row's read at most).
    void _vorbereitung_abbrechen();
    // The end of worker `nummer`; passed over for one called off.
    void _vorbereitung_beenden(unsigned nummer);
    // The summary of the shown preview, and the import button: on once there is something to
    // import and nothing is prepared any more.
    void _bereitschaft_zeigen();
    // The window after the run: accepted with the result, or as it was with the error told.
    void _lauf_beenden(::importieren::Importergebnis ergebnis, std::exception_ptr fehler);
    // The window's controls that the running import switches off.
    std::vector<QWidget*> bedienelemente() const;

    // Folded, the file-structure help keeps the height of its title line in its frame.
    void _hilfe_gefaltet_einpassen();

    // The screen was too low for the full dialog when it opened.
    bool knapper_schirm_ = false;
    QScrollArea* hilfe_rolle_ = nullptr;
    QGroupBox* hilfe_kasten_ = nullptr;
    QLabel* vorlage_hinweis_ = nullptr;

    // The rows and column map of the last file that passed the checks; nullopt until a file
    // has been chosen (an empty table after a choice that failed).
    std::optional<importieren::Importdatei> datei_;
    QString _import_hinweis;
    std::shared_ptr<Lesebote> bote_;
    std::unique_ptr<fenster::Sanduhr> sanduhr_;
    // A chosen file whose handling has not ended yet (its first preview may be building).
    bool datei_offen_ = false;
    // The preview's worker, its stop flag and what it ended with (read once it is joined);
    // `bau_nummer_` counts the builds, so that the steps and the end of one called off are
    // passed over.
    std::thread bau_;
    std::atomic<bool> bau_abbruch_{false};
    struct {
        std::optional<std::vector<importieren::Importeintrag>> eintraege;
        std::exception_ptr fehler;
    } bau_ausgang_;
    unsigned bau_nummer_ = 0;
    // vorbereiten()'s worker and its stop flag.
    std::thread vorbereitung_;
    std::atomic<bool> vorbereitung_abbruch_{false};
    unsigned vorbereitung_nummer_ = 0;
    // The shown preview's summary and whether it has rows to import; empty while none is shown.
    QString zusammenfassung_;
    bool importierbar_ = false;
    // What the window showed before the file now being read was chosen, given back when it is
    // refused.
    struct {
        QString dateiname;
        std::optional<importieren::Importdatei> datei;
        std::vector<importieren::Importeintrag> eintraege;
        QString zusammenfassung;
        QString hinweis;
        bool importierbar = false;
    } vor_der_wahl_;
    // The worker of a running import, the flag that stops it, and what it ended with (read once
    // it is joined).
    std::thread lauf_;
    std::atomic<bool> abbruch_{false};
    // The hold of a quit's question, seen by the worker after each row; `abschluss_`: the
    // worker has passed its last row and commits.
    std::mutex halt_sperre_;
    std::condition_variable halt_wecker_;
    bool halt_ = false;
    bool abschluss_ = false;
    // In the worker after each row: waits while the quit asks, and ends the run when it quits.
    void _halt_abwarten(bool letzte_zeile);
    struct {
        ::importieren::Importergebnis ergebnis;
        std::exception_ptr fehler;
    } ausgang_;
    QString vorher_;  // the status line before the run
    std::shared_ptr<QAbstractNativeEventFilter> schliessbitte_;
    int gezeigt_ = -1;
    bool schreibt_ = false;
};

}  // namespace importdialog

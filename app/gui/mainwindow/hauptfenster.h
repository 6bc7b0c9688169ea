#pragma once
// The main window. It owns the program's one long-lived database object, which every
// component receives from it. Construction does not show the window: start-up shows it after
// the terms gate, or never in quiet mode.
//
// The window is a frame: it runs the construction sequence, the header, the ribbon and its
// states, the pages, the status line, the shell (geometry, tray, quitting, theme) and the
// start-up schedule. Every other concern is a class of its own in its own folder, made by the
// frame at its point of the construction sequence: the notices bar (mitteilungen/), the article
// list (artikelliste/), the step bar (schrittleiste/), the detail pane (detailbereich/), the
// price run control with its summary bar and its filter (laufsteuerung/), the undo, shop window,
// article and evaluation commands (schrittbefehle/, shopbefehle/, artikelbefehle/,
// auswertungsbefehle/). A command lives in its component; the frame makes its button by name
// and finds it by name (_bandknopf), so it holds no member per command. Nothing outside this
// folder but start-up includes its headers.
// The public part below is what start-up and the other units call on the window.

#include "basis/json.h"
#include "fenster/fenster.h"
#include "rueckgaengig/schrittverlauf.h"
#include "theme/farben.h"

#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QCloseEvent;
class QResizeEvent;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScreen;
class QScrollArea;
class QSlider;
class QSplitter;
class QStackedWidget;
class QTableWidget;
class QTimer;
class QVBoxLayout;

namespace ablage { class Ablage; }
namespace arbeitsfenster { class Register; }
namespace artikelbefehle { class Artikelbefehle; }
namespace artikelliste { class Artikelliste; }
namespace auswertungsbefehle { class Auswertungsbefehle; }
namespace datenpflegebefehle { class Datenpflegebefehle; }
namespace db { class Datenbank; }
namespace detailbereich { class Detailbereich; }
namespace befehlsmenues { class Befehlsmenues; }
namespace exportbefehle { class Exportbefehle; }
namespace haendlerseite { class Haendlerseite; }
namespace hilfebefehle { class Hilfebefehle; }
namespace laufsteuerung {
class Laufleiste;
class Laufsteuerung;
}
namespace mainwindow {
struct Markierung;
}
namespace mitteilungen { class Mitteilungsleiste; }
namespace pruefmatrix { class Pruefmatrix; }
namespace schrittbefehle { class Schrittbefehle; }
namespace einstellungen { class Einstellungsbefehl; }
namespace schrittleiste { class Schrittleiste; }
namespace serverdienste {
class Aktualisierung;
class Serverdienste;
}
namespace shopbefehle { class Shopbefehle; }
namespace theme { class Themenschalter; }
namespace tutorials { class Tutorials; }

class Hauptfenster : public QMainWindow {
    Q_OBJECT
    // Windows the main window opens (the shop window) take their theme from it.
    Q_PROPERTY(bool dunkel READ dunkel)

public:
    // Opens the database at its default path right after storing `still`. Throws
    // basis::Laufzeitfehler with a finished German message when it cannot be opened.
    explicit Hauptfenster(bool still = false, QWidget* parent = nullptr);
    ~Hauptfenster() override;

    // Quiet mode: started unattended (`--auto`); no dialog asks anything.
    bool still() const { return still_; }
    // Whether the dark theme is active, and its palette (replaced when the theme changes).
    bool dunkel() const { return dunkel_; }
    const theme::Palette& farben() const { return *farben_; }

    // The database and the undo history every component and dialog receives.
    std::unique_ptr<db::Datenbank> db;
    std::unique_ptr<rueckgaengig::Schrittverlauf> schritte;
    // Back button state and tooltip from the undo history; after every change of it.
    void _zurueck_anzeigen();

    // --- Start-up and price runs (start-up, the tray, the schedule and the run control).

    // The quiet scheduled run over all articles, after which the application quits
    // (hauptfenster.cpp). Returns at once; does not show the window.
    void stiller_lauf();
    // Starts a price run (see laufsteuerung::Laufsteuerung::abfragen): `alle` over all
    // articles, else the marked ones; `automatisch` as the unattended run; `ids` exactly
    // these sources; `zugang_erneut_pruefen` skips the known-access-problem check.
    void abfragen(bool alle = true, bool automatisch = false, std::optional<QList<qint64>> ids = std::nullopt,
                  bool zugang_erneut_pruefen = false);
    // The run control (starts runs, handles their results and ends, the schedule display,
    // the start-up access check); tests install their run factory through it.
    laufsteuerung::Laufsteuerung* laufsteuerung() const { return steuerung_; }
    // The price run in progress (at most one) and the start-up access check while it runs;
    // null when none. The run control sets them; the shell and the ribbon read them.
    QPointer<QObject> lauf;
    QPointer<QObject> _zugangscheck_lauf;
    // Shop-access problems the start-up check found while the window was hidden; handed on
    // when the window comes back from the tray.
    std::vector<basis::Json> _ausstehende_zugangsprobleme;
    // Set by the tray's quit command when no run is active: closing then ends the program.
    bool beenden_erzwungen = false;

    // --- Notices, which the background services fetch and hold (serverdienste/).

    // The services of the document service: checks, notices, logo.
    serverdienste::Serverdienste* serverdienste() const { return serverdienste_; }
    // Shows the first open notice in the notices bar, or hides the bar when none is open.
    void _mitteilung_anzeigen();
    // Repaints the window's icons in the current palette.
    void _zeichen_setzen();

    // --- Pages, ribbon and list, as the commands drive them.

    // Opens the shop browser window for the profile as a work window ("shop:" + profile), or
    // brings the open one to the front; when it finishes, reloads what it may have changed.
    void _shop_fenster_zeigen(const QString& profilname = QStringLiteral("Standard"),
                              const QString& start_url = QString());
    // Rebuilds the article list (see artikelliste::Artikelliste::tabelle_laden), or beside the window.
    void tabelle_laden();
    void tabelle_laden_nebenher(std::function<void()> danach);
    // Reloads the retailer page (see haendlerseite::Haendlerseite).
    void shopliste_laden();
    // Makes the page `schluessel` current ("abfrage" means "artikel"; an unknown key gives
    // "artikel"), as seitenwechsel.cpp says.
    void reiter_waehlen(const QString& schluessel);
    // Selection-dependent captions, label, enabled states and reason tool tips of the ribbon.
    void band_zustand();
    // The command button named `attribut`; nullptr for an unknown name or a button not made yet.
    QPushButton* _bandknopf(const QString& attribut) const;

    // --- What the evaluation windows ask of the main window: the evaluation dialogs, the
    // dashboard, the reliability cockpit's end and an article picked in the dashboard. The
    // evaluation commands carry them out (see auswertungsbefehle::Auswertungsbefehle).
    void bericht_zeigen();
    void zuverlaessigkeit_zeigen();
    void marktposition_zeigen();
    void auswertungen_zeigen();
    void _zuverlaessigkeit_beendet(int ergebnis, QWidget* fenster);
    void _cockpit_artikel_oeffnen(const QString& kennung);
    // Restores a minimised window (else shows it), raises and activates it.
    void nach_vorne();

    // Start-up help step; nothing to do.
    void _hilfe_beim_start();
    // The tutorials dialog (see tutorials::Tutorials), also as the first-steps guide asks for it.
    void tutorial_hub();

    // Data care as the settings dialog and the export menu call it (datenpflegebefehle/).
    std::optional<QString> sicherung_jetzt(QWidget* dialog_eltern = nullptr, const std::optional<QString>& zielordner = {},
                                           std::optional<int> maximum = {});
    bool sicherung_wiederherstellen(QWidget* dialog_eltern = nullptr, const std::optional<QString>& zielordner = {});
    void sicherungsordner_oeffnen(const std::optional<QString>& zielordner = {});
    bool datenbank_wiederherstellen(const QString& pfad, QWidget* dialog_eltern = nullptr);
    void vollpaket_erzeugen();
    void paket_erzeugen(bool sicherung = false);
    bool sicherung_erstellen();
    void paket_einlesen();
signals:
    // A price run and its follow-up work have ended.
    void lauf_beendet();
    // The window asks the application to quit with `code`: after a quiet run, and with 0 when
    // a close ends the program (before the store closes).
    void beenden_angefordert(int code);

protected:
    void closeEvent(QCloseEvent* ereignis) override;
    // A low window folds what stands above the list (kompakt.cpp).
    void resizeEvent(QResizeEvent* ereignis) override;
    // The first show fits the detail column to the screen (filterleiste.cpp).
    void showEvent(QShowEvent* ereignis) override;

private:
    // Construction section by section, one file each; timers and wiring (aufbau.cpp, verdrahtung.cpp).
    void _abschnitt_kopf();
    void _abschnitt_leisten();
    void _abschnitt_filter();
    void _abschnitt_seiten();
    void _abschnitt_tabelle();
    void _abschnitt_detail();
    void _abschnitt_detailkarten();
    void _abschnitt_laufleiste();
    void _abschnitt_statuszeile();
    void _abschnitt_laufsteuerung();
    // The command components with what they need of the window.
    void _abschnitt_befehle();
    void _abschnitt_verdrahtung();
    // One line into the status line; the components report through it.
    void _melden(const QString& text);

    // The components (their widget parents own them).
    mitteilungen::Mitteilungsleiste* mitteilungsleiste_ = nullptr;
    artikelliste::Artikelliste* liste_ = nullptr;
    schrittleiste::Schrittleiste* schrittleiste_ = nullptr;
    detailbereich::Detailbereich* detail_ = nullptr;
    laufsteuerung::Laufleiste* laufleiste_ = nullptr;
    laufsteuerung::Laufsteuerung* steuerung_ = nullptr;

    // The key of the shown ribbon tab; empty while none was chosen.
    QString _reiter;
    arbeitsfenster::Register* arbeitsfenster_ = nullptr;
    // The undo, shop window and article editing commands (children of the window).
    schrittbefehle::Schrittbefehle* schrittbefehle_ = nullptr;
    shopbefehle::Shopbefehle* shopbefehle_ = nullptr;
    einstellungen::Einstellungsbefehl* einstellungsbefehl_ = nullptr;
    // The retailer check matrix (child of the window).
    pruefmatrix::Pruefmatrix* pruefmatrix_ = nullptr;
    artikelbefehle::Artikelbefehle* befehle_ = nullptr;
    // The export menu and its commands, and the run-end reports (child of the window).
    exportbefehle::Exportbefehle* exportbefehle_ = nullptr;
    befehlsmenues::Befehlsmenues* befehlsmenues_ = nullptr;  // the article, query, retailer and import menus
    datenpflegebefehle::Datenpflegebefehle* datenpflege_ = nullptr;  // backups, restore, upkeep
    hilfebefehle::Hilfebefehle* hilfebefehle_ = nullptr;  // help menu, manual, guide, legal texts
    tutorials::Tutorials* tutorials_ = nullptr;  // the tutorials dialog, the tours, the first-start offer
    // Recurring checks: notices every 30 minutes (interactive mode only, else null) and the
    // schedule every minute.
    QTimer* _mitteilungswecker = nullptr;
    QTimer* _zeitplanwecker = nullptr;
    // The context of the start-up schedule's single-shot timers; deleted when a close quits.
    QObject* startplan_ = nullptr;

    // Header bar, shortcuts, command buttons (kopf.cpp, leisten.cpp).
    // The central widget's rows, top to bottom.
    QVBoxLayout* aufbau = nullptr;
    // Header frame; the ribbon is built into its layout `leistenrahmen`, below the header row.
    QFrame* werkzeugleiste = nullptr;
    QVBoxLayout* leistenrahmen = nullptr;
    QLabel* logo = nullptr;
    QLabel* zeitplananzeige = nullptr;
    QPushButton* btn_mitteilungen = nullptr;
    theme::Themenschalter* schalter_thema = nullptr;
    QPushButton* btn_einstellungen = nullptr;
    // Command buttons by object name, each hidden and in no layout until the ribbon takes it
    // over. _loser_knopf makes one (a child of the window) and enters it; knopf looks one up
    // (nullptr while it is not made) for the ribbon, the wiring and the components' bindings.
    QPushButton* _loser_knopf(const char* name, const QString& text = QString());
    QPushButton* knopf(const char* name) const { return _bandknopf(QLatin1String(name)); }
    QMap<QString, QPushButton*> knoepfe_;
    // Brings the active theme to the whole program, then reloads the list (thema.cpp).
    void thema_anwenden();
    // Flips the theme, stores it and applies it.
    void thema_wechseln();
    // The switch's new state; switches only when it differs from the current theme.
    void _thema_geschaltet(bool dunkel);

    // Main splitter, page stack, start page (filterleiste.cpp, seiten.cpp).
    QSplitter* hauptteiler = nullptr;
    // Pages: 0 start page, 1 article table, 2 retailer table.
    QStackedWidget* stapel = nullptr;
    // The start page's search field.
    QLineEdit* start_begriff = nullptr;
    // The start page (in its scroll area, page 0) and its button "Von Hand anlegen".
    QScrollArea* leer_rolle = nullptr;
    QWidget* leer = nullptr;
    QPushButton* leer_knopf = nullptr;
    // Shows the filter bar, the detail column and the stack page that fit whether articles exist.
    void _oberflaeche_anpassen();
    // The ribbon on page `seite`: its tab checked, its band row shown, `_reiter` set.
    void _reiter_zeigen(const QString& seite);
    // The centre, the retailer list and the ribbon states for the page `_reiter`.
    void _seite_anpassen();
    // Gives a visible detail column a usable share of the main splitter.
    void _detailbreite_sicherstellen(bool erzwingen = false);
    // The list's details button changed the wish for the detail column.
    void _details_umgeschaltet(bool sichtbar);

    // Article page, retailer page, status line (tabelle_aufbau.cpp, statuszeile.cpp).
    // The status line's message, wrapped to as many lines as it needs; the last write wins.
    QLabel* meldung = nullptr;
    // The retailer table (page 2 of `stapel`), shown and filled by the retailer page.
    QTableWidget* shoptabelle = nullptr;
    haendlerseite::Haendlerseite* haendlerseite_ = nullptr;
    // Status row: progress of a price run (hidden while none runs), the list zoom slider
    // (70..160 in steps of 10) and its percent text, the plausibility toggle.
    QProgressBar* balken = nullptr;
    QSlider* listenzoom = nullptr;
    QLabel* listenzoom_text = nullptr;
    QPushButton* btn_plausi = nullptr;
    // The collapsible plausibility panel above the status row; holds the detail pane's card.
    QScrollArea* pruef_rolle = nullptr;
    // Stores the slider's zoom 300 ms after the last zoom change (single shot).
    QTimer* _zoom_speichertakt = nullptr;
    // Number of plausibility warnings, shown on `btn_plausi`.
    int _plausi_warnungen = 0;
    // Builds the retailer table and returns it as the page to place.
    QTableWidget* _shopseite_bauen();
    // Sets the list zoom, snapped and clamped as mainwindow::_zoom_einrasten does.
    void _listenzoom_setzen(int prozent);
    // Shows or hides the plausibility panel and refreshes the toggle's caption.
    void _plausi_umschalten(bool an);
    // Caption and colour of `btn_plausi` from its state and `_plausi_warnungen`.
    void _plausi_knopf_setzen();

    // The detail column in the main splitter (detail_aufbau.cpp).
    // Saves the splitter state 400 ms after its last move.
    QTimer* _teilertakt = nullptr;
    // Stores the main splitter's state as lower-case hex under "teiler_stand" (a pending
    // delayed store is done with it).
    void _teiler_stand_sichern();
    // Applies the remembered state; false when none is stored or it cannot be read.
    bool _teiler_stand_laden();

    // The shell: geometry, tray icon and quitting, quiet run (fenstergeometrie.cpp, ablage.cpp,
    // hauptfenster.cpp, rahmen.cpp).
    // The tray icon, a child of the window; null in quiet mode and on desktops without a tray.
    QPointer<ablage::Ablage> ablage;
    // Shows, raises and activates the window (un-minimised, keeping maximised).
    void _aus_ablage_holen();
    // Pulls a window that lies off the usable area back into it, shrinking it to fit.
    void _ins_sichtbare_ruecken();
    // Stores the geometry as lower-case hex; nothing while minimised or quiet, errors ignored.
    void _fenstergroesse_merken();
    // Set only by stiller_lauf: the application quits once the run and its follow-ups are done.
    bool lauf_fertig_beenden = false;
    bool _beenden_geplant = false;
    std::optional<int> _beenden_wartet;  // exit code of a quiet quit waiting for the data care
    // Restores the stored geometry, else a default size centred in the usable screen area.
    void _fenstergroesse_anwenden();
    // The window's screen, else the primary one; null without any screen.
    QScreen* _bildschirm() const;
    // Creates the tray icon with its menu unless quiet or no tray exists.
    void _ablage_einrichten();
    // Information balloon of 6 s on the tray icon; nothing without one.
    void _ablage_nachricht(const QString& titel, const QString& text);
    void _aus_ablage_holen_nachfassen();
    // The tray's "Beenden": forced unless a run is active, then close().
    void _wirklich_beenden();
    // Ctrl+Q and the header's quit button: a real quit, also where closing only hides the
    // window in the tray, asked first where the quit question is on.
    void _beenden_befehl();
    // Set for the close that _beenden_befehl makes.
    bool _beenden_befohlen = false;
    // Folds the header, the ribbon's tab row, the filter bar and the step bar to fewer rows
    // while the window is lower than KOMPAKT_UNTER, and back (kompakt.cpp).
    void _kompakt_setzen(bool kompakt);
    std::optional<bool> _kompakt;
    // Set at the first show (showEvent).
    bool _erstmals_gezeigt = false;
    // The close rules behind closeEvent (rahmen.cpp).
    void _schliessen(QCloseEvent* ereignis);
    // After a quiet run only: quits with `code` after the delay, once per process.
    void _still_beenden(int verzoegerung_ms, int code = 0);
    void _still_fortsetzen();  // the waiting quit, once the data care is done

    // The ribbon: construction and enabled states (band.cpp, bandzustand.cpp).
    // Page key -> tab button, and page key -> band row (a Flussbereich); both empty until the
    // ribbon is built, so callers that may run earlier check `baender.isEmpty()`.
    QMap<QString, QPushButton*> reiter;
    QMap<QString, QWidget*> baender;
    // Heads the buttons that act on the marked rows; "Markiert: ..." while rows are marked,
    // on two lines while the row is folded (bandzustand.cpp).
    QLabel* auswahllabel = nullptr;
    bool auswahl_zweizeilig_ = false;
    void _auswahllabel_setzen(const mainwindow::Markierung& m);
    // Builds the ribbon into `ziel` (the tool area's layout) once, with the buttons only the
    // ribbon has, and opens the stored page.
    void _band_bauen(QVBoxLayout* ziel);
    // The ribbon's part of _zeichen_setzen.
    void _bandzeichen_setzen();
    // What the ribbon shows of the article list's marked rows (band.h).
    mainwindow::Markierung _band_markierung() const;

    // What the window fetches from the document service and applies (checks, notices, logo);
    // a child of the window, so no report arrives after the window is gone.
    serverdienste::Serverdienste* serverdienste_ = nullptr;
    serverdienste::Aktualisierung* aktualisierung_ = nullptr;

    // The evaluation commands with the one evaluations window they keep: owned here and
    // declared after `db`, so that the window is destroyed before the database it reads.
    std::unique_ptr<auswertungsbefehle::Auswertungsbefehle> auswertungsbefehle_;

    const theme::Palette* farben_ = nullptr;
    bool dunkel_ = false;
    bool still_ = false;
};

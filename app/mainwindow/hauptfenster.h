#pragma once
// The main window. It owns the program's one long-lived database object, which every
// component receives from it. Construction does not show the window: start-up shows it after
// the terms gate, or never in quiet mode.
//
// One class, one file per concern; later units add their own files (table, detail pane,
// ribbon, runs, ...).

#include "basis/json.h"
#include "mainwindow/suchgruppen.h"
#include "rueckgaengig/schrittverlauf.h"
#include "theme/farben.h"

#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QAbstractButton;
class QAbstractItemView;
class QHeaderView;
class QTableWidgetItem;
class QVBoxLayout;
class QCloseEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QSplitter;
class QStackedWidget;
class QHBoxLayout;
class QListWidget;
class QTabWidget;
class QTableWidget;
class QTimer;
class Verlaufsdiagramm;
class Flussbereich;
class QLayout;
class QFrame;
class QPushButton;
class QScreen;

namespace theme {
class Themenschalter;
}

namespace mainwindow {
class ZoomTabelle;
class HakenDelegate;
class Ablage;
}

namespace db {
class Datenbank;
class Zeile;
struct Gruppe;
}  // namespace db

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

    // Starts a price run; `alle` over all articles, `automatisch` as the unattended run, `ids`
    // limits it to these articles, `zugang_erneut_pruefen` checks the retailer access again.
    void abfragen(bool alle = true, bool automatisch = false, std::optional<QList<qint64>> ids = std::nullopt,
                  bool zugang_erneut_pruefen = false);

    // Whether the dark theme is active.
    bool dunkel() const { return dunkel_; }

    std::unique_ptr<db::Datenbank> db;

    // --- Class tables (rahmen.cpp), built on first use with the language of that moment and
    // kept for the process.

    // Column captions of the retailer list's table, translated.
    static const QStringList& SHOP_SPALTEN();
    // Header row of the machine-readable CSV export; never translated.
    static const QStringList& MASCHINEN_SPALTEN();

    // --- Static helpers (rahmen.cpp); they need no window.

    // Raises the button's minimum width to its size-hint width when it has a text; never
    // lowers it, so a button keeps the width of its longest caption.
    static void _breite_sichern(QAbstractButton* knopf);
    // Key of an own-article group: its own number through the program-wide number key
    // (trimmed, case-folded); empty when the number is empty.
    static QString _gruppenschluessel(const db::Gruppe& gruppe);
    static QString _gruppenschluessel(const basis::Json& gruppe);
    // The value's text with "," read as the decimal point; nullopt when it is no number.
    static std::optional<double> _sortzahl(const QString& wert);
    static std::optional<double> _sortzahl(const QVariant& wert);
    // Takes out every item: widgets are hidden and deleted later, nested layouts emptied the
    // same way and deleted later.
    static void _layout_leeren(QLayout* layout);
    // "HH:MM" of an ISO 8601 time stamp; empty for an empty or unreadable text.
    static QString _uhrzeit(const QString& zeitpunkt);
    // The sorted (name, selector) pairs of the fields with a non-empty selector.
    using Feldaufbau = std::vector<std::pair<QString, QString>>;
    static Feldaufbau _feldaufbau(const basis::Json& felder);
    static Feldaufbau _feldaufbau(const std::vector<db::Zeile>& felder);
    static Feldaufbau _feldaufbau(const std::optional<std::vector<db::Zeile>>& felder);
    // Makes the entry whose data equals `wert` current, else entry 0.
    static void _auswahl_setzen(QComboBox* feld, const QVariant& wert);
    // "512 Bytes", "1.5 KB", "2048.0 GB": steps of 1024, one decimal above bytes.
    static QString _groesse_lesbar(double bytes_zahl);

    // Wait cursor for the lifetime of the object; restored also when the block throws.
    class _sanduhr {
    public:
        _sanduhr();
        ~_sanduhr();
        _sanduhr(const _sanduhr&) = delete;
        _sanduhr& operator=(const _sanduhr&) = delete;
    };

    // Start-up help step; nothing to do.
    void _hilfe_beim_start();

public slots:
    // Serve signals with any arguments; the arguments are not used.
    void _reihenfolge_geaendert();
    void _staffelvergleich_hoehe_aktualisieren();
    void _detailfeldtabelle_hoehe_aktualisieren();

signals:
    // A price run and its follow-up work have ended.
    void lauf_beendet();
    // The window asks the application to quit with `code` (after a quiet run).
    void beenden_angefordert(int code);

public:
    // ---------------------------------------------------------------------------------------
    // The constructor builds the window section by section, one file per section. Each block
    // below belongs to its section's file; the members are public where other parts of the
    // window and the tests reach them by name.

    // <aufbau> construction frame, owned objects, timers, signal wiring (aufbau.cpp, verdrahtung.cpp)
    // Colours handed to painted widgets; replaced when the theme changes.
    const theme::Palette* farben = nullptr;
    // The key of the shown ribbon tab; empty while none was chosen.
    QString _reiter;
    // The window's undo history.
    std::unique_ptr<rueckgaengig::Schrittverlauf> schritte;
    // Set by the tray menu's quit command when no run is active: closing then ends the program.
    bool beenden_erzwungen = false;
    // The price run in progress (at most one) and the start-up access check while it runs;
    // null when none. Their classes come with the price run.
    QPointer<QObject> lauf;
    QPointer<QObject> _zugangscheck_lauf;
    // The open non-modal work windows, one per key.
    QMap<QString, QPointer<QWidget>> _arbeitsfenster;
    // Recurring checks: notices every 30 minutes (interactive mode only, else null) and the
    // schedule every minute.
    QTimer* _mitteilungswecker = nullptr;
    QTimer* _zeitplanwecker = nullptr;
    // The status-line text about last values restored from the history at opening; nullopt
    // when both counts are 0.
    static std::optional<QString> _wiederherstellungsmeldung(int preise, int feldwerte);
    void _abschnitt_verdrahtung();
    // </aufbau>

    // <kopf> header bar, notices bar, shortcuts, hidden command buttons (kopf.cpp, leisten.cpp)
    // The central widget's rows, top to bottom.
    QVBoxLayout* aufbau = nullptr;
    QLineEdit* suche = nullptr;
    // The committed search groups, in the order of their chips.
    mainwindow::Gruppenliste _suchgruppen;
    bool _suchchip_drag_aktiv = false;
    Flussbereich* filterchips = nullptr;
    // Header frame; the ribbon is built into its layout `leistenrahmen`, below the header row.
    QFrame* werkzeugleiste = nullptr;
    QVBoxLayout* leistenrahmen = nullptr;
    QLabel* logo = nullptr;
    QLabel* zeitplananzeige = nullptr;
    QPushButton* btn_mitteilungen = nullptr;
    theme::Themenschalter* schalter_thema = nullptr;
    QPushButton* btn_einstellungen = nullptr;
    // Header buttons in no layout: the ribbon and the menus reach them by name. Parentless
    // until the ribbon or a bar adopts them; the window deletes the ones left over.
    QPushButton* btn_hilfe = nullptr;
    QPushButton* btn_thema = nullptr;
    QPushButton* btn_zurueck = nullptr;
    QPushButton* btn_artikel = nullptr;
    QPushButton* btn_abfrage = nullptr;
    QPushButton* btn_stopp = nullptr;
    QPushButton* btn_shops = nullptr;
    QPushButton* btn_export = nullptr;
    QPushButton* btn_suche = nullptr;
    // Notices bar: one notice at a time.
    QFrame* mitteilungsleiste = nullptr;
    QLabel* mitteilungs_text = nullptr;
    QPushButton* btn_mitteilung_link = nullptr;
    QPushButton* btn_mitteilung_schliessen = nullptr;
    // Hidden, parentless command buttons behind the main commands (see btn_hilfe).
    QPushButton* btn_neu = nullptr;
    QPushButton* btn_suchen = nullptr;
    QPushButton* btn_marktvergleich = nullptr;
    QPushButton* btn_quelle = nullptr;
    QPushButton* btn_import = nullptr;
    QPushButton* btn_bearbeiten = nullptr;
    QPushButton* btn_loeschen = nullptr;
    QPushButton* btn_vorlagen = nullptr;
    QPushButton* btn_shop = nullptr;
    QPushButton* btn_alle = nullptr;
    QPushButton* btn_auswahl = nullptr;
    QPushButton* btn_profil_zuweisen = nullptr;
    // Open notices (records with id, wichtigkeit, titel, text, link), first one shown.
    std::vector<basis::Json> _mitteilungen_offen;
    std::optional<basis::Json> _aktuelle_mitteilung;
    // Ids of critical notices already shown in a box during this window's life.
    std::vector<basis::Json> _kritische_mitteilungen_gezeigt;
    // Count of unread notices, shown on the notices button.
    int _mitteilungen_anzahl = 0;
    void _abschnitt_kopf();
    void _abschnitt_leisten();
    // Focus into the search field with its text selected.
    void _suche_ansteuern();
    // Repaints the window's icons in the current palette.
    void _zeichen_setzen();
    // Shows the first open notice in the notices bar, or hides the bar when none is open.
    void _mitteilung_anzeigen();
    // Opens the current notice's link (http/https only).
    void _mitteilung_link_oeffnen();
    // Remembers the current notice as read and shows the next one.
    void _mitteilung_gelesen();
    // Flips the theme, stores it and applies it.
    void thema_wechseln();
    // The switch's new state; switches only when it differs from the current theme.
    void _thema_geschaltet(bool dunkel);
    // Back button state and tooltip from the undo history.
    void _zurueck_anzeigen();
    // </kopf>

    // <filter> filter bar, step bar, main splitter, page stack, start page (filterleiste.cpp, seiten.cpp)
    // While set, tabelle_laden returns at once: filter commands that change several choices
    // one after another set it so that the list loads once, at their end.
    bool _filter_sperre = false;
    // Whether the user wants the detail column (setting "details_sichtbar").
    bool _details_gewuenscht = true;
    QWidget* filterleiste = nullptr;
    QLabel* filterzeichen = nullptr;
    QComboBox* filter_shop = nullptr;
    QComboBox* filter_bereich = nullptr;
    // View: data "gruppe" (one row per own article number) or "einzeln" (one row per source).
    QComboBox* ansichtswahl = nullptr;
    QComboBox* filter_profil = nullptr;
    QComboBox* filter_zustand = nullptr;
    class QPushButton* btn_filter_weg = nullptr;
    class QPushButton* btn_filter_ansichten = nullptr;
    class QPushButton* btn_details = nullptr;
    QLabel* zaehler = nullptr;
    class QFrame* schrittleiste = nullptr;
    QLabel* schritt_text = nullptr;
    class QPushButton* btn_schritt = nullptr;
    class QPushButton* btn_schritt_weg = nullptr;
    // Hidden until the ribbon takes it over.
    class QPushButton* btn_quittieren = nullptr;
    QSplitter* hauptteiler = nullptr;
    // Pages: 0 start page, 1 article table, 2 retailer table.
    QStackedWidget* stapel = nullptr;
    // The start page's search field.
    QLineEdit* start_begriff = nullptr;
    // Handed on to the later sections: the start page (placed into its scroll area as page 0)
    // and its button "Von Hand anlegen" (wired with the main commands).
    QWidget* leer = nullptr;
    class QPushButton* leer_knopf = nullptr;
    void _abschnitt_filter();
    void _abschnitt_seiten();
    // "gruppe" or "einzeln"; "gruppe" while the view choice does not exist yet.
    QString _ansicht() const;
    void _ansicht_gewechselt();
    void _details_umschalten(bool sichtbar);
    void _details_knopf_aktualisieren();
    // Shows the filter bar, the detail column and the stack page that fit whether articles exist.
    void _oberflaeche_anpassen();
    // Gives a visible detail column a usable share of the main splitter.
    void _detailbreite_sicherstellen(bool erzwingen = false);
    void filter_zuruecksetzen();
    void schrittleiste_ausblenden();
    // </filter>

    // <tabelle> article table set-up, status line (tabelle_aufbau.cpp, statuszeile.cpp)
    // The status line's one-line message; the last write wins.
    QLabel* meldung = nullptr;
    // The article table (page 1 of `stapel`): 16 columns, cells selected one by one, never
    // edited in place; its header is the select-all header.
    mainwindow::ZoomTabelle* tabelle = nullptr;
    // Check boxes of column SPALTE_HAKEN; the theme change hands it new colours.
    mainwindow::HakenDelegate* _haken_delegate = nullptr;
    // While set, column resizes and moves are not stored: the program applies a layout.
    bool _spalten_sperre = false;
    // Stores the column widths 400 ms after the last resize (single shot).
    QTimer* _spaltentakt = nullptr;
    // The retailer table (page 2 of `stapel`).
    QTableWidget* shoptabelle = nullptr;
    // Status row: progress of a price run (hidden while none runs), the list zoom slider
    // (70..160 in steps of 10) and its percent text, the plausibility toggle.
    class QProgressBar* balken = nullptr;
    class QSlider* listenzoom = nullptr;
    QLabel* listenzoom_text = nullptr;
    QPushButton* btn_plausi = nullptr;
    // The collapsible plausibility panel above the status row; holds `pruefkarte`.
    class QScrollArea* pruef_rolle = nullptr;
    // Stores the slider's zoom 300 ms after the last zoom change (single shot).
    QTimer* _zoom_speichertakt = nullptr;
    // Number of plausibility warnings, shown on `btn_plausi`.
    int _plausi_warnungen = 0;
    void _abschnitt_tabelle();
    void _abschnitt_statuszeile();
    // Builds the retailer table and returns it as the page to place.
    QTableWidget* _shopseite_bauen();
    // Snaps to tens (half to even) and clamps to 70..160; moves the slider when it differs,
    // else applies the zoom to the table, shows it and restarts the save timer.
    void _listenzoom_setzen(int prozent);
    // Shows or hides the plausibility panel and refreshes the toggle's caption.
    void _plausi_umschalten(bool an);
    // Caption and colour of `btn_plausi` from its state and `_plausi_warnungen`.
    void _plausi_knopf_setzen();
    // The stored list zoom as start value: a whole number (blanks around it allowed)
    // snapped and clamped like a slider value; 100 for anything else.
    static int _zoom_aus_einstellung(const QString& text);
    // Snaps a zoom percentage to tens (an exact half to the even neighbour), then clamps
    // it to 70..160.
    static int _zoom_einrasten(long long prozent);
    // </tabelle>

    // <detail> detail pane, its cards, run summary bar (detail_aufbau.cpp, laufleiste.cpp)
    // Detail column: the pane's widget `detail` in a vertically scrolling area (a QScrollArea).
    QWidget* detailspalte = nullptr;
    QWidget* detail = nullptr;
    // Master-data card "Ausgewählter Artikel".
    QLabel* artikelbild = nullptr;
    // Path of the product picture shown in `artikelbild`; empty: none.
    QString _bild_pfad;
    // The enlarged-picture popup last opened, or none.
    QPointer<QLabel> _bildfenster;
    QLabel* artikeltitel = nullptr;
    QLabel* artikelshop = nullptr;
    // One row of a card: the row layout and its value label.
    using Angabe = std::pair<QHBoxLayout*, QLabel*>;
    // Keys "nummer", "bereich", "ean", "marke", "prioritaet", in the order of their rows.
    std::vector<std::pair<QString, Angabe>> stammangaben;
    // The value label of a master-data row; nullptr for an unknown key.
    QLabel* stammwert(const QString& schluessel) const;
    QLabel* aktionszeile = nullptr;
    QLabel* produkthinweiszeile = nullptr;
    QTabWidget* detail_reiter = nullptr;
    QTableWidget* quellentabelle = nullptr;
    // Fields card "Erfasste Felder".
    QLabel* felder_leer = nullptr;
    QTableWidget* feldtabelle = nullptr;
    // The tier-comparison cell in column 1 of `feldtabelle`: its row, its label, the text.
    struct Staffelvergleich {
        int zeile = 0;
        QPointer<QLabel> marke;
        QString text;
    };
    std::optional<Staffelvergleich> _staffelvergleich_widget;
    // Price-history card. Item data of `zeitraumwahl`: days back (28, 56, 182), or an invalid
    // QVariant for the whole history.
    QComboBox* zeitraumwahl = nullptr;
    QPushButton* btn_messnachweise = nullptr;
    Verlaufsdiagramm* diagramm = nullptr;
    QLabel* spannenanzeige = nullptr;
    QLabel* verlauf_leer = nullptr;
    QListWidget* verlauf_liste = nullptr;
    // Plausibility card; placed by the status line, not in the detail column.
    QFrame* pruefkarte = nullptr;
    QVBoxLayout* pruefliste = nullptr;
    // Saves the splitter state 400 ms after its last move.
    QTimer* _teilertakt = nullptr;
    // Run summary bar below the main splitter.
    QFrame* laufzusammenfassung = nullptr;
    QLabel* laufzusammenfassung_titel = nullptr;
    Flussbereich* laufzusammenfassung_chips = nullptr;
    // Category key -> chip, in chip order.
    std::vector<std::pair<QString, QPushButton*>> laufzusammenfassung_knopfe;
    QPushButton* btn_laufzusammenfassung_weg = nullptr;
    // Category key -> source ids of the last run summary.
    std::map<QString, QSet<qint64>> _letzte_lauf_kategorien;
    // While set, the article list shows only these sources.
    std::optional<QSet<qint64>> _aktiver_lauffilter_ids;
    QString _aktiver_lauffilter_name;
    void _abschnitt_detail();
    void _abschnitt_detailkarten();
    void _abschnitt_laufleiste();
    // A card: frame (rolle "karte") and its layout; a non-empty title becomes its first label.
    std::pair<QFrame*, QVBoxLayout*> _karte(const QString& titel);
    // A label row: name (rolle "hinweis"), stretch, value (rolle "angabe", right-aligned).
    Angabe _angabe(const QString& name, const QString& wert = QString());
    // Stores the main splitter's state as lower-case hex under "teiler_stand".
    void _teiler_stand_sichern();
    // Restricts the list to one category of the last run summary; an empty one changes nothing.
    void _lauf_filter_setzen(const QString& schluessel);
    void _lauf_filter_entfernen();
    // Shows the fields table, chart and history list or their empty-state hints.
    void _detail_leerzustand();
    // </detail>

    // <schale> window geometry, tray icon and quitting, quiet run (fenstergeometrie.cpp, ablage.cpp, hauptfenster.cpp)
    // The tray icon; null in quiet mode and on desktops without a tray. Show balloons only
    // after testing it.
    QPointer<mainwindow::Ablage> ablage;
    // Shop-access problems found while the window was hidden; handed on when it comes back.
    std::vector<basis::Json> _ausstehende_zugangsprobleme;
    // Set only by stiller_lauf: the application quits once the run and its follow-ups are done.
    bool lauf_fertig_beenden = false;
    // Restores the stored geometry, else a default size centred in the usable screen area.
    void _fenstergroesse_anwenden();
    // Moves a frame lying wholly outside the usable area into its centre and shrinks a
    // window larger than that area (the corner stays).
    void _ins_sichtbare_ruecken();
    // Stores the geometry as lower-case hex; nothing while minimised or quiet, errors ignored.
    void _fenstergroesse_merken();
    // Strict hex: digit pairs in either case, blanks only between pairs; nullopt otherwise.
    static std::optional<QByteArray> _hex_lesen(const QString& text);
    // The size without a usable stored geometry: 1380 x 840 at most, 40/60 px below the area.
    static QSize _vorgabegroesse(const QRect& nutzbar);
    // The top-left corner that centres `rahmen` in `nutzbar`.
    static QPoint _mittig(QRect rahmen, const QRect& nutzbar);
    // What pulling into the visible area changes: the frame's new corner, the new size.
    struct Platzierung {
        std::optional<QPoint> ecke;
        std::optional<QSize> groesse;
    };
    static Platzierung _sichtbar_platzieren(const QRect& nutzbar, const QRect& rahmen, const QSize& groesse);
    // The window's screen, else the primary one; null without any screen.
    QScreen* _bildschirm() const;
    // Creates the tray icon with its menu unless quiet or no tray exists.
    void _ablage_einrichten();
    // Information balloon of 6 s on the tray icon; nothing without one.
    void _ablage_nachricht(const QString& titel, const QString& text);
    // Shows, raises and activates the window (un-minimised, keeping maximised); the follow-up
    // runs on the next turn of the event loop.
    void _aus_ablage_holen();
    void _aus_ablage_holen_nachfassen();
    // The tray's "Beenden": forced unless a run is active, then close().
    void _wirklich_beenden();
    // The close rules behind closeEvent (rahmen.cpp): store the geometry, ask about a running
    // run, hide to the tray for the schedule, confirm, then quit.
    void _schliessen(QCloseEvent* ereignis);
    // The quiet scheduled run: marks that the application quits once the run and its
    // follow-up work are done, and starts the run over all articles 500 ms later. When that
    // starts no run, the application quits at once with code 0. Returns at once; does not
    // show the window.
    void stiller_lauf();
    // End of a run: reports it and, after a quiet run, quits 1500 ms later.
    void nach_lauf();
    // After a quiet run only: quits with code 0 after the delay; once per process.
    void _still_beenden(int verzoegerung_ms);
    bool _beenden_geplant = false;
    // </schale>

    // <thema> theme application, page switching, evaluation dialogs (thema.cpp, seitenwechsel.cpp, auswertung_navigation.cpp)
    // Brings the active theme (`dunkel`) to the application, the title bars, every other
    // top-level window, the table's painted parts, the icons, the chart and the notices bar,
    // then reloads the list. A top-level window restyles itself when it offers a slot or
    // Q_INVOKABLE `thema_aktualisieren(bool dunkel)`; every other one gets the palette handed
    // down. A window whose refresh throws is reported and skipped; the others still follow.
    void thema_anwenden();
    // Makes the page `schluessel` current ("abfrage" means "artikel"; an unknown key gives
    // "artikel"): its tab checked, its band row shown, the choice stored under "reiter"; once
    // the retailer page exists, the centre, the retailer list and the ribbon states follow.
    void reiter_waehlen(const QString& schluessel);
    // Opening the evaluation dialogs as non-modal work windows (one per key: "aenderungsbericht",
    // "zuverlaessigkeit", "marktposition").
    void bericht_zeigen();
    void zuverlaessigkeit_zeigen();
    void marktposition_zeigen();
    // End handler of the reliability cockpit: when accepted and its property "reparatur" holds
    // the pair (action, retailer domain) as a QStringList, carries out that repair.
    void _zuverlaessigkeit_beendet(int ergebnis, QWidget* fenster);
    // Shows the retailer page, selects the retailer's own row of `domain` and starts the step
    // of `aktion` ("preisstelle", "suche", anything else: the retailer window). Empty domain:
    // nothing.
    void _zuverlaessigkeit_reparieren(const QString& aktion, const QString& domain);
    // Shows the article `kennung` from the evaluations window: article page, search field set
    // to it, the first row with a cell equal to it (trimmed, case-folded) selected and in view,
    // window to the front now and 80 ms later. No matching row: says so in `meldung`.
    void _cockpit_artikel_oeffnen(const QString& kennung);
    // Restores a minimised window (else shows it), raises and activates it.
    void nach_vorne();
    // </thema>

    // <band> ribbon contents and construction, ribbon enabled states (band.cpp, bandzustand.cpp)
    // One command button of a ribbon page: the window member that holds it (looked up through
    // _bandknopf), caption (translated), icon name, and whether it is the page's main button.
    struct BandKnopf {
        QString attribut;
        QString text;
        QString symbol;
        bool haupt = false;
    };
    // One ribbon page: key, tab caption (translated), tab icon name, its buttons in order.
    struct BandSeite {
        QString schluessel;
        QString text;
        QString symbol;
        std::vector<BandKnopf> knoepfe;
    };
    // The ribbon's content table, built anew (and translated) on every call.
    std::vector<BandSeite> _bandinhalt() const;
    // Page key -> tab button, and page key -> band row (a Flussbereich); both empty until the
    // ribbon is built, so callers that may run earlier check `baender.isEmpty()`.
    QMap<QString, QPushButton*> reiter;
    QMap<QString, QWidget*> baender;
    // Heads the buttons that act on the marked rows; "Markiert: ..." while rows are marked.
    QLabel* auswahllabel = nullptr;
    // Buttons that only the ribbon makes.
    QPushButton* btn_maerkte = nullptr;
    QPushButton* btn_haendler_hinzu = nullptr;
    QPushButton* btn_suchvorlage = nullptr;
    QPushButton* btn_shopschritt = nullptr;
    QPushButton* btn_pruefmatrix = nullptr;
    QPushButton* btn_auswertungshub = nullptr;
    QPushButton* btn_zuverlaessigkeit = nullptr;
    QPushButton* btn_handbuch = nullptr;
    QPushButton* btn_rundgang = nullptr;
    QPushButton* btn_rechtliches = nullptr;
    QPushButton* btn_update = nullptr;
    // The command button held by the member named `attribut`; nullptr for an unknown name or a
    // button not made yet.
    QPushButton* _bandknopf(const QString& attribut) const;
    // Builds the ribbon into `ziel` (the tool area's layout) once and opens the stored page.
    void _band_bauen(QVBoxLayout* ziel);
    // The ribbon's part of _zeichen_setzen: tab and button icons in the current palette (the
    // checked tab stronger), semi-bold tabs wide enough for icon and text.
    void _bandzeichen_setzen();
    // Selection-dependent captions, label, enabled states and reason tool tips of the ribbon.
    void band_zustand();
    // Counts of the marked rows: check-marked rows of the article table, else the selected
    // rows. `quellen` counts the sources behind them (a group row counts all its sources).
    struct Markierung {
        int zeilen = 0;
        int artikel = 0;
        int quellen = 0;
        bool gruppe_gewaehlt = false;
    };
    Markierung _band_markierung() const;
    // </band>

    // <gruppenansicht> source rows and group row rules of the grouped view (gruppenansicht.cpp)
    // Keys of the unfolded groups (_gruppenschluessel); kept for the window's life, never stored,
    // so unfolding survives reloads, sorting and filtering.
    QSet<QString> _offene_gruppen;
    // The last mouse release on the table or on its frozen view: that view and the position in
    // its viewport. The fold handler measures the arrow zone on it.
    QPointer<QAbstractItemView> _klick_ansicht;
    QPoint _klick_ort;
    // Starts recording those releases; the wiring calls it once the table exists.
    void _klickorte_verfolgen();
    // Writes the source row `quelle` of group `gruppe` into row `zeile` of the table (17 fresh
    // items, check item and data roles in column 0).
    void _quellenzeile(int zeile, const db::Zeile& quelle, const db::Gruppe& gruppe);
    // Availability text and colour text of a group row in the active palette.
    std::pair<QString, QString> _verfuegbarkeit(const db::Gruppe& gruppe) const;
    // Whether the last click on the table or the frozen view hit the fold arrow of row `zeile`;
    // false for a row without a name item or when no click is known.
    bool _klick_traf_pfeil(int zeile) const;
    // Cell click in the grouped view: folds or unfolds the clicked group row (arrow in the name
    // cell, anywhere in the sources cell) and reloads the list.
    void gruppe_umklappen(int zeile, int spalte);
    // Last read value, trimmed, of the source's first field "Bezeichnung beim Händler" or
    // "Artikelnummer des Händlers"; empty without such a field.
    QString _haendler_bezeichnung(const db::Zeile& quelle);
    QString _shop_artikelnummer(const db::Zeile& quelle);
    // Currency symbol of the active market; "€" while no market catalogue names one.
    QString _heim_waehrung() const;
    // A fresh, unchecked check item in column SPALTE_HAKEN of row `zeile`.
    void _haken_setzen(int zeile);
    // </gruppenansicht>

    // <liste> list reload entry, counter line, detail column and view switch, search focus,
    // filter chip actions, saved filter views (liste.cpp)
    // True exactly while the list loader runs: the check-mark handler then ignores the items
    // the loader writes.
    bool _tabelle_baut = false;
    // Rebuilds the article list with the current search, filters and view; does nothing while
    // `_filter_sperre` is set. An error of the loader reaches the caller.
    void tabelle_laden();
    // The guarded frame of tabelle_laden around `lader`: `_tabelle_baut` while it runs (reset
    // also when it throws), then the check summary marked stale, the ribbon refreshed and
    // liste_geladen() emitted; none of these after a failure.
    void _liste_neu_laden(const std::function<void()>& lader);
    // Emitted after every completed reload.
    Q_SIGNAL void liste_geladen();

    // Counter-line pieces. The group key of a source row: its own number through the
    // program-wide number key; rows without a number share "".
    static QString gruppenschluessel(const db::Zeile& zeile);
    // "5 von 20 Artikeln", "1 Artikel", "0 Artikel"; any `art` but "artikel" counts sources.
    static QString mengen_text(qint64 sichtbar, qint64 gesamt, const QString& art);
    // Whether a source row is marked as changed (`geaendert`; absent or null: unchanged).
    static bool ist_geaendert(const db::Zeile& zeile);
    static qint64 geaenderte_anzahl(const std::vector<db::Zeile>& zeilen);
    // The whole counter line for all rows read and the rows shown, in the order of the view
    // ("gruppe": articles first, else sources first), parts joined by "   ·   ".
    static QString zaehler_text(const std::vector<db::Zeile>& alle, const std::vector<db::Zeile>& gezeigt,
                                const QString& ansicht);

    // Single-view pieces. Field rows with a non-empty `selektor`, and the "Felder" cell:
    // "1 von 2", or "0" for a source without fields.
    static int eingerichtete_felder(const std::vector<db::Zeile>& felder);
    static QString felder_text(const std::vector<db::Zeile>& felder);
    // Tier steps are anything with `menge` (text) and `preis` (number). The key of the
    // best-tier search is the price; among equal prices the first step wins.
    template <typename Stufe>
    static double staffel_schluessel(const Stufe& stufe) {
        return stufe.preis;
    }
    template <typename Stufe>
    static const Stufe* beste_staffel(const std::vector<Stufe>& stufen) {
        const Stufe* beste = nullptr;
        for (const Stufe& s : stufen)
            if (!beste || staffel_schluessel(s) < staffel_schluessel(*beste)) beste = &s;
        return beste;
    }
    // The price cell's tooltip: one line "menge: 2,50" per step, in list order; "" for none.
    static QString staffel_tooltip_zeile(const QString& menge, double preis);
    template <typename Stufe>
    static QString staffel_tooltip(const std::vector<Stufe>& stufen) {
        QStringList zeilen;
        for (const Stufe& s : stufen) zeilen << staffel_tooltip_zeile(s.menge, s.preis);
        return zeilen.join(u'\n');
    }

    // Search focus: without an argument (or true) into the search field with its text
    // selected; false clears the search (which reloads) and focuses the table.
    void suche_umschalten(std::optional<bool> an = std::nullopt);

    // One filter chip after the search chips: label, value, and what a click does.
    struct Filterchip {
        QString label;
        QString wert;
        std::function<void()> aktion;
    };
    // The chips of the active filters: the last-run filter, then every filter combo whose
    // current value is not "" (a click resets that combo to its first entry).
    std::vector<Filterchip> _filterchips_filter();
    // The chip's button "label: wert  ×" (parentless); a click runs the chip's action.
    QPushButton* _filterchip_knopf(const Filterchip& chip);

    // Saved filter views. A view's name as text ("" when missing).
    static QString _ansichtsname(const basis::Json& ansicht);
    // The first view of `ansichten` whose name equals `name` case-folded.
    static std::optional<std::size_t> _gleichnamige_ansicht(const basis::Json& ansichten, const QString& name);
    // The views stably sorted by case-folded name.
    static basis::Json _ansichten_ordnen(const basis::Json& ansichten);
    // Adds the menu entry that opens `ansicht` (text: its name).
    class QAction* _filteransicht_eintrag(class QMenu* menue, const basis::Json& ansicht);
    // Applies a saved view to search groups, search text, the four filter combos and the view
    // under the reload lock, then reloads once and reports it in the status line.
    void filteransicht_anwenden(const basis::Json& eintrag);
    // </liste>

    // <offen> operations of units that are not part of this edition yet (offen.cpp). A command
    // among them reports that through noch_nicht_gebaut(); the others do nothing yet.
    void noch_nicht_gebaut(const QString& name);

    // Article list.
    void _filterlisten_fuellen();
    void _tabelle_laden();
    void _filterchips_aktualisieren();
    void _such_begriff_festschreiben();
    void filteransichten_menue();
    // Article table columns.
    void spaltenmenue(const QPoint& punkt, QHeaderView* menue_kopf = nullptr);
    void _breiten_sichern();
    void auswahl_kopieren();
    void _alle_umschalten();
    Qt::CheckState _haken_gesamtzustand();
    void _haken_stand_veraltet();
    void _haken_geaendert(QTableWidgetItem* zelle);
    void spalte_markieren(int spalte);
    // Price run control.
    void zeitplan_anzeigen();
    void _zugang_startpruefung();
    void _zeitplan_pruefen();
    void _zugang_startpruefung_hinweis(const std::vector<basis::Json>& probleme);
    void _knoepfe_sperren(bool laeuft);
    void _laufzusammenfassung_anzeigen();
    void abfrage_abbrechen();
    // Detail pane.
    void _bild_klick();
    void _messnachweis_knopf_aktualisieren(const QList<qint64>& artikel_ids);
    void pruefungen_anzeigen();
    void detail_anzeigen();
    void messnachweise_zeigen();
    // Article editing commands.
    void _start_suche();
    void artikel_anlegen(bool tutorial = false);
    void artikel_bearbeiten();
    void quelle_hinzufuegen();
    void artikel_suchen();
    void marktvergleich(const QString& begriff = QString());
    void artikel_loeschen();
    // Retailer list and check matrix.
    void shopliste_laden();
    void shopvorlage_bearbeiten();
    void shopsuchvorlage_bearbeiten();
    // Exports and reports.
    void _export_schnell();
    void export_menue();
    // Main window services.
    void _logo_vom_server_aktualisieren();
    void _mitteilungen_pruefen(bool erzwingen = false);
    void _shopregeln_pruefen();
    void _agb_pruefen();
    void _konfig_pruefen();
    void _versionspflicht_pruefen();
    void mitteilungen_anzeigen();
    // Data care.
    void _automatische_sicherung_pruefen();
    void _automatische_speicherpflege_pruefen();
    // Main window commands.
    void aenderungen_quittieren();
    void artikel_importieren();
    void artikelmenue_zeigen(const QPoint& punkt, QAbstractItemView* ansicht = nullptr);
    void schritt_zurueck();
    void menue_artikel();
    void menue_abfrage();
    void menue_shops();
    void shop_oeffnen();
    void vorlagen_verwalten(const QString& domain = QString());
    void preisabfrage_menue(const QPoint& punkt);
    void einstellungen(const std::optional<QString>& start_reiter = std::nullopt);
    void import_menue();
    // Help menu and tours.
    void schritte_anzeigen();
    void _tour_beim_erststart();
    void hilfe_menue();
    void handbuch_zeigen();
    // </offen>

protected:
    void closeEvent(QCloseEvent* ereignis) override;

private:

    bool dunkel_ = false;

    bool still_ = false;
};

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
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariant>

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
class Flussbereich;
class QLayout;

namespace mainwindow {
class ZoomTabelle;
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

    // The quiet scheduled run: marks that the application quits once the run and its
    // follow-up work are done, and starts the run over all articles 500 ms later. Returns at
    // once; does not show the window.
    void stiller_lauf();

    // Starts a price run; `alle` over all articles, `automatisch` as the unattended run, `ids`
    // limits it to these articles, `zugang_erneut_pruefen` checks the retailer access again.
    void abfragen(bool alle = true, bool automatisch = false, std::optional<QList<qint64>> ids = std::nullopt,
                  bool zugang_erneut_pruefen = false);

    // Whether the application is to quit once the current run is done.
    bool beenden_nach_lauf() const { return beenden_nach_lauf_; }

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
    void _abschnitt_kopf();
    void _abschnitt_leisten();
    // </kopf>

    // <filter> filter bar, step bar, main splitter, page stack, start page (filterleiste.cpp, seiten.cpp)
    bool _filter_sperre = false;
    QWidget* filterleiste = nullptr;
    QSplitter* hauptteiler = nullptr;
    // Pages: 0 start page, 1 article table, 2 retailer table.
    QStackedWidget* stapel = nullptr;
    void _abschnitt_filter();
    void _abschnitt_seiten();
    // </filter>

    // <tabelle> article table set-up, status line (tabelle_aufbau.cpp, statuszeile.cpp)
    // The status line's one-line message; the last write wins.
    QLabel* meldung = nullptr;
    mainwindow::ZoomTabelle* tabelle = nullptr;
    void _abschnitt_tabelle();
    void _abschnitt_statuszeile();
    // </tabelle>

    // <detail> detail pane, its cards, run summary bar (detail_aufbau.cpp, laufleiste.cpp)
    QWidget* detailspalte = nullptr;
    void _abschnitt_detail();
    void _abschnitt_detailkarten();
    void _abschnitt_laufleiste();
    // </detail>

    // <offen> operations of units that are not part of this edition yet (offen.cpp). A command
    // among them reports that through noch_nicht_gebaut(); the others do nothing yet.
    void noch_nicht_gebaut(const QString& name);

    // Main window shell.
    void thema_anwenden();
    void _ablage_einrichten();
    void _fenstergroesse_anwenden();
    void band_zustand();
    void reiter_waehlen(const QString& schluessel);
    void _band_bauen(QVBoxLayout* rahmen);
    void _cockpit_artikel_oeffnen(const QString& kennung);
    void _wirklich_beenden();
    // Article list.
    void tabelle_laden();
    void _filterlisten_fuellen();
    void _tabelle_laden();
    void _filterchips_aktualisieren();
    void _such_begriff_festschreiben();
    void gruppe_umklappen(int zeile, int spalte);
    void filteransichten_menue();
    // Article table columns.
    void spaltenmenue(const QPoint& punkt, QHeaderView* menue_kopf = nullptr);
    void _breiten_sichern();
    void auswahl_kopieren();
    void _alle_umschalten();
    Qt::CheckState _haken_gesamtzustand();
    void _haken_geaendert(QTableWidgetItem* zelle);
    void spalte_markieren(int spalte);
    // Price run control.
    void zeitplan_anzeigen();
    void _zugang_startpruefung();
    void _zeitplan_pruefen();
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
    void nach_lauf();

    bool dunkel_ = false;

    bool still_ = false;
    bool beenden_nach_lauf_ = false;
};

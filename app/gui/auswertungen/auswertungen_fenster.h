#pragma once
// The price-monitoring dashboard: presets, a filter bar and a grid of tiles that follows the
// window's width. Every change (preset, filter, tile choice, column count, theme, reload,
// acknowledged cases) rebuilds all tiles from one fresh gathering of the dashboard data.

#include "auswertungen/daten.h"
#include "auswertungen/preisindextrend.h"
#include "auswertungen/trendflaeche.h"
#include "basis/json.h"
#include "basis/takt.h"
#include "theme/farben.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace db {
class Datenbank;
}
class QComboBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QResizeEvent;
class QScrollArea;
class QTableWidget;
class QTimer;
class Flussbereich;

namespace auswertungen {

struct Berichtzeiten;

class AuswertungenFenster : public QDialog {
    Q_OBJECT

public:
    // Opens an article (own article number) in the main window.
    using Oeffnen = std::function<void(const QString&)>;
    // The main window's settings dialog, without a start tab.
    using Einstellungen = std::function<void()>;
    // A tile builder: returns the new content widget of its tile, without parent.
    using Bauer = QWidget* (AuswertungenFenster::*)();

    struct Kachel {
        QString titel;  // translated
        QString cat;    // "kennzahl", "erfassung", "position", "diagramm", "hinweis", "tabelle"
        int gewicht = 1;
        int minh = 0;
        Bauer bauer = nullptr;
    };

    struct Preset {
        QString titel;  // translated
        QString zweck;  // translated
        QStringList standard;
    };

    // Builds the whole window and its first set of tiles; does not show it. The window has no
    // Qt parent: `hauptfenster` is only remembered. An empty `dunkel` takes the theme's mode.
    AuswertungenFenster(db::Datenbank& db, std::optional<bool> dunkel = std::nullopt, QWidget* hauptfenster = nullptr,
                        Oeffnen oeffnen = {}, Einstellungen einstellungen = {});
    ~AuswertungenFenster() override;

    // Rebuilds all tiles (the main window calls it when it shows the kept window again).
    void neu_laden();

public slots:
    // New palette for every widget, the title's colour, a rebuild at the same scroll position.
    void thema_aktualisieren(bool dunkel);

public:
    // ---- Frame ----
    void _bauen();
    int _spaltenzahl();
    void _evtl_spalten_neu();
    void _leeren();
    void _scroll_wiederherstellen(int position);

    // ---- Presets, catalogue, tile choice ----
    std::vector<std::pair<QString, Kachel>> _katalog();
    std::vector<std::pair<QString, Preset>> _presets();
    void _preset_setzen(const QString& preset);
    QStringList _auswahl_lesen();
    void _auswahl_speichern(const QStringList& kacheln);
    void _kacheln_waehlen();

    // ---- Filter bar ----
    QComboBox* _filterfeld(Flussbereich* zeile, const QString& name);
    void _filter_fuellen();
    void _filter_markierung_aktualisieren();
    void _filter_geaendert();
    void _filter_anwenden();
    void _filter_zuruecksetzen();
    static void _combo_setzen(QComboBox* combo, const QVariant& wert);
    QString _filter_text();

    // ---- Rebuild and alert band ----
    void _neu_aufbauen();
    QWidget* _alertband();

    // ---- Report ----
    void _als_pdf();
    void _per_mail();
    QString _dateibasis();
    // Writes the report of the data as they stand to `pfad` (bericht_schreiber.h); true when
    // a non-empty file stands there afterwards. `zeiten` takes the parts' times (bench).
    bool _pdf_schreiben(const QString& pfad, Berichtzeiten* zeiten = nullptr);

    // ---- State ----
    db::Datenbank& db;
    bool dunkel = false;
    const theme::Palette* farben = nullptr;
    QWidget* _hauptfenster = nullptr;
    Oeffnen _oeffnen;
    Einstellungen _einstellungen;
    // 180 ms after the last resize: the column check (on the program clock).
    std::unique_ptr<basis::Takt> _resize_timer;
    QString _preset;
    basis::Json _filter = basis::Json::object();
    std::optional<int> _letzte_spalten;

    // Widgets made once by _bauen.
    QLabel* titel = nullptr;
    std::vector<std::pair<QString, QPushButton*>> _preset_knoepfe;
    QComboBox* f_zeit = nullptr;
    QComboBox* f_bereich = nullptr;
    QComboBox* f_shop = nullptr;
    QComboBox* f_profil = nullptr;
    QComboBox* f_schwelle = nullptr;
    QLabel* filter_badge = nullptr;
    QScrollArea* roll = nullptr;
    QWidget* inhalt = nullptr;
    QGridLayout* raster = nullptr;

    // The data of the last rebuild, read by the tiles, the alert band and the cases.
    db::MarktpositionErgebnis _mp;
    Preisereignisse _ev;
    Gesundheit _health;

protected:
    void resizeEvent(QResizeEvent* ereignis) override;

public:
    // ---- Kacheln ----
    // Card of one tile: title row, info button, the builder's content (or its error as a hint).
    std::pair<QWidget*, int> _karte(const QString& titel, const QString& cat, int minh, Bauer bauer,
                                    const QString& kid = QString());
    QString _kachel_info(const QString& kid);
    std::map<QString, QString> _kachel_info_texte();

    // Tables of the tiles and article links.
    static QTableWidget* _tabelle(const QStringList& spalten);
    static void _tab_fuellen(QTableWidget* tab, const QList<QStringList>& zeilen, int rechts_ab = 3);
    QWidget* _tab_widget(const QStringList& spalten, const QList<QStringList>& zeilen, int rechts_ab,
                         const std::optional<QString>& leer = std::nullopt,
                         std::optional<int> stretch_spalte = std::nullopt);
    void _artikel_aufrufen(const QString& kennung);

    // Key figures.
    QWidget* _b_artikel();
    QWidget* _b_quellen();
    QWidget* _b_abdeckung();
    QWidget* _b_letzter();
    QWidget* _b_bewegungen_kpi();
    static QString _relativ(const QString& zeittext);

    // Daily price changes.
    QList<Tagespunkt> _veraenderungsreihe();
    QWidget* _b_verlauf();

    // Data quality and retailer status.
    QWidget* _b_datenqualitaet();
    QWidget* _b_quellenstatus();

    // Price index per sales channel.
    Indexreihen _preisindex_reihen();
    QWidget* _b_preisindex();

    // Market tiles.
    QWidget* _b_position();
    QWidget* _b_bereiche();
    QWidget* _b_top();

    // Conspicuities.
    QWidget* _b_auffaellig();
    // ---- Ende Kacheln ----

    // ---- Handlungsfälle ----
    // The window's copies of the widget-free records of auswertungen/faelle.h (same members).
    struct Handlungsfall {
        QString kennung;
        QString bezeichnung;
        QStringList probleme;
        QStringList gruende;
        double rang = 0.0;
        int status = 0;
        QString status_text;
        QString farbe;
        QString fingerabdruck;
        QString entstanden_am;
        QStringList signaturen;
    };
    // One price event of the period with its article's market record and its score.
    struct Auffaelligkeit {
        benachrichtigungen::Preisereignis ereignis;
        std::optional<db::MarktpositionZeile> markt;
        double punkte = 0.0;
    };

    // The open cases, derived afresh from _mp and _ev; writes the first-seen map when it
    // changed and sets _handlungs_verdeckt.
    QList<Handlungsfall> _handlungsfaelle();
    // The cases of the running rebuild: derived once there and shared by the badges and the
    // to-do tile; outside a rebuild a fresh derivation.
    QList<Handlungsfall> _faelle_des_aufbaus();
    bool _im_aufbau = false;
    std::optional<QList<Handlungsfall>> _aufbau_faelle;
    QString _gruppenstand_signatur(const QString& eigene_nummer);
    QList<Auffaelligkeit> _auffaelligkeits_daten();
    // Cases hidden by an acknowledgement in the last derivation; none before the first.
    std::optional<int> _handlungs_verdeckt;
    QWidget* _handlungs_badges();
    QWidget* _b_todo();
    void _handlungsfall_quittieren(const Handlungsfall& fall, QTableWidget* tabelle);
    void _alle_handlungsfaelle_quittieren(const QList<Handlungsfall>& faelle, QDialog* dialog);

    QTableWidget* _handlungstabelle(const QList<Handlungsfall>& faelle, bool kompakt = true);
    void _alle_handlungen_zeigen(const QList<Handlungsfall>& faelle);

    basis::Json _handlungs_quittierungen();
    void _handlungs_quittierungen_speichern(const QList<Handlungsfall>& faelle);
    void _handlungs_quittierung_speichern(const Handlungsfall& fall);
    void _handlungs_quittierungen_loeschen(QDialog* dialog = nullptr);
    basis::Json _handlungs_entstehungen();
    // The first-seen map as last read or written, with its stored text: a derivation reads
    // the text again and parses it only when it differs (the map holds thousands of times).
    const basis::Json& _entstehungen_gelesen();
    QString _entstehungen_text;
    basis::Json _entstehungen_karte;
    // ---- Ende Handlungsfälle ----
};

}  // namespace auswertungen

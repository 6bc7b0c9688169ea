#pragma once
// The price-monitoring dashboard: presets, a filter bar and a grid of tiles that follows the
// window's width. A change of preset, filter or tile choice, a reload and acknowledged cases
// start a fresh gathering of the dashboard data on worker threads (auswertungen/sammlung.h):
// the window shows at once, every tile waits in its loading state and fills when the parts it
// needs arrive. A new column count or theme lays the tiles out again from the data in hand.

#include "auswertungen/berichtversand.h"
#include "auswertungen/daten.h"
#include "auswertungen/faelle.h"
#include "auswertungen/preisindextrend.h"
#include "auswertungen/sammlung.h"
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
class QVBoxLayout;
class QLabel;
class QPushButton;
class QResizeEvent;
class QShowEvent;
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
    // The main window's settings dialog, at the tab of this key when one is given, opened
    // over `ueber` (this window), which is in front again once the settings close.
    using Einstellungen = std::function<void(const std::optional<QString>& reiter, QWidget* ueber)>;
    // A tile builder: returns the new content widget of its tile, without parent.
    using Bauer = QWidget* (AuswertungenFenster::*)();

    struct Kachel {
        QString titel;  // translated
        QString cat;    // "kennzahl", "erfassung", "position", "diagramm", "hinweis", "tabelle"
        int gewicht = 1;
        int minh = 0;
        Bauer bauer = nullptr;
        unsigned braucht = teil::markt | teil::verlauf;  // the parts of the data the builder reads
    };

    struct Preset {
        QString titel;  // translated
        QString zweck;  // translated
        QStringList standard;
    };

    // Builds the whole window with its tiles in their loading state and starts the first
    // gathering; does not show it. The window has no Qt parent: `hauptfenster` is only
    // remembered. An empty `dunkel` takes the theme's mode. Without `versand` the report
    // cannot be mailed yet.
    AuswertungenFenster(db::Datenbank& db, std::optional<bool> dunkel = std::nullopt, QWidget* hauptfenster = nullptr,
                        Oeffnen oeffnen = {}, Einstellungen einstellungen = {}, Berichtversand versand = {});
    // Cancels a running gathering and waits for its threads.
    ~AuswertungenFenster() override;

    // A fresh gathering for all tiles (the main window calls it when it shows the kept window
    // again).
    void neu_laden();

    // Whether a gathering is still under way.
    bool laedt() const;

    // Every way of closing: a running gathering is cancelled.
    void done(int ergebnis) override;

public slots:
    // New palette for every widget, the title's colour, the tiles laid out again at the same
    // scroll position.
    void thema_aktualisieren(bool dunkel);

signals:
    // The gathering has ended: every part is in, or it failed (its message in `ladestand`).
    void ladung_beendet();
    // From the worker threads to the window's thread, queued.
    void _teil_gesammelt(quint64 ladung, std::shared_ptr<const auswertungen::Sammelteil> teil);
    void _sammeln_fehlgeschlagen(quint64 ladung, const QString& meldung);

public:
    // ---- Frame ----
    void _bauen();
    int _spaltenzahl();
    void _evtl_spalten_neu();
    void _leeren();
    void _scroll_wiederherstellen(int position);
    // Where a rebuild found the view: held while its tiles fill, so that an acknowledgement at
    // the bottom does not leave the user somewhere else.
    std::optional<int> _scroll_halten;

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

    // ---- Gathering, rebuild and alert band ----
    // A fresh gathering of the parts the chosen tiles read, the tiles laid out anew in their
    // loading state; the data in hand count as absent from here on.
    void _neu_aufbauen();
    // Starts the gathering of _teile_erwartet. A database that cannot be read beside the
    // window's connection is read here at once.
    void _laden_starten();
    // Ends the running gathering, cancelled or done: nothing more of it is reported; its
    // threads end on their own and are joined later.
    void _laden_abbrechen();
    // The parts the chosen tiles, the alert band and the report read.
    unsigned _teile_gewuenscht();
    void _teil_uebernehmen(quint64 ladung, const Sammelteil& teil);
    void _ladefehler(quint64 ladung, const QString& meldung);
    // The progress or error line above the tiles.
    void _ladestand_zeigen();
    // The chosen tiles' cards made anew, filled as far as the data in hand reach, and placed.
    void _kacheln_legen();
    // Fills every card whose parts are in and that still waits.
    void _kacheln_fuellen();
    // Places the cards, the alert band and the section headers in the grid for the column
    // count, each row as tall as its tallest card needs.
    void _anordnen();
    QWidget* _alertband();

    // ---- Report ----
    // Saves the report where the user chooses.
    void _als_pdf();
    // Mails the report to the recipients of the mail settings, after asking; the mail is
    // sent in a pool job.
    void _per_mail();
    // "kelvaro_", the current preset's title slug, "_", today's date (bericht_regeln.h).
    QString _dateibasis();
    // Writes the report of the data as they stand to `pfad` (bericht_schreiber.h), replacing
    // a file there only when the whole report was written; true when a non-empty file stands
    // there afterwards. `zeiten` takes the parts' times (bench).
    virtual bool _pdf_schreiben(const QString& pfad, Berichtzeiten* zeiten = nullptr);
    // The title of the current preset.
    QString _preset_titel();
    // The report buttons can be used once the data of the gathering are all in, and not
    // while a report mail is on its way.
    void _berichtknoepfe_stellen();
    bool _bericht_bereit() const;
    // The notice that mail is not set up, with the way into the settings.
    void _mail_einrichten_hinweis();
    void _mail_beendet(bool erfolg, const QString& fehler, int anzahl);

    // ---- State ----
    db::Datenbank& db;
    bool dunkel = false;
    const theme::Palette* farben = nullptr;
    QWidget* _hauptfenster = nullptr;
    Oeffnen _oeffnen;
    Einstellungen _einstellungen;
    Berichtversand _versand;
    // The report mail under way: its signal holder, kept until it has reported.
    std::shared_ptr<auftraege::PdfBerichtSignale> _versand_signale;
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
    QPushButton* btn_pdf = nullptr;
    QPushButton* btn_mail = nullptr;
    QScrollArea* roll = nullptr;
    QWidget* inhalt = nullptr;
    QGridLayout* raster = nullptr;

    // The data of the last gathering, read by the tiles, the alert band and the cases.
    db::MarktpositionErgebnis _mp;
    Preisereignisse _ev;
    Gesundheit _health;
    qint64 _artikel_gruppen = 0;
    qint64 _haendler = 0;
    Preisindexreihen _index;

    // The gathering: its number (results of any other are dropped), the parts asked for and
    // those in, and the message of a failure.
    std::unique_ptr<Sammlung> _sammlung;
    std::vector<std::unique_ptr<Sammlung>> _abgebrochen;
    quint64 _ladung = 0;
    unsigned _teile_erwartet = 0;
    unsigned _teile_da = 0;
    QString _ladefehler_text;
    QLabel* ladestand = nullptr;

    // One card of the current layout.
    struct Kartenplatz {
        QString kid;
        const Kachel* kachel = nullptr;
        QFrame* karte = nullptr;
        QVBoxLayout* spalte = nullptr;
        QHBoxLayout* kopf = nullptr;
        QLabel* titelzeile = nullptr;
        QWidget* inhalt = nullptr;
        int rechts = 0;   // height of what stands right of the title
        int noetig = 0;   // height the card needs
        bool gefuellt = false;
    };
    std::vector<std::pair<QString, Kachel>> _katalog_stand;
    std::vector<Kartenplatz> _plaetze;
    // Headers and band of the current layout, made anew by each placing.
    std::vector<QWidget*> _zwischen;

protected:
    void resizeEvent(QResizeEvent* ereignis) override;
    void showEvent(QShowEvent* ereignis) override;

public:
    // ---- Kacheln ----
    // Card of one tile: title row, info button, the builder's content (or its error as a hint).
    std::pair<QWidget*, int> _karte(const QString& titel, const QString& cat, int minh, Bauer bauer,
                                    const QString& kid = QString());
    // The card's frame with title row and info button, its content the loading state.
    Kartenplatz _karte_rahmen(const QString& titel, const QString& cat, int minh, const QString& kid);
    // The builder's content (or its error as a hint) in place of what the card shows.
    void _karte_fuellen(Kartenplatz& platz, Bauer bauer, int minh);
    // A hint in place of the card's content (loading, not loaded).
    void _karte_hinweis(Kartenplatz& platz, const QString& name, const QString& text, int minh);
    void _karte_inhalt_setzen(Kartenplatz& platz, QWidget* inhalt, int minh);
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
    Fallvorgaben _fallvorgaben() const;
    // Stores a derivation's changed first-seen map, sets _handlungs_verdeckt and gives its cases.
    QList<Handlungsfall> _faelle_uebernehmen(Fallableitung ergebnis);
    // The cases of the data in hand, shared by the badges and the to-do tile: those the
    // gathering derived, else derived here once.
    QList<Handlungsfall> _faelle_des_aufbaus();
    std::optional<QList<Handlungsfall>> _aufbau_faelle;
    QString _gruppenstand_signatur(const QString& eigene_nummer);
    QList<Auffaelligkeit> _auffaelligkeits_daten();
    // Conspicuities by their score: critical from 20, warning from 10.
    Fallzahlen _auffaelligkeits_zaehler();
    // Cases hidden by an acknowledgement in the last derivation; none before the first.
    std::optional<int> _handlungs_verdeckt;
    // The two count badges (critical, warning) of the open cases, or of the conspicuities.
    QWidget* _handlungs_badges();
    QWidget* _auffaelligkeits_badges();
    QWidget* _badge_reihe(const Fallzahlen& zahlen) const;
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

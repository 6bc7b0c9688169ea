#pragma once
// The template manager "Händler-Vorlagen": the retailers with their template variants, the
// origin and fields of the chosen variant, the sources that use it, still need set-up or a
// decision after a template run, and the commands that maintain a retailer's templates. The
// template runs themselves (starting, following, stopping, the problem list) are the dialog's
// run side, declared in the block at the end of the class.

#include "artikelbefehle/artikelbefehle.h"
#include "basis/json.h"
#include "db/datenbank.h"
#include "db/zeile.h"
#include "rundgang/rundgang.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class Flussbereich;
class QCloseEvent;
class QDialogButtonBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QVBoxLayout;
class QWidget;

namespace rueckfrage {
class Dienst;
}

namespace vorlagen {

// The shop table's column captions and their header tooltips, translated once.
const QStringList& SPALTEN();
const QStringList& SPALTEN_ERKLAERUNG();
// The page-kind labels ("staffel", "einzel", "unbekannt"), translated once, in this order.
const QList<std::pair<QString, QString>>& ART_TEXT();
// The label of a page kind, or the kind itself when it has none.
QString art_text(const QString& art);

// A stored time as "dd.mm.yyyy  hh:mm"; "—" when empty; text that is no ISO time comes back
// unchanged.
QString _zeitpunkt(const QString& roh);
QString _zeitpunkt(const db::Wert& roh);

// What the template manager is given by its opener.
struct Vorlagendienste {
    // Makes one of the window's labels: text and style role, word wrap on.
    using Beschriftung = std::function<QLabel*(const QString& text, const QString& rolle)>;
    // Opens a source in the article editor modally inside `dialog_parent`; true when the user
    // saved.
    using Bearbeiten = std::function<bool(qint64 artikel_id, QDialog* dialog_parent)>;

    Beschriftung beschriftung;  // empty: the dialog's own labels
    // Empty: an article chosen on the problem tab is opened after the dialog has closed, like
    // on the other tabs.
    Bearbeiten bearbeiten;
    rueckfrage::Dienst* rueckfragen = nullptr;  // null: the program's prompt service
};

class VorlagenDialog : public QDialog, public artikelbefehle::Vorlagenuebernahme {
    Q_OBJECT

public:
    using Beschriftung = Vorlagendienste::Beschriftung;
    using Bearbeiten = Vorlagendienste::Bearbeiten;
    using Dienste = Vorlagendienste;

    explicit VorlagenDialog(db::Datenbank& datenbank, QWidget* parent = nullptr, Dienste dienste = {});
    ~VorlagenDialog() override;

    // The dialog's own label: plain text, word wrap, role `rolle`.
    static QLabel* beschriftung(const QString& text, const QString& rolle = QStringLiteral("feldname"));

    // The prompt service every box and input of the dialog goes through.
    rueckfrage::Dienst& _rueckfrage() const;

    std::vector<rundgang::Schritt> _tour_schritte();

    // Shop table.
    void tabelle_laden();
    bool shop_waehlen(const QString& domain);
    std::optional<QString> _gewaehlte_domain() const;

    // Shop and template detail.
    void _shop_gewechselt();
    void _vorlage_gewechselt();
    std::optional<basis::Json> _gewaehlte_variante() const;
    // An item of `vorlagenliste` holds its variant record under Qt::UserRole as compact JSON
    // text; these write and read it. The item text of a record: name, field count and, when
    // used, the article count.
    static void _variante_setzen(QListWidgetItem* eintrag, const basis::Json& variante);
    static std::optional<basis::Json> _variante_von(const QListWidgetItem* eintrag);
    static QString _vorlagen_text(const basis::Json& variante);

    // Article lists.
    static QString _artikel_text(const db::Zeile& artikel, bool mit_zeit = false);
    void _artikellisten_laden(const std::optional<basis::Json>& variante = std::nullopt);
    std::optional<qint64> _listen_artikel_id() const;
    static void _listeneintrag_entfernen(QListWidget* liste, qint64 artikel_id);
    void _artikellisten_artikel_aktualisieren(qint64 artikel_id);
    // The same with the source as the caller has just read it (nullopt: deleted) and whether
    // its set-up is open.
    void _artikellisten_artikel_aktualisieren(qint64 artikel_id, const std::optional<db::Zeile>& artikel, bool offen);
    void _artikel_auswahl_geaendert();
    void _artikel_tab_gewechselt(int _index = -1);
    std::vector<db::Zeile> _zielartikel(const QString& domain, bool nur_offene, bool nach_pruefstatus = false);

    // Template commands.
    void umbenennen();
    void loeschen();
    void aus_artikel_holen();
    void aehnliche_zusammenfuehren(bool automatisch = false);
    void schnell_uebertragen();
    void gewaehlten_artikel_oeffnen();

    // State read by the caller and the run side.
    db::Datenbank& db;
    bool geaendert = false;
    std::optional<qint64> artikel_oeffnen_id;
    // The running template run, null while idle.
    QPointer<QObject> lauf;
    QString _lauf_modus;
    basis::Json _lauf_problem_basis = basis::Json::array();
    QString _problem_domain;
    basis::Json _problem_ergebnisse = basis::Json::array();

    // Widgets.
    QVBoxLayout* wurzel = nullptr;
    QLabel* titel = nullptr;
    QPushButton* btn_tour = nullptr;
    QLabel* erklaerung = nullptr;
    QSplitter* teiler = nullptr;
    QWidget* links = nullptr;
    QWidget* mitte = nullptr;
    QWidget* rechts = nullptr;
    QTableWidget* tabelle = nullptr;
    QLabel* haendler_kopf = nullptr;
    QLabel* vorlagen_kopf = nullptr;
    QListWidget* vorlagenliste = nullptr;
    QPushButton* btn_neu_aus_artikel = nullptr;
    QPushButton* btn_umbenennen = nullptr;
    QPushButton* btn_zusammenfuehren = nullptr;
    QPushButton* btn_loeschen = nullptr;
    QSplitter* details_teiler = nullptr;
    QWidget* details_oben = nullptr;
    QGroupBox* kasten_herkunft = nullptr;
    QLabel* herkunft = nullptr;
    QLabel* felder_kopf = nullptr;
    QTableWidget* feldtabelle = nullptr;
    QTabWidget* artikel_tabs = nullptr;
    QWidget* offen_tab = nullptr;
    QWidget* zugeordnet_tab = nullptr;
    QWidget* problem_tab = nullptr;
    QListWidget* offeneliste = nullptr;
    QListWidget* artikelliste = nullptr;
    QListWidget* problemliste = nullptr;
    QLabel* problem_hinweis = nullptr;
    Flussbereich* artikel_aktionen = nullptr;
    QPushButton* btn_problem_alle = nullptr;
    QPushButton* btn_problem_neu = nullptr;
    QPushButton* btn_problem_profil = nullptr;
    QPushButton* btn_artikel_oeffnen = nullptr;
    Flussbereich* knopfzeile = nullptr;
    QPushButton* btn_auto = nullptr;
    QPushButton* btn_pruefend = nullptr;
    QPushButton* btn_schnell = nullptr;
    QPushButton* btn_stopp = nullptr;
    QProgressBar* balken = nullptr;
    QFrame* statusfeld = nullptr;
    QLabel* status = nullptr;
    QDialogButtonBox* knoepfe = nullptr;

    // Every close path passes here: a running template run is stopped first.
    void done(int ergebnis) override;

private:
    // The chosen shop's sources and their field rows, read once for one refresh (a shop
    // change with its template change and article lists), so that nothing reads one field
    // list per source several times a click. Outside a refresh every call reads afresh.
    struct Shopstand {
        QString domain;
        std::vector<db::Zeile> quellen;
        db::Datenbank::Felderkarte felder;
    };
    class Auffrischung {
    public:
        explicit Auffrischung(VorlagenDialog& dialog) : d_(dialog) { ++d_.auffrischung_; }
        ~Auffrischung() {
            if (--d_.auffrischung_ == 0) d_.stand_.reset();
        }
        Auffrischung(const Auffrischung&) = delete;
        Auffrischung& operator=(const Auffrischung&) = delete;

    private:
        VorlagenDialog& d_;
    };
    const Shopstand& _shopstand(const QString& domain);
    // The shop read of the refresh under way when it is of `domain`, else null: a caller
    // outside a refresh reads for itself what it needs.
    const Shopstand* _gelesener_stand(const QString& domain) const;
    const std::vector<db::Zeile>& _felder_von(const Shopstand& stand, qint64 artikel_id) const;
    bool _offen(const Shopstand& stand, const db::Zeile& artikel);
    void _tabtitel_setzen();

    Dienste dienste_;
    int auffrischung_ = 0;
    std::optional<Shopstand> stand_;

public:
    // ---- Laufseite ----
    // Starting, following and stopping template runs, and the problem list.
    void automatisch_erkennen();
    void _automatik_lauf_starten(const QString& domain, const std::vector<db::Zeile>& ziele,
                                 const std::optional<basis::Json>& problem_basis = std::nullopt);
    void pruefend_uebertragen();
    void _problem_mit_vorlage_pruefen(const QString& domain, const QString& variantenname, const QList<qint64>& ids);
    void abbrechen();
    void _problem_alle_auswaehlen();
    void _problem_neu_erkennen();
    void _problem_profil_zuweisen();
    void vorlage_aus_bearbeitung_uebernommen(const QString& domain, const QString& name,
                                             std::optional<qint64> artikel_id) override;
    void _sperren(bool laeuft);
    void _fortschritt(int erledigt, int gesamt, const QString& text);
    void _artikel_live_fertig(const basis::Json& ergebnis);
    void _lauf_fertig(const basis::Json& zusammenfassung);
    basis::Json _problem_speicher();
    void _problem_speichern(const QString& domain, const basis::Json& ergebnisse);
    void _problem_ergebnisse_laden(const QString& domain, const basis::Json& ergebnisse, bool speichern = true);
    basis::Json _problem_fuer_domain(const QString& domain);
    QList<qint64> _problem_ids(bool nur_auswahl = true) const;
    // Called at the end of the constructor: connects the run buttons.
    void _laufseite_aufbauen();

    // The live counters of the running run (null before the first start and while idle).
    std::optional<basis::Json> _lauf_live;
    // The set-up state and template binding of the run's retailer's sources, read once at the
    // start of a run; each result re-reads only its own article (a run binds no other), so a
    // run does not read the whole retailer after every article.
    void _lauf_offene_merken(const QString& domain);
    struct Laufoffene {
        QString domain;
        std::map<qint64, bool> offen;  // source id -> still open
        qint64 anzahl = 0;
        // The retailer's sources as last read, for the templates' use counts.
        std::vector<db::Zeile> quellen;
        std::map<qint64, std::size_t> stelle;  // source id -> index in `quellen`
    };
    std::optional<Laufoffene> _lauf_offene;

private:
    // The one start sequence of every run: lock, bar, counters, the run itself.
    void _lauf_starten(const QString& domain, const std::vector<db::Zeile>& ziele, const basis::Json& varianten,
                       bool entdecken, bool pause_kappen);
    // The problem tab in front, its first row current when there is one.
    void _problemliste_zeigen();

protected:
    void closeEvent(QCloseEvent* ereignis) override;
    // ---- Ende Laufseite ----
};

}  // namespace vorlagen

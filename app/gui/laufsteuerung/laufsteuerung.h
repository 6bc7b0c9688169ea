#pragma once
// The price run control of the main window: it starts every price run (by hand, by the
// schedule, the quiet run, after a changed address or a market assignment), builds and
// orders the postings, shows progress and the remaining time, turns each result of the run
// into stored data, ends the run with its result line, summary and follow-ups, and checks
// the shop logins shortly after the program starts.
//
// One price run at a time: the run in progress is held in the frame's `lauf` pointer (the
// window's close handling and ribbon read it). abfragen() is the only place that makes a
// price run, _lauf_beendet() the only one that clears it. The start-up access check uses a
// run of its own (`_zugangscheck_lauf`); starting a price run cancels it silently first.
//
// Per posting the run emits, on the GUI thread: `fortschritt` (start, waits), `beleg` (when
// the posting has a price receipt), `ergebnis`, `fortschritt` with the count raised by one;
// after the last posting, or inside abbrechen(), `fertig`. The result handler stores one
// result as one unit of work (db::Arbeitseinheit): everything it writes for that result
// becomes durable together or not at all.
//
// Work that must not run inside the signal handler that triggers it (follow-up runs, the
// access notice, the quit of the quiet run) goes through single-shot timers of the program's
// clock (basis::einmal). Everything runs on the GUI thread.

#include "basis/json.h"
#include "plattform/laufsperre.h"
#include "rueckgaengig/schrittverlauf.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QPoint;
class QProgressBar;
class QPushButton;
class QWidget;

namespace db {
class Datenbank;
}
namespace lauf {
class Abfragelauf;
struct Laufposten;
}
namespace ablage {
class Ablage;
}

namespace laufsteuerung {

class Laufleiste;

// (retailer domain, browser profile name): the key of an access problem.
using Paar = std::pair<QString, QString>;

// An access problem of one retailer domain in one browser profile, a JSON object with the
// texts `domain`, `profil`, `url`, `grund` and, when the start-up check made it, `vorher`.
using Zugangsproblem = basis::Json;

// Access problems by pair, in the order in which the pairs were first added.
class Problemkarte {
public:
    // The record of the pair, or nullptr.
    const Zugangsproblem* finden(const Paar& paar) const;
    // Adds the record unless the pair has one already; true when it was added.
    bool hinzufuegen(const Paar& paar, Zugangsproblem problem);
    // Sets the record of the pair, replacing an earlier one at its place.
    void setzen(const Paar& paar, Zugangsproblem problem);
    // The records in order.
    std::vector<Zugangsproblem> werte() const;
    bool leer() const { return eintraege_.empty(); }
    int anzahl() const { return int(eintraege_.size()); }

private:
    std::vector<std::pair<Paar, Zugangsproblem>> eintraege_;
};

// A price receipt of the run, kept until the source's result arrives: the record and the
// JPEG bytes of its picture (empty when none).
struct Preisbeleg {
    basis::Json beleg;
    QByteArray bild;
};

// A finished reading the store could not take yet (another connection holds it): kept, in the
// order of the run, until it is stored.
struct WartendeLesung {
    qint64 artikel_id = 0;
    basis::Json ergebnisse;
    std::optional<Preisbeleg> beleg;
    // The source's own number, for the words of a quit (empty when unknown).
    QString nummer;
};

// The run state: set at every run start, filled by the run's handlers, readable after the
// run's end until the next start.
struct Laufstand {
    bool _lauf_automatisch = false;
    QSet<qint64> _lauf_bearbeitet_ids;
    QSet<qint64> _lauf_erfolgreich_ids;
    QSet<qint64> _lauf_geaendert_ids;
    QSet<qint64> _lauf_auffaellig_ids;
    QSet<qint64> _lauf_problem_ids;
    // Seconds of the monotonic program clock (basis::monoton_ms() / 1000).
    std::optional<double> _lauf_start_monoton;
    int _lauf_eta_letzter_erledigt = 0;
    double _lauf_eta_letzte_zeit = 0.0;
    std::optional<double> _lauf_eta_sek_pro_artikel;
    std::optional<double> _lauf_eta_rest;
    // Fields read "ok" through a fall-back way and healed.
    int _ausweichwege = 0;
    // Review list: (source id, reason text), in order.
    std::vector<std::pair<qint64, QString>> _pruefliste;
    Problemkarte _lauf_zugangsprobleme;
    std::map<qint64, Preisbeleg> _preisbelege_offen;
    // The undo step entry of the run, cleared by the run end.
    std::shared_ptr<basis::Json> _lauf_schritt;
    QString _lauf_ruecksetzkennung;
    // Results stored, and results read but not stored (a failed write).
    int _lauf_gespeichert = 0;
    int _lauf_nicht_gespeichert = 0;
    // Picture fetches started for stored readings (from the event loop, after their result).
    int _bilder_angefragt = 0;
};

// What the start of the mail report after a run gives back: whether a job was started, and
// the text of a failure to prepare it, which the run summary carries (empty when there is
// nothing to say).
struct Mailstart {
    Mailstart(bool gestartet_ = false, QString meldung_ = {}) : gestartet(gestartet_), meldung(std::move(meldung_)) {}
    bool gestartet = false;
    QString meldung;
};

// What the run control needs of the window around it. The frame fills it once; a missing
// widget or an empty function means "nothing to do" (a function with a result then gives
// the empty result: no ids, no files, false).
struct Anbindung {
    db::Datenbank* db = nullptr;
    rueckgaengig::Schrittverlauf* schritte = nullptr;
    // The main window: parent of the runs and of the message boxes, its visibility decides
    // between dialog and tray notice.
    QWidget* fenster = nullptr;
    // The frame's run pointers (one truth for the frame and the run control). When null, the
    // run control keeps its own.
    QPointer<QObject>* lauf = nullptr;
    QPointer<QObject>* zugangscheck_lauf = nullptr;
    // The frame's list of access problems waiting while the window is in the tray.
    std::vector<basis::Json>* ausstehende_zugangsprobleme = nullptr;
    bool still = false;

    QLabel* meldung = nullptr;
    QProgressBar* balken = nullptr;
    QLabel* zeitplananzeige = nullptr;
    Laufleiste* laufleiste = nullptr;
    QPushButton* btn_stopp = nullptr;
    QPushButton* btn_einstellungen = nullptr;
    QPushButton* btn_zurueck = nullptr;
    // The ribbon's entry buttons that exist, without the help group and without btn_stopp.
    std::function<std::vector<QPushButton*>()> bandknoepfe;

    std::function<QList<qint64>()> markierte_ids;
    std::function<void()> filterlisten_fuellen;
    std::function<void()> tabelle_laden;
    // As tabelle_laden, with what can be read or worked out beside the window done on a worker
    // first (artikelliste::Artikelliste::tabelle_laden_nebenher), then `danach`; the run's end
    // reloads so where it is set, and shows the detail pane and the step bar after it.
    std::function<void(std::function<void()> danach)> tabelle_laden_nebenher;
    std::function<void()> detail_anzeigen;
    std::function<void()> schritte_anzeigen;
    std::function<void()> zurueck_anzeigen;
    std::function<void()> profilstand_verwerfen;
    std::function<void()> shopliste_laden;
    // Whether the retailer page exists and is the shown page.
    std::function<bool()> shopseite_gezeigt;
    // The quiet run's flag: quit once the run and its follow-ups are done.
    std::function<bool()> lauf_fertig_beenden;
    // The tray icon (ablage/ablage.h: `nachricht(titel, text, symbol, dauer_ms)`);
    // null in quiet mode and without a tray. Tests install a recording fake.
    std::function<ablage::Ablage*()> ablage;
    // Opens (or brings to the front) the shop window of a profile at an address.
    std::function<void(const QString& profilname, const QString& start_url)> shop_fenster_zeigen;
    // Whether a shop window is open (a work window key beginning with "shop:").
    std::function<bool()> shopfenster_offen;
    // Follow-up jobs of other units.
    std::function<void()> bericht_melden;
    std::function<QStringList()> automatischer_export;
    std::function<Mailstart()> mailbericht_starten;
    // True when an automatic backup was made before it returned. A copy that is still being
    // written reports later through Laufsteuerung::ergebnis_nachtragen.
    std::function<bool()> automatische_sicherung_pruefen;
    // Quits the quiet run after `ms` milliseconds with the exit code `code`.
    std::function<void(int ms, int code)> still_beenden;
    // What a chip of the run summary bar asks of the article list: keep only the sources
    // `ids` (the category `name`), whether that restriction still holds, and its page.
    std::function<void(const QSet<qint64>& ids, const QString& name)> lauf_filter_setzen;
    std::function<bool()> lauf_filter_aktiv;
    std::function<void()> artikelseite_zeigen;
    // The price-run menu's discard command (the undo commands carry it out).
    std::function<void()> letzten_abruf_verwerfen;
};

// The settings a run is made with, as its constructor takes them.
struct Laufwerte {
    basis::Json posten;
    // Set instead of `posten` when the postings were made ready on a worker: the run takes
    // them over (lauf::Abfragelauf::vorbereiten), so nothing of them is copied on the window's thread.
    std::shared_ptr<lauf::Laufposten> vorbereitet;
    QVariant standard_warte_ms;
    QVariant timeout_s;
    QVariant pause_ms;
    QVariant nachfassen_ms;
    QString beleg_modus = QStringLiteral("aus");
    // nullopt: the run's default.
    std::optional<QVariant> beleg_schwelle;
};

// Makes a run; the default makes a lauf::Abfragelauf with `eltern` as its parent. Tests
// install runs that emit by hand.
using Lauferzeuger = std::function<lauf::Abfragelauf*(const Laufwerte& werte, QObject* eltern)>;

class Laufsteuerung : public QObject {
    Q_OBJECT
public:
    explicit Laufsteuerung(Anbindung anbindung, QObject* eltern = nullptr);
    ~Laufsteuerung() override;

    void lauferzeuger_setzen(Lauferzeuger erzeuger);
    // From this many sources on, a run's postings and the start-up check's sample sources are
    // built on a worker (see abfragen, _zugang_startpruefung).
    void posten_nebenher_ab(int quellen) { posten_nebenher_ab_ = quellen; }
    // True while a run's postings are being built; the run starts when they are in.
    bool startet() const { return start_vorbereitet_; }
    // True while the start-up access check chooses its sources on a worker.
    bool startpruefung_waehlt() const { return bool(zugang_abbruch_); }
    // True while a run's end packs the undo step of many sources on a worker (from the same
    // number of sources on as the postings); the reset point is closed, and the summary
    // follows, when it is in.
    bool endet() const { return bool(ende_); }
    // At the quit: an end under way closes its reset point now (waiting for its worker, or
    // packing the step here where the worker has not begun); the rest of it is dropped.
    void beim_beenden();
    // What packs the finished step on the end's worker; Schrittverlauf::abschlussdaten unless
    // set. Tests install one that fails.
    void schrittpacker_setzen(std::function<QByteArray(const basis::Json&)> packer) { packer_ = std::move(packer); }

    // The price run in progress, or null (also when the frame's pointer holds another object).
    lauf::Abfragelauf* lauf() const;
    // Whether a price run is going on (the frame's pointer holds any object).
    bool laeuft() const;
    lauf::Abfragelauf* zugangscheck_lauf() const;
    const Laufstand& stand() const { return stand_; }
    const QSet<qint64>& marktzuordnung_abrufe() const { return _marktzuordnung_abrufe; }

    // --- Run start, market assignment, schedule (start.cpp)
    // Starts a run over all sources, the marked ones or `ids`. Over many sources (a store in a
    // file, nothing uncommitted) the postings are built on a worker through a read-only
    // connection while the window goes on ("Abfrage wird vorbereitet …"); the run starts when
    // they are in, and a second start meanwhile does nothing.
    void abfragen(bool alle = true, bool automatisch = false, std::optional<QList<qint64>> ids = std::nullopt,
                  bool zugang_erneut_pruefen = false);
    bool _zugang_vor_abfrage_pruefen(const std::vector<std::optional<basis::Json>>& artikel, bool automatisch);
    void _marktzuordnung_gespeichert(qint64 artikel_id);
    void _marktzuordnung_abrufen();
    void _zeitplan_pruefen();
    void zeitplan_anzeigen();
    // The price-run menu of the ribbon's price button `knopf` at `punkt` (its coordinates):
    // all sources, the marked ones, and discarding the last run (menue.cpp).
    void preisabfrage_menue(QWidget* knopf, const QPoint& punkt);

    // --- Progress and controls (fortschritt.cpp)
    void _fortschritt(int erledigt, int gesamt, const QString& text);
    void _knoepfe_sperren(bool laeuft);

    // --- Result handler (ergebnis.cpp)
    void _preisbeleg_merken(qint64 artikel_id, const basis::Json& beleg, const QByteArray& bild);
    void _ergebnis(qint64 artikel_id, basis::Json ergebnisse);
    void _bild_uebernehmen(qint64 artikel_id, const QString& adresse);
    // Readings of the run that wait for a busy store (an import, another process), oldest
    // first: what a quit must name as not stored. Stored in order on the program's clock.
    int ungespeicherte_lesungen() const { return int(warteschlange_.size()); }
    QStringList ungespeicherte_nummern() const;
    // At the quit: the readings that wait are stored now, waiting for the store at most
    // `hoechstens_ms` in all; the numbers of those it never took, which the log names when
    // the controller goes.
    QStringList beim_beenden_speichern(int hoechstens_ms);

    // --- Run end and summary (ende.cpp)
    void _lauf_beendet();
    void abfrage_abbrechen();
    void _laufzusammenfassung_anzeigen();
    // The last run was discarded: its categories are forgotten and the bar is hidden, so
    // nothing tells of readings that are gone.
    void _laufzusammenfassung_verwerfen();
    // The categories of the last run that processed sources (key -> source ids).
    const std::map<QString, QSet<qint64>>& _letzte_lauf_kategorien() const;
    // Adds a part that a follow-up job reports after the run end (a background backup) to
    // the last result line, while the status line still shows that line.
    void ergebnis_nachtragen(const QString& teil);

    // --- The run summary bar's category filter (lauffilter.cpp)
    // A chip restricts the list to one category of the last run (connected to the bar's
    // chips at construction) and says so in the status line.
    void _lauf_filter_anwenden(const QSet<qint64>& ids, const QString& name);
    // After every list load: while the status line shows that filter's message and the list
    // no longer has the filter, the status line says that it ended.
    void _lauf_filter_meldung_pruefen();

    // --- Access problems and the start-up access check (zugang.cpp)
    // Reads nothing but its argument, so a worker may ask it.
    static std::vector<Zugangsproblem> _zugangsprobleme_aus_artikeln(const std::vector<std::optional<basis::Json>>& artikel);
    // "weiter", "oeffnen" or "spaeter".
    QString _zugangsdialog(const std::vector<Zugangsproblem>& probleme, bool nach_lauf = false,
                           bool startpruefung = false);
    void _zugangsfenster_oeffnen(const std::vector<Zugangsproblem>& probleme);
    void _zugangsprobleme_nach_lauf_anzeigen(const std::vector<Zugangsproblem>& probleme);
    void _zugang_startpruefung();
    void _zugang_startpruefung_ergebnis(qint64 artikel_id, const basis::Json& ergebnisse);
    void _zugang_startpruefung_beendet();
    void _zugang_startpruefung_hinweis(const std::vector<Zugangsproblem>& probleme);
    void _zugang_startpruefung_abbrechen();
    // The start-up check's state: source id -> check record {domain, profil, url, vorher}.
    const std::map<qint64, basis::Json>& zugangscheck_meta() const { return _zugangscheck_meta; }
    const Problemkarte& zugangscheck_probleme() const { return _zugangscheck_probleme; }
    bool zugangscheck_stumm() const { return _zugangscheck_stumm; }

signals:
    // A price run's end has been handled (after the follow-ups were started).
    void lauf_beendet();

private:
    // Sets or clears the run in the frame's pointer (or the own one).
    void lauf_setzen(QObject* lauf);
    void zugangscheck_setzen(QObject* lauf);
    // Reports a line in the status line.
    void melden(const QString& text);
    lauf::Abfragelauf* lauf_erzeugen(const Laufwerte& werte);
    // Takes the data folder's run lock for a run about to start; false, with the message,
    // when another process holds it.
    bool _laufsperre_nehmen();
    void _laufsperre_freigeben();
    // Stores one reading as one unit of work; false when the store is busy and the reading must
    // wait (nothing of it is written then).
    bool _ergebnis_speichern(WartendeLesung& lesung);
    // Stores the waiting readings in order while the store lets it; the rest waits for the
    // next try on the program's clock. The run's end waits for the last one.
    void _nachholen();
    void _nachholen_planen();
    // The status line's note on waiting and unstored readings ("" when there is none).
    QString _wartehinweis() const;
    // The run's end stamp, written now or once the store lets it.
    void _lauf_vermerken();
    // Gives the run lock back on every way out before the run exists.
    struct Sperrwache {
        Laufsteuerung* steuerung;
        bool an_den_lauf = false;
        ~Sperrwache() {
            if (!an_den_lauf) steuerung->_laufsperre_freigeben();
        }
    };
    // The run's start once its postings are built (the run lock is held for it).
    // The preparation of a run over many sources, made on a worker (start.cpp); the run starts
    // from its answer, or the window first writes the fields some sources lack and asks again.
    struct Startvorbereitung;
    void _nebenher_vorbereiten(std::shared_ptr<Startvorbereitung> auftrag);
    void _start_fortsetzen(std::shared_ptr<Startvorbereitung> auftrag);
    // Cancels the preparation under way: its answer starts nothing, the run lock is given back.
    void _vorbereitung_abbrechen();
    // `posten` as built here, or `vorbereitet` as a worker made them ready.
    void _lauf_starten(basis::Json posten, std::shared_ptr<lauf::Laufposten> vorbereitet, const std::shared_ptr<basis::Json>& schritt,
                       std::optional<rueckgaengig::Schrittverlauf::Vormerkung> vormerkung, bool automatisch);
    // The run's end in two halves: up to the undo step, and from the reset point's close on
    // (ende.cpp). Held between them while a worker packs the step.
    struct Laufende;
    std::shared_ptr<Laufende> ende_;
    std::function<QByteArray(const basis::Json&)> packer_;
    void _schritt_nebenher_packen(const std::shared_ptr<Laufende>& ende);
    void _schritt_fertigstellen(Laufende& ende);
    // Both halves' rest at once: the end under way finished on the window's thread.
    void _ende_abwarten();
    void _ende_fortsetzen(const Laufende& ende);
    int posten_nebenher_ab_ = 2000;
    bool start_vorbereitet_ = false;
    // Set when the preparation under way is cancelled (or its window goes); its worker stops.
    std::shared_ptr<std::atomic<bool>> abbruch_;

    Anbindung a_;
    Lauferzeuger erzeuger_;
    QPointer<QObject> eigener_lauf_;
    QPointer<QObject> eigener_zugangscheck_;
    std::vector<basis::Json> eigene_ausstehende_;

    Laufstand stand_;
    std::deque<WartendeLesung> warteschlange_;
    bool nachholen_geplant_ = false;
    // The run sent its end while readings waited: the end follows the last one stored.
    bool ende_wartet_ = false;
    // A run's end stamp waits for the store: the schedule does not start the run again.
    bool vermerk_offen_ = false;
    std::unique_ptr<plattform::Laufsperre> laufsperre_;
    QSet<qint64> _marktzuordnung_abrufe;
    // Copies of the last run's counts, kept until the next run end.
    int _nachgefasst = 0;
    int _beschleunigt = 0;
    int _vorab_uebersprungen = 0;
    std::map<QString, QSet<qint64>> kategorien_;
    // The last result line and what it was made of, for ergebnis_nachtragen.
    QString _letzte_zeile;
    QStringList _letzte_teile;
    bool _letzte_abgebrochen = false;

    std::map<qint64, basis::Json> _zugangscheck_meta;
    Problemkarte _zugangscheck_probleme;
    bool _zugangscheck_stumm = false;
    // The start-up check's choice of sources on a worker (zugang.cpp) over the store file
    // `pfad`; the check starts from its answer. Set while it works, raised to stop it.
    void _zugang_nebenher_waehlen(const QString& pfad);
    std::shared_ptr<std::atomic<bool>> zugang_abbruch_;
    // Starts the check's run over the postings chosen, with their check records by source id.
    void _zugang_startpruefung_starten(basis::Json posten, std::map<qint64, basis::Json> meta);
};

// The retailer domain whose tier prices must be confirmed completely (one of
// shopzugang::START_ZUGANGS_DOMAINS).
inline const QString STAFFEL_PFLICHT_DOMAIN = QStringLiteral("metro.de");

}  // namespace laufsteuerung

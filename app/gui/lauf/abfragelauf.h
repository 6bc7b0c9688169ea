#pragma once
// The price query run: reads the fields of a list of postings one after the other in
// hidden pages of each posting's browser profile, paced per retailer by the account
// protection, re-reads until the values are final or the read budget ends, and delivers per
// posting its results (field results, page record) and, at a noticeable price change, a
// price-change receipt.
//
// Records that cross the run's boundary are basis::Json objects: `posten` is a JSON array of
// posting objects ({artikel, felder, profil, vorabtest, ...}), results are JSON arrays of
// field results and the page record, the receipt is a JSON object. The receipt's picture
// (JPEG bytes) is no JSON value: it travels as the third argument of `beleg`, beside the
// record, and is empty when the mode asks for none or none could be taken.
//
// Per posting the caller receives: zero or more `fortschritt`, then `beleg` (only when the
// posting has a receipt), then `ergebnis`, then `fortschritt` with the advanced index.
// `fertig` comes exactly once: after the last posting, from `starten` for an empty list, or
// from `abbrechen` while the run is going (a call after the end changes nothing).
//
// Every script call and timer is bound to its run (QPointer / timer context, so nothing
// reaches a destroyed run) and carries the step stamp current when it was issued; load
// reports are tied to the load the run asked for by counting the page's load starts. A
// delivery that is no longer current (a late load report, the answer of a read that was
// overtaken, a timer of an ended posting) is dropped, so it can never end or fill the next
// posting. No nested event loop; all waits go through the program's clock (basis::einmal).
//
// The signals reach their handlers synchronously. A handler may call abbrechen() or
// gruppe_anhalten(); it must not delete the run (use deleteLater after `fertig`).

#include "basis/json.h"
#include "lauf/auswertung.h"
#include "basis/takt.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "browser/seite.h"
#include "webjs/ruhe.h"

#include <QWebEnginePage>
#include <QWebEngineView>


namespace lauf {

// Nudge scripts (no result): make product pictures load, or lazily rendered parts appear.
extern const QString ANSTUPSEN_JS;
extern const QString DYNAMIK_ANSTUPSEN_JS;

// A new list of field records in which every entry is an object: objects stay as they are,
// a list of [key, value] pairs becomes an object; null gives an empty list.
basis::Json _felder_als_dicts(const basis::Json& felder);

// A run's postings, each held packed (CBOR) until it is read: its JSON form takes several
// times the room, and a run over every source of a large catalogue holds them all for hours.
// A posting asked for is unpacked as it was made (the same values, kinds and key order) and
// kept until the run has passed it (freigeben_bis).
class Postenliste {
public:
    Postenliste() = default;
    // Each posting of the JSON list `liste` packed (anything but a list gives none).
    explicit Postenliste(basis::Json liste);

    std::size_t size() const { return gepackt_.size(); }
    bool empty() const { return gepackt_.empty(); }
    void anhaengen(const basis::Json& posten) { gepackt_.push_back(packen(posten)); }
    // Posting `i`, unpacked; the reference holds until freigeben_bis passes `i`. at() throws
    // std::out_of_range for an index out of range.
    const basis::Json& operator[](std::size_t i) const;
    const basis::Json& at(std::size_t i) const;
    // Posting `i` unpacked anew, kept nowhere (std::out_of_range past the end).
    basis::Json kopie(std::size_t i) const { return entpacken(gepackt_.at(i)); }
    // Frees the unpacked forms of the postings before `i`.
    void freigeben_bis(std::size_t i);
    // Every posting unpacked, in order (a copy: for checks over a small list).
    basis::Json als_json() const;

    // The packed form of one posting and back.
    static std::string packen(const basis::Json& posten);
    static basis::Json entpacken(const std::string& gepackt);
    // For building a list in a new order without unpacking: posting `i` taken out (left
    // empty) and a packed posting put at the end.
    std::string nehmen(std::size_t i) { return std::move(gepackt_.at(i)); }
    void anhaengen_gepackt(std::string gepackt) { gepackt_.push_back(std::move(gepackt)); }
    void reservieren(std::size_t n) { gepackt_.reserve(n); }

private:
    std::vector<std::string> gepackt_;
    mutable std::map<std::size_t, basis::Json> offen_;
};

// A run's postings made ready for its constructor (see Abfragelauf::vorbereiten): a pure
// function of the postings, so it may run on a worker; the run then takes them over as they are.
struct Laufposten {
    Postenliste posten;
    std::vector<std::shared_ptr<basis::Json>> vorlagen;
    std::vector<QString> domains;
};

class Abfragelauf : public QObject {
    Q_OBJECT
public:
    // (network location case-folded, profile name, template name)
    using Gruppenschluessel = std::tuple<QString, QString, QString>;

    // Timings are whole numbers or their text (a real number is cut toward zero; a text
    // that spells no whole number throws basis::Eingabefehler). `timeout_s` is at least 5.
    // `beleg_modus` is "aus", "text", "bild" or "beides" (anything else: "aus");
    // `beleg_schwelle` a number or its text with a decimal point (unreadable: 5.0).
    Abfragelauf(basis::Json posten, const QVariant& standard_warte_ms, const QVariant& timeout_s,
                const QVariant& pause_ms = 800, const QVariant& nachfassen_ms = 9000, QObject* parent = nullptr,
                const QString& beleg_modus = QStringLiteral("aus"), const QVariant& beleg_schwelle = 5.0);
    // The same run from postings made ready beforehand (they are taken over, not copied).
    Abfragelauf(Laufposten vorbereitet, const QVariant& standard_warte_ms, const QVariant& timeout_s,
                const QVariant& pause_ms = 800, const QVariant& nachfassen_ms = 9000, QObject* parent = nullptr,
                const QString& beleg_modus = QStringLiteral("aus"), const QVariant& beleg_schwelle = 5.0);
    ~Abfragelauf() override;
    // What the constructor makes of `posten`: each field list a list of objects, and the
    // postings' `vorlagen` taken out into one shared list per retailer domain. Touches
    // nothing but its argument. Throws basis::Eingabefehler when `posten` is no list.
    static Laufposten vorbereiten(basis::Json posten);

    // Takes up the first posting (its load may start before this returns); an empty list
    // emits `fertig` at once. Call once, after connecting the signals.
    // Virtual so that tests can stand in for the page work (a run that emits by hand).
    virtual void starten();
    // Cancels the run: stops timers and loads, discards the render views, emits `fertig`.
    // The posting in progress gets no `ergebnis`. Does nothing once the run has ended.
    Q_INVOKABLE void abbrechen();
    // Pauses the group of the current posting when it is the pre-test of `artikel_id`
    // (a whole number or its text; anything else throws basis::Eingabefehler). Called from
    // the `ergebnis` handler, while that posting is still the current one.
    virtual void gruppe_anhalten(const QVariant& artikel_id, const QString& grund);

    // The template variants offered to the price-position repair of posting `index`. The
    // postings of one retailer domain share one list: the constructor takes the postings'
    // `vorlagen` out of them and keeps the first list of each domain (an empty one when
    // none has a list). An empty list for an index out of range.
    const basis::Json& vorlagen(int index) const;
    // Appends `variante` ({name, felder}) to the shared list of the postings at `domain`
    // (compared through db::domain_von of their addresses) unless it holds a variant of
    // that name; postings read already are not affected by it. Later postings of the
    // retailer offer it to their repair.
    void variante_anbieten(const QString& domain, const basis::Json& variante);

    // Run state, read by the caller after `fertig`.
    bool abgebrochen() const { return abgebrochen_; }
    // Asked before each posting's page, and again right before the load after the retailer's
    // pacing slot: while it says true the run loads nothing and asks again after
    // WARTEN_VOR_SEITE_MS on the program's clock (the store is held by an import).
    static constexpr int WARTEN_VOR_SEITE_MS = 500;
    void vor_jeder_seite(std::function<bool()> warten) { vor_seite_warten_ = std::move(warten); }
    bool wartet_vor_seite() const { return vor_seite_warten_ && vor_seite_warten_(); }
    int nachgefasst() const { return zaehler_.nachgefasst; }
    int beschleunigt() const { return zaehler_.beschleunigt; }
    int vorab_uebersprungen() const { return vorab_uebersprungen_; }

    // Settings as normalised by the constructor, and the state of the current posting.
    // posten() is every posting unpacked (a copy, for checks over a small run); posten_an()
    // one of them, unpacked anew (std::out_of_range past the end).
    basis::Json posten() const { return posten_.als_json(); }
    basis::Json posten_an(std::size_t i) const { return posten_.kopie(i); }
    std::size_t anzahl_posten() const { return posten_.size(); }
    int index() const { return index_; }
    qint64 standard_warte() const { return standard_warte_; }
    qint64 timeout_ms() const { return timeout_ms_; }
    qint64 pause_ms() const { return pause_ms_; }
    qint64 nachfassen_ms() const { return nachfassen_ms_; }
    const QString& beleg_modus() const { return beleg_modus_; }
    double beleg_schwelle() const { return beleg_schwelle_; }
    qint64 lesebudget_ms() const { return stand_.lesebudget_ms; }
    qint64 bekannt_fehlt_ab_ms() const { return stand_.bekannt_fehlt_ab_ms; }
    bool bildseite_aktiv() const { return bildseite_aktiv_; }
    const QString& ladeadresse() const { return ladeadresse_; }
    // The mark the reading installed before the current load reports under ("" when the
    // load reads after its answer instead): the run's token and the load's step stamp.
    const QString& vorab_kennung() const { return vorab_kennung_; }
    // Postings whose first reading came with the load (no script call after it).
    int vorab_gelesen() const { return vorab_gelesen_; }
    // Loads once more past the cache and the shop's service worker: of pages such a worker
    // controlled, whose reads it may answer from its own store.
    int am_cache_vorbei() const { return am_cache_vorbei_; }
    // Readings taken while the page's own requests were open or had just changed, and read
    // again: of pages that showed a price before they had it from the server.
    int ungesetzt_gelesen() const { return ungesetzt_gelesen_; }
    // The wait before a page that has not settled is read again.
    static constexpr qint64 RUHE_TAKT_MS = 250;
    bool reparatur_aktiv() const { return reparatur_aktiv_; }
    // Whether the current posting's page has been asked to load and has not yet loaded.
    bool beim_laden() const { return phase_ == Phase::laden; }
    // Whether the current posting's page is being read (between its first read and its end).
    bool beim_lesen() const { return phase_ == Phase::lesen; }
    // Whether the run waits for its page to answer: the load, the reading installed before it,
    // or a reading script.
    bool wartet_auf_seite() const { return phase_ == Phase::laden || vorab_warten_ || lesung_offen_; }
    // Run time spent waiting for page loads and in the required waits (retailer pacing, the
    // wait after a load, re-read delays, pauses, the picture wait), in ms; the rest is the
    // program's own work. For the benchmark.
    struct Zeitanteile {
        qint64 laden_ms = 0;
        qint64 warten_ms = 0;
        // Of the own work: reads inside the page from the call to its answer, and the
        // evaluation of the answers (real time, in microseconds).
        qint64 skript_us = 0;
        qint64 auswertung_us = 0;
        int lesungen = 0;  // answers of reading scripts taken up
        // Of the loads whose installed reading reported the page's own timing (`seitenzeiten`
        // of them), in real time (µs): from the load request to the end of the page's load
        // event without the injection of the reading (its world and library, which runs in
        // that time), the injection, the reading in the page, and the rest up to the engine's
        // load report.
        qint64 navigation_us = 0;
        qint64 einspritzen_us = 0;
        qint64 seitenlesen_us = 0;
        qint64 signal_us = 0;
        int seitenzeiten = 0;
    };
    const Zeitanteile& zeitanteile() const { return zeitanteile_; }
    // The run's token: one number per run object, named in its log lines.
    quint64 token() const { return token_; }

    static Gruppenschluessel _gruppenschluessel(const basis::Json& eintrag);

    // The run's hidden page of a profile (empty: "Standard"), made on first use (the page made
    // ahead for the profile, when there is one).
    browser::BrowserSeite* _seite_fuer(const QString& profilname);
    // The off-screen render view of one of the run's pages (1280 x 900), made on first use.
    QWebEngineView* _renderansicht_fuer(QWebEnginePage* seite);
    int anzahl_seiten() const { return int(seiten_.size()); }
    // The page made ahead for the next posting that moves to another site (see vorrat_),
    // null when there is none; not counted by anzahl_seiten().
    browser::BrowserSeite* vorrat() const { return vorrat_; }
    int anzahl_ansichten() const { return int(beleg_ansichten_.size()); }

signals:
    void fortschritt(int erledigt, int gesamt, const QString& text);
    void ergebnis(qint64 artikel_id, const basis::Json& ergebnisse);
    void beleg(qint64 artikel_id, const basis::Json& beleg, const QByteArray& bild);
    void fertig();

private:
    std::function<bool()> vor_seite_warten_;
    enum class Phase { erstellt, aufnahme, slot, laden, erste_wartezeit, lesen, reparatur, abschluss, pause, ende, abgebrochen };

    struct Seiteninfo {
        QPointer<browser::BrowserSeite> seite;
        // Its renderer died or left a reading unanswered: the page is made anew before its
        // next use (and at the run's end), never while a call of it may be on the stack.
        bool erneuern = false;
    };

    // The guard around every step the event loop starts: an error ends only the current
    // posting (internal-error status for every field) and never reaches the event loop.
    void geschuetzt(const char* wo, const std::function<void()>& schritt);
    void _rueckruf_fehler(const QString& wo);

    const basis::Json& _aktuell() const;
    bool laeuft() const;
    quint64 neuer_stempel();
    bool stempel_gilt(quint64 marke) const { return marke == stempel_ && !abgebrochen_; }

    // The steps of one posting.
    void _naechster();
    void _geschuetzt_laden();
    // Books the retailer's next pacing slot for the page; true where the load waits for it
    // (the pacing timer then comes back).
    bool _takt_buchen();
    void _geladen(QWebEnginePage* von, bool erfolg);
    void _geladen_gestartet(QWebEnginePage* von);
    void _zeitueberschreitung();
    // The posting's hard deadline (no load restarts it), a reading the page never answered,
    // and the death of a page's renderer: each ends the posting and the run goes on.
    void _frist_abgelaufen();
    void _keine_antwort();
    void _seite_beendet(QWebEnginePage* von, QWebEnginePage::RenderProcessTerminationStatus status);
    void seite_zum_erneuern(QWebEnginePage* seite);
    void seiten_erneuern(const QString& nur = QString());
    // The page made ahead for the next posting that moves to another site (see vorrat_):
    // made right after the current load was asked for, taken when the next posting's page is
    // made, dropped at the run's end.
    void vorrat_anlegen();
    browser::BrowserSeite* vorrat_nehmen(const QString& profilname);
    void vorrat_verwerfen();
    void _alle_felder_mit_status(const QString& status, const QString& seitenstatus = QString());
    // Asks the loaded document whether a service worker controls it; the reading begins
    // (_lesen_beginnen) once it says no. A controlled document is loaded once more past the
    // worker, in the retailer's pacing; one controlled all the same is not read fresh.
    void _dienst_pruefen();
    void _dienst_geprueft(bool gesteuert);
    void _lesen_beginnen();
    void _auslesen();
    void _lesen_anstossen();
    // The reading installed before the load: set up for the load about to start, and its
    // report (checked, kept for the first read of that load, or dropped).
    void _vorablesung_einrichten(quint64 marke);
    void _vorablesung(QWebEnginePage* von, const QVariantMap& daten);
    // The page's timing from that report, for the benchmark's shares (see Zeitanteile).
    struct Seitenzeiten {
        double ladeende_ms = 0;  // end of its load event, ms since the epoch
        double einspritzen_ms = 0;
        double lesen_ms = 0;
    };
    static std::optional<Seitenzeiten> seitenzeiten_lesen(const QVariant& roh);
    void seitenzeiten_zaehlen();
    // The first wait after the load and the rest of the posting's wait, in ms.
    std::pair<qint64, qint64> wartezeiten() const;
    // A reading's answer and the answer of the question how the page's requests stood as it
    // was taken (webjs/ruhe.h).
    void _gelesen(const QVariant& rohdaten, const QVariant& ruhe_antwort);
    void anstupsen(const QString& skript);

    // The price-position repair; its steps come with the repair itself.
    bool _reparatur_starten(const basis::Json& ergebnisse);
    void _reparatur_beenden();
    // <reparatur>
    // The steps of one repair phase. `token` is the posting index the phase was started for,
    // `marke` the step stamp of the phase; a step of an ended phase does nothing.
    void _reparatur_erkennen(int token, int versuch);
    void _reparatur_erkannt(const QVariant& roh, int token, int versuch);
    bool _reparatur_gueltig(int token) const;
    void _reparatur_lesen(int token);
    void _reparatur_gelesen(const QVariant& roh, int token);
    // The records of a script's list answer; anything but a JSON list text gives none.
    static basis::Json _json_liste(const QVariant& roh);
    // The probe read job for the current candidates (candidate copies, then identity probes).
    basis::Json _reparatur_auftrag() const;
    bool reparatur_schritt_gilt(quint64 marke, int token) const {
        return stempel_gilt(marke) && _reparatur_gueltig(token);
    }
    basis::Json reparatur_kandidaten_ = basis::Json::array();
    QString reparatur_signatur_;
    int reparatur_runde_ = 0;
    basis::Json erkennung_bestes_ = basis::Json::object();
    QString erkennung_signatur_;
    int erkennung_stabil_ = 0;
    bool erkennung_staffel_pruefen_ = false;
    qint64 erkennung_mindest_ms_ = 0;
    qint64 erkennung_start_ms_ = 0;  // program clock at the start of the phase
    qint64 erkennung_warte_ = 0;
    quint64 reparatur_marke_ = 0;
    // </reparatur>

    // Finishing a posting.
    void _abschliessen(const basis::Json& ergebnisse);
    std::optional<basis::Json> _preisbeleg(const basis::Json& ergebnisse);
    void _bildbeleg_starten(const basis::Json& ergebnisse, basis::Json beleg);
    void aufnehmen(quint64 marke, QPointer<QWebEngineView> ansicht, basis::Json ergebnisse, basis::Json beleg);
    void _abschluss_senden(const basis::Json& ergebnisse, std::optional<basis::Json> beleg,
                           const QByteArray& bild = QByteArray());
    void weiter_ohne_ergebnis();
    void ansichten_verwerfen();
    void fertig_melden();
    Seiteninfo* info_von(QWebEnginePage* seite);
    QString seitentitel() const;

    Postenliste posten_;
    // Per posting, the shared variant list of its retailer domain (see vorlagen()).
    std::vector<std::shared_ptr<basis::Json>> vorlagen_;
    std::vector<QString> domains_;
    qint64 standard_warte_ = 0;
    qint64 timeout_ms_ = 5000;
    qint64 pause_ms_ = 800;
    qint64 nachfassen_ms_ = 9000;
    QString beleg_modus_;
    double beleg_schwelle_ = 5.0;
    int index_ = 0;
    bool abgebrochen_ = false;
    std::map<QString, Seiteninfo> seiten_;
    // A load to another site needs a renderer process of its own, and a new one is slow at
    // first (its start, fonts, layout, the compiling of the reading). The page of the next
    // posting that moves to another site is therefore made ahead, while the current one
    // loads, and its renderer warms up meanwhile in its empty first document; it replaces
    // the profile's page at that posting. The pages keep one process per site as before.
    QPointer<browser::BrowserSeite> vorrat_;
    QString vorrat_profil_;
    std::map<const QWebEnginePage*, QPointer<QWebEngineView>> beleg_ansichten_;
    QPointer<browser::BrowserSeite> seite_;
    bool bildseite_aktiv_ = false;
    Lesestand stand_;
    Zaehler zaehler_;
    qint64 lesestart_ms_ = 0;  // the program clock at the posting's first read
    int vorab_uebersprungen_ = 0;
    std::map<Gruppenschluessel, QString> angehaltene_gruppen_;
    bool reparatur_aktiv_ = false;
    bool reparatur_versucht_ = false;
    std::optional<basis::Json> reparatur_basis_;
    std::unique_ptr<basis::Takt> reparaturfrist_;
    std::unique_ptr<basis::Takt> timeout_;
    std::unique_ptr<basis::Takt> wartetakt_;
    std::unique_ptr<basis::Takt> nachfasstakt_;
    std::unique_ptr<basis::Takt> ladetakt_;
    std::unique_ptr<basis::Takt> frist_;        // the posting's hard deadline, from its load request
    std::unique_ptr<basis::Takt> skriptfrist_;  // the reading script's answer
    bool lesung_offen_ = false;          // a reading script was called and has not answered
    QString ladeadresse_;
    QString vorab_kennung_;
    QUrl vorab_altes_dokument_;  // the document shown when the current load was asked for
    std::optional<QString> vorab_antwort_;  // the installed reading's answer for the current load
    QVariant vorab_ruhe_;                    // how the page's requests stood as it read
    bool vorab_warten_ = false;       // the first read waits for that answer
    bool vorab_aufgegeben_ = false;   // it did not come in time: this document is read after its load
    QElapsedTimer vorab_uhr_;         // since the wait began (for the benchmark)
    std::unique_ptr<basis::Takt> vorabfrist_;
    int vorab_gelesen_ = 0;
    int am_cache_vorbei_ = 0;
    int ungesetzt_gelesen_ = 0;
    // The current document's answer to the previous question how its requests stand.
    webjs::Ruhefolge ruhefolge_;
    bool am_dienst_vorbei_ = false;  // the current posting's page is loaded past its service worker
    bool slot_verfallen_ = false;    // the load waited past its pacing slot and takes a new one
    bool dienst_offen_ = false;      // the loaded document was asked and has not answered
    Zeitanteile zeitanteile_;
    qint64 ladebeginn_ms_ = 0;
    // Real time (µs since the epoch, the page's clock) of the current load's request and of
    // its load report, and the page's timing that came with its reading.
    qint64 ladebeginn_us_ = 0;
    qint64 geladen_us_ = 0;
    std::optional<Seitenzeiten> seitenzeiten_;

    bool im_rueckruf_fehler_ = false;
    quint64 token_ = 0;
    quint64 stempel_ = 0;
    quint64 zugestellt_bis_ = 0;  // posting number (index + 1) whose results went out
    Phase phase_ = Phase::erstellt;
    bool start_gesehen_ = false;  // the current load was reported started (or joined one under way)
    // The HTTP status the current page's last finished load answered with (0 for none), and
    // whether that load's end has reported it yet; a failed load's end waits for it.
    int http_status_ = 0;
    bool http_bekannt_ = false;
    bool ende_wartet_ = false;
    bool fertig_gesendet_ = false;
};

}  // namespace lauf

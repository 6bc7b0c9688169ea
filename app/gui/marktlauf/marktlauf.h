#pragma once
// The market run: one term searched at many retailers, one after another, in hidden pages of
// one browser profile, a fresh one for every search. Per retailer it opens the shop's search
// page (one search variant after another), reads the hit list once the page has settled,
// prices and scores the hits, checks wanted properties on product pages, falls back to
// site-restricted web searches, and closes the retailer with its hits, a state code and a
// reason. Loads are paced by the account protection; a retailer has 15 s, the whole run 210 s.
//
// Every load, script call and timer carries the step stamp (browser::Stempel) that was current
// when it was started; a new load, a closed retailer and a cancellation start a new one, so a
// late report of an earlier page never reaches a later step. Each retailer closes once;
// `fertig` comes once. Every script answer is awaited at most a page time-out; a missing answer
// counts as none. An error inside a step closes the current retailer as "nicht_erreichbar" and
// the run goes on. All waits run on the program's clock.
//
// The signals reach their handlers synchronously. A handler may call abbrechen(); it must not
// delete the run (use deleteLater after `fertig`).

#include "basis/json.h"
#include "basis/takt.h"
#include "browser/stempel.h"
#include "marktlauf/lauf.h"
#include "marktlauf/regeln.h"
#include "webjs/ruhe.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QWebEnginePage;
class QWebEngineView;

namespace browser {
class BrowserSeite;
}

namespace marktlauf {

class Marktlauf : public Lauf {
    Q_OBJECT

public:
    Marktlauf(db::Datenbank& datenbank, const Laufoptionen& optionen, QObject* parent = nullptr);
    ~Marktlauf() override;

    void starten() override;
    void abbrechen() override;

    // What the run made of its options (for the callers' tests and the benchmark).
    const QString& begriff() const { return begriff_; }
    const QStringList& suchvarianten() const { return suchvarianten_; }
    const QStringList& eigenschaften() const { return eigenschaften_; }
    const Identitaet& identitaet_daten() const { return id_; }
    int warte_ms() const { return warte_ms_; }
    int pause_ms() const { return pause_ms_; }
    const QString& profil() const { return profil_; }
    const std::vector<Shopergebnis>& ergebnisse() const { return ergebnisse_; }
    browser::BrowserSeite* seite() const { return seite_; }

    // Evaluates one raw hit list of the current retailer and hands the retailer on (for the
    // benchmark, which drives it on a run positioned at a retailer).
    void _auswerten(const basis::Json& liste, const QString& zustand, int verworfen);
    void _auswerten(const Trefferliste& liste, const QString& zustand, int verworfen);
    // Positions a run at its first retailer without loading anything (benchmark only).
    void _fuer_messung_vorbereiten();

signals:
    // A search got a page of its own (seite() now gives it); the first page comes with the run.
    void seite_angelegt(QWebEnginePage* seite);

private:
    // 75.102: sequencing, budgets, end.
    void _naechster();
    void _shop_variante_laden();
    QString _aktuell() const;
    double _rest_haendler_ms() const;
    void _haendlerbudget_erreicht();
    void _abschliessen(Trefferliste treffer, const QString& grund, const QString& zustand);
    void _beenden();
    bool _kein_suchweg(QString* adresse = nullptr);

    // 75.103: loading and reading.
    void _seite_anlegen();
    bool _seite_laden(const QString& url, int basis_timeout);
    bool _seite_jetzt_laden(const QString& url, int basis_timeout, quint64 generation);
    bool _gesperrt_schliessen(const QString& url);
    void _lade_ende(bool erfolg);
    void _geladen(bool erfolg);
    // The search page's answer whether a service worker controls it (browser/dienst.h): a
    // controlled page is loaded once more past the worker, in the pacing; one controlled all
    // the same gives no hits, as not read fresh.
    void _dienst_geprueft(bool gesteuert);
    void _am_dienst_vorbei();
    // A reading with the question whether the page has settled and no worker controls it, in
    // one task; `weiter` gets the reading of a settled page.
    void _lesen_mit_frage(const QString& lesen_js, const char* ort, void (Marktlauf::*weiter)(const QVariant&));
    void _dienst_beim_lesen(const QVariant& rohdaten, const QVariant& ruhe, void (Marktlauf::*weiter)(const QVariant&));
    void _zeitueberschreitung();
    void _lesen();
    void _gelesen_alt(const QVariant& rohdaten);
    void _gelesen(const QVariant& rohdaten);
    void _lesen_wiederholen();
    void _generisch_lesen();

    // 75.106: verification.
    void _shop_treffer_verifizieren(const Trefferliste& treffer);
    void _verify_naechste();
    void _verify_seite_lesen();
    void _verify_seite_da(const QVariant& rohdaten);
    void _verify_fertig();

    // 75.107 / 75.108: search-engine fallback.
    void _maschine_starten(const QString& urzustand, int verworfen);
    void _maschine_naechste_engine();
    void _maschine_abschluss();
    void _maschine_weiter();
    void _maschine_weiter_nach_fehler();
    void _maschine_liste_lesen();
    void _maschine_liste_da(const QVariant& rohdaten);
    void _maschine_naechste_seite();
    void _maschine_seite_lesen();
    void _maschine_seite_da(const QVariant& rohdaten);
    void _maschine_aufgeben();
    void _maschine_wirklich_aufgeben();

    // Plumbing: every step entry runs here (cancel and retailer checks are the step's own).
    // An error closes the current retailer as not reachable.
    void _schritt(const char* ort, const std::function<void()>& arbeit);
    // A timer stamped with the current step.
    void _spaeter(int ms, const char* ort, std::function<void()> arbeit);
    // A script in the program's world, its answer awaited at most `frist_ms` (a miss is an
    // empty answer), dropped once the step is stale.
    void _skript(const QString& js, int frist_ms, const char* ort, std::function<void(const QVariant&)> antwort);
    // A script whose answer nobody needs.
    void _skript_ohne_antwort(const QString& js);
    void _fortschritt(const QString& text);
    // The address the page shows now, after every redirect; empty without a page.
    QString _endadresse() const;
    // Whether a retailer is under way (not cancelled, index valid, not closed yet).
    bool _haendler_offen() const;

    db::Datenbank& db_;
    QString begriff_;
    QString marke_;
    QString produkt_;
    QStringList domains_;
    basis::Json artikel_;  // empty object: none
    bool mit_artikel_ = false;
    QStringList eigenschaften_;
    bool nur_bestaetigt_ = false;
    QStringList suchvarianten_;
    int warte_ms_ = 2500;
    int pause_ms_ = 1500;
    QString profil_;
    bool ueber_suchmaschine_ = true;
    Identitaet id_;

    int index_ = 0;
    bool abgebrochen_ = false;
    bool fertig_gesendet_ = false;
    bool geschlossen_ = true;  // the current retailer has closed (true before the first)
    std::vector<Shopergebnis> ergebnisse_;
    std::optional<qint64> gesamt_start_;  // ms of the program's monotonic clock
    qint64 haendler_start_ = 0;

    int such_index_ = 0;
    Trefferliste gesammelt_;
    Trefferliste rueckfall_treffer_;
    QSet<QString> geoeffnet_;
    int detailseiten_ = 0;
    int shop_detailseiten_ = 0;
    bool maschine_erledigt_ = false;
    int nachfassen_ = 0;
    bool plz_versucht_ = false;
    bool am_dienst_vorbei_ = false;  // the search page was loaded past its service worker
    bool dienst_neuladen_ = false;   // the next load is that reload of the page shown
    int gelesen_fuer_ = -1;
    webjs::Ruhefolge ruhefolge_;  // the answers of the questions in this document
    qint64 ruhe_seit_ms_ = -1;                  // since when readings found it unsettled
    static constexpr int RUHE_TAKT_MS = 250;

    browser::BrowserSeite* seite_ = nullptr;
    bool seite_benutzt_ = false;  // the page has been asked to load something
    bool neue_suche_ = false;     // the next load is a search, in a page of its own
    QPointer<QWebEngineView> ansicht_;
    browser::Stempel stempel_;    // the step stamp; raised by every load, close and cancel
    quint64 lade_marke_ = 0;      // stamp of the load the page is navigating for
    bool laden_offen_ = false;    // that load has not reported its end yet
    basis::Takt timeout_;
    basis::Takt wartetakt_;

    bool verify_laeuft_ = false;
    Trefferliste verify_alle_;
    Trefferliste verify_offen_;
    Treffer verify_aktuell_;

    QStringList maschinen_liste_;
    bool maschine_laeuft_ = false;
    Trefferliste maschine_treffer_;
    QList<websuche::Treffer> maschine_offen_;
    int maschine_detail_quota_ = 0;
    int maschine_detail_gestartet_ = 0;
    QString urzustand_ = QStringLiteral("nicht_erkannt");
    int urverworfen_ = 0;
    Plan maschine_plan_;
    int maschine_pos_ = 0;
    QString maschine_schritt_;
    websuche::Treffer maschine_aktuell_;
};

// Installs the real run as what marktlauf::erzeugen builds.
void installieren();

}  // namespace marktlauf

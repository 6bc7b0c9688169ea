#include "suchmaschine/lauf.h"

#include "auftraege/ausgang.h"
#include "basis/text.h"
#include "basis/uhr.h"
#include "db/domain.h"
#include "haendler/markt.h"
#include "matcher/woerter.h"
#include "messnachweis/messnachweis.h"
#include "suchmaschine/auslesen.h"
#include "suchmaschine/kandidaten.h"
#include "suchmaschine/relevanz.h"
#include "suchmaschine/seite.h"
#include "suchmaschine/treiber.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <shared_mutex>

namespace suchmaschine {

namespace {

using basis::Json;

// Parallel retailer searches, page batches, and fetches within one batch.
constexpr int MAX_SUCHEN = 6;
constexpr int MAX_STAPEL = 6;
constexpr int JE_STAPEL = 6;
// How long the run waits for a task before it looks at deadlines and the abort test again.
constexpr int TAKT_MS = 150;

// Wakes the run when one of its pool tasks has ended, and keeps the order in which they did.
class Wecker {
public:
    void klingeln(int nummer) {
        {
            std::lock_guard<std::mutex> sperre(m_);
            fertige_.push_back(nummer);
        }
        cv_.notify_all();
    }
    // The tasks that ended since the last call, in the order they ended; waits for at least one
    // at most `ms` milliseconds.
    std::vector<int> abholen(int ms) {
        std::unique_lock<std::mutex> sperre(m_);
        cv_.wait_for(sperre, std::chrono::milliseconds(ms), [this] { return !fertige_.empty(); });
        std::vector<int> aus(fertige_.begin(), fertige_.end());
        fertige_.clear();
        return aus;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<int> fertige_;
};

// The caller's abort test as the run's tasks see it. A task the run has abandoned may still ask
// after suche() has returned, when the caller's callable may be gone: from then on the answer
// is "stop" without asking.
class Stopper {
public:
    explicit Stopper(Abbruchtest abbruch) : abbruch_(std::move(abbruch)) {}
    bool frage() {
        std::shared_lock<std::shared_mutex> sperre(m_);
        if (beendet_) return true;
        return abbruch_ && abbruch_();
    }
    void beenden() {
        std::unique_lock<std::shared_mutex> sperre(m_);
        beendet_ = true;
        abbruch_ = nullptr;
    }

private:
    std::shared_mutex m_;
    bool beendet_ = false;
    Abbruchtest abbruch_;
};

// A pool of the run's own. Giving it up never waits: tasks not yet started are dropped, running
// ones keep their thread (they own what they use and end at their own limits or cancel flag),
// and the pool is deleted once they are done.
class Pool {
public:
    explicit Pool(int threads) : pool_(new QThreadPool) { pool_->setMaxThreadCount(std::max(1, threads)); }
    ~Pool() { aufgeben(); }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // Runs `arbeit` as task `nummer`; its future holds the value, or none when it threw or was
    // cancelled before it started. `wecker` hears of its end.
    template <typename T>
    QFuture<std::optional<T>> starten(int nummer, std::function<T()> arbeit, const std::shared_ptr<Wecker>& wecker) {
        auto versprechen = std::make_shared<QPromise<std::optional<T>>>();
        QFuture<std::optional<T>> zukunft = versprechen->future();
        pool_->start([versprechen, arbeit = std::move(arbeit), wecker, nummer] {
            versprechen->start();
            if (!versprechen->isCanceled()) {
                std::optional<T> wert;
                try {
                    wert = arbeit();
                } catch (...) {
                    wert.reset();
                }
                versprechen->addResult(std::move(wert));
            }
            versprechen->finish();
            wecker->klingeln(nummer);
        });
        return zukunft;
    }

    // The abandoned tasks have been told to stop; the way out waits for them.
    void aufgeben() { auftraege::aufgeben(std::move(pool_)); }

private:
    std::unique_ptr<QThreadPool> pool_;
};

template <typename T>
std::optional<T> ausgang(const QFuture<std::optional<T>>& zukunft) {
    if (!zukunft.isFinished() || zukunft.resultCount() == 0) return std::nullopt;
    return zukunft.resultAt(0);
}

QString text_von(const Json& satz, const char* schluessel) {
    if (!satz.is_object()) return QString();
    const auto it = satz.find(schluessel);
    if (it == satz.end() || it->is_null()) return QString();
    return basis::json_wert_text(*it, basis::JsonStil::kompakt);
}

bool ist_wahr(const Json& satz, const char* schluessel) {
    if (!satz.is_object()) return false;
    const auto it = satz.find(schluessel);
    return it != satz.end() && it->is_boolean() && it->get<bool>();
}

// An insertion-ordered map from text to text; the first entry of a key stays.
class Reihe {
public:
    bool einfuegen(const QString& schluessel, const QString& wert) {
        if (schluessel_.contains(schluessel)) return false;
        schluessel_.insert(schluessel);
        eintraege_.append({schluessel, wert});
        return true;
    }
    const QList<QPair<QString, QString>>& eintraege() const { return eintraege_; }
    bool isEmpty() const { return eintraege_.isEmpty(); }

private:
    QSet<QString> schluessel_;
    QList<QPair<QString, QString>> eintraege_;
};

}  // namespace

QString _host(const QString& adresse) { return db::domain_von(adresse); }

std::pair<QString, std::optional<Json>> _begriff_und_artikel(const Json& anfrage) {
    const QString begriff = text_von(anfrage, "begriff");
    const QString bezeichnung = text_von(anfrage, "bezeichnung");
    if (!begriff.isEmpty() && bezeichnung.isEmpty()) return {basis::trimmen(begriff), std::nullopt};

    const QString marke = basis::trimmen(text_von(anfrage, "marke"));
    const QString bez = basis::trimmen(bezeichnung);
    QStringList teile;
    if (!marke.isEmpty()) teile << marke;
    const QStringList kern = matcher::woerter(bez).mid(0, 5);
    for (const QString& wort : kern)
        if (!wort.isEmpty()) teile << wort;
    QString term = teile.join(u' ');
    if (term.isEmpty()) term = bez;
    if (term.isEmpty()) term = marke;
    if (term.isEmpty()) term = text_von(anfrage, "ean");
    return {basis::trimmen(term), anfrage.is_object() ? anfrage : Json::object()};
}

Json haendler_eintrag(const haendler::Haendler& h) {
    Json e = Json::object();
    e["domain"] = h.domain.toStdString();
    e["name"] = h.name.toStdString();
    e["such_url"] = h.such_url.toStdString();
    e["gross"] = h.gross;
    e["hinweis"] = h.hinweis.toStdString();
    e["bereich"] = h.bereich.toStdString();
    e["land"] = h.land.toStdString();
    return e;
}

Json suche(const Json& anfrage, const std::vector<haendler::Haendler>& haendler_liste, const Json& optionen,
           const Fortschritt& fortschritt, const Abbruchtest& abbruch, Laufzeiten* zeiten) {
    QElapsedTimer uhr_gesamt;
    uhr_gesamt.start();
    qint64 abruf_ms = 0;

    // 1. Options: an unreadable time limit ends the run before anyone is asked.
    const Optionen o = optionen_lesen(optionen);

    // 2. Term.
    const auto [begriff, artikel] = _begriff_und_artikel(anfrage);
    if (begriff.isEmpty()) return leeres_ergebnis();

    const auto stopper = std::make_shared<Stopper>(abbruch);
    // Abandoned tasks may ask after this call has ended; they then hear "stop".
    struct Ende {
        std::shared_ptr<Stopper> s;
        ~Ende() { s->beenden(); }
    } ende{stopper};
    const std::function<bool()> _stop = [stopper] { return stopper->frage(); };

    Statusliste haendler_status;
    const auto melden = [&](const QString& domain, const QString& status, int anzahl = 0) {
        haendler_status.setzen(domain, status, anzahl);
        if (!fortschritt) return;
        try {
            fortschritt(domain, status, anzahl);
        } catch (...) {
            // A failing report must not change the search.
        }
    };

    // 3. Drivers, one per retailer host, at the place where the host first occurs.
    QList<QPair<QString, Treiber>> treiber;
    for (const haendler::Haendler& h : haendler_liste) {
        Treiber t = aus_haendler(haendler_eintrag(h));
        const QString host = _host(t.domain);
        t.domain = host.isEmpty() ? t.domain : host;
        auto it = std::find_if(treiber.begin(), treiber.end(), [&](const auto& p) { return p.first == t.domain; });
        if (it != treiber.end()) {
            it->second = std::move(t);
        } else {
            const QString schluessel = t.domain;
            treiber.append({schluessel, std::move(t)});
        }
    }
    QSet<QString> angelegte;
    QHash<QString, const Treiber*> treiber_von;
    for (const auto& [host, t] : treiber) {
        angelegte.insert(host);
        treiber_von.insert(host, &t);
    }

    // 4. Retailers that need a browser are reported first and take no further part.
    QStringList browser_offen;
    std::vector<const Treiber*> zu_pruefen;
    for (const auto& [host, t] : treiber)
        if (!t.braucht_browser) zu_pruefen.push_back(&t);
    for (const auto& [host, t] : treiber) {
        if (!t.braucht_browser) continue;
        browser_offen << host;
        melden(host, BRAUCHT_BROWSER, 0);
    }

    Reihe kandidat_urls;
    const auto uebernehmen = [&](const QStringList& adressen) {
        for (const QString& adresse : adressen) {
            const QString host = _host(adresse);
            kandidat_urls.einfuegen(adresse, angelegte.contains(host) ? host : QString());
        }
    };

    QElapsedTimer uhr_abruf;
    uhr_abruf.start();

    // 5. Each retailer's own shop search, in parallel, under a deadline from submission.
    if (!zu_pruefen.empty() && !_stop()) {
        struct Suchaufgabe {
            QString host;
            QFuture<std::optional<QPair<QStringList, QString>>> zukunft;
            std::shared_ptr<std::atomic<bool>> abbruch;
            qint64 frist_ms = 0;
        };
        const auto wecker = std::make_shared<Wecker>();
        Pool pool(std::min<int>(MAX_SUCHEN, int(zu_pruefen.size())));
        std::vector<Suchaufgabe> offen;
        const double timeout = o.timeout;
        for (const Treiber* t : zu_pruefen) {
            Suchaufgabe a;
            a.host = t->domain;
            a.abbruch = std::make_shared<std::atomic<bool>>(false);
            std::function<QPair<QStringList, QString>()> arbeit =
                [begriff = begriff, treiber = *t, timeout, flagge = a.abbruch] {
                    return fuer_treiber(begriff, treiber, timeout, 8, flagge);
                };
            a.zukunft = pool.starten(int(offen.size()), std::move(arbeit), wecker);
            offen.push_back(std::move(a));
        }
        // A limit of years is no limit; the cap keeps the millisecond count in range.
        const qint64 frist = basis::monoton_ms() + qint64(std::min(o.haendler_timeout, 1e9) * 1000.0);
        for (Suchaufgabe& a : offen) a.frist_ms = frist;

        const auto aufgeben = [](Suchaufgabe& a) {
            a.abbruch->store(true);
            a.zukunft.cancel();
        };
        bool angehalten = false;
        while (!offen.empty() && !angehalten && !_stop()) {
            wecker->abholen(TAKT_MS);
            const qint64 jetzt = basis::monoton_ms();
            // Finished and expired searches in driver order, so that an address two of them
            // returned goes to the earlier retailer.
            for (auto it = offen.begin(); it != offen.end();) {
                const bool fertig = it->zukunft.isFinished();
                const bool abgelaufen = jetzt >= it->frist_ms;
                if (!fertig && !abgelaufen) {
                    ++it;
                    continue;
                }
                if (abgelaufen && !it->zukunft.isFinished()) {
                    aufgeben(*it);
                    const QString host = it->host;
                    it = offen.erase(it);
                    melden(host, NICHT_ERREICHBAR, 0);
                    continue;
                }
                if (_stop()) {
                    angehalten = true;
                    break;
                }
                const QString host = it->host;
                const auto wert = ausgang(it->zukunft);
                it = offen.erase(it);
                const QStringList links = wert ? wert->first : QStringList();
                const QString status = wert ? wert->second : NICHT_ERREICHBAR;
                for (const QString& link : links) kandidat_urls.einfuegen(link, host);
                melden(host, status, int(links.size()));
            }
        }
        for (Suchaufgabe& a : offen) aufgeben(a);
    }

    // 6. Web search restricted to the retailers' sites.
    if (!zu_pruefen.empty() && !_stop()) {
        QStringList hosts;
        for (const Treiber* t : zu_pruefen) hosts << t->domain;
        uebernehmen(per_domains(begriff, hosts, 30, 4, o.haendler_timeout, _stop));
    }

    // 7. Open web search for pages of any shop.
    if (o.fremde_zeigen && !_stop())
        uebernehmen(per_suchmaschine(begriff, QString(), o.maschine_limit, 2, o.haendler_timeout, {DDG, BING}, _stop));

    // 8. Nothing to fetch.
    if (kandidat_urls.isEmpty() || _stop()) {
        if (zeiten) {
            zeiten->abruf_ms = uhr_abruf.elapsed();
            zeiten->eigen_ms = uhr_gesamt.elapsed() - zeiten->abruf_ms;
        }
        return ergebnis_bauen(Json::array(), haendler_status, browser_offen, begriff);
    }

    // 9. The candidate pages by host; a retailer's cookies go with the pages it brought.
    QList<QPair<QString, QList<Auftrag>>> auftraege_je_host;
    for (const auto& [adresse, herkunft] : kandidat_urls.eintraege()) {
        const Treiber* t = herkunft.isEmpty() ? nullptr : treiber_von.value(herkunft, nullptr);
        QString gruppe = _host(adresse);
        if (gruppe.isEmpty()) gruppe = herkunft;
        if (gruppe.isEmpty()) gruppe = QStringLiteral("unbekannt");
        Auftrag auftrag = t ? Auftrag(adresse, t->cookies, t->domain) : Auftrag(adresse, std::nullopt);
        auto it = std::find_if(auftraege_je_host.begin(), auftraege_je_host.end(),
                               [&](const auto& p) { return p.first == gruppe; });
        if (it == auftraege_je_host.end()) {
            auftraege_je_host.append({gruppe, {}});
            it = std::prev(auftraege_je_host.end());
        }
        it->second.append(std::move(auftrag));
    }

    // 10. One batch per host, taken as they finish; an abort keeps what came before it.
    // Each page by where its fetch ended (whose page it is) and its text.
    QList<QPair<QString, QString>> geladen;
    {
        const auto wecker = std::make_shared<Wecker>();
        Pool pool(std::min<int>(MAX_STAPEL, int(auftraege_je_host.size())));
        std::vector<QFuture<std::optional<Seiten>>> stapel;
        const double timeout = o.timeout;
        const double gesamt = o.haendler_timeout;
        for (const auto& [gruppe, auftraege] : auftraege_je_host) {
            std::function<Seiten()> arbeit = [auftraege = auftraege, timeout, gesamt, stop = _stop] {
                return holen_viele(auftraege, timeout, JE_STAPEL, stop, gesamt);
            };
            stapel.push_back(pool.starten(int(stapel.size()), std::move(arbeit), wecker));
        }
        QSet<QString> schon;
        size_t offen = stapel.size();
        bool angehalten = false;
        while (offen > 0 && !angehalten) {
            const std::vector<int> fertige = wecker->abholen(TAKT_MS);
            if (fertige.empty()) {
                // A slow host must not hold up the end the user asked for.
                angehalten = _stop();
                continue;
            }
            for (const int nummer : fertige) {
                --offen;
                if (_stop()) {
                    angehalten = true;
                    break;
                }
                const auto seiten = ausgang(stapel[size_t(nummer)]);
                if (!seiten) continue;
                for (const auto& [adresse, text] : seiten->eintraege()) {
                    if (schon.contains(adresse)) continue;
                    schon.insert(adresse);
                    geladen.append({seiten->endadresse(adresse), text});
                }
            }
        }
        for (auto& zukunft : stapel) zukunft.cancel();
    }
    abruf_ms = uhr_abruf.elapsed();

    // 11. Reading: a page that gives no product, or whose evidence cannot be built, is skipped.
    // A page is judged by where its fetch ended: a redirect to another site makes it that
    // site's page, never the listed retailer's. A stop that ended the fetching leaves the
    // pages collected before it to be read, as a stop in every earlier phase keeps what that
    // phase had; a stop that comes while they are read ends the reading, between pages and
    // between the tags of one.
    const bool beim_abruf_angehalten = _stop();
    const std::function<bool()> lesestopp = beim_abruf_angehalten ? std::function<bool()>() : _stop;
    Trefferliste roh;
    for (const auto& [adresse, text] : geladen) {
        if (lesestopp && lesestopp()) break;
        std::optional<Json> treffer = produkt(text, adresse, lesestopp);
        if (!treffer || !treffer->is_object()) continue;
        if (text_von(*treffer, "titel").isEmpty() || !ist_wahr(*treffer, "ist_produkt")) continue;
        try {
            (*treffer)["_messnachweis"] = messnachweis::messnachweis_aus_produkt(*treffer, text, adresse);
        } catch (const std::exception&) {
            continue;
        }
        const bool fremd = !angelegte.contains(_host(adresse));
        (*treffer)["fremd"] = fremd;
        (*treffer)["angelegt"] = !fremd;
        roh.push_back(std::make_shared<Json>(std::move(*treffer)));
    }

    // 12. and 13. Rescoring and filtering.
    const Trefferliste bewertet = artikel ? nachbewerten_artikel(*artikel, roh) : nachbewerten_begriff(begriff, roh);
    const Trefferliste gefiltert = filtern(bewertet, o.mindest_punkte, o.ausschluss, o.merch_zeigen);

    // 14. Recount: a retailer whose search answered is OK with its kept hits, else LEER.
    QHash<QString, int> je_host;
    for (const Treffer& t : gefiltert)
        if (t) ++je_host[_host(text_von(*t, "shop"))];
    for (auto& [host, stand] : haendler_status.eintraege()) {
        if (stand.status != OK && stand.status != LEER) continue;
        const int anzahl = je_host.value(host, 0);
        stand = anzahl > 0 ? Status{OK, anzahl} : Status{LEER, 0};
    }

    // 15. Result.
    Json treffer = Json::array();
    const qsizetype grenze = o.max_treffer ? *o.max_treffer : qsizetype(gefiltert.size());
    for (const Treffer& t : gefiltert) {
        if (qsizetype(treffer.size()) >= grenze) break;
        if (t) treffer.push_back(*t);
    }
    if (zeiten) {
        zeiten->abruf_ms = abruf_ms;
        zeiten->eigen_ms = uhr_gesamt.elapsed() - abruf_ms;
        zeiten->seiten = int(geladen.size());
    }
    return ergebnis_bauen(treffer, haendler_status, browser_offen, begriff);
}

}  // namespace suchmaschine

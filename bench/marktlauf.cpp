// The market run over the bench's local web: one term for an own article at 12 retailers with
// a search page of 25 hits each, half read with a stored search template and half without,
// the smallest waits the options allow. Besides the run's time it prints the share of page
// loads (from the run's call to the engine's end report), of the run's own timer waits (settle
// wait after every search page, the pause between retailers) and of its own work (everything
// else: the step that opens a page, the reading script in the page and its answer's way back,
// the answer's check, evaluation, scoring, closing), and the own work per retailer against its
// goal. And one evaluation of 25 read hits for an own article with stored
// match decisions, as it closes a retailer. With KELVARO_BENCH_ZEITLEISTE set, the market run
// also prints the spans it recorded (steps, loads, waits, closes; ms) to standard error.

#include "bench.h"
#include "lokales_web.h"

#include "basis/fehler.h"
#include "basis/uhr.h"
#include "browser/seite.h"
#include "db/datenbank.h"
#include "db/zeilen.h"
#include "marktlauf/marktlauf.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QWebEngineLoadingInfo>

#include <ctime>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <numeric>

namespace bench {

namespace {

constexpr int HAENDLER = 12;
constexpr int JE_SEITE = 25;
// Own work of the run per retailer, and one evaluation of a retailer's hits, at most.
constexpr double ZIEL_EIGEN_JE_HAENDLER_MS = 20.0;
constexpr double ZIEL_BEWERTEN_MS = 5.0;

// ---------------------------------------------------------------------------------------
// Time spans in ns since a common start, [von, bis).

using Strecken = std::vector<std::pair<qint64, qint64>>;

Strecken vereinigt(Strecken s) {
    std::sort(s.begin(), s.end());
    Strecken aus;
    for (const auto& [von, bis] : s) {
        if (bis <= von) continue;
        if (!aus.empty() && von <= aus.back().second)
            aus.back().second = std::max(aus.back().second, bis);
        else
            aus.emplace_back(von, bis);
    }
    return aus;
}

// What of `a` lies outside `b`.
Strecken ohne(const Strecken& a_roh, const Strecken& b_roh) {
    const Strecken a = vereinigt(a_roh), b = vereinigt(b_roh);
    Strecken aus;
    size_t j = 0;
    for (auto [von, bis] : a) {
        while (j < b.size() && b[j].second <= von) ++j;
        for (size_t k = j; k < b.size() && b[k].first < bis; ++k) {
            if (b[k].first > von) aus.emplace_back(von, b[k].first);
            von = std::max(von, b[k].second);
        }
        if (von < bis) aus.emplace_back(von, bis);
    }
    return aus;
}

Strecken schnitt(const Strecken& a, const Strecken& b) { return ohne(a, ohne(a, b)); }

// CPU time of the calling thread in ns; -1 where the system does not tell.
qint64 faden_cpu_ns() {
#if defined(Q_OS_UNIX)
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0) return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
#endif
    return -1;
}

double dauer_ms(const Strecken& s) {
    qint64 ns = 0;
    for (const auto& [von, bis] : vereinigt(s)) ns += bis - von;
    return static_cast<double>(ns) / 1e6;
}

// ---------------------------------------------------------------------------------------
// Watching the run from outside

// The program's clock with a record of the run's own timers: a firing counts as a wait of the
// run only when it moved the run on (registered a timer, emitted a signal, started a load);
// a stale firing (a stopped time-out, a guard whose script had answered, the budget of a
// closed retailer) is dropped by the run and waited for nothing. The wait is the span from
// the timer's start to its firing. One instance for the process that is never destroyed:
// a worker thread may still hold it for a moment after it was taken out.
class Messuhr final : public basis::Uhr {
public:
    static Messuhr& instanz() {
        static Messuhr* u = new Messuhr;
        return *u;
    }

    // Installs the clock for `lauf`, spans measured on `bezug` (both live until beenden()).
    void beobachten(const QObject* lauf, const QElapsedTimer* bezug) {
        bezug_ = bezug;
        stand_ = std::make_shared<Stand>();
        lauf_ = lauf;
        basis::uhr_setzen(this);
    }
    // What the clock saw of the run: the waits, and each firing that moved the run on (from its
    // start to the return of its work).
    struct Aufzeichnung {
        Strecken wartezeiten;
        Strecken schritte;
        std::vector<qint64> schritt_cpu;  // the GUI thread's CPU time at each step's start
    };
    // Takes the clock out; returns what it recorded.
    Aufzeichnung beenden() {
        basis::uhr_setzen(nullptr);
        lauf_ = nullptr;
        Aufzeichnung aus;
        if (stand_) aus = {stand_->wartezeiten, stand_->schritte, stand_->schritt_cpu};
        stand_.reset();
        return aus;
    }

    QDateTime jetzt() const override { return echt_.jetzt(); }
    qint64 monoton_ms() const override { return echt_.monoton_ms(); }

    void einmal(int ms, QObject* kontext, std::function<void()> arbeit) override {
        if (!kontext || kontext != lauf_.load()) {
            echt_.einmal(ms, kontext, std::move(arbeit));
            return;
        }
        bewegt();
        const qint64 ab = bezug_->nsecsElapsed();
        // Bound to the run: it fires only while the run and so the reference timer live.
        echt_.einmal(ms, kontext, [stand = stand_, bezug = bezug_, ab, arbeit = std::move(arbeit)] {
            const qint64 feuer = bezug->nsecsElapsed();
            const qint64 cpu = faden_cpu_ns();
            bool hat_bewegt = false;
            bool* const vorher = stand->aktuell;
            stand->aktuell = &hat_bewegt;
            struct Zurueck {
                Stand& s;
                bool* v;
                ~Zurueck() { s.aktuell = v; }
            } zurueck{*stand, vorher};
            arbeit();
            if (hat_bewegt) {
                stand->wartezeiten.emplace_back(ab, feuer);
                stand->schritte.emplace_back(feuer, bezug->nsecsElapsed());
                stand->schritt_cpu.push_back(cpu);
            }
        });
    }

    // Called by the watchers of the run's signals and page: the firing under way did something.
    void bewegt() const {
        if (stand_ && stand_->aktuell) *stand_->aktuell = true;
    }

private:
    struct Stand {
        bool* aktuell = nullptr;
        Strecken wartezeiten;
        Strecken schritte;
        std::vector<qint64> schritt_cpu;
    };
    Messuhr() : echt_(basis::uhr()) {}

    basis::Uhr& echt_;
    std::shared_ptr<Stand> stand_;
    // Read by timers registered from any thread; the rest only on the GUI thread.
    std::atomic<const QObject*> lauf_{nullptr};
    const QElapsedTimer* bezug_ = nullptr;
};

// The page's loads (the engine's start to its end report) and when each retailer closed.
struct Seitenbeobachter {
    Strecken ladungen;
    std::optional<qint64> laden_ab;
    int ladungen_fertig = 0;
    std::vector<qint64> abschluesse;
    std::vector<qint64> abschluss_cpu;
};

// The last of `schritte` (in time order) that began at or before `zeit`.
const std::pair<qint64, qint64>* letzter_schritt(const Strecken& schritte, qint64 zeit) {
    const auto nach = std::upper_bound(schritte.begin(), schritte.end(), zeit,
                                       [](qint64 z, const std::pair<qint64, qint64>& s) { return z < s.first; });
    return nach == schritte.begin() ? nullptr : &*std::prev(nach);
}

// A load counts from the run's call, as the price run counts it: the engine reports its start
// only after the step that asked for the page has returned.
Strecken ab_aufruf(const Strecken& ladungen, const Strecken& schritte) {
    Strecken aus;
    for (auto [von, bis] : ladungen) {
        if (const auto* s = letzter_schritt(schritte, von); s && s->second <= von) von = s->second;
        aus.emplace_back(von, bis);
    }
    return aus;
}

// ---------------------------------------------------------------------------------------
// The retailers and their search pages

QString domain_von(int h) { return QStringLiteral("lauf-haendler-%1.test").arg(h + 1, 2, 10, QLatin1Char('0')); }
QString host_von(int h) { return QStringLiteral("www.") + domain_von(h); }
QString adresse_von(int h, int k) { return QStringLiteral("https://%1/p/%2").arg(host_von(h)).arg(k + 1); }
double preis_von(int h, int k) { return std::round((1.09 + h * 0.55 + k * 0.37) * 100) / 100; }
QString preistext(double preis) { return QString::number(preis, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')); }

// The own article the run searches for, as the comparison window passes it.
struct Eigenes {
    basis::Json satz = basis::Json::object();
    QString nummer, bezeichnung, marke;
};

Eigenes eigenes_lesen(db::Datenbank& datenbank) {
    const std::vector<db::Zeile> zeilen = datenbank.con.abfrage(
        u"SELECT eigene_nummer, bezeichnung, marke, ean, hersteller_nr, inhalt FROM artikel "
        u"WHERE eigene_nummer <> '' AND bezeichnung <> '' AND marke <> '' ORDER BY id LIMIT 1");
    if (zeilen.empty()) throw basis::Laufzeitfehler(QStringLiteral("Die Datei hat keinen eigenen Artikel mit Marke."));
    const db::Zeile& z = zeilen.front();
    Eigenes e;
    e.nummer = db::text_oder(z, "eigene_nummer");
    e.bezeichnung = db::text_oder(z, "bezeichnung");
    e.marke = db::text_oder(z, "marke");
    for (const char* spalte : {"eigene_nummer", "bezeichnung", "marke", "ean", "hersteller_nr", "inhalt"})
        e.satz[spalte] = db::text_oder(z, spalte).toStdString();
    return e;
}

// The k-th hit's title: the article itself first, then variants of its line.
QString titel_von(const Eigenes& e, int k) {
    if (k == 0) return e.marke + u' ' + e.bezeichnung;
    return QStringLiteral("%1 %2 Variante %3").arg(e.marke, e.bezeichnung).arg(k + 1);
}

// A result page as shops build it: navigation, a filter column, 25 hit cards and a footer.
QString suchseite(const Eigenes& e, int h) {
    QString s = QStringLiteral("<!doctype html><html lang=\"de\"><head><meta charset=\"utf-8\"><title>Suche – Händler %1"
                               "</title></head><body><nav><ul>")
                    .arg(h + 1);
    for (int i = 0; i < 80; ++i) s += QStringLiteral("<li><a href=\"/kategorie-%1\">Kategorie %1</a></li>").arg(i);
    s += QStringLiteral("</ul></nav><aside class=\"filter\">");
    for (int i = 0; i < 12; ++i) s += QStringLiteral("<label><input type=\"checkbox\"> Marke %1</label>").arg(i);
    s += QStringLiteral("</aside><main><h1>Suchergebnisse</h1><div class=\"liste\">");
    for (int k = 0; k < JE_SEITE; ++k)
        s += QStringLiteral("<div class=\"karte\" data-sku=\"H%1-%2\"><a class=\"bild\" href=\"/p/%2\"><img alt=\"\" "
                            "src=\"data:,\"></a><h3 class=\"titel\"><a class=\"link\" href=\"/p/%2\">%3</a></h3>"
                            "<span class=\"marke\">%4</span><span class=\"preis\">%5 €</span>"
                            "<p class=\"hinweis\">inkl. MwSt., zzgl. Versand</p></div>")
                 .arg(h + 1)
                 .arg(k + 1)
                 .arg(titel_von(e, k).toHtmlEscaped(), e.marke.toHtmlEscaped(), preistext(preis_von(h, k)));
    s += QStringLiteral("</div></main><footer><a href=\"/impressum\">Impressum</a> <a href=\"/agb\">AGB</a></footer>"
                        "</body></html>");
    return s;
}

// Every even retailer has a search template that names the card's parts; the others are read
// without one.
bool mit_vorlage(int h) { return h % 2 == 0; }

void haendler_einrichten(db::Datenbank& datenbank, const Eigenes& e) {
    for (int h = 0; h < HAENDLER; ++h) {
        seite_bereitstellen(host_von(h), QStringLiteral("/suche"), suchseite(e, h));
        basis::Json vorlage = {{"such_url", QStringLiteral("https://%1/suche?q={suche}").arg(host_von(h)).toStdString()}};
        if (mit_vorlage(h)) {
            vorlage["treffer_selektor"] = "div.karte";
            vorlage["titel_selektor"] = "h3.titel";
            vorlage["preis_selektor"] = ".preis";
            vorlage["link_selektor"] = "a.link";
            vorlage["marke_selektor"] = ".marke";
        }
        if (!datenbank.suchvorlage_speichern(domain_von(h), vorlage))
            throw basis::Laufzeitfehler(QStringLiteral("Die Suchvorlage von %1 ließ sich nicht speichern.").arg(domain_von(h)));
    }
    // A postcode would add a form entry and a longer settle wait to every retailer.
    datenbank.einstellung_setzen(QStringLiteral("standort_plz"), QString());
}

marktlauf::Laufoptionen optionen_fuer(const Eigenes& e, const QStringList& domains) {
    marktlauf::Laufoptionen o;
    o.begriff = e.bezeichnung;
    o.marke = e.marke;
    o.domains = domains;
    o.artikel = e.satz;
    o.warte_ms = 0;
    o.pause_ms = 0;
    // Every retailer has hits on its own search page; a run that missed them must fail here,
    // never go to the engines' pages.
    o.ueber_suchmaschine = false;
    return o;
}

// Whether a hit carries the price its card shows, found by its address.
bool preis_richtig(const basis::Json& satz, const std::map<QString, double>& preise) {
    const auto url = satz.find("url");
    const auto preis = satz.find("preis");
    if (url == satz.end() || !url->is_string() || preis == satz.end() || !preis->is_number()) return false;
    const auto erwartet = preise.find(QString::fromStdString(url->get<std::string>()));
    return erwartet != preise.end() && std::abs(preis->get<double>() - erwartet->second) < 0.001;
}

std::vector<double>& eigen_je_haendler_ms() {
    static std::vector<double> werte;
    return werte;
}

QString ziel_text(double wert, double ziel) {
    return wert <= ziel ? QStringLiteral("erreicht") : QStringLiteral("verfehlt");
}

}  // namespace

void marktlauf_messen(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    const Eigenes eigen = eigenes_lesen(datenbank);
    haendler_einrichten(datenbank, eigen);
    QStringList domains;
    std::map<QString, double> preise;
    for (int h = 0; h < HAENDLER; ++h) {
        domains << domain_von(h);
        for (int k = 0; k < JE_SEITE; ++k) preise[adresse_von(h, k)] = preis_von(h, k);
    }
    motor_aufwaermen();

    QElapsedTimer bezug;
    bezug.start();
    Seitenbeobachter beobachter;
    std::vector<marktlauf::Shopergebnis> ergebnisse;
    std::optional<marktlauf::Zusammenfassung> ende;
    QEventLoop schleife;

    auto run = std::make_unique<marktlauf::Marktlauf>(datenbank, optionen_fuer(eigen, domains));
    Messuhr* const uhr = &Messuhr::instanz();
    uhr->beobachten(run.get(), &bezug);
    // Taken out on every way out, after the run is gone (the run first: its timers must not
    // outlive the reference timer).
    struct Ausbau {
        std::unique_ptr<marktlauf::Marktlauf>& run;
        ~Ausbau() {
            run.reset();
            Messuhr::instanz().beenden();
        }
    } ausbau{run};
    QObject::connect(run.get(), &marktlauf::Lauf::fortschritt, [&] { uhr->bewegt(); });
    QObject::connect(run.get(), &marktlauf::Lauf::shop_fertig, [&](const marktlauf::Shopergebnis& e) {
        uhr->bewegt();
        beobachter.abschluesse.push_back(bezug.nsecsElapsed());
        beobachter.abschluss_cpu.push_back(faden_cpu_ns());
        ergebnisse.push_back(e);
    });
    QObject::connect(run.get(), &marktlauf::Lauf::fertig, [&](const marktlauf::Zusammenfassung& z) {
        uhr->bewegt();
        ende = z;
        schleife.quit();
    });
    // Every search has a page of its own: each is watched from its start.
    const auto seite_beobachten = [&](QWebEnginePage* seite) {
        QObject::connect(seite, &QWebEnginePage::loadingChanged, [&](const QWebEngineLoadingInfo& info) {
            const qint64 jetzt = bezug.nsecsElapsed();
            if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
                uhr->bewegt();
                if (!beobachter.laden_ab) beobachter.laden_ab = jetzt;
                return;
            }
            if (beobachter.laden_ab) beobachter.ladungen.emplace_back(*beobachter.laden_ab, jetzt);
            beobachter.laden_ab.reset();
            ++beobachter.ladungen_fertig;
        });
    };
    seite_beobachten(run->seite());
    QObject::connect(run.get(), &marktlauf::Marktlauf::seite_angelegt, seite_beobachten);

    qint64 gesamt_ns = 0;
    qint64 start_ende = 0;
    qint64 start_cpu = -1;
    lauf.messen([&] {
        start_cpu = faden_cpu_ns();
        bezug.start();
        run->starten();
        start_ende = bezug.nsecsElapsed();
        if (!ende) schleife.exec();
        gesamt_ns = bezug.nsecsElapsed();
    });
    run.reset();
    Messuhr::Aufzeichnung aufgezeichnet = uhr->beenden();
    // The start opens the first retailer's page as a timer's step opens the others.
    aufgezeichnet.schritte.insert(aufgezeichnet.schritte.begin(), {0, start_ende});
    aufgezeichnet.schritt_cpu.insert(aufgezeichnet.schritt_cpu.begin(), start_cpu);
    const Strecken& wartezeiten = aufgezeichnet.wartezeiten;

    // The run must have done its work before its time means anything.
    if (!ende || ende->abgebrochen || ende->geprueft != HAENDLER)
        throw basis::Laufzeitfehler(QStringLiteral("Der Marktlauf endete nicht nach %1 Händlern.").arg(HAENDLER));
    if (ergebnisse.size() != static_cast<size_t>(HAENDLER))
        throw basis::Laufzeitfehler(
            QStringLiteral("%1 statt %2 Händlerergebnisse gemeldet.").arg(ergebnisse.size()).arg(HAENDLER));
    int treffer = 0, mit_preis = 0, bewertet = 0;
    for (const marktlauf::Shopergebnis& e : ergebnisse) {
        const int n = static_cast<int>(e.treffer.size());
        if (e.zustand != u"ok" || n < JE_SEITE - 3 || n > JE_SEITE)
            throw basis::Laufzeitfehler(QStringLiteral("%1 lieferte %2 Treffer im Zustand „%3“ (%4).")
                                            .arg(e.domain)
                                            .arg(n)
                                            .arg(e.zustand, e.grund));
        for (const marktlauf::Treffer& t : e.treffer) {
            ++treffer;
            if (preis_richtig(*t, preise)) ++mit_preis;
            if (t->contains("punkte") && (*t)["punkte"].is_number()) ++bewertet;
        }
    }
    if (mit_preis != treffer || bewertet != treffer)
        throw basis::Laufzeitfehler(QStringLiteral("Von %1 Treffern tragen %2 ihren Preis und %3 eine Bewertung.")
                                        .arg(treffer)
                                        .arg(mit_preis)
                                        .arg(bewertet));
    if (beobachter.ladungen_fertig < HAENDLER)
        throw basis::Laufzeitfehler(QStringLiteral("Nur %1 Seiten geladen.").arg(beobachter.ladungen_fertig));

    const Strecken alles = {{0, gesamt_ns}};
    const double gesamt = static_cast<double>(gesamt_ns) / 1e6;
    const Strecken ladungen = ab_aufruf(beobachter.ladungen, aufgezeichnet.schritte);
    if (qEnvironmentVariableIsSet("KELVARO_BENCH_ZEITLEISTE")) {
        for (auto [a, b] : aufgezeichnet.schritte) std::fprintf(stderr, "schritt %.2f %.2f\n", a / 1e6, b / 1e6);
        for (auto [a, b] : beobachter.ladungen) std::fprintf(stderr, "laden %.2f %.2f\n", a / 1e6, b / 1e6);
        for (auto [a, b] : wartezeiten) std::fprintf(stderr, "warten %.2f %.2f\n", a / 1e6, b / 1e6);
        for (auto a : beobachter.abschluesse) std::fprintf(stderr, "abschluss %.2f\n", a / 1e6);
    }
    const double laden = dauer_ms(schnitt(ladungen, alles));
    const Strecken warten_strecken = ohne(schnitt(wartezeiten, alles), ladungen);
    const double warten = dauer_ms(warten_strecken);
    const Strecken eigen_strecken = ohne(ohne(alles, ladungen), warten_strecken);
    const double eigen_ms = dauer_ms(eigen_strecken);
    // Own work split: from the settle wait's end to the retailer's close (the reading script in
    // the page, checking its answer, evaluation, closing), with and without a search template,
    // and the rest.
    // Of reading, the GUI thread's own CPU time (the rest is the page's script and the answer's
    // way back).
    Strecken lesen_vorlage, lesen_generisch;
    qint64 lesen_cpu_ns = 0;
    bool cpu_bekannt = true;
    for (size_t i = 0; i < beobachter.abschluesse.size(); ++i) {
        const qint64 ende = beobachter.abschluesse[i];
        const auto* s = letzter_schritt(aufgezeichnet.schritte, ende);
        if (!s) continue;
        (mit_vorlage(static_cast<int>(i)) ? lesen_vorlage : lesen_generisch).emplace_back(s->first, ende);
        const qint64 cpu_ab = aufgezeichnet.schritt_cpu[static_cast<size_t>(s - aufgezeichnet.schritte.data())];
        const qint64 cpu_bis = beobachter.abschluss_cpu[i];
        if (cpu_ab < 0 || cpu_bis < 0) cpu_bekannt = false;
        lesen_cpu_ns += cpu_bis - cpu_ab;
    }
    const QString lesen_faden =
        cpu_bekannt ? QString::number(static_cast<double>(lesen_cpu_ns) / 1e6 / HAENDLER, 'f', 1) + QStringLiteral(" ms")
                    : QStringLiteral("unbekannt");
    const double mit_vorlage_ms = dauer_ms(schnitt(lesen_vorlage, eigen_strecken));
    const double generisch_ms = dauer_ms(schnitt(lesen_generisch, eigen_strecken));
    const double uebrige = eigen_ms - mit_vorlage_ms - generisch_ms;
    const double halb = HAENDLER / 2.0;
    const double je = eigen_ms / HAENDLER;
    eigen_je_haendler_ms().push_back(je);
    const auto anteil = [&](double ms) { return 100.0 * ms / gesamt; };
    std::fprintf(stdout,
                 "  %d Händler mit je %d Treffern (%d mit Suchvorlage): Seitenladen %.0f ms (%.1f %%), Wartezeiten "
                 "%.0f ms (%.1f %%), eigene Arbeit %.0f ms (%.1f %%)\n",
                 HAENDLER, JE_SEITE, (HAENDLER + 1) / 2, laden, anteil(laden), warten, anteil(warten), eigen_ms,
                 anteil(eigen_ms));
    std::fprintf(stdout,
                 "    je Händler: %.1f ms gesamt, Seitenladen %.1f ms, Wartezeiten %.1f ms, eigene Arbeit %.1f ms (Ziel "
                 "höchstens %.0f ms: %s; davon Lesen bis Händlerende mit Suchvorlage %.1f ms, ohne %.1f ms, darin "
                 "Rechenzeit im GUI-Thread %s; übrige %.1f ms); %d Treffer mit Preis und Bewertung, %d "
                 "Seitenladungen\n",
                 gesamt / HAENDLER, laden / HAENDLER, warten / HAENDLER, je, ZIEL_EIGEN_JE_HAENDLER_MS,
                 qUtf8Printable(ziel_text(je, ZIEL_EIGEN_JE_HAENDLER_MS)), mit_vorlage_ms / halb, generisch_ms / halb,
                 qUtf8Printable(lesen_faden), uebrige / HAENDLER, treffer, beobachter.ladungen_fertig);
    std::fflush(stdout);
}

void marktlauf_messen_abschluss(const std::vector<double>&) {
    std::vector<double>& werte = eigen_je_haendler_ms();
    if (werte.empty()) return;
    std::vector<double> sortiert = werte;
    std::sort(sortiert.begin(), sortiert.end());
    const double mittel = std::accumulate(werte.begin(), werte.end(), 0.0) / static_cast<double>(werte.size());
    std::fprintf(stdout, "  eigene Arbeit je Händler: Mittel %.1f ms, höchstens %.1f ms über %zu Läufe (Ziel höchstens "
                         "%.0f ms: %s)\n",
                 mittel, sortiert.back(), werte.size(), ZIEL_EIGEN_JE_HAENDLER_MS,
                 qUtf8Printable(ziel_text(mittel, ZIEL_EIGEN_JE_HAENDLER_MS)));
    std::fflush(stdout);
    werte.clear();
}

namespace {

// Decisions the user made earlier for the searched article: two rejected and three accepted
// hits at the measured retailer, and others at other retailers and for other articles, so
// the lookup has a table to search.
constexpr int ABGELEHNT[] = {3, 8};
constexpr int BESTAETIGT[] = {0, 5, 12};

void entscheidungen_speichern(db::Datenbank& datenbank, const Eigenes& e) {
    const QString domain = domain_von(0);
    if (!datenbank.match_entscheidungen(e.nummer, domain).isEmpty()) return;
    for (int k : ABGELEHNT) datenbank.match_merken(e.nummer, domain, adresse_von(0, k), QStringLiteral("abgelehnt"), titel_von(e, k), 80);
    for (int k : BESTAETIGT)
        datenbank.match_merken(e.nummer, domain, adresse_von(0, k), QStringLiteral("bestaetigt"), titel_von(e, k), 95);
    for (int h = 1; h < HAENDLER; ++h)
        for (int k = 0; k < 4; ++k)
            datenbank.match_merken(e.nummer, domain_von(h), adresse_von(h, k),
                                   k % 2 ? QStringLiteral("abgelehnt") : QStringLiteral("bestaetigt"), titel_von(e, k), 70);
    for (int n = 0; n < 40; ++n)
        datenbank.match_merken(QStringLiteral("BENCH-%1").arg(n), domain, adresse_von(0, n % JE_SEITE),
                               QStringLiteral("bestaetigt"), QStringLiteral("Anderer Artikel %1").arg(n), 60);
}

// The 25 hits as the template reader answers them for the first retailer's page.
basis::Json gelesene_liste(const Eigenes& e) {
    basis::Json liste = basis::Json::array();
    for (int k = 0; k < JE_SEITE; ++k) {
        const QString titel = titel_von(e, k);
        liste.push_back({{"titel", titel.toStdString()},
                         {"preis_text", (preistext(preis_von(0, k)) + QStringLiteral(" €")).toStdString()},
                         {"url", adresse_von(0, k).toStdString()},
                         {"marke", e.marke.toStdString()},
                         {"artikelnummer", QStringLiteral("H1-%1").arg(k + 1).toStdString()},
                         {"ean", ""},
                         {"quelle_merkmale", ""},
                         {"rohtext", (titel + QStringLiteral(" ") + preistext(preis_von(0, k)) +
                                      QStringLiteral(" € inkl. MwSt., zzgl. Versand"))
                                         .toStdString()}});
    }
    return liste;
}

}  // namespace

void marktlauf_bewerten(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    const Eigenes eigen = eigenes_lesen(datenbank);
    haendler_einrichten(datenbank, eigen);
    entscheidungen_speichern(datenbank, eigen);
    const basis::Json liste = gelesene_liste(eigen);
    std::map<QString, double> preise;
    for (int k = 0; k < JE_SEITE; ++k) preise[adresse_von(0, k)] = preis_von(0, k);

    // A fresh run per call, positioned at its first retailer; destroyed right after, so the
    // next retailer it schedules when it closes never loads.
    marktlauf::Marktlauf run(datenbank, optionen_fuer(eigen, {domain_von(0)}));
    run._fuer_messung_vorbereiten();
    std::vector<marktlauf::Shopergebnis> ergebnisse;
    QObject::connect(&run, &marktlauf::Lauf::shop_fertig,
                     [&](const marktlauf::Shopergebnis& e) { ergebnisse.push_back(e); });

    lauf.messen([&] { run._auswerten(liste, QStringLiteral("ok"), 0); });

    if (ergebnisse.size() != 1)
        throw basis::Laufzeitfehler(QStringLiteral("Die Auswertung schloss den Händler nicht (%1 Ergebnisse).").arg(ergebnisse.size()));
    const marktlauf::Shopergebnis& e = ergebnisse.front();
    const int erwartet = JE_SEITE - static_cast<int>(std::size(ABGELEHNT));
    int bewertet = 0, bestaetigt = 0, mit_preis = 0;
    for (const marktlauf::Treffer& t : e.treffer) {
        if (t->contains("punkte") && (*t)["punkte"].is_number()) ++bewertet;
        if (preis_richtig(*t, preise)) ++mit_preis;
        const auto entscheidung = t->find("entscheidung");
        if (entscheidung != t->end() && entscheidung->is_string()) {
            if (entscheidung->get<std::string>() == "abgelehnt")
                throw basis::Laufzeitfehler(QStringLiteral("Ein abgelehnter Treffer blieb in der Liste."));
            if (entscheidung->get<std::string>() == "bestaetigt") ++bestaetigt;
        }
    }
    if (e.zustand != u"ok" || static_cast<int>(e.treffer.size()) != erwartet || bewertet != erwartet ||
        mit_preis != erwartet || bestaetigt != static_cast<int>(std::size(BESTAETIGT)))
        throw basis::Laufzeitfehler(
            QStringLiteral("Die Auswertung ergab %1 Treffer (erwartet %2), %3 bewertet, %4 mit Preis, %5 bestätigt.")
                .arg(e.treffer.size())
                .arg(erwartet)
                .arg(bewertet)
                .arg(mit_preis)
                .arg(bestaetigt));
}

void marktlauf_bewerten_abschluss(const std::vector<double>& zeiten_ms) {
    if (zeiten_ms.empty()) return;
    const double mittel = std::accumulate(zeiten_ms.begin(), zeiten_ms.end(), 0.0) / static_cast<double>(zeiten_ms.size());
    std::fprintf(stdout,
                 "  %d Treffer, %zu abgelehnte entfernt: Mittel %.2f ms je Auswertung über %zu Läufe (Ziel höchstens "
                 "%.0f ms: %s)\n",
                 JE_SEITE, std::size(ABGELEHNT), mittel, zeiten_ms.size(), ZIEL_BEWERTEN_MS,
                 qUtf8Printable(ziel_text(mittel, ZIEL_BEWERTEN_MS)));
    std::fflush(stdout);
}

}  // namespace bench

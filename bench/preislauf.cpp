// A price run over the bench's local web: 100 postings, 20 retailer hosts with 5 product pages
// each in three page layouts, read in a real hidden page with the smallest waits the settings
// allow. Besides the run's time it prints the share of each phase: the page's navigation up to
// its load end, from there to the engine's load report, the injection and the reading of the
// page scripts, the evaluation, storing, the required waits and the rest of the program's own
// work. The retailer pacing (1.25 s and up to 0.35 s more between two loads at one retailer)
// holds 20 hosts in turn to at least about 71 ms a page; `preislauf_breit` (40 hosts with 3
// pages each) shows the load path without it; `preislauf_fremd` reads pages whose price comes
// from their retailer's interface on another host, changed since the pages were last seen, and
// counts the prices read fresh (such a page shows its price after its load, every second one
// fetches it only after its load event: the run's first re-read, about 0.75 s later, holds it
// to about 1 s a page), with the requests and loads a page. With KELVARO_BENCH_VERGLEICH set,
// each run is followed by that program on the same pages (see vergleich_starten;
// bench/vergleich/chromium.js drives Debian's chromium).

#include "bench.h"
#include "lokales_web.h"

#include "abrufplan/abrufplan.h"
#include "basis/fehler.h"
#include "bib/webtest.h"
#include "browser/profile.h"
#include "browser/seite.h"
#include "db/feldliste.h"
#include "db/zeilen.h"
#include "lauf/abfragelauf.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QUrl>
#include <QWebEnginePage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace bench {

namespace {

struct Posten {
    basis::Json liste = basis::Json::array();
    std::map<qint64, double> preise;  // article id -> price its page shows
};

Posten posten_bauen(db::Datenbank& datenbank, int haendler, int je_haendler, bool fremd, int stand, bool geteilt) {
    Posten p;
    const std::vector<Benchseite> seiten = geteilt ? geteilte_seiten(haendler, je_haendler, stand)
                                           : fremd ? fremdseiten(haendler, je_haendler, stand)
                                                   : benchseiten(haendler, je_haendler);
    for (const Benchseite& seite : seiten) {
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = QStringLiteral("BENCH-") + seite.name.section(QLatin1Char(' '), -1);
        neu.bezeichnung = seite.name;
        neu.url = seite.adresse;
        neu.felder = basis::Json::array({{{"name", "Preis"}, {"selektor", seite.selektor.toStdString()}, {"ist_preis", true}},
                                         {{"name", "Bezeichnung"}, {"selektor", "h1"}, {"ist_preis", false}}});
        const qint64 id = datenbank.artikel_anlegen(neu);
        p.preise[id] = seite.preis;

        basis::Json artikel = basis::Json::object();
        artikel["id"] = id;
        artikel["eigene_nummer"] = neu.eigene_nummer.toStdString();
        artikel["url"] = seite.adresse.toStdString();
        artikel["warte_ms"] = 0;
        artikel["letzter_preis"] = nullptr;
        artikel["letzter_status"] = "neu";
        basis::Json felder = basis::Json::array();
        for (const db::Zeile& f : datenbank.felder(id)) {
            // The pages show no product picture. A page whose price comes after its load is read
            // again until it shows, and a new source's picture field would hold each such page
            // for the whole re-read window: it says what it says after the first run that looked.
            const bool bild_fehlt = fremd && db::ist_produktbild_feld(f);
            felder.push_back({{"id", db::ganz_oder(f, "id")},
                              {"name", db::text_oder(f, "name").toStdString()},
                              {"selektor", db::text_oder(f, "selektor").toStdString()},
                              {"selektor_alt", db::text_oder(f, "selektor_alt").toStdString()},
                              {"ist_preis", db::ganz_oder(f, "ist_preis") != 0},
                              {"letzter_wert", ""},
                              {"letzter_status", bild_fehlt ? "auf der Seite nicht gefunden" : "neu"}});
        }
        p.liste.push_back({{"artikel", artikel}, {"felder", felder}, {"profil", "Standard"}});
    }
    p.liste = abrufplan::posten_planen(p.liste);
    return p;
}

// A comparison right after the run, on the same pages in the same order through the same local
// web: the program named by KELVARO_BENCH_VERGLEICH (a browser driven by a script, say) gets
// the proxy address and the run's addresses as arguments; its output lines are passed on.
void vergleich_starten(const basis::Json& liste) {
    const QString programm = qEnvironmentVariable("KELVARO_BENCH_VERGLEICH");
    if (programm.isEmpty()) return;
    QStringList argumente{lokales_web_proxy()};
    for (const basis::Json& p : liste) argumente << QString::fromStdString(p["artikel"]["url"].get<std::string>());
    QProcess prozess;
    prozess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    prozess.start(programm, argumente);
    if (!prozess.waitForFinished(600000) || prozess.exitStatus() != QProcess::NormalExit || prozess.exitCode() != 0)
        throw basis::Laufzeitfehler(QStringLiteral("Der Vergleich „%1“ ist gescheitert.").arg(programm));
    for (const QByteArray& zeile : prozess.readAllStandardOutput().split('\n'))
        if (!zeile.isEmpty()) std::fprintf(stdout, "    Vergleich: %s\n", zeile.constData());
    std::fflush(stdout);
}

}  // namespace

void motor_aufwaermen() {
    browser::motor_vorwaermen();
    QElapsedTimer vorwaermung;
    vorwaermung.start();
    while (!browser::motor_bereit() && vorwaermung.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

namespace {

// Shows each page once in a page of the run's profile until it shows its price, as the shop
// window would: the engine then holds what the page read, the price file among it.
void seiten_ansehen(const std::vector<Benchseite>& seiten) {
    std::unique_ptr<QWebEnginePage> seite(browser::neue_seite(nullptr, browser::STANDARD, false));
    for (const Benchseite& s : seiten) {
        const QString preis = QString::number(s.preis, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
        if (!testbib::laden(*seite, QUrl(s.adresse), 60000) ||
            !testbib::warten_auf(*seite, QStringLiteral("document.querySelector('.artikelpreis').textContent == '%1 €'").arg(preis),
                                 60000))
            throw basis::Laufzeitfehler(QStringLiteral("Die Seite %1 zeigt ihren Preis nicht.").arg(s.adresse));
    }
}

// One price run over the pages; `stand` is the state of the prices from another host.
void preislauf_ueber(Messlauf& lauf, int haendler, int je_haendler, bool fremd, int stand = 0, bool geteilt = false) {
    db::Datenbank& datenbank = lauf.datenbank();
    Posten p = posten_bauen(datenbank, haendler, je_haendler, fremd, stand, geteilt);

    // Smallest waits the settings allow: no wait after a load, no pause between postings. The
    // same-origin pages are complete at once and get no re-read window; a page whose price
    // comes by a fetch after its load is read again until it shows (the program's usual window,
    // left as soon as the price is there). The load's time-out is never waited for by a page
    // that loads: ample, so that a page slowed by a busy machine (a new site's renderer
    // starting) is still read and counted rather than failing the run.
    lauf::Abfragelauf run(p.liste, 0, 60, 0, fremd ? 9000 : 0);
    int gelesen = 0;
    int veraltet = 0;  // readings of the price the interface gave before
    int gespeichert = 0;
    QElapsedTimer speicheruhr;
    qint64 speichern_ns = 0;
    QObject::connect(&run, &lauf::Abfragelauf::ergebnis, [&](qint64 artikel_id, const basis::Json& ergebnisse) {
        speicheruhr.start();
        for (const basis::Json& e : ergebnisse) {
            if (!e.is_object() || !e.contains("feld_id") || !e["feld_id"].is_number_integer()) continue;
            if (e.value("status", "") == "ok" && e["zahl"].is_number()) {
                const double zahl = e["zahl"].get<double>();
                if (std::abs(zahl - p.preise[artikel_id]) < 0.001)
                    ++gelesen;
                else if (fremd && std::abs(zahl - (p.preise[artikel_id] - 1)) < 0.001)
                    ++veraltet;
            }
            const std::optional<QString> wert =
                e["wert"].is_string() ? std::optional(QString::fromStdString(e["wert"].get<std::string>())) : std::nullopt;
            const std::optional<double> zahl = e["zahl"].is_number() ? std::optional(e["zahl"].get<double>()) : std::nullopt;
            datenbank.feldwert_speichern(e["feld_id"].get<qint64>(), wert, zahl,
                                         QString::fromStdString(e.value("status", std::string())));
            ++gespeichert;
        }
        datenbank.con.commit();
        speichern_ns += speicheruhr.nsecsElapsed();
    });
    QEventLoop schleife;
    bool fertig = false;
    QObject::connect(&run, &lauf::Abfragelauf::fertig, [&] {
        fertig = true;
        schleife.quit();
    });

    motor_aufwaermen();

    anfragen_vergessen();
    lauf.messen([&] {
        run.starten();
        if (!fertig) schleife.exec();
    });

    if (fremd)
        std::fprintf(stdout, "    %d von %zu Preisen frisch vom Server, %d der Preis von vorher\n", gelesen,
                     p.preise.size(), veraltet);

    if (gelesen != static_cast<int>(p.preise.size()))
        throw basis::Laufzeitfehler(QStringLiteral("Nur %1 von %2 Preisen richtig gelesen.").arg(gelesen).arg(p.preise.size()));
    if (gespeichert < 2 * gelesen) throw basis::Laufzeitfehler(QStringLiteral("Nicht alle Feldwerte gespeichert."));
    const double gesamt = lauf.gemessen_ms().value_or(0);
    const lauf::Abfragelauf::Zeitanteile& anteile = run.zeitanteile();
    const double laden = static_cast<double>(anteile.laden_ms);
    const double warten = static_cast<double>(anteile.warten_ms);
    const double skript = static_cast<double>(anteile.skript_us) / 1e3;
    const double auswertung = static_cast<double>(anteile.auswertung_us) / 1e3;
    const double speichern = static_cast<double>(speichern_ns) / 1e6;
    const double eigen = gesamt - laden - warten;
    const double seiten = static_cast<double>(p.preise.size());
    // The loads split by the page's own timing (where its reading reported it).
    const double navigation = static_cast<double>(anteile.navigation_us) / 1e3;
    const double signal = static_cast<double>(anteile.signal_us) / 1e3;
    const double einspritzen = static_cast<double>(anteile.einspritzen_us) / 1e3;
    const double im_dokument = static_cast<double>(anteile.seitenlesen_us) / 1e3;
    const double lesen = einspritzen + im_dokument + skript;
    const double ungeteilt = std::max(0.0, laden - navigation - signal - einspritzen - im_dokument);
    const double rest = gesamt - navigation - signal - ungeteilt - lesen - auswertung - speichern - warten;
    const auto anteil = [&](double ms) { return 100.0 * ms / gesamt; };
    std::fprintf(stdout,
                 "  %d Händler mit je %d Seiten: Seitenladen %.0f ms (%.1f %%), Wartezeiten %.0f ms (%.1f %%), "
                 "eigene Arbeit %.0f ms (%.1f %%, davon Speichern %.0f ms)\n",
                 haendler, je_haendler, laden, anteil(laden), warten, anteil(warten), eigen, anteil(eigen), speichern);
    std::fprintf(stdout,
                 "    je Seite: %.1f ms gesamt, ohne Pflichtwartezeiten %.1f ms; Navigation bis Ladeende %.1f ms (%.1f %%), "
                 "Ladeende bis Signal %.1f ms (%.1f %%), Einspritzen und Lesen %.1f ms (%.1f %%: Einspritzen %.1f, im "
                 "Dokument %.1f, nach der Ladung %.1f), Auswertung %.2f ms, Speichern %.2f ms (%.1f %%), Wartezeiten %.1f ms "
                 "(%.1f %%), übrige %.2f ms (%.1f %%)\n",
                 gesamt / seiten, (gesamt - warten) / seiten, navigation / seiten, anteil(navigation), signal / seiten,
                 anteil(signal), lesen / seiten, anteil(lesen), einspritzen / seiten, im_dokument / seiten, skript / seiten,
                 auswertung / seiten, speichern / seiten, anteil(speichern), warten / seiten, anteil(warten), rest / seiten,
                 anteil(rest));
    std::fprintf(stdout,
                 "    Seitenzeiten von %d der %.0f Seiten (Laden ohne sie %.0f ms); %d Lesungen, davon %d mit der Ladung\n",
                 anteile.seitenzeiten, seiten, ungeteilt, anteile.lesungen, run.vorab_gelesen());
    std::fprintf(stdout, "    %.2f Anfragen und %.2f Ladungen je Seite (%d Ladungen am Service Worker vorbei)\n",
                 anfragen_zahl() / seiten, (seiten + run.am_cache_vorbei()) / seiten, run.am_cache_vorbei());
    std::fprintf(stdout, "    davon je Seite %.2f an die Seite selbst, %.2f an eine Preisschnittstelle\n",
                 anfragen_zahl(QStringLiteral(".html")) / seiten, anfragen_zahl(QStringLiteral(".json")) / seiten);
    if (geteilt)
        std::fprintf(stdout,
                     "    je Seite %.0f Bytes; %.2f Abrufe des Preisskripts, %.2f des Stils, %.2f der Schrift, %.2f der Bilder "
                     "(%d Lesungen vor dem Ende der eigenen Abrufe der Seite)\n",
                     anfragen_bytes() / seiten, anfragen_zahl(QStringLiteral("/preise.js")) / seiten,
                     anfragen_zahl(QStringLiteral(".css")) / seiten, anfragen_zahl(QStringLiteral(".woff2")) / seiten,
                     anfragen_zahl(QStringLiteral(".jpg")) / seiten, run.ungesetzt_gelesen());
    std::fflush(stdout);
    vergleich_starten(p.liste);
}

}  // namespace

void preislauf(Messlauf& lauf) { preislauf_ueber(lauf, 20, 5, false); }
void preislauf_breit(Messlauf& lauf) { preislauf_ueber(lauf, 40, 3, false); }
void preislauf_fremd(Messlauf& lauf) {
    // Every run comes after the pages were seen with other prices, as a user's run comes after
    // the last one or a look in the shop window: the prices rise by 1 € in between, so that a
    // reading the engine took from its cache shows the earlier price and is told from a fresh one.
    static int stand = 0;
    seiten_ansehen(fremdseiten(20, 5, stand));
    preislauf_ueber(lauf, 20, 5, true, ++stand);
}
void preislauf_geteilt(Messlauf& lauf) {
    // The prices rise by 1 € before every run, so a page read from a script an earlier page
    // loaded would show last run's price and fail the count.
    // One shop's pages in a row, as a run over a list mostly of one shop reads them: the
    // retailer's pacing holds it to 1.25 s a page.
    static int stand = 0;
    preislauf_ueber(lauf, 1, 12, false, ++stand, true);
}

}  // namespace bench

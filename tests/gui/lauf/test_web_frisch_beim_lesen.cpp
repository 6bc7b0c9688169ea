// A price run reads each page as it settles, from the server, in every run: a shop app that
// shows the price it kept (localStorage, IndexedDB) and then fetches the current one, held by
// the shop until the run has read the page while the request was open; two pages of one shop
// whose price comes from one script (max-age, Last-Modified only), the price changed between
// them; and a shop whose service worker updates and claims the page after the load past it.
// The state comes from an earlier start (the shop window's visit), each run from a new process,
// the prices raised before every run.

#include "basis/json.h"
#include "basis/uhr.h"
#include "bib/kindprozess.h"
#include "bib/preisdatei.h"
#include "bib/preislauf.h"
#include "bib/pumpen.h"
#include "bib/webtest.h"
#include "browser/profile.h"
#include "browser/seite.h"
#include "kontoschutz/kontoschutz.h"
#include "lauf/abfragelauf.h"
#include "vokabular/laufzustaende.h"

#include <QTemporaryDir>

#include <map>
#include <memory>
#include <mutex>

namespace {

using basis::Json;

QString s(const char* text) { return QString::fromUtf8(text); }

const QString HALTE = s("www.halte-shop.test");
const QString TEIL = s("www.teil-shop.test");
const QString DIENST = s("www.dienst-shop.test");

std::mutex sperre;
int stand = 1;                        // the shop's prices: stand,19 €
std::shared_ptr<testbib::Tor> tor;    // holds the current price of the kept-price pages; null: none
std::map<QString, int> dokumente;     // document requests by path
std::map<QString, int> gezeigt;       // by page: its document requests when it last showed a price
int dienstversion = 0;                // the worker script's version, new at every request

QString preis_text(int version) { return s("%1,19 €").arg(version); }

// Tells the shop that the page shows a price, so that the clock can stand until then.
const char* GEZEIGT_JS = "fetch('/gezeigt?' + encodeURIComponent(location.pathname), {method: 'POST'});";

// The page shows the price it kept at once, then asks the shop for the current one, shows and
// keeps that.
QString halteseite(bool idb) {
    const QString zeigen = s("var zeigen = p => { document.querySelector('.preis').textContent = p; %1 };").arg(s(GEZEIGT_JS));
    const QString holen = s("fetch('/preis-aktuell.json').then(r => r.json()).then(j => { zeigen(j.preis); behalten(j.preis); });");
    QString skript;
    if (!idb) {
        skript = zeigen + s("var behalten = p => localStorage.setItem('preis', p);"
                            "var alt = localStorage.getItem('preis'); if (alt) zeigen(alt);") +
                 holen;
    } else {
        skript = zeigen + s("var anfrage = indexedDB.open('laden', 1);"
                            "anfrage.onupgradeneeded = () => anfrage.result.createObjectStore('p');"
                            "anfrage.onsuccess = () => { var db = anfrage.result;"
                            " var behalten = p => db.transaction('p', 'readwrite').objectStore('p').put(p, 'preis');"
                            " var g = db.transaction('p').objectStore('p').get('preis');"
                            " g.onsuccess = () => { if (g.result) zeigen(g.result); ") +
                 holen + s(" }; };");
    }
    return s("<html><body><h1>Kanne</h1><div class='preis'></div><script>%1</script></body></html>").arg(skript);
}

// A product page whose price the shop's script sets.
QString teilseite() {
    return s("<html><body><h1>Dose</h1><div class='preis'></div><script src='/preise-%1.js'></script></body></html>");
}

// The shop's pages: its worker comes anew at every load (another script address) and takes the
// page at once; the page asks for its price once a worker controls it.
const char* DIENSTSEITE =
    "<html><body><h1>Tasse</h1><div class='preis'></div><script>"
    "var holen = () => fetch('/preis-dienst.json').then(r => r.json()).then(j => {"
    " document.querySelector('.preis').textContent = j.preis;"
    " fetch('/gezeigt?' + encodeURIComponent(location.pathname), {method: 'POST'}); });"
    "if (navigator.serviceWorker.controller) holen();"
    "else navigator.serviceWorker.addEventListener('controllerchange', holen, {once: true});"
    "navigator.serviceWorker.register('/dienst.js?' + Date.now());"
    "</script></body></html>";

void gezeigt_einrichten(const QString& host) {
    testbib::testweb().handler(host, s("/gezeigt"), [](const testbib::Anfrage& a) {
        const std::lock_guard<std::mutex> halten(sperre);
        const QString seite = QUrl::fromPercentEncoding(a.abfrage.toUtf8());
        gezeigt[seite] = dokumente[seite];
        return testbib::Antwort::status_nur(204);
    });
}

void seite_einrichten(const QString& host, const QString& pfad, const QString& html, int erhoehen = 0) {
    testbib::testweb().handler(host, pfad, [pfad, html, erhoehen](const testbib::Anfrage&) {
        const std::lock_guard<std::mutex> halten(sperre);
        ++dokumente[pfad];
        // The shop changes its prices as this page is asked for.
        stand += erhoehen;
        return testbib::Antwort::html(html);
    });
}

void shops_einrichten() {
    testbib::Testweb& web = testbib::testweb();
    for (const QString& host : {HALTE, TEIL, DIENST}) gezeigt_einrichten(host);
    seite_einrichten(HALTE, s("/lokal.html"), halteseite(false));
    seite_einrichten(HALTE, s("/idb.html"), halteseite(true));
    web.handler(HALTE, s("/preis-aktuell.json"), [](const testbib::Anfrage&) {
        const std::lock_guard<std::mutex> halten(sperre);
        auto antwort = testbib::Antwort::json(s("{\"preis\": \"%1\"}").arg(preis_text(stand)).toUtf8());
        antwort.tor = tor;
        return antwort;
    });
    // Two pages of one shop each: the second page's request changes the price.
    for (const auto& [regel, cache] : {std::pair{"max", "max-age=3600"}, std::pair{"lm", ""}}) {
        const QString html = teilseite().arg(s(regel));
        seite_einrichten(TEIL, s("/a-%1.html").arg(s(regel)), html);
        seite_einrichten(TEIL, s("/b-%1.html").arg(s(regel)), html, 1);
        const QString regeltext = s(cache);
        web.handler(TEIL, s("/preise-%1.js").arg(s(regel)), [regeltext](const testbib::Anfrage& a) {
            const std::lock_guard<std::mutex> halten(sperre);
            return testbib::preisdatei(
                a, stand,
                [] {
                    auto antwort = testbib::Antwort::text(
                        s("document.querySelector('.preis').textContent = '%1'; %2").arg(preis_text(stand), s(GEZEIGT_JS)));
                    antwort.kopf.setzen(s("Content-Type"), s("application/javascript"));
                    return antwort;
                },
                s("http://") + TEIL, regeltext);
        });
    }
    seite_einrichten(DIENST, s("/tasse.html"), s(DIENSTSEITE));
    web.handler(DIENST, s("/dienst.js"), [](const testbib::Anfrage&) {
        const std::lock_guard<std::mutex> halten(sperre);
        testbib::Antwort antwort = testbib::preisdienst_skript();
        antwort.koerper += s("\n// %1\n").arg(++dienstversion).toUtf8();
        return antwort;
    });
    web.handler(DIENST, s("/preis-dienst.json"), [](const testbib::Anfrage&) {
        const std::lock_guard<std::mutex> halten(sperre);
        return testbib::Antwort::json(s("{\"preis\": \"%1\"}").arg(preis_text(stand)).toUtf8());
    });
}

bool unterwegs() {
    const std::lock_guard<std::mutex> halten(sperre);
    for (const auto& [seite, zahl] : dokumente)
        if (gezeigt[seite] < zahl) return true;
    return false;
}

// One run over `adressen` (article ids 1, 2, ...): per id "status text = amount". With `offen_ab`
// the shop holds the kept-price pages' current price until the run has read such a page while
// that request was open (it opens then) or, with false, for good.
std::map<qint64, QString> lauf_ueber(const QStringList& adressen, std::optional<bool> tor_oeffnen = std::nullopt) {
    Json posten = Json::array();
    qint64 id = 0;
    for (const QString& a : adressen) posten.push_back(testbib::preisposten(++id, a));
    basis::TestUhr uhr;
    lauf::Abfragelauf run(posten, 0, 45, 0, 6000);
    std::map<qint64, QString> preise;
    bool fertig = false;
    QObject::connect(&run, &lauf::Abfragelauf::ergebnis, [&](qint64 artikel, const Json& e) {
        for (const Json& r : e)
            if (r.is_object() && r.value("feld_id", Json()) == Json(artikel * 10 + 1)) {
                const Json zahl = r.value("zahl", Json());
                preise[artikel] = QString::fromStdString(r.value("status", std::string())) + u' ' +
                                  QString::fromStdString(r.value("wert", std::string())) + s(" = ") +
                                  (zahl.is_number() ? QString::number(zahl.get<double>(), 'f', 2) : s("-"));
            }
    });
    QObject::connect(&run, &lauf::Abfragelauf::fertig, [&] { fertig = true; });
    testbib::Pumpart art;
    art.schritt = 1000;
    art.zeit_ms = 90000;
    // The clock stands while a page is on its way to a price the shop sends, or the shop holds it
    // for the test.
    art.steht = [&] { return (tor && tor_oeffnen.value_or(false) && !tor->offen() && tor->wartende() > 0) || unterwegs(); };
    run.starten();
    if (tor && tor_oeffnen) {
        if (*tor_oeffnen) {
            if (!testbib::pumpen(uhr, [&] { return fertig || run.ungesetzt_gelesen() > 0; }, art)) return {};
            tor->oeffnen();
        } else {
            art.steht = [] { return false; };
        }
    }
    if (!testbib::pumpen(uhr, [&] { return fertig; }, art)) return {};
    return preise;
}

QString text_von(const std::map<qint64, QString>& preise) {
    QStringList zeilen;
    for (const auto& [id, p] : preise) zeilen << s("%1: %2").arg(id).arg(p);
    return zeilen.join(s(" | "));
}

const QString NICHT_FRISCH = vokabular::laufzustand::NICHT_FRISCH.toString() + s("  = -");

QString ok(int version) { return s("ok %1 = %2.19").arg(preis_text(version)).arg(version); }

// The runs of one start at price version `version`: "" when each reading was the shop's
// current price or, for the worker's page after its load past the worker, not read fresh.
QString laeufe(int version) {
    QStringList fehler;
    {
        const std::lock_guard<std::mutex> halten(sperre);
        stand = version;
    }
    for (const char* seite : {"/lokal.html", "/idb.html"}) {
        tor = std::make_shared<testbib::Tor>();
        const auto preise = lauf_ueber({s("http://") + HALTE + s(seite)}, true);
        tor->oeffnen();
        if (preise != std::map<qint64, QString>{{1, ok(version)}})
            fehler << s("%1: %2 statt %3").arg(s(seite), text_von(preise), ok(version));
        tor.reset();
    }
    {
        const std::lock_guard<std::mutex> halten(sperre);
        stand = version;
    }
    const QString t = s("http://") + TEIL;
    // The b pages raise the price as they are asked for: a at version, b one more, a again and
    // b one more again.
    const auto geteilt = lauf_ueber({t + s("/a-max.html"), t + s("/b-max.html"), t + s("/a-lm.html"), t + s("/b-lm.html")});
    const std::map<qint64, QString> erwartet{{1, ok(version)}, {2, ok(version + 1)}, {3, ok(version + 1)}, {4, ok(version + 2)}};
    if (geteilt != erwartet) fehler << s("geteiltes Skript: %1 statt %2").arg(text_von(geteilt), text_von(erwartet));
    {
        const std::lock_guard<std::mutex> halten(sperre);
        stand = version;
    }
    const auto dienst = lauf_ueber({s("https://") + DIENST + s("/tasse.html")});
    if (dienst.size() != 1 || (dienst.begin()->second != ok(version) && dienst.begin()->second != NICHT_FRISCH))
        fehler << s("Dienst: %1").arg(text_von(dienst));
    return fehler.join(u'\n');
}

QString fehlzeilen(const QString& text) {
    QStringList zeilen;
    for (const QString& zeile : text.split(u'\n'))
        if (zeile.startsWith(u"FAIL!") || zeile.contains(u"Loc:")) zeilen << zeile;
    return zeilen.isEmpty() ? text.right(1500) : zeilen.join(u'\n');
}

}  // namespace

class TestWebFrischBeimLesen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        shops_einrichten();
        kontoschutz::instanz().vergessen();
        kontoschutz::instanz().zufall_setzen([](qint64) { return qint64(0); });
    }
    void cleanupTestCase() {
        if (tor) tor->oeffnen();
        kontoschutz::instanz().zufall_setzen({});
        browser::profile_abbauen();
    }

    // The shop window's visit in an earlier start keeps the prices and installs the worker; then
    // three starts, the shop's prices raised before each.
    void jeder_lauf_liest_frisch() {
        QTemporaryDir daten;
        for (const char* schritt : {"besuchen", "lauf_2", "lauf_3", "lauf_4"}) {
            const auto [code, text] = testbib::kindprozess(s("kind"), s(schritt), daten.path(), 240000);
            QVERIFY2(code == 0, qPrintable(s("%1: %2").arg(s(schritt), fehlzeilen(text))));
        }
    }

    // A shop that never sends the current price while the page shows its kept one: past the read
    // budget the page was never read settled, and no amount is stored.
    void nie_gesetzt_ist_nicht_frisch() {
        {
            std::unique_ptr<browser::BrowserSeite> seite(browser::bedienseite());
            QVERIFY(testbib::laden(*seite, QUrl(s("http://") + HALTE + s("/lokal.html"))));
            QVERIFY(testbib::warten_auf(*seite, s("document.querySelector('.preis').textContent != ''"), 20000));
        }
        tor = std::make_shared<testbib::Tor>();
        const auto preise = lauf_ueber({s("http://") + HALTE + s("/lokal.html")}, false);
        tor->oeffnen();
        tor.reset();
        QCOMPARE(preise, (std::map<qint64, QString>{{1, NICHT_FRISCH}}));
    }

    void kind() {
        const QString art = qEnvironmentVariable("KELVARO_KIND_SCHRITT");
        if (art.isEmpty()) QSKIP("Läuft nur als Kindprozess.");
        qputenv("APPDATA", qgetenv("KELVARO_KIND_DATEN"));
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", testbib::webtest_flaggen(testbib::testweb().port()));
        if (art == u"besuchen") {
            std::unique_ptr<browser::BrowserSeite> seite(browser::bedienseite());
            for (const char* pfad : {"/lokal.html", "/idb.html"}) {
                QVERIFY(testbib::laden(*seite, QUrl(s("http://") + HALTE + s(pfad))));
                QVERIFY(testbib::warten_auf(*seite, s("document.querySelector('.preis').textContent == '1,19 €'"), 20000));
            }
            QVERIFY(testbib::laden(*seite, QUrl(s("https://") + DIENST + s("/tasse.html"))));
            QVERIFY(testbib::warten_auf(*seite, s("document.querySelector('.preis').textContent == '1,19 €'"), 20000));
        } else if (art.startsWith(u"lauf_")) {
            const QString fehler = laeufe(art.mid(5).toInt());
            QVERIFY2(fehler.isEmpty(), qPrintable(fehler));
        } else {
            QFAIL(qPrintable(art));
        }
        browser::daten_sichern(300);
        browser::profile_abbauen();
    }
};

KELVARO_WEBTEST_MAIN(TestWebFrischBeimLesen)
#include "test_web_frisch_beim_lesen.moc"

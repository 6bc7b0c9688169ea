// A price a product page reads is read fresh from its server in every run, from whatever host
// and whenever the page reads it: another host's interface by fetch() during the load, another
// host's script, a worker's read, a read 1 s or 5 s after the load and by a timer, a read of
// the page's own host that the shop redirects to its interface host, and the reads a shop
// app's service worker would answer from its own store (over https), for its own interface and
// another host's. Every host serves its price with max-age=3600, with Last-Modified only or as
// immutable. The login an earlier start wrote goes with every request, in two runs of one
// process and in a run after a quit and a start, no request carries a header a CORS check sees
// (the interface hosts refuse preflights), and the shop sees one document request a page, two
// for a page its service worker controls (the second past the worker), and no icon request.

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

#include <QRegularExpression>
#include <QTemporaryDir>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace {

using basis::Json;

QString s(const char* text) { return QString::fromUtf8(text); }

const QString SHOP = s("www.fremd-shop.test");
const QString API = s("api.fremd-shop.test");
const QString CDN = s("cdn.fremd-shop.test");

// How the page comes to its price.
enum class Art { json, skript, worker, nach_1s, nach_5s, takt, umleitung, dienst_eigen, dienst_fremd };

struct Quelle {
    QString seite;    // path of the product page on the shop's host
    QString host;     // host of the price file
    QString pfad;     // its path there
    QString cache;    // its cache rule; "" sends no Cache-Control at all, as a plain file server
    Art art;
    bool tls() const { return art == Art::dienst_eigen || art == Art::dienst_fremd; }
    QString adresse() const { return (tls() ? s("https://") : s("http://")) + SHOP + seite; }
};

const std::pair<const char*, const char*> REGELN[] = {
    {"lm", ""}, {"max", "max-age=3600"}, {"immer", "max-age=31536000, immutable"}};

const std::pair<const char*, Art> ARTEN[] = {
    {"json", Art::json},       {"skript", Art::skript},       {"worker", Art::worker},
    {"nach-1s", Art::nach_1s}, {"nach-5s", Art::nach_5s},     {"takt", Art::takt},
    {"umleitung", Art::umleitung}, {"dienst-eigen", Art::dienst_eigen}, {"dienst-fremd", Art::dienst_fremd}};

// Every kind of page with every cache rule.
std::vector<Quelle> quellen() {
    std::vector<Quelle> liste;
    for (const auto& [name, art] : ARTEN)
        for (const auto& [regel, cache] : REGELN) {
            Quelle q;
            q.art = art;
            q.cache = s(cache);
            q.seite = s("/%1-%2.html").arg(s(name), s(regel));
            q.host = art == Art::skript ? CDN : art == Art::dienst_eigen ? SHOP : API;
            q.pfad = s("/preis-%1-%2.%3").arg(s(name), s(regel), art == Art::skript ? s("js") : s("json"));
            liste.push_back(q);
        }
    return liste;
}

std::mutex sperre;
int stand = 1;                         // the prices' version: the price is stand,19 €
QStringList ohne_anmeldung;            // requests that came without the login
QStringList vorabfragen;               // preflights (OPTIONS) at any host
std::map<QString, int> geliefert;      // price files sent with content, by path
std::map<QString, int> dokumente;      // product page requests, by path
std::map<QString, int> gezeigt;        // by page: its document requests when it last showed a price

std::atomic<int> reserviert{0};        // page starts the retailer's pacing gave a slot

QString preis_text() { return s("%1,19 €").arg(stand); }

void anmeldung_pruefen(const testbib::Anfrage& a) {
    if (!a.kopf.wert(s("Cookie")).contains(s("login=K1")))
        ohne_anmeldung << a.host + a.pfad + s(": ") + a.kopf.wert(s("Cookie"));
}

// The page's script that reads the price file at `ort` and shows it; once shown, the page tells
// the shop ("/gezeigt"), so that the test's clock can stand until then.
QString lesen_js(const QString& ort) {
    return s("fetch('%1', {credentials: 'include'}).then(r => r.json()).then(j => {"
             " document.querySelector('.preis').textContent = j.preis;"
             " fetch('/gezeigt?' + encodeURIComponent(location.pathname), {method: 'POST'}); });")
        .arg(ort);
}

QString seite_fuer(const Quelle& q) {
    const QString ort = (q.tls() ? s("https://") : s("http://")) + q.host + q.pfad;
    QString laden;
    switch (q.art) {
    case Art::json:
    case Art::dienst_eigen:
    case Art::dienst_fremd:
        laden = s("<script>%1</script>").arg(lesen_js(ort));
        break;
    case Art::skript:
        laden = s("<script src='%1'></script>").arg(ort);
        break;
    case Art::worker:
        laden = s("<script>new Worker('/preis-worker.js?%1').onmessage = e => {"
                  " document.querySelector('.preis').textContent = e.data;"
                  " fetch('/gezeigt?' + encodeURIComponent(location.pathname), {method: 'POST'}); };</script>")
                    .arg(ort);
        break;
    case Art::nach_1s:
        laden = s("<script>addEventListener('load', () => setTimeout(() => { %1 }, 1000));</script>").arg(lesen_js(ort));
        break;
    case Art::nach_5s:
        laden = s("<script>addEventListener('load', () => setTimeout(() => { %1 }, 5000));</script>").arg(lesen_js(ort));
        break;
    case Art::takt:
        laden = s("<script>setInterval(() => { %1 }, 3000);</script>").arg(lesen_js(ort));
        break;
    case Art::umleitung:
        // The page asks its own host; the shop sends the read on to its interface host.
        laden = s("<script>%1</script>").arg(lesen_js(s("/umleitung") + q.pfad));
        break;
    }
    if (q.tls()) laden = s("<script>navigator.serviceWorker.register('/dienst.js');</script>") + laden;
    return s("<html><head><title>Kanne</title></head><body><h1>Kanne</h1><div class='preis'></div>") + laden +
           s("</body></html>");
}

// A shop app's service worker: it takes the pages it may at once, and answers every price read
// from its own store, asking the server only for what it does not hold yet.
const char* DIENST_JS =
    "self.addEventListener('install', () => self.skipWaiting());"
    "self.addEventListener('activate', e => e.waitUntil(self.clients.claim()));"
    "self.addEventListener('fetch', e => {"
    "  if (!e.request.url.includes('/preis-')) return;"
    "  e.respondWith(caches.open('preise').then(c => c.match(e.request).then(r => r || fetch(e.request).then(a => {"
    "    c.put(e.request, a.clone()); return a; }))));"
    "});";

void shop_einrichten() {
    testbib::Testweb& web = testbib::testweb();
    web.handler(SHOP, s("/anmelden"), [](const testbib::Anfrage&) {
        auto antwort = testbib::Antwort::html(s("<p>Willkommen</p>"));
        // For the shop's hosts alike, as a shop's login for its interface.
        antwort.cookies << s("login=K1; Domain=fremd-shop.test; Path=/; Max-Age=86400");
        return antwort;
    });
    web.handler(SHOP, s("/preis-worker.js"), [](const testbib::Anfrage& a) {
        auto antwort = testbib::Antwort::text(
            s("fetch(decodeURIComponent(location.search.slice(1)), {credentials: 'include'}).then(r => r.json())"
              ".then(j => postMessage(j.preis));"));
        antwort.kopf.setzen(s("Content-Type"), s("application/javascript"));
        (void)a;
        return antwort;
    });
    web.handler(SHOP, s("/dienst.js"), [](const testbib::Anfrage&) {
        auto antwort = testbib::Antwort::text(s(DIENST_JS));
        antwort.kopf.setzen(s("Content-Type"), s("application/javascript"));
        return antwort;
    });
    web.handler(SHOP, s("/gezeigt"), [](const testbib::Anfrage& a) {
        const std::lock_guard<std::mutex> halten(sperre);
        const QString seite = QUrl::fromPercentEncoding(a.abfrage.toUtf8());
        gezeigt[seite] = dokumente[seite];
        return testbib::Antwort::status_nur(204);
    });
    for (const Quelle& q : quellen()) {
        const QString html = seite_fuer(q);
        const QString seite = q.seite;
        web.handler(SHOP, seite, [html, seite](const testbib::Anfrage& a) {
            const std::lock_guard<std::mutex> halten(sperre);
            anmeldung_pruefen(a);
            ++dokumente[seite];
            return testbib::Antwort::html(html);
        });
        const bool skript = q.art == Art::skript;
        const QString ursprung = (q.tls() ? s("https://") : s("http://")) + SHOP;
        const QString cache = q.cache, pfad = q.pfad;
        web.handler(q.host, pfad, [skript, cache, pfad, ursprung](const testbib::Anfrage& a) {
            const std::lock_guard<std::mutex> halten(sperre);
            if (a.methode == u"OPTIONS") {
                vorabfragen << a.host + a.pfad;
                return testbib::Antwort::status_nur(405);
            }
            anmeldung_pruefen(a);
            return testbib::preisdatei(
                a, stand,
                [&] {
                    ++geliefert[pfad];
                    if (!skript) return testbib::Antwort::json(s("{\"preis\": \"%1\"}").arg(preis_text()).toUtf8());
                    testbib::Antwort antwort = testbib::Antwort::text(
                        s("document.querySelector('.preis').textContent = '%1';"
                          " fetch('/gezeigt?' + encodeURIComponent(location.pathname), {method: 'POST'});")
                            .arg(preis_text()));
                    antwort.kopf.setzen(s("Content-Type"), s("application/javascript"));
                    return antwort;
                },
                ursprung, cache);
        });
        if (q.art == Art::umleitung) {
            const QString ziel = s("http://") + q.host + q.pfad;
            web.handler(SHOP, s("/umleitung") + q.pfad, [ziel](const testbib::Anfrage& a) {
                const std::lock_guard<std::mutex> halten(sperre);
                if (a.methode == u"OPTIONS") {
                    vorabfragen << a.host + a.pfad;
                    return testbib::Antwort::status_nur(405);
                }
                anmeldung_pruefen(a);
                return testbib::Antwort::umleitung(ziel);
            });
        }
    }
}

// One run over every page at version `version`: "" when each stored the version's price,
// fetched its price file from its host, every request carried the login, no preflight was
// sent and each page was asked for once (a page its service worker controls: twice); else what
// failed.
QString ein_lauf(int version) {
    const std::vector<Quelle> liste = quellen();
    {
        const std::lock_guard<std::mutex> halten(sperre);
        stand = version;
        ohne_anmeldung.clear();
        geliefert.clear();
        dokumente.clear();
        gezeigt.clear();
        vorabfragen.clear();
    }
    reserviert = 0;
    const int symbole_vorher = testbib::testweb().anzahl(SHOP, s("/favicon.ico"));
    Json posten = Json::array();
    qint64 id = 0;
    for (const Quelle& q : liste) posten.push_back(testbib::preisposten(++id, q.adresse()));
    // The clock stands while a page is on its way to its price: from each request of its
    // document until it reports that it shows the price it got. A busy machine may take long
    // for that, and the run's read budget must not pass meanwhile.
    const auto unterwegs = [] {
        const std::lock_guard<std::mutex> halten(sperre);
        for (const auto& [seite, zahl] : dokumente)
            if (gezeigt[seite] < zahl) return true;
        return false;
    };
    const std::map<qint64, QString> preise = testbib::preislauf(posten, true, unterwegs);
    if (preise.empty()) return s("Der Lauf endete nicht.");
    const std::lock_guard<std::mutex> halten(sperre);
    QStringList fehler;
    id = 0;
    for (const Quelle& q : liste) {
        ++id;
        const QString erwartet = s("ok %1,19 € = %1.19").arg(version);
        if (preise.at(id) != erwartet) fehler << s("%1: %2 statt %3").arg(q.seite, preise.at(id), erwartet);
        if (geliefert[q.pfad] < 1) fehler << s("%1 nicht vom Server gelesen").arg(q.pfad);
        // A page its service worker controls is loaded once more past it. The first run finds
        // no worker at first: it takes the pages once one of them has installed it.
        const int dokumentzahl = q.tls() ? 2 : 1;
        const bool erster_lauf = version == 1 && q.tls() && dokumente[q.seite] == 1;
        if (dokumente[q.seite] != dokumentzahl && !erster_lauf)
            fehler << s("%1: %2 Dokumentabrufe statt %3").arg(q.seite).arg(dokumente[q.seite]).arg(dokumentzahl);
    }
    if (!ohne_anmeldung.isEmpty()) fehler << s("ohne Anmeldung: ") + ohne_anmeldung.join(s(" | "));
    if (!vorabfragen.isEmpty()) fehler << s("Vorabfragen: ") + vorabfragen.join(s(" | "));
    // Every document load, the one past a service worker too, waited its turn in the pacing.
    int geladen = 0;
    for (const auto& [seite, zahl] : dokumente) geladen += zahl;
    if (reserviert != geladen) fehler << s("%1 Seitenstarts in der Taktung für %2 Dokumentabrufe").arg(reserviert.load()).arg(geladen);
    // The run's pages ask for no icon: without a cache that would be a request more a page.
    if (const int symbole = testbib::testweb().anzahl(SHOP, s("/favicon.ico")) - symbole_vorher)
        fehler << s("%1 Symbolabrufe").arg(symbole);
    return fehler.join(u'\n');
}

QString fehlzeilen(const QString& text) {
    QStringList zeilen;
    for (const QString& zeile : text.split(u'\n'))
        if (zeile.startsWith(u"FAIL!") || zeile.contains(u"Loc:")) zeilen << zeile;
    return zeilen.isEmpty() ? text.right(1500) : zeilen.join(u'\n');
}

// Two shops' hosts on the ports of a price read: the page's own host on its own port, on its
// default port named, and on a second port, which is another origin.
const QString PORTSHOP = s("www.port-shop.test");
std::mutex port_sperre;
QStringList port_kopf;  // per read of the price: "<Host> <Cache-Control>"
int port_vorab = 0;
int port_gezeigt = 0;
int port_seiten = 0;  // requests of the page

}  // namespace

class TestWebFremderHostFrisch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        shop_einrichten();
        kontoschutz::instanz().vergessen();
        // Each slot the retailer's pacing hands out draws its spread once.
        kontoschutz::instanz().zufall_setzen([](qint64) {
            ++reserviert;
            return qint64(0);
        });
    }
    void cleanupTestCase() {
        kontoschutz::instanz().zufall_setzen({});
        browser::profile_abbauen();
    }

    // Logged in by an earlier start; two runs in one process, the prices changed between them
    // on both hosts, then a run after a quit and a start with the prices changed again.
    void jeder_lauf_liest_frisch() {
        QTemporaryDir daten;
        for (const char* schritt : {"anmelden", "zwei_laeufe", "nach_dem_neustart"}) {
            const auto [code, text] = testbib::kindprozess(s("kind"), s(schritt), daten.path(), 240000);
            QVERIFY2(code == 0, qPrintable(s("%1: %2").arg(s(schritt), fehlzeilen(text))));
        }
    }

    // A read from the page's own host, from that host on its default port named, and from that
    // host on a second port (another origin) keeps the headers the page gave it: nothing of ours
    // that a CORS check would see, so the host that refuses preflights is read all the same.
    void nichts_eigenes_im_kopf_data() {
        QTest::addColumn<QString>("preisort");
        QTest::newRow("derselbe port") << s("http://www.port-shop.test/preis.json");
        QTest::newRow("standardport genannt") << s("http://www.port-shop.test:80/preis.json");
        QTest::newRow("zweiter port") << s("http://www.port-shop.test:8081/preis.json");
    }
    void nichts_eigenes_im_kopf() {
        QFETCH(QString, preisort);
        testbib::Testweb& web = testbib::testweb();
        web.handler(PORTSHOP, s("/preis.json"), [](const testbib::Anfrage& a) {
            const std::lock_guard<std::mutex> halten(port_sperre);
            if (a.methode == u"OPTIONS") {
                ++port_vorab;
                return testbib::Antwort::status_nur(405);
            }
            port_kopf << a.kopf.wert(s("Host")) + u' ' + a.kopf.wert(s("Cache-Control")) + u' ' + a.kopf.wert(s("Pragma"));
            auto antwort = testbib::Antwort::json(R"({"preis": "4,19 €"})");
            antwort.kopf.setzen(s("Access-Control-Allow-Origin"), s("*"));
            return antwort;
        });
        const QString html = s("<html><body><h1>Dose</h1><div class='preis'></div><script>fetch('%1').then(r => r.json())"
                               ".then(j => { document.querySelector('.preis').textContent = j.preis; fetch('/gezeigt', {method: 'POST'}); });"
                               "</script></body></html>")
                                 .arg(preisort);
        web.handler(PORTSHOP, s("/dose.html"), [html](const testbib::Anfrage&) {
            const std::lock_guard<std::mutex> halten(port_sperre);
            ++port_seiten;
            return testbib::Antwort::html(html);
        });
        web.handler(PORTSHOP, s("/gezeigt"), [](const testbib::Anfrage&) {
            const std::lock_guard<std::mutex> halten(port_sperre);
            ++port_gezeigt;
            return testbib::Antwort::status_nur(204);
        });
        {
            const std::lock_guard<std::mutex> halten(port_sperre);
            port_kopf.clear();
            port_vorab = port_gezeigt = port_seiten = 0;
        }
        // The clock stands from the page's request until it shows its price.
        const auto unterwegs = [] {
            const std::lock_guard<std::mutex> halten(port_sperre);
            return port_gezeigt < port_seiten;
        };
        const std::map<qint64, QString> preise =
            testbib::preislauf(Json::array({testbib::preisposten(9, s("http://www.port-shop.test/dose.html"))}), false, unterwegs);
        QCOMPARE(preise, (std::map<qint64, QString>{{9, s("ok 4,19 €")}}));
        const std::lock_guard<std::mutex> halten(port_sperre);
        QCOMPARE(port_vorab, 0);
        QCOMPARE(port_seiten, 1);
        QCOMPARE(port_kopf.size(), 1);
        QVERIFY2(port_kopf.front().trimmed() == port_kopf.front().section(u' ', 0, 0), qPrintable(port_kopf.front()));
    }

    // A page whose every document that its service worker does not control goes on to a new
    // one, which the worker controls: even loaded past the worker, the page shows a document
    // whose reads the worker may answer from its store. Its price is no ordinary reading.
    void dienst_bleibt_kein_preis() {
        testbib::Testweb& web = testbib::testweb();
        web.handler(SHOP, s("/dienst-wandert.html"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(
                s("<html><body><h1>Kanne</h1><div class='preis'></div><script>"
                  "navigator.serviceWorker.register('/dienst.js');"
                  "fetch('https://api.fremd-shop.test/preis-dienst-fremd-max.json', {credentials: 'include'})"
                  ".then(r => r.json()).then(j => { document.querySelector('.preis').textContent = j.preis; });"
                  "addEventListener('load', () => { if (!navigator.serviceWorker.controller)"
                  " setTimeout(() => location.replace(location.pathname + '?' + Date.now()), 0); });"
                  "</script></body></html>"));
        });
        {
            const std::lock_guard<std::mutex> halten(sperre);
            stand = 5;
        }
        const std::map<qint64, QString> preise =
            testbib::preislauf(Json::array({testbib::preisposten(11, s("https://www.fremd-shop.test/dienst-wandert.html"))}), true);
        // The page's own next document may also cut the load past the worker short, which ends
        // the posting as not reachable: either way no amount.
        QCOMPARE(preise.size(), size_t(1));
        QVERIFY2(preise.at(11) == s("Preis nicht frisch vom Server gelesen  = -") ||
                     preise.at(11) == s("Seite nicht erreichbar  = -"),
                 qPrintable(preise.at(11)));
    }

    // The load past a shop's service worker waits for the retailer's next slot like any page
    // start: while the clock stands the shop sees the page once, and again only once the clock
    // reaches that slot.
    void dienst_laden_im_takt() {
        const QString seite = s("/dienst-eigen-max.html");
        const QString adresse = s("https://www.fremd-shop.test") + seite;
        {
            // The worker controls the page, as after a visit of the shop.
            std::unique_ptr<QWebEnginePage> vorab(browser::neue_seite(nullptr));
            QVERIFY(testbib::laden(*vorab, QUrl(adresse)));
            QVERIFY(testbib::warten_auf(*vorab, s("!!navigator.serviceWorker.controller"), 20000));
        }
        {
            const std::lock_guard<std::mutex> halten(sperre);
            stand = 9;
            dokumente.clear();
            gezeigt.clear();
        }
        const auto dokumentzahl = [&] {
            const std::lock_guard<std::mutex> halten(sperre);
            return dokumente[seite];
        };
        kontoschutz::instanz().vergessen();
        basis::TestUhr uhr;
        lauf::Abfragelauf abfrage(Json::array({testbib::preisposten(21, adresse)}), 0, 45, 0, 6000);
        QString preis;
        bool fertig = false;
        QObject::connect(&abfrage, &lauf::Abfragelauf::ergebnis, [&](qint64, const Json& e) {
            for (const Json& r : e)
                if (r.is_object() && r.value("feld_id", Json()) == Json(211))
                    preis = QString::fromStdString(r.value("status", std::string())) + u' ' +
                            QString::fromStdString(r.value("wert", std::string()));
        });
        QObject::connect(&abfrage, &lauf::Abfragelauf::fertig, [&] { fertig = true; });
        abfrage.starten();
        // The first load goes out at once; the one past the worker gets the slot 1250 ms on.
        QVERIFY(testbib::warten_bis([&] { return uhr.registrierte().contains(1250) || dokumentzahl() > 1; }, 30000));
        QCOMPARE(dokumentzahl(), 1);
        uhr.vorspulen(1249);
        QCOMPARE(dokumentzahl(), 1);
        uhr.vorspulen(1);
        QVERIFY(testbib::warten_bis([&] { return dokumentzahl() == 2; }, 20000));
        testbib::Pumpart art;
        art.schritt = 1000;
        art.zeit_ms = 60000;
        art.steht = [&] {
            const std::lock_guard<std::mutex> halten(sperre);
            return gezeigt[seite] < dokumente[seite];
        };
        QVERIFY(testbib::pumpen(uhr, [&] { return fertig; }, art));
        QCOMPARE(preis, s("ok 9,19 €"));
        QCOMPARE(dokumentzahl(), 2);
    }

    // The steps of the test above, each in a process of its own on the data folder given.
    void kind() {
        const QString art = qEnvironmentVariable("KELVARO_KIND_SCHRITT");
        if (art.isEmpty()) QSKIP("Läuft nur als Kindprozess.");
        qputenv("APPDATA", qgetenv("KELVARO_KIND_DATEN"));
        // The child's own test web: the flags it inherited name the parent's.
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", testbib::webtest_flaggen(testbib::testweb().port()));
        if (art == u"anmelden") {
            std::unique_ptr<browser::BrowserSeite> seite(browser::bedienseite());
            QVERIFY(testbib::laden(*seite, QUrl(s("http://www.fremd-shop.test/anmelden"))));
        } else if (art == u"zwei_laeufe") {
            for (int version : {1, 2}) {
                const QString fehler = ein_lauf(version);
                QVERIFY2(fehler.isEmpty(), qPrintable(s("Lauf %1: %2").arg(version).arg(fehler)));
            }
        } else if (art == u"nach_dem_neustart") {
            const QString fehler = ein_lauf(3);
            QVERIFY2(fehler.isEmpty(), qPrintable(fehler));
        } else {
            QFAIL(qPrintable(art));
        }
        browser::daten_sichern(300);
        browser::profile_abbauen();
    }
};

KELVARO_WEBTEST_MAIN(TestWebFremderHostFrisch)
#include "test_web_fremder_host_frisch.moc"

// A price a product page reads from another host (its shop's price interface, its price script
// on a host of its own) is read fresh from that host in every run, whatever cache rule the host
// gives it: the browser's disk cache would keep a file served with Last-Modified only for days,
// one with max-age=3600 for an hour. The login an earlier start wrote goes with every request,
// in two runs of one process and in a run after a quit and a start, and no read gets a header a
// CORS check sees: the hosts answer no preflight. A page that never shows a document read past
// the cache gives no ordinary price.

#include "basis/json.h"
#include "bib/kindprozess.h"
#include "bib/preisdatei.h"
#include "bib/preislauf.h"
#include "bib/webtest.h"
#include "browser/frische.h"
#include "browser/profile.h"
#include "browser/seite.h"
#include "kontoschutz/kontoschutz.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <mutex>

namespace {

using basis::Json;

QString s(const char* text) { return QString::fromUtf8(text); }

const QString SHOP = s("www.fremd-shop.test");
const QString API = s("api.fremd-shop.test");
const QString CDN = s("cdn.fremd-shop.test");

// The four product pages, each with its price file: (page, host of the file, path, cache rule).
struct Quelle {
    const char* seite;
    QString host;
    const char* pfad;
    const char* cache;  // "" sends no Cache-Control at all, as a plain file server
};
const Quelle QUELLEN[] = {
    {"/json-lm.html", API, "/preis-lm.json", ""},
    {"/json-max.html", API, "/preis-max.json", "max-age=3600"},
    {"/skript-lm.html", CDN, "/preis-lm.js", ""},
    {"/skript-max.html", CDN, "/preis-max.js", "max-age=3600"},
    // A worker of the page's own host fetches it: the reload past the cache does not reach a
    // worker's reads, so this page's price is no ordinary reading.
    {"/worker-max.html", API, "/preis-worker.json", "max-age=3600"},
};

std::mutex sperre;
int stand = 1;               // the prices' version: the price is stand,19 €
QStringList ohne_anmeldung;  // requests that came without the login
int vorabfragen = 0;         // preflights (OPTIONS) at the other hosts
std::map<QString, int> geliefert;  // price files sent with content, by path
std::map<QString, int> seitenabrufe;  // product pages asked for, by path
int seiten = 0;       // requests of the pages without a worker
int beantwortet = 0;  // reads of the price files of the pages without a worker, any answer
int gezeigt = 0;      // those pages' reports that they show the price they got

QString preis_text() { return s("%1,19 €").arg(stand); }

void anmeldung_pruefen(const testbib::Anfrage& a) {
    if (!a.kopf.wert(s("Cookie")).contains(s("login=K1")))
        ohne_anmeldung << a.host + a.pfad + s(": ") + a.kopf.wert(s("Cookie"));
}

void shop_einrichten() {
    testbib::Testweb& web = testbib::testweb();
    web.handler(SHOP, s("/anmelden"), [](const testbib::Anfrage&) {
        auto antwort = testbib::Antwort::html(s("<p>Willkommen</p>"));
        // For the shop's hosts alike, as a shop's login for its interface.
        antwort.cookies << s("login=K1; Domain=fremd-shop.test; Path=/; Max-Age=86400");
        return antwort;
    });
    for (const Quelle& q : QUELLEN) {
        const QString ort = s("http://") + q.host + s(q.pfad);
        const QString zeigen = s("document.querySelector('.preis').textContent");
        // Once the page shows its price it tells the shop ("/gezeigt"), so that the test's clock
        // can stand until then.
        QString laden = q.host == API ? s("<script>fetch('%1', {credentials: 'include'}).then(r => r.json())"
                                          ".then(j => { %2 = j.preis; fetch('/gezeigt', {method: 'POST'}); });</script>")
                                            .arg(ort, zeigen)
                                      : s("<script src='%1'></script>").arg(ort);
        if (QByteArray(q.seite).startsWith("/worker")) {
            laden = s("<script>new Worker('/preis-worker.js').onmessage = e => { %1 = e.data; };</script>").arg(zeigen);
            const QString worker =
                s("fetch('%1', {credentials: 'include'}).then(r => r.json()).then(j => postMessage(j.preis));").arg(ort);
            web.handler(SHOP, s("/preis-worker.js"), [worker](const testbib::Anfrage&) {
                auto antwort = testbib::Antwort::text(worker);
                antwort.kopf.setzen(s("Content-Type"), s("application/javascript"));
                return antwort;
            });
        }
        const QString html = s("<html><head><title>Kanne</title></head><body><h1>Kanne</h1><div class='preis'></div>") +
                             laden + s("</body></html>");
        const QString seite = s(q.seite);
        web.handler(SHOP, seite, [html, seite](const testbib::Anfrage& a) {
            const std::lock_guard<std::mutex> halten(sperre);
            anmeldung_pruefen(a);
            ++seitenabrufe[seite];
            if (!seite.startsWith(u"/worker")) ++seiten;
            return testbib::Antwort::html(html);
        });
        const bool json = q.host == API;
        const bool von_worker = QByteArray(q.seite).startsWith("/worker");
        const QString cache = s(q.cache), pfad = s(q.pfad);
        web.handler(q.host, pfad, [json, von_worker, cache, pfad](const testbib::Anfrage& a) {
            const std::lock_guard<std::mutex> halten(sperre);
            if (a.methode == u"OPTIONS") {
                ++vorabfragen;
                return testbib::Antwort::status_nur(405);
            }
            anmeldung_pruefen(a);
            if (!von_worker) ++beantwortet;
            return testbib::preisdatei(
                a, stand,
                [&] {
                    ++geliefert[pfad];
                    if (json) return testbib::Antwort::json(s("{\"preis\": \"%1\"}").arg(preis_text()).toUtf8());
                    testbib::Antwort skript = testbib::Antwort::text(
                        s("document.querySelector('.preis').textContent = '%1'; fetch('/gezeigt', {method: 'POST'});")
                            .arg(preis_text()));
                    skript.kopf.setzen(s("Content-Type"), s("application/javascript"));
                    return skript;
                },
                s("http://www.fremd-shop.test"), cache);
        });
    }
    web.handler(SHOP, s("/gezeigt"), [](const testbib::Anfrage&) {
        const std::lock_guard<std::mutex> halten(sperre);
        ++gezeigt;
        return testbib::Antwort::status_nur(204);
    });
}

// One run over the four pages at version `version`: "" when each stored the version's price,
// fetched its price file from its host, and every request carried the login; else what failed.
QString lauf(int version) {
    {
        const std::lock_guard<std::mutex> halten(sperre);
        stand = version;
        ohne_anmeldung.clear();
        geliefert.clear();
        seitenabrufe.clear();
        seiten = beantwortet = gezeigt = 0;
        vorabfragen = 0;
    }
    Json posten = Json::array();
    qint64 id = 0;
    for (const Quelle& q : QUELLEN) posten.push_back(testbib::preisposten(++id, s("http://www.fremd-shop.test") + s(q.seite)));
    // The clock stands while a page is on its way to its price: from its request until its price
    // file has been asked for or the run held that read back (to load the page once more past the
    // cache), and from that answer until the page shows the price. A busy machine may take long
    // for that, and the run's read budget must not pass meanwhile. The page with the worker comes
    // last and is not counted: the reads its worker makes are held back as well.
    const int gesperrt_vorher = browser::Frischwache::zurueckgehalten_insgesamt();
    const auto unterwegs = [gesperrt_vorher] {
        const int gesperrt = browser::Frischwache::zurueckgehalten_insgesamt() - gesperrt_vorher;
        const std::lock_guard<std::mutex> halten(sperre);
        return gezeigt < beantwortet || beantwortet + gesperrt < seiten;
    };
    const std::map<qint64, QString> preise = testbib::preislauf(posten, true, unterwegs);
    if (preise.empty()) return s("Der Lauf endete nicht.");
    const std::lock_guard<std::mutex> halten(sperre);
    id = 0;
    for (const Quelle& q : QUELLEN) {
        ++id;
        const bool worker = QByteArray(q.seite).startsWith("/worker");
        const QString erwartet = worker ? s("Preis nicht frisch vom Server gelesen  = -") : s("ok %1,19 € = %1.19").arg(version);
        if (preise.at(id) != erwartet) return s("%1: %2 statt %3").arg(s(q.seite), preise.at(id), erwartet);
        if (!worker && geliefert[s(q.pfad)] < 1) return s("%1 nicht vom Server gelesen").arg(s(q.pfad));
    }
    if (!ohne_anmeldung.isEmpty()) return s("ohne Anmeldung: ") + ohne_anmeldung.join(s(" | "));
    if (vorabfragen) return s("%1 Vorabfragen").arg(vorabfragen);
    return QString();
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
        kontoschutz::instanz().zufall_setzen([](qint64) { return qint64(0); });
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

    // A read from the page's own host is confirmed with the shop (max-age=0); one from that
    // host on a second port is a read from another origin and keeps the headers the page gave
    // it, so it needs no preflight that the host would refuse, and it is read all the same.
    void port_gehoert_zum_ursprung_data() {
        QTest::addColumn<QString>("preisort");
        QTest::addColumn<bool>("bestaetigt");
        QTest::newRow("derselbe port") << s("http://www.port-shop.test/preis.json") << true;
        QTest::newRow("standardport genannt") << s("http://www.port-shop.test:80/preis.json") << true;
        QTest::newRow("zweiter port") << s("http://www.port-shop.test:8081/preis.json") << false;
    }
    void port_gehoert_zum_ursprung() {
        QFETCH(QString, preisort);
        QFETCH(bool, bestaetigt);
        testbib::Testweb& web = testbib::testweb();
        web.handler(PORTSHOP, s("/preis.json"), [](const testbib::Anfrage& a) {
            const std::lock_guard<std::mutex> halten(port_sperre);
            if (a.methode == u"OPTIONS") {
                ++port_vorab;
                return testbib::Antwort::status_nur(405);
            }
            port_kopf << a.kopf.wert(s("Host")) + u' ' + a.kopf.wert(s("Cache-Control"));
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
        // The clock stands from the page's request until it shows its price (a read from the
        // second port is held back once, for the load past the cache).
        const int gesperrt_vorher = browser::Frischwache::zurueckgehalten_insgesamt();
        const auto unterwegs = [gesperrt_vorher] {
            const int gesperrt = browser::Frischwache::zurueckgehalten_insgesamt() - gesperrt_vorher;
            const std::lock_guard<std::mutex> halten(port_sperre);
            return port_gezeigt < port_kopf.size() || port_kopf.size() + gesperrt < port_seiten;
        };
        const std::map<qint64, QString> preise =
            testbib::preislauf(Json::array({testbib::preisposten(9, s("http://www.port-shop.test/dose.html"))}), false, unterwegs);
        QCOMPARE(preise, (std::map<qint64, QString>{{9, s("ok 4,19 €")}}));
        const std::lock_guard<std::mutex> halten(port_sperre);
        QCOMPARE(port_vorab, 0);
        QVERIFY(!port_kopf.isEmpty());
        for (const QString& zeile : port_kopf) QVERIFY2(zeile.contains(s("max-age=0")) == bestaetigt, qPrintable(zeile));
    }

    // A page that loads a new document of itself after every load never shows one read past
    // the cache for long: its price is no ordinary reading, whatever it shows.
    void nie_frisch_kein_preis() {
        testbib::Testweb& web = testbib::testweb();
        web.handler(SHOP, s("/wandert.html"), [](const testbib::Anfrage& a) {
            const int n = a.abfrage.toInt() + 1;
            return testbib::Antwort::html(
                s("<html><body><h1>Kanne</h1><div class='preis'></div><script>"
                  "fetch('http://api.fremd-shop.test/preis-max.json', {credentials: 'include'}).then(r => r.json())"
                  ".then(j => { document.querySelector('.preis').textContent = j.preis; });"
                  "addEventListener('load', () => setTimeout(() => location.replace('/wandert.html?%1'), 0));"
                  "</script></body></html>")
                    .arg(n));
        });
        {
            const std::lock_guard<std::mutex> halten(sperre);
            stand = 5;
        }
        const std::map<qint64, QString> preise =
            testbib::preislauf(Json::array({testbib::preisposten(11, s("http://www.fremd-shop.test/wandert.html"))}), true);
        // The page's own next document may also cut the load past the cache short, which ends
        // the posting as not reachable: either way no amount.
        QCOMPARE(preise.size(), size_t(1));
        QVERIFY2(preise.at(11) == s("Preis nicht frisch vom Server gelesen  = -") ||
                     preise.at(11) == s("Seite nicht erreichbar  = -"),
                 qPrintable(preise.at(11)));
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
                const QString fehler = lauf(version);
                QVERIFY2(fehler.isEmpty(), qPrintable(s("Lauf %1: %2").arg(version).arg(fehler)));
            }
        } else if (art == u"nach_dem_neustart") {
            const QString fehler = lauf(3);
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

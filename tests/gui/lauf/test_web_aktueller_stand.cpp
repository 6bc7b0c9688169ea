// A price run reads what the shop shows now. Files served as a plain web server serves them
// (Last-Modified, no Cache-Control) would count as fresh in a browser's disk cache for a tenth
// of their age, so a second run would read the first run's price without asking the shop: the
// page, its frames, the scripts that write the price, what the page or its worker fetches. The
// profiles keep no copy of any of them, so each comes from the shop at every load, with nothing
// of the profile renewed, whatever window is open on it.

#include "basis/uhr.h"
#include "bib/preislauf.h"
#include "bib/pumpen.h"
#include "bib/webtest.h"
#include "browser/profile.h"
#include "db/datenbank.h"
#include "kontoschutz/kontoschutz.h"
#include "lauf/abfragelauf.h"
#include "marktsuche/marktsuche_dialog.h"
#include "shopfenster/shopfenster.h"

#include <QDateTime>
#include <QLocale>

#include <map>
#include <memory>
#include <mutex>

namespace {

using basis::Json;

QString s(const char* t) { return QString::fromUtf8(t); }

const QString SHOP = s("www.frisch-shop.test");
const QString API = s("api.frisch-shop.test");

// A file of the shop as a plain web server keeps it: its text and the time it last changed.
struct Datei {
    QString inhalt;
    QString typ;
    QDateTime stand;
    QString cache;  // its own Cache-Control line; "" sends none at all
};

std::mutex sperre;
std::map<std::pair<QString, QString>, Datei> dateien;  // (host, path) -> file
std::map<std::pair<QString, QString>, int> nicht_geaendert;  // 304 answers sent

QString http_zeit(const QDateTime& zeit) {
    return QLocale::c().toString(zeit.toUTC(), s("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
}

// Answers as such a server does: Last-Modified with every answer, 304 to a request that names
// the file's time in If-Modified-Since, and reads from any origin allowed.
testbib::Antwort ausliefern(const testbib::Anfrage& anfrage) {
    const std::lock_guard<std::mutex> halten(sperre);
    const auto schluessel = std::pair(anfrage.host, anfrage.pfad);
    const auto da = dateien.find(schluessel);
    if (da == dateien.end()) return testbib::Antwort::status_nur(404);
    const Datei& d = da->second;
    const QString zeit = http_zeit(d.stand);
    testbib::Antwort antwort = testbib::Antwort::status_nur(304);
    if (anfrage.kopf.wert(s("If-Modified-Since")) == zeit) {
        ++nicht_geaendert[schluessel];
    } else {
        antwort = testbib::Antwort::text(d.inhalt);
        antwort.kopf.setzen(s("Content-Type"), d.typ);
    }
    antwort.kopf.setzen(s("Last-Modified"), zeit);
    antwort.kopf.setzen(s("Access-Control-Allow-Origin"), s("*"));
    if (d.cache.isEmpty())
        antwort.ohne_cache_zeile = true;
    else
        antwort.kopf.setzen(s("Cache-Control"), d.cache);
    return antwort;
}

// Puts a file on the shop, last changed weeks ago: the cache would count it fresh for days.
void ablegen(const QString& host, const QString& pfad, const QString& inhalt, const QString& typ,
             const QString& cache = QString()) {
    {
        const std::lock_guard<std::mutex> halten(sperre);
        // Each file put there is newer than any before it at the same place, as the profile's
        // cache may still hold an earlier one.
        static qint64 folge = 0;
        const QDateTime vor_wochen =
            QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 30 * 86400 + 100 * ++folge, Qt::UTC);
        dateien[{host, pfad}] = Datei{inhalt, typ, vor_wochen, cache};
        nicht_geaendert.erase({host, pfad});
    }
    testbib::testweb().handler(host, pfad, ausliefern);
}

// The shop changes the file a second after its last change.
void aendern(const QString& host, const QString& pfad, const QString& inhalt) {
    const std::lock_guard<std::mutex> halten(sperre);
    Datei& d = dateien.at({host, pfad});
    d.inhalt = inhalt;
    d.stand = d.stand.addSecs(1);
}

int antworten_304(const QString& host, const QString& pfad) {
    const std::lock_guard<std::mutex> halten(sperre);
    const auto da = nicht_geaendert.find({host, pfad});
    return da == nicht_geaendert.end() ? 0 : da->second;
}

QString produktseite(const QString& preis, const QString& kopf = QString()) {
    return s("<html><head><title>Teekanne</title>") + kopf +
           s("</head><body><h1>Teekanne Frisch</h1><div class='preis'>") + preis + s("</div></body></html>");
}

// A page whose price arrives later by `laden`, a script that writes the text it got into .preis
// and then tells the shop so ("/gezeigt").
QString spaete_seite(const QString& laden) {
    return s("<html><head><title>Teekanne</title></head><body><h1>Teekanne Frisch</h1><div class='preis'></div>"
             "<script>function zeigen(t) { document.querySelector('.preis').textContent = t;"
             " fetch('/gezeigt', {method: 'POST'}); }\n") +
           laden + s("</script></body></html>");
}

// The shop's pages built by spaete_seite, and the answers that bring their price, by host.
const QStringList SPAETE{s("/fetch.html"), s("/xhr.html"), s("/fremd.html"), s("/fremd-filiale.html"),
                         s("/rahmen.html"), s("/worker.html"), s("/fetch-becher.html")};
const std::vector<std::pair<QString, QString>> SPAETE_PREISE{
    {SHOP, s("/fetch-preis.json")}, {SHOP, s("/xhr-preis.json")},      {API, s("/preis.json")},
    {API, s("/filiale-preis.json")}, {SHOP, s("/rahmen-innen.html")}, {SHOP, s("/preis-worker.js")},
    {SHOP, s("/fetch-becher.json")}};

// Whether a page that shows its price late is still on its way to it. The price run's clock
// stands meanwhile: slowed by a busy machine, the page may show its price long after the run's
// read budget would have passed on a moving clock. A page is on its way from its request until
// its price's answer has been asked for, and from that answer until it reports that it shows
// the price.
bool preis_unterwegs() {
    const testbib::Testweb& web = testbib::testweb();
    int geladen = 0;
    for (const QString& pfad : SPAETE) geladen += web.anzahl(SHOP, pfad);
    int gebracht = 0;
    for (const auto& [host, pfad] : SPAETE_PREISE) gebracht += web.anzahl(host, pfad);
    return web.anzahl(SHOP, s("/gezeigt")) < gebracht || gebracht < geladen;
}

QString holen_fetch(const char* pfad) {
    return s("fetch('%1').then(r => r.json()).then(j => zeigen(j.preis));").arg(s(pfad));
}
const QString HOLEN_XHR =
    s("const x = new XMLHttpRequest(); x.open('GET', '/xhr-preis.json');"
      "x.onload = () => zeigen(JSON.parse(x.responseText).preis); x.send();");
QString holen_fremd(const char* pfad) {
    return s("fetch('http://api.frisch-shop.test%1').then(r => r.json()).then(j => zeigen(j.preis));").arg(s(pfad));
}
// The page's own script file writes the price.
const QString SKRIPTSEITE =
    s("<html><head><title>Teekanne</title></head><body><h1>Teekanne Frisch</h1><div class='preis'></div>"
      "<script src='/preisskript.js'></script></body></html>");
// A worker's script file brings the price.
const QString HOLEN_WORKER = s("new Worker('/preis-worker.js').onmessage = e => zeigen(e.data);");
const QString HOLEN_RAHMEN =
    s("const f = document.createElement('iframe');"
      "f.onload = () => zeigen(f.contentDocument.querySelector('.preis').textContent);"
      "f.src = '/rahmen-innen.html'; document.body.appendChild(f);");

// Plain http: the engine keeps nothing in its cache that came with a certificate error, and
// the test web's certificates are such errors to it.
Json posting(qint64 id, const QString& pfad, const QString& profil) {
    return testbib::preisposten(id, s("http://www.frisch-shop.test") + pfad, profil);
}

std::map<qint64, QString> preise_lesen(const Json& posten) { return testbib::preislauf(posten, false, preis_unterwegs); }

// One run over one posting: the text read for its price field, "<nicht fertig>" when the run
// did not end.
QString preis_lesen(qint64 id, const QString& pfad, const QString& profil = QString()) {
    const std::map<qint64, QString> preise = preise_lesen(Json::array({posting(id, pfad, profil)}));
    return preise.empty() ? s("<nicht fertig>") : preise.at(id);
}

// A page of the profile that stays open, showing `pfad` of the shop: muted as a run's page, else
// one the user works with, as in the shop window. Null when it did not load or show its price.
std::unique_ptr<browser::BrowserSeite> offene_seite(const QString& profil, const QString& pfad, bool stumm) {
    std::unique_ptr<browser::BrowserSeite> seite(browser::neue_seite(nullptr, profil.isEmpty() ? browser::STANDARD : profil));
    seite->stumm_setzen(stumm);
    bool geladen = false;
    QObject::connect(seite.get(), &QWebEnginePage::loadFinished, [&](bool ok) { geladen = ok; });
    seite->setUrl(QUrl(s("http://www.frisch-shop.test") + pfad));
    basis::TestUhr uhr;
    if (!testbib::pumpen(uhr, [&] { return geladen && !preis_unterwegs(); })) return nullptr;
    return seite;
}

}  // namespace

class TestWebAktuellerStand : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        browser::ordnerzuordnung_setzen({{s("Filiale"), s("browser_filiale")}});
        testbib::Testweb& web = testbib::testweb();
        // The pages that fetch their price are themselves never kept, so only the price's own
        // answer can be stale.
        for (const auto& [pfad, laden] :
             {std::pair{"/fetch.html", holen_fetch("/fetch-preis.json")}, {"/xhr.html", HOLEN_XHR},
              {"/fremd.html", holen_fremd("/preis.json")}, {"/fremd-filiale.html", holen_fremd("/filiale-preis.json")},
              {"/rahmen.html", HOLEN_RAHMEN}, {"/worker.html", HOLEN_WORKER},
              {"/fetch-becher.html", holen_fetch("/fetch-becher.json")}}) {
            const QString html = spaete_seite(laden);
            web.handler(SHOP, s(pfad), [html](const testbib::Anfrage&) { return testbib::Antwort::html(html); });
        }
        web.handler(SHOP, s("/skript.html"), [](const testbib::Anfrage&) { return testbib::Antwort::html(SKRIPTSEITE); });
        web.handler(SHOP, s("/gezeigt"), [](const testbib::Anfrage&) { return testbib::Antwort::status_nur(204); });
    }
    void init() {
        kontoschutz::instanz().vergessen();
        kontoschutz::instanz().zufall_setzen([](qint64) { return qint64(0); });
        testbib::testweb().anfragen_leeren();
    }
    void cleanupTestCase() {
        kontoschutz::instanz().zufall_setzen({});
        browser::profile_abbauen();
    }

    // The shop changes the price between two runs a second apart: the second run asks the shop
    // again and reads the new price, wherever the page has it from.
    void neuer_preis_im_zweiten_lauf_data() {
        QTest::addColumn<QString>("seite");   // the product page the run loads
        QTest::addColumn<QString>("host");    // the file that holds the price
        QTest::addColumn<QString>("pfad");
        QTest::addColumn<QString>("typ");
        QTest::addColumn<QString>("vorlage");  // its text, %1 the price
        QTest::addColumn<QString>("profil");
        // What is open on the profile while the runs go: "laufseite" an earlier run's page on the
        // product page, "shopfenster" the shop window on it, "marktsuche" the market search.
        QTest::addColumn<QString>("offen");
        // The Cache-Control line of the file that holds the price ("" none): another host's
        // interface that lets its answer be kept is read from the cache, as in a browser.
        QTest::addColumn<QString>("cache");
        const QString json = s("application/json");
        const QString html = s("text/html; charset=utf-8");
        const QString seite = produktseite(s("%1"));
        const QString preis_json = s("{\"preis\": \"%1\"}");
        QTest::newRow("seite") << s("/kanne.html") << SHOP << s("/kanne.html") << html << seite << QString() << QString() << QString();
        QTest::newRow("seite, eigenes profil")
            << s("/filiale.html") << SHOP << s("/filiale.html") << html << seite << s("Filiale") << QString() << QString();
        QTest::newRow("fetch") << s("/fetch.html") << SHOP << s("/fetch-preis.json") << json << preis_json << QString() << QString() << QString();
        QTest::newRow("xhr") << s("/xhr.html") << SHOP << s("/xhr-preis.json") << json << preis_json << QString() << QString() << QString();
        QTest::newRow("rahmen") << s("/rahmen.html") << SHOP << s("/rahmen-innen.html") << html
                                << s("<html><body><div class='preis'>%1</div></body></html>") << QString() << QString() << QString();
        QTest::newRow("anderer host") << s("/fremd.html") << API << s("/preis.json") << json << preis_json << QString() << QString() << s("no-cache");
        QTest::newRow("anderer host, eigenes profil")
            << s("/fremd-filiale.html") << API << s("/filiale-preis.json") << json << preis_json << s("Filiale") << QString() << s("no-cache");
        QTest::newRow("skriptdatei") << s("/skript.html") << SHOP << s("/preisskript.js") << s("application/javascript")
                                     << s("document.querySelector('.preis').textContent = '%1';") << QString() << QString() << QString();
        QTest::newRow("skriptdatei, laufseite offen")
            << s("/skript.html") << SHOP << s("/preisskript.js") << s("application/javascript")
            << s("document.querySelector('.preis').textContent = '%1';") << QString() << s("laufseite") << QString();
        QTest::newRow("anderer host, laufseite offen")
            << s("/fremd-filiale.html") << API << s("/filiale-preis.json") << json << preis_json << s("Filiale") << s("laufseite") << s("no-cache");
        const QString skript = s("document.querySelector('.preis').textContent = '%1';");
        const QString js = s("application/javascript");
        const QString worker = s("postMessage('%1');");
        QTest::newRow("worker") << s("/worker.html") << SHOP << s("/preis-worker.js") << js << worker << QString() << QString() << QString();
        for (const QString& fenster : {s("shopfenster"), s("marktsuche")}) {
            // The market search works on the default profile; the shop window on its own.
            const QString profil = fenster == u"marktsuche" ? QString() : s("Filiale");
            QTest::addRow("skriptdatei, %s offen", qPrintable(fenster))
                << s("/skript.html") << SHOP << s("/preisskript.js") << js << skript << profil << fenster << QString();
            QTest::addRow("anderer host, %s offen", qPrintable(fenster))
                << (profil.isEmpty() ? s("/fremd.html") : s("/fremd-filiale.html")) << API
                << (profil.isEmpty() ? s("/preis.json") : s("/filiale-preis.json")) << json << preis_json << profil << fenster << s("no-cache");
            QTest::addRow("worker, %s offen", qPrintable(fenster))
                << s("/worker.html") << SHOP << s("/preis-worker.js") << js << worker << profil << fenster << QString();
            QTest::addRow("seite, %s offen", qPrintable(fenster))
                << (profil.isEmpty() ? s("/kanne.html") : s("/filiale.html")) << SHOP
                << (profil.isEmpty() ? s("/kanne.html") : s("/filiale.html")) << html << seite << profil << fenster << QString();
            QTest::addRow("fetch, %s offen", qPrintable(fenster))
                << s("/fetch.html") << SHOP << s("/fetch-preis.json") << json << preis_json << profil << fenster << QString();
            QTest::addRow("rahmen, %s offen", qPrintable(fenster))
                << s("/rahmen.html") << SHOP << s("/rahmen-innen.html") << html
                << s("<html><body><div class='preis'>%1</div></body></html>") << profil << fenster << QString();
        }
    }
    void neuer_preis_im_zweiten_lauf() {
        QFETCH(QString, seite);
        QFETCH(QString, host);
        QFETCH(QString, pfad);
        QFETCH(QString, typ);
        QFETCH(QString, vorlage);
        QFETCH(QString, profil);
        QFETCH(QString, offen);
        QFETCH(QString, cache);
        ablegen(host, pfad, vorlage.arg(s("1,19 €")), typ, cache);
        const int vor_fenster = testbib::testweb().anzahl(host, pfad);
        std::unique_ptr<browser::BrowserSeite> laufseite;
        std::unique_ptr<db::Datenbank> datenbank;
        std::unique_ptr<QDialog> fenster;
        if (offen == u"laufseite") QVERIFY(laufseite = offene_seite(profil, seite, true));
        if (offen == u"shopfenster" || offen == u"marktsuche") {
            datenbank = std::make_unique<db::Datenbank>();
            if (offen == u"shopfenster") {
                auto* shop = new shopfenster::ShopFenster(nullptr, s("http://www.frisch-shop.test") + seite, datenbank.get(), profil);
                fenster.reset(shop);
                shop->show();
                basis::TestUhr uhr;
                // The window's own page has read the file, late as its script may ask for it.
                QVERIFY(testbib::pumpen(uhr, [&] {
                    return shop->ansicht->url().path() == seite && !shop->ansicht->page()->isLoading() &&
                           testbib::testweb().anzahl(host, pfad) > vor_fenster && !preis_unterwegs();
                }));
            } else {
                fenster = std::make_unique<marktsuche::MarktSucheDialog>(*datenbank);
                fenster->show();
            }
        }
        const int vorher = testbib::testweb().anzahl(host, pfad);
        QCOMPARE(preis_lesen(1, seite, profil), s("ok 1,19 €"));
        QCOMPARE(testbib::testweb().anzahl(host, pfad), vorher + 1);
        // A page open since before may have kept the file, which the run confirmed unchanged.
        const int bestaetigt = antworten_304(host, pfad);

        aendern(host, pfad, vorlage.arg(s("0,99 €")));
        QCOMPARE(preis_lesen(1, seite, profil), s("ok 0,99 €"));
        // Asked once per run, and the window's page is not loaded again under the user.
        QCOMPARE(testbib::testweb().anzahl(host, pfad), vorher + 2);
        QCOMPARE(antworten_304(host, pfad), bestaetigt);
    }

    // A page the user works with on the run's profile (the shop window) keeps loading what its
    // scripts ask for after a run, without being loaded again: the run renews nothing.
    void nutzerseite_laedt_weiter() {
        ablegen(SHOP, s("/tasse.js"), s("document.querySelector('.preis').textContent = '1,19 €';"),
                s("application/javascript"));
        testbib::testweb().handler(SHOP, s("/tasse.html"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(QString(SKRIPTSEITE).replace(s("/preisskript.js"), s("/tasse.js")));
        });
        std::unique_ptr<browser::BrowserSeite> fenster;
        QVERIFY(fenster = offene_seite(s("Filiale"), s("/tasse.html"), false));
        QCOMPARE(preis_lesen(8, s("/tasse.html"), s("Filiale")), s("ok 1,19 €"));
        QString titel;
        QObject::connect(fenster.get(), &QWebEnginePage::titleChanged, [&](const QString& t) { titel = t; });
        fenster->runJavaScript(s("fetch('/tasse.js').then(r => r.text()).then(t => { document.title = 'geholt'; })"));
        basis::TestUhr uhr;
        QVERIFY(testbib::pumpen(uhr, [&] { return !titel.isEmpty(); }));
        QCOMPARE(titel, s("geholt"));
    }

    // A price the page reads from another origin's interface that allows any origin but
    // answers no preflight: the read stays a simple request and is read.
    void preis_von_anderem_ursprung() {
        ablegen(API, s("/preis.json"), s("{\"preis\": \"1,19 €\"}"), s("application/json"));
        testbib::testweb().handler(API, s("/preis.json"), [](const testbib::Anfrage& a) {
            if (a.methode == s("OPTIONS")) return testbib::Antwort::status_nur(405);
            return ausliefern(a);
        });
        QCOMPARE(preis_lesen(4, s("/fremd.html")), s("ok 1,19 €"));
        QCOMPARE(testbib::testweb().anzahl(API, s("/preis.json")), 1);
    }

    // Read twice in one run and unchanged, the page is fetched from the shop each time: the
    // profile keeps no copy that could answer in its place, so the shop is not even asked to
    // confirm one (no conditional request, no 304).
    void zweimal_gelesen_zweimal_geholt_data() {
        QTest::addColumn<QString>("seite");
        QTest::addColumn<QString>("pfad");
        QTest::addColumn<QString>("typ");
        QTest::addColumn<QString>("inhalt");
        QTest::newRow("seite") << s("/becher.html") << s("/becher.html") << s("text/html; charset=utf-8")
                               << produktseite(s("1,19 €"));
        QTest::newRow("fetch") << s("/fetch-becher.html") << s("/fetch-becher.json") << s("application/json")
                               << s("{\"preis\": \"1,19 €\"}");
    }
    void zweimal_gelesen_zweimal_geholt() {
        QFETCH(QString, seite);
        QFETCH(QString, pfad);
        QFETCH(QString, typ);
        QFETCH(QString, inhalt);
        ablegen(SHOP, pfad, inhalt, typ);
        const std::map<qint64, QString> preise = preise_lesen(Json::array({posting(2, seite, {}), posting(5, seite, {})}));
        QCOMPARE(preise, (std::map<qint64, QString>{{2, s("ok 1,19 €")}, {5, s("ok 1,19 €")}}));
        QCOMPARE(testbib::testweb().anzahl(SHOP, pfad), 2);
        QCOMPARE(antworten_304(SHOP, pfad), 0);
    }

    // Nothing a page loads is kept between runs, whatever its cache rules: a script and a style
    // sheet that two pages share, which the shop lets a browser keep for a day, are fetched
    // again by the next run (within one run the page's renderer may reuse what it holds), and
    // both runs read the new prices of both pages.
    void skript_und_stil_bei_jedem_laden() {
        ablegen(SHOP, s("/preisschild.js"), s("document.documentElement.dataset.schild = 'ja';"),
                s("application/javascript"), s("max-age=86400"));
        ablegen(SHOP, s("/stil.css"), s("h1 { color: #123456; }"), s("text/css"), s("max-age=86400"));
        const QString kopf = s("<link rel='stylesheet' href='/stil.css'><script src='/preisschild.js'></script>");
        ablegen(SHOP, s("/dose.html"), produktseite(s("1,19 €"), kopf), s("text/html; charset=utf-8"));
        ablegen(SHOP, s("/dose-gross.html"), produktseite(s("2,19 €"), kopf), s("text/html; charset=utf-8"));
        const Json posten = Json::array({posting(3, s("/dose.html"), {}), posting(6, s("/dose-gross.html"), {})});
        QCOMPARE(preise_lesen(posten), (std::map<qint64, QString>{{3, s("ok 1,19 €")}, {6, s("ok 2,19 €")}}));
        const int skript = testbib::testweb().anzahl(SHOP, s("/preisschild.js"));
        const int stil = testbib::testweb().anzahl(SHOP, s("/stil.css"));
        QVERIFY(skript >= 1 && stil >= 1);

        aendern(SHOP, s("/dose.html"), produktseite(s("0,99 €"), kopf));
        aendern(SHOP, s("/dose-gross.html"), produktseite(s("1,99 €"), kopf));
        aendern(SHOP, s("/preisschild.js"), s("document.documentElement.dataset.schild = 'neu';"));
        QCOMPARE(preise_lesen(posten), (std::map<qint64, QString>{{3, s("ok 0,99 €")}, {6, s("ok 1,99 €")}}));
        QCOMPARE(testbib::testweb().anzahl(SHOP, s("/dose.html")), 2);
        QVERIFY(testbib::testweb().anzahl(SHOP, s("/preisschild.js")) > skript);
        QVERIFY(testbib::testweb().anzahl(SHOP, s("/stil.css")) > stil);
    }

    // Emptying the cache keeps the login: the cookie the shop set in one run is sent in the
    // next, in the default profile and in a profile of its own.
    void anmeldung_bleibt_data() {
        QTest::addColumn<QString>("profil");
        QTest::newRow("standard") << QString();
        QTest::newRow("eigenes profil") << s("Filiale");
    }
    void anmeldung_bleibt() {
        QFETCH(QString, profil);
        const QString pfad = s("/konto-%1.html").arg(profil.isEmpty() ? s("standard") : profil);
        auto gesendet = std::make_shared<QStringList>();
        testbib::testweb().handler(SHOP, pfad, [gesendet](const testbib::Anfrage& a) {
            const std::lock_guard<std::mutex> halten(sperre);
            *gesendet << a.kopf.wert(s("Cookie"));
            testbib::Antwort antwort = testbib::Antwort::html(produktseite(s("1,19 €")));
            if (gesendet->size() == 1) antwort.cookies << s("sitzung=angemeldet; Path=/; Max-Age=86400");
            return antwort;
        });
        QCOMPARE(preis_lesen(7, pfad, profil), s("ok 1,19 €"));
        QCOMPARE(preis_lesen(7, pfad, profil), s("ok 1,19 €"));
        const std::lock_guard<std::mutex> halten(sperre);
        QCOMPARE(gesendet->size(), 2);
        QVERIFY2(gesendet->at(1).contains(s("sitzung=angemeldet")), qPrintable(gesendet->at(1)));
    }
};

KELVARO_WEBTEST_MAIN(TestWebAktuellerStand)
#include "test_web_aktueller_stand.moc"

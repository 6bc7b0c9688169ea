// A price run reads what the shop shows now. Product pages served as a plain web server serves
// files (Last-Modified, no Cache-Control) would count as fresh in the browser's disk cache for a
// tenth of their age, so a second run read the first run's price without asking the shop. The
// page and what it fetches for its content are confirmed with the shop on every run; an
// unchanged answer comes back as a 304 and the kept copy is read; the page's scripts and styles
// still come from the cache.

#include "basis/uhr.h"
#include "bib/lauffeld.h"
#include "bib/pumpen.h"
#include "bib/webtest.h"
#include "browser/profile.h"
#include "kontoschutz/kontoschutz.h"
#include "lauf/abfragelauf.h"

#include <QDateTime>
#include <QLocale>

#include <map>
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
        const QDateTime vor_wochen = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 30 * 86400, Qt::UTC);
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

// A page whose price arrives later by `laden`, a script that writes the text it got into .preis.
QString spaete_seite(const QString& laden) {
    return s("<html><head><title>Teekanne</title></head><body><h1>Teekanne Frisch</h1><div class='preis'></div>"
             "<script>function zeigen(t) { document.querySelector('.preis').textContent = t; }\n") +
           laden + s("</script></body></html>");
}

QString holen_fetch(const char* pfad) {
    return s("fetch('%1').then(r => r.json()).then(j => zeigen(j.preis));").arg(s(pfad));
}
const QString HOLEN_XHR =
    s("const x = new XMLHttpRequest(); x.open('GET', '/xhr-preis.json');"
      "x.onload = () => zeigen(JSON.parse(x.responseText).preis); x.send();");
const QString HOLEN_FREMD =
    s("fetch('http://api.frisch-shop.test/preis.json').then(r => r.json()).then(j => zeigen(j.preis));");
const QString HOLEN_RAHMEN =
    s("const f = document.createElement('iframe');"
      "f.onload = () => zeigen(f.contentDocument.querySelector('.preis').textContent);"
      "f.src = '/rahmen-innen.html'; document.body.appendChild(f);");

Json posting(qint64 id, const QString& pfad, const QString& profil) {
    Json artikel = Json::object();
    artikel["id"] = id;
    artikel["eigene_nummer"] = "F" + std::to_string(id);
    // Plain http: the engine keeps nothing in its cache that came with a certificate error,
    // and the test web's certificates are such errors to it.
    artikel["url"] = (s("http://www.frisch-shop.test") + pfad).toStdString();
    artikel["warte_ms"] = 0;
    artikel["vorlage_name"] = "";
    artikel["letzter_preis"] = nullptr;
    artikel["letzter_status"] = "neu";
    Json p = Json::object();
    p["artikel"] = artikel;
    p["felder"] = Json::array({testbib::lauffeld(id * 10 + 1, "Preis", ".preis", true),
                               testbib::lauffeld(id * 10 + 2, "Name", "h1", false)});
    p["profil"] = profil.toStdString();
    return p;
}

// One run over that posting; the text read for its price field, "<kein Ergebnis>" when the run
// gave none, "<nicht fertig>" when it did not end.
QString preis_lesen(qint64 id, const QString& pfad, const QString& profil = QString()) {
    basis::TestUhr uhr;
    lauf::Abfragelauf lauf(Json::array({posting(id, pfad, profil)}), 0, 45, 0, 6000);
    Json ergebnis;
    bool fertig = false;
    QObject::connect(&lauf, &lauf::Abfragelauf::ergebnis, [&](qint64, const Json& e) { ergebnis = e; });
    QObject::connect(&lauf, &lauf::Abfragelauf::fertig, [&] { fertig = true; });
    lauf.starten();
    if (!testbib::pumpen(uhr, [&] { return fertig; })) return s("<nicht fertig>");
    for (const Json& r : ergebnis)
        if (r.is_object() && r.value("feld_id", Json()) == Json(id * 10 + 1))
            return QString::fromStdString(r.value("status", std::string())) + u' ' +
                   QString::fromStdString(r.value("wert", std::string()));
    return s("<kein Ergebnis>");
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
              {"/fremd.html", HOLEN_FREMD}, {"/rahmen.html", HOLEN_RAHMEN},
              {"/fetch-becher.html", holen_fetch("/fetch-becher.json")}}) {
            const QString html = spaete_seite(laden);
            web.handler(SHOP, s(pfad), [html](const testbib::Anfrage&) { return testbib::Antwort::html(html); });
        }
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
        const QString json = s("application/json");
        const QString html = s("text/html; charset=utf-8");
        const QString seite = produktseite(s("%1"));
        const QString preis_json = s("{\"preis\": \"%1\"}");
        QTest::newRow("seite") << s("/kanne.html") << SHOP << s("/kanne.html") << html << seite << QString();
        QTest::newRow("seite, eigenes profil")
            << s("/filiale.html") << SHOP << s("/filiale.html") << html << seite << s("Filiale");
        QTest::newRow("fetch") << s("/fetch.html") << SHOP << s("/fetch-preis.json") << json << preis_json << QString();
        QTest::newRow("xhr") << s("/xhr.html") << SHOP << s("/xhr-preis.json") << json << preis_json << QString();
        QTest::newRow("rahmen") << s("/rahmen.html") << SHOP << s("/rahmen-innen.html") << html
                                << s("<html><body><div class='preis'>%1</div></body></html>") << QString();
    }
    void neuer_preis_im_zweiten_lauf() {
        QFETCH(QString, seite);
        QFETCH(QString, host);
        QFETCH(QString, pfad);
        QFETCH(QString, typ);
        QFETCH(QString, vorlage);
        QFETCH(QString, profil);
        ablegen(host, pfad, vorlage.arg(s("1,19 €")), typ);
        QCOMPARE(preis_lesen(1, seite, profil), s("ok 1,19 €"));
        QCOMPARE(testbib::testweb().anzahl(host, pfad), 1);

        aendern(host, pfad, vorlage.arg(s("0,99 €")));
        QCOMPARE(preis_lesen(1, seite, profil), s("ok 0,99 €"));
        QCOMPARE(testbib::testweb().anzahl(host, pfad), 2);
        QCOMPARE(antworten_304(host, pfad), 0);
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

    // Unchanged, the page is confirmed, not fetched anew: the shop answers 304 and the run
    // reads the kept copy.
    void unveraendert_bestaetigt_data() {
        QTest::addColumn<QString>("seite");
        QTest::addColumn<QString>("pfad");
        QTest::addColumn<QString>("typ");
        QTest::addColumn<QString>("inhalt");
        QTest::newRow("seite") << s("/becher.html") << s("/becher.html") << s("text/html; charset=utf-8")
                               << produktseite(s("1,19 €"));
        QTest::newRow("fetch") << s("/fetch-becher.html") << s("/fetch-becher.json") << s("application/json")
                               << s("{\"preis\": \"1,19 €\"}");
    }
    void unveraendert_bestaetigt() {
        QFETCH(QString, seite);
        QFETCH(QString, pfad);
        QFETCH(QString, typ);
        QFETCH(QString, inhalt);
        ablegen(SHOP, pfad, inhalt, typ);
        QCOMPARE(preis_lesen(2, seite), s("ok 1,19 €"));
        QCOMPARE(preis_lesen(2, seite), s("ok 1,19 €"));
        QCOMPARE(testbib::testweb().anzahl(SHOP, pfad), 2);
        QCOMPARE(antworten_304(SHOP, pfad), 1);
    }

    // What the page only needs to show itself keeps its own cache rules: a script and a style
    // sheet with a long max-age are fetched once over two runs, while the page is asked for
    // each time and its new price read.
    void skript_und_stil_aus_dem_cache() {
        ablegen(SHOP, s("/preisschild.js"), s("document.documentElement.dataset.schild = 'ja';"),
                s("application/javascript"), s("max-age=86400"));
        ablegen(SHOP, s("/stil.css"), s("h1 { color: #123456; }"), s("text/css"), s("max-age=86400"));
        const QString kopf = s("<link rel='stylesheet' href='/stil.css'><script src='/preisschild.js'></script>");
        ablegen(SHOP, s("/dose.html"), produktseite(s("1,19 €"), kopf), s("text/html; charset=utf-8"));
        QCOMPARE(preis_lesen(3, s("/dose.html")), s("ok 1,19 €"));
        aendern(SHOP, s("/dose.html"), produktseite(s("0,99 €"), kopf));
        QCOMPARE(preis_lesen(3, s("/dose.html")), s("ok 0,99 €"));
        QCOMPARE(testbib::testweb().anzahl(SHOP, s("/dose.html")), 2);
        QCOMPARE(testbib::testweb().anzahl(SHOP, s("/preisschild.js")), 1);
        QCOMPARE(testbib::testweb().anzahl(SHOP, s("/stil.css")), 1);
    }
};

KELVARO_WEBTEST_MAIN(TestWebAktuellerStand)
#include "test_web_aktueller_stand.moc"

// Qt WebEngine, offscreen, reaching the shop hosts through the test web.
#include "bib/webtest.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

using testbib::Anfrage;
using testbib::Antwort;

namespace {
const QString shop_a = QStringLiteral("www.shop-a.test");
const QString shop_b = QStringLiteral("www.shop-b.test");
}  // namespace

// Qt Test runs the private slots as separate tests, and a slot ending in _data supplies the rows
// for the slot it is named after. The tests share one test web with its request log, while pages
// are created inside each test, so browser state such as cookies does not carry over by way of a
// page object.
class TestWebFixture : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and before each data row. The exact counts further down, such
    // as one request for /produkt.html, rely on the log starting empty.
    void init() { testbib::testweb().anfragen_leeren(); }

    void shopseite_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("preis");
        QTest::addColumn<QString>("titel");
        QTest::addColumn<bool>("tls");
        QTest::newRow("http") << "http://www.shop-a.test/produkt.html" << QStringLiteral("12,99 €")
                              << QStringLiteral("Akku-Bohrschrauber BS 18 Kompakt | Werkzeughaus Albers") << false;
        // The price holds a no-break space, written as an escape to keep it visible. QCOMPARE is
        // exact, so an ordinary space here would fail the row.
        QTest::newRow("https") << "https://www.shop-b.test/produkt.html" << QStringLiteral("11,49\u00a0€")
                               << QStringLiteral("Kraftwerk BS 18 Kompakt Akkuschrauber – Baumarkt Brenner") << true;
    }
    void shopseite() {
        QFETCH(QString, url);
        QFETCH(QString, preis);
        QFETCH(QString, titel);
        QFETCH(bool, tls);
        testbib::Webseite w;
        QVERIFY(w.laden(QUrl(url)));
        QCOMPARE(w.skript("document.querySelector('.preis').textContent").toString(), preis);
        QCOMPARE(w.seite().title(), titel);
        // JSON.parse turns the block into an object, which arrives here as a map. Text that is not
        // valid JSON leaves no @context key to find.
        const QVariant angebot = w.skript(
            "JSON.parse(document.querySelector('script[type=\"application/ld+json\"]').textContent)");
        QVERIFY(angebot.toMap().contains("@context"));

        const QString host = QUrl(url).host();
        QCOMPARE(testbib::testweb().anzahl(host, "/produkt.html"), 1);
        bool gefunden = false;
        bool tunnel = false;
        for (const Anfrage& a : testbib::testweb().anfragen()) {
            if (a.host != host)
                continue;
            // For https the browser first asks the proxy for a tunnel, so the log holds a CONNECT
            // entry for the host besides the page request.
            if (a.methode == QLatin1String("CONNECT"))
                tunnel = true;
            else if (a.pfad == QLatin1String("/produkt.html")) {
                gefunden = true;
                QCOMPARE(a.tls, tls);
                QVERIFY(a.kopf.wert("User-Agent").contains("Chrome"));
            }
        }
        // The checks inside the loop pass silently if no entry matches, so the match itself has to
        // be asserted.
        QVERIFY(gefunden);
        // Works in both directions: the https row must have used a tunnel, the http row must not.
        QCOMPARE(tunnel, tls);
    }

    // The page writes its price 300 ms after loading, from a price service that answers late.
    void spaeter_preis() {
        // A wrong query gets a different price text, so the mistake shows up in the text
        // comparison below instead of as a timeout.
        testbib::testweb().handler(shop_a, "/api/preis", [](const Anfrage& a) {
            Antwort antwort = Antwort::json(a.abfrage == QLatin1String("artikel=BS18-K")
                                                ? QByteArray(R"({"preis_text": "12,49 €"})")
                                                : QByteArray(R"({"preis_text": "falsche Anfrage"})"));
            antwort.verzoegerung_ms = 700;
            return antwort;
        });
        testbib::Webseite w;
        // Started before loading, because the lower bound covers the whole wait: 300 ms in the
        // page plus 700 ms in the handler give 1000 ms.
        QElapsedTimer uhr;
        uhr.start();
        QVERIFY(w.laden(QUrl("http://www.shop-a.test/spaet.html")));
        // Loading must return while the price is still pending; the placeholder proves that the
        // later wait is really needed.
        QCOMPARE(w.text(".preis"), QStringLiteral("wird geladen …"));
        QVERIFY(w.warten_auf("document.body.dataset.preisGeladen === '1'", 10000));
        QVERIFY2(uhr.elapsed() >= 1000, QByteArray::number(uhr.elapsed()));
        QCOMPARE(w.text(".preis"), QStringLiteral("12,49 €"));
        QCOMPARE(testbib::testweb().anzahl(shop_a, "/api/preis"), 1);
        // The selector matches nothing and yields null, so the condition stays false and the wait
        // has to give up.
        QVERIFY(!w.warten_auf("document.querySelector('.gibt-es-nicht')", 200));
    }

    void umleitung_zu_anderem_host() {
        testbib::testweb().handler(shop_a, "/weiter", [](const Anfrage&) {
            return Antwort::umleitung("https://www.shop-b.test/produkt.html");
        });
        testbib::Webseite w;
        QVERIFY(w.laden(QUrl("http://www.shop-a.test/weiter")));
        // The page reports the final address, after a change of both host and scheme.
        QCOMPARE(w.seite().url(), QUrl("https://www.shop-b.test/produkt.html"));
        QCOMPARE(w.text(".preis"), QStringLiteral("11,49\u00a0€"));
        QCOMPARE(testbib::testweb().anzahl(shop_a, "/weiter"), 1);
        QCOMPARE(testbib::testweb().anzahl(shop_b, "/produkt.html"), 1);
    }

    void gzip() {
        testbib::testweb().handler(shop_b, "/gepackt.html", [](const Anfrage& a) {
            QString seite = QStringLiteral("<!doctype html><meta charset=utf-8><title>Gepackt</title>"
                                           "<span class=preis>7,95 €</span>");
            // The filler makes a body worth compressing; counting all 100 paragraphs later shows
            // that it was unpacked to the end.
            for (int i = 0; i < 100; ++i)
                seite += QStringLiteral("<p>Füllzeile %1</p>").arg(i);
            Antwort antwort = Antwort::html(seite);
            // Compresses only if the browser offered gzip. The last check of this test makes sure
            // that it did, otherwise the plain path would pass unnoticed.
            antwort.gzip = a.kopf.wert("Accept-Encoding").contains(QLatin1String("gzip"));
            return antwort;
        });
        testbib::Webseite w;
        QVERIFY(w.laden(QUrl("https://www.shop-b.test/gepackt.html")));
        QCOMPARE(w.text(".preis"), QStringLiteral("7,95 €"));
        QCOMPARE(w.skript("document.querySelectorAll('p').length").toInt(), 100);
        QVERIFY(testbib::testweb().anfragen().last().kopf.wert("Accept-Encoding").contains("gzip"));
    }

    void cookie_kommt_zurueck() {
        testbib::testweb().handler(shop_a, "/anmelden", [](const Anfrage&) {
            Antwort a = Antwort::html("<!doctype html><title>Angemeldet</title>");
            a.cookies << "sitzung=k3lv4r0; Path=/; HttpOnly";
            return a;
        });
        testbib::testweb().handler(shop_a, "/konto", [](const Anfrage& a) {
            return Antwort::html("<!doctype html><pre id=cookie>" + a.kopf.wert("Cookie").toHtmlEscaped() + "</pre>");
        });
        testbib::Webseite w;
        QVERIFY(w.laden(QUrl("http://www.shop-a.test/anmelden")));
        QVERIFY(w.laden(QUrl("http://www.shop-a.test/konto")));
        // The browser sends back just name and value; Path and HttpOnly stay out of the Cookie
        // header.
        QCOMPARE(w.text("#cookie"), QStringLiteral("sitzung=k3lv4r0"));
        // HttpOnly: the page's script does not see it.
        QCOMPARE(w.skript("document.cookie").toString(), QString());

        // A fresh profile starts without it.
        testbib::Webseite andere;
        QVERIFY(andere.laden(QUrl("http://www.shop-a.test/konto")));
        QCOMPARE(andere.text("#cookie"), QString());
    }

    // A shown view (as the program's browser window uses) lays out and paints offscreen too.
    void sichtbare_ansicht() {
        // Declared before the view so that it is destroyed after it. The page is a child of the
        // view and goes with it, and a page must not outlive its profile.
        QWebEngineProfile profil;
        QWebEngineView ansicht;
        ansicht.setPage(new QWebEnginePage(&profil, &ansicht));
        ansicht.resize(800, 600);
        ansicht.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ansicht));
        QVERIFY(testbib::laden(*ansicht.page(), QUrl("https://www.shop-b.test/produkt.html")));
        QCOMPARE(testbib::skript(*ansicht.page(), "window.innerWidth").toInt(), 800);
        QVERIFY(testbib::skript(*ansicht.page(), "document.querySelector('.preis').getBoundingClientRect().width > 0").toBool());
        // The heading's dark text shows up in the upper part of the picture.
        const auto dunkle_punkte = [&ansicht] {
            const QImage bild = ansicht.grab().toImage();
            int n = 0;
            // Samples every second pixel in the upper third. An 800 by 600 picture gives 100 rows
            // of 400 points, so the threshold of 200 is 0.5 percent of 40000.
            for (int y = 0; y < bild.height() / 3; y += 2)
                for (int x = 0; x < bild.width(); x += 2)
                    n += qGray(bild.pixel(x, y)) < 100;
            return n;
        };
        // Painting can lag behind the finished load, so each retry grabs a new picture.
        QTRY_VERIFY_WITH_TIMEOUT(dunkle_punkte() > 200, 10000);
    }

    void fehlerfaelle() {
        testbib::testweb().handler(shop_b, "/weg", [](const Anfrage&) {
            Antwort a;
            a.abbrechen = true;
            return a;
        });
        testbib::Webseite w;
        QVERIFY(!w.laden(QUrl("https://www.shop-b.test/weg")));
        // An error status counts as failed, but its body is shown and scriptable.
        QVERIFY(!w.laden(QUrl("http://www.shop-a.test/fehlt.html")));
        QCOMPARE(w.skript("document.body.textContent").toString(), QStringLiteral("Nicht gefunden"));
        // The script's undefined arrives as an invalid QVariant, which alone does not show that
        // the script ran. The flag starts false and must have been set by the call.
        bool fertig = false;
        QVERIFY(!w.skript("undefined", 5000, &fertig).isValid());
        QVERIFY(fertig);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its generated moc code has to be included here,
// after the definition.
KELVARO_WEBTEST_MAIN(TestWebFixture)
#include "test_web_fixture.moc"

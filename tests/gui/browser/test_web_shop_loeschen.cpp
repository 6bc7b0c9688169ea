// Logging a profile out of one shop against the test web: the shop's cookies, on its own
// host, its parent domain and a sub-domain, leave the engine and the mirror; look-alike
// domains, other shops and other profiles keep theirs.
#include "basis/uhr.h"
#include "bib/uhrantrieb.h"
#include "bib/webtest.h"
#include "browser/cookies.h"
#include "browser/profile.h"
#include "browser/seite.h"
#include "browser/shop_loeschen.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

testbib::Antwort mit_cookies(const QStringList& cookies) {
    auto antwort = testbib::Antwort::html(s("<p>gesetzt</p>"));
    antwort.cookies = cookies;
    return antwort;
}

// Every host answers /zeigen with the Cookie header it received.
void zeigen_einrichten(const QString& host) {
    testbib::testweb().handler(host, s("/zeigen"), [](const testbib::Anfrage& a) {
        return testbib::Antwort::text(a.kopf.wert(s("Cookie")));
    });
}

void shops_einrichten() {
    testbib::Testweb& web = testbib::testweb();
    web.handler(s("www.loesch-shop.test"), s("/setzen"), [](const testbib::Anfrage&) {
        return mit_cookies({s("a=1; Path=/"), s("b=2; Domain=loesch-shop.test; Path=/"), s("c=3; Path=/konto")});
    });
    web.handler(s("www.loesch-shop.test"), s("/"), [](const testbib::Anfrage&) { return testbib::Antwort::html(s("<p>Start</p>")); });
    web.handler(s("konto.loesch-shop.test"), s("/setzen"), [](const testbib::Anfrage&) { return mit_cookies({s("d=4; Path=/")}); });
    web.handler(s("xloesch-shop.test"), s("/setzen"), [](const testbib::Anfrage&) { return mit_cookies({s("e=5; Path=/")}); });
    web.handler(s("www.anderer-laden.test"), s("/setzen"), [](const testbib::Anfrage&) { return mit_cookies({s("f=6; Path=/")}); });
    for (const char* host : {"www.loesch-shop.test", "konto.loesch-shop.test", "xloesch-shop.test", "www.anderer-laden.test"})
        zeigen_einrichten(s(host));
}

// What the profile sends to `adresse`, as the shop sees it.
QString gesendet(const QString& profil, const QString& adresse) {
    std::unique_ptr<browser::BrowserSeite> seite(browser::neue_seite(nullptr, profil));
    if (!testbib::laden(*seite, QUrl(adresse))) return s("<nicht geladen>");
    return testbib::skript(*seite, s("document.body.innerText")).toString().trimmed();
}

// Six cookies in `profil`: four of loesch-shop.test (host, parent domain with a dot, a path,
// a sub-domain), one of a look-alike domain, one of another shop.
void anmelden(const QString& profil) {
    std::unique_ptr<browser::BrowserSeite> seite(browser::neue_seite(nullptr, profil));
    for (const char* adresse : {"http://www.loesch-shop.test/setzen", "http://konto.loesch-shop.test/setzen",
                                "http://xloesch-shop.test/setzen", "http://www.anderer-laden.test/setzen"})
        QVERIFY(testbib::laden(*seite, QUrl(s(adresse))));
    const auto objekte = browser::cookieobjekte_von(profil);
    QVERIFY(objekte);
    QVERIFY(testbib::warten_bis([&] { return objekte->size() >= 6; }));
}

}  // namespace

class TestWebShopLoeschen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        shops_einrichten();
        anmelden(s("Zweit"));
    }
    void cleanupTestCase() { browser::profile_abbauen(); }

    void loeschen_data() {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("profil");
        QTest::newRow("www und gemischte Schreibung") << s("www.Loesch-Shop.TEST") << s("Erst");
        QTest::newRow("führender Punkt") << s(".loesch-shop.test") << s("Punkt");
        QTest::newRow("Standardprofil über leeren Namen") << s("loesch-shop.test") << QString();
    }
    void loeschen() {
        QFETCH(QString, domain);
        QFETCH(QString, profil);
        const QString name = profil.isEmpty() ? browser::STANDARD : profil;
        anmelden(name);
        testbib::testweb().anfragen_leeren();

        QCOMPARE(browser::shop_cookies_loeschen(domain, profil), 4);

        // The shop was visited over https at its www host.
        QCOMPARE(testbib::testweb().anzahl(s("www.loesch-shop.test"), s("/")), 1);
        QVERIFY(browser::cookies_fuer(s("loesch-shop.test"), name).empty());
        QCOMPARE(browser::cookies_fuer(s("xloesch-shop.test"), name).at(s("e")), s("5"));
        QCOMPARE(browser::cookies_fuer(s("anderer-laden.test"), name).at(s("f")), s("6"));
        // Gone from the engine, not only from the mirror: the shop receives nothing more.
        QCOMPARE(gesendet(name, s("http://www.loesch-shop.test/zeigen")), QString());
        QCOMPARE(gesendet(name, s("http://konto.loesch-shop.test/zeigen")), QString());
        QCOMPARE(gesendet(name, s("http://xloesch-shop.test/zeigen")), s("e=5"));
        QCOMPARE(gesendet(name, s("http://www.anderer-laden.test/zeigen")), s("f=6"));
        // Another profile with the same shop keeps its login.
        QCOMPARE(browser::cookies_fuer(s("loesch-shop.test"), s("Zweit")).size(), std::size_t(4));
        QVERIFY(gesendet(s("Zweit"), s("http://www.loesch-shop.test/zeigen")).contains(s("a=1")));
        // Nothing left to delete a second time.
        QCOMPARE(browser::shop_cookies_loeschen(domain, profil, 200), 0);
    }

    // No shop named: nothing is loaded, nothing deleted, not even everything under "de".
    void kein_shop_data() {
        QTest::addColumn<QString>("domain");
        QTest::newRow("leer") << QString();
        QTest::newRow("nur www") << s("www.");
        QTest::newRow("nur Punkte") << s("...");
        QTest::newRow("Länderendung") << s("test");
        QTest::newRow("Länderendung mit www") << s("www.test");
        QTest::newRow("leeres Label") << s("loesch-shop..test");
        // Text that would turn the visit into an address of another host, port or path.
        QTest::newRow("Benutzerteil") << s("anderer-laden.test@loesch-shop.test");
        QTest::newRow("Pfad") << s("loesch-shop.test/zeigen");
        QTest::newRow("Port") << s("loesch-shop.test:443");
        QTest::newRow("Abfrage") << s("loesch-shop.test?x=1");
        QTest::newRow("Leerzeichen") << s("loesch-shop.test x");
    }
    void kein_shop() {
        QFETCH(QString, domain);
        testbib::testweb().anfragen_leeren();
        QElapsedTimer uhr;
        uhr.start();
        QCOMPARE(browser::shop_cookies_loeschen(domain, s("Zweit")), 0);
        QVERIFY(uhr.elapsed() < 150);
        QVERIFY(testbib::testweb().anfragen().isEmpty());
        QCOMPARE(browser::cookies_fuer(s("loesch-shop.test"), s("Zweit")).size(), std::size_t(4));
    }

    // A folder that two records name holds the cookies of both: logging one out of a shop
    // would log out the other too, so nothing is loaded and nothing deleted.
    void geteilter_ordner() {
        browser::ordnerzuordnung_setzen({{s("Geteilt A"), s("browser_geteilt")}, {s("Geteilt B"), s("browser_geteilt")}});
        anmelden(s("Geteilt A"));
        testbib::testweb().anfragen_leeren();
        QCOMPARE(browser::shop_cookies_loeschen(s("loesch-shop.test"), s("Geteilt A")), 0);
        QVERIFY(testbib::testweb().anfragen().isEmpty());
        QCOMPARE(browser::cookies_fuer(s("loesch-shop.test"), s("Geteilt A")).size(), std::size_t(4));
        browser::ordnerzuordnung_setzen({});
    }

    // A mirror entry the store no longer has goes all the same; the result counts only
    // what the store deleted.
    void nur_im_spiegel() {
        browser::profil(s("Spiegelrest"));
        const auto spiegel = browser::spiegel_von(s("Spiegelrest"));
        QVERIFY(spiegel);
        spiegel->setzen({s(".loesch-shop.test"), s("alt")}, s("x"));
        spiegel->setzen({s("xloesch-shop.test"), s("bleibt")}, s("y"));
        QCOMPARE(browser::shop_cookies_loeschen(s("loesch-shop.test"), s("Spiegelrest"), 200), 0);
        QVERIFY(!spiegel->finden({s(".loesch-shop.test"), s("alt")}));
        QVERIFY(spiegel->finden({s("xloesch-shop.test"), s("bleibt")}));
    }

    // The collection wait on the program's clock: cut to whole milliseconds, at least 200.
    void wartezeit_data() {
        QTest::addColumn<double>("wunsch");
        QTest::addColumn<int>("wartet");
        QTest::newRow("null") << 0.0 << 200;
        QTest::newRow("zu kurz") << 150.0 << 200;
        QTest::newRow("Bruchteil") << 950.7 << 950;
    }
    void wartezeit() {
        QFETCH(double, wunsch);
        QFETCH(int, wartet);
        browser::profil(s("Uhr"));
        basis::TestUhr uhr;
        {
            testbib::Uhrantrieb antrieb(uhr);
            QCOMPARE(browser::shop_cookies_loeschen(s("loesch-shop.test"), s("Uhr"), wunsch), 0);
        }
        // First the visit's deadline, then the collection.
        QCOMPARE(uhr.registrierte().value(0), 12000);
        QCOMPARE(uhr.registrierte().value(1), wartet);
    }
};

KELVARO_WEBTEST_MAIN(TestWebShopLoeschen)
#include "test_web_shop_loeschen.moc"

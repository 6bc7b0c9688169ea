// Reading through a profile against the test web: a page's HTML with the profile's login,
// with and without scripts, failures and the deadline; a retailer's cookies in several
// profiles with the warm-up of those that hold none.
#include "basis/uhr.h"
#include "bib/webtest.h"
#include "browser/cookies.h"
#include "browser/lesen.h"
#include "browser/profile.h"
#include "browser/seite.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

// Pages are loaded under the www host, while the cookie checks mostly ask for lese-shop.test, so
// they also rely on a lookup by the bare domain finding cookies of its sub-domain.
const QString SHOP = s("www.lese-shop.test");

// The handlers keep no state: whether a visitor is logged in follows from the Cookie header of the
// request alone, so two profiles asking for the same page can get different answers.
void shop_einrichten() {
    testbib::Testweb& web = testbib::testweb();
    web.handler(SHOP, s("/anmelden"), [](const testbib::Anfrage&) {
        auto antwort = testbib::Antwort::html(s("<p id='s'>Willkommen</p>"));
        antwort.cookies << s("sitzung=lesen1; Path=/; HttpOnly");
        return antwort;
    });
    web.handler(SHOP, s("/konto"), [](const testbib::Anfrage& a) {
        const bool da = a.kopf.wert(s("Cookie")).contains(s("sitzung=lesen1"));
        return testbib::Antwort::html(da ? s("<p id='s'>angemeldet</p>") : s("<p id='s'>abgemeldet</p>"));
    });
    web.handler(SHOP, s("/skript"), [](const testbib::Anfrage&) {
        return testbib::Antwort::html(
            s("<p id='s'>still</p><script>document.getElementById('s').textContent = 'geschrieben';</script>"));
    });
    web.handler(SHOP, s("/kaputt"), [](const testbib::Anfrage&) {
        testbib::Antwort antwort;
        antwort.abbrechen = true;
        return antwort;
    });
    web.handler(SHOP, s("/langsam"), [](const testbib::Anfrage&) {
        auto antwort = testbib::Antwort::html(s("<p>spät</p>"));
        // Twice the 10 seconds that frist() allows, so a read that ends in time there cannot have
        // ended through this answer.
        antwort.verzoegerung_ms = 20000;
        return antwort;
    });
    web.handler(SHOP, s("/robots.txt"), [](const testbib::Anfrage&) {
        auto antwort = testbib::Antwort::text(s("User-agent: *"));
        antwort.cookies << s("besuch=1; Path=/");
        return antwort;
    });
}

// Logs a profile in and returns once its cookie can be seen. The mirror may learn of the cookie
// after the load has ended, hence the polling, which also lets events run. Running out of the 10
// seconds raises no failure here; the caller's own checks then show the missing login.
void anmelden(const QString& profil) {
    std::unique_ptr<browser::BrowserSeite> seite(browser::neue_seite(nullptr, profil));
    QVERIFY(testbib::laden(*seite, QUrl(s("http://www.lese-shop.test/anmelden"))));
    QElapsedTimer uhr;
    uhr.start();
    while (browser::cookies_fuer(s("lese-shop.test"), profil).empty() && uhr.elapsed() < 10000) QTest::qWait(20);
}

}  // namespace

// Qt Test runs the slots in the order they stand, and they share the web's request list and the
// profiles, which live until cleanupTestCase(). Tests that count requests therefore note the
// number beforehand or empty the list first, and those that need a login call anmelden()
// themselves.
class TestWebLesen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { shop_einrichten(); }
    void cleanupTestCase() { browser::profile_abbauen(); }

    void html_mit_anmeldung() {
        anmelden(s("Leser"));
        QStringList zeilen;
        const QString html = browser::html_via_profil(s("http://www.lese-shop.test/konto"), s("Leser"), 15000, false,
                                                      [&](const QString& zeile) { zeilen << zeile; });
        QVERIFY(html.contains(s("angemeldet")));
        // Exactly one line is logged per read, and its html figure is the length of the returned
        // string in QString characters, not in bytes received.
        QCOMPARE(zeilen, QStringList{s("      html_via_profil(Leser): ok=True html=%1 fertig=True").arg(html.size())});
        // The same page through a profile that never logged in: a login must not leak from Leser
        // into another profile.
        QVERIFY(browser::html_via_profil(s("http://www.lese-shop.test/konto"), s("Fremd")).contains(s("abgemeldet")));
    }

    void skripte_data() {
        QTest::addColumn<bool>("javascript");
        QTest::addColumn<QString>("text");
        QTest::newRow("aus") << false << s("still");
        QTest::newRow("an") << true << s("geschrieben");
    }
    void skripte() {
        QFETCH(bool, javascript);
        QFETCH(QString, text);
        const QString html = browser::html_via_profil(s("http://www.lese-shop.test/skript"), s("Leser"), 15000, javascript);
        // The word "geschrieben" also stands in the script's own source, so finding it alone would
        // prove nothing; it has to follow the opening tag. The page is sent with single quotes
        // around the id and expected with double ones, since what comes back is the engine's
        // serialised document.
        QVERIFY2(html.contains(s("<p id=\"s\">") + text), qPrintable(html));
    }

    void fehlschlaege_data() {
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<QString>("zeile");
        QTest::newRow("Abbruch") << s("http://www.lese-shop.test/kaputt") << s("ok=False html=0 fertig=True");
        QTest::newRow("Datei") << s("file:///etc/passwd") << s("keine Web-Adresse");
        QTest::newRow("Skript-Adresse") << s("javascript:alert(1)") << s("keine Web-Adresse");
    }
    void fehlschlaege() {
        QFETCH(QString, adresse);
        QFETCH(QString, zeile);
        QStringList zeilen;
        const int vorher = testbib::testweb().anfragen().size();
        QCOMPARE(browser::html_via_profil(adresse, s("Leser"), 15000, false, [&](const QString& z) { zeilen << z; }),
                 QString());
        QCOMPARE(zeilen.size(), 1);
        QVERIFY2(zeilen.front().endsWith(zeile), qPrintable(zeilen.front()));
        // The refused addresses must not reach the web at all. The http row is left out because
        // its request does arrive before the connection breaks.
        if (!adresse.startsWith(u"http")) QCOMPARE(testbib::testweb().anfragen().size(), vorher);
        // A log function that fails changes nothing.
        QCOMPARE(browser::html_via_profil(adresse, s("Leser"), 15000, false, [](const QString&) { throw std::runtime_error("x"); }),
                 QString());
    }

    // The deadline runs on the program's clock; a page that never answers is cut off.
    void frist() {
        // The two timers move the test clock by 999 and then 1, together 1000. They can fire
        // during the blocking read because it runs the event loop while it waits. At 999 the read
        // must go on, at 1000 it must end.
        basis::TestUhr uhr;
        QTimer::singleShot(300, [&uhr] { uhr.vorspulen(999); });
        QTimer::singleShot(600, [&uhr] { uhr.vorspulen(1); });
        QStringList zeilen;
        QElapsedTimer echt;
        echt.start();
        const QString html = browser::html_via_profil(s("http://www.lese-shop.test/langsam"), s("Leser"), 200.7, false,
                                                      [&](const QString& z) { zeilen << z; });
        QVERIFY(html.isEmpty());
        QVERIFY(echt.elapsed() < 10000);
        // Ending at the first advance would give about 300 ms; at least 550 shows that the read
        // held out until the second one at 600.
        QVERIFY(echt.elapsed() >= 550);
        // A read cut off by the deadline reports ok=None, unlike a failed load, which reports
        // ok=False.
        QCOMPARE(zeilen, QStringList{s("      html_via_profil(Leser): ok=None html=0 fertig=True")});
        // The 200.7 passed above is registered as 1000: shorter deadlines are raised to one
        // second.
        QCOMPARE(uhr.registrierte().value(0), 1000);
    }

    void mehrere_ohne_arbeit() {
        const int vorher = testbib::testweb().anfragen().size();
        QVERIFY(browser::cookies_laden_mehrere(s("lese-shop.test"), {}).empty());
        // Without a retailer there is nothing to visit, yet the profile still gets an entry with
        // no cookies. The empty name is dropped and the repeated A counts once, so three names
        // give one entry.
        const auto leer = browser::cookies_laden_mehrere(QString(), {s("A"), QString(), s("A")});
        QCOMPARE(leer.size(), std::size_t(1));
        QVERIFY(leer.at(s("A")).empty());
        QCOMPARE(testbib::testweb().anfragen().size(), vorher);
    }

    void mehrere_waermen() {
        anmelden(s("Warm"));
        // Emptied after the login, so that the requests counted below come from the warm-up.
        testbib::testweb().anfragen_leeren();
        // The retailer may be given with www and in mixed case. Three names give two entries, as
        // Kalt is listed twice.
        const auto ergebnis = browser::cookies_laden_mehrere(s("www.Lese-Shop.test"), {s("Warm"), s("Kalt"), s("Kalt")});
        QCOMPARE(ergebnis.size(), std::size_t(2));
        QCOMPARE(ergebnis.at(s("Warm")).at(s("sitzung")), s("lesen1"));
        // The cold profile was made and visited the retailer's robots file over https, twice
        // (it is listed twice); the warm one was left alone.
        QVERIFY(browser::profilnamen().contains(s("Kalt")));
        QCOMPARE(testbib::testweb().anzahl(SHOP, s("/robots.txt")), 2);
        for (const testbib::Anfrage& a : testbib::testweb().anfragen())
            if (a.pfad == u"/robots.txt") QVERIFY(a.tls);
        // The retailer's answer set a cookie; it is in the result only when its report came
        // before the wait ended, in the mirror in any case.
        const auto& kalt = ergebnis.at(s("Kalt"));
        QVERIFY(kalt.empty() || kalt.at(s("besuch")) == u"1");
        QVERIFY(testbib::warten_bis([] { return browser::cookies_fuer(s("lese-shop.test"), s("Kalt")).count(s("besuch")); }));
    }

    void mehrere_alle_warm() {
        anmelden(s("Warm"));
        testbib::testweb().anfragen_leeren();
        QElapsedTimer uhr;
        uhr.start();
        const auto ergebnis = browser::cookies_laden_mehrere(s("lese-shop.test"), {s("Warm")}, QString(), 200);
        QCOMPARE(ergebnis.at(s("Warm")).at(s("sitzung")), s("lesen1"));
        // A profile that already holds a cookie of the retailer causes no request, so with no cold
        // profile in the list the call has nothing to wait for and returns quickly.
        QVERIFY(testbib::testweb().anfragen().isEmpty());
        QVERIFY(uhr.elapsed() < 1000);
    }
};

KELVARO_WEBTEST_MAIN(TestWebLesen)
#include "test_web_lesen.moc"

// Which shops a profile holds cookies for: the count from the live cookie store (each cookie
// once), the wait on the program's clock, the fallback to a private copy of the engine's
// cookie file, and the label rule that decides whether a shop counts as set up.
#include "basis/uhr.h"
#include "bib/webtest.h"
#include "browser/profile.h"
#include "browser/seite.h"
#include "browser/shops.h"
#include "db/datenbank.h"
#include "db/verbindung.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkCookie>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

#include <map>

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

using Liste = browser::Shopliste;

QStringList temporaere_kopien() {
    return QDir(QDir::tempPath()).entryList({s("hv_cookies_*")}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A profile folder the engine never opens, for the cookie file alone.
QString dateiprofil(const QString& name, const QString& ordner) {
    std::map<QString, QString> karte = browser::ordnerzuordnung();
    karte[name] = ordner;
    browser::ordnerzuordnung_setzen(karte);
    return QDir(browser::speicherort(name)).filePath(s("Cookies"));
}

void cookie_setzen(QWebEngineCookieStore* speicher, const char* domain, const char* name) {
    QNetworkCookie cookie(name, "1");
    cookie.setDomain(s(domain));
    cookie.setPath(s("/"));
    cookie.setExpirationDate(QDateTime::currentDateTime().addDays(3));
    QString host = s(domain);
    while (host.startsWith(u'.')) host.remove(0, 1);
    speicher->setCookie(cookie, QUrl(s("https://") + host + s("/")));
}

}  // namespace

class TestWebShops : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        testbib::testweb().handler(s("www.shop.test"), s("/"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(s("<p>Laden</p>"));
        });
    }
    void cleanupTestCase() { browser::profile_abbauen(); }

    // The shop list passed in is all that is looked at; host labels decide, never letters.
    void eingerichtet_data() {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<Liste>("shops");
        QTest::addColumn<bool>("erwartet");
        const Liste drei{{s("shop.test"), 3}};
        QTest::newRow("Teildomain, drei") << s("M.Shop.Test") << drei << true;
        QTest::newRow("www") << s("www.shop.test") << drei << true;
        QTest::newRow("zwei reichen nicht") << s("shop.test") << Liste{{s("shop.test"), 2}} << false;
        QTest::newRow("Teildomains zusammen")
            << s("shop.test") << Liste{{s("m.shop.test"), 1}, {s("shop.test"), 1}, {s("static.shop.test"), 1}} << true;
        QTest::newRow("nur Buchstaben gleich") << s("shop.test") << Liste{{s("myshop.test"), 9}} << false;
        QTest::newRow("angehängte Endung") << s("shop.test") << Liste{{s("shop.test.evil"), 9}} << false;
        QTest::newRow("Nachbar unter co.uk") << s("shop.co.uk") << Liste{{s("brand.co.uk"), 9}} << false;
        QTest::newRow("Geschwister") << s("m.shop.test") << Liste{{s("x.shop.test"), 9}} << false;
        QTest::newRow("Elterndomain") << s("m.shop.test") << drei << true;
        QTest::newRow("leere Liste") << s("shop.test") << Liste{} << false;
    }
    void eingerichtet() {
        QFETCH(QString, domain);
        QFETCH(Liste, shops);
        QFETCH(bool, erwartet);
        QCOMPARE(browser::shop_eingerichtet(domain, s("Nie gelesen"), shops), erwartet);
        QVERIFY(!browser::profilnamen().contains(s("Nie gelesen")));
    }

    void leere_domain_liest_nichts() {
        QVERIFY(!browser::shop_eingerichtet(QString(), s("Nie gelesen")));
        QVERIFY(!browser::shop_eingerichtet(s("..."), s("Nie gelesen")));
        QVERIFY(!browser::profilnamen().contains(s("Nie gelesen")));
    }

    // Cookies set just before the reading are reported twice (when set and on the load
    // request); each counts once. Sub-domains stay apart, "www." and leading dots do not.
    void aus_dem_speicher() {
        // A page brings the profile's network side up; cookies set before it may be dropped.
        std::unique_ptr<browser::BrowserSeite> seite(browser::neue_seite(nullptr, s("Laden")));
        QVERIFY(testbib::laden(*seite, QUrl(s("http://www.shop.test/"))));
        QWebEngineCookieStore* speicher = browser::profil(s("Laden"))->cookieStore();
        cookie_setzen(speicher, "m.shop.test", "a");
        cookie_setzen(speicher, ".shop.test", "b");
        cookie_setzen(speicher, ".www.shop.test", "c");
        cookie_setzen(speicher, "static.shop.test", "d");
        cookie_setzen(speicher, "other.test", "e");
        cookie_setzen(speicher, "other.test", "f");
        const Liste shops = browser::gespeicherte_shops(s("Laden"), 300);
        std::map<QString, qint64> zahlen(shops.begin(), shops.end());
        QCOMPARE(zahlen, (std::map<QString, qint64>{{s("shop.test"), 2}, {s("m.shop.test"), 1},
                                                   {s("static.shop.test"), 1}, {s("other.test"), 2}}));
        QCOMPARE(shops.size(), std::size_t(4));
        QCOMPARE(shops[0].second, qint64(2));
        QCOMPARE(shops[1].second, qint64(2));
        QVERIFY(browser::shop_eingerichtet(s("www.shop.test"), s("Laden"), shops));
        QVERIFY(!browser::shop_eingerichtet(s("other.test"), s("Laden"), shops));
        // The engine answers a store's load request only once; a second reading still counts.
        QCOMPARE(browser::gespeicherte_shops(s("Laden"), 200), shops);
        // Read without a list passed in: the same answer.
        QVERIFY(browser::shop_eingerichtet(s("shop.test"), s("Laden")));
        QVERIFY(temporaere_kopien().isEmpty());
    }

    // The wait runs its full length on the program's clock, never under 200 ms.
    void wartezeit_data() {
        QTest::addColumn<double>("angabe");
        QTest::addColumn<int>("erwartet");
        QTest::newRow("0") << 0.0 << 200;
        QTest::newRow("150") << 150.0 << 200;
        QTest::newRow("950.7") << 950.7 << 950;
    }
    void wartezeit() {
        QFETCH(double, angabe);
        QFETCH(int, erwartet);
        browser::profil(s("Warten"));
        basis::TestUhr uhr;
        bool zurueck = false;
        bool lief_noch = false;
        QTimer::singleShot(100, [&] { uhr.vorspulen(erwartet - 1); });
        QTimer::singleShot(300, [&] {
            lief_noch = !zurueck;
            uhr.vorspulen(1);
        });
        QElapsedTimer echt;
        echt.start();
        browser::gespeicherte_shops(s("Warten"), angabe);
        zurueck = true;
        QVERIFY(lief_noch);
        QVERIFY(echt.elapsed() < 5000);
        QCOMPARE(uhr.registrierte().value(0), erwartet);
    }

    // Without a nested loop: the call returns at once, the answer comes when the program's
    // clock has run the wait, with the same list as the waiting form; a gone context gets none.
    void lesen_ohne_schleife() {
        std::unique_ptr<browser::BrowserSeite> seite(browser::neue_seite(nullptr, s("Spaeter")));
        QVERIFY(testbib::laden(*seite, QUrl(s("http://www.shop.test/"))));
        QWebEngineCookieStore* speicher = browser::profil(s("Spaeter"))->cookieStore();
        cookie_setzen(speicher, ".shop.test", "a");
        cookie_setzen(speicher, ".shop.test", "b");
        QTRY_COMPARE(browser::gespeicherte_shops(s("Spaeter"), 200).size(), std::size_t(1));

        basis::TestUhr uhr;
        QObject kontext;
        std::optional<Liste> antwort;
        browser::gespeicherte_shops_lesen(s("Spaeter"), &kontext, [&](const Liste& l) { antwort = l; }, 300);
        QVERIFY(!antwort);
        QCOMPARE(uhr.registrierte().value(0), 300);
        uhr.vorspulen(299);
        QVERIFY(!antwort);
        uhr.vorspulen(1);
        QVERIFY(antwort);
        QCOMPARE(*antwort, (Liste{{s("shop.test"), 2}}));

        bool gerufen = false;
        auto vergaenglich = std::make_unique<QObject>();
        browser::gespeicherte_shops_lesen(s("Spaeter"), vergaenglich.get(), [&](const Liste&) { gerufen = true; });
        vergaenglich.reset();
        uhr.vorspulen(1000);
        QVERIFY(!gerufen);
    }

    // An empty store: the engine's own file is the answer; nothing of the copy stays behind.
    void leerer_speicher() {
        const Liste shops = browser::gespeicherte_shops(s("Leer"), 200);
        QVERIFY(shops.empty());
        QVERIFY(temporaere_kopien().isEmpty());
    }

    // The file is read from a copy with its side files; totals per domain, most first, ties
    // in the order the domains came.
    void datei() {
        const QString pfad = dateiprofil(s("Datei"), s("browser_datei"));
        db::Verbindung schreiben(pfad);
        schreiben.skript(u"PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                         u"CREATE TABLE cookies (host_key TEXT, name TEXT);");
        // Still only in the write-ahead log while this connection lives.
        const std::vector<std::vector<db::Wert>> zeilen{
            {s(".b.test"), s("1")}, {s(".b.test"), s("2")}, {s("a.test"), s("1")}, {s("a.test"), s("2")},
            {s(".www.c.test"), s("1")}, {s("www.C.test"), s("1")}, {s("x.test"), s("1")}, {s("x.test"), s("2")},
            {s("x.test"), s("3")}, {s("..."), s("1")}, {db::Wert{}, s("1")}};
        schreiben.ausfuehren_viele(u"INSERT INTO cookies VALUES (?, ?)", zeilen);
        schreiben.commit();
        QVERIFY(QFileInfo::exists(pfad + s("-wal")));
        const Liste shops = browser::detail::shops_aus_datei(s("Datei"));
        QCOMPARE(shops, (Liste{{s("x.test"), 3}, {s("b.test"), 2}, {s("c.test"), 2}, {s("a.test"), 2}}));
        QVERIFY(temporaere_kopien().isEmpty());
        QVERIFY(!browser::profilnamen().contains(s("Datei")));
    }

    void datei_unlesbar_data() {
        QTest::addColumn<QByteArray>("inhalt");
        QTest::newRow("keine Datenbank") << QByteArray("kein SQLite, nur Text\n");
        QTest::newRow("leere Datei") << QByteArray();
    }
    void datei_unlesbar() {
        QFETCH(QByteArray, inhalt);
        QFile datei(dateiprofil(s("Kaputt"), s("browser_kaputt")));
        QVERIFY(datei.open(QIODevice::WriteOnly | QIODevice::Truncate));
        datei.write(inhalt);
        datei.close();
        QVERIFY(browser::detail::shops_aus_datei(s("Kaputt")).empty());
        QVERIFY(temporaere_kopien().isEmpty());
    }

    void datei_ohne_tabelle() {
        const QString pfad = dateiprofil(s("Ohne Tabelle"), s("browser_ohne_tabelle"));
        {
            db::Verbindung schreiben(pfad);
            schreiben.skript(u"CREATE TABLE andere (host_key TEXT);");
        }
        QVERIFY(browser::detail::shops_aus_datei(s("Ohne Tabelle")).empty());
        QVERIFY(temporaere_kopien().isEmpty());
    }

    void keine_datei() {
        dateiprofil(s("Ohne Datei"), s("browser_ohne_datei"));
        QVERIFY(browser::detail::shops_aus_datei(s("Ohne Datei")).empty());
        QVERIFY(temporaere_kopien().isEmpty());
    }
};

KELVARO_WEBTEST_MAIN(TestWebShops)
#include "test_web_shops.moc"

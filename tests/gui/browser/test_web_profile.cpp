// The browser profile registry against the test web: profiles per name with their own
// storage, refused folder names, pages and engine settings, the cookie mirror, and a login
// that survives the end of the process.
#include "basis/fehler.h"
#include "bib/kindprozess.h"
#include "bib/webtest.h"
#include "browser/cookies.h"
#include "browser/profile.h"
#include "browser/shops.h"
#include "browser/seite.h"
#include "db/datenbank.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkCookie>
#include <QUrl>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

const QString SHOP = s("www.anmelde-shop.test");

// A shop with a login: /anmelden sets an HttpOnly session cookie and a cookie for /konto
// only; /konto tells whether the session came along.
void anmeldeshop_einrichten() {
    testbib::Testweb& web = testbib::testweb();
    web.handler(SHOP, s("/anmelden"), [](const testbib::Anfrage&) {
        auto antwort = testbib::Antwort::html(s("<p id='s'>Willkommen</p>"));
        antwort.cookies << s("sitzung=geheim123; Path=/; HttpOnly") << s("ansicht=liste; Path=/konto");
        return antwort;
    });
    web.handler(SHOP, s("/konto"), [](const testbib::Anfrage& a) {
        const bool da = a.kopf.wert(s("Cookie")).contains(s("sitzung=geheim123"));
        return testbib::Antwort::html(da ? s("<p id='s'>angemeldet</p>") : s("<p id='s'>abgemeldet</p>"));
    });
}

QString seitentext(QWebEnginePage& seite) {
    return testbib::skript(seite, s("document.getElementById('s') ? document.getElementById('s').textContent : ''")).toString();
}

}  // namespace

class TestWebProfile : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { anmeldeshop_einrichten(); }
    void cleanupTestCase() { browser::profile_abbauen(); }

    // Must come first: before any profile exists, saving waits for nothing.
    void daten_sichern_ohne_profil() {
        if (!browser::profilnamen().isEmpty()) QSKIP("Ein Profil besteht schon.");
        QElapsedTimer uhr;
        uhr.start();
        browser::daten_sichern();
        QVERIFY(uhr.elapsed() < 500);
    }

    void standardprofil() {
        const QString daten = db::data_dir();
        QWebEngineProfile* standard = browser::profil();
        QCOMPARE(browser::profil(QString()), standard);
        QCOMPARE(browser::profil(s("Standard")), standard);
        QCOMPARE(standard->storageName(), s("kelvaro"));
        QCOMPARE(QDir(standard->persistentStoragePath()), QDir(QDir(daten).filePath(s("browser"))));
        QCOMPARE(QDir(standard->cachePath()), QDir(QDir(daten).filePath(s("browser/cache"))));
        QCOMPARE(standard->persistentCookiesPolicy(), QWebEngineProfile::ForcePersistentCookies);
        // No HTTP cache that could answer a read with an old price.
        QCOMPARE(standard->httpCacheType(), QWebEngineProfile::MemoryHttpCache);
        QCOMPARE(standard->httpCacheMaximumSize(), 1);
        QVERIFY(!standard->isOffTheRecord());
        QVERIFY(!standard->httpUserAgent().contains(s("QtWebEngine")));
        QVERIFY(standard->settings()->testAttribute(QWebEngineSettings::LocalStorageEnabled));
        QVERIFY(!standard->settings()->testAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls));
        QCOMPARE(browser::profilnamen().value(0), s("Standard"));
    }

    // The quit's wait for the engine's cookie work ends once the engine has answered, long
    // before its bound, also with a cookie in the store.
    void daten_sichern_bis_ruhe_endet_mit_der_antwort() {
        QWebEngineProfile* p = browser::profil();
        QNetworkCookie keks(QByteArrayLiteral("ruhe"), QByteArrayLiteral("1"));
        keks.setDomain(s("www.ruhe.test"));
        keks.setPath(s("/"));
        keks.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(1));
        p->cookieStore()->setCookie(keks, QUrl(s("https://www.ruhe.test/")));
        QElapsedTimer uhr;
        uhr.start();
        browser::daten_sichern_bis_ruhe(60000, 100);
        QVERIFY2(uhr.elapsed() < 20000, qPrintable(QString::number(uhr.elapsed())));
        p->cookieStore()->deleteCookie(keks, QUrl(s("https://www.ruhe.test/")));
    }

    void eigenes_profil_und_ordnerkarte() {
        browser::ordnerzuordnung_setzen({{s("Außen Dienst"), s("browser_aussen_dienst")}});
        QWebEngineProfile* p = browser::profil(s("Außen Dienst"));
        QCOMPARE(p->storageName(), s("kelvaro_Außen Dienst"));
        const QString ordner = QDir(db::data_dir()).filePath(s("browser_aussen_dienst"));
        QCOMPARE(QDir(p->persistentStoragePath()), QDir(ordner));
        QCOMPARE(browser::profil(s("Außen Dienst")), p);
        // A new map moves no profile that exists; the folder lookups follow it at once.
        browser::ordnerzuordnung_setzen({{s("Außen Dienst"), s("browser_anders")}});
        QCOMPARE(QDir(p->persistentStoragePath()), QDir(ordner));
        QCOMPARE(QDir(browser::speicherort(s("Außen Dienst"))), QDir(QDir(db::data_dir()).filePath(s("browser_anders"))));
        // A name the map does not hold lives in the default folder.
        QCOMPARE(QDir(browser::speicherort(s("Unbekannt"))), QDir(QDir(db::data_dir()).filePath(s("browser"))));
        browser::ordnerzuordnung_setzen({});
    }

    // Folder names come from the database, which backups and packages fill.
    void unsichere_ordner_data() {
        QTest::addColumn<QString>("ordner");
        QTest::newRow("Sicherungen") << s("sicherungen");
        QTest::newRow("Elternordner") << s("../browser_x");
        QTest::newRow("Unterordner") << s("browser_x/../../y");
        QTest::newRow("Großbuchstaben") << s("browser_X");
        QTest::newRow("nur Vorsilbe") << s("browser_");
        QTest::newRow("absolut") << s("/tmp/browser_x");
        QTest::newRow("Punkt") << s("browser_x.y");
    }
    void unsichere_ordner() {
        QFETCH(QString, ordner);
        browser::ordnerzuordnung_setzen({{s("Gefahr"), ordner}});
        QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler, browser::speicherort(s("Gefahr")));
        QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler, browser::profil(s("Gefahr")));
        QVERIFY(!browser::profilnamen().contains(s("Gefahr")));
        browser::ordnerzuordnung_setzen({});
    }

    void ordner_als_verweis_abgewiesen() {
        const QString daten = db::data_dir();
        QTemporaryDir draussen;
        QVERIFY(QFile::link(draussen.path(), QDir(daten).filePath(s("browser_verweis"))));
        browser::ordnerzuordnung_setzen({{s("Verweis"), s("browser_verweis")}});
        QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler, browser::speicherort(s("Verweis")));
        browser::ordnerzuordnung_setzen({});
    }

    // A link whose target does not exist yet is refused as well: the folder would be made
    // wherever it points.
    void verweis_ins_leere_abgewiesen() {
        const QString daten = db::data_dir();
        QTemporaryDir draussen;
        const QString ziel = draussen.filePath(s("noch_nicht"));
        const QString verweis = QDir(daten).filePath(s("browser_leerverweis"));
        QVERIFY(QFile::link(ziel, verweis));
        QVERIFY(!QFileInfo::exists(verweis));
        QVERIFY(!browser::profilpfad(s("browser_leerverweis")));
        browser::ordnerzuordnung_setzen({{s("Leerverweis"), s("browser_leerverweis")}});
        try {
            browser::speicherort(s("Leerverweis"));
            QFAIL("speicherort took the link");
        } catch (const basis::Laufzeitfehler& f) {
            QVERIFY2(f.meldung().contains(s("liegt nicht im Datenordner")), qPrintable(f.meldung()));
        }
        QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler, browser::profil(s("Leerverweis")));
        QVERIFY(!browser::profilnamen().contains(s("Leerverweis")));
        QVERIFY(!QFileInfo::exists(ziel));
        browser::ordnerzuordnung_setzen({});
    }

    // A record without a folder is damaged: it is refused before anything is made, never
    // given the default profile's folder (and with it Standard's logins and cookies).
    void leerer_ordner_abgewiesen() {
        browser::ordnerzuordnung_setzen({{s("Ohne Ordner"), QString()}, {s("Standard"), QString()}});
        QCOMPARE(browser::ordnerzuordnung().at(s("Ohne Ordner")), QString());
        try {
            browser::speicherort(s("Ohne Ordner"));
            QFAIL("speicherort gave a folder");
        } catch (const basis::Laufzeitfehler& f) {
            QCOMPARE(f.meldung(), s("Das Browserprofil „Ohne Ordner“ hat keinen Speicherordner. Die Profildaten sind "
                                    "beschädigt; bitte das Profil neu anlegen."));
        }
        QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler, browser::profil(s("Ohne Ordner")));
        QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler, browser::neue_seite(nullptr, s("Ohne Ordner")));
        QVERIFY(!browser::profilnamen().contains(s("Ohne Ordner")));
        // The default profile keeps its own folder whatever its record says.
        QCOMPARE(QDir(browser::speicherort(s("Standard"))), QDir(QDir(db::data_dir()).filePath(s("browser"))));
        browser::ordnerzuordnung_setzen({});
    }

    // Two records naming one folder (a restored backup can write them): the first profile
    // opened has it, the second is refused while the first is open, never opened on it too.
    void geteilter_ordner_nur_einmal_offen() {
        browser::ordnerzuordnung_setzen({{s("Teil A"), s("browser_teil")}, {s("Teil B"), s("browser_teil")}});
        QWebEngineProfile* a = browser::profil(s("Teil A"));
        QVERIFY(a);
        try {
            browser::profil(s("Teil B"));
            QFAIL("a second profile was opened on the same folder");
        } catch (const basis::Laufzeitfehler& f) {
            QVERIFY2(f.meldung().contains(s("„Teil A“")) && f.meldung().contains(s("„Teil B“")), qPrintable(f.meldung()));
        }
        QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler, browser::neue_seite(nullptr, s("Teil B")));
        QCOMPARE(browser::profil(s("Teil A")), a);
        browser::ordnerzuordnung_setzen({});
    }

    void umbenennen() {
        QWebEngineProfile* alt = browser::profil(s("Vorher"));
        browser::profilname_umbenennen(s("Vorher"), s("Vorher"));
        QCOMPARE(browser::profil(s("Vorher")), alt);
        browser::profilname_umbenennen(s("Vorher"), s("Nachher"));
        QCOMPARE(browser::profil(s("Nachher")), alt);
        QVERIFY(browser::profilnamen().contains(s("Nachher")));
        QVERIFY(browser::spiegel_von(s("Nachher")));
        QVERIFY(!browser::spiegel_von(s("Vorher")));
        QCOMPARE(browser::profilnamen().last(), s("Nachher"));
    }

    // A profile renamed before it was first opened keeps its own folder, not Standard's.
    void umbenennen_nimmt_ordner_mit() {
        browser::ordnerzuordnung_setzen({{s("Filiale"), s("browser_filiale")}});
        browser::profilname_umbenennen(s("Filiale"), s("Filiale Nord"));
        QCOMPARE(QFileInfo(browser::speicherort(s("Filiale Nord"))).fileName(), s("browser_filiale"));
        QVERIFY(!browser::ordnerzuordnung().count(s("Filiale")));
        browser::ordnerzuordnung_setzen({});
    }

    void vorwaermen() {
        browser::profile_vorwaermen({QString(), s("Standard"), s("Warm"), s("Warm")});
        const QStringList namen = browser::profilnamen();
        QCOMPARE(namen.count(s("Warm")), 1);
        QCOMPARE(namen.value(0), s("Standard"));
    }

    // The engine's warm-up: once, with a hidden page that is gone after its load.
    void motor_vorwaermen() {
        QVERIFY(!browser::motor_bereit());
        QVERIFY(!browser::motor_startet());
        const QPointer<QWebEnginePage> seite = browser::motor_vorwaermen();
        QVERIFY(seite);
        QVERIFY(browser::motor_startet());
        QTRY_VERIFY_WITH_TIMEOUT(browser::motor_bereit(), 20000);
        QVERIFY(!browser::motor_startet());
        QTRY_VERIFY(seite.isNull());
        QVERIFY(!browser::motor_vorwaermen());
        QVERIFY(!browser::motor_startet());
        QVERIFY(browser::motor_bereit());
    }

    void seiten_und_bilder() {
        browser::bilder_laden_setzen(false);
        std::unique_ptr<browser::BrowserSeite> folgt(browser::neue_seite());
        QCOMPARE(folgt->profile(), browser::profil());
        QVERIFY(!folgt->parent());
        std::unique_ptr<browser::BrowserSeite> ohne(browser::neue_seite(nullptr, s("Standard"), false));
        std::unique_ptr<browser::BrowserSeite> bedienen(browser::bedienseite());
        QVERIFY(!folgt->settings()->testAttribute(QWebEngineSettings::AutoLoadImages));
        QVERIFY(bedienen->settings()->testAttribute(QWebEngineSettings::AutoLoadImages));
        browser::bilder_laden_setzen(true);
        QVERIFY(browser::bilder_laden_aktiv());
        QVERIFY(folgt->settings()->testAttribute(QWebEngineSettings::AutoLoadImages));
        QVERIFY(!ohne->settings()->testAttribute(QWebEngineSettings::AutoLoadImages));
        browser::seitenbilder_setzen(ohne.get(), true);
        QVERIFY(ohne->settings()->testAttribute(QWebEngineSettings::AutoLoadImages));
        browser::seitenbilder_setzen(nullptr, true);
        browser::bilder_laden_setzen(false);
        QVERIFY(!browser::bilder_laden_aktiv());
    }

    void kennung() {
        QWebEngineProfile* standard = browser::profil();
        const QString vorher = standard->httpUserAgent();
        browser::user_agent_setzen(s("Mozilla/5.0 (Test) Kennung/1"));
        QCOMPARE(standard->httpUserAgent(), s("Mozilla/5.0 (Test) Kennung/1"));
        QCOMPARE(browser::profil(s("Später"))->httpUserAgent(), s("Mozilla/5.0 (Test) Kennung/1"));
        browser::user_agent_setzen(QString());
        QCOMPARE(standard->httpUserAgent(), vorher);
        QVERIFY(!browser::profil(s("Später"))->httpUserAgent().contains(s("QtWebEngine")));
        QCOMPARE(browser::ohne_engine_kennung(s("A/1 QtWebEngine/6.4.2 Chrome/102")), s("A/1 Chrome/102"));
    }

    void cookiespiegel() {
        QVERIFY(browser::cookies_fuer(s("anmelde-shop.test"), s("Nie gemacht")).empty());
        QVERIFY(!browser::profilnamen().contains(s("Nie gemacht")));
        std::unique_ptr<browser::BrowserSeite> seite(browser::neue_seite(nullptr, s("Spiegel")));
        QVERIFY(testbib::laden(*seite, QUrl(s("http://www.anmelde-shop.test/anmelden"))));
        QVERIFY(testbib::warten_bis([] { return browser::cookies_fuer(s("anmelde-shop.test"), s("Spiegel")).count(s("sitzung")); }));
        const auto cookies = browser::cookies_fuer(s("www.anmelde-shop.test"), s("Spiegel"));
        QCOMPARE(cookies.at(s("sitzung")), s("geheim123"));
        QCOMPARE(cookies.at(s("ansicht")), s("liste"));
        // Only the retailer and its sub-domains: not a parent name, not one that merely ends
        // in the same letters.
        QVERIFY(browser::cookies_fuer(s("shop.test"), s("Spiegel")).empty());
        QVERIFY(browser::cookies_fuer(s("www.anmelde-shop.test.de"), s("Spiegel")).empty());
        QVERIFY(browser::cookies_fuer(s("anmelde-shop.test")).empty());
        QCOMPARE(browser::cookies_fuer_alle(s("anmelde-shop.test")).at(s("sitzung")), s("geheim123"));
        const auto objekte = browser::cookieobjekte_von(s("Spiegel"));
        QVERIFY(objekte->finden({s("www.anmelde-shop.test"), s("/konto"), s("ansicht")}));
        QVERIFY(objekte->finden({s("www.anmelde-shop.test"), s("/"), s("sitzung")})->isHttpOnly());
        // A removed cookie leaves the mirror.
        browser::profil(s("Spiegel"))->cookieStore()->deleteAllCookies();
        QVERIFY(testbib::warten_bis([] { return browser::cookies_fuer(s("anmelde-shop.test"), s("Spiegel")).empty(); }));
        QVERIFY(objekte->empty());
    }

    // Cookies set into a store: the same name under two paths, the same name under two
    // domains, a value that is no ASCII.
    void spiegel_pfade_und_domains() {
        // A page brings the profile's network side up; cookies set before it may be dropped.
        std::unique_ptr<browser::BrowserSeite> seite(browser::neue_seite(nullptr, s("Pfade")));
        QVERIFY(testbib::laden(*seite, QUrl(s("http://www.anmelde-shop.test/konto"))));
        QWebEngineCookieStore* speicher = browser::profil(s("Pfade"))->cookieStore();
        const auto setzen = [&](const char* domain, const char* pfad, const char* name, const QByteArray& wert) {
            QNetworkCookie cookie(name, wert);
            cookie.setDomain(s(domain));
            cookie.setPath(s(pfad));
            cookie.setExpirationDate(QDateTime::currentDateTime().addDays(3));
            speicher->setCookie(cookie, QUrl(s("http://www.example.test/")));
        };
        setzen(".example.test", "/", "sid", "A");
        setzen("www.example.test", "/", "sid", "B");
        setzen("www.example.test", "/a", "tief", "1");
        setzen("www.example.test", "/", "tief", "2");
        setzen("www.example.test", "/", "leer", "");
        setzen("www.example.test", "/", "umlaut", QByteArray("\xe4"));
        const auto objekte = browser::cookieobjekte_von(s("Pfade"));
        QVERIFY(testbib::warten_bis([&] { return objekte->size() == 6; }));
        const auto cookies = browser::cookies_fuer(s("example.test"), s("Pfade"));
        QCOMPARE(cookies.at(s("sid")), s("B"));
        QCOMPARE(browser::cookies_fuer(s("www.example.test"), s("Pfade")).at(s("sid")), s("B"));
        QCOMPARE(cookies.at(s("tief")), s("2"));
        QVERIFY(!cookies.count(s("leer")));
        QCOMPARE(cookies.at(s("umlaut")), QString(QChar(0xe4)));
        const auto spiegel = browser::spiegel_von(s("Pfade"));
        // A domain set on a cookie comes back with its leading dot.
        QVERIFY(spiegel->finden({s(".www.example.test"), s("leer")}));
        // Removing the cookie of one path removes the value, although the other path's stays.
        QNetworkCookie weg("tief", "2");
        weg.setDomain(s("www.example.test"));
        weg.setPath(s("/"));
        speicher->deleteCookie(weg, QUrl(s("http://www.example.test/")));
        QVERIFY(testbib::warten_bis([&] { return objekte->size() == 5; }));
        QVERIFY(!spiegel->finden({s(".www.example.test"), s("tief")}));
        QVERIFY(objekte->finden({s(".www.example.test"), s("/a"), s("tief")}));
    }

    void daten_sichern_wartet() {
        browser::profil();
        QElapsedTimer uhr;
        uhr.start();
        browser::daten_sichern(150);
        QVERIFY(uhr.elapsed() >= 150);
    }

    // A login in one process is there in the next one: the quit path lets the engine write
    // its cookies (the session cookie included) before the process ends.
    void anmeldung_ueberlebt_das_ende() {
        QTemporaryDir daten;
        const auto kind = [&](const char* schritt) { return testbib::kindprozess(s("kind"), s(schritt), daten.path()); };
        const auto [erst, erst_text] = kind("anmelden");
        QVERIFY2(erst == 0, qPrintable(erst_text.right(2000)));
        const auto [dann, dann_text] = kind("pruefen");
        QVERIFY2(dann == 0, qPrintable(dann_text.right(2000)));
    }

    // The two halves of the test above, each in a process of its own.
    void kind() {
        const QString schritt = qEnvironmentVariable("KELVARO_KIND_SCHRITT");
        if (schritt.isEmpty()) QSKIP("Läuft nur als Kindprozess.");
        qputenv("APPDATA", qgetenv("KELVARO_KIND_DATEN"));
        std::unique_ptr<browser::BrowserSeite> seite(browser::bedienseite());
        if (schritt == u"anmelden") {
            QVERIFY(testbib::laden(*seite, QUrl(s("http://www.anmelde-shop.test/anmelden"))));
            QCOMPARE(seitentext(*seite), s("Willkommen"));
            // The program's own way out: the quit signal's wait, then pages, then profiles.
            seite.reset();
            browser::daten_sichern(300);
            browser::profile_abbauen();
            QVERIFY(browser::profil_eingerichtet());
            // Written by the time the profiles are gone, not at some point after: the process
            // may end right here.
            const browser::Shopliste in_der_datei = browser::detail::shops_aus_datei();
            QVERIFY2(!in_der_datei.empty() && in_der_datei.front().first == s("anmelde-shop.test"),
                     qPrintable(QString::number(in_der_datei.size())));
        } else {
            QVERIFY(testbib::laden(*seite, QUrl(s("http://www.anmelde-shop.test/konto"))));
            QCOMPARE(seitentext(*seite), s("angemeldet"));
        }
    }
};

KELVARO_WEBTEST_MAIN(TestWebProfile)
#include "test_web_profile.moc"

// Copying a profile's state into a new profile: the refusals, the selection of storage
// files, a file that cannot be replaced, and a login that works in the copy.
#include "basis/fehler.h"
#include "basis/uhr.h"
#include "bib/uhrantrieb.h"
#include "bib/webtest.h"
#include "browser/cookies.h"
#include "browser/kopieren.h"
#include "browser/profile.h"
#include "browser/seite.h"
#include "db/datenbank.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

#include <map>
#include <mutex>

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

const QString SHOP = s("www.kopier-shop.test");

// The Cookie line "/konto" received last.
std::mutex sperre;
QString konto_cookies;

void shop_einrichten() {
    testbib::Testweb& web = testbib::testweb();
    web.handler(SHOP, s("/anmelden"), [](const testbib::Anfrage&) {
        auto antwort = testbib::Antwort::html(s("<p id='s'>Willkommen</p>"));
        antwort.cookies << s("sitzung=kopie42; Path=/; HttpOnly") << s("ansicht=liste; Path=/konto")
                        << s("markt=filiale7; Domain=.kopier-shop.test; Path=/; Max-Age=86400");
        return antwort;
    });
    web.handler(SHOP, s("/speicher"), [](const testbib::Anfrage&) {
        return testbib::Antwort::html(s("<p id='s'>gespeichert</p><script>localStorage.setItem('filiale', 'nord');</script>"));
    });
    web.handler(SHOP, s("/lesen"), [](const testbib::Anfrage&) { return testbib::Antwort::html(s("<p id='s'></p>")); });
    web.handler(SHOP, s("/konto"), [](const testbib::Anfrage& a) {
        const QString kopf = a.kopf.wert(s("Cookie"));
        {
            const std::lock_guard<std::mutex> halten(sperre);
            konto_cookies = kopf;
        }
        const bool da = kopf.contains(s("sitzung=kopie42")) && kopf.contains(s("markt=filiale7"));
        return testbib::Antwort::html(da ? s("<p id='s'>angemeldet</p>") : s("<p id='s'>abgemeldet</p>"));
    });
}

// Enters `name` -> `ordner` into the folder map, as the callers do for a profile just made.
void eintragen(const QString& name, const QString& ordner) {
    std::map<QString, QString> karte = browser::ordnerzuordnung();
    karte[name] = ordner;
    browser::ordnerzuordnung_setzen(karte);
}

QString daten(const QString& relativ) { return QDir(db::data_dir()).filePath(relativ); }

void schreiben(const QString& pfad, const QByteArray& inhalt) {
    QDir().mkpath(QFileInfo(pfad).path());
    QFile datei(pfad);
    QVERIFY2(datei.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(pfad));
    datei.write(inhalt);
}

QByteArray lesen(const QString& pfad) {
    QFile datei(pfad);
    return datei.open(QIODevice::ReadOnly) ? datei.readAll() : QByteArray("<fehlt>");
}

QString erfolg(int cookies, int dateien, const QString& zusatz = {}) {
    return s("Anmeldung und Marktzustand wurden übernommen (%1 %2, %3 %4)%5.")
        .arg(cookies)
        .arg(cookies == 1 ? s("Cookie") : s("Cookies"))
        .arg(dateien)
        .arg(dateien == 1 ? s("Speicherdatei") : s("Speicherdateien"))
        .arg(zusatz);
}

}  // namespace

class TestWebKopieren : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { shop_einrichten(); }
    void cleanupTestCase() { browser::profile_abbauen(); }

    void abgewiesen_data() {
        QTest::addColumn<QString>("quelle");
        QTest::addColumn<QString>("ziel");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("beide leer") << QString() << QString() << s("Quell- und Zielprofil sind identisch.");
        QTest::newRow("leer und Standard") << QString() << s("Standard") << s("Quell- und Zielprofil sind identisch.");
        QTest::newRow("Ziel offen") << s("Standard") << s("Offen") << s("Das neue Profil wurde bereits geöffnet.");
        QTest::newRow("Standard als Ziel") << s("Offen") << s("Standard") << s("Das neue Profil wurde bereits geöffnet.");
        QTest::newRow("Ziel ohne Ordner") << s("Standard") << s("Unbekannt")
                                          << s("Beide Profile verwenden denselben Speicherordner.");
        QTest::newRow("Quelle ohne Ordner") << s("Ohne Sitzung") << s("Neu A")
                                            << s("Im bisherigen Profil ist noch keine Sitzung gespeichert.");
    }
    void abgewiesen() {
        QFETCH(QString, quelle);
        QFETCH(QString, ziel);
        QFETCH(QString, meldung);
        eintragen(s("Offen"), s("browser_offen"));
        eintragen(s("Ohne Sitzung"), s("browser_ohne_sitzung"));
        eintragen(s("Neu A"), s("browser_neu_a"));
        browser::profil(s("Offen"));
        browser::profil();
        QCOMPARE(browser::profilzustand_kopieren(quelle, ziel), std::make_pair(false, meldung));
        // A refusal makes no folder and no profile.
        QVERIFY(!QFileInfo::exists(daten(s("browser_ohne_sitzung"))));
        QVERIFY(!QFileInfo::exists(daten(s("browser_neu_a"))));
        QVERIFY(!browser::profilnamen().contains(s("Neu A")));
        QVERIFY(!browser::profilnamen().contains(s("Unbekannt")));
    }

    // Folder names come from the database: one the registry refuses stops the copy with its
    // error before anything is written.
    void unsichere_ordner_data() {
        QTest::addColumn<QString>("quellordner");
        QTest::addColumn<QString>("zielordner");
        QTest::newRow("Ziel im Elternordner") << s("browser_gut") << s("../browser_x");
        QTest::newRow("Quelle absolut") << s("/tmp/browser_x") << s("browser_gut_ziel");
        QTest::newRow("Ziel als Verweis") << s("browser_gut") << s("browser_verweis");
    }
    void unsichere_ordner() {
        QFETCH(QString, quellordner);
        QFETCH(QString, zielordner);
        schreiben(daten(s("browser_gut/Local Storage/a")), "a");
        QTemporaryDir draussen;
        QFile::remove(daten(s("browser_verweis")));
        QVERIFY(QFile::link(draussen.path(), daten(s("browser_verweis"))));
        eintragen(s("Q unsicher"), quellordner);
        eintragen(s("Z unsicher"), zielordner);
        QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler, browser::profilzustand_kopieren(s("Q unsicher"), s("Z unsicher")));
        QVERIFY(QDir(draussen.path()).isEmpty());
        QVERIFY(!QFileInfo::exists(daten(s("browser_gut_ziel"))));
        QVERIFY(!browser::profilnamen().contains(s("Z unsicher")));
    }

    // Only the state folders and files at the top; below them everything but lock files;
    // the target keeps its own files; time stamps come along.
    void dateiauswahl() {
        eintragen(s("Dateien"), s("browser_dateien"));
        eintragen(s("Dateien Kopie"), s("browser_dateien_kopie"));
        const QString q = daten(s("browser_dateien"));
        const QString z = daten(s("browser_dateien_kopie"));
        schreiben(q + s("/Local Storage/probe/000003.log"), "ls-neu");
        schreiben(q + s("/Local Storage/probe/LOCK"), "quelle");
        schreiben(q + s("/IndexedDB/https_x_0.indexeddb.blob/1/00/1"), "blob");
        schreiben(q + s("/WEBSTORAGE/eintrag"), "web");
        QVERIFY(QDir().mkpath(q + s("/Session Storage")));
        schreiben(q + s("/TRANSPORTSECURITY"), "{}");
        schreiben(q + s("/LOCK"), "quelle");
        schreiben(q + s("/Preferences"), "quelle");
        schreiben(q + s("/cache/Cache_Data/index"), "quelle");
        schreiben(q + s("/GPUCache/data_0"), "quelle");
        // A link in the source could carry any file of the machine into the copy.
        QTemporaryDir draussen;
        schreiben(draussen.filePath(s("geheim")), "geheim");
        QVERIFY(QFile::link(draussen.filePath(s("geheim")), q + s("/Cookies")));
        QVERIFY(QFile::link(draussen.filePath(s("geheim")), q + s("/Local Storage/probe/verweis")));
        schreiben(z + s("/Local Storage/probe/000003.log"), "ls-alt");
        schreiben(z + s("/Local Storage/nur_im_ziel"), "bleibt");
        schreiben(z + s("/eigen.txt"), "eigen");
        const QDateTime alt(QDate(2020, 5, 4), QTime(3, 2, 1));
        {
            QFile datei(q + s("/TRANSPORTSECURITY"));
            QVERIFY(datei.open(QIODevice::ReadWrite));
            QVERIFY(datei.setFileTime(alt, QFileDevice::FileModificationTime));
        }

        const auto [ok, meldung] = browser::profilzustand_kopieren(s("Dateien"), s("Dateien Kopie"));
        // The source store reports nothing: the files alone make the copy.
        QCOMPARE(meldung, erfolg(0, 4));
        QVERIFY(ok);
        QCOMPARE(lesen(z + s("/Local Storage/probe/000003.log")), QByteArray("ls-neu"));
        QCOMPARE(lesen(z + s("/Local Storage/nur_im_ziel")), QByteArray("bleibt"));
        QCOMPARE(lesen(z + s("/eigen.txt")), QByteArray("eigen"));
        QCOMPARE(lesen(z + s("/IndexedDB/https_x_0.indexeddb.blob/1/00/1")), QByteArray("blob"));
        QCOMPARE(lesen(z + s("/WEBSTORAGE/eintrag")), QByteArray("web"));
        QCOMPARE(lesen(z + s("/TRANSPORTSECURITY")), QByteArray("{}"));
        QCOMPARE(QFileInfo(z + s("/TRANSPORTSECURITY")).lastModified(), alt);
        QVERIFY(QFileInfo(z + s("/Session Storage")).isDir());
        QVERIFY(lesen(z + s("/Cookies")) != QByteArray("geheim"));
        QVERIFY(!QFileInfo::exists(z + s("/Local Storage/probe/verweis")));
        // The engine of the new profile may make such files of its own, never with this content.
        for (const char* nicht : {"/Local Storage/probe/LOCK", "/LOCK", "/Preferences", "/cache/Cache_Data/index",
                                  "/GPUCache/data_0"})
            QVERIFY2(lesen(z + s(nicht)) != QByteArray("quelle"), nicht);
        // The source is as it was.
        QCOMPARE(lesen(q + s("/Local Storage/probe/000003.log")), QByteArray("ls-neu"));
        QVERIFY(browser::profilnamen().contains(s("Dateien Kopie")));
        QCOMPARE(browser::profilzustand_kopieren(s("Dateien"), s("Dateien Kopie")),
                 std::make_pair(false, s("Das neue Profil wurde bereits geöffnet.")));
    }

    // A file that cannot be replaced is counted and named; the others still come.
    void datei_ausgelassen() {
        eintragen(s("Sperre"), s("browser_sperre"));
        eintragen(s("Sperre Kopie"), s("browser_sperre_kopie"));
        const QString q = daten(s("browser_sperre"));
        const QString z = daten(s("browser_sperre_kopie"));
        schreiben(q + s("/Local Storage/a"), "a");
        schreiben(q + s("/Local Storage/b"), "b");
        // In the target a folder with content stands where the file goes.
        schreiben(z + s("/Local Storage/b/drin"), "x");
        const auto [ok, meldung] = browser::profilzustand_kopieren(s("Sperre"), s("Sperre Kopie"));
        QVERIFY(ok);
        QCOMPARE(meldung, erfolg(0, 1, s(" (1 gesperrte Hilfsdatei ausgelassen)")));
        QCOMPARE(lesen(z + s("/Local Storage/a")), QByteArray("a"));
    }

    // Nothing to take over: refused, but the target folder and profile object exist now.
    void nichts_zu_uebernehmen() {
        eintragen(s("Leer"), s("browser_leer"));
        eintragen(s("Leer Kopie"), s("browser_leer_kopie"));
        QVERIFY(QDir().mkpath(daten(s("browser_leer"))));
        QCOMPARE(browser::profilzustand_kopieren(s("Leer"), s("Leer Kopie")),
                 std::make_pair(false, s("Die bisherige Sitzung konnte nicht übernommen werden.")));
        QVERIFY(QFileInfo(daten(s("browser_leer_kopie"))).isDir());
        QVERIFY(browser::profilnamen().contains(s("Leer Kopie")));
    }

    // The cookie waits run on the program's clock and are bounded: the source's store for
    // at most 1200 ms, the target's reports for at most 1000 ms, both ended by 120 ms of quiet.
    void wartet_auf_programmuhr() {
        eintragen(s("Uhr"), s("browser_uhr"));
        eintragen(s("Uhr Kopie"), s("browser_uhr_kopie"));
        {
            std::unique_ptr<browser::BrowserSeite> seite(browser::neue_seite(nullptr, s("Uhr")));
            QVERIFY(testbib::laden(*seite, QUrl(s("http://www.kopier-shop.test/anmelden"))));
            QVERIFY(testbib::warten_bis([] { return browser::cookies_fuer(s("kopier-shop.test"), s("Uhr")).size() == 3; }));
        }
        basis::TestUhr uhr;
        QElapsedTimer echt;
        echt.start();
        const auto [ok, meldung] = [&] {
            testbib::Uhrantrieb antrieb(uhr);
            return browser::profilzustand_kopieren(s("Uhr"), s("Uhr Kopie"));
        }();
        QVERIFY2(ok, qPrintable(meldung));
        QVERIFY(echt.elapsed() < 8000);
        const QList<int> zeiten = uhr.registrierte();
        QVERIFY(zeiten.contains(1200));
        QVERIFY(zeiten.contains(1000));
        QVERIFY(zeiten.contains(120));
        for (int ms : zeiten) QVERIFY(ms == 120 || ms == 1000 || ms == 1200);
    }

    // A login, a path cookie and a market cookie for the whole domain work in the copy; each
    // cookie is handed over once although the mirror knew it and the store reported it.
    void anmeldung_uebernommen() {
        eintragen(s("Kunde"), s("browser_kunde"));
        eintragen(s("Kunde Kopie"), s("browser_kunde_kopie"));
        {
            std::unique_ptr<browser::BrowserSeite> seite(browser::neue_seite(nullptr, s("Kunde")));
            QVERIFY(testbib::laden(*seite, QUrl(s("http://www.kopier-shop.test/anmelden"))));
            QVERIFY(testbib::warten_bis([] { return browser::cookies_fuer(s("kopier-shop.test"), s("Kunde")).size() == 3; }));
        }
        const auto [ok, meldung] = browser::profilzustand_kopieren(s("Kunde"), s("Kunde Kopie"));
        QVERIFY2(ok, qPrintable(meldung));
        QVERIFY2(meldung.startsWith(s("Anmeldung und Marktzustand wurden übernommen (3 Cookies, ")), qPrintable(meldung));
        QVERIFY(!meldung.contains(s("ausgelassen")));
        const auto cookies = browser::cookies_fuer(s("kopier-shop.test"), s("Kunde Kopie"));
        QCOMPARE(cookies.at(s("sitzung")), s("kopie42"));
        QCOMPARE(cookies.at(s("markt")), s("filiale7"));
        QCOMPARE(cookies.at(s("ansicht")), s("liste"));
        std::unique_ptr<browser::BrowserSeite> seite(browser::neue_seite(nullptr, s("Kunde Kopie")));
        QVERIFY(testbib::laden(*seite, QUrl(s("http://www.kopier-shop.test/konto"))));
        QCOMPARE(testbib::skript(*seite, s("document.getElementById('s').textContent")).toString(), s("angemeldet"));
        {
            // Each cookie once: a host-only cookie handed over as a domain cookie came twice.
            const std::lock_guard<std::mutex> halten(sperre);
            for (const char* name : {"sitzung=", "markt=", "ansicht="})
                QVERIFY2(konto_cookies.count(s(name)) == 1, qPrintable(konto_cookies));
        }
        // The source keeps its login.
        QCOMPARE(browser::cookies_fuer(s("kopier-shop.test"), s("Kunde")).at(s("sitzung")), s("kopie42"));
    }

    // What a shop keeps in the page's local storage (a chosen branch) comes along.
    void lokaler_speicher_uebernommen() {
        eintragen(s("Filiale"), s("browser_filiale"));
        eintragen(s("Filiale Kopie"), s("browser_filiale_kopie"));
        {
            std::unique_ptr<browser::BrowserSeite> seite(browser::bedienseite(nullptr, s("Filiale")));
            QVERIFY(testbib::laden(*seite, QUrl(s("http://www.kopier-shop.test/speicher"))));
            QCOMPARE(testbib::skript(*seite, s("localStorage.getItem('filiale')")).toString(), s("nord"));
        }
        // The engine writes local storage on its own time; the files must be there to copy.
        QVERIFY(testbib::warten_bis([] { return QFileInfo::exists(daten(s("browser_filiale/Local Storage/leveldb"))); }));
        const auto [ok, meldung] = browser::profilzustand_kopieren(s("Filiale"), s("Filiale Kopie"));
        QVERIFY2(ok, qPrintable(meldung));
        std::unique_ptr<browser::BrowserSeite> seite(browser::bedienseite(nullptr, s("Filiale Kopie")));
        QVERIFY(testbib::laden(*seite, QUrl(s("http://www.kopier-shop.test/lesen"))));
        QCOMPARE(testbib::skript(*seite, s("localStorage.getItem('filiale')")).toString(), s("nord"));
    }
};

KELVARO_WEBTEST_MAIN(TestWebKopieren)
#include "test_web_kopieren.moc"

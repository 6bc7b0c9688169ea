// Discarding a profile, emptying all profile folders and clearing the caches: only profile
// folders in the data folder are touched, never the backups or the default profile's logins.
#include "basis/uhr.h"
#include "bib/webtest.h"
#include "browser/cookies.h"
#include "browser/profile.h"
#include "browser/seite.h"
#include "browser/verwerfen.h"
#include "db/datenbank.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QUrl>
#include <QWebEngineProfile>

#include <memory>
#include <mutex>

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

QString im_datenordner(const QString& pfad) { return QDir(db::data_dir()).filePath(pfad); }

// A file of a profile folder that stands in for the profile's logins and other data. It
// bears none of the engine's own names (Cookies, a Local Storage log, ...): an open profile's
// engine reads those as its databases, and a few bytes of "x" are a damaged one, which the
// engine does not survive being torn down from while it still reads it.
const QString PROBE = QStringLiteral("kelvaro-probe");

// The Cookie lines the shop's "/echo" received, in order.
std::mutex sperre;
QStringList echo_cookies;

QString letzte_cookies() {
    const std::lock_guard<std::mutex> halten(sperre);
    return echo_cookies.isEmpty() ? QString() : echo_cookies.last();
}

QUrl shop(const QString& pfad) { return QUrl(s("http://www.verwerf-shop.test") + pfad); }

// A muted page of profile `name` that has loaded the shop's start page (its engine side up).
std::unique_ptr<browser::BrowserSeite> laufseite(const QString& name) {
    std::unique_ptr<browser::BrowserSeite> seite(browser::neue_seite(nullptr, name));
    seite->stumm_setzen(true);
    if (!testbib::laden(*seite, shop(s("/")))) return nullptr;
    return seite;
}

void datei_schreiben(const QString& pfad, qint64 groesse) {
    QDir().mkpath(QFileInfo(pfad).path());
    QFile datei(pfad);
    QVERIFY(datei.open(QIODevice::WriteOnly));
    datei.write(QByteArray(groesse, 'x'));
}

}  // namespace

class TestWebVerwerfen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        testbib::testweb().handler(s("www.verwerf-shop.test"), s("/"), [](const testbib::Anfrage&) {
            auto antwort = testbib::Antwort::html(s("<p>Start</p>"));
            antwort.cookies << s("markt=7; Path=/");
            return antwort;
        });
        // The market chooser: sets the market cookie it is given.
        testbib::testweb().handler(s("www.verwerf-shop.test"), s("/markt"), [](const testbib::Anfrage& a) {
            auto antwort = testbib::Antwort::html(s("<p>Markt gewählt</p>"));
            antwort.cookies << s("markt=%1; Path=/; Max-Age=86400").arg(a.abfrage);
            return antwort;
        });
        testbib::testweb().handler(s("www.verwerf-shop.test"), s("/echo"), [](const testbib::Anfrage& a) {
            const std::lock_guard<std::mutex> halten(sperre);
            echo_cookies << a.kopf.wert(s("Cookie"));
            return testbib::Antwort::html(s("<p>Echo</p>"));
        });
    }
    void cleanupTestCase() {
        browser::profile_abbauen();
    }
    void cleanup() { browser::ordnerzuordnung_setzen({}); }

    void abgewiesen_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ordner");
        QTest::addColumn<bool>("nur_schulung");
        QTest::newRow("leerer Name") << QString() << s("browser_x") << false;
        QTest::newRow("Standard") << s("Standard") << s("browser") << false;
        QTest::newRow("ohne Ordnereintrag") << s("Ohne") << QString() << false;
        QTest::newRow("Sicherungen") << s("Gefahr") << s("sicherungen") << false;
        QTest::newRow("Datenordner selbst") << s("Gefahr") << s(".") << false;
        QTest::newRow("hinaus") << s("Gefahr") << s("../browser_x") << false;
        QTest::newRow("Standardordner") << s("Gefahr") << s("browser") << false;
        QTest::newRow("keine Schulung") << s("Gefahr") << s("browser_markt") << true;
    }
    void abgewiesen() {
        QFETCH(QString, name);
        QFETCH(QString, ordner);
        QFETCH(bool, nur_schulung);
        std::map<QString, QString> karte;
        if (!ordner.isEmpty() && !name.isEmpty() && name != u"Ohne") karte[name] = ordner;
        browser::ordnerzuordnung_setzen(karte);
        // A profile that exists stays, as does everything in the data folder. (A record on
        // another record's folder is not opened at all while that one is open.)
        const bool gemacht = browser::ist_profilordner(ordner) && !name.isEmpty() && !browser::ordner_geteilt(name);
        if (gemacht) browser::profil(name);
        datei_schreiben(im_datenordner(s("sicherungen/sicherung.zip")), 10);
        datei_schreiben(im_datenordner(s("browser/") + PROBE), 10);
        basis::TestUhr uhr;
        QVERIFY(!browser::profil_verwerfen(name, nur_schulung));
        uhr.vorspulen(10000);
        QCOMPARE(uhr.offene(), 0);
        if (gemacht) QVERIFY(browser::profilnamen().contains(name.isEmpty() ? s("Standard") : name));
        QVERIFY(QFile::exists(im_datenordner(s("sicherungen/sicherung.zip"))));
        QVERIFY(QFile::exists(im_datenordner(s("browser/") + PROBE)));
    }

    // Two records of one folder (a restored backup can hold them): discarding either would
    // take the other's logins and cookies, so neither goes; a folder of its own still does.
    void geteilter_ordner_bleibt() {
        browser::ordnerzuordnung_setzen(
            {{s("Markt A"), s("browser_geteilt")}, {s("Markt B"), s("browser_geteilt")}, {s("Markt C"), s("browser_c")}});
        QVERIFY(browser::ordner_geteilt(s("Markt A")));
        QVERIFY(browser::ordner_geteilt(s("Markt B")));
        QVERIFY(!browser::ordner_geteilt(s("Markt C")));
        QVERIFY(!browser::ordner_geteilt(s("Ohne Eintrag")));
        datei_schreiben(im_datenordner(s("browser_geteilt/") + PROBE), 10);
        datei_schreiben(im_datenordner(s("browser_c/") + PROBE), 10);
        basis::TestUhr uhr;
        QVERIFY(!browser::profil_verwerfen(s("Markt A")));
        QVERIFY(!browser::profil_verwerfen(s("Markt B")));
        QVERIFY(browser::ordnerzuordnung().count(s("Markt A")));
        QVERIFY(browser::profil_verwerfen(s("Markt C")));
        uhr.vorspulen(10000);
        QVERIFY(QFile::exists(im_datenordner(s("browser_geteilt/") + PROBE)));
        QVERIFY(!QFileInfo::exists(im_datenordner(s("browser_c"))));
    }

    void schulungskopie_verworfen() {
        const QString name = s("Schulung – Kasse");
        browser::ordnerzuordnung_setzen({{name, s("browser_schulung_kasse")}});
        QPointer<QWebEngineProfile> objekt = browser::profil(name);
        QPointer<browser::BrowserSeite> seite = browser::neue_seite(nullptr, name);
        QVERIFY(testbib::laden(*seite, QUrl(s("http://www.verwerf-shop.test/"))));
        const QString ordner = browser::speicherort(name);
        datei_schreiben(QDir(ordner).filePath(s("Local Storage/") + PROBE), 100);
        basis::TestUhr uhr;
        QVERIFY(browser::profil_verwerfen(name, true));
        // The page went first, the profile follows through the event loop.
        QVERIFY(seite.isNull());
        QVERIFY(!browser::profilnamen().contains(name));
        QVERIFY(!browser::spiegel_von(name));
        QVERIFY(!browser::ordnerzuordnung().count(name));
        // However far the clock runs, the folder stays while the profile object lives.
        QVERIFY(!objekt.isNull());
        uhr.vorspulen(10000);
        QVERIFY(QFileInfo::exists(ordner));
        QTRY_VERIFY(objekt.isNull());
        // The engine finishes with the folder on its own threads meanwhile; the delay below
        // is there for that.
        QTest::qWait(500);
        // The folder goes 700 ms after the profile, on the program's clock.
        QVERIFY(QFileInfo::exists(ordner));
        uhr.vorspulen(699);
        QVERIFY(QFileInfo::exists(ordner));
        uhr.vorspulen(1);
        QVERIFY(!QFileInfo::exists(ordner));
        // A second discard finds nothing to do.
        QVERIFY(!browser::profil_verwerfen(name, true));
    }

    // A profile that takes over the folder before its deletion comes due keeps it.
    void ordner_wieder_zugeordnet() {
        const QString alt = s("Schulung – Nord");
        const QString ordnername = s("browser_schulung_nord");
        browser::ordnerzuordnung_setzen({{alt, ordnername}});
        const QString ordner = browser::speicherort(alt);
        datei_schreiben(QDir(ordner).filePath(PROBE), 10);
        basis::TestUhr uhr;
        QVERIFY(browser::profil_verwerfen(alt, true));
        browser::ordnerzuordnung_setzen({{s("Schulung – Nord 2"), ordnername}});
        uhr.vorspulen(10000);
        QVERIFY(QFile::exists(QDir(ordner).filePath(PROBE)));
    }

    void alle_leeren_laesst_sicherungen() {
        browser::ordnerzuordnung_setzen({{s("Markt"), s("browser_markt")}, {s("Falsch"), s("sicherungen")}});
        datei_schreiben(im_datenordner(s("browser/") + PROBE), 10);
        datei_schreiben(im_datenordner(s("browser_markt/Network/") + PROBE), 10);
        datei_schreiben(im_datenordner(s("sicherungen/sicherung.zip")), 10);
        datei_schreiben(im_datenordner(s("kelvaro.db")), 10);
        QCOMPARE(browser::alle_profile_leeren(), QStringList());
        QVERIFY(!QFileInfo::exists(im_datenordner(s("browser"))));
        QVERIFY(!QFileInfo::exists(im_datenordner(s("browser_markt"))));
        QVERIFY(QFile::exists(im_datenordner(s("sicherungen/sicherung.zip"))));
        QVERIFY(QFile::exists(im_datenordner(s("kelvaro.db"))));
    }

    void cache_leeren() {
        browser::ordnerzuordnung_setzen({{s("Markt"), s("browser_markt")}});
        QVERIFY(QDir(im_datenordner(s("browser/cache"))).removeRecursively());
        QVERIFY(QDir(im_datenordner(s("browser_markt/cache"))).removeRecursively());
        const browser::Cachestand leer = browser::cache_leeren();
        QCOMPARE(leer.vorher, 0);
        QCOMPARE(leer.frei, 0);
        datei_schreiben(im_datenordner(s("browser/cache/a")), 1000);
        datei_schreiben(im_datenordner(s("browser_markt/cache/b/c")), 500);
        datei_schreiben(im_datenordner(s("browser_markt/") + PROBE), 7);
        const browser::Cachestand stand = browser::cache_leeren();
        QVERIFY(stand.vorher >= 1500);
        QCOMPARE(stand.frei, stand.vorher - stand.nachher);
        QVERIFY(!QFile::exists(im_datenordner(s("browser/cache/a"))));
        // Only the caches: cookies and logins stay.
        QVERIFY(QFile::exists(im_datenordner(s("browser_markt/") + PROBE)));
    }

    // A profile whose page is up keeps its cache: clearing it would renew its network side,
    // and the logins with it. Its folder is marked, and the next start empties it before any
    // page exists; beside another instance on the same data it waits for a start of its own.
    // The page goes on loading, and its cookies go with the next load.
    void offenes_profil_leert_beim_naechsten_start() {
        browser::ordnerzuordnung_setzen({{s("Offen"), s("browser_offen")}, {s("Zu"), s("browser_zu")}});
        std::unique_ptr<browser::BrowserSeite> seite = laufseite(s("Offen"));
        QVERIFY(seite);
        QVERIFY(testbib::laden(*seite, shop(s("/markt?11"))));
        datei_schreiben(im_datenordner(s("browser_offen/cache/probe")), 1000);
        datei_schreiben(im_datenordner(s("browser_zu/cache/probe")), 500);
        const browser::Cachestand stand = browser::cache_leeren();
        QCOMPARE(stand.beim_naechsten_start, 1);
        QVERIFY(QFile::exists(im_datenordner(s("browser_offen/cache/probe"))));
        QVERIFY(!QFile::exists(im_datenordner(s("browser_zu/cache/probe"))));
        QVERIFY(stand.frei >= 500 && stand.frei < 1500);
        QVERIFY(testbib::laden(*seite, shop(s("/echo"))));
        QVERIFY2(letzte_cookies().contains(s("markt=11")), qPrintable(letzte_cookies()));

        browser::cachereste_entfernen(true);
        QVERIFY(QFile::exists(im_datenordner(s("browser_offen/cache/probe"))));
        browser::cachereste_entfernen(false);
        QVERIFY(!QFileInfo::exists(im_datenordner(s("browser_offen/cache"))));
        QVERIFY(!QFileInfo::exists(im_datenordner(s("browser_offen/kelvaro-cache-leeren"))));
        // A later start finds nothing more to empty: the cache the engine builds anew stays.
        datei_schreiben(im_datenordner(s("browser_offen/cache/neu")), 10);
        browser::cachereste_entfernen(false);
        QVERIFY(QFile::exists(im_datenordner(s("browser_offen/cache/neu"))));
    }

    // The run folders of an earlier version, which a killed or quit program left, go at start;
    // the cache a profile opens at start, and everything else of its folder, stays.
    void cachereste_beim_start() {
        datei_schreiben(im_datenordner(s("browser_rest/cache/lauf-3/Cache/x")), 10);
        datei_schreiben(im_datenordner(s("browser_rest/cache/Cache/bleibt")), 10);
        datei_schreiben(im_datenordner(s("browser_rest/") + PROBE), 10);
        datei_schreiben(im_datenordner(s("browser/cache/lauf-9/y")), 10);
        datei_schreiben(im_datenordner(s("sicherungen/cache/lauf-1/z")), 10);
        browser::cachereste_entfernen();
        QVERIFY(!QFileInfo::exists(im_datenordner(s("browser_rest/cache/lauf-3"))));
        QVERIFY(!QFileInfo::exists(im_datenordner(s("browser/cache/lauf-9"))));
        QVERIFY(QFile::exists(im_datenordner(s("browser_rest/cache/Cache/bleibt"))));
        QVERIFY(QFile::exists(im_datenordner(s("browser_rest/") + PROBE)));
        QVERIFY(QFile::exists(im_datenordner(s("sicherungen/cache/lauf-1/z"))));
    }
};

KELVARO_WEBTEST_MAIN(TestWebVerwerfen)
#include "test_web_verwerfen.moc"

// Discarding a profile, emptying all profile folders and clearing the caches: only profile
// folders in the data folder are touched, never the backups or the default profile's logins.
#include "basis/reste.h"
#include "basis/uhr.h"
#include "bib/webtest.h"
#include "browser/cookies.h"
#include "browser/profile.h"
#include "browser/laufcache.h"
#include "browser/seite.h"
#include "browser/verwerfen.h"
#include "db/datenbank.h"

#include <QClipboard>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QTimer>
#include <QWebEngineSettings>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QFile>
#include <QNetworkCookie>
#include <QWebEngineCookieStore>
#include <QPointer>
#include <QSignalSpy>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineView>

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

// The gate of a picture that never comes while the test runs.
const auto haengt = std::make_shared<testbib::Tor>();

// The Cookie lines the shop's "/echo" received, in order.
std::mutex sperre;
QStringList echo_cookies;

QString letzte_cookies() {
    const std::lock_guard<std::mutex> halten(sperre);
    return echo_cookies.isEmpty() ? QString() : echo_cookies.last();
}

QUrl shop(const QString& pfad) { return QUrl(s("http://www.verwerf-shop.test") + pfad); }

// Runs the run's cache step and waits until it calls back; the program's clock stands still
// unless the test moves it.
bool schritt(const QStringList& namen, int zeit_ms = 20000) {
    QObject kontext;
    bool fertig = false;
    browser::lauf_cache_leeren(namen, &kontext, [&] { fertig = true; });
    return QTest::qWaitFor([&] { return fertig; }, zeit_ms);
}

// A muted page of profile `name` that has loaded the shop's start page (its engine side up).
std::unique_ptr<browser::BrowserSeite> laufseite(const QString& name) {
    std::unique_ptr<browser::BrowserSeite> seite(browser::neue_seite(nullptr, name));
    seite->stumm_setzen(true);
    if (!testbib::laden(*seite, shop(s("/")))) return nullptr;
    return seite;
}

// A shown view of a page the user works with, on the profile "Nutzer".
struct Nutzeransicht {
    Nutzeransicht() {
        browser::ordnerzuordnung_setzen({{s("Nutzer"), s("browser_nutzer")}});
        ansicht.resize(400, 300);
        seite = browser::bedienseite(&ansicht, s("Nutzer"));
        ansicht.setPage(seite);
        ansicht.show();
    }
    QWebEngineView ansicht;
    browser::BrowserSeite* seite = nullptr;
};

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
        // Far above what a step takes: one that waits out a bound misses `schritt`'s time.
        browser::detail::fristen_setzen(60000, 60000);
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
        testbib::testweb().handler(s("www.verwerf-shop.test"), s("/umleitung"),
                                   [](const testbib::Anfrage&) { return testbib::Antwort::umleitung(s("/")); });
        testbib::testweb().handler(s("www.verwerf-shop.test"), s("/zum-formular"),
                                   [](const testbib::Anfrage&) { return testbib::Antwort::umleitung(s("/formular")); });
        testbib::testweb().handler(s("www.verwerf-shop.test"), s("/formular"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(s("<input id='f' autofocus>"));
        });
        testbib::testweb().handler(s("www.verwerf-shop.test"), s("/anker"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(
                s("<a id='a' href='#bewertungen'>Bewertungen</a><div style='height:3000px'></div>"
                  "<h2 id='bewertungen'>Bewertungen</h2>"));
        });
        // A page whose document is there at once and one picture of which never comes.
        testbib::testweb().handler(s("www.verwerf-shop.test"), s("/bild"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(s("<p id='p'>Mit Bild</p><img src='/haengt.png'>"));
        });
        testbib::testweb().handler(s("www.verwerf-shop.test"), s("/haengt.png"), [](const testbib::Anfrage&) {
            testbib::Antwort antwort;
            antwort.kopf.setzen(s("Content-Type"), s("image/png"));
            antwort.tor = haengt;
            return antwort;
        });
        // Fields at fixed places, for input without typing.
        testbib::testweb().handler(s("www.verwerf-shop.test"), s("/eingaben"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(
                s("<style>body{margin:0}*{position:absolute;left:0}</style>"
                  "<input id='f' style='top:0;width:200px' autofocus>"
                  "<select id='w' style='top:40px'><option>eins</option><option>zwei</option></select>"
                  "<input id='h' type='checkbox' style='top:80px;width:30px;height:30px;margin:0'>"));
        });
    }
    void cleanupTestCase() {
        browser::detail::fristen_setzen(15000, 5000);
        haengt->oeffnen();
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

    // As a run starts: only the caches of the run's profiles go ("" is the default profile),
    // never their logins, another profile's cache, a folder that is no profile folder, or
    // what a cache folder that is a link leads to.
    void lauf_cache_leeren_nur_die_genannten() {
        browser::ordnerzuordnung_setzen({{s("Markt"), s("browser_markt")}, {s("Andere"), s("browser_andere")},
                                         {s("Falsch"), s("sicherungen")}, {s("Verlinkt"), s("browser_verlinkt")}});
        datei_schreiben(im_datenordner(s("browser/cache/a")), 10);
        datei_schreiben(im_datenordner(s("browser_markt/cache/b/c")), 10);
        datei_schreiben(im_datenordner(s("browser_markt/") + PROBE), 10);
        datei_schreiben(im_datenordner(s("browser_andere/cache/d")), 10);
        datei_schreiben(im_datenordner(s("sicherungen/cache/e")), 10);
        datei_schreiben(im_datenordner(s("ziel/f")), 10);
        QDir().mkpath(im_datenordner(s("browser_verlinkt")));
        QVERIFY(QFile::link(im_datenordner(s("ziel")), im_datenordner(s("browser_verlinkt/cache"))));

        QVERIFY(schritt({QString(), s("Markt"), s("Falsch"), s("Verlinkt"), s("Markt")}));
        QVERIFY(!QFileInfo::exists(im_datenordner(s("browser/cache"))));
        QVERIFY(!QFileInfo::exists(im_datenordner(s("browser_markt/cache"))));
        QVERIFY(QFile::exists(im_datenordner(s("browser_markt/") + PROBE)));
        QVERIFY(QFile::exists(im_datenordner(s("browser_andere/cache/d"))));
        QVERIFY(QFile::exists(im_datenordner(s("sicherungen/cache/e"))));
        QVERIFY(QFile::exists(im_datenordner(s("ziel/f"))));
    }

    // A profile whose engine side is up gets a new cache folder inside "cache" for each run; the
    // folder it leaves goes at once, so the profile holds one cache, and so does a folder an
    // earlier process left. Another instance's run folder on the same data (its lock held)
    // stays. A page the user works with does not keep the cache as it is.
    void lauf_cache_neuer_ordner() {
        browser::ordnerzuordnung_setzen({{s("Lauf"), s("browser_lauf")}});
        QWebEngineProfile* objekt = browser::profil(s("Lauf"));
        const QDir cache(im_datenordner(s("browser_lauf/cache")));
        const auto laufordner = [&] {
            return cache.entryList({s("lauf-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
        };
        {
            std::unique_ptr<browser::BrowserSeite> seite = laufseite(s("Lauf"));
            QVERIFY(seite);
            datei_schreiben(QDir(objekt->cachePath()).filePath(s("Cache/alt")), 10);
            datei_schreiben(cache.filePath(s("lauf-77/Cache/rest")), 10);  // left by an earlier process
            basis::Arbeitsrest andere(cache.filePath(s("lauf-andere")));  // another instance's
            datei_schreiben(cache.filePath(s("lauf-andere/Cache/lebt")), 10);
            const QString vorher = objekt->cachePath();
            QVERIFY(schritt({s("Lauf")}));
            const QString erster = QDir::cleanPath(objekt->cachePath());
            QCOMPARE(QFileInfo(erster).path(), cache.path());
            QVERIFY(QFileInfo(erster).fileName().startsWith(s("lauf-")));
            QVERIFY(erster != QDir::cleanPath(vorher));
            QVERIFY(!QFile::exists(QDir(vorher).filePath(s("Cache/alt"))));
            QVERIFY(!QFileInfo::exists(cache.filePath(s("lauf-77"))));
            QVERIFY(QFile::exists(cache.filePath(s("lauf-andere/Cache/lebt"))));
            datei_schreiben(erster + s("/Cache/alt"), 10);
            QVERIFY(schritt({s("Lauf")}));
            const QString zweiter = QDir::cleanPath(objekt->cachePath());
            QVERIFY(zweiter != erster);
            QVERIFY(!QFileInfo::exists(erster));
            QStringList erwartet{s("lauf-andere"), QFileInfo(zweiter).fileName()};
            erwartet.sort();
            QCOMPARE(laufordner(), erwartet);
            // The run's page loads on through the new cache.
            QVERIFY(testbib::laden(*seite, shop(s("/"))));
        }
        std::unique_ptr<browser::BrowserSeite> nutzerseite(browser::bedienseite(nullptr, s("Lauf")));
        QVERIFY(testbib::laden(*nutzerseite, shop(s("/"))));
        const QString vorher = objekt->cachePath();
        QVERIFY(schritt({s("Lauf")}));
        QVERIFY(objekt->cachePath() != vorher);
        // The other instance has ended: its folder is a remainder now.
        QVERIFY(!QFileInfo::exists(cache.filePath(s("lauf-andere"))));
    }

    // A cookie the shop set a moment before the step (a market just chosen) goes with the
    // first load after it, once: the new network side reads the cookie file, where it may not
    // be written yet. A fresh profile each time, as a market chosen in a new profile. The step
    // goes on once the engine confirmed the cookies, not at the end of its bound for that.
    void cookie_kurz_vor_dem_schritt() {
        for (int i = 1; i <= 3; ++i) {
            const QString name = s("Keks %1").arg(i);
            browser::ordnerzuordnung_setzen({{name, s("browser_keks_%1").arg(i)}});
            std::unique_ptr<browser::BrowserSeite> seite = laufseite(name);
            QVERIFY(seite);
            const QString markt = s("markt-%1-%2").arg(i).arg(QDateTime::currentMSecsSinceEpoch());
            QVERIFY(testbib::laden(*seite, shop(s("/markt?") + markt)));
            QVERIFY(schritt({name}));
            QVERIFY(testbib::laden(*seite, shop(s("/echo"))));
            const QString gesendet = letzte_cookies();
            QVERIFY2(gesendet.contains(s("markt=") + markt), qPrintable(gesendet));
            QCOMPARE(gesendet.count(s("markt=")), 1);
        }
    }

    // A cookie a page set 0 to 100 ms before the step goes with the first load after it, with
    // its latest value; one it deleted just before does not come back from the cookie file,
    // which the engine writes only now and then. Many tries on one profile, each right
    // before a step, as a user clicks a run right after a login or a logout.
    void cookies_unmittelbar_vor_dem_schritt() {
        const QString name = s("Kekse");
        browser::ordnerzuordnung_setzen({{name, s("browser_kekse")}});
        // A page the user works with, as a shop window after a login.
        std::unique_ptr<browser::BrowserSeite> seite(browser::bedienseite(nullptr, name));
        QVERIFY(testbib::laden(*seite, shop(s("/"))));
        const QString marke = QString::number(QDateTime::currentMSecsSinceEpoch());
        for (int i = 0; i < 60; ++i) {
            const QString frisch = s("%1-%2").arg(marke).arg(i);
            // One by the page's script, one from the shop's answer to a request of the page.
            const QString js = s("window.da = false; fetch('/markt?%1').then(() => { window.da = true; }); "
                                 "document.cookie = 'frisch=%1; path=/; max-age=86400'; "
                                 "document.cookie = 'weg=; path=/; max-age=0'; 1")
                                   .arg(frisch);
            QCOMPARE(testbib::skript(*seite, js).toInt(), 1);
            QVERIFY(QTest::qWaitFor([&] { return testbib::skript(*seite, s("window.da")).toBool(); }, 10000));
            // The cookie's age when the step starts, 0 to 100 ms: a load only makes it older, and
            // what is checked is what the step's first load carried, after both have ended.
            if (i % 11) QTest::qWait(i % 11 * 10);
            QVERIFY(schritt({name}));
            QVERIFY(testbib::laden(*seite, shop(s("/echo"))));
            const QString gesendet = letzte_cookies();
            QVERIFY2(gesendet.contains(s("frisch=") + frisch), qPrintable(s("Versuch %1: %2").arg(i).arg(gesendet)));
            QVERIFY2(gesendet.count(s("frisch=")) == 1, qPrintable(gesendet));
            QVERIFY2(gesendet.contains(s("markt=") + frisch), qPrintable(s("Versuch %1: %2").arg(i).arg(gesendet)));
            QVERIFY2(gesendet.count(s("markt=")) == 1, qPrintable(gesendet));
            QVERIFY2(!gesendet.contains(s("weg=")), qPrintable(s("Versuch %1: %2").arg(i).arg(gesendet)));
            // Deleted right before the next step.
            QCOMPARE(testbib::skript(*seite, s("document.cookie = 'weg=%1; path=/; max-age=86400'; 1").arg(i)).toInt(), 1);
        }
    }

    // A page just told to load has not reported its start yet: the step waits for its end, and
    // the load is not cut.
    void ladung_wird_abgewartet() {
        browser::ordnerzuordnung_setzen({{s("Lauf"), s("browser_lauf")}});
        auto tor = std::make_shared<testbib::Tor>();
        testbib::testweb().handler(s("www.verwerf-shop.test"), s("/gehalten"), [tor](const testbib::Anfrage&) {
            auto antwort = testbib::Antwort::html(s("<p id='x'>Gehalten</p>"));
            antwort.tor = tor;
            return antwort;
        });
        std::unique_ptr<browser::BrowserSeite> seite = laufseite(s("Lauf"));
        QVERIFY(seite);
        QWebEngineProfile* objekt = browser::profil(s("Lauf"));
        const QString vorher = objekt->cachePath();
        std::optional<bool> geladen;
        bool fertig = false, zuerst_geladen = false;
        QObject::connect(seite.get(), &QWebEnginePage::loadFinished, [&](bool ok) { geladen = ok; });
        seite->load(shop(s("/gehalten")));
        QObject kontext;
        browser::lauf_cache_leeren({s("Lauf")}, &kontext, [&] {
            fertig = true;
            zuerst_geladen = geladen.has_value();
        });
        QVERIFY(QTest::qWaitFor([&] { return tor->wartende() > 0 || fertig; }, 20000));
        tor->oeffnen();
        QVERIFY(QTest::qWaitFor([&] { return fertig && geladen; }, 20000));
        QVERIFY(*geladen);
        QVERIFY(zuerst_geladen);
        QVERIFY(objekt->cachePath() != vorher);
    }

    // A redirected page shows another address than it asked for; once its load has ended it
    // keeps no step waiting: the step ends well before its 15 s wait for loads would.
    void umgeleitete_seite_haelt_nicht_auf() {
        browser::ordnerzuordnung_setzen({{s("Lauf"), s("browser_lauf")}});
        std::unique_ptr<browser::BrowserSeite> seite = laufseite(s("Lauf"));
        QVERIFY(seite);
        QVERIFY(testbib::laden(*seite, shop(s("/umleitung"))));
        QCOMPARE(seite->url(), shop(s("/")));
        QVERIFY(schritt({s("Lauf")}, 10000));
    }

    // A page the user works with is loaded again at its address in the new network side, and
    // loads on from there.
    void nutzerseiten_nach_dem_schritt() {
        Nutzeransicht n;
        browser::BrowserSeite* seite = n.seite;
        QVERIFY(testbib::laden(*seite, shop(s("/echo"))));
        const int vorher = testbib::testweb().anzahl(s("www.verwerf-shop.test"), s("/echo"));
        QVERIFY(schritt({s("Nutzer")}));
        QVERIFY(QTest::qWaitFor(
            [&] { return testbib::testweb().anzahl(s("www.verwerf-shop.test"), s("/echo")) == vorher + 1 && !seite->isLoading(); },
            20000));
        QCOMPARE(seite->url(), shop(s("/echo")));
        QCOMPARE(testbib::skript(*seite, s("fetch('/echo'); 1")).toInt(), 1);
        QVERIFY(QTest::qWaitFor([&] { return testbib::testweb().anzahl(s("www.verwerf-shop.test"), s("/echo")) == vorher + 2; }, 20000));
    }

    // One the user has typed into keeps what it shows and says so, also one reached through a
    // redirect: its load has ended, although it shows another address than it asked for.
    void getippte_seite_bleibt_data() {
        QTest::addColumn<QString>("pfad");
        QTest::newRow("direkt") << s("/formular");
        QTest::newRow("umgeleitet") << s("/zum-formular");
    }
    void getippte_seite_bleibt() {
        QFETCH(QString, pfad);
        Nutzeransicht n;
        browser::BrowserSeite* seite = n.seite;
        QVERIFY(testbib::laden(*seite, shop(pfad)));
        QCOMPARE(seite->url(), shop(s("/formular")));
        QVERIFY(!seite->eingabe_offen());
        n.ansicht.activateWindow();
        n.ansicht.setFocus();
        QVERIFY(QTest::qWaitFor([&] { return n.ansicht.focusProxy() != nullptr; }, 10000));
        QTest::keyClicks(n.ansicht.focusProxy(), s("abc"));
        QVERIFY(seite->eingabe_offen());
        QSignalSpy hinweis(seite, &browser::BrowserSeite::neu_laden_noetig);
        const int formulare = testbib::testweb().anzahl(s("www.verwerf-shop.test"), s("/formular"));
        const int gefragt = testbib::testweb().anzahl(s("www.verwerf-shop.test"), pfad);
        QVERIFY(schritt({s("Nutzer")}));
        QCOMPARE(hinweis.count(), 1);
        QCOMPARE(testbib::testweb().anzahl(s("www.verwerf-shop.test"), s("/formular")), formulare);
        QCOMPARE(testbib::testweb().anzahl(s("www.verwerf-shop.test"), pfad), gefragt);
        QVERIFY(!seite->isLoading());
    }

    // Something dropped into a page counts as input where the page's watch cannot tell (its
    // scripts do not run): the drop on the page's view is enough.
    void ablegen_ohne_wache() {
        Nutzeransicht n;
        browser::BrowserSeite* seite = n.seite;
        QWebEngineView& ansicht = n.ansicht;
        seite->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        QVERIFY(testbib::laden(*seite, shop(s("/formular"))));
        QVERIFY(QTest::qWaitFor([&] { return ansicht.focusProxy() != nullptr; }, 10000));
        QVERIFY(!seite->eingabe_offen());
        QMimeData text;
        text.setText(s("abgelegt"));
        // Qt delivers a drop to the widget that took the drag's entry.
        QDragEnterEvent eintritt(QPoint(20, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(ansicht.focusProxy(), &eintritt);
        QVERIFY(eintritt.isAccepted());
        QDropEvent ablage(QPointF(20, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(ansicht.focusProxy(), &ablage);
        QVERIFY(seite->eingabe_offen());
        QSignalSpy hinweis(seite, &browser::BrowserSeite::neu_laden_noetig);
        const int formulare = testbib::testweb().anzahl(s("www.verwerf-shop.test"), s("/formular"));
        QVERIFY(schritt({s("Nutzer")}));
        QCOMPARE(hinweis.count(), 1);
        QCOMPARE(testbib::testweb().anzahl(s("www.verwerf-shop.test"), s("/formular")), formulare);
    }

    // A move inside the document (an anchor, the history interface) changes the address
    // without a load: the step does not wait for one (its bound for loads lies far beyond
    // `schritt`'s time).
    void ortswechsel_im_dokument_data() {
        QTest::addColumn<QString>("js");
        QTest::addColumn<QString>("ziel");
        QTest::newRow("Ankerlink geklickt") << s("document.getElementById('a').click(); 1") << s("/anker#bewertungen");
        QTest::newRow("Anker gesetzt") << s("location.hash = 'bewertungen'; 1") << s("/anker#bewertungen");
        QTest::newRow("pushState") << s("history.pushState({}, '', '/anker?farbe=rot'); 1") << s("/anker?farbe=rot");
        QTest::newRow("replaceState") << s("history.replaceState({}, '', '/anker?tab=2'); 1") << s("/anker?tab=2");
        QTest::newRow("pushState nach der Ladung")
            << s("setTimeout(() => history.pushState({}, '', '/anker?spaet'), 300); 1") << s("/anker?spaet");
    }
    void ortswechsel_im_dokument() {
        QFETCH(QString, js);
        QFETCH(QString, ziel);
        browser::ordnerzuordnung_setzen({{s("Nutzer"), s("browser_nutzer")}});
        std::unique_ptr<browser::BrowserSeite> seite(browser::bedienseite(nullptr, s("Nutzer")));
        QVERIFY(testbib::laden(*seite, shop(s("/anker"))));
        QCOMPARE(testbib::skript(*seite, js).toInt(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(seite->url(), shop(ziel), 10000);
        QVERIFY(!browser::detail::am_laden(*seite));
        QVERIFY(schritt({s("Nutzer")}));
    }

    // A document that is there keeps no step waiting for a picture that never comes: the
    // picture's request is still held while the step ends.
    void spaete_dateien_halten_nicht_auf() {
        browser::ordnerzuordnung_setzen({{s("Nutzer"), s("browser_nutzer")}});
        std::unique_ptr<browser::BrowserSeite> seite(browser::bedienseite(nullptr, s("Nutzer")));
        const int vorher = haengt->wartende();
        seite->load(shop(s("/bild")));
        QVERIFY(QTest::qWaitFor([&] { return haengt->wartende() > vorher; }, 20000));
        QVERIFY(seite->isLoading());
        QVERIFY(schritt({s("Nutzer")}));
        // The page is loaded again at its address and shows its document.
        QVERIFY(QTest::qWaitFor([&] { return testbib::skript(*seite, s("!!document.getElementById('p')")).toBool(); },
                                20000));
    }

    // A request of a user page that changes something at the shop ("add to cart") and is still
    // under way is not cut: the step keeps the network side while the shop holds the answer,
    // and the cookie the answer sets goes with the run's first load. The page is loaded again
    // once, after its request has ended.
    void anfrage_unterwegs_wird_abgewartet() {
        const QString name = s("Korb");
        browser::ordnerzuordnung_setzen({{name, s("browser_korb")}});
        auto tor = std::make_shared<testbib::Tor>();
        const QString wert = s("k%1").arg(QDateTime::currentMSecsSinceEpoch());
        testbib::testweb().handler(s("www.verwerf-shop.test"), s("/warenkorb"), [tor, wert](const testbib::Anfrage&) {
            auto antwort = testbib::Antwort::json(R"({"im_korb": 1})");
            antwort.cookies << s("korb=%1; Path=/; Max-Age=86400").arg(wert);
            antwort.tor = tor;
            return antwort;
        });
        testbib::testweb().handler(s("www.verwerf-shop.test"), s("/kasse"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(s("<p>Kasse</p>"));
        });
        std::unique_ptr<browser::BrowserSeite> seite(browser::bedienseite(nullptr, name));
        QVERIFY(testbib::laden(*seite, shop(s("/kasse"))));
        const int kassen = testbib::testweb().anzahl(s("www.verwerf-shop.test"), s("/kasse"));
        QCOMPARE(testbib::skript(*seite, s("window.korb = 'offen'; fetch('/warenkorb', {method: 'POST', body: 'artikel=7'})"
                                           ".then(r => r.json()).then(j => { window.korb = j.im_korb; }, "
                                           "e => { window.korb = 'abgebrochen'; }); 1"))
                     .toInt(),
                 1);
        QVERIFY(QTest::qWaitFor([&] { return tor->wartende() > 0; }, 20000));

        QWebEngineProfile* objekt = browser::profil(name);
        const QString vorher = objekt->cachePath();
        QObject kontext;
        bool fertig = false;
        browser::lauf_cache_leeren({name}, &kontext, [&] { fertig = true; });
        // The page answers the step's question before this one, and the engine's cookie store
        // reports this cookie after any the step set on that answer: a step that went on
        // would have changed the network side by now.
        bool gefragt = false;
        browser::detail::stand_abfragen(seite.get(), &kontext, [&] { gefragt = true; });
        QVERIFY(QTest::qWaitFor([&] { return gefragt; }, 20000));
        QNetworkCookie probe(QByteArrayLiteral("probe"), QByteArray::number(QDateTime::currentMSecsSinceEpoch()));
        probe.setDomain(s("probe.verwerf-shop.test"));
        probe.setPath(s("/"));
        bool gemeldet = false;
        QObject::connect(objekt->cookieStore(), &QWebEngineCookieStore::cookieAdded, &kontext,
                         [&](const QNetworkCookie& c) { gemeldet = gemeldet || (c.name() == probe.name() && c.value() == probe.value()); });
        browser::cookie_einsetzen(*objekt->cookieStore(), probe);
        QVERIFY(QTest::qWaitFor([&] { return gemeldet || fertig || objekt->cachePath() != vorher; }, 20000));
        QVERIFY(!fertig);
        QCOMPARE(objekt->cachePath(), vorher);
        QVERIFY(browser::detail::anfragen_offen(*seite, browser::detail::jetzt_ms()));

        // The shop takes its time over the answer: the step still waits when it comes.
        QTimer::singleShot(1000, &kontext, [&] { tor->oeffnen(); });
        QVERIFY(QTest::qWaitFor([&] { return fertig || tor->offen(); }, 20000));
        QVERIFY2(!fertig, "Der Schritt ging weiter, bevor die Antwort kam.");
        QVERIFY(QTest::qWaitFor([&] { return fertig; }, 20000));
        QVERIFY(objekt->cachePath() != vorher);
        std::unique_ptr<browser::BrowserSeite> lauf = laufseite(name);
        QVERIFY(lauf);
        QVERIFY(testbib::laden(*lauf, shop(s("/echo"))));
        const QString gesendet = letzte_cookies();
        QVERIFY2(gesendet.contains(s("korb=") + wert), qPrintable(gesendet));
        QCOMPARE(testbib::testweb().anzahl(s("www.verwerf-shop.test"), s("/warenkorb")), 1);
        QVERIFY(QTest::qWaitFor(
            [&] { return testbib::testweb().anzahl(s("www.verwerf-shop.test"), s("/kasse")) == kassen + 1 && !seite->isLoading(); },
            20000));
        QCOMPARE(testbib::testweb().anzahl(s("www.verwerf-shop.test"), s("/kasse")), kassen + 1);
    }

    // What a page only reads (a long poll, a tracker) keeps no step waiting, nor does a POST
    // the page sent and that has ended: the held read is still under way as the step ends.
    void lesende_anfrage_haelt_nicht_auf() {
        const QString name = s("Korb");
        browser::ordnerzuordnung_setzen({{name, s("browser_korb")}});
        testbib::testweb().handler(s("www.verwerf-shop.test"), s("/abfrage"), [](const testbib::Anfrage&) {
            auto antwort = testbib::Antwort::json(R"({"neu": 0})");
            antwort.tor = haengt;
            return antwort;
        });
        testbib::testweb().handler(s("www.verwerf-shop.test"), s("/gemerkt"), [](const testbib::Anfrage&) {
            return testbib::Antwort::json(R"({"ok": 1})");
        });
        std::unique_ptr<browser::BrowserSeite> seite(browser::bedienseite(nullptr, name));
        QVERIFY(testbib::laden(*seite, shop(s("/"))));
        QCOMPARE(testbib::skript(*seite, s("window.gemerkt = 0; fetch('/gemerkt', {method: 'POST'}).then(r => r.json())"
                                           ".then(j => { window.gemerkt = j.ok; }); 1"))
                     .toInt(),
                 1);
        QVERIFY(QTest::qWaitFor([&] { return testbib::skript(*seite, s("window.gemerkt")).toInt() == 1; }, 20000));
        const int vorher = haengt->wartende();
        QCOMPARE(testbib::skript(*seite, s("fetch('/abfrage'); 1")).toInt(), 1);
        QVERIFY(QTest::qWaitFor([&] { return haengt->wartende() > vorher; }, 20000));
        QVERIFY(schritt({name}));
        QVERIFY(!browser::detail::anfragen_offen(*seite, browser::detail::jetzt_ms()));
    }

    // A write in a frame of another origin (a login form of a payment or sign-in service) is
    // waited for until its answer has come, and no longer: the top document cannot see it end,
    // the frame says so.
    void anfrage_im_fremden_rahmen() {
        const QString name = s("Korb");
        browser::ordnerzuordnung_setzen({{name, s("browser_korb")}});
        auto tor = std::make_shared<testbib::Tor>();
        testbib::testweb().handler(s("www.verwerf-shop.test"), s("/mit-rahmen"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(s("<iframe src='http://anmeldung.verwerf-dienst.test/rahmen'></iframe>"));
        });
        testbib::testweb().handler(s("anmeldung.verwerf-dienst.test"), s("/rahmen"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(
                s("<script>fetch('/login', {method: 'POST', body: 'x'}).then(r => r.text());</script>"));
        });
        testbib::testweb().handler(s("anmeldung.verwerf-dienst.test"), s("/login"), [tor](const testbib::Anfrage&) {
            auto antwort = testbib::Antwort::json(R"({"ok": 1})");
            antwort.tor = tor;
            return antwort;
        });
        std::unique_ptr<browser::BrowserSeite> seite(browser::bedienseite(nullptr, name));
        QVERIFY(testbib::laden(*seite, shop(s("/mit-rahmen"))));
        QVERIFY(QTest::qWaitFor([&] { return tor->wartende() > 0; }, 20000));
        QObject kontext;
        bool fertig = false;
        browser::lauf_cache_leeren({name}, &kontext, [&] { fertig = true; });
        QTimer::singleShot(1000, &kontext, [&] { tor->oeffnen(); });
        QVERIFY(QTest::qWaitFor([&] { return fertig || tor->offen(); }, 20000));
        QVERIFY2(!fertig, "Der Schritt ging weiter, bevor die Antwort kam.");
        // Well below the bound a write whose end nobody saw would be held to (60 s here).
        QElapsedTimer seit;
        seit.start();
        QVERIFY(QTest::qWaitFor([&] { return fertig; }, 20000));
        QVERIFY2(seit.elapsed() < 5000, qPrintable(QString::number(seit.elapsed())));
    }

    // A write a page begins once the step has begun does not hold it (a page that posts every
    // few seconds would hold every step to its bound): the step, kept waiting by a load, ends
    // once the load has while the write's answer is still held.
    void spaeter_begonnene_anfrage_haelt_nicht_auf() {
        const QString name = s("Korb");
        browser::ordnerzuordnung_setzen({{name, s("browser_korb")}});
        auto ladung = std::make_shared<testbib::Tor>();
        testbib::testweb().handler(s("www.verwerf-shop.test"), s("/langsam"), [ladung](const testbib::Anfrage&) {
            auto antwort = testbib::Antwort::html(s("<p>Langsam</p>"));
            antwort.tor = ladung;
            return antwort;
        });
        testbib::testweb().handler(s("www.verwerf-shop.test"), s("/meldung"), [](const testbib::Anfrage&) {
            auto antwort = testbib::Antwort::json(R"({"ok": 1})");
            antwort.tor = haengt;
            return antwort;
        });
        std::unique_ptr<browser::BrowserSeite> seite(browser::bedienseite(nullptr, name));
        QVERIFY(testbib::laden(*seite, shop(s("/"))));
        std::unique_ptr<browser::BrowserSeite> lauf = laufseite(name);
        QVERIFY(lauf);
        lauf->load(shop(s("/langsam")));
        QVERIFY(QTest::qWaitFor([&] { return ladung->wartende() > 0; }, 20000));
        QObject kontext;
        bool fertig = false;
        browser::lauf_cache_leeren({name}, &kontext, [&] { fertig = true; });
        const int vorher = haengt->wartende();
        QCOMPARE(testbib::skript(*seite, s("fetch('/meldung', {method: 'POST', body: 'x'}).then(r => r.text()); 1")).toInt(), 1);
        QVERIFY(QTest::qWaitFor([&] { return haengt->wartende() > vorher; }, 20000));
        QVERIFY(!fertig);
        ladung->oeffnen();
        // Well below the bound a write of its own would be waited for (60 s here).
        QVERIFY(QTest::qWaitFor([&] { return fertig; }, 8000));
    }

    // A write whose end the page never sees (it failed: a network error, an abort, a block)
    // holds a step no longer than the step's bound after its start: one begun a bound before
    // still counts, one begun longer ago no longer holds the step, which ends at once.
    void alte_anfrage_haelt_nicht_auf() {
        const QString name = s("Korb");
        browser::ordnerzuordnung_setzen({{name, s("browser_korb")}});
        testbib::testweb().handler(s("www.verwerf-shop.test"), s("/alt"), [](const testbib::Anfrage&) {
            auto antwort = testbib::Antwort::json(R"({"ok": 1})");
            antwort.tor = haengt;
            return antwort;
        });
        std::unique_ptr<browser::BrowserSeite> seite(browser::bedienseite(nullptr, name));
        QVERIFY(testbib::laden(*seite, shop(s("/"))));
        const int vorher = haengt->wartende();
        const qint64 ab = browser::detail::jetzt_ms();
        QCOMPARE(testbib::skript(*seite, s("fetch('/alt', {method: 'POST', body: 'x'}).then(r => r.text()); 1")).toInt(), 1);
        QVERIFY(QTest::qWaitFor([&] { return haengt->wartende() > vorher; }, 20000));
        bool gefragt = false;
        QObject kontext;
        browser::detail::stand_abfragen(seite.get(), &kontext, [&] { gefragt = true; });
        QVERIFY(QTest::qWaitFor([&] { return gefragt; }, 20000));
        const qint64 bis = browser::detail::jetzt_ms();
        // The bound of this test's steps.
        constexpr qint64 frist = 60000;
        QVERIFY(browser::detail::anfragen_offen(*seite, ab + frist, frist));
        QVERIFY(!browser::detail::anfragen_offen(*seite, bis + frist + 1, frist));

        browser::detail::anfragenuhr_vorstellen(frist + 1000);
        bool fertig = false;
        browser::lauf_cache_leeren({name}, &kontext, [&] { fertig = true; });
        // Well below the bound the write would hold it to (60 s here).
        QVERIFY(QTest::qWaitFor([&] { return fertig; }, 8000));
    }

    // Input without typing counts as well: a paste by key or through the context menu's
    // action, a choice in a list, a tick. Such a page keeps what it shows and
    // says so; a change the page's own script makes is no input, and the page loads again,
    // also one whose events the engine counts as trusted (a box ticked by `click()`, text
    // written by `execCommand`, as cookie banners do).
    void eingabe_ohne_tippen_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("pruefung");
        QTest::addColumn<bool>("behalten");
        // A paste sent again may paste twice: the field starts with the pasted text.
        QTest::newRow("Einfügen mit Strg+V") << s("strg_v") << s("f.value.indexOf('eingefügt') == 0") << true;
        QTest::newRow("Einfügen aus dem Kontextmenü") << s("menue") << s("f.value.indexOf('eingefügt') == 0") << true;
        QTest::newRow("Wahl in der Liste") << s("liste") << s("w.selectedIndex == 1") << true;
        QTest::newRow("Haken gesetzt") << s("haken") << s("h.checked") << true;
        QTest::newRow("Wert vom Skript der Seite") << s("skript") << s("f.value == 'vom Skript'") << false;
        QTest::newRow("Haken vom Skript der Seite") << s("skript_klick") << s("h.checked") << false;
        QTest::newRow("Text vom Skript der Seite") << s("skript_befehl") << s("f.value == 'vom Skript'") << false;
    }
    void eingabe_ohne_tippen() {
        QFETCH(QString, art);
        QFETCH(QString, pruefung);
        QFETCH(bool, behalten);
        browser::ordnerzuordnung_setzen({{s("Nutzer"), s("browser_nutzer")}});
        QWebEngineView ansicht;
        ansicht.resize(400, 300);
        auto* seite = browser::bedienseite(&ansicht, s("Nutzer"));
        ansicht.setPage(seite);
        ansicht.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ansicht));
        QVERIFY(testbib::laden(*seite, shop(s("/eingaben"))));
        ansicht.activateWindow();
        ansicht.setFocus();
        QVERIFY(QTest::qWaitFor([&] { return ansicht.focusProxy() != nullptr; }, 10000));
        QWidget* ziel = ansicht.focusProxy();
        const QString feld = s("var f = document.getElementById('f'), w = document.getElementById('w'), "
                               "h = document.getElementById('h'); ");
        QGuiApplication::clipboard()->setText(s("eingefügt"));
        if (art == u"strg_v" || art == u"menue" || art == u"liste" || art == u"haken") {
            const QString element = art == u"liste" ? s("w") : art == u"haken" ? s("h") : s("f");
            // The user's pointer opens the menu on the field: input counts only after the
            // user's own press in the page.
            if (art == u"menue") QTest::mouseClick(ziel, Qt::LeftButton, {}, QPoint(20, 10));
            QCOMPARE(testbib::skript(*seite, feld + element + s(".focus(); document.activeElement === ") + element).toBool(),
                     true);
            // Sent again while nothing has changed yet: the engine drops now and then an input
            // that comes right after the page or its focus changed.
            for (int i = 0; i < 5 && !testbib::skript(*seite, feld + pruefung).toBool(); ++i) {
                if (art == u"liste") {
                    QTest::keyClick(ziel, Qt::Key_Down);
                } else if (art == u"haken") {
                    QTest::keyClick(ziel, Qt::Key_Space);
                } else if (art == u"menue") {
                    seite->triggerAction(QWebEnginePage::Paste);
                } else {
                    QTest::keyClick(ziel, Qt::Key_V, Qt::ControlModifier);
                }
                // The loop's condition checks the outcome; this only gives the page time to act.
                static_cast<void>(
                    QTest::qWaitFor([&] { return testbib::skript(*seite, feld + pruefung).toBool(); }, 2000));
            }
        } else if (art == u"skript_klick") {
            testbib::skript(*seite, feld + s("h.click(); 1"));
        } else if (art == u"skript_befehl") {
            testbib::skript(*seite, feld + s("f.focus(); document.execCommand('insertText', false, 'vom Skript'); 1"));
        } else {
            testbib::skript(*seite, feld + s("f.value = 'vom Skript'; f.dispatchEvent(new Event('input', {bubbles: "
                                             "true})); f.dispatchEvent(new Event('change', {bubbles: true})); 1"));
        }
        QVERIFY(QTest::qWaitFor([&] { return testbib::skript(*seite, feld + pruefung).toBool(); }, 10000));
        QSignalSpy hinweis(seite, &browser::BrowserSeite::neu_laden_noetig);
        const int geladen = testbib::testweb().anzahl(s("www.verwerf-shop.test"), s("/eingaben"));
        QVERIFY(schritt({s("Nutzer")}));
        if (behalten) {
            QCOMPARE(hinweis.count(), 1);
            QCOMPARE(hinweis.at(0).at(0).value<browser::Anlass>(), browser::Anlass::preisabruf);
            QVERIFY(testbib::skript(*seite, feld + pruefung).toBool());
            QCOMPARE(testbib::testweb().anzahl(s("www.verwerf-shop.test"), s("/eingaben")), geladen);
        } else {
            QVERIFY(QTest::qWaitFor(
                [&] { return testbib::testweb().anzahl(s("www.verwerf-shop.test"), s("/eingaben")) == geladen + 1; },
                20000));
            QCOMPARE(hinweis.count(), 0);
        }
    }

    // A page to keep (the market search's hits) is never loaded again; it says so, with what
    // caused the change.
    void behaltene_seite() {
        browser::ordnerzuordnung_setzen({{s("Nutzer"), s("browser_nutzer")}});
        std::unique_ptr<browser::BrowserSeite> seite(browser::bedienseite(nullptr, s("Nutzer")));
        seite->behalten_setzen(true);
        QVERIFY(testbib::laden(*seite, shop(s("/echo"))));
        QSignalSpy hinweis(seite.get(), &browser::BrowserSeite::neu_laden_noetig);
        const int vorher = testbib::testweb().anzahl(s("www.verwerf-shop.test"), s("/echo"));
        QObject kontext;
        bool fertig = false;
        browser::lauf_cache_leeren({s("Nutzer")}, &kontext, [&] { fertig = true; }, browser::Anlass::suche);
        QVERIFY(QTest::qWaitFor([&] { return fertig; }, 20000));
        QCOMPARE(hinweis.count(), 1);
        QCOMPARE(hinweis.at(0).at(0).value<browser::Anlass>(), browser::Anlass::suche);
        QCOMPARE(testbib::testweb().anzahl(s("www.verwerf-shop.test"), s("/echo")), vorher);
        QVERIFY(browser::neu_laden_hinweis(browser::Anlass::suche) != browser::neu_laden_hinweis(browser::Anlass::preisabruf));
    }

    // What runs of a killed or quit program left goes at start; the cache a profile opens at
    // start, and everything else of its folder, stays.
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

// The shared pump of the web tests: while a page of the test loads, or has loaded and not yet
// answered what the program asked of it, the program clock keeps to real time, wherever that
// page lives; a page the test holds back on purpose lets it run at its pace again.
#include "basis/uhr.h"
#include "bib/preislauf.h"
#include "bib/pumpen.h"
#include "bib/webtest.h"
#include "browser/profile.h"
#include "browser/seite.h"
#include "browser/stempel.h"

#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWidget>

#include <memory>

namespace {

const QString HOST = QStringLiteral("www.pumpe.test");

// A script that keeps the page's only thread busy for 1.5 s: whatever the program asks of the
// page meanwhile answers only after it.
const QString BESCHAEFTIGT = QStringLiteral("(() => { const ende = Date.now() + 1500; while (Date.now() < ende); return 1; })()");

}  // namespace

class TestWebPumpen : public QObject {
    Q_OBJECT

    std::shared_ptr<testbib::Tor> tor;

    // Starts loading a page whose answer waits at the gate, and waits until it has arrived.
    bool gehalten_laden(QWebEnginePage& seite) {
        seite.load(QUrl(QStringLiteral("http://") + HOST + QStringLiteral("/gehalten.html")));
        return testbib::warten_bis([&] { return tor->wartende() > 0; }, 20000) && seite.isLoading();
    }

private slots:
    void init() {
        tor = std::make_shared<testbib::Tor>();
        testbib::testweb().handler(HOST, QStringLiteral("/gehalten.html"), [t = tor](const testbib::Anfrage&) {
            auto a = testbib::Antwort::html(QStringLiteral("<p>da</p>"));
            a.tor = t;
            return a;
        });
    }
    void cleanup() { tor->oeffnen(); }
    void cleanupTestCase() { browser::profile_abbauen(); }

    // Past the 3 s a first load may take on a busy machine, the clock has moved no further
    // than the real time that passed; and it does move: the wait ends.
    void laden_haelt_echtzeit_data() {
        QTest::addColumn<QString>("ort");
        QTest::newRow("in einer ansicht") << QStringLiteral("ansicht");
        QTest::newRow("kind eines fensters") << QStringLiteral("fenster");
        QTest::newRow("unter einer genannten wurzel") << QStringLiteral("wurzel");
        QTest::newRow("vom test gemeldet") << QStringLiteral("gemeldet");
        // A page of the program whose owner has no parent (a run on the stack).
        QTest::newRow("seite des programms ohne eltern") << QStringLiteral("programm");
    }
    void laden_haelt_echtzeit() {
        QFETCH(QString, ort);
        basis::TestUhr uhr;
        QWidget fenster;
        QObject wurzel;
        QWebEngineView ansicht;
        QWebEnginePage* seite = nullptr;
        std::unique_ptr<QWebEnginePage> eigene;
        testbib::Pumpart art;
        art.zeit_ms = 20000;
        art.schritt = 1000;
        if (ort == u"ansicht") {
            seite = ansicht.page();
        } else if (ort == u"fenster") {
            seite = new QWebEnginePage(&fenster);
        } else if (ort == u"wurzel") {
            seite = new QWebEnginePage(&wurzel);
            art.wurzeln = {&wurzel};
        } else if (ort == u"programm") {
            eigene.reset(browser::neue_seite());
            seite = eigene.get();
        } else {
            eigene = std::make_unique<QWebEnginePage>();
            seite = eigene.get();
            art.laedt = [seite] { return seite->isLoading(); };
        }
        QVERIFY(gehalten_laden(*seite));
        QElapsedTimer echt;
        echt.start();
        const qint64 anfang = uhr.monoton_ms();
        QVERIFY2(testbib::pumpen(uhr, [&] { return uhr.monoton_ms() - anfang >= 4000; }, art),
                 "the clock stood while the page loaded");
        const qint64 gelaufen = uhr.monoton_ms() - anfang;
        QVERIFY2(gelaufen <= echt.elapsed(),
                 qPrintable(QStringLiteral("clock %1 ms, real %2 ms").arg(gelaufen).arg(echt.elapsed())));
        QVERIFY(seite->isLoading());
    }

    // While the test says a page still works on what the program waits for, the clock stands,
    // and work already due still runs; then it moves on at its pace.
    void steht_solange_die_seite_arbeitet() {
        basis::TestUhr uhr;
        QObject kontext;
        bool faellig_lief = false;
        basis::einmal(0, &kontext, [&] { faellig_lief = true; });
        const qint64 anfang = uhr.monoton_ms();
        int runden = 0;
        qint64 frei_bei = -1;
        testbib::Pumpart art;
        art.zeit_ms = 20000;
        art.schritt = 1000;
        art.steht = [&] {
            if (++runden <= 20) return true;
            if (frei_bei < 0) frei_bei = uhr.monoton_ms();
            return false;
        };
        QVERIFY(testbib::pumpen(uhr, [&] { return uhr.monoton_ms() - anfang >= 3000; }, art));
        QCOMPARE(frei_bei, anfang);
        QVERIFY(faellig_lief);
    }

    // A dialog step's stamped script that the page answers late keeps the clock to real time,
    // and the clock is at its pace again once it has answered; an answer whose stamp no longer
    // holds counts no more.
    void skript_antwort_haelt_echtzeit() {
        testbib::testweb().handler(HOST, QStringLiteral("/ruhig.html"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(QStringLiteral("<p>ruhig</p>"));
        });
        std::unique_ptr<browser::BrowserSeite> seite(browser::neue_seite());
        QVERIFY(testbib::laden(*seite, QUrl(QStringLiteral("http://") + HOST + QStringLiteral("/ruhig.html"))));
        QVERIFY(!testbib::seite_laedt());
        basis::TestUhr uhr;
        browser::Stempel stempel;
        QObject kontext;
        bool beantwortet = false;
        browser::skript_gestempelt(seite.get(), &kontext, stempel, stempel.neu(), BESCHAEFTIGT,
                                   [&](const QVariant&) { beantwortet = true; }, "TestWebPumpen.antwort");
        QVERIFY(testbib::seite_laedt());
        testbib::Pumpart art;
        art.zeit_ms = 20000;
        art.schritt = 1000;
        QElapsedTimer echt;
        echt.start();
        const qint64 anfang = uhr.monoton_ms();
        QVERIFY(testbib::pumpen(uhr, [&] { return beantwortet; }, art));
        QVERIFY2(uhr.monoton_ms() - anfang <= echt.elapsed(),
                 qPrintable(QStringLiteral("clock %1 ms, real %2 ms").arg(uhr.monoton_ms() - anfang).arg(echt.elapsed())));
        QVERIFY(!testbib::seite_laedt());

        browser::skript_gestempelt(seite.get(), &kontext, stempel, stempel.neu(), BESCHAEFTIGT,
                                   [](const QVariant&) {}, "TestWebPumpen.antwort");
        QVERIFY(testbib::seite_laedt());
        stempel.neu();  // the step has moved on: its answer is no longer awaited
        QVERIFY(!testbib::seite_laedt());
        QVERIFY(testbib::skript(*seite, QStringLiteral("1")).isValid());
    }

    // A price run the test does not name (on the stack of testbib::preislauf, whose clock runs
    // at 1 s a round between pages) waits for its reading in real time: the page is busy for
    // 1.5 s after its load before it shows its price, far beyond the rounds the run's script
    // time-out would last at that pace.
    void lesung_eines_laufs_haelt_echtzeit() {
        testbib::testweb().handler(HOST, QStringLiteral("/spaet.html"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(
                QStringLiteral("<h1>Kanne</h1><div class='preis'></div><script>addEventListener('load', () => setTimeout(() => {"
                               "%1; document.querySelector('.preis').textContent = '1,19 €'; }, 0));</script>")
                    .arg(BESCHAEFTIGT));
        });
        const auto preise = testbib::preislauf(
            basis::Json::array({testbib::preisposten(1, QStringLiteral("http://") + HOST + QStringLiteral("/spaet.html"))}));
        QCOMPARE(preise.size(), size_t(1));
        QCOMPARE(preise.at(1), QStringLiteral("ok 1,19 €"));
    }

    // A page counts as loading from the moment it is asked for an address, before the engine
    // reports the start (on a busy machine a new renderer takes seconds for that), and no
    // longer once its load has ended, also when a redirect took it elsewhere.
    void laden_vom_auftrag_bis_zum_ende() {
        testbib::testweb().handler(HOST, QStringLiteral("/weiter.html"), [](const testbib::Anfrage&) {
            return testbib::Antwort::umleitung(QStringLiteral("/ziel.html"));
        });
        testbib::testweb().handler(HOST, QStringLiteral("/ziel.html"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(QStringLiteral("<p>ziel</p>"));
        });
        QWebEngineView ansicht;
        QVERIFY(!testbib::seite_laedt());
        QSignalSpy fertig(ansicht.page(), &QWebEnginePage::loadFinished);
        ansicht.load(QUrl(QStringLiteral("http://") + HOST + QStringLiteral("/weiter.html")));
        QVERIFY(!ansicht.page()->isLoading());  // the engine has not said so yet
        QVERIFY(testbib::seite_laedt());
        QVERIFY(fertig.wait(20000));
        QCOMPARE(ansicht.page()->url().path(), QStringLiteral("/ziel.html"));
        QVERIFY(!testbib::seite_laedt());
        // The next address of the same page again at once.
        ansicht.load(QUrl(QStringLiteral("http://") + HOST + QStringLiteral("/ziel.html?2")));
        QVERIFY(testbib::seite_laedt());
        QVERIFY(fertig.wait(20000));
        QVERIFY(!testbib::seite_laedt());
    }

    // A page the test says it holds back does not slow the clock: a minute of program time
    // passes at 1 s per round, long before a minute of real time. Another page that loads
    // beside it still does.
    void gehaltene_seite_laesst_die_uhr_laufen() {
        basis::TestUhr uhr;
        QWebEngineView ansicht;
        QVERIFY(gehalten_laden(*ansicht.page()));
        testbib::Pumpart art;
        art.zeit_ms = 20000;
        art.schritt = 1000;
        art.gehalten = [this](const QWebEnginePage& seite) {
            return seite.requestedUrl().path() == QStringLiteral("/gehalten.html") && tor->wartende() > 0;
        };
        qint64 anfang = uhr.monoton_ms();
        QVERIFY2(testbib::pumpen(uhr, [&] { return uhr.monoton_ms() - anfang >= 60000; }, art),
                 "the held page slowed the clock");
        QVERIFY(ansicht.page()->isLoading());

        auto zweites_tor = std::make_shared<testbib::Tor>();
        testbib::testweb().handler(HOST, QStringLiteral("/nebenbei.html"), [zweites_tor](const testbib::Anfrage&) {
            auto a = testbib::Antwort::html(QStringLiteral("<p>auch da</p>"));
            a.tor = zweites_tor;
            return a;
        });
        QWebEngineView nebenbei;
        nebenbei.load(QUrl(QStringLiteral("http://") + HOST + QStringLiteral("/nebenbei.html")));
        QVERIFY(testbib::warten_bis([&] { return zweites_tor->wartende() > 0; }, 20000));
        QElapsedTimer echt;
        echt.start();
        anfang = uhr.monoton_ms();
        const bool gelaufen = testbib::pumpen(uhr, [&] { return uhr.monoton_ms() - anfang >= 2000; }, art);
        zweites_tor->oeffnen();
        QVERIFY(gelaufen);
        QVERIFY2(uhr.monoton_ms() - anfang <= echt.elapsed(),
                 qPrintable(QStringLiteral("clock %1 ms, real %2 ms").arg(uhr.monoton_ms() - anfang).arg(echt.elapsed())));
    }

    // With a bound for loads, a page held well beyond it moves the clock by the bound and no
    // further; loaded, the page lets the clock run at its pace again, and the next load has
    // the whole bound anew.
    void laden_hoechstens() {
        auto zweites_tor = std::make_shared<testbib::Tor>();
        testbib::testweb().handler(HOST, QStringLiteral("/zweite.html"), [zweites_tor](const testbib::Anfrage&) {
            auto a = testbib::Antwort::html(QStringLiteral("<p>zweite</p>"));
            a.tor = zweites_tor;
            return a;
        });
        basis::TestUhr uhr;
        QWebEngineView ansicht;
        QSignalSpy fertig(ansicht.page(), &QWebEnginePage::loadFinished);
        QVERIFY(gehalten_laden(*ansicht.page()));
        testbib::Pumpart art;
        art.zeit_ms = 30000;
        art.schritt = 1000;
        art.laden_hoechstens = 500;
        const qint64 anfang = uhr.monoton_ms();
        qint64 gehalten_bis = 0;
        qint64 frei_ab = 0;
        qint64 zweite_ab = 0;
        int abschnitt = 0;
        QElapsedTimer echt;
        echt.start();
        const bool gelaufen = testbib::pumpen(uhr, [&] {
            if (abschnitt == 0 && echt.elapsed() >= 1500) {
                gehalten_bis = uhr.monoton_ms();
                tor->oeffnen();
                abschnitt = 1;
            } else if (abschnitt == 1 && !fertig.isEmpty()) {
                frei_ab = uhr.monoton_ms();
                abschnitt = 2;
            } else if (abschnitt == 2 && uhr.monoton_ms() - frei_ab >= 5000) {
                zweite_ab = uhr.monoton_ms();
                ansicht.load(QUrl(QStringLiteral("http://") + HOST + QStringLiteral("/zweite.html")));
                echt.restart();
                abschnitt = 3;
            } else if (abschnitt == 3 && echt.elapsed() >= 1500 && zweites_tor->wartende() > 0) {
                return true;
            }
            return false;
        }, art);
        zweites_tor->oeffnen();
        QVERIFY2(gelaufen, qPrintable(QStringLiteral("stuck in part %1").arg(abschnitt)));
        QCOMPARE(gehalten_bis - anfang, qint64(500));
        QCOMPARE(uhr.monoton_ms() - zweite_ab, qint64(500));
    }
};

KELVARO_WEBTEST_MAIN(TestWebPumpen)
#include "test_web_pumpen.moc"

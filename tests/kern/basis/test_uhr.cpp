// The injectable clock: the real one with Qt timers bound to a context, and the test clock
// that runs waits of minutes in no time, in order, and records the delays asked for.
#include "basis/fehler.h"
#include "basis/uhr.h"

#include <QThread>
#include <QtTest>

#include <atomic>
#include <stdexcept>

using basis::TestUhr;

class TestUhrTest : public QObject {
    Q_OBJECT

    const QDateTime start{QDate(2026, 3, 1), QTime(8, 0), Qt::LocalTime};
    QStringList gemeldet;

private slots:
    void init() {
        gemeldet.clear();
        basis::fehlermelder_setzen([this](const QString& ort, const QString& meldung) { gemeldet << ort + QStringLiteral(": ") + meldung; });
    }
    void cleanup() {
        basis::fehlermelder_setzen({});
        basis::uhr_setzen(nullptr);
    }

    void echte_uhr_ist_vorgabe() {
        QVERIFY(!dynamic_cast<TestUhr*>(&basis::uhr()));
        const QDateTime vorher = QDateTime::currentDateTime();
        const QDateTime z = basis::jetzt();
        QVERIFY(qAbs(vorher.msecsTo(z)) < 5000);
        QCOMPARE(z.timeSpec(), Qt::LocalTime);
        const qint64 a = basis::monoton_ms();
        QTest::qSleep(20);
        const qint64 b = basis::monoton_ms();
        QVERIFY(a > 0);
        QVERIFY2(b - a >= 15 && b - a < 5000, qPrintable(QString::number(b - a)));
    }

    void echter_zeitgeber_mit_kontext() {
        auto* kontext = new QObject;
        int gelaufen = 0;
        basis::einmal(10, kontext, [&] { ++gelaufen; });
        QTRY_COMPARE(gelaufen, 1);

        // A context destroyed before the time is up: the work never runs.
        auto* weg = new QObject;
        bool lief = false;
        basis::einmal(20, weg, [&] { lief = true; });
        delete weg;
        basis::einmal(60, kontext, [&] { ++gelaufen; });
        QTRY_COMPARE(gelaufen, 2);
        QVERIFY(!lief);
        delete kontext;
    }

    void echter_zeitgeber_im_thread_des_kontexts() {
        QThread arbeiter;
        arbeiter.start();
        QObject kontext;
        kontext.moveToThread(&arbeiter);
        std::atomic<QThread*> gelaufen_in{nullptr};
        basis::einmal(0, &kontext, [&] { gelaufen_in = QThread::currentThread(); });
        QTRY_VERIFY(gelaufen_in.load() != nullptr);
        QCOMPARE(gelaufen_in.load(), &arbeiter);
        arbeiter.quit();
        arbeiter.wait();
    }

    void echter_zeitgeber_faengt_fehler() {
        QObject kontext;
        bool danach = false;
        basis::einmal(0, &kontext, [] { throw basis::Laufzeitfehler(QStringLiteral("Server nicht erreichbar.")); });
        basis::einmal(5, &kontext, [&] { danach = true; });
        QTRY_VERIFY(danach);
        QCOMPARE(gemeldet, QStringList{QStringLiteral("Zeitgeber: Server nicht erreichbar.")});
    }

    void aktiv_und_wieder_echt() {
        {
            TestUhr u(start);
            QCOMPARE(&basis::uhr(), &u);
            QCOMPARE(basis::jetzt(), start);
            QCOMPARE(basis::monoton_ms(), TestUhr::monoton_start);
        }
        QVERIFY(!dynamic_cast<TestUhr*>(&basis::uhr()));

        TestUhr a(start);
        {
            TestUhr b(start.addDays(1));
            basis::uhr_setzen(&a);
        }  // b was not active: destroying it changes nothing
        QCOMPARE(&basis::uhr(), &a);
        basis::uhr_setzen(nullptr);
        QVERIFY(!dynamic_cast<TestUhr*>(&basis::uhr()));
    }

    void vorspulen_in_reihenfolge() {
        TestUhr u(start);
        QObject kontext;
        QStringList lauf;
        auto merken = [&](const char* name) {
            return [&, name] {
                lauf << QStringLiteral("%1@%2+%3")
                            .arg(QLatin1String(name))
                            .arg(basis::monoton_ms() - TestUhr::monoton_start)
                            .arg(start.msecsTo(basis::jetzt()));
            };
        };
        basis::einmal(300, &kontext, merken("a"));
        basis::einmal(100, &kontext, merken("b"));
        basis::einmal(200, &kontext, merken("c"));
        basis::einmal(100, &kontext, merken("d"));  // same time as b: registration order
        QCOMPARE(u.offene(), 4);

        u.vorspulen(150);
        QCOMPARE(lauf, (QStringList{"b@100+100", "d@100+100"}));
        QCOMPARE(u.monoton_ms() - TestUhr::monoton_start, 150);
        QCOMPARE(u.jetzt(), start.addMSecs(150));
        QCOMPARE(u.offene(), 2);

        u.vorspulen(1000);
        QCOMPARE(lauf, (QStringList{"b@100+100", "d@100+100", "c@200+200", "a@300+300"}));
        QCOMPARE(u.jetzt(), start.addMSecs(1150));
        QCOMPARE(u.offene(), 0);
        QCOMPARE(u.registrierte(), (QList<int>{300, 100, 200, 100}));
    }

    // Timers that work registers while the clock moves: those due within the window run,
    // in order with the rest; later ones wait.
    void nachgemeldete_zeitgeber() {
        TestUhr u(start);
        QObject kontext;
        QStringList lauf;
        auto stempel = [&](const QString& name) { lauf << name + u'@' + QString::number(u.monoton_ms() - TestUhr::monoton_start); };
        basis::einmal(100, &kontext, [&] {
            stempel("erst");
            basis::einmal(50, &kontext, [&] { stempel("nach-erst"); });   // due 150
            basis::einmal(0, &kontext, [&] { stempel("sofort"); });       // due 100
            basis::einmal(500, &kontext, [&] { stempel("spaet"); });      // due 600
        });
        basis::einmal(200, &kontext, [&] { stempel("zweit"); });
        u.vorspulen(300);
        QCOMPARE(lauf, (QStringList{"erst@100", "sofort@100", "nach-erst@150", "zweit@200"}));
        QCOMPARE(u.offene(), 1);
        u.vorspulen(299);
        QCOMPARE(lauf.size(), 4);
        u.vorspulen(1);
        QCOMPARE(lauf.last(), QStringLiteral("spaet@600"));
    }

    // A poll every second for ten minutes runs at once and leaves the record of its waits.
    void minuten_in_millisekunden() {
        TestUhr u(start);
        QObject kontext;
        int runden = 0;
        std::function<void()> runde = [&] {
            if (++runden < 600) basis::einmal(1000, &kontext, runde);
        };
        basis::einmal(1000, &kontext, runde);
        QElapsedTimer dauer;
        dauer.start();
        u.vorspulen(10 * 60 * 1000);
        QCOMPARE(runden, 600);
        QCOMPARE(u.jetzt(), start.addSecs(600));
        QCOMPARE(u.registrierte().size(), 600);
        QVERIFY(dauer.elapsed() < 5000);
    }

    void kontext_weg_laeuft_nicht() {
        TestUhr u(start);
        auto* fenster = new QObject;
        QObject bleibt;
        QStringList lauf;
        basis::einmal(100, fenster, [&] { lauf << QStringLiteral("fenster"); });
        basis::einmal(100, &bleibt, [&] { lauf << QStringLiteral("bleibt"); });
        basis::einmal(100, nullptr, [&] { lauf << QStringLiteral("ungebunden"); });
        QCOMPARE(u.offene(), 3);
        delete fenster;
        QCOMPARE(u.offene(), 2);  // a timer that can never run is not waiting
        u.vorspulen(100);
        QCOMPARE(lauf, (QStringList{"bleibt", "ungebunden"}));
        QCOMPARE(u.offene(), 0);
    }

    // The context goes away while the clock runs: a later timer of it does not run.
    void kontext_stirbt_waehrend_vorspulen() {
        TestUhr u(start);
        auto* dialog = new QObject;
        bool spaeter = false;
        basis::einmal(10, dialog, [&] { delete dialog; });
        basis::einmal(20, dialog, [&] { spaeter = true; });
        u.vorspulen(100);
        QVERIFY(!spaeter);
    }

    void protokoll_und_grenzfaelle() {
        TestUhr u(start);
        QObject kontext;
        int n = 0;
        basis::einmal(-5, &kontext, [&] { ++n; });  // negative: due now
        basis::einmal(0, &kontext, [&] { ++n; });
        QCOMPARE(u.registrierte(), (QList<int>{-5, 0}));
        u.vorspulen(0);
        QCOMPARE(n, 2);
        QCOMPARE(u.jetzt(), start);

        u.zuruecksetzen_protokoll();
        QVERIFY(u.registrierte().isEmpty());
        basis::einmal(30000, &kontext, [&] { ++n; });
        QCOMPARE(u.registrierte(), QList<int>{30000});
        QCOMPARE(u.offene(), 1);  // the record is reset, the timers are not

        u.vorspulen(-1000);  // time never goes back
        QCOMPARE(u.monoton_ms(), TestUhr::monoton_start);
        QCOMPARE(n, 2);
    }

    void stellen_nur_wanduhr() {
        TestUhr u(start);
        QObject kontext;
        bool lief = false;
        basis::einmal(1000, &kontext, [&] { lief = true; });
        const QDateTime spaeter = start.addDays(3);
        u.stellen(spaeter);
        QCOMPARE(basis::jetzt(), spaeter);
        QCOMPARE(u.monoton_ms(), TestUhr::monoton_start);
        QVERIFY(!lief);
        u.vorspulen(1000);
        QVERIFY(lief);
        QCOMPARE(basis::jetzt(), spaeter.addSecs(1));

        u.stellen(start.addDays(-1));  // back is allowed for the wall clock
        QCOMPARE(basis::jetzt(), start.addDays(-1));
        QCOMPARE(u.monoton_ms(), TestUhr::monoton_start + 1000);
    }

    void fehler_im_zeitgeber_halten_nicht_auf() {
        TestUhr u(start);
        QObject kontext;
        bool danach = false;
        basis::einmal(10, &kontext, [] { throw std::runtime_error("kaputt"); });
        basis::einmal(20, &kontext, [&] { danach = true; });
        u.vorspulen(20);
        QVERIFY(danach);
        QCOMPARE(gemeldet, QStringList{QStringLiteral("Zeitgeber: kaputt")});
    }

    // Workers read the clock while the test advances it: they see it only move forward.
    void lesen_aus_anderem_thread() {
        TestUhr u(start);
        std::atomic<bool> halt{false};
        std::atomic<bool> rueckwaerts{false};
        QThread* leser = QThread::create([&] {
            qint64 zuletzt = 0;
            QDateTime zuletzt_wand = start;
            while (!halt) {
                const qint64 m = basis::monoton_ms();
                const QDateTime w = basis::jetzt();
                if (m < zuletzt || w < zuletzt_wand) rueckwaerts = true;
                zuletzt = m;
                zuletzt_wand = w;
            }
        });
        leser->start();
        for (int i = 0; i < 20000; ++i) u.vorspulen(7);
        halt = true;
        leser->wait();
        delete leser;
        QVERIFY(!rueckwaerts);
        QCOMPARE(u.monoton_ms(), TestUhr::monoton_start + 140000);
    }
};

QTEST_GUILESS_MAIN(TestUhrTest)
#include "test_uhr.moc"

// The wait under a progress dialog at a quit: the program's quit ends the dialog's loop before
// the job has reported, and the wait says so, so that no caller takes it for a job that
// succeeded. A test process of its own: after the quit no event loop of this thread runs again.
#include "fenster/warten.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

class TestWartenBeimBeenden : public QObject {
    Q_OBJECT

    static fenster::Warteanzeige anzeige() {
        fenster::Warteanzeige a;
        a.name = QStringLiteral("warten_beim_beenden");
        a.abbrechbar = false;
        return a;
    }

private slots:
    // Runs first: a job that reports is done, whatever the loop did meanwhile.
    void gemeldet() {
        const fenster::Wartausgang aus =
            fenster::mit_fortschritt_warten(anzeige(), [](const std::atomic<bool>*, const fenster::Fortschritt&) {});
        QVERIFY(!aus.unvollendet);
        QVERIFY(aus.fehler.isEmpty());
    }

    void quit_waehrend_der_arbeit() {
        QSemaphore los, fertig;
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        const fenster::Wartausgang aus =
            fenster::mit_fortschritt_warten(anzeige(), [&](const std::atomic<bool>*, const fenster::Fortschritt&) {
                los.acquire();
                fertig.release();
            });
        QVERIFY(aus.unvollendet);
        QVERIFY(aus.fehler.isEmpty());
        // The job goes on to its end.
        los.release();
        QVERIFY(fertig.tryAcquire(1, 60000));
        QVERIFY(QThreadPool::globalInstance()->waitForDone(60000));
    }
};

QTEST_MAIN(TestWartenBeimBeenden)
#include "test_warten_beim_beenden.moc"

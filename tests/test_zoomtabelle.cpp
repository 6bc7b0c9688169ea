// The article table's frame: Ctrl with the wheel asks for a zoom step (limited, one step per
// event, without scrolling), a plain wheel scrolls, the constructors hand over to the base,
// and the stored zoom is limited.
#include "mainwindow/zoomtabelle.h"

#include <QApplication>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

using mainwindow::ZoomTabelle;

namespace {

// A shown table with enough rows to scroll.
struct Aufbau {
    // 200 rows in a window 300 pixels high guarantee a vertical scroll range.
    ZoomTabelle tabelle{200, 4};

    Aufbau() {
        tabelle.resize(400, 300);
        tabelle.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabelle));
    }

    // Sends one wheel event to the viewport; returns whether it ended accepted.
    bool drehen(QPoint winkel, Qt::KeyboardModifiers tasten) {
        const QPointF ort(50, 50);
        // The pixel delta stays empty, so only the angle delta carries the movement. An angle of
        // 120 is one notch of an ordinary mouse wheel.
        QWheelEvent ereignis(ort, tabelle.viewport()->mapToGlobal(ort), QPoint(), winkel, Qt::NoButton, tasten,
                             Qt::NoScrollPhase, false);
        QApplication::sendEvent(tabelle.viewport(), &ereignis);
        // sendEvent delivers synchronously, so the flag already shows what the handlers decided.
        return ereignis.isAccepted();
    }
};

} // namespace

class TestZoomtabelle : public QObject {
    Q_OBJECT

private slots:
    // Only the sign of the vertical angle counts: above 0 goes up by 10, everything else goes down
    // by 10, and the result is kept within 70 to 160. A purely horizontal turn has a vertical
    // angle of 0, so 120 becomes 110. An angle of 960, eight notches, is still one step.
    void strg_rad_data() {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QPoint>("winkel");
        QTest::addColumn<int>("erwartet");

        QTest::newRow("hoch bei 100") << 100 << QPoint(0, 120) << 110;
        QTest::newRow("runter bei 100") << 100 << QPoint(0, -120) << 90;
        QTest::newRow("hoch bei 160 bleibt 160") << 160 << QPoint(0, 120) << 160;
        QTest::newRow("runter bei 70 bleibt 70") << 70 << QPoint(0, -120) << 70;
        QTest::newRow("hoch bei 150") << 150 << QPoint(0, 120) << 160;
        QTest::newRow("ohne bewegung heisst runter") << 100 << QPoint(0, 0) << 90;
        QTest::newRow("waagrecht heisst runter") << 120 << QPoint(120, 0) << 110;
        QTest::newRow("grosser winkel ist ein schritt") << 100 << QPoint(0, 960) << 110;
        QTest::newRow("feiner winkel ist ein schritt") << 100 << QPoint(0, 1) << 110;
    }

    void strg_rad() {
        QFETCH(int, zoom);
        QFETCH(QPoint, winkel);
        QFETCH(int, erwartet);

        Aufbau aufbau;
        // The starting zoom is set before the spy exists, so the count below covers the wheel
        // event alone.
        aufbau.tabelle.zoom_setzen(zoom);
        QSignalSpy gewuenscht(&aufbau.tabelle, &ZoomTabelle::zoomGeaendert);
        const int senkrecht = aufbau.tabelle.verticalScrollBar()->value();
        const int waagrecht = aufbau.tabelle.horizontalScrollBar()->value();

        QVERIFY(aufbau.drehen(winkel, Qt::ControlModifier));

        // The signal comes even at the limits: at 160 an upward turn still asks for 160, so
        // listeners must cope with a request that changes nothing.
        QCOMPARE(gewuenscht.count(), 1);
        QCOMPARE(gewuenscht.at(0).at(0).toInt(), erwartet);
        // The table only asks; whoever listens applies the zoom.
        QCOMPARE(aufbau.tabelle.zoom(), zoom);
        // Unchanged scroll bars show that the event was not also passed on for normal scrolling.
        QCOMPARE(aufbau.tabelle.verticalScrollBar()->value(), senkrecht);
        QCOMPARE(aufbau.tabelle.horizontalScrollBar()->value(), waagrecht);
    }

    // Ctrl is looked for among the pressed modifiers and need not be the only one: with Shift
    // added, 100 still becomes 110.
    void strg_mit_weiteren_tasten() {
        Aufbau aufbau;
        QSignalSpy gewuenscht(&aufbau.tabelle, &ZoomTabelle::zoomGeaendert);
        aufbau.drehen(QPoint(0, 120), Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(gewuenscht.count(), 1);
        QCOMPARE(gewuenscht.at(0).at(0).toInt(), 110);
    }

    void rad_ohne_strg_blaettert() {
        Aufbau aufbau;
        QSignalSpy gewuenscht(&aufbau.tabelle, &ZoomTabelle::zoomGeaendert);
        QScrollBar* leiste = aufbau.tabelle.verticalScrollBar();
        // Without a scroll range the bar could not move, and the checks below would say nothing
        // about the wheel.
        QVERIFY(leiste->maximum() > 0);
        QCOMPARE(leiste->value(), 0);

        aufbau.drehen(QPoint(0, -120), Qt::NoModifier);
        QVERIFY(leiste->value() > 0);
        // One notch back cancels one notch forward, so the bar ends at 0 again.
        aufbau.drehen(QPoint(0, 120), Qt::NoModifier);
        QCOMPARE(leiste->value(), 0);

        QCOMPARE(gewuenscht.count(), 0);
        QCOMPARE(aufbau.tabelle.zoom(), 100);
    }

    void konstruktor_mit_eltern() {
        auto eltern = std::make_unique<QWidget>();
        QPointer<ZoomTabelle> tabelle = new ZoomTabelle(eltern.get());
        QCOMPARE(tabelle->parentWidget(), eltern.get());
        QCOMPARE(tabelle->rowCount(), 0);
        QCOMPARE(tabelle->columnCount(), 0);
        QCOMPARE(tabelle->zoom(), 100);
        eltern.reset();
        QVERIFY(!tabelle);
    }

    void konstruktor_mit_zeilen_und_spalten() {
        auto eltern = std::make_unique<QWidget>();
        // The arguments are rows, columns, parent. Zero rows with five columns shows that the two
        // numbers are not swapped.
        QPointer<ZoomTabelle> tabelle = new ZoomTabelle(0, 5, eltern.get());
        QCOMPARE(tabelle->rowCount(), 0);
        QCOMPARE(tabelle->columnCount(), 5);
        QCOMPARE(tabelle->parentWidget(), eltern.get());
        eltern.reset();
        QVERIFY(!tabelle);

        ZoomTabelle frei(3, 2);
        QCOMPARE(frei.parent(), nullptr);
        QCOMPARE(frei.rowCount(), 3);
        QCOMPARE(frei.columnCount(), 2);
    }

    // Values outside 70 to 160 land on the nearer limit. Inside it they are kept exactly: 125 is
    // not rounded to the step of 10 that the wheel uses.
    void zoom_setzen_begrenzt_data() {
        QTest::addColumn<int>("prozent");
        QTest::addColumn<int>("erwartet");
        QTest::newRow("zu gross") << 200 << 160;
        QTest::newRow("zu klein") << 50 << 70;
        QTest::newRow("zwischenwert bleibt") << 125 << 125;
        QTest::newRow("untere grenze") << 70 << 70;
        QTest::newRow("obere grenze") << 160 << 160;
        QTest::newRow("negativ") << -10 << 70;
    }

    void zoom_setzen_begrenzt() {
        QFETCH(int, prozent);
        QFETCH(int, erwartet);
        ZoomTabelle tabelle;
        tabelle.zoom_setzen(prozent);
        QCOMPARE(tabelle.zoom(), erwartet);
    }

    // Both slots can be called directly, the first one with or without the two range numbers. The
    // only result checked is that none of this touches the zoom.
    void slots_ohne_argumente() {
        Aufbau aufbau;
        aufbau.tabelle._horizontalbereich_fixieren();
        aufbau.tabelle._horizontalbereich_fixieren(0, 0);
        aufbau.tabelle._horizontalbereich_fixieren(0, 300);
        aufbau.tabelle._ruecksprung_aktualisieren();
        // The scroll bars reach both slots; resizing and scrolling run through the hooks.
        aufbau.tabelle.verticalScrollBar()->setValue(5);
        aufbau.tabelle.resize(200, 150);
        // Handles the events still queued from the resize before the zoom is read.
        QApplication::processEvents();
        QCOMPARE(aufbau.tabelle.zoom(), 100);
    }
};

QTEST_MAIN(TestZoomtabelle)
#include "test_zoomtabelle.moc"

// The theme toggle switch: fixed size, the picture for each state and palette (read from a
// rendered image), toggling by click and by keyboard, and a new palette without a state change.
#include "theme/farben.h"
#include "theme/schalter.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using theme::Themenschalter;

namespace {

QImage aufnahme(Themenschalter& schalter) { return schalter.grab().toImage(); }

QString farbe(const QImage& b, QPoint p) { return b.pixelColor(p).name(); }

// Counts the paint events a widget receives.
class Malzaehler : public QObject {
public:
    int anzahl = 0;
    bool eventFilter(QObject*, QEvent* ereignis) override {
        if (ereignis->type() == QEvent::Paint) ++anzahl;
        return false;
    }
};

// Fully covered pixels of the two pictures (knob at 12,12 with sun; at 34,12 with moon).
const QPoint KNAUF_LINKS(12, 12);
const QPoint KNAUF_RECHTS(34, 12);
const QPoint SONNE_ZWISCHEN_STRAHLEN(18, 14);  // white, between the rays at 0 and 45 degrees
const QPoint MOND_SICHEL(30, 12);              // inside the crescent
const QPoint MOND_AUSSPARUNG(37, 10);          // cut out of the crescent: white knob
const QPoint KNAUF_UNTEN_RECHTS(34, 19);       // knob below the crescent: white

}  // namespace

class TestSchalter : public QObject {
    Q_OBJECT

private slots:
    void aufbau_data() {
        QTest::addColumn<bool>("dunkel");
        QTest::newRow("hell") << false;
        QTest::newRow("dunkel") << true;
    }
    void aufbau() {
        QFETCH(bool, dunkel);
        const theme::Palette& p = theme::palette(dunkel);
        Themenschalter schalter(p);
        QCOMPARE(schalter.sizeHint(), QSize(46, 24));
        QCOMPARE(schalter.minimumSize(), QSize(46, 24));
        QCOMPARE(schalter.maximumSize(), QSize(46, 24));
        QCOMPARE(schalter.size(), QSize(46, 24));
        QVERIFY(schalter.isCheckable());
        QVERIFY(!schalter.isChecked());
        QCOMPARE(schalter.cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(schalter.focusPolicy(), Qt::TabFocus);
        QVERIFY(schalter.farben == p);
        QCOMPARE(schalter.parentWidget(), nullptr);

        QWidget eltern;
        auto* kind = new Themenschalter(p, &eltern);
        QCOMPARE(kind->parentWidget(), &eltern);
    }

    // Track colour at the free end, white knob, symbol colour: always from the palette.
    void bild_data() {
        QTest::addColumn<bool>("dunkel");
        QTest::addColumn<bool>("an");
        QTest::addColumn<QString>("spur");
        QTest::addColumn<QString>("tinte");

        QTest::newRow("hell aus") << false << false << "#c6ccd6" << "#57606e";
        QTest::newRow("dunkel an") << true << true << "#4d9bff" << "#4d9bff";
        QTest::newRow("hell an") << false << true << "#0b62d4" << "#0b62d4";
        QTest::newRow("dunkel aus") << true << false << "#3a434f" << "#9aa3b1";
    }
    void bild() {
        QFETCH(bool, dunkel);
        QFETCH(bool, an);
        QFETCH(QString, spur);
        QFETCH(QString, tinte);

        Themenschalter schalter(theme::palette(dunkel));
        schalter.setChecked(an);
        const QImage b = aufnahme(schalter);
        QCOMPARE(b.size(), QSize(46, 24));

        // The free end of the track lies where the knob stands in the other state.
        QCOMPARE(farbe(b, an ? KNAUF_LINKS : KNAUF_RECHTS), spur);
        QCOMPARE(farbe(b, an ? QPoint(4, 12) : QPoint(42, 12)), spur);
        // Round ends: the corner is not track.
        QVERIFY(farbe(b, {0, 0}) != spur);
        QVERIFY(farbe(b, {45, 23}) != spur);

        if (an) {
            QCOMPARE(farbe(b, MOND_SICHEL), tinte);
            QCOMPARE(farbe(b, MOND_AUSSPARUNG), QString("#ffffff"));
            QCOMPARE(farbe(b, KNAUF_UNTEN_RECHTS), QString("#ffffff"));
        } else {
            QCOMPARE(farbe(b, KNAUF_LINKS), tinte);  // the sun's disk
            QCOMPARE(farbe(b, SONNE_ZWISCHEN_STRAHLEN), QString("#ffffff"));
            // Each of the eight rays darkens the knob between 4.95 and 7.38 pixels off the centre.
            for (int nummer = 0; nummer < 8; ++nummer) {
                const qreal winkel = qDegreesToRadians(nummer * 45.0);
                const QPointF punkt = QPointF(12, 12) + 6.2 * QPointF(qCos(winkel), qSin(winkel));
                const QColor c = b.pixelColor(int(punkt.x()), int(punkt.y()));
                QVERIFY2(qGray(c.rgb()) < 235, qPrintable(QString("Strahl %1: %2").arg(nummer).arg(c.name())));
            }
            // The sun has no outline beyond its disk: just outside radius 3.06 is white.
            QCOMPARE(farbe(b, {15, 13}), QString("#ffffff"));
        }
    }

    void farben_setzen_aendert_nur_farben() {
        Themenschalter schalter(theme::HELL);
        schalter.setChecked(true);
        schalter.show();
        QVERIFY(QTest::qWaitForWindowExposed(&schalter));
        Malzaehler zaehler;
        schalter.installEventFilter(&zaehler);
        QSignalSpy umgeschaltet(&schalter, &QAbstractButton::toggled);

        schalter.farben_setzen(theme::DUNKEL);
        QVERIFY(schalter.farben == theme::DUNKEL);
        QTRY_VERIFY(zaehler.anzahl > 0);
        QVERIFY(schalter.isChecked());
        QCOMPARE(umgeschaltet.count(), 0);
        const QImage b = aufnahme(schalter);
        QCOMPARE(farbe(b, KNAUF_LINKS), QString("#4d9bff"));
        QCOMPARE(farbe(b, MOND_SICHEL), QString("#4d9bff"));
        QCOMPARE(farbe(b, KNAUF_UNTEN_RECHTS), QString("#ffffff"));
    }

    void gesperrte_signale() {
        Themenschalter schalter(theme::HELL);
        QSignalSpy umgeschaltet(&schalter, &QAbstractButton::toggled);
        const QImage vorher = aufnahme(schalter);
        schalter.blockSignals(true);
        schalter.setChecked(true);
        schalter.blockSignals(false);
        QCOMPARE(umgeschaltet.count(), 0);
        const QImage nachher = aufnahme(schalter);
        QVERIFY(nachher != vorher);
        QCOMPARE(farbe(nachher, MOND_SICHEL), QString("#0b62d4"));

        schalter.setChecked(false);
        QCOMPARE(umgeschaltet.count(), 1);
        QCOMPARE(umgeschaltet.at(0).at(0).toBool(), false);
        QCOMPARE(aufnahme(schalter), vorher);
    }

    // A click flips the state but leaves the keyboard focus where it was.
    void klick_schaltet_ohne_fokus() {
        QWidget fenster;
        auto* spalte = new QVBoxLayout(&fenster);
        auto* feld = new QLineEdit;
        auto* schalter = new Themenschalter(theme::HELL);
        spalte->addWidget(feld);
        spalte->addWidget(schalter);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowActive(&fenster));
        feld->setFocus();
        QTRY_VERIFY(feld->hasFocus());
        QSignalSpy umgeschaltet(schalter, &QAbstractButton::toggled);

        QTest::mouseClick(schalter, Qt::LeftButton);
        QCOMPARE(umgeschaltet.count(), 1);
        QCOMPARE(umgeschaltet.at(0).at(0).toBool(), true);
        QVERIFY(schalter->isChecked());
        QVERIFY(feld->hasFocus());
        QVERIFY(!schalter->hasFocus());
        QCOMPARE(farbe(aufnahme(*schalter), MOND_SICHEL), QString("#0b62d4"));

        QTest::mouseClick(schalter, Qt::LeftButton);
        QCOMPARE(umgeschaltet.count(), 2);
        QCOMPARE(umgeschaltet.at(1).at(0).toBool(), false);
        QCOMPARE(farbe(aufnahme(*schalter), KNAUF_LINKS), QString("#57606e"));
    }

    // Tab reaches the switch, the space key flips it, and focus leaves no mark on the picture.
    void tastatur() {
        QWidget fenster;
        auto* spalte = new QVBoxLayout(&fenster);
        auto* feld = new QLineEdit;
        auto* schalter = new Themenschalter(theme::HELL);
        spalte->addWidget(feld);
        spalte->addWidget(schalter);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowActive(&fenster));
        feld->setFocus();
        QTRY_VERIFY(feld->hasFocus());
        const QImage ohne_fokus = aufnahme(*schalter);

        QSignalSpy umgeschaltet(schalter, &QAbstractButton::toggled);
        QTest::keyClick(feld, Qt::Key_Tab);
        QTRY_VERIFY(schalter->hasFocus());
        QCOMPARE(aufnahme(*schalter), ohne_fokus);

        QTest::keyClick(schalter, Qt::Key_Space);
        QCOMPARE(umgeschaltet.count(), 1);
        QCOMPARE(umgeschaltet.at(0).at(0).toBool(), true);
        QTest::keyClick(schalter, Qt::Key_Space);
        QCOMPARE(umgeschaltet.count(), 2);
        QVERIFY(!schalter->isChecked());
    }
};

QTEST_MAIN(TestSchalter)
#include "test_schalter.moc"

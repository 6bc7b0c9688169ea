// What the evaluation charts share: the reveal animation (start on the next event-loop turn,
// eased progress, newest animation on the widget, ownership), the progress every chart starts
// and restarts with, the text measure, the number texts in both languages, and the
// key-figure content that counts up to its target.
#include "auswertungen/animation.h"
#include "auswertungen/bereichebalken.h"
#include "auswertungen/kpiinhalt.h"
#include "auswertungen/preisindextrend.h"
#include "auswertungen/segmentbalken.h"
#include "auswertungen/topabweichler.h"
#include "auswertungen/trendflaeche.h"
#include "auswertungen/zahltexte.h"
#include "bib/bildpruefung.h"
#include "sprache/sprache.h"
#include "theme/farben.h"

#include <QLabel>
#include <QPointer>
#include <QVariantAnimation>
#include <QtTest>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

// Drives the chart widgets and the key-figure widget without waiting for real time: a test makes
// the object, lets the event loop turn once where the start matters, then sets the animation's
// time or the progress by hand and compares at once. The chart kinds go through one shared loop
// over a table of factories, while the number texts are checked row by row from data functions.
// The language is shared global state that several tests switch, so it is reset before a test
// function or data row runs. The metatype declared here lets optional numbers serve as a data
// column and has to precede their first use there.
Q_DECLARE_METATYPE(std::optional<double>)

using namespace auswertungen;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// The percent texts hold U+00A0 between number and sign; a plain space looks the same in failure
// output but does not compare equal.
const QString NBSP = QString(QChar(0x00a0));

// One chart of each kind, its setzen with some data, and its progress.
struct Probe {
    const char* name;
    std::function<Diagramm*()> bauen;
    // Casts down to the concrete chart, so it may only be given a widget built by the same entry's
    // bauen.
    std::function<void(Diagramm*)> setzen;
};

std::vector<Probe> proben() {
    // theme::palette hands out a reference, so the lambdas that capture f still reach the palette
    // after this function has returned, as long as the palette itself lives.
    const theme::Palette& f = theme::palette(false);
    return {
        {"segmentbalken", [&f] { return new SegmentBalken(f); },
         [](Diagramm* d) { static_cast<SegmentBalken*>(d)->setzen(1, 2, 3); }},
        {"topabweichler", [&f] { return new TopAbweichler(f); },
         [](Diagramm* d) { static_cast<TopAbweichler*>(d)->setzen({{s("A"), -4.0}}); }},
        {"preisindex", [&f] { return new PreisindexTrend(f); },
         [](Diagramm* d) { static_cast<PreisindexTrend*>(d)->setzen({{s("A"), {{s("2025-03-01"), 101.0}}}}); }},
        {"trendflaeche", [&f] { return new TrendFlaeche(f); },
         [](Diagramm* d) { static_cast<TrendFlaeche*>(d)->setzen({{s("01.03."), 2, 1.5}}); }},
        {"bereiche", [&f] { return new BereicheBalken(f); },
         [](Diagramm* d) { static_cast<BereicheBalken*>(d)->setzen({{s("Getränke"), 3.0}}); }},
    };
}

}  // namespace

class TestDiagrammgrundlagen : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and each data row. Without it a test that ends in English
    // would pass that language on to the next one.
    void init() { sprache::waehlen(QStringLiteral("de")); }

    // The animation starts on the next turn of the event loop and runs 0 to 1 on OutCubic;
    // every value reaches the callback; it belongs to the widget and stays after finishing.
    void animation() {
        auto widget = std::make_unique<QWidget>();
        std::vector<double> werte;
        QVariantAnimation* a = _animation(widget.get(), [&](double v) { werte.push_back(v); });
        QCOMPARE(a->parent(), widget.get());
        QCOMPARE(anim_ref(widget.get()), a);
        QCOMPARE(a->duration(), 680);
        QCOMPARE(a->state(), QAbstractAnimation::Stopped);
        // Creating the animation must not call the callback; the first value may come only once it
        // has started.
        QVERIFY(werte.empty());

        QCoreApplication::processEvents();
        QCOMPARE(a->state(), QAbstractAnimation::Running);
        // Pausing stops the clock, so no elapsed real time can shift the progress between setting
        // a time and comparing. setCurrentTime still delivers its value synchronously.
        a->pause();
        a->setCurrentTime(340);
        // Half of the 680 ms is t = 0.5, and OutCubic gives 1 - (1 - 0.5)^3 = 0.875. A linear
        // curve would give 0.5.
        QCOMPARE(werte.back(), 0.875);
        a->resume();
        // Reaching the full duration makes the animation stop itself inside this call, so the
        // state can be compared without another event-loop turn.
        a->setCurrentTime(680);
        QCOMPARE(werte.back(), 1.0);
        QCOMPARE(a->state(), QAbstractAnimation::Stopped);

        // A second one runs beside the first; the widget names the newest.
        QPointer<QVariantAnimation> erste = a;
        QPointer<QVariantAnimation> zweite = _animation(widget.get(), [](double) {});
        QCOMPARE(anim_ref(widget.get()), zweite.data());
        QVERIFY(erste);
        // Deleting the widget deletes its child animations, and the QPointers turn null with them;
        // raw pointers would dangle here.
        widget.reset();
        QVERIFY(!erste);
        QVERIFY(!zweite);
    }

    // A deleted animation is not handed out; a widget without one has none.
    void anim_ref_ohne() {
        QWidget widget;
        QVERIFY(!anim_ref(&widget));
        QVERIFY(!anim_ref(nullptr));
        // Deleted before the event loop turns, so before it was ever started. The widget must then
        // report none instead of a dangling pointer.
        delete _animation(&widget, [](double) {});
        QVERIFY(!anim_ref(&widget));
    }

    // Every chart is whole before data, starts at 0 with setzen (also a second time) and is
    // driven by its animation to 1; a picture for a report stops it and sets 1 first.
    void fortschritt() {
        for (const Probe& probe : proben()) {
            std::unique_ptr<Diagramm> d(probe.bauen());
            QCOMPARE(d->_p, 1.0);
            QVERIFY2(!anim_ref(d.get()), probe.name);
            probe.setzen(d.get());
            // The drop to 0 comes from setzen itself, since no event has been processed yet;
            // otherwise the finished chart could be painted once before the reveal.
            QCOMPARE(d->_p, 0.0);
            QVariantAnimation* a = anim_ref(d.get());
            QVERIFY2(a, probe.name);
            QCoreApplication::processEvents();
            a->setCurrentTime(340);
            QCOMPARE(d->_p, 0.875);
            a->setCurrentTime(680);
            QCOMPARE(d->_p, 1.0);

            probe.setzen(d.get());
            QCOMPARE(d->_p, 0.0);
            // The second setzen has to bring a new animation, not rewind the finished one.
            QVERIFY2(anim_ref(d.get()) != a, probe.name);
            anim_ref(d.get())->stop();
            // No event-loop turn lies between setzen and here, so the progress of 1 can only come
            // from this direct call.
            d->_setp(1.0);
            QCOMPARE(d->_p, 1.0);
        }
    }

    void textbreite() {
        QImage bild(10, 10, QImage::Format_ARGB32);
        // Declared after the image so that it is destroyed first; a QPainter must not outlive the
        // device it paints on.
        QPainter maler(&bild);
        QFont schrift = maler.font();
        schrift.setPixelSize(13);
        // schrift is a copy, so its new size reaches the painter only through setFont.
        maler.setFont(schrift);
        QCOMPARE(_textbreite(maler, QString()), 0);
        // The leading blanks count towards the width. The expected metrics are built for the same
        // image, so both sides measure at the same resolution.
        QCOMPARE(_textbreite(maler, s("  Unter Markt · 3 (50%)")),
                 QFontMetrics(schrift, &bild).horizontalAdvance(s("  Unter Markt · 3 (50%)")));
        QVERIFY(_textbreite(maler, s("MM")) > _textbreite(maler, s("M")));
    }

    void zahltexte_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("art");
        // Apart from string literals going into QString columns, a streamed value must have
        // exactly the column's type, hence the spelled-out std::optional<double> in the rows.
        QTest::addColumn<std::optional<double>>("wert");
        QTest::addColumn<int>("stellen");
        QTest::addColumn<QString>("erwartet");
        // A typed empty optional; std::nullopt has a type of its own and would not fit the column.
        const std::optional<double> keins;
        QTest::newRow("zahl de") << "de" << "zahl" << std::optional<double>(1234.5) << 2 << "1.234,50";
        QTest::newRow("zahl en") << "en" << "zahl" << std::optional<double>(1234.5) << 2 << "1,234.50";
        QTest::newRow("zahl millionen") << "de" << "zahl" << std::optional<double>(-1234567.891) << 1 << "-1.234.567,9";
        // Ties go to the even neighbour: 2.5 becomes 2, while 3.5 in the next row becomes 4.
        QTest::newRow("zahl halb gerade") << "de" << "zahl" << std::optional<double>(2.5) << 0 << "2";
        QTest::newRow("zahl halb gerade auf") << "en" << "zahl" << std::optional<double>(3.5) << 0 << "4";
        QTest::newRow("zahl keins") << "de" << "zahl" << keins << 0 << "—";
        QTest::newRow("zahl unendlich") << "en" << "zahl" << std::optional<double>(std::numeric_limits<double>::infinity())
                                        << 2 << "inf";
        // The 0 for stellen only fills the column from here on: just _zahl receives it, and the
        // percent texts have one decimal place.
        QTest::newRow("proz de") << "de" << "proz" << std::optional<double>(2.5) << 0 << "+2,5" + NBSP + "%";
        QTest::newRow("proz en") << "en" << "proz" << std::optional<double>(2.5) << 0 << "+2.5" + NBSP + "%";
        // The double nearest to 10.05 lies slightly above it, so this is no tie and rounds away to
        // 10,1.
        QTest::newRow("proz negativ") << "de" << "proz" << std::optional<double>(-10.05) << 0 << "-10,1" + NBSP + "%";
        QTest::newRow("proz null") << "de" << "proz" << std::optional<double>(0.0) << 0 << "+0,0" + NBSP + "%";
        // The sign is that of the unrounded value: -0.04 rounds to zero but keeps its minus.
        QTest::newRow("proz kleiner fall") << "en" << "proz" << std::optional<double>(-0.04) << 0 << "-0.0" + NBSP + "%";
        QTest::newRow("proz ohne gruppen") << "de" << "proz" << std::optional<double>(1234.56) << 0 << "+1234,6" + NBSP + "%";
        QTest::newRow("proz keins") << "en" << "proz" << keins << 0 << "—";
        // The limits of 2 and -2 themselves still belong to the ≈ band.
        QTest::newRow("marke 2") << "de" << "marke" << std::optional<double>(2.0) << 0 << "≈ +2,0" + NBSP + "%";
        QTest::newRow("marke -2") << "de" << "marke" << std::optional<double>(-2.0) << 0 << "≈ -2,0" + NBSP + "%";
        // The arrow is chosen from the unrounded value: 2.01 is above 2 although the text shows
        // +2,0.
        QTest::newRow("marke ueber 2") << "de" << "marke" << std::optional<double>(2.01) << 0 << "↑ +2,0" + NBSP + "%";
        QTest::newRow("marke unter -2") << "en" << "marke" << std::optional<double>(-2.5) << 0 << "↓ -2.5" + NBSP + "%";
        QTest::newRow("marke keins") << "de" << "marke" << keins << 0 << "—";
    }
    void zahltexte() {
        QFETCH(QString, sprache);
        QFETCH(QString, art);
        QFETCH(std::optional<double>, wert);
        QFETCH(int, stellen);
        QFETCH(QString, erwartet);
        // The local string does not hide the namespace here, because lookup before :: ignores
        // variables. waehlen returns the language now in force, so a refused one fails at this
        // point.
        QCOMPARE(sprache::waehlen(sprache), sprache);
        // Whatever is neither "zahl" nor "proz" goes to _abweichungsmarke, so a misspelled art in
        // a new row ends up there too.
        const QString text = art == u"zahl" ? _zahl(wert, stellen) : art == u"proz" ? _proz(wert) : _abweichungsmarke(wert);
        QCOMPARE(text, erwartet);
    }

    // The "+.1f" form: a point in every language.
    void mit_vorzeichen_data() {
        QTest::addColumn<double>("wert");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("fall") << -10.050251256281407 << "-10.1";
        QTest::newRow("anstieg") << 25.06 << "+25.1";
        QTest::newRow("null") << 0.0 << "+0.0";
        QTest::newRow("kleiner fall") << -0.01 << "-0.0";
        QTest::newRow("gross") << 12345.0 << "+12345.0";
    }
    void mit_vorzeichen() {
        QFETCH(double, wert);
        QFETCH(QString, erwartet);
        // Needs the qualification: inside the class the plain name finds the test slot, not the
        // function under test.
        QCOMPARE(auswertungen::mit_vorzeichen(wert, 1), erwartet);
        sprache::waehlen(QStringLiteral("en"));
        QCOMPARE(auswertungen::mit_vorzeichen(wert, 1), erwartet);
    }

    // The figure starts at the formatted zero, rises through whole numbers (or the tile's own
    // format) and ends at the target; a text target shows at once and never animates.
    void kpi_zaehlen_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QVariant>("ziel");
        // True passes a formatter with one decimal place; false leaves the format empty, and the
        // figure then shows grouped whole numbers.
        QTest::addColumn<bool>("prozentformat");
        QTest::addColumn<QString>("anfang");
        QTest::addColumn<QString>("mitte");  // at progress 0.3333
        QTest::addColumn<QString>("ende");
        // 1234 * 0.3333 = 411.29, shown as 411.
        QTest::newRow("1234 de") << "de" << QVariant(1234) << false << "0" << "411" << "1.234";
        QTest::newRow("1234 en") << "en" << QVariant(1234) << false << "0" << "411" << "1,234";
        QTest::newRow("eigenes format") << "de" << QVariant(95.3) << true << "0,0 %" << "31,8 %" << "95,3 %";
        QTest::newRow("null") << "de" << QVariant(0) << false << "0" << "0" << "0";
        QTest::newRow("negativ") << "de" << QVariant(-40) << false << "0" << "-13" << "-40";
        // A bool counts as a number: 1 * 0.3333 rounds to 0, and the end is 1.
        QTest::newRow("wahrheitswert") << "de" << QVariant(true) << false << "0" << "0" << "1";
        // 7.5 * 0.3333 = 2.49975 gives 2; the target itself is rounded as well and ends as 8, not
        // 7.
        QTest::newRow("halbe gerade") << "de" << QVariant(7.5) << false << "0" << "2" << "8";
    }
    void kpi_zaehlen() {
        QFETCH(QString, sprache);
        QFETCH(QVariant, ziel);
        QFETCH(bool, prozentformat);
        QFETCH(QString, anfang);
        QFETCH(QString, mitte);
        QFETCH(QString, ende);
        sprache::waehlen(sprache);
        KpiInhalt::Format fmt;
        if (prozentformat) fmt = [](double v) { return _zahl(v, 1) + s(" %"); };
        KpiInhalt k(ziel, s("Artikel überwacht"), fmt);
        QCOMPARE(k.gross->text(), anfang);
        QVariantAnimation* a = anim_ref(&k);
        QVERIFY(a);
        QCoreApplication::processEvents();
        QCOMPARE(k.gross->text(), anfang);  // nothing moves before the first step
        // Sets the progress directly, past the easing curve, so mitte is simply the target times
        // 0.3333.
        k._setp(0.3333);
        QCOMPARE(k.gross->text(), mitte);
        a->setCurrentTime(680);
        QCOMPARE(k.gross->text(), ende);
    }

    void kpi_text() {
        KpiInhalt k(QVariant(s("12 / 15")), s("Aktive Händler / Quellen"));
        QCOMPARE(k.gross->text(), s("12 / 15"));
        QVERIFY(!anim_ref(&k));
        // Progress must leave a text target untouched even when it is set by hand.
        k._setp(0.5);
        QCOMPARE(k.gross->text(), s("12 / 15"));
        QCOMPARE(k.unter->text(), s("Aktive Händler / Quellen"));
    }

    // The figure's colour: farbe, else the palette's text colour, else black; 26 px, extra bold.
    void kpi_farbe_data() {
        QTest::addColumn<QString>("farbe");
        QTest::addColumn<int>("palette");  // 0 none, 1 light, 2 dark
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("nichts") << "" << 0 << "#000000";
        QTest::newRow("farbe hell") << "#c0342a" << 1 << "#c0342a";
        QTest::newRow("farbe dunkel") << "#c0342a" << 2 << "#c0342a";
        QTest::newRow("palette hell") << "" << 1 << "#0f1319";
        QTest::newRow("palette dunkel") << "" << 2 << "#e9edf3";
    }
    void kpi_farbe() {
        QFETCH(QString, farbe);
        QFETCH(int, palette);
        QFETCH(QString, erwartet);
        // The address stays usable because theme::palette returns a reference; a null pointer
        // stands for no palette.
        const theme::Palette* farben = palette == 0 ? nullptr : &theme::palette(palette == 2);
        KpiInhalt k(QVariant(5), s("x"), {}, farbe, farben);
        // The label is never shown, and style sheets take effect only when a widget is polished,
        // so this must come before colour and font are read.
        k.gross->ensurePolished();
        QCOMPARE(k.gross->palette().color(k.gross->foregroundRole()).name(), erwartet);
        QCOMPARE(k.gross->font().pixelSize(), 26);
        QCOMPARE(k.gross->font().weight(), QFont::ExtraBold);
        QCOMPARE(k.gross->property("rolle").toString(), s("gross"));
        QCOMPARE(k.unter->property("rolle").toString(), s("hinweis"));
    }

    // A long sub text wraps below the figure; the figure keeps one line; both stay at the top.
    void kpi_aufbau() {
        KpiInhalt k(QVariant(1234),
                    s("Preisänderungen im Zeitraum, davon die meisten bei Getränken und Konserven<br>+3 seit gestern"));
        // Narrow enough to force wrapping, and much higher than the content needs, so that the
        // place of the spare height shows.
        k.resize(140, 300);
        k.show();
        // The layout gives the labels their final geometry on showing, so sizes and positions are
        // read only after this.
        QVERIFY(QTest::qWaitForWindowExposed(&k));
        const int zeile = k.unter->fontMetrics().height();
        // The <br> alone makes two lines; a third can only come from wrapping.
        QVERIFY(k.unter->height() >= 3 * zeile);
        QVERIFY(k.gross->height() < 2 * k.gross->fontMetrics().height());
        QCOMPARE(k.gross->y(), 0);
        // More than one line stays free at the bottom, so the sub text is neither stretched nor
        // pushed down.
        QVERIFY(k.unter->y() + k.unter->height() < 300 - zeile);
        QCOMPARE(k.unter->textFormat(), Qt::AutoText);
    }
};

// Supplies main() with the QApplication that widgets need. The moc output is included below
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestDiagrammgrundlagen)
#include "test_diagrammgrundlagen.moc"

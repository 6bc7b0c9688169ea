// The line charts of the evaluation tiles, painted offscreen and checked at their coordinates,
// and their tool tips driven by mouse moves: the price index per series (range around 100,
// shared day axis, legend, reveal from the left) and the price changes per day (scales,
// summary, day labels, reveal clip, dots and hover records for every day with changes).
#include "auswertungen/animation.h"
#include "auswertungen/preisindextrend.h"
#include "auswertungen/trendflaeche.h"
#include "bib/bildpruefung.h"
#include "sprache/sprache.h"
#include "theme/farben.h"

#include <QToolTip>
#include <QtTest>

#include <cmath>
#include <optional>

// Checks two chart widgets by painting them into an image and comparing pixels, texts and hover
// records with positions worked out by hand. A test usually feeds the widget through setzen, moves
// the reveal with _setp, paints with malen and then reads the image or _mauspunkte. Mouse tests
// need that painting first, because the mouse is matched against the records left by it. The fixed
// sample data and the pixel arithmetic belong together, so a change to a margin, a sample value or
// an image size shifts many expected numbers at once.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(auswertungen::Tagespunkt)

using namespace auswertungen;
using testbib::durchsichtig_bei;
using testbib::farbe_bei;
using testbib::farbe_teils_bei;
using testbib::malen;
using testbib::maus_bewegen;
using testbib::maus_verlassen;
using testbib::text_bei;

namespace {

// Expected texts hold characters such as Ä, Ø and the middle dot, so the literals are read as
// UTF-8.
QString s(const char* t) { return QString::fromUtf8(t); }

// The widgets under test get theme::palette(false) too, so a role name gives the colour they paint
// with.
QColor rolle(const char* name) { return QColor::fromString(theme::palette(false).at(s(name))); }

// Stands between number and percent sign in the index texts; an ordinary space there looks the
// same but makes the comparison fail.
const QString NBSP = QString(QChar(0x00a0));

// 400 x 200: plot 42..388 x 28..170; days 01., 02., 03. at x 46, 215 and 384; range 92.75 to
// 112.25.
Indexreihen zwei_reihen() {
    // Each series lacks a day the other has, so the shared axis gets three days. The values run
    // from 95 to 110, and a margin of 15 % of that span, 2.25, gives the range 92.75 to 112.25.
    return {{s("A"), {{s("2025-03-01"), 100.0}, {s("2025-03-02"), 110.0}}},
            {s("B"), {{s("2025-03-01"), 95.0}, {s("2025-03-03"), 105.0}}}};
}
// Turns an index into its y for zwei_reihen at 400 x 200 and for no other data: 142 is the plot
// height and 19.5 the range. An index of 110 gives 170 - 17.25 / 19.5 * 142, about 44.4.
double index_y(double v) { return 170.0 - (v - 92.75) / 19.5 * 142.0; }

// 200 x 150: plot 38..192 x 35..116; days at x 42, 115 and 188; counts up to 4.
QList<Tagespunkt> drei_tage() {
    // The middle day has neither changes nor a percentage, so it lies on the zero line and gets no
    // dot and no hover record.
    return {{s("01.03."), 2, 1.5}, {s("02.03."), 0, std::nullopt}, {s("03.03."), 4, 3.0}};
}

// Hiding a tool tip takes effect with a delay, hence the waiting check. The check macro returns
// from the function it stands in, so this helper must return void.
void tipp_weg() {
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
}

}  // namespace

// QtTest runs the private slots as tests, calls init and cleanup around each test and each data
// row, and pairs a slot with the one of the same name plus _data. Renaming one half of such a pair
// separates the test from its rows.
class TestLiniendiagramme : public QObject {
    Q_OBJECT

private slots:
    // The language is global state and the English tests leave it switched, so it is set again
    // before each test.
    void init() { sprache::waehlen(QStringLiteral("de")); }
    // The tool tip is shared by the whole application; one left open could satisfy a visibility
    // check in the next test.
    void cleanup() { tipp_weg(); }

    void index_malen() {
        PreisindexTrend d(theme::palette(false));
        QCOMPARE(d.minimumHeight(), 190);
        QVERIFY(d.hasMouseTracking());
        d.setzen(zwei_reihen());
        d._setp(1.0);
        const QImage bild = malen(d, 400, 200);

        // Records follow the series first and the days within them second: both dots of A, then
        // both of B. The indices used below rely on that order.
        QCOMPARE(d._mauspunkte.size(), 4);
        const double xs[] = {46, 215, 46, 384};
        const double ys[] = {index_y(100), index_y(110), index_y(95), index_y(105)};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(d._mauspunkte[i].x, xs[i]);
            // The y values come out of a division, so they are compared with a small tolerance.
            QVERIFY(std::abs(d._mauspunkte[i].y - ys[i]) < 1e-9);
        }
        // The outer parentheses are needed: the preprocessor would otherwise split the macro
        // arguments at the commas inside the braces.
        QCOMPARE(d._mauspunkte[1].kennung, (PreisindexTrend::Kennung{s("A"), s("2025-03-02"), 110.0}));
        QCOMPARE(d._mauspunkte[3].name, s("B"));

        QVERIFY(farbe_bei(bild, 215, int(index_y(110)), rolle("akzent")));
        QVERIFY(farbe_bei(bild, 384, int(index_y(105)), rolle("warnung")));
        // Grid at 28, 99 and 170 with its values; 102.5 is written 102 (halves to even).
        QVERIFY(farbe_teils_bei(bild, 60, 99, rolle("rand")));
        // A thin line on the border coordinate 170 can land in the pixel row above or below it, so
        // either row counts.
        QVERIFY(farbe_teils_bei(bild, 60, 170, rolle("rand")) || farbe_teils_bei(bild, 60, 169, rolle("rand")));
        // The label boxes are 16 px high and centred on their grid line, 28 - 8 = 20 here, and end
        // 6 px left of the plot. The top label is 112.25 without decimals.
        QVERIFY(text_bei(bild, d.font(), QRectF(0, 20, 36, 16), Qt::AlignRight, s("112"), rolle("schrift_zart")));
        QVERIFY(text_bei(bild, d.font(), QRectF(0, 91, 36, 16), Qt::AlignRight, s("102"), rolle("schrift_zart")));
        QVERIFY(text_bei(bild, d.font(), QRectF(0, 162, 36, 16), Qt::AlignRight, s("93"), rolle("schrift_zart")));
        // First and last day under the plot.
        QVERIFY(text_bei(bild, d.font(), QRectF(42, 175, 100, 16), Qt::AlignLeft, s("01.03."), rolle("schrift_zart")));
        QVERIFY(text_bei(bild, d.font(), QRectF(288, 175, 100, 16), Qt::AlignRight, s("03.03."), rolle("schrift_zart")));
        // Legend columns of 173 px with the last value and its change against 100.
        QVERIFY(farbe_bei(bild, 50, 12, rolle("akzent")));
        // The second legend column starts at 42 + 346 / 2 = 215, so x 225 falls into its colour
        // mark, as x 50 does for the column starting at 42.
        QVERIFY(farbe_bei(bild, 225, 12, rolle("warnung")));
        QVERIFY(text_bei(bild, d.font(), QRectF(70, 3, 139, 18), Qt::AlignLeft, s("A · 110,00 (+10,0") + NBSP + s("%)"),
                         rolle("schrift_leise")));
        QVERIFY(text_bei(bild, d.font(), QRectF(243, 3, 139, 18), Qt::AlignLeft, s("B · 105,00 (+5,0") + NBSP + s("%)"),
                         rolle("schrift_leise")));
    }

    // Lines and dots appear from the left; grid, values, legend and days stand from the start.
    void index_aufdecken() {
        PreisindexTrend d(theme::palette(false));
        d.setzen(zwei_reihen());
        QImage bild = malen(d, 400, 200);
        // No progress has been set yet, and this chart makes records just for dots already
        // revealed.
        QVERIFY(d._mauspunkte.isEmpty());
        QVERIFY(durchsichtig_bei(bild, 46, int(index_y(100))));
        QVERIFY(farbe_bei(bild, 50, 12, rolle("akzent")));
        QVERIFY(text_bei(bild, d.font(), QRectF(288, 175, 100, 16), Qt::AlignRight, s("03.03."), rolle("schrift_zart")));

        d._setp(0.5);  // visible up to 42 + 173 + 1
        bild = malen(d, 400, 200);
        // The edge at x 216 has passed both dots at 46 and the one at 215, but not the one at 384.
        QCOMPARE(d._mauspunkte.size(), 3);
        QVERIFY(farbe_bei(bild, 215, int(index_y(110)), rolle("akzent")));
        QVERIFY(durchsichtig_bei(bild, 384, int(index_y(105))));
        // The point lies at x 250 on the straight line between the two dots of B, about y 109, and
        // so right of the reveal edge. It shows that the line is clipped too and not just its
        // dots.
        QVERIFY(durchsichtig_bei(bild, 250, int(index_y(95) + (index_y(105) - index_y(95)) * (250 - 46) / 338.0)));
    }

    // The range always holds 100 with a margin of at least 1; labels without decimals.
    void index_bereich_data() {
        QTest::addColumn<QList<double>>("werte");
        QTest::addColumn<QStringList>("beschriftung");
        // The span is zero here, so the minimum margin of 1 applies and keeps the scale from
        // collapsing.
        QTest::newRow("alle 100") << QList<double>{100, 100} << QStringList{"101", "100", "99"};
        // With 100 included the span is 30 and the margin 4.5, so the range is 95.5 to 134.5.
        // Halves go to the even number, which gives 96 and 134.
        QTest::newRow("ueber 100") << QList<double>{110, 130} << QStringList{"134", "115", "96"};
        // Here 100 is the upper end: the span of 20 gives a margin of 3 and the range 77 to 103.
        QTest::newRow("unter 100") << QList<double>{80, 90} << QStringList{"103", "90", "77"};
    }
    void index_bereich() {
        QFETCH(QList<double>, werte);
        QFETCH(QStringList, beschriftung);
        PreisindexTrend d(theme::palette(false));
        QList<Indexpunkt> punkte;
        // Each value gets a day of its own, 2020-01-01, 2021-01-01 and so on, so that no two share
        // a place on the axis.
        for (qsizetype i = 0; i < werte.size(); ++i) punkte.append({QString::number(2020 + i) + s("-01-01"), werte[i]});
        d.setzen({{s("A"), punkte}});
        d._setp(1.0);
        const QImage bild = malen(d, 400, 200);
        // The three grid lines lie 71 px apart, at 28, 99 and 170, and each label box starts 8 px
        // above its line.
        for (int i = 0; i < 3; ++i)
            QVERIFY(text_bei(bild, d.font(), QRectF(0, 28 + 71 * i - 8, 36, 16), Qt::AlignRight, beschriftung[i],
                             rolle("schrift_zart")));
    }

    // One day in all series: every dot in the middle, colours akzent, warnung, akzent again,
    // legend columns of at least 145 px; both day labels show the same day.
    void index_ein_tag_drei_reihen() {
        PreisindexTrend d(theme::palette(false));
        d.setzen({{s("A"), {{s("2025-03-01"), 100.0}}},
                  {s("B"), {{s("2025-03-01"), 110.0}}},
                  {s("C"), {{s("2025-03-01"), 120.0}}},
                  {s("leer"), {}}});
        // The series without points is dropped when the data is set, so it takes neither a colour
        // nor a legend column.
        QCOMPARE(d.reihen.size(), 3);
        d._setp(1.0);
        const QImage bild = malen(d, 400, 200);
        for (const auto& p : d._mauspunkte) QCOMPARE(p.x, 42 + 4 + 338 / 2.0);
        // The values 100 to 120 give the range 97 to 123. The dots therefore lie at 170 - 3 / 26 *
        // 142, about 153.6, at 99 for 110 and at about 44.4 for 120.
        QVERIFY(farbe_bei(bild, 215, 153, rolle("akzent")));
        QVERIFY(farbe_bei(bild, 215, 99, rolle("warnung")));
        QVERIFY(farbe_bei(bild, 215, 44, rolle("akzent")));
        QVERIFY(farbe_bei(bild, 50, 12, rolle("akzent")));
        // A third of the plot would be about 115 px, so the minimum of 145 applies: the columns
        // start at 42, 187 and 332, and the marks are probed 8 px further right.
        QVERIFY(farbe_bei(bild, 195, 12, rolle("warnung")));
        QVERIFY(farbe_bei(bild, 340, 12, rolle("akzent")));
        QVERIFY(text_bei(bild, d.font(), QRectF(42, 175, 100, 16), Qt::AlignLeft, s("01.03."), rolle("schrift_zart")));
        QVERIFY(text_bei(bild, d.font(), QRectF(288, 175, 100, 16), Qt::AlignRight, s("01.03."), rolle("schrift_zart")));
    }

    // Only empty series, or none: the hint and nothing else.
    void index_leer() {
        PreisindexTrend d(theme::palette(false));
        d.setzen({{s("A"), {}}});
        // A series without points counts as no data, which is what leads to the hint.
        QVERIFY(d.reihen.isEmpty());
        const QImage bild = malen(d, 400, 200);
        QVERIFY(d._mauspunkte.isEmpty());
        QVERIFY(text_bei(bild, d.font(), QRectF(0, 0, 400, 200), Qt::AlignCenter, s("Keine Preisdaten im Zeitraum."),
                         rolle("schrift_zart")));
        // The top grid line would run through this pixel, so its transparency shows that no grid
        // is painted.
        QVERIFY(durchsichtig_bei(bild, 60, 28));
        maus_bewegen(d, QPointF(200, 100));
        QCOMPARE(d.cursor().shape(), Qt::ArrowCursor);
    }

    // A day that is no date is shown as it is, on the axis and in the tool tip (escaped, as the
    // series label).
    void index_tage_ohne_datum() {
        PreisindexTrend d(theme::palette(false));
        d.setzen({{s("<b>x</b>"), {{s("KW 09"), 100.0}, {s("KW <10>"), 104.0}}}});
        d._setp(1.0);
        const QImage bild = malen(d, 400, 200);
        QVERIFY(text_bei(bild, d.font(), QRectF(42, 175, 100, 16), Qt::AlignLeft, s("KW 09"), rolle("schrift_zart")));
        QVERIFY(text_bei(bild, d.font(), QRectF(288, 175, 100, 16), Qt::AlignRight, s("KW <10>"), rolle("schrift_zart")));
        // The second record is the day with angle brackets; the axis shows them as they are, while
        // the tool tip is rich text and needs them escaped.
        const auto& p = d._mauspunkte[1];
        maus_bewegen(d, QPointF(p.x, p.y));
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), s("<b>&lt;b&gt;x&lt;/b&gt;</b><br>KW &lt;10&gt;<br>Index 104,00 (+4,0") + NBSP + s("%)"));
    }

    // Within 10 px (the border included) a dot shows its series, full date and index; the same
    // dot keeps its tip, another replaces it, a tip that went away comes back; moving off,
    // leaving and new data hide it.
    void index_tooltip() {
        PreisindexTrend d(theme::palette(false));
        d.setzen(zwei_reihen());
        d._setp(1.0);
        (void)malen(d, 400, 200);
        const double y = index_y(110);
        // An offset of 6 and 8 px is a distance of exactly 10, the largest that still hits the
        // dot.
        maus_bewegen(d, QPointF(215 + 6, y + 8));
        QVERIFY(QToolTip::isVisible());
        const QString a1 = s("<b>A</b><br>02.03.2025<br>Index 110,00 (+10,0") + NBSP + s("%)");
        QCOMPARE(QToolTip::text(), a1);
        QCOMPARE(d._hover_kennung, std::optional(PreisindexTrend::Kennung{s("A"), s("2025-03-02"), 110.0}));
        QCOMPARE(d.cursor().shape(), Qt::PointingHandCursor);

        // Still the same dot, so the text must stay as it was.
        maus_bewegen(d, QPointF(215 + 2, y));
        QCOMPARE(QToolTip::text(), a1);
        // The tip is hidden from outside, so the widget still remembers the dot as hovered.
        // Comparing the dot alone would not bring the tip back; whether a tip is visible has to
        // count as well.
        tipp_weg();
        maus_bewegen(d, QPointF(215, y + 1));
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), a1);

        const double yb = index_y(105);
        maus_bewegen(d, QPointF(384, yb));
        QCOMPARE(QToolTip::text(), s("<b>B</b><br>03.03.2025<br>Index 105,00 (+5,0") + NBSP + s("%)"));

        // Just beyond the radius on the same height, so the distance is 10.1.
        maus_bewegen(d, QPointF(384 - 10.1, yb));
        QVERIFY(!d._hover_kennung);
        QCOMPARE(d.cursor().shape(), Qt::ArrowCursor);
        QTRY_VERIFY(!QToolTip::isVisible());

        maus_bewegen(d, QPointF(46, index_y(95)));
        QVERIFY(QToolTip::isVisible());
        maus_verlassen(d);
        QVERIFY(!d._hover_kennung);
        QCOMPARE(d.cursor().shape(), Qt::ArrowCursor);
        QTRY_VERIFY(!QToolTip::isVisible());

        // Hovers a dot once more, so that the new data has something to clear.
        maus_bewegen(d, QPointF(46, index_y(95)));
        QVERIFY(d._hover_kennung);
        d.setzen(zwei_reihen());
        QVERIFY(!d._hover_kennung);
        QVERIFY(d._mauspunkte.isEmpty());
        QTRY_VERIFY(!QToolTip::isVisible());
        // The old position no longer answers: the records went with the old data, and there has
        // been no painting since.
        maus_bewegen(d, QPointF(46, index_y(95)));
        QVERIFY(!d._hover_kennung);  // nothing revealed yet
    }

    // Two dots on one spot: the earlier series answers.
    void index_gleiche_stelle() {
        PreisindexTrend d(theme::palette(false));
        d.setzen({{s("A"), {{s("2025-03-01"), 100.0}}}, {s("B"), {{s("2025-03-01"), 100.0}}}});
        d._setp(1.0);
        (void)malen(d, 400, 200);
        QCOMPARE(d._mauspunkte.size(), 2);
        // Points at the record of B, which has the same coordinates as that of A. Both distances
        // are zero, so the order of the records decides.
        maus_bewegen(d, QPointF(d._mauspunkte[1].x, d._mauspunkte[1].y));
        QCOMPARE(std::get<0>(*d._hover_kennung), s("A"));
    }

    // Changes the language before the widget is made and covers the hint, the legend and the tool
    // tip. English uses the decimal point and leaves the date in its ISO form.
    void index_englisch() {
        sprache::waehlen(QStringLiteral("en"));
        PreisindexTrend d(theme::palette(false));
        QImage bild = malen(d, 400, 200);
        QVERIFY(text_bei(bild, d.font(), QRectF(0, 0, 400, 200), Qt::AlignCenter, s("No price data in the period."),
                         rolle("schrift_zart")));
        d.setzen(zwei_reihen());
        d._setp(1.0);
        bild = malen(d, 400, 200);
        QVERIFY(text_bei(bild, d.font(), QRectF(70, 3, 139, 18), Qt::AlignLeft, s("A · 110.00 (+10.0") + NBSP + s("%)"),
                         rolle("schrift_leise")));
        maus_bewegen(d, QPointF(215, index_y(110)));
        QCOMPARE(QToolTip::text(), s("<b>A</b><br>2025-03-02<br>Index 110.00 (+10.0") + NBSP + s("%)"));
        // Asked last, after the texts above have been requested.
        QVERIFY(sprache::fehlende().isEmpty());
    }

    // --- price changes per day ---------------------------------------------------------

    void tage_setzen() {
        // A negative count is raised to 0 when the data is set, while the percentage of that day
        // is kept.
        TrendFlaeche d(theme::palette(false));
        QCOMPARE(d.minimumHeight(), 150);
        QVERIFY(d.hasMouseTracking());
        d.setzen({{s("a"), 3, std::nullopt}, {s("b"), -2, 1.5}});
        QCOMPARE(d.punkte.size(), 2);
        QCOMPARE(d.punkte[1].wert, qint64(0));
        QCOMPARE(d.punkte[1].prozent, std::optional<double>(1.5));
    }

    // The layout of 200 x 150 and of a narrow widget.
    void tage_massstab_data() {
        QTest::addColumn<int>("breite");
        QTest::addColumn<int>("hoehe");
        QTest::addColumn<double>("plotbreite");
        QTest::addColumn<double>("plothoehe");
        QTest::addColumn<double>("y_hoch");
        QTest::addColumn<double>("y_null");
        // The margins are 38 left, 8 right, 35 above and 34 below, so 200 x 150 leaves 154 x 81.
        // Values stay 4 px inside the plot, from y 39 for the highest count to 112 for zero.
        QTest::newRow("200x150") << 200 << 150 << 154.0 << 81.0 << 39.0 << 112.0;
        // 50 - 46 would leave 4 px; the plot never gets narrower than 10.
        QTest::newRow("schmal") << 50 << 150 << 10.0 << 81.0 << 39.0 << 112.0;
        // The height has the same minimum of 10, which leaves 2 px between the highest count and
        // zero: 39 and 41.
        QTest::newRow("flach") << 200 << 60 << 154.0 << 10.0 << 39.0 << 41.0;
    }
    void tage_massstab() {
        QFETCH(int, breite);
        QFETCH(int, hoehe);
        QFETCH(double, plotbreite);
        QFETCH(double, plothoehe);
        QFETCH(double, y_hoch);
        QFETCH(double, y_null);
        TrendFlaeche d(theme::palette(false));
        d.setzen(drei_tage());
        const TrendFlaeche::Massstab m = d.massstab(breite, hoehe);
        QCOMPARE(m.breite, plotbreite);
        QCOMPARE(m.hoehe, plothoehe);
        QCOMPARE(m.py(4), y_hoch);
        QCOMPARE(m.py(0), y_null);
        QCOMPARE(m.px(0), 42.0);
        QCOMPARE(m.px(2), 38 + plotbreite - 4);
        d.setzen({{s("x"), 1, std::nullopt}, {s("y"), 1, std::nullopt}});
        // With two days the second is already the last and lies at the right end.
        QCOMPARE(d.massstab(breite, hoehe).px(1), 38 + plotbreite - 4);
        d.setzen({{s("x"), 1, std::nullopt}});
        // A single day has no distance to divide and goes to the middle, x 115 at a width of 200.
        QCOMPARE(d.massstab(breite, hoehe).px(0), 42 + std::max(1.0, plotbreite - 8) / 2);
    }

    // Up to 5 each whole number gets a line. From 6 on there are four values at thirds of the
    // highest count, rounded: 7 gives 7, 4.67, 2.33 and 0, shown as 7, 5, 2, 0.
    void tage_skala_data() {
        QTest::addColumn<qint64>("hoch");
        QTest::addColumn<QList<qint64>>("werte");
        QTest::newRow("1") << qint64(1) << QList<qint64>{1, 0};
        QTest::newRow("5") << qint64(5) << QList<qint64>{5, 4, 3, 2, 1, 0};
        QTest::newRow("6") << qint64(6) << QList<qint64>{6, 4, 2, 0};
        QTest::newRow("7") << qint64(7) << QList<qint64>{7, 5, 2, 0};
        QTest::newRow("8") << qint64(8) << QList<qint64>{8, 5, 3, 0};
    }
    void tage_skala() {
        QFETCH(qint64, hoch);
        QFETCH(QList<qint64>, werte);
        QCOMPARE(TrendFlaeche::skalenwerte(hoch), werte);
    }

    // The mean weighs each day's change by its count and divides by all changes, days without
    // a percentage included; days with a percentage but no change take no part.
    void tage_summen_data() {
        // A list of day points can be a column type because its element type is declared as a meta
        // type at the top.
        QTest::addColumn<QList<Tagespunkt>>("punkte");
        QTest::addColumn<qint64>("gesamt");
        QTest::addColumn<qint64>("aktive");
        QTest::addColumn<std::optional<double>>("mittel");
        // (2 * 1.5 + 4 * 3.0) / 6 = 2.5; the day without changes is not counted as active.
        QTest::newRow("drei") << drei_tage() << qint64(6) << qint64(2) << std::optional<double>(2.5);
        // Two of the four changes have no percentage but stay in the divisor: 2 * 10.0 / 4 = 5.0.
        QTest::newRow("ohne prozent") << QList<Tagespunkt>{{s("a"), 2, std::nullopt}, {s("b"), 2, 10.0}} << qint64(4)
                                      << qint64(2) << std::optional<double>(5.0);
        // The one percentage belongs to a day without changes, so there is no mean at all, which
        // differs from a mean of 0.
        QTest::newRow("prozent ohne anzahl") << QList<Tagespunkt>{{s("a"), 0, 10.0}, {s("b"), 3, std::nullopt}}
                                             << qint64(3) << qint64(1) << std::optional<double>();
        QTest::newRow("alle null") << QList<Tagespunkt>{{s("a"), 0, std::nullopt}} << qint64(0) << qint64(0)
                                   << std::optional<double>();
    }
    void tage_summen() {
        QFETCH(QList<Tagespunkt>, punkte);
        QFETCH(qint64, gesamt);
        QFETCH(qint64, aktive);
        QFETCH(std::optional<double>, mittel);
        TrendFlaeche d(theme::palette(false));
        d.setzen(punkte);
        const TrendFlaeche::Summen su = d.summen();
        QCOMPARE(su.gesamt, gesamt);
        QCOMPARE(su.aktive, aktive);
        QCOMPARE(su.mittel, mittel);
    }

    void tage_malen() {
        TrendFlaeche d(theme::palette(false));
        d.setzen(drei_tage());
        d._setp(1.0);
        const QImage bild = malen(d, 200, 150);
        // The day without changes has no record, so positions in this list are not day numbers.
        QCOMPARE(d._mauspunkte.size(), 2);
        QCOMPARE(d._mauspunkte[0].x, 42.0);
        // Half of the highest count lies halfway between 112 and 39.
        QCOMPARE(d._mauspunkte[0].y, 75.5);
        QCOMPARE(d._mauspunkte[0].kennung, (TrendFlaeche::Kennung{0, s("01.03."), 2}));
        QCOMPARE(d._mauspunkte[1].x, 188.0);
        QCOMPARE(d._mauspunkte[1].y, 39.0);
        // nr is the place in the list of days, here 2, although this is the second record.
        QCOMPARE(d._mauspunkte[1].nr, qsizetype(2));
        QVERIFY(farbe_bei(bild, 42, 75, rolle("akzent")));
        QVERIFY(farbe_bei(bild, 188, 39, rolle("akzent")));
        // The line falls from (42, 75.5) to (115, 112), half a pixel per step, and reaches y 84.5
        // at x 60.
        QVERIFY(farbe_bei(bild, 60, 84, rolle("akzent")));  // the line, stroked only
        // At x 80 the line is at y 94.5, so this pixel lies between it and the zero line, where a
        // filled area would show.
        QVERIFY(durchsichtig_bei(bild, 80, 110));          // nothing filled under it
        QVERIFY(text_bei(bild, d.font(), QRectF(38, 3, 154, 20), Qt::AlignLeft | Qt::AlignVCenter,
                         s("6 Änderungen · 2 aktive Tage · Ø 2,50 %"), rolle("schrift_leise")));
        // Scale 4 .. 0 with lines at 39, 57, 75, 93 and 112.
        QVERIFY(text_bei(bild, d.font(), QRectF(0, 31, 31, 16), Qt::AlignRight | Qt::AlignVCenter, s("4"),
                         rolle("schrift_zart")));
        QVERIFY(text_bei(bild, d.font(), QRectF(0, 104, 31, 16), Qt::AlignRight | Qt::AlignVCenter, s("0"),
                         rolle("schrift_zart")));
        // The exact heights 57.25, 75.5 and 93.75 are cut to whole rows. At x 160 the data line
        // passes near y 67 and so covers none of these grid lines.
        for (int y : {39, 57, 75, 93, 112}) QVERIFY(farbe_teils_bei(bild, 160, y, rolle("rand")));
    }

    // Day labels: first at the left, the middle one centred under its point, the last at the
    // right edge; with a single day it stands twice and there is no middle one.
    void tage_beschriftung() {
        TrendFlaeche d(theme::palette(false));
        d.setzen(drei_tage());
        d._setp(1.0);
        // At 600 px the plot runs from 38 to 592 and the middle point lies at x 315, so its label
        // box of 120 px starts at 255 and the last one at 472.
        QImage bild = malen(d, 600, 150);
        QVERIFY(text_bei(bild, d.font(), QRectF(38, 120, 120, 16), Qt::AlignLeft, s("01.03."), rolle("schrift_zart")));
        QVERIFY(text_bei(bild, d.font(), QRectF(255, 120, 120, 16), Qt::AlignCenter, s("02.03."), rolle("schrift_zart")));
        QVERIFY(text_bei(bild, d.font(), QRectF(472, 120, 120, 16), Qt::AlignRight, s("03.03."), rolle("schrift_zart")));

        d.setzen({{s("05.03."), 3, 2.0}});
        d._setp(1.0);
        bild = malen(d, 600, 150);
        QCOMPARE(d._mauspunkte.size(), 1);
        QCOMPARE(d._mauspunkte[0].x, 42 + 546 / 2.0);
        QVERIFY(text_bei(bild, d.font(), QRectF(38, 120, 120, 16), Qt::AlignLeft, s("05.03."), rolle("schrift_zart")));
        QVERIFY(text_bei(bild, d.font(), QRectF(472, 120, 120, 16), Qt::AlignRight, s("05.03."), rolle("schrift_zart")));
        // The single point also lies at x 315, so a middle label would stand in exactly this box;
        // each of its pixels must be empty.
        for (int x = 255; x < 375; ++x)
            for (int y = 120; y < 136; ++y) QVERIFY(durchsichtig_bei(bild, x, y));
        // The scale follows the new data: its top is now 3.
        QVERIFY(text_bei(bild, d.font(), QRectF(0, 31, 31, 16), Qt::AlignRight | Qt::AlignVCenter, s("3"),
                         rolle("schrift_zart")));
    }

    // Without changes the line lies on the zero line; no dots, no hover records, no mean.
    void tage_alle_null() {
        TrendFlaeche d(theme::palette(false));
        // The highest count is 0, a case the scale must handle without dividing by it.
        d.setzen({{s("a"), 0, std::nullopt}, {s("b"), 0, std::nullopt}});
        d._setp(1.0);
        const QImage bild = malen(d, 200, 150);
        QVERIFY(d._mauspunkte.isEmpty());
        // The zero line is at y 112, and the stroke along it reaches into row 111.
        QVERIFY(farbe_bei(bild, 100, 111, rolle("akzent")));
        QVERIFY(text_bei(bild, d.font(), QRectF(38, 3, 154, 20), Qt::AlignLeft | Qt::AlignVCenter,
                         s("0 Änderungen · 0 aktive Tage"), rolle("schrift_leise")));
    }

    // At half progress with a plot 400 px wide only x 38 .. 242 shows line and dots; every day
    // with changes can already be pointed at.
    void tage_aufdecken() {
        TrendFlaeche d(theme::palette(false));
        QList<Tagespunkt> punkte;
        // Five equal days put each point at the top, y 39, at x 42, 140, 238, 336 and 434.
        for (int i = 0; i < 5; ++i) punkte.append({QString::number(i), 2, 1.0});
        d.setzen(punkte);
        QImage bild = malen(d, 446, 150);
        // Unlike the index chart, this one has its records before anything is revealed.
        QCOMPARE(d._mauspunkte.size(), 5);
        QVERIFY(durchsichtig_bei(bild, 44, 41));
        d._setp(0.5);
        bild = malen(d, 446, 150);
        // The edge is 38 + 0.5 * 400 + 4 = 242, so the third dot at 238 is inside.
        QVERIFY(farbe_bei(bild, 238, 38, rolle("akzent")));
        QVERIFY(farbe_bei(bild, 238, 41, rolle("akzent")));
        // Asks for the missing line colour instead of transparency, because the grid line at y 39
        // is there from the start and may tint this row.
        QVERIFY(!farbe_bei(bild, 246, 38, rolle("akzent")));
        QVERIFY(durchsichtig_bei(bild, 336, 41));
        QVERIFY(text_bei(bild, d.font(), QRectF(38, 3, 400, 20), Qt::AlignLeft | Qt::AlignVCenter,
                         s("10 Änderungen · 5 aktive Tage · Ø 1,00 %"), rolle("schrift_leise")));
        d._setp(1.0);
        bild = malen(d, 446, 150);
        QVERIFY(farbe_bei(bild, 336, 41, rolle("akzent")));
    }

    // No data has been set at all; the hint must already stand in the fresh widget.
    void tage_leer() {
        TrendFlaeche d(theme::palette(false));
        const QImage bild = malen(d, 200, 150);
        QVERIFY(text_bei(bild, d.font(), QRectF(0, 0, 200, 150), Qt::AlignCenter, s("Keine Daten im Zeitraum."),
                         rolle("schrift_zart")));
        QVERIFY(d._mauspunkte.isEmpty());
    }

    // A day within 10 px shows its changes with the mean change; 10.01 px is too far.
    void tage_tooltip() {
        TrendFlaeche d(theme::palette(false));
        d.setzen({{s("07.03."), 5, 2.5}, {s("08.03."), 0, std::nullopt}, {s("09.03."), 3, std::nullopt}});
        (void)malen(d, 200, 150);  // still at progress 0: the records are there all the same
        // Copies of the records are kept, so they stay valid when a later painting or new data
        // replaces the list.
        const auto erster = d._mauspunkte[0];
        maus_bewegen(d, QPointF(erster.x + 6, erster.y + 8));
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), s("07.03.: 5 Preisänderungen · Ø 2,50 %"));
        QCOMPARE(d._hover_kennung, std::optional(TrendFlaeche::Kennung{0, s("07.03."), 5}));
        QCOMPARE(d.cursor().shape(), Qt::PointingHandCursor);

        tipp_weg();
        maus_bewegen(d, QPointF(erster.x, erster.y));
        QVERIFY(QToolTip::isVisible());

        // Index 1 is the third day, since 08.03. has no changes and left no record.
        const auto letzter = d._mauspunkte[1];
        maus_bewegen(d, QPointF(letzter.x, letzter.y));
        // Without a percentage the tip ends after the count.
        QCOMPARE(QToolTip::text(), s("09.03.: 3 Preisänderungen"));

        maus_bewegen(d, QPointF(letzter.x, letzter.y + 10.01));
        QVERIFY(!d._hover_kennung);
        QCOMPARE(d.cursor().shape(), Qt::ArrowCursor);
        QTRY_VERIFY(!QToolTip::isVisible());

        // Exactly 10 px still hits, the counterpart to the 10.01 above.
        maus_bewegen(d, QPointF(letzter.x, letzter.y + 10));
        QVERIFY(d._hover_kennung);
        maus_verlassen(d);
        QVERIFY(!d._hover_kennung);
        QTRY_VERIFY(!QToolTip::isVisible());

        // Hovers again, so that setting new data has to clear the dot, the records and the tip.
        maus_bewegen(d, QPointF(letzter.x, letzter.y));
        d.setzen(drei_tage());
        QVERIFY(!d._hover_kennung);
        QVERIFY(d._mauspunkte.isEmpty());
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    // The day text stays 01.03. in English too: this chart is handed finished labels, while the
    // index chart formats its dates itself.
    void tage_englisch() {
        sprache::waehlen(QStringLiteral("en"));
        TrendFlaeche d(theme::palette(false));
        QImage bild = malen(d, 200, 150);
        QVERIFY(text_bei(bild, d.font(), QRectF(0, 0, 200, 150), Qt::AlignCenter, s("No data in the period."),
                         rolle("schrift_zart")));
        d.setzen(drei_tage());
        d._setp(1.0);
        // Painted wider than before; the summary box is the plot width, 400 - 38 - 8 = 354.
        bild = malen(d, 400, 150);
        QVERIFY(text_bei(bild, d.font(), QRectF(38, 3, 354, 20), Qt::AlignLeft | Qt::AlignVCenter,
                         s("6 changes · 2 active days · Ø 2.50 %"), rolle("schrift_leise")));
        maus_bewegen(d, QPointF(d._mauspunkte[0].x, d._mauspunkte[0].y));
        QCOMPARE(QToolTip::text(), s("01.03.: 2 price changes · Ø 1.50 %"));
        QVERIFY(sprache::fehlende().isEmpty());
    }
};

// Supplies main with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestLiniendiagramme)
#include "test_liniendiagramme.moc"

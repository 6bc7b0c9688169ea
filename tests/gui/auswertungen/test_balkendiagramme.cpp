// The bar charts of the evaluation tiles, painted offscreen and checked at their coordinates:
// the market position split bar with its legend, the top deviations and the category
// distances around their zero lines, with their labels, colours, scales, row heights, size
// hints and growth.
#include "auswertungen/animation.h"
#include "auswertungen/bereichebalken.h"
#include "auswertungen/segmentbalken.h"
#include "auswertungen/topabweichler.h"
#include "auswertungen/zahltexte.h"
#include "bib/bildpruefung.h"
#include "sprache/sprache.h"
#include "theme/farben.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QtTest>

#include <optional>

using namespace auswertungen;
using testbib::durchsichtig_bei;
using testbib::farbe_bei;
using testbib::farbe_teils_bei;
using testbib::malen;
using testbib::text_bei;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

QColor rolle(const char* name, bool dunkel = false) { return QColor::fromString(theme::palette(dunkel).at(s(name))); }

const QColor WEISS(0xff, 0xff, 0xff);

// Whether no pixel of `bereich` shows one of the three bar colours.
bool ohne_balken(const QImage& bild, const QRect& bereich) {
    for (int y = bereich.top(); y <= bereich.bottom(); ++y)
        for (int x = bereich.left(); x <= bereich.right(); ++x)
            for (const char* r : {"gut", "warnung", "fehler"})
                if (farbe_teils_bei(bild, x, y, rolle(r), 0)) return false;
    return true;
}

// Width of `text` as the chart's painter measures it.
int breite(const QWidget& w, const QString& text) {
    QImage bild(1, 1, QImage::Format_ARGB32);
    QPainter maler(&bild);
    maler.setFont(w.font());
    return _textbreite(maler, text);
}

}  // namespace

class TestBalkendiagramme : public QObject {
    Q_OBJECT

private slots:
    void init() { sprache::waehlen(QStringLiteral("de")); }

    // Without groups: only the centred hint, in the faint colour; no bar, no legend.
    void segment_leer() {
        SegmentBalken b(theme::palette(false));
        QCOMPARE(b.minimumHeight(), 72);
        const QImage bild = malen(b, 400, 72);
        QVERIFY(text_bei(bild, b.font(), QRectF(0, 0, 400, 72), Qt::AlignCenter,
                         s("Noch keine vergleichbaren Artikel vorhanden."), rolle("schrift_zart")));
        QVERIFY(ohne_balken(bild, bild.rect()));
    }

    // 1, 7, 0 on 400 px: 50 px labelled with the count only, 350 px with count and 88 %;
    // the legend lists all three with 12 %, 88 % and 0 %, each behind its coloured dot.
    void segment_voll() {
        SegmentBalken b(theme::palette(false));
        b.setzen(1, 7, 0);
        b._setp(1.0);
        const QImage bild = malen(b, 400, 72);
        QVERIFY(farbe_bei(bild, 5, 15, rolle("gut")));
        QVERIFY(farbe_bei(bild, 45, 15, rolle("gut")));
        QVERIFY(farbe_bei(bild, 55, 15, rolle("warnung")));
        QVERIFY(farbe_bei(bild, 394, 15, rolle("warnung")));
        QVERIFY(ohne_balken(bild, QRect(0, 24, 400, 10)));
        // Labels, white, centred in their segments (the corners left out).
        QVERIFY(text_bei(bild, b.font(), QRectF(4, 7, 42, 16), Qt::AlignCenter, s("1"), WEISS, rolle("gut")));
        QVERIFY(text_bei(bild, b.font(), QRectF(54, 7, 342, 16), Qt::AlignCenter, s("7 · 88 %"), WEISS, rolle("warnung")));

        // Every entry is whole: one that does not fit behind the one before starts a new row.
        const QString texte[] = {s("  Unter Markt · 1 (12 %)"), s("  Auf Marktniveau · 7 (88 %)"), s("  Über Markt · 0 (0 %)")};
        const char* farben[] = {"gut", "warnung", "fehler"};
        int lx = 0, y = 0;
        for (int i = 0; i < 3; ++i) {
            const int tb = breite(b, texte[i]);
            if (lx > 0 && lx + 9 + tb > 400) lx = 0, y += 18;
            QVERIFY(farbe_bei(bild, lx + 4, 40 + y, rolle(farben[i])));
            QVERIFY(text_bei(bild, b.font(), QRectF(lx + 9, 32 + y, tb, 16), Qt::AlignLeft | Qt::AlignVCenter, texte[i],
                             rolle("schrift")));
            lx += 12 + tb + 14;
        }
    }

    // The legend names the red share too where the tile is narrow: at the width where all
    // three entries just fit they share one row, one pixel less moves the last to a second
    // row, and the bar asks for the height of every row it needs.
    void segment_legende_umbruch_data() {
        QTest::addColumn<int>("weniger");  // pixels below the width of one full row
        QTest::addColumn<int>("reihe_roter_punkt");
        QTest::addColumn<bool>("drei_reihen");
        QTest::newRow("passt genau") << 0 << 0 << false;
        QTest::newRow("ein pixel zu schmal") << 1 << 1 << false;
        QTest::newRow("jeder für sich") << -1 << 2 << true;
    }
    void segment_legende_umbruch() {
        QFETCH(int, weniger);
        QFETCH(int, reihe_roter_punkt);
        QFETCH(bool, drei_reihen);
        SegmentBalken b(theme::palette(false));
        b.setzen(0, 0, 2);
        b._setp(1.0);
        const QString texte[] = {s("  Unter Markt · 0 (0 %)"), s("  Auf Marktniveau · 0 (0 %)"), s("  Über Markt · 2 (100 %)")};
        const int w0 = breite(b, texte[0]), w1 = breite(b, texte[1]), w2 = breite(b, texte[2]);
        const int zweite = 12 + w0 + 14, dritte = zweite + 12 + w1 + 14;
        // A width below each pair: every entry alone on its row.
        const int w = weniger >= 0 ? dritte + 9 + w2 - weniger : std::max({w0, w1, w2}) + 9 + 1;
        QCOMPARE(b.hasHeightForWidth(), true);
        QCOMPARE(b.heightForWidth(w), drei_reihen ? 90 : 72);
        const QImage bild = malen(b, w, b.heightForWidth(w));
        const int x = reihe_roter_punkt == 0 ? dritte : 0;
        const int y = 18 * reihe_roter_punkt;
        QVERIFY(farbe_bei(bild, x + 4, 40 + y, rolle("fehler")));
        QVERIFY(text_bei(bild, b.font(), QRectF(x + 9, 32 + y, w2, 16), Qt::AlignLeft | Qt::AlignVCenter, texte[2],
                         rolle("schrift")));
        // The bar itself is all red (its label in the middle): the share the legend now names.
        QVERIFY(farbe_bei(bild, 8, 15, rolle("fehler")));
        QVERIFY(farbe_bei(bild, w - 8, 15, rolle("fehler")));
    }

    // A segment above 54 px shows count and share, one of 54 the count only, one of 22 nothing.
    void segment_beschriftung_data() {
        QTest::addColumn<int>("breite");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("55") << 550 << "1 · 10 %";
        QTest::newRow("54") << 540 << "1";
        QTest::newRow("23") << 230 << "1";
        QTest::newRow("22") << 220 << "";
    }
    void segment_beschriftung() {
        QFETCH(int, breite);
        QFETCH(QString, erwartet);
        SegmentBalken b(theme::palette(false));
        b.setzen(1, 0, 9);
        b._setp(1.0);
        const QImage bild = malen(b, breite, 72);
        const double sw = breite / 10.0;
        const QRectF segment(0, 7, sw, 16);
        if (erwartet.isEmpty()) {
            for (int x = 0; x < int(sw) - 1; ++x)
                for (int y = 9; y < 21; ++y) QVERIFY(!farbe_teils_bei(bild, x, y, WEISS, 40));
        } else {
            QVERIFY(text_bei(bild, b.font(), segment.adjusted(4, 0, -4, 0), Qt::AlignCenter, erwartet, WEISS, rolle("gut")));
        }
    }

    // While growing, every segment keeps its share of the grown width; the legend is whole.
    void segment_wachsen() {
        SegmentBalken b(theme::palette(false));
        b.setzen(2, 0, 2);
        QImage bild = malen(b, 400, 72);
        QVERIFY(ohne_balken(bild, QRect(0, 7, 400, 17)));
        QVERIFY(farbe_bei(bild, 4, 40, rolle("gut")));
        b._setp(0.5);
        bild = malen(b, 400, 72);
        QVERIFY(farbe_bei(bild, 95, 15, rolle("gut")));
        QVERIFY(farbe_bei(bild, 105, 15, rolle("fehler")));
        QVERIFY(farbe_bei(bild, 195, 15, rolle("fehler")));
        QVERIFY(ohne_balken(bild, QRect(202, 7, 198, 17)));
        // The same counts again start from an empty bar.
        b.setzen(2, 0, 2);
        QCOMPARE(b._p, 0.0);
        // The dark palette is read at the next paint.
        b._setp(1.0);
        b.farben_setzen(theme::palette(true));
        bild = malen(b, 400, 72);
        QVERIFY(farbe_bei(bild, 5, 15, rolle("gut", true)));
    }

    void segment_prozent_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("gesamt");
        QTest::addColumn<int>("erwartet");
        QTest::newRow("12,5") << 1 << 8 << 12;
        QTest::newRow("87,5") << 7 << 8 << 88;
        QTest::newRow("13,5") << 27 << 200 << 14;
        QTest::newRow("40") << 12 << 30 << 40;
    }
    void segment_prozent() {
        QFETCH(int, n);
        QFETCH(int, gesamt);
        QFETCH(int, erwartet);
        QCOMPARE(SegmentBalken::prozent(n, gesamt), qint64(erwartet));
    }

    // 460 px wide: bar area 210, zero line 277, longest bar 100 px; below the market to the
    // left in `gut`, above to the right in `fehler`, a missing value as a 2 px `warnung` stub.
    void abweichler_malen() {
        TopAbweichler t(theme::palette(false));
        QCOMPARE(t.minimumHeight(), 58);
        t.setzen({{s("Apfelsaft"), -10.0}, {s("Brot"), 2.5}, {QString(), std::nullopt}});
        t._setp(1.0);
        const QImage bild = malen(t, 460, 92);  // rows of 26 px from y 6
        QVERIFY(farbe_bei(bild, 178, 19, rolle("gut")));
        QVERIFY(farbe_bei(bild, 275, 19, rolle("gut")));
        QVERIFY(durchsichtig_bei(bild, 175, 19));
        QVERIFY(farbe_bei(bild, 279, 45, rolle("fehler")));
        QVERIFY(farbe_bei(bild, 300, 45, rolle("fehler")));
        QVERIFY(durchsichtig_bei(bild, 304, 45));
        QVERIFY(farbe_bei(bild, 278, 71, rolle("warnung")));
        QVERIFY(durchsichtig_bei(bild, 281, 71));
        QVERIFY(farbe_teils_bei(bild, 277, 5, rolle("rand_stark")) || farbe_teils_bei(bild, 276, 5, rolle("rand_stark")));
        QVERIFY(text_bei(bild, t.font(), QRectF(387, 6, 73, 26), Qt::AlignLeft | Qt::AlignVCenter,
                         s("↓ -10,0") + QChar(0x00a0) + u'%', rolle("schrift")));
        QVERIFY(text_bei(bild, t.font(), QRectF(387, 58, 73, 26), Qt::AlignLeft | Qt::AlignVCenter,
                         s("≈ +0,0") + QChar(0x00a0) + u'%', rolle("schrift")));
        QVERIFY(text_bei(bild, t.font(), QRectF(0, 58, 163, 26), Qt::AlignRight | Qt::AlignVCenter, s("—"),
                         rolle("schrift_leise")));
        QVERIFY(text_bei(bild, t.font(), QRectF(0, 6, 163, 26), Qt::AlignRight | Qt::AlignVCenter, s("Apfelsaft"),
                         rolle("schrift_leise")));
    }

    // Colour by side and size: -2 and 2 are at market level; scale at least 5 %.
    void abweichler_farbe_data() {
        QTest::addColumn<double>("wert");
        QTest::addColumn<QString>("rolle");
        QTest::addColumn<int>("x");  // inside the bar at full growth (zero line 277, scale 5)
        QTest::newRow("-2") << -2.0 << "warnung" << 240;
        QTest::newRow("2") << 2.0 << "warnung" << 314;
        QTest::newRow("-2.01") << -2.01 << "gut" << 240;
        QTest::newRow("2.01") << 2.01 << "fehler" << 314;
        QTest::newRow("0") << 0.0 << "warnung" << 278;
        QTest::newRow("2.5 halbe laenge") << 2.5 << "fehler" << 325;
    }
    void abweichler_farbe() {
        QFETCH(double, wert);
        QFETCH(QString, rolle);
        QFETCH(int, x);
        TopAbweichler t(theme::palette(false));
        t.setzen({{s("A"), wert}});
        t._setp(1.0);
        const QImage bild = malen(t, 460, 58);  // one row of 30 px
        QVERIFY(farbe_bei(bild, x, 21, ::rolle(rolle.toUtf8().constData())));
        QVERIFY(durchsichtig_bei(bild, 329, 21));  // no bar beyond half of 100 px for 2.5
    }

    // Row height from the widget height: 26 for 274 px and ten rows, at most 30, at least 20
    // (the last rows then lie below the edge).
    void abweichler_zeilenhoehe_data() {
        QTest::addColumn<int>("hoehe");
        QTest::addColumn<int>("zeilen");
        QTest::addColumn<int>("zeilenhoehe");
        QTest::newRow("274 zehn") << 274 << 10 << 26;
        QTest::newRow("58 eine") << 58 << 1 << 30;
        QTest::newRow("150 zehn") << 150 << 10 << 20;
    }
    void abweichler_zeilenhoehe() {
        QFETCH(int, hoehe);
        QFETCH(int, zeilen);
        QFETCH(int, zeilenhoehe);
        TopAbweichler t(theme::palette(false));
        QList<Abweichungszeile> daten;
        for (int i = 0; i < zeilen; ++i) daten.append({s("A"), -8.0});
        t.setzen(daten);
        t._setp(1.0);
        const QImage bild = malen(t, 460, hoehe);
        for (int i = 0; i < zeilen; ++i) {
            const int mitte = 6 + i * zeilenhoehe + zeilenhoehe / 2;
            if (mitte + 6 >= hoehe) break;
            QVERIFY(farbe_bei(bild, 250, mitte, rolle("gut")));
            QVERIFY(durchsichtig_bei(bild, 250, mitte + 7));
        }
    }

    // Ten rows are kept; the size hint follows their number.
    void abweichler_groesse() {
        TopAbweichler t(theme::palette(false));
        QCOMPARE(t.sizeHint(), QSize(460, 40));
        QList<Abweichungszeile> daten;
        for (int i = 0; i < 12; ++i) daten.append({QString::number(i), double(i)});
        t.setzen(daten);
        QCOMPARE(t.daten.size(), 10);
        QCOMPARE(t.daten.last().bezeichnung, s("9"));
        QCOMPARE(t.sizeHint(), QSize(460, 274));
        t.setzen(daten.mid(0, 3));
        QCOMPARE(t.sizeHint(), QSize(460, 92));
    }

    // A long name ends in an ellipsis within 162 px, right-aligned against the bar area.
    void abweichler_langer_name() {
        TopAbweichler t(theme::palette(false));
        const QString lang = s("Sehr langer Artikelname mit Gebinde, Sorte, Marke und noch mehr Angaben");
        t.setzen({{lang, 1.0}});
        t._setp(1.0);
        const QImage bild = malen(t, 460, 58);
        const QString gekuerzt = QFontMetrics(t.font(), &bild).elidedText(lang, Qt::ElideRight, 162);
        QVERIFY(gekuerzt.endsWith(QChar(0x2026)));
        QVERIFY(text_bei(bild, t.font(), QRectF(0, 6, 163, 30), Qt::AlignRight | Qt::AlignVCenter, gekuerzt,
                         rolle("schrift_leise")));
    }

    // Every deviation text stands whole right of the bars and within the card, a three-digit
    // one too, in the window's 10 pt font, on a card of the usual width and on a narrow one.
    void abweichler_wert_ganz_data() {
        QTest::addColumn<int>("breite");
        QTest::newRow("460 px") << 460;
        QTest::newRow("300 px") << 300;
    }
    void abweichler_wert_ganz() {
        QFETCH(int, breite);
        TopAbweichler t(theme::palette(false));
        QFont schrift(QStringLiteral("sans-serif"));
        schrift.setPointSizeF(10.0);
        t.setFont(schrift);
        t.setzen({{s("Apfelsaft"), 102.3}, {s("Brot"), -45.0}, {s("Kaffee"), -100.04}});
        t._setp(1.0);
        const QImage bild = malen(t, breite, 92);
        const QFontMetrics metrik(t.font(), &bild);
        for (int i = 0; i < int(t.daten.size()); ++i) {
            const QString marke = _abweichungsmarke(t.daten[i].abstand_prozent);
            const QRectF feld = t.wertfeld(i);
            QVERIFY2(metrik.horizontalAdvance(marke) <= feld.width() && feld.right() <= breite,
                     qPrintable(QStringLiteral("„%1“ needs %2 px, has %3 px up to %4")
                                    .arg(marke)
                                    .arg(metrik.horizontalAdvance(marke))
                                    .arg(feld.width())
                                    .arg(feld.right())));
            QVERIFY(text_bei(bild, t.font(), feld, Qt::AlignLeft | Qt::AlignVCenter, marke, rolle("schrift")));
        }
    }

    // On a narrow card the bars give way down to 40 px before the names do: a four-digit
    // deviation widens the value column, and the names take what is left beside it and the
    // least bar area, never more than 172 px.
    void abweichler_namen_nehmen_den_rest_data() {
        QTest::addColumn<int>("breite");
        QTest::newRow("460 px") << 460;
        QTest::newRow("320 px") << 320;  // the bars give way, the names keep 172
        QTest::newRow("270 px") << 270;  // the bars at 40, the names take the rest
    }
    void abweichler_namen_nehmen_den_rest() {
        QFETCH(int, breite);
        TopAbweichler t(theme::palette(false));
        QFont schrift(QStringLiteral("sans-serif"));
        schrift.setPointSizeF(10.0);
        t.setFont(schrift);
        const QString name = s("Servietten weiß, dreilagig, 33 x 33 cm");
        t.setzen({{name, 1717.4}, {s("Brot"), -45.0}});
        t._setp(1.0);
        const QImage bild = malen(t, breite, 92);
        const QFontMetrics metrik(t.font(), &bild);
        const int wert = std::max(73, metrik.horizontalAdvance(_abweichungsmarke(1717.4)) + 2);
        const int namensspalte = std::min(172, breite - 5 - wert - 40);
        const QString gezeigt = metrik.elidedText(name, Qt::ElideRight, namensspalte - 10);
        QVERIFY2(text_bei(bild, t.font(), QRectF(0, 6, namensspalte - 9, 30), Qt::AlignRight | Qt::AlignVCenter,
                          gezeigt, rolle("schrift_leise")),
                 qPrintable(s("„%1“ in %2 px").arg(gezeigt).arg(namensspalte)));
        QCOMPARE(t.wertfeld(0).right(), double(breite));
        QCOMPARE(t.wertfeld(0).width(), double(wert));
    }

    // A name cut short shows whole as tool tip over the name column; a whole name, the bars
    // and the space below the rows show none.
    void abweichler_tooltip_data() {
        QTest::addColumn<QPoint>("punkt");
        QTest::addColumn<QString>("tipp");  // empty: none
        const QString lang = s("Servietten weiß, dreilagig, 33 x 33 cm, Packung zu 250 Stück");
        // Two rows of 30 px from y 6 on a widget 90 px high.
        QTest::newRow("gekuerzter name") << QPoint(60, 21) << lang;
        QTest::newRow("ganzer name") << QPoint(150, 51) << QString();
        QTest::newRow("balken") << QPoint(300, 21) << QString();
        QTest::newRow("unter den zeilen") << QPoint(60, 80) << QString();
        QTest::newRow("ueber den zeilen") << QPoint(60, 2) << QString();
    }
    void abweichler_tooltip() {
        QFETCH(QPoint, punkt);
        QFETCH(QString, tipp);
        TopAbweichler t(theme::palette(false));
        t.setzen({{s("Servietten weiß, dreilagig, 33 x 33 cm, Packung zu 250 Stück"), 12.0}, {s("Brot"), -4.0}});
        t.resize(460, 90);
        t.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t));
        QToolTip::hideText();
        QHelpEvent frage(QEvent::ToolTip, punkt, t.mapToGlobal(punkt));
        QApplication::sendEvent(&t, &frage);
        if (tipp.isEmpty()) {
            QVERIFY(!QToolTip::isVisible());
        } else {
            QTRY_VERIFY(QToolTip::isVisible());
            QCOMPARE(QToolTip::text(), tipp);
        }
    }

    // Growth: bars start as 2 px stubs; names, values and the zero line stand from the start.
    void abweichler_wachsen() {
        TopAbweichler t(theme::palette(false));
        t.setzen({{s("A"), 10.0}});
        QImage bild = malen(t, 460, 58);
        QVERIFY(farbe_bei(bild, 278, 21, rolle("fehler")));
        QVERIFY(durchsichtig_bei(bild, 281, 21));
        QVERIFY(text_bei(bild, t.font(), QRectF(387, 6, 73, 30), Qt::AlignLeft | Qt::AlignVCenter,
                         s("↑ +10,0") + QChar(0x00a0) + u'%', rolle("schrift")));
        t._setp(0.5);
        bild = malen(t, 460, 58);
        QVERIFY(farbe_bei(bild, 325, 21, rolle("fehler")));
        QVERIFY(durchsichtig_bei(bild, 329, 21));
    }

    void abweichler_leer() {
        TopAbweichler t(theme::palette(false));
        t.setzen({});
        const QImage bild = malen(t, 460, 58);
        QVERIFY(text_bei(bild, t.font(), QRectF(0, 0, 460, 58), Qt::AlignCenter, s("Keine vergleichbaren Artikel im Filter."),
                         rolle("schrift_zart")));
        QVERIFY(durchsichtig_bei(bild, 277, 5));
    }

    // The worked example: 420 x 96, -12.5, 1.0 and 25.0: rows of 25 px from y 10, zero line at
    // 236, scale 25.
    void bereiche_malen() {
        BereicheBalken b(theme::palette(false));
        QCOMPARE(b.minimumHeight(), 58);
        b.setzen({{s("Getränke"), -12.5}, {s("Brot"), 1.0}, {s("Konserven"), 25.0}});
        QCOMPARE(b.groesster(), 25.0);
        b._setp(1.0);
        const QImage bild = malen(b, 420, 96);
        // Row 0: 185.5 .. 236 in `gut`.
        QVERIFY(farbe_bei(bild, 186, 22, rolle("gut")));
        QVERIFY(farbe_bei(bild, 234, 22, rolle("gut")));
        QVERIFY(durchsichtig_bei(bild, 184, 22));
        // Row 1: 236 .. 240.04 in `warnung`.
        QVERIFY(farbe_bei(bild, 238, 47, rolle("warnung")));
        QVERIFY(durchsichtig_bei(bild, 241, 47));
        // Row 2: 236 .. 337 in `fehler`.
        QVERIFY(farbe_bei(bild, 237, 72, rolle("fehler")));
        QVERIFY(farbe_bei(bild, 335, 72, rolle("fehler")));
        QVERIFY(durchsichtig_bei(bild, 338, 72));
        // Bars are 12 px high, centred in the row.
        QVERIFY(durchsichtig_bei(bild, 300, 65));
        QVERIFY(durchsichtig_bei(bild, 300, 79));
        QVERIFY(farbe_teils_bei(bild, 236, 6, rolle("rand_stark")) || farbe_teils_bei(bild, 235, 6, rolle("rand_stark")));
        QVERIFY(farbe_teils_bei(bild, 236, 91, rolle("rand_stark")) || farbe_teils_bei(bild, 235, 91, rolle("rand_stark")));
        QVERIFY(text_bei(bild, b.font(), QRectF(347, 10, 73, 25), Qt::AlignLeft | Qt::AlignVCenter,
                         s("↓ -12,5") + QChar(0x00a0) + u'%', rolle("schrift")));
        QVERIFY(text_bei(bild, b.font(), QRectF(347, 35, 73, 25), Qt::AlignLeft | Qt::AlignVCenter,
                         s("≈ +1,0") + QChar(0x00a0) + u'%', rolle("schrift")));
        QVERIFY(text_bei(bild, b.font(), QRectF(0, 60, 121, 25), Qt::AlignRight | Qt::AlignVCenter, s("Konserven"),
                         rolle("schrift_leise")));
    }

    // The half-range is the largest distance, at least 10; a missing distance counts as 0.
    void bereiche_skala_data() {
        QTest::addColumn<QList<double>>("werte");  // NaN stands for none
        QTest::addColumn<double>("erwartet");
        const double keins = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("klein") << QList<double>{-3.5, 1.2, keins} << 10.0;
        QTest::newRow("gross") << QList<double>{-25.3, 8.0} << 25.3;
        QTest::newRow("keins") << QList<double>{keins} << 10.0;
    }
    void bereiche_skala() {
        QFETCH(QList<double>, werte);
        QFETCH(double, erwartet);
        BereicheBalken b(theme::palette(false));
        QList<Bereichszeile> daten;
        for (double w : werte) daten.append({s("X"), std::isnan(w) ? std::nullopt : std::optional<double>(w)});
        b.setzen(daten);
        QCOMPARE(b.groesster(), erwartet);
    }

    // -3.5 with the scale 10 gets 35 % of the half bar area less 5 (420 px: 101 px); a value of
    // none is a 2 px `warnung` stub right of the zero line.
    void bereiche_kleine_werte() {
        BereicheBalken b(theme::palette(false));
        b.setzen({{s("A"), -3.5}, {s("B"), std::nullopt}});
        b._setp(1.0);
        const QImage bild = malen(b, 420, 96);  // rows of 30 px from y 10
        QVERIFY(farbe_bei(bild, 202, 25, rolle("gut")));  // 236 - 35.35
        QVERIFY(durchsichtig_bei(bild, 199, 25));
        QVERIFY(farbe_bei(bild, 237, 55, rolle("warnung")));
        QVERIFY(durchsichtig_bei(bild, 239, 55));
    }

    // Within 2 % either way a bar is a warning, the bounds included; beyond them good or bad.
    void bereiche_farbgrenzen_data() {
        QTest::addColumn<double>("wert");
        QTest::addColumn<QString>("rolle_");
        QTest::newRow("-2,01") << -2.01 << s("gut");
        QTest::newRow("-2") << -2.0 << s("warnung");
        QTest::newRow("2") << 2.0 << s("warnung");
        QTest::newRow("2,01") << 2.01 << s("fehler");
    }
    void bereiche_farbgrenzen() {
        QFETCH(double, wert);
        QFETCH(QString, rolle_);
        BereicheBalken b(theme::palette(false));
        b.setzen({{s("A"), wert}});
        b._setp(1.0);
        // One row of 30 px from y 10; scale 10: 2 % is 20.2 px from the zero line at 236.
        const QImage bild = malen(b, 420, 96);
        const int x = wert < 0 ? 226 : 246;
        QVERIFY(farbe_bei(bild, x, 25, rolle(qPrintable(rolle_))));
    }

    // Names longer than 18 characters become 16 and an ellipsis; 18 stay whole.
    void bereiche_namen_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("gezeigt");
        QTest::newRow("18") << "Obst und Gemüse ab" << "Obst und Gemüse ab";
        QTest::newRow("19") << "Obst und Gemüse abc" << "Obst und Gemüse …";
        QTest::newRow("emoji") << "😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀" << "😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀…";
    }
    void bereiche_namen() {
        QFETCH(QString, name);
        QFETCH(QString, gezeigt);
        BereicheBalken b(theme::palette(false));
        b.setzen({{name, 5.0}});
        b._setp(1.0);
        const QImage bild = malen(b, 420, 58);
        QVERIFY(text_bei(bild, b.font(), QRectF(0, 10, 121, 30), Qt::AlignRight | Qt::AlignVCenter, gezeigt,
                         rolle("schrift_leise")));
    }

    // Row heights: capped at 30, at least 20; the narrow widget keeps a 40 px bar area.
    void bereiche_geometrie_data() {
        QTest::addColumn<int>("breite");
        QTest::addColumn<int>("hoehe");
        QTest::addColumn<int>("zeilenhoehe");
        QTest::addColumn<int>("null_x");
        QTest::newRow("hoch") << 420 << 300 << 30 << 236;
        QTest::newRow("niedrig") << 420 << 40 << 20 << 236;
        QTest::newRow("schmal") << 200 << 96 << 25 << 150;
    }
    void bereiche_geometrie() {
        QFETCH(int, breite);
        QFETCH(int, hoehe);
        QFETCH(int, zeilenhoehe);
        QFETCH(int, null_x);
        BereicheBalken b(theme::palette(false));
        b.setzen({{s("A"), 30.0}, {s("B"), 30.0}, {s("C"), 30.0}});
        b._setp(1.0);
        const QImage bild = malen(b, breite, hoehe);
        for (int i = 0; i < 3; ++i) {
            const int mitte = 10 + i * zeilenhoehe + zeilenhoehe / 2;
            if (mitte >= hoehe) break;
            QVERIFY(farbe_bei(bild, null_x + 3, mitte, rolle("fehler")));
            QVERIFY(durchsichtig_bei(bild, null_x + 3, mitte + 7));
        }
        QVERIFY(farbe_teils_bei(bild, null_x, 5, rolle("rand_stark")) ||
                farbe_teils_bei(bild, null_x - 1, 5, rolle("rand_stark")));
    }

    // Twelve rows are kept; the size hint follows; growth starts at 2 px stubs.
    void bereiche_groesse_und_wachsen() {
        BereicheBalken b(theme::palette(false));
        QCOMPARE(b.sizeHint(), QSize(420, 44));
        QList<Bereichszeile> daten;
        for (int i = 0; i < 14; ++i) daten.append({QString::number(i), -20.0});
        b.setzen(daten);
        QCOMPARE(b.daten.size(), 12);
        QCOMPARE(b.daten.last().bereich, s("11"));
        QCOMPARE(b.sizeHint(), QSize(420, 330));
        b.setzen(daten.mid(0, 1));
        const QImage bild = malen(b, 420, 58);
        // A stub below the market starts at the zero line less its length and reaches past it.
        QVERIFY(farbe_bei(bild, 236, 25, rolle("gut")));
        QVERIFY(durchsichtig_bei(bild, 234, 25));
        QVERIFY(durchsichtig_bei(bild, 239, 25));
        QVERIFY(text_bei(bild, b.font(), QRectF(347, 10, 73, 30), Qt::AlignLeft | Qt::AlignVCenter,
                         s("↓ -20,0") + QChar(0x00a0) + u'%', rolle("schrift")));
    }

    void bereiche_leer() {
        BereicheBalken b(theme::palette(false));
        const QImage bild = malen(b, 420, 58);
        QVERIFY(text_bei(bild, b.font(), QRectF(0, 0, 420, 58), Qt::AlignCenter,
                         s("Noch keine vergleichbaren Artikel vorhanden."), rolle("schrift_zart")));
        QVERIFY(durchsichtig_bei(bild, 236, 5));
    }

    // In English the texts come from the catalogue, the numbers with a decimal point.
    void englisch() {
        sprache::waehlen(QStringLiteral("en"));
        SegmentBalken seg(theme::palette(false));
        QImage bild = malen(seg, 400, 72);
        QVERIFY(text_bei(bild, seg.font(), QRectF(0, 0, 400, 72), Qt::AlignCenter, s("No comparable articles yet."),
                         rolle("schrift_zart")));
        seg.setzen(3, 0, 0);
        seg._setp(1.0);
        bild = malen(seg, 400, 72);
        const QString legende = s("  Below market · 3 (100 %)");
        QVERIFY(text_bei(bild, seg.font(), QRectF(9, 32, 12 + breite(seg, legende) + 14 - 9, 16),
                         Qt::AlignLeft | Qt::AlignVCenter, legende, rolle("schrift")));
        TopAbweichler top(theme::palette(false));
        (void)malen(top, 460, 58);
        top.setzen({{s("A"), -2.5}});
        top._setp(1.0);
        bild = malen(top, 460, 58);
        QVERIFY(text_bei(bild, top.font(), QRectF(387, 6, 73, 30), Qt::AlignLeft | Qt::AlignVCenter,
                         s("↓ -2.5") + QChar(0x00a0) + u'%', rolle("schrift")));
        BereicheBalken ber(theme::palette(false));
        (void)malen(ber, 420, 58);
        QVERIFY(sprache::fehlende().isEmpty());
    }
};

QTEST_MAIN(TestBalkendiagramme)
#include "test_balkendiagramme.moc"

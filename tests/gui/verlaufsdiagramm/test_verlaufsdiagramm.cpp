// The detail pane's price history chart, painted offscreen and pointed at with the mouse: its
// background, the rings of tier and promotion prices (only in series of up to 60 readings),
// the hit test, and the tool tip with source, time, price, marks, change and own price.
#include "bib/bildpruefung.h"
#include "bib/sprache.h"
#include "bib/umgebung.h"
#include "db/verlaufsreihen.h"
#include "sprache/sprache.h"
#include "theme/farben.h"
#include "verlaufsdiagramm/verlaufsdiagramm.h"

#include <QSet>
#include <QToolTip>
#include <QtTest>

#include <algorithm>
#include <ctime>
#include <optional>

Q_DECLARE_METATYPE(std::optional<double>)

using db::Verlaufspunkt;
using db::Verlaufsreihen;
using testbib::farbe_bei;
using testbib::malen;
using testbib::maus_bewegen;
using testbib::maus_verlassen;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

const QDateTime T0(QDate(2025, 3, 4), QTime(10, 0));
const QDateTime T1(QDate(2025, 3, 5), QTime(14, 7));
const QColor WEISS(0xff, 0xff, 0xff);
const QColor STAFFEL = QColor::fromString(QStringLiteral("#1976d2"));
const QColor AKTION = QColor::fromString(QStringLiteral("#e08600"));
const QColor ERSTE_LINIE = QColor::fromString(QStringLiteral("#5b67e0"));

// The worked example: a reading of 1.99, then a tier and promotion price of 1.79.
Verlaufsreihen beispiel() {
    Verlaufsreihen r;
    r.insert(s("Händler A"), {{T0, 1.99}, {T1, 1.79, true, 1.79}});
    return r;
}

const QString BEISPIEL_TIPP = s("<b>Händler A</b><br>05.03.2025  14:07<br><b>1,79</b>  · Staffelpreis · Aktion<br>"
                                "▼ 0,20 (-10,1\u00a0%) gegenüber 1,99<br>0,10 günstiger als eigener VK");

void tipp_weg() {
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
}

}  // namespace

class TestVerlaufsdiagramm : public QObject {
    Q_OBJECT

private slots:
    void init() { sprache::waehlen(QStringLiteral("de")); }
    void cleanup() { tipp_weg(); }

    // The whole widget gets the palette's surface colour, also while there is no data.
    void hintergrund_data() {
        QTest::addColumn<int>("palette");  // 0 none, 1 light, 2 dark
        QTest::addColumn<bool>("mit_daten");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("hell") << 1 << true << "#ffffff";
        QTest::newRow("dunkel") << 2 << true << "#161b22";
        QTest::newRow("dunkel leer") << 2 << false << "#161b22";
        QTest::newRow("ohne palette") << 0 << true << "#ffffff";
    }
    void hintergrund() {
        QFETCH(int, palette);
        QFETCH(bool, mit_daten);
        QFETCH(QString, erwartet);
        Verlaufsdiagramm d(nullptr, palette == 0 ? nullptr : &theme::palette(palette == 2));
        if (mit_daten) d.setzen(beispiel(), 1.89);
        const QImage bild = malen(d, 400, 200);
        const QColor grund = QColor::fromString(erwartet);
        for (const QPoint& p : {QPoint(5, 5), QPoint(395, 5), QPoint(200, 195), QPoint(150, 150)})
            QVERIFY2(farbe_bei(bild, p.x(), p.y(), grund, 0), qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
    }

    // One reading on the left edge at mid height (62, 90): the dot, a 5 px ring for a tier
    // price, a promotion ring of 5 px, or of 7.2 px around the tier ring.
    void ringe_data() {
        QTest::addColumn<bool>("aktion");
        QTest::addColumn<bool>("staffel");
        QTest::addColumn<QColor>("innen");   // at radius 4..6
        QTest::addColumn<QColor>("aussen");  // at radius 7..8
        QTest::newRow("keine") << false << false << WEISS << WEISS;
        QTest::newRow("staffel") << false << true << STAFFEL << WEISS;
        QTest::newRow("aktion") << true << false << AKTION << WEISS;
        QTest::newRow("beide") << true << true << STAFFEL << AKTION;
    }
    void ringe() {
        QFETCH(bool, aktion);
        QFETCH(bool, staffel);
        QFETCH(QColor, innen);
        QFETCH(QColor, aussen);
        Verlaufsdiagramm d(nullptr, &theme::palette(false));
        Verlaufsreihen r;
        r.insert(s("a.test"), {{T0, 1.49, aktion, staffel ? std::optional<double>(1.49) : std::nullopt}});
        d.setzen(r);
        const QImage bild = malen(d, 400, 200);
        QCOMPARE(d._punkte.size(), 1);
        QCOMPARE(d._punkte[0].x, 62.0);
        QCOMPARE(d._punkte[0].y, 90.0);
        QVERIFY(farbe_bei(bild, 62, 90, ERSTE_LINIE));
        QVERIFY(farbe_bei(bild, 61, 94, innen));
        QVERIFY(farbe_bei(bild, 61, 97, aussen));
        QVERIFY(farbe_bei(bild, 61, 99, WEISS));
    }

    // Markers up to 60 readings; a longer series is drawn as a line only.
    void ringe_nur_bis_60_data() {
        QTest::addColumn<int>("anzahl");
        QTest::addColumn<bool>("markiert");
        QTest::newRow("60") << 60 << true;
        QTest::newRow("61") << 61 << false;
    }
    void ringe_nur_bis_60() {
        QFETCH(int, anzahl);
        QFETCH(bool, markiert);
        Verlaufsdiagramm d(nullptr, &theme::palette(false));
        QList<Verlaufspunkt> punkte;
        for (int i = 0; i < anzahl; ++i) punkte.append({T0.addSecs(3600LL * i), 1.49, false, 1.49});
        Verlaufsreihen r;
        r.insert(s("a.test"), punkte);
        d.setzen(r);
        const QImage bild = malen(d, 400, 200);
        QCOMPARE(d._punkte.size(), anzahl);
        QCOMPARE(farbe_bei(bild, 61, 94, STAFFEL), markiert);
        QCOMPARE(farbe_bei(bild, 61, 94, WEISS), !markiert);
    }

    // Positions follow the readings' clock times: across the change to summer time the day
    // from noon to noon is as wide as any other.
    void zeitachse_nach_uhrzeit() {
        struct Zone {
            ~Zone() { tzset(); }  // after the variable is back
        } danach;
        const testbib::Umgebung zone("TZ", "Europe/Berlin");
        tzset();
        const QDateTime a(QDate(2026, 3, 28), QTime(12, 0));
        const QDateTime b(QDate(2026, 3, 29), QTime(12, 0));
        const QDateTime c(QDate(2026, 3, 30), QTime(12, 0));
        if (a.msecsTo(b) != 23 * 3600 * 1000) QSKIP("no time zone data for Europe/Berlin");
        Verlaufsdiagramm d(nullptr, &theme::palette(false));
        Verlaufsreihen r;
        r.insert(s("a.test"), {{a, 1.0}, {b, 1.5}, {c, 2.0}});
        d.setzen(r);
        (void)malen(d, 400, 200);
        QCOMPARE(d._punkte[1].x, 62 + 324 / 2.0);
    }

    // Five sources, one of a 56-character retailer: in a narrow chart (the detail pane on a
    // small screen) the legend keeps one row, every source it names is drawn, a long name is
    // cut keeping its start, and the sources without room are counted at its end.
    void legende_nennt_weggelassene_data() {
        QTest::addColumn<int>("breite");
        QTest::addColumn<bool>("alle");
        QTest::newRow("detailbereich 1024") << 330 << false;
        QTest::newRow("breit") << 1400 << true;
    }
    void legende_nennt_weggelassene() {
        QFETCH(int, breite);
        QFETCH(bool, alle);
        Verlaufsdiagramm d(nullptr, &theme::palette(false));
        Verlaufsreihen r;
        const QString lang = s("fachhandel-fuer-grossverbraucher-und-gastronomie-nord.de");
        r.insert(lang, {{T0, 2.10}, {T1, 2.05}});
        r.insert(s("metro.de"), {{T0, 1.99}, {T1, 1.89}});
        r.insert(s("transgourmet.de"), {{T0, 2.29}, {T1, 2.19}});
        r.insert(s("hotelbedarf-direkt.de"), {{T0, 2.39}, {T1, 2.29}});
        r.insert(s("profikueche-shop.de"), {{T0, 2.49}, {T1, 2.39}});
        d.setzen(r);
        (void)malen(d, breite, 220);
        QSet<QString> gezeichnet;
        for (const auto& p : d._punkte) gezeichnet.insert(p.shop);
        QVERIFY(!d._legende.isEmpty());
        int weitere = 0;
        if (d._legende.last().startsWith(u'+')) {
            QCOMPARE(d._legende.last(), s("+%1 weitere").arg(5 - gezeichnet.size()));
            weitere = 5 - int(gezeichnet.size());
        }
        QCOMPARE(int(gezeichnet.size()) + weitere, 5);
        QCOMPARE(weitere == 0, alle);
        // The names shown are those of the series drawn, each one's start kept.
        QCOMPARE(d._legende.size() - (weitere ? 1 : 0), gezeichnet.size());
        for (const QString& name : d._legende.mid(0, gezeichnet.size())) {
            const QString anfang = name.section(QChar(0x2026), 0, 0);
            QVERIFY2(std::any_of(gezeichnet.begin(), gezeichnet.end(), [&](const QString& g) { return g.startsWith(anfang); }),
                     qPrintable(name));
        }
        if (alle) QVERIFY(d._legende.contains(lang) || d._legende.join(u' ').contains(QChar(0x2026)));
    }

    // The German count of the rest is wider than the English: at the same width the legend
    // names as many sources in both languages, the names giving letters, not places.
    void legende_deutsch_wie_englisch_data() {
        QTest::addColumn<int>("breite");
        QTest::newRow("304 px") << 304;
        QTest::newRow("409 px") << 409;
        QTest::newRow("514 px") << 514;
    }
    void legende_deutsch_wie_englisch() {
        QFETCH(int, breite);
        sprache::programmordner_setzen(QString());
        Verlaufsreihen r;
        r.insert(s("fachhandel-fuer-grossverbraucher-und-gastronomie-nord.de"), {{T0, 2.10}, {T1, 2.05}});
        r.insert(s("fachhandel-fuer-grossverbraucher-und-gastronomie-sued.de"), {{T0, 2.15}, {T1, 2.07}});
        r.insert(s("metro.de"), {{T0, 1.99}, {T1, 1.89}});
        r.insert(s("transgourmet.de"), {{T0, 2.29}, {T1, 2.19}});
        r.insert(s("hotelbedarf-direkt.de"), {{T0, 2.39}, {T1, 2.29}});
        r.insert(s("profikueche-shop.de"), {{T0, 2.49}, {T1, 2.39}});
        const auto namen = [&](const char* sprache) {
            const testbib::Sprache gewaehlt(s(sprache));
            Verlaufsdiagramm d(nullptr, &theme::palette(false));
            d.setzen(r);
            (void)malen(d, breite, 220);
            return d._legende;
        };
        const QStringList deutsch = namen("de"), englisch = namen("en");
        QVERIFY2(deutsch.size() == englisch.size(),
                 qPrintable(deutsch.join(s(" | ")) + s("  /  ") + englisch.join(s(" | "))));
    }

    // The point within 11 px, the border included; the later point on a tie.
    void punkt_bei() {
        Verlaufsdiagramm d(nullptr, &theme::palette(false));
        Verlaufsreihen r;
        r.insert(s("b.test"), {{T0, 1.49}});
        r.insert(s("a.test"), {{T0, 1.49}});
        d.setzen(r);
        (void)malen(d, 400, 200);
        QCOMPARE(d._punkte.size(), 2);
        QVERIFY(d._punkt_bei(QPointF(62 + 11, 90)));
        QVERIFY(!d._punkt_bei(QPointF(62 + 11.01, 90)));
        QVERIFY(d._punkt_bei(QPointF(62, 90 - 20), 20.0));
        QCOMPARE(d._punkt_bei(QPointF(62 + 3, 90))->shop, s("b.test"));  // drawn after a.test
        maus_bewegen(d, QPointF(62, 90));
        QVERIFY(QToolTip::text().startsWith(s("<b>b.test</b><br>")));
        d.setzen(Verlaufsreihen());
        QVERIFY(!d._punkt_bei(QPointF(62, 90)));
    }

    // The tool tip's lines for a point: marks, the change against the previous reading and the
    // own price's position; data text escaped.
    void tooltip_text_data() {
        QTest::addColumn<QString>("shop");
        QTest::addColumn<double>("preis");
        QTest::addColumn<std::optional<double>>("voriger");
        QTest::addColumn<std::optional<double>>("eigen");
        QTest::addColumn<bool>("aktion");
        QTest::addColumn<bool>("staffel");
        QTest::addColumn<QStringList>("hinten");  // the lines after the time
        const std::optional<double> keins;
        using O = std::optional<double>;
        QTest::newRow("erster punkt") << "a.test" << 1.49 << keins << keins << false << false << QStringList{"<b>1,49</b>"};
        QTest::newRow("erster mit vk") << "a.test" << 1.49 << keins << O(1.49) << false << false
                                       << QStringList{"<b>1,49</b>", "entspricht dem eigenen VK"};
        QTest::newRow("vk fast gleich") << "a.test" << 1.49 << keins << O(1.49005) << false << false
                                        << QStringList{"<b>1,49</b>", "entspricht dem eigenen VK"};
        QTest::newRow("teurer") << "a.test" << 1.49 << keins << O(1.39) << false << false
                                << QStringList{"<b>1,49</b>", "0,10 teurer als eigener VK"};
        QTest::newRow("unveraendert") << "a.test" << 2.00005 << O(2.0) << keins << false << false
                                      << QStringList{"<b>2,00</b>", "unverändert"};
        QTest::newRow("anstieg") << "a.test" << 2.5 << O(2.0) << keins << false << false
                                 << QStringList{"<b>2,50</b>", "▲ 0,50 (+25,0\u00a0%) gegenüber 2,00"};
        QTest::newRow("knapp mehr") << "a.test" << 2.0002 << O(2.0) << keins << false << false
                                    << QStringList{"<b>2,00</b>", "▲ 0,00 (+0,0\u00a0%) gegenüber 2,00"};
        QTest::newRow("von null") << "a.test" << 1.0 << O(0.0) << keins << false << false
                                  << QStringList{"<b>1,00</b>", "▲ 1,00 gegenüber 0,00"};
        QTest::newRow("nur staffel") << "a.test" << 1.79 << keins << keins << false << true
                                     << QStringList{"<b>1,79</b>  · Staffelpreis"};
        QTest::newRow("nur aktion") << "a.test" << 1.79 << keins << keins << true << false
                                    << QStringList{"<b>1,79</b>  · Aktion"};
        QTest::newRow("tausender") << "a.test" << 1234.5 << O(1000.0) << O(1500.0) << false << false
                                   << QStringList{"<b>1.234,50</b>", "▲ 234,50 (+23,4\u00a0%) gegenüber 1.000,00",
                                                  "265,50 günstiger als eigener VK"};
    }
    void tooltip_text() {
        QFETCH(QString, shop);
        QFETCH(double, preis);
        QFETCH(std::optional<double>, voriger);
        QFETCH(std::optional<double>, eigen);
        QFETCH(bool, aktion);
        QFETCH(bool, staffel);
        QFETCH(QStringList, hinten);
        Verlaufsdiagramm d(nullptr, &theme::palette(false));
        Verlaufsreihen r;
        r.insert(shop, {{T1, preis}});
        d.setzen(r, eigen);
        Verlaufsdiagramm::Mauspunkt p;
        p.shop = shop;
        p.zeit = T1;
        p.preis = preis;
        p.voriger = voriger;
        p.aktion = aktion;
        if (staffel) p.staffel = preis;
        const QStringList erwartet = QStringList{"<b>" + shop + "</b>", s("05.03.2025  14:07")} + hinten;
        QCOMPARE(d.tooltip_text(p), erwartet.join(s("<br>")));
    }

    // A source's name is user and import text: shown literally inside the rich text.
    void tooltip_escaped() {
        Verlaufsdiagramm d(nullptr, &theme::palette(false));
        Verlaufsreihen r;
        r.insert(s("<b>x</b> & <img src=y>"), {{T1, 1.0}});
        d.setzen(r);
        (void)malen(d, 400, 200);
        maus_bewegen(d, QPointF(d._punkte[0].x, d._punkte[0].y));
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), s("<b>&lt;b&gt;x&lt;/b&gt; &amp; &lt;img src=y&gt;</b><br>05.03.2025  14:07<br><b>1,00</b>"));
    }

    // Pointing: the worked example's tip and the pointing hand; the tip stays for small moves,
    // comes back after it went away, changes straight to a neighbour, and goes with the mouse,
    // on leaving and with new data.
    void hover() {
        Verlaufsdiagramm d(nullptr, &theme::palette(false));
        QVERIFY(d.hasMouseTracking());
        d.setzen(beispiel(), 1.89);
        (void)malen(d, 400, 200);
        QCOMPARE(d._punkte.size(), 2);
        const auto p1 = d._punkte[1];
        maus_bewegen(d, QPointF(p1.x - 5, p1.y + 5));
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), BEISPIEL_TIPP);
        QCOMPARE(d._hover_kennung, std::optional(Verlaufsdiagramm::Kennung{s("Händler A"), T1, 1.79}));
        QCOMPARE(d.cursor().shape(), Qt::PointingHandCursor);

        maus_bewegen(d, QPointF(p1.x, p1.y));
        QCOMPARE(QToolTip::text(), BEISPIEL_TIPP);
        tipp_weg();
        maus_bewegen(d, QPointF(p1.x - 1, p1.y));
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), BEISPIEL_TIPP);

        maus_bewegen(d, QPointF(p1.x - 30, p1.y));
        QVERIFY(!d._hover_kennung);
        QCOMPARE(d.cursor().shape(), Qt::ArrowCursor);
        QTRY_VERIFY(!QToolTip::isVisible());

        maus_bewegen(d, QPointF(d._punkte[0].x, d._punkte[0].y));
        QCOMPARE(QToolTip::text(), s("<b>Händler A</b><br>04.03.2025  10:00<br><b>1,99</b><br>0,10 teurer als eigener VK"));
        maus_verlassen(d);
        QVERIFY(!d._hover_kennung);
        QCOMPARE(d.cursor().shape(), Qt::ArrowCursor);
        QTRY_VERIFY(!QToolTip::isVisible());
        maus_verlassen(d);  // nothing showing: still fine
        QVERIFY(!d._hover_kennung);

        maus_bewegen(d, QPointF(p1.x, p1.y));
        QVERIFY(d._hover_kennung);
        d.setzen(beispiel());
        QVERIFY(!d._hover_kennung);
        QVERIFY(d._punkte.isEmpty());
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    // Two points closer than their radii: moving from one onto the other replaces the tip at
    // once, without hiding it first.
    void hover_nachbar() {
        Verlaufsdiagramm d(nullptr, &theme::palette(false));
        Verlaufsreihen r;
        r.insert(s("a.test"), {{T0, 1.0}, {T1, 2.0}});
        r.insert(s("b.test"), {{T0, 1.05}});
        d.setzen(r);
        (void)malen(d, 400, 200);
        const auto a = d._punkte[0];
        const auto b = d._punkte[2];
        QCOMPARE(b.shop, s("b.test"));
        QVERIFY(std::abs(a.y - b.y) < 11);
        maus_bewegen(d, QPointF(a.x, a.y));
        QVERIFY(QToolTip::text().startsWith(s("<b>a.test</b>")));
        maus_bewegen(d, QPointF(b.x, b.y));
        QVERIFY(QToolTip::isVisible());
        QVERIFY(QToolTip::text().startsWith(s("<b>b.test</b>")));
        QCOMPARE(std::get<0>(*d._hover_kennung), s("b.test"));
    }

    void englisch() {
        sprache::waehlen(QStringLiteral("en"));
        Verlaufsdiagramm d(nullptr, &theme::palette(false));
        d.setzen(beispiel(), 1.89);
        (void)malen(d, 400, 200);
        maus_bewegen(d, QPointF(d._punkte[1].x, d._punkte[1].y));
        QCOMPARE(QToolTip::text(), s("<b>Händler A</b><br>2025-03-05  14:07<br><b>1.79</b>  · Tier price · Promotion<br>"
                                     "▼ 0.20 (-10.1\u00a0%) compared with 1.99<br>0.10 cheaper than own price"));
        Verlaufsdiagramm::Mauspunkt p = d._punkte[1];
        p.voriger = 1.79;
        QVERIFY(d.tooltip_text(p).contains(s("<br>unchanged<br>")));
        d.eigener_preis = 1.79;
        QVERIFY(d.tooltip_text(p).endsWith(s("<br>matches the own price")));
        d.eigener_preis = 1.0;
        QVERIFY(d.tooltip_text(p).endsWith(s("<br>0.79 more expensive than own price")));
        p.voriger = 0.0;
        QVERIFY(d.tooltip_text(p).contains(s("<br>▲ 1.79 compared with 0.00<br>")));
        QVERIFY(sprache::fehlende().isEmpty());
    }
};

QTEST_MAIN(TestVerlaufsdiagramm)
#include "test_verlaufsdiagramm.moc"

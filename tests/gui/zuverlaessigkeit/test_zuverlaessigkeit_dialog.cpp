// The reliability cockpit: the time text and the repair recommendation; both charts painted
// offscreen at known coordinates and the trend chart's tooltip under synthetic mouse moves;
// the dialog's filters, one evaluation per opening, cards, tables, quote colours, the repair
// frame and its hand-over; a failing refresh; the arrangement by viewport width with the kept
// narrow column count; the maximise toggle; the theme switch; opening from the main window.

#include "basis/fehler.h"
#include "basis/uhr.h"
#include "db/datenbank.h"
#include "db/zuverlaessigkeit_quellen.h"
#include "haendlerseite/haendlerseite.h"
#include "mainwindow/hauptfenster.h"
#include "sprache/sprache.h"
#include "theme/einrichtung.h"
#include "theme/farben.h"
#include "theme/tooltip.h"
#include "zuverlaessigkeit/balkendiagramm.h"
#include "zuverlaessigkeit/trenddiagramm.h"
#include "zuverlaessigkeit/zuverlaessigkeit_dialog.h"

#include "bib/antworten.h"
#include "bib/auswertungen_fixture.h"
#include "bib/datenordner.h"
#include "bib/haendlerzelle.h"
#include "bib/sprache.h"
#include "bib/zellen.h"

#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QToolTip>
#include <QtTest>

#include <memory>
#include <tuple>

using zuverlaessigkeit::Balkendiagramm;
using zuverlaessigkeit::Trenddiagramm;
using zuverlaessigkeit::ZuverlaessigkeitsDialog;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }
const QString STRICH = QStringLiteral("\u2014");

QColor rolle(const char* name) { return QColor(theme::farbtext(theme::HELL, name)); }

// A painted pixel of that colour: its own colour within antialiasing's rounding, not blank.
bool hat_farbe(const QImage& bild, int x, int y, const QColor& soll) {
    const QColor ist = bild.pixelColor(x, y);
    return ist.alpha() > 0 && std::abs(ist.red() - soll.red()) <= 2 && std::abs(ist.green() - soll.green()) <= 2 &&
           std::abs(ist.blue() - soll.blue()) <= 2;
}

bool leer(const QImage& bild, int x, int y) { return bild.pixelColor(x, y).alpha() == 0; }

// Whether any pixel of the rectangle is painted.
bool bemalt(const QImage& bild, const QRect& flaeche) {
    for (int y = flaeche.top(); y <= flaeche.bottom(); ++y)
        for (int x = flaeche.left(); x <= flaeche.right(); ++x)
            if (!leer(bild, x, y)) return true;
    return false;
}

QImage malen(QWidget& diagramm, int breite, int hoehe) {
    diagramm.resize(breite, hoehe);
    QImage bild(breite, hoehe, QImage::Format_ARGB32);
    bild.fill(Qt::transparent);
    // Without the window background a top-level widget would get.
    diagramm.render(&bild, QPoint(), QRegion(), QWidget::DrawChildren);
    return bild;
}

db::ZuverlaessigkeitShop fach(const QString& shop, qint64 ok, qint64 auffaellig, qint64 fehler,
                              const QString& hauptgrund = QString()) {
    db::ZuverlaessigkeitShop f;
    f.shop = shop;
    f.ok = ok;
    f.auffaellig = auffaellig;
    f.fehler = fehler;
    f.gesamt = ok + auffaellig + fehler;
    f.quote = f.gesamt ? db::quote_von(ok, f.gesamt) : 0.0;
    f.hauptgrund = hauptgrund;
    return f;
}

db::ZuverlaessigkeitTag tag(const QString& name, double quote) {
    db::ZuverlaessigkeitTag t;
    t.tag = name;
    t.quote = quote;
    return t;
}

void bewegen(QWidget& w, QPointF ort) {
    QMouseEvent ereignis(QEvent::MouseMove, ort, w.mapToGlobal(ort), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &ereignis);
}

QStringList zeile(QTableWidget* t, int r) { return testbib::zeilentexte(t, r); }
using testbib::eintraege;

QStringList karten(ZuverlaessigkeitsDialog& d) {
    QStringList texte;
    for (const QString& k : zuverlaessigkeit::KARTEN) texte << d.kennzahlen.value(k)->text();
    return texte;
}

// Row, column, row span, column span of a widget in the grid.
std::tuple<int, int, int, int> platz(QGridLayout* raster, QWidget* w) {
    int r = -1, c = -1, rs = -1, cs = -1;
    const int i = raster->indexOf(w);
    if (i >= 0) raster->getItemPosition(i, &r, &c, &rs, &cs);
    return {r, c, rs, cs};
}

QString rollen_text(QPushButton* k) { return k->property("rolle").toString(); }

// Records the retailers whose search set-up the main window opens, while it lives.
struct Suchaufzeichnung {
    QStringList gesucht;
    Suchaufzeichnung() {
        haendlerseite::suchvorlage_oeffnen_setzen([this](db::Datenbank&, const QString& d, QWidget*) { gesucht << d; });
    }
    ~Suchaufzeichnung() { haendlerseite::suchvorlage_oeffnen_setzen({}); }
    Suchaufzeichnung(const Suchaufzeichnung&) = delete;
    Suchaufzeichnung& operator=(const Suchaufzeichnung&) = delete;
};

}  // namespace

class TestZuverlaessigkeitDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<db::Datenbank> db;
    std::unique_ptr<basis::TestUhr> uhr;

    // One active source of `domain` with `ok` good and `schlecht` failed readings in the last days.
    void lesungen(const char* domain, int ok, int schlecht, const char* status = "Preis nicht gefunden") {
        const qint64 id = testfixture::quelle(*db, "X-1", "X", "Obst", domain, "Standard", 1, db::Wert(), 1.0);
        for (int i = 0; i < ok + schlecht; ++i)
            testfixture::lesung(*db, id, testfixture::JETZT.addSecs(-60 * (i + 1)).toString(Qt::ISODate), 1.0,
                                i < ok ? "ok" : status);
        db->con.commit();
    }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        db = std::make_unique<db::Datenbank>();
        uhr = std::make_unique<basis::TestUhr>(testfixture::JETZT);
    }
    void cleanup() {
        basis::fehlermelder_setzen({});
        uhr.reset();
        db.reset();
        ordner.reset();
    }

    // ---- free functions

    void zeit_text_data() {
        QTest::addColumn<QString>("wert");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("englisch");
        QTest::newRow("leer") << QString() << STRICH << STRICH;
        QTest::newRow("sekunden") << s("2024-05-01T13:45:12") << s("01.05.2024 13:45") << s("2024-05-01 13:45");
        QTest::newRow("mikrosekunden") << s("2024-05-01T07:05:59.123456") << s("01.05.2024 07:05") << s("2024-05-01 07:05");
        QTest::newRow("datum") << s("2024-05-01") << s("01.05.2024 00:00") << s("2024-05-01 00:00");
        QTest::newRow("blank") << s("2024-12-31 23:59") << s("31.12.2024 23:59") << s("2024-12-31 23:59");
        // The wall time as stored, no conversion.
        QTest::newRow("versatz") << s("2024-05-01T13:45:12+09:00") << s("01.05.2024 13:45") << s("2024-05-01 13:45");
        QTest::newRow("unlesbar") << s("gestern") << s("gestern") << s("gestern");
        QTest::newRow("kein-datum") << s("2024-13-01T10:00:00") << s("2024-13-01T10:00:00") << s("2024-13-01T10:00:00");
    }
    void zeit_text() {
        QFETCH(QString, wert);
        QFETCH(QString, text);
        QFETCH(QString, englisch);
        QCOMPARE(zuverlaessigkeit::_zeit_text(wert), text);
        sprache::waehlen(s("en"));
        const QString gezeigt = zuverlaessigkeit::_zeit_text(wert);
        sprache::waehlen(s("de"));
        QCOMPARE(gezeigt, englisch);
    }

    void reparatur_fuer_data() {
        QTest::addColumn<QString>("grund");
        QTest::addColumn<int>("auffaellig");
        QTest::addColumn<int>("fehler");
        QTest::addColumn<QString>("aktion");
        QTest::addColumn<QString>("text");
        const QString suche = s("Suche einrichten"), zugang = s("Händler öffnen"), stelle = s("Preisstelle prüfen");
        QTest::newRow("suchfeld") << s("Suchfeld nicht gefunden") << 0 << 1 << s("suche") << suche;
        QTest::newRow("keine-treffer") << s("KEINE TREFFER auf der Seite") << 0 << 1 << s("suche") << suche;
        // A search word wins over an access word.
        QTest::newRow("suche-vor-zugang") << s("Login verlangt, Suchseite leer") << 0 << 1 << s("suche") << suche;
        QTest::newRow("captcha-gross") << s("CAPTCHA erkannt") << 0 << 1 << s("anmeldung") << zugang;
        QTest::newRow("anmeldung") << s("Bitte anmelden") << 0 << 1 << s("anmeldung") << zugang;
        QTest::newRow("403-in-zahl") << s("HTTP 14031") << 0 << 1 << s("anmeldung") << zugang;
        QTest::newRow("401") << s("Fehler 401") << 0 << 1 << s("anmeldung") << zugang;
        QTest::newRow("leer-geblieben") << s("Seite blieb leer") << 0 << 1 << s("anmeldung") << zugang;
        QTest::newRow("anderer-grund") << s("Preis nicht gefunden") << 0 << 2 << s("preisstelle") << stelle;
        QTest::newRow("nur-auffaellig") << QString() << 1 << 0 << s("preisstelle") << stelle;
        QTest::newRow("nichts") << QString() << 0 << 0 << QString() << s("Keine Reparatur nötig");
    }
    void reparatur_fuer() {
        QFETCH(QString, grund);
        QFETCH(int, auffaellig);
        QFETCH(int, fehler);
        QFETCH(QString, aktion);
        QFETCH(QString, text);
        const auto [a, t] = zuverlaessigkeit::_reparatur_fuer(fach(s("a.de"), 5, auffaellig, fehler, grund));
        QCOMPARE(a, aktion);
        QCOMPARE(t, text);
    }

    // ---- bar chart

    void balken_ein_haendler() {
        Balkendiagramm d(theme::HELL);
        d.setzen({fach(s("alpha.test"), 3, 0, 1)});
        const QImage bild = malen(d, 400, 180);
        // One row is 30 high (160 / 1 limited to 30): the bar's middle line is y 25.
        const int laenge = 400 - 135 - 48;
        QCOMPARE(Balkendiagramm::balkenlaenge(400), laenge);
        QVERIFY(hat_farbe(bild, 140, 25, rolle("gut")));
        QVERIFY(hat_farbe(bild, 135 + laenge * 3 / 4 - 3, 25, rolle("gut")));
        QVERIFY(hat_farbe(bild, 135 + laenge * 3 / 4 + 3, 25, rolle("fehler")));
        QVERIFY(hat_farbe(bild, 135 + laenge - 2, 25, rolle("fehler")));
        // Bar 12 high around the middle line, nothing of it below.
        QVERIFY(leer(bild, 140, 33));
        QVERIFY(leer(bild, 140, 45));
        // The name ends 10 pixels before the bar; the quote stands right of it.
        QVERIFY(bemalt(bild, QRect(60, 10, 65, 30)));
        QVERIFY(!bemalt(bild, QRect(126, 10, 8, 30)));
        QVERIFY(bemalt(bild, QRect(135 + laenge + 6, 10, 42, 30)));
        QVERIFY(!bemalt(bild, QRect(0, 45, 400, 135)));
    }

    void balken_zehn_haendler() {
        Balkendiagramm d(theme::HELL);
        std::vector<db::ZuverlaessigkeitShop> liste;
        // Alternating all good and all failed; fifteen given, ten kept.
        for (int i = 0; i < 15; ++i)
            liste.push_back(i % 2 ? fach(s("f%1.test").arg(i), 0, 0, 4) : fach(s("g%1.test").arg(i), 4, 0, 0));
        d.setzen(liste);
        QCOMPARE(d.daten.size(), std::size_t(10));
        QCOMPARE(d.daten.back().shop, s("f9.test"));
        const QImage bild = malen(d, 400, 180);
        // Rows 20 high (160 / 10 = 16, limited to 20): middle lines at 20, 40, ... 160.
        for (int i = 0; i < 8; ++i)
            QVERIFY2(hat_farbe(bild, 200, 20 + 20 * i, rolle(i % 2 ? "fehler" : "gut")),
                     qPrintable(QString::number(i)));
        // Row 8 (middle line 180) shows only its upper half at the lower edge.
        QVERIFY(hat_farbe(bild, 200, 177, rolle("gut")));
    }

    // Every bar of ten at least 20 px high within the chart's least height, and the names of
    // two retailers that share a long start told apart, as in every other place.
    void balken_alle_zeilen_und_nachbarn() {
        Balkendiagramm d(theme::HELL);
        std::vector<db::ZuverlaessigkeitShop> liste;
        liste.push_back(fach(s("fachhandel-fuer-gastronomie-und-grossverbraucher-nord.de"), 1, 0, 3));
        liste.push_back(fach(s("fachhandel-fuer-gastronomie-und-grossverbraucher-sued.de"), 2, 0, 2));
        for (int i = 0; i < 8; ++i) liste.push_back(fach(s("laden%1.test").arg(i), 4, 0, 0));
        d.setzen(liste);
        QVERIFY2(d.minimumHeight() >= 10 + 10 * 20 && Balkendiagramm::zeilenhoehe(d.minimumHeight(), 10) >= 20,
                 qPrintable(s("least height %1").arg(d.minimumHeight())));
        QVERIFY(d.sizeHint().height() >= d.minimumHeight());
        const QFontMetrics masse(d.font());
        const QString nord = d.name_gezeigt(0, masse);
        const QString sued = d.name_gezeigt(1, masse);
        QVERIFY2(nord.contains(QChar(0x2026)), qPrintable(nord));
        QVERIFY2(nord != sued, qPrintable(nord));
        // With one retailer fewer the chart is lower again, and a single long name keeps its own start.
        d.setzen({liste[0]});
        QVERIFY(d.minimumHeight() < 10 + 10 * 20);
        QVERIFY2(d.name_gezeigt(0, masse).startsWith(s("fachhandel-f")), qPrintable(d.name_gezeigt(0, masse)));
    }

    void balken_leer() {
        Balkendiagramm d(theme::HELL);
        d.setzen({fach(s("a.test"), 1, 0, 0)});
        d.setzen({});
        const QImage bild = malen(d, 400, 180);
        QVERIFY(!bemalt(bild, QRect(135, 15, 220, 20)));
        bool zart = false;
        for (int x = 100; x < 300 && !zart; ++x)
            for (int y = 80; y < 100 && !zart; ++y) zart = hat_farbe(bild, x, y, rolle("schrift_zart"));
        QVERIFY(zart);
    }

    // In a large font names and percent labels are shortened to their boxes instead of
    // running past the widget's left edge, where the first column of pixels would show them cut.
    void grosse_schrift() {
        QFont gross;
        gross.setPointSize(16);
        Balkendiagramm balken(theme::HELL);
        balken.setFont(gross);
        balken.setzen({fach(s("grosshandel-sued.de"), 3, 0, 1)});
        Trenddiagramm trend(theme::HELL);
        trend.setFont(gross);
        trend.setzen({tag(s("2026-06-01"), 100), tag(s("2026-06-02"), 0)});
        for (QWidget* w : {static_cast<QWidget*>(&balken), static_cast<QWidget*>(&trend)}) {
            const QImage bild = malen(*w, 400, 180);
            QVERIFY(!bemalt(bild, QRect(0, 0, 1, 180)));
            QVERIFY(bemalt(bild, QRect(0, 0, 33, 180)));
        }
    }

    void balken_texte_data() {
        QTest::addColumn<double>("quote");
        QTest::addColumn<QString>("text");
        QTest::newRow("92.5") << 92.5 << s("92%");
        QTest::newRow("93.5") << 93.5 << s("94%");
        QTest::newRow("99.5") << 99.5 << s("100%");
        QTest::newRow("100") << 100.0 << s("100%");
        QTest::newRow("0.5") << 0.5 << s("0%");
        QTest::newRow("87.5") << 87.5 << s("88%");
    }
    void balken_texte() {
        QFETCH(double, quote);
        QFETCH(QString, text);
        QCOMPARE(Balkendiagramm::quotentext(quote), text);
    }

    void balken_namen() {
        QCOMPARE(Balkendiagramm::balkenlaenge(150), 30);
        QCOMPARE(Balkendiagramm::zeilenhoehe(180, 1), 30);
        QCOMPARE(Balkendiagramm::zeilenhoehe(180, 10), 20);
        QCOMPARE(Balkendiagramm::zeilenhoehe(200, 7), 25);
    }

    // ---- trend chart

    void trend_beispiel() {
        Trenddiagramm d(theme::HELL);
        d.setzen({tag(s("2026-06-01"), 100), tag(s("2026-06-02"), 50), tag(s("2026-06-03"), 0)});
        const QImage bild = malen(d, 400, 180);
        QCOMPARE(d._punkte.size(), std::size_t(3));
        const QList<QPointF> soll = {{42, 18}, {212, 83}, {382, 148}};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(QPointF(d._punkte[i].x, d._punkte[i].y), soll[i]);
            QVERIFY(hat_farbe(bild, int(soll[i].x()), int(soll[i].y()), rolle("akzent")));
        }
        // Grid lines at y 152, 83 and 14 from x 38 to 386, away from the line.
        QVERIFY(hat_farbe(bild, 300, 152, rolle("rand")));
        QVERIFY(hat_farbe(bild, 60, 83, rolle("rand")));
        QVERIFY(hat_farbe(bild, 300, 14, rolle("rand")));
        QVERIFY(leer(bild, 388, 152));
        // Percent labels end 5 pixels left of the plot; day labels below it, left and right.
        QVERIFY(bemalt(bild, QRect(0, 143, 33, 18)));
        QVERIFY(!bemalt(bild, QRect(34, 140, 3, 20)));
        QVERIFY(bemalt(bild, QRect(38, 157, 80, 18)));
        QVERIFY(bemalt(bild, QRect(300, 157, 86, 18)));
        QVERIFY(!bemalt(bild, QRect(140, 157, 140, 18)));
    }

    void trend_ein_punkt_und_leer() {
        Trenddiagramm d(theme::HELL);
        d.setzen({tag(s("2026-06-01"), 70)});
        malen(d, 400, 180);
        QCOMPARE(d._punkte.size(), std::size_t(1));
        QCOMPARE(d._punkte[0].x, 42.0);
        d.setzen({});
        QVERIFY(d._punkte.empty());
        const QImage bild = malen(d, 400, 180);
        QVERIFY(d._punkte.empty());
        QVERIFY(!bemalt(bild, QRect(38, 10, 350, 60)));
        QVERIFY(bemalt(bild, QRect(100, 80, 200, 20)));
    }

    void trend_tooltip() {
        Trenddiagramm d(theme::HELL);
        d.setzen({tag(s("<i>2026-06-01</i>"), 100), tag(s("2026-06-02"), 50), tag(s("2026-06-03"), 0)});
        d.resize(400, 180);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.repaint();
        QCOMPARE(d._punkte.size(), std::size_t(3));

        // Just beyond 10 pixels: nothing.
        bewegen(d, QPointF(42 + 6, 18 + 8.01));
        QVERIFY(!d._hover_kennung);
        QCOMPARE(d.cursor().shape(), Qt::ArrowCursor);
        // Exactly 10 pixels: the first day, escaped, with its quote.
        bewegen(d, QPointF(42 + 6, 18 + 8));
        QVERIFY(d._hover_kennung);
        QCOMPARE(std::get<0>(*d._hover_kennung), 0);
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), s("<b>&lt;i&gt;2026-06-01&lt;/i&gt;</b><br>Erfolgsquote: 100,0 %"));
        QCOMPARE(d.cursor().shape(), Qt::PointingHandCursor);
        // Straight into the next point's range.
        bewegen(d, QPointF(214, 85));
        QCOMPARE(std::get<0>(*d._hover_kennung), 1);
        QCOMPARE(QToolTip::text(), s("<b>02.06.2026</b><br>Erfolgsquote: 50,0 %"));
        // Away from all points.
        bewegen(d, QPointF(300, 20));
        QVERIFY(!d._hover_kennung);
        QCOMPARE(d.cursor().shape(), Qt::ArrowCursor);
        QTRY_VERIFY(!QToolTip::isVisible());

        bewegen(d, QPointF(382, 148));
        QCOMPARE(QToolTip::text(), s("<b>03.06.2026</b><br>Erfolgsquote: 0,0 %"));
        d.setzen(d.daten);
        QVERIFY(!d._hover_kennung);
        QVERIFY(d._punkte.empty());
        QTRY_VERIFY(!QToolTip::isVisible());

        d.repaint();
        bewegen(d, QPointF(382, 148));
        QVERIFY(d._hover_kennung);
        QEvent verlassen(QEvent::Leave);
        QApplication::sendEvent(&d, &verlassen);
        QVERIFY(!d._hover_kennung);
        QCOMPARE(d.cursor().shape(), Qt::ArrowCursor);
    }

    void trend_gleicher_abstand() {
        // 50 pixels wide: the points lie 1 pixel apart; halfway between two, the earlier wins.
        Trenddiagramm d(theme::HELL);
        d.setzen({tag(s("2026-06-01"), 50), tag(s("2026-06-02"), 50), tag(s("2026-06-03"), 50)});
        d.resize(50, 180);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.repaint();
        QCOMPARE(d._punkte[1].x - d._punkte[0].x, 1.0);
        bewegen(d, QPointF((d._punkte[0].x + d._punkte[1].x) / 2, d._punkte[0].y));
        QVERIFY(d._hover_kennung);
        QCOMPARE(std::get<1>(*d._hover_kennung), s("2026-06-01"));
    }

    // ---- the dialog

    void oeffnen() {
        testfixture::fuellen(*db);
        ZuverlaessigkeitsDialog d(*db, false);
        QCOMPARE(d.windowTitle(), s("Zuverlässigkeits-Cockpit"));
        QCOMPARE(d.size(), QSize(1180, 700));
        QVERIFY(d.windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(d.windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(d.isSizeGripEnabled());
        QVERIFY(!d.isModal());
        QCOMPARE(d.farben, theme::HELL);
        // Filling ran no refresh of its own: one evaluation for the opening.
        QCOMPARE(d.auswertungen(), 1);

        QCOMPARE(eintraege(d.zeitraum), (QStringList{s("7 Tage=7"), s("30 Tage=30"), s("90 Tage=90"),
                                                     s("12 Monate=365"), s("Gesamter Verlauf=0")}));
        QCOMPARE(d.zeitraum->currentIndex(), 1);
        QCOMPARE(eintraege(d.bereich), (QStringList{s("Alle Bereiche="), s("Getränke=Getränke"), s("Obst=Obst")}));
        QCOMPARE(eintraege(d.shop), (QStringList{s("Alle Händler="), s("shop-a.test=shop-a.test"),
                                                 s("shop-b.test=shop-b.test"), s("shop-c.test=shop-c.test")}));
        QCOMPARE(eintraege(d.profil).first(), s("Alle Profile="));
        QCOMPARE(eintraege(d.profil).value(1), s("Standard=Standard"));

        // 30 days: shop-a 6 good and 1 conspicuous of 7, shop-b 2 good and 1 failed of 3;
        // the source without readings counts under "ohne".
        QCOMPARE(karten(d), (QStringList{s("80,0 %"), s("10"), s("1"), s("1"), s("1")}));
        QCOMPARE(d.shoptabelle->rowCount(), 2);
        QCOMPARE(zeile(d.shoptabelle, 0),
                 (QStringList{s("shop-b.test"), s("1"), s("3"), s("2"), s("0"), s("1"), s("66,7 %"),
                              zuverlaessigkeit::_zeit_text(testfixture::vor_tagen(1)), s("Preisstelle prüfen")}));
        QCOMPARE(zeile(d.shoptabelle, 1).mid(0, 7),
                 (QStringList{s("shop-a.test"), s("2"), s("7"), s("6"), s("1"), s("0"), s("85,7 %")}));
        QCOMPARE(d.shoptabelle->item(0, 6)->foreground().color(), rolle("fehler"));
        QCOMPARE(d.shoptabelle->item(1, 6)->foreground().color(), rolle("warnung"));
        QCOMPARE(d.shoptabelle->item(0, 2)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(d.balken->daten.size(), std::size_t(2));
        QVERIFY(!d.trend->daten.empty());

        // The first row is the selected one and the repair frame describes it.
        QCOMPARE(d.shoptabelle->currentRow(), 0);
        QCOMPARE(d.reparatur_hinweis->textFormat(), Qt::PlainText);
        QCOMPARE(d.reparatur_hinweis->text(),
                 s("shop-b.test · Empfehlung: Preisstelle prüfen · Häufigster Fehler: Preis nicht gefunden"));
        QPushButton* stelle = d.reparatur_knoepfe.value(s("preisstelle"));
        QVERIFY(stelle->isDefault());
        QCOMPARE(rollen_text(stelle), s("haupt"));
        QCOMPARE(rollen_text(d.reparatur_knoepfe.value(s("suche"))), QString());

        QCOMPARE(d.fehlerliste->rowCount(), 1);
        QCOMPARE(zeile(d.fehlerliste, 0), (QStringList{s("Preis nicht gefunden"), s("1")}));
        QCOMPARE(d.fehlerliste->item(0, 0)->toolTip(), theme::fremdtext_tooltip(s("Preis nicht gefunden")));
        QVERIFY(!d.reparatur);
        QCOMPARE(d.property("reparatur").toStringList(), QStringList{});
    }

    // The retailer table cuts two long names that share their start apart, as every list does:
    // the names are set with their neighbours.
    void tabelle_haelt_nachbarn_auseinander() {
        lesungen("https://www.gastronomie-grosshandel-einkaufsgemeinschaft-nord-mitte.de/p", 3, 0);
        lesungen("https://www.gastronomie-grosshandel-einkaufsgemeinschaft-sued-mitte.de/p", 2, 1);
        ZuverlaessigkeitsDialog d(*db, false);
        QCOMPARE(d.shoptabelle->rowCount(), 2);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // As narrow as a small window squeezes the column.
        d.shoptabelle->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
        d.shoptabelle->setColumnWidth(0, 170);
        const QString erster = testbib::gezeigter_haendler(d.shoptabelle, d.shoptabelle->model()->index(0, 0));
        const QString zweiter = testbib::gezeigter_haendler(d.shoptabelle, d.shoptabelle->model()->index(1, 0));
        QVERIFY2(erster.contains(QChar(0x2026)) && erster != zweiter, qPrintable(erster + s(" / ") + zweiter));
    }

    void filter_wechseln() {
        testfixture::fuellen(*db);
        ZuverlaessigkeitsDialog d(*db, false);
        d.shoptabelle->selectRow(1);
        QVERIFY(d.reparatur_hinweis->text().startsWith(s("shop-a.test")));

        // The whole history adds the reading of 40 days ago; the first row is selected again.
        d.zeitraum->setCurrentIndex(4);
        QCOMPARE(d.auswertungen(), 2);
        QCOMPARE(karten(d).mid(0, 2), (QStringList{s("81,8 %"), s("11")}));
        QCOMPARE(d.shoptabelle->currentRow(), 0);
        QVERIFY(d.reparatur_hinweis->text().startsWith(s("shop-b.test")));

        // Choosing the current entry again runs nothing.
        d.zeitraum->setCurrentIndex(4);
        QCOMPARE(d.auswertungen(), 2);

        // An area whose only source has no readings: the empty evaluation.
        d.bereich->setCurrentIndex(d.bereich->findData(s("Getränke")));
        QCOMPARE(karten(d), (QStringList{STRICH, s("0"), s("0"), s("0"), s("1")}));
        QCOMPARE(d.shoptabelle->rowCount(), 0);
        QCOMPARE(d.fehlerliste->rowCount(), 0);
        QVERIFY(d._shopdaten.empty());
        QVERIFY(d.balken->daten.empty());
        QVERIFY(d.trend->daten.empty());
        QCOMPARE(d.reparatur_hinweis->text(), s("Bitte einen Händler in der Tabelle auswählen."));
        for (QPushButton* k : std::as_const(d.reparatur_knoepfe)) {
            QVERIFY(!k->isEnabled());
            QVERIFY(!k->isDefault());
            QCOMPARE(rollen_text(k), QString());
        }
        // Without a retailer a repair button changes nothing.
        d._reparatur_starten(s("suche"));
        QVERIFY(!d.reparatur);

        // One retailer, one profile.
        d.bereich->setCurrentIndex(0);
        d.shop->setCurrentIndex(d.shop->findData(s("shop-b.test")));
        QCOMPARE(d.shoptabelle->rowCount(), 1);
        // shop-b's source reads with another profile.
        d.profil->setCurrentIndex(d.profil->findData(s("Standard")));
        QCOMPARE(d.shoptabelle->rowCount(), 0);
        d.shop->setCurrentIndex(0);
        QCOMPARE(d.shoptabelle->rowCount(), 1);
        QCOMPARE(zeile(d.shoptabelle, 0).first(), s("shop-a.test"));

        // The button refreshes on demand.
        d.findChild<QPushButton*>(s("aktualisieren"))->click();
        QCOMPARE(d.auswertungen(), 8);
    }

    // A refresh that keeps the row count but puts another retailer into the selected first
    // row: no selection signal comes, and the repair frame must still describe the new row.
    void aktualisieren_anderer_haendler_in_der_zeile() {
        lesungen("https://www.eins.test/p", 1, 1);
        lesungen("https://www.zwei.test/p", 3, 0);
        ZuverlaessigkeitsDialog d(*db, false);
        QCOMPARE(d.shoptabelle->rowCount(), 2);
        QCOMPARE(d.shoptabelle->currentRow(), 0);
        QCOMPARE(d.shoptabelle->item(0, 0)->text(), s("eins.test"));
        QVERIFY(d.reparatur_hinweis->text().startsWith(s("eins.test · ")));
        // zwei.test fails more often now: it moves to the top, eins.test below it.
        lesungen("https://www.zwei.test/q", 0, 8, "Zeitüberschreitung");
        d.findChild<QPushButton*>(s("aktualisieren"))->click();
        QCOMPARE(d.shoptabelle->rowCount(), 2);
        QCOMPARE(d.shoptabelle->currentRow(), 0);
        QCOMPARE(d.shoptabelle->item(0, 0)->text(), s("zwei.test"));
        QVERIFY2(d.reparatur_hinweis->text().startsWith(s("zwei.test · ")), qPrintable(d.reparatur_hinweis->text()));
        QVERIFY(d.reparatur_hinweis->text().endsWith(s("Häufigster Fehler: Zeitüberschreitung")));
    }

    // The reasons a price run stores show in the interface language, in the reasons' table and
    // in the repair frame; a page's own text stays as the page gave it.
    void gruende_in_sprache_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("gezeigt");
        QTest::newRow("deutsch") << s("de") << s("Zeitüberschreitung") << s("Zeitüberschreitung");
        QTest::newRow("englisch") << s("en") << s("Zeitüberschreitung") << s("Time-out");
        QTest::newRow("englisch 404") << s("en") << s("Produktseite nicht gefunden (HTTP 404)")
                                      << s("Product page not found (HTTP 404)");
        QTest::newRow("seitentext") << s("en") << s("Artikel derzeit nicht lieferbar") << s("Artikel derzeit nicht lieferbar");
    }
    void gruende_in_sprache() {
        QFETCH(QString, sprache);
        QFETCH(QString, status);
        QFETCH(QString, gezeigt);
        const testbib::Sprache gewaehlt(sprache);
        const QByteArray roh = status.toUtf8();
        lesungen("https://www.eins.test/p", 1, 3, roh.constData());
        ZuverlaessigkeitsDialog d(*db, false);
        QCOMPARE(d.fehlerliste->item(0, 0)->text(), gezeigt);
        QVERIFY2(d.reparatur_hinweis->text().endsWith(s(": ") + gezeigt), qPrintable(d.reparatur_hinweis->text()));
    }

    void quote_farben_data() {
        QTest::addColumn<int>("ok");
        QTest::addColumn<int>("schlecht");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("farbe");
        QTest::newRow("95.0") << 19 << 1 << s("95,0 %") << s("gut");
        QTest::newRow("94.9") << 168 << 9 << s("94,9 %") << s("warnung");
        QTest::newRow("80.0") << 4 << 1 << s("80,0 %") << s("warnung");
        QTest::newRow("79.9") << 139 << 35 << s("79,9 %") << s("fehler");
        QTest::newRow("100") << 3 << 0 << s("100,0 %") << s("gut");
        QTest::newRow("0") << 0 << 2 << s("0,0 %") << s("fehler");
    }
    void quote_farben() {
        QFETCH(int, ok);
        QFETCH(int, schlecht);
        QFETCH(QString, text);
        QFETCH(QString, farbe);
        lesungen("https://www.quote.test/p", ok, schlecht);
        ZuverlaessigkeitsDialog d(*db, false);
        QCOMPARE(d.kennzahlen.value(s("quote"))->text(), text);
        QCOMPARE(d.shoptabelle->item(0, 6)->text(), text);
        QCOMPARE(d.shoptabelle->item(0, 6)->foreground().color(), QColor(theme::farbtext(theme::HELL, farbe)));
    }

    void fehlergruende_hoechstens_zwoelf() {
        const qint64 id =
            testfixture::quelle(*db, "X-1", "X", "Obst", "https://www.viel.test/p", "Standard", 1, db::Wert(), 1.0);
        // Reasons "Grund 00" to "Grund 13", each once, and one with markup-like text twice.
        for (int i = 0; i < 14; ++i)
            testfixture::lesung(*db, id, testfixture::vor_tagen(1, i % 10), db::Wert(),
                                qPrintable(s("Grund %1").arg(i, 2, 10, QChar(u'0'))));
        testfixture::lesung(*db, id, testfixture::vor_tagen(2), db::Wert(), "<b>Login</b> nötig");
        testfixture::lesung(*db, id, testfixture::vor_tagen(3), db::Wert(), "<b>Login</b> nötig");
        db->con.commit();
        ZuverlaessigkeitsDialog d(*db, false);
        QCOMPARE(d.fehlerliste->rowCount(), 12);
        QCOMPARE(zeile(d.fehlerliste, 0), (QStringList{s("<b>Login</b> nötig"), s("2")}));
        QCOMPARE(d.fehlerliste->item(0, 0)->toolTip(), theme::fremdtext_tooltip(s("<b>Login</b> nötig")));
        QCOMPARE(zeile(d.fehlerliste, 11).first(), s("Grund 10"));
        // The main reason shows literally in the plain-text hint, its recommendation by the access word.
        QCOMPARE(d.reparatur_hinweis->text(),
                 s("viel.test · Empfehlung: Händler öffnen · Häufigster Fehler: <b>Login</b> nötig"));
        QVERIFY(d.reparatur_knoepfe.value(s("anmeldung"))->isDefault());
    }

    void reparatur_starten() {
        testfixture::fuellen(*db);
        ZuverlaessigkeitsDialog d(*db, false);
        d.show();
        // The current row decides: with its selection removed the buttons stay usable.
        d.shoptabelle->selectionModel()->clearSelection();
        QCOMPARE(d.shoptabelle->currentRow(), 0);
        QVERIFY(d.reparatur_knoepfe.value(s("suche"))->isEnabled());
        QSignalSpy beendet(&d, &QDialog::finished);
        d.reparatur_knoepfe.value(s("suche"))->click();
        QCOMPARE(beendet.size(), 1);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.property("reparatur").toStringList(), (QStringList{s("suche"), s("shop-b.test")}));
    }

    // Sources without an address of a retailer are counted under one key: no retailer to
    // repair, so the frame names those sources and offers no retailer step. The table, the
    // bars and the frame name the key in the interface language.
    void unbekannt_nennt_die_quellen_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("hinweis");
        QTest::newRow("deutsch") << s("de") << s("unbekannt")
                                 << s("unbekannt · Quellen ohne Händleradresse: U-1 Honig, U-2 Senf · Bitte bei diesen "
                                      "Quellen die Adresse der Produktseite eintragen.");
        QTest::newRow("englisch") << s("en") << s("unknown")
                                  << s("unknown · Sources without a retailer address: U-1 Honig, U-2 Senf · Please enter "
                                       "the product page address of these sources.");
    }
    void unbekannt_nennt_die_quellen() {
        QFETCH(QString, sprache);
        QFETCH(QString, name);
        QFETCH(QString, hinweis);
        const testbib::Sprache gewaehlt(sprache);
        lesungen("https://www.gut.test/p", 3, 0);
        for (const auto& [nummer, name] : {std::pair{"U-1", "Honig"}, std::pair{"U-2", "Senf"}}) {
            const qint64 id = testfixture::quelle(*db, nummer, name, "Obst", "", "Standard", 1, db::Wert(), 1.0);
            testfixture::lesung(*db, id, testfixture::vor_tagen(1), db::Wert(), "Login nötig");
        }
        // An inactive one is not counted, so not named either.
        testfixture::quelle(*db, "U-3", "Alt", "Obst", "", "Standard", 0, db::Wert(), 1.0);
        db->con.commit();
        ZuverlaessigkeitsDialog d(*db, false);
        d.show();
        int zeile_unbekannt = -1;
        for (int r = 0; r < d.shoptabelle->rowCount(); ++r)
            if (d.shoptabelle->item(r, 0)->text() == name) zeile_unbekannt = r;
        QVERIFY(zeile_unbekannt >= 0);
        QCOMPARE(d.balken->daten.at(std::size_t(zeile_unbekannt)).shop, db::OHNE_HAENDLER);
        QCOMPARE(d.balken->name_gezeigt(std::size_t(zeile_unbekannt), QFontMetrics(d.balken->font())), name);
        d.shoptabelle->selectRow(zeile_unbekannt);
        QCOMPARE(d.reparatur_hinweis->text(), hinweis);
        for (QPushButton* k : std::as_const(d.reparatur_knoepfe)) {
            QVERIFY(!k->isEnabled());
            QVERIFY(!k->isDefault());
        }
        // A real retailer's row gives the buttons back.
        d.shoptabelle->selectRow(zeile_unbekannt == 0 ? 1 : 0);
        QVERIFY(d.reparatur_knoepfe.value(s("suche"))->isEnabled());
        d.shoptabelle->selectRow(zeile_unbekannt);
        d._reparatur_starten(s("anmeldung"));
        QVERIFY(!d.reparatur);
        QVERIFY(d.isVisible());
    }

    void schliessen_ohne_reparatur() {
        testfixture::fuellen(*db);
        ZuverlaessigkeitsDialog d(*db, false);
        d.show();
        QTest::keyClick(&d, Qt::Key_Escape);
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(!d.reparatur);
    }

    void keine_reparatur_noetig() {
        lesungen("https://www.gut.test/p", 3, 0);
        ZuverlaessigkeitsDialog d(*db, false);
        QCOMPARE(
            d.reparatur_hinweis->text(),
            s("gut.test · Empfehlung: Keine Reparatur nötig · Häufigster Fehler: kein Fehler im gewählten Zeitraum"));
        for (QPushButton* k : std::as_const(d.reparatur_knoepfe)) {
            QVERIFY(k->isEnabled());
            QVERIFY(!k->isDefault());
        }
    }

    void aktualisieren_fehlschlag() {
        testfixture::fuellen(*db);
        ZuverlaessigkeitsDialog d(*db, false);
        const QStringList vorher = karten(d);
        QStringList gemeldet;
        basis::fehlermelder_setzen([&](const QString&, const QString& meldung) { gemeldet << meldung; });
        db->con.ausfuehren(u"ALTER TABLE verlauf RENAME TO verlauf_weg");
        // The filter's change reaches the guard; every display stays.
        d.zeitraum->setCurrentIndex(0);
        QCOMPARE(gemeldet.size(), 1);
        QCOMPARE(karten(d), vorher);
        QCOMPARE(d.shoptabelle->rowCount(), 2);
        QCOMPARE(d._shopdaten.size(), std::size_t(2));
        d.findChild<QPushButton*>(s("aktualisieren"))->click();
        QCOMPARE(gemeldet.size(), 2);
        // Opening reads in the constructor: the failure leaves it, no cockpit.
        QVERIFY_THROWS_EXCEPTION(std::exception, ZuverlaessigkeitsDialog(*db, false));
    }

    void palette() {
        ZuverlaessigkeitsDialog hell(*db, false);
        QCOMPARE(hell.farben, theme::HELL);
        ZuverlaessigkeitsDialog dunkel(*db, true);
        QCOMPARE(dunkel.farben, theme::DUNKEL);
        QCOMPARE(dunkel.balken->farben, theme::DUNKEL);
        QCOMPARE(dunkel.trend->farben, theme::DUNKEL);
        // Without a flag the theme applied last decides (none applied: light).
        ZuverlaessigkeitsDialog vorgabe(*db);
        QCOMPARE(vorgabe.farben, theme::aktuelle_palette());
        // A theme switch reaches the dialog and both charts.
        theme::farben_weitergeben(&hell, true);
        QCOMPARE(hell.farben, theme::DUNKEL);
        QCOMPARE(hell.balken->farben, theme::DUNKEL);
        QCOMPARE(hell.trend->farben, theme::DUNKEL);
    }

    // ---- arrangement

    void anordnung_data() {
        QTest::addColumn<QList<int>>("breiten");
        QTest::addColumn<QString>("modus");
        QTest::addColumn<int>("spalten");  // of the card rows: the repair frame's span
        QTest::newRow("1250") << QList<int>{1250} << s("weit") << 5;
        QTest::newRow("1249") << QList<int>{1249} << s("mittel") << 6;
        QTest::newRow("720") << QList<int>{720} << s("mittel") << 6;
        QTest::newRow("719") << QList<int>{1000, 719} << s("schmal") << 2;
        QTest::newRow("430") << QList<int>{1000, 430} << s("schmal") << 2;
        QTest::newRow("429") << QList<int>{1000, 429} << s("schmal") << 1;
        QTest::newRow("0") << QList<int>{1000, 0} << s("schmal") << 1;
        // The narrow column count is decided on entering the mode and then kept.
        QTest::newRow("600-300-719") << QList<int>{1000, 600, 300, 719} << s("schmal") << 2;
        QTest::newRow("400-719") << QList<int>{1000, 400, 719} << s("schmal") << 1;
        QTest::newRow("600-720-400") << QList<int>{1000, 600, 720, 400} << s("schmal") << 1;
    }
    void anordnung() {
        QFETCH(QList<int>, breiten);
        QFETCH(QString, modus);
        QFETCH(int, spalten);
        ZuverlaessigkeitsDialog d(*db, false);
        for (int b : breiten) d._anordnung_fuer(b);
        QCOMPARE(d._layoutmodus, modus);
        QGridLayout* g = d.raster;
        QCOMPARE(g->count(), 10);
        const auto karte = [&](int k) { return platz(g, d.kartenrahmen[k]); };
        if (modus == s("weit")) {
            for (int k = 0; k < 5; ++k) QCOMPARE(karte(k), std::make_tuple(0, k, 1, 1));
            QCOMPARE(platz(g, d.balkengruppe), std::make_tuple(1, 0, 1, 3));
            QCOMPARE(platz(g, d.trendgruppe), std::make_tuple(1, 3, 1, 2));
            QCOMPARE(platz(g, d.shopgruppe), std::make_tuple(2, 0, 1, 3));
            QCOMPARE(platz(g, d.fehlergruppe), std::make_tuple(2, 3, 1, 2));
            QCOMPARE(platz(g, d.reparaturrahmen), std::make_tuple(3, 0, 1, 5));
            QCOMPARE(g->columnStretch(5), 0);
        } else if (modus == s("mittel")) {
            QCOMPARE(karte(2), std::make_tuple(0, 4, 1, 2));
            QCOMPARE(karte(4), std::make_tuple(1, 2, 1, 2));
            QCOMPARE(platz(g, d.balkengruppe), std::make_tuple(2, 0, 1, 3));
            QCOMPARE(platz(g, d.trendgruppe), std::make_tuple(2, 3, 1, 3));
            QCOMPARE(platz(g, d.shopgruppe), std::make_tuple(3, 0, 1, 6));
            QCOMPARE(platz(g, d.fehlergruppe), std::make_tuple(4, 0, 1, 6));
            QCOMPARE(platz(g, d.reparaturrahmen), std::make_tuple(5, 0, 1, 6));
            QCOMPARE(g->columnStretch(5), 1);
        } else {
            const int kartenzeilen = (5 + spalten - 1) / spalten;
            QCOMPARE(karte(4), std::make_tuple(4 / spalten, 4 % spalten, 1, 1));
            QCOMPARE(platz(g, d.balkengruppe), std::make_tuple(kartenzeilen, 0, 1, spalten));
            QCOMPARE(platz(g, d.reparaturrahmen), std::make_tuple(kartenzeilen + 4, 0, 1, spalten));
            QCOMPARE(g->columnStretch(1), spalten == 2 ? 1 : 0);
            QCOMPARE(g->columnStretch(2), 0);
        }
        QCOMPARE(std::get<3>(platz(g, d.reparaturrahmen)), spalten);
        // The widgets stay in the content widget, never hidden by the rebuild.
        QCOMPARE(d.reparaturrahmen->parentWidget(), d.raster->parentWidget());
        QVERIFY(!d.reparaturrahmen->isHidden());
    }

    void anordnung_bleibt_im_modus() {
        ZuverlaessigkeitsDialog d(*db, false);
        d._anordnung_fuer(1000);
        // Moving a card by hand: a width within the mode must leave it where it is.
        d.raster->removeWidget(d.kartenrahmen[0]);
        d.raster->addWidget(d.kartenrahmen[0], 9, 0);
        d._anordnung_fuer(800);
        QCOMPARE(platz(d.raster, d.kartenrahmen[0]), std::make_tuple(9, 0, 1, 1));
    }

    void fenster_anordnung_und_vollbild() {
        ZuverlaessigkeitsDialog d(*db, false);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // 1180 wide: the viewport is narrower than 1250.
        QCOMPARE(d._layoutmodus, s("mittel"));
        d.resize(600, 500);
        QTRY_COMPARE(d._layoutmodus, s("schmal"));

        // The count column keeps to its contents; the reason takes the rest.
        QVERIFY(d.fehlerliste->columnWidth(1) * 3 < d.fehlerliste->columnWidth(0));

        QPushButton* knopf = d.btn_vollbild;
        QCOMPARE(knopf->text(), s("Maximieren"));
        knopf->click();
        QVERIFY(d.isMaximized());
        QCOMPARE(knopf->text(), s("Verkleinern"));
        knopf->click();
        QVERIFY(!d.isMaximized());
        QCOMPARE(knopf->text(), s("Maximieren"));
        // The title bar's maximise and restore: the caption follows the state.
        d.showMaximized();
        QCOMPARE(knopf->text(), s("Verkleinern"));
        d.showNormal();
        QCOMPARE(knopf->text(), s("Maximieren"));
    }

    // ---- from the main window

    void aus_dem_hauptfenster() {
        testbib::Antworten antworten;
        Suchaufzeichnung suche;
        Hauptfenster f(false);
        testfixture::fuellen(*f.db);
        auto* knopf = f.findChild<QPushButton*>(s("btn_zuverlaessigkeit"));
        QVERIFY(knopf);
        knopf->click();
        auto cockpits = f.findChildren<ZuverlaessigkeitsDialog*>();
        QCOMPARE(cockpits.size(), 1);
        QPointer<ZuverlaessigkeitsDialog> cockpit = cockpits.first();
        QVERIFY(cockpit->isVisible());
        QVERIFY(!cockpit->isModal());
        cockpit->zeitraum->setCurrentIndex(4);
        // A second use brings the open one forward, with its filters.
        knopf->click();
        QCOMPARE(f.findChildren<ZuverlaessigkeitsDialog*>().size(), 1);
        QCOMPARE(cockpit->zeitraum->currentIndex(), 4);
        // The main window's theme switch recolours the open cockpit's charts.
        QCOMPARE(cockpit->balken->farben, theme::HELL);
        f.findChild<QPushButton*>(s("btn_thema"))->click();
        QCOMPARE(cockpit->farben, theme::DUNKEL);
        QCOMPARE(cockpit->balken->farben, theme::DUNKEL);
        QCOMPARE(cockpit->trend->farben, theme::DUNKEL);

        cockpit->reparatur_knoepfe.value(s("suche"))->click();
        QCOMPARE(suche.gesucht, QStringList{s("shop-b.test")});
        QCOMPARE(f.db->einstellung(s("reiter"), QString()), s("shops"));
        QTRY_VERIFY(!cockpit);
        QCOMPARE(antworten.nicht_gebaut(), QStringList{});
    }
};

QTEST_MAIN(TestZuverlaessigkeitDialog)
#include "test_zuverlaessigkeit_dialog.moc"

// Icon factory, product logo and the main command icons, checked on rendered pixels.
#include "symbole/symbole.h"

#include <QImage>
#include <QtTest>

#include <cmath>
#include <numbers>

namespace {

// The icon's picture at its painted size, unpremultiplied so colour channels can be compared.
QImage bild_von(const QIcon& icon, int g) {
    // Pixmaps usually hold premultiplied colour, where a half-transparent pixel stores darkened
    // channels. ARGB32 divides the alpha back out, exactly for opaque pixels and with small
    // rounding errors for translucent ones.
    return icon.pixmap(QSize(g, g)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Converts to the same format as the icon overload, so a bare pixmap and an icon's picture can be
// compared with QCOMPARE, as the logo tests do.
QImage bild_von(const QPixmap& bild) {
    return bild.toImage().convertToFormat(QImage::Format_ARGB32);
}

// Coordinates are truncated to the pixel that contains them, so 79.5 reads pixel 79. A product
// such as 0.29 * 100 can land just below 29 and read pixel 28, so test points need about a pixel
// of room. The point must lie inside the image.
int alpha(const QImage& bild, double x, double y) {
    return qAlpha(bild.pixel(int(x), int(y)));
}

bool ganz_leer(const QImage& bild) {
    // The comparison is with exactly 0, so even the faintest antialiased edge makes the picture
    // count as painted.
    for (int y = 0; y < bild.height(); ++y)
        for (int x = 0; x < bild.width(); ++x)
            if (qAlpha(bild.pixel(x, y)) != 0)
                return false;
    return true;
}

// Painted area in pixels: a fully covered pixel adds 1, one covered by half about 0.5. This equals
// the geometric area only for an opaque colour and shapes painted without overlap.
double alphasumme(const QImage& bild) {
    double summe = 0;
    for (int y = 0; y < bild.height(); ++y)
        for (int x = 0; x < bild.width(); ++x)
            summe += qAlpha(bild.pixel(x, y)) / 255.0;
    return summe;
}

// Coverage of one column between two rows, in pixels: the visible thickness of a
// horizontal stroke crossing that column.
double spaltendicke(const QImage& bild, int x, int von, int bis) {
    double summe = 0;
    // Both end rows are included. A stroke 1.6 px wide that fills one row and 0.3 of each
    // neighbour adds up to 1.6 wherever it sits between the pixel rows.
    for (int y = von; y <= bis; ++y)
        summe += qAlpha(bild.pixel(x, y)) / 255.0;
    return summe;
}

// Drives the rows of the colour test. The names must match the drawing table letter for letter,
// since an unknown name yields a blank icon and not an error.
const QStringList HAUPTBEFEHLE{"artikel", "abfragen", "shops", "export", "suchen",
                               "filter", "hilfe", "mitteilungen", "einstellungen"};

}  // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data is not a test of
// its own: it supplies the rows for the slot of the same name, which then runs once per row and
// picks the values up with QFETCH.
class TestSymbole : public QObject {
    Q_OBJECT

private slots:
    void stiftbreite_data();
    void stiftbreite();
    void stift_setzt_pinsel_ab();
    void leinwand_ist_leer_und_geglaettet();
    void tabelle_vollstaendig();
    void unbekannter_name_data();
    void unbekannter_name();
    void groesse_und_standardwerte();
    void farbe_und_unberuehrte_pixel_data();
    void farbe_und_unberuehrte_pixel();
    void strichdicke_data();
    void strichdicke();
    void geometrie_data();
    void geometrie();
    void rad_skaliert_genau();
    void zwei_farben_unabhaengig();
    void logo_standard();
    void logo_ringstift_data();
    void logo_ringstift();
    void logo_auge_und_symbol();
};

void TestSymbole::stiftbreite_data() {
    QTest::addColumn<int>("groesse");
    QTest::addColumn<double>("staerke");
    QTest::addColumn<double>("breite");
    QTest::newRow("13 px auf Untergrenze") << 13 << 1.6 << 1.2;
    QTest::newRow("14 px") << 14 << 1.6 << 14 * 1.6 / 18.0;
    QTest::newRow("15 px") << 15 << 1.6 << 15 * 1.6 / 18.0;
    QTest::newRow("16 px Band") << 16 << 1.6 << 1.4222222222222223;
    QTest::newRow("17 px Kopf") << 17 << 1.6 << 1.5111111111111111;
    QTest::newRow("18 px Standard") << 18 << 1.6 << 1.6;
    QTest::newRow("32 px") << 32 << 1.6 << 2.8444444444444446;
    QTest::newRow("1 px") << 1 << 1.6 << 1.2;
    QTest::newRow("eigene Staerke") << 18 << 2.4 << 2.4;
    QTest::newRow("duenne Staerke klein") << 16 << 1.0 << 1.2;
}

void TestSymbole::stiftbreite() {
    QFETCH(int, groesse);
    QFETCH(double, staerke);
    QFETCH(double, breite);
    // QCOMPARE on doubles allows a tiny relative difference, so the order of multiplying and
    // dividing does not matter.
    QCOMPARE(symbole::stiftbreite(groesse, staerke), breite);

    auto leinwand = symbole::_leinwand(groesse);
    const QPen stift = symbole::_stift(leinwand.maler, QStringLiteral("#12ab34"), groesse, staerke);
    QCOMPARE(stift.widthF(), breite);
    QCOMPARE(stift.color(), QColor(0x12, 0xab, 0x34));
    QCOMPARE(stift.style(), Qt::SolidLine);
    QCOMPARE(stift.capStyle(), Qt::RoundCap);
    QCOMPARE(stift.joinStyle(), Qt::RoundJoin);
    // The pen is both returned and set on the painter. A drawer can therefore paint at once
    // without setting it again.
    QCOMPARE(leinwand.maler.pen(), stift);
    leinwand.fertig();
}

void TestSymbole::stift_setzt_pinsel_ab() {
    auto leinwand = symbole::_leinwand(18);
    // A new painter has no brush anyway, so without this red one the check below would pass even
    // if _stift left the brush alone. A brush left over from a filled shape would otherwise fill
    // the next outline.
    leinwand.maler.setBrush(Qt::red);
    // With the strength left out the default applies, and the width of 1.6 at 18 px shows that it
    // is 1.6.
    const QPen stift = symbole::_stift(leinwand.maler, QStringLiteral("#0f1319"), 18);
    QCOMPARE(stift.widthF(), 1.6);
    QCOMPARE(leinwand.maler.brush().style(), Qt::NoBrush);
}

void TestSymbole::leinwand_ist_leer_und_geglaettet() {
    auto leinwand = symbole::_leinwand(21);
    QVERIFY(leinwand.maler.isActive());
    QVERIFY(leinwand.maler.testRenderHint(QPainter::Antialiasing));
    QVERIFY(!leinwand.maler.testRenderHint(QPainter::SmoothPixmapTransform));
    QVERIFY(leinwand.maler.transform().isIdentity());
    // fertig() ends the painter and hands over the picture, so nothing can be painted on this
    // canvas afterwards.
    const QPixmap bild = leinwand.fertig();
    QVERIFY(!leinwand.maler.isActive());
    QCOMPARE(bild.size(), QSize(21, 21));
    QVERIFY(bild.hasAlphaChannel());
    // At a ratio of 1 the requested size equals the real pixel count, which the pixel coordinates
    // in the tests here depend on.
    QCOMPARE(bild.devicePixelRatio(), 1.0);
    QVERIFY(ganz_leer(bild_von(bild)));
}

void TestSymbole::tabelle_vollstaendig() {
    const QStringList erwartet{
        "artikel", "abfragen", "shops", "export", "suchen", "filter", "hilfe", "mitteilungen",
        "einstellungen", "rueckgaengig", "pruefung", "plus", "bearbeiten", "loeschen", "quelle",
        "markt", "vorlage", "importieren", "bericht", "stopp", "beenden", "haken", "vergleich", "zurueck",
        "daten", "vollbild", "pfeil_links", "pfeil_rechts"};
    QStringList namen;
    // Collects the names in table order while checking that the lookup by name finds the same
    // drawer as the row itself.
    for (const auto& [name, zeichner] : symbole::ZEICHNER()) {
        namen << name;
        QVERIFY(zeichner != nullptr);
        QVERIFY(symbole::zeichner_fuer(name) == zeichner);
    }
    // Compares order and length as well as content, so an added, doubled or moved row fails here
    // until the expected list is changed with it.
    QCOMPARE(namen, erwartet);
    // Every row paints something.
    for (const QString& name : erwartet)
        QVERIFY2(!ganz_leer(bild_von(symbole::symbol(name), 18)), qPrintable(name));
}

// Most rows are near misses of real names. They pin the lookup to an exact match: no trimming, no
// ignoring of case, no tolerance for a missing or leading underscore.
void TestSymbole::unbekannter_name_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("groesse");
    QTest::newRow("unbekannt") << "gibtsnicht" << 18;
    QTest::newRow("leer") << "" << 16;
    QTest::newRow("Grossschreibung") << "Artikel" << 17;
    QTest::newRow("ganz gross") << "EINSTELLUNGEN" << 40;
    QTest::newRow("Leerzeichen") << " suchen" << 13;
    QTest::newRow("Leerzeichen hinten") << "filter " << 7;
    QTest::newRow("ohne Unterstrich") << "pfeillinks" << 15;
    QTest::newRow("Zeichnername") << "_artikel" << 18;
}

void TestSymbole::unbekannter_name() {
    QFETCH(QString, name);
    QFETCH(int, groesse);
    QVERIFY(symbole::zeichner_fuer(name) == nullptr);
    const QIcon icon = symbole::symbol(name, QStringLiteral("#0f1319"), groesse);
    // An unknown name gives a valid icon with a fully transparent picture of the requested size,
    // not a null icon, so the caller's layout keeps its space.
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(groesse, groesse)});
    const QImage bild = bild_von(icon, groesse);
    QCOMPARE(bild.size(), QSize(groesse, groesse));
    QVERIFY(ganz_leer(bild));
}

void TestSymbole::groesse_und_standardwerte() {
    // A name alone: 18 px in "#0f1319".
    const QIcon icon = symbole::symbol(QStringLiteral("shops"));
    QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(18, 18)});
    const QImage bild = bild_von(icon, 18);
    QCOMPARE(bild, bild_von(symbole::symbol("shops", "#0f1319", 18), 18));
    // The floor line's middle is fully covered and in the default colour.
    QCOMPARE(bild.pixel(9, 14), qRgba(0x0f, 0x13, 0x19, 255));

    // An icon carries one picture, in exactly the size asked for, also at odd sizes and below the
    // pen floor.
    for (int g : {13, 14, 15, 16, 17, 26, 64}) {
        const QIcon i = symbole::symbol(QStringLiteral("suchen"), QStringLiteral("#8a94a6"), g);
        QCOMPARE(i.availableSizes(), QList<QSize>{QSize(g, g)});
    }
}

void TestSymbole::farbe_und_unberuehrte_pixel_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("groesse");
    for (const QString& name : HAUPTBEFEHLE)
        for (int g : {16, 17, 48})
            QTest::addRow("%s %d", qPrintable(name), g) << name << g;
}

void TestSymbole::farbe_und_unberuehrte_pixel() {
    QFETCH(QString, name);
    QFETCH(int, groesse);
    const QImage bild = bild_von(symbole::symbol(name, QStringLiteral("#c81e5a"), groesse), groesse);
    int deckend = 0;
    for (int y = 0; y < groesse; ++y)
        for (int x = 0; x < groesse; ++x) {
            const QRgb p = bild.pixel(x, y);
            // Fully opaque pixels give the painted colour back exactly. Translucent edge pixels
            // are skipped because undoing the premultiplication may shift their channels.
            if (qAlpha(p) == 255) {
                ++deckend;
                // No drawer changes the colour or its alpha.
                QCOMPARE(qRgb(qRed(p), qGreen(p), qBlue(p)), qRgb(0xc8, 0x1e, 0x5a));
            }
        }
    // A stroke narrower than 2 px can straddle pixel rows without filling one: at 16 px the pen is
    // only 1.42 wide. An opaque pixel is therefore not demanded at that size.
    if (groesse >= 17)
        QVERIFY(deckend > 0);
    // The pictures stay inside 0.14 .. 0.86 of the canvas: corners are never touched.
    const int r = groesse - 1;
    for (const QPoint ecke : {QPoint(0, 0), QPoint(r, 0), QPoint(0, r), QPoint(r, r)})
        QCOMPARE(qAlpha(bild.pixel(ecke)), 0);
    for (int i = 0; i < groesse; ++i) {
        QCOMPARE(qAlpha(bild.pixel(i, 0)), 0);
        QCOMPARE(qAlpha(bild.pixel(0, i)), 0);
    }
}

void TestSymbole::strichdicke_data() {
    // The shops floor (y = 0.82) crosses the middle column alone in its neighbourhood, so the
    // column's coverage there is the pen width.
    QTest::addColumn<int>("groesse");
    QTest::addColumn<double>("breite");
    QTest::newRow("13 px Untergrenze") << 13 << 1.2;
    QTest::newRow("10 px Untergrenze") << 10 << 1.2;
    QTest::newRow("16 px") << 16 << 1.4222;
    QTest::newRow("18 px") << 18 << 1.6;
    QTest::newRow("36 px") << 36 << 3.2;
}

void TestSymbole::strichdicke() {
    QFETCH(int, groesse);
    QFETCH(double, breite);
    const QImage bild = bild_von(symbole::symbol(QStringLiteral("shops"), "#000000", groesse), groesse);
    const double y = 0.82 * groesse;
    const int von = int(std::floor(y - 0.12 * groesse));
    // The lower bound can leave the picture: at 10 px, 8.2 + 1.2 = 9.4 rounds up to 10, but the
    // last row is 9. At 18 px the window is rows 12 to 17.
    const int bis = std::min(groesse - 1, int(std::ceil(y + 0.12 * groesse)));
    const double dicke = spaltendicke(bild, groesse / 2, von, bis);
    // The tolerance absorbs antialiasing and the rounded expected values, yet still shows the
    // floor: at 10 px an unraised pen would be 0.89 wide, 0.31 short of 1.2.
    QVERIFY2(std::abs(dicke - breite) < 0.15, qPrintable(QString::number(dicke)));
}

void TestSymbole::geometrie_data() {
    // Points as fractions of g at g = 100, where a pixel is 0.01 of the picture.
    // "gesetzt" points lie on a stroke or fill, "leer" points inside outlines or gaps.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<QPointF>>("gesetzt");
    QTest::addColumn<QList<QPointF>>("leer");
    const double grad = std::numbers::pi / 180;
    // Turns an angle in degrees and a distance from the centre into a point. Image rows grow
    // downwards, so angles run clockwise: polar(90, 0.34) is (0.5, 0.84), below the centre.
    auto polar = [grad](double winkel, double weite) {
        return QPointF(0.5 + std::cos(winkel * grad) * weite, 0.5 + std::sin(winkel * grad) * weite);
    };
    QTest::newRow("artikel")
        << "artikel"
        // dot radius 0.05 plus half the pen (0.0444): the last dot reaches 0.7944
        << QList<QPointF>{{0.25, 0.3}, {0.25, 0.5}, {0.25, 0.7}, {0.6, 0.3}, {0.795, 0.7},
                          {0.25, 0.785}}
        << QList<QPointF>{{0.33, 0.4}, {0.6, 0.4}, {0.6, 0.6}, {0.25, 0.81}, {0.85, 0.5}};
    // The left, top and bottom points lie 0.34 from the centre on the arc. The point at the same
    // distance to the right, (0.84, 0.5), must be empty, so a closed circle would fail.
    QTest::newRow("abfragen")
        << "abfragen"
        << QList<QPointF>{{0.5, 0.16}, {0.16, 0.5}, {0.5, 0.84}, {0.78, 0.3}, {0.795, 0.2}}
        << QList<QPointF>{{0.5, 0.5}, {0.84, 0.5}, {0.35, 0.5}, {0.5, 0.65}};
    QTest::newRow("shops")
        << "shops"
        << QList<QPointF>{{0.165, 0.38}, {0.835, 0.38}, {0.22, 0.6}, {0.78, 0.6}, {0.5, 0.82},
                          {0.24, 0.29}, {0.5, 0.2}}
        << QList<QPointF>{{0.5, 0.6}, {0.5, 0.29}, {0.15, 0.6}, {0.5, 0.9}, {0.1, 0.38}};
    // In the middle column 0.59 is set, 0.7 empty and 0.82 set again, which fixes the gap between
    // the upper and the lower part.
    QTest::newRow("export")
        << "export"
        << QList<QPointF>{{0.5, 0.2}, {0.5, 0.59}, {0.42, 0.52}, {0.58, 0.52}, {0.2, 0.77},
                          {0.5, 0.82}, {0.8, 0.77}}
        << QList<QPointF>{{0.5, 0.1}, {0.5, 0.7}, {0.35, 0.6}, {0.2, 0.64}, {0.8, 0.64}};
    // The ring has its centre at (0.44, 0.44) and a radius of 0.24, hence 0.2 and 0.68 on its
    // horizontal axis. The empty points inside show that it is not filled.
    QTest::newRow("suchen")
        << "suchen"
        << QList<QPointF>{{0.2, 0.44}, {0.68, 0.44}, {0.44, 0.2}, {0.72, 0.72}, {0.815, 0.815}}
        << QList<QPointF>{{0.44, 0.44}, {0.35, 0.35}, {0.9, 0.9}};
    QTest::newRow("filter")
        << "filter"
        << QList<QPointF>{{0.5, 0.22}, {0.705, 0.37}, {0.57, 0.7}, {0.43, 0.6}, {0.5, 0.77}}
        << QList<QPointF>{{0.5, 0.35}, {0.5, 0.62}, {0.25, 0.5}, {0.5, 0.85}};
    QTest::newRow("hilfe")
        << "hilfe"
        << QList<QPointF>{{0.16, 0.5}, {0.84, 0.5}, {0.5, 0.26}, {0.5, 0.58}, {0.5, 0.72},
                          {0.5, 0.69}}
        // the dot has no pen: (0.44, 0.72) lies outside its radius 0.045 but inside 0.045
        // plus half a pen
        << QList<QPointF>{{0.27, 0.5}, {0.5, 0.39}, {0.5, 0.77}, {0.44, 0.72}};
    QTest::newRow("mitteilungen")
        << "mitteilungen"
        << QList<QPointF>{{0.29, 0.6}, {0.71, 0.6}, {0.5, 0.24}, {0.22, 0.64}, {0.78, 0.64},
                          {0.5, 0.77}, {0.5, 0.19}}
        << QList<QPointF>{{0.5, 0.45}, {0.5, 0.7}, {0.5, 0.1}, {0.5, 0.85}};
    // The teeth point to multiples of 45 degrees and reach 0.36, the gaps between them only 0.24.
    // So at 22.5 degrees distance 0.2 is set and 0.3 empty. The hole has radius 0.125: 0.1 is
    // empty, 0.15 is set.
    QTest::newRow("einstellungen")
        << "einstellungen"
        << QList<QPointF>{polar(0, 0.3), polar(90, 0.34), polar(22.5, 0.2), polar(200, 0.15),
                          polar(315, 0.3)}
        << QList<QPointF>{{0.5, 0.5}, polar(45, 0.1), polar(22.5, 0.3), polar(67.5, 0.3),
                          polar(0, 0.4)};
}

void TestSymbole::geometrie() {
    QFETCH(QString, name);
    QFETCH(QList<QPointF>, gesetzt);
    QFETCH(QList<QPointF>, leer);
    const int g = 100;
    const QImage bild = bild_von(symbole::symbol(name, QStringLiteral("#223344"), g), g);
    // A set point needs at least about half coverage, while an empty one below must have no alpha
    // at all. Empty points must therefore keep clear of antialiased edges too.
    for (const QPointF& p : gesetzt)
        QVERIFY2(alpha(bild, p.x() * g, p.y() * g) >= 128,
                 qPrintable(QStringLiteral("leer bei %1, %2").arg(p.x()).arg(p.y())));
    for (const QPointF& p : leer)
        QVERIFY2(alpha(bild, p.x() * g, p.y() * g) == 0,
                 qPrintable(QStringLiteral("gesetzt bei %1, %2").arg(p.x()).arg(p.y())));
}

void TestSymbole::rad_skaliert_genau() {
    // Painted without a pen, the wheel's area grows with the square of g, also below the
    // pen floor; a pen outline would add area that grows only linearly.
    auto flaeche = [](int g) {
        return alphasumme(bild_von(symbole::symbol(QStringLiteral("einstellungen"), "#000000", g), g));
    };
    // Area of the outline polygon less the hole, as a fraction of g squared.
    double polygon = 0;
    {
        // Half the angle between two teeth is 22.5 degrees, and half a tooth's outer edge is 0.52
        // of that, 11.7 degrees.
        const double halb = std::numbers::pi / 8, breite = halb * 0.52;
        QList<QPointF> punkte;
        for (int n = 0; n < 8; ++n) {
            const double m = n * 2 * halb;
            // Four corners per tooth, in rising angle: the outer edge at -11.7 and +11.7 degrees,
            // then the bottom of the gap at about 16.1 and 28.9. The area formula needs this order
            // around the outline; swapped corners would make it cross itself.
            for (auto [w, r] : {std::pair{m - breite, 0.36}, {m + breite, 0.36},
                                {m + halb - breite * 0.55, 0.24}, {m + halb + breite * 0.55, 0.24}})
                punkte << QPointF(std::cos(w) * r, std::sin(w) * r);
        }
        // Shoelace formula over the 32 corners. The modulo joins the last corner to the first, and
        // the rising angles make the sum positive.
        for (qsizetype i = 0; i < punkte.size(); ++i) {
            const QPointF a = punkte[i], b = punkte[(i + 1) % punkte.size()];
            polygon += (a.x() * b.y() - b.x() * a.y()) / 2;
        }
        polygon -= std::numbers::pi * 0.125 * 0.125;
    }
    // The fraction comes to about 0.261. At 8 px that is 16.7 px of area with a tolerance of 0.03
    // * 16.7 + 0.5, about 1 px. The fixed half pixel matters at small sizes, the 3 % at large
    // ones.
    for (int g : {8, 12, 40, 120}) {
        const double soll = polygon * g * g;
        QVERIFY2(std::abs(flaeche(g) - soll) < 0.03 * soll + 0.5,
                 qPrintable(QStringLiteral("%1: %2 statt %3").arg(g).arg(flaeche(g)).arg(soll)));
    }
    // The hole stays transparent at every size.
    for (int g : {13, 16, 17, 18, 40}) {
        const QImage bild = bild_von(symbole::symbol("einstellungen", "#000000", g), g);
        QCOMPARE(alpha(bild, g * 0.5, g * 0.5), 0);
    }
}

void TestSymbole::zwei_farben_unabhaengig() {
    const QIcon erst = symbole::symbol(QStringLiteral("hilfe"), QStringLiteral("#ff0000"), 17);
    // Taken before the second icon exists, so that the comparison afterwards would reveal a
    // picture shared between the two colours.
    const QImage vorher = bild_von(erst, 17);
    const QIcon zweit = symbole::symbol(QStringLiteral("hilfe"), QStringLiteral("#0000ff"), 17);
    QCOMPARE(bild_von(erst, 17), vorher);
    const QImage blau = bild_von(zweit, 17);
    QVERIFY(blau != vorher);
    bool rot_gesehen = false, blau_gesehen = false;
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 17; ++x) {
            // Colour must not influence the shape: both pictures need the same alpha at each
            // pixel, soft edges included.
            QCOMPARE(qAlpha(vorher.pixel(x, y)), qAlpha(blau.pixel(x, y)));
            if (qAlpha(vorher.pixel(x, y)) == 255) {
                rot_gesehen |= vorher.pixel(x, y) == qRgba(255, 0, 0, 255);
                blau_gesehen |= blau.pixel(x, y) == qRgba(0, 0, 255, 255);
            }
        }
    QVERIFY(rot_gesehen && blau_gesehen);
}

void TestSymbole::logo_standard() {
    const QPixmap pixmap = symbole::logo();
    QCOMPARE(pixmap.size(), QSize(32, 32));
    const QImage bild = bild_von(pixmap);
    const QRgb akzent = qRgba(0x0b, 0x62, 0xd4, 255);
    // Centre dot and target dot, opaque.
    QCOMPARE(bild.pixel(16, 16), akzent);
    // The target dot sits at 45 degrees, 0.8 of the outer radius out: 32 * 0.435 * 0.8 = 11.136,
    // times 0.7071 gives 7.87 per axis. The pixel checked is (23, 8); y is subtracted because up
    // means smaller rows.
    const double ziel = 32 * 0.435 * 0.8 * 0.7071;
    QCOMPARE(bild.pixel(int(16 + ziel), int(16 - ziel)), akzent);
    // Rings of radius 13.92, 9.504, 5.216 below the centre (lower half has no wedge).
    for (double radius : {13.92, 9.504, 5.216})
        QVERIFY(alpha(bild, 16, 16 + radius) >= 128);
    // 11.7 and 7.4 lie about midway between neighbouring rings, so these pixels prove that the
    // gaps are clear.
    QCOMPARE(alpha(bild, 16, 16 + 11.7), 0);
    QCOMPARE(alpha(bild, 16, 16 + 7.4), 0);
    // Inside the wedge between the two outer rings: the icon colour at alpha 0.26.
    const double w = 67.5 * std::numbers::pi / 180;
    // At 67.5 degrees this is pixel (20, 5), within the wedge and away from the ring strokes.
    const QRgb leuchten = bild.pixel(int(16 + 11.7 * std::cos(w)), int(16 - 11.7 * std::sin(w)));
    // 0.26 * 255 is 66.3, and the tolerance allows for rounding.
    QVERIFY(std::abs(qAlpha(leuchten) - 66) <= 2);
    // (unpremultiplying a translucent pixel may shift a channel by one)
    QVERIFY(std::abs(qRed(leuchten) - 0x0b) <= 2 && std::abs(qGreen(leuchten) - 0x62) <= 2 &&
            std::abs(qBlue(leuchten) - 0xd4) <= 2);
    // Mirrored outside the wedge (112.5 deg): nothing.
    QCOMPARE(alpha(bild, 16 - 11.7 * std::cos(w), 16 - 11.7 * std::sin(w)), 0);
    // The line runs beyond the outer ring towards the upper right.
    QVERIFY(alpha(bild, 32 * 0.81, 32 * 0.19) > 0);
    // Outside the outer ring's stroke everything else stays transparent.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // The half pixel moves the measurement to the pixel's centre; the canvas centre (16,
            // 16) is a corner between four pixels.
            const double d = std::hypot(x + 0.5 - 16, y + 0.5 - 16);
            const bool am_strahl = x >= 24 && y <= 8;
            // 0.672 is half the ring pen of 1.344, and 0.75 is slightly more than half a pixel's
            // diagonal (0.707). Pixels beyond 15.342 therefore cannot touch the stroke. The upper
            // right area is left out because the line passes through it.
            if (d > 13.92 + 0.672 + 0.75 && !am_strahl)
                QCOMPARE(qAlpha(bild.pixel(x, y)), 0);
        }
}

// The expected widths follow 0.042 * size with a floor of 1.3: 26 px would give 1.092 and is
// raised, 32 px gives 1.344.
void TestSymbole::logo_ringstift_data() {
    QTest::addColumn<int>("groesse");
    QTest::addColumn<double>("breite");
    QTest::newRow("26 px Hauptfenster, Untergrenze") << 26 << 1.3;
    QTest::newRow("32 px") << 32 << 1.344;
    QTest::newRow("64 px") << 64 << 2.688;
}

void TestSymbole::logo_ringstift() {
    QFETCH(int, groesse);
    QFETCH(double, breite);
    const QImage bild = bild_von(symbole::logo(groesse));
    // The outer ring's lowest stretch crosses the middle column alone below ring 2.
    const double mitte = groesse / 2.0, aussen = groesse * 0.435, ring2 = groesse * 0.297;
    // Starts midway between ring 2 and the outer ring so that only the outer stroke is summed. At
    // 32 px the start is 27.71, rounded up to row 28, and the stroke spans 29.25 to 30.59.
    const int von = int(std::ceil(mitte + (ring2 + aussen) / 2));
    const double dicke = spaltendicke(bild, groesse / 2, von, groesse - 1);
    QVERIFY2(std::abs(dicke - breite) < 0.15, qPrintable(QString::number(dicke)));
    QVERIFY(alpha(bild, mitte, mitte + aussen) >= 128);
    // Rounding up picks the first row wholly below the stroke, row 31 at 32 px. A ring that is too
    // wide or too large would leave alpha there.
    QCOMPARE(alpha(bild, mitte, std::ceil(mitte + aussen + breite / 2)), 0);
}

void TestSymbole::logo_auge_und_symbol() {
    const QImage ohne = bild_von(symbole::logo(26, QStringLiteral("#3d8bfd")));
    // The third colour argument does not change the picture: passing it or leaving it out gives
    // identical pixels, through logo_symbol as well.
    QCOMPARE(bild_von(symbole::logo(26, QStringLiteral("#3d8bfd"), QStringLiteral("#e6e9ee"))), ohne);
    QCOMPARE(bild_von(symbole::logo(26, QStringLiteral("#3d8bfd"), QString())), ohne);
    const QIcon icon = symbole::logo_symbol(26, QStringLiteral("#3d8bfd"), QStringLiteral("#000000"));
    QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(26, 26)});
    QCOMPARE(bild_von(icon, 26), ohne);
    // Called without arguments, the icon and the pixmap agree on size and colour, so their
    // defaults must be changed together.
    QCOMPARE(bild_von(symbole::logo_symbol(), 32), bild_von(symbole::logo()));
}

// Creates the application object before the tests run, which QPixmap needs. The .moc include below
// is required because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(TestSymbole)
#include "test_symbole.moc"

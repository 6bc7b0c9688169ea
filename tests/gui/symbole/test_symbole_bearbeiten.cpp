// Editing, template, report, control and navigation icons, checked on rendered pixels.
#include "symbole/symbole.h"

#include <QImage>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

// Large enough that every stroke is several pixels wide and the points below are clear of
// the antialiased edges.
constexpr int GROSS = 100;

// Renders one icon as a picture for the checks below, passing the same g to symbol() and to
// pixmap(). The conversion to ARGB32 gives the pixels a known layout with colours not multiplied
// by alpha, which the whole-image comparison and the channel reads in farbe_aendert_nur_farbe rely
// on.
QImage bild(const QString& name, int g, const QString& farbe = QStringLiteral("#0f1319")) {
    return symbole::symbol(name, farbe, g).pixmap(QSize(g, g)).toImage().convertToFormat(
        QImage::Format_ARGB32);
}

// Alpha of the pixel that holds the drawing point (x, y), given as fractions of g.
int alpha_bei(const QImage& bild, double x, double y) {
    // The picture's own width is the scale. floor picks the pixel that contains the point: 0.5 at
    // 100 px is pixel 50. A product just under a whole number lands one pixel lower, as 0.29 * 100
    // does in double arithmetic and gives 28; strokes several pixels wide absorb that. A fraction
    // has to be at least 0 and below 1, since 1 would index one past the last pixel.
    const int g = bild.width();
    return qAlpha(bild.pixel(int(std::floor(x * g)), int(std::floor(y * g))));
}

// Ink crossed along one pixel column (senkrecht) or row, between two fractions of g.
double deckung(const QImage& bild, bool senkrecht, double lage, double von, double bis) {
    // Sums alpha as a share of 255 along the scan, so a fully inked pixel counts 1 and a half
    // covered edge pixel about 0.5. The result is the stroke's extent along the scan in pixels,
    // whatever the antialiasing did at its edges.
    const int g = bild.width();
    // The coordinate that stays put: x for a column scan, y for a row scan.
    const int fest = int(std::floor(lage * g));
    double summe = 0;
    // Both ends are included. In a 16 px picture the range 0.4 to 0.6 reads pixels 6, 7, 8 and 9.
    // bis has to stay below 1, and the range must hold the measured stroke with its soft edges and
    // no other ink.
    for (int i = int(std::floor(von * g)); i <= int(std::floor(bis * g)); ++i)
        summe += qAlpha(senkrecht ? bild.pixel(fest, i) : bild.pixel(i, fest)) / 255.0;
    return summe;
}

bool nah(QRgb a, QRgb b) {
    // Channel by channel with a slack of 2, alpha left out: #8c94a6 passes for #8a94a6, #8d94a6
    // does not. The caller picks pixels of alpha 255 beforehand.
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
           std::abs(qBlue(a) - qBlue(b)) <= 2;
}

// Expected names in the order of symbole::bearbeiten_zeichner(). The comparison includes the
// order, so a drawing added to that table needs its name here at the same position, or
// tabellenzeilen fails.
const QStringList BEARBEITEN{"rueckgaengig", "pruefung", "plus",   "bearbeiten", "loeschen",
                             "quelle",       "markt",    "vorlage", "importieren"};
// Counterpart for symbole::berichte_zeichner(). The two lists together give the colour test its 19
// rows; the point and stroke tables further down name their icons themselves and do not grow with
// these lists.
const QStringList BERICHTE{"bericht", "stopp",   "beenden",  "haken",       "vergleich",
                           "zurueck", "daten",   "vollbild", "pfeil_links", "pfeil_rechts"};

}  // namespace

// Goes from names to pixels: the entries of the two tables, then points that must be inked or
// empty, then stroke widths, then colour. A slot ending in _data fills the rows that the slot of
// the same name fetches by column name, so renaming a column means changing both.
class TestSymboleBearbeiten : public QObject {
    Q_OBJECT

private slots:
    void tabellenzeilen();
    void geometrie_data();
    void geometrie();
    void strichstaerke_data();
    void strichstaerke();
    void farbe_aendert_nur_farbe_data();
    void farbe_aendert_nur_farbe();
};

void TestSymboleBearbeiten::tabellenzeilen() {
    // Both lists in table order, every name reachable through the joined table.
    QStringList bearbeiten, berichte;
    // Only the names are collected; comparing whole lists then catches a missing, an extra and a
    // swapped entry alike.
    for (const auto& zeile : symbole::bearbeiten_zeichner()) bearbeiten << zeile.first;
    for (const auto& zeile : symbole::berichte_zeichner()) berichte << zeile.first;
    QCOMPARE(bearbeiten, BEARBEITEN);
    QCOMPARE(berichte, BERICHTE);
    // Looking a name up is a check of its own: a drawer could stand in its table and still not be
    // found through zeichner_fuer().
    for (const QString& name : BEARBEITEN + BERICHTE)
        QVERIFY2(symbole::zeichner_fuer(name) != nullptr, qPrintable(name));
}

// Points of each drawing at g = 100: on a stroke (set, nearly opaque) or clear of every stroke
// (untouched, alpha 0). The clear points hold the insides of outlines, the gaps between parts
// and the places where a wrong angle, radius or fill would put ink.
void TestSymboleBearbeiten::geometrie_data() {
    // The column types have to match what is streamed in below. The name goes in as a QString
    // although Punkt holds plain characters.
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("gesetzt");
    // One probe point, x and y as fractions of the picture. wozu serves only the row's tag, so
    // that a failure reads "plus upright bar" and not just a pair of numbers.
    struct Punkt {
        const char* name;
        double x, y;
        bool gesetzt;
        const char* wozu;
    };
    // Inked and empty points work together. For plus, (0.5, 0.25) must be inked while (0.3, 0.3)
    // between the bars and (0.5, 0.12) past the end must be empty, which pins down the place and
    // the length of the bar. Whoever moves a stroke in a drawing has to move its points here too.
    const Punkt punkte[] = {
        {"rueckgaengig", 0.74, 0.74, true, "curve start"},
        {"rueckgaengig", 0.67, 0.39, true, "curve middle"},
        {"rueckgaengig", 0.29, 0.33, true, "arrow tip"},
        {"rueckgaengig", 0.44, 0.24, true, "arrowhead upper end"},
        {"rueckgaengig", 0.45, 0.44, true, "arrowhead lower end"},
        {"rueckgaengig", 0.6, 0.6, false, "inside the bend"},
        {"rueckgaengig", 0.2, 0.8, false, "lower left"},
        {"pruefung", 0.5, 0.8, true, "triangle base"},
        {"pruefung", 0.31, 0.48, true, "triangle left side"},
        {"pruefung", 0.69, 0.48, true, "triangle right side"},
        {"pruefung", 0.5, 0.49, true, "exclamation bar"},
        {"pruefung", 0.5, 0.68, true, "exclamation dot"},
        {"pruefung", 0.57, 0.68, false, "dot has no outline"},
        {"pruefung", 0.35, 0.7, false, "triangle not filled"},
        {"plus", 0.5, 0.25, true, "upright bar"},
        {"plus", 0.75, 0.5, true, "cross bar"},
        {"plus", 0.3, 0.3, false, "between the bars"},
        {"plus", 0.5, 0.12, false, "beyond the upper end"},
        {"bearbeiten", 0.46, 0.54, true, "lower long side"},
        {"bearbeiten", 0.74, 0.38, true, "top end"},
        {"bearbeiten", 0.58, 0.66, true, "upper long side"},
        {"bearbeiten", 0.27, 0.89, true, "point, lower edge"},
        {"bearbeiten", 0.21, 0.83, true, "point, left edge"},
        {"bearbeiten", 0.52, 0.6, false, "inside the pencil"},
        {"loeschen", 0.5, 0.3, true, "lid"},
        {"loeschen", 0.5, 0.18, true, "handle top"},
        {"loeschen", 0.5, 0.86, true, "bottom"},
        {"loeschen", 0.29, 0.58, true, "left side"},
        {"loeschen", 0.71, 0.58, true, "right side"},
        {"loeschen", 0.5, 0.58, false, "inside the bin"},
        {"loeschen", 0.5, 0.24, false, "inside the handle"},
        {"quelle", 0.28, 0.17, true, "upper ring top"},
        {"quelle", 0.72, 0.83, true, "lower ring bottom"},
        {"quelle", 0.5, 0.5, true, "joining line"},
        {"quelle", 0.28, 0.3, false, "upper ring not filled"},
        {"quelle", 0.72, 0.7, false, "lower ring not filled"},
        {"quelle", 0.8, 0.2, false, "upper right"},
        {"markt", 0.5, 0.12, true, "head top"},
        {"markt", 0.78, 0.38, true, "head right"},
        {"markt", 0.22, 0.38, true, "head left"},
        {"markt", 0.5, 0.88, true, "pin point"},
        {"markt", 0.5, 0.37, true, "dot"},
        {"markt", 0.62, 0.37, false, "dot has no outline"},
        {"markt", 0.5, 0.52, false, "pin not filled"},
        {"vorlage", 0.42, 0.14, true, "top edge"},
        {"vorlage", 0.69, 0.23, true, "cut corner"},
        {"vorlage", 0.78, 0.6, true, "right edge"},
        {"vorlage", 0.51, 0.86, true, "bottom edge"},
        {"vorlage", 0.24, 0.5, true, "left edge"},
        {"vorlage", 0.6, 0.23, true, "fold, upright"},
        {"vorlage", 0.69, 0.32, true, "fold, across"},
        {"vorlage", 0.85, 0.15, false, "corner cut away"},
        {"vorlage", 0.5, 0.55, false, "sheet not filled"},
        {"importieren", 0.5, 0.37, true, "shaft"},
        {"importieren", 0.42, 0.24, true, "head left"},
        {"importieren", 0.58, 0.24, true, "head right"},
        {"importieren", 0.2, 0.77, true, "tray left"},
        {"importieren", 0.5, 0.82, true, "tray bottom"},
        {"importieren", 0.8, 0.77, true, "tray right"},
        {"importieren", 0.5, 0.7, false, "gap between shaft and tray"},
        {"importieren", 0.35, 0.5, false, "beside the shaft"},
        {"bericht", 0.5, 0.14, true, "sheet top"},
        {"bericht", 0.22, 0.5, true, "sheet left"},
        {"bericht", 0.78, 0.5, true, "sheet right"},
        {"bericht", 0.5, 0.86, true, "sheet bottom"},
        {"bericht", 0.36, 0.66, true, "left bar"},
        {"bericht", 0.5, 0.48, true, "middle bar"},
        {"bericht", 0.64, 0.62, true, "right bar"},
        {"bericht", 0.36, 0.5, false, "above the left bar"},
        {"bericht", 0.64, 0.45, false, "above the right bar"},
        {"bericht", 0.5, 0.3, false, "above the middle bar"},
        {"bericht", 0.195, 0.115, false, "corner is rounded"},
        {"stopp", 0.5, 0.17, true, "circle top"},
        {"stopp", 0.83, 0.5, true, "circle right"},
        {"stopp", 0.4, 0.4, true, "strike"},
        {"stopp", 0.5, 0.5, true, "strike through the centre"},
        {"stopp", 0.6, 0.4, false, "circle not filled"},
        {"stopp", 0.32, 0.68, false, "circle not filled, other side"},
        {"stopp", 0.1, 0.1, false, "outside"},
        {"haken", 0.31, 0.63, true, "short stroke"},
        {"haken", 0.42, 0.74, true, "bottom of the check"},
        {"haken", 0.62, 0.5, true, "long stroke"},
        {"haken", 0.5, 0.3, false, "above"},
        {"haken", 0.2, 0.3, false, "upper left"},
        {"vergleich", 0.43, 0.11, true, "lens top"},
        {"vergleich", 0.13, 0.41, true, "lens left"},
        {"vergleich", 0.75, 0.73, true, "handle"},
        {"vergleich", 0.31, 0.41, true, "euro arc, left"},
        {"vergleich", 0.435, 0.235, true, "euro arc, top"},
        {"vergleich", 0.39, 0.375, true, "euro upper bar"},
        {"vergleich", 0.39, 0.465, true, "euro lower bar"},
        {"vergleich", 0.56, 0.41, false, "euro arc open to the right"},
        {"vergleich", 0.3, 0.6, false, "lens not filled"},
        {"zurueck", 0.49, 0.37, true, "upper arm"},
        {"zurueck", 0.49, 0.63, true, "lower arm"},
        {"zurueck", 0.36, 0.5, true, "apex"},
        {"zurueck", 0.63, 0.2, true, "long arm reaches the upper end"},
        {"zurueck", 0.55, 0.5, false, "inside the chevron"},
        {"daten", 0.32, 0.5, true, "up shaft"},
        {"daten", 0.68, 0.5, true, "down shaft"},
        {"daten", 0.255, 0.285, true, "up head"},
        {"daten", 0.745, 0.715, true, "down head"},
        {"daten", 0.32, 0.22, true, "up tip"},
        {"daten", 0.68, 0.78, true, "down tip"},
        {"daten", 0.5, 0.5, false, "between the arrows"},
        {"daten", 0.32, 0.85, false, "below the up shaft"},
        {"daten", 0.68, 0.15, false, "above the down shaft"},
        {"beenden", 0.5, 0.3, true, "stem"},
        {"beenden", 0.5, 0.84, true, "ring, bottom"},
        {"beenden", 0.2, 0.54, true, "ring, left"},
        {"beenden", 0.8, 0.54, true, "ring, right"},
        {"beenden", 0.5, 0.68, false, "inside the ring"},
        {"vollbild", 0.3, 0.22, true, "top left, across"},
        {"vollbild", 0.22, 0.3, true, "top left, down"},
        {"vollbild", 0.7, 0.22, true, "top right, across"},
        {"vollbild", 0.78, 0.3, true, "top right, down"},
        {"vollbild", 0.3, 0.78, true, "bottom left, across"},
        {"vollbild", 0.22, 0.7, true, "bottom left, up"},
        {"vollbild", 0.7, 0.78, true, "bottom right, across"},
        {"vollbild", 0.78, 0.7, true, "bottom right, up"},
        {"vollbild", 0.5, 0.22, false, "gap, top"},
        {"vollbild", 0.22, 0.5, false, "gap, left"},
        {"vollbild", 0.5, 0.5, false, "centre"},
        {"pfeil_links", 0.47, 0.38, true, "upper arm"},
        {"pfeil_links", 0.47, 0.62, true, "lower arm"},
        {"pfeil_links", 0.36, 0.5, true, "apex"},
        {"pfeil_links", 0.58, 0.26, true, "upper end"},
        {"pfeil_links", 0.63, 0.2, false, "shorter than the back chevron"},
        {"pfeil_links", 0.55, 0.5, false, "inside the chevron"},
        {"pfeil_rechts", 0.53, 0.38, true, "upper arm"},
        {"pfeil_rechts", 0.53, 0.62, true, "lower arm"},
        {"pfeil_rechts", 0.64, 0.5, true, "apex"},
        {"pfeil_rechts", 0.42, 0.26, true, "upper end"},
        {"pfeil_rechts", 0.36, 0.5, false, "not the left chevron"},
        {"pfeil_rechts", 0.47, 0.5, false, "inside the chevron"},
    };
    // The values must follow the order of the columns: name, x, y, gesetzt.
    for (const Punkt& p : punkte)
        QTest::addRow("%s %s", p.name, p.wozu) << QString::fromLatin1(p.name) << p.x << p.y
                                               << p.gesetzt;
}

void TestSymboleBearbeiten::geometrie() {
    QFETCH(QString, name);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(bool, gesetzt);
    const QImage b = bild(name, GROSS);
    // The points were placed for strokes as wide as they are at this size; in a smaller picture
    // they would sit closer to the soft edges.
    QCOMPARE(b.size(), QSize(GROSS, GROSS));
    const int a = alpha_bei(b, x, y);
    // Ink may fall a little short of opaque, hence 200 of 255. An empty point has to be exactly 0,
    // because even a faint edge there means that a stroke lies too close.
    if (gesetzt)
        QVERIFY2(a >= 200, qPrintable(QStringLiteral("alpha %1").arg(a)));
    else
        QCOMPARE(a, 0);
}

// Each drawer strokes with its own strength: the ink crossed perpendicular-ish to one stroke is
// its width times the secant of the crossing angle. The ribbon size 16 px tells the strengths
// apart too (1.6 against 1.9 is 1.42 against 1.69 px).
void TestSymboleBearbeiten::strichstaerke_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("g");
    QTest::addColumn<bool>("senkrecht");
    QTest::addColumn<double>("lage");
    QTest::addColumn<double>("von");
    QTest::addColumn<double>("bis");
    QTest::addColumn<double>("staerke");
    QTest::addColumn<double>("schraege");  // stroke length over its extent across the scan
    // A vertical scan cuts a stroke at 45 degrees over about 1.41 times its width.
    const double diagonal = std::sqrt(2.0);
    // The arms of the small arrows run 0.22 across and 0.24 up or down, so a vertical scan cuts
    // them over hypot(0.22, 0.24) / 0.22, about 1.48 times their width.
    const double pfeil = std::hypot(0.22, 0.24) / 0.22;
    // One scan. With senkrecht set, lage is the x of a pixel column and von to bis run along y;
    // otherwise lage is the y of a row and they run along x. staerke is the stroke's strength as
    // measured on an 18 px icon.
    struct Zeile {
        const char* name;
        int g;
        bool senkrecht;
        double lage, von, bis, staerke, schraege;
    };
    // The ranges are cut so that a scan meets a single stroke. In daten the row scan ends at 0.5,
    // which takes in the up shaft at 0.32 and leaves out the down shaft at 0.68. vergleich is
    // scanned twice at full size because its lens has strength 1.6 and the bar inside it 0.95.
    const Zeile zeilen[] = {
        {"pruefung", GROSS, true, 0.3, 0.7, 0.9, 1.6, 1},
        {"plus", GROSS, true, 0.3, 0.4, 0.6, 1.9, 1},
        {"plus", 16, true, 0.3, 0.4, 0.6, 1.9, 1},
        {"bearbeiten", GROSS, true, 0.46, 0.4, 0.65, 1.6, diagonal},
        {"loeschen", GROSS, true, 0.2, 0.2, 0.4, 1.6, 1},
        {"quelle", GROSS, false, 0.3, 0.0, 0.2, 1.6, 1},
        {"markt", GROSS, false, 0.38, 0.7, 0.9, 1.6, 1},
        {"vorlage", GROSS, false, 0.6, 0.0, 0.4, 1.6, 1},
        {"vorlage", 16, false, 0.6, 0.0, 0.4, 1.6, 1},
        {"importieren", GROSS, true, 0.5, 0.7, 0.95, 1.6, 1},
        {"bericht", GROSS, false, 0.5, 0.0, 0.3, 1.6, 1},
        {"stopp", GROSS, false, 0.5, 0.0, 0.3, 1.6, 1},
        {"beenden", GROSS, false, 0.3, 0.4, 0.6, 1.6, 1},
        {"haken", GROSS, true, 0.3, 0.5, 0.7, 1.9, diagonal},
        {"haken", 16, true, 0.3, 0.5, 0.7, 1.9, diagonal},
        {"vergleich", GROSS, false, 0.41, 0.0, 0.2, 1.6, 1},
        {"vergleich", GROSS, true, 0.4, 0.32, 0.42, 0.95, 1},
        {"vergleich", 18, false, 0.41, 0.0, 0.2, 1.6, 1},
        {"zurueck", GROSS, true, 0.5, 0.2, 0.5, 1.9, diagonal},
        {"daten", GROSS, false, 0.5, 0.0, 0.5, 1.6, 1},
        {"vollbild", GROSS, true, 0.32, 0.0, 0.5, 1.8, 1},
        {"vollbild", 16, true, 0.32, 0.0, 0.5, 1.8, 1},
        {"pfeil_links", GROSS, true, 0.47, 0.2, 0.5, 1.9, pfeil},
        {"pfeil_rechts", GROSS, true, 0.53, 0.2, 0.5, 1.9, pfeil},
    };
    // The strength belongs in the tag because name and size can repeat, as they do for vergleich
    // at 100 px.
    for (const Zeile& z : zeilen)
        QTest::addRow("%s %d px, %.2f", z.name, z.g, z.staerke)
            << QString::fromLatin1(z.name) << z.g << z.senkrecht << z.lage << z.von << z.bis
            << z.staerke << z.schraege;
}

void TestSymboleBearbeiten::strichstaerke() {
    QFETCH(QString, name);
    QFETCH(int, g);
    QFETCH(bool, senkrecht);
    QFETCH(double, lage);
    QFETCH(double, von);
    QFETCH(double, bis);
    QFETCH(double, staerke);
    QFETCH(double, schraege);
    // Strengths scale with g / 18 and do not fall below 1.2 px. 1.9 gives 1.69 px at 16 px and
    // 10.56 px at 100 px; 0.95 at 16 px would come to 0.84 and be raised to 1.2.
    const double breite = std::max(1.2, g * staerke / 18.0);
    // For haken at 16 px this is 1.69 * 1.414, about 2.39 px of ink along the column.
    const double erwartet = breite * schraege;
    // The error allowed below is 4 % plus a fixed 0.06 px, which matters on small pictures. For
    // plus at 16 px that is about 0.13 px, while a strength of 1.6 in place of 1.9 would be 0.27
    // px off.
    const double gemessen = deckung(bild(name, g), senkrecht, lage, von, bis);
    // Antialiasing spreads the ink but keeps its amount; a wrong strength is off by 10 % or more
    // at the sizes in the table.
    QVERIFY2(std::abs(gemessen - erwartet) <= 0.04 * erwartet + 0.06,
             qPrintable(QStringLiteral("gemessen %1, erwartet %2").arg(gemessen).arg(erwartet)));
}

void TestSymboleBearbeiten::farbe_aendert_nur_farbe_data() {
    QTest::addColumn<QString>("name");
    for (const QString& name : BEARBEITEN + BERICHTE)
        QTest::newRow(qPrintable(name)) << name;
}

// Same arguments give the same picture; another colour changes the colour only. Every opaque
// pixel is the icon colour (within the rounding of overlapping antialiased strokes), so no part
// is painted in a colour of its own.
void TestSymboleBearbeiten::farbe_aendert_nur_farbe() {
    QFETCH(QString, name);
    // The two colours differ in each channel by far more than the slack of nah(), so a part
    // painted in a fixed colour cannot match both.
    const QImage grau = bild(name, 17, QStringLiteral("#8a94a6"));
    const QImage rot = bild(name, 17, QStringLiteral("#c0392b"));
    // Drawn again after the other colour, so the comparison also shows that the call in between
    // changed nothing for these arguments.
    QCOMPARE(bild(name, 17, QStringLiteral("#8a94a6")), grau);
    int deckend = 0;
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 17; ++x) {
            const QRgb a = grau.pixel(x, y);
            const QRgb b = rot.pixel(x, y);
            // Alpha carries the shape. Checking it at each pixel, faint ones included, shows that
            // the colour has no influence on the drawing.
            QCOMPARE(qAlpha(a), qAlpha(b));
            // Colour is compared at full pixels only; in faint ones the channels are rounded too
            // coarsely for a slack of 2.
            if (qAlpha(a) == 255) {
                ++deckend;
                QVERIFY2(nah(a, qRgb(0x8a, 0x94, 0xa6)), qPrintable(QColor(a).name()));
                QVERIFY2(nah(b, qRgb(0xc0, 0x39, 0x2b)), qPrintable(QColor(b).name()));
            }
        }
    // Without an opaque pixel the colour checks above would never run, and an empty picture would
    // pass.
    QVERIFY(deckend > 0);
}

// Supplies main() with the application object that QPixmap needs. The moc include after it is
// required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestSymboleBearbeiten)
#include "test_symbole_bearbeiten.moc"

// Report, control and navigation icons: report, stop, quit, check, comparison, back, data exchange,
// full view and the two small arrows. Outlines only; coordinates are fractions of the canvas
// side, multiplied out in floating point and never snapped.

#include "symbole/symbole.h"

#include <QPointF>
#include <QRectF>

#include <array>

namespace symbole {

namespace {

struct Balken {
    double x;
    double oben;
};
// Left, middle, right: the middle bar rises highest, the left one least.
constexpr std::array<Balken, 3> BALKEN{{{0.36, 0.6}, {0.5, 0.44}, {0.64, 0.52}}};

void _bericht(QPainter& maler, int g, const QString& farbe) {
    _stift(maler, farbe, g);
    // Corner radii are pixels, not a percentage of the rectangle.
    maler.drawRoundedRect(rechteck(0.22, 0.14, 0.56, 0.72, g), 0.07 * g, 0.07 * g,
                          Qt::AbsoluteSize);
    for (const Balken& balken : BALKEN)
        linie(maler, g, balken.x, 0.72, balken.x, balken.oben);
}

void _stopp(QPainter& maler, int g, const QString& farbe) {
    _stift(maler, farbe, g);
    maler.drawEllipse(p(0.5, 0.5, g), 0.33 * g, 0.33 * g);
    linie(maler, g, 0.32, 0.32, 0.68, 0.68);
}

// The power sign: a ring open at the top with a stem through the gap.
void _beenden(QPainter& maler, int g, const QString& farbe) {
    _stift(maler, farbe, g);
    maler.drawArc(rechteck(0.2, 0.24, 0.6, 0.6, g), 120 * 16, 300 * 16);
    linie(maler, g, 0.5, 0.16, 0.5, 0.5);
}

void _haken(QPainter& maler, int g, const QString& farbe) {
    _stift(maler, farbe, g, 1.9);
    linie(maler, g, 0.2, 0.52, 0.42, 0.74);
    linie(maler, g, 0.42, 0.74, 0.82, 0.26);
}

void _vergleich(QPainter& maler, int g, const QString& farbe) {
    _stift(maler, farbe, g);
    maler.drawEllipse(p(0.43, 0.41, g), 0.3 * g, 0.3 * g);
    linie(maler, g, 0.645, 0.625, 0.86, 0.84);
    // The euro sign inside the lens: a thinner pen, an arc open to the right and two bars.
    _stift(maler, farbe, g, 0.95);
    maler.drawArc(rechteck(0.31, 0.235, 0.25, 0.35, g), 48 * 16, 258 * 16);
    linie(maler, g, 0.265, 0.375, 0.515, 0.375);
    linie(maler, g, 0.265, 0.465, 0.515, 0.465);
}

void _zurueck(QPainter& maler, int g, const QString& farbe) {
    _stift(maler, farbe, g, 1.9);
    linie(maler, g, 0.62, 0.24, 0.36, 0.5);
    linie(maler, g, 0.36, 0.5, 0.62, 0.76);
}

void _daten(QPainter& maler, int g, const QString& farbe) {
    _stift(maler, farbe, g);
    linie(maler, g, 0.32, 0.78, 0.32, 0.22);
    linie(maler, g, 0.19, 0.35, 0.32, 0.22);
    linie(maler, g, 0.45, 0.35, 0.32, 0.22);
    linie(maler, g, 0.68, 0.22, 0.68, 0.78);
    linie(maler, g, 0.55, 0.65, 0.68, 0.78);
    linie(maler, g, 0.81, 0.65, 0.68, 0.78);
}

void _vollbild(QPainter& maler, int g, const QString& farbe) {
    _stift(maler, farbe, g, 1.8);
    const double m = 0.22 * g;
    const double M = 0.78 * g;
    const double l = 0.16 * g;
    struct Ecke {
        double ex, ey;
        int dx, dy;  // leg directions: +1 right/down, -1 left/up
    };
    const std::array<Ecke, 4> ecken{{{m, m, +1, +1}, {M, m, -1, +1}, {m, M, +1, -1}, {M, M, -1, -1}}};
    for (const Ecke& e : ecken) {
        maler.drawLine(QPointF(e.ex, e.ey), QPointF(e.ex + e.dx * l, e.ey));
        maler.drawLine(QPointF(e.ex, e.ey), QPointF(e.ex, e.ey + e.dy * l));
    }
}

void _pfeil_links(QPainter& maler, int g, const QString& farbe) {
    _stift(maler, farbe, g, 1.9);
    linie(maler, g, 0.58, 0.26, 0.36, 0.5);
    linie(maler, g, 0.36, 0.5, 0.58, 0.74);
}

void _pfeil_rechts(QPainter& maler, int g, const QString& farbe) {
    _stift(maler, farbe, g, 1.9);
    linie(maler, g, 0.42, 0.26, 0.64, 0.5);
    linie(maler, g, 0.64, 0.5, 0.42, 0.74);
}

}  // namespace

const Zeilen& berichte_zeichner() {
    static const Zeilen zeilen{
        {QStringLiteral("bericht"), &_bericht},
        {QStringLiteral("stopp"), &_stopp},
        {QStringLiteral("beenden"), &_beenden},
        {QStringLiteral("haken"), &_haken},
        {QStringLiteral("vergleich"), &_vergleich},
        {QStringLiteral("zurueck"), &_zurueck},
        {QStringLiteral("daten"), &_daten},
        {QStringLiteral("vollbild"), &_vollbild},
        {QStringLiteral("pfeil_links"), &_pfeil_links},
        {QStringLiteral("pfeil_rechts"), &_pfeil_rechts},
    };
    return zeilen;
}

}  // namespace symbole

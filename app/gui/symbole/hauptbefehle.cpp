// Icons of the main window's ribbon and header: article list, price update, retailers,
// export, search, filter, help, notifications and settings. All coordinates are fractions of
// the size g, multiplied out in floating point and never snapped to whole pixels, so every
// picture scales linearly (apart from the pen's width floor).

#include "symbole/symbole.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <cmath>
#include <numbers>

namespace symbole {

namespace {

void _artikel(QPainter& maler, int g, const QString& farbe) {
    _stift(maler, farbe, g);
    for (double anteil : {0.3, 0.5, 0.7}) {
        // The dot is filled and outlined, so it reads as large as the line is thick.
        maler.setBrush(QColor(farbe));
        maler.drawEllipse(p(0.25, anteil, g), 0.05 * g, 0.05 * g);
        maler.setBrush(Qt::NoBrush);
        maler.drawLine(p(0.4, anteil, g), p(0.8, anteil, g));
    }
}

void _abfragen(QPainter& maler, int g, const QString& farbe) {
    _stift(maler, farbe, g);
    // Open at the right between -40 and +40 degrees.
    maler.drawArc(rechteck(0.16, 0.16, 0.68, 0.68, g), 40 * 16, 280 * 16);
    QPainterPath spitze;
    spitze.moveTo(p(0.8, 0.16, g));
    spitze.lineTo(p(0.8, 0.38, g));
    spitze.lineTo(p(0.58, 0.34, g));
    spitze.closeSubpath();
    maler.fillPath(spitze, QColor(farbe));
}

void _shops(QPainter& maler, int g, const QString& farbe) {
    _stift(maler, farbe, g);
    maler.drawLine(p(0.16, 0.38, g), p(0.84, 0.38, g));
    maler.drawLine(p(0.22, 0.38, g), p(0.22, 0.82, g));
    maler.drawLine(p(0.78, 0.38, g), p(0.78, 0.82, g));
    maler.drawLine(p(0.22, 0.82, g), p(0.78, 0.82, g));
    maler.drawLine(p(0.2, 0.38, g), p(0.28, 0.2, g));
    maler.drawLine(p(0.8, 0.38, g), p(0.72, 0.2, g));
    maler.drawLine(p(0.28, 0.2, g), p(0.72, 0.2, g));
}

void _export(QPainter& maler, int g, const QString& farbe) {
    _stift(maler, farbe, g);
    // The shaft stops short of the tip; the round cap closes the gap at every size.
    maler.drawLine(p(0.5, 0.16, g), p(0.5, 0.58, g));
    maler.drawLine(p(0.34, 0.44, g), p(0.5, 0.6, g));
    maler.drawLine(p(0.66, 0.44, g), p(0.5, 0.6, g));
    maler.drawLine(p(0.2, 0.72, g), p(0.2, 0.82, g));
    maler.drawLine(p(0.2, 0.82, g), p(0.8, 0.82, g));
    maler.drawLine(p(0.8, 0.72, g), p(0.8, 0.82, g));
}

void _suchen(QPainter& maler, int g, const QString& farbe) {
    _stift(maler, farbe, g);
    maler.drawEllipse(p(0.44, 0.44, g), 0.24 * g, 0.24 * g);
    maler.drawLine(p(0.61, 0.61, g), p(0.82, 0.82, g));
}

void _filter(QPainter& maler, int g, const QString& farbe) {
    _stift(maler, farbe, g);
    QPainterPath weg;
    weg.moveTo(p(0.16, 0.22, g));
    weg.lineTo(p(0.84, 0.22, g));
    weg.lineTo(p(0.57, 0.52, g));
    weg.lineTo(p(0.57, 0.82, g));
    weg.lineTo(p(0.43, 0.72, g));
    weg.lineTo(p(0.43, 0.52, g));
    weg.closeSubpath();
    maler.drawPath(weg);
}

void _hilfe(QPainter& maler, int g, const QString& farbe) {
    _stift(maler, farbe, g);
    maler.drawEllipse(p(0.5, 0.5, g), 0.34 * g, 0.34 * g);
    // The hook, clockwise over the top.
    maler.drawArc(rechteck(0.36, 0.26, 0.28, 0.26, g), 200 * 16, -230 * 16);
    maler.drawLine(p(0.5, 0.54, g), p(0.5, 0.62, g));
    maler.setPen(Qt::NoPen);
    maler.setBrush(QColor(farbe));
    maler.drawEllipse(p(0.5, 0.72, g), 0.045 * g, 0.045 * g);
}

void _mitteilungen(QPainter& maler, int g, const QString& farbe) {
    _stift(maler, farbe, g);
    QPainterPath weg;
    weg.moveTo(p(0.29, 0.64, g));
    weg.cubicTo(p(0.29, 0.34, g), p(0.37, 0.24, g), p(0.5, 0.24, g));
    weg.cubicTo(p(0.63, 0.24, g), p(0.71, 0.34, g), p(0.71, 0.64, g));
    maler.drawPath(weg);
    maler.drawLine(p(0.22, 0.64, g), p(0.78, 0.64, g));
    maler.drawArc(rechteck(0.43, 0.63, 0.14, 0.14, g), 0, -180 * 16);
    maler.drawLine(p(0.5, 0.24, g), p(0.5, 0.17, g));
}

void _einstellungen(QPainter& maler, int g, const QString& farbe) {
    // A filled shape only: no standard pen, so the wheel scales exactly with g.
    const QPointF mitte = p(0.5, 0.5, g);
    const double innen = 0.24 * g;
    const double aussen = 0.36 * g;
    const int zaehne = 8;
    const double halb = std::numbers::pi / zaehne;
    const double breite = halb * 0.52;

    QPainterPath weg;
    for (int nummer = 0; nummer < zaehne; ++nummer) {
        const double m = nummer * 2 * halb;
        const std::pair<double, double> ecken[] = {
            {m - breite, aussen},
            {m + breite, aussen},
            {m + halb - breite * 0.55, innen},
            {m + halb + breite * 0.55, innen},
        };
        for (const auto& [winkel, weite] : ecken) {
            // Angles run clockwise on screen (y grows downward).
            const QPointF punkt(mitte.x() + std::cos(winkel) * weite,
                                mitte.y() + std::sin(winkel) * weite);
            if (weg.elementCount() == 0)
                weg.moveTo(punkt);
            else
                weg.lineTo(punkt);
        }
    }
    weg.closeSubpath();

    QPainterPath loch;
    loch.addEllipse(mitte, 0.125 * g, 0.125 * g);

    maler.setPen(Qt::NoPen);
    // Cut out rather than painted over, so the hole shows whatever lies behind the icon.
    maler.fillPath(weg.subtracted(loch), QColor(farbe));
}

}  // namespace

const Zeilen& hauptbefehle_zeichner() {
    static const Zeilen zeilen{
        {QStringLiteral("artikel"), &_artikel},
        {QStringLiteral("abfragen"), &_abfragen},
        {QStringLiteral("shops"), &_shops},
        {QStringLiteral("export"), &_export},
        {QStringLiteral("suchen"), &_suchen},
        {QStringLiteral("filter"), &_filter},
        {QStringLiteral("hilfe"), &_hilfe},
        {QStringLiteral("mitteilungen"), &_mitteilungen},
        {QStringLiteral("einstellungen"), &_einstellungen},
    };
    return zeilen;
}

}  // namespace symbole

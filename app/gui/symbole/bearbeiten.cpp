// Editing and template icons: undo, finding mark, create, edit, delete, further source, market,
// price-location template and import. Coordinates are fractions of the canvas side, multiplied
// out in floating point and never snapped, so every picture scales linearly with g.

#include "symbole/symbole.h"

#include <QPainterPath>
#include <QPointF>

namespace symbole {

namespace {

// Filled dot without outline; leaves the painter without a pen and with the icon colour brush.
void punkt(QPainter& maler, int g, const QString& farbe, double x, double y, double r) {
    maler.setPen(Qt::NoPen);
    maler.setBrush(QColor(farbe));
    maler.drawEllipse(p(x, y, g), r * g, r * g);
}

void _rueckgaengig(QPainter& maler, int g, const QString& farbe) {
    _stift(maler, farbe, g);
    QPainterPath weg(p(0.74, 0.74, g));
    weg.cubicTo(p(0.86, 0.42, g), p(0.58, 0.26, g), p(0.31, 0.34, g));
    maler.drawPath(weg);
    // The arrowhead is its own open path, not joined to the curve's end.
    QPainterPath spitze(p(0.44, 0.24, g));
    spitze.lineTo(p(0.29, 0.33, g));
    spitze.lineTo(p(0.45, 0.44, g));
    maler.drawPath(spitze);
}

void _pruefung(QPainter& maler, int g, const QString& farbe) {
    _stift(maler, farbe, g);
    QPainterPath weg(p(0.5, 0.16, g));
    weg.lineTo(p(0.88, 0.8, g));
    weg.lineTo(p(0.12, 0.8, g));
    weg.closeSubpath();
    maler.drawPath(weg);
    linie(maler, g, 0.5, 0.4, 0.5, 0.58);
    punkt(maler, g, farbe, 0.5, 0.68, 0.045);
}

void _plus(QPainter& maler, int g, const QString& farbe) {
    _stift(maler, farbe, g, 1.9);
    linie(maler, g, 0.5, 0.2, 0.5, 0.8);
    linie(maler, g, 0.2, 0.5, 0.8, 0.5);
}

void _bearbeiten(QPainter& maler, int g, const QString& farbe) {
    _stift(maler, farbe, g);
    linie(maler, g, 0.24, 0.76, 0.68, 0.32);
    linie(maler, g, 0.68, 0.32, 0.8, 0.44);
    linie(maler, g, 0.8, 0.44, 0.36, 0.88);
    linie(maler, g, 0.36, 0.88, 0.18, 0.9);
    linie(maler, g, 0.18, 0.9, 0.24, 0.76);
}

void _loeschen(QPainter& maler, int g, const QString& farbe) {
    _stift(maler, farbe, g);
    linie(maler, g, 0.18, 0.3, 0.82, 0.3);
    linie(maler, g, 0.38, 0.3, 0.4, 0.18);
    linie(maler, g, 0.4, 0.18, 0.6, 0.18);
    linie(maler, g, 0.6, 0.18, 0.62, 0.3);
    linie(maler, g, 0.26, 0.3, 0.32, 0.86);
    linie(maler, g, 0.32, 0.86, 0.68, 0.86);
    linie(maler, g, 0.68, 0.86, 0.74, 0.3);
}

void _quelle(QPainter& maler, int g, const QString& farbe) {
    _stift(maler, farbe, g);
    maler.drawEllipse(p(0.28, 0.3, g), 0.13 * g, 0.13 * g);
    maler.drawEllipse(p(0.72, 0.7, g), 0.13 * g, 0.13 * g);
    linie(maler, g, 0.38, 0.4, 0.62, 0.6);
}

void _markt(QPainter& maler, int g, const QString& farbe) {
    _stift(maler, farbe, g);
    // Left open on purpose: start and end meet at the pin's point as two round caps.
    QPainterPath weg(p(0.5, 0.88, g));
    weg.cubicTo(p(0.5, 0.6, g), p(0.78, 0.56, g), p(0.78, 0.38, g));
    weg.cubicTo(p(0.78, 0.2, g), p(0.64, 0.12, g), p(0.5, 0.12, g));
    weg.cubicTo(p(0.36, 0.12, g), p(0.22, 0.2, g), p(0.22, 0.38, g));
    weg.cubicTo(p(0.22, 0.56, g), p(0.5, 0.6, g), p(0.5, 0.88, g));
    maler.drawPath(weg);
    punkt(maler, g, farbe, 0.5, 0.37, 0.085);
}

void _vorlage(QPainter& maler, int g, const QString& farbe) {
    _stift(maler, farbe, g);
    QPainterPath weg(p(0.24, 0.14, g));
    weg.lineTo(p(0.6, 0.14, g));
    weg.lineTo(p(0.78, 0.32, g));
    weg.lineTo(p(0.78, 0.86, g));
    weg.lineTo(p(0.24, 0.86, g));
    weg.closeSubpath();
    maler.drawPath(weg);
    linie(maler, g, 0.6, 0.14, 0.6, 0.32);
    linie(maler, g, 0.6, 0.32, 0.78, 0.32);
}

void _importieren(QPainter& maler, int g, const QString& farbe) {
    _stift(maler, farbe, g);
    linie(maler, g, 0.5, 0.58, 0.5, 0.16);
    linie(maler, g, 0.34, 0.32, 0.5, 0.16);
    linie(maler, g, 0.66, 0.32, 0.5, 0.16);
    linie(maler, g, 0.2, 0.72, 0.2, 0.82);
    linie(maler, g, 0.2, 0.82, 0.8, 0.82);
    linie(maler, g, 0.8, 0.72, 0.8, 0.82);
}

}  // namespace

const Zeilen& bearbeiten_zeichner() {
    static const Zeilen zeilen{
        {QStringLiteral("rueckgaengig"), &_rueckgaengig},
        {QStringLiteral("pruefung"), &_pruefung},
        {QStringLiteral("plus"), &_plus},
        {QStringLiteral("bearbeiten"), &_bearbeiten},
        {QStringLiteral("loeschen"), &_loeschen},
        {QStringLiteral("quelle"), &_quelle},
        {QStringLiteral("markt"), &_markt},
        {QStringLiteral("vorlage"), &_vorlage},
        {QStringLiteral("importieren"), &_importieren},
    };
    return zeilen;
}

}  // namespace symbole

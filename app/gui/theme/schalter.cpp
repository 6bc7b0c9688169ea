#include "theme/schalter.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace theme {

Themenschalter::Themenschalter(const Palette& start_farben, QWidget* parent)
    : QAbstractButton(parent), farben(start_farben) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(BREITE, HOEHE);
    // Reachable by Tab, but a click does not take the focus away from where the user works.
    setFocusPolicy(Qt::TabFocus);
}

void Themenschalter::farben_setzen(const Palette& neue) {
    farben = neue;
    update();
}

QSize Themenschalter::sizeHint() const { return {BREITE, HOEHE}; }

QColor Themenschalter::farbe(const char* rolle) const {
    // A palette without the role paints black rather than failing inside a paint event.
    const auto it = farben.find(QString::fromLatin1(rolle));
    return it != farben.end() ? QColor(it->second) : QColor(Qt::black);
}

void Themenschalter::paintEvent(QPaintEvent* ereignis) {
    Q_UNUSED(ereignis);  // the whole switch is painted every time
    QPainter maler(this);
    maler.setRenderHint(QPainter::Antialiasing);

    // All geometry comes from the constants, not from the current rectangle.
    const bool dunkel = isChecked();
    const qreal radius = HOEHE / 2.0;

    maler.setPen(Qt::NoPen);
    maler.setBrush(farbe(dunkel ? "akzent" : "rand_stark"));
    maler.drawRoundedRect(QRectF(0, 0, BREITE, HOEHE), radius, radius);

    const qreal knauf = radius - 3.0;
    const QPointF mitte = dunkel ? QPointF(BREITE - radius, radius) : QPointF(radius, radius);
    maler.setBrush(QColor(0xff, 0xff, 0xff));
    maler.drawEllipse(mitte, knauf, knauf);

    const QColor tinte = farbe(dunkel ? "akzent" : "schrift_leise");
    if (dunkel) {
        // Crescent: a disk minus a slightly smaller one shifted to the upper right.
        QPainterPath mond;
        mond.addEllipse(mitte + QPointF(0.6, 0.0), knauf * 0.62, knauf * 0.62);
        QPainterPath aussparung;
        aussparung.addEllipse(mitte + QPointF(2.9, -1.1), knauf * 0.58, knauf * 0.58);
        maler.fillPath(mond.subtracted(aussparung), tinte);
    } else {
        maler.setBrush(tinte);
        maler.drawEllipse(mitte, knauf * 0.34, knauf * 0.34);
        QPen stift(tinte, 1.25);
        stift.setCapStyle(Qt::RoundCap);
        maler.setPen(stift);
        maler.setBrush(Qt::NoBrush);
        for (int nummer = 0; nummer < 8; ++nummer) {
            const qreal winkel = qDegreesToRadians(nummer * 45.0);
            const QPointF richtung(qCos(winkel), qSin(winkel));
            maler.drawLine(mitte + knauf * 0.55 * richtung, mitte + knauf * 0.82 * richtung);
        }
    }
    maler.end();
}

}  // namespace theme

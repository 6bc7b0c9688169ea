// The product's logo mark, painted like the icons so it follows the palette's accent colour.

#include "symbole/symbole.h"

#include <QPointF>
#include <QRectF>

#include <algorithm>

namespace symbole {

namespace {

constexpr double DIAGONALE = 0.7071;  // cos 45 deg, as the mark has always been drawn

}  // namespace

QPixmap logo(int groesse, const QString& farbe, const std::optional<QString>& /*auge*/) {
    auto leinwand = _leinwand(groesse);
    QPainter& maler = leinwand.maler;

    const QPointF mitte(groesse / 2.0, groesse / 2.0);
    const double aussen = groesse * 0.435;
    const double ring2 = groesse * 0.297;
    const double ring3 = groesse * 0.163;
    const double ziel_ab = aussen * 0.8;

    // Translucent wedge from the upper right to straight up, under everything else.
    QColor leuchten(farbe);
    leuchten.setAlphaF(0.26);
    maler.setPen(Qt::NoPen);
    maler.setBrush(leuchten);
    maler.drawPie(QRectF(mitte.x() - aussen, mitte.y() - aussen, 2 * aussen, 2 * aussen),
                  45 * 16, 45 * 16);

    // The rings have their own pen: thicker floor than the standard pen, default join.
    QPen stift{QColor(farbe)};
    stift.setWidthF(std::max(1.3, groesse * 0.042));
    stift.setCapStyle(Qt::RoundCap);
    maler.setPen(stift);
    maler.setBrush(Qt::NoBrush);
    maler.drawEllipse(mitte, aussen, aussen);
    maler.drawEllipse(mitte, ring2, ring2);
    maler.drawEllipse(mitte, ring3, ring3);

    const double strahl = (aussen * 1.04) * DIAGONALE;
    maler.drawLine(mitte, QPointF(groesse / 2.0 + strahl, groesse / 2.0 - strahl));

    maler.setPen(Qt::NoPen);
    maler.setBrush(QColor(farbe));
    const double ziel = ziel_ab * DIAGONALE;
    maler.drawEllipse(QPointF(groesse / 2.0 + ziel, groesse / 2.0 - ziel), aussen * 0.135,
                      aussen * 0.135);
    maler.drawEllipse(mitte, aussen * 0.15, aussen * 0.15);

    return leinwand.fertig();
}

QIcon logo_symbol(int groesse, const QString& farbe, const std::optional<QString>& /*auge*/) {
    return QIcon(logo(groesse, farbe));
}

}  // namespace symbole

#include "auswertungen/diagramm.h"

#include "auswertungen/animation.h"

#include <QPainter>

namespace auswertungen {

Diagramm::Diagramm(const theme::Palette& farben_, QWidget* parent) : QWidget(parent), farben(farben_) {}

void Diagramm::farben_setzen(const theme::Palette& neue_farben) {
    farben = neue_farben;
    update();
}

void Diagramm::_setp(double v) {
    _p = v;
    update();
}

QColor Diagramm::farbe(const char* rolle) const {
    const QColor c = QColor::fromString(theme::farbtext(farben, rolle));
    return c.isValid() ? c : QColor(Qt::black);
}

void Diagramm::aufdecken() {
    _p = 0.0;
    _animation(this, [this](double v) { _setp(v); });
}

void Diagramm::leer_malen(QPainter& maler, const QString& text) const {
    maler.setPen(farbe("schrift_zart"));
    maler.drawText(rect(), Qt::AlignCenter, text);
}

}  // namespace auswertungen

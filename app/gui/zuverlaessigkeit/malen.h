#pragma once
// What both cockpit charts paint alike: colours by palette role, and the empty state.

#include "sprache/sprache.h"
#include "theme/farben.h"

#include <QColor>
#include <QPainter>
#include <QWidget>

namespace zuverlaessigkeit {

inline QColor farbe(const theme::Palette& farben, const char* rolle) { return QColor(theme::farbtext(farben, rolle)); }

// Without data: the centred note in the faint colour. Returns whether it painted it.
inline bool leer_malen(QPainter& maler, const QWidget& diagramm, const theme::Palette& farben, bool leer) {
    if (!leer) return false;
    maler.setPen(farbe(farben, "schrift_zart"));
    maler.drawText(diagramm.rect(), Qt::AlignCenter, sprache::t("Noch keine Abfragen im gewählten Zeitraum."));
    return true;
}

}  // namespace zuverlaessigkeit

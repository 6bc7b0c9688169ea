#include "artikelliste/zaehlerzeile.h"

#include "artikelliste/zaehler.h"
#include "theme/tooltip.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include <cmath>

namespace artikelliste {

int Zaehlerzeile::breite_fuer(const QString& zeile) const {
    const QMargins r = contentsMargins();
    // Rounded up: the drawing measures fractions, a rounded-down width would lose the end.
    return int(std::ceil(QFontMetricsF(font()).horizontalAdvance(zeile))) + 2 * margin() + r.left() + r.right();
}

QString Zaehlerzeile::gezeigter_text() const {
    QString zeile = text();
    const int platz = width();
    while (breite_fuer(zeile) > platz) {
        const qsizetype ende = zeile.lastIndexOf(ZAEHLER_TRENNER);
        if (ende <= 0) return zeile;
        zeile.truncate(ende);
    }
    return zeile;
}

QSize Zaehlerzeile::sizeHint() const {
    return {breite_fuer(text()), QLabel::sizeHint().height()};
}

QSize Zaehlerzeile::minimumSizeHint() const {
    const qsizetype ende = text().indexOf(ZAEHLER_TRENNER);
    return {breite_fuer(ende > 0 ? text().left(ende) : text()), QLabel::minimumSizeHint().height()};
}

void Zaehlerzeile::paintEvent(QPaintEvent*) {
    QPainter maler(this);
    const QRect flaeche = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&maler, flaeche, int(alignment()), palette(), isEnabled(), gezeigter_text(), foregroundRole());
}

bool Zaehlerzeile::event(QEvent* ereignis) {
    if (ereignis->type() == QEvent::ToolTip && gekuerzt()) {
        QToolTip::showText(static_cast<QHelpEvent*>(ereignis)->globalPos(), theme::fremdtext_tooltip(text()), this);
        return true;
    }
    return QLabel::event(ereignis);
}

}  // namespace artikelliste

/*
 * Measures and paints label text with break chances added on the fly, and sets up and recolours
 * framed status lines. Measuring and painting must agree on the broken text, the wrap flags and
 * the margins, otherwise lines are cut off or space stays empty. A status frame's border and its
 * text take one colour from the same role lookup.
 */
#include "theme/statuszeile.h"

#include "theme/tooltip.h"

#include <QFrame>
#include <QPainter>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace theme {

int Meldungszeile::zeilen_hoehe(int breite) const {
    // The height is practically unlimited so that only the width limits the wrapping. A field
    // narrower than its margins gives a negative width, which is raised to 1: 10 px less 2 * 12 is
    // -14, measured as 1.
    const QRect platz(0, 0, std::max(1, breite), 100000);
    return fontMetrics().boundingRect(platz, int(Qt::TextWordWrap | alignment()), mit_bruchstellen(text())).height();
}

QRect Meldungszeile::textfeld() const {
    QRect feld = contentsRect();
    if (margin() > 0) feld.adjust(margin(), margin(), -margin(), -margin());
    return feld;
}

int Meldungszeile::heightForWidth(int breite) const {
    const QMargins r = contentsMargins();
    // Counterpart of textfeld(): what is taken off the width sideways comes back on the height.
    // With margin() 4 and no contents margins, a width of 200 measures the text at 192 and adds 8
    // to its height.
    return zeilen_hoehe(breite - r.left() - r.right() - 2 * std::max(0, margin())) + r.top() + r.bottom() +
           2 * std::max(0, margin());
}

QSize Meldungszeile::minimumSizeHint() const {
    // One line at least; the layout asks heightForWidth for the rest.
    const QSize basis = QLabel::minimumSizeHint();
    return {basis.width(), std::max(basis.height(), fontMetrics().height())};
}

void Meldungszeile::paintEvent(QPaintEvent*) {
    QPainter maler(this);
    maler.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    maler.setFont(font());
    maler.drawText(textfeld(), int(Qt::TextWordWrap | alignment()), mit_bruchstellen(text()));
}

Statusfeld statusfeld_bauen(QWidget* eltern, const QMargins& raender) {
    Statusfeld s;
    s.feld = new QFrame(eltern);
    s.feld->setProperty("rolle", QStringLiteral("statusfeld"));
    s.aufbau = new QVBoxLayout(s.feld);
    s.aufbau->setContentsMargins(raender);
    s.zeile = new QLabel(s.feld);
    s.zeile->setTextFormat(Qt::PlainText);
    s.zeile->setWordWrap(true);
    s.aufbau->addWidget(s.zeile);
    return s;
}

QString statusrolle(const QString& art) {
    if (art == QLatin1String("gut") || art == QLatin1String("warnung") || art == QLatin1String("fehler")) return art;
    return QStringLiteral("akzent");
}

void status_melden(QFrame* feld, QLabel* zeile, const Palette& farben, const QString& text, const QString& art) {
    const QString farbe = farbtext(farben, statusrolle(art));
    // The selector needs the property set in statusfeld_bauen. A QLabel is a QFrame too, so a bare
    // QFrame rule would also draw the border on the message line inside.
    if (feld)
        feld->setStyleSheet(QStringLiteral("QFrame[rolle=\"statusfeld\"] { border-left: 4px solid ") + farbe +
                            QStringLiteral("; }"));
    if (zeile) {
        zeile->setStyleSheet(QStringLiteral("color: ") + farbe + QStringLiteral("; font-weight: 600;"));
        zeile->setText(text);
    }
}

}  // namespace theme

#include "theme/statuszeile.h"

#include "theme/tooltip.h"

#include <QFrame>
#include <QHelpEvent>
#include <QToolTip>
#include <QFontMetricsF>
#include <QPainter>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace theme {

int Meldungszeile::zeilen_hoehe(int breite) const {
    const QRect platz(0, 0, std::max(1, breite), 100000);
    return fontMetrics().boundingRect(platz, int(Qt::TextWordWrap | alignment()), mit_bruchstellen(text())).height();
}

void Meldungszeile::einzeilig_setzen(bool einzeilig) {
    if (einzeilig_ == einzeilig) return;
    einzeilig_ = einzeilig;
    setWordWrap(!einzeilig);
    updateGeometry();
    update();
}

QString Meldungszeile::eine_zeile() const {
    QString zeile = text();
    for (QChar& zeichen : zeile)
        if (zeichen == u'\n' || zeichen == u'\r' || zeichen == QChar::LineSeparator || zeichen == QChar::ParagraphSeparator)
            zeichen = u' ';
    return zeile;
}

QRect Meldungszeile::textfeld() const {
    QRect feld = contentsRect();
    if (margin() > 0) feld.adjust(margin(), margin(), -margin(), -margin());
    return feld;
}

QString Meldungszeile::gezeigter_text() const {
    if (!einzeilig_) return text();
    return fontMetrics().elidedText(eine_zeile(), Qt::ElideRight, std::max(0, textfeld().width()));
}

bool Meldungszeile::gekuerzt() const { return einzeilig_ && gezeigter_text() != eine_zeile(); }

QString Meldungszeile::tooltip_text() const {
    if (!gekuerzt()) return toolTip();
    // Messages carry outside texts (addresses, file names): shown literally.
    return fremdtext_tooltip(text()) + fremdtext_tooltip(toolTip());
}

int Meldungszeile::heightForWidth(int breite) const {
    if (einzeilig_) return sizeHint().height();
    const QMargins r = contentsMargins();
    return zeilen_hoehe(breite - r.left() - r.right() - 2 * std::max(0, margin())) + r.top() + r.bottom() +
           2 * std::max(0, margin());
}

QSize Meldungszeile::sizeHint() const {
    if (!einzeilig_) return QLabel::sizeHint();
    const QMargins r = contentsMargins();
    const int rand = 2 * std::max(0, margin());
    // Rounded up: the eliding measures the text's fractional width, and a text that got its
    // rounded-down width back would lose its end.
    int breite = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(eine_zeile()))) + r.left() + r.right() + rand;
    if (wunschbreite_ > 0) breite = std::min(breite, wunschbreite_);
    return {breite, fontMetrics().height() + r.top() + r.bottom() + rand};
}

void Meldungszeile::wunschbreite_begrenzen(int breite) {
    wunschbreite_ = std::max(0, breite);
    updateGeometry();
}

QSize Meldungszeile::minimumSizeHint() const {
    if (einzeilig_) return {0, sizeHint().height()};
    // One line at least; the layout asks heightForWidth for the rest.
    const QSize basis = QLabel::minimumSizeHint();
    return {basis.width(), std::max(basis.height(), fontMetrics().height())};
}

void Meldungszeile::paintEvent(QPaintEvent*) {
    QPainter maler(this);
    maler.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    maler.setFont(font());
    if (einzeilig_)
        maler.drawText(textfeld(), int(Qt::TextSingleLine | alignment()), gezeigter_text());
    else
        maler.drawText(textfeld(), int(Qt::TextWordWrap | alignment()), mit_bruchstellen(text()));
}

bool Meldungszeile::event(QEvent* ereignis) {
    if (ereignis->type() == QEvent::ToolTip && gekuerzt()) {
        QToolTip::showText(static_cast<QHelpEvent*>(ereignis)->globalPos(), tooltip_text(), this);
        return true;
    }
    return QLabel::event(ereignis);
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
    if (feld)
        feld->setStyleSheet(QStringLiteral("QFrame[rolle=\"statusfeld\"] { border-left: 4px solid ") + farbe +
                            QStringLiteral("; }"));
    if (zeile) {
        zeile->setStyleSheet(QStringLiteral("color: ") + farbe + QStringLiteral("; font-weight: 600;"));
        zeile->setText(text);
    }
}

}  // namespace theme

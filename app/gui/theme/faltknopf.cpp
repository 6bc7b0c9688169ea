/*
 * Gives a push button a second, narrow form without ever changing its text(). falten() switches
 * the state and the width reservation, _gefaltete_option() builds the narrow look, and sizeHint()
 * and paintEvent() both take it from there, so the measured and the drawn button agree. While
 * folded, event() supplies the caption as the tool tip.
 */
#include "theme/faltknopf.h"

#include <QHelpEvent>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QStylePainter>
#include <QToolTip>

#include <algorithm>

Faltknopf::Faltknopf(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

void Faltknopf::faltform_setzen(const QIcon& symbol, const QString& kurz) {
    faltsymbol_ = symbol;
    kurz_ = kurz;
    // Unfolded, neither value is used, so nothing needs a new layout or repaint.
    if (gefaltet_) {
        updateGeometry();
        update();
    }
}

void Faltknopf::falten(bool gefaltet) {
    // A second falten(true) would store the folded minimum, for example 0 instead of 140, and lose
    // the caption's width.
    if (gefaltet_ == gefaltet) return;
    gefaltet_ = gefaltet;
    if (gefaltet) {
        // A caption's reserve would keep the folded button as wide as before.
        reserviert_ = minimumWidth();
        setMinimumWidth(0);
    } else {
        // The minimum may have been raised while folded: with 36 now and 140 stored, 140 wins.
        setMinimumWidth(std::max(minimumWidth(), reserviert_));
    }
    updateGeometry();
    update();
}

void Faltknopf::_gefaltete_option(QStyleOptionButton& option) const {
    initStyleOption(&option);
    option.text = kurz_;
    if (!faltsymbol_.isNull()) option.icon = faltsymbol_;
    // A button that has neither icon nor mark keeps its caption rather than turning blank.
    if (option.icon.isNull() && kurz_.isEmpty()) option.text = text();
}

QSize Faltknopf::sizeHint() const {
    if (!gefaltet_) return QPushButton::sizeHint();
    QStyleOptionButton option;
    _gefaltete_option(option);
    // The sum QPushButton makes, without its stand-in width for an empty caption.
    int breite = 0;
    int hoehe = fontMetrics().height();
    if (!option.icon.isNull()) {
        breite += option.iconSize.width();
        hoehe = std::max(hoehe, option.iconSize.height());
    }
    if (!option.text.isEmpty()) {
        // The gap counts only between icon and mark: 16 + 4 + 8 gives 28 before the style adds its
        // padding.
        if (breite > 0) breite += 4;
        breite += fontMetrics().size(Qt::TextShowMnemonic, option.text).width();
    }
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, QSize(breite, hoehe), this);
}

QSize Faltknopf::minimumSizeHint() const { return gefaltet_ ? sizeHint() : QPushButton::minimumSizeHint(); }

void Faltknopf::paintEvent(QPaintEvent* ereignis) {
    if (!gefaltet_) {
        QPushButton::paintEvent(ereignis);
        return;
    }
    QStylePainter maler(this);
    QStyleOptionButton option;
    _gefaltete_option(option);
    maler.drawControl(QStyle::CE_PushButton, option);
}

QString Faltknopf::lesbare_beschriftung(const QString& text) {
    QString lesbar;
    lesbar.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "&&" is a literal ampersand, a single "&" marks the shortcut letter.
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size()) ++i;
        else if (text.at(i) == QLatin1Char('&')) continue;
        lesbar += text.at(i);
    }
    lesbar = lesbar.trimmed();
    // Trimming first lets the mark be found before trailing spaces; "&Mehr ▾" ends as "Mehr".
    if (lesbar.endsWith(QChar(0x25BE))) lesbar.chop(1);
    return lesbar.trimmed();
}

bool Faltknopf::event(QEvent* ereignis) {
    if (gefaltet_ && ereignis->type() == QEvent::ToolTip) {
        const QString name = lesbare_beschriftung(text());
        const QString eigen = toolTip();
        QString zeigen = name;
        // A tip equal to the caption is not shown twice.
        if (!eigen.isEmpty() && eigen != name)
            zeigen = Qt::mightBeRichText(eigen) ? QStringLiteral("<b>%1</b><br/>%2").arg(name.toHtmlEscaped(), eigen)
                                                : name + QStringLiteral("\n") + eigen;
        QToolTip::showText(static_cast<QHelpEvent*>(ereignis)->globalPos(), zeigen, this);
        return true;
    }
    return QPushButton::event(ereignis);
}

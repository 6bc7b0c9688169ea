#include "theme/kurzwahl.h"

#include "theme/tooltip.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolTip>

#include <algorithm>

namespace theme {

int Kurzwahl::textfeld_breite() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect feld = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    int breite = feld.width() - 2;  // the label's own margin inside the field
    if (!option.currentIcon.isNull()) breite -= option.iconSize.width() + 4;
    return std::max(0, breite);
}

QString Kurzwahl::gezeigter_text() const {
    const QString text = currentText();
    if (isEditable() || fontMetrics().horizontalAdvance(text) <= textfeld_breite()) return text;
    return fontMetrics().elidedText(text, Qt::ElideMiddle, textfeld_breite());
}

QString Kurzwahl::tooltip_text() const {
    if (!gekuerzt()) return toolTip();
    // Entries may be outside text (a retailer's address): shown literally.
    const QString ganz = fremdtext_tooltip(currentText());
    return toolTip().isEmpty() ? ganz : ganz + QStringLiteral("<br><br>") + fremdtext_tooltip(toolTip());
}

int Kurzwahl::listenbreite() const {
    const QAbstractItemView* liste = view();
    const QFontMetrics masse = liste ? liste->fontMetrics() : fontMetrics();
    int text = 0;
    for (int i = 0; i < count(); ++i) {
        int breite = masse.horizontalAdvance(itemText(i));
        if (!itemIcon(i).isNull()) breite += iconSize().width() + 4;
        text = std::max(text, breite);
    }
    // The item's margins, the list's frame, and the scroll bar once the list scrolls.
    const int rand = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 12;
    const int rahmen = liste ? 2 * liste->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, liste) : 4;
    const int leiste = count() > maxVisibleItems() ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) : 0;
    return text + rand + rahmen + leiste;
}

void Kurzwahl::showPopup() {
    // The entries are told apart in full in the open list, however narrow the closed field.
    if (QAbstractItemView* liste = view()) liste->setMinimumWidth(std::max(listenbreite(), AUSWAHL_HOECHSTBREITE));
    QComboBox::showPopup();
}

void Kurzwahl::paintEvent(QPaintEvent*) {
    // QComboBox's own painting, with the label's text elided in the middle instead of cut.
    QStylePainter maler(this);
    maler.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    maler.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
        option.currentText = placeholderText();
    } else {
        option.currentText = gezeigter_text();
    }
    maler.drawControl(QStyle::CE_ComboBoxLabel, option);
}

bool Kurzwahl::event(QEvent* ereignis) {
    if (ereignis->type() == QEvent::ToolTip && gekuerzt()) {
        QToolTip::showText(static_cast<QHelpEvent*>(ereignis)->globalPos(), tooltip_text(), this);
        return true;
    }
    return QComboBox::event(ereignis);
}

}  // namespace theme

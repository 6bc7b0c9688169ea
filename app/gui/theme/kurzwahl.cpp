#include "theme/kurzwahl.h"

#include "theme/tooltip.h"
#include "vokabular/vokabular.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolTip>

#include <algorithm>

namespace theme {

int Kurzwahl::textfeld_breite(const QStyleOptionComboBox& option) const {
    const QRect feld = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    int breite = feld.width() - 2;  // the label's own margin inside the field
    if (!option.currentIcon.isNull()) breite -= option.iconSize.width() + 4;
    return std::max(0, breite);
}

QString Kurzwahl::gezeigter_text() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return gezeigter_text(option);
}

QString Kurzwahl::gezeigter_text(const QStyleOptionComboBox& option) const {
    const QString text = currentText();
    const int platz = textfeld_breite(option);
    if (isEditable() || fontMetrics().horizontalAdvance(text) <= platz) return text;
    // A count after the name gives its room to the name, whose beginning and end tell
    // neighbours apart; the open list and the tool tip keep the count.
    const QString name = ohne_anzahl(text);
    if (!haendler_) return fontMetrics().elidedText(name, Qt::ElideMiddle, platz);
    QStringList namen;
    for (int i = 0; i < count(); ++i) namen << ohne_anzahl(itemText(i));
    return vokabular::haendler_gekuerzt(name, fontMetrics(), platz, vokabular::haendler_nachbarn(namen));
}

void Kurzwahl::haendler_setzen(bool an) {
    haendler_ = an;
    update();
}

QString Kurzwahl::ohne_anzahl(const QString& text) {
    static const QRegularExpression zahl_am_ende(QStringLiteral("^(.*\\S)\\s+\\([0-9.,\\s]+\\)$"));
    const QRegularExpressionMatch teile = zahl_am_ende.match(text);
    return teile.hasMatch() ? teile.captured(1) : text;
}

QString Kurzwahl::tooltip_text() const { return gekuerzt() ? ganzer_tooltip() : toolTip(); }

QString Kurzwahl::ganzer_tooltip() const {
    // Entries may be outside text (a retailer's address): shown literally.
    const QString ganz = fremdtext_tooltip(currentText());
    return toolTip().isEmpty() ? ganz : ganz + fremdtext_tooltip(toolTip());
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
    // The item's margins, the list's frame, and the scroll bar once the list scrolls; the
    // items as the list's delegate and style sheet size them, where that is more.
    const int rand = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 12;
    if (liste) text = std::max(text + rand, liste->sizeHintForColumn(0));
    else text += rand;
    // The list's frame as the style sheet draws it (border and padding), which the style's
    // frame metric leaves out; it holds from the polish on.
    int rahmen = 6;
    if (liste) {
        liste->ensurePolished();
        const QMargins r = liste->contentsMargins();
        rahmen = r.left() + r.right() + 2;
    }
    int leiste = 0;
    if (count() > maxVisibleItems()) {
        // The style sheet may draw the bar wider than the style's metric.
        leiste = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        if (liste && liste->verticalScrollBar()) leiste = std::max(leiste, liste->verticalScrollBar()->sizeHint().width());
        leiste += 4;
    }
    return text + rahmen + leiste;
}

QSize Kurzwahl::sizeHint() const { return QComboBox::sizeHint().boundedTo(maximumSize()); }

QSize Kurzwahl::minimumSizeHint() const { return QComboBox::minimumSizeHint().boundedTo(maximumSize()); }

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
        option.currentText = gezeigter_text(option);
    }
    maler.drawControl(QStyle::CE_ComboBoxLabel, option);
}

bool Kurzwahl::event(QEvent* ereignis) {
    if (ereignis->type() == QEvent::ToolTip && gekuerzt()) {
        QToolTip::showText(static_cast<QHelpEvent*>(ereignis)->globalPos(), ganzer_tooltip(), this);
        return true;
    }
    return QComboBox::event(ereignis);
}

}  // namespace theme

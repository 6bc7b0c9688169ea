#pragma once
// The placeholders of a window that show cut: every shown line edit whose placeholder is wider
// than the text area the field lays it out in, and whose tool tip does not hold it whole either.

#include <QLineEdit>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QWidget>

namespace testbib {

// The width QLineEdit draws its text in: the style's contents rectangle less the text margins
// and its own 2 px each side.
inline int textfeldbreite(const QLineEdit* feld) {
    QStyleOptionFrame option;
    option.initFrom(feld);
    option.rect = feld->rect();
    option.lineWidth = feld->hasFrame() ? feld->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, feld) : 0;
    const QRect bereich =
        feld->style()->subElementRect(QStyle::SE_LineEditContents, &option, feld).marginsRemoved(feld->textMargins());
    return bereich.width() - 4;
}

// "name: placeholder (needed > there)" per cut one; empty when all show whole.
inline QStringList abgeschnittene_platzhalter(const QWidget* fenster) {
    QStringList abgeschnitten;
    for (const QLineEdit* feld : fenster->findChildren<QLineEdit*>()) {
        const QString platzhalter = feld->placeholderText();
        if (platzhalter.isEmpty() || !feld->isVisible() || !feld->text().isEmpty()) continue;
        const int noetig = feld->fontMetrics().horizontalAdvance(platzhalter);
        const int da = textfeldbreite(feld);
        if (noetig <= da || feld->toolTip().contains(platzhalter)) continue;
        abgeschnitten << QStringLiteral("%1: %2 (%3 > %4)").arg(feld->objectName(), platzhalter).arg(noetig).arg(da);
    }
    return abgeschnitten;
}

// The rows of a placeholder test: both languages, at the smallest and a common screen.
inline void platzhalter_zeilen() {
    QTest::addColumn<QString>("sprache");
    QTest::addColumn<QSize>("groesse");
    for (const char* sprache : {"de", "en"}) {
        QTest::addRow("%s, 1024x600", sprache) << QString::fromLatin1(sprache) << QSize(1024, 600);
        QTest::addRow("%s, 1366x768", sprache) << QString::fromLatin1(sprache) << QSize(1366, 768);
    }
}

}  // namespace testbib

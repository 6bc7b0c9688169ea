/*
 * Plain text format makes markup characters in names or page texts appear literally instead of
 * being rendered.
 */
#include "picker/beschriftung.h"

#include <QLabel>

namespace picker {

QLabel* beschriftung(const QString& text, const QString& rolle) {
    auto* marke = new QLabel(text);
    marke->setTextFormat(Qt::PlainText);
    marke->setProperty("rolle", rolle);
    marke->setWordWrap(true);
    return marke;
}

}  // namespace picker

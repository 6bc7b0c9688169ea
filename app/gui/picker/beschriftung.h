#pragma once
// Word-wrapping labels of the article dialog and the main window's cards.

#include <QString>

class QLabel;

namespace picker {

// A new label without parent showing `text` as plain text, word wrap on, style role `rolle`
// (the dynamic property "rolle"); the caller places it in a layout.
QLabel* beschriftung(const QString& text, const QString& rolle = QStringLiteral("hinweis"));

}  // namespace picker

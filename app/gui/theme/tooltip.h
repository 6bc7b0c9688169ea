#pragma once
// Tooltips that wrap and show their text literally: outside text (addresses, currencies and
// tier quantities read from pages) and the program's own long explanations.
// Qt shows a tooltip as rich text as soon as it looks like markup, so such text is never handed
// over as it is.

#include <QString>

namespace theme {

// Longest run of characters without a break chance that a tooltip keeps unbroken.
inline constexpr int TOOLTIP_LAUF = 30;

// `text` as a tooltip that shows it literally and wraps: HTML-escaped rich text that keeps line
// breaks and runs of blanks, with zero-width break chances (U+200B) in runs longer than
// TOOLTIP_LAUF characters (after "/", "?", "&", "=", "#", ".", "-", "_", else every
// TOOLTIP_LAUF characters), so a long address does not make a tooltip as wide as the screen.
// The empty text stays empty: no tooltip.
QString fremdtext_tooltip(const QString& text);

// `text` as plain text with the same break chances (U+200B) in runs longer than
// TOOLTIP_LAUF characters, for a wrapping label that would otherwise break such a run (a file
// path) anywhere.
QString mit_bruchstellen(const QString& text);

}  // namespace theme

// Outside text as a wrapping tooltip.
#include "theme/tooltip.h"

#include "basis/text.h"

namespace theme {

namespace {

constexpr char16_t BRUCHSTELLE = u'\u200b';

bool trennt_danach(char32_t c) {
    return c == U'/' || c == U'?' || c == U'&' || c == U'=' || c == U'#' || c == U'.' || c == U'-' || c == U'_';
}

// `lauf` (no white space in it) with break chances where Qt would find none.
QString lauf_brechbar(const std::u32string& lauf) {
    if (lauf.size() <= static_cast<size_t>(TOOLTIP_LAUF)) return basis::aus_codepunkten(lauf);
    std::u32string aus;
    int seit_bruch = 0;
    for (size_t i = 0; i < lauf.size(); ++i) {
        aus.push_back(lauf[i]);
        ++seit_bruch;
        const bool letztes = i + 1 == lauf.size();
        if (!letztes && (trennt_danach(lauf[i]) || seit_bruch >= TOOLTIP_LAUF)) {
            aus.push_back(BRUCHSTELLE);
            seit_bruch = 0;
        }
    }
    return basis::aus_codepunkten(aus);
}

}  // namespace

QString mit_bruchstellen(const QString& text) {
    // Whole code points, so no surrogate pair is split by a break chance.
    const std::u32string punkte = basis::codepunkte(text);
    QString brechbar;
    brechbar.reserve(text.size());
    std::u32string lauf;
    for (const char32_t c : punkte) {
        if (basis::ist_leerraum(c)) {
            brechbar += lauf_brechbar(lauf);
            lauf.clear();
            brechbar += basis::aus_codepunkten(std::u32string(1, c));
        } else {
            lauf.push_back(c);
        }
    }
    brechbar += lauf_brechbar(lauf);
    return brechbar;
}

QString fremdtext_tooltip(const QString& text) {
    if (text.isEmpty()) return QString();
    return QStringLiteral("<p style='white-space:pre-wrap'>") + mit_bruchstellen(text).toHtmlEscaped() +
           QStringLiteral("</p>");
}

}  // namespace theme

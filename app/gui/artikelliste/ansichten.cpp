// The saved filter views as data: names, look-up by name, menu order.
#include "artikelliste/ansichten.h"

#include "basis/text.h"

#include <QByteArray>

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace artikelliste {

// The pointer leads into `eintrag` itself, so it holds only while that record lives and is not
// changed.
const basis::Json* ansichtsfeld(const basis::Json& eintrag, const char* name) {
    if (!eintrag.is_object()) return nullptr;
    const auto it = eintrag.find(name);
    return it == eintrag.end() ? nullptr : &*it;
}

QString ansichtstext(const basis::Json& wert) { return basis::json_wert_text(wert, basis::JsonStil::kompakt); }

QString _ansichtsname(const basis::Json& ansicht) {
    const basis::Json* name = ansichtsfeld(ansicht, "name");
    return name ? ansichtstext(*name) : QString();
}

std::optional<std::size_t> _gleichnamige_ansicht(const basis::Json& ansichten, const QString& name) {
    if (!ansichten.is_array()) return std::nullopt;
    const QString gesucht = basis::falten(name);
    // The index counts positions in the array as passed, not in sorted order. Elements that are no
    // objects are skipped, since their name reads as "" and would match an empty search.
    for (std::size_t i = 0; i < ansichten.size(); ++i)
        if (ansichten[i].is_object() && basis::falten(_ansichtsname(ansichten[i])) == gesucht) return i;
    return std::nullopt;
}

basis::Json _ansichten_ordnen(const basis::Json& ansichten) {
    if (!ansichten.is_array()) return ansichten;
    // Each name is folded once, and pointers are sorted instead of whole records; they stay valid
    // because `ansichten` is not touched until the copying below. "beta", "Alpha", "alpha" come
    // out as "Alpha", "alpha", "beta".
    std::vector<std::pair<QString, const basis::Json*>> reihe;
    reihe.reserve(ansichten.size());
    for (const basis::Json& a : ansichten) reihe.emplace_back(basis::falten(_ansichtsname(a)), &a);
    std::stable_sort(reihe.begin(), reihe.end(), [](const auto& x, const auto& y) {
        return basis::codepunkt_vergleich(x.first, y.first) < 0;
    });
    basis::Json geordnet = basis::Json::array();
    for (const auto& [schluessel, a] : reihe) geordnet.push_back(*a);
    return geordnet;
}

basis::Json ansichten_lesen(const QString& text) {
    basis::Json ansichten = basis::Json::array();
    // Held in a named variable because the string_view below only borrows these bytes.
    const QByteArray utf8 = text.isEmpty() ? QByteArrayLiteral("[]") : text.toUtf8();
    const std::optional<basis::Json> gelesen = basis::json_versuchen(std::string_view(utf8.constData(), utf8.size()));
    if (!gelesen || !gelesen->is_array()) return ansichten;
    for (const basis::Json& eintrag : *gelesen) {
        // The look-up gives nullptr for an element that is no object, so the one test below drops
        // those along with nameless records.
        const basis::Json* name = ansichtsfeld(eintrag, "name");
        if (name && basis::json_wahr(*name)) ansichten.push_back(eintrag);
    }
    return ansichten;
}

QStringList ansichtsnamen(const basis::Json& ansichten) {
    QStringList namen;
    if (!ansichten.is_array()) return namen;
    // A nameless view adds "", which keeps list positions equal to array indices.
    for (const basis::Json& a : ansichten) namen.append(_ansichtsname(a));
    return namen;
}

// Case matters here, unlike in _gleichnamige_ansicht: removing "Test" leaves "test" in place.
basis::Json ansichten_ohne(const basis::Json& ansichten, const QString& name) {
    basis::Json rest = basis::Json::array();
    if (!ansichten.is_array()) return rest;
    for (const basis::Json& a : ansichten)
        if (_ansichtsname(a) != name) rest.push_back(a);
    return rest;
}

}  // namespace artikelliste

// The saved filter views as data: names, look-up by name, menu order.
#include "artikelliste/ansichten.h"

#include "basis/text.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace artikelliste {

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
    for (std::size_t i = 0; i < ansichten.size(); ++i)
        if (ansichten[i].is_object() && basis::falten(_ansichtsname(ansichten[i])) == gesucht) return i;
    return std::nullopt;
}

basis::Json _ansichten_ordnen(const basis::Json& ansichten) {
    if (!ansichten.is_array()) return ansichten;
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

}  // namespace artikelliste

#include "matcher/werte.h"

namespace matcher {

QString text_von(const basis::Json& satz, const char* schluessel) {
    if (!satz.is_object()) return QString();
    const auto it = satz.find(schluessel);
    if (it == satz.end()) return QString();
    if (it->is_string()) return QString::fromStdString(it->get_ref<const std::string&>());
    // A shop that sends its article number or EAN as a JSON number still names it.
    if (it->is_number()) return basis::json_wert_text(*it, basis::JsonStil::kompakt);
    return QString();
}

}  // namespace matcher

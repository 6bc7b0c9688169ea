#pragma once
// Reading the run's records (postings, field records, page answers): one way for every part
// of the run.

#include "basis/json.h"

#include <QString>

namespace lauf::satz {

// A member of an object; null when the value is no object or lacks the key.
inline const basis::Json& glied(const basis::Json& objekt, const char* schluessel) {
    static const basis::Json nichts;
    if (!objekt.is_object()) return nichts;
    const auto it = objekt.find(schluessel);
    return it == objekt.end() ? nichts : *it;
}

// A value as text: a string as it is, null as the empty text, anything else written out.
inline QString text_von(const basis::Json& wert) { return basis::json_wert_text(wert, basis::JsonStil::kompakt); }

}  // namespace lauf::satz

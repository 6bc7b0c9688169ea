#pragma once
// Reading the run's records (postings, result records, page facts, access problems): members
// as text the same way in every part of the run control.

#include "basis/json.h"

#include <QString>

namespace laufsteuerung {

// A value as text: a string as it is, null as the empty text, any other value in its
// compact written form.
inline QString text_von(const basis::Json& wert) { return basis::json_wert_text(wert, basis::JsonStil::kompakt); }

// A member of a record as text; a missing member, or no record, gives the empty text.
inline QString text_von(const basis::Json& satz, const char* schluessel) {
    return basis::json_feld_text(satz, schluessel);
}

}  // namespace laufsteuerung

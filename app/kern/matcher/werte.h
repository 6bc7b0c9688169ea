#pragma once
// Reading the matcher's records (own article, hit): a value is taken in its text form, and
// a missing key, null, or a value that is neither text nor number counts as empty text.

#include "basis/json.h"

#include <QString>

namespace matcher {

// `satz[schluessel]` as text; "" when `satz` is no object or holds no usable value there.
QString text_von(const basis::Json& satz, const char* schluessel);

}  // namespace matcher

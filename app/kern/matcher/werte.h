#pragma once
// Small helpers of the matcher: reading its records (own article, hit), where a value is
// taken in its text form and a missing key, null, or a value that is neither text nor number
// counts as empty text; and cleaning lists of search terms.

#include "basis/json.h"

#include <QString>
#include <QStringList>

namespace matcher {

// `satz[schluessel]` as text; "" when `satz` is no object or holds no usable value there.
QString text_von(const basis::Json& satz, const char* schluessel);
// The non-empty texts whose lower-case form was not kept before, in order; the first
// spelling wins.
QStringList ohne_wiederholung(const QStringList& texte);

}  // namespace matcher

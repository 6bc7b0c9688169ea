#pragma once
// The rich text of the template manager's "Woher diese Vorlage stammt" box for one template
// record: name and kind, origin, change and creation time, and how many sources use it. The
// template list names the same use count, so both read the record's `artikel` here and in
// VorlagenDialog::_vorlagen_text; every stored value is HTML-escaped.

#include "basis/json.h"

#include <QString>

namespace vorlagen {

QString herkunftstext(const basis::Json& variante);

}  // namespace vorlagen

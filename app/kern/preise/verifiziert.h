#pragma once
// Whether the text a page field delivered really is that field's price. The price is read
// as find_price reads it; then fixed tests on the text and on the field's selector accept
// or refuse it: base prices alone, percentages, article numbers and quantities without a
// currency, and fields whose selector names a heading or a product title are refused. A
// value from the page's structured product data only has to be a positive number.

#include "basis/json.h"
#include "preise/preistext.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace preise {

// Accepted: betrag > 0, the currency find_price found (or "EUR" for a structured key
// beginning with "@"), and the matched number text (the prepared input for a structured
// value). Refused: no amount and no currency; roh is empty for a blank input, else the
// matched number text or, where there is none, the prepared input.
//
// `selector` is the field's CSS selector or a structured-data key beginning with "@"; a
// null view counts as empty. A null `text` is no value. Never throws on page input (a
// regex engine fault still throws basis::Laufzeitfehler, as find_price does).
Preisfund find_verified_price(QStringView text, QStringView selector = {}, bool structured = false);
Preisfund find_verified_price(double zahl, QStringView selector = {}, bool structured = false);
// A value of the page data by its text form (see textform); null is no value.
Preisfund find_verified_price(const basis::Json& wert, QStringView selector = {},
                              bool structured = false);

// The text form of a page-data value as the price rules read it: a string as it is, a
// whole number in decimal, a float as its shortest round-trip text ("12.5", "5.0"), a
// boolean as "True"/"False", lists and objects as their JSON text; null gives no value.
std::optional<QString> textform(const basis::Json& wert);

}  // namespace preise

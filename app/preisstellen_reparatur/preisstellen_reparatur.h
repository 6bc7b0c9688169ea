#pragma once
// The price-location repair rules that the price run needs while it reads a page: whether a
// quantity-tier table is to be expected and which role a field plays.

#include "basis/json.h"

#include <QString>

namespace preisstellen_reparatur {

// Whether the page is expected to show a tier-price table: the page facts `daten` (an
// object, or null when there are none) carry a truthy `staffel`, or the article's
// `vorlage_name` contains "staffel" (case-folded), or a field's role is a tier role.
bool staffel_erwartet(const basis::Json& felder, const basis::Json& artikel, const basis::Json& daten = nullptr);

// The role of a field from its case-folded `name`: "ean", "hersteller_nr", "streichpreis",
// "staffelpreis", "staffelmenge", or "" for a field without a known role.
QString feldrolle(const basis::Json& feld);

}  // namespace preisstellen_reparatur

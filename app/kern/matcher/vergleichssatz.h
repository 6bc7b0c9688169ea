#pragma once
// The own article as the matcher compares hits with it.

#include "basis/json.h"
#include "db/zeile.h"

namespace matcher {

// Name, brand, EAN, manufacturer number and content of the article row `artikel`.
basis::Json vergleichssatz(const db::Zeile& artikel);

}  // namespace matcher

#pragma once
// Whole hit lists: scoring best first, duplicates and pushing down rejected look-alikes.

#include "basis/json.h"

namespace matcher {

// The highest score a hit keeps when it resembles a rejected one.
inline constexpr double DECKEL_ABGELEHNT = 30.0;

// A new list (JSON array) of scored copies of the hits, best first; equal points keep the
// input order. An input that is no array counts as empty.
basis::Json treffer_bewerten(const basis::Json& artikel, const basis::Json& treffer_liste);
// Whether two hits show the same product.
bool sind_dubletten(const basis::Json& treffer_a, const basis::Json& treffer_b, double schwelle = 0.85);
// Caps hits that resemble a rejected one, sorts `treffer_liste` in place and returns it.
basis::Json& nach_ablehnung(basis::Json& treffer_liste, const basis::Json& abgelehnte);

}  // namespace matcher

#pragma once
// The fetch plan: the order in which a price run reads its postings, with one pre-test
// posting per group read ahead of the others.

#include "basis/json.h"

namespace abrufplan {

// The postings (a JSON array of objects with `artikel`, `felder`, `profil`, ...) in fetch
// order; `vorabtest` true on each group's pre-test when the list holds at least
// max(1, vorab_ab) postings, absent otherwise. The postings are taken over, not copied:
// hand them over with std::move where the caller no longer needs them.
basis::Json posten_planen(basis::Json posten, int vorab_ab = 20);

}  // namespace abrufplan

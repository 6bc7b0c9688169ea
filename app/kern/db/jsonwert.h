#pragma once
// A JSON value as a column value: texts and numbers unchanged, a truth value as 1 or 0, null
// as NULL. Lists and objects have no column form.

#include "basis/json.h"
#include "db/wert.h"

#include <optional>

namespace db {

// nullopt for a list or an object.
std::optional<Wert> json_als_wert(const basis::Json& wert);

}  // namespace db

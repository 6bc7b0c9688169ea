#pragma once
// A package content as the records exchanged between units carry it: a JSON object with
// `menge`, `einheit`, `basis`, `gebinde`, `gesamt` and `text`; null for no content.

#include "basis/json.h"
#include "einheiten/einheiten.h"

#include <optional>

namespace einheiten {

basis::Json inhalt_als_json(const std::optional<Inhaltsangabe>& inhalt);
// nullopt for null and for anything that is no object; missing or unreadable fields count
// as empty (numbers 0, `gebinde` 1).
std::optional<Inhaltsangabe> inhalt_aus_json(const basis::Json& wert);

}  // namespace einheiten

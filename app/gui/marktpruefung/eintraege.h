#pragma once
// The run's (name, text) pairs in the stored JSON forms.

#include "basis/json.h"
#include "marktpruefung/lauf.h"

namespace marktpruefung {

// [[name, text], ...]
basis::Json eintraege_json(const QList<Eintrag>& eintraege);

// Back from that form: every element that is a list of two strings; anything else in the
// stored value is passed over.
QList<Eintrag> eintraege_aus_json(const basis::Json& wert);

}  // namespace marktpruefung

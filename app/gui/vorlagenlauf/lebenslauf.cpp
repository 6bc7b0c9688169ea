// The run object itself: construction, start, cancel and the end summary.
#include "vorlagenlauf/vorlagenlauf.h"

#include "db/datenbank.h"

#include <algorithm>

namespace vorlagenlauf {

Vorlagenlauf::Vorlagenlauf(db::Datenbank& datenbank, const QString& domain_, std::vector<db::Zeile> artikel_liste,
                           const basis::Json& varianten_, int warte_ms_, int timeout_s, int pause_ms_,
                           int nachfassen_ms_, bool entdecken_, QObject* parent)
    : QObject(parent),
      db(datenbank),
      domain(domain_),
      artikel(std::move(artikel_liste)),
      varianten(varianten_.is_array() ? varianten_ : basis::Json::array()),
      entdecken(entdecken_),
      warte_ms(std::max(0, warte_ms_)),
      timeout_ms(std::max(5, timeout_s) * 1000),
      pause_ms(std::max(0, pause_ms_)),
      nachfassen_ms(std::max(0, nachfassen_ms_)) {}

Vorlagenlauf::~Vorlagenlauf() = default;

void Vorlagenlauf::starten() {}

void Vorlagenlauf::abbrechen() {}

}  // namespace vorlagenlauf

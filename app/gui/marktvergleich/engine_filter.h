#pragma once
// The hit filter of the automatic product search: marks price outliers, drops what is no
// product page, what the user excluded, accessories and weak fits, and sorts the rest. The
// hits are shared, so the marks it writes show wherever a hit stands.

#include "marktlauf/lauf.h"

#include <QStringList>

namespace marktvergleich {

// Text "Preis stark über dem Übrigen – prüfen", appended to `gruende` of an outlier whose
// points are capped; stored with the hit as it stands.
extern const char* const AUSREISSER_GRUND;

// Marks price outliers among all of `treffer_liste` when `preis_pruefen` (a price above four
// times the median of the positive prices, with at least four of them): `preis_ausreisser`
// set, points above 40 cut to 40 with the reason above, once however often it runs. Returns
// the kept hits (the same objects), sorted: matching EAN first, then products before
// accessories, listed retailers before others, more points first, cheaper first, no price
// last; ties keep their order.
marktlauf::Trefferliste filtern(const marktlauf::Trefferliste& treffer_liste, int mindest_punkte = 45,
                                const QStringList& ausschluss = {}, bool merch_zeigen = false,
                                bool preis_pruefen = true);

}  // namespace marktvergleich

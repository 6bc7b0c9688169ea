#pragma once
// The one-line time text the market check appends to its progress text: elapsed minutes and,
// once something is done, an estimate of the rest.

#include <QString>

namespace marktpruefung {

struct Marktlauf;

// Elapsed time since the run's `gestartet` on the program's monotonic clock (0 without a run
// or a start), with the remaining time estimated from `erledigt` of `gesamt` units when
// 0 < erledigt < gesamt. Minutes are rounded to the nearest whole one, halves to even.
QString marktcheck_zeittext(const Marktlauf* lauf, int erledigt, int gesamt);

}  // namespace marktpruefung

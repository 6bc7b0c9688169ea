#pragma once
// The page side of reading a price text: the scripts that hand a price element's or a tile's
// text to the program share one function for it (skripte/preistext_seite.js), which marks what
// a person sees of the text's structure (see preise/seitentext.h); the program turns the marks
// into the text its price reader reads.

#include "basis/json.h"

#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace webjs {

// `vorlage` with its one `__PREISTEXT_JS__` placeholder replaced by the shared function, as
// code. Throws std::logic_error where the placeholder is missing or stands twice.
QString mit_preistext(const QString& vorlage);

// The field reader's answer (a list of records) with every record's marked `text` turned into
// the text the price reader reads (preise::lesetext), so no mark reaches a reading, a window or
// the store. Anything else stays as it is.
void feldtexte_lesbar(basis::Json& antwort);

// The boxes around a page's struck-through prices that a script handed over in `antwort`'s
// "gestrichen" (preistext_seite.js `boxen()`), marked: strings only, at most five, each cut to
// 600 characters.
std::vector<QString> gestrichene_boxen(const basis::Json& antwort);

// webjs::antwort::lesen for the field reader's answer, with feldtexte_lesbar applied.
std::optional<basis::Json> feldantwort_lesen(const QVariant& antwort, qsizetype hoechstens = 8 * 1024 * 1024);

}  // namespace webjs

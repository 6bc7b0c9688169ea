#pragma once
// EAN spotting and the search terms proposed for one own article.

#include "basis/json.h"

#include <QString>
#include <QStringList>

namespace matcher {

// The first run of exactly 8, 12, 13 or 14 digits, searching the texts in order; "" when
// there is none. No check-digit test.
QString ean_finden(const QStringList& texte);
// A number of 8, 12, 13 or 14 digits with a correct check digit.
bool ean_gueltig(const QString& nummer);
// Search terms from `ean`, `hersteller_nr`, `marke` and `bezeichnung` (missing or null keys
// count as empty), most exact first.
QStringList suchbegriffe(const basis::Json& artikel);

}  // namespace matcher

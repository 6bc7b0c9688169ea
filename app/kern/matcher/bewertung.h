#pragma once
// Scoring one hit against one own article: points, confidence level and reasons.

#include "basis/json.h"

#include <QString>
#include <QStringList>

namespace matcher {

// The score record (`punkte`, `stufe`, `gruende`, `ean`, `inhalt`, `merkmale`) of `treffer`
// against the own article `artikel`.
basis::Json bewerten(const basis::Json& artikel, const basis::Json& treffer);
// The level for a score and the compared features.
QString stufe_von(double punkte, const QStringList& merkmale = {});

}  // namespace matcher

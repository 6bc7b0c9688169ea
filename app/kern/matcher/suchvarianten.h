#pragma once
// Ordered search terms for searching one product at many retailers: variants with wished
// properties, and the ladder from brand, all identity words and model down to brand and
// the last identity word.

#include <QString>
#include <QStringList>

#include <optional>

namespace matcher {

// At most three variants of `identitaet` with the known tags of `eigenschaften` (in their
// order); empty for a blank identity text.
QStringList suchvarianten(const QString& identitaet, const std::optional<QStringList>& eigenschaften = std::nullopt);
// At most three terms, most specific first; one empty term when nothing is left.
QStringList such_leiter(const QString& produkt, const QString& marke = QString(),
                        const QString& modell = QString());

}  // namespace matcher

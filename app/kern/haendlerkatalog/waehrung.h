#pragma once
// The active market country and its currency symbol.
//
// Stand-in: the smallest form the list's currency needs, until the retailer catalogue with
// its market table replaces it. Header-only, so it needs no build entry of its own.

#include "basis/text.h"
#include "db/datenbank.h"

#include <QString>

#include <array>
#include <utility>

namespace haendlerkatalog {

// Currency symbol per country code.
inline const std::array<std::pair<QString, QString>, 4>& WAEHRUNG() {
    static const std::array<std::pair<QString, QString>, 4> tabelle{{
        {QStringLiteral("DE"), QStringLiteral("\u20ac")},
        {QStringLiteral("AT"), QStringLiteral("\u20ac")},
        {QStringLiteral("CH"), QStringLiteral("CHF")},
        {QStringLiteral("US"), QStringLiteral("$")},
    }};
    return tabelle;
}

// The setting "markt_land" trimmed and upper-cased; "DE" when missing or blank.
inline QString land_aktiv(db::Datenbank& datenbank) {
    const QString land = basis::gross(basis::trimmen(datenbank.einstellung(QStringLiteral("markt_land"), QStringLiteral("DE"))));
    return land.isEmpty() ? QStringLiteral("DE") : land;
}

// The symbol of `land` (upper-cased first, empty counts as "DE"); "€" for any other code.
inline QString waehrung(const QString& land) {
    QString code = basis::gross(land);
    if (code.isEmpty()) code = QStringLiteral("DE");
    for (const auto& [schluessel, zeichen] : WAEHRUNG())
        if (schluessel == code) return zeichen;
    return QStringLiteral("\u20ac");
}

}  // namespace haendlerkatalog

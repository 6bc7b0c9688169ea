#pragma once
// The ranges of an own article's price facts, as typing them into the master-data and
// article dialogs allows: one place, so that an import or any other writer stores nothing the
// dialogs would then refuse to save untouched.

#include <cmath>

namespace db {

inline constexpr double MWST_HOECHSTENS = 100.0;       // per cent; the lowest rate is 0
inline constexpr int STAFFELMENGE_MINDESTENS = 2;      // "from 1" is the own price itself
inline constexpr int STAFFELMENGE_HOECHSTENS = 999999;

// The own selling price: a finite number of 0 or more.
inline bool eigener_preis_zulaessig(double preis) { return std::isfinite(preis) && preis >= 0.0; }

// A VAT rate from 0 to 100 per cent.
inline bool mwst_zulaessig(double satz) { return std::isfinite(satz) && satz >= 0.0 && satz <= MWST_HOECHSTENS; }

// A tier quantity: a whole number from 2 to 999,999.
inline bool staffelmenge_zulaessig(double menge) {
    return std::isfinite(menge) && menge == std::floor(menge) && menge >= STAFFELMENGE_MINDESTENS &&
           menge <= STAFFELMENGE_HOECHSTENS;
}

// A tier price: a finite number above 0.
inline bool staffelpreis_zulaessig(double preis) { return std::isfinite(preis) && preis > 0.0; }

}  // namespace db

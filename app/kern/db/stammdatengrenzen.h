#pragma once
// The ranges of an own article's price facts, as typing them into the master-data and
// article dialogs allows: one place, so that an import or any other writer stores nothing the
// dialogs would then refuse to save untouched.

#include <QStringView>

#include <cmath>

namespace db {

// The longest text each text field of an own article takes from a file, in characters: numbers
// (own number, EAN, maker's number), names (name, area, brand, content), the address and the
// note. The import, a package and a restore hold to the same caps; 0: none of its own.
inline int textgrenze(QStringView feld) {
    if (feld == u"eigene_nummer" || feld == u"ean" || feld == u"hersteller_nr") return 100;
    if (feld == u"bezeichnung" || feld == u"bereich" || feld == u"marke" || feld == u"inhalt") return 500;
    if (feld == u"url") return 4096;
    if (feld == u"notiz") return 5000;
    return 0;
}
// Any other text of one value from a file: a spreadsheet cell's limit.
inline constexpr int ZELLTEXT_HOECHSTENS = 32767;
// The program's own structured texts (a reading's values and evidence, a template's fields, a
// setting) that a file carries: far beyond what the program writes, short of what freezes a
// window that shows one.
inline constexpr int LANGTEXT_HOECHSTENS = 1 << 20;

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

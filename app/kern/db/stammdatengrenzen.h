#pragma once
// The ranges of an own article's price facts, as typing them into the master-data and
// article dialogs allows: one place, so that an import or any other writer stores nothing the
// dialogs would then refuse to save untouched.

#include <QStringView>

#include <cmath>
#include <optional>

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
// Far beyond any article's price, short of where a double loses the cent.
inline constexpr double PREIS_HOECHSTENS = 1e12;
// The retailer's pack against the own one (grams to kilograms is 1,000).
inline constexpr double FAKTOR_HOECHSTENS = 1e6;
inline constexpr int STAFFELMENGE_MINDESTENS = 2;      // "from 1" is the own price itself
inline constexpr int STAFFELMENGE_HOECHSTENS = 999999;

// The own selling price: a finite number from 0 to PREIS_HOECHSTENS.
inline bool eigener_preis_zulaessig(double preis) { return std::isfinite(preis) && preis >= 0.0 && preis <= PREIS_HOECHSTENS; }

// A source's conversion factor: above 0, at most FAKTOR_HOECHSTENS. The store reads a stored 0
// as 1.
inline bool faktor_zulaessig(double faktor) { return std::isfinite(faktor) && faktor > 0.0 && faktor <= FAKTOR_HOECHSTENS; }

// A VAT rate from 0 to 100 per cent.
inline bool mwst_zulaessig(double satz) { return std::isfinite(satz) && satz >= 0.0 && satz <= MWST_HOECHSTENS; }

// What a file from outside may hold in a number column of a source or of its history: the
// ranges above, a factor from 0 (which the store reads as 1).
struct Zahlbereich {
    double von = 0;
    double bis = 0;
    bool enthaelt(double x) const { return std::isfinite(x) && x >= von && x <= bis; }
};
// The range of the column `spalte` ("eigener_preis", "mwst_satz", "faktor", the prices of a
// reading and of the history); nullopt for any other.
inline std::optional<Zahlbereich> zahlbereich(QStringView spalte) {
    if (spalte == u"eigener_preis" || spalte == u"letzter_preis" || spalte == u"vorheriger_preis" ||
        spalte == u"letzter_streichpreis" || spalte == u"preis" || spalte == u"vk")
        return Zahlbereich{0, PREIS_HOECHSTENS};
    if (spalte == u"mwst_satz") return Zahlbereich{0, MWST_HOECHSTENS};
    if (spalte == u"faktor") return Zahlbereich{0, FAKTOR_HOECHSTENS};
    return std::nullopt;
}

// A tier quantity: a whole number from 2 to 999,999.
inline bool staffelmenge_zulaessig(double menge) {
    return std::isfinite(menge) && menge == std::floor(menge) && menge >= STAFFELMENGE_MINDESTENS &&
           menge <= STAFFELMENGE_HOECHSTENS;
}

// A tier price: a finite number above 0.
inline bool staffelpreis_zulaessig(double preis) { return std::isfinite(preis) && preis > 0.0; }

}  // namespace db

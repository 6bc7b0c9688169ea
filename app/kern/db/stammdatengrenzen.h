#pragma once
// The ranges of an own article's price facts, as typing them into the master-data and
// article dialogs allows, and the caps on texts of every way in and out: one place, so that an
// import or any other writer stores nothing the dialogs would then refuse to save untouched,
// nor anything the program's own backup or package would then refuse.

#include <QStringView>

#include <string_view>

#include <cmath>
#include <optional>

namespace db {

// The one count of a text's length on every way in and out, as the messages say it in
// characters: UTF-16 units, as a QString holds the text (QString::size, which the dialogs'
// fields and the import count). Of the UTF-8 text `s`, whole: a NUL in it counts as one more.
inline qsizetype textlaenge(std::string_view s) {
    qsizetype n = 0;
    for (const char c : s) {
        const auto b = static_cast<unsigned char>(c);
        if ((b & 0xC0) != 0x80) ++n;
        if (b >= 0xF0) ++n;  // beyond the basic plane: a surrogate pair
    }
    return n;
}

// The longest text each text field of an own article takes as it is typed or imported, in
// characters (textlaenge): numbers (own number, EAN, maker's number), names (name, area,
// brand, content), the address and the note. Every dialog field and the import hold to it;
// 0: none of its own.
inline int textgrenze(QStringView feld) {
    if (feld == u"eigene_nummer" || feld == u"ean" || feld == u"hersteller_nr") return 100;
    if (feld == u"bezeichnung" || feld == u"bereich" || feld == u"marke" || feld == u"inhalt") return 500;
    if (feld == u"url") return 4096;
    if (feld == u"notiz") return 5000;
    return 0;
}
// Any other text of one value from a file: a spreadsheet cell's limit, and a line field's
// (QLineEdit's default maximum).
inline constexpr int ZELLTEXT_HOECHSTENS = 32767;
// The longest text the program shows or keeps in one value: far beyond what it writes, short
// of what freezes a window that shows one.
inline constexpr int LANGTEXT_HOECHSTENS = 1 << 20;

// The longest text a restore, a hand-over and an article package take into column `spalte` of
// table `tabelle`, in characters (textlaenge). Every writer of the program stays within it, so
// that its own backup restores and its own package reads back; and so does what earlier
// versions wrote before the typing caps: an article's typed fields as one line field holds
// them (beyond textgrenze, which only new typing and the import keep), every other text up to
// the long-text cap. By table and column: a column of the same name in another table (a page
// snapshot's name, a receipt's address) holds what the page gave, not what was typed.
inline int lesegrenze(QStringView tabelle, QStringView spalte) {
    if (tabelle == u"artikel" && textgrenze(spalte) > 0) return ZELLTEXT_HOECHSTENS;
    return LANGTEXT_HOECHSTENS;
}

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

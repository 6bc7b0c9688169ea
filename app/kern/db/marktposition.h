#pragma once
// Where the own selling prices stand against the market (Datenbank::marktposition_auswerten):
// every own article's gross selling price against the median of its sources' current
// comparable gross prices, below, at (within ±2 %) or above the market, summed up per area
// and overall, with the own articles that lack an own price or a market price.

#include <QString>

#include <optional>
#include <vector>

namespace db {

// The text of an empty area in rows and area records (U+2014). Filters compare with the
// stored area text, never with this.
inline const QString LEERER_BEREICH = QStringLiteral("\u2014");

// One comparable own article.
struct MarktpositionZeile {
    QString eigene_nummer;
    QString bezeichnung;
    QString bereich;                 // "—" when empty
    double eigener_preis = 0.0;      // own selling price as a gross amount
    double eigener_preis_eingabe = 0.0;  // as entered, on its own basis
    QString vk_preisbasis;           // "brutto" or "netto"
    double mwst_satz = 19.0;         // VAT rate of the conversion
    double markt_min = 0.0;
    double markt_median = 0.0;
    double markt_max = 0.0;
    double abstand = 0.0;                   // own gross price minus the median, unrounded
    std::optional<double> abstand_prozent;  // in per cent of the median, unrounded; none for a median of 0
    QString lage;                           // "darunter", "marktgleich" or "darueber"
    qint64 position = 1;                    // 1 + market prices strictly below the own price
    qint64 marktpreise = 0;

    bool operator==(const MarktpositionZeile&) const = default;
};

// The figures of one area.
struct MarktpositionBereich {
    QString bereich;  // "—" for own articles without area
    qint64 vergleichbar = 0;
    qint64 darunter = 0;
    qint64 marktgleich = 0;
    qint64 darueber = 0;
    std::optional<double> abstand_prozent;  // mean of the rows' percentages, one decimal

    bool operator==(const MarktpositionBereich&) const = default;
};

// An own article that cannot be compared.
struct MarktpositionLuecke {
    QString eigene_nummer;
    QString bezeichnung;
    QString bereich;  // "—" when empty

    bool operator==(const MarktpositionLuecke&) const = default;
};

struct MarktpositionErgebnis {
    qint64 artikel = 0;       // own articles inside the area filter, comparable or not
    qint64 vergleichbar = 0;  // rows of `details`
    qint64 ohne_vk = 0;
    qint64 ohne_markt = 0;
    std::vector<MarktpositionLuecke> ohne_vk_details;     // in the order of the group overview
    std::vector<MarktpositionLuecke> ohne_markt_details;  // in the order of the group overview
    qint64 darunter = 0;
    qint64 marktgleich = 0;
    qint64 darueber = 0;
    std::optional<double> abstand_prozent;     // mean of all rows' percentages, one decimal
    std::vector<MarktpositionBereich> bereiche;  // largest rounded mean distance first
    std::vector<MarktpositionZeile> details;     // largest distance in either direction first

    bool operator==(const MarktpositionErgebnis&) const = default;
};

}  // namespace db

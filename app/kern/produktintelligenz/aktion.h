#pragma once
// The kind of a price (tier, regular, coupon, customer card, other promotion) and the
// check of a shown comparison price against the regular prices the program itself
// observed for the source in the last 30 days. Pure functions.

#include "basis/json.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace produktintelligenz {

// "staffel", "regulaer", "coupon", "kundenpreis" or "aktion". The words are looked for in
// the case-folded hint, also inside longer words ("Barcode" names a code).
QString aktionsart(bool aktion, bool staffel, QStringView hinweis = {});

struct Referenzpruefung {
    QString status;                 // "nicht_pruefbar", "plausibel" or "abweichung"
    std::optional<double> minimum;  // the lowest usable observed price
    QString text;                   // German explanation for the user

    bool operator==(const Referenzpruefung&) const = default;
};

// `streichpreis`: the comparison price, or none. Observations that are not greater than
// 0 are left out.
Referenzpruefung referenzpreis_pruefen(std::optional<double> streichpreis,
                                       const std::vector<double>& vorherige_regulaere_preise);
Referenzpruefung referenzpreis_pruefen(double streichpreis,
                                       const std::vector<double>& vorherige_regulaere_preise);
// Values as they come from page data or a store: numbers or number texts with a decimal
// point ("10.5", " 1e1 "); null, truth values, other texts, lists and objects are no
// number. `vorherige_regulaere_preise` is a list or null (no observations); an entry that
// is no number is left out.
Referenzpruefung referenzpreis_pruefen(const basis::Json& streichpreis,
                                       const basis::Json& vorherige_regulaere_preise);

// A value as referenzpreis_pruefen reads it: a finite number, else nullopt. Infinity and
// not-a-number, also written out, count as no number.
std::optional<double> referenzwert(const basis::Json& wert);

}  // namespace produktintelligenz

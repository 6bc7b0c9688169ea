#pragma once
// Whether a price just read is a promotion price: from the crossed-out price and the
// promotion text the page shows, with the discount in percent. A tier offer is never a
// promotion.

#include "basis/json.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace preise {

struct Aktion {
    bool aktion = false;                 // a promotion price
    bool staffel = false;                // a tier price instead; never together with aktion
    std::optional<double> streichpreis;  // only when it shows a real discount
    std::optional<long long> rabatt;     // percent, only together with streichpreis
    QString hinweis;                     // the promotion text, stripped, at most 40 code points

    bool operator==(const Aktion&) const = default;
};

struct AktionOptionen {
    bool staffel = false;          // the page reports the price as a tier price
    double mindest_rabatt = 0.03;  // smallest discount that counts, as a fraction
};

// `streichpreis` as the page delivered it: a text ("10,00 €") or a number; null and the
// empty text mean none. A null `aktion_text` is the empty text.
Aktion aktion_erkennen(std::optional<double> preis, const basis::Json& streichpreis = "",
                       QStringView aktion_text = {}, AktionOptionen optionen = {});
Aktion aktion_erkennen(std::optional<double> preis, QStringView streichpreis,
                       QStringView aktion_text = {}, AktionOptionen optionen = {});
Aktion aktion_erkennen(std::optional<double> preis, double streichpreis,
                       QStringView aktion_text = {}, AktionOptionen optionen = {});

}  // namespace preise

#pragma once
// Quantity tiers ("1-9 Stück 5,99 €, ab 10 Stück 4,99 €") from the two texts a page's tier
// table delivers: the prices, one per row, and the quantities, one per row.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace preise {

struct Staffel {
    QString menge;  // "10", "1–9" (en dash) or "10+"; never empty
    double preis;   // > 0, currency dropped

    bool operator==(const Staffel&) const = default;
};

// The tiers in the order found, without repeats of the same label and price (compared at
// 4 decimals). Never sorts, never asks for a minimum count; empty when there is no tier.
std::vector<Staffel> staffeln_aus_text(QStringView preise_text = {},
                                       QStringView mengen_text = {});

// The non-empty, trimmed parts of a text split at "|", ";" and line breaks (LF, CR LF).
QStringList teile(QStringView text);

// The quantity label of a quantity text ("1 - 9 Stück" -> "1–9", "ab 10" -> "10+"),
// empty when it holds no number.
QString menge_norm(QStringView text);

}  // namespace preise

#pragma once
// Price basis and VAT conversion: a stored basis ("netto", "brutto", "auto") becomes an
// effective one, and a price is brought onto the gross or the net basis, so that
// competing prices and own prices are compared on one footing.

#include "db/wert.h"

#include <QString>

#include <optional>
#include <set>

namespace db {

// Domain keys of the retailers whose shops show net prices: the German online shops of
// the cash-and-carry chains Metro and Selgros.
const std::set<QString>& NETTO_DOMAINS();

// "netto" or "brutto". A stored "netto"/"brutto" (any case, blanks around) wins; anything
// else ("auto", empty, unknown words) is decided by the retailer of `url`.
QString effektive_preisbasis(const QString& basis = QStringLiteral("auto"), const QString& url = QString());

// The VAT rate as the conversions use it: NULL, 0 and the empty text give 0 %; a number or
// a decimal text with a point is limited to 0..100; anything unreadable gives 19 %.
double mwst_normalisiert(const Wert& mwst_satz);

// The price on the gross (net) basis. An absent price stays absent. A price given as text
// must read as a decimal number with a point; anything else (a decimal comma, say) throws
// basis::Eingabefehler. Leaving `mwst_satz` out means 19 %; passing NULL or "" means 0 %.
// The result is the plain double product or quotient, nothing is rounded.
std::optional<double> preis_als_brutto(const Wert& preis, const QString& basis = QStringLiteral("brutto"),
                                       const Wert& mwst_satz = Wert(19.0), const QString& url = QString());
std::optional<double> preis_als_brutto(std::optional<double> preis, const QString& basis = QStringLiteral("brutto"),
                                       const Wert& mwst_satz = Wert(19.0), const QString& url = QString());
std::optional<double> preis_als_brutto(double preis, const QString& basis = QStringLiteral("brutto"),
                                       const Wert& mwst_satz = Wert(19.0), const QString& url = QString());

std::optional<double> preis_als_netto(const Wert& preis, const QString& basis = QStringLiteral("brutto"),
                                      const Wert& mwst_satz = Wert(19.0), const QString& url = QString());
std::optional<double> preis_als_netto(std::optional<double> preis, const QString& basis = QStringLiteral("brutto"),
                                      const Wert& mwst_satz = Wert(19.0), const QString& url = QString());
std::optional<double> preis_als_netto(double preis, const QString& basis = QStringLiteral("brutto"),
                                      const Wert& mwst_satz = Wert(19.0), const QString& url = QString());

}  // namespace db

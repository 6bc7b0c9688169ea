#pragma once
// Reading prices from what a retailer's page shows: the amount with its currency, the
// German amount display and numbers from a page's structured product data. Every
// function is pure; the patterns are compiled once, on first use, and shared read-only.
//
// A page text never makes these fail. A fault of the regular-expression engine itself
// (a pattern that does not compile, a match that aborts) is not "no price": it throws
// basis::Laufzeitfehler.

#include "basis/json.h"

#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <concepts>
#include <optional>
#include <vector>

namespace preise {

// The result of every price reading.
struct Preisfund {
    std::optional<double> betrag;  // no value: nothing found, or the match reads as no number
    QString waehrung;              // "EUR", "USD", "GBP", "CHF"; empty: no currency named
    QString roh;                   // the number as matched (split cents joined); empty: none

    bool operator==(const Preisfund&) const = default;
};

// The amount, its currency and the matched number text of a price text. A null or empty
// view gives {nullopt, "", ""}. Only the first `MAX_PREISTEXT` characters are read.
Preisfund find_price(QStringView text);

// Longest text the price reader looks at; page price texts are far shorter, and the cap
// keeps the patterns that backtrack over digit and blank runs from running away.
inline constexpr qsizetype MAX_PREISTEXT = 2000;

// A number text as the candidate pattern matches it ("1.234,50", "1'234", "12,5") read as
// a double rounded to 4 places; nullopt when it does not read.
std::optional<double> _to_float(QStringView roh);

// A currency match ("€", "eur", "$", ...) as its code ("EUR", "USD", ...).
QString _norm_currency(QStringView zeichen);

// German amount: two decimals, "." between thousands, "," before the decimals, no
// currency ("1.234,50", "-12,00"); rounded half to even on the exact double, and a value
// that rounds to zero has no minus sign ("0,00" for -0.001). Empty for no value; "nan",
// "inf", "-inf". The same rule as basis::zahl_de with two places.
QString format_de(std::optional<double> betrag);
QString format_de_ganz(long long betrag);  // integers exactly, also beyond 2^53
// The same amount as the interface language writes it ("1,234.50" in English); for what
// windows show, never for stored or edited texts. Empty for no value.
QString betrag_anzeige(std::optional<double> betrag);
template <std::integral T>
QString format_de(T betrag) {
    return format_de_ganz(static_cast<long long>(betrag));
}

// A number as structured data writes it ("14.99", "-0.5", "1234": ASCII digits, at most one
// '.' between digits, an optional leading '-') in German form, digit for digit: thousands dot,
// decimal comma, every decimal kept and zeros added up to `mindest_stellen` ("14,99",
// "1.234,50" for 2). A whole number stays as it is while `mindest_stellen` is 0, so article
// numbers and EANs are not grouped. Any other text comes back unchanged. Only for display.
QString datenzahl_de(const QString& text, int mindest_stellen = 0);
// The same number as the interface language writes it ("1,234.50" in English), digit for digit
// as datenzahl_de; for every window that shows a value read from a page's data.
QString datenzahl_anzeige(const QString& text, int mindest_stellen = 0);

// A value from a page's structured data: a plain decimal text ("12.345" is 12.345),
// otherwise the amount find_price reads from it ("1.234,56 €"). Rounded to 4 places.
// Null view, null, booleans, arrays and objects give nullopt.
std::optional<double> zahl_aus_daten(QStringView text);
std::optional<double> zahl_aus_daten(double zahl);
std::optional<double> zahl_aus_daten(const basis::Json& wert);

// The unit's patterns, compiled once (Unicode classes; case-insensitive where noted).
const QRegularExpression& NUM_RE();                  // candidate numbers
const QRegularExpression& CURRENCY_RE();             // i: currency sign or code
const QRegularExpression& PRICE_SELECTOR_RE();       // i: price words in a CSS selector
const QRegularExpression& TITLE_SELECTOR_RE();       // i: title words / h1 h2 in a selector
const QRegularExpression& CURRENT_PRICE_WORD_RE();   // i: "jetzt", "Aktionspreis", ...
const QRegularExpression& NON_PRICE_NUMBER_RE();     // i: article numbers, quantities
const QRegularExpression& ONLY_PRICE_RE();           // i: a text that is one price only
const QRegularExpression& GRUNDPREIS_VOLL_RE();      // i: "2,99 € / 1 kg"
const QRegularExpression& SPLIT_PRICE_AFTER_RE();    // i: "12 99 €"
const QRegularExpression& SPLIT_PRICE_BEFORE_RE();   // i: "€ 12 99"
const QRegularExpression& STAFFEL_WORT_RE();         // i: tier-price wording

// Match helpers that treat an engine fault as an error, never as "no match".
QRegularExpressionMatch suchen(const QRegularExpression& muster, QStringView text,
                               qsizetype ab = 0);
// All non-overlapping matches, left to right. The matches refer to `text`: keep it alive.
std::vector<QRegularExpressionMatch> alle(const QRegularExpression& muster, QStringView text);

}  // namespace preise

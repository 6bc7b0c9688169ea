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
#include <utility>
#include <vector>

namespace preise {

// The result of every price reading.
struct Preisfund {
    std::optional<double> betrag;  // no value: nothing found, or the match reads as no number
    QString waehrung;              // "EUR", "USD", "GBP", "CHF"; empty: no currency named
    QString roh;                   // the number as matched (split cents joined); empty: none

    bool operator==(const Preisfund&) const = default;
};

// The amount, its currency and the matched number text of a price text: the amount a person
// reads (as einziger_preis finds it); where two amounts compete or none is one, the first
// number joined to a currency, else the first number. A null or empty view gives
// {nullopt, "", ""}. Only the first `MAX_PREISTEXT` characters are read.
Preisfund find_price(QStringView text);

// Longest text the price reader looks at; page price texts are far shorter, and the cap
// keeps the patterns that backtrack over digit and blank runs from running away.
inline constexpr qsizetype MAX_PREISTEXT = 2000;

// The amount a person reads in a text where the text allows only one reading: find_price's
// result, and whether any other number of the text could be the amount as well. Numbers that
// are no amount do not count: one of two joined with no blank ("12-34", "01/2026", "40×60"), a
// count or measure ("10 Stk.", "60 cm", "10 %", "27\""), a label's number ("Pos. 5 129,00",
// "Type 405"), a deposit or shipping ("0,25 € Pfand"), a footnote's mark after a currency
// ("12,99 €1"), part of a base price, or one of GROESSTER_BETRAG or more (an EAN). Beside a
// number at its currency only another such number of another value competes ("Nr. 1234 999 €"
// is clear, "19,99 € 14,99 €" is not); an amount in a side role (an old price after "statt" or
// "UVP", shipping after "zzgl.", a net price, a base price's "100 g = …") gives way to a plain
// one. A side word belongs to the amount in its own phrase: a separator (a line break, a bracket,
// "|", ";", ",", "·", "•", a dash) ends one, and between two amounts with nothing but blanks the
// word names the one after it ("0,19 € Pfand 0,25 €"); no tie is broken by size. A deduction
// ("-5,00 €") and an amount of 0 give way to a plain amount. A text that is a range alone ("von
// 29,00 € bis 71,34 €", "313–2 413 €") reads its lower end. The reading itself is not clear where
// it is no amount, or a side amount alone (a rate, a coupon or member price, a charge, an old,
// recommended or net price, a saving); a base price alone reads, with `grundpreis`.
struct Einzelpreis {
    Preisfund fund;
    bool eindeutig = true;  // also for a text without any number
    bool grundpreis = false;  // the amount is a base price named after it ("2,85 €/m²", "je 1 kg")
    bool minus = false;  // a minus is glued to the amount ("-5,00 €"): a deduction, no field's price
};
Einzelpreis einziger_preis(QStringView text);
inline constexpr double GROESSTER_BETRAG = 1e7;  // more digits than any own price has

// A candidate number of a price text: [von, bis) in UTF-16 units.
struct Zahlstelle {
    qsizetype von = 0;
    qsizetype bis = 0;
};
// The candidate numbers of `text`, left to right, apart from one another: a number grouped in
// thousands (groups of exactly three digits; a fourth digit ends the grouping), a run of
// digits, or a decimal part with no digit before it (".75"), each with its decimal part: 1, 2
// or 4 and more digits after "." or ",", or two after the separator and one blank where a
// currency or the text's end follows ("1.837, 32 €"). A blank joins thousands only where the
// number stands for itself: not after a label's word ("Größe 38 129,95 €" holds 38 and 129,95),
// not as the second of two numbers joined with no blank ("12-34 129,00", "40×60 129,00"), not
// glued to a letter ("X-200 129,00"); "1 299,00 €", "ab 1 299,00 €", "CHF 1 299.–" keep it, and
// so does a range's upper end after a lower end that is a price ("999 – 1 299 €").
std::vector<Zahlstelle> zahlen(QStringView text);
// Whether the candidate `z` of `text` is the number of a word or code before it: glued to a
// letter or to a sign after a letter or digit ("A4", "X-200", "2025/26"; not "-5"), or after a
// word that does not introduce an amount ("Frühjahr 2026", "Nr. 1234"). Such a number before a
// dash and an amount written as one (grouped or with cents) is no range's lower end.
bool zahl_eines_worts(QStringView text, const Zahlstelle& z);
// Whether the candidate `z` of `text` is written as an amount: grouped or with cents
// ("8.982,95", "1 210"), with a no-cents mark ("918,–") or joined to a currency ("918 €").
bool betragsform(QStringView text, const Zahlstelle& z);
// [von, bis) of every currency sign or code of `text` as CURRENCY_RE finds them.
std::vector<std::pair<qsizetype, qsizetype>> waehrungen(QStringView text);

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
const QRegularExpression& CURRENCY_RE();             // i: currency sign or code
const QRegularExpression& PRICE_SELECTOR_RE();       // i: price words in a CSS selector
const QRegularExpression& TITLE_SELECTOR_RE();       // i: title words / h1 h2 in a selector
const QRegularExpression& CURRENT_PRICE_WORD_RE();   // i: "jetzt", "Aktionspreis", ...
const QRegularExpression& NON_PRICE_NUMBER_RE();     // i: article numbers, quantities
const QRegularExpression& ONLY_PRICE_RE();           // i: a text that is one price only
const QRegularExpression& GRUNDPREIS_VOLL_RE();      // i: "2,99 € / 1 kg"
// Whether a match of GRUNDPREIS_VOLL_RE names one piece ("8,99 €/Stk.", "12,00 € / 1 Stück"): the
// plain price of a piece, no base price.
bool stueckpreis(QStringView grundpreis);
const QRegularExpression& SPLIT_PRICE_AFTER_RE();    // i: "12 99 €"
const QRegularExpression& SPLIT_PRICE_BEFORE_RE();   // i: "€ 12 99"
const QRegularExpression& STAFFEL_WORT_RE();         // i: tier-price wording

// Match helpers that treat an engine fault as an error, never as "no match".
QRegularExpressionMatch suchen(const QRegularExpression& muster, QStringView text,
                               qsizetype ab = 0);
// All non-overlapping matches, left to right. The matches refer to `text`: keep it alive.
std::vector<QRegularExpressionMatch> alle(const QRegularExpression& muster, QStringView text);

}  // namespace preise

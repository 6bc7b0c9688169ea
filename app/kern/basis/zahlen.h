#pragma once
// Number helpers with the exact behaviour the program's rules rely on: rounding half to
// even on the exact binary value, shortest round-trip float text, strict parsing and the
// German display forms. Nothing here depends on the C locale.

#include <QString>
#include <QStringView>

#include <optional>
#include <string>

namespace basis {

// Rounds to `stellen` decimal places (negative: to tens, hundreds, ...), half to even on
// the exact value of the double: runden(2.675, 2) == 2.67 because the double lies below
// the tie. The sign survives (runden(-0.4) == -0.0); inf and nan come back unchanged.
// Throws Eingabefehler when the rounded value does not fit a double.
double runden(double x, int stellen = 0);

// Whether two prices count as the same: within 0.0001 of each other. Prices are decimal
// amounts held in binary, so 2.0001 - 2.0 comes out a trace above 0.0001; the bound allows for
// that rounding (far below any price's last decimal), and a step of exactly 0.0001 is none at
// any price level.
bool preise_gleich(double a, double b);

// Half to even to a whole number; Eingabefehler for inf, nan or a value outside long long.
long long runden_ganz(double x);

// The shortest text that reads back as the same double. Fixed notation with at least one
// decimal while the decimal exponent lies from -4 to 15 ("5.0", "0.1", "0.0001"), else
// one digit before the point and a signed exponent of at least two digits ("1e-05",
// "1.5e+16"); "-0.0", "inf", "-inf", "nan".
QString float_text(double x);
std::string float_zeichen(double x);  // the same as ASCII bytes

// Whole number: optional sign, then ASCII digits only. nullopt for anything else and on
// overflow.
std::optional<long long> ganzzahl_lesen(QStringView text);

// Decimal: optional sign, ASCII digits with at most one '.', at least one digit ("1." and
// ".5" count); no exponent, blanks or comma. nullopt for a value beyond the double range.
std::optional<double> dezimal_lesen(QStringView text);

// A number in plain decimal notation: optional sign, digits with at most one '.' (at
// least one digit), optional exponent; or inf, infinity or nan in any case, with optional
// sign. White space around it is ignored (apart from the separators U+001C..U+001F, which
// make the text unreadable), single underscores between two digits are allowed, and
// decimal digits of any script count by their value. A value beyond the double range
// gives inf, one too small for a double gives zero (keeping the sign).
std::optional<double> float_lesen(QStringView text);

// German display: decimal comma, thousands dot ("1.234.567,89"), rounded half to even
// on the exact double. A value that rounds to zero never carries a minus sign.
QString zahl_de(double wert, int stellen, bool tausender = true);
QString ganz_de(long long wert);  // "1.234.567", "-1.000"

// A number as the interface language writes it: German as zahl_de, every other language with
// the separators swapped ("1,234,567.89"). Only for display; stored and edited texts stay German.
QString zahl_anzeige(double wert, int stellen, bool tausender = true);

// A signed percentage as the interface shows it everywhere: the sign always written, `stellen`
// decimals rounded half to even on the exact double, no grouping, a no-break space before the
// per cent sign. German writes a decimal comma ("+2,5 %"), every other language a point
// ("+2.5 %"); an empty `sprache` means the interface language of the moment. A negative value
// keeps its minus also where it rounds to zero ("-0,0 %"): a small fall is still a fall.
QString prozent_mit_vorzeichen(double wert, int stellen = 1, QStringView sprache = {});

}  // namespace basis

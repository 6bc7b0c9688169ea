#pragma once
// Number, date and delta texts of the evaluations window, its charts and its report, in the
// interface language asked at every call: German writes 1.234,50, +2,5 % and 05.03.2024,
// English 1,234.50, +2.5 % and 2024-03-05. A missing or unreadable value is "—".

#include <QDateTime>
#include <QString>

#include <map>
#include <optional>

namespace auswertungen {

// `wert` with `stellen` decimals and thousands grouping, rounded half to even; a negative value
// keeps its sign also where it rounds to zero; "—" for none.
QString _zahl(std::optional<double> wert, int stellen = 0);
// The same for a numeric text ("12.5"); any other text gives "—".
QString _zahl(const QString& wert, int stellen = 0);

// An amount with two decimals, a blank and "€"; "—" for none or non-numeric text.
QString _geld(std::optional<double> w);
QString _geld(const QString& w);

// `wert` as a signed percentage with one decimal ("+2,5 %", "-0,3 %"), a no-break space before
// the per cent sign, no grouping; "—" for none or non-numeric text. The form is the interface's
// one signed percentage (basis::prozent_mit_vorzeichen).
QString _proz(std::optional<double> wert);
QString _proz(const QString& wert);

// A deviation in percent with its trend sign: "↑" above 2, "↓" below -2, "≈" otherwise, a
// blank, then _proz; "—" for none.
QString _abweichungsmarke(std::optional<double> wert);

// `wert` with its sign always shown and `stellen` decimals, no grouping, a decimal point in
// every language ("+25.1", "-10.1", "-0.0" for a small decrease).
QString mit_vorzeichen(double wert, int stellen);

// Date and time to the minute; none: the clock's now (basis::jetzt).
QString _zeitstempel(std::optional<QDateTime> wert = std::nullopt);

// An ISO 8601 date or date-time (extended or basic form, "T" or a blank, "Z" or an offset) as
// local time without zone; a date alone is midnight. A date-time value comes back unchanged.
// Unreadable or empty text: none.
std::optional<QDateTime> _zeitwert(const QString& wert);
std::optional<QDateTime> _zeitwert(const QDateTime& wert);

// The date of _zeitwert; "—" when it reads none.
QString _datumstext(const QString& wert);
QString _datumstext(const QDateTime& wert);

// A finished change text and its tone: "gut", "schlecht" or "neutral".
struct Delta {
    QString text;
    QString ton;
    bool operator==(const Delta&) const = default;
};

// Change of a rate (per cent) against the previous period, in percentage points; "no
// comparison data" only when either rate is none (100 against 0 is a rise of 100 points).
Delta _raten_delta(std::optional<double> aktuell, std::optional<double> vorher);
// Change of a count against the previous period, in per cent; the tone is always neutral.
// Fractions are cut towards zero; none counts as 0. Against 0 before: "Neu in dieser Periode",
// or "≈ 0 % zur Vorperiode" when there is none now either.
Delta _anzahl_delta(std::optional<double> aktuell, std::optional<double> vorher);

// The delta text in a semi-bold span of the tone's colour (`gut`, `fehler`, else
// `schrift_leise` of the palette). The text is the program's own and is not escaped.
QString _delta_html(const QString& delta, const QString& status, const std::map<QString, QString>& farben);

}  // namespace auswertungen

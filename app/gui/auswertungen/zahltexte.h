#pragma once
// Number texts of the evaluation charts' labels and tool tips, in the interface language's
// separators: German writes 1.234,50 and +2,5 %, English 1,234.50 and +2.5 %.

#include <QString>

#include <optional>

namespace auswertungen {

// `wert` with `stellen` decimals and thousands grouping, rounded half to even; "—" for none.
QString _zahl(std::optional<double> wert, int stellen = 0);

// `wert` as a signed percentage with one decimal ("+2,5 %", "-0,3 %"), a no-break space before
// the per cent sign; "—" for none.
QString _proz(std::optional<double> wert);

// A deviation in percent with its trend sign: "↑" above 2, "↓" below -2, "≈" otherwise, a
// blank, then _proz; "—" for none.
QString _abweichungsmarke(std::optional<double> wert);

// `wert` with its sign always shown and `stellen` decimals, no grouping, a decimal point in
// every language ("+25.1", "-10.1", "-0.0" for a small decrease).
QString mit_vorzeichen(double wert, int stellen);

}  // namespace auswertungen

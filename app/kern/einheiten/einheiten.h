#pragma once
// Package contents read from free text ("500 g", "6 x 0,33 l", "10er"), their comparison
// and the unit price per kilogram, litre, piece, metre or square metre. Pure functions over
// constant tables and patterns that are built once, on first use, and shared read-only.
//
// Page text never makes these fail: no content is nullopt. A fault of the regular-expression
// engine itself is no "no content": it throws basis::Laufzeitfehler.

#include <QHash>
#include <QLatin1StringView>
#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <optional>
#include <utility>
#include <vector>

namespace einheiten {

// Kinds of amount; each is the short name of the kind's base unit, in which totals are given.
inline constexpr QLatin1StringView GEWICHT{"g"};
inline constexpr QLatin1StringView VOLUMEN{"ml"};
inline constexpr QLatin1StringView STUECK{"stk"};
inline constexpr QLatin1StringView LAENGE{"m"};
inline constexpr QLatin1StringView FLAECHE{"m2"};

// One unit word: its kind and the number of base units in one such unit.
struct Einheit {
    QString art;
    double faktor = 1.0;

    bool operator==(const Einheit&) const = default;
};

// The 39 unit words (lower case) in table order.
const std::vector<std::pair<QString, Einheit>>& EINHEITEN();
// The kind and factor of a unit word (already lower-cased); nullopt for no unit word.
std::optional<Einheit> einheit_zu(QStringView wort);
// Kind -> unit of a unit price ("kg", "l", "Stück", "m", "m²").
const QHash<QString, QString>& BASIS_NAME();
// Kind -> base units in that unit (1000 for kg and l, else 1).
const QHash<QString, double>& BASIS_FAKTOR();

// A package content as inhalt_lesen reads it.
struct Inhaltsangabe {
    double menge = 0.0;    // amount of one pack in the unit as written (0.33 for "6 x 0,33 l")
    bool menge_ganz = false;  // menge is a whole-number piece count ("10er"), not a read decimal
    QString einheit;       // the unit word as written, lower-cased ("kg", "ltr", "st", "m²"); "stk" for "10er"
    QString basis;         // the kind: GEWICHT, VOLUMEN, STUECK, LAENGE or FLAECHE
    long long gebinde = 1; // number of packs: 1 when none is named, 0 for "0 x 500 g"
    double gesamt = 0.0;   // total in the kind's base unit: menge * factor * gebinde
    QString text;          // the piece of the input that was read ("6 x 0,33 l")

    bool operator==(const Inhaltsangabe&) const = default;
};

// The content of a text: a multi-pack anywhere wins, else the first single amount (times a
// piece count such as "10er" in front of it, unless the unit counts pieces), else a bare piece
// count. A null or empty view, or a text without content, gives nullopt.
std::optional<Inhaltsangabe> inhalt_lesen(QStringView text);

// Both given and of the same kind.
bool vergleichbar(const std::optional<Inhaltsangabe>& a, const std::optional<Inhaltsangabe>& b);

// Smaller total over larger, rounded to 4 places; 0.0 when not comparable or a total is 0.
double mengen_aehnlichkeit(const std::optional<Inhaltsangabe>& a,
                           const std::optional<Inhaltsangabe>& b);

// Display text in the interface language: "6 × 0,33 l" / "6 × 0.33 l", "500 g", "12 st"; empty for
// no content.
QString als_text(const std::optional<Inhaltsangabe>& inhalt);

// `text` with a no-break space between a number and the unit or the "x"/"×" after it
// ("Rapsöl 5 l", "6 x 0,33 l"), so a wrapped line never parts a quantity from its unit.
QString zusammenhalten(const QString& text);

// A unit price, not rounded, and its unit ("€/kg"); {nullopt, ""} when none can be given.
struct Grundpreis {
    std::optional<double> wert;
    QString einheit;

    bool operator==(const Grundpreis&) const = default;
};
Grundpreis grundpreis(double preis, const std::optional<Inhaltsangabe>& inhalt);

// Number text with a point or comma as decimal separator; nullopt when it does not read.
std::optional<double> _zahl(QStringView text);

// The unit's patterns (Unicode classes, case-insensitive).
const QRegularExpression& GEBINDE();
const QRegularExpression& EINZEL();
const QRegularExpression& STUECKZAHL();

}  // namespace einheiten

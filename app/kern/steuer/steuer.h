#pragma once
// VAT rules: which categories of own articles take the reduced rate, and which rate applies
// to a category. The process holds one active rule set; it starts as the built-in defaults
// and is swapped whole when a verified VAT document is applied (on a worker thread), while
// the article store reads it on the GUI thread. A rule set never changes once published, so
// a pointer taken from aktive_regeln() stays valid and consistent without a lock.

#include "basis/json.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>

namespace steuer {

inline constexpr double DEFAULT_STANDARD = 19.0;
inline constexpr double DEFAULT_ERMAESSIGT = 7.0;

// The 50 built-in reduced-category words, in order ("tk-" and "tk " kept as written).
const QStringList& DEFAULT_ERMAESSIGTE_BEREICHE();
// Markers that make a category non-reduced whatever else it contains; fixed.
const QStringList& NICHT_ERMAESSIGT();

// One immutable rule set. Rates lie within 0..100.
struct Regeln {
    double standard = DEFAULT_STANDARD;
    double ermaessigt = DEFAULT_ERMAESSIGT;
    QStringList ermaessigte_bereiche;
};
using RegelnZeiger = std::shared_ptr<const Regeln>;

// The built-in defaults (one shared instance).
RegelnZeiger standard_regeln();

// The active rule set; thread-safe.
RegelnZeiger aktive_regeln();
// Replaces the active rule set whole; thread-safe. nullptr restores the defaults.
void regeln_setzen(RegelnZeiger regeln);
// Applies a rule record {standard, ermaessigt, ermaessigte_bereiche} as a VAT document
// carries it: a missing or unusable rate falls back to its default (not to the previous
// value); a list replaces the category words (trimmed, lower-cased, empty ones dropped),
// anything else under that key keeps the active words. A value that is not an object
// changes nothing.
void regeln_setzen(const basis::Json& regeln);
// A new record with the active rates and words; changing it changes nothing.
basis::Json regeln_holen();

// Whether the category takes the reduced rate: its trimmed, lower-cased text contains one
// of the words and none of the non-reduced markers. An empty category is not reduced.
bool ist_ermaessigt(QStringView bereich, const Regeln& regeln);
// The same under a rule record; an empty or non-object record means the active rules.
bool ist_ermaessigt(QStringView bereich, const basis::Json& regeln = basis::Json());

// The rate in percent for the category: the reduced rate when ist_ermaessigt holds, else
// the standard rate; an unusable rate in a record gives 7.0 or 19.0. Never fails.
double satz_fuer_bereich(QStringView bereich, const Regeln& regeln);
double satz_fuer_bereich(QStringView bereich, const basis::Json& regeln = basis::Json());

namespace detail {
// A rate from a number or a decimal text with a point (blanks around, exponent allowed);
// `vorgabe` for anything else and for values outside 0..100.
double satz_pruefen(const basis::Json& wert, double vorgabe);
}  // namespace detail

}  // namespace steuer

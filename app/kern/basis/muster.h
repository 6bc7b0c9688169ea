#pragma once
// Compiled search patterns of the readers. Every pattern works on Unicode classes: \d, \w,
// \s and \b follow Unicode, and case-insensitive matching follows Unicode case rules.

#include <QRegularExpression>
#include <QString>
#include <QStringView>

namespace basis {

enum class Schreibung { genau, ohne_gross_klein };

// Builds and optimises `muster` with the Unicode classes (and case-insensitive where asked).
// A pattern that does not compile is a fault of the program, not of the text it is meant
// for: throws Laufzeitfehler "Interner Fehler der <erkennung>: Suchmuster nicht verwendbar
// (<reason>)." with `erkennung` the reading unit's name, such as "Preiserkennung".
QRegularExpression suchmuster(const QString& muster, QStringView erkennung,
                              Schreibung schreibung = Schreibung::genau);

// Outside text checked once for matching: `text` itself (shared, no copy) when it is valid
// UTF-16, else a copy with each unpaired surrogate as U+FFFD. That is one code unit as well, so
// every position stays, and it can be neither part of a match nor a word character, which a
// lone surrogate could not be either.
QString utf16_geprueft(const QString& text);

// One search of `muster` from `ab` in a text from utf16_geprueft. The engine is told not to
// check the text again: unasked, every search with an offset checks the whole rest of the text,
// which makes a loop over a page's tags or a text's numbers quadratic. `ab` outside the text
// searches from its end. The match holds the text, so it outlives the caller's copy.
QRegularExpressionMatch ab_suchen(const QRegularExpression& muster, const QString& geprueft, qsizetype ab = 0,
                                  QRegularExpression::MatchOptions optionen = QRegularExpression::NoMatchOption);

}  // namespace basis

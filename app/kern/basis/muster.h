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

}  // namespace basis

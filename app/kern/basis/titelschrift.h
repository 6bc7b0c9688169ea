#pragma once
// Title case as profile names use it: a letter that starts a run of letters upper case,
// every other letter lower case ("abc-def24shop" -> "Abc-Def24Shop").

#include <QString>

namespace basis {

QString titelschrift(const QString& text);

}  // namespace basis

#pragma once
// Reading what a page script answered. Everything a page gives back is untrusted: only a
// text of bounded size counts, and only as JSON; each reader then checks the shape it needs.

#include "basis/json.h"

#include <QString>
#include <QVariant>

#include <optional>
#include <string>

namespace webjs::antwort {

// The answer as JSON: nullopt for anything but a text of at most `hoechstens` characters
// that reads as JSON.
std::optional<basis::Json> lesen(const QVariant& antwort, qsizetype hoechstens = 8 * 1024 * 1024);

// A JSON string as text; "" for any other value.
QString text(const basis::Json& wert);

// The string member `name` of an object, cut to `hoechstens` characters; "" when absent or
// no string.
std::string feld(const basis::Json& objekt, const char* name, qsizetype hoechstens);

// A script's value as a whole number from 0 to `hoechstens`: it must arrive as a number (the
// engine gives JavaScript numbers as integers or doubles; a text, a truth value or a list is
// none), finite and whole. nullopt otherwise.
std::optional<qint64> ganzzahl(const QVariant& wert, qint64 hoechstens);

}  // namespace webjs::antwort

#pragma once
// How the article windows name their values in a question about what was stored meanwhile.

#include "db/wert.h"

#include <QString>

namespace artikelbefehle {

// A key's name as the window labels it, translated ("Bezeichnung", "Eigener VK", …).
QString feldname(const QString& schluessel);
// A stored or typed value of a key as the question shows it, in the interface language
// ("(leer)" for none); the empty text for the field list, which has no value to show.
QString wertanzeige(const QString& schluessel, const db::Wert& wert);

}  // namespace artikelbefehle

#pragma once
// The page scripts compiled into the program. Every `skripte/*.js` of a unit is a Qt resource
// of its library under its path below app/ (":/gui/webjs/skripte/markieren.js",
// ":/kern/websuche/skripte/treffer.js"); app/CMakeLists.txt finds them, no list is kept.
//
// Units read their scripts into constants at namespace scope, that is while the program's
// globals are built, perhaps before the initialiser that registers the library's resource file
// has run (the order between translation units is not fixed). So the first read registers the
// file itself; registering it again does no harm.

#include <QString>
#include <QStringView>

namespace ressourcen {

// The text of the compiled-in script at resource path `pfad` (":/..."), read on the first call
// and kept for the program's life: later calls return the same text. `anmelden` registers the
// resource file of the library that holds it. A missing or empty script is a fault of the
// build, never of the user's data: it throws std::logic_error naming the path (before main
// that ends the program at once, so no page ever gets an empty script).
const QString& skript(const QString& pfad, int (*anmelden)());

// A script of the kern library by its path below app/kern ("websuche/skripte/treffer.js").
const QString& kern_skript(QStringView pfad);

}  // namespace ressourcen

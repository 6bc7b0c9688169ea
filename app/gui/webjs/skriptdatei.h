#pragma once
// The gui library's page scripts: the `skripte/*.js` files of its units, compiled in as
// resources (see ressourcen/skript.h for why the first read registers them itself).

#include <QString>
#include <QStringView>

namespace webjs {

// A script of the gui library by its path below app/gui ("webjs/skripte/markieren.js"), read
// once; a missing or empty one throws std::logic_error.
const QString& skript(QStringView pfad);

}  // namespace webjs

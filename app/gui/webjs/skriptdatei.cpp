#include "webjs/skriptdatei.h"

#include "ressourcen/skript.h"

// The registration rcc writes for the gui library's scripts (app/CMakeLists.txt), defined
// outside every namespace.
int QT_MANGLE_NAMESPACE(qInitResources_kelvaro_gui_skripte)();

namespace webjs {

const QString& skript(QStringView pfad) {
    return ressourcen::skript(QStringLiteral(":/gui/") + pfad.toString(), &QT_MANGLE_NAMESPACE(qInitResources_kelvaro_gui_skripte));
}

}  // namespace webjs

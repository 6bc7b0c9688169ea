/*
 * Compares both user ids, since set-user-id changes only the effective one.
 */
#include "plattform/rechte.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace plattform {

bool als_root() {
#ifdef Q_OS_UNIX
    return ::getuid() == 0 && ::geteuid() == 0;
#else
    return false;
#endif
}

}  // namespace plattform

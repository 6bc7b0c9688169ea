/*
 * Ignores SIGXFSZ, a disposition that also survives exec in child processes.
 */
#include "plattform/signale.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

namespace plattform {

void dateigrenze_als_fehler() {
#ifdef Q_OS_UNIX
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace plattform

#include "bib/flushzaehler.h"

#include <atomic>

#ifdef Q_OS_LINUX
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {
std::atomic<qint64> gezaehlt{0};
}  // namespace

qint64 testbib::flushes() { return gezaehlt.load(); }

#ifdef Q_OS_LINUX
// The executable's own definitions come before the C library's for every shared library it
// loads (Qt, SQLite): the linker exports them because those libraries call them.
extern "C" int fsync(int fd) {
    ++gezaehlt;
    return int(syscall(SYS_fsync, fd));
}
extern "C" int fdatasync(int fd) {
    ++gezaehlt;
    return int(syscall(SYS_fdatasync, fd));
}
#endif

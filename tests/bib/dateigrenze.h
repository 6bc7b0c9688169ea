#pragma once
// A limit on the size of every file this process writes while it lives, as `prlimit --fsize`
// sets it: a write beyond it stops short, as on a full disk, and fails with EFBIG instead of
// ending the process (SIGXFSZ is ignored meanwhile). Unix only.

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>

namespace testbib {

struct Dateigrenze {
    rlimit vorher{};
    void (*signal_vorher)(int) = SIG_DFL;
    explicit Dateigrenze(qint64 bytes) {
        getrlimit(RLIMIT_FSIZE, &vorher);
        signal_vorher = std::signal(SIGXFSZ, SIG_IGN);
        rlimit neu = vorher;
        neu.rlim_cur = rlim_t(bytes);
        setrlimit(RLIMIT_FSIZE, &neu);
    }
    ~Dateigrenze() {
        setrlimit(RLIMIT_FSIZE, &vorher);
        std::signal(SIGXFSZ, signal_vorher);
    }
    Dateigrenze(const Dateigrenze&) = delete;
    Dateigrenze& operator=(const Dateigrenze&) = delete;
};

}  // namespace testbib
#endif

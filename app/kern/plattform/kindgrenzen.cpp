#include "plattform/kindgrenzen.h"

#include <QProcess>

#include <algorithm>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace plattform {

Begrenzung::Begrenzung(Kindgrenzen grenzen) : grenzen_(grenzen) {}

#ifdef Q_OS_WIN

Begrenzung::~Begrenzung() {
    // The job ends every process still in it when its last handle closes.
    if (job_) CloseHandle(static_cast<HANDLE>(job_));
}

void Begrenzung::vorbereiten(QProcess&) {}

bool Begrenzung::anwenden(QProcess& prozess) {
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (!job) return false;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
    info.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_PROCESS_MEMORY | JOB_OBJECT_LIMIT_PROCESS_TIME | JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE |
        JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
    info.ProcessMemoryLimit = SIZE_T(grenzen_.speicher_bytes);
    // In units of 100 ns.
    const int sekunden = grenzen_.lebenszeit_sekunden();
    info.BasicLimitInformation.PerProcessUserTimeLimit.QuadPart = LONGLONG(sekunden) * 10'000'000;
    HANDLE kind = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, DWORD(prozess.processId()));
    const bool ok = kind && SetInformationJobObject(job, JobObjectExtendedLimitInformation, &info, sizeof info) &&
                    AssignProcessToJobObject(job, kind);
    if (kind) CloseHandle(kind);
    if (!ok) {
        CloseHandle(job);
        return false;
    }
    job_ = job;
    return true;
}

#else

namespace {
// The address space also holds the mapped program and its libraries (about 70 MB for a Qt
// program), which take no memory of their own; a child that knows its resting size caps
// itself tighter.
constexpr qint64 ABBILDUNGEN_BYTES = 256LL * 1024 * 1024;
}  // namespace

Begrenzung::~Begrenzung() = default;

void Begrenzung::vorbereiten(QProcess& prozess) {
    const Kindgrenzen g = grenzen_;
    const pid_t eltern = getpid();
    // Runs in the child between fork and exec: system calls only.
    prozess.setChildProcessModifier([g, eltern] {
#ifdef Q_OS_LINUX
        // Killed with the starting thread, also when the program is killed; a program that
        // went before this line is seen in the parent's id.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != eltern) _exit(127);
#endif
        const rlim_t gesamt = rlim_t(g.lebenszeit_sekunden());
        const rlimit zeit{rlim_t(g.cpu_sekunden), gesamt + 1};
        setrlimit(RLIMIT_CPU, &zeit);
        const rlimit speicher{rlim_t(g.speicher_bytes + ABBILDUNGEN_BYTES), rlim_t(g.speicher_bytes + ABBILDUNGEN_BYTES)};
        setrlimit(RLIMIT_AS, &speicher);
        // A child ended by its limits leaves no memory image behind.
        const rlimit kern{0, 0};
        setrlimit(RLIMIT_CORE, &kern);
    });
}

bool Begrenzung::anwenden(QProcess& prozess) { return prozess.processId() > 0; }

#endif

}  // namespace plattform

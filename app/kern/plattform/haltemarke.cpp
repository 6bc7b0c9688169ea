#include "plattform/haltemarke.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace plattform {

namespace {

#ifndef Q_OS_WIN
// Locks of the open file (Linux): a mark's lock is its own, so a look through another
// descriptor sees it also within the holding process. Elsewhere process record locks.
#ifdef F_OFD_SETLK
constexpr int SPERRE_SETZEN = F_OFD_SETLK;
constexpr int SPERRE_PRUEFEN = F_OFD_GETLK;
#else
constexpr int SPERRE_SETZEN = F_SETLK;
constexpr int SPERRE_PRUEFEN = F_GETLK;
#endif

struct flock bereich(short art) {
    struct flock b {};
    b.l_type = art;
    b.l_whence = SEEK_SET;
    b.l_start = 0;
    b.l_len = 1;
    return b;
}
#endif

}  // namespace

Haltemarke::Haltemarke(const QString& datei) {
#ifdef Q_OS_WIN
    HANDLE h = CreateFileW(reinterpret_cast<LPCWSTR>(datei.utf16()), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    OVERLAPPED o{};
    if (!LockFileEx(h, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &o)) {
        CloseHandle(h);
        return;
    }
    handle_ = h;
#else
    const int fd = ::open(QFile::encodeName(datei).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    struct flock b = bereich(F_RDLCK);
    if (fcntl(fd, SPERRE_SETZEN, &b) != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
#endif
}

Haltemarke::~Haltemarke() {
    // Closing ends the lock. The file stays: removing it could race with a holder that has
    // just opened it.
#ifdef Q_OS_WIN
    if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
#else
    if (fd_ >= 0) ::close(fd_);
#endif
}

bool Haltemarke::gesetzt() const {
#ifdef Q_OS_WIN
    return handle_ != nullptr;
#else
    return fd_ >= 0;
#endif
}

bool Haltemarke::gehalten(const QString& datei) {
#ifdef Q_OS_WIN
    HANDLE h = CreateFileW(reinterpret_cast<LPCWSTR>(datei.utf16()), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    OVERLAPPED o{};
    const bool frei = LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &o);
    if (frei) UnlockFileEx(h, 0, 1, 0, &o);
    CloseHandle(h);
    return !frei;
#else
    const int fd = ::open(QFile::encodeName(datei).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    struct flock b = bereich(F_WRLCK);
    const bool gehalten = fcntl(fd, SPERRE_PRUEFEN, &b) == 0 && b.l_type != F_UNLCK;
    ::close(fd);
    return gehalten;
#endif
}

}  // namespace plattform

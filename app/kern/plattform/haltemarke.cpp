/*
 * Holds a shared lock on a file's first byte for as long as the object lives, and lets gehalten()
 * test from outside whether anyone holds it. Several holders can coexist because the lock is
 * shared. The lock is what counts, not the file, which stays behind. A failed constructor throws
 * nothing, so ask gesetzt().
 */
#include "plattform/haltemarke.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include "plattform/dateisperre.h"

#include <fcntl.h>
#include <unistd.h>
#endif

namespace plattform {

Haltemarke::Haltemarke(const QString& datei) {
#ifdef Q_OS_WIN
    HANDLE h = CreateFileW(reinterpret_cast<LPCWSTR>(datei.utf16()), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    OVERLAPPED o{};
    // Fails at once instead of waiting when someone has an exclusive lock.
    if (!LockFileEx(h, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &o)) {
        CloseHandle(h);
        return;
    }
    handle_ = h;
#else
    fd_ = geteilt_sperren(datei);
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
    // A file that cannot be opened, such as a missing one, counts as not held.
    if (h == INVALID_HANDLE_VALUE) return false;
    OVERLAPPED o{};
    // An exclusive lock is refused while any holder has its shared one. If it is granted, nobody
    // holds the mark, and it is given back immediately.
    const bool frei = LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &o);
    if (frei) UnlockFileEx(h, 0, 1, 0, &o);
    CloseHandle(h);
    return !frei;
#else
    // Without O_CREAT, asking never creates the file; read access is enough because the lock is
    // only queried.
    const int fd = ::open(QFile::encodeName(datei).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    const bool gehalten = fremd_gesperrt(fd);
    ::close(fd);
    return gehalten;
#endif
}

}  // namespace plattform

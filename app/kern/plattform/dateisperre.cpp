/*
 * Takes a shared lock on a file's first byte and tests for a foreign one, both through the same
 * erstes_byte range so that the test meets the lock.
 */
#include "plattform/dateisperre.h"

#ifndef Q_OS_WIN
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace plattform {

namespace {

#ifdef F_OFD_SETLK
constexpr int SPERRE_SETZEN = F_OFD_SETLK;
constexpr int SPERRE_PRUEFEN = F_OFD_GETLK;
#else
constexpr int SPERRE_SETZEN = F_SETLK;
constexpr int SPERRE_PRUEFEN = F_GETLK;
#endif

struct flock erstes_byte(short art) {
    struct flock b {};
    b.l_type = art;
    b.l_whence = SEEK_SET;
    b.l_start = 0;
    b.l_len = 1;
    return b;
}

}  // namespace

int geteilt_sperren(const QString& datei) {
    // Without O_CLOEXEC a program started from here could inherit the descriptor and keep the lock
    // alive after this process has closed its own.
    const int fd = ::open(QFile::encodeName(datei).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    struct flock b = erstes_byte(F_RDLCK);
    if (fcntl(fd, SPERRE_SETZEN, &b) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool fremd_gesperrt(int fd) {
    // A shared lock of the own descriptor never conflicts with this test: only another's does.
    struct flock b = erstes_byte(F_WRLCK);
    // The query overwrites b: a foreign shared lock turns l_type into F_RDLCK, no conflict turns
    // it into F_UNLCK.
    return fcntl(fd, SPERRE_PRUEFEN, &b) == 0 && b.l_type != F_UNLCK;
}

}  // namespace plattform
#endif

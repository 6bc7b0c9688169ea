#include "plattform/instanz.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include "plattform/dateisperre.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace plattform {

namespace {

// The marker's name becomes a file name: anything beyond a plain name is replaced.
[[maybe_unused]] QString dateiname(const QString& name) {
    QString sauber;
    for (const QChar c : name) {
        const bool erlaubt = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                             c == u'.' || c == u'_' || c == u'-';
        sauber += erlaubt ? c : QChar(u'_');
    }
    if (sauber.isEmpty() || sauber.startsWith(u'.')) sauber.prepend(u'm');
    return sauber + QStringLiteral(".lock");
}

}  // namespace

QString laufzeitordner() {
#ifdef Q_OS_WIN
    return {};
#else
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg) && QFileInfo(xdg).isDir()) return QDir::cleanPath(xdg);

    // A per-user folder under the temporary folder. Someone else may have made that name first
    // (the temporary folder is shared): then it is not ours and not used.
    const QString ordner = QDir::cleanPath(QDir::tempPath() + QStringLiteral("/kelvaro-") + QString::number(getuid()));
    const QByteArray pfad = QFile::encodeName(ordner);
    if (mkdir(pfad.constData(), 0700) != 0 && errno != EEXIST) return {};
    struct stat info {};
    if (lstat(pfad.constData(), &info) != 0) return {};
    if (!S_ISDIR(info.st_mode) || info.st_uid != getuid()) return {};
    if ((info.st_mode & 077) != 0 && chmod(pfad.constData(), 0700) != 0) return {};
    return ordner;
#endif
}

Instanzmarke::Instanzmarke(const QString& name) {
#ifdef Q_OS_WIN
    // The handle stays open for the life of the marker; ERROR_ALREADY_EXISTS says that another
    // process had created the mutex first.
    handle_ = CreateMutexW(nullptr, FALSE, reinterpret_cast<LPCWSTR>(name.utf16()));
    andere_ = handle_ && GetLastError() == ERROR_ALREADY_EXISTS;
#else
    const QString ordner = laufzeitordner();
    if (ordner.isEmpty()) return;
    const QString datei = QDir(ordner).filePath(dateiname(name));
    fd_ = geteilt_sperren(datei);
    if (fd_ >= 0) datei_ = datei;
#endif
}

Instanzmarke::~Instanzmarke() {
#ifdef Q_OS_WIN
    if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
#else
    // Closing releases the lock. The file stays: removing it could race with a new instance.
    if (fd_ >= 0) ::close(fd_);
#endif
}

bool Instanzmarke::gesetzt() const {
#ifdef Q_OS_WIN
    return handle_ != nullptr;
#else
    return fd_ >= 0;
#endif
}

bool Instanzmarke::andere_instanz_laeuft() const {
#ifdef Q_OS_WIN
    return andere_;
#else
    return fd_ >= 0 && fremd_gesperrt(fd_);
#endif
}

QString Instanzmarke::datei() const {
#ifdef Q_OS_WIN
    return {};
#else
    return datei_;
#endif
}

}  // namespace plattform

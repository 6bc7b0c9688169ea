/*
 * Finds each base folder by trying environment variables in a fixed order, with the home folder as
 * the last base. The functions only work out cleaned paths; they neither create a folder nor test
 * whether it exists.
 */
#include "plattform/ordner.h"

#include <QDir>

#ifndef Q_OS_WIN
#include <pwd.h>
#include <unistd.h>
#endif

namespace plattform {

namespace {

QString umgebung(const char* name) {
    return qEnvironmentVariable(name);
}

// XDG says relative paths in these variables are invalid and must be ignored.
QString xdg_oder(const char* name, const QString& rest) {
    const QString wert = umgebung(name);
    if (!wert.isEmpty() && QDir::isAbsolutePath(wert)) return QDir::cleanPath(wert);
    // With HOME=/home/a and XDG_CACHE_HOME unset or relative, lokal_basis gives /home/a/.cache.
    return QDir::cleanPath(heimordner() + QLatin1Char('/') + rest);
}

}  // namespace

QString heimordner() {
#ifdef Q_OS_WIN
    const QString profil = umgebung("USERPROFILE");
    if (!profil.isEmpty()) return QDir::cleanPath(profil);
#else
    const QString home = umgebung("HOME");
    if (!home.isEmpty()) return QDir::cleanPath(home);
    // getpwuid returns null for a user without an entry, and the folder field may be empty; both
    // fall through to the current folder.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir)
        return QDir::cleanPath(QString::fromLocal8Bit(pw->pw_dir));
#endif
    return QDir::currentPath();
}

QString daten_basis() {
    // Read on every platform, so on Linux a set APPDATA wins over XDG_DATA_HOME.
    const QString appdata = umgebung("APPDATA");
    if (!appdata.isEmpty()) return QDir::cleanPath(appdata);
#ifdef Q_OS_WIN
    return heimordner();
#else
    return xdg_oder("XDG_DATA_HOME", QStringLiteral(".local/share"));
#endif
}

QString lokal_basis() {
    const QString lokal = umgebung("LOCALAPPDATA");
    if (!lokal.isEmpty()) return QDir::cleanPath(lokal);
#ifdef Q_OS_WIN
    return heimordner();
#else
    return xdg_oder("XDG_CACHE_HOME", QStringLiteral(".cache"));
#endif
}

}  // namespace plattform

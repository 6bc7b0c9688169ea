/*
 * Settles the update behaviour at compile time by platform and launches the installer as a process
 * of its own, reporting a refusal or a failed start as a translated error.
 */
#include "plattform/update.h"

#include "basis/fehler.h"
#include "sprache/sprache.h"

#include <QProcess>

namespace plattform {

QString update_endung() {
#ifdef Q_OS_WIN
    return QStringLiteral(".exe");
#else
    return QStringLiteral(".deb");
#endif
}

bool installer_startbar() {
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

QStringList installer_schalter() {
    return {QStringLiteral("/SILENT"), QStringLiteral("/SP-"), QStringLiteral("/CLOSEAPPLICATIONS"),
            QStringLiteral("/RESTARTAPPLICATIONS"), QStringLiteral("/NOCANCEL")};
}

// A normal return means only that the installer was started; how the installation ends is not
// reported here.
void installer_ausfuehren(const QString& pfad) {
    // Tested before the launch, so `pfad` is not even looked at on other systems.
    if (!installer_startbar())
        throw basis::Laufzeitfehler(sprache::t("Auf diesem System installiert die Paketverwaltung das Update."));
    // An argument vector, never a command line: a path with blanks stays one argument.
    if (!QProcess::startDetached(pfad, installer_schalter()))
        throw basis::Laufzeitfehler(sprache::t("Das Update-Programm konnte nicht gestartet werden."));
}

}  // namespace plattform

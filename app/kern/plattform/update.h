#pragma once
// What a program update does on this system. Windows starts the signed installer with its
// silent switches; on Linux the program installs nothing itself: the checked package stays in
// the update folder and the system's package manager installs it.

#include <QString>
#include <QStringList>

namespace plattform {

// The ending of the update file this system takes (".exe" on Windows, ".deb" on Linux).
QString update_endung();

// Whether the program starts the installer itself.
bool installer_startbar();

// The installer's switches for an installation without questions, in this order.
QStringList installer_schalter();

// Starts the installer at `pfad` (absolute) detached with `installer_schalter`, inheriting
// environment and current folder; basis::Laufzeitfehler when it cannot be started or this
// system starts no installer.
void installer_ausfuehren(const QString& pfad);

}  // namespace plattform

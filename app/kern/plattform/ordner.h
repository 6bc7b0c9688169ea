#pragma once
// Base folders under which the program keeps its data. On Windows the roaming and local
// application-data folders; on Linux the same variables when set (tests and ported set-ups
// use them), else the XDG data and cache folders.

#include <QString>

namespace plattform {

// Roaming base: APPDATA, else XDG_DATA_HOME, else ~/.local/share.
QString daten_basis();

// Local base: LOCALAPPDATA, else XDG_CACHE_HOME, else ~/.cache.
QString lokal_basis();

// The user's home folder (HOME, else the passwd entry, else the current folder).
QString heimordner();

}  // namespace plattform

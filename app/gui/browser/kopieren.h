#pragma once
// Giving a freshly made browser profile the login and chosen market of an existing one: a
// fixed selection of the engine's storage files is copied from the source's folder into the
// target's, then every cookie of the source is handed to the target's cookie store. The
// source stays untouched. GUI thread only; the call waits in nested event loops, during
// which other handlers of the program run.

#include "browser/profile.h"

#include <QString>

#include <utility>

namespace browser {

// Copies the state of profile `quelle` into profile `ziel` (empty names: "Standard") and
// gives (ok, message for the user). The target must be a profile just entered in the folder
// map with a folder of its own, whose profile object was not made yet. On ok the target's
// folder holds the copied files and, with an application object, its profile object exists
// with the cookies handed over. Throws when a target folder or a profile object cannot be
// made.
std::pair<bool, QString> profilzustand_kopieren(const QString& quelle, const QString& ziel);

}  // namespace browser

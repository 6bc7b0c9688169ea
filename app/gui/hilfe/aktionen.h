#pragma once
// Help actions: what the manual's program links ("kv:schluessel") and the first-steps guide's
// buttons may run. The main window builds a fresh map for every window it opens; a key the map
// lacks runs nothing.

#include <QString>

#include <functional>
#include <map>

namespace hilfe {

using Aktionen = std::map<QString, std::function<void()>>;

}  // namespace hilfe

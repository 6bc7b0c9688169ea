#include "wege/wege.h"

#include <array>
#include <optional>

namespace wege {

namespace {

constexpr std::size_t ANZAHL = 3;

// What this program version builds. The main window's stand-ins (mainwindow/offen.cpp) report
// the rest as not available when their buttons are pressed.
constexpr std::array<bool, ANZAHL> GEBAUT{{
    true,   // einstellungen
    true,   // preisstelle
    false,  // haendler_oeffnen
}};

std::array<std::optional<bool>, ANZAHL>& vorgaben() {
    static std::array<std::optional<bool>, ANZAHL> v;
    return v;
}

std::size_t stelle(Ziel ziel) { return static_cast<std::size_t>(ziel); }

}  // namespace

bool erreichbar(Ziel ziel) {
    const std::size_t i = stelle(ziel);
    if (i >= ANZAHL) return false;
    return vorgaben()[i].value_or(GEBAUT[i]);
}

void _setzen(Ziel ziel, bool ja) {
    const std::size_t i = stelle(ziel);
    if (i < ANZAHL) vorgaben()[i] = ja;
}

void _zuruecksetzen() { vorgaben().fill(std::nullopt); }

}  // namespace wege

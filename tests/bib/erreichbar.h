#pragma once
// Makes a place of the interface reachable or not for the life of the object, so a test can
// show both the text that names it and the one that must not.
//
//   const testbib::Erreichbar weg(wege::Ziel::einstellungen, true);

#include "wege/wege.h"

namespace testbib {

class Erreichbar {
public:
    Erreichbar(wege::Ziel ziel, bool erreichbar) { wege::_setzen(ziel, erreichbar); }
    ~Erreichbar() { wege::_zuruecksetzen(); }
    Erreichbar(const Erreichbar&) = delete;
    Erreichbar& operator=(const Erreichbar&) = delete;
};

}  // namespace testbib

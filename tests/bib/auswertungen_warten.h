#pragma once
// Waits for the evaluations window's running gathering to end, by its signal; at once when
// none runs. False when it has not ended within `zeit_ms`.
#include "auswertungen/auswertungen_fenster.h"

#include <QSignalSpy>

namespace testbib {

inline bool geladen(auswertungen::AuswertungenFenster& fenster, int zeit_ms = 60000) {
    if (!fenster.laedt()) return true;
    QSignalSpy ende(&fenster, &auswertungen::AuswertungenFenster::ladung_beendet);
    return ende.wait(zeit_ms) || !fenster.laedt();
}

}  // namespace testbib

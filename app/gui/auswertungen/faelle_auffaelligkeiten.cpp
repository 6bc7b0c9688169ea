// The conspicuity list: the period's price events with their article's market record, one
// per event key, ordered by score.
#include "auswertungen/auswertungen_fenster.h"
#include "auswertungen/faelle.h"

namespace auswertungen {

QList<AuswertungenFenster::Auffaelligkeit> AuswertungenFenster::_auffaelligkeits_daten() {
    QList<Auffaelligkeit> liste;
    for (auswertungen::Auffaelligkeit& a : auffaelligkeiten(_mp, _ev))
        liste.append({std::move(a.ereignis), std::move(a.markt), a.punkte});
    return liste;
}

Fallzahlen AuswertungenFenster::_auffaelligkeits_zaehler() { return fallzahlen(auffaelligkeiten(_mp, _ev)); }

}  // namespace auswertungen

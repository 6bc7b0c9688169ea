// Switching the temporary profile's page to the next market of the list.
#include "marktpruefung/marktpruefung.h"

namespace marktpruefung {

// No list market follows while the pass cannot read the list: the run ends.
void Marktpruefung::_marktcheck_auto_markt_naechster(int token) {
    if (!_marktcheck || _marktcheck->token != token || _marktcheck->vorzeitig_beendet) return;
    _marktcheck_beenden(false);
}

// Not reached yet: no list market is started.
void Marktpruefung::_marktcheck_auto_markt_waehlen(int token, QWebEnginePage* seite, int kennung) {
    Q_UNUSED(token);
    Q_UNUSED(seite);
    Q_UNUSED(kennung);
}

}  // namespace marktpruefung

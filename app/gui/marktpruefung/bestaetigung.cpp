// Reloading the article page in the switched market and confirming the market there.
#include "marktpruefung/marktpruefung.h"

namespace marktpruefung {

// Not reached yet: no list market is switched to.
void Marktpruefung::_marktcheck_auto_artikel_neu_laden(int token, QWebEnginePage* seite, int kennung) {
    Q_UNUSED(token);
    Q_UNUSED(seite);
    Q_UNUSED(kennung);
}

void Marktpruefung::_marktcheck_auto_preis_starten(int token, QWebEnginePage* seite, int kennung) {
    Q_UNUSED(token);
    Q_UNUSED(seite);
    Q_UNUSED(kennung);
}

}  // namespace marktpruefung

// Reading the shop's market list in the temporary profile, and what its answer decides.
#include "marktpruefung/marktpruefung.h"

namespace marktpruefung {

// Not reached yet: the pass does not start while its temporary profile cannot be made.
void Marktpruefung::_marktcheck_marktliste_auslesen(int token, QWebEnginePage* seite) {
    Q_UNUSED(token);
    Q_UNUSED(seite);
}

}  // namespace marktpruefung

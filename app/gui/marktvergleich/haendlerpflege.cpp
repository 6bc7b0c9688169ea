// Adding and removing retailers.
#include "marktvergleich/marktvergleich_dialog.h"

#include "sprache/sprache.h"

namespace marktvergleich {

using sprache::t;

void MarktvergleichDialog::haendler_hinzufuegen() { _noch_nicht(t("Hinzufügen …")); }
void MarktvergleichDialog::haendler_entfernen() { _noch_nicht(t("Entfernen")); }

}  // namespace marktvergleich

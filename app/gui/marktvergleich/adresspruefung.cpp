// One retailer's search-address check against the shop's own search form.
#include "marktvergleich/marktvergleich_dialog.h"

#include "sprache/sprache.h"

namespace marktvergleich {

using sprache::t;

void MarktvergleichDialog::suchadresse_pruefen() { _noch_nicht(t("Adresse prüfen …")); }

}  // namespace marktvergleich

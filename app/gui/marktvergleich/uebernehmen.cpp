// The actions on a selected hit: open it, reject it, take it over as a source, or make a new
// own article of it.
#include "marktvergleich/marktvergleich_dialog.h"

#include "sprache/sprache.h"

namespace marktvergleich {

using sprache::t;

void MarktvergleichDialog::treffer_oeffnen() { _noch_nicht(t("Im Browser ansehen")); }
void MarktvergleichDialog::treffer_uebernehmen() { _noch_nicht(t("Als Quelle übernehmen")); }
void MarktvergleichDialog::treffer_ablehnen() { _noch_nicht(t("Passt nicht")); }
void MarktvergleichDialog::als_neuen_artikel() { _noch_nicht(t("Als neuen Artikel …")); }

}  // namespace marktvergleich

// The search over plain HTTP: the background job's start, its retailer lights, its hits and
// their filters.
#include "marktvergleich/marktvergleich_dialog.h"

#include "sprache/sprache.h"

namespace marktvergleich {

using sprache::t;

void MarktvergleichDialog::_engine_filtern_anzeigen() { _noch_nicht(t("Trefferfilter")); }

}  // namespace marktvergleich

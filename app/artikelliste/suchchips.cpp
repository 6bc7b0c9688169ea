// The search chips and the saved filter views.
#include "artikelliste/artikelliste.h"

#include "sprache/sprache.h"

using sprache::t;

namespace artikelliste {

void Artikelliste::_filterchips_aktualisieren() {}
// Enter in the search field: the chip row that would take the term does not exist yet.
void Artikelliste::_such_begriff_festschreiben() { noch_nicht_gebaut(t("Suchbegriff übernehmen")); }
void Artikelliste::filteransichten_menue() { noch_nicht_gebaut(t("Ansichten")); }

}  // namespace artikelliste

// The column layout of both views, the header menu and its commands, sorting.
#include "artikelliste/artikelliste.h"

#include "sprache/sprache.h"

using sprache::t;

namespace artikelliste {

void Artikelliste::spaltenmenue(const QPoint&, QHeaderView*) { noch_nicht_gebaut(t("Spaltenmenü")); }
void Artikelliste::_breiten_sichern() {}
void Artikelliste::_reihenfolge_geaendert() {}

}  // namespace artikelliste

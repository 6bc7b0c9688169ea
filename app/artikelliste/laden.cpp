// Filling the article table from the database: the reload's loader, the filter lists.
#include "artikelliste/artikelliste.h"

#include "sprache/sprache.h"

using sprache::t;

namespace artikelliste {

void Artikelliste::_filterlisten_fuellen() {}
void Artikelliste::_tabelle_laden() {}

}  // namespace artikelliste

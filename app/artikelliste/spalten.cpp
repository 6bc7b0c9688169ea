// The column layout of both views, the header menu and its commands, sorting.
#include "artikelliste/artikelliste.h"

#include "db/gruppen.h"
#include "db/zeile.h"

#include "sprache/sprache.h"

using sprache::t;

namespace artikelliste {

void Artikelliste::spaltenmenue(const QPoint&, QHeaderView*) { noch_nicht_gebaut(t("Spaltenmenü")); }
void Artikelliste::_breiten_sichern() {}
std::vector<db::Zeile> Artikelliste::_daten_sortieren(const std::vector<db::Zeile>& daten) const { return daten; }
std::vector<db::Gruppe> Artikelliste::_liste_sortieren(const std::vector<db::Gruppe>& eintraege) const { return eintraege; }
void Artikelliste::_spalten_einrichten(const QStringList&, std::optional<int>) {}
void Artikelliste::_reihenfolge_geaendert() {}

}  // namespace artikelliste

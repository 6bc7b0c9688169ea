// Check marks, the marked rows every article command acts on, and copying cells.
#include "artikelliste/artikelliste.h"

#include "sprache/sprache.h"

using sprache::t;

namespace artikelliste {

void Artikelliste::auswahl_kopieren() { noch_nicht_gebaut(t("Auswahl kopieren")); }
void Artikelliste::_alle_umschalten() { noch_nicht_gebaut(t("Alle Haken umschalten")); }
Qt::CheckState Artikelliste::_haken_gesamtzustand() { return Qt::Unchecked; }
void Artikelliste::_haken_stand_veraltet() {}
void Artikelliste::_haken_geaendert(QTableWidgetItem*) {}
void Artikelliste::spalte_markieren(int) { noch_nicht_gebaut(t("Spalte markieren")); }

}  // namespace artikelliste

// Operations of the list that are not part of this edition yet: the loader, the filter lists,
// the chip row, committing a search term, the views menu, and the columns, check marks and
// copying. A command among them reports that through the status line; the others do nothing
// yet. Each issue that builds one replaces its entry here.
#include "artikelliste/artikelliste.h"

#include "mainwindow/vokabular.h"

namespace artikelliste {

void Artikelliste::noch_nicht_gebaut(const QString& name) { emit melden(mainwindow::noch_nicht_gebaut_text(name)); }

// Article list.
void Artikelliste::_filterlisten_fuellen() {}
void Artikelliste::_tabelle_laden() {}
void Artikelliste::_filterchips_aktualisieren() {}
void Artikelliste::_such_begriff_festschreiben() {}
void Artikelliste::filteransichten_menue() { noch_nicht_gebaut(QStringLiteral("filteransichten_menue")); }

// Article table columns.
void Artikelliste::spaltenmenue(const QPoint&, QHeaderView*) { noch_nicht_gebaut(QStringLiteral("spaltenmenue")); }
void Artikelliste::_breiten_sichern() {}
void Artikelliste::_reihenfolge_geaendert() {}
void Artikelliste::auswahl_kopieren() { noch_nicht_gebaut(QStringLiteral("auswahl_kopieren")); }
void Artikelliste::_alle_umschalten() { noch_nicht_gebaut(QStringLiteral("_alle_umschalten")); }
Qt::CheckState Artikelliste::_haken_gesamtzustand() { return Qt::Unchecked; }
void Artikelliste::_haken_stand_veraltet() {}
void Artikelliste::_haken_geaendert(QTableWidgetItem*) {}
void Artikelliste::spalte_markieren(int) { noch_nicht_gebaut(QStringLiteral("spalte_markieren")); }

}  // namespace artikelliste

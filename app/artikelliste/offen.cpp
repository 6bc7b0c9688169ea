// Operations of the list that are not part of this edition yet: the loader, the filter lists,
// the chip row, committing a search term, the views menu, and the columns, check marks and
// copying. A command among them (Enter in the search field included) reports that through the
// status line; the others do nothing yet. Each issue that builds one replaces its entry here.
#include "artikelliste/artikelliste.h"

#include "mainwindow/vokabular.h"
#include "sprache/sprache.h"

using sprache::t;

namespace artikelliste {

// `befehl` is the command as the user sees it, already translated.
void Artikelliste::noch_nicht_gebaut(const QString& befehl) { emit melden(mainwindow::noch_nicht_gebaut_text(befehl)); }

// Article list.
void Artikelliste::_filterlisten_fuellen() {}
void Artikelliste::_tabelle_laden() {}
void Artikelliste::_filterchips_aktualisieren() {}
// Enter in the search field: the chip row that would take the term does not exist yet.
void Artikelliste::_such_begriff_festschreiben() { noch_nicht_gebaut(t("Suchbegriff übernehmen")); }
void Artikelliste::filteransichten_menue() { noch_nicht_gebaut(t("Ansichten")); }

// Article table columns.
void Artikelliste::spaltenmenue(const QPoint&, QHeaderView*) { noch_nicht_gebaut(t("Spaltenmenü")); }
void Artikelliste::_breiten_sichern() {}
void Artikelliste::_reihenfolge_geaendert() {}
void Artikelliste::auswahl_kopieren() { noch_nicht_gebaut(t("Auswahl kopieren")); }
void Artikelliste::_alle_umschalten() { noch_nicht_gebaut(t("Alle Haken umschalten")); }
Qt::CheckState Artikelliste::_haken_gesamtzustand() { return Qt::Unchecked; }
void Artikelliste::_haken_stand_veraltet() {}
void Artikelliste::_haken_geaendert(QTableWidgetItem*) {}
void Artikelliste::spalte_markieren(int) { noch_nicht_gebaut(t("Spalte markieren")); }

}  // namespace artikelliste

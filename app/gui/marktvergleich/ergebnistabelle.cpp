// The result table: the collected hits sorted into rows, and the selection.
#include "marktvergleich/marktvergleich_dialog.h"

#include <QTableWidget>

namespace marktvergleich {

void MarktvergleichDialog::_tabelle_fuellen() { tabelle->setRowCount(0); }

void MarktvergleichDialog::_auswahl_geaendert() {}

marktlauf::Treffer MarktvergleichDialog::_gewaehlter_treffer() const {
    const QList<QTableWidgetSelectionRange> bereiche = tabelle->selectedRanges();
    if (bereiche.isEmpty()) return nullptr;
    const int zeile = bereiche.front().topRow();
    if (zeile < 0 || zeile >= int(alle_treffer.size())) return nullptr;
    return alle_treffer[std::size_t(zeile)];
}

}  // namespace marktvergleich

// One refresh of the market-position window without filters: the evaluation, the six cards,
// the area chart and the detail table. The window is built before the timed part.
#include "bench.h"

#include "basis/fehler.h"
#include "marktposition/bereichsdiagramm.h"
#include "marktposition/marktposition_dialog.h"

#include <QLabel>
#include <QTableWidget>

namespace bench {

void marktposition_aktualisieren(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    marktposition::MarktpositionDialog dialog(datenbank, false);
    // Empty the content so that the timed refresh must write it again.
    dialog.tabelle->setRowCount(0);
    dialog.diagramm->setzen({});
    dialog.kennzahlen.value(QStringLiteral("vergleichbar"))->clear();
    const int vorher = dialog.auswertungen();
    lauf.messen([&] { dialog._aktualisieren(); });
    if (dialog.auswertungen() != vorher + 1) throw basis::Laufzeitfehler(QStringLiteral("Keine Auswertung gelaufen."));
    const QString vergleichbar = dialog.kennzahlen.value(QStringLiteral("vergleichbar"))->text();
    if (dialog.tabelle->rowCount() <= 0 || dialog.tabelle->rowCount() != vergleichbar.toInt() ||
        !dialog.tabelle->item(dialog.tabelle->rowCount() - 1, 9) || dialog.diagramm->daten.empty())
        throw basis::Laufzeitfehler(QStringLiteral("Die Aktualisierung hat Karten, Diagramm und Tabelle nicht gefüllt."));
}

}  // namespace bench

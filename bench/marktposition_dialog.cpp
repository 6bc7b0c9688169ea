// One refresh of the market-position window without filters: the evaluation, the six cards,
// the area chart and the detail table. The window is built before the timed part.
#include "bench.h"

#include "basis/fehler.h"
#include "marktposition/abweichungsmodell.h"
#include "marktposition/bereichsdiagramm.h"
#include "marktposition/marktposition_dialog.h"

#include <QComboBox>
#include <QLabel>

#include <algorithm>

namespace bench {

void marktposition_aktualisieren(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    marktposition::MarktpositionDialog dialog(datenbank, false);
    // Empty the content so that the timed refresh must write it again.
    dialog.modell->setzen({}, dialog.farben);
    dialog.diagramm->setzen({});
    dialog.kennzahlen.value(QStringLiteral("vergleichbar"))->clear();
    const int vorher = dialog.auswertungen();
    // The table makes its cells when shown: the refresh includes the cells of a first
    // screen of rows, text and tooltip, as the view asks for them.
    int zellen = 0;
    lauf.messen([&] {
        dialog._aktualisieren();
        const auto* m = dialog.modell;
        for (int r = 0; r < std::min(40, m->rowCount()); ++r)
            for (int c = 0; c < m->columnCount(); ++c) {
                zellen += !m->data(m->index(r, c), Qt::DisplayRole).toString().isEmpty();
                m->data(m->index(r, c), Qt::ToolTipRole);
            }
    });
    if (dialog.auswertungen() != vorher + 1) throw basis::Laufzeitfehler(QStringLiteral("Keine Auswertung gelaufen."));
    // The rows against the evaluation's own count for the same filters, not the card's text.
    const qint64 vergleichbar =
        datenbank
            .marktposition_auswerten(dialog.bereich->currentData().toString(), dialog.shop->currentData().toString(),
                                     dialog.profil->currentData().toString())
            .vergleichbar;
    const int zeilen = dialog.modell->rowCount();
    if (zeilen <= 0 || zeilen != vergleichbar ||
        dialog.kennzahlen.value(QStringLiteral("vergleichbar"))->text().isEmpty() || zellen != std::min(40, zeilen) * 10 ||
        dialog.modell->text(zeilen - 1, 9).isEmpty() || dialog.diagramm->daten.empty())
        throw basis::Laufzeitfehler(QStringLiteral("Die Aktualisierung hat Karten, Diagramm und Tabelle nicht gefüllt."));
}

}  // namespace bench

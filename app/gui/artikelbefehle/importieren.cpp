// Own articles and sources from a table, through the import dialog.
#include "artikelbefehle/artikelbefehle.h"

#include "importdialog/importdialog.h"
#include "importieren/lauf.h"
#include "sprache/sprache.h"

#include <QPointer>

using sprache::t;

namespace artikelbefehle {

void Artikelbefehle::artikel_importieren() {
    importdialog::ImportDialog* neu = d_.importdialog ? d_.importdialog() : new importdialog::ImportDialog(db_, d_.eltern);
    if (!neu) return;
    QPointer<importdialog::ImportDialog> dialog(neu);
    // The dialog is not reused; it goes whichever way the command ends.
    struct Weg {
        QPointer<importdialog::ImportDialog>& d;
        ~Weg() { delete d.data(); }
    } weg{dialog};

    const rueckgaengig::Eintrag schritt = schritt_oeffnen(QStringLiteral("Import aus Datei"), std::nullopt, true, true);
    // Numbers that have no source yet hold no tiers the step knows of: noted before the
    // import writes theirs, so that undo takes them away again.
    dialog->vor_dem_import = [this, schritt](const std::vector<importieren::Importeintrag>& eintraege) {
        QStringList nummern;
        for (const importieren::Importeintrag& e : eintraege)
            if (!e.eigene_staffel.empty() && !importieren::ist_uebersprungen(e.status)) nummern << e.eigene_nummer;
        if (!nummern.isEmpty()) rueckgaengig::staffel_vormerken(db_, schritt, nummern);
        // The step holds the article rows only; a source that moves to another page loses its
        // readings, so the step notes them first, for those sources alone.
        if (schritt)
            rueckgaengig::zuruecksetzen_vormerken(db_, schritt, importieren::quellen_mit_neuer_adresse(db_, eintraege));
    };
    QPointer<Artikelbefehle> selbst(this);
    const int ausgang = d_.modal_ausfuehren ? d_.modal_ausfuehren(*dialog) : dialog->exec();
    if (!selbst) return;
    if (ausgang != QDialog::Accepted || !dialog) {
        if (d_.schritt_verwerfen && schritt) d_.schritt_verwerfen(schritt);
        return;
    }
    schritt_schliessen(schritt);
    auffrischen(filter | tabelle | detail | schritte);
    melden(dialog->ergebnis_text.value_or(t("Import abgeschlossen.")));
}

}  // namespace artikelbefehle

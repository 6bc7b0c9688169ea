// Own articles and sources from a table, through the import dialog.
#include "artikelbefehle/artikelbefehle.h"

#include "importdialog/importdialog.h"
#include "importieren/lauf.h"
#include "rueckgaengig/beschreibung.h"
#include "sprache/sprache.h"

#include <QPointer>

#include <memory>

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

    const QString beschreibung = rueckgaengig::beschreibung(rueckgaengig::IMPORT_AUS_DATEI);
    // The step, the copy of every source before the import, is read on the dialog's worker
    // while the window goes on, and only goes on the history when the import starts: a
    // cancelled dialog leaves the history as it was.
    auto schritt = std::make_shared<rueckgaengig::Eintrag>();
    auto aufgenommen = std::make_shared<bool>(false);
    if (d_.schritt_aufnehmen) {
        dialog->vorbereiten([schritt, beschreibung](db::Datenbank& leser, const std::atomic<bool>& abbruch) {
            *schritt = rueckgaengig::schritt_lesen(leser, beschreibung, std::nullopt, true, false, true,
                                                   [&abbruch] { return !abbruch; });
        });
    } else {
        *schritt = schritt_oeffnen(beschreibung, std::nullopt, true, true);
        *aufgenommen = true;
    }
    dialog->vor_dem_import = [this, schritt, aufgenommen, beschreibung](
                                 const std::vector<importieren::Importeintrag>& eintraege) {
        if (!*aufgenommen) {
            // The worker could not read it: the window's connection sees the same rows.
            if (!*schritt) *schritt = rueckgaengig::schritt_lesen(db_, beschreibung, std::nullopt, true, false, true);
            d_.schritt_aufnehmen(*schritt);
            *aufgenommen = true;
        }
        importieren::im_schritt_vormerken(db_, *schritt, eintraege);
    };
    // A quit amid the run rolls it back while the store is still open: the step goes with it.
    auto verworfen = std::make_shared<bool>(false);
    dialog->nach_dem_verwerfen = [this, schritt, aufgenommen, verworfen] {
        *verworfen = true;
        if (d_.schritt_verwerfen && *schritt && *aufgenommen) d_.schritt_verwerfen(*schritt);
    };
    QPointer<Artikelbefehle> selbst(this);
    const int ausgang = d_.modal_ausfuehren ? d_.modal_ausfuehren(*dialog) : dialog->exec();
    if (!selbst) return;
    if (ausgang != QDialog::Accepted || !dialog) {
        if (d_.schritt_verwerfen && *schritt && *aufgenommen && !*verworfen) d_.schritt_verwerfen(*schritt);
        return;
    }
    schritt_schliessen(*schritt);
    // The import wrote through a connection of its own: every row is read anew, beside the
    // window, which stays free meanwhile; the filter choices and the step bar follow that
    // reload instead of reading every row here first.
    if (d_.tabelle_laden_nebenher) {
        d_.tabelle_laden_nebenher();
    } else {
        auffrischen(filter | tabelle | detail | schritte);
    }
    melden(dialog->ergebnis_text.value_or(t("Import abgeschlossen.")));
}

}  // namespace artikelbefehle

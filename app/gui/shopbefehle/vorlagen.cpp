// The main window's template command: the template manager as one undo step.
#include "shopbefehle/shopbefehle.h"

#include "rueckgaengig/beschreibung.h"
#include "sprache/sprache.h"
#include "vorlagen/vorlagen_dialog.h"

#include <QPointer>

using sprache::t;

namespace shopbefehle {

namespace {
VorlagenFabrik& vorlagen_fabrik() {
    static VorlagenFabrik f;
    return f;
}
}  // namespace

void vorlagen_fabrik_setzen(VorlagenFabrik f) { vorlagen_fabrik() = std::move(f); }

void Shopbefehle::vorlagen_verwalten(const QString& domain) {
    std::optional<rueckgaengig::Eintrag> schritt;
    if (a_.schritt_merken) schritt = a_.schritt_merken(rueckgaengig::beschreibung(rueckgaengig::HAENDLER_VORLAGEN));
    Vorlagenergebnis ergebnis;
    try {
        if (vorlagen_fabrik()) {
            ergebnis = vorlagen_fabrik()(a_.eltern, db_, domain);
        } else {
            vorlagen::Vorlagendienste dienste;
            dienste.beschriftung = a_.beschriftung;
            dienste.bearbeiten = a_.haendlerquelle_bearbeiten;
            QPointer<vorlagen::VorlagenDialog> dialog =
                new vorlagen::VorlagenDialog(db_, a_.eltern, std::move(dienste));
            if (!domain.isEmpty()) dialog->shop_waehlen(domain);
            dialog->exec();
            if (dialog) {
                ergebnis.geaendert = dialog->geaendert;
                ergebnis.artikel_oeffnen_id = dialog->artikel_oeffnen_id;
                delete dialog;
            }
        }
    } catch (...) {
        // A manager that failed to open changed nothing the step could name.
        if (schritt && a_.schritt_verwerfen) a_.schritt_verwerfen(*schritt);
        throw;
    }
    const bool geaendert = ergebnis.geaendert;
    const std::optional<qint64> oeffnen = ergebnis.artikel_oeffnen_id;
    if (geaendert) {
        if (schritt && a_.schritt_abschliessen) a_.schritt_abschliessen(*schritt);
        if (a_.filterlisten_fuellen) a_.filterlisten_fuellen();
        if (a_.tabelle_laden) a_.tabelle_laden();
        if (a_.detail_anzeigen) a_.detail_anzeigen();
        if (a_.meldung) a_.meldung(t("Vorlagen aktualisiert."));
    } else if (schritt && a_.schritt_verwerfen) {
        a_.schritt_verwerfen(*schritt);
    }
    // Opened without a dialog parent: a work window of its own once the manager is gone.
    if (oeffnen && a_.haendlerquelle_bearbeiten) a_.haendlerquelle_bearbeiten(*oeffnen, nullptr);
}

}  // namespace shopbefehle

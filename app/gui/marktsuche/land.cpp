// Switching the market's country and adding retailers, both through the retailer onboarding.
#include "marktsuche/marktsuche_dialog.h"

#include "db/datenbank.h"
#include "haendler/markt.h"
#include "markt_onboarding/markt_onboarding.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace marktsuche {

using sprache::t;

namespace {

// Runs the onboarding modally; false when the dialog went away meanwhile.
bool onboarding(MarktSucheDialog* dialog, const QString& land) {
    // Taken before the modal call, since the dialog pointer may dangle afterwards.
    const QPointer<MarktSucheDialog> selbst(dialog);
    if (dialog->_onboarding_oeffnen)
        dialog->_onboarding_oeffnen(land);
    else
        markt_onboarding::oeffnen(dialog, dialog->db, land, dialog->_dunkel);
    // Tells only whether the dialog still exists, not whether the onboarding was completed.
    // Callers therefore refill the boxes even after the user backed out of it.
    return !selbst.isNull();
}

}  // namespace

QString MarktSucheDialog::_land_name(const QString& code) const {
    // A code that the box does not list is shown as it is.
    const int stelle = land_wahl->findData(code);
    return stelle >= 0 ? land_wahl->itemText(stelle) : code;
}

void MarktSucheDialog::_land_gewechselt() {
    if (_laeuft) return;
    const QString neu = land_wahl->currentData().toString();
    // The box already shows the new choice when this runs, so the old country has to come from
    // _land_zuletzt.
    const QString vorher = _land_zuletzt;
    if (neu == vorher) return;
    const QPointer<MarktSucheDialog> selbst(this);
    const auto antwort = rueckfrage::frage(
        this, t("Land wechseln?"),
        t("Zu {neu} wechseln?\n\nDie Händler und Daten von {vorher} bleiben gespeichert – wechseln Sie zurück, sind "
          "sie wieder da. Es wird nichts gelöscht.",
          {{u"neu", _land_name(neu)}, {u"vorher", _land_name(vorher)}}),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // Must precede the look at the answer, as the refusal branch uses members.
    if (!selbst) return;
    if (antwort != QMessageBox::Yes) {
        const int stelle = land_wahl->findData(vorher);
        // Putting the old entry back would otherwise emit the box's change signals as if the user
        // had switched again.
        const QSignalBlocker sperre(land_wahl);
        land_wahl->setCurrentIndex(stelle >= 0 ? stelle : 0);
        return;
    }
    // Stored before the refill, because _haendler_fuellen takes the active country from the
    // database.
    db.einstellung_setzen(QStringLiteral("markt_land"), neu);
    _land_zuletzt = neu;
    // The onboarding runs only for a country not yet set up. If it returns false the dialog is
    // gone, and nothing below may run.
    if (!haendler::land_eingerichtet(db, neu) && !onboarding(this, neu)) return;
    haendler::grundstock_anlegen(db);
    _haendler_fuellen();
}

void MarktSucheDialog::_haendler_hinzufuegen() {
    if (_laeuft) return;
    // Opens for the selected country even if that is already set up; the refill then rebuilds the
    // boxes from the database.
    if (!onboarding(this, land_wahl->currentData().toString())) return;
    haendler::grundstock_anlegen(db);
    _haendler_fuellen();
}

}  // namespace marktsuche

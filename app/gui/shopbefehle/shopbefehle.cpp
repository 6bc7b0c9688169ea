#include "shopbefehle/shopbefehle.h"

#include "arbeitsfenster/arbeitsfenster.h"
#include "basis/fehler.h"
#include "fenster/fenster.h"
#include "maerkte/profiledialog.h"
#include "picker/beschriftung.h"
#include "sprache/sprache.h"
#include "browser/profile.h"
#include "db/datenbank.h"
#include "matcher/tabellen.h"
#include "shopfenster/shopfenster.h"

namespace shopbefehle {

Shopbefehle::Shopbefehle(db::Datenbank& datenbank, Anbindung anbindung, QObject* eltern)
    : QObject(eltern), db_(datenbank), a_(std::move(anbindung)) {}

void Shopbefehle::_shop_fenster_zeigen(const QString& profilname, const QString& start_url) {
    if (a_.startpruefung_abbrechen) a_.startpruefung_abbrechen();
    const QString profil = profilname.isEmpty() ? QStringLiteral("Standard") : profilname;
    const QString schluessel = QStringLiteral("shop:") + profil;
    if (a_.arbeitsfenster->_arbeitsfenster_aktivieren(schluessel)) return;
    auto* fenster = new shopfenster::ShopFenster(a_.eltern, start_url, &db_, profil);
    a_.arbeitsfenster->_arbeitsfenster_zeigen(schluessel, fenster, [this](int, QDialog*) {
        // Profiles may have been made or renamed, articles moved onto a profile.
        browser::ordnerzuordnung_aus(db_);
        matcher::woerterbuch_aus(db_);
        if (a_.filterlisten_fuellen) a_.filterlisten_fuellen();
        if (a_.tabelle_laden) a_.tabelle_laden();
        if (a_.shopliste_laden) a_.shopliste_laden();
    });
}

void Shopbefehle::maerkte_verwalten() {
    if (_maerkte_offen) {
        // The dialog is not modal and may lie behind the main window.
        if (maerkte_dialog_) {
            maerkte_dialog_->raise();
            maerkte_dialog_->activateWindow();
        }
        return;
    }
    _maerkte_offen = true;
    try {
        maerkte::ProfileDialog* dialog = nullptr;
        {
            fenster::Sanduhr sanduhr;
            dialog = new maerkte::ProfileDialog(
                db_, a_.eltern,
                [](const QString& text, const QString& rolle) { return picker::beschriftung(text, rolle); },
                [this](const QString& profilname, const QString& start_url) {
                    _shop_fenster_zeigen(profilname, start_url);
                });
        }
        maerkte_dialog_ = dialog;
        QPointer<maerkte::ProfileDialog> zeiger(dialog);
        connect(dialog, &QDialog::finished, this, basis::geschuetzt_als("maerkte_verwalten", [this, zeiger](int) {
                    const bool geaendert = zeiger && zeiger->geaendert;
                    if (zeiger) zeiger->deleteLater();
                    _maerkte_geschlossen(geaendert);
                }));
        dialog->setWindowModality(Qt::NonModal);
        dialog->show();
    } catch (...) {
        _maerkte_offen = false;
        maerkte_dialog_ = nullptr;
        throw;
    }
}

void Shopbefehle::_maerkte_geschlossen(bool geaendert) {
    // The flag goes first: an error of the refresh must not keep the command locked.
    _maerkte_offen = false;
    maerkte_dialog_ = nullptr;
    browser::ordnerzuordnung_aus(db_);
    if (!geaendert) return;
    if (a_.filterlisten_fuellen) a_.filterlisten_fuellen();
    if (a_.tabelle_laden) a_.tabelle_laden();
    if (a_.meldung) a_.meldung(sprache::t("Märkte und Anmeldungen aktualisiert."));
}

}  // namespace shopbefehle

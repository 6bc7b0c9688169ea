// The manual and the first-steps guide, both beside the main window: the windows their links
// and buttons open are the main window's children and take input meanwhile.
#include "hilfebefehle/hilfebefehle.h"

#include "arbeitsfenster/arbeitsfenster.h"
#include "basis/fehler.h"
#include "basis/uhr.h"
#include "hilfe/einrichtungshilfe.h"
#include "hilfe/handbuchfenster.h"

namespace hilfebefehle {

void Hilfebefehle::handbuch_zeigen() {
    if (!a_.arbeitsfenster || a_.arbeitsfenster->_arbeitsfenster_aktivieren(HANDBUCH)) return;
    auto* handbuch = new hilfe::HandbuchFenster(a_.fenster, QString(), _hilfe_aktionen());
    a_.arbeitsfenster->_arbeitsfenster_zeigen(HANDBUCH, handbuch);
}

void Hilfebefehle::einrichtungshilfe_zeigen() {
    if (einrichtung_) {
        einrichtung_->showNormal();
        einrichtung_->raise();
        einrichtung_->activateWindow();
        return;
    }
    auto* hilfe = new hilfe::EinrichtungsHilfe(*a_.db, a_.fenster, _hilfe_aktionen());
    // Not modal: its buttons open the article dialog and the shop window, which must take
    // input while the guide stays open.
    hilfe->setModal(false);
    hilfe->setWindowModality(Qt::NonModal);
    hilfe->setAttribute(Qt::WA_DeleteOnClose, true);
    einrichtung_ = hilfe;
    connect(hilfe, &QDialog::finished, this, basis::geschuetzt_als("Erste Schritte", [this](int ergebnis) {
                _einrichtung_beendet(ergebnis);
            }));
    hilfe->show();
    hilfe->raise();
    hilfe->activateWindow();
}

void Hilfebefehle::_einrichtung_beendet(int ergebnis) {
    // A request from now on opens a new guide, though this one is only deleted later.
    einrichtung_ = nullptr;
    if (a_.schritte_anzeigen) a_.schritte_anzeigen();
    if (ergebnis != hilfe::EinrichtungsHilfe::ERGEBNIS_RUNDGANG) return;
    // After the guide has gone, so that the tutorials dialog opens on top.
    QPointer<Hilfebefehle> selbst(this);
    basis::einmal(RUNDGANG_VERZOEGERUNG_MS, this, [selbst] {
        if (selbst && selbst->a_.tutorial_hub) selbst->a_.tutorial_hub();
    });
}

}  // namespace hilfebefehle

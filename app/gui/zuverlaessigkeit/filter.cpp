// The cockpit's four filters: period, area, retailer and browser profile, filled once.
#include "zuverlaessigkeit/zuverlaessigkeit_dialog.h"

#include "auswertungsteile/auswertungsteile.h"
#include "basis/fehler.h"
#include "theme/einrichtung.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace zuverlaessigkeit {

QComboBox* ZuverlaessigkeitsDialog::_filter(Flussbereich* zeile, const QString& name) {
    QComboBox* liste = auswertungsteile::filterfeld(zeile, name, 4);
    connect(liste, &QComboBox::currentIndexChanged, this,
            basis::geschuetzt_ohne_argumente("ZuverlaessigkeitsDialog._aktualisieren", [this] { _aktualisieren(); }));
    return liste;
}

void ZuverlaessigkeitsDialog::_filter_fuellen() {
    // Every first entry and the switch to 30 days would each start a refresh; the
    // constructor's own refresh follows, with the same choice.
    const QSignalBlocker z(zeitraum), b(bereich), s(shop), p(profil);
    auswertungsteile::zeitraeume_fuellen(zeitraum);
    auswertungsteile::filter_fuellen(db, bereich, shop, profil);
    theme::klappliste_einrichten({zeitraum, bereich, shop, profil});
}

}  // namespace zuverlaessigkeit

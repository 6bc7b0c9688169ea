// The cockpit's four filters: period, area, retailer and browser profile, filled once.
#include "zuverlaessigkeit/zuverlaessigkeit_dialog.h"

#include "auswertungsteile/auswertungsteile.h"
#include "basis/fehler.h"
#include "sprache/sprache.h"
#include "theme/einrichtung.h"

#include <QComboBox>
#include <QSignalBlocker>

using sprache::t;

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
    zeitraum->addItem(t("7 Tage"), 7);
    zeitraum->addItem(t("30 Tage"), 30);
    zeitraum->addItem(t("90 Tage"), 90);
    zeitraum->addItem(t("12 Monate"), 365);
    zeitraum->addItem(t("Gesamter Verlauf"), 0);
    zeitraum->setCurrentIndex(1);
    auswertungsteile::filter_fuellen(db, bereich, shop, profil);
    theme::klappliste_einrichten({zeitraum, bereich, shop, profil});
}

}  // namespace zuverlaessigkeit

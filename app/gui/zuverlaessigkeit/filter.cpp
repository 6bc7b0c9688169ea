// The cockpit's four filters: period, area, retailer and browser profile, filled once.
#include "zuverlaessigkeit/zuverlaessigkeit_dialog.h"

#include "basis/fehler.h"
#include "db/datenbank.h"
#include "sprache/sprache.h"
#include "theme/einrichtung.h"
#include "theme/fluss.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

using sprache::t;

namespace zuverlaessigkeit {

QComboBox* ZuverlaessigkeitsDialog::_filter(Flussbereich* zeile, const QString& name) {
    auto* feld = new QWidget(zeile);
    feld->setMinimumWidth(145);
    auto* layout = new QVBoxLayout(feld);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* label = new QLabel(name, feld);
    label->setTextFormat(Qt::PlainText);
    label->setProperty("rolle", QStringLiteral("feldname"));
    auto* liste = new QComboBox(feld);
    liste->setMinimumWidth(0);
    connect(liste, &QComboBox::currentIndexChanged, this,
            basis::geschuetzt_ohne_argumente("ZuverlaessigkeitsDialog._aktualisieren", [this] { _aktualisieren(); }));
    layout->addWidget(label);
    layout->addWidget(liste);
    zeile->addWidget(feld);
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
    bereich->addItem(t("Alle Bereiche"), QString());
    for (const QString& name : db.alle_bereiche()) bereich->addItem(name, name);
    shop->addItem(t("Alle Händler"), QString());
    for (const auto& [domain, anzahl] : db.alle_domains()) shop->addItem(domain, domain);
    profil->addItem(t("Alle Profile"), QString());
    for (const QString& name : db.profilnamen()) profil->addItem(name, name);
    theme::klappliste_einrichten({zeitraum, bereich, shop, profil});
}

}  // namespace zuverlaessigkeit

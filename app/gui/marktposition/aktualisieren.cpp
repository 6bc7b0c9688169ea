// The market-position window's content: the filter lists, filled once, and every refresh of
// cards, chart and table from a new evaluation.
#include "marktposition/marktposition_dialog.h"

#include "auswertungsteile/auswertungsteile.h"
#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/zahlen.h"
#include "db/datenbank.h"
#include "marktposition/abweichungsmodell.h"
#include "marktposition/bereichsdiagramm.h"
#include "preise/preistext.h"
#include "sprache/sprache.h"
#include "theme/einrichtung.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

using sprache::t;

namespace marktposition {

namespace {

const QString STRICH = QStringLiteral("\u2014");

}  // namespace

QString _geld(std::optional<double> wert) {
    if (!wert) return STRICH;
    return preise::betrag_anzeige(wert) + QStringLiteral(" €");
}

QString _abstandstext(std::optional<double> wert) {
    if (!wert) return STRICH;
    return basis::prozent_mit_vorzeichen(*wert, 1);
}

void MarktpositionDialog::_filter_fuellen() {
    // Filling would set off a refresh per list whose first entry arrives; the constructor's
    // own refresh follows.
    const QSignalBlocker z(zeitraum), b(bereich), s(shop), p(profil);
    zeitraum->addItem(t("Aktueller Stand"), QStringLiteral("aktuell"));
    zeitraum->setEnabled(false);
    zeitraum->setToolTip(t("Die Marktposition verwendet die zuletzt erfolgreich gelesenen Preise."));
    auswertungsteile::filter_fuellen(db, bereich, shop, profil);
    theme::klappliste_einrichten({zeitraum, bereich, shop, profil});
}

void MarktpositionDialog::_aktualisieren() {
    if (bereich->count() == 0 || shop->count() == 0 || profil->count() == 0) return;
    db::MarktpositionErgebnis ergebnis;
    // A failed evaluation is reported and leaves cards, chart and table as they were.
    const bool gelungen = basis::geschuetzt("MarktpositionDialog._aktualisieren", [&] {
        ++auswertungen_;
        ergebnis = db.marktposition_auswerten(bereich->currentData().toString(), shop->currentData().toString(),
                                              profil->currentData().toString());
    });
    if (gelungen) _anzeigen(ergebnis);
}

void MarktpositionDialog::_anzeigen(const db::MarktpositionErgebnis& e) {
    kennzahlen.value(QStringLiteral("vergleichbar"))->setText(basis::ganz_anzeige(e.vergleichbar));
    kennzahlen.value(QStringLiteral("abstand"))->setText(_abstandstext(e.abstand_prozent));
    kennzahlen.value(QStringLiteral("darunter"))->setText(basis::ganz_anzeige(e.darunter));
    kennzahlen.value(QStringLiteral("marktgleich"))->setText(basis::ganz_anzeige(e.marktgleich));
    kennzahlen.value(QStringLiteral("darueber"))->setText(basis::ganz_anzeige(e.darueber));
    QLabel* luecken = kennzahlen.value(QStringLiteral("luecken"));
    luecken->setText(basis::ganz_anzeige(e.ohne_vk) + QStringLiteral(" / ") + basis::ganz_anzeige(e.ohne_markt));
    luecken->setToolTip(t("Ohne eigenen VK / ohne erfolgreichen Marktpreis"));

    diagramm->setzen(e.bereiche);

    modell->setzen(e.details, farben);
}

}  // namespace marktposition

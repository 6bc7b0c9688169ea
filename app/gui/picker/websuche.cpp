// The web search for the product address.
#include "picker/artikeldialog.h"

#include "basis/text.h"
#include "basis/uhr.h"
#include "db/domain.h"
#include "sprache/sprache.h"
#include "websuche_fenster/websuche_fenster.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QShowEvent>

namespace picker {

using sprache::t;

void ArtikelDialog::websuche_oeffnen() {
    websuche_fenster::Vorgaben vorgaben;
    vorgaben.parent = this;
    // The designation, else the own number; nothing else of the article enters the term.
    vorgaben.vorgabe = feld_bezeichnung ? basis::trimmen(feld_bezeichnung->text()) : QString();
    if (vorgaben.vorgabe.isEmpty() && feld_nummer) vorgaben.vorgabe = basis::trimmen(feld_nummer->text());
    vorgaben.shop_vorgabe = feld_url ? db::domain_von(basis::trimmen(feld_url->text())) : QString();
    vorgaben.profil = _gewaehltes_profil();
    vorgaben.farben = farben;
    vorgaben.db = db;

    QPointer<ArtikelDialog> selbst(this);
    const websuche_fenster::Ergebnis ergebnis = websuche_fenster::ausfuehren(vorgaben);
    // The modal run let everything else go on: the dialog may be gone.
    if (!selbst) return;
    if (!ergebnis.angenommen || ergebnis.adresse.isEmpty()) return;

    if (feld_url) feld_url->setText(ergebnis.adresse);
    if (!ergebnis.titel.isEmpty() && feld_bezeichnung && basis::trimmen(feld_bezeichnung->text()).isEmpty())
        feld_bezeichnung->setText(ergebnis.titel.left(120));
    _melden(t("Adresse übernommen – die Seite wird geladen."), QStringLiteral("gut"));
    basis::einmal(150, this, [this] { seite_laden(); });
}

}  // namespace picker

// The progress dialog's finds button: shown while the run has price finds the user could
// choose, and its click ends the rest of the check at once to go on to the comparison.
#include "marktpreis/kandidaten.h"
#include "basis/anzeige.h"
#include "marktpruefung/marktpruefung.h"
#include "sprache/sprache.h"

#include <QPushButton>
#include <QWebEnginePage>

namespace marktpruefung {

using sprache::t;

void Marktpruefung::_marktcheck_fundknopf_aktualisieren(Marktlauf& lauf) {
    if (!lauf.fundknopf) return;
    const int anzahl = marktpreis::marktcheck_preisfund_anzahl(lauf.auto_treffer, lauf.treffer);
    lauf.fundknopf->setVisible(anzahl > 0);
    lauf.fundknopf->setEnabled(anzahl > 0);
    if (anzahl > 0)
        lauf.fundknopf->setText(
            sprache::t_n("{n} gefundenen Markt jetzt auswählen …", "{n} gefundene Märkte jetzt auswählen …", anzahl));
}

void Marktpruefung::_marktcheck_funde_jetzt_waehlen() {
    if (!_marktcheck) return;
    Marktlauf& lauf = *_marktcheck;
    if (marktpreis::marktcheck_preisfund_anzahl(lauf.auto_treffer, lauf.treffer) < 1) return;
    lauf.vorzeitig_beendet = true;
    // New token and step counter before anything else: every step still scheduled for the
    // old run finds them changed and does nothing.
    lauf.token += 1;
    _marktcheck_token = lauf.token;
    lauf.auto_kennung += 1;
    lauf.auto_modus = false;
    lauf.phase = QStringLiteral("fertig");
    if (lauf.fundknopf) lauf.fundknopf->setEnabled(false);
    if (lauf.seite) lauf.seite->triggerAction(QWebEnginePage::Stop);
    _marktcheck_beenden(false);
}

}  // namespace marktpruefung

// The start of the market-list pass and its temporary profile.
#include "marktpruefung/marktpruefung.h"
#include "sprache/sprache.h"
#include "vokabular/vokabular.h"

namespace marktpruefung {

using sprache::t;

// The pass through the retailer's trained market list is not part of the program yet: the
// run says so among its failures and ends with what the saved profiles gave.
void Marktpruefung::_marktcheck_marktliste_starten(int token) {
    if (!_marktcheck || _marktcheck->token != token) return;
    _marktcheck->auto_scan_gestartet = true;
    if (!_marktcheck_temp_profil_anlegen(*_marktcheck)) _marktcheck_beenden(false);
}

bool Marktpruefung::_marktcheck_temp_profil_anlegen(Marktlauf& lauf) {
    lauf.fehler.append(
        {QStringLiteral("Automatische Marktliste"), vokabular::noch_nicht_gebaut_text(t("Märkte prüfen …"))});
    return false;
}

}  // namespace marktpruefung

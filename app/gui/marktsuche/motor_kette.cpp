// The supermarket chain, read as page text instead of in the view. Not part of the search
// yet: the chain is reported as skipped and the run goes on with the next retailer.
#include "marktsuche/marktsuche_dialog.h"

#include "sprache/sprache.h"

namespace marktsuche {

void MarktSucheDialog::_rewe_http_starten() {
    ++_schritt;
    _verarbeitet = true;
    _ampel(_domain, QStringLiteral("!"), sprache::t("{shop}: Suche über den Seitentext noch nicht verfügbar – übersprungen"),
           QStringLiteral("fehler"));
    _naechster_shop();
}

}  // namespace marktsuche

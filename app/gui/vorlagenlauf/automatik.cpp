// Automatic price finding, as far as the run needs it now: the article is counted and
// marked as tried, and on the next turn of the event loop it is decided again on its
// readings as if price finding had found nothing. Page recognition takes its place later.
#include "vorlagenlauf/vorlagenlauf.h"
#include "vorlagenlauf/intern.h"

#include "browser/seite.h"
#include "browser/stempel.h"
#include "sprache/sprache.h"

namespace vorlagenlauf {

using namespace intern;

void Vorlagenlauf::_automatisch_suchen() {
    if (!_aktiv() || _auto_laeuft || !seite) return;
    if (!_auto_versucht) ++_freie_suchen;
    _auto_laeuft = true;
    _auto_versucht = true;
    const QString nummer = zeile_text(_aktuell(), "eigene_nummer");
    emit fortschritt(index, int(artikel.size()),
                     entdecken ? sprache::t("{nummer}: Seitenaufbau und Produktfelder werden automatisch erkannt …",
                                            {{u"nummer", nummer}})
                               : sprache::t("{nummer}: Vorlage abweichend – Preis wird automatisch gesucht …",
                                            {{u"nummer", nummer}}));
    if (!_aktiv()) return;
    const quint64 marke = marke_;
    browser::einmal_gestempelt(
        0, this, stempel_, marke,
        [this, marke] { _schritt("Vorlagenlauf._automatisch_entschieden", [&] { _automatisch_entschieden(marke); }); },
        "Vorlagenlauf._automatisch_entschieden");
}

void Vorlagenlauf::_automatisch_entschieden(quint64 marke) {
    if (!stempel_.gilt(marke) || !_aktiv() || !_auto_laeuft) return;
    _auto_laeuft = false;
    _entscheiden(_bewerten());
}

}  // namespace vorlagenlauf

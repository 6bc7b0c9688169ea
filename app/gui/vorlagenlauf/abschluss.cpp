// Closing an article: its result record, progress, and the pause before the next article.
#include "vorlagenlauf/vorlagenlauf.h"
#include "basis/anzeige.h"
#include "vorlagenlauf/intern.h"

#include "browser/stempel.h"
#include "db/datenbank.h"
#include "sprache/sprache.h"

namespace vorlagenlauf {

using namespace intern;
using basis::Json;

void Vorlagenlauf::_abschliessen(const QString& variantenname, const QString& grund, bool vollstaendig,
                                 bool automatisch, bool weiter, bool preis_fehlt, bool gelernt, bool vorgemerkt) {
    if (!_aktiv()) return;
    _nachfasstakt->stop();
    _timeout->stop();
    _wartetakt->stop();
    _ladetakt->stop();
    laden_angefordert_ = false;
    // Whatever of this article is still on its way (a script answer, a load report, a
    // timer) is stale from here on.
    marke_ = stempel_.neu();
    const db::Zeile& art = _aktuell();
    const qint64 artikel_id = zeile_id(art);
    if (variantenname.isEmpty()) db.artikel_variante_offen_markieren(artikel_id);

    Json satz = Json::object();
    satz["artikel_id"] = artikel_id;
    satz["nummer"] = s(zeile_text(art, "eigene_nummer"));
    satz["bezeichnung"] = s(zeile_text(art, "bezeichnung"));
    satz["url"] = s(zeile_text(art, "url"));
    satz["variante"] = s(variantenname);
    satz["vollstaendig"] = vollstaendig;
    satz["automatisch"] = automatisch;
    satz["preis_fehlt"] = preis_fehlt;
    satz["gelernt"] = gelernt;
    satz["vorgemerkt"] = vorgemerkt;
    satz["grund"] = s(grund);
    ergebnisse.push_back(satz);
    ++index;
    const quint64 marke = marke_;
    emit artikel_fertig(satz);
    const int gesamt = int(artikel.size());
    emit fortschritt(index, gesamt,
                     sprache::t("{n} von {gesamt} geprüft",
                                {{u"n", basis::ganz_anzeige(index)}, {u"gesamt", basis::ganz_anzeige(gesamt)}}));
    // A handler may have cancelled the run meanwhile.
    if (abgebrochen || fertig_gesendet_ || marke != marke_) return;
    if (!weiter) {
        _beenden();
        return;
    }
    zeitanteile_.warten_ms += pause_ms;
    browser::einmal_gestempelt(
        pause_ms, this, stempel_, marke_,
        [this] { _schritt("Vorlagenlauf._naechster", [this] { _naechster(); }); }, "Vorlagenlauf._naechster");
}

}  // namespace vorlagenlauf

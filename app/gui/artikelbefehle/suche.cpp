// The search entry points around the market comparison and the one-retailer search: the start
// page's term, what a closed comparison window leads to, and the two checks after a hit was
// adopted.
#include "artikelbefehle/artikelbefehle.h"

#include "db/domain.h"
#include "sprache/sprache.h"

#include <QLineEdit>

using sprache::t;

namespace artikelbefehle {

bool haendler_schon_hinterlegt(const std::vector<db::Zeile>& quellen, const QString& treffer_domain) {
    // Retailer domains, not addresses: another page or host of the same retailer counts.
    for (const db::Zeile& quelle : quellen)
        if (db::domain_von(db::als_text(quelle[u"url"])) == treffer_domain) return true;
    return false;
}

int positionierte_felder(const basis::Json& felder) {
    int anzahl = 0;
    if (!felder.is_array()) return 0;
    for (const basis::Json& feld : felder) {
        if (!feld.is_object()) continue;
        const auto selektor = feld.find("selektor");
        if (selektor != feld.end() && selektor->is_string() && !selektor->get<std::string>().empty()) ++anzahl;
    }
    return anzahl;
}

void Artikelbefehle::_start_suche(QLineEdit* start_begriff) {
    if (!start_begriff) return;
    const QString begriff = start_begriff->text().trimmed();
    if (begriff.isEmpty()) {
        start_begriff->setFocus();
        melden(t("Bitte zuerst eintippen, wonach gesucht werden soll – eine Bezeichnung genügt."));
        return;
    }
    if (d_.marktvergleich) d_.marktvergleich(begriff);
}

void Artikelbefehle::_marktvergleich_beendet(int uebernommen, QLineEdit* start_begriff) {
    // Reset whatever the outcome, so that the next comparison can open.
    _marktvergleich_offen = false;
    if (uebernommen == 0) return;
    if (start_begriff) start_begriff->clear();
    auffrischen(filter | tabelle | detail | schritte);
    melden(sprache::t_n("{n} Wettbewerbsquelle angelegt. Mit „Preise aktualisieren“ kommen die Preise herein.",
                        "{n} Wettbewerbsquellen angelegt. Mit „Preise aktualisieren“ kommen die Preise herein.", uebernommen));
}

QString Artikelbefehle::_suchquelle_meldung(const QString& domain, const basis::Json& felder) {
    return positionierte_felder(felder) > 0
               ? t("Quelle bei {domain} angelegt – Felder aus der Shop-Vorlage übernommen. Mit „Preise aktualisieren“ "
                   "prüfen.",
                   {{u"domain", domain}})
               : t("Quelle bei {domain} angelegt. Für diesen Shop gibt es noch keine Vorlage – bitte den Preis "
                   "einmal markieren.",
                   {{u"domain", domain}});
}

}  // namespace artikelbefehle

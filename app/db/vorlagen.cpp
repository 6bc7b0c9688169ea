// Sources by retailer domain, for the shop templates and the field layout of a domain.

#include "db/datenbank.h"

#include "basis/text.h"
#include "db/domain.h"
#include "db/feldliste.h"
#include "db/zeilen.h"

#include <map>

namespace db {

namespace {

struct Codepunktfolge {
    bool operator()(const QString& a, const QString& b) const { return basis::codepunkt_vergleich(a, b) < 0; }
};

}  // namespace

std::vector<Zeile> Datenbank::artikel_mit_domain(const QString& domain) {
    if (domain.isEmpty()) return {};
    std::vector<Zeile> quellen = alle_artikel();
    std::erase_if(quellen, [&](const Zeile& z) { return domain_von(text_oder(z, u"url", QStringLiteral(""))) != domain; });
    return quellen;
}

std::vector<std::pair<QString, qint64>> Datenbank::alle_domains() {
    std::map<QString, qint64, Codepunktfolge> anzahl;
    // Only the address is needed; the list filter asks at every reload.
    for (const Zeile& z : con.abfrage(u"SELECT url FROM artikel")) {
        const QString domain = domain_von(als_text(z[0]));
        if (!domain.isEmpty()) ++anzahl[domain];
    }
    return {anzahl.begin(), anzahl.end()};
}

bool Datenbank::artikel_einrichtung_offen(const Zeile& artikel, const std::vector<Zeile>* felder) {
    std::vector<Zeile> gelesen;
    if (!felder) {
        // A row without a usable id has no fields in the store.
        if (const std::optional<qint64> id = als_ganz(wert_oder(artikel, u"id"))) gelesen = this->felder(*id);
        felder = &gelesen;
    }
    const std::vector<Zeile> nutz = nutzfelder(*felder);
    if (nutz.empty()) return true;
    for (const Zeile& f : nutz)
        if (basis::trimmen(text_oder(f, u"selektor")).isEmpty()) return true;
    return !ist_gesetzt(wert_oder(artikel, u"vorlage_name")) || !ist_gesetzt(wert_oder(artikel, u"vorlage_geprueft"));
}

}  // namespace db

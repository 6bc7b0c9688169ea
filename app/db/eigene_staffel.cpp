// Own tier prices of own articles (table eigene_staffel).

#include "db/datenbank.h"

namespace db {

std::vector<std::pair<int, double>> Datenbank::eigene_staffel_holen(const QString& eigene_nummer) {
    std::vector<std::pair<int, double>> staffel;
    const QString schluessel = nummer_schluessel(eigene_nummer);
    if (schluessel.isEmpty()) return staffel;
    const auto zeilen = con.abfrage(
        u"SELECT ab_menge, preis FROM eigene_staffel WHERE nummer_schluessel(eigene_nummer) = ? "
        u"ORDER BY ab_menge ASC, id ASC",
        {Wert(schluessel)});
    for (const auto& zeile : zeilen) {
        const auto menge = als_ganz(zeile.wert(0));
        const auto preis = als_zahl(zeile.wert(1));
        if (menge && preis) staffel.emplace_back(static_cast<int>(*menge), *preis);
    }
    return staffel;
}

}  // namespace db

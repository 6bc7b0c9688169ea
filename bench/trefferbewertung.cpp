// Scoring hit lists as a retailer's search page brings them: 1,000 own articles of the
// generated file (all of a smaller file, such as the tests' smoke run makes), each against 30
// hits made from other own articles.

#include "bench.h"

#include "basis/fehler.h"
#include "db/wert.h"
#include "matcher/trefferlisten.h"

namespace bench {

namespace {

struct Eigen {
    basis::Json artikel;
    basis::Json treffer;
};

std::vector<Eigen> listen_bauen(db::Datenbank& datenbank) {
    const std::vector<db::Zeile> zeilen = datenbank.con.abfrage(
        u"SELECT bezeichnung, marke, ean, hersteller_nr, inhalt FROM artikel "
        u"GROUP BY nummer_schluessel ORDER BY MIN(id) LIMIT 1000");
    if (zeilen.size() < 2) throw basis::Laufzeitfehler(QStringLiteral("Die Datei hat weniger als zwei eigene Artikel."));
    std::vector<basis::Json> artikel;
    for (const db::Zeile& z : zeilen)
        artikel.push_back({{"bezeichnung", db::als_text(z.wert(0)).toStdString()},
                           {"marke", db::als_text(z.wert(1)).toStdString()},
                           {"ean", db::als_text(z.wert(2)).toStdString()},
                           {"hersteller_nr", db::als_text(z.wert(3)).toStdString()},
                           {"inhalt", db::als_text(z.wert(4)).toStdString()}});
    std::vector<Eigen> listen;
    const size_t n = artikel.size();
    for (size_t i = 0; i < n; ++i) {
        basis::Json treffer = basis::Json::array();
        for (size_t k = 0; k < 30; ++k) {
            const basis::Json& anderer = artikel[(i + 1 + k * 37) % n];
            const std::string marke = anderer["marke"].get<std::string>();
            // The generated names already end with their content ("... 500 g").
            treffer.push_back({{"titel", (marke.empty() ? "" : marke + " ") + anderer["bezeichnung"].get<std::string>()},
                               {"url", "https://www.shop-a.test/p/" + std::to_string(i * 30 + k)},
                               {"marke", marke},
                               {"preis", 1.99 + static_cast<double>(k)}});
        }
        listen.push_back({artikel[i], std::move(treffer)});
    }
    return listen;
}

}  // namespace

void treffer_bewerten(Messlauf& lauf) {
    const std::vector<Eigen> listen = listen_bauen(lauf.datenbank());
    std::vector<basis::Json> ergebnisse;
    ergebnisse.reserve(listen.size());
    lauf.messen([&] {
        for (const Eigen& e : listen) ergebnisse.push_back(matcher::treffer_bewerten(e.artikel, e.treffer));
    });
    for (const basis::Json& liste : ergebnisse) {
        if (liste.size() != 30) throw basis::Laufzeitfehler(QStringLiteral("Eine Trefferliste ist unvollständig."));
        for (const basis::Json& t : liste)
            for (const char* schluessel : {"punkte", "stufe", "gruende", "ean", "inhalt", "merkmale"})
                if (!t.contains(schluessel))
                    throw basis::Laufzeitfehler(QStringLiteral("Ein Treffer ist ohne vollständige Bewertung."));
    }
}

}  // namespace bench

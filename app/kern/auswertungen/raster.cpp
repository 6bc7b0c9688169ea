/*
 * Picks a column count for the dashboard's width and places tiles on that many columns. The count
 * from spaltenzahl() is the `n` of anordnen(), which orders tiles by the weight of their category,
 * breaks them into rows with max_reihe() and shares out the columns. Nothing is stored here: the
 * previous column count has to be passed in.
 */
#include "auswertungen/raster.h"

#include "basis/zahlen.h"

#include <algorithm>
#include <array>

namespace auswertungen {

// Moves at most one step per call once a count is known: from 12 a width of 500 gives 6, and 2
// only when called again with 6. A width of 1050 keeps either 12 or 6.
int spaltenzahl(int w, std::optional<int> letzte) {
    switch (letzte.value_or(0)) {
    case 12:
        return w < 1020 ? 6 : 12;
    case 6:
        if (w >= 1120) return 12;
        return w < 610 ? 2 : 6;
    case 2:
        return w >= 690 ? 6 : 2;
    default:
        if (w >= 1080) return 12;
        return w >= 650 ? 6 : 2;
    }
}

int kachel_gewicht(const QString& cat) {
    if (cat == u"kennzahl") return 0;
    if (cat == u"erfassung") return 1;
    if (cat == u"position" || cat == u"diagramm" || cat == u"hinweis") return 2;
    if (cat == u"tabelle") return 3;
    return 9;
}

int gruppen_hoehe(int g) {
    switch (g) {
    case 0: return 96;
    case 1: return 180;
    case 2: return 210;
    case 3: return 176;
    default: return 0;
    }
}

int max_reihe(int g, int n) {
    const int stufe = n >= 12 ? 0 : (n >= 6 ? 1 : 2);
    switch (g) {
    case 0: return std::array{6, 3, 2}[stufe];
    case 1: return std::array{2, 2, 1}[stufe];
    case 2: return std::array{3, 2, 1}[stufe];
    case 3: return 1;
    // Groups without a limit of their own take up to one tile per column.
    default: return n;
    }
}

std::vector<Rasterreihe> anordnen(const std::vector<Rasterkachel>& kacheln, int n) {
    std::vector<Rasterkachel> sortiert = kacheln;
    std::stable_sort(sortiert.begin(), sortiert.end(), [](const Rasterkachel& a, const Rasterkachel& b) {
        return gruppe_von(a.cat) < gruppe_von(b.cat);
    });

    std::vector<std::pair<int, std::vector<Rasterkachel>>> reihen;
    for (const Rasterkachel& k : sortiert) {
        const int g = gruppe_von(k.cat);
        if (reihen.empty() || reihen.back().first != g ||
            static_cast<int>(reihen.back().second.size()) >= max_reihe(g, n))
            reihen.push_back({g, {}});
        reihen.back().second.push_back(k);
    }

    std::vector<Rasterreihe> ergebnis;
    for (const auto& [g, reihe] : reihen) {
        Rasterreihe r;
        r.gruppe = g;
        int rest_gewicht = 0;
        for (const Rasterkachel& k : reihe) rest_gewicht += std::max(1, k.gewicht);
        int rest_spalten = n;
        int spalte = 0;
        for (std::size_t i = 0; i < reihe.size(); ++i) {
            const int w = std::max(1, reihe[i].gewicht);
            // The last tile takes what is left, so rounding leaves no gap. Weights 2, 1, 1 on 12
            // columns: 12*2/4 = 6, then 6*1/2 = 3, and the last gets 3.
            int breite = rest_spalten;
            if (i + 1 < reihe.size())
                breite = std::max(1, static_cast<int>(basis::runden_ganz(static_cast<double>(rest_spalten) * w /
                                                                          rest_gewicht)));
            r.kacheln.push_back({reihe[i].kid, spalte, breite});
            spalte += breite;
            rest_spalten -= breite;
            rest_gewicht -= w;
        }
        ergebnis.push_back(std::move(r));
    }
    return ergebnis;
}

}  // namespace auswertungen

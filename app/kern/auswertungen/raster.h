#pragma once
// Rules of the dashboard's tile grid: how many of the twelve columns the tiles may use at a
// width, the order of tiles by category, and where each chosen tile goes.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace auswertungen {

// 12, 6 or 2 for the width `w`; growing and shrinking use different thresholds, so a width
// between them keeps the last count.
int spaltenzahl(int w, std::optional<int> letzte);

// Sort weight of a tile category: "kennzahl" 0, "erfassung" 1, "position"/"diagramm"/"hinweis"
// 2, "tabelle" 3, anything else 9.
int kachel_gewicht(const QString& cat);

// Section group of a tile kind: the same weights (0 key figures, 1 data collection,
// 2 position and charts, 3 tables, 9 anything else).
inline int gruppe_von(const QString& cat) { return kachel_gewicht(cat); }

// Least height of a row of group `g`: 96, 180, 210, 176 px for groups 0 to 3, else 0.
int gruppen_hoehe(int g);

// Most tiles in one row of group `g` at `n` columns.
int max_reihe(int g, int n);

// One tile as the layout sees it.
struct Rasterkachel {
    QString kid;
    QString cat;
    int gewicht = 1;  // width weight; below 1 counts as 1
};

// One placed tile: its first column and span within its row.
struct Rasterplatz {
    QString kid;
    int spalte = 0;
    int breite = 1;
};

struct Rasterreihe {
    int gruppe = 0;
    std::vector<Rasterplatz> kacheln;
};

// The tiles, sorted stably by group, split into rows of one group (at most max_reihe tiles),
// each row's `n` columns divided among its tiles by weight (half to even); spans add up to n.
std::vector<Rasterreihe> anordnen(const std::vector<Rasterkachel>& kacheln, int n);

}  // namespace auswertungen

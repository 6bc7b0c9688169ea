#pragma once
// The ribbon's content table and what the ribbon shows of the marked rows; neither needs a
// window.

#include <QString>

#include <vector>

namespace mainwindow {

// One command button of a ribbon page: the name of the button (looked up through
// _bandknopf), caption (translated), icon name, and whether it is the page's main button.
struct BandKnopf {
    QString attribut;
    QString text;
    QString symbol;
    bool haupt = false;
};
// One ribbon page: key, tab caption (translated), tab icon name, its buttons in order.
struct BandSeite {
    QString schluessel;
    QString text;
    QString symbol;
    std::vector<BandKnopf> knoepfe;
};
// The ribbon's content table, built anew (and translated) on every call.
std::vector<BandSeite> _bandinhalt();

// What the ribbon shows of the article list's marked rows (check-marked rows, else the
// selected rows), as the list counts them: exactly one marked row, the articles and the
// sources behind them, one group row of the grouped view chosen.
struct Markierung {
    bool eine_zeile = false;
    int artikel = 0;
    int quellen = 0;
    bool gruppe_gewaehlt = false;
};

}  // namespace mainwindow

#pragma once
// The market position as one bar in three segments (own price below, at and above the
// market) with a legend naming each share with its count and percentage; entries that do
// not fit beside each other continue on the next row. Only paints.

#include "auswertungen/diagramm.h"

#include <utility>
#include <vector>

namespace auswertungen {

class SegmentBalken : public Diagramm {
    Q_OBJECT

public:
    explicit SegmentBalken(const theme::Palette& farben, QWidget* parent = nullptr);

    // Stores the three counts and grows the bar anew from the left, also for unchanged counts.
    void setzen(qint64 u, qint64 g, qint64 o);

    qint64 u = 0;  // article groups below the market
    qint64 g = 0;  // at market level
    qint64 o = 0;  // above the market

    // Whole percentage of `n` in `gesamt`, halves to the even neighbour (12.5 gives 12).
    static qint64 prozent(qint64 n, qint64 gesamt);

    // Where the legend entries of the given text widths go in `breite` pixels: the left edge
    // of each entry's dot and its row (0 = first). An entry that does not fit behind the one
    // before starts the next row; the first of a row is never moved on.
    static std::vector<std::pair<double, int>> legende_lage(const std::vector<int>& textbreiten, double breite);

    bool hasHeightForWidth() const override { return true; }
    // Tall enough for every legend row at that width.
    int heightForWidth(int breite) const override;

protected:
    void paintEvent(QPaintEvent* ereignis) override;
};

}  // namespace auswertungen

#pragma once
// The market position as one bar in three segments (own price below, at and above the
// market) with a legend row naming each share with its count and percentage. Only paints.

#include "auswertungen/diagramm.h"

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

protected:
    void paintEvent(QPaintEvent* ereignis) override;
};

}  // namespace auswertungen

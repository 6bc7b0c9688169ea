#pragma once
// Price-index lines over the days of a period: one line per series (100 is the price level at
// the start), three grid lines with their values, a legend entry per series with its last
// value, the first and last day under the plot, and a dot per point. Lines and dots are
// revealed from the left; pointing at a revealed dot shows its series, date and index.

#include "auswertungen/diagramm.h"

#include <tuple>
#include <utility>

namespace auswertungen {

// One day of an index series: the day (normally an ISO date) and the index value.
struct Indexpunkt {
    QString tag;
    double wert = 0.0;
};
// Series label -> its points, in drawing, colour and legend order. Labels are unique.
using Indexreihen = QList<std::pair<QString, QList<Indexpunkt>>>;

class PreisindexTrend : public Diagramm {
    Q_OBJECT

public:
    // Series label, day, value: two dots with the same identity count as one point.
    using Kennung = std::tuple<QString, QString, double>;
    // What the last paint drew of one dot, for the tool tip.
    struct Mauspunkt {
        double x = 0.0;
        double y = 0.0;
        QString name;
        QString tag;
        double wert = 0.0;
        Kennung kennung;
    };

    explicit PreisindexTrend(const theme::Palette& farben, QWidget* parent = nullptr);

    // Hides a shown tool tip, forgets the hovered dot and the last paint's dots, keeps a copy
    // of the series that have points (in their order; a repeated label replaces the earlier
    // list in its place) and reveals them anew.
    void setzen(const Indexreihen& reihen);

    Indexreihen reihen;
    QList<Mauspunkt> _mauspunkte;
    std::optional<Kennung> _hover_kennung;

protected:
    void paintEvent(QPaintEvent* ereignis) override;
    void mouseMoveEvent(QMouseEvent* ereignis) override;
    void leaveEvent(QEvent* ereignis) override;
};

}  // namespace auswertungen

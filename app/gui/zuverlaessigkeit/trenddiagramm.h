#pragma once
// The cockpit's success quote per day: a fixed 0-100 % scale with three grid lines, one point
// per day point joined by a line, the first and last day below, and the day with its quote as
// a tooltip when the cursor comes within 10 pixels of a point.

#include "db/zuverlaessigkeit.h"
#include "theme/farben.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <tuple>
#include <vector>

class QEvent;
class QMouseEvent;
class QPaintEvent;

namespace zuverlaessigkeit {

class Trenddiagramm : public QWidget, public theme::Farbtraeger {
    Q_OBJECT

public:
    // A point's identity: its position, day and quote.
    using Kennung = std::tuple<int, QString, double>;

    // One painted point, for the hover.
    struct Punkt {
        double x = 0;
        double y = 0;
        QString tag;
        double quote = 0;
        Kennung kennung;
    };

    explicit Trenddiagramm(const theme::Palette& farben, QWidget* parent = nullptr);

    // Hides a visible tooltip, forgets the points and repaints with a copy of `daten`.
    void setzen(const std::vector<db::ZuverlaessigkeitTag>& daten);
    void farben_setzen(const theme::Palette& neue) override;

    // The tooltip of a point: the day in bold (escaped), then the quote with one decimal.
    static QString tiptext(const QString& tag, double quote);

    theme::Palette farben;
    std::vector<db::ZuverlaessigkeitTag> daten;
    // The points of the last paint, in the order of `daten`.
    std::vector<Punkt> _punkte;
    std::optional<Kennung> _hover_kennung;

protected:
    void paintEvent(QPaintEvent* ereignis) override;
    void mouseMoveEvent(QMouseEvent* ereignis) override;
    void leaveEvent(QEvent* ereignis) override;
};

}  // namespace zuverlaessigkeit

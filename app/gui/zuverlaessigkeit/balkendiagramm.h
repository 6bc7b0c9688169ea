#pragma once
// The cockpit's success quote per retailer: for each of the first ten retailer records (least
// reliable first) the name, a bar split into good, conspicuous and failed readings, and the
// quote as a whole per cent. Only paints.

#include "db/zuverlaessigkeit.h"
#include "theme/farben.h"

#include <QStringList>
#include <QWidget>

#include <vector>

class QFontMetrics;
class QPaintEvent;

namespace zuverlaessigkeit {

class Balkendiagramm : public QWidget, public theme::Farbtraeger {
    Q_OBJECT

public:
    static constexpr std::size_t HOECHSTENS = 10;

    explicit Balkendiagramm(const theme::Palette& farben, QWidget* parent = nullptr);

    // Keeps the first ten records in their order and repaints.
    void setzen(const std::vector<db::ZuverlaessigkeitShop>& daten);
    void farben_setzen(const theme::Palette& neue) override;
    QSize sizeHint() const override;

    // The name row `zeile` shows, cut as every retailer's name with the others as neighbours.
    QString name_gezeigt(std::size_t zeile, const QFontMetrics& masse) const;

    // Geometry for callers and tests: the row height for `zeilen` rows at widget height
    // `hoehe` (20 to 30), and the bar length at widget width `breite` (at least 30).
    static int zeilenhoehe(int hoehe, int zeilen);
    static int balkenlaenge(int breite);
    // The height that shows `zeilen` rows of `zeilenhoehe` pixels whole.
    static int hoehe_fuer(std::size_t zeilen, int zeilenhoehe);
    // "92%": whole per cent, half to even.
    static QString quotentext(double quote);

    theme::Palette farben;
    std::vector<db::ZuverlaessigkeitShop> daten;
    QStringList nachbarn;

protected:
    void paintEvent(QPaintEvent* ereignis) override;
};

}  // namespace zuverlaessigkeit

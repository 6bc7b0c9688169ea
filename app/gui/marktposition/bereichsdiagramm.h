#pragma once
// The market-position dialog's area chart: per area its name, a bar from a central zero line
// (left: own prices below the market median, right: above) and the signed mean distance.
// Only paints; the dialog hands it the evaluation's area records.

#include "db/marktposition.h"
#include "theme/farben.h"

#include <QWidget>

#include <vector>

class QFontMetrics;
class QPaintEvent;

namespace marktposition {

class Bereichsdiagramm : public QWidget, public theme::Farbtraeger {
    Q_OBJECT

public:
    // Rows kept from what setzen gets.
    static constexpr std::size_t HOECHSTENS = 12;
    // The name column's width where no shown name needs more.
    static constexpr int NAMENSPALTE = 130;

    explicit Bereichsdiagramm(const theme::Palette& farben, QWidget* parent = nullptr);

    // Keeps the first twelve records in their order and repaints. The minimum height grows
    // with the rows, so that all of them show at the smallest row height.
    void setzen(const std::vector<db::MarktpositionBereich>& daten);

    void farben_setzen(const theme::Palette& neue) override;

    // Geometry of the painting, for its callers and tests: the row height for `zeilen` rows at
    // widget height `hoehe`, the bar area's width at widget width `breite` beside a name column
    // `namen` wide, and the half-range of the bar scale for the current rows.
    static int zeilenhoehe(int hoehe, int zeilen);
    static int balkenbreite(int breite, int namen = NAMENSPALTE);
    double skala() const;
    // The width of the name column in `masse`, this widget's font: 130 px, wider where a shown
    // name needs it, but at most a third of the widget; the bar area gives the room. A name
    // still too wide is elided at its end, never cut at its left edge.
    int namenspalte(const QFontMetrics& masse) const;

    // "+3.4%": sign always, one decimal, a decimal point; none and 0 give "+0.0%".
    static QString werttext(std::optional<double> wert);
    // Names longer than 18 characters: the first 16 and "…".
    static QString name_kuerzen(const QString& name);
    // The colour role of a value's bar: "gut" below -2, "fehler" above 2, else "warnung".
    static const char* rolle(double wert);

    theme::Palette farben;
    std::vector<db::MarktpositionBereich> daten;

protected:
    void paintEvent(QPaintEvent* ereignis) override;
};

}  // namespace marktposition

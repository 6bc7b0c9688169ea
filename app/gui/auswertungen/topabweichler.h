#pragma once
// The article groups whose own price deviates most from the market: per row the name, a bar
// from a central zero line (left below the market, right above) and the deviation as text.
// Only paints.

#include "auswertungen/diagramm.h"

#include <QSize>

namespace auswertungen {

// One row: an article group and its deviation from the market in percent (negative below).
struct Abweichungszeile {
    QString bezeichnung;                     // empty shows "—"
    std::optional<double> abstand_prozent;   // none counts as 0
};

class TopAbweichler : public Diagramm {
    Q_OBJECT

public:
    // Nominal row height, for the size hint only.
    static constexpr int _ZH = 26;
    // Rows kept from what setzen gets.
    static constexpr qsizetype HOECHSTENS = 10;

    explicit TopAbweichler(const theme::Palette& farben, QWidget* parent = nullptr);

    // Keeps the first ten rows in their order, asks the layout for the new height and grows
    // the bars anew from the zero line.
    void setzen(const QList<Abweichungszeile>& daten);

    QSize sizeHint() const override;

    QList<Abweichungszeile> daten;

protected:
    void paintEvent(QPaintEvent* ereignis) override;
};

}  // namespace auswertungen

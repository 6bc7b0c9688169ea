#pragma once
// The own selling price's distance to the market centre per category: per row the category,
// a bar from a central zero line (left below the market, right above) and the distance with
// its trend sign. Only paints.

#include "auswertungen/diagramm.h"

#include <QSize>

namespace auswertungen {

// One category and its mean distance to the market centre in percent (negative below).
struct Bereichszeile {
    QString bereich;
    std::optional<double> abstand_prozent;  // none counts as 0
};

class BereicheBalken : public Diagramm {
    Q_OBJECT

public:
    // Nominal row height, for the size hint only.
    static constexpr int _ZH = 26;
    // Rows kept from what setzen gets.
    static constexpr qsizetype HOECHSTENS = 12;

    explicit BereicheBalken(const theme::Palette& farben, QWidget* parent = nullptr);

    // Keeps the first twelve rows in their order, asks the layout for the new height and
    // grows the bars anew from the zero line.
    void setzen(const QList<Bereichszeile>& daten);

    QSize sizeHint() const override;

    // Half-range of the bar scale: the largest distance, at least 10 (small distances are not
    // blown up to full length).
    double groesster() const;

    QList<Bereichszeile> daten;

protected:
    void paintEvent(QPaintEvent* ereignis) override;
};

}  // namespace auswertungen

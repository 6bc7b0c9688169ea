#pragma once
// The article groups whose own price deviates most from the market: per row the name, a bar
// from a central zero line (left below the market, right above) and the deviation as text.
// Paints; a name cut short shows whole as tool tip.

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

    // Where row `zeile`'s deviation text stands at the present size: right of the bars, as
    // wide as the widest of the texts (at least the usual 73 px), within the widget.
    QRectF wertfeld(int zeile) const;

    QList<Abweichungszeile> daten;

protected:
    void paintEvent(QPaintEvent* ereignis) override;
    bool event(QEvent* ereignis) override;

private:
    struct Spalten {
        int name = 0;     // the name column's width
        int balken = 0;   // the bar area's width
        int wert = 0;     // the value column's width
        int zeile_h = 0;  // the row height
    };
    Spalten _spalten() const;
    // Row `zeile`'s name ("—" for none), and as it is drawn in the name column.
    QString _name(int zeile) const;
    QString _gezeigter_name(int zeile, const Spalten& spalten) const;
};

}  // namespace auswertungen

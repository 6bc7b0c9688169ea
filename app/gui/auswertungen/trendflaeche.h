#pragma once
// Price changes per day: a one-line summary (changes, active days, mean change), a value grid
// with its scale, the counts as a line over the days with a dot on every day with changes, and
// three day labels. Line and dots are revealed from the left; pointing at a day's dot shows
// its changes in a tool tip, also before the reveal has reached it.

#include "auswertungen/diagramm.h"

#include <tuple>

namespace auswertungen {

// One day of the series.
struct Tagespunkt {
    QString label;                  // the day as shown ("07.03.")
    qint64 wert = 0;                // price changes on that day
    std::optional<double> prozent;  // mean absolute change in percent; none without changes
};

class TrendFlaeche : public Diagramm {
    Q_OBJECT

public:
    // Index, label and count of a day.
    using Kennung = std::tuple<qsizetype, QString, qint64>;
    // A day's dot as the last paint placed it.
    struct Mauspunkt {
        double x = 0.0;
        double y = 0.0;
        qsizetype nr = 0;  // index in `punkte`
        Kennung kennung;
    };
    // Where the plot lies and how a day and a count are placed in it, for a widget size.
    struct Massstab {
        double links = 38.0;
        double oben = 35.0;
        double breite = 10.0;  // plot width
        double hoehe = 10.0;   // plot height
        qsizetype n = 0;
        double hoch = 1.0;     // top of the count scale
        double px(qsizetype i) const;
        double py(double wert) const;
    };
    // Sum-up of the series.
    struct Summen {
        qint64 gesamt = 0;             // all changes
        qint64 aktive = 0;             // days with changes
        std::optional<double> mittel;  // mean change over all changes
    };

    explicit TrendFlaeche(const theme::Palette& farben, QWidget* parent = nullptr);

    // Hides a shown tool tip, forgets hover state and dots, takes the days in their order
    // (negative counts as 0) and reveals them anew.
    void setzen(const QList<Tagespunkt>& punkte);

    Massstab massstab(int breite, int hoehe) const;
    Summen summen() const;
    // The scale values of a scale top, largest first.
    static QList<qint64> skalenwerte(qint64 hoch);

    QList<Tagespunkt> punkte;
    QList<Mauspunkt> _mauspunkte;
    std::optional<Kennung> _hover_kennung;

protected:
    void paintEvent(QPaintEvent* ereignis) override;
    void mouseMoveEvent(QMouseEvent* ereignis) override;
    void leaveEvent(QEvent* ereignis) override;
};

}  // namespace auswertungen

#pragma once
// The price-history chart of the detail pane: one curve per retailer source of the shown
// article, with the own selling price as a reference line; in series of up to 60 readings a
// dot per reading, ringed for a tier price and for a promotion price. Until it has data it
// shows a short hint that the curve appears after the second price query. Pointing at a
// reading shows its source, time, price, change and position against the own price. It reads
// no database: the detail pane hands it the finished series of the history store.
//
// In the global namespace like the other painted widgets that the style sheet may select by
// class name.

#include "db/verlaufsreihen.h"
#include "theme/farben.h"

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <optional>
#include <tuple>

class QEvent;
class QMouseEvent;
class QPaintEvent;

class Verlaufsdiagramm : public QWidget, public theme::Farbtraeger {
    Q_OBJECT

public:
    // One reading of a source: time, comparable gross price, promotion mark, tier price.
    using Messpunkt = db::Verlaufspunkt;
    // Series label (the source's label) -> its points in time order, in the store's order.
    using Reihen = db::Verlaufsreihen;

    // What the last paint drew of one point, for the hover tool tip.
    struct Mauspunkt {
        double x = 0.0;
        double y = 0.0;
        QString shop;                   // label of the point's series
        QDateTime zeit;
        double preis = 0.0;
        std::optional<double> voriger;  // price of the previous point of the series
        QString farbe;                  // series colour, "#rrggbb"
        bool aktion = false;
        std::optional<double> staffel;
    };

    // Series label, time and price of a point: the tool tip is rebuilt only for another one.
    using Kennung = std::tuple<QString, QDateTime, double>;

    // `farben`: colour role -> colour text, as theme::palette gives it; read by role name
    // with built-in fallbacks, so an empty or missing palette is fine.
    explicit Verlaufsdiagramm(QWidget* parent = nullptr, const theme::Palette* farben = nullptr);
    ~Verlaufsdiagramm() override;

    void farben_setzen(const theme::Palette& neue_farben) override;

    // Takes the series that hold at least one point, in the given order, with the own gross
    // selling price and the own number as title (kept, not drawn); forgets the hovered point,
    // hides an open tool tip and repaints.
    void setzen(const Reihen& neue_daten, std::optional<double> neuer_eigener_preis = std::nullopt,
                const QString& neuer_titel = QString());

    // The text shown while the chart has no data.
    static QString leertext();

    // The point of the last paint nearest `stelle` within `umkreis` px (the border included),
    // the later one in drawing order on a tie; none when there is none.
    const Mauspunkt* _punkt_bei(const QPointF& stelle, double umkreis = 11.0) const;

    // The tool tip of a point (rich text; the series label is escaped): source, time, price
    // with its marks, the change against the previous reading and the position against the
    // own price.
    QString tooltip_text(const Mauspunkt& punkt) const;

    Reihen daten;
    std::optional<double> eigener_preis;
    QString titel;
    theme::Palette farben;
    // The points of the last paint, in drawing order.
    QList<Mauspunkt> _punkte;
    // The legend's row of the last paint: the names as shown, then "+N weitere" for the series
    // left out for want of room.
    QStringList _legende;
    // The point whose tool tip was shown last; none while the mouse rests on none.
    std::optional<Kennung> _hover_kennung;

protected:
    void paintEvent(QPaintEvent* ereignis) override;
    void mouseMoveEvent(QMouseEvent* ereignis) override;
    void leaveEvent(QEvent* ereignis) override;

private:
    // The palette colour of `rolle`, else `ersatz`.
    QColor farbe(const char* rolle, const char* ersatz) const;
};

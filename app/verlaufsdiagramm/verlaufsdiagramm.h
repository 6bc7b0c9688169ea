#pragma once
// The price-history chart of the detail pane: one curve per retailer source of the shown
// article, with the own selling price as a reference line. Until it has data it shows a
// short hint that the curve appears after the second price query.
//
// In the global namespace like the other painted widgets that the style sheet may select by
// class name.

#include "theme/farben.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <optional>

class QPaintEvent;

class Verlaufsdiagramm : public QWidget, public theme::Farbtraeger {
    Q_OBJECT

public:
    // One recorded price of a source.
    struct Messpunkt {
        QDateTime zeitpunkt;
        double preis = 0.0;
    };
    // Series name (the source's label) -> its prices in time order.
    using Reihen = QMap<QString, QList<Messpunkt>>;

    // `farben`: colour role -> colour text, as theme::palette gives it; read by role name
    // with built-in fallbacks, so an empty or missing palette is fine.
    explicit Verlaufsdiagramm(QWidget* parent = nullptr, const theme::Palette* farben = nullptr);
    ~Verlaufsdiagramm() override;

    void farben_setzen(const theme::Palette& neue_farben) override;

    // The text shown while the chart has no data.
    static QString leertext();

    Reihen daten;
    std::optional<double> eigener_preis;
    QString titel;
    theme::Palette farben;
    // Screen positions of the drawn points, for the hover tooltip.
    QList<QPointF> _punkte;
    // Which point the mouse rests on; none while it rests on none.
    std::optional<int> _hover_kennung;

protected:
    void paintEvent(QPaintEvent* ereignis) override;

private:
    // The palette colour of `rolle`, else `ersatz`.
    QColor farbe(const char* rolle, const char* ersatz) const;
};

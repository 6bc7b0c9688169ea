// The market tiles: own prices below, at and above the market, the mean distance per
// category and the articles furthest from the market middle.

#include "auswertungen/auswertungen_fenster.h"

#include "auswertungen/bereichebalken.h"
#include "auswertungen/kacheln_kennzahlen.h"
#include "auswertungen/segmentbalken.h"
#include "auswertungen/topabweichler.h"

namespace auswertungen {

QWidget* AuswertungenFenster::_b_position() {
    auto* chart = new SegmentBalken(*farben);
    chart->setzen(_mp.darunter, _mp.marktgleich, _mp.darueber);
    return chart;
}

QWidget* AuswertungenFenster::_b_bereiche() {
    QList<Bereichszeile> zeilen;
    for (const auto& b : _mp.bereiche) zeilen.append({b.bereich, b.abstand_prozent});
    auto* chart = new BereicheBalken(*farben);
    chart->setzen(zeilen);
    return chart;
}

QWidget* AuswertungenFenster::_b_top() {
    QList<Abweichungszeile> zeilen;
    for (const auto& z : top_abweichungen(_mp.details)) zeilen.append({z.bezeichnung, z.abstand_prozent});
    auto* chart = new TopAbweichler(*farben);
    chart->setzen(zeilen);
    return chart;
}

}  // namespace auswertungen

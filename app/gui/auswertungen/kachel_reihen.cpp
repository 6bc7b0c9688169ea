// The two day-series tiles: price changes per day and the price index per sales channel, both
// from the gathered data.

#include "auswertungen/auswertungen_fenster.h"

#include "auswertungen/kacheln_reihen.h"
#include "basis/uhr.h"

namespace auswertungen {

QList<Tagespunkt> AuswertungenFenster::_veraenderungsreihe() {
    QList<Tagespunkt> punkte;
    for (const auto& tag : veraenderungsreihe(_ev, filter_lesen(_filter).zeitraum, basis::jetzt().date()))
        punkte.append({tag.label, tag.anzahl, tag.mittel});
    return punkte;
}

QWidget* AuswertungenFenster::_b_verlauf() {
    auto* chart = new TrendFlaeche(*farben);
    chart->setzen(_veraenderungsreihe());
    return chart;
}

Indexreihen AuswertungenFenster::_preisindex_reihen() {
    Indexreihen reihen;
    for (const auto& [name, tage] : _index) {
        QList<Indexpunkt> punkte;
        punkte.reserve(tage.size());
        for (const auto& w : tage) punkte.append({w.tag, w.wert});
        reihen.append({name, punkte});
    }
    return reihen;
}

QWidget* AuswertungenFenster::_b_preisindex() {
    auto* chart = new PreisindexTrend(*farben);
    chart->setzen(_preisindex_reihen());
    return chart;
}

}  // namespace auswertungen

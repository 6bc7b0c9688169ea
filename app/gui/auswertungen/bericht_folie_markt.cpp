// The report's market-analysis slide: the price-index chart, the six articles farthest from
// the market middle with a bar each, the counts below, at and above the market and the mean
// distance. The conspicuity rows of the top-cases slides are built with it.

#include "auswertungen/auswertungen_fenster.h"
#include "auswertungen/bericht_schreiber.h"
#include "auswertungen/zahltexte.h"
#include "basis/anzeige.h"
#include "sprache/sprache.h"
#include "theme/farben.h"

#include <algorithm>
#include <array>
#include <tuple>

using sprache::t;

namespace auswertungen {

void Berichtschreiber::folie_markt() {
    const db::MarktpositionErgebnis& mp = f_._mp;

    neue_folie(t("Markt- und Preisanalyse"), t("Eigene Verkaufspreise im Verhältnis zur Marktmitte"));

    abschnitt(QRectF(50, 130, 970, 438), t("Preisentwicklung · Index 100"));
    auto* index_chart = new PreisindexTrend(theme::HELL, &halter_);
    index_chart->setzen(indexreihen);
    bild(*index_chart, QRectF(72, 182, 926, 354));

    abschnitt(QRectF(1040, 130, 510, 438), t("Größte Artikelabweichungen"));
    // The markers end at the section's inner edge and the track ends a gap before the widest
    // of them ("↑ +1717,4 %"), so no bar runs under a marker's arrow or sign.
    constexpr double SPUR_LINKS = 1270, MARKEN_RECHTS = 1530, LUECKE = 8;
    std::vector<QString> marken;
    double markenbreite = 0;
    for (const Abweichungsbalken& b : abweichungsbalken(mp.details)) {
        marken.push_back(_abweichungsmarke(b.abstand.value_or(0.0)));
        markenbreite = std::max(markenbreite, masse(9, true).horizontalAdvance(marken.back()));
    }
    const double spurbreite = std::clamp(MARKEN_RECHTS - LUECKE - markenbreite - SPUR_LINKS, 60.0, 190.0);
    const double marke_links = SPUR_LINKS + spurbreite + LUECKE;
    const std::vector<Abweichungsbalken> balken = abweichungsbalken(mp.details, spurbreite);
    const QColor spur = QColor::fromString(u"#e6ebf2");
    for (size_t i = 0; i < balken.size(); ++i) {
        const Abweichungsbalken& b = balken[i];
        const double y = 190 + 56 * static_cast<double>(i);
        text_zeichnen(QRectF(1062, y, 205, 22), elide(b.name, 200, 9), {.groesse = 9});
        p_.setPen(Qt::NoPen);
        p_.setBrush(spur);
        p_.drawRoundedRect(QRectF(SPUR_LINKS, y + 3, spurbreite, 14), 7, 7);
        p_.setBrush(farbe(b.farbe));
        p_.drawRoundedRect(QRectF(SPUR_LINKS, y + 3, b.breite, 14), 7, 7);
        text_zeichnen(QRectF(marke_links, y - 2, MARKEN_RECHTS - marke_links, 24),
                      masse(9, true).elidedText(marken[i], Qt::ElideRight, MARKEN_RECHTS - marke_links),
                      {.groesse = 9, .fett = true, .ausrichtung = Qt::AlignRight | Qt::AlignVCenter});
    }
    if (balken.empty())
        text_zeichnen(QRectF(1065, 210, 450, 60), t("Noch keine vergleichbaren Artikel vorhanden."),
                      {.groesse = 11, .farbe = muted});

    const std::array<std::tuple<QString, qint64, QColor>, 4> positionen{{
        {t("Unter Markt"), mp.darunter, success},
        {t("Auf Marktniveau"), mp.marktgleich, warning},
        {t("Über Markt"), mp.darueber, danger},
        {t("Vergleichbar"), mp.vergleichbar, primary},
    }};
    for (int j = 0; j < 4; ++j) {
        const auto& [name, anzahl, rolle] = positionen[static_cast<size_t>(j)];
        kpi(QRectF(50 + 378 * j, 592, 360, 144), name, basis::ganz_anzeige(static_cast<long long>(anzahl)), t("Artikel"),
            anzahl != 0 ? rolle : text);
    }

    text_zeichnen(QRectF(50, 758, 1500, 48),
                  t("Durchschnittlicher Abstand zur Marktmitte: {wert}", {{u"wert", _proz(mp.abstand_prozent)}}),
                  {.groesse = 12, .fett = true});

    daten.emplace(mp, f_._ev);
}

}  // namespace auswertungen

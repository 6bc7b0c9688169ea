// The report's data-collection slide: four key figures, the coverage bar and the retailers
// read in the period, worst success rate first, at most nine.

#include "auswertungen/auswertungen_fenster.h"
#include "auswertungen/bericht_schreiber.h"
#include "auswertungen/kacheln_kennzahlen.h"
#include "auswertungen/zahltexte.h"
#include "basis/anzeige.h"
#include "db/zuverlaessigkeit_quellen.h"
#include "haendler/katalog.h"
#include "sprache/sprache.h"

#include <array>

using sprache::t;

namespace auswertungen {

// Lays the slide out from top to bottom: tiles at y 130, coverage card at 258, table section at
// 358. `zahlen` is filled by `oeffnen`, so the writer must be open first, while the error counts
// and the shop list are read from the window's own health data.
void Berichtschreiber::folie_erfassung() {
    const Gesundheit& health = f_._health;
    const auto prozent = [](double wert) { return basis::prozent_anzeige(wert, 1); };

    neue_folie(t("Datenerfassung"), t("Aktualität, Vollständigkeit und Zustand der Quellen"));

    const std::array<std::pair<QString, QString>, 4> daten_kpis{{
        {t("Erfolgsquote"), prozent(zahlen.quote)},
        {t("Produktquellen ohne Abfrage"), basis::ganz_anzeige(static_cast<long long>(zahlen.ohne))},
        {t("Fehler"), basis::ganz_anzeige(static_cast<long long>(health.fehler))},
        {t("Plausibilität prüfen"), basis::ganz_anzeige(static_cast<long long>(health.auffaellig))},
    }};
    // A step of 378 with tiles 360 wide leaves gaps of 18 units; the fourth tile runs from 1184 to
    // 1544, inside the cards' right edge at 1550.
    for (int i = 0; i < 4; ++i)
        kpi(QRectF(50 + 378 * i, 130, 360, 108), daten_kpis[static_cast<size_t>(i)].first,
            daten_kpis[static_cast<size_t>(i)].second);

    karte(QRectF(50, 258, 1500, 78));
    text_zeichnen(QRectF(72, 272, 250, 22), t("Datenabdeckung"), {.groesse = 10, .farbe = muted, .fett = true});
    p_.setPen(Qt::NoPen);
    p_.setBrush(QColor::fromString(u"#e4eaf2"));
    p_.drawRoundedRect(QRectF(300, 284, 1120, 18), 9, 9);
    p_.setBrush(note(zahlen.abdeckung) == Note::gut ? primary : warning);
    // The fill is capped at the track's full length: 75 % draws 840 of the 1120 units, and a value
    // above 100 % still draws 1120.
    p_.drawRoundedRect(QRectF(300, 284, 1120 * std::min(100.0, zahlen.abdeckung) / 100, 18), 9, 9);
    // The figure beside the bar is printed without that cap.
    text_zeichnen(QRectF(1440, 272, 85, 40), prozent(zahlen.abdeckung),
                  {.groesse = 12, .fett = true, .ausrichtung = Qt::AlignRight | Qt::AlignVCenter});

    abschnitt(QRectF(50, 358, 1500, 448), t("Quellenstatus"));
    QList<QStringList> quellzeilen;
    // Rows are taken in the order the list already has, so whoever fills `health.shops` decides
    // which nine appear.
    for (size_t i = 0; i < std::min<size_t>(9, health.shops.size()); ++i) {
        const db::ZuverlaessigkeitShop& z = health.shops[i];
        // The cells follow the order of the headings and width fractions passed to `tabelle`
        // below. The status word has to stay at index 5, the column that is coloured by its word,
        // and the figures from index 2 on are right-aligned.
        quellzeilen.append({haendler::anzeigename(db::haendler_gezeigt(z.shop)), AuswertungenFenster::_relativ(z.letzte), prozent(z.quote),
                            basis::ganz_anzeige(static_cast<long long>(z.artikel)),
                            basis::ganz_anzeige(static_cast<long long>(z.gesamt)), quellenstatus_wort(z.quote)});
    }
    // Without rows a sentence takes the table's place, so no header band stands alone.
    if (!quellzeilen.isEmpty()) {
        tabelle(QRectF(70, 410, 1460, 366),
                {t("Quelle"), t("Letzte Abfrage"), t("Erfolgsquote"), t("Produkte"), t("Versuche"), t("Status")},
                quellzeilen, {0.27, 0.19, 0.15, 0.13, 0.13, 0.13}, 2, 5);
    } else {
        text_zeichnen(QRectF(70, 430, 1460, 80), t("Noch keine Quellen im Zeitraum geprüft."),
                      {.groesse = 12, .farbe = muted});
    }
}

}  // namespace auswertungen

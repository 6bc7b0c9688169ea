// The report's first slide: six key figures, the notice bar when readings failed or articles
// stand far from the market, the price-index chart and the list of what needs attention.

#include "auswertungen/auswertungen_fenster.h"
#include "auswertungen/bericht_schreiber.h"
#include "auswertungen/zahltexte.h"
#include "basis/anzeige.h"
#include "db/datenbank.h"
#include "sprache/sprache.h"
#include "theme/farben.h"

#include <array>

using sprache::t;

namespace auswertungen {

// Combines three sources: the figures and index series that `oeffnen` stored, the window's current
// health, market and event data, and two counts asked of the database while drawing. It has to run
// after `oeffnen`, and `schreiben` calls it first so that it takes page one.
void Berichtschreiber::folie_uebersicht() {
    const Gesundheit& health = f_._health;
    const Kritische kritisch = kritische(f_._mp, f_._ev);

    neue_folie(t("Preis-Monitoring"), t("Preisentwicklung, Datenqualität und Marktauffälligkeiten im Überblick"));

    // A figure the window shows as a tile carries the tile's own title.
    const auto kacheltitel = [this](const QString& kennung) {
        // A linear search through the window's tile catalogue; an id that is not found gives an
        // empty title.
        for (const auto& [schluessel, kachel] : f_._katalog())
            if (schluessel == kennung) return kachel.titel;
        return QString();
    };
    struct Kennzahl {
        QString name, wert, zusatz;
        QColor farbe;
    };
    // The last member of each entry colours the value: plain text colour while nothing is wrong,
    // otherwise the warning or danger colour. With 7 of 9 sources active, for example, "7 / 9" is
    // drawn in the warning colour.
    const std::array<Kennzahl, 6> kpis{{
        {t("Überwachte Produkte"), _zahl(static_cast<double>(f_.db.anzahl_gruppen())), QString(), text},
        {t("Aktive Quellen"),
         basis::ganz_anzeige(zahlen.quellen_aktiv) + QStringLiteral(" / ") + basis::ganz_anzeige(zahlen.quellen_gesamt),
         t("im Zeitraum geprüft"), zahlen.quellen_aktiv < zahlen.quellen_gesamt ? warning : text},
        {t("Datenabdeckung"), basis::prozent_anzeige(zahlen.abdeckung, 1), t("Produktquellen mit Abfrageversuch"),
         note(zahlen.abdeckung) == Note::gut ? text : warning},
        {kacheltitel(QStringLiteral("k_letzter")), AuswertungenFenster::_relativ(health.letzte),
         t("{n} % erfolgreich", {{u"n", _zahl(zahlen.quote, 1)}}), note(zahlen.quote) == Note::gut ? text : warning},
        {t("Preisänderungen"), basis::ganz_anzeige(static_cast<long long>(f_._ev.size())), t("im gewählten Zeitraum"), text},
        {t("Auffälligkeiten"), basis::ganz_anzeige(static_cast<long long>(kritisch.gesamt())),
         sprache::t_n("{n} kritische Bewegung", "{n} kritische Bewegungen", static_cast<qint64>(kritisch.bewegung)),
         kritisch.gesamt() != 0 ? danger : text},
    }};
    // Six tiles of 238 at a step of 252 leave gaps of 14 units, and the last one ends at 1548.
    for (int i = 0; i < 6; ++i) {
        const Kennzahl& k = kpis[static_cast<size_t>(i)];
        kpi(QRectF(50 + 252 * i, 130, 238, 116), k.name, k.wert, k.zusatz, k.farbe);
    }

    const qint64 probleme = health.fehler;
    // Critical movements alone do not raise the notice bar; they are named in the caption of the
    // last tile.
    const bool hinweis = probleme != 0 || kritisch.markt != 0;
    if (hinweis) {
        karte(QRectF(50, 264, 1500, 54), QColor::fromString(u"#fff8ed"), QColor::fromString(u"#ead2a8"), 10);
        text_zeichnen(QRectF(70, 264, 1460, 54), meldungen(kritisch.markt, probleme).join(QStringLiteral("  \u00b7  ")),
                      {.groesse = 11, .farbe = kritisch.markt != 0 ? danger : warning, .fett = true});
    }
    // Both layouts end at y 806: 338 + 468 with the notice bar, 276 + 530 without it. Start and
    // height have to be changed together.
    const double chart_y = hinweis ? 338 : 276;
    const double chart_h = hinweis ? 468 : 530;

    abschnitt(QRectF(50, chart_y, 990, chart_h), t("Preisentwicklung · Index 100"));
    // `halter_` is the parent and owns the chart, so it is not deleted here; it lives until the
    // writer goes.
    auto* index_chart = new PreisindexTrend(theme::HELL, &halter_);
    index_chart->setzen(indexreihen);
    bild(*index_chart, QRectF(72, chart_y + 52, 946, chart_h - 78));

    abschnitt(QRectF(1060, chart_y, 490, chart_h), t("Handlungsbedarf"));
    const QList<Handlungspunkt> punkte = handlungspunkte(f_._mp, health.fehler, f_.db.anzahl_geaendert());
    // Six points are what the section holds: the sixth starts 372 units below the section's top
    // and its text box ends at 406, within the smaller height of 468.
    for (qsizetype i = 0; i < std::min<qsizetype>(6, punkte.size()); ++i) {
        const double yy = chart_y + 62 + 62 * static_cast<double>(i);
        p_.setPen(Qt::NoPen);
        p_.setBrush(farbe(punkte[i].farbe));
        p_.drawEllipse(QRectF(1084, yy + 10, 10, 10));
        text_zeichnen(QRectF(1110, yy, 410, 34), punkte[i].text, {.groesse = 11, .fett = true, .umbrechen = true});
    }
}

}  // namespace auswertungen

// The report's top-cases slides, eleven conspicuity rows to a slide with three cards under a
// short table that count the slide's rows by status.

#include "auswertungen/bericht_schreiber.h"
#include "basis/anzeige.h"
#include "sprache/sprache.h"

#include <QElapsedTimer>

#include <array>
#include <tuple>

using sprache::t;

namespace auswertungen {

// Reads the rows from `daten`, which `folie_markt` fills; that slide has to be drawn first,
// because dereferencing the empty optional is undefined. Each pass of the loop opens one page, and
// no slides come out when `topfolien` returns none.
void Berichtschreiber::folien_top(Berichtzeiten* zeiten) {
    const QStringList spalten{t("Produkt"), t("Händler"),  t("Kanal"),      t("Aktuell"), t("Vorher"),
                              t("Markt"),   t("Änderung"), t("Abweichung"), t("Status")};
    // One fraction per heading, adding up to 1.0, so the columns fill the table's 1460 units
    // exactly.
    const std::vector<double> breiten{0.21, 0.12, 0.1, 0.085, 0.085, 0.085, 0.085, 0.1, 0.13};
    const QString titel = t("Top Auffälligkeiten");
    const QString untertitel = t("Konkrete Datensätze mit dem größten Prüfbedarf");
    const QString zusatz = t("Fälle auf dieser Seite");

    QElapsedTimer uhr;
    for (const Topfolie& folie : topfolien(daten->size())) {
        uhr.start();
        const QList<QStringList> teil = daten->zeilen(folie.start, folie.anzahl);
        neue_folie(titel + folie.zusatz, untertitel);
        karte(QRectF(50, 130, 1500, 676));
        tabelle(QRectF(70, 154, 1460, 622), spalten, teil, breiten, 3, 8);
        // The cards lie at y 650 to 755, inside the table's own rectangle (154 to 776), so they
        // are drawn only when the rows are few enough to leave that space free.
        if (teil.size() <= ZEILEN_MIT_KARTEN) {
            const Statuszaehlung n = statuszaehlung(teil);
            const std::array<std::tuple<QString, qint64, QColor>, 3> karten{{
                {t("Kritisch"), n.kritisch, danger},
                {t("Warnung"), n.warnung, warning},
                {t("Beobachten"), n.beobachten, primary},
            }};
            for (int i = 0; i < 3; ++i) {
                const auto& [name, anzahl, rolle] = karten[static_cast<size_t>(i)];
                kpi(QRectF(90 + 480 * i, 650, 450, 105), name, basis::ganz_anzeige(static_cast<long long>(anzahl)), zusatz, rolle);
            }
        }
        // Nanoseconds become milliseconds with their fraction: 12,500,000 ns are stored as 12.5.
        if (zeiten) zeiten->top_folien_ms.push_back(static_cast<double>(uhr.nsecsElapsed()) / 1e6);
    }
}

}  // namespace auswertungen

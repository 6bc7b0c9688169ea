// The price-index series of the dashboard over a year of the generated history (kacheln.cpp).

#include "bench.h"

#include "auswertungen/kacheln_reihen.h"
#include "basis/fehler.h"
#include "basis/uhr.h"
#include "basis/zeit.h"

#include <memory>

namespace bench {

void preisindex_reihen_365(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    // "Now" is the file's newest reading, so that the year ends where its data end.
    const QString letzte = db::als_text(datenbank.con.wert(u"SELECT MAX(zeitpunkt) FROM verlauf"));
    const auto zeit = basis::iso_lesen(letzte);
    if (!zeit) throw basis::Laufzeitfehler(QStringLiteral("Die Datei hat keine lesbare letzte Lesung."));
    basis::TestUhr uhr(*zeit);
    auswertungen::Indexfilter filter;
    filter.zeitraum = QStringLiteral("365");
    auswertungen::Preisindexreihen reihen;
    lauf.messen([&] { reihen = auswertungen::preisindex_reihen(datenbank.con, filter); });
    qsizetype punkte = 0;
    for (const auto& [name, werte] : reihen) punkte += werte.size();
    // The generated history spans about four months of daily readings, all at retailers
    // outside the catalogue: one retail series with a point for nearly every day.
    if (reihen.isEmpty() || punkte < 100)
        throw basis::Laufzeitfehler(QStringLiteral("Nur %1 Reihen mit %2 Tagen berechnet.").arg(reihen.size()).arg(punkte));
    for (const auto& [name, werte] : reihen)
        for (const auto& p : werte)
            if (!(p.wert > 0.0) || p.tag.size() != 10)
                throw basis::Laufzeitfehler(QStringLiteral("Unbrauchbarer Indexpunkt %1 = %2.").arg(p.tag).arg(p.wert));
}

}  // namespace bench

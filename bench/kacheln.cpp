// The price-index series of the dashboard over a year of the generated history (kacheln.cpp).

#include "bench.h"

#include "auswertungen/kacheln_reihen.h"
#include "basis/fehler.h"
#include "basis/uhr.h"
#include "basis/zeit.h"
#include "db/wert.h"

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
    // The generated history has readings on most days (about four months of them at the
    // default size), all at retailers outside the catalogue: one retail series with a point for
    // nearly every day with readings.
    const qint64 tage =
        db::als_ganz(datenbank.con.wert(u"SELECT COUNT(DISTINCT substr(zeitpunkt, 1, 10)) FROM verlauf "
                                        u"WHERE zeitpunkt >= ?",
                                        {basis::iso_sekunden(zeit->addDays(-365))}))
            .value_or(0);
    if (reihen.isEmpty() || tage <= 0 || punkte * 10 < tage * 9)
        throw basis::Laufzeitfehler(QStringLiteral("Nur %1 Reihen mit %2 Tagen berechnet (%3 Tage mit Lesungen).")
                                        .arg(reihen.size())
                                        .arg(punkte)
                                        .arg(tage));
    for (const auto& [name, werte] : reihen)
        for (const auto& p : werte)
            if (!(p.wert > 0.0) || p.tag.size() != 10)
                throw basis::Laufzeitfehler(QStringLiteral("Unbrauchbarer Indexpunkt %1 = %2.").arg(p.tag).arg(p.wert));
}

}  // namespace bench

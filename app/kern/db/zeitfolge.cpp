/*
 * Streams a period's readings row by row into a callback, and builds the id lookup that gives such
 * a fold a source's place in its list.
 */
#include "db/zeitfolge.h"

#include "db/verbindung.h"

#include <algorithm>

namespace db {

void verlauf_in_zeitfolge(Verbindung& con, const QString& von, const QString& bis,
                          const std::function<void(const Zeitfolgezeile&)>& je_zeile) {
    Zeitfolgezeile zeile;
    con.abfrage_stroemen(u"SELECT artikel_id, zeitpunkt, status, id, preis FROM verlauf INDEXED BY idx_verlauf_zeitfolge "
                         u"WHERE zeitpunkt >= ?1 AND zeitpunkt <= ?2 ORDER BY zeitpunkt",
                         {von, bis}, [&](const Zeilenblick& z) {
        zeile.artikel_id = z.ganz(0);
        zeile.zeitpunkt = z.text(1);
        zeile.status = z.text(2);
        zeile.id = z.ganz(3);
        // The record is reused for every row, so a NULL must clear the price left by the row
        // before.
        if (z.typ(4) == Typ::null) zeile.preis.reset();
        else zeile.preis = z.zahl(4);
        je_zeile(zeile);
    });
}

Stellen::Stellen(const std::vector<qint64>& ids) {
    qint64 hoechste = 0;
    for (const qint64 id : ids) {
        if (id < 0) tabelle_ = false;
        hoechste = std::max(hoechste, id);
    }
    // With 1,000 ids the highest may be 1,048,576, with 100,000 ids 1,600,000; beyond that, or
    // with a negative id, the hash is used.
    tabelle_ = tabelle_ && hoechste <= std::max<qint64>(1 << 20, 16 * static_cast<qint64>(ids.size()));
    if (tabelle_) dicht_.assign(static_cast<size_t>(hoechste) + 1, -1);
    for (size_t i = 0; i < ids.size(); ++i) {
        if (tabelle_) {
            int& s = dicht_[static_cast<size_t>(ids[i])];
            // Only a free slot is filled: ids {7, 7} leave 7 at place 0.
            if (s < 0) s = static_cast<int>(i);
        } else {
            verstreut_.try_emplace(ids[i], static_cast<int>(i));
        }
    }
}

}  // namespace db

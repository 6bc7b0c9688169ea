// History length and change marks. Trimming runs after every reading, so it must cost the
// same whatever the length of a source's history: the cut row is found through the index
// verlauf(artikel_id, zeitpunkt) (whose rows end in the id), and only the older rows are
// visited, by range.

#include "db/datenbank.h"

#include "db/zeilen.h"

namespace db {

void Datenbank::verlauf_kuerzen(qint64 artikel_id, qint64 hoechstens) {
    if (hoechstens <= 0) return;
    // The oldest row that stays: the hoechstens-th newest by time, then id.
    const std::optional<Zeile> schnitt = con.erste(
        u"SELECT zeitpunkt, id FROM verlauf WHERE artikel_id = ? ORDER BY zeitpunkt DESC, id DESC LIMIT 1 OFFSET ?",
        {artikel_id, hoechstens - 1});
    if (schnitt) {
        const Wert zeitpunkt = (*schnitt)[0];
        const Wert id = (*schnitt)[1];
        // The range on zeitpunkt keeps the visit to the rows that go (and those of the same
        // time, which the id then decides).
        con.ausfuehren(u"DELETE FROM verlauf WHERE artikel_id = ? AND zeitpunkt <= ? AND (zeitpunkt < ? OR id < ?)",
                       {artikel_id, zeitpunkt, zeitpunkt, id});
    }
    con.commit();
}

qint64 Datenbank::anzahl_geaendert() {
    return als_ganz(con.wert(u"SELECT COUNT(*) FROM artikel WHERE geaendert = 1")).value_or(0);
}

}  // namespace db

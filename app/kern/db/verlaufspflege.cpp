// History length and change marks. Trimming runs after every reading, so it must cost the
// same whatever the length of a source's history: the cut row is found through the index
// verlauf(artikel_id, zeitpunkt) (whose rows end in the id), and only the older rows are
// visited, by range.

#include "db/datenbank.h"

#include "basis/fehler.h"
#include "db/zeilen.h"

#include <algorithm>
#include <vector>

namespace db {

void Datenbank::verlauf_zeitindex_anlegen() {
    // The dashboard folds a period's readings into reliability counts and price changes at
    // once: in time order from this index alone (db/zeitfolge.h), each reading read once. It
    // also serves every query by time alone, and the reliability evaluation, which reads source
    // and status of a period's readings, without visiting the wide history rows.
    // Present at nearly every open: nothing to do then.
    if (con.erste(u"SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = 'idx_verlauf_zeitfolge'")) return;
    // Building it over many rows sorts in memory as large as the page cache, on top of it:
    // a smaller cache for that time keeps the peak down (the sort spills to temporary files).
    const QString zurueck = QStringLiteral("PRAGMA cache_size = %1").arg(als_ganz(con.wert(u"PRAGMA cache_size")).value_or(-2000));
    con.ausfuehren(u"PRAGMA cache_size = -16384");
    try {
        con.ausfuehren(u"CREATE INDEX IF NOT EXISTS idx_verlauf_zeitfolge ON verlauf(zeitpunkt, artikel_id, status, preis)");
    } catch (...) {
        con.ausfuehren(zurueck);
        throw;
    }
    con.ausfuehren(zurueck);
}

void Datenbank::verlauf_zeitindex_aussetzen() {
    if (!con.in_transaktion())
        throw basis::Laufzeitfehler(
            basis::intern("Der Zeitindex des Verlaufs lässt sich nur in einer offenen Transaktion aussetzen."));
    con.ausfuehren(u"DROP INDEX IF EXISTS idx_verlauf_zeitfolge");
}

void Datenbank::verlauf_kuerzen(qint64 artikel_id, qint64 hoechstens) {
    if (hoechstens == 0) return;
    // A negative limit is no limit, as SQLite reads it: nothing goes, the call still commits.
    if (hoechstens < 0) {
        con.commit();
        return;
    }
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

void Datenbank::aenderungen_quittieren(const QList<qint64>& artikel_ids) {
    Transaktion t(con);
    if (artikel_ids.isEmpty()) {
        // Rows already clear are not written again: a large list with few changes stays cheap.
        con.ausfuehren(u"UPDATE artikel SET geaendert = 0 WHERE geaendert IS NOT 0");
    } else {
        // Blocks well below the parameter limit of every SQLite build, all in the one guard.
        constexpr qsizetype JE_ANWEISUNG = 500;
        for (qsizetype anfang = 0; anfang < artikel_ids.size(); anfang += JE_ANWEISUNG) {
            const qsizetype ende = std::min(artikel_ids.size(), anfang + JE_ANWEISUNG);
            std::vector<Wert> parameter;
            parameter.reserve(static_cast<size_t>(ende - anfang));
            QString platzhalter;
            for (qsizetype i = anfang; i < ende; ++i) {
                parameter.emplace_back(artikel_ids[i]);
                platzhalter += i == anfang ? QStringLiteral("?") : QStringLiteral(", ?");
            }
            con.ausfuehren(QStringLiteral("UPDATE artikel SET geaendert = 0 WHERE id IN (%1)").arg(platzhalter), parameter);
        }
    }
    t.fertig();
    con.commit();
}

}  // namespace db

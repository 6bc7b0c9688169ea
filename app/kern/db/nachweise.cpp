// The read-only queries behind the evidence viewers: the readings of chosen sources with
// their evidence records, their count, and the identity evidence of the sources' current
// product bases. Source ids are always bound as parameters, one "?" each.

#include "db/datenbank.h"

#include "basis/text.h"
#include "basis/zahlen.h"
#include "db/zeilen.h"
#include "sprache/sprache.h"

#include <cmath>
#include <limits>
#include <set>
#include <unordered_map>

namespace db {

namespace {

// `werte` holds one value per "?" in `liste`, in the same order. Only question marks enter the SQL
// text; a further parameter must be appended to `werte` where its "?" stands in the statement.
struct Platzhalter {
    QString liste;  // "?,?,?"
    std::vector<Wert> werte;
};

Platzhalter platzhalter(const std::vector<qint64>& ids) {
    Platzhalter p;
    QStringList zeichen;
    for (const qint64 id : ids) {
        zeichen << QStringLiteral("?");
        p.werte.emplace_back(id);
    }
    p.liste = zeichen.join(u',');
    return p;
}

std::vector<Wert> als_werte(const QList<qint64>& ids) { return std::vector<Wert>(ids.begin(), ids.end()); }

}  // namespace

// Gives the distinct ids in the order of their first appearance: 7, 3, 7.9 becomes 7, 3. One
// unreadable value throws for the whole list, so no caller works on a part of it.
std::vector<qint64> Datenbank::_id_liste(const std::vector<Wert>& artikel_ids) {
    std::vector<qint64> ids;
    std::set<qint64> gesehen;
    for (const Wert& w : artikel_ids) {
        std::optional<qint64> id;
        if (ist_ganz(w)) {
            id = std::get<qint64>(w);
        } else if (ist_zahl(w)) {
            // Cut towards zero, so 7.9 gives 7 and -7.9 gives -7. The bound lies just below the
            // largest qint64 (about 9.22e18), since casting a double outside the range is
            // undefined; NaN and infinity leave `id` empty and end in the exception below.
            const double d = std::get<double>(w);
            // A number stands for its whole part, as long as it is one.
            if (std::isfinite(d) && std::fabs(d) < 9.2e18) id = static_cast<qint64>(std::trunc(d));
        } else if (ist_text(w)) {
            if (const auto g = basis::ganzzahl_lesen(basis::trimmen(std::get<QString>(w)))) id = *g;
        }
        if (!id) throw basis::Eingabefehler(sprache::t("„{wert}“ ist keine gültige Artikel-ID.", {{u"wert", als_text(w)}}));
        if (gesehen.insert(*id).second) ids.push_back(*id);
    }
    return ids;
}

std::vector<Zeile> Datenbank::messnachweise(const std::vector<Wert>& artikel_ids, qint64 limit) {
    const std::vector<qint64> ids = _id_liste(artikel_ids);
    if (ids.empty()) return {};
    Platzhalter p = platzhalter(ids);
    // Bound last because LIMIT follows the id list. At least 1, as SQLite takes a negative LIMIT
    // for no limit at all.
    p.werte.emplace_back(std::max<qint64>(1, limit));
    // The id breaks ties between readings of the same time, so the limit cuts at the same place on
    // every call.
    return con.abfrage(QStringLiteral("SELECT v.*, v.id AS verlauf_id, a.url AS url, a.eigene_nummer AS eigene_nummer, "
                                      "a.bezeichnung AS bezeichnung, a.browserprofil AS browserprofil "
                                      "FROM verlauf v JOIN artikel a ON a.id = v.artikel_id "
                                      "WHERE v.artikel_id IN (%1) ORDER BY v.zeitpunkt DESC, v.id DESC LIMIT ?")
                           .arg(p.liste),
                       p.werte);
}

std::vector<Zeile> Datenbank::messnachweise(const QList<qint64>& artikel_ids, qint64 limit) {
    return messnachweise(als_werte(artikel_ids), limit);
}

qint64 Datenbank::messnachweise_anzahl(const std::vector<Wert>& artikel_ids) {
    const std::vector<qint64> ids = _id_liste(artikel_ids);
    if (ids.empty()) return 0;
    const Platzhalter p = platzhalter(ids);
    return als_ganz(con.wert(QStringLiteral("SELECT COUNT(*) FROM verlauf WHERE artikel_id IN (%1)").arg(p.liste), p.werte))
        .value_or(0);
}

qint64 Datenbank::messnachweise_anzahl(const QList<qint64>& artikel_ids) {
    return messnachweise_anzahl(als_werte(artikel_ids));
}

// The baseline of an article is its confirmed snapshot with the highest id, whatever came later
// unconfirmed: with 4 confirmed and 9 not, 4 is taken.
std::vector<Zeile> Datenbank::produkt_zuordnungen(const std::vector<Wert>& artikel_ids) {
    const std::vector<qint64> ids = _id_liste(artikel_ids);
    if (ids.empty()) return {};
    const Platzhalter p = platzhalter(ids);
    std::unordered_map<qint64, Zeile> neueste;
    for (const Zeile& z :
         con.abfrage(QStringLiteral("SELECT * FROM produkt_snapshot WHERE id IN (SELECT MAX(id) FROM produkt_snapshot "
                                    "WHERE bestaetigt = 1 AND artikel_id IN (%1) GROUP BY artikel_id)")
                         .arg(p.liste),
                     p.werte))
        neueste.emplace(ganz_oder(z, u"artikel_id", 0), z);
    // One baseline per given id, repeated ids included: callers pair the list with theirs.
    std::vector<Zeile> ergebnis;
    // Walks the list as given, not the distinct `ids`. Each value passes _id_liste alone, which
    // returns exactly one id or throws, so front() is valid. An id without a confirmed snapshot
    // adds no row: 5, 5, 8 with a baseline for 5 only gives two rows.
    for (const Wert& w : artikel_ids)
        if (const auto it = neueste.find(_id_liste({w}).front()); it != neueste.end()) ergebnis.push_back(it->second);
    return ergebnis;
}

QStringList Datenbank::produkt_nachweise(const std::vector<Wert>& artikel_ids) {
    QStringList texte;
    for (const Zeile& z : produkt_zuordnungen(artikel_ids)) {
        const QString text = basis::trimmen(text_oder(z, u"nachweis", QString()));
        // Blank evidence is left out, and repeated ids or equal texts appear once, at their first
        // place.
        if (!text.isEmpty() && !texte.contains(text)) texte << text;
    }
    return texte;
}

}  // namespace db

#include "benachrichtigungen/preisereignisse.h"

#include "basis/zeit.h"
#include "db/datenbank.h"
#include "db/domain.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace benachrichtigungen {

namespace {

// Pairs only need the period's readings and, per source, its last good reading before the
// period: an index seek per active source instead of the whole history.
constexpr char16_t ABFRAGE[] = uR"(
WITH quellen AS (
    SELECT a.id,
           (SELECT v.zeitpunkt FROM verlauf v
             WHERE v.artikel_id = a.id AND v.zeitpunkt < ?1 AND v.status = 'ok' AND v.preis IS NOT NULL
             ORDER BY v.zeitpunkt DESC LIMIT 1) AS grenze
      FROM artikel a WHERE a.aktiv = 1
), lesungen AS (
    SELECT v.id, v.artikel_id, v.zeitpunkt, v.preis
      FROM verlauf v JOIN quellen q ON q.id = v.artikel_id
     WHERE v.zeitpunkt >= COALESCE(q.grenze, ?1) AND v.zeitpunkt <= ?2
       AND v.status = 'ok' AND v.preis IS NOT NULL
), paare AS (
    SELECT artikel_id, zeitpunkt, preis,
           LAG(preis) OVER (PARTITION BY artikel_id ORDER BY zeitpunkt, id) AS vorher
      FROM lesungen
)
SELECT p.artikel_id, p.zeitpunkt, p.vorher, p.preis,
       a.eigene_nummer, a.bezeichnung, a.bereich, a.url, a.eigener_preis, a.wichtig, a.browserprofil
  FROM paare p JOIN artikel a ON a.id = p.artikel_id
 WHERE p.vorher IS NOT NULL AND p.zeitpunkt >= ?1
)";

QString text_von(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

std::vector<Preisereignis> preisereignisse(db::Datenbank& db, const QDateTime& seit, const QDateTime& bis,
                                           double schwelle, bool nur_wichtige) {
    const QString von = basis::iso_sekunden(seit);
    const QString bis_text = basis::iso_sekunden(bis);
    std::vector<Preisereignis> ergebnis;
    QHash<QString, QString> domains;  // one host split per address, not per event
    db.con.abfrage_stroemen(ABFRAGE, {von, bis_text}, [&](const db::Zeilenblick& z) {
        const double vorher = z.zahl(2);
        const double jetzt = z.zahl(3);
        if (std::abs(jetzt - vorher) <= 0.0001 || vorher == 0.0) return;
        const double prozent = (jetzt - vorher) / vorher * 100.0;
        if (std::abs(prozent) < schwelle) return;
        const bool wichtig = z.ganz(9) != 0;
        if (nur_wichtige && !wichtig) return;
        Preisereignis e;
        e.artikel_id = z.ganz(0);
        e.zeitpunkt = text_von(z.text(1)).left(19);
        e.vorher = vorher;
        e.jetzt = jetzt;
        e.aenderung = jetzt - vorher;
        e.prozent = prozent;
        e.eigene_nummer = text_von(z.text(4));
        e.bezeichnung = text_von(z.text(5));
        e.bereich = text_von(z.text(6));
        e.url = text_von(z.text(7));
        if (z.typ(8) != db::Typ::null) e.eigener_preis = z.zahl(8);
        e.wichtig = wichtig;
        e.profil = text_von(z.text(10));
        if (e.profil.isEmpty()) e.profil = QStringLiteral("Standard");
        auto it = domains.constFind(e.url);
        if (it == domains.constEnd()) it = domains.insert(e.url, db::domain_von(e.url));
        e.shop = *it;
        ergebnis.push_back(std::move(e));
    });
    std::stable_sort(ergebnis.begin(), ergebnis.end(), [](const Preisereignis& a, const Preisereignis& b) {
        const double pa = std::abs(a.prozent), pb = std::abs(b.prozent);
        if (pa != pb) return pa > pb;
        if (a.eigene_nummer != b.eigene_nummer) return a.eigene_nummer < b.eigene_nummer;
        return a.zeitpunkt < b.zeitpunkt;
    });
    return ergebnis;
}

}  // namespace benachrichtigungen

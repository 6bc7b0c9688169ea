#include "benachrichtigungen/preisereignisse.h"

#include "basis/zeit.h"
#include "db/datenbank.h"
#include "db/domain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace benachrichtigungen {

namespace {

// The active sources' own fields.
constexpr char16_t QUELLEN[] = uR"(
SELECT a.id, a.eigene_nummer, a.bezeichnung, a.bereich, a.url, a.eigener_preis, a.wichtig, a.browserprofil
  FROM artikel a WHERE a.aktiv = 1
)";

// The good readings (status "ok", a price) of the active sources up to ?2, source by source in
// time order, each source's from its last good reading before ?1 on (the pair across the
// period's start needs it; all readings of that second come, as with all history). Read from
// the covering index of good prices alone. Readings of one source in one second come in no
// set order: they are put in row order below.
constexpr char16_t LESUNGEN[] = uR"(
SELECT v.artikel_id, v.zeitpunkt, v.id, v.preis
  FROM artikel a JOIN verlauf v ON v.artikel_id = a.id
 WHERE a.aktiv = 1 AND v.status = 'ok' AND v.preis IS NOT NULL AND v.zeitpunkt <= ?2
   AND v.zeitpunkt >= COALESCE((SELECT w.zeitpunkt FROM verlauf w
                                 WHERE w.artikel_id = a.id AND w.zeitpunkt < ?1 AND w.status = 'ok'
                                   AND w.preis IS NOT NULL
                                 ORDER BY w.zeitpunkt DESC LIMIT 1), ?1)
 ORDER BY a.id, v.zeitpunkt
)";

QString text_von(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

struct Quelle {
    qint64 id = 0;
    QString eigene_nummer;
    QString bezeichnung;
    QString bereich;
    QString url;
    QString profil;
    std::optional<QString> shop;  // worked out at the source's first event
    std::optional<double> eigener_preis;
    bool wichtig = false;
    std::optional<bool> zaehlt;  // the caller's answer for the source, asked once
};

struct Lesung {
    qint64 id = 0;
    double preis = 0.0;
};

const QString& shop_von(Quelle& q) {
    if (!q.shop) q.shop = db::domain_von(q.url);
    return *q.shop;
}

Preisereignis ereignis_von(Quelle& q, std::string_view zeit, double vorher, double jetzt) {
    Preisereignis e;
    e.artikel_id = q.id;
    e.zeitpunkt = text_von(zeit).left(19);
    e.vorher = vorher;
    e.jetzt = jetzt;
    e.aenderung = jetzt - vorher;
    e.prozent = (jetzt - vorher) / vorher * 100.0;
    e.eigene_nummer = q.eigene_nummer;
    e.bezeichnung = q.bezeichnung;
    e.bereich = q.bereich;
    e.url = q.url;
    e.eigener_preis = q.eigener_preis;
    e.wichtig = q.wichtig;
    e.profil = q.profil;
    e.shop = shop_von(q);
    return e;
}

// Every pair of consecutive good readings of one active source whose later reading lies from
// `von` up to `bis` (ISO texts), given as the source, the later reading's time text and both
// prices, source by source in time order (ties by row id).
template <typename Je_paar>
void paare(db::Datenbank& db, const QString& von, const QString& bis, Je_paar&& je_paar) {
    std::vector<Quelle> quellen;
    std::unordered_map<qint64, size_t> stelle_je_id;
    db.con.abfrage_stroemen(QUELLEN, {}, [&](const db::Zeilenblick& z) {
        Quelle q;
        q.id = z.ganz(0);
        q.eigene_nummer = text_von(z.text(1));
        q.bezeichnung = text_von(z.text(2));
        q.bereich = text_von(z.text(3));
        q.url = text_von(z.text(4));
        if (z.typ(5) != db::Typ::null) q.eigener_preis = z.zahl(5);
        q.wichtig = z.ganz(6) != 0;
        q.profil = text_von(z.text(7));
        if (q.profil.isEmpty()) q.profil = QStringLiteral("Standard");
        stelle_je_id.emplace(q.id, quellen.size());
        quellen.push_back(std::move(q));
    });

    const QByteArray von_bytes = von.toUtf8();
    const std::string_view von_text(von_bytes.constData(), static_cast<size_t>(von_bytes.size()));
    Quelle* quelle = nullptr;
    std::optional<double> vorher;
    // The readings of the current source and second, in the order they came.
    std::string zeit;
    std::vector<Lesung> gruppe;
    const auto gruppe_paaren = [&] {
        if (gruppe.size() > 1)
            std::sort(gruppe.begin(), gruppe.end(), [](const Lesung& a, const Lesung& b) { return a.id < b.id; });
        // Readings before the period only lead into its first pair.
        const bool im_zeitraum = std::string_view(zeit) >= von_text;
        for (const Lesung& l : gruppe) {
            if (vorher && im_zeitraum) je_paar(*quelle, std::string_view(zeit), *vorher, l.preis);
            vorher = l.preis;
        }
        gruppe.clear();
    };

    db.con.abfrage_stroemen(LESUNGEN, {von, bis}, [&](const db::Zeilenblick& z) {
        const qint64 id = z.ganz(0);
        const std::string_view lesezeit = z.text(1);
        if (!quelle || id != quelle->id) {
            if (quelle) gruppe_paaren();
            const auto it = stelle_je_id.find(id);
            // Both queries read the same active sources: not to be expected.
            if (it == stelle_je_id.end()) {
                quelle = nullptr;
                return;
            }
            quelle = &quellen[it->second];
            vorher.reset();
            zeit.assign(lesezeit);
        } else if (lesezeit != std::string_view(zeit)) {
            gruppe_paaren();
            zeit.assign(lesezeit);
        }
        gruppe.push_back({z.ganz(2), z.zahl(3)});
    });
    if (quelle) gruppe_paaren();
}

// Left out: prices within 0.0001 of each other, an earlier price of 0, a change below the
// threshold.
bool zaehlt_als_ereignis(double vorher, double jetzt, double schwelle) {
    if (std::abs(jetzt - vorher) <= 0.0001 || vorher == 0.0) return false;
    return !(std::abs((jetzt - vorher) / vorher * 100.0) < schwelle);
}

// Sorts positions rather than the wide records, which are moved once into their places.
void ordnen(std::vector<Preisereignis>& ergebnis) {
    std::vector<double> betrag(ergebnis.size());
    std::vector<uint32_t> folge(ergebnis.size());
    for (size_t i = 0; i < ergebnis.size(); ++i) {
        betrag[i] = std::abs(ergebnis[i].prozent);
        folge[i] = static_cast<uint32_t>(i);
    }
    std::stable_sort(folge.begin(), folge.end(), [&](uint32_t ia, uint32_t ib) {
        const double pa = betrag[ia], pb = betrag[ib];
        if (pa != pb) return pa > pb;
        const Preisereignis& a = ergebnis[ia];
        const Preisereignis& b = ergebnis[ib];
        if (a.eigene_nummer != b.eigene_nummer) return a.eigene_nummer < b.eigene_nummer;
        return a.zeitpunkt < b.zeitpunkt;
    });
    std::vector<Preisereignis> geordnet;
    geordnet.reserve(ergebnis.size());
    for (const uint32_t i : folge) geordnet.push_back(std::move(ergebnis[i]));
    ergebnis = std::move(geordnet);
}

}  // namespace

std::vector<Preisereignis> preisereignisse(db::Datenbank& db, const QDateTime& seit, const QDateTime& bis,
                                           double schwelle, bool nur_wichtige) {
    std::vector<Preisereignis> ergebnis;
    paare(db, basis::iso_sekunden(seit), basis::iso_sekunden(bis),
          [&](Quelle& q, std::string_view zeit, double vorher, double jetzt) {
              if (!zaehlt_als_ereignis(vorher, jetzt, schwelle)) return;
              if (nur_wichtige && !q.wichtig) return;
              ergebnis.push_back(ereignis_von(q, zeit, vorher, jetzt));
          });
    ordnen(ergebnis);
    return ergebnis;
}

Ereignisse_mit_vorperiode preisereignisse_mit_vorperiode(
    db::Datenbank& db, const QDateTime& vor_seit, const QDateTime& seit, const QDateTime& bis, double schwelle,
    const std::function<bool(const Preisereignis&)>& behalten) {
    const QString vor_text = basis::iso_sekunden(vor_seit);
    const QString seit_text = basis::iso_sekunden(seit);
    const QByteArray seit_bytes = seit_text.toUtf8();
    const std::string_view seit_roh(seit_bytes.constData(), static_cast<size_t>(seit_bytes.size()));
    Ereignisse_mit_vorperiode ergebnis;
    // One pass over both periods: a pair is the same whichever period asks for it.
    paare(db, vor_text, basis::iso_sekunden(bis), [&](Quelle& q, std::string_view zeit, double vorher, double jetzt) {
        if (!zaehlt_als_ereignis(vorher, jetzt, schwelle)) return;
        if (zeit >= seit_roh) {
            Preisereignis e = ereignis_von(q, zeit, vorher, jetzt);
            if (behalten(e)) ergebnis.ereignisse.push_back(std::move(e));
        }
        // The previous period as its own call would give it, up to and excluding `seit`.
        if (zeit <= seit_roh) {
            if (!q.zaehlt) {
                // The caller's filter reads the source's fields only.
                Preisereignis muster = ereignis_von(q, zeit, vorher, jetzt);
                muster.zeitpunkt.clear();
                q.zaehlt = behalten(muster);
            }
            if (*q.zaehlt && text_von(zeit).left(19) < seit_text) ++ergebnis.vorperiode;
        }
    });
    ordnen(ergebnis.ereignisse);
    return ergebnis;
}

}  // namespace benachrichtigungen

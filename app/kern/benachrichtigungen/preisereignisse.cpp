#include "benachrichtigungen/preisereignisse.h"

#include "basis/zeit.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "db/zeitfolge.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace benachrichtigungen {

namespace {

// The active sources' own fields.
constexpr char16_t QUELLEN[] = uR"(
SELECT a.id, a.eigene_nummer, a.bezeichnung, a.bereich, a.url, a.eigener_preis, a.wichtig, a.browserprofil
  FROM artikel a WHERE a.aktiv = 1
)";

// Each active source's good readings (status "ok", a price) in the last second before ?1 that
// has one: the last of them in row order leads into the source's first pair of the period,
// when the readings come from the history's time-ordered stream.
constexpr char16_t DAVOR[] = uR"(
SELECT a.id, v.id, v.preis
  FROM artikel a JOIN verlauf v ON v.artikel_id = a.id
 WHERE a.aktiv = 1 AND v.status = 'ok' AND v.preis IS NOT NULL
   AND v.zeitpunkt = (SELECT w.zeitpunkt FROM verlauf w
                       WHERE w.artikel_id = a.id AND w.zeitpunkt < ?1 AND w.status = 'ok'
                         AND w.preis IS NOT NULL
                       ORDER BY w.zeitpunkt DESC LIMIT 1)
)";

// The good readings of the active sources up to ?2, source by source in time order, each
// source's from its last good reading before ?1 on (the pair across the period's start needs
// it; all readings of that second come, as with all history). Read from the covering index of
// good prices alone.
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
    std::optional<bool> zaehlt;   // the caller's answer for the source, asked once
    std::optional<double> vorher; // the price of its latest good reading so far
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

using Je_paar = std::function<void(Quelle&, std::string_view, double, double)>;

// Pairs of consecutive good readings of one active source, ordered per source by time and row
// id, whose later reading lies from `von` to `bis` (ISO texts). The readings come source by
// source in time order, or all in time order; either way those of one source and second come
// together, in no set order, and are put in row order before they are paired. Readings before
// `von` only lead into the first pair of the period.
class Paarung {
public:
    Paarung(db::Datenbank& db, QString von, QString bis, Je_paar je_paar)
        : von_(std::move(von)), bis_(std::move(bis)), von_bytes_(von_.toStdString()), bis_bytes_(bis_.toStdString()),
          je_paar_(std::move(je_paar)) {
        std::vector<qint64> ids;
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
            ids.push_back(q.id);
            quellen_.push_back(std::move(q));
        });
        stellen_ = db::Stellen(ids);
    }

    const QString& von() const { return von_; }
    const QString& bis() const { return bis_; }

    // Source by source, in time order: every active source's good readings from its last
    // one before the period to the period's end.
    void je_quelle_lesen(db::Datenbank& db) {
        db.con.abfrage_stroemen(LESUNGEN, {von_, bis_}, [&](const db::Zeilenblick& z) {
            lesung(z.ganz(0), z.text(1), z.ganz(2), z.zahl(3));
        });
        ende();
    }

    // Before readings that start at `von`: each source's last good reading before it.
    void davor_lesen(db::Datenbank& db) {
        std::vector<qint64> davor_id(quellen_.size(), 0);
        db.con.abfrage_stroemen(DAVOR, {von_}, [&](const db::Zeilenblick& z) {
            const int stelle = stellen_.von(z.ganz(0));
            if (stelle < 0) return;
            Quelle& q = quellen_[static_cast<size_t>(stelle)];
            const qint64 id = z.ganz(1);
            if (q.vorher && id < davor_id[static_cast<size_t>(stelle)]) return;
            q.vorher = z.zahl(2);
            davor_id[static_cast<size_t>(stelle)] = id;
        });
    }

    // One good reading (status "ok", a price); readings after the period and of sources not
    // active are passed over.
    void lesung(qint64 artikel_id, std::string_view zeit, qint64 id, double preis) {
        if (zeit > std::string_view(bis_bytes_)) return;
        if (artikel_id != gruppe_quelle_ || zeit != std::string_view(zeit_)) {
            gruppe_paaren();
            const int stelle = stellen_.von(artikel_id);
            if (stelle < 0) return;
            gruppe_quelle_ = artikel_id;
            gruppe_stelle_ = stelle;
            zeit_.assign(zeit);
        }
        gruppe_.push_back({id, preis});
    }

    // After the last reading.
    void ende() { gruppe_paaren(); }

private:
    struct Lesung {
        qint64 id = 0;
        double preis = 0.0;
    };

    void gruppe_paaren() {
        if (gruppe_.empty()) return;
        if (gruppe_.size() > 1)
            std::sort(gruppe_.begin(), gruppe_.end(), [](const Lesung& a, const Lesung& b) { return a.id < b.id; });
        Quelle& q = quellen_[static_cast<size_t>(gruppe_stelle_)];
        const std::string_view zeit(zeit_);
        const bool im_zeitraum = zeit >= std::string_view(von_bytes_);
        for (const Lesung& l : gruppe_) {
            if (q.vorher && im_zeitraum) je_paar_(q, zeit, *q.vorher, l.preis);
            q.vorher = l.preis;
        }
        gruppe_.clear();
    }

    QString von_, bis_;
    std::string von_bytes_, bis_bytes_;
    Je_paar je_paar_;
    std::vector<Quelle> quellen_;
    db::Stellen stellen_{{}};
    // The readings of the current source and second, in the order they came.
    qint64 gruppe_quelle_ = 0;
    int gruppe_stelle_ = -1;
    std::string zeit_;
    std::vector<Lesung> gruppe_;
};

// Left out: prices within 0.0001 of each other, an earlier price of 0, a change below the
// threshold.
bool zaehlt_als_ereignis(double vorher, double jetzt, double schwelle) {
    if (std::abs(jetzt - vorher) <= 0.0001 || vorher == 0.0) return false;
    return !(std::abs((jetzt - vorher) / vorher * 100.0) < schwelle);
}

// Sorts positions rather than the wide records, which are moved once into their places. Of
// equal events the source with the lower id comes first, then the earlier reading.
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
        if (a.zeitpunkt != b.zeitpunkt) return a.zeitpunkt < b.zeitpunkt;
        return a.artikel_id < b.artikel_id;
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
    Paarung paarung(db, basis::iso_sekunden(seit), basis::iso_sekunden(bis),
                    [&](Quelle& q, std::string_view zeit, double vorher, double jetzt) {
                        if (!zaehlt_als_ereignis(vorher, jetzt, schwelle)) return;
                        if (nur_wichtige && !q.wichtig) return;
                        ergebnis.push_back(ereignis_von(q, zeit, vorher, jetzt));
                    });
    paarung.je_quelle_lesen(db);
    ordnen(ergebnis);
    return ergebnis;
}

struct Ereignissammlung::Stand {
    Ereignisse_mit_vorperiode ergebnis;
    QString seit_text;
    std::string seit_bytes;
    double schwelle = 0.0;
    std::function<bool(const Preisereignis&)> behalten;
    std::optional<Paarung> paarung;

    // One pair of either period: a pair is the same whichever period asks for it.
    void paar(Quelle& q, std::string_view zeit, double vorher, double jetzt) {
        if (!zaehlt_als_ereignis(vorher, jetzt, schwelle)) return;
        const std::string_view seit_roh(seit_bytes);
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
    }
};

Ereignissammlung::Ereignissammlung(db::Datenbank& db, const QDateTime& vor_seit, const QDateTime& seit,
                                   const QDateTime& bis, double schwelle,
                                   std::function<bool(const Preisereignis&)> behalten)
    : s_(std::make_unique<Stand>()) {
    s_->seit_text = basis::iso_sekunden(seit);
    s_->seit_bytes = s_->seit_text.toStdString();
    s_->schwelle = schwelle;
    s_->behalten = std::move(behalten);
    Stand* stand = s_.get();
    s_->paarung.emplace(db, basis::iso_sekunden(vor_seit), basis::iso_sekunden(bis),
                        [stand](Quelle& q, std::string_view zeit, double vorher, double jetzt) {
                            stand->paar(q, zeit, vorher, jetzt);
                        });
    s_->paarung->davor_lesen(db);
}

Ereignissammlung::~Ereignissammlung() = default;
Ereignissammlung::Ereignissammlung(Ereignissammlung&&) noexcept = default;
Ereignissammlung& Ereignissammlung::operator=(Ereignissammlung&&) noexcept = default;

const QString& Ereignissammlung::von() const { return s_->paarung->von(); }
const QString& Ereignissammlung::bis() const { return s_->paarung->bis(); }

void Ereignissammlung::lesung(const db::Zeitfolgezeile& z) {
    if (z.gut()) s_->paarung->lesung(z.artikel_id, z.zeitpunkt, z.id, *z.preis);
}

Ereignisse_mit_vorperiode Ereignissammlung::ergebnis() {
    s_->paarung->ende();
    ordnen(s_->ergebnis.ereignisse);
    return std::move(s_->ergebnis);
}

}  // namespace benachrichtigungen

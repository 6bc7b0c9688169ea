#include "benachrichtigungen/preisereignisse.h"

#include "basis/zahlen.h"
#include "basis/zeit.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "db/nebenher.h"
#include "db/wert.h"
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

// The good readings of the active sources with ids from ?3 to ?4 up to ?2, source by source
// in time order, each source's from its last good reading before ?1 on (the pair across the
// period's start needs it; all readings of that second come, as with all history). Read from
// the covering index of good prices alone. Without the row id, which only orders readings of
// one source and second and costs a seventh of the query: such a source is read again with it.
constexpr char16_t LESUNGEN[] = uR"(
SELECT a.id, v.zeitpunkt, v.preis
  FROM artikel a JOIN verlauf v ON v.artikel_id = a.id
 WHERE a.aktiv = 1 AND a.id BETWEEN ?3 AND ?4 AND v.status = 'ok' AND v.preis IS NOT NULL AND v.zeitpunkt <= ?2
   AND v.zeitpunkt >= COALESCE((SELECT w.zeitpunkt FROM verlauf w
                                 WHERE w.artikel_id = a.id AND w.zeitpunkt < ?1 AND w.status = 'ok'
                                   AND w.preis IS NOT NULL
                                 ORDER BY w.zeitpunkt DESC LIMIT 1), ?1)
 ORDER BY a.id, v.zeitpunkt
)";

// The same readings of one active source ?3 with their row ids.
constexpr char16_t LESUNGEN_MIT_ID[] = uR"(
SELECT v.zeitpunkt, v.id, v.preis
  FROM artikel a JOIN verlauf v ON v.artikel_id = a.id
 WHERE a.aktiv = 1 AND a.id = ?3 AND v.status = 'ok' AND v.preis IS NOT NULL AND v.zeitpunkt <= ?2
   AND v.zeitpunkt >= COALESCE((SELECT w.zeitpunkt FROM verlauf w
                                 WHERE w.artikel_id = a.id AND w.zeitpunkt < ?1 AND w.status = 'ok'
                                   AND w.preis IS NOT NULL
                                 ORDER BY w.zeitpunkt DESC LIMIT 1), ?1)
 ORDER BY v.zeitpunkt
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

// An event's time: the reading's, exactly as stored.
QString ereigniszeit(std::string_view zeit) { return text_von(zeit); }

// A bound of the period as the stored times are compared with it: to the second, with six
// fraction digits only when it has a fraction. A reading in the same second as a lower bound
// with a fraction is then before the period, one in the second of such an upper bound inside.
QString grenze(const QDateTime& zeit) {
    return zeit.time().msec() != 0 ? basis::iso_mikro(zeit) : basis::iso_sekunden(zeit);
}

Preisereignis ereignis_von(Quelle& q, QString zeitpunkt, double vorher, double jetzt) {
    Preisereignis e;
    e.artikel_id = q.id;
    e.zeitpunkt = std::move(zeitpunkt);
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

// The active sources with their places by id.
struct Quellen {
    std::vector<Quelle> liste;
    db::Stellen stellen{{}};
};

Quellen quellen_lesen(db::Datenbank& db) {
    Quellen quellen;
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
        quellen.liste.push_back(std::move(q));
    });
    quellen.stellen = db::Stellen(ids);
    return quellen;
}

using Je_paar = std::function<void(Quelle&, std::string_view, double, double)>;

// Pairs of consecutive good readings of one active source, ordered per source by time and row
// id, whose later reading lies from `von` to `bis` (ISO texts). The readings come all in time
// order; those of one source and second come together, in no set order, and are put in row
// order before they are paired. Readings before `von` only lead into the first pair of the
// period.
class Paarung {
public:
    Paarung(db::Datenbank& db, QString von, QString bis, Je_paar je_paar)
        : von_(std::move(von)), bis_(std::move(bis)), von_bytes_(von_.toStdString()), bis_bytes_(bis_.toStdString()),
          je_paar_(std::move(je_paar)) {
        Quellen q = quellen_lesen(db);
        quellen_ = std::move(q.liste);
        stellen_ = std::move(q.stellen);
    }

    const QString& von() const { return von_; }
    const QString& bis() const { return bis_; }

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

// Left out: prices within 0.0001 of each other (the same rule as the change mark of a
// reading), an earlier price of 0, a change below the threshold.
bool zaehlt_als_ereignis(double vorher, double jetzt, double schwelle) {
    if (basis::preise_gleich(jetzt, vorher) || vorher == 0.0) return false;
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

// One pair that counts, as a reader finds it.
struct Paar {
    qint64 artikel_id = 0;
    QString zeitpunkt;  // the later reading's, to the second
    double vorher = 0.0;
    double jetzt = 0.0;
};

// Sources by id, `erste` to `letzte`.
using Bereich = db::IdBereich;

// Finds the pairs that count among the readings of the active sources in a range of ids, on
// the connection it is handed. It keeps no state between calls, so that parts of the sources
// can be read on several connections at once.
class Paarleser {
public:
    Paarleser(const QString& von, const QString& bis, double schwelle)
        : von_(von), bis_(bis), von_bytes_(von.toStdString()), schwelle_(schwelle) {}

    // Source by source in id order, each source's pairs in time order.
    std::vector<Paar> lesen(db::Verbindung& con, Bereich bereich) const {
        std::vector<Paar> paare;
        std::vector<qint64> nachlesen;
        bool begonnen = false;
        bool auslassen = false;
        qint64 quelle_id = 0;
        size_t anfang = 0;
        std::optional<double> vorher;
        std::string zeit_vorher;
        con.abfrage_stroemen(LESUNGEN, {von_, bis_, bereich.erste, bereich.letzte}, [&](const db::Zeilenblick& z) {
            const qint64 id = z.ganz(0);
            if (!begonnen || id != quelle_id) {
                begonnen = true;
                auslassen = false;
                quelle_id = id;
                anfang = paare.size();
                vorher.reset();
            }
            if (auslassen) return;
            const std::string_view zeit = z.text(1);
            if (vorher && zeit == zeit_vorher) {
                // Two readings of one second pair in row order, which this read does not see.
                paare.resize(anfang);
                nachlesen.push_back(id);
                auslassen = true;
                return;
            }
            const double preis = z.zahl(2);
            if (vorher && zeit >= std::string_view(von_bytes_) && zaehlt_als_ereignis(*vorher, preis, schwelle_))
                paare.push_back({id, ereigniszeit(zeit), *vorher, preis});
            vorher = preis;
            zeit_vorher.assign(zeit);
        });
        for (const qint64 id : nachlesen) in_zeilenfolge_lesen(con, id, paare);
        return paare;
    }

private:
    // One source's readings with their row ids: those of one second in row order.
    void in_zeilenfolge_lesen(db::Verbindung& con, qint64 id, std::vector<Paar>& paare) const {
        struct Lesung {
            qint64 id = 0;
            double preis = 0.0;
        };
        std::vector<Lesung> sekunde;
        std::string zeit;
        std::optional<double> vorher;
        const auto paaren = [&] {
            std::sort(sekunde.begin(), sekunde.end(), [](const Lesung& a, const Lesung& b) { return a.id < b.id; });
            const bool im_zeitraum = zeit >= von_bytes_;
            for (const Lesung& l : sekunde) {
                if (vorher && im_zeitraum && zaehlt_als_ereignis(*vorher, l.preis, schwelle_))
                    paare.push_back({id, ereigniszeit(zeit), *vorher, l.preis});
                vorher = l.preis;
            }
            sekunde.clear();
        };
        con.abfrage_stroemen(LESUNGEN_MIT_ID, {von_, bis_, id}, [&](const db::Zeilenblick& z) {
            const std::string_view naechste = z.text(0);
            if (!sekunde.empty() && naechste != zeit) paaren();
            if (sekunde.empty()) zeit.assign(naechste);
            sekunde.push_back({z.ganz(1), z.zahl(2)});
        });
        if (!sekunde.empty()) paaren();
    }

    QString von_, bis_;
    std::string von_bytes_;
    double schwelle_ = 0.0;
};

}  // namespace

std::vector<Preisereignis> preisereignisse(db::Datenbank& db, const QDateTime& seit, const QDateTime& bis,
                                           double schwelle, bool nur_wichtige) {
    // The history is the bulk of the work, and SQLite reads on one thread per connection:
    // the sources are read in ranges of ids at once on second connections.
    const std::vector<Bereich> bereiche = db::id_bereiche(db.con, "artikel");
    if (bereiche.empty()) return {};
    const Paarleser leser(grenze(seit), grenze(bis), schwelle);
    // The first part and the sources' fields are read on this connection.
    Quellen quellen;
    std::vector<std::vector<Paar>> teile = db::in_teilen_lesen(
        db, {"artikel", "verlauf"}, bereiche,
        [&leser](db::Verbindung& con, const Bereich& b) { return leser.lesen(con, b); },
        [&] { quellen = quellen_lesen(db); });

    std::vector<Preisereignis> ergebnis;
    for (std::vector<Paar>& teil : teile)
        for (Paar& p : teil) {
            // A source made active after its fields were read is left out.
            const int stelle = quellen.stellen.von(p.artikel_id);
            if (stelle < 0) continue;
            Quelle& q = quellen.liste[static_cast<size_t>(stelle)];
            if (nur_wichtige && !q.wichtig) continue;
            ergebnis.push_back(ereignis_von(q, std::move(p.zeitpunkt), p.vorher, p.jetzt));
        }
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
            Preisereignis e = ereignis_von(q, ereigniszeit(zeit), vorher, jetzt);
            if (behalten(e)) ergebnis.ereignisse.push_back(std::move(e));
        }
        // The previous period as its own call would give it, up to and excluding `seit`.
        if (zeit <= seit_roh) {
            if (!q.zaehlt) {
                // The caller's filter reads the source's fields only.
                Preisereignis muster = ereignis_von(q, ereigniszeit(zeit), vorher, jetzt);
                muster.zeitpunkt.clear();
                q.zaehlt = behalten(muster);
            }
            if (*q.zaehlt && zeit < seit_roh) ++ergebnis.vorperiode;
        }
    }
};

Ereignissammlung::Ereignissammlung(db::Datenbank& db, const QDateTime& vor_seit, const QDateTime& seit,
                                   const QDateTime& bis, double schwelle,
                                   std::function<bool(const Preisereignis&)> behalten)
    : s_(std::make_unique<Stand>()) {
    s_->seit_text = grenze(seit);
    s_->seit_bytes = s_->seit_text.toStdString();
    s_->schwelle = schwelle;
    s_->behalten = std::move(behalten);
    Stand* stand = s_.get();
    s_->paarung.emplace(db, grenze(vor_seit), grenze(bis),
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

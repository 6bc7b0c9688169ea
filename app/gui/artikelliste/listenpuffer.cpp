#include "artikelliste/listenpuffer.h"

#include "basis/fehler.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "db/nebenher.h"

#include <QFileInfo>
#include <QPointer>
#include <QSet>

#include <QThreadPool>

#include <algorithm>
#include <limits>
#include <utility>

namespace artikelliste {

Listenpuffer::Listenpuffer(db::Datenbank& db)
    : db_(db), anker_(std::make_unique<QObject>()), bote_(basis::Bote::an(anker_.get())) {}

Listenpuffer::~Listenpuffer() = default;

namespace {

// What the sources, their fields and the groups are read from (tier prices of the history
// included).
const std::initializer_list<std::string_view> TABELLEN = {"artikel", "feld", "verlauf"};

// Reads beside the window that another connection's write may overtake before the reload
// reads on the window's thread.
constexpr int LESEVERSUCHE = 3;

}  // namespace

void Listenpuffer::abgleichen() {
    const db::Datenstand jetzt = db_.con.datenstand(TABELLEN);
    if (stand_ == jetzt) return;
    std::optional<std::vector<db::Zeilenaenderung>> aenderungen;
    if (stand_ && quellen_ && felder_) aenderungen = db_.con.aenderungen_seit(*stand_, TABELLEN);
    // Without a stand while reading: a failure leaves nothing that looks current.
    stand_.reset();
    if (!aenderungen || !nachlesen(*aenderungen)) {
        ablegen(std::move(quellen_));
        ablegen(std::move(felder_));
        ablegen(std::move(gruppen_));
        gruppen_ids_.clear();
        gruppen_offen_.clear();
    }
    stand_ = jetzt;
}

namespace {

// Many written rows are read whole again faster than one by one.
constexpr std::size_t NACHLESEN_HOECHSTENS = 2000;

// From this many sources on, what the own connection wrote is also worked out beside the
// window (vorab_lesen): below it everything takes a few milliseconds.
constexpr std::size_t NEBENHER_AB = 10000;

void einmalig(std::vector<qint64>& ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

bool enthalten(const std::vector<qint64>& sortiert, qint64 id) {
    return std::binary_search(sortiert.begin(), sortiert.end(), id);
}

qint64 ganz_an(const db::Zeile& zeile, int stelle) {
    return stelle < 0 ? 0 : db::als_ganz(zeile.wert(stelle)).value_or(0);
}

// The columns of the list order: equal in both rows, the row stays where it stood.
bool gleiche_stelle(const db::Zeile& alt, const db::Zeile& neu) {
    for (const char16_t* spalte : {u"sortierung", u"eigene_nummer", u"url", u"id"}) {
        const int a = alt.stelle_von(spalte), n = neu.stelle_von(spalte);
        if (a < 0 || n < 0 || alt.wert(a) != neu.wert(n)) return false;
    }
    return true;
}

}  // namespace

bool Listenpuffer::nachlesen(const std::vector<db::Zeilenaenderung>& aenderungen) {
    using Art = db::Zeilenaenderung::Art;
    std::vector<qint64> quellen_ids, feld_ids, verlauf_ids;
    for (const db::Zeilenaenderung& a : aenderungen) {
        if (a.tabelle == "artikel") {
            // A source that comes or goes moves the others in the list order.
            if (a.art != Art::geaendert) return false;
            quellen_ids.push_back(a.zeile);
        } else if (a.tabelle == "feld") {
            feld_ids.push_back(a.zeile);
        } else if (a.tabelle == "verlauf") {
            // A changed or deleted reading no longer tells whose it was.
            if (a.art != Art::eingefuegt) return false;
            verlauf_ids.push_back(a.zeile);
        }
    }
    einmalig(quellen_ids);
    einmalig(feld_ids);
    einmalig(verlauf_ids);
    if (quellen_ids.size() + feld_ids.size() + verlauf_ids.size() > NACHLESEN_HOECHSTENS) return false;

    // The sources written, each into its place.
    auto quellen = std::make_shared<std::vector<db::Zeile>>(*quellen_);
    if (!quellen_ids.empty()) {
        std::unordered_map<qint64, db::Zeile> gelesen;
        for (db::Zeile& z : db_.con.abfrage_je_id(QStringLiteral("SELECT * FROM artikel WHERE id IN (%1)"), quellen_ids))
            gelesen.emplace(ganz_an(z, z.stelle_von(u"id")), std::move(z));
        if (gelesen.size() != quellen_ids.size()) return false;
        std::size_t ersetzt = 0;
        int stelle = -1;
        const QStringList* spalten = nullptr;
        for (db::Zeile& zeile : *quellen) {
            if (spalten != &zeile.spalten()) {
                spalten = &zeile.spalten();
                stelle = zeile.stelle_von(u"id");
            }
            const auto neu = gelesen.find(ganz_an(zeile, stelle));
            if (neu == gelesen.end()) continue;
            if (!gleiche_stelle(zeile, neu->second)) return false;
            zeile = neu->second;
            ++ersetzt;
        }
        if (ersetzt != quellen_ids.size()) return false;
    }

    // The fields of every source a written field row belonged to before or belongs to now.
    std::vector<qint64> feld_quellen;
    if (!feld_ids.empty()) {
        int stelle = -1;
        const QStringList* spalten = nullptr;
        for (const auto& [quelle, felder] : *felder_)
            for (const db::Zeile& feld : felder) {
                if (spalten != &feld.spalten()) {
                    spalten = &feld.spalten();
                    stelle = feld.stelle_von(u"id");
                }
                if (enthalten(feld_ids, ganz_an(feld, stelle))) feld_quellen.push_back(quelle);
            }
        const QString sql = QStringLiteral("SELECT artikel_id FROM feld WHERE id IN (%1)");
        for (const db::Zeile& z : db_.con.abfrage_je_id(sql, feld_ids))
            if (const auto id = db::als_ganz(z.wert(0))) feld_quellen.push_back(*id);
        einmalig(feld_quellen);
    }
    auto felder = std::make_shared<Felderkarte>(*felder_);
    if (!feld_quellen.empty()) {
        Felderkarte neu = db_.felder_der_quellen(feld_quellen);
        for (const qint64 quelle : feld_quellen) {
            const auto eintrag = neu.find(quelle);
            if (eintrag == neu.end())
                felder->erase(quelle);
            else
                (*felder)[quelle] = std::move(eintrag->second);
        }
    }

    // The groups of every source written, of its fields and of its readings.
    if (gruppen_) {
        std::vector<qint64> offen = std::move(gruppen_offen_);
        offen.insert(offen.end(), quellen_ids.begin(), quellen_ids.end());
        offen.insert(offen.end(), feld_quellen.begin(), feld_quellen.end());
        const QString sql = QStringLiteral("SELECT artikel_id FROM verlauf WHERE id IN (%1)");
        for (const db::Zeile& z : db_.con.abfrage_je_id(sql, verlauf_ids))
            if (const auto id = db::als_ganz(z.wert(0))) offen.push_back(*id);
        einmalig(offen);
        gruppen_offen_ = std::move(offen);
    }

    ablegen(std::exchange(quellen_, std::move(quellen)));
    ablegen(std::exchange(felder_, std::move(felder)));
    return true;
}

void Listenpuffer::ablegen(std::shared_ptr<const void> alt) {
    if (alt) abgelegt_.push_back(std::move(alt));
}

void Listenpuffer::entsorgen() {
    if (abgelegt_.empty()) return;
    // The records are no longer changed by anyone, and their shared parts count their users
    // atomically, so the last owner may let go of them on another thread.
    QThreadPool::globalInstance()->start([alt = std::move(abgelegt_)]() mutable { alt.clear(); });
    abgelegt_.clear();
}

// What the kept groups were built from.
std::vector<qint64> Listenpuffer::ids_von(const std::vector<db::Zeile>& quellen) {
    std::vector<qint64> ids;
    ids.reserve(quellen.size());
    int stelle = -1;
    const QStringList* spalten = nullptr;
    for (const db::Zeile& quelle : quellen) {
        if (spalten != &quelle.spalten()) {
            spalten = &quelle.spalten();
            stelle = quelle.stelle_von(u"id");
        }
        ids.push_back(stelle < 0 ? 0 : db::als_ganz(quelle.wert(stelle)).value_or(0));
    }
    return ids;
}

std::optional<Listenpuffer::GehalteneGruppen> Listenpuffer::gehaltene_gruppen() const {
    if (!gruppen_ || !gruppen_offen_.empty()) return std::nullopt;
    return GehalteneGruppen{gruppen_ids_, gruppen_};
}

void Listenpuffer::gruppen_merken(const std::shared_ptr<const std::vector<db::Zeile>>& aus, std::vector<qint64> ids,
                                  std::shared_ptr<const std::vector<db::Gruppe>> gruppen) {
    if (!gruppen || aus != quellen_ || (gruppen_ && ids == gruppen_ids_ && gruppen_offen_.empty())) return;
    ablegen(std::exchange(gruppen_, std::move(gruppen)));
    gruppen_ids_ = std::move(ids);
    gruppen_offen_.clear();
}

std::shared_ptr<const std::vector<db::Zeile>> Listenpuffer::quellen() {
    abgleichen();
    if (quellen_) return quellen_;
    ++volllesungen_;
    if (felder_) {
        quellen_ = std::make_shared<const std::vector<db::Zeile>>(db_.alle_artikel());
        return quellen_;
    }
    // Both are read anew, as after every change: the fields on a second connection at the
    // same time, which halves the wait.
    std::optional<Felderkarte> neben = db::nebenher_lesen(
        db_, TABELLEN, [](db::Verbindung& leser) { return db::Datenbank::felder_je_quelle(leser); },
        [&] { quellen_ = std::make_shared<const std::vector<db::Zeile>>(db_.alle_artikel()); });
    if (neben) felder_ = std::make_shared<const Felderkarte>(std::move(*neben));
    if (!felder_) felder_ = std::make_shared<const Felderkarte>(db_.felder_je_quelle());
    return quellen_;
}

std::shared_ptr<const Felderkarte> Listenpuffer::felder() {
    abgleichen();
    if (!felder_) felder_ = std::make_shared<const Felderkarte>(db_.felder_je_quelle());
    return felder_;
}

std::shared_ptr<const std::vector<db::Gruppe>> Listenpuffer::gruppen(const std::vector<db::Zeile>& auswahl) {
    abgleichen();
    std::vector<qint64> ids = ids_von(auswahl);
    if (gruppen_ && ids == gruppen_ids_) {
        if (gruppen_offen_.empty()) return gruppen_;
        if (auto neu = _gruppen_nachbauen(auswahl, ids)) {
            ablegen(std::exchange(gruppen_, std::move(neu)));
            gruppen_offen_.clear();
            return gruppen_;
        }
    }
    // Forgotten first: a failing build must not leave the old groups under the new key.
    ablegen(std::move(gruppen_));
    gruppen_offen_.clear();
    gruppen_ids_ = std::move(ids);
    ++gruppenbauten_;
    gruppen_ = std::make_shared<const std::vector<db::Gruppe>>(db_.gruppen_uebersicht(auswahl, *felder()));
    return gruppen_;
}

std::shared_ptr<const std::vector<db::Gruppe>> Listenpuffer::_gruppen_nachbauen(const std::vector<db::Zeile>& auswahl,
                                                                                const std::vector<qint64>& ids) {
    // A group is built from its own sources only, so a group built from them alone is the
    // group the whole build gives; the sources of each group are the same as before (none
    // changed its number, else the list order would have moved), and so is their order.
    const std::vector<db::Gruppe>& alt = *gruppen_;
    std::unordered_map<qint64, std::size_t> gruppe_von;
    for (std::size_t g = 0; g < alt.size(); ++g)
        if (std::any_of(alt[g].ids.begin(), alt[g].ids.end(), [&](qint64 id) { return enthalten(gruppen_offen_, id); }))
            for (const qint64 id : alt[g].ids) gruppe_von.emplace(id, g);
    if (gruppe_von.size() > NACHLESEN_HOECHSTENS) return nullptr;

    std::unordered_map<std::size_t, std::vector<db::Zeile>> teile;
    for (std::size_t i = 0; i < auswahl.size(); ++i)
        if (const auto g = gruppe_von.find(ids[i]); g != gruppe_von.end()) teile[g->second].push_back(auswahl[i]);
    auto neu = std::make_shared<std::vector<db::Gruppe>>(alt);
    const Felderkarte& felder = *felder_;
    for (auto& [g, teil] : teile) {
        std::vector<db::Gruppe> gebaut = db_.gruppen_uebersicht(teil, felder);
        if (gebaut.size() != 1) return nullptr;
        (*neu)[g] = std::move(gebaut.front());
    }
    return neu;
}

namespace {

// The few longest own numbers kept for the number column's bound.
constexpr qsizetype NUMMERN_PROBE = 8;

// What umfang() works out of every source.
std::shared_ptr<const Listenpuffer::Umfang> umfang_aus(const std::vector<db::Zeile>& alle) {
    QSet<QString> haendler, bereiche;
    QStringList nummern;
    const QStringList* spalten = nullptr;
    int url = -1, bereich = -1, nummer = -1;
    const auto text = [](const db::Zeile& z, int stelle) { return stelle < 0 ? QString() : db::als_text(z.wert(stelle)); };
    for (const db::Zeile& quelle : alle) {
        if (spalten != &quelle.spalten()) {
            spalten = &quelle.spalten();
            url = quelle.stelle_von(u"url");
            bereich = quelle.stelle_von(u"bereich");
            nummer = quelle.stelle_von(u"eigene_nummer");
        }
        haendler.insert(db::domain_von(text(quelle, url)));
        // Far fewer areas than sources: the first word is cut out once per area below.
        bereiche.insert(text(quelle, bereich));
        const QString n = text(quelle, nummer);
        const qsizetype laenge = nummern.isEmpty() ? 0 : nummern.front().size();
        if (n.size() > laenge)
            nummern = {n};
        else if (n.size() == laenge && laenge > 0 && nummern.size() < NUMMERN_PROBE)
            nummern << n;
    }
    QSet<QString> woerter;
    for (const QString& b : std::as_const(bereiche))
        woerter.insert(b.trimmed().section(u' ', 0, 0, QString::SectionSkipEmpty));
    woerter.remove(QString());
    auto neu = std::make_shared<Listenpuffer::Umfang>();
    neu->haendler = QStringList(haendler.cbegin(), haendler.cend());
    neu->bereichswoerter = QStringList(woerter.cbegin(), woerter.cend());
    neu->laengste_nummern = std::move(nummern);
    return neu;
}

}  // namespace

std::shared_ptr<const Listenpuffer::Umfang> Listenpuffer::umfang() {
    const auto alle = quellen();
    if (umfang_ && umfang_quellen_.lock() == alle) return umfang_;
    umfang_quellen_ = alle;
    umfang_ = umfang_aus(*alle);
    return umfang_;
}

std::shared_ptr<const Listenpuffer::Umfang> Listenpuffer::gehaltener_umfang() {
    if (!quellen_) return umfang();
    if (!umfang_ || umfang_quellen_.lock() != quellen_) {
        umfang_quellen_ = quellen_;
        umfang_ = umfang_aus(*quellen_);
    }
    return umfang_;
}

std::shared_ptr<const void> Listenpuffer::gehaltene_auswertung(std::size_t nummer) const {
    if (nummer >= auswertungen_.size()) return nullptr;
    const Ausgewertet& a = auswertungen_[nummer];
    return a.ergebnis && quellen_ && a.quellen.lock() == quellen_ && a.felder.lock() == felder_ ? a.ergebnis : nullptr;
}

std::size_t Listenpuffer::auswertung_anmelden(Auswertung rechnen) {
    auswertungen_.push_back({std::move(rechnen), nullptr, {}, {}});
    return auswertungen_.size() - 1;
}

std::shared_ptr<const void> Listenpuffer::auswertung(std::size_t nummer) {
    if (nummer >= auswertungen_.size()) return nullptr;
    const auto alle = quellen();
    const auto felder_jetzt = felder();
    Ausgewertet& a = auswertungen_[nummer];
    if (a.ergebnis && a.quellen.lock() == alle && a.felder.lock() == felder_jetzt) return a.ergebnis;
    a.ergebnis = a.rechnen(*alle, *felder_jetzt);
    a.quellen = alle;
    a.felder = felder_jetzt;
    return a.ergebnis;
}

bool Listenpuffer::aktuell() { return quellen_ && felder_ && stand_ && *stand_ == db_.con.datenstand(TABELLEN); }

bool Listenpuffer::fremd_geschrieben() {
    if (!stand_) return false;
    const db::Datenstand jetzt = db_.con.datenstand(TABELLEN);
    return jetzt.fremd != stand_->fremd || jetzt.schema != stand_->schema;
}

namespace {

bool gleich(const db::Zeile& a, const db::Zeile& b) { return a.spalten() == b.spalten() && a.werte() == b.werte(); }

bool gleich(const std::vector<db::Zeile>& a, const std::vector<db::Zeile>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const db::Zeile& x, const db::Zeile& y) {
               return gleich(x, y);
           });
}

// A row of a read copied out of the read's value blocks (rows of one column list sharing it),
// so the blocks go as the read is let go of.
class Entdoppler {
public:
    db::Zeile zeile(const db::Zeile& neu) {
        if (!spalten_ || *spalten_ != neu.spalten()) spalten_ = std::make_shared<const QStringList>(neu.spalten());
        return db::Zeile(spalten_, std::vector<db::Wert>(neu.werte()));
    }

private:
    std::shared_ptr<const QStringList> spalten_;
};

// Sources per piece of a read beside the window.
constexpr std::size_t STUECK = 5000;

// Every source in list order and the fields of every source, read through `leser` piece by
// piece of source ids; each piece is matched with the held rows (by id) before the next is
// read, so no second whole copy of the store's rows is held at any time. The pieces are read
// in one read transaction: they are of one stand of the store. True where every source and
// field came out as held, at the same place.
bool stueckweise_lesen(db::Verbindung& leser, std::vector<db::Zeile>& quellen, Felderkarte& felder,
                       const std::vector<db::Zeile>* alt_quellen, const Felderkarte* alt_felder) {
    leser.ausfuehren(u"BEGIN");
    std::vector<qint64> folge;
    leser.abfrage_stroemen(QStringLiteral("SELECT id FROM artikel ") + db::Datenbank::ARTIKELFOLGE, {},
                           [&](const db::Zeilenblick& z) { folge.push_back(z.ganz(0)); });
    std::unordered_map<qint64, std::size_t> platz;
    platz.reserve(folge.size());
    for (std::size_t i = 0; i < folge.size(); ++i) platz.emplace(folge[i], i);
    std::unordered_map<qint64, std::size_t> alt_platz;
    if (alt_quellen) {
        const std::vector<qint64> alte_ids = Listenpuffer::ids_von(*alt_quellen);
        alt_platz.reserve(alte_ids.size());
        for (std::size_t i = 0; i < alte_ids.size(); ++i) alt_platz.emplace(alte_ids[i], i);
    }
    bool quellen_gehalten = alt_quellen && alt_quellen->size() == folge.size();
    bool felder_gehalten = bool(alt_felder);
    std::size_t feldquellen = 0, gefunden = 0;
    quellen.assign(folge.size(), db::Zeile());
    std::vector<qint64> ids = folge;
    std::sort(ids.begin(), ids.end());
    Entdoppler quellen_entdoppler, felder_entdoppler;
    db::Spalte id_spalte(u"id");
    for (std::size_t anfang = 0; anfang < ids.size(); anfang += STUECK) {
        const std::size_t ende = std::min(ids.size(), anfang + STUECK);
        // The first piece from the smallest id a field may name, the last up to the largest:
        // the fields of every source id come in, as the whole read's would.
        const qint64 von = anfang == 0 ? std::numeric_limits<qint64>::min() : ids[anfang];
        const qint64 bis = ende == ids.size() ? std::numeric_limits<qint64>::max() : ids[ende] - 1;
        // A row equal to the held one (by id) is taken as held. The others are copied out of
        // the piece's value blocks where the piece shares rows with the held ones, so the
        // blocks go with the piece; a piece of none held (a first read, a store rewritten)
        // is kept as read, in its blocks.
        std::vector<db::Zeile> stueck_quellen = leser.abfrage(u"SELECT * FROM artikel WHERE id BETWEEN ? AND ?", {von, bis});
        std::vector<std::pair<std::size_t, const db::Zeile*>> stellen(stueck_quellen.size(), {0, nullptr});
        bool teilt = false;
        for (std::size_t i = 0; i < stueck_quellen.size(); ++i) {
            const db::Zeile& z = stueck_quellen[i];
            const qint64 id = ganz_an(z, id_spalte.stelle(z));
            const auto p = platz.find(id);
            if (p == platz.end()) continue;
            stellen[i].first = p->second + 1;
            const auto a = alt_platz.find(id);
            const db::Zeile* gehalten = a == alt_platz.end() ? nullptr : &(*alt_quellen)[a->second];
            if (gehalten && gleich(z, *gehalten)) {
                stellen[i].second = gehalten;
                teilt = true;
            }
            quellen_gehalten = quellen_gehalten && stellen[i].second && a->second == p->second;
        }
        for (std::size_t i = 0; i < stueck_quellen.size(); ++i) {
            const auto [stelle, gehalten] = stellen[i];
            if (!stelle) continue;
            quellen[stelle - 1] = gehalten ? *gehalten
                                  : teilt  ? quellen_entdoppler.zeile(stueck_quellen[i])
                                           : std::move(stueck_quellen[i]);
            ++gefunden;
        }
        stueck_quellen.clear();
        // The piece's fields come source by source (artikel_id first in the order).
        std::vector<std::pair<qint64, std::vector<db::Zeile>>> stueck;
        db::Spalte quelle_spalte(u"artikel_id");
        for (db::Zeile& feld : leser.abfrage(
                 u"SELECT * FROM feld WHERE artikel_id BETWEEN ? AND ? ORDER BY artikel_id, sortierung, id", {von, bis})) {
            const qint64 quelle = ganz_an(feld, quelle_spalte.stelle(feld));
            if (stueck.empty() || stueck.back().first != quelle) stueck.emplace_back(quelle, std::vector<db::Zeile>());
            stueck.back().second.push_back(std::move(feld));
        }
        feldquellen += stueck.size();
        std::vector<const std::vector<db::Zeile>*> felder_gehalten_je(stueck.size(), nullptr);
        teilt = false;
        for (std::size_t k = 0; k < stueck.size(); ++k) {
            const auto gehalten = alt_felder ? alt_felder->find(stueck[k].first) : Felderkarte::const_iterator();
            if (alt_felder && gehalten != alt_felder->end() && gleich(stueck[k].second, gehalten->second)) {
                felder_gehalten_je[k] = &gehalten->second;
                teilt = true;
            } else {
                felder_gehalten = false;
            }
        }
        for (std::size_t k = 0; k < stueck.size(); ++k) {
            auto& [id, liste] = stueck[k];
            if (felder_gehalten_je[k]) {
                felder.emplace(id, *felder_gehalten_je[k]);
            } else if (!teilt) {
                felder.emplace(id, std::move(liste));
            } else {
                std::vector<db::Zeile>& neu = felder[id];
                neu.reserve(liste.size());
                for (const db::Zeile& feld : liste) neu.push_back(felder_entdoppler.zeile(feld));
            }
        }
    }
    leser.rollback();
    // One snapshot: every source of the order is in its piece.
    if (gefunden != folge.size()) throw basis::Laufzeitfehler(QStringLiteral("Die Quellen lassen sich nicht stückweise lesen."));
    return quellen_gehalten && felder_gehalten && feldquellen == alt_felder->size();
}

}  // namespace

void Listenpuffer::vorab_lesen(std::function<void(bool)> fertig, bool mit_gruppen) {
    if (fertig) wartende_.push_back(std::move(fertig));
    if (liest_) return;
    _vorab_lesen(mit_gruppen, 1);
}

void Listenpuffer::_rufen(bool geaendert) {
    for (const std::function<void(bool)>& ruf : std::exchange(wartende_, {})) ruf(geaendert);
}

void Listenpuffer::_vorab_lesen(bool mit_gruppen, int versuch) {
    const db::Datenstand jetzt = db_.con.datenstand(TABELLEN);
    // What the own connection wrote is read again row by row (abgleichen); only what another
    // connection wrote, or a first read, needs every row.
    bool alles_neu = !quellen_ || !felder_ || !stand_ || stand_->fremd != jetzt.fremd || stand_->schema != jetzt.schema;
    // The second connection would not see what the own one has not committed.
    const bool daneben = !db_.con.in_transaktion() && QFileInfo(db_.pfad).isFile();
    // In a store of many sources the written rows are read again here at once; where that is
    // not enough (a run over many sources, a source that came or went) every row is read
    // beside as after another connection's write, and otherwise what the window works out of
    // every row is worked out beside.
    if (!alles_neu && daneben && stand_ != jetzt && quellen_->size() >= NEBENHER_AB) {
        abgleichen();
        if (!quellen_ || !felder_) {
            alles_neu = true;
        } else {
            _auswerten_nebenher();
            return;
        }
    }
    if (!alles_neu || !daneben) {
        _rufen(true);
        return;
    }
    struct Gelesen {
        std::vector<db::Zeile> quellen;
        Felderkarte felder;
        std::shared_ptr<const Umfang> umfang;
        std::vector<std::shared_ptr<const void>> auswertungen;
        // The groups of every source and the ids they were built from.
        std::optional<std::vector<db::Gruppe>> gruppen;
        std::vector<qint64> gruppen_ids;
        bool gut = false;
        // The same rows as the buffer holds: another connection wrote elsewhere.
        bool gleich = false;
    };
    auto gelesen = std::make_shared<Gelesen>();
    liest_ = true;
    // Taken over on the window's thread while the buffer lives; else dropped with what it read.
    const auto uebernehmen = [this, jetzt, gelesen, mit_gruppen, versuch] {
        liest_ = false;
        // The store was closed on the way out: nothing is read or called any more.
        if (!db_.con.offen()) {
            wartende_.clear();
            return;
        }
        // What of the read is not taken over (rows as held, a stale read) is a whole copy of
        // the store's rows: freed on a worker, not here.
        struct Rest {
            std::shared_ptr<Gelesen> g;
            ~Rest() {
                QThreadPool::globalInstance()->start([g = std::make_shared<Gelesen>(std::move(*g))] {});
            }
        } rest{gelesen};
        const db::Datenstand nun = db_.con.datenstand(TABELLEN);
        // What the own connection wrote since the read began (a run's readings) is read again
        // row by row at the next asking (abgleichen), as after any own write: the read stands.
        const bool fremd_danach = nun.fremd != jetzt.fremd || nun.schema != jetzt.schema;
        // Another connection's write makes it stale: read again beside, a few times, before
        // the reload reads on the window's thread.
        if (gelesen->gut && fremd_danach && versuch < LESEVERSUCHE) {
            _vorab_lesen(mit_gruppen, versuch + 1);
            return;
        }
        const bool gut = gelesen->gut && !fremd_danach;
        // The rows as held: nothing to reload, unless the own connection wrote since.
        if (gut && gelesen->gleich && stand_) {
            stand_ = jetzt;
            _rufen(!(nun == jetzt));
            return;
        }
        if (gut) {
            ablegen(std::move(quellen_));
            ablegen(std::move(felder_));
            ablegen(std::move(gruppen_));
            gruppen_ids_.clear();
            gruppen_offen_.clear();
            auto quellen = std::make_shared<const std::vector<db::Zeile>>(std::move(gelesen->quellen));
            felder_ = std::make_shared<const Felderkarte>(std::move(gelesen->felder));
            umfang_ = std::move(gelesen->umfang);
            umfang_quellen_ = quellen;
            // One registered while the read ran is worked out when first asked.
            for (std::size_t i = 0; i < gelesen->auswertungen.size() && i < auswertungen_.size(); ++i)
                auswertungen_[i] = {std::move(auswertungen_[i].rechnen), std::move(gelesen->auswertungen[i]), quellen, felder_};
            if (gelesen->gruppen) {
                gruppen_ids_ = std::move(gelesen->gruppen_ids);
                gruppen_ = std::make_shared<const std::vector<db::Gruppe>>(std::move(*gelesen->gruppen));
            }
            quellen_ = std::move(quellen);
            stand_ = jetzt;
        }
        _rufen(true);
    };
    std::vector<Auswertung> rechnungen;
    for (const Ausgewertet& a : auswertungen_) rechnungen.push_back(a.rechnen);
    // The buffer's rows are never changed once read: the worker may compare them.
    QThreadPool::globalInstance()->start([pfad = db_.pfad, bote = bote_, uebernehmen, gelesen, alt_quellen = quellen_,
                                          alt_felder = felder_, mit_gruppen, rechnungen = std::move(rechnungen),
                                          haken = nach_dem_lesen_] {
        try {
            db::Verbindung leser = db::Verbindung::nur_lesen(pfad);
            gelesen->gleich = stueckweise_lesen(leser, gelesen->quellen, gelesen->felder, alt_quellen.get(), alt_felder.get());
            if (!gelesen->gleich) {
                gelesen->umfang = umfang_aus(gelesen->quellen);
                for (const Auswertung& rechnen : rechnungen)
                    gelesen->auswertungen.push_back(rechnen(gelesen->quellen, gelesen->felder));
            }
            if (!gelesen->gleich && mit_gruppen) {
                gelesen->gruppen = db::Datenbank::gruppen_uebersicht(leser, gelesen->quellen, gelesen->felder);
                gelesen->gruppen_ids = ids_von(gelesen->quellen);
            }
            gelesen->gut = true;
        } catch (...) {
            // The reload reads on the own connection and reports what fails there.
        }
        if (haken) haken();
        bote.senden(std::move(uebernehmen));
    });
}

void Listenpuffer::_auswerten_nebenher() {
    const auto quellen = quellen_;
    const auto felder = felder_;
    std::vector<std::size_t> offen;
    std::vector<Auswertung> rechnungen;
    for (std::size_t i = 0; i < auswertungen_.size(); ++i) {
        const Ausgewertet& a = auswertungen_[i];
        if (a.ergebnis && a.quellen.lock() == quellen && a.felder.lock() == felder) continue;
        offen.push_back(i);
        rechnungen.push_back(a.rechnen);
    }
    const bool umfang_offen = !umfang_ || umfang_quellen_.lock() != quellen;
    if (offen.empty() && !umfang_offen) {
        _rufen(true);
        return;
    }
    struct Ausgerechnet {
        std::shared_ptr<const Umfang> umfang;
        std::vector<std::shared_ptr<const void>> ergebnisse;
        bool gut = false;
    };
    auto aus = std::make_shared<Ausgerechnet>();
    liest_ = true;
    const auto uebernehmen = [this, quellen, felder, offen, aus] {
        liest_ = false;
        if (!db_.con.offen()) {
            wartende_.clear();
            return;
        }
        // Kept only for the rows still held; a reload that read anew meanwhile
        // works its own out.
        if (aus->gut && quellen_ == quellen && felder_ == felder) {
            if (aus->umfang) {
                umfang_ = aus->umfang;
                umfang_quellen_ = quellen;
            }
            for (std::size_t k = 0; k < offen.size() && k < aus->ergebnisse.size(); ++k) {
                if (offen[k] >= auswertungen_.size()) continue;
                Ausgewertet& a = auswertungen_[offen[k]];
                a.ergebnis = std::move(aus->ergebnisse[k]);
                a.quellen = quellen;
                a.felder = felder;
            }
        }
        _rufen(true);
    };
    // The rows are never changed once read: the worker reads them beside the window.
    QThreadPool::globalInstance()->start([bote = bote_, uebernehmen, aus, quellen, felder, umfang_offen,
                                          rechnungen = std::move(rechnungen)] {
        try {
            if (umfang_offen) aus->umfang = umfang_aus(*quellen);
            for (const Auswertung& rechnen : rechnungen) aus->ergebnisse.push_back(rechnen(*quellen, *felder));
            aus->gut = true;
        } catch (...) {
            // Worked out on the window's thread at the first asking then.
        }
        bote.senden(std::move(uebernehmen));
    });
}

}  // namespace artikelliste

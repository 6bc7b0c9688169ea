// The grouped main-list model (Datenbank::gruppen_uebersicht). Reads only: all sources (or
// the caller's list), the short field values of all sources in one query, and the history
// only for the strict tier sources that lack a full tier table, again in one query.

#include "db/gruppen.h"

#include "basis/fehler.h"
#include "basis/json.h"
#include "basis/nebeneinander.h"
#include "basis/text.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "db/felder_kurz.h"
#include "db/nebenher.h"
#include "db/preisbasis.h"
#include "preise/preistext.h"
#include "preise/staffeln.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <deque>
#include <iterator>
#include <map>
#include <optional>
#include <unordered_map>

namespace db {

namespace {

const QString NAME_SHOPNUMMER = QStringLiteral("Artikelnummer des Händlers");
const QString NAME_VERFUEGBARKEIT = QStringLiteral("Verfügbarkeit");
const QString NAME_STAFFELPREIS = QStringLiteral("Staffelpreis");
const QString NAME_STAFFELMENGE = QStringLiteral("Staffelmenge");

constexpr double FAKTOR_TOLERANZ = 0.0001;
constexpr double PLATZ_TOLERANZ = 0.005;
constexpr int MINDEST_STUFEN = 2;
// Ids per history query; well below SQLite's parameter limit of every version.
constexpr size_t IDS_JE_ABFRAGE = 500;

// Column positions of the rows being walked, looked up once per column list: the rows of
// one query share theirs, and finding every column by name in every row would cost more
// than the rest of the work.
enum class S { id, eigene_nummer, bezeichnung, url, letzter_preis, letzter_status, vorlage_name, bereich, notiz, inhalt, eigener_preis, vk_preisbasis, geaendert, wichtig, faktor, quell_preisbasis, letzte_staffel, letzte_aktion, mwst_auto, mwst_satz, anzahl };
const char* const SPALTENNAMEN[] = {"id", "eigene_nummer", "bezeichnung", "url", "letzter_preis", "letzter_status", "vorlage_name", "bereich", "notiz", "inhalt", "eigener_preis", "vk_preisbasis", "geaendert", "wichtig", "faktor", "quell_preisbasis", "letzte_staffel", "letzte_aktion", "mwst_auto", "mwst_satz"};
// One name per enumerator, in the same order.
static_assert(std::size(SPALTENNAMEN) == size_t(S::anzahl), "SPALTENNAMEN must name every column of S");

// What the groups read of every source (the columns of S), and what the market position
// chooses its sources by: all that gruppen_uebersicht() and gruppen_uebersicht_von() read.
const QString& gruppenspalten() {
    static const QString spalten = [] {
        QStringList namen;
        for (const char* name : SPALTENNAMEN) namen << QString::fromLatin1(name);
        namen << QStringLiteral("aktiv") << QStringLiteral("browserprofil");
        return namen.join(QStringLiteral(", "));
    }();
    return spalten;
}

class Spalten {
public:
    // A column the rows must have: a missing one fails as reading it by name does.
    const Wert& pflicht(const Zeile& z, S s) {
        const int stelle = stelle_von(z, s);
        return stelle < 0 ? z.wert(SPALTENNAMEN[int(s)]) : z.wert(stelle);
    }
    // A column older data or a partial row may lack: `standard` when missing or NULL. A
    // reference, so that reading a text copies nothing: use it within the expression, or
    // copy it, because a default passed as a temporary ends with the expression.
    const Wert& oder(const Zeile& z, S s, const Wert& standard = Wert()) {
        const int stelle = stelle_von(z, s);
        if (stelle < 0) return standard;
        const Wert& w = z.wert(stelle);
        return ist_null(w) ? standard : w;
    }

private:
    int stelle_von(const Zeile& z, S s) {
        const QStringList* liste = &z.spalten();
        if (liste != liste_) {
            liste_ = liste;
            for (int i = 0; i < int(S::anzahl); ++i) stellen_[size_t(i)] = z.stelle_von(SPALTENNAMEN[i]);
        }
        return stellen_[size_t(s)];
    }
    const QStringList* liste_ = nullptr;
    std::array<int, size_t(S::anzahl)> stellen_{};
};

// A price or amount column as a number: NULL, an empty text and a text that reads as no
// number give none. One damaged value must cost its own figure only, never the whole list.
std::optional<double> zahl(const Wert& w) {
    // Stored numbers need no basis conversion: on the gross basis the price stays as it is.
    if (ist_zahl(w)) return std::get<double>(w);
    if (ist_ganz(w)) return static_cast<double>(std::get<qint64>(w));
    if (ist_text(w) && std::get<QString>(w).isEmpty()) return std::nullopt;
    try {
        return preis_als_brutto(w, QStringLiteral("brutto"));
    } catch (const basis::Eingabefehler&) {
        return std::nullopt;
    }
}

// A flag column: non-zero numbers and texts other than empty or a zero are set.
bool gesetzt(const Wert& w) {
    switch (typ(w)) {
    case Typ::null: return false;
    case Typ::ganz: return std::get<qint64>(w) != 0;
    case Typ::zahl: return std::get<double>(w) != 0.0;
    case Typ::text: {
        const QString& t = std::get<QString>(w);
        if (const auto z = als_zahl(w)) return *z != 0.0;
        return !t.isEmpty();
    }
    case Typ::blob: return !std::get<QByteArray>(w).isEmpty();
    }
    return false;
}

qint64 quell_id(Spalten& sp, const Zeile& a) {
    const auto id = als_ganz(sp.pflicht(a, S::id));
    if (!id) throw basis::Laufzeitfehler(basis::intern("Artikelquelle ohne gültige Nummer (id)."));
    return *id;
}

// Quantity factor: 0, empty or missing count as 1.
double faktor_von(Spalten& sp, const Zeile& a) {
    const Wert w = sp.oder(a, S::faktor, Wert(qint64{1}));
    const auto f = zahl(w);
    if (!f || *f == 0.0) return 1.0;
    return *f;
}

Stufen stufen_aus_text(const QString& preistext, const QString& mengentext) {
    Stufen stufen;
    for (const auto& s : preise::staffeln_aus_text(preistext, mengentext))
        stufen.push_back(Stufe{s.menge, s.preis});
    return stufen;
}

std::optional<double> betrag_aus_text(const QString& text) {
    return preise::find_price(text).betrag;
}

// A value of a stored reading as text; a missing key gives the empty text.
QString lesewert(const basis::Json& objekt, const char* schluessel) {
    const auto it = objekt.find(schluessel);
    return it == objekt.end() ? QString() : basis::json_wert_text(*it, basis::JsonStil::kompakt);
}

// Three-way comparisons for lexicographic row order: -1, 0 or 1; texts by code point, false
// before true, shorter tier lists before longer ones with the same start.
int vergleich(double a, double b) { return a < b ? -1 : (b < a ? 1 : 0); }
int vergleich(bool a, bool b) { return int(a) - int(b); }
int vergleich(const QString& a, const QString& b) {
    const int c = basis::codepunkt_vergleich(a, b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
// A missing number sorts before every number, so that the order never fails.
int vergleich(const std::optional<double>& a, const std::optional<double>& b) {
    if (!a || !b) return vergleich(a.has_value(), b.has_value());
    return vergleich(*a, *b);
}
int vergleich(const Stufen& a, const Stufen& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        if (const int c = vergleich(a[i].menge, b[i].menge)) return c;
        if (const int c = vergleich(a[i].preis, b[i].preis)) return c;
    }
    return vergleich(double(a.size()), double(b.size()));
}

int vergleich(const Preiszeile& a, const Preiszeile& b) {
    int c = 0;
    if ((c = vergleich(a.vergleichspreis, b.vergleichspreis))) return c;
    if ((c = vergleich(a.shop, b.shop))) return c;
    if ((c = vergleich(a.preis, b.preis))) return c;
    if ((c = vergleich(a.faktor, b.faktor))) return c;
    if ((c = vergleich(a.basis, b.basis))) return c;
    if ((c = vergleich(a.basis_einstellung, b.basis_einstellung))) return c;
    if ((c = vergleich(a.aktion, b.aktion))) return c;
    if ((c = vergleich(a.staffel_genutzt, b.staffel_genutzt))) return c;
    if ((c = vergleich(a.staffelmenge, b.staffelmenge))) return c;
    if ((c = vergleich(a.staffeln, b.staffeln))) return c;
    if ((c = vergleich(a.hoechster_vergleichspreis, b.hoechster_vergleichspreis))) return c;
    if ((c = vergleich(a.hoechste_staffelmenge, b.hoechste_staffelmenge))) return c;
    if ((c = vergleich(a.normal_vergleichspreis, b.normal_vergleichspreis))) return c;
    if ((c = vergleich(a.normal_netto, b.normal_netto))) return c;
    if ((c = vergleich(a.letzter_preis, b.letzter_preis))) return c;
    if ((c = vergleich(a.staffel_vorteil, b.staffel_vorteil))) return c;
    return vergleich(a.preisbasis, b.preisbasis);
}

bool ist_strenge_staffelquelle(Spalten& sp, const Zeile& a) {
    const QString vorlage = als_text(sp.oder(a, S::vorlage_name, Wert(QString())));
    // Most sources have no template: no case folding for them.
    if (vorlage.isEmpty() || !basis::falten(vorlage).contains(u"staffel")) return false;
    return domain_von(als_text(sp.pflicht(a, S::url))) == STAFFEL_DOMAIN;
}

using Kurzwerte = std::map<qint64, std::map<QString, QString>>;

QString kurzwert(const Kurzwerte& kurz, qint64 id, const QString& name) {
    const auto q = kurz.find(id);
    if (q == kurz.end()) return QString();
    const auto w = q->second.find(name);
    return w == q->second.end() ? QString() : w->second;
}

// The same for the values of one source found before: most sources have none.
QString kurzwert(const std::map<QString, QString>* werte, const QString& name) {
    if (!werte) return QString();
    const auto w = werte->find(name);
    return w == werte->end() ? QString() : w->second;
}

// Results that repeat over the sources of one call, worked out once per distinct input.
// Each reads nothing but its arguments and the rules fixed for the call.
class Merker {
public:
    // The VAT rate of a source row, as Datenbank::_mwst_effektiv gives it.
    double mwst(Spalten& sp, const Zeile& a) {
        const Wert automatisch = sp.oder(a, S::mwst_auto);
        const Wert satz = sp.oder(a, S::mwst_satz);
        const Wert bereich = sp.oder(a, S::bereich);
        const auto [it, neu] = mwst_.try_emplace({automatisch, satz, bereich}, 0.0);
        if (neu) it->second = Datenbank::_mwst_effektiv(automatisch, satz, bereich);
        return it->second;
    }

    // The tiers of a pair of field texts; many sources show the same tier text.
    const Stufen& stufen(const QString& preistext, const QString& mengentext) {
        static const Stufen keine;
        if (preistext.isEmpty()) return keine;
        const auto [it, neu] = stufen_.try_emplace({preistext, mengentext});
        if (neu) it->second = stufen_aus_text(preistext, mengentext);
        return it->second;
    }

    // The effective price basis: a setting that names no basis is decided by the
    // retailer alone, so its key (`shop`, the domain of `url`) stands for the address.
    const QString& preisbasis(const QString& einstellung, const QString& url, const QString& shop) {
        const auto [it, neu] = basis_.try_emplace({einstellung, shop});
        if (neu) it->second = effektive_preisbasis(einstellung, url);
        return it->second;
    }

private:
    // Type and value apart ('5' and 5, NULL and 'NULL'); real numbers by their bits, so that
    // every stored value is its own key and the order stays strict (NaN included).
    struct WertFolge {
        static int vergleich(const Wert& a, const Wert& b) {
            if (a.index() != b.index()) return a.index() < b.index() ? -1 : 1;
            switch (typ(a)) {
            case Typ::null: return 0;
            case Typ::ganz: return std::get<qint64>(a) < std::get<qint64>(b) ? -1 : std::get<qint64>(b) < std::get<qint64>(a);
            case Typ::zahl: {
                const auto x = std::bit_cast<quint64>(std::get<double>(a)), y = std::bit_cast<quint64>(std::get<double>(b));
                return x < y ? -1 : y < x;
            }
            case Typ::text: return QString::compare(std::get<QString>(a), std::get<QString>(b));
            case Typ::blob: return std::get<QByteArray>(a).compare(std::get<QByteArray>(b));
            }
            return 0;
        }
        bool operator()(const std::array<Wert, 3>& a, const std::array<Wert, 3>& b) const {
            for (size_t i = 0; i < a.size(); ++i)
                if (const int c = vergleich(a[i], b[i])) return c < 0;
            return false;
        }
    };
    // Tier texts are many and long: found by hash, not by comparing texts down a tree.
    struct PaarHash {
        size_t operator()(const std::pair<QString, QString>& p) const noexcept {
            return qHashMulti(0, p.first, p.second);
        }
    };
    std::map<std::array<Wert, 3>, double, WertFolge> mwst_;
    std::unordered_map<std::pair<QString, QString>, Stufen, PaarHash> stufen_;
    std::map<std::pair<QString, QString>, QString> basis_;
};

// Per strict tier source without a full current tier table: the tiers of its newest
// reading that yields at least two. One query per block of ids, newest readings first.
std::unordered_map<qint64, Stufen> historische_staffeln(Verbindung& con, const std::vector<qint64>& ids) {
    std::unordered_map<qint64, Stufen> ergebnis;
    for (size_t anfang = 0; anfang < ids.size(); anfang += IDS_JE_ABFRAGE) {
        const size_t ende = std::min(ids.size(), anfang + IDS_JE_ABFRAGE);
        std::vector<Wert> parameter;
        QStringList platzhalter;
        for (size_t i = anfang; i < ende; ++i) {
            parameter.emplace_back(ids[i]);
            platzhalter << QStringLiteral("?");
        }
        const QString sql = QStringLiteral(
                                "SELECT artikel_id, werte_json FROM verlauf WHERE artikel_id IN (%1) "
                                "AND werte_json IS NOT NULL AND werte_json <> '' "
                                "AND werte_json LIKE '%\"Staffelpreis\"%' AND werte_json LIKE '%\"Staffelmenge\"%' "
                                "ORDER BY artikel_id, zeitpunkt DESC, id DESC")
                                .arg(platzhalter.join(u','));
        for (const Zeile& z : con.abfrage(sql, parameter)) {
            const auto id = als_ganz(z.wert(0));
            if (!id || ergebnis.count(*id)) continue;
            const auto objekt = basis::json_versuchen(als_text(z.wert(1)).toStdString());
            if (!objekt || !objekt->is_object()) continue;
            Stufen stufen = stufen_aus_text(lesewert(*objekt, "Staffelpreis"), lesewert(*objekt, "Staffelmenge"));
            if (static_cast<int>(stufen.size()) >= MINDEST_STUFEN) ergebnis.emplace(*id, std::move(stufen));
        }
    }
    return ergebnis;
}

// All sources with the columns the groups read, in the order of Datenbank::alle_artikel.
// Decoding the rows is the bulk of the read and SQLite reads on one thread per connection:
// the rows are read in ranges of ids at once on second connections while this one reads
// the list order, in which they are then put.
std::vector<Zeile> quellen_in_teilen(Datenbank& datenbank) {
    const std::vector<IdBereich> bereiche = id_bereiche(datenbank.con, "artikel");
    if (bereiche.size() < 2) return datenbank.alle_artikel(gruppenspalten());
    const QString sql = QStringLiteral("SELECT %1 FROM artikel WHERE id BETWEEN ? AND ?").arg(gruppenspalten());
    const Datenstand vorher = datenbank.con.datenstand({"artikel"});
    std::vector<qint64> folge;
    const auto teile = in_teilen_lesen(
        datenbank, {"artikel"}, bereiche,
        [&sql](Verbindung& con, const IdBereich& b) { return con.abfrage(sql, {b.erste, b.letzte}); },
        [&] {
            datenbank.con.abfrage_stroemen(QStringLiteral("SELECT id FROM artikel ") + Datenbank::ARTIKELFOLGE, {},
                                           [&](const Zeilenblick& z) { folge.push_back(z.ganz(0)); });
        });
    std::unordered_map<qint64, size_t> stelle;
    stelle.reserve(folge.size());
    for (size_t i = 0; i < folge.size(); ++i) stelle.emplace(folge[i], i);
    std::vector<Zeile> artikel(folge.size());
    size_t gelesen = 0;
    for (const std::vector<Zeile>& teil : teile)
        for (const Zeile& z : teil) {
            // "id" leads the column list.
            const auto it = stelle.find(als_ganz(z.wert(0)).value_or(0));
            if (it == stelle.end() || artikel[it->second].groesse() != 0) return datenbank.alle_artikel(gruppenspalten());
            artikel[it->second] = z;
            ++gelesen;
        }
    // Parts read on this connection are separate statements: a change to the sources
    // while they were read, here or by another writer, and the rows are read again in one.
    if (gelesen != folge.size() || !(datenbank.con.datenstand({"artikel"}) == vorher))
        return datenbank.alle_artikel(gruppenspalten());
    return artikel;
}

// The fields whose short values the groups need.
const QStringList& KURZFELDER() {
    static const QStringList namen{NAME_SHOPNUMMER, NAME_VERFUEGBARKEIT, NAME_STAFFELPREIS, NAME_STAFFELMENGE};
    return namen;
}

// One source of a group, taken in input order: the group's master data where the sources
// before left them empty, and the source's used price and tier choice.
void quelle_aufnehmen(Gruppe& g, Spalten& sp, Merker& merker, const Zeile& a, const Kurzwerte& kurz, bool streng,
                      const std::unordered_map<qint64, Stufen>& historisch) {
    const qint64 id = quell_id(sp, a);
    if (g.quellen.empty()) g.eigene_nummer = als_text(sp.pflicht(a, S::eigene_nummer));
    const auto kurz_eintrag = kurz.find(id);
    const std::map<QString, QString>* eigene_kurzwerte = kurz_eintrag == kurz.end() ? nullptr : &kurz_eintrag->second;
    g.quellen.push_back(a);
    g.ids.push_back(id);

    const Wert& bezeichnung = sp.pflicht(a, S::bezeichnung);
    if (g.bezeichnung.isEmpty()) g.bezeichnung = als_text(bezeichnung);
    if (g.bereich.isEmpty()) g.bereich = als_text(sp.oder(a, S::bereich));
    if (g.notiz.isEmpty()) g.notiz = als_text(sp.oder(a, S::notiz));
    if (g.gebinde.isEmpty()) g.gebinde = als_text(sp.oder(a, S::inhalt));
    if (g.shopnummer.isEmpty()) g.shopnummer = kurzwert(eigene_kurzwerte, NAME_SHOPNUMMER);
    if (g.verfuegbarkeit.isEmpty()) g.verfuegbarkeit = kurzwert(eigene_kurzwerte, NAME_VERFUEGBARKEIT);
    if (!g.eigener_preis) {
        g.eigener_preis = zahl(sp.oder(a, S::eigener_preis));
        const QString basis = als_text(sp.oder(a, S::vk_preisbasis));
        g.vk_preisbasis = basis.isEmpty() ? QStringLiteral("brutto") : basis;
        g.mwst_satz = merker.mwst(sp, a);
    }
    if (gesetzt(sp.oder(a, S::geaendert))) g.geaendert = true;
    if (gesetzt(sp.oder(a, S::wichtig))) g.wichtig = true;

    // Used price and tier choice.
    const std::optional<double> gelesen = zahl(sp.pflicht(a, S::letzter_preis));
    std::optional<double> genutzt = gelesen;
    bool staffel = false;
    bool aus_verlauf = false;
    QString staffelmenge;
    const QString staffelpreis_text = kurzwert(eigene_kurzwerte, NAME_STAFFELPREIS);
    const QString staffelmenge_text = kurzwert(eigene_kurzwerte, NAME_STAFFELMENGE);
    Stufen stufen = merker.stufen(staffelpreis_text, staffelmenge_text);
    if (streng && static_cast<int>(stufen.size()) < MINDEST_STUFEN) {
        if (const auto h = historisch.find(id); h != historisch.end()) {
            stufen = h->second;
            aus_verlauf = true;
        }
    }
    if (!stufen.empty()) {
        const auto beste = std::min_element(stufen.begin(), stufen.end(),
                                            [](const Stufe& x, const Stufe& y) { return x.preis < y.preis; });
        if (beste->preis > 0 && (!gelesen || *gelesen > beste->preis)) {
            genutzt = beste->preis;
            staffel = true;
            staffelmenge = beste->menge;
        }
    } else if (!staffelpreis_text.isEmpty()) {
        const auto betrag = betrag_aus_text(staffelpreis_text);
        if (betrag && *betrag > 0 && (!gelesen || *gelesen > *betrag)) {
            genutzt = *betrag;
            staffel = true;
            stufen = {Stufe{basis::trimmen(staffelmenge_text), *betrag}};
        }
    }
    if (!genutzt) return;

    // Conversion onto the gross basis and the regular price.
    const double faktor = faktor_von(sp, a);
    QString einstellung = als_text(sp.oder(a, S::quell_preisbasis, Wert(QStringLiteral("auto"))));
    if (einstellung.isEmpty()) einstellung = QStringLiteral("auto");
    const QString url = als_text(sp.pflicht(a, S::url));
    const QString shop = domain_von(url);
    const QString basis = merker.preisbasis(einstellung, url, shop);
    // The conversion onto the gross basis is the plain product with the rate factor
    // (1 on the gross basis), so the factor is worked out once per source.
    const double satzfaktor = basis == u"netto" ? *preis_als_brutto(1.0, basis, Wert(g.mwst_satz)) : 1.0;
    const auto brutto = [&](double preis) { return preis * faktor * satzfaktor; };
    const double teiler = 1.0 + g.mwst_satz / 100.0;
    const auto netto = [teiler](double x) { return teiler == 0.0 ? x : x / teiler; };

    Preiszeile z;
    z.vergleichspreis = brutto(*genutzt);
    z.shop = shop;
    z.preis = *genutzt;
    z.faktor = faktor;
    z.basis = basis;
    z.basis_einstellung = einstellung;
    z.aktion = gesetzt(sp.oder(a, S::letzte_aktion)) && !staffel;
    z.staffel_genutzt = staffel;
    z.staffelmenge = staffelmenge;
    z.staffeln = stufen;
    if (gelesen) z.normal_vergleichspreis = brutto(*gelesen);

    const Stufe* hoechste = nullptr;
    for (const Stufe& s : stufen)
        if (s.preis > 0 && (!hoechste || s.preis > hoechste->preis)) hoechste = &s;
    std::optional<double> regulaer = gelesen;
    if (hoechste && (!gelesen || !(*gelesen > hoechste->preis))) {
        regulaer = hoechste->preis;
        z.hoechste_staffelmenge = hoechste->menge;
    }
    if (!regulaer) regulaer = genutzt;
    z.hoechster_vergleichspreis = brutto(*regulaer);
    if (z.normal_vergleichspreis) z.normal_netto = netto(*z.normal_vergleichspreis);
    z.letzter_preis = gelesen;
    if (staffel && z.normal_vergleichspreis && *z.normal_vergleichspreis > 0)
        z.staffel_vorteil = std::max(
            0.0, (*z.normal_vergleichspreis - z.vergleichspreis) / *z.normal_vergleichspreis * 100.0);
    z.preisbasis = basis;

    QuellWerte w;
    w.brutto = z.vergleichspreis;
    w.netto = netto(z.vergleichspreis);
    w.staffel = staffel;
    w.hat_staffel = !stufen.empty() || gesetzt(sp.oder(a, S::letzte_staffel));
    w.staffelmenge = z.staffelmenge;
    w.staffeln = z.staffeln;
    if (staffel) {
        w.normal_brutto = z.normal_vergleichspreis;
        w.normal_netto = z.normal_netto;
        w.normal_roh = z.letzter_preis;
        w.normal_basis = z.basis;
    }
    w.staffel_vorteil_prozent = z.staffel_vorteil;
    w.aktion = z.aktion;
    g.quell_werte[id] = std::move(w);

    const Wert& status = sp.pflicht(a, S::letzter_status);
    const bool aktuell = ist_text(status) && std::get<QString>(status) == u"ok" && !aus_verlauf;
    g.preise_letzte.push_back(z);
    if (aktuell) g.preise.push_back(std::move(z));
}

// The figures of a group from its priced sources: best and highest price, span, tiers and
// the own price's place among the compared ones.
void gruppe_abschliessen(Gruppe& g) {
    // The compared list in price order, as pointers: the records stay where they are.
    const std::vector<Preiszeile>& quelle = g.preise.empty() ? g.preise_letzte : g.preise;
    std::vector<const Preiszeile*> verglichen;
    verglichen.reserve(quelle.size());
    for (const Preiszeile& z : quelle) verglichen.push_back(&z);
    std::stable_sort(verglichen.begin(), verglichen.end(),
                     [](const Preiszeile* x, const Preiszeile* y) { return *x < *y; });

    g.anzahl_quellen = static_cast<int>(g.quellen.size());
    g.mit_preis = static_cast<int>(g.preise.size());
    g.mit_letztem_preis = static_cast<int>(g.preise_letzte.size());
    g.preis_veraltet = !g.preise_letzte.empty() && g.preise.empty();

    if (!verglichen.empty()) {
        const Preiszeile& beste = *verglichen.front();
        const Preiszeile* hoechste = verglichen.front();
        for (const Preiszeile* z : verglichen)
            if (z->hoechster_vergleichspreis > hoechste->hoechster_vergleichspreis) hoechste = z;
        g.bester_preis = beste.vergleichspreis;
        g.bester_shop = beste.shop;
        g.hoechster_preis = hoechste->hoechster_vergleichspreis;
        g.hoechste_staffelmenge = hoechste->hoechste_staffelmenge;
        g.spanne = *g.hoechster_preis - *g.bester_preis;
        g.bester_aktion = beste.aktion;
        g.aktion_irgendwo = std::any_of(verglichen.begin(), verglichen.end(),
                                        [](const Preiszeile* z) { return z->aktion; });
        g.bester_staffel = beste.staffel_genutzt;
        if (g.bester_staffel) {
            g.beste_staffelmenge = beste.staffelmenge;
            g.beste_staffeln = beste.staffeln;
            g.staffel_quelle_normalpreis = beste.normal_vergleichspreis;
            g.staffel_quelle_normalpreis_netto = beste.normal_netto;
            g.staffel_quelle_normalpreis_roh = beste.letzter_preis;
            g.staffel_vorteil_prozent = beste.staffel_vorteil;
            g.staffel_quelle_preisbasis = beste.preisbasis;
            g.staffel_quelle_domain = beste.shop;
        }
        const double teiler = 1.0 + g.mwst_satz / 100.0;
        const auto netto = [teiler](double x) { return teiler == 0.0 ? x : x / teiler; };
        g.bester_netto = netto(*g.bester_preis);
        g.hoechster_netto = netto(*g.hoechster_preis);
        g.umgerechnet = std::any_of(verglichen.begin(), verglichen.end(), [](const Preiszeile* z) {
            return std::abs(z->faktor - 1.0) > FAKTOR_TOLERANZ;
        });
        g.steuer_umgerechnet = std::any_of(verglichen.begin(), verglichen.end(),
                                           [](const Preiszeile* z) { return z->basis == u"netto"; });
    }

    // The own price against the compared list.
    g.eigener_preis_brutto = preis_als_brutto(g.eigener_preis, g.vk_preisbasis, Wert(g.mwst_satz));
    if (g.eigener_preis_brutto && g.bester_preis) {
        const double eigen = *g.eigener_preis_brutto;
        g.abstand = eigen - *g.bester_preis;
        if (*g.bester_preis != 0.0) g.abstand_prozent = *g.abstand / *g.bester_preis * 100.0;
        g.position = 1 + std::count_if(verglichen.begin(), verglichen.end(), [eigen](const Preiszeile* z) {
                         return z->vergleichspreis < eigen - PLATZ_TOLERANZ;
                     });
    }
}

}  // namespace

bool operator<(const Preiszeile& a, const Preiszeile& b) { return vergleich(a, b) < 0; }
bool operator==(const Preiszeile& a, const Preiszeile& b) { return vergleich(a, b) == 0; }

std::vector<Gruppe> Datenbank::gruppen_uebersicht() {
    // The short field values on a second connection while the sources are read.
    std::vector<Zeile> artikel;
    std::optional<Kurzwerte> kurz = nebenher_lesen(
        *this, {"feld"}, [](Verbindung& leser) { return felder_kurz(leser, KURZFELDER()); },
        [&] { artikel = quellen_in_teilen(*this); });
    if (artikel.empty()) return {};
    if (!kurz) kurz = _felder_kurz(KURZFELDER());
    return gruppen_bilden(con, artikel, *kurz);
}

std::vector<Gruppe> Datenbank::gruppen_uebersicht_von(const std::function<bool(const Zeile&)>& behalten) {
    std::vector<Zeile> artikel;
    std::optional<Kurzwerte> kurz = nebenher_lesen(
        *this, {"feld"}, [](Verbindung& leser) { return felder_kurz(leser, KURZFELDER()); },
        [&] { artikel = quellen_in_teilen(*this); });
    // The short values of the sources left out are never looked up.
    std::erase_if(artikel, [&](const Zeile& z) { return !behalten(z); });
    if (artikel.empty()) return {};
    if (!kurz) kurz = _felder_kurz(KURZFELDER());
    return gruppen_bilden(con, artikel, *kurz);
}

std::vector<Gruppe> Datenbank::gruppen_uebersicht(const std::vector<Zeile>& artikel_liste) {
    if (artikel_liste.empty()) return {};
    return gruppen_bilden(con, artikel_liste, _felder_kurz(KURZFELDER()));
}

std::vector<Gruppe> Datenbank::gruppen_uebersicht(const std::vector<Zeile>& artikel_liste, const Felderkarte& felder) {
    return gruppen_uebersicht(con, artikel_liste, felder);
}

std::vector<Gruppe> Datenbank::gruppen_uebersicht(Verbindung& verbindung, const std::vector<Zeile>& artikel_liste,
                                                  const Felderkarte& felder) {
    // The few values the groups need, as _felder_kurz gives them: set values only, of two
    // fields of one name the later one.
    Kurzwerte kurz;
    Spalten sp;
    const QStringList& namen = KURZFELDER();
    const QStringList* spalten = nullptr;
    int name_stelle = -1, wert_stelle = -1;
    for (const Zeile& a : artikel_liste) {
        const auto eintrag = felder.find(quell_id(sp, a));
        if (eintrag == felder.end()) continue;
        for (const Zeile& feld : eintrag->second) {
            if (spalten != &feld.spalten()) {
                spalten = &feld.spalten();
                name_stelle = feld.stelle_von(u"name");
                wert_stelle = feld.stelle_von(u"letzter_wert");
            }
            if (name_stelle < 0 || wert_stelle < 0) break;
            const Wert& wert = feld.wert(wert_stelle);
            if (ist_null(wert)) continue;
            const QString name = als_text(feld.wert(name_stelle));
            if (!namen.contains(name)) continue;
            QString text = als_text(wert);
            if (!text.isEmpty()) kurz[eintrag->first][name] = std::move(text);
        }
    }
    return gruppen_bilden(verbindung, artikel_liste, kurz);
}

std::vector<Gruppe> Datenbank::gruppen_bilden(Verbindung& verbindung, const std::vector<Zeile>& artikel_liste,
                                              const Kurzwerte& kurz) {
    if (artikel_liste.empty()) return {};
    const size_t n = artikel_liste.size();

    // Strict tier sources whose current tiers are fewer than two: completed from history,
    // read in one go before the groups are built.
    std::vector<char> streng(n, 0);
    std::vector<char> fehlt(n, 0);
    basis::in_bloecken(n, [&](size_t, size_t anfang, size_t ende) {
        Spalten sp;
        Merker merker;
        for (size_t i = anfang; i < ende; ++i) {
            const Zeile& a = artikel_liste[i];
            if (!ist_strenge_staffelquelle(sp, a)) continue;
            streng[i] = 1;
            const qint64 id = quell_id(sp, a);
            const Stufen& stufen =
                merker.stufen(kurzwert(kurz, id, NAME_STAFFELPREIS), kurzwert(kurz, id, NAME_STAFFELMENGE));
            fehlt[i] = static_cast<int>(stufen.size()) < MINDEST_STUFEN;
        }
    });
    std::vector<qint64> fehlende;
    {
        Spalten sp;
        for (size_t i = 0; i < n; ++i)
            if (fehlt[i]) fehlende.push_back(quell_id(sp, artikel_liste[i]));
    }
    std::sort(fehlende.begin(), fehlende.end());
    fehlende.erase(std::unique(fehlende.begin(), fehlende.end()), fehlende.end());
    const auto historisch = fehlende.empty() ? std::unordered_map<qint64, Stufen>{} : historische_staffeln(verbindung, fehlende);

    // Which group each source belongs to, in input order; the groups themselves are then
    // built apart from one another.
    std::vector<size_t> gruppe_von(n);
    size_t anzahl = 0;
    {
        Spalten sp;
        std::unordered_map<QString, size_t> nach_schluessel;
        nach_schluessel.reserve(n);
        // The sources of one own article mostly stand together (the list order sorts by the
        // number): a number written as on the source before belongs to the same group.
        QString vorige_nummer;
        size_t vorige_gruppe = 0;
        for (size_t i = 0; i < n; ++i) {
            const Zeile& a = artikel_liste[i];
            quell_id(sp, a);  // a source without a valid id fails the whole list, as before
            const QString nummer = als_text(sp.pflicht(a, S::eigene_nummer));
            if (i == 0 || nummer != vorige_nummer) {
                vorige_gruppe = nach_schluessel.try_emplace(nummer_schluessel(nummer), anzahl).first->second;
                if (vorige_gruppe == anzahl) ++anzahl;
                vorige_nummer = nummer;
            }
            gruppe_von[i] = vorige_gruppe;
        }
    }
    // The sources of each group in input order.
    std::vector<size_t> beginn(anzahl + 1, 0);
    for (size_t k : gruppe_von) ++beginn[k + 1];
    for (size_t k = 0; k < anzahl; ++k) beginn[k + 1] += beginn[k];
    std::vector<size_t> glieder(n);
    {
        std::vector<size_t> naechste(beginn.begin(), beginn.end() - 1);
        for (size_t i = 0; i < n; ++i) glieder[naechste[gruppe_von[i]]++] = i;
    }

    std::vector<Gruppe> gruppen(anzahl);
    // The sort key of every group: its own number in lower case.
    std::vector<QString> schluessel(anzahl);
    basis::in_bloecken(anzahl, [&](size_t, size_t von, size_t bis) {
        // Column positions and repeated results are the block's own: nothing is shared.
        Spalten sp;
        Merker merker;
        for (size_t k = von; k < bis; ++k) {
            Gruppe& g = gruppen[k];
            g.quellen.reserve(beginn[k + 1] - beginn[k]);
            g.ids.reserve(beginn[k + 1] - beginn[k]);
            for (size_t j = beginn[k]; j < beginn[k + 1]; ++j) {
                const size_t i = glieder[j];
                quelle_aufnehmen(g, sp, merker, artikel_liste[i], kurz, streng[i], historisch);
            }
            gruppe_abschliessen(g);
            schluessel[k] = basis::klein(g.eigene_nummer);
        }
    }, 2000);

    // By own number in lower case, code-point order, stable.
    std::vector<size_t> folge(anzahl);
    for (size_t i = 0; i < anzahl; ++i) folge[i] = i;
    std::stable_sort(folge.begin(), folge.end(), [&](size_t x, size_t y) {
        return basis::codepunkt_vergleich(schluessel[x], schluessel[y]) < 0;
    });
    std::vector<Gruppe> sortiert;
    sortiert.reserve(anzahl);
    for (size_t i : folge) sortiert.push_back(std::move(gruppen[i]));
    return sortiert;
}

}  // namespace db

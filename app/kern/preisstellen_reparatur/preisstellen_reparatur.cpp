/*
 * Decides whether stored field positions of a product page still work and, if they don't, builds
 * candidate sets of positions to try instead. Page data arrives as loose JSON, so small accessors
 * turn missing or wrongly typed members into null, an empty list or an empty record before the
 * rules look at them. One group of functions judges and merges detection attempts; another gives
 * each field a role, and these roles tie fields, templates and structured data together. Broken
 * fields and tier tables are then worked out from the results, with the page-level record stored
 * under the id "__aktion__". The candidate builder uses these findings, and a separate check tells
 * whether a page still shows the referenced product.
 */
#include "preisstellen_reparatur/preisstellen_reparatur.h"

#include "basis/fehler.h"
#include "basis/text.h"
#include "preise/preistext.h"
#include "preise/verifiziert.h"
#include "produktintelligenz/identitaet.h"
#include "produktintelligenz/inhalt.h"
#include "ressourcen/skript.h"
#include "sprache/sprache.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace preisstellen_reparatur {

using basis::Json;

namespace {

// Lives at namespace scope because wert hands out references to it; a local null would be gone
// once the call returned.
const Json NICHTS = nullptr;

// Returns a reference into `satz`, so the record must outlive the result. A missing member and a
// `satz` that is no object both give null, which lets calls be nested without testing each level.
const Json& wert(const Json& satz, const char* schluessel) {
    if (!satz.is_object()) return NICHTS;
    const auto it = satz.find(schluessel);
    return it == satz.end() ? NICHTS : *it;
}

// Empty like missing: null, the empty text, an empty list or record.
bool leer(const Json& w) {
    if (w.is_null()) return true;
    if (w.is_string()) return w.get_ref<const std::string&>().empty();
    if (w.is_array() || w.is_object()) return w.empty();
    // Numbers and booleans count as values, so 0 and false are not empty. A text made only of
    // blanks is not empty either, because only its length is tested above.
    return false;
}

QString text(const Json& w) { return basis::json_wert_text(w, basis::JsonStil::python_roh); }
QString text(const Json& satz, const char* schluessel) { return text(wert(satz, schluessel)); }

bool ist_ok(const Json& ergebnis) {
    const Json& s = wert(ergebnis, "status");
    return s.is_string() && s.get_ref<const std::string&>() == "ok";
}

// Anything but an array reads as an empty list, so loops over page data need no type test. The
// static fallback keeps the returned reference valid.
const Json& liste(const Json& w) {
    static const Json LEER = Json::array();
    return w.is_array() ? w : LEER;
}

const Json& satz_oder_leer(const Json& w) {
    static const Json LEER = Json::object();
    return w.is_object() ? w : LEER;
}

// Object keys sorted by code point at every depth (UTF-8 byte order is code point order).
Json sortiert(const Json& w) {
    // Lists keep their order, since it carries meaning; only the members of records are
    // rearranged. The signatures rely on this to come out equal for records that differ only in
    // member order.
    if (w.is_array()) {
        Json raus = Json::array();
        for (const Json& e : w) raus.push_back(sortiert(e));
        return raus;
    }
    if (!w.is_object()) return w;
    std::vector<std::string> schluessel;
    for (auto it = w.begin(); it != w.end(); ++it) schluessel.push_back(it.key());
    std::sort(schluessel.begin(), schluessel.end());
    Json raus = Json::object();
    for (const std::string& k : schluessel) raus[k] = sortiert(w.at(k));
    return raus;
}

// Only a missing id raises the error; an id that is present but null passes and then works as an
// ordinary key. Functions that call this for their fields therefore throw on a field list set up
// without ids.
const Json& feld_id(const Json& feld) {
    if (feld.is_object()) {
        const auto it = feld.find("id");
        if (it != feld.end()) return *it;
    }
    throw basis::Eingabefehler(sprache::t("Ein Feld hat keine Kennung (id)."));
}

// Results by feld_id; the later of two results with the same id wins.
using Ergebnisindex = std::map<Json, Json>;

// The key is the JSON value itself, so the number 7 and the text "7" are different ids. Records
// without a feld_id all land under null, where the last one stays.
Ergebnisindex index_von(const Json& ergebnisse) {
    Ergebnisindex index;
    for (const Json& e : liste(ergebnisse)) {
        if (!e.is_object()) continue;
        index[wert(e, "feld_id")] = e;
    }
    return index;
}

// An id without a result gives an empty record, whose status is null. A field that was never read
// is therefore treated like one whose reading failed.
const Json& ergebnis_fuer(const Ergebnisindex& index, const Json& id) {
    static const Json LEER = Json::object();
    const auto it = index.find(id);
    return it == index.end() ? LEER : it->second;
}

const Json& seitensatz(const Ergebnisindex& index) { return ergebnis_fuer(index, Json("__aktion__")); }

bool enthaelt_eines(const QString& text, std::initializer_list<const char16_t*> teile) {
    for (const char16_t* teil : teile)
        if (text.contains(QStringView(teil))) return true;
    return false;
}

bool ist_staffelrolle(const QString& rolle) { return rolle == u"staffelpreis" || rolle == u"staffelmenge"; }

// Both texts come from the same record, because the rows are paired by position first. If the row
// counts differ or no pair can be read, the price text alone is searched for tiers.
std::vector<preise::Staffel> staffeln_von(const Json& satz) {
    return preise::staffeln_aus_text(text(satz, "staffelpreis"), text(satz, "staffelmenge"));
}

// The values of the fields that read "ok", by role; a later field of a role wins.
std::map<QString, QString> werte_nach_rolle(const Json& felder, const Ergebnisindex& index) {
    std::map<QString, QString> werte;
    for (const Json& feld : liste(felder)) {
        const Json& e = ergebnis_fuer(index, feld_id(feld));
        if (ist_ok(e)) werte[feldrolle(feld)] = text(e, "wert");
    }
    return werte;
}

// A field of role "preis" read "ok" with a number (zero included).
bool preis_bestaetigt(const Json& felder, const Ergebnisindex& index) {
    for (const Json& feld : liste(felder)) {
        // Read before the role test, so a field without an id raises the error here whatever its
        // role is.
        const Json& id = feld_id(feld);
        if (feldrolle(feld) != u"preis") continue;
        const Json& e = ergebnis_fuer(index, id);
        if (ist_ok(e) && wert(e, "zahl").is_number()) return true;
    }
    return false;
}

// A role without an "ok" value goes in as an empty text. Without prices there are no tiers at all;
// without quantities, tiers can still come from rows such as "10: 4,99 €" inside the price text.
std::vector<preise::Staffel> feldstaffeln(const std::map<QString, QString>& werte) {
    const auto sp = werte.find(QStringLiteral("staffelpreis"));
    const auto sm = werte.find(QStringLiteral("staffelmenge"));
    return preise::staffeln_aus_text(sp == werte.end() ? QString() : sp->second,
                                     sm == werte.end() ? QString() : sm->second);
}

}  // namespace

// ---- Detection results ----------------------------------------------------------------

const QString ERKENNUNG_SCROLL_JS = ressourcen::kern_skript(u"preisstellen_reparatur/skripte/erkennung_rollen.js");

// The pause is a fixed step per attempt plus a quarter of the requested wait. Attempt 1 with 2000
// ms gives 900 + 500 = 1400. Attempts below 0 use the first step and those above 2 the last, so
// the result stays between 650 and 1400 + 3000 = 4400. A wait that is no number, is negative or is
// NaN adds nothing.
int erkennungs_pause(int versuch, const Json& warte_ms) {
    static constexpr int PAUSEN[] = {650, 900, 1400};
    const int basis = PAUSEN[std::clamp(versuch, 0, 2)];
    int warte = 0;
    if (warte_ms.is_number()) {
        const double w = warte_ms.get<double>();
        // Clamped before the cast, so huge or odd values cannot overflow.
        if (w > 12000.0)
            warte = 12000;
        else if (w > 0.0)
            warte = static_cast<int>(std::trunc(w));
    }
    return basis + warte / 4;
}

// Splits at "|" only and skips blank parts, so "5,99 €| |4,99 €" counts 2. This differs from
// preise::teile, which also splits at ";" and line breaks; a list separated that way counts as one
// entry here.
int listenlaenge(const Json& w) {
    int n = 0;
    for (const QString& teil : text(w).split(u'|'))
        if (!basis::trimmen(teil).isEmpty()) ++n;
    return n;
}

// Tries three sources and stops at the first amount above zero: the structured price, the parts of
// the structured tier prices, and the texts found on the page. Page texts count only for fields
// marked ist_preis and must pass find_verified_price together with their selector, so a number
// that is no price does not end the search.
bool erkennung_hat_preis(const Json& gefunden, const Json& felder) {
    const Json& daten = wert(gefunden, "daten");
    const auto ueber_null = [](const std::optional<double>& z) { return z && *z > 0; };
    if (ueber_null(preise::zahl_aus_daten(wert(daten, "price")))) return true;
    for (const QString& teil : text(daten, "staffelpreis").split(u'|'))
        if (ueber_null(preise::zahl_aus_daten(QStringView(teil)))) return true;
    const Json& fl = liste(felder);
    for (const Json& fund : liste(wert(gefunden, "seite"))) {
        const Json& idx = wert(fund, "index");
        if (!idx.is_number_integer()) continue;
        // The index is a position in `felder`, not a field id. It is checked as a signed number
        // before the cast to size_t, because a negative value would turn into a huge position
        // there.
        const long long i = idx.get<long long>();
        if (i < 0 || i >= static_cast<long long>(fl.size())) continue;
        if (!basis::json_wahr(wert(fl[static_cast<size_t>(i)], "ist_preis"))) continue;
        if (!basis::json_wahr(wert(fund, "gefunden"))) continue;
        const QString t = text(fund, "text");
        const QString s = text(fund, "selektor");
        if (ueber_null(preise::find_verified_price(QStringView(t), QStringView(s)).betrag)) return true;
    }
    return false;
}

// Complete means at least two rows, as many prices as quantities, and one tier from each row. The
// tier reader drops repeats and unreadable rows, so prices "5,99 €|5,99 €" with quantities "10|10"
// have p = m = 2 but give one tier, and the answer is false.
bool erkennung_staffel_vollstaendig(const Json& gefunden) {
    const Json& daten = wert(gefunden, "daten");
    const int p = listenlaenge(wert(daten, "staffelpreis"));
    const int m = listenlaenge(wert(daten, "staffelmenge"));
    return p >= 2 && p == m && static_cast<int>(staffeln_von(daten).size()) == p;
}

// Two detection results with the same relevant content give the same text, so they can be compared
// as strings. Missing, null and empty values all become "", and finds that are not marked as found
// are left out. The order of the finds still matters.
QString erkennung_signatur(const Json& gefunden) {
    const Json& daten = wert(gefunden, "daten");
    const auto wert_oder_leer = [&](const char* k) {
        const Json& w = wert(daten, k);
        return leer(w) ? Json("") : sortiert(w);
    };
    Json seite = Json::array();
    for (const Json& fund : liste(wert(gefunden, "seite"))) {
        if (!basis::json_wahr(wert(fund, "gefunden"))) continue;
        seite.push_back(Json::array({sortiert(wert(fund, "index")), sortiert(wert(fund, "selektor")),
                                     sortiert(wert(fund, "text"))}));
    }
    // Written in key order by hand: the record is built sorted.
    Json sig = Json::object();
    sig["gtin"] = wert_oder_leer("gtin");
    sig["mpn"] = wert_oder_leer("mpn");
    sig["name"] = wert_oder_leer("name");
    sig["price"] = wert_oder_leer("price");
    sig["seite"] = std::move(seite);
    sig["sku"] = wert_oder_leer("sku");
    sig["staffelmenge"] = wert_oder_leer("staffelmenge");
    sig["staffelpreis"] = wert_oder_leer("staffelpreis");
    return basis::json_qtext(sig, basis::JsonStil::python_roh);
}

// The newer attempt adds to the older one and overrides it only where it has something to offer.
// Members of the older record that are not handled below are kept; other members of the newer one
// are not carried over.
Json erkennung_zusammenfuehren(const Json& basis_satz, const Json& neu_satz) {
    Json basis = satz_oder_leer(basis_satz);
    const Json& neu = satz_oder_leer(neu_satz);
    Json alt_daten = wert(basis, "daten").is_object() ? wert(basis, "daten") : Json::object();
    const Json neu_daten = wert(neu, "daten").is_object() ? wert(neu, "daten") : Json::object();

    // A conflict needs a value on both sides: sku "A1" against "A2" discards the older data and
    // finds, while "A1" against a missing sku does not. This has to run before the merge, or
    // values of two products would mix.
    for (const char* k : {"sku", "gtin", "mpn", "name"}) {
        const Json& a = wert(alt_daten, k);
        const Json& n = wert(neu_daten, k);
        if (!leer(a) && !leer(n) && text(a) != text(n)) {
            // Another product: nothing of what was gathered so far belongs to it.
            basis = Json::object();
            alt_daten = Json::object();
            break;
        }
    }

    // An empty new value does not erase an older one. The two tier texts are left to the next step
    // because they belong together row by row; taking prices from one attempt and quantities from
    // another would pair the wrong rows.
    for (auto it = neu_daten.begin(); it != neu_daten.end(); ++it) {
        if (leer(it.value()) || it.key() == "staffelpreis" || it.key() == "staffelmenge") continue;
        alt_daten[it.key()] = it.value();
    }

    const std::vector<preise::Staffel> neue = staffeln_von(neu_daten);
    const std::vector<preise::Staffel> alte = staffeln_von(alt_daten);
    const int n = static_cast<int>(neue.size());
    // The new table replaces the old one only as a whole, with no fewer tiers and with a tier from
    // each of its rows. Three new rows that yield two tiers are refused, even if there was no
    // table before. With equal counts the newer table wins.
    if (!neue.empty() && neue.size() >= alte.size() && listenlaenge(wert(neu_daten, "staffelpreis")) == n &&
        listenlaenge(wert(neu_daten, "staffelmenge")) == n) {
        alt_daten["staffelpreis"] = neu_daten["staffelpreis"];
        alt_daten["staffelmenge"] = neu_daten["staffelmenge"];
    }

    std::vector<Json> funde;
    // Maps a find's index to its place in `funde`, so a newer find replaces the older one where it
    // stands and the order of first appearance is kept. Finds without an index share the null key
    // and replace one another.
    std::map<Json, size_t> stelle;
    const auto ablegen = [&](const Json& fund) {
        const Json& idx = wert(fund, "index");
        const auto it = stelle.find(idx);
        if (it == stelle.end()) {
            stelle.emplace(idx, funde.size());
            funde.push_back(fund);
        } else {
            funde[it->second] = fund;
        }
    };
    for (const Json& fund : liste(wert(basis, "seite")))
        if (fund.is_object()) ablegen(fund);
    for (const Json& fund : liste(wert(neu, "seite"))) {
        if (!fund.is_object()) continue;
        // A field found before is never lost to a later attempt that did not find it.
        if (basis::json_wahr(wert(fund, "gefunden")) || !stelle.contains(wert(fund, "index"))) ablegen(fund);
    }

    Json raus = basis;
    raus["daten"] = std::move(alt_daten);
    Json seite = Json::array();
    for (Json& f : funde) seite.push_back(std::move(f));
    raus["seite"] = std::move(seite);
    // The block and state members describe the latest attempt only. They are overwritten even when
    // the new record lacks them, in which case they become null, so an old block does not linger.
    raus["sperre"] = wert(neu, "sperre");
    raus["zustand"] = wert(neu, "zustand");
    return raus;
}

// ---- Field roles and broken fields --------------------------------------------------

QString vorlagen_feldrolle(const Json& feld) {
    // The order of the tests decides, since a name can match several. Quantity names come first:
    // "staffelmenge" stays a quantity even with ist_preis set, whereas "staffel" alone on a price
    // field means the tier price. Without ist_preis, the name "staffelpreis" matches no group and
    // ends as "sonst:staffelpreis:text".
    const QString name = basis::falten(basis::trimmen(text(feld, "name")));
    const bool preis = basis::json_wahr(wert(feld, "ist_preis"));
    if (enthaelt_eines(name, {u"staffelmenge", u"staffel menge", u"staffel ab", u"ab menge", u"mengenstaffel",
                              u"bulk quantity", u"tier quantity"}))
        return QStringLiteral("staffelmenge");
    if (preis) {
        if (enthaelt_eines(name, {u"staffel", u"mengenpreis", u"bulk", u"tier"})) return QStringLiteral("staffelpreis");
        if (enthaelt_eines(name, {u"grundpreis", u"basispreis", u"unit price"})) return QStringLiteral("grundpreis");
        return QStringLiteral("preis");
    }
    if (enthaelt_eines(name, {u"bezeichnung", u"produktname", u"artikeltitel", u"produkt titel"}))
        return QStringLiteral("bezeichnung");
    if (enthaelt_eines(name, {u"artikelnummer", u"artikel-nr", u"art.-nr", u"sku", u"ean", u"gtin",
                              u"herstellernummer", u"mpn"}))
        return QStringLiteral("nummer");
    if (name.contains(u"bild")) return QStringLiteral("bild");
    if (enthaelt_eines(name, {u"aktion", u"angebot", u"promotion"})) return QStringLiteral("aktion");
    if (enthaelt_eines(name, {u"verfüg", u"verfueg", u"bestand", u"lieferbar"})) return QStringLiteral("verfuegbar");
    if (enthaelt_eines(name, {u"inhalt", u"gewicht", u"einheit", u"gebinde"})) return QStringLiteral("inhalt");
    // The name becomes part of the role, so differently named leftover fields don't fall into one
    // group. A template field can then stand in for such a field only if its name folds to the
    // same text.
    return QStringLiteral("sonst:") + name + QStringLiteral(":text");
}

QString feldrolle(const Json& feld) {
    // Plain substring tests, also inside words ("Ocean Blue" is an EAN field): stored
    // templates were set up with exactly these rules.
    const QString name = basis::falten(text(feld, "name"));
    // These tests must run before the template rules, which would put "ean" and "mpn" under
    // "nummer" and a price field named "uvp" under "preis". A struck-out price would then count as
    // the product's confirmed price.
    if (enthaelt_eines(name, {u"ean", u"gtin"})) return QStringLiteral("ean");
    if (enthaelt_eines(name, {u"hersteller", u"mpn"})) return QStringLiteral("hersteller_nr");
    if (enthaelt_eines(name, {u"originalpreis", u"streichpreis", u"uvp"})) return QStringLiteral("streichpreis");
    return vorlagen_feldrolle(feld);
}

// Pairs a field role with its key in the structured data. Roles that are not listed, such as
// "grundpreis" and the "sonst:" ones, have no structured source, and reparatur_noetig skips them
// in its field loop for that reason.
const std::vector<std::pair<QString, QString>>& DATENWEGE() {
    static const std::vector<std::pair<QString, QString>> WEGE = {
        {QStringLiteral("preis"), QStringLiteral("price")},
        {QStringLiteral("staffelpreis"), QStringLiteral("staffelpreis")},
        {QStringLiteral("staffelmenge"), QStringLiteral("staffelmenge")},
        {QStringLiteral("bezeichnung"), QStringLiteral("name")},
        {QStringLiteral("nummer"), QStringLiteral("sku")},
        {QStringLiteral("ean"), QStringLiteral("gtin")},
        {QStringLiteral("hersteller_nr"), QStringLiteral("mpn")},
        {QStringLiteral("bild"), QStringLiteral("image")},
        {QStringLiteral("aktion"), QStringLiteral("aktion_text")},
        {QStringLiteral("verfuegbar"), QStringLiteral("availability")},
        {QStringLiteral("inhalt"), QStringLiteral("weight")},
        {QStringLiteral("streichpreis"), QStringLiteral("streichpreis")},
    };
    return WEGE;
}

QString datenweg(const QString& rolle) {
    for (const auto& [r, schluessel] : DATENWEGE())
        if (r == rolle) return schluessel;
    return {};
}

// A field is broken when its result is missing or not "ok". Tier fields can also be broken while
// reading "ok": if a tier price field exists and neither the page record nor the fields give a
// complete table, both tier roles are marked, because prices and quantities are only useful
// together.
Idmenge defekte_felder(const Json& felder, const Json& ergebnisse) {
    const Ergebnisindex index = index_von(ergebnisse);
    Idmenge kaputt;
    bool staffelpreisfeld = false;
    for (const Json& feld : liste(felder)) {
        const Json& id = feld_id(feld);
        if (!ist_ok(ergebnis_fuer(index, id))) kaputt.insert(id);
        if (feldrolle(feld) == u"staffelpreis") staffelpreisfeld = true;
    }
    // A quantity field alone does not start the tier test; without a tier price field only the
    // status of each field counts.
    if (!staffelpreisfeld) return kaputt;

    const std::map<QString, QString> werte = werte_nach_rolle(felder, index);
    if (!staffel_vollstaendig(staffeln_von(seitensatz(index)), feldstaffeln(werte), preis_bestaetigt(felder, index))) {
        for (const Json& feld : liste(felder))
            if (ist_staffelrolle(feldrolle(feld))) kaputt.insert(feld_id(feld));
    }
    return kaputt;
}

// The tests run from strongest to weakest. A reported page status ends the matter, an expected but
// incomplete tier table asks for repair even if the fields read "ok", and only then are the broken
// fields weighed one by one.
bool reparatur_noetig(const Json& felder, const Json& ergebnisse, const Json& artikel) {
    const Ergebnisindex index = index_von(ergebnisse);
    const auto seite = index.find(Json("__aktion__"));
    const Json& ak = seite == index.end() ? NICHTS : seite->second;
    // A page that reported a problem (login, access, security check) is never repaired.
    if (!text(ak, "seitenstatus").isEmpty()) return false;
    if (staffel_erwartet(felder, artikel, ak) && !staffelbefund_vollstaendig(felder, ergebnisse)) return true;

    const Idmenge kaputt = defekte_felder(felder, ergebnisse);
    for (const Json& feld : liste(felder)) {
        const QString rolle = feldrolle(feld);
        if (datenweg(rolle).isEmpty()) continue;
        // Promotion, picture and struck-out price do have a structured key, but their absence
        // alone does not trigger a repair. When a repair runs for another reason, kandidaten still
        // replaces them if they are broken.
        if (rolle == u"aktion" || rolle == u"bild" || rolle == u"streichpreis") continue;
        if (!kaputt.contains(feld_id(feld))) continue;
        // A broken price or tier field asks for repair at once, whatever its last status was. The
        // status test below applies only to the remaining roles.
        if (rolle == u"preis" || ist_staffelrolle(rolle)) return true;
        // Known gaps (empty before, not on the page, no position) are no reason to repair.
        const QString vorher = basis::falten(text(feld, "letzter_status"));
        if (vorher != u"leer" && vorher != u"auf der seite nicht gefunden" && vorher != u"nicht eingerichtet")
            return true;
    }
    return false;
}

// Covers five members of each result, in list order, so two runs compare equal only when the same
// fields come in the same sequence with the same outcome. Missing members enter as null and keep
// the columns aligned.
QString signatur(const Json& ergebnisse) {
    Json sig = Json::array();
    for (const Json& e : liste(ergebnisse)) {
        Json zeile = Json::array();
        for (const char* k : {"feld_id", "wert", "zahl", "status", "ausweichweg"}) zeile.push_back(sortiert(wert(e, k)));
        sig.push_back(std::move(zeile));
    }
    return basis::json_qtext(sig, basis::JsonStil::python_roh);
}

// The main selector comes first and the alternatives follow in stored order, without blanks or
// repeats. Selector ".preis" with the stored alternatives [".preis", "#p"] gives ".preis", "#p".
// Callers rely on the first entry being the preferred one.
QStringList feld_wege(const Json& feld) {
    QStringList wege;
    const auto nehmen = [&](const QString& weg) {
        if (!basis::trimmen(weg).isEmpty() && !wege.contains(weg)) wege.push_back(weg);
    };
    nehmen(text(feld, "selektor"));
    const Json& alt = wert(feld, "selektor_alt");
    if (alt.is_array()) {
        for (const Json& w : alt) nehmen(text(w));
    } else if (alt.is_string()) {
        const std::optional<Json> gelesen = basis::json_versuchen(alt.get_ref<const std::string&>());
        // A stored text can be a JSON list, a JSON string or a bare selector that is not JSON.
        // Text that parses as something else, such as a number or a record, adds no way.
        if (gelesen && gelesen->is_array()) {
            for (const Json& w : *gelesen) nehmen(text(w));
        } else if (!gelesen || gelesen->is_string()) {
            // A stored plain selector (or a JSON text of one) is a single further way.
            nehmen(gelesen ? text(*gelesen) : text(alt));
        }
    }
    return wege;
}

// ---- Candidate position sets ----------------------------------------------------------

Json kandidaten(const Json& felder, const Json& vorlagen, const Json& gefunden, const Json& ergebnisse,
                const Json& artikel) {
    // Candidates come from the templates first, one each at most, and last from the detection
    // itself. Each one holds the complete field list, with only the broken fields changed. The
    // finds refer to fields by position, so this list must keep the order it was given in.
    const Json kopien = liste(felder);
    Idmenge kaputt = defekte_felder(kopien, ergebnisse);
    const Json& daten_roh = wert(gefunden, "daten");
    const Json daten = daten_roh.is_object() ? daten_roh : Json::object();

    std::map<Json, Json> dom;
    for (const Json& fund : liste(wert(gefunden, "seite")))
        if (fund.is_object()) dom[wert(fund, "index")] = fund;

    Json ak = Json::object();
    for (const Json& e : liste(ergebnisse)) {
        const Json& id = wert(e, "feld_id");
        if (id.is_string() && id.get_ref<const std::string&>() == "__aktion__") {
            ak = e;
            break;
        }
    }

    const bool staffel_pruefen = staffel_erwartet(kopien, artikel, ak) || staffel_erwartet(kopien, artikel, daten);
    const std::vector<preise::Staffel> erkannt_paare = staffeln_von(daten);
    const std::vector<preise::Staffel> vorher_paare = staffelpaare_im_befund(kopien, ergebnisse);
    // If detection found more tiers than the last run, say 4 against 2, the tier fields are
    // replaced although they read "ok"; otherwise the shorter table would stay in place.
    const bool reichere_staffel = erkannt_paare.size() > vorher_paare.size();
    if (reichere_staffel) {
        for (const Json& feld : kopien)
            if (ist_staffelrolle(feldrolle(feld))) kaputt.insert(feld_id(feld));
    }

    Json raus = Json::array();
    // Holds the field ids and selector ways of candidates already added. Two candidates with the
    // same ways are listed once under the first name, so a template takes precedence over the
    // nameless detection set.
    std::set<std::string> gesehen;
    // ersatz: field id -> a record of members to write over, or a selector text.
    const auto hinzufuegen = [&](const QString& name, const std::map<Json, Json>& ersatz, bool pruefen) {
        Json satz_felder = Json::array();
        Json sig = Json::array();
        for (const Json& feld : kopien) {
            // Works on a copy, because the next candidate must start from the unchanged field
            // again.
            Json neu = feld;
            const auto it = ersatz.find(feld_id(feld));
            if (it != ersatz.end() && it->second.is_object()) {
                for (auto m = it->second.begin(); m != it->second.end(); ++m) neu[m.key()] = m.value();
            } else if (it != ersatz.end() && !leer(it->second)) {
                // The old alternatives are cleared along with the selector. Otherwise feld_wege
                // would still offer the ways that just failed.
                neu["selektor"] = it->second;
                neu["selektor_alt"] = "";
            }
            Json wege = Json::array();
            for (const QString& w : feld_wege(neu)) wege.push_back(w.toStdString());
            sig.push_back(Json::array({feld_id(feld), std::move(wege)}));
            satz_felder.push_back(std::move(neu));
        }
        // Without replacements the set equals the current one and is worth listing only when a
        // tier check is wanted.
        if (ersatz.empty() && !pruefen) return;
        const std::string schluessel = basis::json_text(sig, basis::JsonStil::kanonisch);
        if (!gesehen.insert(schluessel).second) return;
        raus.push_back(Json{{"name", name.toStdString()},
                            {"felder", std::move(satz_felder)},
                            {"nur_pruefung", ersatz.empty() && !reichere_staffel}});
    };

    for (const Json& vorlage : liste(vorlagen)) {
        std::map<QString, std::vector<Json>> nach_rolle;
        for (const Json& vf : liste(wert(vorlage, "felder")))
            if (vf.is_object()) nach_rolle[feldrolle(vf)].push_back(vf);
        std::map<Json, Json> ersatz;
        for (const Json& feld : kopien) {
            const Json& id = feld_id(feld);
            if (!kaputt.contains(id)) continue;
            const auto gruppe = nach_rolle.find(feldrolle(feld));
            // Two template fields of one role leave it open which one is meant.
            if (gruppe == nach_rolle.end() || gruppe->second.size() != 1) continue;
            // Template ways a, b, c become selector a plus the JSON text of [b, c], a form that
            // feld_wege reads back into the same sequence.
            const QStringList wege = feld_wege(gruppe->second.front());
            if (wege.isEmpty()) continue;
            Json rest = Json::array();
            for (qsizetype i = 1; i < wege.size(); ++i) rest.push_back(wege[i].toStdString());
            ersatz[id] = Json{{"selektor", wege.front().toStdString()},
                              {"selektor_alt", basis::json_text(rest, basis::JsonStil::python)}};
        }
        hinzufuegen(text(vorlage, "name"), ersatz, false);
    }

    // Builds the last candidate from the detection. Structured data has priority over a position
    // found on the page, and a field with neither keeps its old ways.
    std::map<Json, Json> ersatz;
    for (size_t i = 0; i < kopien.size(); ++i) {
        const Json& feld = kopien[i];
        const Json& id = feld_id(feld);
        if (!kaputt.contains(id)) continue;
        const QString rolle = feldrolle(feld);
        const QString key = datenweg(rolle);
        if (!key.isEmpty() && !leer(wert(daten, key.toStdString().c_str()))) {
            // A tier text that yields no tier is no improvement, so the field keeps its present
            // selector.
            if (rolle.startsWith(u"staffel") && erkannt_paare.empty()) continue;
            // The leading "@" marks a structured key instead of a CSS selector, for example
            // "@price" for the role "preis"; find_verified_price tells the two apart by that sign.
            ersatz[id] = (QStringLiteral("@") + key).toStdString();
        } else if (rolle == u"preis" || rolle == u"bezeichnung" || rolle == u"nummer" || rolle == u"inhalt" ||
                   rolle == u"verfuegbar") {
            // Looked up by the field's position in the list, not by its id.
            const auto fund = dom.find(Json(static_cast<long long>(i)));
            if (fund == dom.end()) continue;
            const Json& selektor = wert(fund->second, "selektor");
            if (basis::json_wahr(wert(fund->second, "gefunden")) && !leer(selektor)) ersatz[id] = selektor;
        }
    }
    hinzufuegen(QString(), ersatz, staffel_pruefen);
    return raus;
}

// ---- Same-product check --------------------------------------------------------------

bool produkt_passt(const Json& referenz_satz, const Json& aktion_satz, const Json& probe_satz) {
    // Evidence is weighed in steps: a conflict or a different content refuses, matching numbers
    // accept, and names decide only when no number could be compared successfully. Missing records
    // read as empty, and without usable evidence the answer is false.
    const Json& referenz = satz_oder_leer(referenz_satz);
    const Json& aktion = satz_oder_leer(aktion_satz);
    const Json& probe = satz_oder_leer(probe_satz);
    // The page record has priority; the probe fills in only where the page's text is empty.
    const auto erster = [&](const char* a, const char* p) {
        const QString t = text(aktion, a);
        return t.isEmpty() ? text(probe, p) : t;
    };
    Json erkannt = Json::object();
    erkannt["ean"] = erster("gtin", "ean").toStdString();
    erkannt["hersteller_nr"] = erster("hersteller_nr", "hersteller_nr").toStdString();
    erkannt["haendler_nr"] = erster("haendler_nr", "haendler_nr").toStdString();
    erkannt["bezeichnung"] = erster("produktname", "bezeichnung").toStdString();

    const produktintelligenz::Identitaetsbewertung bewertung =
        produktintelligenz::identitaetsbewertung(produktintelligenz::Felder(erkannt),
                                                 produktintelligenz::Felder(Json(referenz)));
    if (bewertung.stufe == u"konflikt") return false;

    // Without a content field the product name is read for one, since names often carry it. The
    // comparison refuses only if both sides give a content, so a missing one is no objection.
    const QString soll_text = text(referenz, "inhalt").isEmpty() ? text(referenz, "bezeichnung") : text(referenz, "inhalt");
    const QString ist_text = text(aktion, "inhalt").isEmpty() ? text(erkannt, "bezeichnung") : text(aktion, "inhalt");
    const auto soll = produktintelligenz::inhalt_normalisieren(soll_text).schluessel();
    const auto ist = produktintelligenz::inhalt_normalisieren(ist_text).schluessel();
    if (soll && ist && !(*soll == *ist)) return false;

    bool passt = bewertung.code == u"ean_gleich" || bewertung.code == u"hersteller_gleich";
    // Each number known on both sides must agree. A matching hersteller_nr does not help if the
    // haendler_nr differs, because the first mismatch ends the check. A number missing on either
    // side neither supports nor refuses.
    for (const char* key : {"ean", "hersteller_nr", "haendler_nr"}) {
        QString alt = basis::falten(basis::trimmen(text(referenz, key)));
        QString neu = basis::falten(basis::trimmen(text(erkannt, key)));
        const bool ean = std::string_view(key) == "ean";
        if (ean) {
            alt = produktintelligenz::ean_ziffern(alt);
            neu = produktintelligenz::ean_ziffern(neu);
        }
        if (alt.isEmpty() || neu.isEmpty()) continue;
        // Digits only; a leading zero makes another EAN.
        const bool gleich = ean ? produktintelligenz::ean_gleich(alt, neu) : alt == neu;
        if (!gleich) return false;
        passt = true;
    }
    if (passt) return true;

    const QString soll_name = text(referenz, "bezeichnung");
    const QString ist_name = text(erkannt, "bezeichnung");
    if (basis::trimmen(soll_name).isEmpty() || basis::trimmen(ist_name).isEmpty()) return false;
    // Names that hold nothing comparable (only punctuation or filler words) are no evidence.
    if (produktintelligenz::_text_normalisieren(soll_name).isEmpty() ||
        produktintelligenz::_text_normalisieren(ist_name).isEmpty())
        return false;
    return produktintelligenz::textaehnlichkeit(soll_name, ist_name) >= 0.65;
}

// ---- Tier tables ---------------------------------------------------------------------

bool staffel_erwartet(const Json& felder, const Json& artikel, const Json& daten) {
    // One sign is enough: the flag in the given record, "staffel" in the article's template name,
    // or a field with a tier role. Callers pass either the page record or the detection data as
    // `daten`.
    if (basis::json_wahr(wert(daten, "staffel"))) return true;
    if (basis::falten(text(artikel, "vorlage_name")).contains(u"staffel")) return true;
    for (const Json& feld : liste(felder))
        if (ist_staffelrolle(feldrolle(feld))) return true;
    return false;
}

std::vector<preise::Staffel> staffelpaare_im_befund(const Json& felder, const Json& ergebnisse) {
    const Ergebnisindex index = index_von(ergebnisse);
    const std::vector<preise::Staffel> feld = feldstaffeln(werte_nach_rolle(felder, index));
    const std::vector<preise::Staffel> seite = staffeln_von(seitensatz(index));
    // The longer table is taken whole and the two are never merged; on a tie the page record wins.
    return feld.size() > seite.size() ? feld : seite;
}

bool staffelbefund_vollstaendig(const Json& felder, const Json& ergebnisse) {
    const bool bestaetigt = preis_bestaetigt(felder, index_von(ergebnisse));
    // The longer table is already chosen, so the second list stays empty.
    return staffel_vollstaendig(staffelpaare_im_befund(felder, ergebnisse), {}, bestaetigt);
}

bool staffel_vollstaendig(const std::vector<preise::Staffel>& auto_staffeln,
                          const std::vector<preise::Staffel>& feld_staffeln, bool regulaerer_preis_bestaetigt) {
    // Only the number of tiers counts, not whether the two lists agree. Two tiers suffice, a
    // single one needs a confirmed regular price beside it, and none is never complete.
    const size_t n = std::max(auto_staffeln.size(), feld_staffeln.size());
    if (n >= 2) return true;
    return n == 1 && regulaerer_preis_bestaetigt;
}

}  // namespace preisstellen_reparatur

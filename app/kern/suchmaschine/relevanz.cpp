/*
 * Scores, marks, filters and sorts search hits held as shared JSON records. Hits are first
 * rescored, either in place against a search term or as rated copies against an own article; both
 * ways leave `punkte` and `merch` in the record. filtern then reads these fields, after the price
 * check has possibly lowered some points, and returns the remaining records in display order.
 * Because records are shared, the marks of the term rescoring and of the price check show in every
 * list holding the same hit.
 */
#include "suchmaschine/relevanz.h"

#include "basis/text.h"
#include "matcher/bewertung.h"
#include "matcher/passung.h"
#include "matcher/trefferlisten.h"
#include "matcher/werte.h"
#include "matcher/woerter.h"


#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace suchmaschine {

namespace {

using basis::Json;

QStringList tokens_von(const QString& text) { return matcher::_tokens(matcher::normalisieren(text)); }

bool gesetzt(const Json& satz, const char* schluessel) {
    if (!satz.is_object()) return false;
    const auto it = satz.find(schluessel);
    return it != satz.end() && basis::json_wahr(*it);
}

// Infinite and NaN values count as missing. The sorts below rely on that: a NaN among their keys
// would break the strict ordering that std::sort and std::stable_sort require.
std::optional<double> zahl_von(const Json& satz, const char* schluessel) {
    if (!satz.is_object()) return std::nullopt;
    const auto it = satz.find(schluessel);
    if (it == satz.end() || !it->is_number()) return std::nullopt;
    const double wert = it->get<double>();
    if (!std::isfinite(wert)) return std::nullopt;
    return wert;
}

// A price only counts as a number; texts and flags are no price.
std::optional<double> preis_von(const Json& satz) { return zahl_von(satz, "preis"); }

// `punkte`, else `passgenauigkeit`, else 0.
double punkte_von(const Json& satz) {
    // A stored 0 is a number and wins here; the fallback is used only when `punkte` is missing or
    // not a finite number.
    if (const auto p = zahl_von(satz, "punkte")) return *p;
    if (const auto p = zahl_von(satz, "passgenauigkeit")) return *p;
    return 0.0;
}

bool hat_grund(const Json& satz, const char* grund) {
    const auto it = satz.find("gruende");
    if (it == satz.end() || !it->is_array()) return false;
    return std::any_of(it->begin(), it->end(),
                       [&](const Json& g) { return g.is_string() && g.get_ref<const std::string&>() == grund; });
}

// Gives the record's own list for appending. A missing value, or one that is not an array, is
// replaced by an empty array first.
Json& gruende(Json& satz) {
    auto it = satz.find("gruende");
    if (it == satz.end() || !it->is_array()) satz["gruende"] = Json::array();
    return satz["gruende"];
}

}  // namespace

const QStringList& MERCH_WOERTER() {
    static const QStringList woerter = [] {
        const char* const liste[] = {
            "anhaenger",   "armband",       "aufkleber",  "badetuch",    "banner",     "becher",
            "beutelset",   "button",        "cap",        "deko",        "dekoration", "eiswuerfel",
            "fahne",       "fanartikel",    "fanshop",    "figur",       "figuren",    "flagge",
            "flaschenoeffner", "formel",    "geldboerse", "geschenk",    "geschenkbox", "geschenkset",
            "glaeser",     "glas",          "gläser",     "gutschein",   "handtuch",   "hoodie",
            "jacke",       "kalender",      "kanne",      "kissen",      "kostuem",    "krug",
            "kuehlbox",    "kuehler",       "kuehlschrank", "kuehltasche", "leer",     "leergut",
            "liege",       "magnet",        "merch",      "modellauto",  "motorsport", "muetze",
            "oeffner",     "pin",           "portemonnaie", "poster",    "powerbank",  "pullover",
            "puzzle",      "racing",        "rennwagen",  "rucksack",    "sammler",    "sammlerstueck",
            "sammlung",    "schal",         "schirm",     "schluesselanhaenger", "set", "shirt",
            "socken",      "sonnenschirm",  "spielzeug",  "sticker",     "stuhl",      "tablett",
            "tasche",      "tasse",         "trikot",     "trikotsatz",  "tshirt",     "uhr",
            "untersetzer", "verkleidung",   "vintage"};
        QStringList l;
        // The list holds an umlaut, so the bytes have to be read as UTF-8.
        for (const char* w : liste) l << QString::fromUtf8(w);
        return l;
    }();
    return woerter;
}

// filtern looks for these anywhere inside the lowered title, so a new entry has to be in lower
// case.
const QStringList& _KEIN_PRODUKT() {
    static const QStringList phrasen = {QStringLiteral("suchergebnis"), QStringLiteral("suchergebnisse"),
                                        QStringLiteral("keine ergebnisse"), QStringLiteral("seite nicht gefunden"),
                                        QStringLiteral("404")};
    return phrasen;
}

// Works in one direction only: "glas" hits the token "glasflasche" but not "weinglas". An empty
// word would hit every token, so callers must not pass one.
bool _stamm_treffer(const QStringList& tokens, const QString& merch_wort) {
    return std::any_of(tokens.begin(), tokens.end(), [&](const QString& t) { return t.startsWith(merch_wort); });
}

QStringList fremde_merchwoerter(const QString& begriff, const QString& titel) {
    const QStringList b = tokens_von(begriff);
    const QStringList t = tokens_von(titel);
    QStringList gefunden;
    for (const QString& w : MERCH_WOERTER()) {
        // A word the term itself begins with is the product searched for, not an accessory:
        // "Cappuccino" must not make every cappuccino a "cap", "Capri-Sun" neither.
        if (_stamm_treffer(b, w)) continue;
        // One token can yield several entries: "geschenkset" gives both "geschenk" and
        // "geschenkset". The result follows the order of the word list, not that of the title.
        if (_stamm_treffer(t, w)) gefunden << w;
    }
    return gefunden;
}

bool _hat_ausschluss(const QString& titel, const QStringList& ausschluss) {
    if (ausschluss.isEmpty()) return false;
    QStringList woerter;
    for (const QString& eintrag : ausschluss) {
        const QString w = matcher::normalisieren(basis::trimmen(eintrag));
        // An entry that normalises to nothing is left out here, since every token begins with the
        // empty string and each title with a token would be excluded.
        if (!w.isEmpty()) woerter << w;
    }
    if (woerter.isEmpty()) return false;
    const QStringList t = tokens_von(titel);
    return std::any_of(woerter.begin(), woerter.end(), [&](const QString& w) { return _stamm_treffer(t, w); });
}

std::pair<int, QStringList> punkte_fuer_begriff(const QString& begriff, const QString& titel, const QString& rohtext,
                                                const std::optional<QStringList>& eigenschaften) {
    int p = matcher::passgenauigkeit_text(begriff, titel, rohtext.isEmpty() ? titel : rohtext, eigenschaften);
    QStringList f = fremde_merchwoerter(begriff, titel);
    // The cap only lowers: a fit of 85 becomes 20, a fit of 12 stays 12.
    if (!f.isEmpty()) p = std::min(p, 20);
    return {p, f};
}

Trefferliste nachbewerten_begriff(const QString& begriff, const Trefferliste& treffer_liste,
                                  const std::optional<QStringList>& eigenschaften) {
    for (const Treffer& t : treffer_liste) {
        // Such entries are passed over but stay in the returned list.
        if (!t || !t->is_object()) continue;
        Json& satz = *t;
        const QString titel = matcher::text_von(satz, "titel");
        const auto [p, f] = punkte_fuer_begriff(begriff, titel, matcher::text_von(satz, "rohtext"), eigenschaften);
        satz["passgenauigkeit"] = p;
        // Written along with `passgenauigkeit` because punkte_von prefers `punkte`; an older value
        // there would otherwise decide in filtern.
        satz["punkte"] = p;
        satz["merch"] = !f.isEmpty();
        Json& liste = gruende(satz);
        if (!f.isEmpty() && !hat_grund(satz, MERCH_GRUND)) liste.push_back(MERCH_GRUND);
    }
    return treffer_liste;
}

Trefferliste nachbewerten_artikel(const Json& artikel, const Trefferliste& treffer_liste) {
    Json eingang = Json::array();
    for (const Treffer& t : treffer_liste)
        if (t) eingang.push_back(*t);
    Json bewertet = matcher::treffer_bewerten(artikel, eingang);

    QStringList teile;
    for (const char* schluessel : {"marke", "bezeichnung"}) {
        const QString teil = matcher::text_von(artikel, schluessel);
        if (!teil.isEmpty()) teile << teil;
    }
    // Brand and designation together play the part of the search term, so an own article named
    // "Geschenkbox Pralinen" is not capped for a "Geschenkbox" in the title.
    const QString merch_begriff = teile.join(u' ');

    std::vector<std::pair<double, Json>> folge;
    folge.reserve(bewertet.size());
    for (Json& satz : bewertet) {
        if (!satz.is_object()) continue;
        const QStringList f = fremde_merchwoerter(merch_begriff, matcher::text_von(satz, "titel"));
        satz["merch"] = !f.isEmpty();
        // `merch` is set whatever the score, but points, level and reason change only above 25: a
        // hit with 60 drops to 25, one with 18 keeps its points and level as rated.
        if (!f.isEmpty() && zahl_von(satz, "punkte").value_or(0.0) > 25) {
            satz["punkte"] = 25;
            const auto it = satz.find("merkmale");
            // The level depends on the points, so it is worked out again from the lowered value;
            // otherwise it would still belong to the old score.
            satz["stufe"] = matcher::stufe_von(25, it == satz.end() ? Json::array() : *it).toStdString();
            gruende(satz).push_back(MERCH_GRUND);
        }
        const double punkte = zahl_von(satz, "punkte").value_or(0.0);
        // The points are read before the record is moved out; `bewertet` holds only spent records
        // after this loop.
        folge.emplace_back(punkte, std::move(satz));
    }
    // Compares the points alone, never the records, and leaves equal hits in the order the matcher
    // returned them.
    std::stable_sort(folge.begin(), folge.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    Trefferliste aus;
    aus.reserve(folge.size());
    for (auto& [punkte, satz] : folge) aus.push_back(std::make_shared<Json>(std::move(satz)));
    return aus;
}

void _preis_ausreisser_markieren(const Trefferliste& treffer_liste) {
    std::vector<double> preise;
    for (const Treffer& t : treffer_liste)
        if (t)
            if (const auto p = preis_von(*t); p && *p > 0) preise.push_back(*p);
    // With fewer than four positive prices nothing is marked.
    if (preise.size() < 4) return;
    std::sort(preise.begin(), preise.end());
    // For an even count this is the upper of the two middle prices. From 2, 3, 4 and 20 it takes
    // index 2, the 4, so the limit is 16 and the 20 is marked.
    const double bezug = preise[preise.size() / 2];
    for (const Treffer& t : treffer_liste) {
        if (!t) continue;
        const auto p = preis_von(*t);
        // Exactly four times the reference is still accepted, and a hit without a price is never
        // marked.
        if (!p || *p <= 4 * bezug) continue;
        Json& satz = *t;
        satz["preis_ausreisser"] = true;
        // The cap is its own guard against a second reason: on the next run the points are 40 and
        // no longer above it. At 40 the hit also falls below the default minimum of filtern, 45.
        if (zahl_von(satz, "punkte").value_or(0.0) > 40) {
            satz["punkte"] = 40;
            gruende(satz).push_back(AUSREISSER_GRUND);
        }
    }
}

Trefferliste filtern(const Trefferliste& treffer_liste, int mindest_punkte, const QStringList& ausschluss,
                     bool merch_zeigen, bool preis_pruefen) {
    // Has to run before the loop, since the lowered points decide there whether a hit stays. The
    // reference price therefore also rests on hits that are dropped afterwards.
    if (preis_pruefen) _preis_ausreisser_markieren(treffer_liste);

    Trefferliste behalten;
    for (const Treffer& t : treffer_liste) {
        if (!t || !t->is_object()) continue;
        const Json& satz = *t;
        const QString titel = matcher::text_von(satz, "titel");
        // A title of blanks shows as no title at all.
        if (basis::trimmen(titel).isEmpty()) continue;
        const QString klein = basis::klein(titel);
        if (std::any_of(_KEIN_PRODUKT().begin(), _KEIN_PRODUKT().end(), [&](const QString& m) { return klein.contains(m); }))
            continue;
        if (_hat_ausschluss(titel, ausschluss)) continue;
        // Relies on the mark left by the rescoring; a record without `merch` passes as a product.
        if (gesetzt(satz, "merch") && !merch_zeigen) continue;
        if (punkte_von(satz) < mindest_punkte) continue;
        behalten.push_back(t);
    }

    // Keys computed once; the stable sort keeps equal hits in their order.
    struct Schluessel {
        int ean, merch, fremd;
        double minus_punkte, preis;
        bool operator<(const Schluessel& b) const {
            return std::tie(ean, merch, fremd, minus_punkte, preis) <
                   std::tie(b.ean, b.merch, b.fremd, b.minus_punkte, b.preis);
        }
    };
    std::vector<std::pair<Schluessel, Treffer>> folge;
    folge.reserve(behalten.size());
    for (const Treffer& t : behalten) {
        const Json& satz = *t;
        const auto p = preis_von(satz);
        // Flags use 0 for the preferred side, and points are negated so that more points sort
        // first. Fractions are cut off, so 71.8 at 3.99 and 71.2 at 2.49 tie on points and the
        // cheaper one leads. Infinity puts a hit without a price behind every priced one it ties
        // with.
        folge.push_back({Schluessel{hat_grund(satz, EAN_GRUND) ? 0 : 1, gesetzt(satz, "merch") ? 1 : 0,
                                    gesetzt(satz, "fremd") ? 1 : 0, -std::trunc(punkte_von(satz)),
                                    p ? *p : std::numeric_limits<double>::infinity()},
                         t});
    }
    std::stable_sort(folge.begin(), folge.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Trefferliste aus;
    aus.reserve(folge.size());
    for (auto& [s, t] : folge) aus.push_back(std::move(t));
    return aus;
}

}  // namespace suchmaschine

/*
 * Puts a JSON list of postings into working order. Postings are grouped by domain, profile and
 * template name, ranked within their group and then dealt out one per group in turn, which spreads
 * those of one group across the result. From a given list size on, one posting per group is marked
 * "vorabtest" and moved to the front. Postings are moved rather than copied on the way, so
 * references into them must be used before each move.
 */
#include "abrufplan/abrufplan.h"

#include "basis/text.h"
#include "basis/zeit.h"
#include "db/domain.h"

#include <QString>

#include <algorithm>
#include <limits>
#include <tuple>
#include <vector>

namespace abrufplan {

namespace {

// A static object lets artikel_von return a reference even when there is no article.
const basis::Json& leer() {
    static const basis::Json nichts = basis::Json::object();
    return nichts;
}

// The result points into posten and becomes invalid once that is moved or changed.
const basis::Json& artikel_von(const basis::Json& posten) {
    if (!posten.is_object()) return leer();
    const auto it = posten.find("artikel");
    return it != posten.end() && it->is_object() ? *it : leer();
}

// The default applies only to a missing key or a non-object; a key that is present is converted
// even if its value is null.
QString text_von(const basis::Json& satz, const char* schluessel, const QString& standard = {}) {
    if (!satz.is_object()) return standard;
    const auto it = satz.find(schluessel);
    if (it == satz.end()) return standard;
    return basis::json_wert_text(*it, basis::JsonStil::python_roh);
}

// Order of the postings: important ones first, then never checked ones, then those whose
// last check failed, then the longest unchecked, then by id.
using Rang = std::tuple<int, int, int, double, double>;

// Importance, id and last result are kept beside the rank because the choice of a pre-test weighs
// them in a different order.
struct Eintrag {
    basis::Json posten;
    Rang rang;
    int wichtig_rang = 1;
    double id = 0;
    bool zuletzt_ok = false;
};

using Gruppenschluessel = std::tuple<QString, QString, QString>;

bool schluessel_kleiner(const Gruppenschluessel& a, const Gruppenschluessel& b) {
    if (int c = basis::codepunkt_vergleich(std::get<0>(a), std::get<0>(b))) return c < 0;
    if (int c = basis::codepunkt_vergleich(std::get<1>(a), std::get<1>(b))) return c < 0;
    return basis::codepunkt_vergleich(std::get<2>(a), std::get<2>(b)) < 0;
}

// A missing or non-numeric id stays 0, and a missing status reads as "neu", so it does not count
// as fine. A check time that cannot be parsed ranks like one never checked.
Eintrag eintrag_von(basis::Json posten) {
    Eintrag e;
    const basis::Json& artikel = artikel_von(posten);
    const auto wichtig = artikel.find("wichtig");
    e.wichtig_rang = wichtig != artikel.end() && basis::json_wahr(*wichtig) ? 0 : 1;
    const auto id = artikel.find("id");
    if (id != artikel.end() && id->is_number()) e.id = id->get<double>();
    e.zuletzt_ok = basis::falten(text_von(artikel, "letzter_status", QStringLiteral("neu"))) == u"ok";
    const auto geprueft = basis::iso_lesen(text_von(artikel, "letzte_pruefung"));
    const bool hat_pruefung = geprueft.has_value() && geprueft->isValid();
    // Postings without a check all get the same value here, so the id decides among them.
    const double sekunden = hat_pruefung ? double(geprueft->toMSecsSinceEpoch()) / 1000.0
                                         : -std::numeric_limits<double>::infinity();
    e.rang = Rang{e.wichtig_rang, hat_pruefung ? 1 : 0, e.zuletzt_ok ? 1 : 0, sekunden, e.id};
    // Must come last, since artikel refers into posten.
    e.posten = std::move(posten);
    return e;
}

struct Gruppe {
    Gruppenschluessel schluessel;
    std::vector<Eintrag> eintraege;
};

bool rang_kleiner(const Eintrag& a, const Eintrag& b) { return a.rang < b.rang; }

// Groups in order of their first posting's rank, then of their key.
void gruppen_ordnen(std::vector<Gruppe>& gruppen) {
    // front() requires that no group is empty; verzahnen removes the empty ones first.
    std::stable_sort(gruppen.begin(), gruppen.end(), [](const Gruppe& a, const Gruppe& b) {
        const Rang& ra = a.eintraege.front().rang;
        const Rang& rb = b.eintraege.front().rang;
        if (ra != rb) return ra < rb;
        return schluessel_kleiner(a.schluessel, b.schluessel);
    });
}

// One posting of each group in turn, until every group is used up.
void verzahnen(std::vector<Gruppe> gruppen, basis::Json& aus) {
    // Taking out a pre-test can leave a group empty.
    gruppen.erase(std::remove_if(gruppen.begin(), gruppen.end(), [](const Gruppe& g) { return g.eintraege.empty(); }),
                  gruppen.end());
    gruppen_ordnen(gruppen);
    // Groups A with a1, a2, a3 and B with b1 give a1, b1, a2, a3. The round in which no group has
    // anything left ends the loop.
    for (std::size_t runde = 0;; ++runde) {
        bool genommen = false;
        for (Gruppe& g : gruppen) {
            if (runde < g.eintraege.size()) {
                aus.push_back(std::move(g.eintraege[runde].posten));
                genommen = true;
            }
        }
        if (!genommen) break;
    }
}

}  // namespace

// Anything but an array gives an empty array. Otherwise each posting appears exactly once in the
// result, including entries that are not objects.
basis::Json posten_planen(basis::Json posten, int vorab_ab) {
    basis::Json aus = basis::Json::array();
    if (!posten.is_array()) return aus;
    const std::size_t anzahl = posten.size();
    aus.get_ref<basis::Json::array_t&>().reserve(anzahl);

    // basis::Json is a value type: each posting holds its own inner objects (also the
    // `vorlagen` list of a domain), so what a caller adds to one posting later does not show
    // in the others.
    std::vector<Gruppe> gruppen;
    for (basis::Json& p : posten) {
        basis::Json kopie = std::move(p);
        // Removes a mark the input already carries, so only postings chosen in this run have one.
        if (kopie.is_object()) kopie.erase("vorabtest");
        const basis::Json& artikel = artikel_von(kopie);
        // The key owns its strings, so it stays valid when kopie is moved into the entry below.
        Gruppenschluessel schluessel{db::domain_von(text_von(artikel, "url")), text_von(kopie, "profil"),
                                     text_von(artikel, "vorlage_name")};
        auto it = std::find_if(gruppen.begin(), gruppen.end(),
                               [&](const Gruppe& g) { return g.schluessel == schluessel; });
        if (it == gruppen.end()) {
            gruppen.push_back(Gruppe{schluessel, {}});
            // push_back may reallocate the vector, so the iterator is fetched again.
            it = gruppen.end() - 1;
        }
        it->eintraege.push_back(eintrag_von(std::move(kopie)));
    }
    // Only the emptied shells are left of the list.
    basis::Json().swap(posten);
    for (Gruppe& g : gruppen) std::stable_sort(g.eintraege.begin(), g.eintraege.end(), rang_kleiner);

    // With vorab_ab = 20, 19 postings are only interleaved, while 20 get pre-tests. Values below 1
    // count as 1, so an empty list always leaves here.
    if (anzahl < std::size_t(std::max(1, vorab_ab))) {
        verzahnen(std::move(gruppen), aus);
        return aus;
    }

    // One pre-test per group: among the postings last read fine (all when none was), the
    // important one first, then the lowest id.
    std::vector<Eintrag> vorab;
    for (Gruppe& g : gruppen) {
        const bool hat_ok = std::any_of(g.eintraege.begin(), g.eintraege.end(), [](const Eintrag& e) { return e.zuletzt_ok; });
        auto bester = g.eintraege.end();
        // Finds an entry in each group: groups are never empty here, and entries are skipped only
        // if another was read fine. If all were fine, an important one with id 9 beats unimportant
        // ones with ids 3 and 7. Equal candidates keep their rank order.
        for (auto it = g.eintraege.begin(); it != g.eintraege.end(); ++it) {
            if (hat_ok && !it->zuletzt_ok) continue;
            if (bester == g.eintraege.end() ||
                std::make_pair(it->wichtig_rang, it->id) < std::make_pair(bester->wichtig_rang, bester->id))
                bester = it;
        }
        Eintrag e = std::move(*bester);
        g.eintraege.erase(bester);
        if (e.posten.is_object()) e.posten["vorabtest"] = true;
        vorab.push_back(std::move(e));
    }
    // Sorts indices instead of the pre-tests, because vorab[i] belongs to gruppen[i] and the
    // tie-break needs that group's key. gruppen may therefore be moved away only after this sort.
    std::vector<std::size_t> reihe(vorab.size());
    for (std::size_t i = 0; i < reihe.size(); ++i) reihe[i] = i;
    std::stable_sort(reihe.begin(), reihe.end(), [&](std::size_t a, std::size_t b) {
        if (vorab[a].rang != vorab[b].rang) return vorab[a].rang < vorab[b].rang;
        return schluessel_kleiner(gruppen[a].schluessel, gruppen[b].schluessel);
    });
    for (std::size_t i : reihe) aus.push_back(std::move(vorab[i].posten));
    verzahnen(std::move(gruppen), aus);
    return aus;
}

}  // namespace abrufplan

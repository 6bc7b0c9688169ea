/*
 * Scores and orders lists of hits for an own article. treffer_bewerten copies each hit, adds the
 * fields computed by bewerten and sorts by points. nach_ablehnung then works in place: it caps
 * hits that resemble a rejected one and sorts again. Each of them takes one dictionary snapshot
 * for its whole run, so a swap in between cannot make entries of one list incomparable.
 */
#include "matcher/trefferlisten.h"

#include "einheiten/einheiten.h"
#include "matcher/bewertung.h"
#include "matcher/werte.h"
#include "matcher/woerter.h"

#include <algorithm>
#include <vector>

namespace matcher {

namespace {

const char* const SCHLUESSEL[] = {"punkte", "stufe", "gruende", "ean", "inhalt", "merkmale"};

// A hit that is no object, or whose points are missing or not a number, sorts as 0.
double punkte_von(const basis::Json& treffer) {
    if (!treffer.is_object()) return 0.0;
    const auto it = treffer.find("punkte");
    return it != treffer.end() && it->is_number() ? it->get<double>() : 0.0;
}

// Best first; equal points keep their order.
void nach_punkten_sortieren(basis::Json& liste) {
    std::vector<basis::Json> eintraege;
    eintraege.reserve(liste.size());
    for (basis::Json& t : liste) eintraege.push_back(std::move(t));
    std::stable_sort(eintraege.begin(), eintraege.end(),
                     [](const basis::Json& a, const basis::Json& b) { return punkte_von(a) > punkte_von(b); });
    liste = basis::Json::array();
    for (basis::Json& t : eintraege) liste.push_back(std::move(t));
}

// Compares the titles first and the pack sizes second. A title without usable words is never a
// duplicate, so empty hits do not match each other.
bool dubletten(const basis::Json& a, const basis::Json& b, double schwelle, const AktivesWoerterbuch& woerterbuch) {
    const QString titel_a = text_von(a, "titel");
    const QString titel_b = text_von(b, "titel");
    const QStringList wa = woerter(titel_a, false, woerterbuch);
    const QStringList wb = woerter(titel_b, false, woerterbuch);
    if (wa.isEmpty() || wb.isEmpty()) return false;
    // The word similarity depends on the direction, so the better of both counts; a short title
    // contained in a longer one can still match.
    if (std::max(_wortaehnlichkeit(wa, wb), _wortaehnlichkeit(wb, wa)) < schwelle) return false;
    const auto ia = einheiten::inhalt_lesen(titel_a);
    // Sizes decide only when both titles state one; otherwise the similar titles are enough.
    const auto ib = einheiten::inhalt_lesen(titel_b);
    // The same product in another pack size is another offer.
    if (ia && ib) return einheiten::mengen_aehnlichkeit(ia, ib) >= 0.995;
    return true;
}

}  // namespace

basis::Json treffer_bewerten(const basis::Json& artikel, const basis::Json& treffer_liste) {
    basis::Json liste = basis::Json::array();
    if (!treffer_liste.is_array()) return liste;
    // One dictionary for the whole list, and the own content read once from the article's
    // own fields: a content record passed in is read afresh.
    const auto woerterbuch = aktives_woerterbuch();
    basis::Json eigen = artikel.is_object() ? artikel : basis::Json::object();
    eigen.erase("inhalt_gelesen");
    const EigenerArtikel vorbereitet = artikel_vorbereiten(eigen, *woerterbuch);

    for (const basis::Json& treffer : treffer_liste) {
        basis::Json satz = bewerten(vorbereitet, treffer, *woerterbuch);
        // A hit that is no object becomes an object with just the computed fields, so the result
        // has as many entries as the input.
        basis::Json kopie = treffer.is_object() ? treffer : basis::Json::object();
        for (const char* schluessel : SCHLUESSEL) kopie[schluessel] = std::move(satz[schluessel]);
        liste.push_back(std::move(kopie));
    }
    nach_punkten_sortieren(liste);
    return liste;
}

bool sind_dubletten(const basis::Json& treffer_a, const basis::Json& treffer_b, double schwelle) {
    return dubletten(treffer_a, treffer_b, schwelle, *aktives_woerterbuch());
}

basis::Json& nach_ablehnung(basis::Json& treffer_liste, const basis::Json& abgelehnte) {
    if (!treffer_liste.is_array()) return treffer_liste;
    static const std::string GRUND = "ähnelt einem abgelehnten Treffer";
    const auto woerterbuch = aktives_woerterbuch();
    const auto aehnelt_abgelehntem = [&](const basis::Json& treffer) {
        return abgelehnte.is_array() && std::any_of(abgelehnte.begin(), abgelehnte.end(), [&](const basis::Json& a) {
                   return dubletten(treffer, a, 0.85, *woerterbuch);
               });
    };
    for (basis::Json& treffer : treffer_liste) {
        // A hit the user has confirmed keeps its points, however similar it is to a rejected one.
        if (!treffer.is_object() || text_von(treffer, "entscheidung") == u"bestaetigt") continue;
        if (!aehnelt_abgelehntem(treffer)) continue;
        // The cap only lowers: a hit already at or below it keeps its points.
        if (punkte_von(treffer) > DECKEL_ABGELEHNT) treffer["punkte"] = static_cast<int>(DECKEL_ABGELEHNT);
        basis::Json& gruende = treffer["gruende"];
        if (!gruende.is_array()) gruende = basis::Json::array();
        // The reason is added once, so running this again on the same list does not repeat it.
        if (std::find(gruende.begin(), gruende.end(), basis::Json(GRUND)) == gruende.end()) gruende.push_back(GRUND);
        const auto merkmale = treffer.find("merkmale");
        // The level is derived after the cap, so that it matches the lowered points.
        const QString stufe = stufe_von(punkte_von(treffer), merkmale != treffer.end() ? *merkmale : basis::Json());
        treffer["stufe"] = stufe.toStdString();
    }
    // Capped hits may now stand too high, so the order is restored.
    nach_punkten_sortieren(treffer_liste);
    return treffer_liste;
}

}  // namespace matcher

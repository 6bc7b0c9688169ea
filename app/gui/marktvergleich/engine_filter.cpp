/*
 * Turns raw search hits into the list to show: it marks price outliers, drops unsuitable hits and
 * sorts the rest. The small readers at the top take loosely typed JSON and treat missing or
 * wrongly typed fields as absent. Outlier marking comes first because it can lower a hit's points,
 * which both the threshold and the sort then read. Hits are shared, not copied, so these marks are
 * also seen by the caller's list.
 */
#include "marktvergleich/engine_filter.h"

#include "basis/text.h"
#include "matcher/werte.h"
#include "matcher/woerter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace marktvergleich {

const char* const AUSREISSER_GRUND = "Preis stark über dem Übrigen – prüfen";

namespace {

bool gesetzt(const basis::Json& satz, const char* schluessel) {
    if (!satz.is_object()) return false;
    const auto it = satz.find(schluessel);
    return it != satz.end() && basis::json_wahr(*it);
}

// A price only counts as a number; texts and flags are no price.
std::optional<double> preis_von(const basis::Json& satz) {
    if (!satz.is_object()) return std::nullopt;
    const auto it = satz.find("preis");
    if (it == satz.end() || !it->is_number()) return std::nullopt;
    const double wert = it->get<double>();
    // NaN must not get through: it compares false with everything and would break the ordering
    // that both sorts rely on.
    if (!std::isfinite(wert)) return std::nullopt;
    return wert;
}

double zahl_von(const basis::Json& satz, const char* schluessel, bool& vorhanden) {
    // `vorhanden` tells a stored 0 from a missing value. Because of it, punkte_von keeps `punkte`
    // at 0 and does not move on to `passgenauigkeit`.
    vorhanden = false;
    if (!satz.is_object()) return 0.0;
    const auto it = satz.find(schluessel);
    if (it == satz.end() || !it->is_number()) return 0.0;
    const double wert = it->get<double>();
    if (!std::isfinite(wert)) return 0.0;
    vorhanden = true;
    return wert;
}

// `punkte`, else `passgenauigkeit`, else 0.
double punkte_von(const basis::Json& satz) {
    bool da = false;
    const double punkte = zahl_von(satz, "punkte", da);
    if (da) return punkte;
    const double pass = zahl_von(satz, "passgenauigkeit", da);
    return da ? pass : 0.0;
}

bool hat_grund(const basis::Json& satz, const std::string& grund) {
    const auto it = satz.find("gruende");
    if (it == satz.end() || !it->is_array()) return false;
    return std::any_of(it->begin(), it->end(), [&](const basis::Json& g) { return g.is_string() && g.get<std::string>() == grund; });
}

// Flags prices above four times the middle price. With 2, 3, 3 and 20 the reference is the element
// at index 2, so 3, and 20 exceeds 12; a price of exactly 12 would pass. With an even count the
// upper of the two middle prices is used.
void ausreisser_markieren(const marktlauf::Trefferliste& liste) {
    std::vector<double> preise;
    for (const auto& t : liste)
        if (t)
            if (const auto p = preis_von(*t); p && *p > 0) preise.push_back(*p);
    // Needs at least four positive prices; with fewer, no hit is flagged.
    if (preise.size() < 4) return;
    std::sort(preise.begin(), preise.end());
    const double bezug = preise[preise.size() / 2];
    if (bezug <= 0) return;
    for (const auto& t : liste) {
        if (!t) continue;
        const auto p = preis_von(*t);
        if (!p || *p <= 4 * bezug) continue;
        basis::Json& satz = *t;
        satz["preis_ausreisser"] = true;
        bool da = false;
        const double punkte = zahl_von(satz, "punkte", da);
        // A hit with 90 points drops to 40 and gets the reason; one with 25 only gets the flag. As
        // 40 itself no longer qualifies, filtering the same hits again does not add the reason
        // twice.
        if (punkte > 40) {
            satz["punkte"] = 40;
            // Anything but an array is replaced first, since push_back on a JSON text or number
            // throws.
            if (!satz.contains("gruende") || !satz["gruende"].is_array()) satz["gruende"] = basis::Json::array();
            satz["gruende"].push_back(AUSREISSER_GRUND);
        }
    }
}

const QStringList& KEINE_PRODUKTSEITE() {
    static const QStringList liste = {QStringLiteral("suchergebnis"), QStringLiteral("suchergebnisse"),
                                      QStringLiteral("keine ergebnisse"), QStringLiteral("seite nicht gefunden"),
                                      QStringLiteral("404")};
    return liste;
}

}  // namespace

marktlauf::Trefferliste filtern(const marktlauf::Trefferliste& treffer_liste, int mindest_punkte,
                                const QStringList& ausschluss, bool merch_zeigen, bool preis_pruefen) {
    // Runs over all hits, so the middle price also includes those dropped below. With a threshold
    // of 50, an outlier capped at 40 falls out.
    if (preis_pruefen) ausreisser_markieren(treffer_liste);

    QStringList woerter;
    for (const QString& wort : ausschluss) {
        const QString w = basis::trimmen(matcher::normalisieren(wort));
        // An empty word must not stay in the list: every token starts with it, so each hit would
        // be excluded.
        if (!w.isEmpty()) woerter << w;
    }

    marktlauf::Trefferliste behalten;
    for (const auto& t : treffer_liste) {
        if (!t || !t->is_object()) continue;
        const basis::Json& satz = *t;
        const QString titel = matcher::text_von(satz, "titel");
        if (basis::trimmen(titel).isEmpty()) continue;
        // The phrases in KEINE_PRODUKTSEITE are matched against the lower-cased title, so new
        // entries there must be lower case.
        const QString klein = basis::klein(titel);
        if (std::any_of(KEINE_PRODUKTSEITE().begin(), KEINE_PRODUKTSEITE().end(),
                        [&](const QString& m) { return klein.contains(m); }))
            continue;
        if (!woerter.isEmpty()) {
            const QStringList tokens = matcher::_tokens(matcher::normalisieren(titel));
            const bool ausgeschlossen = std::any_of(woerter.begin(), woerter.end(), [&](const QString& w) {
                // Matches the beginning of a token only: "case" excludes a title with "cases", but
                // not one with "bookcase".
                return std::any_of(tokens.begin(), tokens.end(), [&](const QString& tok) { return tok.startsWith(w); });
            });
            if (ausgeschlossen) continue;
        }
        if (gesetzt(satz, "merch") && !merch_zeigen) continue;
        // Compares the exact points, so 49.6 fails a threshold of 50.
        if (punkte_von(satz) < mindest_punkte) continue;
        behalten.push_back(t);
    }

    // Keys computed once; a stable sort keeps equal hits in their order.
    struct Schluessel {
        int ean, merch, fremd;
        double minus_punkte, preis;
        bool operator<(const Schluessel& b) const {
            return std::tie(ean, merch, fremd, minus_punkte, preis) < std::tie(b.ean, b.merch, b.fremd, b.minus_punkte, b.preis);
        }
    };
    std::vector<std::pair<Schluessel, marktlauf::Treffer>> folge;
    folge.reserve(behalten.size());
    for (const auto& t : behalten) {
        const basis::Json& satz = *t;
        const auto p = preis_von(satz);
        // Smaller keys come first: matching EAN, then no merchandise, then not `fremd`, then more
        // points, then the lower price. Points lose their decimals, so 80.9 and 80.2 tie and the
        // price decides; a hit without a price goes last among equals. The EAN reason is compared
        // as exact text.
        folge.push_back({Schluessel{hat_grund(satz, "EAN stimmt überein") ? 0 : 1, gesetzt(satz, "merch") ? 1 : 0,
                                    gesetzt(satz, "fremd") ? 1 : 0, -std::trunc(punkte_von(satz)),
                                    p ? *p : std::numeric_limits<double>::infinity()},
                         t});
    }
    std::stable_sort(folge.begin(), folge.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    marktlauf::Trefferliste aus;
    aus.reserve(folge.size());
    for (auto& [s, t] : folge) aus.push_back(std::move(t));
    return aus;
}

}  // namespace marktvergleich

// Where the own selling prices stand against the market (Datenbank::marktposition_auswerten).
// The group overview does the heavy part (every source's comparable gross price); what is
// left here is a median and a few sums per own article.

#include "db/datenbank.h"
#include "db/gruppen.h"
#include "db/marktposition.h"

#include "basis/text.h"
#include "basis/zahlen.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace db {

namespace {

// Rows of the group overview pass a source filter, become one price list per own article, and end
// as gap entries or as a comparison row. Each comparison row is counted into its area at once; the
// area means, both sort orders and the overall figures follow after the loop, because they need
// the complete set of rows. The helpers ahead of the method keep sums, sorting and column lookup
// well defined where a value is missing or is no number.
const QString STANDARDPROFIL = QStringLiteral("Standard");

// Sum with Neumaier's compensation, the correction added last when it is finite and not 0.
double kompensierte_summe(const std::vector<double>& werte) {
    double summe = 0.0;
    double korrektur = 0.0;
    for (const double x : werte) {
        const double t = summe + x;
        // The digits lost in `t` are recovered by subtracting from the larger operand first. For
        // 1e16, 1, -1e16 the plain sum ends at 0, the correction holds 1, and the result is 1.
        if (std::fabs(summe) >= std::fabs(x))
            korrektur += (summe - t) + x;
        else
            korrektur += (x - t) + summe;
        summe = t;
    }
    // Once the sum reaches infinity the correction turns into NaN; skipping it keeps the infinity.
    if (korrektur != 0.0 && std::isfinite(korrektur)) summe += korrektur;
    return summe;
}

std::optional<double> gerundetes_mittel(const std::vector<double>& werte) {
    // Happens for an area whose rows all have a median of 0: it gets no mean instead of 0/0.
    if (werte.empty()) return std::nullopt;
    return basis::runden(kompensierte_summe(werte) / static_cast<double>(werte.size()), 1);
}

// The sort key of a distance: the larger the deviation either way, the earlier; none counts
// as 0. A value that is no number counts as 0 too, so that the order stays strict.
double abstandsschluessel(const std::optional<double>& prozent) {
    if (!prozent || std::isnan(*prozent)) return 0.0;
    // Negated so that an ascending sort puts large deviations first: -12 and +12 both give -12,
    // ahead of -3 for 3.
    return -std::fabs(*prozent);
}

// Ascending, a value that is no number last: a damaged price must not break the sort.
bool preis_vor(double a, double b) {
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
    return a < b;
}

QString bereich_text(const QString& bereich) { return bereich.isEmpty() ? LEERER_BEREICH : bereich; }

// Column positions of the source rows, looked up once per column list.
class Quellspalten {
public:
    int aktiv(const Zeile& z) { return stellen(z).first; }
    int profil(const Zeile& z) { return stellen(z).second; }

private:
    const std::pair<int, int>& stellen(const Zeile& z) {
        // The cache is keyed by the address of the column list, so rows sharing one list cost a
        // pointer comparison instead of two name lookups.
        if (&z.spalten() != liste_) {
            liste_ = &z.spalten();
            stellen_ = {z.stelle_von(u"aktiv"), z.stelle_von(u"browserprofil")};
        }
        return stellen_;
    }
    const QStringList* liste_ = nullptr;
    std::pair<int, int> stellen_{-1, -1};
};

}  // namespace

MarktpositionErgebnis Datenbank::marktposition_auswerten(const QString& bereich, const QString& domain,
                                                         const QString& profil) {
    // The sources taking part: active ones (a missing or empty mark counts as active) of the
    // chosen profile, a source without profile counting as "Standard".
    Quellspalten sp;
    const std::vector<Gruppe> gruppen = gruppen_uebersicht_von([&](const Zeile& z) {
        const int a = sp.aktiv(z);
        if (a >= 0 && !ist_null(z[a]) && !ist_gesetzt(z[a])) return false;
        // An empty filter admits every profile, sources without one included.
        if (profil.isEmpty()) return true;
        const int p = sp.profil(z);
        const QString name = p < 0 ? QString() : als_text(z[p]);
        return (name.isEmpty() ? STANDARDPROFIL : name) == profil;
    });

    MarktpositionErgebnis e;
    // Keeps the raw percentages beside the area's record, since the mean can only be formed after
    // the last row.
    struct Bereichsstand {
        MarktpositionBereich bereich;
        std::vector<double> abstaende;
    };
    std::vector<Bereichsstand> bereiche;
    std::map<QString, size_t> bereich_index;

    for (const Gruppe& g : gruppen) {
        // The area filter comes before the count, the shop filter after it: an article without a
        // price from the chosen shop still counts and is listed as lacking a market price.
        if (!bereich.isEmpty() && g.bereich != bereich) continue;
        ++e.artikel;

        std::vector<double> preise;
        preise.reserve(g.preise.size());
        for (const Preiszeile& z : g.preise)
            if (domain.isEmpty() || z.shop == domain) preise.push_back(z.vergleichspreis);

        const MarktpositionLuecke luecke{g.eigene_nummer, g.bezeichnung, bereich_text(g.bereich)};
        // The two gap tests are independent, so an article lacking both prices appears in both
        // lists. The gap counts plus the comparable rows can therefore exceed `artikel`.
        if (!g.eigener_preis_brutto) {
            ++e.ohne_vk;
            e.ohne_vk_details.push_back(luecke);
        }
        if (preise.empty()) {
            ++e.ohne_markt;
            e.ohne_markt_details.push_back(luecke);
        }
        if (!g.eigener_preis_brutto || preise.empty()) continue;

        std::sort(preise.begin(), preise.end(), preis_vor);
        const size_t n = preise.size();
        // The list is sorted and not empty here, so an even count is at least 2 and both indices
        // are valid: 10, 12, 14, 20 gives 13.
        const double median = n % 2 ? preise[n / 2] : (preise[n / 2 - 1] + preise[n / 2]) / 2.0;
        const double eigen = *g.eigener_preis_brutto;

        MarktpositionZeile zeile;
        zeile.eigene_nummer = g.eigene_nummer;
        zeile.bezeichnung = g.bezeichnung;
        zeile.bereich = bereich_text(g.bereich);
        zeile.eigener_preis = eigen;
        zeile.eigener_preis_eingabe = g.eigener_preis.value_or(eigen);
        zeile.vk_preisbasis = g.vk_preisbasis.isEmpty() ? QStringLiteral("brutto") : g.vk_preisbasis;
        zeile.mwst_satz = g.mwst_satz;
        zeile.markt_min = preise.front();
        zeile.markt_median = median;
        zeile.markt_max = preise.back();
        zeile.abstand = eigen - median;
        if (median != 0.0) zeile.abstand_prozent = zeile.abstand / median * 100.0;
        // Judged on the unrounded percentage with the limit included: 102 against a median of 100
        // is "marktgleich", 103 is "darueber". A median of 0 has no percentage and also counts as
        // "marktgleich".
        if (!zeile.abstand_prozent || std::fabs(*zeile.abstand_prozent) <= 2.0)
            zeile.lage = QStringLiteral("marktgleich");
        else if (*zeile.abstand_prozent < 0.0)
            zeile.lage = QStringLiteral("darunter");
        else
            zeile.lage = QStringLiteral("darueber");
        // Equal prices do not push the own one back: 12 against 10, 12, 14 is position 2. Above
        // all n market prices it is n + 1.
        zeile.position = 1 + std::count_if(preise.begin(), preise.end(), [eigen](double p) { return p < eigen; });
        zeile.marktpreise = static_cast<qint64>(n);

        // The size passed in is the index the new element gets from the push_back below. Indices
        // stay valid when the vector grows, which references would not.
        const auto [stelle, neu] = bereich_index.try_emplace(zeile.bereich, bereiche.size());
        if (neu) {
            Bereichsstand b;
            b.bereich.bereich = zeile.bereich;
            bereiche.push_back(std::move(b));
        }
        Bereichsstand& b = bereiche[stelle->second];
        ++b.bereich.vergleichbar;
        if (zeile.lage == u"darunter") ++b.bereich.darunter;
        else if (zeile.lage == u"darueber") ++b.bereich.darueber;
        else ++b.bereich.marktgleich;
        // A row without a percentage is counted in its area but left out of the mean.
        if (zeile.abstand_prozent) b.abstaende.push_back(*zeile.abstand_prozent);

        e.details.push_back(std::move(zeile));
    }

    for (Bereichsstand& b : bereiche) {
        b.bereich.abstand_prozent = gerundetes_mittel(b.abstaende);
        e.bereiche.push_back(std::move(b.bereich));
    }

    // Largest deviation first, then by the folded own number; stable for equal keys.
    {
        // Keys are computed once per row, so folding is not repeated in every comparison. Sorting
        // indices leaves the records in place, matching their keys, until each is moved once.
        std::vector<std::pair<double, QString>> schluessel;
        schluessel.reserve(e.details.size());
        for (const MarktpositionZeile& z : e.details)
            schluessel.emplace_back(abstandsschluessel(z.abstand_prozent), basis::falten(z.eigene_nummer));
        std::vector<size_t> folge(e.details.size());
        std::iota(folge.begin(), folge.end(), size_t{0});
        std::stable_sort(folge.begin(), folge.end(), [&](size_t a, size_t b) {
            if (schluessel[a].first != schluessel[b].first) return schluessel[a].first < schluessel[b].first;
            return basis::codepunkt_vergleich(schluessel[a].second, schluessel[b].second) < 0;
        });
        std::vector<MarktpositionZeile> sortiert;
        sortiert.reserve(folge.size());
        for (const size_t i : folge) sortiert.push_back(std::move(e.details[i]));
        e.details = std::move(sortiert);
    }
    {
        std::vector<std::pair<double, QString>> schluessel;
        // Areas are ordered by their rounded mean, so 2.96 and 3.04 tie at 3.0 and the folded name
        // decides.
        for (const MarktpositionBereich& b : e.bereiche)
            schluessel.emplace_back(abstandsschluessel(b.abstand_prozent), basis::falten(b.bereich));
        std::vector<size_t> folge(e.bereiche.size());
        std::iota(folge.begin(), folge.end(), size_t{0});
        std::stable_sort(folge.begin(), folge.end(), [&](size_t a, size_t b) {
            if (schluessel[a].first != schluessel[b].first) return schluessel[a].first < schluessel[b].first;
            return basis::codepunkt_vergleich(schluessel[a].second, schluessel[b].second) < 0;
        });
        std::vector<MarktpositionBereich> sortiert;
        for (const size_t i : folge) sortiert.push_back(std::move(e.bereiche[i]));
        e.bereiche = std::move(sortiert);
    }

    std::vector<double> alle;
    // The overall mean weighs rows, not areas: one row at 10 % and three at 2 % give 4.0, where
    // averaging the two area means would give 6.0.
    for (const MarktpositionZeile& z : e.details) {
        if (z.abstand_prozent) alle.push_back(*z.abstand_prozent);
        if (z.lage == u"darunter") ++e.darunter;
        else if (z.lage == u"darueber") ++e.darueber;
        else ++e.marktgleich;
    }
    e.abstand_prozent = gerundetes_mittel(alle);
    e.vergleichbar = static_cast<qint64>(e.details.size());
    return e;
}

}  // namespace db

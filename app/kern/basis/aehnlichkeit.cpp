#include "basis/aehnlichkeit.h"

#include "basis/text.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <unordered_map>

namespace basis {

namespace {

class Vergleicher {
public:
    Vergleicher(std::u32string a, std::u32string b) : a_(std::move(a)), b_(std::move(b)) {
        const auto n = static_cast<qsizetype>(b_.size());
        for (qsizetype j = 0; j < n; ++j) index_[b_[static_cast<size_t>(j)]].push_back(j);
        // In a b of 200 characters or more, a character occurring more than len/100 + 1 times
        // is popular and leaves the index: it cannot start a block, only extend one.
        if (n >= 200) {
            const auto grenze = static_cast<size_t>(n / 100 + 1);
            std::erase_if(index_, [grenze](const auto& eintrag) { return eintrag.second.size() > grenze; });
        }
        for (auto& zeile : laengen_) zeile.assign(static_cast<size_t>(n) + 1, Lauf{});
    }

    std::vector<Block> bloecke() {
        const auto la = static_cast<qsizetype>(a_.size()), lb = static_cast<qsizetype>(b_.size());
        struct Bereich {
            qsizetype alo, ahi, blo, bhi;
        };
        std::vector<Bereich> schlange{{0, la, 0, lb}};
        std::vector<Block> gefunden;
        while (!schlange.empty()) {
            const Bereich r = schlange.back();
            schlange.pop_back();
            const Block x = laengster(r.alo, r.ahi, r.blo, r.bhi);
            if (x.laenge == 0) continue;
            gefunden.push_back(x);
            if (r.alo < x.a && r.blo < x.b) schlange.push_back({r.alo, x.a, r.blo, x.b});
            if (x.a + x.laenge < r.ahi && x.b + x.laenge < r.bhi)
                schlange.push_back({x.a + x.laenge, r.ahi, x.b + x.laenge, r.bhi});
        }
        std::sort(gefunden.begin(), gefunden.end(), [](const Block& x, const Block& y) {
            return std::tie(x.a, x.b, x.laenge) < std::tie(y.a, y.b, y.laenge);
        });
        std::vector<Block> zusammen;
        Block offen;
        for (const Block& y : gefunden) {
            if (offen.a + offen.laenge == y.a && offen.b + offen.laenge == y.b) {
                offen.laenge += y.laenge;
            } else {
                if (offen.laenge) zusammen.push_back(offen);
                offen = y;
            }
        }
        if (offen.laenge) zusammen.push_back(offen);
        zusammen.push_back({la, lb, 0});
        return zusammen;
    }

private:
    // Run length ending at b[j] for one row of a; valid only when `zeile` is that row's
    // stamp, so rows need no clearing.
    struct Lauf {
        qsizetype laenge = 0;
        unsigned long long zeile = 0;
    };

    Block laengster(qsizetype alo, qsizetype ahi, qsizetype blo, qsizetype bhi) {
        Block best{alo, blo, 0};
        for (qsizetype i = alo; i < ahi; ++i) {
            const unsigned long long stempel = ++zeilen_;
            auto& neu = laengen_[stempel & 1];
            const auto& alt = laengen_[(stempel - 1) & 1];
            const auto it = index_.find(a_[static_cast<size_t>(i)]);
            if (it == index_.end()) continue;  // the row stays empty: stamps move on
            for (qsizetype j : it->second) {
                if (j < blo) continue;
                if (j >= bhi) break;
                // Position j-1 of the previous row, shifted by one so that j = 0 has a slot.
                const Lauf& vorher = alt[static_cast<size_t>(j)];
                const qsizetype k = (i > alo && vorher.zeile == stempel - 1 ? vorher.laenge : 0) + 1;
                neu[static_cast<size_t>(j) + 1] = {k, stempel};
                if (k > best.laenge) best = {i - k + 1, j - k + 1, k};
            }
        }
        // Extension over equal neighbours; it may take in popular characters.
        while (best.a > alo && best.b > blo && a_[static_cast<size_t>(best.a - 1)] == b_[static_cast<size_t>(best.b - 1)])
            --best.a, --best.b, ++best.laenge;
        while (best.a + best.laenge < ahi && best.b + best.laenge < bhi &&
               a_[static_cast<size_t>(best.a + best.laenge)] == b_[static_cast<size_t>(best.b + best.laenge)])
            ++best.laenge;
        return best;
    }

    std::u32string a_, b_;
    std::unordered_map<char32_t, std::vector<qsizetype>> index_;
    std::vector<Lauf> laengen_[2];
    unsigned long long zeilen_ = 0;
};

}  // namespace

std::vector<Block> passende_bloecke(QStringView a, QStringView b) {
    return Vergleicher(codepunkte(a), codepunkte(b)).bloecke();
}

double sequenz_quote(QStringView a, QStringView b) {
    const auto pa = codepunkte(a), pb = codepunkte(b);
    const auto summe = pa.size() + pb.size();
    if (summe == 0) return 1.0;
    qsizetype treffer = 0;
    for (const Block& x : Vergleicher(pa, pb).bloecke()) treffer += x.laenge;
    return 2.0 * static_cast<double>(treffer) / static_cast<double>(summe);
}

}  // namespace basis

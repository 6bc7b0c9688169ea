/*
 * Turns one seed into a repeatable stream: the same seed and the same order of calls give the same
 * draws. The constructor spreads the seed over the state s_, naechste() advances it, and the
 * range, fraction and weighted draws are all derived from naechste().
 */
#include "bench.h"

#include <limits>

namespace bench {

namespace {

quint64 splitmix(quint64& x) {
    quint64 z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

quint64 rotl(quint64 x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

Zufall::Zufall(quint64 saat) {
    // splitmix moves saat on at each call, so the words differ and cannot all be zero, a state
    // naechste() would never leave.
    for (quint64& s : s_) s = splitmix(saat);
}

quint64 Zufall::naechste() {
    const quint64 ergebnis = rotl(s_[1] * 5, 7) * 9;
    const quint64 t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return ergebnis;
}

qint64 Zufall::ganz(qint64 von, qint64 bis) {
    // Needs von <= bis. Unsigned, so wide ranges cannot overflow; -3 to 3 gives 7.
    const quint64 spanne = static_cast<quint64>(bis) - static_cast<quint64>(von) + 1;
    if (spanne == 0) return static_cast<qint64>(naechste());  // the whole 64-bit range
    // Rejection keeps every value equally likely.
    const quint64 grenze = std::numeric_limits<quint64>::max() - std::numeric_limits<quint64>::max() % spanne;
    quint64 x;
    do x = naechste();
    while (x >= grenze);
    return static_cast<qint64>(static_cast<quint64>(von) + x % spanne);
}

double Zufall::zahl() { return static_cast<double>(naechste() >> 11) * 0x1.0p-53; }

size_t Zufall::gewichtet(const std::vector<double>& gewichte) {
    double summe = 0;
    for (double g : gewichte) summe += g;
    double x = zahl() * summe;
    // Weights 1, 0, 3 with x = 2: index 0 leaves x = 1, index 1 is passed, index 2 is returned.
    for (size_t i = 0; i < gewichte.size(); ++i) {
        if (x < gewichte[i]) return i;
        x -= gewichte[i];
    }
    // Rounding can leave x just above the last boundary: the last positive weight.
    for (size_t i = gewichte.size(); i-- > 0;)
        if (gewichte[i] > 0) return i;
    return 0;
}

}  // namespace bench

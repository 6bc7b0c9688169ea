#include "datenpflege/uebernahme.h"

#include <QMutex>
#include <QMutexLocker>

namespace datenpflege {

namespace {

struct Merker {
    QMutex sperre;
    std::optional<Uebernahme> letzte;
};

Merker& merker() {
    static Merker m;
    return m;
}

}  // namespace

std::pair<bool, QString> uebernahme_anwenden() {
    const std::pair<bool, QString> ergebnis{false, QString()};
    if (ergebnis.first) uebernahme_merken(Uebernahme{ergebnis.second, {}});
    return ergebnis;
}

void uebernahme_merken(const Uebernahme& uebernahme) {
    Merker& m = merker();
    QMutexLocker halten(&m.sperre);
    m.letzte = uebernahme;
}

std::optional<Uebernahme> letzte_uebernahme_holen() {
    Merker& m = merker();
    QMutexLocker halten(&m.sperre);
    std::optional<Uebernahme> ergebnis;
    ergebnis.swap(m.letzte);
    return ergebnis;
}

}  // namespace datenpflege

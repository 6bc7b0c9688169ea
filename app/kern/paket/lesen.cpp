#include "paket/einspielen.h"

#include "basis/fehler.h"

namespace paket {

using basis::Json;

void Paketinhalt::artikel_durchgehen(const std::function<void(size_t, const Json&)>& je_satz) const {
    if (!pfad.isEmpty()) throw basis::Laufzeitfehler(QStringLiteral("noch nicht fertig"));
    const auto it = daten.find("artikel");
    if (it == daten.end() || !it->is_array()) return;
    for (size_t i = 0; i < it->size(); ++i) je_satz(i, (*it)[i]);
}

Paketinhalt paket_einlesen(const QString&, const std::function<void(qint64, qint64)>&, const std::atomic<bool>*) {
    throw basis::Laufzeitfehler(QStringLiteral("noch nicht fertig"));
}

}  // namespace paket

#include "marktlauf/lauf.h"

namespace marktlauf {

namespace {

Fabrik& installiert() {
    static Fabrik f;
    return f;
}

}  // namespace

Treffer treffer(basis::Json satz) {
    return std::make_shared<basis::Json>(satz.is_object() ? std::move(satz) : basis::Json::object());
}

void fabrik_setzen(Fabrik fabrik) { installiert() = std::move(fabrik); }

Lauf* erzeugen(db::Datenbank& datenbank, const Laufoptionen& optionen, QObject* eltern) {
    // A copy: a factory may install another while it builds.
    const Fabrik f = installiert();
    return f ? f(datenbank, optionen, eltern) : nullptr;
}

}  // namespace marktlauf

#include "marktpruefung/eintraege.h"

namespace marktpruefung {

basis::Json eintraege_json(const QList<Eintrag>& eintraege) {
    basis::Json liste = basis::Json::array();
    for (const Eintrag& e : eintraege) liste.push_back(basis::Json::array({e.first.toStdString(), e.second.toStdString()}));
    return liste;
}

QList<Eintrag> eintraege_aus_json(const basis::Json& wert) {
    QList<Eintrag> aus;
    if (!wert.is_array()) return aus;
    for (const basis::Json& e : wert) {
        if (!e.is_array() || e.size() != 2 || !e[0].is_string() || !e[1].is_string()) continue;
        aus.append({QString::fromStdString(e[0].get<std::string>()), QString::fromStdString(e[1].get<std::string>())});
    }
    return aus;
}

}  // namespace marktpruefung

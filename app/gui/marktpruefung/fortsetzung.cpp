#include "marktpruefung/fortsetzung.h"

#include "basis/uhr.h"
#include "basis/zeit.h"
#include "db/datenbank.h"
#include "marktpruefung/eintraege.h"
#include "marktpruefung/lauf.h"

#include <cmath>

using basis::Json;

namespace marktpruefung {

namespace {

// A stored index as a whole number: missing and null count as 0; a number with a fraction
// or any other kind makes the record unusable.
std::optional<qint64> ganz(const Json& satz, const char* schluessel) {
    const auto stelle = satz.find(schluessel);
    if (stelle == satz.end() || stelle->is_null()) return 0;
    if (stelle->is_number_integer()) return stelle->get<qint64>();
    if (stelle->is_number_float()) {
        const double d = stelle->get<double>();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9e15) return qint64(d);
    }
    return std::nullopt;
}

bool gleiche_artikel_id(const Json& satz, std::optional<qint64> artikel_id) {
    const auto stelle = satz.find("artikel_id");
    if (stelle == satz.end() || stelle->is_null()) return !artikel_id.has_value();
    if (!artikel_id) return false;
    if (stelle->is_number_integer()) return stelle->get<qint64>() == *artikel_id;
    if (stelle->is_number_float()) return stelle->get<double>() == double(*artikel_id);
    return false;
}

}  // namespace

void marktcheck_fortsetzung_speichern(db::Datenbank& db, std::optional<qint64> artikel_id, const Marktlauf* lauf) {
    if (!lauf) return;
    const QStringList& maerkte = lauf->auto_maerkte;
    qint64 index = lauf->auto_index;
    // The list pass raises the index when it starts a market: outside the pauses between
    // markets the one before the index was not finished and must be visited again.
    if (lauf->phase != QLatin1String("auto_zwischen") && lauf->phase != QLatin1String("fertig"))
        index = std::max<qint64>(0, index - 1);
    if (maerkte.isEmpty() || index <= 0 || index >= maerkte.size()) return;

    const Json auto_treffer = lauf->auto_treffer.is_array() ? lauf->auto_treffer : Json::array();
    Json satz = Json::object();
    satz["zeit"] = basis::iso_mit_versatz(basis::jetzt().toLocalTime()).toStdString();
    satz["artikel_id"] = artikel_id ? Json(*artikel_id) : Json(nullptr);
    satz["adresse"] = lauf->adresse.toStdString();
    satz["auto_index"] = index;
    satz["auto_maerkte"] = basis::json_liste(maerkte);
    satz["treffer"] = eintraege_json(lauf->treffer);
    satz["nicht_verfuegbar"] = eintraege_json(lauf->nicht_verfuegbar);
    satz["fehler"] = eintraege_json(lauf->fehler);
    satz["auto_treffer"] = auto_treffer;
    satz["auto_nicht_verfuegbar"] = eintraege_json(lauf->auto_nicht_verfuegbar);
    satz["auto_fehler"] = eintraege_json(lauf->auto_fehler);
    db.einstellung_setzen(FORTSETZUNG_SCHLUESSEL, basis::json_qtext(satz, basis::JsonStil::python_roh));
}

std::optional<Json> marktcheck_fortsetzung_laden(db::Datenbank& db, std::optional<qint64> artikel_id,
                                                 const QString& adresse) {
    QString text = db.einstellung(FORTSETZUNG_SCHLUESSEL, QStringLiteral("{}"));
    if (text.isEmpty()) text = QStringLiteral("{}");
    const std::optional<Json> satz = basis::json_versuchen(text.toStdString());
    if (!satz || !satz->is_object()) return std::nullopt;

    // The address exactly as the run uses it: a different case or a trailing slash is
    // another page.
    const auto gespeichert = satz->find("adresse");
    if (gespeichert == satz->end() || !gespeichert->is_string()
        || QString::fromStdString(gespeichert->get<std::string>()) != adresse)
        return std::nullopt;
    if (!gleiche_artikel_id(*satz, artikel_id)) return std::nullopt;

    const auto maerkte = satz->find("auto_maerkte");
    qint64 anzahl = 0;
    if (maerkte != satz->end() && !maerkte->is_null()) {
        if (!maerkte->is_array()) return std::nullopt;
        anzahl = qint64(maerkte->size());
    }
    const std::optional<qint64> index = ganz(*satz, "auto_index");
    if (!index || *index <= 0 || *index >= anzahl) return std::nullopt;
    return satz;
}

void marktcheck_fortsetzung_loeschen(db::Datenbank& db) {
    db.einstellung_setzen(FORTSETZUNG_SCHLUESSEL, QStringLiteral("{}"));
}

}  // namespace marktpruefung

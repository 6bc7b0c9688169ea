#include "vorlagen/handlungsbedarf.h"

#include "basis/text.h"
#include "basis/zahlen.h"
#include "db/datenbank.h"
#include "db/zeilen.h"
#include "sprache/sprache.h"
#include "vorlagen/laufgruende.h"

#include <cmath>

namespace vorlagen {

using basis::Json;

qint64 problem_artikel_id(const Json& eintrag) {
    if (!eintrag.is_object()) return 0;
    const auto it = eintrag.find("artikel_id");
    if (it == eintrag.end()) return 0;
    const Json& wert = *it;
    if (wert.is_number_integer()) return wert.get<qint64>();
    if (wert.is_number_unsigned()) {
        const auto u = wert.get<std::uint64_t>();
        return u > static_cast<std::uint64_t>(INT64_MAX) ? 0 : static_cast<qint64>(u);
    }
    if (wert.is_number_float()) {
        const double d = wert.get<double>();
        if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 9.0e18) return 0;
        return static_cast<qint64>(d);
    }
    if (wert.is_string()) {
        const QString text = basis::trimmen(QString::fromStdString(wert.get<std::string>()));
        return basis::ganzzahl_lesen(text).value_or(0);
    }
    return 0;
}

QString problem_grund(const Json& eintrag) {
    const QString grund = basis::json_feld_text(eintrag, "grund");
    return grund.isEmpty() ? sprache::t("Prüfung erforderlich") : grund_gezeigt(grund);
}

Json problem_speicher(db::Datenbank& db) {
    QString text = db.einstellung(QString::fromLatin1(HANDLUNGSBEDARF_SCHLUESSEL), QStringLiteral("{}"));
    if (text.isEmpty()) text = QStringLiteral("{}");
    const QByteArray bytes = text.toUtf8();
    const std::optional<Json> wert = basis::json_versuchen(std::string_view(bytes.constData(), bytes.size()));
    if (!wert || !wert->is_object()) return Json::object();
    return *wert;
}

void problem_speichern(db::Datenbank& db, const QString& domain, const Json& ergebnisse) {
    if (domain.isEmpty()) return;
    Json speicher = problem_speicher(db);
    Json liste = Json::array();
    if (ergebnisse.is_array()) {
        for (const Json& eintrag : ergebnisse) {
            if (problem_artikel_id(eintrag) == 0) continue;
            Json gespeichert = Json::object();
            for (const char* schluessel : PROBLEM_SCHLUESSEL) {
                const auto it = eintrag.find(schluessel);
                gespeichert[schluessel] = it == eintrag.end() ? Json() : *it;
            }
            liste.push_back(std::move(gespeichert));
        }
    }
    const std::string name = domain.toStdString();
    if (liste.empty())
        speicher.erase(name);
    else
        speicher[name] = std::move(liste);  // an existing member keeps its place
    db.einstellung_setzen(QString::fromLatin1(HANDLUNGSBEDARF_SCHLUESSEL),
                          basis::json_qtext(speicher, basis::JsonStil::kompakt));
}

Json problem_fuer_domain(db::Datenbank& db, const QString& domain, const std::vector<db::Zeile>* quellen) {
    const Json speicher = problem_speicher(db);
    const auto it = speicher.find(domain.toStdString());
    Json ergebnis = Json::array();
    if (it != speicher.end() && it->is_array()) {
        for (const Json& eintrag : *it)
            if (eintrag.is_object()) ergebnis.push_back(eintrag);
        return ergebnis;
    }
    std::vector<db::Zeile> gelesen;
    if (!quellen) {
        gelesen = db.artikel_mit_domain(domain);
        quellen = &gelesen;
    }
    for (const db::Zeile& artikel : *quellen) {
        const QString status = basis::trimmen(db::text_oder(artikel, u"letzter_status"));
        const bool ohne_preis = db::ist_null(db::wert_oder(artikel, u"letzter_preis"));
        if (basis::falten(status) == u"ok" && !ohne_preis) continue;
        const QString nummer = db::text_oder(artikel, u"eigene_nummer");
        const QString bezeichnung = db::text_oder(artikel, u"bezeichnung");
        ergebnis.push_back(Json{
            {"artikel_id", db::ganz_oder(artikel, u"id")},
            {"nummer", nummer.toStdString()},
            {"bezeichnung", bezeichnung.toStdString()},
            // Stored with the entry like a run's reasons: data, not interface text.
            {"grund", (status.isEmpty() ? laufgrund::KEIN_BESTAETIGTER_PREIS.toString() : status).toStdString()},
            {"preis_fehlt", ohne_preis},
            {"vorgemerkt", false},
            {"variante", db::text_oder(artikel, u"vorlage_name").toStdString()},
        });
    }
    return ergebnis;
}

Json problem_ohne(const Json& eintraege, const std::set<qint64>& ids) {
    Json rest = Json::array();
    if (!eintraege.is_array()) return rest;
    for (const Json& eintrag : eintraege)
        if (!ids.count(problem_artikel_id(eintrag))) rest.push_back(eintrag);
    return rest;
}

}  // namespace vorlagen

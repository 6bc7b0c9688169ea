/*
 * Builds postings as JSON and feeds them to a real Abfragelauf on a test clock, gathering each
 * article's price result as text. The two functions share one numbering: preisposten gives the
 * price field an id ending in 1, and preislauf picks the price out of a result by that id.
 */
#include "bib/preislauf.h"

#include "basis/uhr.h"
#include "bib/lauffeld.h"
#include "bib/pumpen.h"
#include "lauf/abfragelauf.h"

namespace testbib {

using basis::Json;

Json preisposten(qint64 id, const QString& adresse, const QString& profil, qint64 felder_von) {
    // Zero falls back to the article's id: id 7 gets the fields 71 and 72, while felder_von 3
    // makes them 31 and 32.
    const qint64 f = felder_von ? felder_von : id;
    Json artikel = Json::object();
    artikel["id"] = id;
    artikel["eigene_nummer"] = "P" + std::to_string(id);
    artikel["url"] = adresse.toStdString();
    artikel["warte_ms"] = 0;
    artikel["vorlage_name"] = "";
    artikel["letzter_preis"] = nullptr;
    artikel["letzter_status"] = "neu";
    Json p = Json::object();
    p["artikel"] = artikel;
    p["felder"] = Json::array({lauffeld(f * 10 + 1, "Preis", ".preis", true), lauffeld(f * 10 + 2, "Name", "h1", false)});
    p["profil"] = profil.toStdString();
    return p;
}

std::map<qint64, QString> preislauf(const Json& posten, bool mit_betrag, std::function<bool()> unfertig) {
    // Declared before the run, so the clock exists when the run is built and is destroyed after
    // it.
    basis::TestUhr uhr;
    lauf::Abfragelauf run(posten, 0, 45, 0, 6000);
    std::map<qint64, QString> preise;
    // Filled in before the start, so an article without a result still has an entry; postings with
    // the same id share one.
    for (const Json& p : posten) preise[p["artikel"]["id"].get<qint64>()] = QStringLiteral("<kein Ergebnis>");
    bool fertig = false;
    QObject::connect(&run, &lauf::Abfragelauf::ergebnis, [&](qint64 id, const Json& e) {
        for (const Json& r : e)
            if (r.is_object() && r.value("feld_id", Json()) == Json(id * 10 + 1)) {
                // A later result for the same id replaces the earlier text.
                preise[id] = QString::fromStdString(r.value("status", std::string())) + u' ' +
                             QString::fromStdString(r.value("wert", std::string()));
                if (mit_betrag) {
                    const Json zahl = r.value("zahl", Json());
                    preise[id] += QStringLiteral(" = ") + (zahl.is_number() ? QString::number(zahl.get<double>(), 'f', 2)
                                                                              : QStringLiteral("-"));
                }
            }
    });
    // Connected before starten(), so a signal sent during the start is not missed.
    QObject::connect(&run, &lauf::Abfragelauf::fertig, [&] { fertig = true; });
    run.starten();
    // The retailer's pacing between pages passes at a second per round; while the run waits
    // for its page (a load, a reading's answer) the clock keeps real time (seite_laedt).
    Pumpart art;
    art.schritt = 1000;
    art.zeit_ms = 60000;
    art.steht = std::move(unfertig);
    // Results that had already arrived are dropped here, so a partial run cannot pass for a whole
    // one.
    if (!pumpen(uhr, [&] { return fertig; }, art)) return {};
    return preise;
}

}  // namespace testbib

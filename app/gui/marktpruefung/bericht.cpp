#include "marktpruefung/bericht.h"

#include "basis/anzeige.h"
#include "basis/uhr.h"
#include "basis/zahlen.h"
#include "basis/zeit.h"
#include "db/datenbank.h"
#include "marktpruefung/lauf.h"
#include "sprache/sprache.h"
#include "theme/tooltip.h"

#include <QAbstractButton>

#include <algorithm>

using basis::Json;
using sprache::t;
using sprache::t_n;

namespace marktpruefung {

namespace {

std::string s(const QString& text) { return text.toStdString(); }

Json fundsatz(const QString& markt, const QString& grund) {
    Json satz = Json::object();
    satz["markt"] = s(markt);
    satz["grund"] = s(grund);
    return satz;
}

}  // namespace

Json marktcheck_berichte_lesen(db::Datenbank& db) {
    QString text = db.einstellung(BERICHTE_SCHLUESSEL, QStringLiteral("[]"));
    if (text.isEmpty()) text = QStringLiteral("[]");
    std::optional<Json> liste = basis::json_versuchen(text.toStdString());
    if (!liste || !liste->is_array()) return Json::array();
    return std::move(*liste);
}

Json marktcheck_bericht_speichern(db::Datenbank& db, std::optional<qint64> artikel_id, const Marktlauf* lauf,
                                  const QString& status, QAbstractButton* pruefknopf, QAbstractButton* berichtsknopf) {
    const Marktlauf leer;
    const Marktlauf& l = lauf ? *lauf : leer;

    // Reasons counted in order of first occurrence. The saved-profile failures (`fehler`)
    // are not among them.
    Json nach_grund = Json::object();
    const QString unbekannt = t("Unbekannter Grund");
    for (const QList<Eintrag>* liste : {&l.auto_fehler, &l.auto_nicht_verfuegbar, &l.nicht_verfuegbar}) {
        for (const Eintrag& e : *liste) {
            const std::string grund = s(e.second.isEmpty() ? unbekannt : e.second);
            const auto stelle = nach_grund.find(grund);
            if (stelle == nach_grund.end()) nach_grund[grund] = 1;
            else *stelle = stelle->get<qint64>() + 1;
        }
    }

    const double jetzt = double(basis::monoton_ms()) / 1000.0;
    const double start = l.gestartet != 0 ? l.gestartet : double(basis::monoton_ms()) / 1000.0;
    const qint64 dauer = std::max<qint64>(0, basis::runden_ganz(jetzt - start));

    Json preisfunde = Json::array();
    for (const Eintrag& e : l.treffer) {
        Json fund = Json::object();
        fund["markt"] = s(e.first);
        fund["preis"] = s(e.second);
        fund["nachweis"] = "gespeichertes Marktprofil";
        fund["verfuegbar"] = true;
        preisfunde.push_back(std::move(fund));
    }
    if (l.auto_treffer.is_array())
        for (const Json& fund : l.auto_treffer) preisfunde.push_back(fund);

    Json ohne_preis = Json::array();
    for (const Eintrag& e : l.auto_nicht_verfuegbar) ohne_preis.push_back(fundsatz(e.first, e.second));
    Json beispiele = Json::array();
    for (qsizetype i = 0; i < std::min<qsizetype>(20, l.auto_fehler.size()); ++i)
        beispiele.push_back(fundsatz(l.auto_fehler[i].first, l.auto_fehler[i].second));

    const bool vollstaendig = status == QLatin1String("abgeschlossen") && !l.auto_maerkte.isEmpty()
                              && l.auto_index >= l.auto_maerkte.size();

    Json bericht = Json::object();
    bericht["zeit"] = s(basis::iso_mit_versatz(basis::jetzt().toLocalTime()));
    bericht["status"] = s(status);
    bericht["artikel_id"] = artikel_id ? Json(*artikel_id) : Json(nullptr);
    bericht["adresse"] = s(l.adresse);
    bericht["dauer_sekunden"] = dauer;
    bericht["gespeicherte_profile"] = qint64(l.profile.size());
    bericht["temporare_maerkte"] = qint64(l.auto_maerkte.size());
    bericht["preisfunde"] = std::move(preisfunde);
    bericht["produktfunde_ohne_preis"] = std::move(ohne_preis);
    bericht["vollstaendig"] = vollstaendig;
    bericht["fehler_nach_grund"] = std::move(nach_grund);
    bericht["fehler_beispiele"] = std::move(beispiele);
    bericht["ausgewaehlter_markt"] = s(l.ausgewaehlter_markt);
    bericht["zuordnungsfehler"] = s(l.zuordnungsfehler);

    Json liste = marktcheck_berichte_lesen(db);
    liste.insert(liste.begin(), bericht);
    if (liste.size() > std::size_t(BERICHTE_HOECHSTENS)) liste.erase(liste.begin() + BERICHTE_HOECHSTENS, liste.end());
    db.einstellung_setzen(BERICHTE_SCHLUESSEL, basis::json_qtext(liste, basis::JsonStil::python_roh));

    if (pruefknopf) {
        const QString markt = l.ausgewaehlter_markt.isEmpty() ? t("keine") : l.ausgewaehlter_markt;
        // The market name comes from a shop page: the tool tip shows it literally.
        pruefknopf->setToolTip(theme::fremdtext_tooltip(
            t_n("Letzte Prüfung: {zeit} · {n} Preisfund · Auswahl: {markt}",
                "Letzte Prüfung: {zeit} · {n} Preisfunde · Auswahl: {markt}",
                static_cast<qint64>(bericht["preisfunde"].size()),
                {{u"zeit", basis::anzeige_zeit(basis::jetzt(), u" ")},
                 {u"markt", markt}})));
    }
    if (berichtsknopf) berichtsknopf->setEnabled(true);
    return bericht;
}

}  // namespace marktpruefung

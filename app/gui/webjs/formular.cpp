#include "webjs/formular.h"

#include "basis/url.h"
#include "webjs/antwort.h"
#include "webjs/einsetzen.h"
#include "webjs/skriptdatei.h"

#include <algorithm>
#include <optional>
#include <set>

namespace webjs {

const QString SUCHFORMULAR_VORLAGE = skript(u"webjs/skripte/suchformular_finden.js");
const QString SUCHFELD_VORLAGE = skript(u"webjs/skripte/suche_ausfuehren.js");
const QString DETAIL_VORLAGE = skript(u"webjs/skripte/detailmerkmale_lesen.js");
const QString PLZ_JS = skript(u"webjs/skripte/plz_eintragen.js");

namespace {

constexpr qsizetype MAX_ANTWORT = 1024 * 1024;

QString text_von(const basis::Json& j) { return antwort::text(j); }

std::string feld_text(const basis::Json& o, const char* name, qsizetype hoechst) { return antwort::feld(o, name, hoechst); }

std::optional<basis::Json> antwort_json(const QVariant& a) { return antwort::lesen(a, MAX_ANTWORT); }

}  // namespace

QString suchformular_js() { return SUCHFORMULAR_VORLAGE; }

QString detail_merkmale_js() { return DETAIL_VORLAGE; }

QString suche_ausfuehren_js(const QString& suchfeld_selektor, const QString& begriff) {
    return einsetzen(SUCHFELD_VORLAGE, {{QStringLiteral("SELEKTOR"), suchfeld_selektor.toStdString()},
                                        {QStringLiteral("BEGRIFF"), begriff.toStdString()}});
}

QString plz_eintragen_js(const QVariant& plz) {
    QString ziffern;
    const QString text = plz.isValid() && !plz.isNull() ? plz.toString() : QString();
    for (const QChar c : text) {
        if (ziffern.size() >= 5) break;
        if (c >= u'0' && c <= u'9') ziffern += c;
    }
    if (ziffern.isEmpty()) return QStringLiteral("(function(){return 'leer';})()");
    return einsetzen(PLZ_JS, {{QStringLiteral("PLZ"), ziffern.toStdString()}});
}

basis::Json suchformular_lesen(const QVariant& antwort) {
    basis::Json liste = basis::Json::array();
    const auto gelesen = antwort_json(antwort);
    if (!gelesen || !gelesen->is_array()) return liste;
    for (const auto& e : *gelesen) {
        if (liste.size() >= 4) break;
        if (!e.is_object()) continue;
        const QString parameter = text_von(e.value("parameter", basis::Json()));
        // A parameter cut short would be another parameter: refuse it.
        if (parameter.isEmpty() || parameter.size() > 200) continue;
        const auto punkte = e.find("punkte");
        if (punkte == e.end() || !punkte->is_number_integer()) continue;
        const qint64 p = punkte->get<qint64>();
        if (p < 1 || p > 23) continue;
        basis::Json r = basis::Json::object();
        r["parameter"] = parameter.toStdString();
        const std::string ziel = feld_text(e, "ziel", 4096);
        r["ziel"] = basis::ist_web_adresse(QString::fromStdString(ziel)) ? ziel : std::string();
        r["methode"] = QString::fromStdString(feld_text(e, "methode", 16)).toLower().toStdString();
        r["punkte"] = p;
        liste.push_back(std::move(r));
    }
    return liste;
}

basis::Json suchfeld_lesen(const QVariant& antwort) {
    const auto gelesen = antwort_json(antwort);
    if (gelesen && gelesen->is_object()) {
        const basis::Json& r = *gelesen;
        const auto ok = r.find("ok");
        if (ok != r.end() && ok->is_boolean()) {
            const std::string weg = feld_text(r, "weg", 32), fehler = feld_text(r, "fehler", 32);
            if (ok->get<bool>() && (weg == "formular" || weg == "eingabetaste"))
                return basis::Json{{"ok", true}, {"weg", weg}};
            if (!ok->get<bool>() && fehler == "suchfeld_fehlt")
                return basis::Json{{"ok", false}, {"fehler", fehler}};
        }
    }
    return basis::Json{{"ok", false}, {"fehler", "ungueltige_antwort"}};
}

basis::Json merkmale_lesen(const QVariant& antwort) {
    basis::Json r = basis::Json::object();
    for (const char* k : {"ean", "sku", "marke", "titel", "inhalt", "quelle"}) r[k] = "";
    const auto gelesen = antwort_json(antwort);
    if (!gelesen || !gelesen->is_object()) return r;
    const basis::Json& a = *gelesen;
    r["ean"] = feld_text(a, "ean", 64);
    r["sku"] = feld_text(a, "sku", 200);
    r["marke"] = feld_text(a, "marke", 200);
    r["titel"] = feld_text(a, "titel", 500);
    const std::string quelle = feld_text(a, "quelle", 64);
    static const std::set<std::string> QUELLEN = {"strukturierte Daten", "Auszeichnung", "Datentabelle",
                                                  "Fließtext"};
    if (!r["ean"].get<std::string>().empty() && QUELLEN.count(quelle)) r["quelle"] = quelle;
    return r;
}

QString plz_ergebnis_lesen(const QVariant& antwort) {
    if (antwort.typeId() != QMetaType::QString) return {};
    const QString code = antwort.toString();
    for (const char* k : {"leer", "kein_feld", "schon_gesetzt", "eingetragen_knopf", "eingetragen"})
        if (code == QLatin1String(k)) return code;
    return {};
}

}  // namespace webjs

// The test reading of all fields: one run of the price runs' reading script in the shown page.
#include "picker/artikeldialog.h"

#include "basis/text.h"
#include "preise/preistext.h"
#include "sprache/sprache.h"
#include "vokabular/feldwerte.h"
#include "webjs/antwort.h"
#include "webjs/feldlesen.h"
#include "webjs/seitentext.h"
#include "db/feldliste.h"
#include "lauf/auswertung.h"

#include <map>

namespace picker {

namespace {

using sprache::t;

// Only the boolean true counts as a clean reading.
bool ok_von(const basis::Json& eintrag) {
    const auto ok = eintrag.find("ok");
    return ok != eintrag.end() && ok->is_boolean() && ok->get<bool>();
}

}  // namespace

basis::Json ArtikelDialog::_testauftrag(const basis::Json& felder) {
    basis::Json auftrag = basis::Json::array();
    if (!felder.is_array()) return auftrag;
    for (size_t nummer = 0; nummer < felder.size(); ++nummer) {
        const basis::Json& feld = felder[nummer];
        auftrag.push_back({{"id", nummer},
                           {"selektor", _eintragstext(feld, "selektor").toStdString()},
                           {"selektor_alt", basis::json_text(basis::json_liste(db::wegliste(feld, "selektor_alt")), basis::JsonStil::kompakt)},
                           {"name", _eintragstext(feld, "name").toStdString()},
                           {"ist_preis", _eintrag_wahr(feld, "ist_preis")}});
    }
    return auftrag;
}

void ArtikelDialog::testen() {
    if (!felder.is_array()) felder = basis::Json::array();
    bool eingerichtet = false;
    for (const auto& feld : felder)
        if (!_eintragstext(feld, "selektor").isEmpty()) eingerichtet = true;
    if (!eingerichtet) {
        _melden(t("Es ist noch kein Feld eingerichtet."), QStringLiteral("warnung"));
        return;
    }
    const basis::Json auftrag = _testauftrag(felder);
    // The answer names fields by position: after the list changed its shape it would write
    // values into other fields, so it is dropped.
    const quint64 stand = _felder_stand;
    _skript(webjs::extract_many_js(auftrag), [this, stand](const QVariant& antwort) {
        if (stand != _felder_stand) return;
        _test_ergebnis(antwort);
    });
}

QStringList ArtikelDialog::_test_ergebnis(const QVariant& rohdaten, bool melden) {
    std::map<qint64, basis::Json> nach_id;
    if (const auto liste = webjs::feldantwort_lesen(rohdaten); liste && liste->is_array()) {
        for (const auto& eintrag : *liste) {
            if (!eintrag.is_object()) continue;
            const auto id = eintrag.find("id");
            // Only whole-number ids name a field; the page-facts record ("__aktion__") is none.
            if (id == eintrag.end() || !id->is_number_integer()) continue;
            nach_id[id->get<qint64>()] = eintrag;
        }
    }
    if (!felder.is_array()) felder = basis::Json::array();

    QStringList fehler;
    for (size_t nummer = 0; nummer < felder.size(); ++nummer) {
        basis::Json& feld = felder[nummer];
        if (!feld.is_object()) continue;
        const QString name = _eintragstext(feld, "name");
        // The list of unread fields is shown: standard names in the interface language.
        const QString gezeigt = vokabular::feldname_gezeigt(name);
        if (_eintragstext(feld, "selektor").isEmpty()) {
            feld["wert"] = "";
            continue;
        }
        const auto treffer = nach_id.find(static_cast<qint64>(nummer));
        if (treffer == nach_id.end() || !ok_von(treffer->second)) {
            feld["wert"] = "nicht gefunden";
            fehler << gezeigt;
            continue;
        }
        const QString text = _eintragstext(treffer->second, "text");
        const QString leer_oder_text = text.isEmpty() ? QStringLiteral("leer") : text;
        if (_eintrag_wahr(feld, "ist_preis")) {
            // The run's own decision on the same answer: a field that tests right is read right
            // by the run, and one the run refuses is no success here.
            basis::Json satz = feld;
            satz["id"] = nummer;
            const basis::Json ergebnis = lauf::_als_ergebnis(satz, &treffer->second);
            const auto zahl = ergebnis.find("zahl");
            if (zahl == ergebnis.end() || !zahl->is_number()) {
                feld["wert"] = leer_oder_text.toStdString();
                fehler << gezeigt;
            } else {
                const auto waehrung = ergebnis.find("waehrung");
                const QString code = waehrung != ergebnis.end() && waehrung->is_string()
                                         ? QString::fromStdString(waehrung->get<std::string>())
                                         : QString();
                feld["wert"] = basis::trimmen(preise::format_de(zahl->get<double>()) + QLatin1Char(' ') + code).toStdString();
            }
        } else {
            feld["wert"] = leer_oder_text.toStdString();
            if (text.isEmpty()) fehler << gezeigt;
        }
    }
    tabelle_fuellen();
    if (melden) {
        // Told from the table's state, as the detail line below it is.
        const QStringList ungelesen = _feldstand().nicht_gelesen;
        if (!ungelesen.isEmpty()) {
            _melden(t("Nicht sauber gelesen: ") + ungelesen.join(QStringLiteral(", ")) + t(" – bitte erneut markieren."),
                    QStringLiteral("warnung"));
        } else {
            _melden(t("Test erfolgreich – alle markierten Felder wurden gelesen."), QStringLiteral("gut"));
        }
    }
    return fehler;
}

}  // namespace picker

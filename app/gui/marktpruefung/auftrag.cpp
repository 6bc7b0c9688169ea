// The field-reading job of a market page: every price field of the article (as stored, and
// as the dialog shows it) and of the retailer's template variants, one entry each with an id
// that names its source and its position there.
#include "basis/json.h"
#include "basis/text.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "db/feldliste.h"
#include "db/wert.h"
#include "marktpruefung/marktpruefung.h"
#include "picker/artikeldialog.h"

#include <QLineEdit>

namespace marktpruefung {

namespace {

QString text_von(const basis::Json& feld, const char* schluessel) {
    if (!feld.is_object()) return QString();
    const auto it = feld.find(schluessel);
    if (it == feld.end() || !it->is_string()) return QString();
    return QString::fromStdString(it->get<std::string>());
}

// The fall-backs as a list: a list stays, JSON text of a list is read, anything else is none.
basis::Json ersatzwege(const basis::Json& feld) {
    const auto it = feld.find("selektor_alt");
    if (it == feld.end() || it->is_null()) return basis::Json::array();
    if (it->is_array()) return *it;
    if (it->is_string()) {
        const std::optional<basis::Json> gelesen = basis::json_versuchen(it->get<std::string>());
        if (gelesen && gelesen->is_array()) return *gelesen;
    }
    return basis::Json::array();
}

void hinzufuegen(basis::Json& auftrag, const QString& kennung, const basis::Json& felder) {
    if (!felder.is_array()) return;
    for (size_t stelle = 0; stelle < felder.size(); ++stelle) {
        const basis::Json& feld = felder[stelle];
        if (!feld.is_object()) continue;
        const auto preis = feld.find("ist_preis");
        if (preis == feld.end() || !basis::json_wahr(*preis)) continue;
        const QString selektor = text_von(feld, "selektor");
        if (selektor.isEmpty()) continue;
        QString name = text_von(feld, "name");
        if (name.isEmpty()) name = QStringLiteral("Preis");
        auftrag.push_back({{"id", (kennung + u':' + QString::number(stelle)).toStdString()},
                           {"selektor", selektor.toStdString()},
                           {"selektor_alt", basis::json_text(ersatzwege(feld), basis::JsonStil::python)},
                           {"name", name.toStdString()},
                           {"ist_preis", true}});
    }
}

}  // namespace

basis::Json Marktpruefung::_marktcheck_feste_auftrag() {
    basis::Json auftrag = basis::Json::array();
    db::Datenbank* datenbank = _dialog.db;
    const QString adresse = _dialog.feld_url ? basis::trimmen(_dialog.feld_url->text()) : QString();
    std::optional<db::Zeile> gespeichert;
    if (datenbank && _dialog.artikel_id) gespeichert = datenbank->artikel(*_dialog.artikel_id);
    if (gespeichert && basis::trimmen(db::als_text((*gespeichert)[u"url"])) == adresse) {
        basis::Json zeilen = basis::Json::array();
        for (const db::Zeile& zeile : datenbank->felder(*_dialog.artikel_id)) zeilen.push_back(db::feld_als_json(zeile));
        hinzufuegen(auftrag, QStringLiteral("artikel"), zeilen);
        hinzufuegen(auftrag, QStringLiteral("formular"), _dialog.felder);
    } else {
        hinzufuegen(auftrag, QStringLiteral("artikel"), _dialog.felder);
    }
    if (datenbank) {
        const QString domain = db::domain_von(adresse);
        basis::Json varianten = basis::Json::array();
        if (!domain.isEmpty()) varianten = datenbank->varianten(domain);
        if (varianten.is_array()) {
            for (size_t n = 0; n < varianten.size(); ++n) {
                const basis::Json& variante = varianten[n];
                basis::Json felder = basis::Json::array();
                if (variante.is_object()) {
                    const auto it = variante.find("felder");
                    if (it != variante.end()) felder = *it;
                }
                hinzufuegen(auftrag, QStringLiteral("vorlage") + QString::number(n), felder);
            }
        }
    }
    return auftrag;
}

}  // namespace marktpruefung

// The product-page check of the competitor search: the best shown hits' pages are opened
// one after another in the dialog's view, their EAN, number, brand and title taken over, and
// the hits scored again.
#include "suchen/suchdialog.h"
#include "suchen/suchdialog_felder.h"

#include "basis/anzeige.h"
#include "basis/text.h"
#include "basis/url.h"
#include "basis/zahlen.h"
#include "db/datenbank.h"
#include "sprache/sprache.h"
#include "webjs/formular.h"

#include <QComboBox>
#include <QPushButton>
#include <QWebEngineView>

#include <algorithm>

namespace suchen {

using sprache::t;
using sprache::t_n;

namespace {

constexpr int NACH_FEHLER_MS = 200;
constexpr int NACH_LESEN_MS = 400;

}  // namespace

void SuchDialog::_pruefsperre(bool an) {
    pruefung_ = an;
    btn_pruefen->setEnabled(!an);
    btn_suchen->setEnabled(!an && hat_vorlage_);
    shopwahl->setEnabled(!an);
    btn_woerterbuch->setEnabled(!an);
    _auswahl_geaendert();
}

void SuchDialog::top_treffer_pruefen(int anzahl) {
    if (pruefung_) return;
    std::vector<int> liste;
    const size_t bis = std::min(_sichtbar.size(), static_cast<size_t>(std::max(0, anzahl)));
    for (size_t i = 0; i < bis; ++i) {
        const int stelle = _sichtbar[i];
        if (stelle < 0 || stelle >= static_cast<int>(treffer.size())) continue;
        const basis::Json& hit = treffer[static_cast<size_t>(stelle)];
        if (feld_text(hit, "url").isEmpty() || basis::json_wahr(hit.value("geprueft", basis::Json(false)))) continue;
        liste.push_back(stelle);
    }
    if (liste.empty()) {
        _melden(t("Es gibt keine Treffer, die geprüft werden könnten."), QStringLiteral("warnung"));
        return;
    }
    _pruefliste = std::move(liste);
    _pruef_nummer = 0;
    _pruef_gefunden = 0;
    _pruefsperre(true);
    _naechsten_pruefen();
}

void SuchDialog::_naechsten_pruefen() {
    if (!pruefung_) return;
    if (_pruef_nummer >= static_cast<int>(_pruefliste.size())) {
        _pruefung_fertig();
        return;
    }
    const basis::Json& hit = treffer[static_cast<size_t>(_pruefliste[static_cast<size_t>(_pruef_nummer)])];
    const QString url = feld_text(hit, "url");
    _melden(t("Prüfe Produktseite {nummer} von {anzahl}: {titel}",
              {{u"nummer", basis::ganz_anzeige(_pruef_nummer + 1)},
               {u"anzahl", basis::ganz_anzeige(_pruefliste.size())},
               {u"titel", basis::anfang_codepunkte(feld_text(hit, "titel"), 60)}}));
    const quint64 marke = stempel_.neu();
    pruef_marke_ = marke;
    _warte_auf_treffer = false;
    if (!basis::ist_web_adresse(url)) {
        ++_pruef_nummer;
        browser::einmal_gestempelt(NACH_FEHLER_MS, this, stempel_, marke, [this] { _naechsten_pruefen(); },
                                   "SuchDialog._naechsten_pruefen");
        return;
    }
    _warte_auf_detail = true;
    // A page that never finishes loading counts as failed once its time is up.
    const std::optional<long long> zeit = basis::ganzzahl_lesen(
        basis::trimmen(db.einstellung(QStringLiteral("timeout_s"), QStringLiteral("45"))));
    const int zeit_ms = static_cast<int>(std::clamp<long long>(zeit && *zeit > 0 ? *zeit : 45, 1, 3600)) * 1000;
    browser::einmal_gestempelt(
        zeit_ms, this, stempel_, marke,
        [this] {
            if (!_warte_auf_detail) return;
            // Stopping may report the failed load itself; otherwise it is reported here.
            ansicht->stop();
            if (_warte_auf_detail) _detailseite_geladen(false, pruef_marke_);
        },
        "SuchDialog._pruef_zeit");
    _laden(url);
}

void SuchDialog::_detailseite_geladen(bool erfolg, quint64 marke) {
    if (!_warte_auf_detail || !stempel_.gilt(marke) || !pruefung_) return;
    _warte_auf_detail = false;
    if (!erfolg) {
        ++_pruef_nummer;
        const quint64 weiter = stempel_.neu();
        browser::einmal_gestempelt(NACH_FEHLER_MS, this, stempel_, weiter, [this] { _naechsten_pruefen(); },
                                   "SuchDialog._naechsten_pruefen");
        return;
    }
    const int warten = std::max(600, std::min(_warte_ms(), 3000));
    browser::einmal_gestempelt(warten, this, stempel_, marke, [this, marke] { _detail_lesen(marke); },
                               "SuchDialog._detail_lesen");
}

void SuchDialog::_detail_lesen(quint64 marke) {
    browser::skript_gestempelt(ansicht->page(), this, stempel_, marke, webjs::detail_merkmale_js(),
                               [this](const QVariant& roh) { _detail_uebernehmen(roh); }, "SuchDialog._detail_uebernehmen");
}

void SuchDialog::_detail_uebernehmen(const QVariant& rohdaten) {
    const basis::Json merkmale = webjs::merkmale_lesen(rohdaten);
    if (_pruef_nummer < static_cast<int>(_pruefliste.size())) {
        const int stelle = _pruefliste[static_cast<size_t>(_pruef_nummer)];
        if (stelle >= 0 && stelle < static_cast<int>(treffer.size())) {
            basis::Json& hit = treffer[static_cast<size_t>(stelle)];
            hit["geprueft"] = true;
            const QString ean = feld_text(merkmale, "ean");
            if (!ean.isEmpty()) {
                text_setzen(hit, "ean", ean);
                ++_pruef_gefunden;
            }
            const QString sku = feld_text(merkmale, "sku");
            if (!sku.isEmpty() && feld_text(hit, "artikelnummer").isEmpty()) text_setzen(hit, "artikelnummer", sku);
            const QString marke = feld_text(merkmale, "marke");
            if (!marke.isEmpty() && feld_text(hit, "marke").isEmpty()) text_setzen(hit, "marke", marke);
            const QString titel = feld_text(merkmale, "titel");
            if (basis::laenge_codepunkte(titel) > basis::laenge_codepunkte(feld_text(hit, "titel")))
                text_setzen(hit, "titel", titel);
        }
    }
    ++_pruef_nummer;
    const quint64 weiter = stempel_.neu();
    browser::einmal_gestempelt(NACH_LESEN_MS, this, stempel_, weiter, [this] { _naechsten_pruefen(); },
                               "SuchDialog._naechsten_pruefen");
}

void SuchDialog::_pruefung_fertig() {
    _pruefsperre(false);
    _treffer_neu_bewerten();
    if (_pruef_gefunden > 0) {
        const qint64 beste = treffer.empty() ? 0 : feld_punkte(treffer[0]);
        _melden(t_n("{n} EAN von den Produktseiten gelesen – neu bewertet. Bester Treffer jetzt {punkte} Punkte.",
                    "{n} EAN von den Produktseiten gelesen – neu bewertet. Bester Treffer jetzt {punkte} Punkte.",
                    _pruef_gefunden, {{u"punkte", basis::ganz_anzeige(beste)}}),
                QStringLiteral("gut"));
    } else {
        _melden(t("Auf den Produktseiten stand keine EAN. Die Bewertung stützt sich weiter auf Bezeichnung, Marke und "
                  "Inhalt."),
                QStringLiteral("warnung"));
    }
}

}  // namespace suchen

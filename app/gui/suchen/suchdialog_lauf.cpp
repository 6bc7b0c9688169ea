// The search run of the competitor search: address, load, settle, hit reading and scoring.
#include "suchen/suchdialog.h"
#include "basis/anzeige.h"
#include "haendler/suchadresse.h"
#include "suchen/suchdialog_felder.h"

#include "basis/text.h"
#include "basis/url.h"
#include "basis/zahlen.h"
#include "db/datenbank.h"
#include "db/zeilen.h"
#include "matcher/suchbegriffe.h"
#include "matcher/trefferlisten.h"
#include "preise/preistext.h"
#include "preise/seitentext.h"
#include "sprache/sprache.h"
#include "webjs/formular.h"
#include "webjs/suchskripte.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QWebEngineView>

#include <algorithm>

namespace suchen {

using sprache::t;
using sprache::t_n;

namespace {

constexpr qint64 HOECHSTENS = 30;

const char* const VORLAGE_SPALTEN[] = {"domain",          "such_art",       "such_url",       "suchfeld_selektor",
                                       "treffer_selektor", "titel_selektor", "preis_selektor", "link_selektor",
                                       "marke_selektor",   "nummer_selektor"};

basis::Json vorlage_als_json(const db::Zeile& zeile) {
    basis::Json v = basis::Json::object();
    for (const char* spalte : VORLAGE_SPALTEN) v[spalte] = db::text_oder(zeile, spalte).toStdString();
    return v;
}

}  // namespace

QString suchadresse(const QString& such_url, const QString& begriff) {
    return haendler::platzhalter_fuellen(such_url, basis::form_kodieren(begriff));
}

int SuchDialog::_warte_ms() const {
    const std::optional<long long> ms = basis::ganzzahl_lesen(basis::trimmen(db.einstellung(QStringLiteral("warte_ms"),
                                                                                            QStringLiteral("2500"))));
    if (!ms) return 2500;
    return static_cast<int>(std::clamp<long long>(*ms, 0, 600000));
}

void SuchDialog::_laden(const QString& adresse) { ansicht->setUrl(QUrl(adresse)); }

void SuchDialog::suchen() {
    if (pruefung_) return;
    const QString domain = shopwahl->currentData().toString();
    const std::optional<db::Zeile> vorlage = domain.isEmpty() ? std::nullopt : db.suchvorlage_holen(domain);
    if (!vorlage) {
        _melden(t("Für diesen Händler ist keine Suche eingerichtet."), QStringLiteral("warnung"));
        return;
    }
    const QString begriff = basis::trimmen(feld_suche->text());
    if (begriff.isEmpty()) {
        _melden(t("Bitte einen Suchbegriff eintragen."), QStringLiteral("warnung"));
        return;
    }
    const basis::Json v = vorlage_als_json(*vorlage);
    const bool feld = feld_text(v, "such_art") == QLatin1String("feld");
    const QString such_url = feld_text(v, "such_url");
    const QString adresse = basis::adresse_ergaenzen(feld ? such_url : suchadresse(such_url, begriff));
    if (!basis::ist_web_adresse(adresse)) {
        _melden(t("Die Suchadresse „{adresse}“ wird nicht geladen: Geladen werden nur http- und https-Adressen.",
                  {{u"adresse", adresse}}),
                QStringLiteral("fehler"));
        return;
    }
    lauf_ = Suchlauf{stempel_.neu(), domain, v, begriff, feld};
    _melden(t("Suche läuft: {begriff}", {{u"begriff", begriff}}));
    _warte_auf_treffer = true;
    _laden(adresse);
}

void SuchDialog::_geladen(bool erfolg) {
    if (_warte_auf_detail) {
        _detailseite_geladen(erfolg, pruef_marke_);
        return;
    }
    // A hit's page, a check's page or a link the user followed: not a result page.
    if (!_warte_auf_treffer || !stempel_.gilt(lauf_.marke)) return;
    _warte_auf_treffer = false;
    if (!erfolg) {
        _melden(t("Die Suchseite ließ sich nicht laden."), QStringLiteral("fehler"));
        return;
    }
    const quint64 marke = lauf_.marke;
    if (lauf_.feld_getippt) {
        lauf_.feld_getippt = false;
        _feldsuche_tippen(marke);
        return;
    }
    browser::einmal_gestempelt(std::max(800, _warte_ms()), this, stempel_, marke, [this, marke] { _treffer_lesen(marke); },
                               "SuchDialog._treffer_lesen");
}

void SuchDialog::_feldsuche_tippen(quint64 marke) {
    // The submitted form's result page is the next load; it may finish before the answer.
    _warte_auf_treffer = true;
    const QString js = webjs::suche_ausfuehren_js(feld_text(lauf_.vorlage, "suchfeld_selektor"), lauf_.begriff);
    browser::skript_gestempelt(
        ansicht->page(), this, stempel_, marke, js,
        [this](const QVariant& roh) {
            const basis::Json antwort = webjs::suchfeld_lesen(roh);
            if (antwort.value("ok", false)) return;
            _warte_auf_treffer = false;
            if (feld_text(antwort, "fehler") == QLatin1String("suchfeld_fehlt"))
                _melden(t("Das Suchfeld von {domain} wurde auf der Seite nicht gefunden. Bitte über „Suche einrichten …“ "
                          "neu markieren.",
                          {{u"domain", lauf_.domain}}),
                        QStringLiteral("warnung"));
            else
                _melden(t("Der Suchbegriff ließ sich nicht in das Suchfeld eintragen."), QStringLiteral("warnung"));
        },
        "SuchDialog._feldsuche_tippen");
}

void SuchDialog::_treffer_lesen(quint64 marke) {
    const QString domain = lauf_.domain;
    browser::skript_gestempelt(
        ansicht->page(), this, stempel_, marke, webjs::treffer_lesen_js(lauf_.vorlage, HOECHSTENS),
        [this, domain](const QVariant& roh) { _treffer_bewerten(roh, domain); }, "SuchDialog._treffer_bewerten");
}

void SuchDialog::_treffer_bewerten(const QVariant& rohdaten, const QString& domain) {
    basis::Json liste = webjs::vorlagen_treffer_lesen(rohdaten, HOECHSTENS);
    treffer_domain = domain;
    if (liste.empty()) {
        _melden(t("Es wurden keine Treffer gelesen. Entweder gibt es keine Ergebnisse, oder der Händler hat seine "
                  "Suchseite geändert – dann über „Suche einrichten …“ neu markieren."),
                QStringLiteral("warnung"));
        treffer = basis::Json::array();
        _tabelle_fuellen();
        return;
    }
    for (basis::Json& hit : liste) {
        const preise::Preisfund fund = preise::trefferpreis(feld_text(hit, "preis_text"), feld_text(hit, "kachel_text"));
        hit["preis"] = fund.betrag ? basis::Json(*fund.betrag) : basis::Json(nullptr);
        hit["waehrung"] = fund.waehrung.isEmpty() ? basis::Json(nullptr) : basis::Json(fund.waehrung.toStdString());
        if (basis::trimmen(feld_text(hit, "ean")).isEmpty())
            text_setzen(hit, "ean", matcher::ean_finden({feld_text(hit, "rohtext"), feld_text(hit, "url")}));
    }
    const basis::Json vergleich = vergleichsdatensatz();
    basis::Json gewertet = matcher::treffer_bewerten(vergleich, liste);
    const QMap<QString, QString> entscheidungen = db.match_entscheidungen(db::text_oder(artikel, "eigene_nummer"), domain);
    for (basis::Json& hit : gewertet) {
        text_setzen(hit, "entscheidung", entscheidungen.value(feld_text(hit, "url")));
        hit["_zuordnungsanzeige"] = zuordnungsanzeige(hit, vergleich);
    }
    treffer = std::move(gewertet);
    _tabelle_fuellen();

    const size_t oben = std::min<size_t>(5, treffer.size());
    bool mit_adresse = false;
    int ohne_ean = 0;
    for (size_t i = 0; i < oben; ++i) {
        if (!feld_text(treffer[i], "url").isEmpty()) mit_adresse = true;
        if (feld_text(treffer[i], "ean").isEmpty()) ++ohne_ean;
    }
    btn_pruefen->setEnabled(mit_adresse);

    const qint64 p = feld_punkte(treffer[0]);
    const qint64 n = static_cast<qint64>(treffer.size());
    const QString punkte = basis::ganz_anzeige(p);
    if (p >= 90)
        _melden(t_n("{n} Treffer – er passt sehr gut ({punkte} Punkte).",
                    "{n} Treffer – der beste passt sehr gut ({punkte} Punkte).", n, {{u"punkte", punkte}}),
                QStringLiteral("gut"));
    else if (p >= 70)
        _melden(t_n("{n} Treffer – Vorschlag {punkte} Punkte. Bitte kurz prüfen.",
                    "{n} Treffer – bester Vorschlag {punkte} Punkte. Bitte kurz prüfen.", n, {{u"punkte", punkte}}),
                QStringLiteral("gut"));
    else
        _melden(t_n("{n} Treffer, aber er passt nicht sicher ({punkte} Punkte). Anderen Suchbegriff versuchen oder "
                    "„Top-Treffer genau prüfen“.",
                    "{n} Treffer, aber keiner passt sicher (bester: {punkte} Punkte). Anderen Suchbegriff versuchen "
                    "oder „Top-Treffer genau prüfen“.",
                    n, {{u"punkte", punkte}}),
                QStringLiteral("warnung"));
    if (ohne_ean > 0 && p < 90)
        status->setText(status->text() + QStringLiteral("  ") +
                        t_n("In der Trefferliste steht bei {n} der besten Treffer keine EAN – „Top-Treffer genau "
                            "prüfen“ holt sie von den Produktseiten.",
                            "In der Trefferliste steht bei {n} der besten Treffer keine EAN – „Top-Treffer genau "
                            "prüfen“ holt sie von den Produktseiten.",
                            static_cast<qint64>(ohne_ean)));
}

}  // namespace suchen

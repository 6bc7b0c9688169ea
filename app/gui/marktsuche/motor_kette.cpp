// The supermarket chain, read as page text instead of in the view: its product-list page
// through hidden pages of the user's browser profiles (their login and market apply), the
// profiles holding the user's articles of the chain first; the first page with a priced hit
// wins, else the one with most hits, else one plain request without cookies on the pool.
//
// Each fetch answers asynchronously (load, then page text, or the time-out), stamped like
// every other page step, so Stop, closing or a new search in between simply void it.
#include "marktsuche/marktsuche_dialog.h"

#include "basis/fehler.h"
#include "basis/uhr.h"
#include "basis/url.h"
#include "browser/lesen.h"
#include "browser/profile.h"
#include "browser/seite.h"
#include "marktsuche/diagnose.h"
#include "marktsuche/filter.h"
#include "marktsuche/suchauftrag.h"
#include "marktsuche/treffer.h"
#include "rewe_http/rewe_http.h"
#include "sprache/sprache.h"

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineSettings>

#include <memory>

namespace marktsuche {

using sprache::t;

namespace {
constexpr int PROFIL_FRIST_MS = 15000;
}  // namespace

void MarktSucheDialog::_rewe_http_starten() {
    const int schritt = ++_schritt;
    _verarbeitet = false;
    const quint64 marke = _stempel.neu();
    _rewe_adresse = rewe_http::SUCH_URL;
    _rewe_adresse.replace(QStringLiteral("{suche}"), basis::form_kodieren(_begriff));
    _rewe_diag(zeile_browser_kopf(_begriff, uhrzeit_jetzt()));
    if (!_profilbestand) _profilbestand = profilbestand_lesen(db);
    _rewe_profile = marktsuche::_rewe_profil_reihenfolge(*_profilbestand);
    _rewe_beste.clear();
    _rewe_profil_holen(schritt, marke);
}

void MarktSucheDialog::_rewe_profil_holen(int schritt, quint64 marke) {
    if (!_stempel.gilt(marke) || !_laeuft || _abbruch || _schritt != schritt) return;
    if (_rewe_seite) _rewe_seite->deleteLater();
    if (_rewe_profile.isEmpty()) {
        if (!_rewe_beste.empty()) {
            _rewe_http_fertig(std::vector<basis::Json>(std::move(_rewe_beste)), schritt);
            return;
        }
        // The plain request blocks while it lasts: it runs on the pool and answers here queued.
        starten(new ReweAuftrag(_begriff, {platzhalter_kandidat()}), this,
                [this, schritt, marke](const std::vector<basis::Json>& roh) {
                    if (!_stempel.gilt(marke)) return;
                    basis::geschuetzt("marktsuche._rewe_http_fertig", [&] { _rewe_http_fertig(roh, schritt); });
                });
        return;
    }
    _rewe_profil_jetzt = _rewe_profile.takeFirst();
    QWebEnginePage* seite = nullptr;
    try {
        seite = new browser::BrowserSeite(browser::profil(_rewe_profil_jetzt), this);
    } catch (const std::exception&) {
        _rewe_seite_gelesen(schritt, marke, QString());
        return;
    }
    _rewe_seite = seite;
    seite->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    seite->settings()->setAttribute(QWebEngineSettings::AutoLoadImages, false);
    // The load, its text and the time-out race; the first to arrive answers, once.
    auto beantwortet = std::make_shared<bool>(false);
    QPointer<QWebEnginePage> gefragt(seite);
    auto antwort = [this, schritt, marke, beantwortet](const QString& html) {
        if (*beantwortet) return;
        *beantwortet = true;
        if (!_stempel.gilt(marke)) return;
        basis::geschuetzt("marktsuche._rewe_seite_gelesen", [&] { _rewe_seite_gelesen(schritt, marke, html); });
    };
    connect(seite, &QWebEnginePage::loadFinished, this, [gefragt, antwort](bool ok) {
        if (!ok || !gefragt) {
            antwort(QString());
            return;
        }
        gefragt->toHtml([antwort](const QString& html) { antwort(html); });
    });
    browser::einmal_gestempelt(PROFIL_FRIST_MS, this, _stempel, marke, [antwort] { antwort(QString()); },
                               "marktsuche._rewe_frist");
    seite->load(QUrl(_rewe_adresse));
}

void MarktSucheDialog::_rewe_seite_gelesen(int schritt, quint64 marke, const QString& html) {
    if (_rewe_seite) _rewe_seite->deleteLater();
    if (!_stempel.gilt(marke) || !_laeuft || _abbruch || _schritt != schritt) return;
    std::vector<basis::Json> roh = html.isEmpty() ? std::vector<basis::Json>{} : rewe_http::treffer_lesen(html);
    int preise = 0;
    for (const auto& h : roh) preise += h.is_object() && h.contains(feld::PREIS) ? 1 : 0;
    const int unbekannt = static_cast<int>(html.count(QStringLiteral("\"price\":\"unknown\"")));
    const int echt = static_cast<int>(html.count(QStringLiteral("\"price\":\""))) - unbekannt;
    const bool standort = html.contains(QStringLiteral("Standort wählen")) ||
                          html.contains(QStringLiteral("wähle deinen Markt"), Qt::CaseInsensitive);
    _rewe_diag(zeile_browser_profil(_rewe_profil_jetzt, html.size(), static_cast<int>(roh.size()), preise, unbekannt,
                                    echt, standort));
    if (preise > 0) {
        // A page with prices ends the search through the profiles.
        _rewe_profile.clear();
        _rewe_http_fertig(roh, schritt);
        return;
    }
    if (roh.size() > _rewe_beste.size()) _rewe_beste = std::move(roh);
    // The next profile from the event loop, not from inside the page's own callback.
    browser::einmal_gestempelt(0, this, _stempel, marke, [this, schritt, marke] { _rewe_profil_holen(schritt, marke); },
                               "marktsuche._rewe_profil_holen");
}

void MarktSucheDialog::_rewe_http_fertig(const std::vector<basis::Json>& roh, int schritt) {
    if (!_laeuft || _abbruch || schritt != _schritt) return;
    _frist->stop();
    _rewe_beste.clear();
    if (!_treffer_aufnehmen(_filtern(roh, _begriff, _begriff_norm, _domain)))
        _ampel(_domain, QStringLiteral("–"), t("{shop}: nichts Passendes gefunden"), QStringLiteral("warnung"));
    _naechster_shop();
}

std::vector<Kandidat> MarktSucheDialog::_rewe_cookie_kandidaten() {
    // Read before the wait: the dialog may close during it.
    const QStringList reihenfolge =
        marktsuche::_rewe_profil_reihenfolge(_profilbestand ? *_profilbestand : profilbestand_lesen(db));
    std::map<QString, std::map<QString, QString>> geladen;
    try {
        geladen = browser::cookies_laden_mehrere(kettendomain(), reihenfolge);
    } catch (const std::exception&) {
        // Loading only shortens the list: without cookies the placeholder remains.
    }
    QHash<QString, http::Kopfliste> cookies;
    for (const auto& [profil, karte] : geladen) {
        http::Kopfliste paare;
        for (const auto& [name, wert] : karte) paare.append({name, wert});
        cookies.insert(profil, paare);
    }
    return kandidaten_waehlen(reihenfolge, cookies);
}

}  // namespace marktsuche

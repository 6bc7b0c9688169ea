// The supermarket chain, read as page text instead of in the view: its product-list page
// through hidden pages of the user's browser profiles (their login and market apply), the
// profiles holding the user's articles of the chain first; the first page with a priced hit
// wins, else the one with most hits, else one plain request without cookies on the pool.
//
// Each profile's fetch waits in a nested event loop, in which Stop, closing or a new search
// may run: after every wait the window itself, the run flags and the step are checked again.
#include "marktsuche/marktsuche_dialog.h"

#include "basis/fehler.h"
#include "basis/url.h"
#include "browser/lesen.h"
#include "marktsuche/diagnose.h"
#include "marktsuche/filter.h"
#include "marktsuche/suchauftrag.h"
#include "marktsuche/treffer.h"
#include "rewe_http/rewe_http.h"
#include "sprache/sprache.h"

namespace marktsuche {

using sprache::t;

namespace {
constexpr double PROFIL_FRIST_MS = 15000;
}  // namespace

void MarktSucheDialog::_rewe_http_starten() {
    const int schritt = ++_schritt;
    _verarbeitet = false;
    const quint64 marke = _stempel.neu();
    QString adresse = rewe_http::SUCH_URL;
    adresse.replace(QStringLiteral("{suche}"), basis::form_kodieren(_begriff));
    _rewe_diag(zeile_browser_kopf(_begriff, uhrzeit_jetzt()));
    if (!_profilbestand) _profilbestand = profilbestand_lesen(db);
    const QStringList reihenfolge = marktsuche::_rewe_profil_reihenfolge(*_profilbestand);

    QPointer<MarktSucheDialog> selbst(this);
    const auto gilt_noch = [&] {
        return selbst && _laeuft && !_abbruch && _schritt == schritt && _stempel.gilt(marke);
    };
    std::vector<basis::Json> beste;
    for (const QString& name : reihenfolge) {
        if (!gilt_noch()) return;
        QString html;
        try {
            html = browser::html_via_profil(adresse, name, PROFIL_FRIST_MS, false,
                                            [](const QString& zeile) { _rewe_diag(zeile); });
        } catch (...) {
            html.clear();  // a failed fetch is a page without hits
        }
        // The window may be gone, cancelled or on another step after the wait.
        if (!gilt_noch()) return;
        std::vector<basis::Json> roh = html.isEmpty() ? std::vector<basis::Json>{} : rewe_http::treffer_lesen(html);
        int preise = 0;
        for (const auto& h : roh) preise += h.is_object() && h.contains(feld::PREIS) ? 1 : 0;
        const int unbekannt = static_cast<int>(html.count(QStringLiteral("\"price\":\"unknown\"")));
        const int echt = static_cast<int>(html.count(QStringLiteral("\"price\":\""))) - unbekannt;
        const bool standort = html.contains(QStringLiteral("Standort wählen")) ||
                              html.contains(QStringLiteral("wähle deinen Markt"), Qt::CaseInsensitive);
        _rewe_diag(zeile_browser_profil(name, html.size(), static_cast<int>(roh.size()), preise, unbekannt, echt,
                                        standort));
        if (preise > 0) {
            beste = std::move(roh);
            break;
        }
        if (roh.size() > beste.size()) beste = std::move(roh);
    }
    if (!beste.empty()) {
        _rewe_http_fertig(beste, schritt);
        return;
    }
    // The plain request blocks while it lasts: it runs on the pool and answers here queued.
    starten(new ReweAuftrag(_begriff, {platzhalter_kandidat()}), this,
            [this, schritt, marke](const std::vector<basis::Json>& roh) {
                if (!_stempel.gilt(marke)) return;
                basis::geschuetzt("marktsuche._rewe_http_fertig", [&] { _rewe_http_fertig(roh, schritt); });
            });
}

void MarktSucheDialog::_rewe_http_fertig(const std::vector<basis::Json>& roh, int schritt) {
    if (!_laeuft || _abbruch || schritt != _schritt) return;
    _frist->stop();
    std::vector<basis::Json> passende = _filtern(roh, _begriff, _begriff_norm, _domain);
    _login_merken(passende);
    if (!passende.empty()) {
        _gefunden_shops.insert(_domain);
        const auto n = static_cast<qint64>(passende.size());
        for (auto& h : passende) treffer.push_back(std::move(h));
        _ampel(_domain, QStringLiteral("✓"), sprache::t_n("{shop}: {n} Artikel", "{shop}: {n} Artikel", n),
               QStringLiteral("gut"));
        _tabelle_fuellen();
    } else {
        _ampel(_domain, QStringLiteral("–"), t("{shop}: nichts Passendes gefunden"), QStringLiteral("warnung"));
    }
    _naechster_shop();
}

}  // namespace marktsuche

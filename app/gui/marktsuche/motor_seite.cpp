// The view's page for a retailer: its browser profile, fresh pages, renderer crashes, the page
// step with its deadline and fallback read, and the login or market note of a retailer.
#include "marktsuche/marktsuche_dialog.h"

#include "basis/fehler.h"
#include "basis/url.h"
#include "browser/seite.h"
#include "marktsuche/treffer.h"
#include "sprache/sprache.h"

#include <QDateTime>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace marktsuche {

using sprache::t;

namespace {
bool google_phase(const QString& phase) {
    return phase == QStringLiteral("google") || phase == QStringLiteral("google_seite");
}

// The wall-clock start of the shown document's own navigation; 0 for none and for the empty
// document a fresh view starts with, which may well be younger than the load asked for.
const QString DOKUMENT_BEGINN_JS = QStringLiteral(
    "(function(){try{return /^https?:$/.test(location.protocol)?(performance.timeOrigin||0):0;}"
    "catch(e){return 0;}})()");
// The browser keeps its times on the real wall clock, not on the program's: so is `seit_ms`.
// The navigation starts after it was asked for; the margin covers rounding between the two.
bool dokument_seit(const QVariant& beginn, qint64 seit_ms) {
    constexpr double SPIELRAUM_MS = 50;
    bool ok = false;
    const double ms = beginn.toDouble(&ok);
    return ok && ms > 0 && ms + SPIELRAUM_MS >= static_cast<double>(seit_ms);
}
}  // namespace

QString MarktSucheDialog::_profil_fuer_domain(const QString& domain) {
    if (!_profilbestand) _profilbestand = profilbestand_lesen(db);
    return marktsuche::_profil_fuer_domain(*_profilbestand, domain, _profil);
}

void MarktSucheDialog::_seite_aufsetzen(const QString& name) {
    const QString profil = name.isEmpty() ? _profil : name;
    _seiten_profil = profil;
    QPointer<QWebEnginePage> alt = _seite;
    browser::BrowserSeite* seite = browser::bedienseite(ansicht, profil);
    _seite = seite;
    connect(seite, &QWebEnginePage::renderProcessTerminated, this,
            basis::geschuetzt_als("marktsuche._render_tot",
                                  [this](QWebEnginePage::RenderProcessTerminationStatus, int) { _render_tot(); }));
    ansicht->setPage(seite);
    // The replaced page is shown and used no more; it may be the one whose signal runs now.
    if (alt && alt != seite) alt->deleteLater();
}

void MarktSucheDialog::_render_tot() {
    try {
        _seite_aufsetzen();
    } catch (...) {
        // A page that cannot be made now leaves the old one; the next retailer tries again.
    }
    if (!_laeuft || _abbruch) return;
    // The chain is read without the view: its page crashing changes nothing of that read.
    if (_phase == QStringLiteral("http")) return;
    _verarbeitet = true;
    _settle->stop();
    _frist->stop();
    _stempel.neu();
    _ampel(_domain, QStringLiteral("!"), t("{shop}: Seite abgestürzt – übersprungen"), QStringLiteral("fehler"));
    if (google_phase(_phase))
        _google_naechster();
    else
        _naechster_shop();
}

void MarktSucheDialog::_laden(const QString& url) {
    // Stored addresses come from imports and the catalogue too: only the web reaches the view.
    if (!basis::ist_web_adresse(url)) {
        _verarbeitet = true;
        _settle->stop();
        _frist->stop();
        _stempel.neu();
        _ampel(_domain, QStringLiteral("!"), t("{shop}: keine Webadresse (http/https) – übersprungen"),
               QStringLiteral("fehler"));
        if (google_phase(_phase))
            _google_naechster();
        else
            _naechster_shop();
        return;
    }
    ansicht->stop();
    _ladung_fehlgeschlagen = false;
    _seite_seit_ms = QDateTime::currentMSecsSinceEpoch();
    ansicht->load(QUrl(url));
    _warten_auf_seite();
}

void MarktSucheDialog::_warten_auf_seite() {
    const int schritt = ++_schritt;
    const quint64 marke = _stempel.neu();
    _verarbeitet = false;
    _frist->start(FRIST_SEITE_MS, marke);
    _rueckfall(schritt, marke, RUECKFALL_MS);
}

// A page that never reports the end of its load is read all the same, but only once its
// document has begun to arrive: a slow server's page would otherwise be read as the page
// shown before it, and its hits lost. Until then the step's deadline stays the limit.
void MarktSucheDialog::_rueckfall(int schritt, quint64 marke, int ms) {
    const auto offen = [this, schritt] { return _laeuft && !_abbruch && _schritt == schritt && !_verarbeitet; };
    browser::einmal_gestempelt(
        ms, this, _stempel, marke,
        [this, schritt, marke, offen] {
            if (!offen()) return;
            browser::skript_gestempelt(
                ansicht->page(), this, _stempel, marke, DOKUMENT_BEGINN_JS,
                [this, schritt, marke, offen](const QVariant& beginn) {
                    if (!offen()) return;
                    if (dokument_seit(beginn, _seite_seit_ms)) {
                        _nach_settle(marke);
                        return;
                    }
                    ++_rueckfall_ohne_seite;
                    _rueckfall(schritt, marke, RUECKFALL_WIEDER_MS);
                },
                "marktsuche._rueckfall_seite");
        },
        "marktsuche._rueckfall");
}

void MarktSucheDialog::_geladen(bool ok) {
    if (!_laeuft || _abbruch) return;
    _ladung_fehlgeschlagen = !ok;
    // After typing, the result is read on its own timer, not on its load.
    if (_phase == QStringLiteral("ergebnis")) return;
    // A failed load is read like any other page, though not re-read; each further load
    // restarts the delay.
    _settle->start(SETTLE_MS, _stempel.stand());
}

void MarktSucheDialog::_login_merken(const std::vector<basis::Json>& passende) {
    const auto art = marktsuche::_login_merken(passende, _domain, _LOGIN_SHOPS());
    if (!art) return;
    for (auto& [domain, wert] : _login_noetig) {
        if (domain == _domain) {
            wert = *art;
            return;
        }
    }
    _login_noetig.emplace_back(_domain, *art);
}

}  // namespace marktsuche

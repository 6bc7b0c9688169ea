// The web-search pass over the ticked retailers without hits: the engine's result page for
// the term restricted to the retailer's site, its organic results on the retailer clicked
// one after another (at most GOOGLE_MAX_TREFFER), each opened page read for hits. A robot
// check pauses the pass. Every deferred step and answer carries its page step's stamp.
#include "marktsuche/marktsuche_dialog.h"

#include "basis/anzeige.h"
#include "basis/fremdhosts.h"
#include "basis/url.h"
#include "haendler/katalog.h"
#include "marktsuche/filter.h"
#include "marktsuche/treffer.h"
#include "sprache/sprache.h"
#include "webjs/marktsuche.h"

#include <QCheckBox>
#include <QDateTime>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>

namespace marktsuche {

using sprache::t;

namespace {
constexpr int NACHSCHLAG_SEITE_MS = 2800;
constexpr int FRIST_NACHSCHLAG_SEITE_MS = 9000;

QString seitentext(const QString& domain) {
    QString d = domain;
    return d.remove(QStringLiteral("www."));
}
}  // namespace

QString MarktSucheDialog::_google_such_url(const QString& begriff, const QString& domain) {
    const QString anfrage = begriff + QStringLiteral(" site:") + seitentext(domain);
    return QStringLiteral("https://") + basis::fremdhosts::GOOGLE.toString() + QStringLiteral("/search?q=") +
           basis::form_kodieren(anfrage) + QStringLiteral("&udm=14&hl=de");
}

void MarktSucheDialog::_google_start() {
    if (!opt_google->isChecked()) {
        _fertig();
        return;
    }
    _google_queue.clear();
    for (const QString& d : _angekreuzt())
        if (!_gefunden_shops.contains(d)) _google_queue << d;
    if (_google_queue.isEmpty()) {
        _fertig();
        return;
    }
    _melden(t("Restliche Händler werden über die Suchmaschine gesucht …"), QStringLiteral("neutral"));
    _google_naechster();
}

void MarktSucheDialog::_google_naechster() {
    _settle->stop();
    if (_abbruch || !_laeuft) return;
    // Whatever the previous retailer still has pending is void from here on.
    _stempel.neu();
    if (_google_queue.isEmpty()) {
        _fertig();
        return;
    }
    _domain = _google_queue.takeFirst();
    _google_klick_index = 0;
    _google_klick_gesamt = 0;
    _google_shop_treffer = 0;
    _google_gesehen.clear();
    _ampel(_domain, QStringLiteral("…"), t("{shop}: Suchmaschine …"), QStringLiteral("neutral"));
    _stand_melden(t("Suche {shop} über die Suchmaschine …", {{u"shop", _haendler_name(_domain)}}));
    _google_laden();
}

void MarktSucheDialog::_google_laden() {
    _phase = QStringLiteral("google");
    _laden(_google_such_url(_begriff, _domain));
}

void MarktSucheDialog::_google_auslesen(quint64 marke) {
    if (!_stempel.gilt(marke) || !_laeuft || _abbruch) return;
    if (_google_klick_index >= GOOGLE_MAX_TREFFER) {
        _google_shop_abschluss();
        return;
    }
    // The opened result is a new document from the click on.
    _seite_seit_ms = QDateTime::currentMSecsSinceEpoch();
    browser::skript_gestempelt(
        ansicht->page(), this, _stempel, marke, webjs::google_klick_n_js(seitentext(_domain), _google_klick_index),
        [this, marke](const QVariant& wert) { _google_klick_da(marke, wert); }, "marktsuche._google_klick_da");
}

void MarktSucheDialog::_google_klick_da(quint64 marke, const QVariant& rohdaten) {
    // An answer of an earlier step must not stop the deadline of the current one.
    if (!_stempel.gilt(marke)) return;
    _frist->stop();
    if (!_laeuft || _abbruch) return;
    const webjs::GoogleKlick klick = webjs::google_klick_lesen(rohdaten);
    if (klick.art == webjs::GoogleKlick::Art::captcha) {
        _captcha_pause();
        return;
    }
    if (klick.art == webjs::GoogleKlick::Art::geklickt) {
        _google_klick_gesamt = static_cast<int>(std::clamp<qint64>(klick.gesamt, 0, 1000000));
        _phase = QStringLiteral("google_seite");
        _google_nachgeschlagen = false;
        _warten_auf_seite();
        return;
    }
    _google_shop_abschluss();
}

void MarktSucheDialog::_google_seite_scan(quint64 marke) {
    if (!_stempel.gilt(marke) || !_laeuft || _abbruch) return;
    QWebEnginePage* seite = ansicht->page();
    browser::skript_gestempelt(seite, this, _stempel, marke, webjs::CONSENT_JS, {}, "marktsuche.consent");
    // A page opened from a result is mostly a product page: its own product may be the hit.
    browser::skript_gestempelt(
        seite, this, _stempel, marke, webjs::extrakt_js(true),
        [this, marke](const QVariant& wert) { _google_seite_fertig(marke, wert); }, "marktsuche._google_seite_fertig");
}

void MarktSucheDialog::_google_seite_fertig(quint64 marke, const QVariant& rohdaten) {
    if (!_stempel.gilt(marke)) return;
    _frist->stop();
    if (!_laeuft || _abbruch) return;
    std::vector<basis::Json> passende = ohne_bekannte(
        _filtern(treffer_liste(webjs::markt_treffer_lesen(rohdaten)), _begriff, _begriff_norm, _domain), treffer);
    if (!passende.empty()) {
        for (auto& h : passende) {
            const QString adresse = url(h);
            if (_google_gesehen.contains(adresse)) continue;
            _google_gesehen.insert(adresse);
            h[feld::QUELLE] = QUELLE_GOOGLE.toString().toStdString();
            h[feld::SHOP] = _domain.toStdString();
            treffer.push_back(std::move(h));
            ++_google_shop_treffer;
        }
        _tabelle_fuellen();
        _google_naechster_klick();
        return;
    }
    if (!_google_nachgeschlagen) {
        _google_nachgeschlagen = true;
        _frist->start(FRIST_NACHSCHLAG_SEITE_MS, marke);
        browser::einmal_gestempelt(NACHSCHLAG_SEITE_MS, this, _stempel, marke,
                                   [this, marke] { _google_seite_scan(marke); }, "marktsuche._google_seite_scan");
        return;
    }
    _google_naechster_klick();
}

void MarktSucheDialog::_google_shop_abschluss() {
    if (!_laeuft || _abbruch) return;
    if (_google_shop_treffer > 0) {
        _gefunden_shops.insert(_domain);
        _ampel(_domain, QStringLiteral("✓"),
               t("{shop}: {n} über Suchmaschine", {{u"n", basis::ganz_anzeige(_google_shop_treffer)}}),
               QStringLiteral("gut"));
    } else {
        _ampel(_domain, QStringLiteral("–"), t("{shop}: auch über Suchmaschine nichts"), QStringLiteral("warnung"));
    }
    _google_naechster();
}

void MarktSucheDialog::_google_naechster_klick() {
    if (!_laeuft || _abbruch) return;
    ++_google_klick_index;
    const int gesamt = _google_klick_gesamt > 0 ? _google_klick_gesamt : GOOGLE_MAX_TREFFER;
    if (_google_klick_index >= std::min(GOOGLE_MAX_TREFFER, gesamt)) {
        _google_shop_abschluss();
        return;
    }
    // The result page is loaded anew rather than reached by going back: going back does not
    // reliably land on it (an engine page may not be restorable from the history), and a click
    // on another page would end the retailer early. The position stays, so the next click
    // continues the list.
    _google_laden();
}

}  // namespace marktsuche

// Reading a retailer's result page once it has settled: consent dialogs, the hits, re-reads
// of a page that still shows nothing, typing the term into the shop's own field, and the
// page deadline. Every deferred step carries the stamp of its page step and is dropped once
// the run has moved on, was cancelled or ended.
#include "marktsuche/marktsuche_dialog.h"

#include "basis/anzeige.h"
#include "marktsuche/diagnose.h"
#include "marktsuche/filter.h"
#include "marktsuche/treffer.h"
#include "sprache/sprache.h"
#include "webjs/marktsuche.h"

#include <QWebEnginePage>
#include <QWebEngineView>

namespace marktsuche {

using sprache::t;

namespace {
constexpr int BIS_TIPPEN_MS = 700;
constexpr int BIS_LESEN_MS = 900;
constexpr int TIPPEN_BIS_LESEN_MS = 2800;
constexpr int NACHSCHLAG_MS = 2200;
constexpr int NACHSCHLAEGE = 3;
}  // namespace

void MarktSucheDialog::_nach_settle(quint64 marke) {
    if (!_stempel.gilt(marke)) return;
    if (!_laeuft || _abbruch || _verarbeitet) return;
    _verarbeitet = true;
    browser::skript_gestempelt(ansicht->page(), this, _stempel, marke, webjs::CONSENT_JS, {}, "marktsuche.consent");
    if (_phase == QStringLiteral("startseite")) {
        browser::einmal_gestempelt(BIS_TIPPEN_MS, this, _stempel, marke, [this, marke] { _tippen_und_absenden(marke); },
                                   "marktsuche._tippen_und_absenden");
    } else if (_phase == QStringLiteral("google")) {
        browser::einmal_gestempelt(BIS_LESEN_MS, this, _stempel, marke, [this, marke] { _google_auslesen(marke); },
                                   "marktsuche._google_auslesen");
    } else if (_phase == QStringLiteral("google_seite")) {
        browser::einmal_gestempelt(BIS_LESEN_MS, this, _stempel, marke, [this, marke] { _google_seite_scan(marke); },
                                   "marktsuche._google_seite_scan");
    } else {
        browser::einmal_gestempelt(BIS_LESEN_MS, this, _stempel, marke, [this, marke] { _auslesen(marke); },
                                   "marktsuche._auslesen");
    }
}

void MarktSucheDialog::_tippen_und_absenden(quint64 marke) {
    if (!_stempel.gilt(marke) || !_laeuft || _abbruch) return;
    _getippt = true;
    _phase = QStringLiteral("ergebnis");
    _nachschlag = 0;
    _frist->start(FRIST_TIPPEN_MS, marke);
    // A page without a field is not noticed here: the read reads whatever the page shows.
    browser::skript_gestempelt(ansicht->page(), this, _stempel, marke, webjs::such_tippen_js(_begriff), {},
                               "marktsuche.tippen");
    _stand_melden(t("{shop}: Suchbegriff eingetippt – warte auf die Ergebnisse …", {{u"shop", _haendler_name(_domain)}}));
    browser::einmal_gestempelt(TIPPEN_BIS_LESEN_MS, this, _stempel, marke, [this, marke] { _auslesen(marke); },
                               "marktsuche._auslesen");
}

void MarktSucheDialog::_auslesen(quint64 marke) {
    if (!_stempel.gilt(marke) || !_laeuft || _abbruch) return;
    QWebEnginePage* seite = ansicht->page();
    browser::skript_gestempelt(seite, this, _stempel, marke, webjs::CONSENT_JS, {}, "marktsuche.consent");
    browser::skript_gestempelt(
        seite, this, _stempel, marke, webjs::extrakt_js(false),
        [this, marke](const QVariant& wert) { _auslesen_fertig(marke, wert); }, "marktsuche._auslesen_fertig");
}

void MarktSucheDialog::_auslesen_fertig(quint64 marke, const QVariant& rohdaten) {
    // An answer of an earlier step must not stop the deadline of the current one.
    if (!_stempel.gilt(marke)) return;
    _frist->stop();
    if (!_laeuft || _abbruch) return;

    std::vector<basis::Json> roh = treffer_liste(webjs::markt_treffer_lesen(rohdaten));
    QStringList roh_titel;
    for (std::size_t i = 0; i < roh.size() && i < 4; ++i) roh_titel << titel(roh[i]);
    const int roh_anzahl = static_cast<int>(roh.size());
    std::vector<basis::Json> passende = _filtern(std::move(roh), _begriff, _begriff_norm, _domain);
    _rewe_diag(zeile_ergebnisseite(_domain, _phase, QString::number(_nachschlag), roh_anzahl,
                                   static_cast<int>(passende.size()), roh_titel));
    if (_treffer_aufnehmen(std::move(passende))) {
        _naechster_shop();
        return;
    }
    // Re-reads wait for hits that a page writes late; a page that failed to load writes none,
    // and waiting for them only held the run up (three times 2.2 s, twice per retailer).
    if (_nachschlag < NACHSCHLAEGE && !_ladung_fehlgeschlagen) {
        ++_nachschlag;
        _stand_melden(t("{shop}: noch nichts Passendes – sieht erneut nach ({n} von {m}) …",
                        {{u"shop", _haendler_name(_domain)},
                         {u"n", basis::ganz_anzeige(_nachschlag)},
                         {u"m", basis::ganz_anzeige(NACHSCHLAEGE)}}));
        _frist->start(FRIST_NACHSCHLAG_MS, marke);
        browser::einmal_gestempelt(NACHSCHLAG_MS, this, _stempel, marke, [this, marke] { _auslesen(marke); },
                                   "marktsuche._auslesen");
        return;
    }
    if (!_getippt) {
        _stand_melden(t("{shop}: versucht die Suche über die Startseite …", {{u"shop", _haendler_name(_domain)}}));
        _phase = QStringLiteral("startseite");
        _laden(_basis_url(_domain));
        return;
    }
    _ampel(_domain, QStringLiteral("–"), t("{shop}: nichts Passendes gefunden"), QStringLiteral("warnung"));
    _naechster_shop();
}

void MarktSucheDialog::_shop_zeit_aus(quint64 marke) {
    if (!_stempel.gilt(marke)) return;
    if (!_laeuft || _abbruch) return;
    _settle->stop();
    if (_phase == QStringLiteral("google") || _phase == QStringLiteral("google_seite")) {
        _ampel(_domain, QStringLiteral("!"), t("{shop}: Suchmaschine nicht rechtzeitig geladen"),
               QStringLiteral("fehler"));
        _google_naechster();
        return;
    }
    _ampel(_domain, QStringLiteral("!"), t("{shop}: nicht rechtzeitig geladen"), QStringLiteral("fehler"));
    _naechster_shop();
}

bool MarktSucheDialog::_treffer_aufnehmen(std::vector<basis::Json> passende) {
    _login_merken(passende);
    if (passende.empty()) return false;
    _gefunden_shops.insert(_domain);
    const auto n = static_cast<qint64>(passende.size());
    // A product page the list has already (the same shop under a second entry, a page that
    // repeats its tiles) is listed once, under the retailer that found it first.
    for (auto& h : ohne_bekannte(std::move(passende), treffer)) treffer.push_back(std::move(h));
    _ampel(_domain, QStringLiteral("✓"), sprache::t_n("{shop}: {n} Artikel", "{shop}: {n} Artikel", n),
           QStringLiteral("gut"));
    _tabelle_fuellen();
    return true;
}

}  // namespace marktsuche

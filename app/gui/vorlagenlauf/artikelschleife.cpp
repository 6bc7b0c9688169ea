// The article loop: takes one article after the other, checks its address, picks the page
// of its browser profile, asks the account protection, loads the page under a time-out and
// starts the wait before the check.
#include "vorlagenlauf/vorlagenlauf.h"
#include "vorlagenlauf/intern.h"

#include "basis/anzeige.h"
#include "basis/text.h"
#include "basis/uhr.h"
#include "basis/url.h"
#include "browser/dienst.h"
#include "browser/seite.h"
#include "db/datenbank.h"
#include "kontoschutz/kontoschutz.h"
#include "sprache/sprache.h"
#include "vokabular/laufzustaende.h"
#include "webjs/ruhe.h"

#include <QPointer>
#include <QWebEngineLoadingInfo>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace vorlagenlauf {

using namespace intern;

namespace {

QString sperrgrund(const QString& grund) {
    namespace zustand = vokabular::laufzustand;
    return zustand::PAUSIERT.mit(grund.isEmpty() ? zustand::BLOCKIERT.toString() : grund);
}

}  // namespace

const db::Zeile& Vorlagenlauf::_aktuell() const { return artikel.at(std::size_t(index)); }

bool Vorlagenlauf::_aktiv() const { return !abgebrochen && !fertig_gesendet_ && index >= 0 && index < int(artikel.size()); }

browser::BrowserSeite* Vorlagenlauf::_seite_fuer(const QString& profilname) {
    const QString name = profilname.isEmpty() ? browser::STANDARD : profilname;
    const auto it = _seiten.find(name);
    if (it != _seiten.end() && it->second) return it->second;
    browser::BrowserSeite* neu = browser::neue_seite(this, name);
    // Nobody watches the run's pages: a page's own dialog must not stop the run.
    neu->stumm_setzen(true);
    webjs::ruhe_einrichten(neu);
    QPointer<QWebEnginePage> p(neu);
    // A load's start and end as the engine reports them. A load the run stopped itself
    // (time-out, cancel) or that a newer navigation replaced reports "stopped": such a
    // report belongs to no article and is dropped here.
    connect(neu, &QWebEnginePage::loadingChanged, this, [this, p](const QWebEngineLoadingInfo& info) {
        if (!p) return;
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            _schritt("Vorlagenlauf._geladen_gestartet", [&] { _geladen_gestartet(p); });
            break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            _schritt("Vorlagenlauf._geladen", [&] { _geladen(p, true); });
            break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            _schritt("Vorlagenlauf._geladen", [&] { _geladen(p, false); });
            break;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            break;
        }
    });
    if (std::find(seitenfolge_.begin(), seitenfolge_.end(), name) == seitenfolge_.end()) seitenfolge_.push_back(name);
    _seiten[name] = neu;
    return neu;
}

void Vorlagenlauf::_naechster() {
    if (abgebrochen || fertig_gesendet_) return;
    if (index >= int(artikel.size())) {
        _beenden();
        return;
    }
    marke_ = stempel_.neu();
    pruefung_begonnen_ = false;
    laden_angefordert_ = false;
    const db::Zeile& art = _aktuell();
    const int gesamt = int(artikel.size());
    const QString nummer = zeile_text(art, "eigene_nummer");
    emit fortschritt(index, gesamt,
                     sprache::t("{nummer} wird geprüft ({n} von {gesamt}) …",
                                {{u"nummer", nummer},
                                 {u"n", basis::ganz_anzeige(index + 1)},
                                 {u"gesamt", basis::ganz_anzeige(gesamt)}}));
    if (abgebrochen || fertig_gesendet_) return;  // the handler may have stopped the run

    const QString url = basis::trimmen(zeile_text(art, "url"));
    if (url.isEmpty()) {
        _abschliessen(QString(), laufgrund::OHNE_ADRESSE.toString());
        return;
    }
    // Only http and https are loaded (scheme in any letter case); an address without a
    // scheme is taken as https, any other scheme is refused.
    const QString adresse = basis::adresse_ergaenzen(url);
    if (!basis::ist_web_adresse(adresse)) {
        _abschliessen(QString(), laufgrund::KEINE_WEBADRESSE.toString());
        return;
    }

    // Every article gets a page of its own: a renderer keeps in its memory what one document
    // loaded (the shop's price script among it) and gives it to the next document of the site
    // without asking the server.
    const QString profil = db::Datenbank::profil_von(art);
    const auto alt = _seiten.find(profil.isEmpty() ? browser::STANDARD : profil);
    if (alt != _seiten.end()) {
        if (alt->second) {
            disconnect(alt->second, nullptr, this, nullptr);
            alt->second->triggerAction(QWebEnginePage::Stop);
            alt->second->deleteLater();
        }
        _seiten.erase(alt);
    }
    seite = _seite_fuer(profil);
    ruhefolge_.vergessen();
    am_dienst_vorbei_ = false;
    dienst_neuladen_ = false;

    const auto [rest, grund] = kontoschutz::instanz().blockierung(adresse);
    if (rest != 0) {
        blockiergrund = sperrgrund(grund);
        _abschliessen(QString(), blockiergrund, false, false, false);
        return;
    }
    _ladeadresse = adresse;
    const qint64 warten = kontoschutz::instanz().reservieren(adresse, std::max(pause_ms, 1250));
    if (warten > 0) {
        emit fortschritt(index, gesamt,
                         sprache::t("{nummer}: lokaler Kontoschutz koordiniert den Seitenaufruf …", {{u"nummer", nummer}}));
        if (abgebrochen || fertig_gesendet_) return;
        zeitanteile_.warten_ms += warten;
        _ladetakt->start(warten, marke_);
        return;
    }
    _geschuetzt_laden(marke_);
}

void Vorlagenlauf::_geschuetzt_laden(quint64 marke) {
    if (abgebrochen || !stempel_.gilt(marke)) return;
    if (!_aktiv() || !seite || _ladeadresse.isEmpty()) return;
    // Another run may have met a security page while this one waited for its slot.
    const auto [rest, grund] = kontoschutz::instanz().blockierung(_ladeadresse);
    if (rest != 0) {
        blockiergrund = sperrgrund(grund);
        _abschliessen(QString(), blockiergrund, false, false, false);
        return;
    }
    marke_ = stempel_.neu();
    laden_angefordert_ = true;
    // The engine reports loads late (queued). On an idle page an end before our start is
    // an earlier load's; on a page still loading ours replaces that load and only its end
    // comes.
    ladestarts_ = seite->isLoading() ? 1 : 0;
    _timeout->start(timeout_ms, marke_);
    ladebeginn_ms_ = basis::monoton_ms();
    if (std::exchange(dienst_neuladen_, false))
        seite->triggerAction(QWebEnginePage::ReloadAndBypassCache);
    else
        seite->setUrl(QUrl(_ladeadresse));
}

void Vorlagenlauf::_geladen_gestartet(QWebEnginePage* von) {
    if (!_aktiv() || von != seite.data() || !laden_angefordert_) return;
    ++ladestarts_;
}

void Vorlagenlauf::_geladen(QWebEnginePage* von, bool erfolg) {
    if (!_aktiv() || von != seite.data()) return;
    // Only the end of the load this article asked for counts; a late report of a stopped
    // load, or of a navigation the site started by itself, is dropped.
    if (!laden_angefordert_ || ladestarts_ == 0) return;
    laden_angefordert_ = false;
    _timeout->stop();
    zeitanteile_.laden_ms += basis::monoton_ms() - ladebeginn_ms_;
    if (!erfolg) {
        _abschliessen(QString(), QStringLiteral("Seite nicht erreichbar"));
        return;
    }
    // A page whose scripts hold it never answers: the time-out ends the article then.
    _timeout->start(timeout_ms, marke_);
    const quint64 m = marke_;
    browser::dienst_fragen(seite, this, [this, m](bool gesteuert) {
        if (abgebrochen || !stempel_.gilt(m) || !_aktiv()) return;
        _schritt("Vorlagenlauf._dienst_geprueft", [&] { _dienst_geprueft(gesteuert); });
    });
}

void Vorlagenlauf::_dienst_geprueft(bool gesteuert) {
    _timeout->stop();
    if (gesteuert) {
        if (am_dienst_vorbei_) {
            _abschliessen(QString(), vokabular::laufzustand::NICHT_FRISCH.toString());
            return;
        }
        // A shop app's service worker answers the page's reads from its own store, which the
        // shop never sees: the engine's reload past the cache loads the page without it.
        am_dienst_vorbei_ = true;
        dienst_neuladen_ = true;
        const qint64 warten = kontoschutz::instanz().reservieren(_ladeadresse, std::max(pause_ms, 1250));
        if (warten > 0) {
            zeitanteile_.warten_ms += warten;
            _ladetakt->start(warten, marke_);
            return;
        }
        _geschuetzt_laden(marke_);
        return;
    }
    const int warten = std::max(0, warte_ms - _vorpruefung_vorsprung);
    zeitanteile_.warten_ms += warten;
    _wartetakt->start(warten, marke_);
}

void Vorlagenlauf::_zeitueberschreitung(quint64 marke) {
    if (abgebrochen || !stempel_.gilt(marke) || !_aktiv()) return;
    if (laden_angefordert_) zeitanteile_.laden_ms += basis::monoton_ms() - ladebeginn_ms_;
    laden_angefordert_ = false;
    if (seite) seite->triggerAction(QWebEnginePage::Stop);
    _abschliessen(QString(), QStringLiteral("Zeitüberschreitung"));
}

}  // namespace vorlagenlauf

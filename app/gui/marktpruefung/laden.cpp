// Protected page loading of a market check: no load while the retailer is paused, every
// load in the retailer's next slot of the shared account protection, a time-out armed with
// the load; the off-screen view of a hidden page and its disposal.
#include "basis/fehler.h"
#include "basis/uhr.h"
#include "browser/renderansicht.h"
#include "kontoschutz/kontoschutz.h"
#include "marktpruefung/marktpruefung.h"
#include "sprache/sprache.h"

#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace marktpruefung {

using sprache::t;

namespace {
const QString SICHERHEITSSEITE = QStringLiteral("Sicherheitsseite erkannt");
const int ZEITLIMIT_MS = 25000;
}  // namespace

bool Marktpruefung::_marktcheck_geschuetzt_laden(int token, QWebEnginePage* seite, const QString& adresse,
                                                 std::function<void()> timeout_funktion, bool am_dienst_vorbei) {
    if (!_marktcheck || _marktcheck->token != token) return false;
    if (!seite || _marktcheck->seite != seite) return false;
    kontoschutz::LokalerKontoschutz& schutz = kontoschutz::instanz();
    const auto [rest, grund] = schutz.blockierung(adresse);
    if (rest != 0) {
        _marktcheck_kontoschutz_sperren(token, grund.isEmpty() ? t(SICHERHEITSSEITE) : grund);
        return false;
    }
    const int lade_id = ++_marktcheck->schutz_lade_id;
    const qint64 warten = schutz.reservieren(adresse);

    QPointer<QWebEnginePage> ziel(seite);
    auto starten = [this, token, ziel, adresse, lade_id, am_dienst_vorbei, timeout_funktion = std::move(timeout_funktion)] {
        if (!_marktcheck || _marktcheck->token != token) return;
        if (!ziel || _marktcheck->seite != ziel) return;
        // A later protected load of the same run supersedes this one.
        if (_marktcheck->schutz_lade_id != lade_id) return;
        if (_marktcheck->phase == QStringLiteral("fertig")) return;
        // The retailer may have been paused while this load waited for its slot.
        const auto [rest_jetzt, grund_jetzt] = kontoschutz::instanz().blockierung(adresse);
        if (rest_jetzt != 0) {
            _marktcheck_kontoschutz_sperren(token, grund_jetzt.isEmpty() ? t(SICHERHEITSSEITE) : grund_jetzt);
            return;
        }
        _marktcheck->schutz_gesendet_id = lade_id;
        if (am_dienst_vorbei)
            ziel->triggerAction(QWebEnginePage::ReloadAndBypassCache);
        else
            ziel->load(QUrl(adresse));
        // Never stopped: the callback itself tests whether its page is still current. A later
        // protected load of the run has its own.
        basis::einmal(ZEITLIMIT_MS, this,
                      basis::geschuetzt_ohne_argumente("Marktpruefung.zeitlimit", [this, token, lade_id, timeout_funktion] {
                          if (_marktcheck && _marktcheck->token == token && _marktcheck->schutz_gesendet_id != lade_id)
                              return;
                          timeout_funktion();
                      }));
    };
    if (warten > 0) {
        _melden(t("Lokaler Kontoschutz koordiniert den nächsten Seitenaufruf …"));
        basis::einmal(int(warten), this, basis::geschuetzt_ohne_argumente("Marktpruefung.geschuetzt_laden", starten));
    } else {
        starten();
    }
    return true;
}

void Marktpruefung::_marktcheck_kontoschutz_sperren(int token, const QString& grund) {
    if (!_marktcheck || _marktcheck->token != token) return;
    kontoschutz::instanz().sperre_melden(_marktcheck->adresse, grund);
    const QString meldung = t("Kontoschutz: Händlerprüfung lokal pausiert – {grund}",
                              {{u"grund", grund.isEmpty() ? t(SICHERHEITSSEITE) : grund}});
    _marktcheck->fehler.append({t("Kontoschutz"), meldung});
    _melden(meldung);
    _marktcheck_beenden(false);
}

QWidget* Marktpruefung::_marktcheck_renderansicht(QWebEnginePage* seite) {
    QWebEngineView* ansicht =
        browser::verborgene_ansicht(seite, this, QStringLiteral("marktcheck_hintergrundansicht"));
    ansicht->show();
    return ansicht;
}

void Marktpruefung::_marktcheck_seite_entsorgen(Marktlauf& lauf) {
    QPointer<QWidget> ansicht = lauf.ansicht;
    QPointer<QWebEnginePage> seite = lauf.seite;
    lauf.ansicht = nullptr;
    lauf.seite = nullptr;
    // The view lets go of the page before either goes.
    if (ansicht) {
        ansicht->hide();
        if (auto* sicht = qobject_cast<QWebEngineView*>(ansicht.data())) sicht->setPage(nullptr);
        ansicht->deleteLater();
    }
    if (seite) seite->deleteLater();
}

}  // namespace marktpruefung

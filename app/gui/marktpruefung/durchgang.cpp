// The saved-profile pass: one hidden page per saved profile, loaded under the account
// protection, read a moment after its load, concluded once; then the market-list pass or the
// end of the run.
#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/uhr.h"
#include "browser/seite.h"
#include "marktpreis/kandidaten.h"
#include "marktpruefung/fortschritt.h"
#include "marktpruefung/marktpruefung.h"
#include "picker/artikeldialog.h"
#include "sprache/sprache.h"
#include "webjs/ruhe.h"

#include <QPointer>
#include <QSpinBox>
#include <QWebEnginePage>

#include <algorithm>

namespace marktpruefung {

using sprache::t;

void Marktpruefung::_marktcheck_naechstes(int token) {
    if (!_marktcheck || _marktcheck->token != token) return;
    if (_marktcheck->vorzeitig_beendet) return;
    _marktcheck_seite_entsorgen(*_marktcheck);
    const int position = _marktcheck->index;
    const int anzahl = int(_marktcheck->profile.size());
    if (position >= anzahl) {
        if (marktpreis::marktcheck_marktliste_noetig(_marktcheck->auto_scan_gestartet, _marktcheck->rezept))
            _marktcheck_marktliste_starten(token);
        else
            _marktcheck_beenden(false);
        return;
    }
    const QString name = _marktcheck->profile.at(position);
    _marktcheck->index = position + 1;
    _marktcheck->phase = QStringLiteral("laden");
    _marktcheck->bestes = basis::Json::object();
    _marktcheck->fester_preis.clear();
    _marktcheck->preisnachweis.clear();
    _marktcheck->preis_kandidat.reset();

    QWebEnginePage* seite = browser::neue_seite(&_dialog, name, false);
    // Its readings wait for the page's own requests to end (webjs/ruhe.h).
    webjs::ruhe_einrichten(seite);
    _marktcheck->seite = seite;
    _marktcheck->ansicht = _marktcheck_renderansicht(seite);
    seite->setVisible(true);

    const QString aktuell = basis::ganz_anzeige(position + 1);
    const QString alle = basis::ganz_anzeige(anzahl);
    if (_marktcheck->dialog) {
        QString text = t("Markt {aktuell} von {alle} wird geladen:\n{name}",
                         {{u"aktuell", aktuell}, {u"alle", alle}, {u"name", name}});
        const QString zeit = _zeittext(position, anzahl);
        if (!zeit.isEmpty()) text += u'\n' + zeit;
        _marktcheck->dialog->setLabelText(text);
    }
    _melden(t("Prüfe Markt {aktuell} von {alle}: {name} …", {{u"aktuell", aktuell}, {u"alle", alle}, {u"name", name}}));

    QPointer<QWebEnginePage> page(seite);
    connect(seite, &QWebEnginePage::loadFinished, this,
            basis::geschuetzt_als("Marktpruefung.geladen", [this, token, name, position, page](bool erfolg) {
                _marktcheck_geladen(erfolg, token, name, position, page);
            }));
    const QString ziel = _marktcheck->adresse;
    _marktcheck_geschuetzt_laden(token, seite, ziel, [this, token, name, position, page] {
        _marktcheck_timeout(token, name, position, page);
    });
}

void Marktpruefung::_marktcheck_geladen(bool erfolg, int token, const QString& profil, int nr,
                                        QWebEnginePage* seite) {
    if (!_marktcheck || _marktcheck->token != token) return;
    if (!seite || _marktcheck->seite != seite) return;
    // A second load report of the same page (a redirect, a reload inside it) changes nothing.
    if (_marktcheck->phase != QStringLiteral("laden")) return;
    _marktcheck->phase = QStringLiteral("warten");
    if (!erfolg) {
        _marktcheck_abschliessen_profil(token, profil, seite, QString(), t("Seite nicht erreichbar"));
        return;
    }
    const int kennung = _marktcheck->auto_kennung;
    QPointer<QWebEnginePage> page(seite);
    basis::einmal(_marktcheck_lesewartezeit(), this,
                  basis::geschuetzt_ohne_argumente("Marktpruefung.lesen", [this, token, profil, nr, page, kennung] {
                      _marktcheck_fest_auslesen(token, profil, nr, page, 0, kennung);
                  }));
}

int Marktpruefung::_marktcheck_lesewartezeit() const {
    const int extra = _dialog.feld_warte ? std::clamp(_dialog.feld_warte->value(), 0, 3000) : 0;
    return 1200 + extra;
}

void Marktpruefung::_marktcheck_timeout(int token, const QString& name, int index, QWebEnginePage* seite) {
    Q_UNUSED(index);
    if (!_marktcheck || _marktcheck->token != token) return;
    if (!seite || _marktcheck->seite != seite) return;
    if (_marktcheck->phase == QStringLiteral("fertig")) return;
    seite->triggerAction(QWebEnginePage::Stop);
    _marktcheck_abschliessen_profil(token, name, seite, QString(), t("Zeitüberschreitung"));
}

}  // namespace marktpruefung

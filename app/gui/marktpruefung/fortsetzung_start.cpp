// Taking up an interrupted market check: the saved-profile pass is not repeated; the
// market-list pass goes on at its first open market, in a fresh temporary profile.
#include "basis/fehler.h"
#include "basis/uhr.h"
#include "browser/seite.h"
#include "marktpruefung/fortschritt.h"
#include "marktpruefung/marktpruefung.h"
#include "picker/artikeldialog.h"
#include "sprache/sprache.h"
#include "webjs/ruhe.h"

#include <QPointer>
#include <QWebEnginePage>

namespace marktpruefung {

using sprache::t;

void Marktpruefung::_marktcheck_fortsetzung_starten(int token) {
    if (!_marktcheck || _marktcheck->token != token) return;
    QPointer<Marktpruefung> selbst(this);
    if (!_marktcheck_temp_profil_anlegen(*_marktcheck)) {
        if (selbst && _marktcheck && _marktcheck->token == token) _marktcheck_beenden(false);
        return;
    }
    Marktlauf& lauf = *_marktcheck;
    QWebEnginePage* seite = browser::neue_seite(&_dialog, lauf.temp_profil, false);
    // Its readings wait for the page's own requests to end (webjs/ruhe.h).
    webjs::ruhe_einrichten(seite);
    lauf.seite = seite;
    lauf.ansicht = _marktcheck_renderansicht(seite);
    seite->setVisible(true);
    QPointer<QWebEnginePage> page(seite);
    connect(seite, &QWebEnginePage::loadFinished, this,
            basis::geschuetzt_als("Marktpruefung.fortsetzung_geladen", [this, token, page](bool erfolg) {
                _marktcheck_auto_seite_geladen(token, page, erfolg);
            }));
    lauf.phase = QStringLiteral("auto_zwischen");
    if (lauf.dialog) lauf.dialog->setWindowTitle(t("Marktprüfung fortsetzen"));
    basis::einmal(0, this, basis::geschuetzt_ohne_argumente("Marktpruefung.fortsetzung", [this, token] {
                      _marktcheck_auto_markt_naechster(token);
                  }));
}


}  // namespace marktpruefung

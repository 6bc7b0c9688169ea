// What the market comparison window does not do yet: the search itself, the hit table's
// actions, adopting a hit, the end of a search, the country switch, adding retailers and the
// tour. The window is not reachable from the main window yet; the commands a user could
// trigger report that they are not built, steps of a search that cannot run do nothing.
#include "marktsuche/marktsuche_dialog.h"

#include "browser/seite.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QSignalBlocker>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace marktsuche {

using sprache::t;

void MarktSucheDialog::suchen() { rueckfrage::noch_nicht_gebaut(this, t("Suchen")); }

void MarktSucheDialog::abbrechen() { rueckfrage::noch_nicht_gebaut(this, t("Abbrechen")); }

void MarktSucheDialog::_seite_aufsetzen(const QString& name) {
    const QString profil = name.isEmpty() ? _profil : name;
    _seiten_profil = profil;
    QPointer<QWebEnginePage> alt = _seite;
    _seite = browser::bedienseite(ansicht, profil);
    ansicht->setPage(_seite);
    // Later: the page's renderProcessTerminated goes to the engine's crash handling.
    if (alt) alt->deleteLater();
}

// No search runs yet, so page loads and timers have nothing to continue.
void MarktSucheDialog::_geladen(bool) {}
void MarktSucheDialog::_nach_settle(quint64) {}
void MarktSucheDialog::_shop_zeit_aus(quint64) {}

void MarktSucheDialog::_captcha_weiter() {
    rueckfrage::noch_nicht_gebaut(this, t("Sicherheitsabfrage gelöst – weiter"));
}

}  // namespace marktsuche

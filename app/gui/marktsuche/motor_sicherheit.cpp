// The pause while the web search engine asks for a security check: the view is uncovered
// for the user to solve it, and the continue button resumes at the same result position.
#include "marktsuche/marktsuche_dialog.h"

#include "sprache/sprache.h"

#include <QPushButton>

namespace marktsuche {

using sprache::t;

void MarktSucheDialog::_captcha_pause() {
    // No deadline while the user solves the check: the pause may last any time.
    _frist->stop();
    _settle->stop();
    _ladeschirm_verbergen();
    btn_captcha->show();
    btn_captcha->setEnabled(true);
    _melden(t("Die Suchmaschine fragt eine Sicherheitsabfrage ab. Bitte im Browser unten lösen und dann auf "
              "„Sicherheitsabfrage gelöst – weiter“ klicken."),
            QStringLiteral("warnung"));
}

void MarktSucheDialog::_captcha_weiter() {
    if (!_laeuft || _abbruch) return;
    btn_captcha->hide();
    _ladeschirm_zeigen();
    _melden(t("Danke – es geht weiter …"), QStringLiteral("neutral"));
    // A page load still under way must not start a second reading; nothing from before the
    // pause acts any more.
    _verarbeitet = true;
    const quint64 marke = _stempel.neu();
    _frist->start(FRIST_CAPTCHA_MS, marke);
    browser::einmal_gestempelt(400, this, _stempel, marke, [this, marke] { _google_auslesen(marke); },
                               "marktsuche._google_auslesen");
}

}  // namespace marktsuche

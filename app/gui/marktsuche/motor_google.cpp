// The web-search pass over the retailers without hits. Not part of the search yet: the run
// ends where that pass would begin, and a step that would continue it ends the run too.
#include "marktsuche/marktsuche_dialog.h"

namespace marktsuche {

void MarktSucheDialog::_google_start() {
    _settle->stop();
    _frist->stop();
    _fertig();
}

void MarktSucheDialog::_google_naechster() {
    _settle->stop();
    _frist->stop();
    _fertig();
}

void MarktSucheDialog::_google_auslesen(quint64 marke) {
    if (!_stempel.gilt(marke) || !_laeuft || _abbruch) return;
    _google_naechster();
}

void MarktSucheDialog::_google_seite_scan(quint64 marke) {
    if (!_stempel.gilt(marke) || !_laeuft || _abbruch) return;
    _google_naechster();
}

}  // namespace marktsuche

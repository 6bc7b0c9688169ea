// What every search path shares: the progress of the single run, stepping through the term
// proposals, and stopping whatever runs (the stop button and every way of closing).
#include "marktvergleich/marktvergleich_dialog.h"

#include "basis/anzeige.h"
#include "sprache/sprache.h"

#include <QLineEdit>
#include <QProgressBar>

namespace marktvergleich {

using sprache::t;

void MarktvergleichDialog::_fortschritt(int erledigt, int gesamt, const QString& text) {
    balken->setValue(erledigt);
    balken->setFormat(t("{erledigt} von {gesamt} Händlern",
                        {{u"erledigt", basis::ganz_anzeige(erledigt)}, {u"gesamt", basis::ganz_anzeige(gesamt)}}));
    _melden(text);
}

void MarktvergleichDialog::naechster_begriff() {
    if (_begriffe.isEmpty()) return;
    _begriff_nummer = (_begriff_nummer + 1) % int(_begriffe.size());
    feld_begriff->setText(_begriffe[_begriff_nummer]);
    _melden(t("Vorschlag {nummer} von {anzahl}", {{u"nummer", basis::ganz_anzeige(_begriff_nummer + 1)},
                                                  {u"anzahl", basis::ganz_anzeige(_begriffe.size())}}));
}

void MarktvergleichDialog::_laeufe_abbrechen() {
    // A run ends (and reports its end) inside its own abbrechen, and that end handling may
    // drop the run or the whole list: hold every run through its own pointer first.
    if (QPointer<marktlauf::Lauf> einzeln = lauf) einzeln->abbrechen();
    const std::vector<QPointer<marktlauf::Lauf>> laeufe = _browser_laeufe;
    for (const QPointer<marktlauf::Lauf>& l : laeufe) {
        if (!l) continue;
        try {
            l->abbrechen();
        } catch (const std::exception&) {
            // The other runs are still stopped.
        }
    }
    if (_engine_auftrag) _engine_auftrag->abbrechen();
}

void MarktvergleichDialog::abbrechen() {
    // The running retailers of a repair run finish, but none starts and its search stays
    // away. Nothing is unlocked here: each run's end handling does that.
    if (_repair_aktiv > 0) _repair_stoppen(false);
    _laeufe_abbrechen();
}

void MarktvergleichDialog::_alles_stoppen() {
    // The window goes: nothing it started may act on it afterwards, and a cancelled run's end
    // opens no box.
    _schliesst = true;
    _laeufe_abbrechen();
    if (_engine_auftrag) {
        // The job ends on its own later; what it still delivers is no longer this window's,
        // which is idle again when it is shown anew.
        _engine_auftrag.reset();
        _sperren(false);
        balken->setVisible(false);
        balken->setRange(0, 1);
    }
    _schliesst = false;
    _repair_stoppen(true);
    _pruefung_stoppen();
}

}  // namespace marktvergleich

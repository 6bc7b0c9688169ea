// The offer of the tutorials at the first start: once, and only when no other window is in
// the way (the terms dialog, a message box, the first-steps guide).
#include "tutorials/tutorials.h"

#include "basis/uhr.h"
#include "db/datenbank.h"

#include <QApplication>
#include <QWidget>

namespace tutorials {

void Tutorials::_tour_beim_erststart() {
    if (a_.still || (a_.beenden_erzwungen && a_.beenden_erzwungen())) return;
    if (!a_.db || a_.db->einstellung(QStringLiteral("tour_gemacht"), QStringLiteral("0")) == QLatin1String("1")) return;
    // Another modal window or the first-steps guide first: ask again later. Each retry checks
    // the mark and the forced quit anew, so a guide that was closed meanwhile (it writes the
    // mark) ends the waiting; the guide's own button opens the tutorials. The same while the
    // main window is not on screen yet (terms not agreed) or lies in the tray: the tours would
    // run over a window the user cannot see.
    QWidget* modal = QApplication::activeModalWidget();
    const bool verdeckt = (modal && modal != a_.fenster) || (a_.anleitung_offen && a_.anleitung_offen());
    const bool unsichtbar = a_.fenster && !a_.fenster->isVisible();
    if (verdeckt || unsichtbar) {
        basis::einmal(ERSTSTART_WIEDERHOLEN_MS, this, [this] { _tour_beim_erststart(); });
        return;
    }
    // Written before the dialog opens: whatever the user does there, it is not offered again.
    a_.db->einstellung_setzen(QStringLiteral("tour_gemacht"), QStringLiteral("1"));
    tutorial_hub();
}

}  // namespace tutorials

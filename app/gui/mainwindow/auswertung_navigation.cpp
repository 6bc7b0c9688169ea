// The window's side of the evaluation commands: the calls it hands over to them, and bringing
// itself to the front for an article picked in the evaluations window.
#include "mainwindow/hauptfenster.h"

#include "auswertungsbefehle/auswertungsbefehle.h"

void Hauptfenster::bericht_zeigen() { auswertungsbefehle_->bericht_zeigen(); }

void Hauptfenster::zuverlaessigkeit_zeigen() { auswertungsbefehle_->zuverlaessigkeit_zeigen(); }

void Hauptfenster::marktposition_zeigen() { auswertungsbefehle_->marktposition_zeigen(); }

void Hauptfenster::auswertungen_zeigen() { auswertungsbefehle_->auswertungen_zeigen(); }

void Hauptfenster::_zuverlaessigkeit_beendet(int ergebnis, QWidget* fenster) {
    auswertungsbefehle_->_zuverlaessigkeit_beendet(ergebnis, fenster);
}

void Hauptfenster::_cockpit_artikel_oeffnen(const QString& kennung) {
    auswertungsbefehle_->_cockpit_artikel_oeffnen(kennung);
}

void Hauptfenster::nach_vorne() {
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

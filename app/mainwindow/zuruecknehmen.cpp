// The undo button and the command behind it: the newest undo step is taken back after a
// question, and the window shows the data as they are again.
#include "mainwindow/hauptfenster.h"

#include "artikelliste/artikelliste.h"
#include "detailbereich/detailbereich.h"
#include "rueckfrage/rueckfrage.h"
#include "rueckgaengig/schrittverlauf.h"
#include "sprache/sprache.h"

#include <QPushButton>

using sprache::t;

void Hauptfenster::_zurueck_anzeigen() {
    if (!btn_zurueck) return;
    const bool moeglich = schritte && schritte->moeglich();
    btn_zurueck->setEnabled(moeglich);
    btn_zurueck->setToolTip(moeglich
                                ? t("Zurücknehmen: {name} (Strg+Z)", {{u"name", schritte->naechste_beschreibung()}})
                                : t("Es gibt nichts zurückzunehmen."));
}

void Hauptfenster::schritt_zurueck() {
    if (!schritte || !schritte->moeglich()) return;
    const QString beschreibung = schritte->naechste_beschreibung();
    if (rueckfrage::frage(this, t("Rückgängig"),
                          t("Diesen Vorgang zurücknehmen?\n\n  {beschreibung}", {{u"beschreibung", beschreibung}}),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
        return;
    // A failed take-back leaves the data as they were and reaches the caller's guard.
    const QString name = schritte->zuruecknehmen();
    liste_->_filterlisten_fuellen();
    tabelle_laden();
    if (detail_) detail_->detail_anzeigen();
    _zurueck_anzeigen();
    _melden(t("Zurückgenommen: {name}", {{u"name", name}}));
}

/*
 * Runs the settings dialog in a nested event loop, with the main window's callbacks handed over
 * beforehand and its displays refreshed afterwards.
 */
#include "einstellungen/befehl.h"

#include "einstellungen/einstellungen.h"

namespace einstellungen {

Einstellungsbefehl::Einstellungsbefehl(db::Datenbank& datenbank, Anbindung anbindung, QObject* parent)
    : QObject(parent), db_(datenbank), a_(std::move(anbindung)) {}

void Einstellungsbefehl::einstellungen(const std::optional<QString>& start_reiter, QWidget* ueber) {
    // Guarded because this window may be destroyed while `exec()` runs.
    QPointer<QWidget> vorne(ueber);
    // On the heap with a guard: a quit while the dialog runs may delete the window first.
    QPointer<EinstellungenDialog> dialog = new EinstellungenDialog(&db_, ueber ? ueber : a_.eltern, start_reiter);
    dialog->loeschumfeld.lauf_aktiv = a_.lauf_aktiv;
    dialog->loeschumfeld.schritte = a_.schritte;
    dialog->loeschumfeld.neu_laden = a_.neu_laden;
    dialog->loeschumfeld.sicherung_erstellen = a_.sicherung_erstellen;
    dialog->update_suchen = a_.update_suchen;
    dialog->sicherungsknoepfe = a_.sicherung;
    // The callbacks arrive only after construction, so the backup lines are brought up to date
    // once they are set.
    dialog->_sicherung_stand_aktualisieren();
    const int ergebnis = dialog->exec();
    // A null guard means the dialog was destroyed during `exec()`; returning here avoids a second
    // delete and any use of members.
    if (!dialog) return;
    delete dialog.data();
    if (vorne && vorne->isVisible()) {
        vorne->raise();
        vorne->activateWindow();
    }
    if (ergebnis != QDialog::Accepted) return;
    if (a_.zeitplan_anzeigen) a_.zeitplan_anzeigen();
    if (a_.schritte_anzeigen) a_.schritte_anzeigen();
}

}  // namespace einstellungen

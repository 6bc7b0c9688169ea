// The immediate actions of the dialog's buttons and the status lines they keep current. Each
// is one hook: the dialog calls it with its controls as they stand (saved or not), and the
// unit that builds an action fills in its hook here and nowhere else. Until then a command
// says in a box that it is not built yet, and a status line stays empty.
#include "einstellungen/einstellungen.h"

#include "db/datenbank.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QPushButton>

namespace einstellungen {

using sprache::t;

// Mail: the test mail and the preview of the next report.
void EinstellungenDialog::testmail_senden() { rueckfrage::noch_nicht_gebaut(this, t("Testmail mit Excel-Anhang senden")); }
void EinstellungenDialog::mail_vorschau() { rueckfrage::noch_nicht_gebaut(this, t("Bericht vor dem Versand ansehen …")); }

// Schedule: the hint line under the rhythm, the system task and its status line.
void EinstellungenDialog::_zeitfelder_zeigen() {}
void EinstellungenDialog::aufgabe_einrichten() { rueckfrage::noch_nicht_gebaut(this, btn_aufgabe->text()); }
void EinstellungenDialog::aufgabe_entfernen() { rueckfrage::noch_nicht_gebaut(this, btn_aufgabe_weg->text()); }
void EinstellungenDialog::_windows_aufgabe_status_aktualisieren(std::optional<bool>) {}

// Storage: the overview with the evidence line, the clean-up, the evidence deletion, the data
// folder and the deletion of all data.
void EinstellungenDialog::speicher_aktualisieren() {}
void EinstellungenDialog::speicher_optimieren() { rueckfrage::noch_nicht_gebaut(this, t("Speicher sicher optimieren …")); }
void EinstellungenDialog::preisbelege_loeschen() { rueckfrage::noch_nicht_gebaut(this, t("Alle Preisnachweise löschen …")); }
void EinstellungenDialog::ordner_oeffnen() { rueckfrage::lokal_oeffnen(db::data_dir()); }
void EinstellungenDialog::alles_loeschen() { rueckfrage::noch_nicht_gebaut(this, t("Alle Daten löschen …")); }

// Backup and restore, and the line on the last backup.
void EinstellungenDialog::sicherung_erstellen() { rueckfrage::noch_nicht_gebaut(this, t("Jetzt sichern …")); }
void EinstellungenDialog::sicherung_wiederherstellen() { rueckfrage::noch_nicht_gebaut(this, t("Sicherung wiederherstellen …")); }
void EinstellungenDialog::_sicherung_stand_aktualisieren() {}

// The program update.
void EinstellungenDialog::update_pruefen() { rueckfrage::noch_nicht_gebaut(this, t("Nach Updates suchen")); }

}  // namespace einstellungen

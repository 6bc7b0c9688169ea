#pragma once
// The settings dialog's storage actions: the overview of the disk use by area, the safe
// clean-up, deleting all price evidence and opening the data folder. Free functions over the
// widgets the dialog gives them; GUI thread; they block until they are done.

#include "db/datenbank.h"

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace einstellungen {

// Fills `speicher_stand` with the seven lines of the storage overview, measured now.
void speicher_aktualisieren(db::Datenbank& db, QLabel* speicher_stand);

// Asks, then frees what can go without losing data: product images no article uses, the
// browser caches, stray evidence files and the database's free pages. The image cache is
// trimmed in a pool job under a progress dialog with a cancel button (the window stays
// responsive; a cancel skips the later steps); the other steps follow on this thread under the
// wait cursor. `knopf` is disabled meanwhile. Success refreshes `speicher_stand` and reports
// the freed amount; a file-system or runtime error stops the steps and shows a warning with its
// text (what earlier steps did stays done). Other errors restore the button and cursor and go
// on to the caller's guard.
void speicher_optimieren(QWidget* eltern, db::Datenbank& db, QPushButton* knopf, QLabel* speicher_stand);

// "Derzeit: … Nachweise, … Bilder, … MB" for the evidence status line (MiB, one decimal).
QString preisbeleg_stand_text(const db::Datenbank::Belegplatz& platz);
// The message after deleting `anzahl` evidence entries.
QString preisbelege_geloescht_text(qint64 anzahl);

// Asks, then deletes every price evidence entry with its picture and sets `preisbeleg_stand`
// to the empty state. With none stored it only says so.
void preisbelege_loeschen(QWidget* eltern, db::Datenbank& db, QLabel* preisbeleg_stand);

// Opens the data folder in the desktop's file manager; nothing is reported.
void ordner_oeffnen();

}  // namespace einstellungen

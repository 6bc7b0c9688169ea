#pragma once
// The settings dialog's test mail: one real report mail of the last 24 hours, with its
// workbook, over the account that the dialog's fields show now, saved or not. The workbook is
// built on the GUI thread; the SMTP conversation runs through the background mail job
// (auftraege::MailAuftrag) on the global thread pool, and its answer comes back as a message
// box over the dialog. The dialog stays usable meanwhile and may be closed: the answer of a
// dialog that was closed or destroyed is dropped.

#include "benachrichtigungen/mailprobe.h"

#include <QString>

class QPushButton;
class QWidget;

namespace db {
class Datenbank;
}

namespace einstellungen {

// Checks the fields (boxes titled "Testmail unvollständig"), takes the typed password or else
// the stored one from `datenordner` (db::data_dir() when empty; a store that cannot be read is
// reported in a box titled "Kennwort"), builds the workbook and starts the job. `knopf` (may
// be null) is disabled with a busy caption until the answer arrives. While a test of this
// `dialog` is under way, a further call does nothing. The outcome is a box titled "Testmail"
// or "Testmail fehlgeschlagen". Neither reads nor writes any setting.
void testmail_senden(QWidget* dialog, QPushButton* knopf, db::Datenbank& db,
                     const benachrichtigungen::Mailfelder& felder, const QString& datenordner = QString());

// Whether a test mail of `dialog` is under way.
bool testmail_laeuft(const QWidget* dialog);

}  // namespace einstellungen

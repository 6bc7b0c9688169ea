#pragma once
// The SMTP password, the one secret of the mail settings: never in the settings store, never in
// a log or an error text. It lives sealed for the current user (plattform/mailschutz.h) in
// "mail_credentials.bin" in the data folder. GUI thread only.

#include <QString>

namespace benachrichtigungen {

// The password file in `datenordner`.
QString _geheimnis_pfad(const QString& datenordner);

// Seals `passwort` (UTF-8) and replaces the file through a temporary name that only the owner
// may read. Creates the folder when missing. Throws basis::Laufzeitfehler (sealing, folder or
// file); on failure an existing file stays as it was.
void passwort_speichern(const QString& datenordner, const QString& passwort);

// The stored password; the empty text when no password file exists (a folder of that name
// counts as none). Throws basis::Laufzeitfehler when the file cannot be read or opened, and
// basis::Eingabefehler when it opens to bytes that are no UTF-8.
QString passwort_laden(const QString& datenordner);

}  // namespace benachrichtigungen

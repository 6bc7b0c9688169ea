#pragma once
// The SMTP account of the mail report and of the mailed evaluation PDF: the settings read as one
// plain record (safe to hand to a pool thread), the recipients field split into addresses, and
// the provider presets the settings dialog fills in from a mail address. GUI thread only.

#include "basis/json.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace db {
class Datenbank;
}

namespace benachrichtigungen {

// The mail settings record, exactly these keys in this order:
//   "server"      text, trimmed ("mail_server")
//   "port"        whole number ("mail_port"; empty: 587)
//   "sicherheit"  text exactly as stored ("mail_sicherheit", default "starttls")
//   "benutzer"    text, trimmed ("mail_benutzer")
//   "absender"    text, trimmed ("mail_absender")
//   "empfaenger"  list of texts (_empfaenger of "mail_empfaenger")
//   "passwort"    the stored mail password, empty when none is stored (passwort_laden)
// Nothing is validated; a "mail_port" that is no whole number throws basis::Eingabefehler, and
// the password store's errors pass up unchanged.
basis::Json konfiguration(db::Datenbank& db, const QString& datenordner);

// Recipients typed as one text: separated by commas, semicolons or line breaks, each trimmed,
// empty ones dropped; order and duplicates kept, nothing validated.
QStringList _empfaenger(QStringView text);

// The preset of a mail address's provider ("name", "server", "port", "sicherheit", "hilfe"), or
// nullopt. The address is trimmed and lower-cased, must hold exactly one "@", and its domain
// (trailing dots removed) must be one of the table's exactly.
std::optional<basis::Json> smtp_anbieter(QStringView adresse);

}  // namespace benachrichtigungen

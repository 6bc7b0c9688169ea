#pragma once
// When the mail report of the price changes is due after a run: switched on, and never sent
// or at least one calendar day (seven when weekly) since the date of the last send.

#include <QDateTime>

#include <optional>

namespace db {
class Datenbank;
}

namespace benachrichtigungen {

// `jetzt` nullopt: the program clock's current time. Settings `mail_aktiv` ("1" is on),
// `mail_intervall` ("woechentlich" is weekly, anything else daily) and `mail_letzter_versand`
// (an unreadable or empty time counts as never sent). Only the dates count, not the times of
// day; a last send dated after today is not due before its date plus the interval.
bool faellig(db::Datenbank& datenbank, std::optional<QDateTime> jetzt = std::nullopt);

}  // namespace benachrichtigungen

#pragma once
// When the mail report of the price changes is due after a run: switched on, and never sent
// or at least one calendar day (seven when weekly) since the date of the last send; and the
// period the next report covers.

#include <QDateTime>

#include <optional>
#include <utility>

namespace db {
class Datenbank;
}

namespace benachrichtigungen {

// `jetzt` nullopt: the program clock's current time. Settings `mail_aktiv` ("1" is on),
// `mail_intervall` ("woechentlich" is weekly, anything else daily) and `mail_letzter_versand`
// (an unreadable or empty time counts as never sent). Only the dates count, not the times of
// day; a last send dated after today is not due before its date plus the interval.
bool faellig(db::Datenbank& datenbank, std::optional<QDateTime> jetzt = std::nullopt);

// The period (seit, bis) of the next report: from the end of the last sent one
// (`mail_letzter_versand`) up to now, however long ago that was; without a readable last send
// the same wall time a day (a week when weekly) before. `bis` is now at full precision. Independent of
// `mail_aktiv`.
std::pair<QDateTime, QDateTime> berichtszeitraum(db::Datenbank& datenbank, std::optional<QDateTime> jetzt = std::nullopt);

}  // namespace benachrichtigungen

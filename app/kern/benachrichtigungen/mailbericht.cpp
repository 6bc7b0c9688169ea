/*
 * Decides from the stored settings whether a report is due and which period it covers. Both
 * answers rest on the same reading of the last send and of the interval, and neither changes a
 * setting.
 */
#include "benachrichtigungen/mailbericht.h"

#include "basis/uhr.h"
#include "basis/zeit.h"
#include "db/datenbank.h"

namespace benachrichtigungen {

namespace {

bool woechentlich(db::Datenbank& datenbank) {
    return datenbank.einstellung(QStringLiteral("mail_intervall"), QStringLiteral("taeglich")) == u"woechentlich";
}

std::optional<QDateTime> letzter_versand(db::Datenbank& datenbank) {
    const std::optional<QDateTime> zuletzt =
        basis::iso_lesen(datenbank.einstellung(QStringLiteral("mail_letzter_versand"), QString()));
    // An unreadable time becomes nullopt, which makes faellig answer true and berichtszeitraum
    // fall back to one interval.
    if (!zuletzt || !zuletzt->isValid()) return std::nullopt;
    return zuletzt;
}

}  // namespace

bool faellig(db::Datenbank& datenbank, std::optional<QDateTime> jetzt) {
    if (datenbank.einstellung(QStringLiteral("mail_aktiv"), QStringLiteral("0")) != u"1") return false;
    const QDateTime nun = jetzt.value_or(basis::jetzt());
    const std::optional<QDateTime> zuletzt = letzter_versand(datenbank);
    if (!zuletzt) return true;
    // Sent on the 5th at 23:50 and asked on the 6th at 00:10, daysTo gives 1: due when daily, not
    // when weekly.
    return zuletzt->date().daysTo(nun.date()) >= (woechentlich(datenbank) ? 7 : 1);
}

std::pair<QDateTime, QDateTime> berichtszeitraum(db::Datenbank& datenbank, std::optional<QDateTime> jetzt) {
    const QDateTime nun = jetzt.value_or(basis::jetzt());
    if (const std::optional<QDateTime> zuletzt = letzter_versand(datenbank)) return {*zuletzt, nun};
    // Wall time back by whole days, as the stored times are wall times (a clock change in
    // between moves no bound).
    return {nun.addDays(woechentlich(datenbank) ? -7 : -1), nun};
}

}  // namespace benachrichtigungen

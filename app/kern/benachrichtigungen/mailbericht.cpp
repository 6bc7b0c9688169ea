#include "benachrichtigungen/mailbericht.h"

#include "basis/uhr.h"
#include "basis/zeit.h"
#include "db/datenbank.h"

namespace benachrichtigungen {

bool faellig(db::Datenbank& datenbank, std::optional<QDateTime> jetzt) {
    if (datenbank.einstellung(QStringLiteral("mail_aktiv"), QStringLiteral("0")) != u"1") return false;
    const QDateTime nun = jetzt.value_or(basis::jetzt());
    const QString letzter = datenbank.einstellung(QStringLiteral("mail_letzter_versand"), QString());
    const std::optional<QDateTime> zuletzt = basis::iso_lesen(letzter);
    if (!zuletzt || !zuletzt->isValid()) return true;
    const qint64 intervall =
        datenbank.einstellung(QStringLiteral("mail_intervall"), QStringLiteral("taeglich")) == u"woechentlich" ? 7 : 1;
    return zuletzt->date().daysTo(nun.date()) >= intervall;
}

}  // namespace benachrichtigungen

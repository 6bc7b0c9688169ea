#pragma once
// Trying the mail settings before they are saved: the settings dialog's test mail and its
// preview of the next report both work with the values its fields show at that moment, not
// with the stored ones. Neither reads nor writes the time of the last report. GUI thread only.

#include "basis/json.h"
#include "benachrichtigungen/preisereignisse.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace db {
class Datenbank;
}

namespace benachrichtigungen {

// The mail fields of the settings dialog as they stand, untrimmed.
struct Mailfelder {
    QString server;
    int port = 587;
    QString sicherheit = QStringLiteral("starttls");  // "ssl", "starttls" or "keine"
    QString benutzer;
    QString absender;
    QString empfaenger;  // as typed: commas, semicolons or line breaks between addresses
    QString passwort;    // as typed, never trimmed; empty: the stored one is meant
    QString intervall = QStringLiteral("taeglich");  // "taeglich" or "woechentlich"
    double schwelle = 5.0;
    bool nur_wichtige = false;
};

// Server, at least one recipient, and a sender or else a user name: all a test mail cannot
// go without before the password is looked at.
bool testmail_vollstaendig(const Mailfelder& felder);

// Whether a login is asked for (a user name) but no password is at hand.
bool testmail_kennwort_fehlt(const Mailfelder& felder, const QString& passwort);

// The test mail's job for auftraege::MailAuftrag: the price changes of the 24 hours up to
// `jetzt`, whatever report interval is chosen, in the change report workbook; subject "Kelvaro
// Testbericht", attachment "kelvaro_testbericht.xlsx". The connection record has the trimmed
// fields, the user name standing in for an empty sender, and `passwort` exactly as given.
// The errors of excel_erstellen pass up; nothing is written.
basis::Json testmail_auftrag(db::Datenbank& db, const Mailfelder& felder, const QString& passwort,
                             const QDateTime& jetzt);

// What the next report would list, over the period ending `bis`: one day, or seven when the
// interval is "woechentlich" (any other value counts as daily).
struct Berichtsvorschau {
    QDateTime seit;
    QDateTime bis;
    double schwelle = 0.0;
    std::vector<Preisereignis> ereignisse;
};
Berichtsvorschau berichtsvorschau(db::Datenbank& db, const Mailfelder& felder, const QDateTime& bis);

// The preview's heading: period as "dd.MM.yyyy HH:mm", threshold with one decimal and a point,
// number of changes.
QString vorschau_kopf(const Berichtsvorschau& vorschau);

}  // namespace benachrichtigungen

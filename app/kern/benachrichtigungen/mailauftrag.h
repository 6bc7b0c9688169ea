#pragma once
// The due mail report as one self-contained job for the background sender
// (auftraege::MailAuftrag, benachrichtigungen::senden): everything sending needs, workbook
// and decrypted password included, so the worker never touches the database. GUI thread only.

#include "basis/json.h"
#include "benachrichtigungen/aenderungsbericht_mappe.h"
#include "benachrichtigungen/preisereignisse.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace db {
class Datenbank;
}

namespace benachrichtigungen {

// The mail job when the report is due (faellig), nullopt when it is not. One instant, `jetzt`
// or the program clock's now, serves the due test, the period (berichtszeitraum), the time
// stamp, the subject and the file name. The job holds exactly, in this order:
//   "config"       the mail settings record (konfiguration with `datenordner`), the user name
//                  standing in for an empty sender
//   "xlsx"         the change report workbook (excel_erstellen) as a JSON binary value
//   "ereignisse"   its events as records (ereignis_json)
//   "zeitpunkt"    the period's end cut to the second ("2024-05-06T07:30:00")
//   "betreff"      "Kelvaro Wochenbericht – 06.05.2024" (Tagesbericht when daily)
//   "dateiname"    "kelvaro_aenderungen_2024-05-06.xlsx"
//   "schwelle"     the threshold in per cent ("mail_schwelle", empty: 5.0)
//   "nur_wichtige" whether "mail_nur_wichtige" is "1"
// Throws basis::Eingabefehler for a missing server or recipient, a missing sender and user
// name, and a "mail_schwelle" or "mail_port" that is no number; the errors of konfiguration
// and excel_erstellen pass up unchanged. Nothing is written.
std::optional<basis::Json> versand_vorbereiten(db::Datenbank& db, const QString& datenordner,
                                               std::optional<QDateTime> jetzt = std::nullopt);

// A complete mail job from its parts, with the keys in the order above: the workbook as a JSON
// binary value, the events as records (ereignis_json), `zeitpunkt` cut to the second.
basis::Json auftrag_zusammenstellen(basis::Json config, const Aenderungsbericht& bericht, const QDateTime& zeitpunkt,
                                    const QString& betreff, const QString& dateiname, double schwelle,
                                    bool nur_wichtige);

// One event as a record with the event's fields in their order (artikel_id, zeitpunkt,
// eigene_nummer, bezeichnung, bereich, shop, url, vorher, jetzt, aenderung, prozent,
// eigener_preis (null without), wichtig, profil).
basis::Json ereignis_json(const Preisereignis& e);

}  // namespace benachrichtigungen

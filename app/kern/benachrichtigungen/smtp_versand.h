#pragma once
// Sending one e-mail with one attachment over the user's SMTP account (libcurl).
//
// Both functions BLOCK their thread for the whole conversation. The network library's global
// set-up (auftraege::netz_vorbereiten) must have run on the GUI thread before; the jobs of
// auftraege do that when they are built. They touch neither the database nor any widget.
// The quit's stop flag (http::stopp_setzen) ends a conversation under way within about a
// second, and a send asked for after it fails at once, with http's stop message.
//
// Safety: the server's certificate and host name are always verified; "starttls" insists on
// STARTTLS; a login (a user name is set) is refused before connecting unless the mode is "ssl"
// or "starttls"; addresses holding line breaks or other control characters are refused. Every
// error is a basis::Fehler with the finished German message, never holding the password.

#include "basis/json.h"

#include <QByteArray>
#include <QString>

namespace benachrichtigungen {

// Sends a mail job: "config" (the mail settings record of konfiguration()), "betreff",
// "ereignisse" (only its length counts), "schwelle", optional "nur_wichtige", "xlsx" (the
// workbook, a JSON binary value) and "dateiname". Returns the number of events.
int senden(const basis::Json& auftrag);

// Sends the evaluation PDF: subject, body text unchanged, `pdf_bytes` attached as
// application/pdf under `dateiname`. The sender is "absender", else "benutzer". Returns the
// number of recipients. Throws with the message to show.
int pdf_bericht_senden(const basis::Json& konfiguration, const QString& betreff, const QString& text,
                       const QByteArray& pdf_bytes, const QString& dateiname);

// Limits and trust of every later send; tests shorten the limits and trust their own CA.
// The program never changes them.
struct Versandgrenzen {
    int verbinden_ms = 25'000;  // connecting, TLS and the login conversation
    int antwort_s = 25;         // waiting for each server reply
    int langsam_s = 25;         // a transfer that moves nothing for this long fails
    QString ca_datei;           // PEM file trusted instead of the system's roots; empty: the system's
};
void versandgrenzen_setzen(const Versandgrenzen& grenzen);

}  // namespace benachrichtigungen

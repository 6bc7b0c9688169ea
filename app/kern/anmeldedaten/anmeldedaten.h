#pragma once
// Retailer web logins: a user name and a password per browser profile and exact login host, kept
// in the user's credential store of the operating system and never in the database.
//
// Each login is one store entry named "Kelvaro/WebLogin/" + cleaned profile id + "/" + normalised
// host. Errors: basis::Eingabefehler (invalid value; the text is the user message) and
// basis::Laufzeitfehler (store not usable, or a failed store call: plattform::Geheimnisfehler).
// A login that does not exist is never an error. Passwords never appear in a message.

#include "plattform/geheimnisse.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace anmeldedaten {

// First part of every target name; the listing filter is this text followed by "*".
inline const QString PRAEFIX = QStringLiteral("Kelvaro/WebLogin/");
// Limit of the password as UTF-16-LE (the Windows store's blob limit).
inline constexpr qsizetype PASSWORT_MAX_BYTES = 2560;

// One stored login. `passwort` is only filled by `laden`. `schluessel` addresses the entry as it
// lies in the store, so `eintrag_loeschen` reaches entries whose names are not in cleaned form.
struct Anmeldung {
    QString profil_id;
    QString host;
    QString benutzer;
    QString passwort;
    plattform::Geheimnisschluessel schluessel;
};

// The translated name of the system's secret store, for the sentences that say where passwords
// live ("Windows-Anmeldeinformationsmanager" on Windows), and its short form.
QString speichername();
QString kurzname();

// Whether the store answers (never prompts). Asked anew at every call.
bool verfuegbar();
// The store binding; basis::Laufzeitfehler when `verfuegbar` is false (checked at every call).
plattform::Geheimnisspeicher& _api();

// Trimmed; every run of characters outside [a-zA-Z0-9._-] becomes one "_"; at most 120
// characters. May be empty.
QString _sauber(const QString& teil);
// Trimmed, case-folded, trailing dots and a port removed, IDNA 2003 ToASCII; the empty text for
// an unusable host (no dot, "/", "*", a blank, a failed conversion).
QString host_normalisieren(const QString& host);
// The target name; basis::Eingabefehler when the cleaned id or the normalised host is empty.
QString _ziel(const QString& profil_id, const QString& host);
// (profile part as stored, normalised host), or nothing for a name that is no web login.
std::optional<std::pair<QString, QString>> _ziel_lesen(const QString& ziel);

// Saves (or replaces) the login; returns the target name.
QString speichern(const QString& profil_id, const QString& host, const QString& benutzer,
                  const QString& passwort);
// The stored login with its password, or nothing.
std::optional<Anmeldung> laden(const QString& profil_id, const QString& host);
// True when a login was deleted, false when none existed.
bool loeschen(const QString& profil_id, const QString& host);
// Deletes a listed entry by its key as stored; true only when something was removed.
bool eintrag_loeschen(const Anmeldung& eintrag);
// All stored logins without passwords, sorted by (profile folded, host, user folded).
std::vector<Anmeldung> auflisten();
// The hint about the stored logins of a profile and login host; never fails on the store.
QString status_text(const QString& profil_id, const QString& host, bool aktiv);

}  // namespace anmeldedaten

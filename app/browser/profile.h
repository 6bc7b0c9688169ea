#pragma once
// The persistent browser profiles of this process. Every place that opens a web-engine
// profile registers it here, so that at quit the engine gets the chance to write cookies and
// storage of exactly those profiles to disk.

#include <QString>
#include <QStringList>

#include <map>

class QWebEngineProfile;

namespace browser {

// Settings for the web-engine profiles, set once by the main window at start. They are
// remembered here; the profile registry that creates the engine profiles applies them to
// every profile it opens (creating the profiles themselves comes with that registry).

// The standard profile's name and its storage folder.
inline const QString STANDARD_PROFIL = QStringLiteral("Standard");
inline const QString STANDARD_ORDNER = QStringLiteral("browser");

// Replaces the map profile name -> storage folder: the standard profile maps to "browser",
// then every entry of `zuordnung`, an empty folder falling back to "browser".
void ordnerzuordnung_setzen(const std::map<QString, QString>& zuordnung);
const std::map<QString, QString>& ordnerzuordnung();

// The profiles to open early, the standard profile first, then each of `namen` once, in
// their order.
void profile_vorwaermen(const QStringList& namen);
const QStringList& vorgewaermte_profile();

// The browser identification; empty selects the engine's own without its "QtWebEngine/"
// token.
void user_agent_setzen(const QString& ua);
const QString& user_agent();

// Whether pages load their images.
void bilder_laden_setzen(bool an);
bool bilder_laden();

// Records that `profil` was opened in this process. A profile destroyed later is skipped by
// daten_sichern; registering the same profile twice keeps one entry.
void profil_geoeffnet(QWebEngineProfile* profil);

// Whether any profile was opened since the start (also when it is gone by now).
bool profil_je_geoeffnet();

// Lets the web engine write its state before the process ends: returns at once when no
// profile was opened since the start; otherwise asks the cookie store of every opened
// profile to load all its cookies (a failing profile is skipped) and then runs a local event
// loop for `wartezeit_ms` milliseconds.
void daten_sichern(int wartezeit_ms = 1200);

}  // namespace browser

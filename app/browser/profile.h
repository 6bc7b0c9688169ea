#pragma once
// The persistent browser profiles of this process. Every place that opens a web-engine
// profile registers it here, so that at quit the engine gets the chance to write cookies and
// storage of exactly those profiles to disk.

class QWebEngineProfile;

namespace browser {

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

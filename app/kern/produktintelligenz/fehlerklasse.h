#pragma once
// Sorts the status text of a reading that did not succeed into one of six classes, so that
// a run's problems can be counted and named by cause.

#include <QString>
#include <QStringView>

namespace produktintelligenz {

// "Anmeldung/Zugriff", "Markt/Profil", "Nicht verfügbar", "Preisstelle/Layout",
// "Laden/Netzwerk" or "Sonstige" (also for a null or empty status). Keywords match as
// plain substrings of the case-folded text; the first matching class wins.
QString fehlerklasse(QStringView status);

}  // namespace produktintelligenz

#pragma once
// Removing browser state: discarding one profile (registry, mirror, cache, then its folder
// a little later), emptying every profile folder, and clearing the disk caches. Only profile
// folders inside the data folder are ever touched. GUI thread only.

#include <QString>
#include <QStringList>

namespace browser {

// Discards profile `name`: its pages first, then the profile, its mirror and folder entry;
// its folder goes 700 ms later, retried four times 1200 ms apart while files are held.
// Refused (false, nothing changed): an empty name, "Standard", a name without a folder entry,
// a folder that is no profile folder or the default profile's, a folder that another name of
// the folder map names too (`ordner_geteilt`), and with `nur_schulung` any
// folder that is not a training copy ("browser_schulung...").
bool profil_verwerfen(const QString& name, bool nur_schulung = false);

// Deletes every profile folder of the folder map and "browser"; gives back the folders that
// could not be emptied. The registry stays as it is.
QStringList alle_profile_leeren();

struct Cachestand {
    qint64 vorher = 0;
    qint64 nachher = 0;
    qint64 frei = 0;
};

// Empties the engine's HTTP cache of every profile and the cache folders on disk.
Cachestand cache_leeren();

}  // namespace browser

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
    // Profiles whose cache the engine holds open now: theirs goes at the next start.
    int beim_naechsten_start = 0;
};

// Empties the cache folders of every profile. A profile that has had a page in this process
// keeps its cache until the next start: the engine cannot drop it without renewing the
// profile's network side, and a renewed side may start without the cookie database (the
// user's logins). Its folder is marked, and the start empties it before any page exists.
Cachestand cache_leeren();

// At start, before any page exists: empties the caches marked by `cache_leeren`, and removes
// the run cache folders ("cache/lauf-…") earlier versions left in the profile folders. With
// `andere_instanz` another instance on the same data may hold a cache open: marked caches
// wait for a start of their own then, and run folders whose lock is held stay.
void cachereste_entfernen(bool andere_instanz = false);

}  // namespace browser

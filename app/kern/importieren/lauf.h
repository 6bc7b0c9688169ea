#pragma once
// Carrying out the preview entries (eintraege.h) on the article store: new sources for the
// entries marked new, the matched source and its own article group updated for the entries
// marked for update, skipped entries passed over. The whole run is all or nothing: when a
// store call fails, nothing of the run stays and the error reaches the caller.

#include "importieren/eintraege.h"
#include "rueckgaengig/schrittverlauf.h"

#include <QList>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <vector>

namespace db {
class Datenbank;
}

namespace importieren {

struct Importoptionen {
    // A new source takes the field layout of its retailer's shop template, or of an already
    // set-up source of that retailer.
    bool vorlage_uebernehmen = true;
    // The browser profile of every new source; empty: "Standard".
    QString browserprofil;
};

struct Importergebnis {
    int angelegt = 0;      // sources created
    int aktualisiert = 0;  // sources updated
    // The own numbers of the sources created: the articles they belong to.
    QSet<QString> artikel;
    QString text;  // the translated result line for the status bar
};

// Thrown by importieren_nebenher() when its stop flag ended the run: nothing of it stayed.
struct Importabbruch {};

// `fortschritt(erledigt, gesamt)` after each entry, may be empty.
Importergebnis importieren(db::Datenbank& datenbank, const std::vector<Importeintrag>& eintraege,
                           const Importoptionen& optionen = {},
                           const std::function<void(size_t, size_t)>& fortschritt = {});

// adresse_wechselt (eintraege.h) tells which updates clear a source's readings.
// The sources whose readings a run of `eintraege` would clear, ascending: the updates marked
// verlauf_zuruecksetzen by eintraege_bilden against the store the run goes to.
QList<qint64> quellen_mit_neuer_adresse(const std::vector<Importeintrag>& eintraege);

// importieren() on a connection of its own to the store file `pfad`, for a worker thread, so
// that the program's own connection and window go on meanwhile. The run is one transaction:
// whatever ends it (a failure, a quit, a crash) leaves the store as before. A write of the
// program's beside it waits a moment at most and then fails with a message that names the
// import (db::Nebenarbeit::AmStueck). Parts left by a run of an earlier version go first.
// `abbruch` is looked at before every entry and within long statements: once set, the run
// rolls back and Importabbruch is thrown. `fortschritt` runs in the worker.
Importergebnis importieren_nebenher(const QString& pfad, const std::vector<Importeintrag>& eintraege,
                                    const Importoptionen& optionen, const std::atomic<bool>& abbruch,
                                    const std::function<void(size_t, size_t)>& fortschritt = {});

// Just before a run of `eintraege`, notes in the undo step `schritt` (over the article rows)
// what the run changes beyond them: the own tiers of the numbers it writes (numbers without a
// source yet hold none the step knows of) and the readings of the sources it moves to another
// page. Nothing for an empty step. Only reads.
void im_schritt_vormerken(db::Datenbank& datenbank, const rueckgaengig::Eintrag& schritt,
                          const std::vector<Importeintrag>& eintraege);

}  // namespace importieren

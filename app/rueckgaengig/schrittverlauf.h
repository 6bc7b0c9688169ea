#pragma once
// The main window's undo history: the newest steps, in memory only, and the persistent reset
// point of the last price run. Snapshots and taking back steps come with the undo unit;
// until then the history stays empty.

#include "basis/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace db {
class Datenbank;
}

namespace rueckgaengig {

// The most steps the history holds.
inline constexpr int TIEFE = 15;

class Schrittverlauf {
public:
    // Keeps `datenbank` (not owned); reads nothing from it.
    explicit Schrittverlauf(db::Datenbank& datenbank) : db(&datenbank) {}

    // Records a step for the sources before they change and returns its entry (a JSON
    // object; `beschreibung` holds the description). Until the undo unit arrives no
    // snapshot is taken and nothing is pushed, so nothing can be taken back yet.
    basis::Json merken(const QString& beschreibung, const std::optional<QList<qint64>>& artikel_ids = std::nullopt,
                       bool alle = false, bool mit_vorlagen = false, bool nur_artikel = false);
    // Completes a recorded step.
    void abschliessen(const basis::Json& eintrag);
    // Stores `eintrag` as the one persistent reset point of the last price run (table
    // abruf_ruecksetzung, row 1): a new identifier (32 lower-case hex digits, also written
    // into the entry under `abruf_kennung`), start time, status "laufend", the entry's
    // description, the number of sources, `automatisch`, and the entry as compact JSON
    // compressed with zlib at level 6. Commits; returns the identifier. Errors reach the
    // caller.
    QString abruf_vormerken(basis::Json& eintrag, qint64 artikel_anzahl, bool automatisch);
    // Ends the reset point `kennung`: end time now, status `status` ("abgeschlossen" when
    // empty); commits. False for an empty identifier or when no row has it. Errors reach
    // the caller.
    bool abruf_abschliessen(const QString& kennung, const QString& status);

    // True while a step can be taken back.
    bool moeglich() const { return anzahl_ > 0; }
    // The description of the step that would be taken back next; empty without one.
    QString naechste_beschreibung() const { return QString(); }

    db::Datenbank* db;

private:
    int anzahl_ = 0;
};

}  // namespace rueckgaengig

#pragma once
// The main window's undo history: the newest steps, in memory only. Recording and taking back
// steps come with the undo unit; until then the history stays empty.

#include <QString>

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

    // True while a step can be taken back.
    bool moeglich() const { return anzahl_ > 0; }
    // The description of the step that would be taken back next; empty without one.
    QString naechste_beschreibung() const { return QString(); }

    db::Datenbank* db;

private:
    int anzahl_ = 0;
};

}  // namespace rueckgaengig

#pragma once
// The take-back of runs that wrote the store in parts (an import of an earlier program
// version): each committed part left, in its own transaction, what takes it back (table
// teilruecknahme); a run that a quit or a crash ended left these rows, and an opening of the
// store takes them back before it writes anything else. The program's runs now write in one
// transaction and leave no such rows; Aufzeichnung makes them as those runs did, the form a
// stored record has. What a part changed is recorded by SQLite's session extension.

#include <QByteArray>

#include <chrono>
#include <memory>
#include <optional>

struct sqlite3_session;

namespace db {

class Verbindung;

// Records the rows that `con` changes while it lives (every table but teilruecknahme). Made
// before the part's transaction begins.
class Aufzeichnung {
public:
    explicit Aufzeichnung(Verbindung& con);
    ~Aufzeichnung();
    Aufzeichnung(const Aufzeichnung&) = delete;
    Aufzeichnung& operator=(const Aufzeichnung&) = delete;

    // What takes back the changes recorded so far, in a compact form of our own: rows added
    // are named by their key only, changed rows by their key and the changed columns' values
    // before and after, deleted rows in full. Empty when nothing changed.
    QByteArray ruecknahme();

private:
    sqlite3_session* s_ = nullptr;
};

// In `con`'s open transaction: `ruecknahme` as the next part of the run (nothing for an
// empty one).
void teil_vormerken(Verbindung& con, const QByteArray& ruecknahme);
// In `con`'s open transaction: the run is complete, none of its parts is to be taken back.
void teile_verwerfen(Verbindung& con);
// Whether parts of a run wait to be taken back.
bool teile_offen(Verbindung& con);

struct Ruecknahmestand {
    int zurueckgenommen = 0;  // parts taken back
    int offen = 0;            // parts left for a later take-back (`bis` came first)
    int verworfen = 0;        // parts dropped with nothing of them applied (unreadable, refused)
};

// Takes the recorded parts back, newest first, each with the removal of its row in one
// transaction of its own, so that an end in between leaves a consistent store and the rest
// still recorded. A row another writer changed after the part is set back only in the
// columns that still hold the part's values; a row it deleted stays deleted, and rows that
// would come back without their article stay away. With `bis`, no new part is begun after
// that time. A part whose record cannot be read (a damaged store) or that the store refuses
// (an error of the record's own, not of the moment) is dropped unapplied and said in the log;
// so is every single row of a part that the store refuses or that does not fit its tables, with
// its reason. Only a part of which something was set back counts as taken back.
// Errors of the moment (locked, full, failing disk) reach the caller; what was taken back
// before them stays, the rest is tried again later.
Ruecknahmestand teile_zuruecknehmen(Verbindung& con,
                                    std::optional<std::chrono::steady_clock::time_point> bis = std::nullopt);

}  // namespace db

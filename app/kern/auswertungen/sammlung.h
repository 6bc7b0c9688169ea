#pragma once
// One gathering of the dashboard data, in parts (teil::...). Beside the program's own
// connection every read runs on a read-only connection of its own in a worker thread: the
// market position, the period's price events, the reliability of the period and of the one
// before, the previous period's event count, the price index. They run side by side, each
// part arrives when its reads are done, and the action cases are derived on the worker that
// brings the last of market position and events. Every reader takes its read transaction
// before the start returns; the program writes only on the thread that starts a gathering, so
// nothing can be committed meanwhile, and the write-ahead log gives all readers that one
// committed state. Nothing is written there.

#include "auswertungen/daten.h"
#include "auswertungen/faelle.h"
#include "basis/json.h"

#include <QDateTime>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace db {
class Datenbank;
}

namespace auswertungen {

struct Sammelauftrag {
    basis::Json filter = basis::Json::object();
    QDateTime jetzt;  // the periods end here
    // The parts to read; teil::faelle reads markt and verlauf as well.
    unsigned teile = teil::markt | teil::verlauf;
    Fallvorgaben faelle;  // for teil::faelle
};

// One finished part: its members of `daten` (the others stay empty), or with teil::faelle the
// derivation and the stored texts of the two maps it started from.
struct Sammelteil {
    unsigned teil = 0;
    Dashboarddaten daten;
    Fallableitung faelle;
    QString entstehungen_text;
    QString quittierungen_text;
};

// All parts of a gathering.
struct Sammelergebnis {
    Dashboarddaten daten;
    std::optional<Sammelteil> faelle;
};

// Whether `db` can be read beside its own connection: it is a file in write-ahead-log mode,
// and its connection holds nothing uncommitted (which another connection would not see).
bool nebenher_lesbar(db::Datenbank& db);

// Gathers and waits: on worker threads when nebenher_lesbar(db), else part by part on db's
// own connection. The first error passes to the caller.
Sammelergebnis sammeln(db::Datenbank& db, const Sammelauftrag& auftrag);

// Part by part on db's own connection (whose uncommitted state is read as well), each handed
// to `je_teil` when it is done. Errors pass to the caller.
void der_reihe_nach_sammeln(db::Datenbank& db, const Sammelauftrag& auftrag,
                            const std::function<void(std::shared_ptr<const Sammelteil>)>& je_teil);

// A running gathering on worker threads.
class Sammlung {
public:
    // Runs on a worker thread for each finished part.
    using Je_teil = std::function<void(std::shared_ptr<const Sammelteil>)>;
    // Runs on a worker thread at most once, for the first error; no part follows it.
    using Bei_fehler = std::function<void(std::exception_ptr)>;

    // Starts the parts on the file `pfad`; returns once every reader holds its read
    // transaction. Neither callback runs after abbrechen() has returned.
    Sammlung(const QString& pfad, const Sammelauftrag& auftrag, Je_teil je_teil, Bei_fehler bei_fehler);
    // Cancels and waits for the threads.
    ~Sammlung();
    Sammlung(const Sammlung&) = delete;
    Sammlung& operator=(const Sammlung&) = delete;

    // Stops the readers' statements soon; nothing more is reported.
    void abbrechen();
    // Waits until every worker thread has ended.
    void warten();
    // Whether every worker thread has ended (then warten() returns at once).
    bool beendet() const;
    // The number of parts it reports when nothing fails.
    int teile() const;

    // Worker threads of all gatherings that have not ended yet.
    static int laufende_faeden();

    struct Stand;

private:
    std::shared_ptr<Stand> s_;
    std::vector<std::thread> faeden_;
};

}  // namespace auswertungen

#pragma once
// The program's own writes beside a worker that holds the store (an import's one transaction,
// another process): a stamp, a reading or an upkeep's write that no user asked for is kept and
// written once the store lets it, silently, never dropped and never said in a box.

#include <QObject>

#include <exception>
#include <functional>

namespace db {

// How long a write that met a busy store waits before its next try (program clock).
inline constexpr int NACHHOLEN_MS = 2000;

// Whether an import of this process holds the store in one transaction now
// (a Nebenarbeit AmStueck on any thread).
bool import_schreibt();

// Whether `fehler` is the failure of a store that another connection holds (locked after the
// wait): a moment's state, not a fault of the write.
bool besetzt(const std::exception& fehler);

// Runs `arbeit` once no import of this process writes: now, or on the program's clock after
// the import's end. Nothing runs when `kontext` goes first.
void nach_dem_import(QObject* kontext, std::function<void()> arbeit);

// A write of the program's own: done now or, while an import of this process writes or as
// long as the store is busy, tried again every NACHHOLEN_MS on the program's clock until it
// is stored, without a word. Any other failure goes to basis::fehler_melden under `ort`.
// `erledigt` (may be empty) runs once the write is stored.
void nachholend_schreiben(QObject* kontext, const char* ort, std::function<void()> schreiben,
                          std::function<void()> erledigt = {});

}  // namespace db

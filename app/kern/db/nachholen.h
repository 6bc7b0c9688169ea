#pragma once
// The program's own writes beside a worker that holds the store (an import's one transaction,
// another process): a stamp, a reading or an upkeep's write that no user asked for is kept and
// written once the store lets it, silently, never dropped and never said in a box.

#include <QObject>

#include <exception>
#include <functional>
#include <memory>

namespace plattform {
class Haltemarke;
}

namespace db {

class Datenbank;
class Verbindung;

// How long a write that met a busy store waits before its next try (program clock).
inline constexpr int NACHHOLEN_MS = 2000;

// Whether an import of this process holds the store in one transaction now
// (a Nebenarbeit AmStueck on any thread).
bool import_schreibt();
// Whether an import of this process, or of another process of the program, holds the store
// at `pfad` now (the other one's Importmarke beside the store). Asked for every reading: it
// writes nothing and flushes nothing (a look at the mark's lock, nothing where no mark is).
bool import_schreibt(const QString& pfad);

// Marks, while it lives, beside the store at `pfad`, that an import of this process writes it:
// every process of the program on the same data sees it (a lock on a file beside the store,
// which ends with the process, also a killed one). A mark that cannot be set stops nothing.
class Importmarke {
public:
    explicit Importmarke(const QString& pfad);
    ~Importmarke();
    Importmarke(const Importmarke&) = delete;
    Importmarke& operator=(const Importmarke&) = delete;

private:
    std::unique_ptr<plattform::Haltemarke> marke_;
};

// Whether `fehler` is the failure of a store that another connection holds (locked after the
// wait): a moment's state, not a fault of the write.
bool besetzt(const std::exception& fehler);

// Runs `arbeit` once no import writes the store at `pfad` (import_schreibt(pfad)): now, or on
// the program's clock after the import's end. Nothing runs when `kontext` goes first.
void nach_dem_import(QObject* kontext, const QString& pfad, std::function<void()> arbeit);

// A write of the program's own to `datenbank` that no user asked for: done now or, while an
// import writes it or as long as the store is busy, tried again every NACHHOLEN_MS on the
// program's clock until it is stored, without a word. A try waits NACHHOLEN_WARTEN_MS at most
// for the lock, so the window is not held. Any other failure goes to basis::fehler_melden
// under `ort`. `danach` (may be empty) runs once the write is stored or has failed for good.
inline constexpr int NACHHOLEN_WARTEN_MS = 100;
void nachholend_schreiben(QObject* kontext, Datenbank& datenbank, const char* ort, std::function<void()> schreiben,
                          std::function<void()> danach = {});

// While it lives, a try on `con` waits NACHHOLEN_WARTEN_MS at most for another connection's
// lock (never longer than the connection's own bound); then the bound is as before. Every try
// of a write that is kept when the store is busy, the first one included, runs under it.
class KurzesWarten {
public:
    explicit KurzesWarten(Verbindung& con);
    ~KurzesWarten();
    KurzesWarten(const KurzesWarten&) = delete;
    KurzesWarten& operator=(const KurzesWarten&) = delete;

private:
    Verbindung& con_;
    int vorher_;
};

}  // namespace db

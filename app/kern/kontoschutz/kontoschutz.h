#pragma once
// The program-wide account protection: page starts are spaced per retailer, and a retailer
// that showed a security or block page is paused for a while. Every component that opens
// retailer pages asks here first. State lives in memory only; every operation takes the
// object's own lock and may be called from any thread. Time is the program's clock
// (basis::monoton_ms), so tests move it by hand.

#include <QRecursiveMutex>
#include <QString>

#include <functional>
#include <map>
#include <utility>

namespace kontoschutz {

// The retailer key of an address (its registrable domain, "" when it has no usable host).
QString haendler_schluessel(const QString& adresse);

// Whether a page status text reads as a block or security signal.
bool ist_sperrsignal(const QString& text);

class LokalerKontoschutz {
public:
    // (remaining pause in whole ms, reason); (0, "") when the retailer is not paused.
    std::pair<qint64, QString> blockierung(const QString& adresse);
    // Reserves the retailer's next page start; returns the wait in whole ms until it (>= 0).
    qint64 reservieren(const QString& adresse, qint64 mindestabstand_ms = 1250, qint64 streuung_ms = 350);
    // Pauses the retailer when `grund` is a block signal; true when it did.
    bool sperre_melden(const QString& adresse, const QString& grund, qint64 dauer_ms = 900000);

    // The spread's random source: a whole number in [0, bis]. Empty: the system's source.
    using Zufall = std::function<qint64(qint64 bis)>;
    void zufall_setzen(Zufall zufall);
    // Forgets every reservation and pause (tests, and a fresh start of the program state).
    void vergessen();

private:
    struct Stand {
        qint64 naechster_start = 0;
        bool hat_start = false;
        qint64 pause_ende = 0;
        bool pausiert = false;
        QString grund;
    };
    QRecursiveMutex sperre_;
    std::map<QString, Stand> haendler_;
    Zufall zufall_;
};

// The one instance.
LokalerKontoschutz& instanz();

}  // namespace kontoschutz

/*
 * Wraps basis::einmal, whose timers cannot be taken back: start, stop and the destructor raise a
 * counter in shared state, and a queued callback compares its own copy with it before calling the
 * target.
 */
#include "basis/takt.h"

#include "basis/uhr.h"

#include <algorithm>
#include <climits>

namespace basis {

Takt::Takt(QObject* kontext, Ziel ziel) : kontext_(kontext), zustand_(std::make_shared<Zustand>()) {
    zustand_->ziel = std::move(ziel);
}

Takt::~Takt() {
    // A firing still queued must not reach a destroyed owner.
    zustand_->aktiv = false;
    ++zustand_->generation;
}

void Takt::start(qint64 ms, quint64 marke) {
    ms = std::clamp<qint64>(ms, 0, INT_MAX);
    const quint64 gen = ++zustand_->generation;
    zustand_->aktiv = true;
    zustand_->letzte_ms = ms;
    std::weak_ptr<Zustand> schwach = zustand_;
    basis::einmal(int(ms), kontext_, [schwach, gen, marke] {
        // The locked pointer keeps the target alive during its call, even if that call destroys
        // the Takt.
        auto z = schwach.lock();
        if (!z || !z->aktiv || z->generation != gen) return;
        // Cleared before the call, so that a target which starts the timer again leaves it active.
        z->aktiv = false;
        if (z->ziel) z->ziel(marke);
    });
}

void Takt::stop() {
    ++zustand_->generation;
    zustand_->aktiv = false;
}

bool Takt::aktiv() const { return zustand_->aktiv; }

qint64 Takt::letzte_ms() const { return zustand_->letzte_ms; }

}  // namespace basis

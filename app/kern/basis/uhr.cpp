/*
 * Sends time queries and timers through one global clock pointer, with a real clock built on Qt
 * when the pointer is null. The test clock puts itself into that pointer and guards its wall time,
 * monotonic count and waiting timers with one mutex. Its vorspulen steps from one due time to the
 * next and runs the work unlocked on the calling thread.
 */
#include "basis/uhr.h"

#include "basis/fehler.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QTimer>

#include <algorithm>
#include <atomic>

namespace basis {

namespace {

class EchteUhr final : public Uhr {
public:
    EchteUhr() { start_.start(); }

    QDateTime jetzt() const override { return QDateTime::currentDateTime(); }

    // Time since the system's reference point (boot on Linux): never 0 in practice and
    // the same scale in every thread.
    qint64 monoton_ms() const override { return start_.msecsSinceReference() + start_.elapsed(); }

    void einmal(int ms, QObject* kontext, std::function<void()> arbeit) override {
        auto geschuetzte = [arbeit = std::move(arbeit)] { geschuetzt("Zeitgeber", arbeit); };
        ms = std::max(ms, 0);
        if (kontext)
            QTimer::singleShot(ms, kontext, std::move(geschuetzte));
        else
            QTimer::singleShot(ms, std::move(geschuetzte));
    }

private:
    QElapsedTimer start_;
};

// Built on first use; the language makes this initialisation thread-safe, so a worker thread may
// be the first to ask.
EchteUhr& echte_uhr() {
    static EchteUhr u;
    return u;
}

// Read from worker threads; written by tests on the main thread.
std::atomic<Uhr*> aktive_uhr{nullptr};

}  // namespace

Uhr& uhr() {
    // Pairs with the release store in uhr_setzen: a thread that sees a new pointer also sees what
    // was written to that clock before it was installed.
    Uhr* u = aktive_uhr.load(std::memory_order_acquire);
    return u ? *u : echte_uhr();
}

void uhr_setzen(Uhr* u) {
    aktive_uhr.store(u, std::memory_order_release);
}

QDateTime jetzt() {
    return uhr().jetzt();
}

qint64 monoton_ms() {
    return uhr().monoton_ms();
}

void einmal(int ms, QObject* kontext, std::function<void()> arbeit) {
    uhr().einmal(ms, kontext, std::move(arbeit));
}

// ---------------------------------------------------------------------------------------

TestUhr::TestUhr(const QDateTime& start) : wand_(start.toLocalTime()) {
    uhr_setzen(this);
}

TestUhr::~TestUhr() {
    Uhr* ich = this;
    // Clears the pointer only if it still names this clock, so another one installed later stays
    // active.
    aktive_uhr.compare_exchange_strong(ich, nullptr, std::memory_order_acq_rel);
}

QDateTime TestUhr::jetzt() const {
    QMutexLocker lock(&sperre_);
    return wand_;
}

qint64 TestUhr::monoton_ms() const {
    QMutexLocker lock(&sperre_);
    return mono_;
}

void TestUhr::einmal(int ms, QObject* kontext, std::function<void()> arbeit) {
    QMutexLocker lock(&sperre_);
    // The log keeps the delay as passed, even a negative one, while the due time counts that as 0.
    protokoll_.append(ms);
    // Whether a context was given is stored apart, because a QPointer to a destroyed object is
    // null just like one that never had an object.
    wartend_.push_back(Zeitgeber{mono_ + std::max(ms, 0), naechste_nummer_++, kontext != nullptr,
                                 QPointer<QObject>(kontext), std::move(arbeit)});
}

void TestUhr::vorspulen(qint64 ms) {
    qint64 ziel;
    {
        QMutexLocker lock(&sperre_);
        // The end of the window is fixed before any work runs. With vorspulen(100), a timer due
        // after 30 that registers one of 50 gets it run at 80; one of 80 would be due at 110 and
        // keeps waiting.
        ziel = mono_ + std::max<qint64>(ms, 0);
    }
    for (;;) {
        Zeitgeber naechster;
        {
            QMutexLocker lock(&sperre_);
            auto frueher = [](const Zeitgeber& a, const Zeitgeber& b) {
                return a.faellig != b.faellig ? a.faellig < b.faellig : a.nummer < b.nummer;
            };
            auto it = std::min_element(wartend_.begin(), wartend_.end(), frueher);
            if (it == wartend_.end() || it->faellig > ziel) {
                // A timer's work may have waited in a nested loop that moved the clock on
                // further: the clock never runs back.
                if (ziel > mono_) {
                    wand_ = wand_.addMSecs(ziel - mono_);
                    mono_ = ziel;
                }
                return;
            }
            // Taken off the list before it runs, so a nested vorspulen cannot run it a second
            // time.
            naechster = std::move(*it);
            wartend_.erase(it);
            if (naechster.faellig > mono_) {
                // Wall time moves by the same difference and is not derived from the count, so a
                // time set by stellen stays in effect.
                wand_ = wand_.addMSecs(naechster.faellig - mono_);
                mono_ = naechster.faellig;
            }
        }
        // Run without the lock: the work reads the clock and registers new timers.
        if (naechster.gebunden && naechster.kontext.isNull()) continue;
        geschuetzt("Zeitgeber", naechster.arbeit);
    }
}

void TestUhr::stellen(const QDateTime& zeit) {
    QMutexLocker lock(&sperre_);
    wand_ = zeit.toLocalTime();
}

QList<int> TestUhr::registrierte() const {
    QMutexLocker lock(&sperre_);
    return protokoll_;
}

int TestUhr::offene() const {
    QMutexLocker lock(&sperre_);
    // A timer whose context died stays in the list until vorspulen reaches its due time, so the
    // list's size could be too high.
    return static_cast<int>(std::count_if(wartend_.begin(), wartend_.end(), [](const Zeitgeber& z) {
        return !z.gebunden || !z.kontext.isNull();
    }));
}

void TestUhr::zuruecksetzen_protokoll() {
    QMutexLocker lock(&sperre_);
    protokoll_.clear();
}

}  // namespace basis

#pragma once
// The one clock of the program: wall time, a monotonic millisecond count and single-shot
// timers. Code asks `uhr()` (or the free functions below) instead of Qt directly, so that
// tests can swap in a TestUhr and run waits of minutes in no time.
//
//   basis::TestUhr uhr(QDateTime(QDate(2026, 3, 1), QTime(8, 0)));   // now active
//   starte_lauf();                          // registers e.g. einmal(30000, this, ...)
//   uhr.vorspulen(30000);                   // runs what fell due, in order
//   QCOMPARE(uhr.registrierte(), QList<int>{30000});

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

namespace basis {

class Uhr {
public:
    Uhr() = default;
    virtual ~Uhr() = default;
    Uhr(const Uhr&) = delete;
    Uhr& operator=(const Uhr&) = delete;

    // Local wall time. May be called from any thread.
    virtual QDateTime jetzt() const = 0;
    // Milliseconds of a clock that never goes back; only differences mean something.
    // May be called from any thread.
    virtual qint64 monoton_ms() const = 0;
    // Runs `arbeit` once after `ms` milliseconds (negative counts as 0) on the thread of
    // `kontext`. When `kontext` is destroyed first, the work never runs. A null `kontext`
    // binds to nothing: the work always runs. Exceptions from the work are caught and
    // reported by basis::geschuetzt.
    virtual void einmal(int ms, QObject* kontext, std::function<void()> arbeit) = 0;
};

// The active clock; the real one unless a test installed another.
Uhr& uhr();
// Installs `u` as the active clock; nullptr restores the real one. The caller keeps
// ownership and must uninstall it before destroying it (TestUhr does so itself).
void uhr_setzen(Uhr* u);

QDateTime jetzt();
qint64 monoton_ms();
void einmal(int ms, QObject* kontext, std::function<void()> arbeit);

// A clock that moves only when told. Creating one installs it as the active clock;
// destroying it while it is active restores the real clock.
// Timers run inside vorspulen(), on the thread that calls it.
class TestUhr final : public Uhr {
public:
    // The monotonic count starts at this value, far from 0, so that code using 0 as
    // "never" behaves as with the real clock.
    static constexpr qint64 monoton_start = 1'000'000;

    explicit TestUhr(const QDateTime& start = QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
    ~TestUhr() override;

    QDateTime jetzt() const override;
    qint64 monoton_ms() const override;
    void einmal(int ms, QObject* kontext, std::function<void()> arbeit) override;

    // Advances wall and monotonic time by `ms` and runs every timer due within that window
    // in order of due time (equal times in order of registration), including timers that
    // work registers meanwhile. While a timer runs, the clock shows its due time.
    // Timers whose context is gone are dropped without running.
    void vorspulen(qint64 ms);
    // Sets the wall time only, as when the user changes the system clock; the monotonic
    // count and the timers stay as they are.
    void stellen(const QDateTime& zeit);

    // Every delay passed to einmal() since creation or the last zuruecksetzen_protokoll().
    QList<int> registrierte() const;
    // Timers still waiting whose context is alive (or that have none).
    int offene() const;
    void zuruecksetzen_protokoll();

private:
    struct Zeitgeber {
        qint64 faellig;
        quint64 nummer;
        bool gebunden;
        QPointer<QObject> kontext;
        std::function<void()> arbeit;
    };

    mutable QMutex sperre_;
    QDateTime wand_;
    qint64 mono_ = monoton_start;
    quint64 naechste_nummer_ = 0;
    std::vector<Zeitgeber> wartend_;
    QList<int> protokoll_;
};

}  // namespace basis

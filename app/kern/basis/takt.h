#pragma once
// A restartable single-shot timer on the program's clock (basis::einmal), so tests can run
// waits of seconds in no time. Every start gets a new generation: a firing of an earlier
// start, or one after stop(), is dropped. The target is fixed at construction and receives
// the mark given to start(), so the owner can drop a firing that belongs to an older step.

#include <QObject>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace basis {

class Takt {
public:
    using Ziel = std::function<void(quint64 marke)>;

    // `kontext` bounds the timer's life: once it is gone, nothing fires.
    Takt(QObject* kontext, Ziel ziel);
    ~Takt();
    Takt(const Takt&) = delete;
    Takt& operator=(const Takt&) = delete;

    // (Re)starts the timer; a pending firing of an earlier start is dropped.
    void start(qint64 ms, quint64 marke = 0);
    void stop();
    bool aktiv() const;
    // The interval of the last start (for tests and logs).
    qint64 letzte_ms() const;

private:
    struct Zustand {
        quint64 generation = 0;
        bool aktiv = false;
        qint64 letzte_ms = -1;
        Ziel ziel;
    };
    QObject* kontext_;
    std::shared_ptr<Zustand> zustand_;
};

}  // namespace basis

#pragma once
// The way out for the program's thread pools. Work still queued when the program ends must
// not run after main has returned: by then the program's statics (the language catalogue's
// expressions among them) may already be gone, and a pool that runs its queue in its
// destructor keeps the process alive long after its window closed. ausgang() is the one point
// where every pool drops its queued work and waits for the work that runs; main holds an
// Ausgang for it.
//
//   QApplication anwendung(argc, argv);
//   auftraege::Ausgang ausgang;   // below the application object, above every window
//
//   // a unit's own fetch threads:
//   auftraege::Eigenpool& pool() { static auftraege::Eigenpool p(6); return p; }
//   if (!pool().starten([=] { ... })) { /* the program is quitting: answer "nothing" */ }

#include <functional>
#include <memory>

class QThreadPool;

namespace auftraege {

// A thread pool of a unit's own, kept as a function-local static: registered with the way out
// for its whole life. A program that holds no Ausgang (a test program) takes the way out when
// its application object goes; the destructor, after main, drops what is queued still.
class Eigenpool {
public:
    explicit Eigenpool(int faeden, int ruhe_ms = 30'000);
    ~Eigenpool();
    Eigenpool(const Eigenpool&) = delete;
    Eigenpool& operator=(const Eigenpool&) = delete;

    // Queues `arbeit`; false, and nothing queued, once the way out has begun.
    bool starten(std::function<void()> arbeit);
    QThreadPool& pool() { return *pool_; }

private:
    std::unique_ptr<QThreadPool> pool_;
};

// Takes over a pool its owner gives up without waiting: the queued work is dropped now, the
// running work ends on its own limits, and the pool is deleted once it has, on a helper of
// Qt's global pool, at the latest by ausgang().
void aufgeben(std::unique_ptr<QThreadPool> pool);

// The way out: every transfer under way ends (http::stopp_setzen), Qt's global pool and every
// Eigenpool drop their queued work, and this waits for the running work and for every given-up
// pool. From then on no Eigenpool takes work. A later call does the same again, for work
// started since. GUI thread; at the latest when the application object goes.
void ausgang();
bool ausgang_begonnen();

// Calls ausgang() when it goes.
struct Ausgang {
    Ausgang() = default;
    Ausgang(const Ausgang&) = delete;
    Ausgang& operator=(const Ausgang&) = delete;
    ~Ausgang() { ausgang(); }
};

}  // namespace auftraege

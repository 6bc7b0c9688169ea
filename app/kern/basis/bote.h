#pragma once
// A worker's way back to an object of another thread (the window's). The worker hands its
// answer to a Bote; the answer runs once on the object's thread while the object lives. Where
// the object has gone, or the program is on its way out, the answer is dropped on the worker's
// own thread and nothing is posted.
//
// An answer that waits for its turn is held by the messenger, not by Qt's posted event (that
// carries a weak reference only): what an answer captures is let go where it runs, on the
// object's thread when the object goes, or on the worker's thread; never while Qt tears down
// a thread's event queue under its lock, where a last share that posts (a deleteLater) would
// wait on that very lock for good.
//
//   basis::Bote bote = basis::Bote::an(this);   // on this object's thread
//   QThreadPool::globalInstance()->start([bote, ...] {
//       Ergebnis e = rechnen();
//       bote.senden([this, e = std::move(e)] { uebernehmen(e); });   // only while *this lives
//   });

#include <memory>
#include <type_traits>
#include <utility>

class QObject;

namespace basis {

namespace detail {
struct Leitung;
struct Antwort {
    virtual ~Antwort() = default;
    virtual void operator()() = 0;
};
template <typename F>
struct Antwort_von final : Antwort {
    explicit Antwort_von(F g) : f(std::move(g)) {}
    void operator()() override { f(); }
    F f;
};
}  // namespace detail

class Bote {
public:
    // A way to nowhere: every answer is dropped.
    Bote() = default;
    // The way to `ziel`, on `ziel`'s thread; it closes when `ziel` goes. Every Bote of one
    // object shares one way.
    static Bote an(QObject* ziel);

    // From any thread: `antwort` runs on the object's thread, in the order sent, under the
    // program's guard (no exception leaves it). False, and `antwort` let go on the calling
    // thread, where the object has gone or the program quits.
    template <typename F>
    bool senden(F&& antwort) const {
        return _senden(std::make_unique<detail::Antwort_von<std::decay_t<F>>>(std::forward<F>(antwort)));
    }
    // The object still lives and the program does not quit.
    bool offen() const;

    // The program's way out has begun: every answer from now on is dropped, and none that
    // waits runs any more.
    static void alle_schliessen();
    static bool geschlossen();

private:
    bool _senden(std::unique_ptr<detail::Antwort> antwort) const;
    std::shared_ptr<detail::Leitung> leitung_;
};

}  // namespace basis

#include "basis/bote.h"

#include "basis/fehler.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <atomic>
#include <deque>
#include <mutex>

namespace basis {

namespace detail {

struct Leitung {
    std::mutex sperre;
    // Under `sperre`: the object the events go to, null once the receiver has gone.
    QObject* wache = nullptr;
    std::deque<std::unique_ptr<Antwort>> wartend;
};

}  // namespace detail

namespace {

using detail::Antwort;
using detail::Leitung;

std::atomic<bool>& zu() {
    static std::atomic<bool> z{false};
    return z;
}

// A child of the receiver: it goes with it, in its thread, and takes the answers that still
// wait with it.
class Wache final : public QObject {
public:
    explicit Wache(QObject* ziel) : QObject(ziel), leitung(std::make_shared<Leitung>()) { leitung->wache = this; }
    ~Wache() override {
        std::deque<std::unique_ptr<Antwort>> weg;
        {
            const std::lock_guard<std::mutex> g(leitung->sperre);
            leitung->wache = nullptr;
            weg.swap(leitung->wartend);
        }
        // `weg` goes here, outside every lock.
    }
    const std::shared_ptr<Leitung> leitung;
};

bool abbau() { return zu().load() || QCoreApplication::closingDown(); }

// On the receiver's thread: the oldest answer that waits.
void abholen(const std::weak_ptr<Leitung>& weg) {
    const std::shared_ptr<Leitung> leitung = weg.lock();
    if (!leitung) return;
    std::unique_ptr<Antwort> antwort;
    {
        const std::lock_guard<std::mutex> g(leitung->sperre);
        if (leitung->wartend.empty()) return;
        antwort = std::move(leitung->wartend.front());
        leitung->wartend.pop_front();
    }
    if (abbau()) return;
    geschuetzt("Bote", [&] { (*antwort)(); });
}

}  // namespace

Bote Bote::an(QObject* ziel) {
    Bote b;
    if (!ziel) return b;
    Q_ASSERT(ziel->thread() == QThread::currentThread());
    // The way of this object, where one was laid before; a dynamic property would be a change
    // the object (a styled widget) is told of.
    Wache* wache = nullptr;
    for (QObject* kind : ziel->children())
        if ((wache = dynamic_cast<Wache*>(kind))) break;
    if (!wache) wache = new Wache(ziel);
    b.leitung_ = wache->leitung;
    return b;
}

bool Bote::offen() const {
    if (!leitung_ || abbau()) return false;
    const std::lock_guard<std::mutex> g(leitung_->sperre);
    return leitung_->wache != nullptr;
}

bool Bote::_senden(std::unique_ptr<Antwort> antwort) const {
    if (!leitung_) return false;
    {
        // Posted under the lock: the receiver cannot go between the look and the post.
        const std::lock_guard<std::mutex> g(leitung_->sperre);
        if (leitung_->wache && !abbau()) {
            leitung_->wartend.push_back(std::move(antwort));
            QMetaObject::invokeMethod(
                leitung_->wache, [weg = std::weak_ptr<Leitung>(leitung_)] { abholen(weg); }, Qt::QueuedConnection);
            return true;
        }
    }
    // Dropped here, on the sender's thread, outside the lock.
    antwort.reset();
    return false;
}

void Bote::alle_schliessen() { zu().store(true); }

bool Bote::geschlossen() { return zu().load(); }

}  // namespace basis

#include "auftraege/ausgang.h"

#include "basis/bote.h"
#include "http/http.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace auftraege {

namespace {

struct Verzeichnis {
    std::mutex sperre;
    std::vector<Eigenpool*> eigene;
    std::vector<std::unique_ptr<QThreadPool>> aufgegeben;
};

// Never destroyed: a static pool that goes after main still finds it.
Verzeichnis& verzeichnis() {
    static Verzeichnis* v = new Verzeichnis;
    return *v;
}

std::atomic<bool>& begonnen() {
    static std::atomic<bool> b{false};
    return b;
}

}  // namespace

Eigenpool::Eigenpool(int faeden, int ruhe_ms) : pool_(std::make_unique<QThreadPool>()) {
    pool_->setMaxThreadCount(std::max(1, faeden));
    pool_->setExpiryTimeout(ruhe_ms);
    {
        Verzeichnis& v = verzeichnis();
        std::lock_guard<std::mutex> g(v.sperre);
        v.eigene.push_back(this);
    }
    // A program without the guard (a test program) takes the way out when its application
    // object goes, while the statics still live; after main, running work could meet them
    // half destroyed.
    static std::once_flag einmal;
    std::call_once(einmal, [] { qAddPostRoutine(ausgang); });
}

Eigenpool::~Eigenpool() {
    {
        Verzeichnis& v = verzeichnis();
        std::lock_guard<std::mutex> g(v.sperre);
        std::erase(v.eigene, this);
    }
    // A plain QThreadPool runs its whole queue before it goes.
    pool_->clear();
    pool_->waitForDone();
}

bool Eigenpool::starten(std::function<void()> arbeit) {
    if (begonnen().load()) return false;
    pool_->start(std::move(arbeit));
    return true;
}

void aufgeben(std::unique_ptr<QThreadPool> pool) {
    if (!pool) return;
    pool->clear();
    // Nothing runs, or the program is on its way out and this thread may wait: gone here.
    if (pool->activeThreadCount() == 0 || begonnen().load()) return;
    QThreadPool* const p = pool.get();
    Verzeichnis& v = verzeichnis();
    {
        std::lock_guard<std::mutex> g(v.sperre);
        v.aufgegeben.push_back(std::move(pool));
    }
    // Deleting a pool waits for its threads; that wait belongs to no one's thread but a
    // helper's. ausgang() deletes the pool itself when the helper never ran.
    QThreadPool::globalInstance()->start([p] {
        p->waitForDone();
        std::unique_ptr<QThreadPool> weg;
        Verzeichnis& v = verzeichnis();
        {
            std::lock_guard<std::mutex> g(v.sperre);
            const auto it = std::find_if(v.aufgegeben.begin(), v.aufgegeben.end(),
                                         [p](const std::unique_ptr<QThreadPool>& q) { return q.get() == p; });
            if (it != v.aufgegeben.end()) {
                weg = std::move(*it);
                v.aufgegeben.erase(it);
            }
        }
    });
}

void ausgang() {
    begonnen().store(true);
    // The work that ends below answers no one: nothing it sends is posted any more.
    basis::Bote::alle_schliessen();
    http::stopp_setzen();
    QThreadPool* const global = QThreadPool::globalInstance();
    Verzeichnis& v = verzeichnis();
    std::vector<Eigenpool*> eigene;
    {
        std::lock_guard<std::mutex> g(v.sperre);
        eigene = v.eigene;
        // Under the lock: a helper deletes its pool under it.
        for (const auto& p : v.aufgegeben) p->clear();
    }
    for (Eigenpool* p : eigene) p->pool().clear();
    if (global) global->clear();
    // The global pool first: a job there may wait for answers from an Eigenpool, and the stop
    // ends that wait.
    if (global) global->waitForDone();
    for (Eigenpool* p : eigene) p->pool().waitForDone();
    // Pools whose helper was dropped with the global queue; no helper runs any more.
    std::vector<std::unique_ptr<QThreadPool>> rest;
    {
        std::lock_guard<std::mutex> g(v.sperre);
        rest.swap(v.aufgegeben);
    }
    rest.clear();
    // What the work above started on its way out.
    if (global) {
        global->clear();
        global->waitForDone();
    }
}

bool ausgang_begonnen() { return begonnen().load(); }

}  // namespace auftraege

#pragma once
// Work over many independent items, split into blocks on up to four threads (the calling one
// among them) when there are enough items to pay for the threads.

#include <algorithm>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

namespace basis {

// Runs block(k, anfang, ende) for consecutive ranges covering [0, n), block k = 0 first in
// order; one thread per block. Fewer than `ab` items run as one block on the calling thread.
// `block` must touch only what belongs to its range (per-block state lives in the block).
// Once all blocks have ended, the exception of the lowest block that failed passes on: the
// one a run in order would have met first.
template <typename F>
void in_bloecken(std::size_t n, const F& block, std::size_t ab = 4000) {
    const std::size_t faeden =
        n < ab ? 1 : std::min<std::size_t>(4, std::max(1u, std::thread::hardware_concurrency()));
    if (faeden <= 1) {
        if (n > 0) block(std::size_t{0}, std::size_t{0}, n);
        return;
    }
    const std::size_t groesse = (n + faeden - 1) / faeden;
    std::vector<std::exception_ptr> fehler(faeden);
    const auto laufen = [&](std::size_t k) {
        try {
            const std::size_t anfang = std::min(n, k * groesse);
            block(k, anfang, std::min(n, anfang + groesse));
        } catch (...) {
            fehler[k] = std::current_exception();
        }
    };
    std::vector<std::thread> helfer;
    for (std::size_t k = 1; k < faeden; ++k) helfer.emplace_back(laufen, k);
    laufen(0);
    for (std::thread& h : helfer) h.join();
    for (const std::exception_ptr& f : fehler)
        if (f) std::rethrow_exception(f);
}

// Runs arbeit(i) for every i below n, as in_bloecken splits them.
template <typename F>
void nebeneinander(std::size_t n, const F& arbeit, std::size_t ab = 4000) {
    in_bloecken(
        n,
        [&](std::size_t, std::size_t anfang, std::size_t ende) {
            for (std::size_t i = anfang; i < ende; ++i) arbeit(i);
        },
        ab);
}

}  // namespace basis

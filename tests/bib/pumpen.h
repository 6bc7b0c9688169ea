#pragma once
// Lets the web engine work in real time while the program clock follows: after every 10 ms
// of real waiting the test clock moves `schritt` ms, so retailer pacing and the waits of a
// run pass on the program's clock while pages load for real. False when `bedingung` still
// fails after `zeit_ms` of real time.
//
// With `laedt`: while it says a page is loading, the clock stands (a slow load on a busy
// machine must not run out one of the program's time-outs), but not past 3 s of real time at
// a stretch, so a page the test holds back still lets the clock go on.

#include "basis/uhr.h"

#include <QElapsedTimer>
#include <QTest>

#include <functional>

namespace testbib {

template <typename F>
bool pumpen(basis::TestUhr& uhr, F bedingung, int zeit_ms = 30000, int schritt = 10,
            const std::function<bool()>& laedt = {}) {
    QElapsedTimer echt;
    echt.start();
    QElapsedTimer laden;
    while (!bedingung()) {
        if (echt.elapsed() > zeit_ms) return false;
        QTest::qWait(10);
        if (bedingung()) return true;
        if (laedt && laedt()) {
            if (!laden.isValid()) laden.start();
            if (laden.elapsed() < 3000) continue;
        } else {
            laden.invalidate();
        }
        uhr.vorspulen(schritt);
    }
    return true;
}

}  // namespace testbib

#pragma once
// Lets the web engine work in real time while the program clock follows: after every 10 ms
// of real waiting the test clock moves `schritt` ms, so retailer pacing and the waits of a
// run pass on the program's clock while pages load for real. False when `bedingung` still
// fails after `zeit_ms` of real time.

#include "basis/uhr.h"

#include <QElapsedTimer>
#include <QTest>

namespace testbib {

template <typename F>
bool pumpen(basis::TestUhr& uhr, F bedingung, int zeit_ms = 30000, int schritt = 10) {
    QElapsedTimer echt;
    echt.start();
    while (!bedingung()) {
        if (echt.elapsed() > zeit_ms) return false;
        QTest::qWait(10);
        uhr.vorspulen(schritt);
    }
    return true;
}

}  // namespace testbib

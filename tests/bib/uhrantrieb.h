#pragma once
// Moves the test clock on in real time while it lives: work that waits in nested loops on
// the program's clock (a profile copy, for one) cannot be advanced from outside by a test
// step.
#include "basis/uhr.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <utility>

namespace testbib {

class Uhrantrieb {
public:
    // Two timers: a tick whose work waits in a nested loop is not fired again meanwhile, so
    // the other one keeps the clock going. While `ruhig` says no (a page still loading, a
    // file not written yet), the clock stands still: a slow load on a busy machine then uses
    // up none of the program's time limits.
    explicit Uhrantrieb(basis::TestUhr& uhr, int schritt_ms = 50, std::function<bool()> ruhig = {})
        : ruhig_(std::move(ruhig)) {
        for (QTimer* takt : {&takt_, &zweiter_}) {
            QObject::connect(takt, &QTimer::timeout, [this, &uhr, schritt_ms] {
                if (!ruhig_ || ruhig_()) uhr.vorspulen(schritt_ms);
            });
            takt->start(10);
        }
    }

private:
    std::function<bool()> ruhig_;
    QTimer takt_;
    QTimer zweiter_;
};

}  // namespace testbib

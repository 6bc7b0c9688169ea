#pragma once
// Moves the test clock on in real time while it lives: work that waits in nested loops on
// the program's clock (a profile copy, for one) cannot be advanced from outside by a test
// step.
#include "basis/uhr.h"

#include <QObject>
#include <QTimer>

namespace testbib {

class Uhrantrieb {
public:
    // Two timers: a tick whose work waits in a nested loop is not fired again meanwhile, so
    // the other one keeps the clock going.
    explicit Uhrantrieb(basis::TestUhr& uhr, int schritt_ms = 50) {
        for (QTimer* takt : {&takt_, &zweiter_}) {
            QObject::connect(takt, &QTimer::timeout, [&uhr, schritt_ms] { uhr.vorspulen(schritt_ms); });
            takt->start(10);
        }
    }

private:
    QTimer takt_;
    QTimer zweiter_;
};

}  // namespace testbib

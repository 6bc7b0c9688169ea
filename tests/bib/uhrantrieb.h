#pragma once
// Moves the test clock on in real time while it lives: work that waits in nested loops on
// the program's clock (a profile copy, for one) cannot be advanced from outside by a test
// step.
#include "basis/uhr.h"
#include "bib/pumpen.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <utility>

namespace testbib {

class Uhrantrieb {
public:
    // Two timers: a tick whose work waits in a nested loop is not fired again meanwhile, so
    // the other one keeps the clock going. Each tick moves the clock `schritt_ms`; while a
    // page loads (seite_laedt, or `laedt` for pages the helper cannot find) it moves by the
    // real time since the last move instead, as testbib::pumpen does. While `ruhig` says no
    // (a file not written yet, a session not handed over yet), the clock stands still: the
    // program's time limits then wait for what the test waits for.
    explicit Uhrantrieb(basis::TestUhr& uhr, int schritt_ms = 50, std::function<bool()> ruhig = {},
                        std::function<bool()> laedt = {})
        : ruhig_(std::move(ruhig)), laedt_(std::move(laedt)) {
        seit_.start();
        for (QTimer* takt : {&takt_, &zweiter_}) {
            QObject::connect(takt, &QTimer::timeout, [this, &uhr, schritt_ms] {
                const qint64 echt = seit_.restart();
                if (ruhig_ && !ruhig_()) return;
                const bool laden = (laedt_ && laedt_()) || seite_laedt();
                uhr.vorspulen(laden ? echt : schritt_ms);
            });
            takt->start(10);
        }
    }

private:
    std::function<bool()> ruhig_;
    std::function<bool()> laedt_;
    QElapsedTimer seit_;
    QTimer takt_;
    QTimer zweiter_;
};

}  // namespace testbib

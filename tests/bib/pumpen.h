#pragma once
// Lets the web engine work in real time while the program clock follows: after every 10 ms
// of real waiting the test clock moves `schritt` ms, so retailer pacing and the waits of a
// run pass on the program's clock while pages load for real. False when `bedingung` still
// fails after `zeit_ms` of real time.
//
// While a page of the test loads, or has loaded and not yet answered what the program asked
// of it (see seite_laedt), the clock keeps to real time instead: it moves by the real time
// that passed, neither faster (a slow first load on a busy machine would otherwise run out one
// of the program's time-outs or fallbacks meanwhile) nor standing (a page that never finishes
// or never answers still meets the program's time-out). A test that holds a page back on purpose
// says so by `gehalten`: that page's load does not count, so the program's time-out for it
// comes at the pace of `schritt` while other pages still load in real time.
//
// A page may go on working after its load on what the program waits for (a file its script or
// worker fetches late, then shows): the test names that by `steht`, and while it says so the
// clock stands, so no wait of the program runs out before the page has answered, however slow
// the machine.
//
// A test that is not about a program's fallback during a load sets `laden_hoechstens`: while
// pages load without a pause between them, the clock moves at most that far in all, however
// long they take on a busy machine (a page that never ends then holds the clock until the
// test's own time runs out).
//
//   testbib::Pumpart art;
//   art.schritt = 100;
//   art.wurzeln = {steuerung.get()};
//   art.gehalten = [&](const QWebEnginePage& p) { return p.requestedUrl() == halb && tor->wartende() > 0; };
//   QVERIFY(testbib::pumpen(uhr, [&] { return fertig; }, art));

#include "basis/uhr.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <functional>

class QWebEnginePage;

namespace testbib {

struct Pumpart {
    // Real time after which the wait gives up.
    int zeit_ms = 30000;
    // Program time per round of 10 ms while no page loads.
    int schritt = 10;
    // Objects whose pages (children at any depth) are looked at besides those the helper finds
    // itself (see seite_laedt).
    QList<QPointer<const QObject>> wurzeln;
    // Further pages the helper cannot find: true while one of them loads.
    std::function<bool()> laedt;
    // True for a page the test holds back on purpose (its answer waiting at a gate, or
    // delayed beyond every time-out): its load does not slow the clock.
    std::function<bool(const QWebEnginePage&)> gehalten;
    // Program time that may pass while pages load on end (-1: as much as real time).
    int laden_hoechstens = -1;
    // True while a page still works on what the program waits for: the clock stands (work that
    // is due still runs).
    std::function<bool()> steht;
};

// Whether a page is loading that `gehalten` does not name: any page of the program
// (browser::BrowserSeite, wherever it lives), a page shown in any view, a page among the
// children of any window or of the application, or one among the children of `wurzeln`. A
// plain QWebEnginePage without parent that no view shows is not found. A page counts as loading
// from the moment an address is asked of it, before the engine reports the load's start, and
// after its load as long as the program waits for its answer: a price run's reading
// (lauf::Abfragelauf::wartet_auf_seite) or a stamped script of a dialog's step
// (browser::skript_gestempelt).
bool seite_laedt(const QList<QPointer<const QObject>>& wurzeln = {},
                 const std::function<bool(const QWebEnginePage&)>& gehalten = {});

template <typename F>
bool pumpen(basis::TestUhr& uhr, F bedingung, const Pumpart& art) {
    QElapsedTimer echt;
    echt.start();
    QElapsedTimer runde;
    runde.start();
    qint64 beim_laden = 0;  // program time passed since the pages began to load
    while (!bedingung()) {
        if (echt.elapsed() > art.zeit_ms) return false;
        QTest::qWait(10);
        if (bedingung()) return true;
        const qint64 vergangen = runde.restart();
        if (art.steht && art.steht()) {
            uhr.vorspulen(0);
            continue;
        }
        const bool laden = (art.laedt && art.laedt()) || seite_laedt(art.wurzeln, art.gehalten);
        if (!laden) {
            beim_laden = 0;
            uhr.vorspulen(art.schritt);
            continue;
        }
        qint64 weiter = vergangen;
        if (art.laden_hoechstens >= 0) weiter = std::clamp<qint64>(art.laden_hoechstens - beim_laden, 0, vergangen);
        beim_laden += weiter;
        uhr.vorspulen(weiter);  // also at 0: what is due now still runs
    }
    return true;
}

template <typename F>
bool pumpen(basis::TestUhr& uhr, F bedingung, int zeit_ms = 30000, int schritt = 10,
            const std::function<bool()>& laedt = {}) {
    Pumpart art;
    art.zeit_ms = zeit_ms;
    art.schritt = schritt;
    art.laedt = laedt;
    return pumpen(uhr, bedingung, art);
}

}  // namespace testbib

#pragma once
// Long work that the user cancelled: thrown out of a job's inner loop, caught where the job
// ends, which then finishes quietly (no message box, nothing left behind).

#include "basis/fehler.h"

#include <atomic>

namespace basis {

class Abgebrochen : public Fehler {
public:
    Abgebrochen() : Fehler(intern("Abgebrochen.")) {}
};

// Throws Abgebrochen once `*abbruch` is set; a null flag never cancels.
inline void abbruch_pruefen(const std::atomic<bool>* abbruch) {
    if (abbruch && abbruch->load(std::memory_order_relaxed)) throw Abgebrochen();
}

}  // namespace basis

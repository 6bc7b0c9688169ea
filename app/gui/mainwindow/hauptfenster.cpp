// The quiet scheduled run and its quit.
#include "mainwindow/hauptfenster.h"

#include "basis/fehler.h"
#include "basis/uhr.h"
#include "datenpflegebefehle/datenpflegebefehle.h"

#include <QCoreApplication>

#include <algorithm>

// A quit that waited for the data care, once that is done.
void Hauptfenster::_still_fortsetzen() {
    if (!_beenden_wartet || (datenpflege_ && datenpflege_->beschaeftigt())) return;
    const int code = *_beenden_wartet;
    _beenden_wartet.reset();
    _still_beenden(0, code);
}

// Marks that the application quits once the run and its follow-up work are done, and starts
// the run over all articles 500 ms later. When that starts no run, the application quits at
// once with code 0; when starting it throws, the error is reported and the application quits
// at once with code 1.
void Hauptfenster::stiller_lauf() {
    lauf_fertig_beenden = true;
    basis::einmal(500, this, [this] {
        // The guard reports a failed start (standard error in quiet mode); the quit is armed
        // all the same, else an invisible process would stay behind until the next start.
        const bool gestartet = basis::geschuetzt("stiller_lauf", [this] { abfragen(true, true); });
        // Nothing to read starts no run and so no end of a run: without this an invisible
        // process would stay behind after every scheduled start on an empty database.
        if (!gestartet) _still_beenden(0, 1);
        else if (lauf.isNull()) _still_beenden(0);
    });
}

// `code`: 0, or 1 when the run could not start.
void Hauptfenster::_still_beenden(int verzoegerung_ms, int code) {
    if (!lauf_fertig_beenden || _beenden_geplant) return;
    // The automatic backup is one of the quiet start's follow-ups: the quit waits until it
    // was checked and a copy under way has reported. A failure code wins over a clean one.
    if (datenpflege_ && datenpflege_->beschaeftigt()) {
        _beenden_wartet = std::max(_beenden_wartet.value_or(0), code);
        return;
    }
    _beenden_geplant = true;
    basis::einmal(verzoegerung_ms, this, [this, code] {
        emit beenden_angefordert(code);
        QCoreApplication::exit(code);
    });
}

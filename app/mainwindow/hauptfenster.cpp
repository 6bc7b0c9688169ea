// The quiet scheduled run and the end of a price run.
#include "mainwindow/hauptfenster.h"

#include "basis/uhr.h"

#include <QCoreApplication>

void Hauptfenster::stiller_lauf() {
    beenden_nach_lauf_ = true;
    basis::einmal(500, this, [this] { abfragen(true, true); });
}

void Hauptfenster::abfragen(bool /*alle*/, bool /*automatisch*/, std::optional<QList<qint64>> /*ids*/,
                            bool /*zugang_erneut_pruefen*/) {
    // The price run is not part of this edition yet: there is nothing to read, so the run
    // ends at once and its follow-ups run as after any run.
    nach_lauf();
}

void Hauptfenster::nach_lauf() {
    emit lauf_beendet();
    if (beenden_nach_lauf_) {
        beenden_nach_lauf_ = false;
        emit beenden_angefordert(0);
        // No invisible process may stay behind after an unattended run.
        QCoreApplication::exit(0);
    }
}

#include "mainwindow/hauptfenster.h"

#include "basis/fehler.h"
#include "basis/programm.h"
#include "basis/uhr.h"
#include "db/datenbank.h"
#include "ressourcen/ressourcen.h"
#include "sprache/sprache.h"

#include <QCoreApplication>
#include <QWidget>

Hauptfenster::Hauptfenster(bool still, QWidget* parent) : QMainWindow(parent), still_(still) {
    try {
        db = std::make_unique<db::Datenbank>();
    } catch (const std::exception& e) {
        throw basis::Laufzeitfehler(sprache::t("Die Datenbank konnte nicht geöffnet werden.") + QStringLiteral("\n\n") +
                                    basis::fehlertext(e));
    }
    setWindowTitle(basis::PROGRAMM);
    setWindowIcon(ressourcen::programm_icon());
    setCentralWidget(new QWidget(this));

    // The widget sections, in this order: each may use what the earlier ones created.
    _abschnitt_kopf();
    _abschnitt_leisten();
    _abschnitt_filter();
    _abschnitt_seiten();
    _abschnitt_tabelle();
    _abschnitt_detail();
    _abschnitt_detailkarten();
    _abschnitt_laufleiste();
    _abschnitt_statuszeile();
    _abschnitt_verdrahtung();
}

Hauptfenster::~Hauptfenster() = default;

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

// The main window's tray icon: its menu, the way back from the tray and the tray's quit command.
#include "mainwindow/hauptfenster.h"

#include "ablage/ablage.h"
#include "basis/fehler.h"
#include "basis/programm.h"
#include "basis/uhr.h"
#include "laufsteuerung/laufsteuerung.h"
#include "ressourcen/ressourcen.h"
#include "sprache/sprache.h"

#include <QAction>
#include <QMenu>

using sprache::t;

void Hauptfenster::_ablage_einrichten() {
    ablage = nullptr;
    // Quiet runs show nothing, and a desktop without a tray gets no second chance later.
    if (still_ || !ablage::ablagefabrik().verfuegbar()) return;
    ablage::Ablage* symbol = ablage::ablagefabrik().erzeugen(ressourcen::programm_icon(), this);
    if (!symbol) return;
    ablage = symbol;
    symbol->tooltip_setzen(basis::PROGRAMM);

    auto* menue = new QMenu();
    connect(menue->addAction(t("Fenster anzeigen")), &QAction::triggered, this,
            basis::geschuetzt_als("_aus_ablage_holen", [this](bool) { _aus_ablage_holen(); }));
    connect(menue->addAction(t("Jetzt alle abfragen")), &QAction::triggered, this,
            basis::geschuetzt_als("abfragen", [this](bool) { abfragen(true); }));
    menue->addSeparator();
    connect(menue->addAction(t("Beenden")), &QAction::triggered, this,
            basis::geschuetzt_als("_wirklich_beenden", [this](bool) { _wirklich_beenden(); }));
    symbol->menue_setzen(menue);

    // A single click does nothing here; the toolkit opens the menu on a context click itself.
    connect(symbol, &ablage::Ablage::aktiviert, this,
            basis::geschuetzt_als("_aus_ablage_holen", [this](QSystemTrayIcon::ActivationReason grund) {
                if (grund == QSystemTrayIcon::DoubleClick) _aus_ablage_holen();
            }));
    connect(symbol, &ablage::Ablage::nachricht_geklickt, this,
            basis::geschuetzt_als("_aus_ablage_holen", [this] { _aus_ablage_holen(); }));
    symbol->zeigen();
}

void Hauptfenster::_ablage_nachricht(const QString& titel, const QString& text) {
    if (ablage) ablage->nachricht(titel, text, QSystemTrayIcon::Information, 6000);
}

// The follow-up (problems found while hidden) runs on the next turn of the event loop.
void Hauptfenster::_aus_ablage_holen() {
    const Qt::WindowStates zustand = windowState();
    // A window maximised before it was minimised comes back maximised.
    if (zustand.testFlag(Qt::WindowMinimized))
        setWindowState((zustand & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
    basis::einmal(0, this, [this] { _aus_ablage_holen_nachfassen(); });
}

void Hauptfenster::_aus_ablage_holen_nachfassen() {
    // Hidden again in between: the waiting problems stay for the next return.
    if (!isVisible()) return;
    raise();
    activateWindow();
    // Taken now: problems that arrive later wait for the next return.
    const std::vector<basis::Json> probleme = _ausstehende_zugangsprobleme;
    if (probleme.empty()) return;
    _ausstehende_zugangsprobleme.clear();
    basis::einmal(0, this, [this, probleme] { steuerung_->_zugang_startpruefung_hinweis(probleme); });
}

void Hauptfenster::_wirklich_beenden() {
    // During a run the close handling still asks whether the run may go on.
    beenden_erzwungen = lauf.isNull();
    close();
}

void Hauptfenster::_beenden_befehl() {
    // Read by the close handling within this call only: a close that Qt drops (one already
    // under way) leaves nothing behind for a later close of the window.
    _beenden_befohlen = true;
    close();
    _beenden_befohlen = false;
}

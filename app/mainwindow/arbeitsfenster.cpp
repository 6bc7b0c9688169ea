// Work windows: dialogs that stay open beside the main window, one per key, each reporting
// its result to the command that opened it.
#include "mainwindow/hauptfenster.h"

#include <QDialog>
#include <QPointer>

bool Hauptfenster::_arbeitsfenster_aktivieren(const QString& schluessel) {
    const auto eintrag = _arbeitsfenster.find(schluessel);
    if (eintrag == _arbeitsfenster.end()) return false;
    QWidget* fenster = eintrag.value().data();
    if (!fenster) {
        // Destroyed without finishing: the key is free.
        _arbeitsfenster.erase(eintrag);
        return false;
    }
    fenster->showNormal();
    fenster->raise();
    fenster->activateWindow();
    return true;
}

QDialog* Hauptfenster::_arbeitsfenster_zeigen(const QString& schluessel, QDialog* fenster,
                                              std::function<void(int, QDialog*)> beendet) {
    QWidget* alt = _arbeitsfenster.value(schluessel).data();
    if (_arbeitsfenster_aktivieren(schluessel)) {
        if (fenster != alt) {
            fenster->close();
            fenster->deleteLater();
        }
        return qobject_cast<QDialog*>(alt);
    }
    _arbeitsfenster.insert(schluessel, fenster);
    fenster->setWindowModality(Qt::NonModal);
    fenster->setModal(false);
    fenster->setAttribute(Qt::WA_DeleteOnClose, true);
    QPointer<QDialog> ziel(fenster);
    connect(fenster, &QDialog::finished, this, [this, ziel, schluessel, beendet = std::move(beendet)](int ergebnis) {
        // The key is free before the callback runs: it may open the next window under it.
        if (_arbeitsfenster.value(schluessel).data() == ziel.data()) _arbeitsfenster.remove(schluessel);
        if (beendet) beendet(ergebnis, ziel.data());
    });
    fenster->show();
    fenster->raise();
    fenster->activateWindow();
    return fenster;
}

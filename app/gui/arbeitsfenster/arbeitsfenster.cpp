// Work windows: dialogs that stay open beside the main window, one per key, each reporting
// its result to the command that opened it.
#include "arbeitsfenster/arbeitsfenster.h"

#include <QDialog>
#include <QPointer>

namespace arbeitsfenster {

bool Register::_arbeitsfenster_aktivieren(const QString& schluessel) {
    const auto eintrag = fenster_.find(schluessel);
    if (eintrag == fenster_.end()) return false;
    QWidget* fenster = eintrag.value().data();
    if (!fenster) {
        // Destroyed without finishing: the key is free.
        fenster_.erase(eintrag);
        return false;
    }
    fenster->showNormal();
    fenster->raise();
    fenster->activateWindow();
    return true;
}

QDialog* Register::_arbeitsfenster_zeigen(const QString& schluessel, QDialog* fenster,
                                              std::function<void(int, QDialog*)> beendet) {
    QWidget* alt = fenster_.value(schluessel).data();
    if (_arbeitsfenster_aktivieren(schluessel)) {
        if (fenster != alt) {
            fenster->close();
            fenster->deleteLater();
        }
        return qobject_cast<QDialog*>(alt);
    }
    fenster_.insert(schluessel, fenster);
    fenster->setWindowModality(Qt::NonModal);
    fenster->setModal(false);
    fenster->setAttribute(Qt::WA_DeleteOnClose, true);
    QPointer<QDialog> ziel(fenster);
    connect(fenster, &QDialog::finished, this, [this, ziel, schluessel, beendet = std::move(beendet)](int ergebnis) {
        // The key is free before the callback runs: it may open the next window under it.
        if (fenster_.value(schluessel).data() == ziel.data()) fenster_.remove(schluessel);
        if (beendet) beendet(ergebnis, ziel.data());
    });
    fenster->show();
    fenster->raise();
    fenster->activateWindow();
    return fenster;
}

bool Register::offen_mit(const QString& praefix) const {
    for (auto it = fenster_.cbegin(); it != fenster_.cend(); ++it)
        if (it.key().startsWith(praefix) && !it.value().isNull()) return true;
    return false;
}

void Register::alle_schliessen() {
    // A copy: each window's end takes its key out of the register.
    const QList<QPointer<QWidget>> offen = fenster_.values();
    for (const QPointer<QWidget>& fenster : offen) {
        if (!fenster) continue;
        if (auto* dialog = qobject_cast<QDialog*>(fenster.data()))
            dialog->reject();
        else
            fenster->close();
    }
}

}  // namespace arbeitsfenster

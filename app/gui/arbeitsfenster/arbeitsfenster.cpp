// Work windows: dialogs that stay open beside the main window, one per key, each reporting
// its result to the command that opened it.
#include "arbeitsfenster/arbeitsfenster.h"

#include "basis/uhr.h"
#include "theme/tasten.h"

#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>

namespace arbeitsfenster {

namespace {

// How long keys are handed on at most, where the new window never becomes active (a window
// manager that keeps the focus where it was).
constexpr int WEICHE_HOECHSTENS_MS = 1500;

// Keys typed at once after the command that opens a window arrive before the window is mapped
// and active (a tenth of a second on X11): they would reach the window that was active, where
// they are lost or do something else. Until the new window is active, or a click goes
// elsewhere, they are handed to the new window's focus widget, in their order.
class Tastenweiche final : public QObject {
public:
    explicit Tastenweiche(QWidget* ziel) : QObject(ziel), ziel_(ziel) {
        QCoreApplication::instance()->installEventFilter(this);
        basis::einmal(WEICHE_HOECHSTENS_MS, this, [this] { _ende(); });
    }
    ~Tastenweiche() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* gegenstand, QEvent* ereignis) override {
        if (fertig_) return false;
        switch (ereignis->type()) {
        case QEvent::WindowActivate:
            if (gegenstand == ziel_) _ende();
            return false;
        case QEvent::MouseButtonPress:
            _ende();
            return false;
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            break;
        default:
            return false;
        }
        if (!ziel_ || !ziel_->isVisible() || ziel_->isActiveWindow()) {
            _ende();
            return false;
        }
        auto* w = qobject_cast<QWidget*>(gegenstand);
        if (!w || w->window() == ziel_) return false;
        const auto* taste = static_cast<QKeyEvent*>(ereignis);
        // The quit key stays the program's.
        if (QKeySequence(taste->keyCombination()) == theme::beenden_taste()) return false;
        // No shortcut of the window the key came to fires: the key is the new window's.
        if (ereignis->type() == QEvent::ShortcutOverride) {
            ereignis->accept();
            return true;
        }
        QWidget* empfaenger = ziel_->focusWidget() ? ziel_->focusWidget() : ziel_.data();
        QKeyEvent weiter(taste->type(), taste->key(), taste->modifiers(), taste->nativeScanCode(),
                         taste->nativeVirtualKey(), taste->nativeModifiers(), taste->text(), taste->isAutoRepeat(),
                         taste->count());
        QCoreApplication::sendEvent(empfaenger, &weiter);
        return true;
    }

private:
    void _ende() {
        if (fertig_) return;
        fertig_ = true;
        deleteLater();
    }

    QPointer<QWidget> ziel_;
    bool fertig_ = false;
};

}  // namespace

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
    new Tastenweiche(fenster);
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

/*
 * Holds the wait cursor scope, the application-wide event filter for dialogs and the setting of
 * the program icon. The filter adjusts a dialog's native window at once when it is shown or gets a
 * new window handle; after a show it queues a second step that adjusts again, brings the dialog to
 * the front and emits the signal.
 */
#include "fenster/fenster.h"

#include "basis/fehler.h"
#include "plattform/taskleiste.h"
#include "ressourcen/ressourcen.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QEvent>
#include <QIcon>
#include <QPointer>
#include <QTimer>

namespace fenster {

Sanduhr::Sanduhr() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

Sanduhr::~Sanduhr() { QApplication::restoreOverrideCursor(); }

namespace {

// A dialog embedded in another widget is no window of its own and gives null, as does any object
// that is not a dialog.
QDialog* oberster_dialog(QObject* objekt) {
    auto* dialog = qobject_cast<QDialog*>(objekt);
    return dialog && dialog->isWindow() ? dialog : nullptr;
}

}  // namespace

TaskleistenDialogFilter::TaskleistenDialogFilter(QObject* eltern, Anpassung anpassen)
    : QObject(eltern), anpassen_(anpassen ? std::move(anpassen) : Anpassung(plattform::dialog_eigene_taskleiste<QWidget>)) {}

bool TaskleistenDialogFilter::eventFilter(QObject* objekt, QEvent* ereignis) {
    // The filter sees every event of the application: the type test comes first.
    const QEvent::Type typ = ereignis->type();
    // A changed window id means a new native window, which does not carry what was set on the
    // previous one, so the adjustment is repeated then too.
    if (typ == QEvent::WinIdChange || typ == QEvent::Show) {
        if (QDialog* dialog = oberster_dialog(objekt)) {
            anpassen_(dialog);
            if (typ == QEvent::Show) {
                // After the showing has completed; the dialog may be gone by then.
                QTimer::singleShot(0, this, [this, wach = QPointer<QDialog>(dialog)] {
                    if (wach) basis::geschuetzt("fenster::vorbereiten", [&] { vorbereiten(wach.data()); });
                });
            }
        }
    }
    return QObject::eventFilter(objekt, ereignis);
}

void TaskleistenDialogFilter::vorbereiten(QDialog* dialog) {
    anpassen_(dialog);
    dialog->raise();
    dialog->activateWindow();
    emit vorbereitet(dialog);
}

// With a null application the filter is neither installed nor owned by a parent, so it belongs to
// the caller.
TaskleistenDialogFilter* taskleisten_dialoge_installieren(QCoreApplication* anwendung) {
    auto* filter = new TaskleistenDialogFilter(anwendung);
    if (anwendung) anwendung->installEventFilter(filter);
    return filter;
}

void programm_icon_setzen(QObject* kontext) {
    QApplication::setWindowIcon(ressourcen::programm_icon());
    ressourcen::bei_spaetem_logo(kontext, [](const QIcon& icon) {
        QApplication::setWindowIcon(icon);
        // A window with an icon of its own does not follow the application's icon, so each one is
        // set directly.
        for (QWidget* fenster : QApplication::topLevelWidgets()) fenster->setWindowIcon(icon);
    });
}

}  // namespace fenster

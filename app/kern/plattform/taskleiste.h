#pragma once
// The program's identity in the taskbar and the own taskbar button of every top-level dialog.
// On Windows: the explicit AppUserModelID of the process, and the window styles that give a
// dialog its own button. On Linux the window manager groups windows by the desktop file name
// and decides about dialogs itself, so only the identity is remembered and the desktop file
// name is set once the application exists.

#include <QString>
#include <QtGlobal>

namespace plattform {

// Gives the process its taskbar identity; call before any window exists. Windows:
// SetCurrentProcessExplicitAppUserModelID when the system offers it (a missing function or a
// failing call is ignored). Elsewhere: the identity is only remembered.
void taskleiste_identitaet_setzen(const QString& kennung);

// The identity last set, or the empty text.
QString taskleiste_identitaet();

// After the application object exists: the desktop file name by which the session groups the
// program's windows and finds its icon ("kelvaro" for kelvaro.desktop). Does nothing on Windows.
void desktop_dateiname_setzen(const QString& name = QStringLiteral("kelvaro"));

// Gives the native top-level window `handle` its own taskbar button: on Windows the owner is
// cleared, WS_EX_APPWINDOW set and WS_EX_TOOLWINDOW cleared, and the frame re-applied when
// anything changed. Never fails; handle 0 is left alone. Nothing to do elsewhere.
void fenster_eigene_taskleiste(quintptr handle);

// The same for a dialog (any QWidget). A template, so that this library needs no widgets:
// it is instantiated in the dialog code that calls it.
template <typename Widget>
void dialog_eigene_taskleiste([[maybe_unused]] Widget* dialog) {
#ifdef Q_OS_WIN
    if (!dialog) return;
    fenster_eigene_taskleiste(static_cast<quintptr>(dialog->winId()));
#endif
}

}  // namespace plattform

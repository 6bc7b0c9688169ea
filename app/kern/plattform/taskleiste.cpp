/*
 * Controls how the program's windows are grouped and shown in the taskbar. The process-wide
 * identity is kept here under a mutex and, on Windows, passed to the shell; elsewhere the desktop
 * file name goes to Qt. A single window gets its own button on Windows by dropping its owner and
 * changing its extended style.
 */
#include "plattform/taskleiste.h"

#include <QGuiApplication>
#include <QMutex>
#include <QMutexLocker>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace plattform {

namespace {

// Guards identitaet, which the setter and the getter may touch from different threads; the system
// call runs after the lock is released.
QMutex identitaet_sperre;
QString identitaet;

#ifdef Q_OS_WIN
// Resolved by name: older systems lack some of these functions, and then nothing happens.
template <typename F>
F funktion(const wchar_t* bibliothek, const char* name) {
    HMODULE modul = GetModuleHandleW(bibliothek);
    // A library loaded here is never released, so the returned function pointer stays valid.
    if (!modul) modul = LoadLibraryW(bibliothek);
    if (!modul) return nullptr;
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(modul, name)));
}

using LesenFn = LONG_PTR(WINAPI*)(HWND, int);
using SchreibenFn = LONG_PTR(WINAPI*)(HWND, int, LONG_PTR);
using PositionFn = BOOL(WINAPI*)(HWND, HWND, int, int, int, int, UINT);
using KennungFn = HRESULT(WINAPI*)(PCWSTR);

constexpr int GWL_HWNDPARENT_INDEX = -8;
constexpr int GWL_EXSTYLE_INDEX = -20;
constexpr LONG_PTR WS_EX_TOOLWINDOW_BIT = 0x80;
constexpr LONG_PTR WS_EX_APPWINDOW_BIT = 0x40000;
constexpr UINT POSITION_FLAGS = 0x0037;  // NOSIZE | NOMOVE | NOZORDER | NOACTIVATE | FRAMECHANGED
#endif

}  // namespace

void taskleiste_identitaet_setzen(const QString& kennung) {
    {
        const QMutexLocker sperre(&identitaet_sperre);
        identitaet = kennung;
    }
#ifdef Q_OS_WIN
    if (auto setzen = funktion<KennungFn>(L"shell32.dll", "SetCurrentProcessExplicitAppUserModelID"))
        setzen(reinterpret_cast<PCWSTR>(kennung.utf16()));
#endif
}

QString taskleiste_identitaet() {
    const QMutexLocker sperre(&identitaet_sperre);
    return identitaet;
}

void desktop_dateiname_setzen([[maybe_unused]] const QString& name) {
#ifndef Q_OS_WIN
    // Does nothing before the application object exists, so call it after that.
    if (QGuiApplication::instance()) QGuiApplication::setDesktopFileName(name);
#endif
}

void fenster_eigene_taskleiste([[maybe_unused]] quintptr handle) {
#ifdef Q_OS_WIN
    if (handle == 0) return;
    const HWND fenster = reinterpret_cast<HWND>(handle);
    // 32-bit Windows exports only the non-pointer names; chosen separately for each.
    auto lesen = funktion<LesenFn>(L"user32.dll", "GetWindowLongPtrW");
    if (!lesen) lesen = funktion<LesenFn>(L"user32.dll", "GetWindowLongW");
    auto schreiben = funktion<SchreibenFn>(L"user32.dll", "SetWindowLongPtrW");
    if (!schreiben) schreiben = funktion<SchreibenFn>(L"user32.dll", "SetWindowLongW");
    auto position = funktion<PositionFn>(L"user32.dll", "SetWindowPos");
    // Nothing has been changed yet, so a missing function leaves the window as it was.
    if (!lesen || !schreiben || !position) return;

    const LONG_PTR besitzer = lesen(fenster, GWL_HWNDPARENT_INDEX);
    // An owned window gets no taskbar button by default, so the owner is cleared first.
    if (besitzer != 0) schreiben(fenster, GWL_HWNDPARENT_INDEX, 0);

    const LONG_PTR stil = lesen(fenster, GWL_EXSTYLE_INDEX);
    // The tool-window bit keeps a window off the taskbar and the app-window bit forces it on: a
    // style of 0x80 becomes 0x40000, other bits stay.
    const LONG_PTR neu = (stil & ~WS_EX_TOOLWINDOW_BIT) | WS_EX_APPWINDOW_BIT;
    if (neu != stil) schreiben(fenster, GWL_EXSTYLE_INDEX, neu);

    // Windows caches frame data, so changed window data takes effect only after this call with
    // FRAMECHANGED. The zeros for place and size are ignored because of NOMOVE and NOSIZE. An
    // unchanged window is left alone, so repeating the call does no harm.
    if (neu != stil || besitzer != 0) position(fenster, nullptr, 0, 0, 0, 0, POSITION_FLAGS);
#endif
}

}  // namespace plattform

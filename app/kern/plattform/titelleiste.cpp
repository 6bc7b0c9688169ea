/*
 * Turns one dark or light request into two attribute writes, each going either to an installed
 * recorder or to the system call, never to both. The recorder sits in one process-wide slot that
 * is consulted at each write, while the system function is looked up once and kept. Where neither
 * exists, a request passes without effect.
 */
#include "plattform/titelleiste.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include <cstdint>
#include <utility>

namespace plattform {

namespace {

Titelleistenaufruf& aufzeichner() {
    static Titelleistenaufruf aufruf;
    return aufruf;
}

#ifdef Q_OS_WIN
using DwmSetzen = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);

DwmSetzen dwm_funktion() {
    // Loaded once; a system without dwmapi simply gets no coloured title bar.
    static const DwmSetzen funktion = [] {
        HMODULE bibliothek = LoadLibraryW(L"dwmapi.dll");
        return bibliothek ? reinterpret_cast<DwmSetzen>(
                                reinterpret_cast<void*>(GetProcAddress(bibliothek, "DwmSetWindowAttribute")))
                          : nullptr;
    }();
    return funktion;
}
#endif

}  // namespace

bool titelleiste_wirksam() {
#ifdef Q_OS_WIN
    return true;
#else
    return static_cast<bool>(aufzeichner());
#endif
}

void titelleiste_setzen(quintptr fenster, bool dunkel) {
    // Fixed at 32 bits because the system call is given its address and size.
    const std::int32_t wert = dunkel ? 1 : 0;
    // 20 is the attribute of current builds, 19 the one of early Windows 10 builds.
    for (const int attribut : {20, 19}) {
        // The recorder comes first and also receives a zero handle, which the system branch below
        // skips.
        if (aufzeichner()) {
            aufzeichner()(fenster, attribut, wert);
            continue;
        }
#ifdef Q_OS_WIN
        if (DwmSetzen setzen = dwm_funktion(); setzen && fenster)
            setzen(reinterpret_cast<HWND>(fenster), static_cast<DWORD>(attribut), &wert, sizeof(wert));
#endif
    }
}

void titelleistenaufruf_setzen(Titelleistenaufruf aufruf) { aufzeichner() = std::move(aufruf); }

}  // namespace plattform

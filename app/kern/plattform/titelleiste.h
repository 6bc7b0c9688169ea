#pragma once
// Native title bar in the theme's mode. Windows: the Desktop Window Manager's dark-mode
// attributes (20, then 19 for older builds). Elsewhere the window manager decides: nothing
// to do.

#include <QtGlobal>

#include <functional>

namespace plattform {

// Whether setting the title bar has any effect here (Windows, or a test recorder installed).
// Callers skip asking for a native window handle otherwise.
bool titelleiste_wirksam();

// Sets the title bar of the native window `fenster` dark (true) or light. Failures and result
// codes are ignored.
void titelleiste_setzen(quintptr fenster, bool dunkel);

// For tests: receives (window handle, attribute, value) in place of the system call; an empty
// function removes it.
using Titelleistenaufruf = std::function<void(quintptr fenster, int attribut, int wert)>;
void titelleistenaufruf_setzen(Titelleistenaufruf aufruf);

}  // namespace plattform

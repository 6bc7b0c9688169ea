#pragma once
// Keys the whole program shares.

#include <QKeySequence>

namespace theme {

// The program's quit key, Ctrl+Q on every platform: the desktop's standard quit sequence is
// empty where the keyboard scheme has none (Windows, and Qt's platform without a screen).
inline QKeySequence beenden_taste() { return QKeySequence(Qt::CTRL | Qt::Key_Q); }

}  // namespace theme

#pragma once
// What the picture decoder (the helper program kelvaro-bilddekoder) and the program that
// starts it say to each other. The helper is called as
//
//   kelvaro-bilddekoder KANTE SPEICHER_BYTES
//
// reads the picture's bytes from its standard input (at most EINGABE_MAX_BYTES), decodes them
// with Qt's readers, shrinks the picture to at most KANTE pixels a side and writes, on
// success only, KOPF_BYTES of header and then the pixels, 4 bytes each in QImage's ARGB32 (or
// RGB32 without transparency), row after row with no padding. Its exit code is 0 then, and
// anything else when there is no picture. SPEICHER_BYTES is what the whole helper process may
// hold resident at most, counted from its start.
//
// Header, little-endian 32-bit words after the magic: the picture's own width and height
// (before shrinking), the width and height of the pixels that follow, and 1 when they carry
// transparency, else 0.

#include <QSize>
#include <QtGlobal>

#include <algorithm>

namespace bilder::protokoll {

inline constexpr char MAGIE[4] = {'K', 'V', 'B', '1'};
inline constexpr int KOPF_BYTES = 4 + 5 * 4;
// More than any picture the program takes (3 MiB for a product picture, 1 MiB for a logo).
inline constexpr qint64 EINGABE_MAX_BYTES = 4LL * 1024 * 1024;
// The largest edge anyone may ask for: the header's sizes are checked against it.
inline constexpr int KANTE_MAX = 512;

// `groesse` fitted into `kante` pixels a side, keeping its proportions and never below one
// pixel; unchanged when it fits.
inline QSize eingepasst(QSize groesse, int kante) {
    if (std::max(groesse.width(), groesse.height()) <= kante) return groesse;
    return groesse.scaled(kante, kante, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

}  // namespace bilder::protokoll

#pragma once
// Decoding a picture from outside (a product picture, the brand logo) where a lying or
// hostile file cannot hurt the program: in a short-lived helper process (kelvaro-bilddekoder
// beside the program) under the operating system's limits on memory and processor time, ended
// past a wall-clock bound and when the program quits. Every format Qt's readers know is
// decoded (JPEG, PNG, GIF, BMP, ICO, WebP where its reader is installed, ...), a vector
// drawing (SVG) is not. The program receives only the shrunk picture's pixels.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace bilder {

// What one picture may cost at most, counting the helper process whole (its own start
// included) and the program's share: 128 MiB above the program's resting size, of which the
// helper may hold HELFER_SPEICHER resident and the program the body, the pixels it gets back
// and their encoding. One helper runs at a time, so the bound holds however many pictures
// arrive at once.
inline constexpr qint64 HOECHSTENS_SPEICHER = 128LL * 1024 * 1024;
inline constexpr qint64 HELFER_SPEICHER = 120LL * 1024 * 1024;
// Wall-clock time of one decode, the helper's start included; its processor time is bounded
// by the same figure.
inline constexpr int HOECHSTENS_MS = 5000;

struct Dekodiert {
    // The picture at most `kante` pixels a side, in Format_ARGB32 or Format_RGB32; null when
    // there is none to keep (no picture, a format not taken, a bound passed, no helper, the
    // program quitting).
    QImage bild;
    // The picture's own size as it was decoded, before shrinking.
    QSize roh;
};

// Decodes `daten` in the helper and shrinks it to at most `kante` pixels a side (1 to 512).
// Blocks the calling thread for at most HOECHSTENS_MS plus the wait for a free turn; returns
// early once the program begins quitting (auftraege::ausgang). Any thread.
Dekodiert dekodieren(const QByteArray& daten, int kante);

// --- for tests and the benchmark ---
// The helper program: next to the running program (QCoreApplication::applicationDirPath).
QString dekoder_programm();
// Helpers running right now (0 or 1).
int dekodierende();
// The largest peak resident size of a helper since the last reset, in kB, sampled every few
// milliseconds while helpers run (Linux; 0 elsewhere).
qint64 helferspitze_kb();
void helferspitze_zuruecksetzen();

}  // namespace bilder

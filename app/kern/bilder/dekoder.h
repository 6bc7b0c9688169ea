#pragma once
// Decoding a picture from outside (a product picture, the brand logo) where a lying or
// hostile file cannot hurt the program: in a helper process (kelvaro-bilddekoder beside the
// program) under the operating system's limits on memory and processor time, ended past a
// wall-clock bound, when the program quits and with the program. One helper at a time stays
// for a batch and takes picture after picture, each under its own bounds; it is started anew
// after any failure and ends a few seconds after the last picture. Every format Qt's readers
// know is decoded (JPEG, PNG, GIF, BMP, ICO, TGA, WebP where its reader is installed, ...), a
// vector drawing (SVG) is not. The program receives only the shrunk picture's pixels.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>
#include <memory>

namespace bilder {

// What one picture may cost at most, counting the helper process whole (its own start
// included) and the program's share: 560 MiB above the program's resting size, of which the
// helper may hold HELFER_SPEICHER resident and the program the body, the pixels it gets back
// and their encoding. The helper gives each picture only what its header says its decode
// needs (bilder/dekoder_protokoll.h: 120 MiB and the needs of its size; 8000 x 6000 in any
// common JPEG or PNG form fits), so a small file that names a huge picture still meets the
// whole bound, and one that runs out of what its own header named lied. One helper runs at a
// time, so the bound holds however many pictures arrive at once.
inline constexpr qint64 HOECHSTENS_SPEICHER = 560LL * 1024 * 1024;
// The helper's own resting size, which its room counts: 16.5 MiB measured with Qt 6.4's ten
// readers loaded (Debian 12); twice that leaves room for readers of further formats. An
// interlaced RGBA PNG of 8000 x 8000, decoded whole, takes the helper to 510 MiB.
inline constexpr qint64 HELFER_RUHESPEICHER = 32LL * 1024 * 1024;
inline constexpr qint64 HELFER_SPEICHER = 512LL * 1024 * 1024 + HELFER_RUHESPEICHER;
// Wall-clock time of one picture, from the moment it is handed to the helper (the helper's
// start included where it starts for it); its processor time is bounded by the same figure.
inline constexpr int HOECHSTENS_MS = 5000;
// Processor time of one helper's whole life; a helper that has used it up is replaced.
inline constexpr int HELFER_CPU_SEKUNDEN = 60;
// How long an idle helper waits for the next picture before it is ended.
inline constexpr int RUHE_MS = 3000;

// What became of a picture. Only `unlesbar` and `ueber_grenze` speak against the file, and
// `zu_gross` only of its size, `kein_leser` only of the readers installed here; every other
// answer without a picture is the helper's failure, which says nothing about it.
enum class Befund {
    bild,
    unlesbar,      // the helper found no picture a reader takes (or none within its memory)
    ueber_grenze,  // bigger than a product picture can be, or the decode used up its processor time
    zu_gross,      // its header names more than the helper may hold, even read scaled: refused, the
                   // file kept (nothing is said against it)
    kein_leser,    // the helper answered, but none of its readers takes the format the bytes name
                   // (an AVIF where no AVIF reader is installed): judged, the file kept
    kein_helfer,   // the helper program is missing or does not start
    ausgang,       // ended because the program quits
    verspaetet,    // passed the wall-clock bound without using its processor time: a busy machine
    helferfehler,  // the helper ended or answered out of turn (its processor time gone before it took
                   // the picture included), or the call asked for no valid edge
    zurueckgezogen,  // withdrawn by the caller before its answer: nobody wants it any more
};

// Set by the caller once nobody wants the picture any more: a picture not taken yet leaves
// the queue, and the helper at work on it is ended (the next picture gets a fresh one).
using Widerruf = std::shared_ptr<const std::atomic<bool>>;

// Whose picture it is: one the user waits for (the pane, a fetch) or the upkeep's work
// beside it. A picture asked `nebenher` waits behind every picture asked `sofort`, and one
// under way gives way when such a picture comes: its helper is ended and it is taken again
// after them, so the user's picture waits for no upkeep decode, however long that takes.
enum class Vorrang { sofort, nebenher };

struct Dekodiert {
    // The picture at most `kante` pixels a side, in Format_ARGB32 or Format_RGB32; null unless
    // `befund` is Befund::bild.
    QImage bild;
    // The picture's own size as it was decoded, before shrinking.
    QSize roh;
    Befund befund = Befund::helferfehler;
    // The decoder's own verdict on the bytes: they are no picture to keep.
    bool verworfen() const { return befund == Befund::unlesbar || befund == Befund::ueber_grenze; }
    // The decoder judged the bytes (a picture, none, one too big for it, or one of a format it
    // has no reader for), as opposed to failing itself.
    bool beurteilt() const {
        return befund == Befund::bild || befund == Befund::zu_gross || befund == Befund::kein_leser || verworfen();
    }
};

// Decodes `daten` in the helper and shrinks it to at most `kante` pixels a side (1 to 1024).
// `format` (lower-case, as Qt names its readers: "tga", "png") is the reader to try where the
// content names none or the one it names fails; empty: none. Blocks the calling thread for
// the wait for the helper's turn plus at most HOECHSTENS_MS; returns at once once the program
// begins quitting (auftraege::ausgang). Any thread but the GUI thread, which never waits for a
// turn. Returns Befund::zurueckgezogen within moments once `widerruf` is set. `vorrang`
// orders the turns (Vorrang); a picture that gave way keeps its own bounds when taken again.
Dekodiert dekodieren(const QByteArray& daten, int kante, const QByteArray& format = QByteArray(),
                     const Widerruf& widerruf = {}, Vorrang vorrang = Vorrang::sofort);

// The reader a picture's address (the extension of its path, where it names a picture format)
// or its response's type ("image/x-tga") names, as dekodieren takes it; empty when neither
// names one.
QByteArray format_aus(const QString& adresse, const QString& typ = QString());

// --- for tests and the benchmark ---
// The helper program: next to the running program (QCoreApplication::applicationDirPath),
// unless a test named another (an empty text: the one beside the program again).
QString dekoder_programm();
void dekoder_programm_setzen(const QString& programm);
// How long an idle helper waits (RUHE_MS unless a test holds one for its own steps; 0: RUHE_MS).
void ruhe_setzen(int ms);
// Helpers running right now (0 or 1), and the process id of the running one (0: none).
int dekodierende();
qint64 helfer_pid();
// Pictures the worker has taken and not answered yet (0 or 1).
int in_arbeit();
// Pictures waiting for their turn.
int in_schlange();
// The largest peak resident size of a helper since the last reset, in kB, sampled every few
// milliseconds while helpers work (Linux; 0 elsewhere).
qint64 helferspitze_kb();
void helferspitze_zuruecksetzen();

}  // namespace bilder

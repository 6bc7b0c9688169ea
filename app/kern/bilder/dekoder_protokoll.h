#pragma once
// What the picture decoder (the helper program kelvaro-bilddekoder) and the program that
// starts it say to each other. The helper is called as
//
//   kelvaro-bilddekoder SPEICHER_BYTES CPU_SEKUNDEN
//
// and then takes picture after picture from its standard input until that ends. SPEICHER_BYTES
// is what the whole helper process may hold resident at most, counted from its start; each
// picture gets less: GRUNDSPEICHER plus what its header says its decode needs (speicherbedarf),
// up to SPEICHER_BYTES. CPU_SEKUNDEN is the processor time each picture may take.
//
// A greeting, once, before the helper reads anything: HALLO_MAGIE, a little-endian 32-bit
// word with the length (0 to LESER_MAX_BYTES) of what follows, then the names of the readers
// it has loaded (as Qt names them, each as format_gueltig takes it), one blank between two. A
// picture of a format the helper has no reader for says nothing about the picture.
//
// A request: AUFTRAG_MAGIE, then little-endian 32-bit words: the edge asked for (1 to
// KANTE_MAX), the length of a format name (0 to FORMAT_MAX) and the length of the picture's
// bytes (1 to EINGABE_MAX_BYTES); then the format name (lower-case letters and digits: the
// reader to try where the content names none or the one it names fails), then the bytes.
//
// Once the helper has read a request whole and has its processor time for it, it says so
// with GENOMMEN_MAGIE before it begins to decode: an end by its processor-time limit after
// that is the decode's cost, one before it the helper's own (a slow start, say). A helper
// that has no time left answers `erschoepft` without it.
//
// An answer: ANTWORT_MAGIE, then little-endian 32-bit words: the status (Status), the
// picture's own width and height (before shrinking), the width and height of the pixels that
// follow, and 1 when they carry transparency, else 0; for Status::bild only, the pixels follow,
// 4 bytes each in QImage's ARGB32 (or RGB32 without transparency), row after row with no
// padding. A malformed request ends the helper without an answer.

#include <QByteArray>
#include <QSize>
#include <QtGlobal>

#include <algorithm>

namespace bilder::protokoll {

inline constexpr char AUFTRAG_MAGIE[4] = {'K', 'V', 'A', '2'};
inline constexpr char ANTWORT_MAGIE[4] = {'K', 'V', 'B', '2'};
inline constexpr char HALLO_MAGIE[4] = {'K', 'V', 'H', '2'};
inline constexpr char GENOMMEN_MAGIE[4] = {'K', 'V', 'N', '2'};
inline constexpr int HALLO_KOPF_BYTES = 4 + 4;
inline constexpr int LESER_MAX_BYTES = 1024;
inline constexpr int AUFTRAG_KOPF_BYTES = 4 + 3 * 4;
inline constexpr int KOPF_BYTES = 4 + 6 * 4;
// More than any picture the program takes (3 MiB for a product picture, 1 MiB for a logo).
inline constexpr qint64 EINGABE_MAX_BYTES = 4LL * 1024 * 1024;
// The largest edge anyone may ask for: the answer's sizes are checked against it.
inline constexpr int KANTE_MAX = 1024;
// What any picture may hold resident in the helper, its start included, whatever its header
// names: the readers' own tables and buffers, and room for a small picture decoded whole.
inline constexpr qint64 GRUNDSPEICHER = 120LL * 1024 * 1024;
inline constexpr int FORMAT_MAX = 16;

enum class Status : quint32 {
    bild = 0,
    // The bytes are no picture a reader takes, or their decode asked for more memory than the
    // helper may hold.
    unlesbar = 1,
    // The helper has used up the processor time of its life: nothing was tried; a fresh
    // helper takes the picture.
    erschoepft = 2,
    // The header names a picture whose decode needs more than the helper may hold, even read
    // scaled: nothing was tried, and nothing is said against the bytes.
    zu_gross = 3,
};

// `groesse` fitted into `kante` pixels a side, keeping its proportions and never below one
// pixel; unchanged when it fits.
inline QSize eingepasst(QSize groesse, int kante) {
    if (std::max(groesse.width(), groesse.height()) <= kante) return groesse;
    return groesse.scaled(kante, kante, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// What the decode of a picture of `groesse` pixels needs at most beyond GRUNDSPEICHER, by its
// reader's name, the bits a pixel of the image it decodes into (0: not known) and the edge
// asked for. A JPEG read scaled holds its coefficients whole only where it has more than one
// scan (`progressiv`): 2 bytes a pixel for each of up to 4 components (CMYK); besides, the
// picture as read at a fraction of its edges and a few rows of the whole width. Any
// other reader decodes whole into its own format and may convert once (a 16-bit PNG to 64
// bits a pixel), never less than 8 bytes a pixel (a GIF keeps its frame and its canvas); the
// shrink then thins out a copy to four times the edge asked, in the same format.
inline qint64 speicherbedarf(QSize groesse, const QByteArray& format, int bits, int kante, bool progressiv = true) {
    if (!groesse.isValid() || groesse.isEmpty()) return 0;
    const qint64 pixel = qint64(groesse.width()) * groesse.height();
    if (format == "jpeg") {
        // libjpeg decodes at an eighth, a quarter or half of the edges where that still covers
        // the edge asked; the rows of a baseline file pass through a few lines' buffers.
        int teiler = 8;
        while (teiler > 1 && std::max(groesse.width(), groesse.height()) / teiler < kante) teiler /= 2;
        const qint64 gelesen = pixel / (qint64(teiler) * teiler) * 4;
        return (progressiv ? pixel * 8 : 0) + gelesen + qint64(groesse.width()) * 4 * 16;
    }
    const qint64 je_pixel = std::max<qint64>(8, 2 * qint64(std::max(bits, 0)) / 8);
    const QSize kopie = eingepasst(groesse, 4 * std::max(kante, 1));
    const qint64 kopie_bytes = kopie == groesse ? 0 : qint64(kopie.width()) * kopie.height() * std::max<qint64>(4, std::max(bits, 0) / 8);
    return pixel * je_pixel + kopie_bytes;
}

// Whether the JPEG `daten` holds more than one scan, judged by its first frame's kind (a
// progressive frame): its coefficients are then held whole. True where it cannot be told.
inline bool jpeg_progressiv(const QByteArray& daten) {
    const qsizetype n = daten.size();
    qsizetype i = 2;
    while (i + 4 <= n) {
        if (uchar(daten[i]) != 0xff) return true;
        const uchar marke = uchar(daten[i + 1]);
        if (marke == 0xff) {
            ++i;
            continue;
        }
        if (marke == 0xc0 || marke == 0xc1) return false;
        if (marke >= 0xc2 && marke <= 0xcf && marke != 0xc4 && marke != 0xc8 && marke != 0xcc) return true;
        if (marke == 0xda || marke == 0xd9) return true;
        const int laenge = (uchar(daten[i + 2]) << 8) | uchar(daten[i + 3]);
        if (laenge < 2) return true;
        i += 2 + laenge;
    }
    return true;
}

// Whether `format` may name a reader: lower-case letters and digits, at most FORMAT_MAX.
inline bool format_gueltig(const QByteArray& format) {
    if (format.size() > FORMAT_MAX) return false;
    return std::all_of(format.begin(), format.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

}  // namespace bilder::protokoll

#pragma once
// What decoding a picture costs, read from the picture's own bytes before a pixel is decoded.
// The dimensions come from the structure the decoder itself reads (a JPEG's frame header, a
// PNG's IHDR, a GIF's screen and first frame), never from what Qt's reader reports, so a
// container that names one size and holds another cannot slip past the bound. Formats whose
// real size cannot be read this way (ICO, SVG, BMP, ...) are not taken.

#include <QByteArray>
#include <QSize>

namespace bilder {

struct Aufwand {
    // The Qt reader that decodes it ("jpeg", "png", "gif"); empty for bytes the cache does not
    // decode: another format, a broken or truncated header.
    QByteArray format;
    // The picture's dimensions as the decoder reads them, before any orientation.
    QSize groesse;
    // The size the reader is asked for: the picture fitted into `kante` a side, or its own.
    QSize ziel;
    // Whether the reader decodes the whole picture before it can be shrunk (an interlaced or
    // palette PNG, a GIF); the reader is then not asked for `ziel`.
    bool ganz = false;
    // Bytes the decode holds at its largest: the decoded picture (at the size libjpeg's DCT
    // scaling yields, for a JPEG), a progressive or multi-scan JPEG's coefficient buffer, the
    // rows a PNG's scaled read sums up, a GIF's frame store, and the reader's own shrinking.
    qint64 bytes = 0;
    // JPEG: the scans (SOS markers) up to its end.
    int scans = 0;
};

// `groesse` fitted into `kante` pixels a side, keeping its proportions and never below one
// pixel; unchanged when it fits.
QSize eingepasst(QSize groesse, int kante);

// The cost of decoding `daten` into a picture of at most `kante` pixels a side.
Aufwand aufwand(const QByteArray& daten, int kante);

}  // namespace bilder

#pragma once
// Black PNGs whose header names `breite` x `hoehe` pixels: a few kilobytes for a picture that
// takes a hundred megabytes and more once decoded. einfarbig_png: one bit of grey a pixel, or
// with `farbig` 8-bit RGB, which the decoder takes another way. png_flach: any colour type
// and bit depth, optionally interlaced (Adam7), which Qt's reader decodes whole.

#include <QByteArray>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>

namespace testbib {

// PNG colour types.
enum class Pngfarbe : quint8 { grau = 0, rgb = 2, palette = 3, grau_alpha = 4, rgba = 6 };

// `laenge` zero bytes as one zlib stream, packed piece by piece: a picture of hundreds of
// megabytes costs the test no more than its file.
inline QByteArray nullen_gepackt(qsizetype laenge) {
    z_stream z{};
    deflateInit(&z, 9);
    static const QByteArray nullen(1 << 20, '\0');
    QByteArray aus;
    char stueck[1 << 16];
    qsizetype rest = laenge;
    int art = Z_NO_FLUSH;
    do {
        if (z.avail_in == 0) {
            const qsizetype n = std::min<qsizetype>(rest, nullen.size());
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(nullen.constData()));
            z.avail_in = uInt(n);
            rest -= n;
            if (rest == 0) art = Z_FINISH;
        }
        z.next_out = reinterpret_cast<Bytef*>(stueck);
        z.avail_out = sizeof stueck;
        const int r = deflate(&z, art);
        aus.append(stueck, qsizetype(sizeof stueck - z.avail_out));
        if (r == Z_STREAM_END) break;
    } while (true);
    deflateEnd(&z);
    return aus;
}

// `ueberschuss`: zero bytes packed after the rows, which the reader inflates and throws away.
inline QByteArray png_flach(int breite, int hoehe, Pngfarbe farbe, int tiefe, bool zeilensprung = false, qsizetype ueberschuss = 0) {
    const auto gross_endian = [](quint32 wert) {
        QByteArray b(4, '\0');
        qToBigEndian(wert, b.data());
        return b;
    };
    const auto crc = [](const QByteArray& b) {
        return quint32(crc32(0, reinterpret_cast<const Bytef*>(b.constData()), uInt(b.size())));
    };
    const auto stueck = [&](const char* typ, const QByteArray& daten) {
        const QByteArray mit_typ = QByteArray(typ) + daten;
        return gross_endian(quint32(daten.size())) + mit_typ + gross_endian(crc(mit_typ));
    };
    QByteArray art(5, '\0');
    art[0] = char(tiefe);
    art[1] = char(farbe);
    art[4] = zeilensprung ? 1 : 0;
    const QByteArray kopf = gross_endian(quint32(breite)) + gross_endian(quint32(hoehe)) + art;
    const int kanaele = farbe == Pngfarbe::rgb ? 3 : farbe == Pngfarbe::grau_alpha ? 2 : farbe == Pngfarbe::rgba ? 4 : 1;
    const auto zeilenbytes = [&](qsizetype pixel) { return (pixel * kanaele * tiefe + 7) / 8; };
    // Each row: filter byte 0 and its pixels, all 0 (black, or the palette's first colour);
    // interlaced, the rows of the seven passes, a pass without pixels leaving no row.
    qsizetype laenge = 0;
    if (!zeilensprung) {
        laenge = (1 + zeilenbytes(breite)) * qsizetype(hoehe);
    } else {
        const int start_x[] = {0, 4, 0, 2, 0, 1, 0}, start_y[] = {0, 0, 4, 0, 2, 0, 1};
        const int schritt_x[] = {8, 8, 4, 4, 2, 2, 1}, schritt_y[] = {8, 8, 8, 4, 4, 2, 2};
        for (int p = 0; p < 7; ++p) {
            const qsizetype b = (breite - start_x[p] + schritt_x[p] - 1) / schritt_x[p];
            const qsizetype h = (hoehe - start_y[p] + schritt_y[p] - 1) / schritt_y[p];
            if (b > 0 && h > 0) laenge += (1 + zeilenbytes(b)) * h;
        }
    }
    laenge += ueberschuss;
    QByteArray mitte;
    if (farbe == Pngfarbe::palette) mitte = stueck("PLTE", QByteArray(3, '\0'));
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + stueck("IHDR", kopf) + mitte + stueck("IDAT", nullen_gepackt(laenge)) +
           stueck("IEND", QByteArray());
}

inline QByteArray einfarbig_png(int breite, int hoehe, bool farbig = false) {
    return farbig ? png_flach(breite, hoehe, Pngfarbe::rgb, 8) : png_flach(breite, hoehe, Pngfarbe::grau, 1);
}

// `png` with `stuecke` compressed text chunks (zTXt) after its header, each of which the reader
// inflates to `bytes` bytes of text and keeps: a small file that costs a reader that takes
// its texts `stuecke` x `bytes` of memory.
inline QByteArray png_mit_texten(const QByteArray& png, int stuecke, qsizetype bytes) {
    const auto gross_endian = [](quint32 wert) {
        QByteArray b(4, '\0');
        qToBigEndian(wert, b.data());
        return b;
    };
    const QByteArray daten = QByteArray("k\0\0", 3) + qCompress(QByteArray(bytes, 'a'), 9).mid(4);
    const QByteArray mit_typ = QByteArray("zTXt") + daten;
    const QByteArray stueck = gross_endian(quint32(daten.size())) + mit_typ +
                              gross_endian(quint32(crc32(0, reinterpret_cast<const Bytef*>(mit_typ.constData()), uInt(mit_typ.size()))));
    QByteArray texte;
    for (int i = 0; i < stuecke; ++i) texte += stueck;
    // The signature and the header chunk take 33 bytes.
    return png.left(33) + texte + png.mid(33);
}

}  // namespace testbib

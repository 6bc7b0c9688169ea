#pragma once
// A black PNG whose header names `breite` x `hoehe` pixels: a few kilobytes for a picture that
// takes a hundred megabytes and more once decoded at 32 bits a pixel. One bit of grey a pixel,
// or with `farbig` 8-bit RGB, which the decoder takes another way.

#include <QByteArray>
#include <QtEndian>

#include <zlib.h>

namespace testbib {

inline QByteArray einfarbig_png(int breite, int hoehe, bool farbig = false) {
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
    // 1 bit grey or 8 bits RGB, deflate, no filter method beyond the standard, no interlace.
    const QByteArray art = farbig ? QByteArray("\x08\x02\x00\x00\x00", 5) : QByteArray("\x01\x00\x00\x00\x00", 5);
    const QByteArray kopf = gross_endian(quint32(breite)) + gross_endian(quint32(hoehe)) + art;
    // Each row: filter byte 0 and its pixels, all black.
    const qsizetype zeile = farbig ? qsizetype(3) * breite : (qsizetype(breite) + 7) / 8;
    const QByteArray roh((1 + zeile) * hoehe, '\0');
    // qCompress puts the length before the zlib stream.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + stueck("IHDR", kopf) + stueck("IDAT", qCompress(roh, 9).mid(4)) +
           stueck("IEND", QByteArray());
}

}  // namespace testbib

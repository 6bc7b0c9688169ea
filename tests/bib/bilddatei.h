#pragma once
// Picture files made in the test: a plain picture through Qt's writer, a progressive JPEG
// whose last scan is repeated (each repeat a few bytes, each one decoded over the whole
// picture), an ICO whose directory names another size than the picture it holds, and a GIF
// of one pixel on a screen of any size.
//
//   const QByteArray jpeg = testbib::bilddatei("JPEG", 6000, 4000);
//   const QByteArray lang = testbib::mit_scans(testbib::bilddatei("JPEG", 64, 64, {}, true), 1000);

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

namespace testbib {

// A plain picture in `format` ("PNG", "JPEG"); `drehung` is stored as the file's orientation,
// `progressiv` writes a JPEG in libjpeg's progression of ten scans.
inline QByteArray bilddatei(const char* format, int breite, int hoehe,
                            QImageIOHandler::Transformations drehung = QImageIOHandler::TransformationNone,
                            bool progressiv = false) {
    QImage b(breite, hoehe, QImage::Format_RGB32);
    b.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer puffer(&bytes);
    puffer.open(QIODevice::WriteOnly);
    QImageWriter schreiber(&puffer, format);
    schreiber.setTransformation(drehung);
    schreiber.setProgressiveScanWrite(progressiv);
    schreiber.write(b);
    return bytes;
}

// The scans (SOS markers) of a JPEG Qt wrote: its entropy-coded data never holds 0xFF 0xDA.
inline int scans_von(const QByteArray& jpeg) { return int(jpeg.count(QByteArray("\xff\xda", 2))); }

// `jpeg` (progressive, as bilddatei writes it) with its last scan repeated until it has `scans`;
// `davor` goes between the picture's own scans and the repeats (a segment the decoder skips).
inline QByteArray mit_scans(const QByteArray& jpeg, int scans, const QByteArray& davor = QByteArray()) {
    const qsizetype letzter = jpeg.lastIndexOf(QByteArray("\xff\xda", 2));
    const qsizetype ende = jpeg.lastIndexOf(QByteArray("\xff\xd9", 2));
    const QByteArray scan = jpeg.mid(letzter, ende - letzter);
    QByteArray aus = jpeg.left(ende) + davor;
    for (int n = scans_von(jpeg); n < scans; ++n) aus += scan;
    return aus + jpeg.mid(ende);
}

// An ICO of one entry whose directory names `breite` x `hoehe` (below 256 each) and which
// holds `bild` (a PNG, as ICO files may).
inline QByteArray ico_mit(const QByteArray& bild, int breite, int hoehe) {
    QByteArray ico(22, '\0');
    uchar* k = reinterpret_cast<uchar*>(ico.data());
    qToLittleEndian<quint16>(1, k + 2);  // type: icon
    qToLittleEndian<quint16>(1, k + 4);  // one entry
    k[6] = uchar(breite);
    k[7] = uchar(hoehe);
    qToLittleEndian<quint16>(1, k + 10);   // planes
    qToLittleEndian<quint16>(32, k + 12);  // bits a pixel
    qToLittleEndian<quint32>(quint32(bild.size()), k + 14);
    qToLittleEndian<quint32>(22, k + 18);  // the picture follows the directory
    return ico + bild;
}

// A GIF whose screen is `breite` x `hoehe` (below 65536 each) and whose one frame is a single
// black pixel in its corner: the reader decodes the whole screen.
inline QByteArray gif_flaeche(int breite, int hoehe) {
    QByteArray gif("GIF89a");
    QByteArray schirm(7, '\0');
    uchar* k = reinterpret_cast<uchar*>(schirm.data());
    qToLittleEndian<quint16>(quint16(breite), k);
    qToLittleEndian<quint16>(quint16(hoehe), k + 2);
    k[4] = 0x80;  // a table of two colours follows
    gif += schirm + QByteArray("\x00\x00\x00\xff\xff\xff", 6);
    // The frame at 0,0 of 1 x 1, and its LZW codes (clear, colour 0, end) in 2-bit code size.
    gif += QByteArray("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
    gif += QByteArray("\x02\x02\x44\x01\x00", 5);
    return gif + ';';
}

}  // namespace testbib

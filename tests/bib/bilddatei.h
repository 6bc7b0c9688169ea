#pragma once
// Picture files made in the test: a plain picture through Qt's writer, a progressive JPEG
// whose last scan is repeated (each repeat a few bytes, each one decoded over the whole
// picture), a JPEG whose frame hides behind a stuffed byte pair, an ICO whose directory names
// another size than the picture it holds, GIFs of any screen and frame (one hidden behind an
// empty control block), an honest GIF whose codes each stand for thousands of pixels, an
// honest GIF87a picture, and an uncompressed TGA.
//
//   const QByteArray jpeg = testbib::bilddatei("JPEG", 6000, 4000);
//   const QByteArray lang = testbib::mit_scans(testbib::bilddatei("JPEG", 64, 64, {}, true), 1000);

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

#include <algorithm>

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

// A progressive grey JPEG whose frame names `breite` x `hoehe` (below 65536 each) and holds
// the scans of a 64 x 64 picture: the decoder keeps the whole frame's coefficients (two bytes
// a pixel) and walks every scan over the whole frame.
inline QByteArray jpeg_rahmen(int breite, int hoehe) {
    QImage b(64, 64, QImage::Format_Grayscale8);
    b.fill(90);
    QByteArray bytes;
    QBuffer puffer(&bytes);
    puffer.open(QIODevice::WriteOnly);
    QImageWriter schreiber(&puffer, "JPEG");
    schreiber.setProgressiveScanWrite(true);
    schreiber.write(b);
    const qsizetype sof = bytes.indexOf(QByteArray("\xff\xc2", 2));
    qToBigEndian<quint16>(quint16(hoehe), bytes.data() + sof + 5);
    qToBigEndian<quint16>(quint16(breite), bytes.data() + sof + 7);
    return bytes;
}

// `echt` (a JPEG Qt wrote) with a stuffed "FF 00" before its frame: the decoder drops it and
// the two bytes after it and reads on to the frame; a reader that took the pair for a marker
// with a length would jump over the frame into a comment that names a frame of `falsch_kante`
// a side.
inline QByteArray mit_verdecktem_rahmen(const QByteArray& echt, int falsch_kante) {
    qsizetype sof = echt.indexOf(QByteArray("\xff\xc2", 2));
    if (sof < 0) sof = echt.indexOf(QByteArray("\xff\xc0", 2));
    const int sof_laenge = qFromBigEndian<quint16>(echt.constData() + sof + 2);
    QByteArray falsch("\xff\xc2\x00\x0b\x08\x00\x00\x00\x00\x01\x01\x11\x00", 13);
    qToBigEndian<quint16>(quint16(falsch_kante), falsch.data() + 5);
    qToBigEndian<quint16>(quint16(falsch_kante), falsch.data() + 7);
    QByteArray kommentar("\xff\xfe\x00\x00", 4);
    qToBigEndian<quint16>(quint16(2 + falsch.size()), kommentar.data() + 2);
    // The "length" reaches from itself over the frame and the comment's head to the false frame.
    QByteArray paar("\xff\x00\x00\x00", 4);
    qToBigEndian<quint16>(quint16(2 + 2 + sof_laenge + 4), paar.data() + 2);
    return echt.left(sof) + paar + echt.mid(sof, 2 + sof_laenge) + kommentar + falsch + echt.mid(sof + 2 + sof_laenge);
}

// jpeg_rahmen so, behind a false frame of 640 x 640.
inline QByteArray jpeg_verdeckter_rahmen(int breite, int hoehe) { return mit_verdecktem_rahmen(jpeg_rahmen(breite, hoehe), 640); }

// jpeg_rahmen with its last scan repeated until it has `scans`, behind a comment of length 0,
// which the decoder reads as nothing and goes on after.
inline QByteArray jpeg_scans_hinter_laenge_null(int breite, int hoehe, int scans) {
    return mit_scans(jpeg_rahmen(breite, hoehe), scans, QByteArray("\xff\xfe\x00\x00", 4));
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

// LZW codes of a GIF frame as the decoder reads them: least significant bit first, the code
// size growing from 3 bits (two bits a colour) as the decoder's table fills, cut into
// sub-blocks of at most 255 bytes behind the code size.
class GifCodes {
public:
    static constexpr int LOESCHEN = 4;
    static constexpr int ENDE = 5;
    // Writes `code` and follows the decoder's table: an entry for every code after the first
    // behind a clear code, until the table holds 4096.
    void schreiben(int code) {
        for (int i = 0; i < breite_; ++i) {
            if (code & (1 << i)) puffer_ |= 1u << bits_;
            if (++bits_ == 8) {
                daten_ += char(puffer_);
                puffer_ = 0;
                bits_ = 0;
            }
        }
        if (code == LOESCHEN) {
            naechster_ = 6;
            breite_ = 3;
            erster_ = true;
            return;
        }
        if (!erster_ && naechster_ < 4096) {
            ++naechster_;
            if (naechster_ >= (1 << breite_) && breite_ < 12) ++breite_;
        }
        erster_ = false;
    }
    int naechster() const { return naechster_; }
    qsizetype bytes() const { return daten_.size(); }
    QByteArray bloecke() const {
        QByteArray d = daten_;
        if (bits_ > 0) d += char(puffer_);
        QByteArray aus(1, '\x02');
        for (qsizetype i = 0; i < d.size(); i += 255) {
            const QByteArray stueck = d.mid(i, 255);
            aus += char(stueck.size()) + stueck;
        }
        return aus + '\0';
    }

private:
    QByteArray daten_;
    quint32 puffer_ = 0;
    int bits_ = 0;
    int breite_ = 3;
    int naechster_ = 6;
    bool erster_ = true;
};

// A number as a GIF stores it: two bytes, least significant first.
inline QByteArray gif_zahl(int wert) {
    QByteArray b(2, '\0');
    qToLittleEndian<quint16>(quint16(wert), b.data());
    return b;
}

// A GIF of `version` ("GIF87a" or "GIF89a") whose screen is `schirm` and whose one frame at
// 0,0 is `rahmen` (below 65536 a side each), with a table of two colours (black, white),
// `davor` between the table and the frame, and `codes` as the frame's data.
inline QByteArray gif_mit(QSize schirm, QSize rahmen, const GifCodes& codes, const QByteArray& davor = QByteArray(),
                          const char* version = "GIF89a") {
    QByteArray gif(version);
    gif += gif_zahl(schirm.width()) + gif_zahl(schirm.height()) + QByteArray("\x80\x00\x00", 3);
    gif += QByteArray("\x00\x00\x00\xff\xff\xff", 6) + davor;
    gif += QByteArray("\x2c\x00\x00\x00\x00", 5) + gif_zahl(rahmen.width()) + gif_zahl(rahmen.height()) + '\0';
    return gif + codes.bloecke() + ';';
}

// Codes for a single black pixel: clear, colour 0, end.
inline GifCodes gif_ein_pixel() {
    GifCodes c;
    for (int code : {GifCodes::LOESCHEN, 0, GifCodes::ENDE}) c.schreiben(code);
    return c;
}

// A GIF whose screen is `breite` x `hoehe` (below 65536 each) and whose one frame is a single
// black pixel in its corner: the reader decodes the whole screen.
inline QByteArray gif_flaeche(int breite, int hoehe) { return gif_mit(QSize(breite, hoehe), QSize(1, 1), gif_ein_pixel()); }

// An honest GIF of `breite` x `hoehe`, white with a black left half, every pixel its own code
// (a clear code after each two, so the codes stay 3 bits wide).
inline QByteArray gif_bild(int breite, int hoehe, const char* version) {
    GifCodes c;
    int n = 0;
    for (int y = 0; y < hoehe; ++y)
        for (int x = 0; x < breite; ++x) {
            if (n++ % 2 == 0) c.schreiben(GifCodes::LOESCHEN);
            c.schreiben(x < breite / 2 ? 0 : 1);
        }
    c.schreiben(GifCodes::ENDE);
    return gif_mit(QSize(breite, hoehe), QSize(breite, hoehe), c, QByteArray(), version);
}

// A GIF whose screen names no size (so the decoder takes its first frame's) and whose graphic
// control block says it is 0 bytes long: the decoder takes the next byte (44) as the size of a
// sub-block, skips a false 16 x 16 frame inside it, and decodes the real frame of `rahmen`
// behind. 84 bytes.
inline QByteArray gif_hinter_leerem_steuerblock(QSize rahmen) {
    QByteArray falsch = QByteArray("\x2c\x00\x00\x00\x00", 5) + gif_zahl(16) + gif_zahl(16) + '\0';
    falsch += QByteArray(44 - (falsch.size() - 1), '\0');
    const QByteArray davor = QByteArray("\x21\xf9\x00", 3) + falsch + '\0';
    return gif_mit(QSize(0, 0), rahmen, gif_ein_pixel(), davor);
}

// An honest `kante` x `kante` GIF whose codes, after building a chain of table entries each one
// pixel longer than the one before, name the longest entry (about 4090 pixels) again and again
// until the data holds about `bytes`: the decoder walks each one whole, also past the frame.
inline QByteArray gif_lzw_bombe(int kante, qsizetype bytes) {
    GifCodes c;
    c.schreiben(GifCodes::LOESCHEN);
    c.schreiben(0);
    while (c.naechster() < 4096) c.schreiben(c.naechster());
    while (c.bytes() < bytes) c.schreiben(4095);
    c.schreiben(GifCodes::ENDE);
    return gif_mit(QSize(kante, kante), QSize(kante, kante), c);
}

// An uncompressed true-colour TGA (version 2.0), stored top row first, its upper half red and its lower half
// blue. Qt's guess from the content takes it for another format.
inline QByteArray tga_bild(int breite, int hoehe) {
    QByteArray b(18, '\0');
    b[2] = 2;  // uncompressed true colour
    qToLittleEndian(quint16(breite), b.data() + 12);
    qToLittleEndian(quint16(hoehe), b.data() + 14);
    b[16] = 24;
    b[17] = 0x20;  // top-left origin
    for (int y = 0; y < hoehe; ++y)
        for (int x = 0; x < breite; ++x) b.append(y < hoehe / 2 ? QByteArray("\x00\x00\xff", 3) : QByteArray("\xff\x00\x00", 3));
    // The TrueVision 2.0 footer, without which Qt's reader takes no TGA.
    return b + QByteArray(8, '\0') + QByteArray("TRUEVISION-XFILE.", 18);
}

}  // namespace testbib

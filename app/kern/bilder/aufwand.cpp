// Reading a picture's cost from its own header. Each reader follows the structure the way its
// decoder walks it (libjpeg's marker reader, libpng's first chunk, Qt's GIF reader), so the
// size taken here is the size that decoder allocates. The cost figures follow what Qt 6's
// readers and libjpeg allocate; where Qt may or may not copy, the copy is counted.

#include "bilder/aufwand.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace bilder {

namespace {

quint8 byte(const QByteArray& d, qsizetype i) { return quint8(d.at(i)); }
int be16(const QByteArray& d, qsizetype i) { return (byte(d, i) << 8) | byte(d, i + 1); }
int le16(const QByteArray& d, qsizetype i) { return byte(d, i) | (byte(d, i + 1) << 8); }
qint64 be32(const QByteArray& d, qsizetype i) {
    return (qint64(byte(d, i)) << 24) | (qint64(byte(d, i + 1)) << 16) | (qint64(byte(d, i + 2)) << 8) | byte(d, i + 3);
}

// Bytes of a QImage of `breite` x `hoehe` at `bits` a pixel (lines padded to 32 bits).
qint64 bildbytes(qint64 breite, qint64 hoehe, int bits) { return (breite * bits + 31) / 32 * 4 * hoehe; }

qint64 aufrunden(qint64 wert, qint64 teiler) { return (wert + teiler - 1) / teiler; }

struct Komponente {
    int h = 1;
    int v = 1;
};

// Where libjpeg's marker reader finds the next marker from `i`: bytes up to an 0xFF are
// skipped, and so are fill bytes 0xFF. The marker code, or -1 at the end.
int naechste_marke(const QByteArray& d, qsizetype& i) {
    const qsizetype n = d.size();
    while (i < n && byte(d, i) != 0xFF) ++i;
    while (i < n && byte(d, i) == 0xFF) ++i;
    if (i >= n) return -1;
    return byte(d, i++);
}

// The scans from the first one's header on: every SOS marker up to EOI. Inside a scan's
// entropy-coded data, 0xFF 0x00 is a data byte and 0xFF 0xD0 to 0xD7 a restart marker; any
// other marker ends the scan, and a segment between scans (tables, a further SOS) is skipped
// by its length, as the decoder does.
int scans_ab(const QByteArray& d, qsizetype i) {
    const qsizetype n = d.size();
    int scans = 1;
    while (i < n) {
        const char* anfang = d.constData() + i;
        const void* ff = std::memchr(anfang, 0xFF, size_t(n - i));
        if (!ff) break;
        qsizetype j = i + (static_cast<const char*>(ff) - anfang) + 1;
        while (j < n && byte(d, j) == 0xFF) ++j;
        if (j >= n) break;
        const int marke = byte(d, j);
        i = j + 1;
        if (marke == 0x00 || (marke >= 0xD0 && marke <= 0xD7) || marke == 0x01) continue;
        if (marke == 0xD9) break;
        if (marke == 0xDA) ++scans;
        if (i + 2 > n) break;
        const int laenge = be16(d, i);
        if (laenge < 2) break;
        i += laenge;
    }
    return scans;
}

Aufwand jpeg(const QByteArray& d, int kante) {
    Aufwand a;
    const qsizetype n = d.size();
    qsizetype i = 2;
    bool rahmen = false;
    bool progressiv = false;
    int breite = 0;
    int hoehe = 0;
    std::vector<Komponente> komponenten;
    bool mehrere_scans = false;
    qsizetype scan_anfang = -1;
    while (scan_anfang < 0) {
        const int marke = naechste_marke(d, i);
        if (marke < 0 || marke == 0xD8 || marke == 0xD9) return Aufwand();  // end, second SOI, EOI: no picture
        if ((marke >= 0xD0 && marke <= 0xD7) || marke == 0x01) continue;
        if (i + 2 > n) return Aufwand();
        const int laenge = be16(d, i);
        if (laenge < 2 || i + laenge > n) return Aufwand();
        const qsizetype inhalt = i + 2;
        if (marke >= 0xC0 && marke <= 0xCF && marke != 0xC4 && marke != 0xC8 && marke != 0xCC) {
            // Baseline, extended, progressive, with Huffman or arithmetic coding: what libjpeg
            // decodes. Lossless and hierarchical frames it refuses; so does the cache.
            if (rahmen || (marke != 0xC0 && marke != 0xC1 && marke != 0xC2 && marke != 0xC9 && marke != 0xCA))
                return Aufwand();
            if (laenge < 8) return Aufwand();
            hoehe = be16(d, inhalt + 1);
            breite = be16(d, inhalt + 3);
            const int anzahl = byte(d, inhalt + 5);
            if (anzahl < 1 || anzahl > 4 || laenge != 8 + 3 * anzahl || breite == 0 || hoehe == 0) return Aufwand();
            for (int k = 0; k < anzahl; ++k) {
                const int hv = byte(d, inhalt + 6 + 3 * k + 1);
                Komponente c{hv >> 4, hv & 15};
                if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4) return Aufwand();
                komponenten.push_back(c);
            }
            rahmen = true;
            progressiv = marke == 0xC2 || marke == 0xCA;
        } else if (marke == 0xDA) {
            if (!rahmen || laenge < 3) return Aufwand();
            // One component a scan where there are several: libjpeg keeps the whole
            // coefficient image, as for a progressive picture.
            mehrere_scans = progressiv || int(byte(d, inhalt)) < int(komponenten.size());
            scan_anfang = i + laenge;
        }
        i += laenge;
    }
    a.format = QByteArrayLiteral("jpeg");
    a.groesse = QSize(breite, hoehe);
    a.ziel = eingepasst(a.groesse, kante);
    a.scans = scans_ab(d, scan_anfang);

    // Qt's JPEG reader asks libjpeg for the DCT scaling M/8 (M from 1 to 8) nearest above the
    // size asked for, then shrinks smoothly to that size.
    qint64 aus_breite = breite;
    qint64 aus_hoehe = hoehe;
    if (a.ziel != a.groesse) {
        const double f = std::min(double(breite) / a.ziel.width(), double(hoehe) / a.ziel.height());
        const int m = std::clamp(int(std::ceil(8.0 / f)), 1, 8);
        aus_breite = aufrunden(qint64(breite) * m, 8);
        aus_hoehe = aufrunden(qint64(hoehe) * m, 8);
    }
    const bool grau = komponenten.size() == 1;
    a.bytes = bildbytes(aus_breite, aus_hoehe, grau ? 8 : 32);
    if (a.ziel != a.groesse)  // the smooth shrinking, after a grey picture's copy at 32 bits
        a.bytes += (grau ? bildbytes(aus_breite, aus_hoehe, 32) : 0) + bildbytes(a.ziel.width(), a.ziel.height(), 32);
    if (mehrere_scans) {
        int hmax = 1;
        int vmax = 1;
        for (const Komponente& c : komponenten) {
            hmax = std::max(hmax, c.h);
            vmax = std::max(vmax, c.v);
        }
        // 64 coefficients of 2 bytes a block, the blocks of each component rounded up to
        // whole units of its sampling.
        for (const Komponente& c : komponenten) {
            const qint64 bloecke_breit = aufrunden(aufrunden(qint64(breite) * c.h, qint64(hmax) * 8), c.h) * c.h;
            const qint64 bloecke_hoch = aufrunden(aufrunden(qint64(hoehe) * c.v, qint64(vmax) * 8), c.v) * c.v;
            a.bytes += bloecke_breit * bloecke_hoch * 128;
        }
    }
    return a;
}

Aufwand png(const QByteArray& d, int kante) {
    // libpng reads IHDR as the first chunk and refuses a file without it there.
    if (d.size() < 33 || be32(d, 8) != 13 || d.mid(12, 4) != "IHDR") return Aufwand();
    const qint64 breite = be32(d, 16);
    const qint64 hoehe = be32(d, 20);
    const int tiefe = byte(d, 24);
    const int farbe = byte(d, 25);
    const int zeilensprung = byte(d, 28);
    if (breite < 1 || hoehe < 1 || breite > 0x7fffffff || hoehe > 0x7fffffff || zeilensprung > 1) return Aufwand();
    const auto tiefe_ist = [&](std::initializer_list<int> erlaubt) {
        return std::find(erlaubt.begin(), erlaubt.end(), tiefe) != erlaubt.end();
    };
    int bits = 0;  // of the picture Qt's reader decodes
    switch (farbe) {
    case 0:  // grey: 1 bit as mono, up to 8 bits as 8, 16 bits as 16 or, with a transparent shade, 64
        if (!tiefe_ist({1, 2, 4, 8, 16})) return Aufwand();
        bits = tiefe == 1 ? 1 : tiefe == 16 ? 64 : 8;
        break;
    case 3:  // palette
        if (!tiefe_ist({1, 2, 4, 8})) return Aufwand();
        bits = tiefe == 1 ? 1 : 8;
        break;
    case 2:
    case 4:
    case 6:  // colour, grey with alpha, colour with alpha
        if (!tiefe_ist({8, 16})) return Aufwand();
        bits = tiefe == 16 ? 64 : 32;
        break;
    default:
        return Aufwand();
    }
    Aufwand a;
    a.format = QByteArrayLiteral("png");
    a.groesse = QSize(int(breite), int(hoehe));
    a.ziel = eingepasst(a.groesse, kante);
    if (a.ziel == a.groesse) {
        a.bytes = bildbytes(breite, hoehe, bits);
    } else if (bits == 32 && zeilensprung == 0) {
        // Qt shrinks 8-bit colour rows as it reads them: the small picture and three rows of
        // 4 bytes a pixel, one of them summed in 32-bit words.
        a.bytes = bildbytes(a.ziel.width(), a.ziel.height(), 32) + 24 * breite;
    } else {
        a.ganz = true;
        a.bytes = bildbytes(breite, hoehe, bits);
    }
    return a;
}

Aufwand gif(const QByteArray& d, int kante) {
    const qsizetype n = d.size();
    if (n < 13) return Aufwand();
    const int schirm_breite = le16(d, 6);
    const int schirm_hoehe = le16(d, 8);
    const int merkmale = byte(d, 10);
    qsizetype i = 13;
    if (merkmale & 0x80) i += 3 * (qsizetype(1) << ((merkmale & 7) + 1));
    // Extensions up to the first frame, which is the one the reader decodes.
    while (i < n && byte(d, i) == 0x21) {
        i += 2;
        while (i < n && byte(d, i) != 0) i += 1 + byte(d, i);
        ++i;
    }
    if (i + 9 > n || byte(d, i) != 0x2C) return Aufwand();
    const int links = le16(d, i + 1);
    const int oben = le16(d, i + 3);
    const int breite = le16(d, i + 5);
    const int hoehe = le16(d, i + 7);
    // Qt's reader takes the screen, or the frame's extent when it disbelieves the screen; the
    // larger of both bounds either choice.
    const qint64 b = std::max(schirm_breite, links + breite);
    const qint64 h = std::max(schirm_hoehe, oben + hoehe);
    if (breite == 0 || hoehe == 0 || b == 0 || h == 0) return Aufwand();
    Aufwand a;
    a.format = QByteArrayLiteral("gif");
    a.groesse = QSize(int(b), int(h));
    a.ziel = eingepasst(a.groesse, kante);
    a.ganz = true;
    // The picture and the store of the frame's background the reader keeps for the next one.
    a.bytes = 2 * bildbytes(b, h, 32);
    return a;
}

}  // namespace

QSize eingepasst(QSize groesse, int kante) {
    if (std::max(groesse.width(), groesse.height()) <= kante) return groesse;
    return groesse.scaled(kante, kante, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

Aufwand aufwand(const QByteArray& daten, int kante) {
    if (daten.startsWith("\xff\xd8")) return jpeg(daten, kante);
    if (daten.startsWith("\x89PNG\r\n\x1a\n")) return png(daten, kante);
    if (daten.startsWith("GIF87a") || daten.startsWith("GIF89a")) return gif(daten, kante);
    return Aufwand();
}

}  // namespace bilder

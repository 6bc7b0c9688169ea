#pragma once
// A lossless WebP of `breite` x `hoehe` (up to 16384 a side) of one colour, as an encoder
// writes a plain area: every prefix code holds one symbol, so its pixels take no bits and the
// file a few dozen bytes, whatever it names. Valid for every reader; decoded whole it takes
// four bytes a pixel.

#include <QByteArray>
#include <QtEndian>
#include <QRgb>

#include <vector>

namespace testbib {

inline QByteArray webp_flach(int breite, int hoehe, QRgb farbe, bool alpha) {
    std::vector<bool> bits;
    const auto schreiben = [&](quint32 wert, int anzahl) {
        for (int i = 0; i < anzahl; ++i) bits.push_back((wert >> i) & 1u);
    };
    schreiben(quint32(breite - 1), 14);
    schreiben(quint32(hoehe - 1), 14);
    schreiben(alpha ? 1 : 0, 1);
    schreiben(0, 3);  // version
    schreiben(0, 1);  // no transform
    schreiben(0, 1);  // no colour cache
    schreiben(0, 1);  // one set of prefix codes for the whole picture
    // Green, red, blue, alpha, distance: one symbol each, written in eight bits.
    for (const int symbol : {qGreen(farbe), qRed(farbe), qBlue(farbe), alpha ? qAlpha(farbe) : 255, 0}) {
        schreiben(1, 1);  // simple code
        schreiben(0, 1);  // one symbol
        schreiben(1, 1);  // of eight bits
        schreiben(quint32(symbol), 8);
    }
    QByteArray daten(1, char(0x2f));
    QByteArray strom((qsizetype(bits.size()) + 7) / 8 + 4, '\0');
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i]) strom[qsizetype(i / 8)] = char(uchar(strom[qsizetype(i / 8)]) | (1u << (i % 8)));
    daten += strom;
    if (daten.size() % 2) daten += '\0';
    const auto wort = [](quint32 w) {
        QByteArray b(4, '\0');
        qToLittleEndian(w, b.data());
        return b;
    };
    const QByteArray teil = QByteArray("VP8L") + wort(quint32(daten.size())) + daten;
    return QByteArray("RIFF") + wort(quint32(4 + teil.size())) + QByteArray("WEBP") + teil;
}

}  // namespace testbib

// kelvaro-bilddekoder: decodes one picture from outside in a process of its own, so that a
// file that lies about its size or makes its decoder work without end costs this short-lived
// process, under the limits its starter set and the memory cap it sets itself, and never the
// program. What it hands back is only the shrunk picture's raw pixels, which the program
// copies without decoding anything. The exchange is told in bilder/dekoder_protokoll.h.

#include "bilder/dekoder_protokoll.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QThreadPool>
#include <QtEndian>

#include <cstdio>
#include <cstdlib>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

namespace p = bilder::protokoll;

// All of standard input, or nothing when it holds more than the cap.
bool eingabe_lesen(QByteArray& daten) {
    char puffer[65536];
    for (;;) {
        const size_t n = std::fread(puffer, 1, sizeof puffer, stdin);
        if (n > 0) {
            if (daten.size() + qint64(n) > p::EINGABE_MAX_BYTES) return false;
            daten.append(puffer, qsizetype(n));
        }
        if (n < sizeof puffer) return !std::ferror(stdin);
    }
}

// From here on the process may grow to `gesamt` bytes resident at most: its address space is
// capped at what it has mapped now plus what is left of `gesamt` above what it holds now. A
// decode that asks for more is refused by the allocator. On Windows the starter's job object
// holds the process's memory.
bool speicher_begrenzen(qint64 gesamt) {
#ifdef Q_OS_LINUX
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return false;
    long groesse = 0;
    long resident = 0;
    const int gelesen = std::fscanf(f, "%ld %ld", &groesse, &resident);
    std::fclose(f);
    if (gelesen != 2) return false;
    const qint64 seite = sysconf(_SC_PAGESIZE);
    const qint64 frei = gesamt - qint64(resident) * seite;
    if (frei <= 0) return false;
    rlimit grenze{};
    if (getrlimit(RLIMIT_AS, &grenze) != 0) return false;
    rlim_t neu = rlim_t(qint64(groesse) * seite + frei);
    if (grenze.rlim_max != RLIM_INFINITY && neu > grenze.rlim_max) neu = grenze.rlim_max;
    grenze.rlim_cur = neu;
    grenze.rlim_max = neu;
    return setrlimit(RLIMIT_AS, &grenze) == 0;
#else
    Q_UNUSED(gesamt);
    return true;
#endif
}

// The picture shrunk to `kante` a side: a whole decode is first thinned out to four times
// that by taking pixels, which copies nothing of the whole at 32 bits a pixel, then shrunk
// smoothly.
QImage verkleinert(QImage bild, int kante) {
    if (std::max(bild.width(), bild.height()) > 4 * kante)
        bild = bild.scaled(p::eingepasst(bild.size(), 4 * kante), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (std::max(bild.width(), bild.height()) > kante)
        bild = bild.scaled(p::eingepasst(bild.size(), kante), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return bild;
}

bool ausgeben(const QImage& bild, QSize roh) {
    const bool alpha = bild.hasAlphaChannel();
    const QImage aus = bild.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (aus.isNull()) return false;
    char kopf[p::KOPF_BYTES];
    std::copy(std::begin(p::MAGIE), std::end(p::MAGIE), kopf);
    const quint32 werte[5] = {quint32(roh.width()), quint32(roh.height()), quint32(aus.width()), quint32(aus.height()),
                              alpha ? 1u : 0u};
    for (int i = 0; i < 5; ++i) qToLittleEndian(werte[i], kopf + 4 + 4 * i);
    if (std::fwrite(kopf, 1, sizeof kopf, stdout) != sizeof kopf) return false;
    const size_t zeile = size_t(aus.width()) * 4;
    for (int y = 0; y < aus.height(); ++y)
        if (std::fwrite(aus.constScanLine(y), 1, zeile, stdout) != zeile) return false;
    return std::fflush(stdout) == 0;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef Q_OS_WIN
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    // The application object puts the program's folder on the plugin path, where an
    // installation beside the program keeps Qt's image readers.
    QCoreApplication anwendung(argc, argv);
    if (argc != 3) return 2;
    bool ok_kante = false;
    bool ok_speicher = false;
    const int kante = QByteArray(argv[1]).toInt(&ok_kante);
    const qint64 speicher = QByteArray(argv[2]).toLongLong(&ok_speicher);
    if (!ok_kante || !ok_speicher || kante < 1 || kante > p::KANTE_MAX || speicher <= 0) return 2;

    // Shrinking and converting spread large pictures over the global pool; here one helper
    // thread with a small stack does, which keeps the address space to the picture's own.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QThreadPool::globalInstance()->setStackSize(512 * 1024);

    QByteArray daten;
    if (!eingabe_lesen(daten) || daten.isEmpty()) return 3;
    if (!speicher_begrenzen(speicher)) return 4;

    QBuffer puffer(&daten);
    if (!puffer.open(QIODevice::ReadOnly)) return 3;
    QImageReader leser(&puffer);
    // A vector drawing costs what its drawing costs, which nothing tells up front.
    const QByteArray format = leser.format();
    if (format.isEmpty() || format.startsWith("svg")) return 5;
    leser.setAutoTransform(true);
    // Qt's own cap on one image reckons 4 bytes a pixel whatever the format and would refuse a
    // grey picture that fits; the process's limit is the fence.
    leser.setAllocationLimit(0);
    // A reader that shrinks while it reads is asked for the stored size straight away where
    // that saves memory: a JPEG's (decoded at down to an eighth of its edges) and one that
    // decodes at 32 bits a pixel anyway (PNG colour rows shrunk as they are read); any other
    // would shrink a copy at 32 bits a pixel of the whole, and is shrunk here after a decode
    // in its own format. What the header names only steers that: the process's limits bound
    // what the decode really does. The size is the picture's as stored, before its orientation.
    const QSize genannt = leser.size();
    const bool beim_lesen = genannt.isValid() && std::max(genannt.width(), genannt.height()) > kante &&
                            leser.supportsOption(QImageIOHandler::ScaledSize) &&
                            (format == "jpeg" || QImage::toPixelFormat(leser.imageFormat()).bitsPerPixel() == 32);
    if (beim_lesen) leser.setScaledSize(p::eingepasst(genannt, kante));
    QImage bild = leser.read();
    if (bild.isNull()) return 6;
    const QSize roh = beim_lesen ? genannt : bild.size();
    bild = verkleinert(std::move(bild), kante);
    if (bild.isNull()) return 6;
    return ausgeben(bild, roh) ? 0 : 7;
}

// kelvaro-bilddekoder: decodes pictures from outside in a process of its own, so that a file
// that lies about its size or makes its decoder work without end costs this process, under
// the limits its starter set, the memory cap it sets itself and the processor time it grants
// each picture, and never the program. It stays for a batch and takes picture after picture;
// what it hands back is only the shrunk picture's raw pixels, which the program copies without
// decoding anything. The exchange is told in bilder/dekoder_protokoll.h.

#include "bilder/dekoder_protokoll.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QThreadPool>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif
#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

namespace p = bilder::protokoll;

// Exactly `n` bytes of standard input; false at its end or on an error.
bool genau_lesen(char* ziel, size_t n) { return n == 0 || std::fread(ziel, 1, n, stdin) == n; }

quint32 wort(const char* stelle) { return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(stelle)); }

struct Auftrag {
    int kante = 0;
    QByteArray format;
    QByteArray daten;
};

// The next request; false at the end of the input (the program is done) or on a malformed one.
bool auftrag_lesen(Auftrag& auftrag) {
    char kopf[p::AUFTRAG_KOPF_BYTES];
    if (!genau_lesen(kopf, sizeof kopf) || std::memcmp(kopf, p::AUFTRAG_MAGIE, sizeof p::AUFTRAG_MAGIE) != 0) return false;
    const quint32 kante = wort(kopf + 4);
    const quint32 format_laenge = wort(kopf + 8);
    const quint32 laenge = wort(kopf + 12);
    if (kante < 1 || kante > quint32(p::KANTE_MAX) || format_laenge > quint32(p::FORMAT_MAX) || laenge < 1 ||
        laenge > quint64(p::EINGABE_MAX_BYTES))
        return false;
    auftrag.kante = int(kante);
    auftrag.format.resize(qsizetype(format_laenge));
    auftrag.daten.resize(qsizetype(laenge));
    return genau_lesen(auftrag.format.data(), format_laenge) && p::format_gueltig(auftrag.format) &&
           genau_lesen(auftrag.daten.data(), laenge);
}

// Grants the next picture `sekunden` of processor time from what the process has used so
// far: the soft limit, past which the kernel ends the process. False when the hard limit, the
// processor time of the helper's whole life, leaves less: a fresh helper takes the picture.
bool zeit_gewaehren(int sekunden) {
#ifdef Q_OS_LINUX
    rusage verbrauch{};
    rlimit grenze{};
    if (getrusage(RUSAGE_SELF, &verbrauch) != 0 || getrlimit(RLIMIT_CPU, &grenze) != 0) return false;
    const double bisher = double(verbrauch.ru_utime.tv_sec + verbrauch.ru_stime.tv_sec) +
                          double(verbrauch.ru_utime.tv_usec + verbrauch.ru_stime.tv_usec) / 1e6;
    const rlim_t neu = rlim_t(std::ceil(bisher)) + rlim_t(sekunden);
    // The hard limit ends the process with SIGKILL: the soft one stays below it.
    if (grenze.rlim_max != RLIM_INFINITY && neu >= grenze.rlim_max) return false;
    grenze.rlim_cur = neu;
    return setrlimit(RLIMIT_CPU, &grenze) == 0;
#else
    // The starter's job object holds the helper's processor time over its life.
    Q_UNUSED(sekunden);
    return true;
#endif
}

#ifdef Q_OS_LINUX
// The process's memory, read from /proc: bytes mapped and bytes resident.
bool speicherstand(qint64& gemappt, qint64& resident) {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return false;
    long groesse = 0;
    long seiten = 0;
    const int gelesen = std::fscanf(f, "%ld %ld", &groesse, &seiten);
    std::fclose(f);
    if (gelesen != 2) return false;
    const qint64 seite = sysconf(_SC_PAGESIZE);
    gemappt = qint64(groesse) * seite;
    resident = qint64(seiten) * seite;
    return true;
}
#endif

// From here on the process may grow to `gesamt` bytes resident at most: its address space is
// capped at what it has mapped now plus what is left of `gesamt` above what it holds now. A
// decode that asks for more is refused by the allocator. `fest`: for the rest of the
// process's life (the hard limit), else only until the next call (the soft limit, never above
// the hard one). On Windows the starter's job object holds the process's memory.
bool speicher_begrenzen(qint64 gesamt, bool fest) {
#ifdef Q_OS_LINUX
    qint64 gemappt = 0;
    qint64 resident = 0;
    if (!speicherstand(gemappt, resident)) return false;
    const qint64 frei = gesamt - resident;
    if (fest && frei <= 0) return false;
    rlimit grenze{};
    if (getrlimit(RLIMIT_AS, &grenze) != 0) return false;
    rlim_t neu = rlim_t(gemappt + std::max<qint64>(frei, 0));
    if (grenze.rlim_max != RLIM_INFINITY && neu > grenze.rlim_max) neu = grenze.rlim_max;
    grenze.rlim_cur = neu;
    if (fest) grenze.rlim_max = neu;
    return setrlimit(RLIMIT_AS, &grenze) == 0;
#else
    Q_UNUSED(gesamt);
    Q_UNUSED(fest);
    return true;
#endif
}

// Room a picture may take beyond what the process holds before it, for the rest of a decode
// whose header names more than the helper may hold: the readers' buffers.
constexpr qint64 RESERVE = 24LL * 1024 * 1024;

// The room of one decode. `eigen`: what the header names (plus GRUNDSPEICHER) fits under the
// helper's cap, so a decode that runs out of it lied about itself; else the decode is tried
// in the whole room the helper has, and running out of it says nothing against the bytes.
// `bytes` 0: the header names a picture that cannot fit even so (nothing is tried).
struct Raum {
    qint64 bytes = p::GRUNDSPEICHER;
    bool eigen = true;
};

// Whether Qt's reader shrinks the picture `leser` names row by row as it reads it, at
// `kante`: a JPEG (at a fraction of its edges), and a PNG that is decoded at 32 bits a pixel
// and not interlaced (an interlaced one is decoded whole before it is shrunk).
bool zeilenweise(QImageReader& leser, const QByteArray& daten, int kante) {
    const QSize genannt = leser.size();
    if (!genannt.isValid() || std::max(genannt.width(), genannt.height()) <= kante) return false;
    if (!leser.supportsOption(QImageIOHandler::ScaledSize)) return false;
    if (leser.format() == "jpeg") return true;
    if (QImage::toPixelFormat(leser.imageFormat()).bitsPerPixel() != 32) return false;
    if (leser.format() != "png") return true;
    return daten.size() > 28 && daten.startsWith("\x89PNG\r\n\x1a\n") && uchar(daten[28]) == 0;
}

// The room the decode of `daten` at `kante` may take, by what its header names to the reader
// that decodes it: GRUNDSPEICHER plus its needs (protokoll::speicherbedarf), at most
// `hoechstens`.
Raum speicher_fuer(QByteArray& daten, const QByteArray& format, int kante, qint64 hoechstens) {
    Raum raum;
    for (const QByteArray& versuch : {QByteArray(), format}) {
        QBuffer puffer(&daten);
        if (!puffer.open(QIODevice::ReadOnly)) break;
        QImageReader leser(&puffer, versuch);
        const QByteArray gelesen = leser.format();
        // A vector drawing is never decoded (lesen): the size it declares costs nothing, and
        // it is judged as a small one is.
        if (gelesen.startsWith("svg")) return raum;
        if (!gelesen.isEmpty()) {
            const QSize groesse = leser.size();
            const int bits = QImage::toPixelFormat(leser.imageFormat()).bitsPerPixel();
            const bool progressiv = gelesen != "jpeg" || p::jpeg_progressiv(daten);
            const qint64 bedarf = p::speicherbedarf(groesse, gelesen, bits, kante, progressiv);
            raum.bytes = std::min(hoechstens, p::GRUNDSPEICHER + bedarf);
            if (p::GRUNDSPEICHER + bedarf <= hoechstens) return raum;
            raum.eigen = false;
            // Decoded whole, the picture in its own format and the shrink's copy at the edge
            // asked are the least it takes; a progressive JPEG holds at least two bytes of
            // coefficients a pixel however it is read. What cannot hold even these is not tried.
            const qint64 pixel = qint64(groesse.width()) * groesse.height();
            qint64 mindestens = 0;
            if (gelesen == "jpeg" && progressiv) {
                mindestens = pixel * 2;
            } else if (!zeilenweise(leser, daten, kante)) {
                // The picture decoded whole in its own format is what every reader holds at
                // least (a lossy WebP no more than that and a few rows); whatever a reader
                // holds beyond, the process's limit meets during the decode.
                const qint64 je_pixel = std::max<qint64>(4, std::max(bits, 0) / 8);
                const QSize kopie = p::eingepasst(groesse, 4 * kante);
                mindestens = pixel * je_pixel + qint64(kopie.width()) * kopie.height() * je_pixel;
            }
            qint64 belegt = p::GRUNDSPEICHER;
#ifdef Q_OS_LINUX
            qint64 gemappt = 0;
            if (!speicherstand(gemappt, belegt)) belegt = p::GRUNDSPEICHER;
#endif
            if (belegt + mindestens + RESERVE > hoechstens) raum.bytes = 0;
            return raum;
        }
        if (format.isEmpty()) break;
    }
    return raum;
}

// Whether the bytes can hold the picture of `groesse` that the reader read from their header:
// what its format stores a picture of that size in at the very least is there. A PNG's rows
// pass deflate, which packs no more than about a thousand to one: its compressed rows hold at
// least a 4096th of one filter byte and a bit a pixel for each row. A JPEG coded with
// Huffman tables spends at least a bit on every 8 x 8 block of its first scan: its scan data
// hold at least a 64th of a byte a block. Any other file, one coded arithmetically, and one
// whose structure does not add up hold what they name (their reader judges them).
bool kann_halten(const QByteArray& d, const QByteArray& format, QSize groesse) {
    if (!groesse.isValid() || groesse.isEmpty()) return true;
    const qint64 breite = groesse.width(), hoehe = groesse.height();
    if (format == "png" && d.startsWith(QByteArrayView("\x89PNG\r\n\x1a\n", 8))) {
        qint64 zeilen = 0;
        qsizetype i = 8;
        while (i + 8 <= d.size()) {
            const quint32 laenge = qFromBigEndian<quint32>(d.constData() + i);
            const QByteArrayView art(d.constData() + i + 4, 4);
            if (art == "IDAT") zeilen += std::min<qint64>(laenge, d.size() - i - 8);
            if (art == "IEND" || laenge > quint64(d.size())) break;
            i += 12 + qsizetype(laenge);
        }
        return zeilen >= hoehe * (1 + (breite + 7) / 8) / 4096;
    }
    if (format == "jpeg" && d.startsWith("\xff\xd8")) {
        qsizetype i = 2;
        while (i + 4 <= d.size()) {
            if (uchar(d[i]) != 0xff) return true;
            const uchar marke = uchar(d[i + 1]);
            if (marke == 0xff) {
                ++i;
                continue;
            }
            // Arithmetic coding packs a block in less than a bit.
            if (marke >= 0xc9 && marke <= 0xcf && marke != 0xcc) return true;
            if (marke == 0xd9) break;
            // Restart and TEM markers stand alone: the reader passes over them.
            if ((marke >= 0xd0 && marke <= 0xd7) || marke == 0x01) {
                i += 2;
                continue;
            }
            const int laenge = (uchar(d[i + 2]) << 8) | uchar(d[i + 3]);
            if (laenge < 2) return true;
            if (marke == 0xda) {
                const qint64 daten = std::max<qint64>(0, d.size() - (i + 2 + laenge));
                return daten >= ((breite + 7) / 8) * ((hoehe + 7) / 8) / 64;
            }
            i += 2 + laenge;
        }
        // No scan at all: nothing of the picture is there.
        return false;
    }
    return true;
}

// The reader's name and the size it reads from the header of `daten`: by the content, else by
// `format`; empty where no reader takes it.
QByteArray kopf_lesen(QByteArray& daten, const QByteArray& format, QSize& groesse) {
    for (const QByteArray& versuch : {QByteArray(), format}) {
        QBuffer puffer(&daten);
        if (!puffer.open(QIODevice::ReadOnly)) break;
        QImageReader leser(&puffer, versuch);
        if (const QByteArray gelesen = leser.format(); !gelesen.isEmpty()) {
            groesse = leser.size();
            return gelesen;
        }
        if (format.isEmpty()) break;
    }
    return {};
}

// Whether the picture the header of `daten` names cannot be in its bytes: the file claims a
// size its data cannot fill (kann_halten).
bool nur_kopf(QByteArray& daten, const QByteArray& format) {
    QSize groesse;
    const QByteArray gelesen = kopf_lesen(daten, format, groesse);
    return !gelesen.isEmpty() && !kann_halten(daten, gelesen, groesse);
}

// Whether `bild` (32 bits a pixel) is one flat colour: the colour of its centre, within a few
// steps a channel, in all but a thousandth of its pixels (the shrink and the decoder's
// smoothing leave a stray pixel at an edge).
bool einfarbig(const QImage& bild) {
    const QRgb mitte = bild.pixel(bild.width() / 2, bild.height() / 2);
    const auto nah = [](int a, int b) { return std::abs(a - b) <= 8; };
    qint64 abweichend = 0;
    const qint64 erlaubt = qint64(bild.width()) * bild.height() / 1000;
    for (int y = 0; y < bild.height(); ++y) {
        const QRgb* zeile = reinterpret_cast<const QRgb*>(bild.constScanLine(y));
        for (int x = 0; x < bild.width(); ++x) {
            const QRgb f = zeile[x];
            if (nah(qRed(f), qRed(mitte)) && nah(qGreen(f), qGreen(mitte)) && nah(qBlue(f), qBlue(mitte)) &&
                nah(qAlpha(f), qAlpha(mitte)))
                continue;
            if (++abweichend > erlaubt) return false;
        }
    }
    return true;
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

// The picture at `daten`, shrunk to `kante` a side, and its own size in `roh`; null when there
// is none. `format`: the reader the bytes are read with (empty: the one their content names).
QImage lesen(QByteArray& daten, const QByteArray& format, int kante, QSize& roh) {
    QBuffer puffer(&daten);
    if (!puffer.open(QIODevice::ReadOnly)) return {};
    QImageReader leser(&puffer, format);
    // A vector drawing costs what its drawing costs, which nothing tells up front.
    const QByteArray gelesen = leser.format();
    if (gelesen.isEmpty() || gelesen.startsWith("svg")) return {};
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
                            (gelesen == "jpeg" || QImage::toPixelFormat(leser.imageFormat()).bitsPerPixel() == 32);
    if (beim_lesen) leser.setScaledSize(p::eingepasst(genannt, kante));
    QImage bild = leser.read();
    if (bild.isNull()) return {};
    roh = beim_lesen ? genannt : bild.size();
    return verkleinert(std::move(bild), kante);
}

// A PNG without its text chunks, which say nothing of the picture and which the reader
// inflates and keeps whole, past any bound on the picture's own pixels; a text a hundredfold
// its file's size would end the helper rather than the decode. Anything else stays as it is,
// also a PNG whose chunks do not add up (its reader judges it).
void ohne_texte(QByteArray& daten) {
    if (!daten.startsWith(QByteArrayView("\x89PNG\r\n\x1a\n", 8))) return;
    QByteArray aus = daten.left(8);
    qsizetype i = 8;
    while (i + 12 <= daten.size()) {
        const quint32 laenge = qFromBigEndian<quint32>(daten.constData() + i);
        if (laenge > quint64(daten.size() - i - 12)) return;
        const QByteArray art = daten.mid(i + 4, 4);
        const qsizetype ganz = 12 + qsizetype(laenge);
        if (art != "tEXt" && art != "zTXt" && art != "iTXt") aus += daten.mid(i, ganz);
        i += ganz;
        if (art == "IEND") break;
    }
    aus += daten.mid(i);
    daten = std::move(aus);
}

// The picture as lesen reads it; a decode whose memory runs out midway is no picture either.
QImage lesen_begrenzt(QByteArray& daten, const QByteArray& format, int kante, QSize& roh) {
    try {
        return lesen(daten, format, kante, roh);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

bool schreiben(const char* daten, size_t n) { return std::fwrite(daten, 1, n, stdout) == n; }

// The greeting: the readers this process has loaded, so that a format it lacks (its plugin
// folder missing, say) is not taken for a picture no reader takes.
bool gruessen() {
    QByteArray namen;
    for (const QByteArray& name : QImageReader::supportedImageFormats()) {
        const QByteArray klein = name.toLower();
        if (klein.isEmpty() || !p::format_gueltig(klein) || namen.size() + 1 + klein.size() > p::LESER_MAX_BYTES) continue;
        if (!namen.isEmpty()) namen += ' ';
        namen += klein;
    }
    char kopf[p::HALLO_KOPF_BYTES];
    std::copy(std::begin(p::HALLO_MAGIE), std::end(p::HALLO_MAGIE), kopf);
    qToLittleEndian(quint32(namen.size()), kopf + 4);
    return schreiben(kopf, sizeof kopf) && schreiben(namen.constData(), size_t(namen.size())) && std::fflush(stdout) == 0;
}

// The picture is read and its time granted: from here on its decode runs.
bool genommen() { return schreiben(p::GENOMMEN_MAGIE, sizeof p::GENOMMEN_MAGIE) && std::fflush(stdout) == 0; }

bool antworten(p::Status status, const QImage& bild = QImage(), QSize roh = QSize(0, 0)) {
    const bool alpha = !bild.isNull() && bild.hasAlphaChannel();
    char kopf[p::KOPF_BYTES];
    std::copy(std::begin(p::ANTWORT_MAGIE), std::end(p::ANTWORT_MAGIE), kopf);
    const quint32 werte[6] = {quint32(status),         quint32(roh.width()),  quint32(roh.height()),
                              quint32(bild.width()), quint32(bild.height()), alpha ? 1u : 0u};
    for (int i = 0; i < 6; ++i) qToLittleEndian(werte[i], kopf + 4 + 4 * i);
    if (!schreiben(kopf, sizeof kopf)) return false;
    const size_t zeile = size_t(bild.width()) * 4;
    for (int y = 0; y < bild.height(); ++y)
        if (!schreiben(reinterpret_cast<const char*>(bild.constScanLine(y)), zeile)) return false;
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
    bool ok_speicher = false;
    bool ok_zeit = false;
    const qint64 speicher = QByteArray(argv[1]).toLongLong(&ok_speicher);
    const int sekunden = QByteArray(argv[2]).toInt(&ok_zeit);
    if (!ok_speicher || !ok_zeit || speicher <= 0 || sekunden < 1) return 2;

    // Shrinking and converting spread large pictures over the global pool; here one helper
    // thread with a small stack does, which keeps the address space to the picture's own.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QThreadPool::globalInstance()->setStackSize(512 * 1024);
#ifdef Q_OS_LINUX
    // Large blocks always come from and go back to the system, so a picture leaves the next
    // one the whole room under the cap, not a heap cut into pieces.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // One heap for every thread: a helper thread's first work would otherwise reserve an
    // arena of its own (64 MiB of address space) that stays for the process's life, and the
    // room of every later picture would depend on what a picture before it made the pool do.
    mallopt(M_ARENA_MAX, 1);
#endif
    if (!speicher_begrenzen(speicher, true)) return 4;
#ifdef Q_OS_LINUX
    // A picture and its answer pass in one piece, not in turns of the pipe's 64 KiB (where
    // the system allows the size; nothing depends on it).
    fcntl(STDIN_FILENO, F_SETPIPE_SZ, 1 << 20);
    fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1 << 20);
#endif

    if (!gruessen()) return 7;

    Auftrag auftrag;
    while (auftrag_lesen(auftrag)) {
        if (!zeit_gewaehren(sekunden)) return antworten(p::Status::erschoepft) ? 0 : 7;
        if (!genommen()) return 7;
        QSize roh;
        ohne_texte(auftrag.daten);
        // What the header names decides the room of the decode: a picture that runs out of it
        // lied about itself. The header is read within what any picture may take; one that
        // costs more names nothing.
        if (!speicher_begrenzen(p::GRUNDSPEICHER, false)) return 4;
        Raum raum;
        try {
            raum = speicher_fuer(auftrag.daten, auftrag.format, auftrag.kante, speicher);
        } catch (const std::bad_alloc&) {
        }
        // Too big for this helper by its header: refused, and nothing said against the file,
        // unless its bytes cannot hold what its header names.
        if (raum.bytes == 0) {
            if (!antworten(nur_kopf(auftrag.daten, auftrag.format) ? p::Status::unlesbar : p::Status::zu_gross)) return 7;
            auftrag = Auftrag();
            continue;
        }
        if (!speicher_begrenzen(raum.bytes, false)) return 4;
        QImage bild = lesen_begrenzt(auftrag.daten, QByteArray(), auftrag.kante, roh);
        // Where the content names no reader, or the one it names fails, the reader the
        // address or the response named (an uncompressed TGA looks like an icon to the guess).
        if (bild.isNull() && !auftrag.format.isEmpty())
            bild = lesen_begrenzt(auftrag.daten, auftrag.format, auftrag.kante, roh);
        // A decode that was given less than its header named ran out of the helper's room,
        // not of its own.
        if (bild.isNull() && !raum.eigen) {
            if (!antworten(nur_kopf(auftrag.daten, auftrag.format) ? p::Status::unlesbar : p::Status::zu_gross)) return 7;
            auftrag = Auftrag();
#ifdef Q_OS_LINUX
            malloc_trim(0);
#endif
            continue;
        }
        bool ok = false;
        if (!bild.isNull()) {
            const QImage aus = bild.convertToFormat(bild.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
            // One flat colour from a file whose bytes cannot hold the picture its header names
            // is the decoder's fill of what is missing (a JPEG's grey), not a picture.
            const bool fuellung = !aus.isNull() && einfarbig(aus) && nur_kopf(auftrag.daten, auftrag.format);
            ok = aus.isNull() || fuellung ? antworten(p::Status::unlesbar) : antworten(p::Status::bild, aus, roh);
        } else {
            ok = antworten(p::Status::unlesbar);
        }
        if (!ok) return 7;
        auftrag = Auftrag();
#ifdef Q_OS_LINUX
        malloc_trim(0);
#endif
    }
    return 0;
}

// The picture cache with pictures whose few kilobytes name huge dimensions: six PNGs of
// 5600 x 5600 pixels and six at the cache's bound (4096 x 4096), all asked for at once through
// the local web, as a page full of them would. The figure is the rise of the process's peak
// memory while they are fetched and stored: the oversized ones must be refused by their
// header, and the others decoded straight to the stored size, one large one at a time.

#include "bench.h"
#include "lokales_web.h"

#include "basis/fehler.h"
#include "bilder/bilder.h"

#include "bib/datenordner.h"

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QRegularExpression>
#include <QtEndian>
#include <QtTest>

#include <cstdio>

namespace bench {

namespace {

constexpr int JE_GROESSE = 6;
const QString HOST = QStringLiteral("www.bildhaus.test");

// A black 8-bit RGB PNG whose header names `kante` x `kante` pixels.
QByteArray schwarz_png(int kante) {
    const auto gross_endian = [](quint32 wert) {
        QByteArray b(4, '\0');
        qToBigEndian(wert, b.data());
        return b;
    };
    const auto crc = [](const QByteArray& b) {
        quint32 c = 0xffffffffu;
        for (const char z : b) {
            c ^= quint8(z);
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
        }
        return c ^ 0xffffffffu;
    };
    const auto stueck = [&](const char* typ, const QByteArray& daten) {
        const QByteArray mit_typ = QByteArray(typ) + daten;
        return gross_endian(quint32(daten.size())) + mit_typ + gross_endian(crc(mit_typ));
    };
    // 8 bits, RGB, deflate, standard filters, no interlace.
    const QByteArray kopf = gross_endian(quint32(kante)) + gross_endian(quint32(kante)) + QByteArray("\x08\x02\x00\x00\x00", 5);
    const QByteArray roh(qsizetype(1 + 3 * kante) * kante, '\0');
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + stueck("IHDR", kopf) + stueck("IDAT", qCompress(roh, 9).mid(4)) +
           stueck("IEND", QByteArray());
}

// The process's peak resident memory in KiB (Linux), -1 where it cannot be read.
qint64 spitze_kib() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QRegularExpression muster(QStringLiteral("^VmHWM:\\s*(\\d+)\\s*kB"), QRegularExpression::MultilineOption);
    const auto treffer = muster.match(QString::fromLatin1(f.readAll()));
    return treffer.hasMatch() ? treffer.captured(1).toLongLong() : -1;
}

// Starts the peak anew at what the process holds now (Linux).
void spitze_zuruecksetzen() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

}  // namespace

void bilder_gross(Messlauf&) {
    // The cached copies go to a folder of this run.
    testbib::Datenordner ordner;
    static int lauf_nr = 0;
    ++lauf_nr;
    QStringList adressen;
    for (const auto& [kante, name] : {std::pair{5600, "riesig"}, std::pair{4096, "grenze"}}) {
        const QByteArray bytes = schwarz_png(kante);
        for (int i = 0; i < JE_GROESSE; ++i) {
            const QString pfad = QStringLiteral("/%1-%2-%3.png").arg(QLatin1String(name)).arg(lauf_nr).arg(i);
            bild_bereitstellen(HOST, pfad, bytes, QByteArrayLiteral("image/png"));
            adressen << QStringLiteral("http://") + HOST + pfad;
        }
    }

    spitze_zuruecksetzen();
    const qint64 vorher = spitze_kib();
    QObject kontext;
    int offen = int(adressen.size());
    int gespeichert = 0;
    QElapsedTimer uhr;
    uhr.start();
    for (const QString& a : adressen)
        bilder::holen(a, &kontext, [&](const QString& pfad) {
            --offen;
            gespeichert += pfad.isEmpty() ? 0 : 1;
        });
    if (!QTest::qWaitFor([&] { return offen == 0; }, 60000))
        throw basis::Laufzeitfehler(QStringLiteral("Nach einer Minute fehlen noch %1 Bilder.").arg(offen));
    const double ms = double(uhr.nsecsElapsed()) / 1e6;
    const qint64 nachher = spitze_kib();
    std::fprintf(stdout, "  bilder_gross: %lld Bilder, %d gespeichert, Spitze des Speichers +%.1f MB, %.1f ms\n",
                 static_cast<long long>(adressen.size()), gespeichert,
                 vorher < 0 || nachher < 0 ? -1.0 : double(nachher - vorher) / 1024.0, ms);
    std::fflush(stdout);
    if (gespeichert != JE_GROESSE)
        throw basis::Laufzeitfehler(
            QStringLiteral("%1 von %2 Bildern gespeichert, erwartet nur die %3 an der Grenze.")
                .arg(gespeichert)
                .arg(adressen.size())
                .arg(JE_GROESSE));
}

}  // namespace bench

// The picture cache with pictures whose few kilobytes name huge dimensions, six of each kind
// asked for at once through the local web, as a page full of them would: PNGs of 5600 x 5600
// and 4096 x 4096 shrunk as they are read, zoom JPEGs of 5000 x 5000 and 6000 x 4000 decoded
// at an eighth of their edges, interlaced PNGs of 4096 x 4096 decoded whole (64 MiB), and ICOs
// that name 16 x 16 and hold 8192 x 4096, refused at the decoder's memory bound. The figure is
// the rise of the peak memory summed over the program's processes while they are fetched and
// stored: the bench process's own rise and the largest peak of a decoder process (one runs at
// a time). And one ordinary 1000 x 1000 JPEG from downloaded bytes to stored picture, in the
// decoder that stays for a batch (started for the first run).

#include "bench.h"
#include "lokales_web.h"

#include "basis/fehler.h"
#include "bilder/bilder.h"
#include "bilder/dekoder.h"

#include "bib/bilddatei.h"
#include "bib/datenordner.h"
#include "bib/einfarbig_png.h"
#include "bib/jpeg_scans.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QObject>
#include <QtTest>

#include <cstdio>


namespace bench {

namespace {

constexpr int JE_GROESSE = 6;
const QString HOST = QStringLiteral("www.bildhaus.test");

// A 1000 x 1000 photograph's worth of JPEG: gradients and fine detail, quality 85.
QByteArray foto_jpeg() {
    QImage bild(1000, 1000, QImage::Format_RGB32);
    for (int y = 0; y < bild.height(); ++y) {
        QRgb* zeile = reinterpret_cast<QRgb*>(bild.scanLine(y));
        for (int x = 0; x < bild.width(); ++x)
            zeile[x] = qRgb((x * 255 / 999 + (x * y) % 23) & 255, (y * 255 / 999 + (x ^ y) % 31) & 255, ((x + y) / 8 + x % 7) & 255);
    }
    QByteArray bytes;
    QBuffer puffer(&bytes);
    puffer.open(QIODevice::WriteOnly);
    bild.save(&puffer, "JPEG", 85);
    return bytes;
}

}  // namespace

void bilder_gross(Messlauf&) {
    // The cached copies go to a folder of this run.
    testbib::Datenordner ordner;
    static int lauf_nr = 0;
    ++lauf_nr;
    QStringList adressen;
    int erwartet = 0;
    const std::pair<const char*, QByteArray> arten[] = {
        {"riesig.png", testbib::einfarbig_png(5600, 5600, true)},
        {"grenze.png", testbib::einfarbig_png(4096, 4096, true)},
        {"zoom.jpg", testbib::bilddatei("JPEG", 5000, 5000)},
        {"breit.jpg", testbib::bilddatei("JPEG", 6000, 4000)},
        {"zeilensprung.png", testbib::png_flach(4096, 4096, testbib::Pngfarbe::rgb, 8, true)},
        {"luegt.ico", testbib::ico_mit(testbib::einfarbig_png(8192, 4096, true), 16, 16)},
    };
    for (const auto& [name, bytes] : arten) {
        const bool gespeichert = !QByteArray(name).endsWith(".ico");
        for (int i = 0; i < JE_GROESSE; ++i) {
            const QString pfad = QStringLiteral("/%1-%2-%3").arg(lauf_nr).arg(i).arg(QLatin1String(name));
            bild_bereitstellen(HOST, pfad, bytes, QByteArrayLiteral("image/png"));
            adressen << QStringLiteral("http://") + HOST + pfad;
            erwartet += gespeichert ? 1 : 0;
        }
    }

    speicherspitze_zuruecksetzen();
    const qint64 vorher = speicher_kb("VmHWM");
    bilder::helferspitze_zuruecksetzen();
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
    const qint64 nachher = speicher_kb("VmHWM");
    // The decoders' own peak: the bench's other children (the engine's processes of earlier
    // operations) end at their own times and say nothing of the pictures.
    const qint64 kinder = bilder::helferspitze_kb();
    const double eigen_mb = vorher < 0 || nachher < 0 ? -1.0 : double(nachher - vorher) / 1024.0;
    if (kinder <= 0) throw basis::Laufzeitfehler(QStringLiteral("Vom Dekodierer wurde kein Speicherstand gelesen."));
    const double helfer_mb = double(kinder) / 1024.0;
    std::fprintf(stdout,
                 "  bilder_gross: %lld Bilder, %d gespeichert, Spitze des Speichers +%.1f MB über alle Prozesse "
                 "(Programm +%.1f MB, Dekodierer höchstens %.1f MB), %.1f ms\n",
                 static_cast<long long>(adressen.size()), gespeichert, eigen_mb + helfer_mb, eigen_mb, helfer_mb, ms);
    std::fflush(stdout);
    if (gespeichert != erwartet)
        throw basis::Laufzeitfehler(QStringLiteral("%1 von %2 Bildern gespeichert, erwartet %3 (alle bis auf die ICOs).")
                                        .arg(gespeichert)
                                        .arg(adressen.size())
                                        .arg(erwartet));
}

}  // namespace bench

namespace bench {

void bild_1000_jpeg(Messlauf& lauf) {
    testbib::Datenordner ordner;
    static const QByteArray jpeg = foto_jpeg();
    // The bytes as a download writes them, under the picture's own name in the cache.
    const QString pfad = bilder::_dateiname(QStringLiteral("https://www.bildhaus.test/foto-1000.jpg"));
    QFile datei(pfad);
    if (!datei.open(QIODevice::WriteOnly) || datei.write(jpeg) != jpeg.size())
        throw basis::Laufzeitfehler(QStringLiteral("Das Bild kann nicht geschrieben werden: %1").arg(pfad));
    datei.close();
    QString ergebnis;
    lauf.messen([&] { ergebnis = bilder::_verkleinern(pfad, true); });
    const QImage gespeichert(ergebnis, "JPEG");
    if (ergebnis != pfad || gespeichert.size() != QSize(bilder::KANTENLAENGE, bilder::KANTENLAENGE))
        throw basis::Laufzeitfehler(QStringLiteral("Das Bild von 1000 x 1000 wurde nicht als 320 x 320 gespeichert."));
}

}  // namespace bench

namespace bench {

void bilder_6000x4000(Messlauf&) {
    testbib::Datenordner ordner;
    static int lauf_nr = 0;
    ++lauf_nr;
    static const std::pair<const char*, QByteArray> arten[] = {
        {"jpeg-6000x4000-progressiv.jpg", testbib::jpeg_foto(6000, 4000, true, false)},
        {"jpeg-6000x4000-progressiv-cmyk.jpg", testbib::jpeg_foto(6000, 4000, true, true)},
        {"jpeg-8000x6000-progressiv.jpg", testbib::jpeg_foto(8000, 6000, true, false)},
        {"png-4000x4000-zeilensprung.png", testbib::png_flach(4000, 4000, testbib::Pngfarbe::rgb, 8, true)},
        {"png-4000x4000-16bit.png", testbib::png_flach(4000, 4000, testbib::Pngfarbe::rgba, 16)},
    };
    int gespeichert = 0;
    QStringList zeilen;
    bilder::helferspitze_zuruecksetzen();
    for (const auto& [name, bytes] : arten) {
        const QString pfad = QStringLiteral("/%1-%2").arg(lauf_nr).arg(QLatin1String(name));
        bild_bereitstellen(HOST, pfad, bytes, QByteArrayLiteral("image/jpeg"));
        QObject kontext;
        bool fertig = false;
        QString ergebnis;
        QElapsedTimer uhr;
        uhr.start();
        bilder::holen(QStringLiteral("http://") + HOST + pfad, &kontext, [&](const QString& p) {
            fertig = true;
            ergebnis = p;
        });
        if (!QTest::qWaitFor([&] { return fertig; }, 60000))
            throw basis::Laufzeitfehler(QStringLiteral("Nach einer Minute fehlt %1 noch.").arg(QLatin1String(name)));
        const double ms = double(uhr.nsecsElapsed()) / 1e6;
        const bool da = !ergebnis.isEmpty() && QImage(ergebnis).width() == bilder::KANTENLAENGE;
        gespeichert += da ? 1 : 0;
        zeilen << QStringLiteral("%1 (%2 KB): %3, %4 ms")
                      .arg(QLatin1String(name))
                      .arg(bytes.size() / 1024)
                      .arg(da ? QStringLiteral("gespeichert") : QStringLiteral("NICHT gespeichert"))
                      .arg(ms, 0, 'f', 1);
    }
    std::fprintf(stdout, "  bilder_6000x4000: %d von %d gespeichert, Dekodierer höchstens %.1f MB\n", gespeichert,
                 int(std::size(arten)), double(bilder::helferspitze_kb()) / 1024.0);
    for (const QString& z : zeilen) std::fprintf(stdout, "    %s\n", qPrintable(z));
    std::fflush(stdout);
    if (gespeichert != int(std::size(arten)))
        throw basis::Laufzeitfehler(QStringLiteral("%1 von %2 grossen Bildern gespeichert.").arg(gespeichert).arg(std::size(arten)));
}

}  // namespace bench

// Ordinary pictures in numbers, beside the same work done inside the program for comparison:
// 200 photographs of 800 x 600 fetched at once through the local web and stored by the cache
// (decoded in its helper), the same 200 files decoded, shrunk and stored one after another in
// this process (the way before the helper, for comparison only), the clean-up of 2,000 cached
// pictures, and the longest wait of the GUI thread while pictures are fetched, the cache is
// cleaned in a job and the program icon meets a hostile logo an older version cached.

#include "bench.h"
#include "lokales_web.h"

#include "basis/fehler.h"
#include "bilder/bilder.h"
#include "bilder/dekoder.h"
#include "bilder/dekoder_protokoll.h"
#include "db/datenbank.h"
#include "ressourcen/ressourcen.h"

#include "bib/datenordner.h"
#include "bib/bilddatei.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <cstdio>

namespace bench {

namespace {

constexpr int BILDER = 200;
constexpr int CACHE_BILDER = 2000;
const QString HOST = QStringLiteral("www.bildstapel.test");

// An 800 x 600 photograph's worth of JPEG (gradients and fine detail, quality 85), a little
// different for each `nummer`.
QByteArray foto(int nummer) {
    QImage bild(800, 600, QImage::Format_RGB32);
    for (int y = 0; y < bild.height(); ++y) {
        QRgb* zeile = reinterpret_cast<QRgb*>(bild.scanLine(y));
        for (int x = 0; x < bild.width(); ++x)
            zeile[x] = qRgb((x * 255 / 799 + (x * y + nummer) % 23) & 255, (y * 255 / 599 + (x ^ y) % 31) & 255,
                            ((x + y) / 8 + (x + nummer) % 7) & 255);
    }
    QByteArray bytes;
    QBuffer puffer(&bytes);
    puffer.open(QIODevice::WriteOnly);
    bild.save(&puffer, "JPEG", 85);
    return bytes;
}

// An older version's cached picture: a photograph's worth of PNG at 640 x 480, too wide for the
// cache, the same bytes at every run (a picture left unfilled would hold whatever memory held,
// flat at one run and noise at the next, and the clean-up's time with it).
QImage altes_bild(int nummer) {
    QImage bild(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < bild.height(); ++y) {
        QRgb* zeile = reinterpret_cast<QRgb*>(bild.scanLine(y));
        for (int x = 0; x < bild.width(); ++x)
            zeile[x] = qRgb((x * 255 / 639 + (x * y + nummer) % 17) & 255, (y * 255 / 479) & 255, ((x + y) / 5 + nummer) & 255);
    }
    return bild;
}

const std::vector<QByteArray>& fotos() {
    static const std::vector<QByteArray> alle = [] {
        std::vector<QByteArray> v;
        // Eight distinct files, served under 200 addresses.
        for (int i = 0; i < 8; ++i) v.push_back(foto(i));
        return v;
    }();
    return alle;
}

// The 200 addresses of one run, served by the local web.
QStringList bereitstellen(const char* art) {
    static int lauf_nr = 0;
    ++lauf_nr;
    QStringList adressen;
    for (int i = 0; i < BILDER; ++i) {
        const QString pfad = QStringLiteral("/%1-%2-%3.jpg").arg(QLatin1String(art)).arg(lauf_nr).arg(i);
        bild_bereitstellen(HOST, pfad, fotos()[size_t(i) % fotos().size()], QByteArrayLiteral("image/jpeg"));
        adressen << QStringLiteral("http://") + HOST + pfad;
    }
    return adressen;
}

// Fetches every address at once; the number stored.
int alle_holen(const QStringList& adressen) {
    QObject kontext;
    int offen = int(adressen.size());
    int gespeichert = 0;
    for (const QString& a : adressen)
        bilder::holen(a, &kontext, [&](const QString& pfad) {
            --offen;
            gespeichert += pfad.isEmpty() ? 0 : 1;
        });
    if (!QTest::qWaitFor([&] { return offen == 0; }, 120000))
        throw basis::Laufzeitfehler(QStringLiteral("Nach zwei Minuten fehlen noch %1 Bilder.").arg(offen));
    return gespeichert;
}

// One picture decoded, shrunk and stored inside this process, as the cache did before its
// helper: shrunk while read where the reader can, then smoothly.
bool im_programm_speichern(const QByteArray& bytes, const QString& ziel) {
    QByteArray daten = bytes;
    QBuffer puffer(&daten);
    puffer.open(QIODevice::ReadOnly);
    QImageReader leser(&puffer);
    const QSize groesse = leser.size();
    if (groesse.isValid() && std::max(groesse.width(), groesse.height()) > bilder::KANTENLAENGE)
        leser.setScaledSize(bilder::protokoll::eingepasst(groesse, bilder::KANTENLAENGE));
    QImage bild = leser.read();
    if (bild.isNull()) return false;
    if (std::max(bild.width(), bild.height()) > bilder::KANTENLAENGE)
        bild = bild.scaled(bilder::KANTENLAENGE, bilder::KANTENLAENGE, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return bild.save(ziel, "JPEG", 84);
}

double im_programm_ms() {
    testbib::Datenordner ordner;
    const QString o = bilder::_ordner();
    QElapsedTimer uhr;
    uhr.start();
    for (int i = 0; i < BILDER; ++i)
        if (!im_programm_speichern(fotos()[size_t(i) % fotos().size()], QStringLiteral("%1/%2.jpg").arg(o).arg(i)))
            throw basis::Laufzeitfehler(QStringLiteral("Ein Foto wurde im Programm nicht gelesen."));
    return double(uhr.nsecsElapsed()) / 1e6;
}

}  // namespace

void bilder_200(Messlauf& lauf) {
    testbib::Datenordner ordner;
    const QStringList adressen = bereitstellen("foto");
    int gespeichert = 0;
    double ms = 0;
    lauf.messen([&] {
        QElapsedTimer uhr;
        uhr.start();
        gespeichert = alle_holen(adressen);
        ms = double(uhr.nsecsElapsed()) / 1e6;
    });
    if (gespeichert != BILDER)
        throw basis::Laufzeitfehler(QStringLiteral("%1 von %2 Fotos gespeichert.").arg(gespeichert).arg(BILDER));
    for (const QString& a : adressen)
        if (QImage(bilder::vorhanden(a)).size() != QSize(320, 240))
            throw basis::Laufzeitfehler(QStringLiteral("Ein Foto wurde nicht als 320 x 240 gespeichert: %1").arg(a));
    // The same files one after another inside the program, beside it (not timed).
    const double vergleich = im_programm_ms();
    std::fprintf(stdout, "  bilder_200: %.1f ms, im Programm nacheinander %.1f ms, Verhältnis %.2f (Ziel höchstens 1.5)\n", ms,
                 vergleich, ms / vergleich);
    std::fflush(stdout);
}

void bilder_200_im_programm(Messlauf& lauf) {
    double ms = 0;
    lauf.messen([&] { ms = im_programm_ms(); });
    if (ms <= 0) throw basis::Laufzeitfehler(QStringLiteral("Nichts gemessen."));
}

void bilder_bereinigen_2000(Messlauf& lauf) {
    testbib::Datenordner ordner;
    // What the cache writes: re-encoded pictures of at most 320 a side.
    QImage klein = QImage::fromData(fotos()[0]).scaled(320, 240, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray jpeg;
    {
        QBuffer puffer(&jpeg);
        puffer.open(QIODevice::WriteOnly);
        klein.save(&puffer, "JPEG", 84);
    }
    QStringList adressen;
    for (int i = 0; i < CACHE_BILDER + 100; ++i) {
        const QString adresse = QStringLiteral("https://www.bildstapel.test/cache/%1.jpg").arg(i);
        QFile datei(bilder::_dateiname(adresse));
        if (!datei.open(QIODevice::WriteOnly) || datei.write(jpeg) != jpeg.size())
            throw basis::Laufzeitfehler(QStringLiteral("Das Bild kann nicht geschrieben werden: %1").arg(datei.fileName()));
        // The last hundred no article uses any more.
        if (i < CACHE_BILDER) adressen << adresse;
    }
    bilder::Bereinigung b;
    lauf.messen([&] { b = bilder::bereinigen(adressen); });
    const qsizetype bleiben = QDir(bilder::_ordner()).entryList(QDir::Files).size();
    if (!b.vollstaendig || b.verwaist != 100 || bleiben != CACHE_BILDER)
        throw basis::Laufzeitfehler(QStringLiteral("Bereinigt: %1 verwaist, %2 geblieben, erwartet 100 und %3.")
                                        .arg(b.verwaist)
                                        .arg(bleiben)
                                        .arg(CACHE_BILDER));
}

void gui_wartezeit_bilder(Messlauf& lauf) {
    testbib::Datenordner ordner;
    const QStringList adressen = bereitstellen("gui");
    // An older version's cache: the server's raw bytes, a JPEG whose scans take minutes.
    QFile logo(QDir(db::data_dir()).filePath(QStringLiteral("marke_logo.jpg")));
    const QByteArray feindlich = testbib::jpeg_scans_hinter_laenge_null(1024, 1024, 4000);
    if (!logo.open(QIODevice::WriteOnly) || logo.write(feindlich) != feindlich.size())
        throw basis::Laufzeitfehler(QStringLiteral("Das Logo kann nicht geschrieben werden."));
    logo.close();
    QStringList alte;
    for (int i = 0; i < 300; ++i) {
        alte << QStringLiteral("https://www.bildstapel.test/alt/%1.png").arg(i);
        QFile datei(bilder::_dateiname(alte.last()));
        datei.open(QIODevice::WriteOnly);
        altes_bild(i % 8).save(&datei, "PNG");  // too wide: decoded again
    }

    double laengste = 0;
    int gespeichert = 0;
    double icon_ms = 0;
    lauf.messen([&] {
        QElapsedTimer seit;
        seit.start();
        QTimer takt;
        takt.setInterval(5);
        QObject::connect(&takt, &QTimer::timeout, [&] {
            laengste = std::max(laengste, double(seit.nsecsElapsed()) / 1e6);
            seit.restart();
        });
        takt.start();
        // The clean-up in its job beside the icon, then the fetches: a clean-up removes the
        // fetches' temporary files, so the two do not overlap here.
        std::atomic<bool> bereinigt{false};
        QThreadPool::globalInstance()->start([&] {
            bilder::bereinigen(alte);
            bereinigt = true;
        });
        QElapsedTimer uhr;
        uhr.start();
        ressourcen::programm_icon();
        icon_ms = double(uhr.nsecsElapsed()) / 1e6;
        seit.restart();
        if (!QTest::qWaitFor([&] { return bereinigt.load(); }, 120000))
            throw basis::Laufzeitfehler(QStringLiteral("Die Bereinigung endet nicht."));
        gespeichert = alle_holen(adressen);
        takt.stop();
    });
    if (gespeichert != BILDER)
        throw basis::Laufzeitfehler(QStringLiteral("%1 von %2 Fotos gespeichert.").arg(gespeichert).arg(BILDER));
    for (const QString& a : alte)
        if (QImage(bilder::vorhanden(a)).size() != QSize(320, 240))
            throw basis::Laufzeitfehler(QStringLiteral("Ein altes Bild wurde nicht verkleinert: %1").arg(a));
    std::fprintf(stdout,
                 "  gui_wartezeit_bilder: längste Pause des GUI-Fadens %.1f ms, Programmsymbol %.1f ms (Ziel höchstens 100)\n",
                 laengste, icon_ms);
    std::fflush(stdout);
}

}  // namespace bench

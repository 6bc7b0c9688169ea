// The picture cache with pictures whose few kilobytes name huge dimensions, six of each kind
// asked for at once through the local web, as a page full of them would: PNGs of 5600 x 5600
// and 4096 x 4096 shrunk as they are read, zoom JPEGs of 5000 x 5000 and 6000 x 4000 decoded
// at an eighth of their edges, interlaced PNGs of 4096 x 4096 decoded whole at the bound (one
// at a time), and ICOs that name 16 x 16 and hold 8192 x 4096, refused by their format. The figure
// is the rise of the process's peak memory while they are fetched and stored.

#include "bench.h"
#include "lokales_web.h"

#include "basis/fehler.h"
#include "bilder/bilder.h"

#include "bib/bilddatei.h"
#include "bib/datenordner.h"
#include "bib/einfarbig_png.h"

#include <QElapsedTimer>
#include <QObject>
#include <QtTest>

#include <cstdio>

namespace bench {

namespace {

constexpr int JE_GROESSE = 6;
const QString HOST = QStringLiteral("www.bildhaus.test");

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
    std::fprintf(stdout, "  bilder_gross: %lld Bilder, %d gespeichert, Spitze des Speichers +%.1f MB, %.1f ms\n",
                 static_cast<long long>(adressen.size()), gespeichert,
                 vorher < 0 || nachher < 0 ? -1.0 : double(nachher - vorher) / 1024.0, ms);
    std::fflush(stdout);
    if (gespeichert != erwartet)
        throw basis::Laufzeitfehler(QStringLiteral("%1 von %2 Bildern gespeichert, erwartet %3 (alle bis auf die ICOs).")
                                        .arg(gespeichert)
                                        .arg(adressen.size())
                                        .arg(erwartet));
}

}  // namespace bench

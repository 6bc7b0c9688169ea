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
    for (const auto& [kante, name] : {std::pair{5600, "riesig"}, std::pair{4096, "grenze"}}) {
        const QByteArray bytes = testbib::einfarbig_png(kante, kante, true);
        for (int i = 0; i < JE_GROESSE; ++i) {
            const QString pfad = QStringLiteral("/%1-%2-%3.png").arg(QLatin1String(name)).arg(lauf_nr).arg(i);
            bild_bereitstellen(HOST, pfad, bytes, QByteArrayLiteral("image/png"));
            adressen << QStringLiteral("http://") + HOST + pfad;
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
    if (gespeichert != JE_GROESSE)
        throw basis::Laufzeitfehler(
            QStringLiteral("%1 von %2 Bildern gespeichert, erwartet nur die %3 an der Grenze.")
                .arg(gespeichert)
                .arg(adressen.size())
                .arg(JE_GROESSE));
}

}  // namespace bench

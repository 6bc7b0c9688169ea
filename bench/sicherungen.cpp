// The automatic database copy as the program makes it: settings read on the GUI thread, the
// copy and the pruning in a pool job, the record when it reports. The GUI thread's event loop
// runs meanwhile; the longest stretch between two of its timer ticks is reported.

#include "bench.h"

#include "basis/fehler.h"
#include "db/verbindung.h"
#include "sicherungen/sicherungen.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>

namespace bench {

void sicherung_erstellen(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    const QString ordner = QFileInfo(lauf.datei()).absolutePath() + QStringLiteral("/bench-sicherungen");
    QDir(ordner).removeRecursively();
    QDir().mkpath(ordner);
    // Older automatic copies beyond the limit, so that the pruning has work to do.
    for (int i = 0; i < 20; ++i) {
        QFile f(QDir(ordner).filePath(QStringLiteral("kelvaro-auto-2020-01-01_00-00-%1-alt.db").arg(i, 2, 10, QChar(u'0'))));
        if (!f.open(QIODevice::WriteOnly)) throw basis::Laufzeitfehler(QStringLiteral("Vorlage nicht schreibbar"));
        f.write("x");
    }
    datenbank.einstellung_setzen(QStringLiteral("sicherung_max"), QStringLiteral("14"));

    sicherungen::Plan plan;
    qint64 laengste_ms = 0;
    lauf.messen([&] {
        plan = sicherungen::planen(datenbank, std::nullopt, true, ordner);
        std::atomic<bool> fertig = false;
        std::exception_ptr fehler;
        QEventLoop schleife;
        QElapsedTimer seit;
        seit.start();
        qint64 letzter = 0;
        QTimer takt;
        takt.setInterval(5);
        QObject::connect(&takt, &QTimer::timeout, &schleife, [&] {
            const qint64 nun = seit.elapsed();
            laengste_ms = std::max(laengste_ms, nun - letzter);
            letzter = nun;
            if (fertig) schleife.quit();
        });
        takt.start();
        QThreadPool::globalInstance()->start([&] {
            try {
                sicherungen::kopieren_und_begrenzen(plan);
            } catch (...) {
                fehler = std::current_exception();
            }
            fertig = true;
        });
        schleife.exec();
        if (fehler) std::rethrow_exception(fehler);
        sicherungen::vermerken(datenbank, plan);
    });

    // The copy must be the whole file, and the folder pruned to the limit.
    db::Verbindung kopie = db::Verbindung::nur_lesen(plan.ziel);
    const qint64 quellen = db::als_ganz(kopie.wert(u"SELECT COUNT(*) FROM artikel")).value_or(-1);
    const qint64 erwartet = db::als_ganz(datenbank.con.wert(u"SELECT COUNT(*) FROM artikel")).value_or(-2);
    if (quellen != erwartet) throw basis::Laufzeitfehler(QStringLiteral("Die Kopie hält nicht alle Quellen."));
    const qsizetype autos = QDir(ordner).entryList({QStringLiteral("kelvaro-auto-*.db")}, QDir::Files).size();
    if (autos != 14) throw basis::Laufzeitfehler(QStringLiteral("Der Ordner wurde nicht auf 14 Kopien begrenzt."));
    std::fprintf(stdout, "  sicherung_erstellen: %lld Quellen, %lld Bytes, GUI-Takt längstens %lld ms blockiert\n",
                 static_cast<long long>(quellen), static_cast<long long>(QFileInfo(plan.ziel).size()),
                 static_cast<long long>(laengste_ms));
    std::fflush(stdout);
    QDir(ordner).removeRecursively();
}

}  // namespace bench

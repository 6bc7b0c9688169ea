// The automatic database copy as the program makes it: settings read on the GUI thread, the
// copy and the pruning in a pool job, the record when it reports. The GUI thread's event loop
// runs meanwhile; the longest stretch between two of its timer ticks is reported. And the
// restore of such a copy, beside the time of making it.

#include "bench.h"

#include "basis/fehler.h"
#include "basis/reste.h"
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
#include <memory>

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

void sicherung_einspielen(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    const QString ordner = QFileInfo(lauf.datei()).absolutePath() + QStringLiteral("/bench-einspielen");
    QDir(ordner).removeRecursively();
    QDir().mkpath(ordner);
    datenbank.einstellung_setzen(QStringLiteral("sicherung_ordner"), ordner);
    // The copy to restore, made as the backup command makes it; its time is the yardstick.
    QElapsedTimer uhr;
    uhr.start();
    const QString sicherung = sicherungen::erstellen(datenbank, std::nullopt, false, ordner);
    const qint64 erstellen_ms = uhr.elapsed();
    const qint64 quellen = db::als_ganz(datenbank.con.wert(u"SELECT COUNT(*) FROM artikel")).value_or(-1);
    const qint64 verlauf = db::als_ganz(datenbank.con.wert(u"SELECT COUNT(*) FROM verlauf")).value_or(-1);

    qint64 pruefen_ms = 0, notkopie_ms = 0, einspielen_ms = 0, ausgelassen = -1;
    speicherspitze_zuruecksetzen();
    const qint64 vorher_kb = speicher_kb("VmRSS");
    lauf.messen([&] {
        uhr.restart();
        const std::unique_ptr<basis::Arbeitsrest> vorbereitet =
            sicherungen::vorbereiten(sicherung, sicherungen::seitengroesse(datenbank), nullptr, &ausgelassen);
        pruefen_ms = uhr.restart();
        const QString notkopie = sicherungen::notkopie(datenbank);
        notkopie_ms = uhr.restart();
        sicherungen::einspielen(datenbank, vorbereitet->pfad(), notkopie);
        einspielen_ms = uhr.elapsed();
    });
    const qint64 spitze_kb = speicher_kb("VmHWM");

    // Every source and history row is back, and nothing was left out of a copy the program made.
    if (db::als_ganz(datenbank.con.wert(u"SELECT COUNT(*) FROM artikel")).value_or(-2) != quellen ||
        db::als_ganz(datenbank.con.wert(u"SELECT COUNT(*) FROM verlauf")).value_or(-2) != verlauf || ausgelassen != 0)
        throw basis::Laufzeitfehler(QStringLiteral("Die Wiederherstellung hält nicht alle Quellen und Lesungen."));
    const qint64 gesamt_ms = pruefen_ms + notkopie_ms + einspielen_ms;
    std::fprintf(stdout,
                 "  sicherung_einspielen: %lld Quellen, %lld Verlaufszeilen, %lld Bytes; sicherung_erstellen %lld ms, "
                 "einspielen gesamt %lld ms (%.2f-fach): prüfen und neu aufbauen %lld ms, Notfallkopie %lld ms, "
                 "Seiten %lld ms; Speicher +%lld MB (Spitze)\n",
                 static_cast<long long>(quellen), static_cast<long long>(verlauf),
                 static_cast<long long>(QFileInfo(sicherung).size()), static_cast<long long>(erstellen_ms),
                 static_cast<long long>(gesamt_ms), erstellen_ms > 0 ? double(gesamt_ms) / double(erstellen_ms) : 0.0,
                 static_cast<long long>(pruefen_ms), static_cast<long long>(notkopie_ms),
                 static_cast<long long>(einspielen_ms), static_cast<long long>((spitze_kb - vorher_kb) / 1024));
    std::fflush(stdout);
    QDir(ordner).removeRecursively();
}

}  // namespace bench

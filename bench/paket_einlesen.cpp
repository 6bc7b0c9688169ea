// The full article package taken over into an empty database as the program does it: the
// streaming read in a pool job while the GUI thread's event loop runs, the preview's verdict
// for every record, and the import in one unit of work with the history's second pass.
// Reports the peak growth of the resident memory.

#include "bench.h"

#include "basis/fehler.h"
#include "paket/bauen.h"
#include "paket/einspielen.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSet>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <exception>
#include <memory>

namespace bench {

void paket_einlesen_voll(Messlauf& lauf) {
    db::Datenbank& quelle = lauf.datenbank();
    const QString ordner = QFileInfo(lauf.datei()).absolutePath();
    const QString paketdatei = ordner + QStringLiteral("/bench-einlesen.kvpaket");
    const QString ziel = ordner + QStringLiteral("/bench-einlesen-ziel.db");
    // The package to read, built once (not timed) from the generated database.
    if (!QFileInfo::exists(paketdatei)) {
        paket::Bauoptionen alles;
        alles.mit_preisen = true;
        alles.mit_verlauf = true;
        alles.mit_vorlagen = true;
        alles.mit_einstellungen = true;
        paket::paket_bauen_in_datei(quelle.pfad, quelle.alle_artikel(), QStringLiteral("Bench"), alles, paketdatei);
    }
    for (const char* endung : {"", "-wal", "-shm"}) QFile::remove(ziel + QLatin1String(endung));
    auto leer = std::make_unique<db::Datenbank>(ziel);

    paket::Einspieloptionen optionen;
    optionen.vorlagen_uebernehmen = true;
    optionen.preise_uebernehmen = true;
    optionen.einstellungen_uebernehmen = true;
    paket::Bericht bericht;
    size_t vorschau_neu = 0;
    qint64 lesen_ms = 0, vorschau_ms = 0, einspielen_ms = 0;
    speicherspitze_zuruecksetzen();
    const qint64 vorher_kb = speicher_kb("VmRSS");
    lauf.messen([&] {
        QElapsedTimer uhr;
        uhr.start();
        // Read in a pool job, the event loop turning meanwhile.
        paket::Paketinhalt inhalt;
        std::atomic<bool> fertig = false;
        std::exception_ptr fehler;
        QEventLoop schleife;
        QTimer takt;
        takt.setInterval(20);
        QObject::connect(&takt, &QTimer::timeout, &schleife, [&] {
            if (fertig) schleife.quit();
        });
        takt.start();
        QThreadPool::globalInstance()->start([&] {
            try {
                inhalt = paket::paket_einlesen(paketdatei);
            } catch (...) {
                fehler = std::current_exception();
            }
            fertig = true;
        });
        schleife.exec();
        if (fehler) std::rethrow_exception(fehler);
        lesen_ms = uhr.restart();

        // The preview: one verdict per record against the target's profiles.
        const QStringList namen = leer->profilnamen();
        const QSet<QString> profile(namen.begin(), namen.end());
        for (const basis::Json& satz : inhalt.daten.at("artikel"))
            if (paket::zuordnen(*leer, satz, optionen, profile).urteil == paket::Urteil::neu) ++vorschau_neu;

        vorschau_ms = uhr.restart();
        bericht = paket::paket_einspielen(*leer, inhalt, optionen);
        einspielen_ms = uhr.elapsed();
    });
    const qint64 spitze_kb = speicher_kb("VmHWM");

    // Every source and every history row must have arrived.
    const qint64 quellen = db::als_ganz(quelle.con.wert(u"SELECT COUNT(*) FROM artikel")).value_or(-1);
    const qint64 verlauf = db::als_ganz(quelle.con.wert(u"SELECT COUNT(*) FROM verlauf")).value_or(-1);
    const qint64 angekommen = db::als_ganz(leer->con.wert(u"SELECT COUNT(*) FROM artikel")).value_or(-2);
    const qint64 verlauf_angekommen = db::als_ganz(leer->con.wert(u"SELECT COUNT(*) FROM verlauf")).value_or(-2);
    if (bericht.neu != quellen || angekommen != quellen || static_cast<qint64>(vorschau_neu) != quellen)
        throw basis::Laufzeitfehler(QStringLiteral("Eingelesen: %1 neu, %2 in der Vorschau, %3 gespeichert, von %4 Quellen.")
                                        .arg(bericht.neu)
                                        .arg(vorschau_neu)
                                        .arg(angekommen)
                                        .arg(quellen));
    if (verlauf_angekommen != verlauf)
        throw basis::Laufzeitfehler(
            QStringLiteral("Eingelesen: %1 von %2 Verlaufszeilen.").arg(verlauf_angekommen).arg(verlauf));
    std::fprintf(stdout,
                 "  paket_einlesen_voll: %lld Quellen, %lld Verlaufszeilen, %lld Bytes, Speicher +%lld MB; "
                 "lesen %lld ms, Vorschau %lld ms, einspielen %lld ms\n",
                 static_cast<long long>(quellen), static_cast<long long>(verlauf),
                 static_cast<long long>(QFileInfo(paketdatei).size()),
                 static_cast<long long>((spitze_kb - vorher_kb) / 1024), static_cast<long long>(lesen_ms),
                 static_cast<long long>(vorschau_ms), static_cast<long long>(einspielen_ms));
    std::fflush(stdout);
    leer.reset();
    for (const char* endung : {"", "-wal", "-shm"}) QFile::remove(ziel + QLatin1String(endung));
}

}  // namespace bench

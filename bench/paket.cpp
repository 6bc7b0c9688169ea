// The full article package as a safety copy is made: every source with prices, history,
// templates and settings, streamed into a file in a pool job while the GUI thread's event
// loop runs. Reports the file size and how far the resident memory grew at its peak.

#include "bench.h"

#include "basis/fehler.h"
#include "paket/bauen.h"

#include <QByteArray>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

namespace bench {

namespace {

// How often each of `muster` occurs in the file, read in blocks. A pattern that begins
// with '{' and a quoted key cannot stand inside a JSON text (its quotes would be escaped),
// so it counts the records themselves.
std::vector<qint64> vorkommen(const QString& pfad, const std::vector<QByteArray>& muster) {
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly)) throw basis::Laufzeitfehler(QStringLiteral("Das Paket lässt sich nicht lesen."));
    std::vector<qint64> anzahl(muster.size(), 0);
    qsizetype laengstes = 1;
    for (const QByteArray& m : muster) laengstes = std::max(laengstes, m.size());
    QByteArray rest;
    while (!f.atEnd()) {
        const QByteArray block = rest + f.read(64 << 20);
        for (size_t k = 0; k < muster.size(); ++k) {
            const QByteArray& m = muster[k];
            // A match that reaches into the carried-over tail was counted in the last block.
            for (qsizetype i = block.indexOf(m); i >= 0; i = block.indexOf(m, i + m.size()))
                if (i + m.size() > rest.size()) ++anzahl[k];
        }
        rest = block.right(laengstes - 1);
    }
    return anzahl;
}

}  // namespace

// A line "VmRSS:   1234 kB" of /proc/self/status, in kB; -1 where there is none.
qint64 speicher_kb(const char* schluessel) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray name = QByteArray(schluessel) + ':';
    for (const QByteArray& zeile : f.readAll().split('\n'))
        if (zeile.startsWith(name)) return zeile.mid(name.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Sets the peak resident size back to the current one (Linux), so that the peak after the
// work is the work's own.
void speicherspitze_zuruecksetzen() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

void paket_bauen_voll(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    const std::vector<db::Zeile> zeilen = datenbank.alle_artikel();
    const QString ziel = QFileInfo(lauf.datei()).absolutePath() + QStringLiteral("/bench-voll.kvpaket");
    QFile::remove(ziel);
    paket::Bauoptionen alles;
    alles.mit_preisen = true;
    alles.mit_verlauf = true;
    alles.mit_vorlagen = true;
    alles.mit_einstellungen = true;

    size_t geschrieben = 0;
    size_t zuletzt_gemeldet = 0;
    speicherspitze_zuruecksetzen();
    const qint64 vorher_kb = speicher_kb("VmRSS");
    lauf.messen([&] {
        std::atomic<bool> fertig = false;
        std::atomic<size_t> stand = 0;
        std::exception_ptr fehler;
        QEventLoop schleife;
        QTimer takt;
        takt.setInterval(20);
        QObject::connect(&takt, &QTimer::timeout, &schleife, [&] {
            zuletzt_gemeldet = stand;
            if (fertig) schleife.quit();
        });
        takt.start();
        QThreadPool::globalInstance()->start([&] {
            try {
                geschrieben = paket::paket_bauen_in_datei(datenbank.pfad, zeilen, QStringLiteral("Bench"), alles, ziel,
                                                          [&](size_t n, size_t) { stand = n; });
            } catch (...) {
                fehler = std::current_exception();
            }
            fertig = true;
        });
        schleife.exec();
        zuletzt_gemeldet = stand;
        if (fehler) std::rethrow_exception(fehler);
    });
    const qint64 spitze_kb = speicher_kb("VmHWM");

    // Every source and every history row in the file, and the file ends as a package does.
    if (geschrieben != zeilen.size() || zuletzt_gemeldet != zeilen.size())
        throw basis::Laufzeitfehler(QStringLiteral("Das Paket hält nicht alle Quellen."));
    const qint64 verlauf = db::als_ganz(datenbank.con.wert(u"SELECT COUNT(*) FROM verlauf")).value_or(-1);
    const std::vector<qint64> im_paket =
        vorkommen(ziel, {QByteArrayLiteral("{\"eigene_nummer\":"), QByteArrayLiteral("{\"zeitpunkt\":")});
    if (im_paket[0] != static_cast<qint64>(zeilen.size()))
        throw basis::Laufzeitfehler(
            QStringLiteral("Das Paket hält %1 von %2 Quellen.").arg(im_paket[0]).arg(zeilen.size()));
    if (im_paket[1] != verlauf)
        throw basis::Laufzeitfehler(QStringLiteral("Das Paket hält %1 von %2 Verlaufszeilen.").arg(im_paket[1]).arg(verlauf));
    QFile f(ziel);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(f.size() - 96) ||
        !f.readAll().endsWith(R"("enthaelt":{"preise":true,"verlauf":true,"vorlagen":true,"einstellungen":true}})"))
        throw basis::Laufzeitfehler(QStringLiteral("Das Paket endet nicht vollständig."));
    std::fprintf(stdout, "  paket_bauen_voll: %zu Quellen, %lld Verlaufszeilen, %lld Bytes, Speicher +%lld MB (Spitze)\n",
                 geschrieben, static_cast<long long>(verlauf), static_cast<long long>(f.size()),
                 static_cast<long long>((spitze_kb - vorher_kb) / 1024));
    std::fflush(stdout);
    f.close();
    QFile::remove(ziel);
}

}  // namespace bench

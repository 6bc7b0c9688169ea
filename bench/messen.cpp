// The measuring harness: a fresh copy of the file per operation, R timed runs, one result
// line per operation; several operations each in a process of their own.

#include "bench.h"

#include "basis/fehler.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace bench {

Messlauf::Messlauf(QString datei) : datei_(std::move(datei)) {}

Messlauf::~Messlauf() {
    // An exception may leave early; closing without commit discards what the run left.
    if (datenbank_) {
        try {
            datenbank_->schliessen();
        } catch (...) {
        }
    }
}

db::Datenbank& Messlauf::datenbank() {
    if (!datenbank_) datenbank_ = std::make_unique<db::Datenbank>(datei_);
    return *datenbank_;
}

void Messlauf::messen(const std::function<void()>& arbeit) {
    if (gemessen_ms_)
        throw basis::Laufzeitfehler(QStringLiteral("Ein Vorgang darf je Lauf nur einen Abschnitt messen."));
    QElapsedTimer uhr;
    uhr.start();
    arbeit();
    gemessen_ms_ = static_cast<double>(uhr.nsecsElapsed()) / 1e6;
}

void Messlauf::abschliessen() {
    if (!datenbank_) return;
    auto offen = std::move(datenbank_);
    offen->schliessen();
}

QString ergebniszeile(const QString& name, std::vector<double> zeiten_ms) {
    if (zeiten_ms.empty()) return name + QStringLiteral(": keine Messung");
    std::sort(zeiten_ms.begin(), zeiten_ms.end());
    const size_t n = zeiten_ms.size();
    const double median = n % 2 ? zeiten_ms[n / 2] : (zeiten_ms[n / 2 - 1] + zeiten_ms[n / 2]) / 2;
    // QString::number ignores the C locale, which QCoreApplication sets from the
    // environment: the figures keep their decimal point for scripts that read them.
    const auto z = [](double x) { return QString::number(x, 'f', 1); };
    return QStringLiteral("%1: %2 ms (min %3, max %4, n %5)")
        .arg(name, z(median), z(zeiten_ms.front()), z(zeiten_ms.back()))
        .arg(n);
}

void datenbank_kopieren(const QString& quelle, const QString& ziel) {
    const auto fehler = [&](const QString& grund) {
        return basis::Laufzeitfehler(
            QStringLiteral("Die Datenbank „%1“ lässt sich nicht kopieren: %2").arg(QDir::toNativeSeparators(quelle), grund));
    };
    const QFileInfo info(quelle);
    if (!info.exists()) throw fehler(QStringLiteral("Die Datei gibt es nicht."));
    if (!info.isFile()) throw fehler(QStringLiteral("Das ist keine Datei."));
    for (const QString& endung : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(ziel + endung);

    db::Verbindung von = db::Verbindung::nur_lesen(quelle);
    db::Verbindung nach(ziel);
    sqlite3_backup* sicherung = sqlite3_backup_init(nach.roh(), "main", von.roh(), "main");
    if (!sicherung) throw fehler(QString::fromUtf8(sqlite3_errmsg(nach.roh())));
    const int schritt = sqlite3_backup_step(sicherung, -1);
    const int ende = sqlite3_backup_finish(sicherung);
    if (schritt != SQLITE_DONE) throw fehler(QString::fromUtf8(sqlite3_errstr(schritt)));
    if (ende != SQLITE_OK) throw fehler(QString::fromUtf8(sqlite3_errmsg(nach.roh())));
    nach.schliessen();
    von.schliessen();
}

void messen(const QString& datei, const QStringList& namen, int laeufe) {
    std::vector<const Operation*> auswahl;
    for (const Operation& op : operationen())
        if (namen.isEmpty() || namen.contains(op.name)) auswahl.push_back(&op);

    QTemporaryDir ordner;
    if (!ordner.isValid()) throw basis::Laufzeitfehler(QStringLiteral("Es lässt sich kein temporärer Ordner anlegen."));
    const QString kopie = ordner.filePath(QStringLiteral("kelvaro.db"));

    for (const Operation* op : auswahl) {
        datenbank_kopieren(datei, kopie);
        std::vector<double> zeiten;
        {
            Messlauf lauf(kopie);
            for (int r = 0; r < laeufe; ++r) {
                lauf.lauf_beginnen();
                QElapsedTimer uhr;
                uhr.start();
                op->lauf(lauf);
                const double gesamt = static_cast<double>(uhr.nsecsElapsed()) / 1e6;
                zeiten.push_back(lauf.gemessen_ms().value_or(gesamt));
            }
            lauf.abschliessen();
        }
        if (op->abschluss) op->abschluss(zeiten);
        const QByteArray zeile = ergebniszeile(op->name, zeiten).toUtf8();
        std::fputs(zeile.constData(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
}

int messen_je_prozess(const QString& datei, const QStringList& namen, int laeufe) {
    QStringList auswahl;
    for (const Operation& op : operationen())
        if (namen.isEmpty() || namen.contains(op.name)) auswahl << op.name;
    QStringList fehlgeschlagen;
    for (const QString& name : auswahl) {
        QProcess kind;
        // The child's lines and messages go out as it writes them, in order with the others.
        kind.setProcessChannelMode(QProcess::ForwardedChannels);
        kind.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("messen"), datei, name, QStringLiteral("--laeufe"), QString::number(laeufe)});
        if (!kind.waitForStarted(-1))
            throw basis::Laufzeitfehler(QStringLiteral("Der Vorgang %1 lässt sich nicht starten: %2").arg(name, kind.errorString()));
        kind.waitForFinished(-1);
        if (kind.exitStatus() != QProcess::NormalExit || kind.exitCode() != 0) fehlgeschlagen << name;
    }
    if (fehlgeschlagen.isEmpty()) return 0;
    const QByteArray zeile = QStringLiteral("Fehler: %1 von %2 Vorgängen fehlgeschlagen: %3")
                                 .arg(fehlgeschlagen.size())
                                 .arg(auswahl.size())
                                 .arg(fehlgeschlagen.join(QStringLiteral(", ")))
                                 .toLocal8Bit();
    std::fputs(zeile.constData(), stderr);
    std::fputc('\n', stderr);
    return 1;
}

}  // namespace bench

#include "browser/instanzen.h"

#include "basis/programm.h"
#include "db/datenbank.h"
#include "sprache/sprache.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>

#include <memory>

namespace browser {

namespace {

// Each process holds a lock file of its own in this folder of the data folder for as long as
// it runs; one left by a process that is gone counts as free and is removed.
constexpr char ORDNER[] = "instanzen";

struct Datenmarke {
    QString ordner;
    std::unique_ptr<QLockFile> eigene;
};

QString dateiname(qint64 pid) { return QStringLiteral("%1.lock").arg(pid); }

}  // namespace

bool andere_instanz_am_datenordner() {
    static Datenmarke stand;
    const QString ordner = QDir(QDir(db::data_dir()).absolutePath()).filePath(QLatin1String(ORDNER));
    if (!stand.eigene || stand.ordner != ordner) {
        stand.eigene.reset();
        stand.ordner = ordner;
        if (!QDir().mkpath(ordner)) return false;
        auto eigene = std::make_unique<QLockFile>(QDir(ordner).filePath(dateiname(QCoreApplication::applicationPid())));
        eigene->setStaleLockTime(0);
        if (eigene->tryLock(0)) stand.eigene = std::move(eigene);
    }
    const QString eigen = dateiname(QCoreApplication::applicationPid());
    const QStringList dateien = QDir(ordner).entryList({QStringLiteral("*.lock")}, QDir::Files);
    for (const QString& datei : dateien) {
        if (datei == eigen) continue;
        // A lock that can be taken belongs to no running process: it goes.
        QLockFile fremd(QDir(ordner).filePath(datei));
        fremd.setStaleLockTime(0);
        if (!fremd.tryLock(0)) {
            if (fremd.error() == QLockFile::LockFailedError) return true;
            continue;
        }
        fremd.unlock();
    }
    return false;
}

QString instanzhinweis() {
    if (!andere_instanz_am_datenordner()) return QString();
    return sprache::t("Ein weiterer {programm}-Prozess arbeitet mit diesen Daten. Eine Anmeldung bei einem Händler, "
                      "die Sie dort vornehmen, gilt hier erst nach einem Neustart von {programm}.",
                      {{u"programm", basis::PROGRAMM}});
}

}  // namespace browser

#include "basis/reste.h"

#include "basis/fehler.h"
#include "basis/schreibfehler.h"
#include "sprache/sprache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <set>

namespace basis {

namespace {

const QString SPERRE = QStringLiteral(".lock");
// The files SQLite keeps beside a database file.
const char* const BEGLEITER[] = {"-wal", "-shm", "-journal"};

// A lock is stale only when its process is gone: a long job keeps its lock for hours.
std::unique_ptr<QLockFile> sperre_fuer(const QString& pfad) {
    auto sperre = std::make_unique<QLockFile>(pfad + SPERRE);
    sperre->setStaleLockTime(0);
    return sperre;
}

void eintrag_entfernen(const QString& pfad) {
    const QFileInfo info(pfad);
    if (info.isDir() && !info.isSymLink())
        QDir(pfad).removeRecursively();
    else if (info.exists() || info.isSymLink())
        QFile::remove(pfad);
    for (const char* endung : BEGLEITER) QFile::remove(pfad + QLatin1String(endung));
}

// A lock file as QLockFile writes it begins with the number of its process; a missing one is
// no obstacle either.
bool sperre_lesbar(const QString& datei) {
    QFile f(datei);
    if (!f.exists()) return true;
    if (!f.open(QIODevice::ReadOnly)) return true;
    const QByteArray zeile = f.readLine(32).trimmed();
    if (zeile.isEmpty()) return false;
    for (const char c : zeile)
        if (c < '0' || c > '9') return false;
    return true;
}

// The entry `pfad` with its companions and its lock, unless a running process holds the lock;
// whether an entry was there.
bool frei_entfernen(const QString& pfad, const std::function<void(const QString&)>& vorher) {
    // A lock that a process was killed while writing names no process and would hold its
    // entry for good.
    if (!sperre_lesbar(pfad + SPERRE)) QFile::remove(pfad + SPERRE);
    auto sperre = sperre_fuer(pfad);
    // Held: a job of a running process works on it.
    if (!sperre->tryLock(0)) return false;
    const QFileInfo info(pfad);
    const bool da = info.exists() || info.isSymLink();
    if (da && vorher) vorher(pfad);
    eintrag_entfernen(pfad);
    sperre->unlock();
    return da;
}

QString zufall(int laenge) {
    static const char ZEICHEN[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString aus;
    for (int i = 0; i < laenge; ++i) aus += QLatin1Char(ZEICHEN[QRandomGenerator::global()->bounded(int(sizeof ZEICHEN) - 1)]);
    return aus;
}

}  // namespace

Arbeitsrest::Arbeitsrest(const QString& ordner, const QString& stamm, const QString& endung, const QString& anzeige) {
    const QDir dir(ordner);
    for (int versuch = 0; versuch < 100; ++versuch) {
        const QString kandidat = dir.filePath(stamm + zufall(10) + endung);
        const QFileInfo info(kandidat);
        if (info.exists() || info.isSymLink() || QFileInfo::exists(kandidat + SPERRE)) continue;
        pfad_ = kandidat;
        break;
    }
    if (pfad_.isEmpty()) pfad_ = dir.filePath(stamm + zufall(16) + endung);
    sperren(anzeige);
}

Arbeitsrest::Arbeitsrest(const QString& pfad, const QString& anzeige) : pfad_(pfad) { sperren(anzeige); }

void Arbeitsrest::sperren(const QString& anzeige) {
    sperre_ = sperre_fuer(pfad_);
    errno = 0;
    if (sperre_->tryLock(0)) return;
    const int nummer = errno;
    // Held by a running job of the same name: nothing is wrong with the folder.
    if (anzeige.isEmpty() || sperre_->error() == QLockFile::LockFailedError)
        throw Laufzeitfehler(sprache::t("Die Datei {pfad} kann nicht angelegt werden.",
                                        {{u"pfad", QDir::toNativeSeparators(anzeige.isEmpty() ? pfad_ + SPERRE : anzeige)}}));
    // The folder takes no file: the user's file cannot be written there, for the folder's reason.
    throw schreibfehler(anzeige, sperre_->error() == QLockFile::PermissionError && nummer == 0 ? EACCES : nummer);
}

Arbeitsrest::~Arbeitsrest() {
    if (!behalten_) eintrag_entfernen(pfad_);
    sperre_->unlock();
}

int reste_entfernen(const QString& ordner, const QStringList& muster, const std::function<void(const QString&)>& vorher) {
    const QDir dir(ordner);
    if (ordner.isEmpty() || !dir.exists()) return 0;
    std::vector<QRegularExpression> ausdruecke;
    for (const QString& m : muster)
        ausdruecke.emplace_back(QRegularExpression::wildcardToRegularExpression(m));
    auto passt = [&](const QString& name) {
        for (const QRegularExpression& a : ausdruecke)
            if (a.match(name).hasMatch()) return true;
        return false;
    };
    std::set<QString> staemme;
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        QString stamm = name;
        if (stamm.endsWith(SPERRE)) stamm.chop(SPERRE.size());
        for (const char* endung : BEGLEITER)
            if (stamm.endsWith(QLatin1String(endung))) {
                stamm.chop(qsizetype(qstrlen(endung)));
                break;
            }
        if (passt(stamm)) staemme.insert(stamm);
    }
    int entfernt = 0;
    for (const QString& stamm : staemme) entfernt += frei_entfernen(dir.filePath(stamm), vorher);
    return entfernt;
}

bool rest_entfernen(const QString& pfad) {
    if (pfad.isEmpty()) return false;
    return frei_entfernen(pfad, {});
}

}  // namespace basis

#include "plattform/laufsperre.h"

#include <QDir>
#include <QLockFile>

namespace plattform {

Laufsperre::Laufsperre(const QString& ordner, const QString& name)
    : datei_(QDir(ordner).filePath(name)), sperre_(std::make_unique<QLockFile>(datei_)) {
    // A run holds the lock for hours: only a holder that is gone makes it stale, never its age.
    sperre_->setStaleLockTime(0);
}

Laufsperre::~Laufsperre() = default;

bool Laufsperre::nehmen() {
    if (sperre_->isLocked()) return true;
    return sperre_->tryLock(0);
}

void Laufsperre::freigeben() {
    if (sperre_->isLocked()) sperre_->unlock();
}

bool Laufsperre::gehalten() const { return sperre_->isLocked(); }

qint64 Laufsperre::halter() const {
    qint64 pid = 0;
    QString host, programm;
    if (!sperre_->getLockInfo(&pid, &host, &programm)) return 0;
    return pid;
}

}  // namespace plattform

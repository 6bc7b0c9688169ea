/*
 * Compares the link targets in the process's file table with the resolved form of each given path.
 */
#include "plattform/offene_dateien.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace plattform {

std::optional<QStringList> selbst_offen(const QStringList& pfade) {
#ifdef Q_OS_LINUX
    const QDir tabelle(QStringLiteral("/proc/self/fd"));
    // An unreadable table must not look like an empty list, which would mean that none of the
    // files is open.
    if (!tabelle.exists()) return std::nullopt;
    QSet<QString> offen;
    for (const QFileInfo& eintrag : tabelle.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        // A socket or pipe has no file behind it; its target names no path.
        const QString ziel = eintrag.symLinkTarget();
        if (!ziel.isEmpty()) offen.insert(ziel);
    }
    QStringList gefunden;
    for (const QString& pfad : pfade) {
        const QString echt = QFileInfo(pfad).canonicalFilePath();
        // A missing file resolves to an empty path and is skipped; the result keeps the caller's
        // own spelling.
        if (!echt.isEmpty() && offen.contains(echt)) gefunden.append(pfad);
    }
    return gefunden;
#else
    Q_UNUSED(pfade);
    return std::nullopt;
#endif
}

}  // namespace plattform

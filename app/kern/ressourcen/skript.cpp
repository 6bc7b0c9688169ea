#include "ressourcen/skript.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <map>
#include <stdexcept>

// The registration rcc writes for the kern library's scripts (app/CMakeLists.txt), defined
// outside every namespace.
int QT_MANGLE_NAMESPACE(qInitResources_kelvaro_kern_skripte)();

namespace ressourcen {

const QString& skript(const QString& pfad, int (*anmelden)()) {
    // Nodes of a map keep their place: a returned text stays valid while others are added.
    static QMutex sperre;
    static std::map<QString, QString> gelesen;
    const QMutexLocker halten(&sperre);
    if (const auto da = gelesen.find(pfad); da != gelesen.end()) return da->second;

    if (anmelden) anmelden();
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly))
        throw std::logic_error("page script missing from the program's resources: " + pfad.toStdString());
    const QString text = QString::fromUtf8(datei.readAll());
    if (text.isEmpty()) throw std::logic_error("page script is empty: " + pfad.toStdString());
    return gelesen.emplace(pfad, text).first->second;
}

const QString& kern_skript(QStringView pfad) {
    return skript(QStringLiteral(":/kern/") + pfad.toString(), &QT_MANGLE_NAMESPACE(qInitResources_kelvaro_kern_skripte));
}

}  // namespace ressourcen

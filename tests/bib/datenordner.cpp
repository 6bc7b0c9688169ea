#include "bib/datenordner.h"

#include <QDir>

#include <stdexcept>

namespace testbib {

namespace {
const char* const variablen[] = {"APPDATA",       "LOCALAPPDATA",   "HOME",
                                 "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"};
const char* const unterordner[] = {"roaming",           "local",        "home",
                                   "home/.local/share", "home/.cache", "home/.config"};
}  // namespace

Datenordner::Datenordner() : tmp_(QDir::tempPath() + QStringLiteral("/kelvaro-test-XXXXXX")) {
    if (!tmp_.isValid())
        throw std::runtime_error("Datenordner: kein temporärer Ordner: " + tmp_.errorString().toStdString());
    for (std::size_t i = 0; i < std::size(variablen); ++i) {
        const char* name = variablen[i];
        gesichert_.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                                      : std::nullopt);
        const QString ziel = datei(QString::fromLatin1(unterordner[i]));
        if (!QDir().mkpath(ziel))
            throw std::runtime_error("Datenordner: kann Ordner nicht anlegen: " + ziel.toStdString());
        qputenv(name, QFile::encodeName(ziel));
    }
}

Datenordner::~Datenordner() {
    // Restore before the folder goes away, in reverse order, so nested objects unwind cleanly.
    for (auto it = gesichert_.rbegin(); it != gesichert_.rend(); ++it) {
        if (it->second)
            qputenv(it->first.constData(), *it->second);
        else
            qunsetenv(it->first.constData());
    }
}

QString Datenordner::pfad() const {
    return tmp_.path();
}
QString Datenordner::roaming() const {
    return datei(QStringLiteral("roaming"));
}
QString Datenordner::lokal() const {
    return datei(QStringLiteral("local"));
}
QString Datenordner::home() const {
    return datei(QStringLiteral("home"));
}
QString Datenordner::datei(const QString& relativ) const {
    return tmp_.path() + QLatin1Char('/') + relativ;
}

}  // namespace testbib

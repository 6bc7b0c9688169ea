#include "bib/datenordner.h"

#include "db/datenbank.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace testbib {

namespace {
struct Variable {
    const char* name;
    const char* unterordner;
};
const Variable variablen[] = {
    {"APPDATA", "roaming"},
    {"LOCALAPPDATA", "local"},
    {"HOME", "home"},
    {"XDG_DATA_HOME", "home/.local/share"},
    {"XDG_CACHE_HOME", "home/.cache"},
    {"XDG_CONFIG_HOME", "home/.config"},
    {"XDG_RUNTIME_DIR", "laufzeit"},
    {"TMPDIR", "tmp"},
    {"TMP", "tmp"},
    {"TEMP", "tmp"},
};
// The web engine writes its profiles' late state (session storage, network state) when the
// application object goes, after the tests' folders are gone: what reappears is removed at
// the process's end.
std::vector<QString>& nachzuegler() {
    // Never destroyed: the exit handler reads it after static objects may be gone.
    static auto* pfade = new std::vector<QString>;
    return *pfade;
}
void nachzuegler_entfernen() {
    for (const QString& pfad : nachzuegler()) QDir(pfad).removeRecursively();
}
}  // namespace

Datenordner::Datenordner() : tmp_(QDir::tempPath() + QStringLiteral("/kelvaro-test-XXXXXX")) {
    if (!tmp_.isValid())
        throw std::runtime_error("Datenordner: kein temporärer Ordner: " + tmp_.errorString().toStdString());
    for (const Variable& v : variablen) {
        gesichert_.emplace_back(v.name, qEnvironmentVariableIsSet(v.name) ? std::optional(qgetenv(v.name))
                                                                          : std::nullopt);
        const QString ziel = datei(QString::fromLatin1(v.unterordner));
        if (!QDir().mkpath(ziel))
            throw std::runtime_error("Datenordner: kann Ordner nicht anlegen: " + ziel.toStdString());
        qputenv(v.name, QFile::encodeName(ziel));
    }
    static const bool beim_ende = std::atexit(nachzuegler_entfernen) == 0;
    (void)beim_ende;
    nachzuegler().push_back(tmp_.path());
    // Qt expects a runtime folder that only its owner may enter.
    QFile::setPermissions(laufzeit(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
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
QString Datenordner::laufzeit() const {
    return datei(QStringLiteral("laufzeit"));
}
QString Datenordner::temp() const {
    return datei(QStringLiteral("tmp"));
}
QString Datenordner::datei(const QString& relativ) const {
    return tmp_.path() + QLatin1Char('/') + relativ;
}

Fensterordner::Fensterordner() {
    db::Datenbank datenbank;
    datenbank.einstellung_setzen(QStringLiteral("tour_gemacht"), QStringLiteral("1"));
}

}  // namespace testbib

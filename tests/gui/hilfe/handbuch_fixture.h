#pragma once
// A program folder of its own for the manual tests: the resource base points at a temporary
// folder, whose app/handbuch/ holds the manual files a test writes. On destruction the base
// and the interface language are restored.

#include "sprache/sprache.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace hilfetest {

class Programmordner {
public:
    explicit Programmordner(const QString& sprache = QStringLiteral("de")) {
        // The language first: its catalogue is read from the real program folder.
        sprache::waehlen(sprache);
        QDir(ordner_.path()).mkpath(QStringLiteral("app/handbuch"));
        sprache::programmordner_setzen(ordner_.path());
    }
    ~Programmordner() {
        sprache::programmordner_setzen(QString());
        sprache::waehlen(QStringLiteral("de"));
    }
    Programmordner(const Programmordner&) = delete;
    Programmordner& operator=(const Programmordner&) = delete;

    QString pfad(const QString& name) const { return ordner_.filePath(QStringLiteral("app/handbuch/") + name); }

    void schreiben(const QString& name, const QByteArray& inhalt) const {
        QFile datei(pfad(name));
        if (!datei.open(QIODevice::WriteOnly)) qFatal("cannot write the manual fixture");
        datei.write(inhalt);
    }
    void schreiben(const QString& name, const QString& inhalt) const { schreiben(name, inhalt.toUtf8()); }
    void ordner_anlegen(const QString& name) const { QDir().mkpath(pfad(name)); }

private:
    QTemporaryDir ordner_;
};

}  // namespace hilfetest

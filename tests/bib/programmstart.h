#pragma once
// The built program as a test starts it: its file beside the test, and an environment with
// the test's data folders, no display, a German system locale (the language "auto" picks), and
// a runtime folder of its own so that no other program instance on this machine interferes.
//
//   QProcess p;
//   p.setProcessEnvironment(testbib::programmumgebung(ordner));
//   p.start(testbib::programmdatei(), {QStringLiteral("--auto")});

#include "bib/datenordner.h"
#include "plattform/rechte.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

namespace testbib {

inline QString programmdatei() { return QCoreApplication::applicationDirPath() + QStringLiteral("/kelvaro"); }

inline QProcessEnvironment programmumgebung(const Datenordner& ordner) {
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    umgebung.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Only the superuser goes without the engine's sandbox, as in the program itself.
    if (plattform::als_root()) umgebung.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    umgebung.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    umgebung.insert(QStringLiteral("XDG_RUNTIME_DIR"), ordner.datei(QStringLiteral("laufzeit")));
    QDir().mkpath(ordner.datei(QStringLiteral("laufzeit")));
    QFile::setPermissions(ordner.datei(QStringLiteral("laufzeit")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return umgebung;
}

}  // namespace testbib

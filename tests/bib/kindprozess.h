#pragma once
// A test that spans program starts runs its steps as child processes of its own executable:
// the child runs only the test function `funktion`, reads its step from KELVARO_KIND_SCHRITT
// and its data folder from KELVARO_KIND_DATEN, and skips itself when neither is set.
//
//   const auto [code, text] = testbib::kindprozess(s("kind"), s("anmelden"), daten.path());
//   QVERIFY2(code == 0, qPrintable(text.right(2000)));

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QString>

#include <utility>

namespace testbib {

// (exit code, standard output and error); a child still running after `zeit_ms` is killed, and
// it and a crashed child give -1 (a killed process has no exit code of its own).
inline std::pair<int, QString> kindprozess(const QString& funktion, const QString& schritt, const QString& daten,
                                           int zeit_ms = 90000) {
    QProcess p;
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    umgebung.insert(QStringLiteral("KELVARO_KIND_SCHRITT"), schritt);
    umgebung.insert(QStringLiteral("KELVARO_KIND_DATEN"), daten);
    p.setProcessEnvironment(umgebung);
    p.start(QCoreApplication::applicationFilePath(), {funktion});
    const bool fertig = p.waitForFinished(zeit_ms);
    if (!fertig) {
        p.kill();
        p.waitForFinished(10000);
    }
    const int code = fertig && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return {code, QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

// Whether the process `pid` is gone, or only waits to be reaped (Linux).
inline bool prozess_beendet(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray text = stat.readAll();
    const qsizetype ende = text.lastIndexOf(')');
    return ende < 0 || text.mid(ende + 2, 1) == "Z";
}

}  // namespace testbib

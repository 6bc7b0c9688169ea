#pragma once
// The window manager openbox on the test's X server, for what only a window manager does (a
// frame, the keyboard handed to a closed dialog's parent): started with the object, ended with
// it. Ready once it frames a window.
//
//   testbib::Openbox verwalter;
//   QVERIFY2(verwalter.laeuft(), qPrintable(verwalter.fehler()));

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace testbib {

class Openbox {
public:
    Openbox() {
        if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) {
            fehler_ = QStringLiteral("openbox is missing (Debian package openbox)");
            return;
        }
        p_.setProgram(QStringLiteral("openbox"));
        p_.setArguments({QStringLiteral("--sm-disable")});
        p_.setStandardOutputFile(QProcess::nullDevice());
        p_.setStandardErrorFile(QProcess::nullDevice());
        p_.start();
        if (!p_.waitForStarted(10000)) {
            fehler_ = p_.errorString();
            return;
        }
        // A window mapped while openbox is still starting may stay unframed: a new one is
        // shown until one is framed.
        QElapsedTimer uhr;
        uhr.start();
        while (uhr.elapsed() < 30000) {
            QWidget probe;
            probe.resize(200, 100);
            probe.show();
            if (!QTest::qWaitForWindowExposed(&probe)) continue;
            if (QTest::qWaitFor([&probe] { return !probe.windowHandle()->frameMargins().isNull(); }, 2000)) {
                bereit_ = true;
                return;
            }
        }
        fehler_ = QStringLiteral("openbox frames no window");
    }
    ~Openbox() {
        if (p_.state() == QProcess::NotRunning) return;
        p_.terminate();
        if (!p_.waitForFinished(10000)) p_.kill();
    }
    Openbox(const Openbox&) = delete;
    Openbox& operator=(const Openbox&) = delete;

    bool laeuft() const { return bereit_; }
    QString fehler() const { return fehler_; }

private:
    QProcess p_;
    bool bereit_ = false;
    QString fehler_;
};

}  // namespace testbib

#pragma once
// An X server of a test's own (Xvfb, no window manager) for what only a real window system
// shows: started with the screen size asked for, ended with the object.
//
//   testbib::Xvfb x(QStringLiteral("1024x600"));
//   QVERIFY2(x.laeuft(), qPrintable(x.fehler()));
//   const testbib::Umgebung anzeige("DISPLAY", x.anzeige());

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace testbib {

class Xvfb {
public:
    explicit Xvfb(const QString& groesse) {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
            fehler_ = QStringLiteral("Xvfb is missing (Debian package xvfb)");
            return;
        }
        // Xvfb picks a free display itself and writes its number once it accepts clients.
        p_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                         QStringLiteral("0"), groesse + QStringLiteral("x24"), QStringLiteral("-nolisten"),
                                         QStringLiteral("tcp")});
        if (!p_.waitForStarted(10000)) {
            fehler_ = p_.errorString();
            return;
        }
        QByteArray nummer;
        while (!nummer.endsWith('\n') && p_.waitForReadyRead(15000)) nummer += p_.readAllStandardOutput();
        if (nummer.trimmed().isEmpty()) {
            fehler_ = QString::fromLocal8Bit(p_.readAllStandardError());
            return;
        }
        anzeige_ = QByteArray(":") + nummer.trimmed();
    }
    ~Xvfb() {
        if (p_.state() == QProcess::NotRunning) return;
        p_.terminate();
        if (!p_.waitForFinished(10000)) p_.kill();
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    bool laeuft() const { return !anzeige_.isEmpty(); }
    QByteArray anzeige() const { return anzeige_; }  // ":N"
    QString fehler() const { return fehler_; }

private:
    QProcess p_;
    QByteArray anzeige_;
    QString fehler_;
};

}  // namespace testbib

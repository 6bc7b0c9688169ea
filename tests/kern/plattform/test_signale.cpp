// A write beyond the limit on the size of a file fails with its error number, in this process
// and in the built program, which the limit would otherwise end.
#include "bib/datenordner.h"
#include "plattform/rechte.h"
#include "plattform/signale.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#ifndef Q_OS_WIN
#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#endif

class TestSignale : public QObject {
    Q_OBJECT

private slots:
    void schreiben_ueber_die_grenze() {
#ifdef Q_OS_WIN
        QSKIP("no limit on the size of a file here");
#else
        testbib::Datenordner ordner;
        plattform::dateigrenze_als_fehler();
        QFile datei(ordner.datei(QStringLiteral("gross.bin")));
        QVERIFY(datei.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        rlimit vorher{};
        getrlimit(RLIMIT_FSIZE, &vorher);
        rlimit neu = vorher;
        neu.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &neu), 0);
        const QByteArray block(4096, 'x');
        const qint64 erste = datei.write(block);
        errno = 0;
        const qint64 zweite = ::write(datei.handle(), block.constData(), size_t(block.size()));
        const int nummer = errno;
        setrlimit(RLIMIT_FSIZE, &vorher);
        QCOMPARE(erste, qint64(4096));
        QCOMPARE(zweite, qint64(-1));
        QCOMPARE(nummer, EFBIG);
#endif
    }

    // The quiet start, every write of it over the limit: the program ends with its own
    // message that its store cannot be opened, not by the signal.
    void programm_unter_der_grenze() {
#ifdef Q_OS_WIN
        QSKIP("no limit on the size of a file here");
#else
        testbib::Datenordner ordner;
        QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
        umgebung.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (plattform::als_root()) umgebung.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        umgebung.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
        QProcess p;
        p.setProcessEnvironment(umgebung);
        p.setChildProcessModifier([] {
            // The signal's disposition as a shell leaves it, whatever this process set.
            signal(SIGXFSZ, SIG_DFL);
            rlimit grenze{};
            getrlimit(RLIMIT_FSIZE, &grenze);
            grenze.rlim_cur = 0;
            setrlimit(RLIMIT_FSIZE, &grenze);
        });
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kelvaro"), {QStringLiteral("--auto")});
        QVERIFY(p.waitForStarted(10000));
        if (!p.waitForFinished(90000)) {
            p.kill();
            p.waitForFinished();
            QFAIL("did not finish");
        }
        const QString fehler = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(p.exitStatus() == QProcess::NormalExit, qPrintable(fehler));
        QCOMPARE(p.exitCode(), 1);
        QVERIFY2(fehler.contains(QStringLiteral("Die Datenbank konnte nicht geöffnet werden.")), qPrintable(fehler));
#endif
    }
};

QTEST_GUILESS_MAIN(TestSignale)
#include "test_signale.moc"

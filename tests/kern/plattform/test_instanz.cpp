// The instance marker: another process holding it is seen, the lock ends with that process,
// and the marker's folder is private to the user.
#include "plattform/instanz.h"
#include "plattform/laufsperre.h"
#include "bib/umgebung.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <iostream>
#include <string>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets or unsets an environment variable for one scope.
using testbib::Umgebung;

int mode_von(const QString& pfad) {
    struct stat info {};
    if (lstat(QFile::encodeName(pfad).constData(), &info) != 0) return -1;
    return int(info.st_mode & 0777);
}

}  // namespace

class TestInstanz : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> laufzeit;
    std::unique_ptr<Umgebung> xdg;

    // A second program instance: a child that holds the marker until its input closes.
    bool halter_starten(QProcess& kind, const QString& name = QStringLiteral("Kelvaro.SingleInstance")) {
        kind.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--halten"), name});
        if (!kind.waitForStarted(10000)) return false;
        while (!kind.canReadLine())
            if (!kind.waitForReadyRead(10000)) return false;
        return kind.readLine().trimmed() == "bereit";
    }

private slots:
    void init() {
        laufzeit = std::make_unique<QTemporaryDir>();
        QVERIFY(laufzeit->isValid());
        xdg = std::make_unique<Umgebung>("XDG_RUNTIME_DIR", laufzeit->path());
    }
    void cleanup() {
        xdg.reset();
        laufzeit.reset();
    }

    // The run lock in the data folder: another process's lock is seen whatever its runtime
    // folder, and a lock left by a killed process is free again.
    void laufsperre_anderer_prozess() {
        QTemporaryDir daten;
        QVERIFY(daten.isValid());
        QProcess kind;
        {
            // The holder has another runtime folder than this process: the lock does not care.
            QTemporaryDir andere;
            Umgebung ihre("XDG_RUNTIME_DIR", andere.path());
            kind.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--laufsperre"), daten.path()});
            QVERIFY(kind.waitForStarted(10000));
        }
        while (!kind.canReadLine()) QVERIFY(kind.waitForReadyRead(10000));
        QCOMPARE(kind.readLine().trimmed(), QByteArray("bereit"));

        plattform::Laufsperre hier(daten.path());
        QVERIFY(!hier.nehmen());
        QVERIFY(!hier.gehalten());
        QCOMPARE(hier.halter(), kind.processId());

        ::kill(pid_t(kind.processId()), SIGKILL);
        QVERIFY(kind.waitForFinished(10000));
        QVERIFY(hier.nehmen());
        QVERIFY(hier.gehalten());
        QVERIFY(hier.nehmen());  // taking it again while held changes nothing
        hier.freigeben();
        QVERIFY(!hier.gehalten());
    }

    void anderer_prozess() {
        plattform::Instanzmarke marke;
        QVERIFY(marke.gesetzt());
        QCOMPARE(QFileInfo(marke.datei()).absolutePath(), QDir(laufzeit->path()).absolutePath());
        QVERIFY(!marke.andere_instanz_laeuft());

        QProcess kind;
        QVERIFY(halter_starten(kind));
        QVERIFY(marke.andere_instanz_laeuft());
        // Asking does not disturb either lock.
        QVERIFY(marke.andere_instanz_laeuft());

        kind.closeWriteChannel();
        QVERIFY(kind.waitForFinished(10000));
        QCOMPARE(kind.exitCode(), 0);
        QVERIFY(!marke.andere_instanz_laeuft());
    }

    // A crashed instance leaves its file behind, but not its lock.
    void abgestuerzter_prozess() {
        QProcess kind;
        QVERIFY(halter_starten(kind));
        plattform::Instanzmarke marke;
        QVERIFY(marke.andere_instanz_laeuft());
        kind.kill();
        QVERIFY(kind.waitForFinished(10000));
        QVERIFY(QFile::exists(marke.datei()));
        QVERIFY(!marke.andere_instanz_laeuft());
    }

    void andere_namen_stoeren_nicht() {
        QProcess kind;
        QVERIFY(halter_starten(kind, QStringLiteral("Anderes.Programm")));
        plattform::Instanzmarke marke;
        QVERIFY(!marke.andere_instanz_laeuft());
        kind.closeWriteChannel();
        QVERIFY(kind.waitForFinished(10000));
    }

    // Two markers in one process see each other, and dropping one leaves the other's lock.
    void zwei_marken_im_prozess() {
        plattform::Instanzmarke erste;
        {
            plattform::Instanzmarke zweite;
            QVERIFY(erste.andere_instanz_laeuft());
            QVERIFY(zweite.andere_instanz_laeuft());
        }
        QVERIFY(!erste.andere_instanz_laeuft());
        QProcess kind;
        QVERIFY(halter_starten(kind));
        QVERIFY(erste.andere_instanz_laeuft());
        kind.closeWriteChannel();
        QVERIFY(kind.waitForFinished(10000));
    }

    void name_bleibt_im_ordner() {
        plattform::Instanzmarke marke(QStringLiteral("../../ausbruch/x"));
        QVERIFY(marke.gesetzt());
        QCOMPARE(QFileInfo(marke.datei()).absolutePath(), QDir(laufzeit->path()).absolutePath());
    }

    void ordner_ohne_xdg_data() {
        QTest::addColumn<QString>("xdg_wert");  // "<fehlt>": unset
        QTest::newRow("unset") << "<fehlt>";
        QTest::newRow("leer") << "";
        QTest::newRow("relativ") << "run/user";
        QTest::newRow("fehlt") << "/gibt/es/nicht";
    }
    void ordner_ohne_xdg() {
        QFETCH(QString, xdg_wert);
        QTemporaryDir temp;
        const Umgebung tmpdir("TMPDIR", temp.path());
        const Umgebung ohne("XDG_RUNTIME_DIR", xdg_wert == u"<fehlt>" ? std::nullopt : std::optional(xdg_wert));
        const QString erwartet = QDir(temp.path()).filePath(QStringLiteral("kelvaro-%1").arg(getuid()));
        QCOMPARE(plattform::laufzeitordner(), erwartet);
        QCOMPARE(mode_von(erwartet), 0700);
        plattform::Instanzmarke marke;
        QVERIFY(marke.gesetzt());
        QCOMPARE(QFileInfo(marke.datei()).absolutePath(), erwartet);
        QCOMPARE(mode_von(marke.datei()), 0600);
    }

    void fremder_ordner_wird_nicht_benutzt() {
        QTemporaryDir temp;
        const Umgebung tmpdir("TMPDIR", temp.path());
        const Umgebung ohne("XDG_RUNTIME_DIR", std::nullopt);
        const QString ordner = QDir(temp.path()).filePath(QStringLiteral("kelvaro-%1").arg(getuid()));

        // Our own folder with too wide rights is tightened.
        QVERIFY(QDir().mkpath(ordner));
        QVERIFY(chmod(QFile::encodeName(ordner).constData(), 0777) == 0);
        QCOMPARE(plattform::laufzeitordner(), ordner);
        QCOMPARE(mode_von(ordner), 0700);
        QVERIFY(QDir(ordner).removeRecursively());

        // A link planted under that name is refused.
        QTemporaryDir woanders;
        QVERIFY(QFile::link(woanders.path(), ordner));
        QCOMPARE(plattform::laufzeitordner(), QString());
        plattform::Instanzmarke marke;
        QVERIFY(!marke.gesetzt());
        QVERIFY(!marke.andere_instanz_laeuft());
        QVERIFY(QDir(woanders.path()).isEmpty());
        QVERIFY(QFile::remove(ordner));

        // A folder of another user is refused (only root can make one for the test).
        if (geteuid() != 0) return;
        QVERIFY(QDir().mkpath(ordner));
        QVERIFY(chmod(QFile::encodeName(ordner).constData(), 0777) == 0);
        QVERIFY(chown(QFile::encodeName(ordner).constData(), 65534, 65534) == 0);
        QCOMPARE(plattform::laufzeitordner(), QString());
        QCOMPARE(mode_von(ordner), 0777);
    }
};

int main(int argc, char** argv) {
    if (argc > 2 && qstrcmp(argv[1], "--laufsperre") == 0) {
        QCoreApplication app(argc, argv);
        plattform::Laufsperre sperre(QString::fromLocal8Bit(argv[2]));
        if (!sperre.nehmen()) return 2;
        std::cout << "bereit" << std::endl;
        std::string zeile;
        while (std::getline(std::cin, zeile)) {
        }
        return 0;
    }
    if (argc > 2 && qstrcmp(argv[1], "--halten") == 0) {
        QCoreApplication app(argc, argv);
        plattform::Instanzmarke marke(QString::fromUtf8(argv[2]));
        if (!marke.gesetzt()) return 2;
        std::cout << "bereit" << std::endl;
        std::string zeile;
        while (std::getline(std::cin, zeile)) {
        }
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestInstanz test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_instanz.moc"

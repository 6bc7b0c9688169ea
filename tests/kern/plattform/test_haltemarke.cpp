// The mark that tells every process that another holds a file's concern (an import writes the
// store): seen from another process and within this one, gone with its holder however that
// ends, kept while any of several holders lives, and looked at without creating, writing or
// flushing anything.
#include "plattform/haltemarke.h"

#include "bib/flushzaehler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <iostream>
#include <memory>
#include <string>

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// A holder in a child process, which keeps the mark until its input closes.
std::unique_ptr<QProcess> halter(const QString& datei) {
    auto kind = std::make_unique<QProcess>();
    kind->start(QCoreApplication::applicationFilePath(), {s("--halten"), datei});
    if (!kind->waitForStarted(10000)) return nullptr;
    while (!kind->canReadLine())
        if (!kind->waitForReadyRead(20000)) return nullptr;
    if (kind->readLine().trimmed() != "bereit") return nullptr;
    return kind;
}

}  // namespace

class TestHaltemarke : public QObject {
    Q_OBJECT

private slots:
    // How the holder ends: its input closes (a clean end) or it is killed; either way the mark
    // goes with it, and the file it leaves never counts as held.
    void anderer_prozess_data() {
        QTest::addColumn<bool>("toeten");
        QTest::newRow("endet") << false;
        QTest::newRow("kill -9") << true;
    }
    void anderer_prozess() {
        QFETCH(bool, toeten);
        QTemporaryDir ordner;
        const QString datei = ordner.filePath(s("marke"));
        QVERIFY(!plattform::Haltemarke::gehalten(datei));
        // Looking at a mark nobody set makes no file.
        QVERIFY(!QFileInfo::exists(datei));
        auto kind = halter(datei);
        QVERIFY(kind);
        QVERIFY(plattform::Haltemarke::gehalten(datei));
        if (toeten) {
            kind->kill();
        } else {
            kind->closeWriteChannel();
        }
        QVERIFY(kind->waitForFinished(10000));
        QVERIFY(QFileInfo::exists(datei));
        QVERIFY(!plattform::Haltemarke::gehalten(datei));
        // A new holder takes the file left behind.
        const plattform::Haltemarke wieder(datei);
        QVERIFY(wieder.gesetzt());
        QVERIFY(plattform::Haltemarke::gehalten(datei));
    }

    // Two holders, in this process and another: the mark stays while either lives, and a
    // mark of this process is seen here too.
    void mehrere_halter() {
        QTemporaryDir ordner;
        const QString datei = ordner.filePath(s("marke"));
        auto kind = halter(datei);
        QVERIFY(kind);
        {
            const plattform::Haltemarke hier(datei);
            QVERIFY(hier.gesetzt());
            kind->closeWriteChannel();
            QVERIFY(kind->waitForFinished(10000));
            QCOMPARE(kind->exitCode(), 0);
            QVERIFY(plattform::Haltemarke::gehalten(datei));
        }
        QVERIFY(!plattform::Haltemarke::gehalten(datei));
    }

    // A look changes nothing on the disk: no flush, the file's bytes and time as they were,
    // held or not.
    void ansehen_schreibt_nichts() {
        QTemporaryDir ordner;
        const QString datei = ordner.filePath(s("marke"));
        auto marke = std::make_unique<plattform::Haltemarke>(datei);
        QVERIFY(marke->gesetzt());
        QCOMPARE(QFileInfo(datei).size(), 0);
        const QDateTime geaendert = QFileInfo(datei).lastModified();
        for (bool gehalten : {true, false}) {
            const qint64 vorher = testbib::flushes();
            for (int i = 0; i < 1000; ++i) QCOMPARE(plattform::Haltemarke::gehalten(datei), gehalten);
            QCOMPARE(testbib::flushes() - vorher, 0);
            QCOMPARE(QFileInfo(datei).size(), 0);
            QCOMPARE(QFileInfo(datei).lastModified(), geaendert);
            marke.reset();
        }
    }

    // A folder that cannot take the file: the mark is not set, and nothing is held.
    void ordner_fehlt() {
        QTemporaryDir ordner;
        const QString datei = ordner.filePath(s("fehlt/marke"));
        const plattform::Haltemarke marke(datei);
        QVERIFY(!marke.gesetzt());
        QVERIFY(!plattform::Haltemarke::gehalten(datei));
    }
};

int main(int argc, char** argv) {
    if (argc > 2 && qstrcmp(argv[1], "--halten") == 0) {
        QCoreApplication app(argc, argv);
        const plattform::Haltemarke marke(QString::fromLocal8Bit(argv[2]));
        if (!marke.gesetzt()) return 2;
        std::cout << "bereit" << std::endl;
        std::string zeile;
        while (std::getline(std::cin, zeile)) {
        }
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestHaltemarke test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_haltemarke.moc"

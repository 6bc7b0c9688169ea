// The program's way out with work still queued: a thousand picture fetches to a server that
// never answers, and the process ends within seconds, with exit code 0 and nothing on standard
// error, through auftraege::ausgang as main takes it and also in a program without the guard.
// Each case runs in a child process of this test, which quits.
#include "auftraege/ausgang.h"
#include "bilder/bilder.h"
#include "http/http.h"

#include "bib/datenordner.h"
#include "bib/testweb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include <memory>

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

constexpr int ABRUFE = 1000;
const char* const MARKE = "jetzt beenden";

}  // namespace

class TestAusgang : public QObject {
    Q_OBJECT

private slots:
    // The child: queues the fetches behind the silent server, waits until they are on their way,
    // says so on standard output and quits the chosen way.
    void kind() {
        const QString schritt = qEnvironmentVariable("KELVARO_KIND_SCHRITT");
        if (schritt.isEmpty()) QSKIP("runs only as a child process");
        testbib::Datenordner ordner;
        // A server that holds every request for as long as the process lives: the program's
        // proxy, behind which every host is unreachable. Never destroyed, so it outlasts
        // everything that could still knock.
        auto* web = new testbib::Testweb;
        const auto nie = testbib::nie_antworten(*web, s("www.unerreichbar.test"), s("/bild.png"));
        http::netzhaken_setzen(web->proxy_adresse(), web->ca_pem());
        for (int i = 0; i < ABRUFE; ++i) bilder::holen(QStringLiteral("http://www.unerreichbar.test/bild.png?n=%1").arg(i));
        QVERIFY(QTest::qWaitFor([&] { return nie->wartende() > 0; }, 10000));
        std::printf("%s\n", MARKE);
        std::fflush(stdout);
        if (schritt == u"geordnet") {
            auftraege::ausgang();
            QVERIFY(auftraege::ausgang_begonnen());
            // From now on a fetch is answered at once, with no picture.
            QObject kontext;
            QString pfad = s("<keine>");
            bilder::holen(s("http://www.unerreichbar.test/spaet.png"), &kontext, [&](const QString& p) { pfad = p; });
            QTRY_COMPARE_WITH_TIMEOUT(pfad, QString(), 2000);
        }
    }

    void beenden_data() {
        QTest::addColumn<QString>("schritt");
        // The stop ends the running transfers within about a second, long before the eight
        // seconds they allow themselves; the queue never runs.
        QTest::newRow("wie main") << s("geordnet");
        QTest::newRow("ohne waechter") << s("ohne_ausgang");
    }
    void beenden() {
        QFETCH(QString, schritt);
        constexpr int HOECHSTENS_MS = 5000;  // from the marker to the end of the process
        QProcess kind;
        QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
        umgebung.insert(s("KELVARO_KIND_SCHRITT"), schritt);
        kind.setProcessEnvironment(umgebung);
        QElapsedTimer uhr;
        QByteArray ausgabe;
        connect(&kind, &QProcess::readyReadStandardOutput, this, [&] {
            ausgabe += kind.readAllStandardOutput();
            if (!uhr.isValid() && ausgabe.contains(MARKE)) uhr.start();
        });
        kind.start(QCoreApplication::applicationFilePath(), {s("kind")});
        QVERIFY(kind.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(uhr.isValid() || kind.state() == QProcess::NotRunning, 30000);
        QVERIFY2(uhr.isValid(), ausgabe.constData());
        // Far beyond the bound, far below the hours a queue behind a silent server would take.
        const bool geendet = QTest::qWaitFor([&] { return kind.state() == QProcess::NotRunning; }, 30000);
        const qint64 dauer = uhr.elapsed();
        if (!geendet) {
            kind.kill();
            kind.waitForFinished();
        }
        ausgabe += kind.readAllStandardOutput();
        const QByteArray fehler = kind.readAllStandardError();
        QVERIFY2(geendet, qPrintable(s("still running after %1 ms").arg(dauer)));
        QCOMPARE(kind.exitStatus(), QProcess::NormalExit);
        QVERIFY2(kind.exitCode() == 0, ausgabe.right(3000).constData());
        QVERIFY2(fehler.trimmed().isEmpty(), fehler.left(3000).constData());
        QVERIFY2(dauer <= HOECHSTENS_MS, qPrintable(s("%1 ms").arg(dauer)));
    }
};

QTEST_GUILESS_MAIN(TestAusgang)
#include "test_ausgang.moc"

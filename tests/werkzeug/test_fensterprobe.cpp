// The window probe against a small window of its own on an X server of its own: the ping is
// answered on the window's thread, so a thread held up shows as answers that wait for it (past
// the bound as none), and an answer's time spans the hold-up. The window holds until the test
// lets it go, never for a set time.

#include "bib/xvfb.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

// The window: shown, then commands on standard input, one at a time: "halten PFAD" holds its
// thread until the file PFAD exists ("haelt <ms>" before, "frei <ms>" after, wall clock);
// "ende" quits.
int fenster_main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget fenster;
    fenster.setWindowTitle(s("Probefenster"));
    const bool gross = argc > 2 && QByteArray(argv[2]) == "gross";
    fenster.resize(gross ? 500 : 200, gross ? 400 : 100);
    fenster.show();
    QSocketNotifier leser(0, QSocketNotifier::Read);
    QObject::connect(&leser, &QSocketNotifier::activated, [&app] {
        char zeile[1024];
        if (!std::fgets(zeile, sizeof zeile, stdin)) {
            app.quit();
            return;
        }
        const QByteArray befehl = QByteArray(zeile).trimmed();
        if (befehl.startsWith("halten ")) {
            const QString pfad = QString::fromLocal8Bit(befehl.mid(7));
            std::printf("haelt %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
            std::fflush(stdout);
            while (!QFile::exists(pfad)) QThread::msleep(2);
            std::printf("frei %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
            std::fflush(stdout);
        } else if (befehl == "ende") {
            app.quit();
        }
    });
    QTimer::singleShot(0, [] {
        std::puts("bereit");
        std::fflush(stdout);
    });
    return app.exec();
}

QString probe() { return QCoreApplication::applicationDirPath() + s("/kelvaro-fensterprobe"); }

struct Zeile {
    qint64 zeit = 0;
    std::optional<qint64> antwort;
};

QList<Zeile> csv(const QString& pfad) {
    QFile datei(pfad);
    QList<Zeile> zeilen;
    if (!datei.open(QIODevice::ReadOnly)) return zeilen;
    for (const QByteArray& z : datei.readAll().split('\n')) {
        const QList<QByteArray> teile = z.split(',');
        bool gut = false;
        const qint64 zeit = teile.value(0).toLongLong(&gut);
        if (!gut || teile.size() != 3) continue;
        Zeile zeile{zeit, std::nullopt};
        if (teile[2] != "keine") zeile.antwort = teile[2].toLongLong();
        zeilen << zeile;
    }
    return zeilen;
}

bool warten(const std::function<bool()>& bedingung, int grenze_ms = 30000) {
    return QTest::qWaitFor(bedingung, grenze_ms);
}

// The next line of the window's output that starts with `wort`, its number after it.
std::optional<qint64> melden(QProcess& fenster, const QByteArray& wort) {
    std::optional<qint64> wert;
    warten([&] {
        while (fenster.canReadLine()) {
            const QByteArray zeile = fenster.readLine().trimmed();
            if (zeile.startsWith(wort)) {
                wert = zeile.mid(wort.size()).trimmed().toLongLong();
                return true;
            }
        }
        fenster.waitForReadyRead(20);
        return false;
    });
    return wert;
}

// Three answers to pings of another client, sent to the root window as a program sends its
// answer.
bool fremde_antworten(const QByteArray& anzeige) {
    xcb_connection_t* x = xcb_connect(anzeige.constData(), nullptr);
    if (xcb_connection_has_error(x)) return false;
    const auto atom = [x](const char* name) {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(r);
        return a;
    };
    const xcb_window_t wurzel = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    for (uint32_t nummer = 1; nummer <= 3; ++nummer) {
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = wurzel;
        e.type = atom("WM_PROTOCOLS");
        e.data.data32[0] = atom("_NET_WM_PING");
        e.data.data32[1] = nummer;
        xcb_send_event(x, 0, wurzel, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&e));
    }
    // A round trip: the server has taken them before the connection closes.
    free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    xcb_disconnect(x);
    return true;
}

}  // namespace

class TestFensterprobe : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Xvfb> xvfb;

private slots:
    void initTestCase() {
        xvfb = std::make_unique<testbib::Xvfb>(s("640x480"));
        QVERIFY2(xvfb->laeuft(), qPrintable(xvfb->fehler()));
    }
    void cleanupTestCase() { xvfb.reset(); }

    void gehaltenes_fenster() {
        QTemporaryDir ordner;
        QVERIFY(ordner.isValid());
        QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
        umgebung.insert(s("DISPLAY"), QString::fromLatin1(xvfb->anzeige()));
        umgebung.insert(s("QT_QPA_PLATFORM"), s("xcb"));
        // The probed process, and a larger window of another one that never holds: the probe
        // keeps to its process.
        QProcess fenster, anderes;
        for (auto [p, art] : {std::pair{&fenster, "klein"}, std::pair{&anderes, "gross"}}) {
            p->setProcessEnvironment(umgebung);
            p->start(QCoreApplication::applicationFilePath(), {s("--fenster"), s(art)});
            QVERIFY(p->waitForStarted(10000));
        }
        auto ende = qScopeGuard([&fenster, &anderes] {
            for (QProcess* p : {&fenster, &anderes}) {
                p->kill();
                p->waitForFinished(10000);
            }
        });
        QVERIFY(melden(fenster, "bereit"));
        QVERIFY(melden(anderes, "bereit"));

        // One probe waits for every answer, the other gives up after 300 ms.
        const QString lang = ordner.filePath(s("lang.csv")), kurz = ordner.filePath(s("kurz.csv"));
        const QString pid = QString::number(fenster.processId());
        QProcess messer, melder;
        for (auto [p, datei, grenze] : {std::tuple{&messer, lang, "60000"}, std::tuple{&melder, kurz, "300"}}) {
            p->setProcessEnvironment(umgebung);
            p->setProcessChannelMode(QProcess::MergedChannels);
            p->start(probe(), {s("--pid"), pid, s("--csv"), datei, s("--takt"), s("20"), s("--grenze"), s(grenze)});
            QVERIFY2(p->waitForStarted(10000), qPrintable(p->errorString()));
        }
        QVERIFY2(warten([&] { return csv(lang).size() >= 3 && csv(kurz).size() >= 3; }), "no answers before the hold-up");

        const QString los = ordner.filePath(s("los"));
        fenster.write(("halten " + los + "\n").toLocal8Bit());
        const std::optional<qint64> gehalten = melden(fenster, "haelt");
        QVERIFY(gehalten);
        // Three probes past the bound during the hold-up: the other probe sent during it too.
        QVERIFY2(warten([&] {
                     int ohne = 0;
                     for (const Zeile& z : csv(kurz)) ohne += !z.antwort && z.zeit >= *gehalten;
                     return ohne >= 3;
                 }),
                 "no probe went unanswered while the window was held");
        // Answers to another client's pings (a window manager's) pass the root window too: they
        // answer none of the probe's.
        const qint64 fremd = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(fremde_antworten(xvfb->anzeige()));
        // The hold-up goes on well past them: two more probes give up after they came.
        QVERIFY(warten([&] {
            int ohne = 0;
            for (const Zeile& z : csv(kurz)) ohne += !z.antwort && z.zeit >= fremd;
            return ohne >= 2;
        }));
        QFile(los).open(QIODevice::WriteOnly);
        const std::optional<qint64> frei = melden(fenster, "frei");
        QVERIFY(frei);
        QVERIFY2(warten([&] {
                     const QList<Zeile> z = csv(lang);
                     return !z.isEmpty() && z.back().zeit > *frei;
                 }),
                 "no answers after the hold-up");
        fenster.write("ende\n");
        QVERIFY(fenster.waitForFinished(30000));
        // The probes end with the process and print their figures.
        for (QProcess* p : {&messer, &melder}) {
            QVERIFY(p->waitForFinished(30000));
            QVERIFY2(p->readAll().contains("gesamt"), "no figures at the end");
        }

        int waehrend = 0;
        for (const Zeile& z : csv(lang)) {
            QVERIFY2(z.antwort, "the probe without a bound gave up");
            if (z.zeit < *gehalten) continue;
            if (z.zeit < *frei) {
                // Answered only once the thread went on: at least the rest of the hold-up.
                ++waehrend;
                QVERIFY2(*z.antwort >= *frei - z.zeit - 5,
                         qPrintable(s("answer %1 ms for a probe %2 ms before the release").arg(*z.antwort).arg(*frei - z.zeit)));
            }
        }
        QVERIFY2(waehrend >= 1, "no probe sent during the hold-up");
    }

    // The close request reaches the window as its title bar's button does: the last window
    // closed, the process ends.
    void schliessen() {
        QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
        umgebung.insert(s("DISPLAY"), QString::fromLatin1(xvfb->anzeige()));
        umgebung.insert(s("QT_QPA_PLATFORM"), s("xcb"));
        QProcess fenster;
        fenster.setProcessEnvironment(umgebung);
        fenster.start(QCoreApplication::applicationFilePath(), {s("--fenster")});
        QVERIFY(fenster.waitForStarted(10000));
        auto ende = qScopeGuard([&fenster] {
            fenster.kill();
            fenster.waitForFinished(10000);
        });
        QVERIFY(melden(fenster, "bereit"));
        // The window is found once it is mapped; until then the request finds none.
        QProcess p;
        p.setProcessEnvironment(umgebung);
        QVERIFY(warten([&] {
            p.start(probe(), {s("--schliessen"), s("--pid"), QString::number(fenster.processId())});
            return p.waitForFinished(10000) && p.exitCode() == 0;
        }));
        QVERIFY(fenster.waitForFinished(30000));
        QCOMPARE(fenster.exitStatus(), QProcess::NormalExit);
    }

    // The figures of a file: nearest-rank median and 99th percentile, "keine" counted as over
    // 250 ms and apart, each phase from its mark to the next.
    void auswerten() {
        QTemporaryDir ordner;
        QFile datei(ordner.filePath(s("p.csv")));
        QVERIFY(datei.open(QIODevice::WriteOnly));
        datei.write("zeit_ms,uhrzeit,antwort_ms\n500,x,7\n");
        // Before the phases: 7 ms; phase a: 1..100 ms; phase b: 250, 251 and one without answer.
        for (int i = 1; i <= 100; ++i) datei.write(QByteArray::number(1000 + i) + ",x," + QByteArray::number(101 - i) + "\n");
        datei.write("2000,x,250\n2001,x,251\n2002,x,keine\n");
        datei.close();
        QFile phasen(ordner.filePath(s("phasen.txt")));
        QVERIFY(phasen.open(QIODevice::WriteOnly));
        phasen.write("1001 a\n2000 b\n");
        phasen.close();
        QProcess p;
        p.start(probe(), {s("--auswerten"), datei.fileName(), phasen.fileName()});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        const auto zeile = [&](const QString& name) {
            for (const QString& z : text.split(u'\n'))
                if (z.startsWith(name + u' ')) return z.simplified();
            return QString();
        };
        QCOMPARE(zeile(s("gesamt")), s("gesamt 104 Proben Median 51 ms 99. Perzentil 250 ms Maximum 251 ms über 250 ms 2 ohne Antwort 1"));
        QCOMPARE(zeile(s("(vor den Phasen)")), s("(vor den Phasen) 1 Proben Median 7 ms 99. Perzentil 7 ms Maximum 7 ms über 250 ms 0 ohne Antwort 0"));
        QCOMPARE(zeile(s("a")), s("a 100 Proben Median 50 ms 99. Perzentil 99 ms Maximum 100 ms über 250 ms 0 ohne Antwort 0"));
        QCOMPARE(zeile(s("b")), s("b 3 Proben Median 250 ms 99. Perzentil 251 ms Maximum 251 ms über 250 ms 2 ohne Antwort 1"));
    }

    void falsche_angaben_data() {
        QTest::addColumn<QStringList>("angaben");
        QTest::newRow("nichts") << QStringList();
        QTest::newRow("pid kein zahl") << QStringList{s("--pid"), s("x")};
        QTest::newRow("takt zu kurz") << QStringList{s("--pid"), s("1"), s("--takt"), s("9")};
        QTest::newRow("grenze ohne wert") << QStringList{s("--pid"), s("1"), s("--grenze")};
        QTest::newRow("unbekannt") << QStringList{s("--pid"), s("1"), s("--schnell"), s("1")};
        QTest::newRow("auswerten ohne datei") << QStringList{s("--auswerten"), s("/gibt/es/nicht.csv")};
    }
    void falsche_angaben() {
        QFETCH(QStringList, angaben);
        QProcess p;
        p.start(probe(), angaben);
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(p.readAllStandardOutput().isEmpty());
        QVERIFY(!p.readAllStandardError().isEmpty());
    }
};

int main(int argc, char** argv) {
    if (argc > 1 && QByteArray(argv[1]) == "--fenster") return fenster_main(argc, argv);
    QCoreApplication app(argc, argv);
    TestFensterprobe test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_fensterprobe.moc"

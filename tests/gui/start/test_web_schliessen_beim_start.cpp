// Closing the built program at any moment of its start-up schedule: started on a data folder
// with the terms accepted, on an X server of its own (Xvfb, no window manager), its main window
// is asked to close as a window manager asks (WM_DELETE_WINDOW) at moments from 0 to 3 s after
// it shows. The program ends, and no further window of it (a message box) is mapped on the way.
#include "agb/agb.h"
#include "bib/datenordner.h"
#include "bib/programmstart.h"
#include "db/datenbank.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <optional>

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

// The X server the test watches: every top-level window mapped on it, with the process that
// owns it (_NET_WM_PID, which Qt sets on every window of its own).
class Anzeige {
public:
    explicit Anzeige(const QByteArray& name) : x_(XOpenDisplay(name.constData())) {
        if (!x_) return;
        pid_atom_ = XInternAtom(x_, "_NET_WM_PID", False);
        // Without a window manager every top-level window is a child of the root: its mapping
        // is reported there.
        XSelectInput(x_, DefaultRootWindow(x_), SubstructureNotifyMask);
        XSync(x_, False);
    }
    ~Anzeige() {
        if (x_) XCloseDisplay(x_);
    }
    Anzeige(const Anzeige&) = delete;
    Anzeige& operator=(const Anzeige&) = delete;

    bool offen() const { return x_ != nullptr; }

    // The windows of process `pid` mapped since the last call, in the order they were.
    std::vector<Window> neu_gezeigt(qint64 pid) {
        std::vector<Window> fenster;
        while (XPending(x_) > 0) {
            XEvent e;
            XNextEvent(x_, &e);
            if (e.type != MapNotify || e.xmap.override_redirect) continue;  // menus and tips
            if (prozess(e.xmap.window) == pid) fenster.push_back(e.xmap.window);
        }
        return fenster;
    }

    QString titel(Window w) {
        char* name = nullptr;
        QString t;
        if (XFetchName(x_, w, &name) && name) t = QString::fromLocal8Bit(name);
        if (name) XFree(name);
        return t;
    }

    // What a window manager sends when the user clicks the window's close button.
    void schliessen(Window w) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(x_, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(XInternAtom(x_, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(x_, w, False, NoEventMask, &e);
        XFlush(x_);
    }

private:
    qint64 prozess(Window w) {
        Atom typ = None;
        int format = 0;
        unsigned long anzahl = 0, rest = 0;
        unsigned char* daten = nullptr;
        qint64 pid = -1;
        if (XGetWindowProperty(x_, w, pid_atom_, 0, 1, False, XA_CARDINAL, &typ, &format, &anzahl, &rest, &daten) ==
                Success &&
            daten && format == 32 && anzahl == 1)
            pid = qint64(*reinterpret_cast<unsigned long*>(daten));
        if (daten) XFree(daten);
        return pid;
    }

    Display* x_ = nullptr;
    Atom pid_atom_ = None;
};

}  // namespace

class TestWebSchliessenBeimStart : public QObject {
    Q_OBJECT

    QProcess xvfb;
    QByteArray anzeige;

private slots:
    void initTestCase() {
        QVERIFY2(!QStandardPaths::findExecutable(s("Xvfb")).isEmpty(), "Xvfb is missing (Debian package xvfb)");
        // Xvfb picks a free display itself and writes its number once it accepts clients.
        xvfb.start(s("Xvfb"), {s("-displayfd"), s("1"), s("-screen"), s("0"), s("1366x768x24"), s("-nolisten"), s("tcp")});
        QVERIFY2(xvfb.waitForStarted(10000), qPrintable(xvfb.errorString()));
        QByteArray nummer;
        while (!nummer.endsWith('\n') && xvfb.waitForReadyRead(15000)) nummer += xvfb.readAllStandardOutput();
        QVERIFY2(!nummer.trimmed().isEmpty(), xvfb.readAllStandardError().constData());
        anzeige = QByteArray(":") + nummer.trimmed();
    }
    void cleanupTestCase() {
        xvfb.terminate();
        if (!xvfb.waitForFinished(10000)) xvfb.kill();
    }

    // The moments span the schedule: before its first check, around the version check (1.2 s),
    // the tour (1.4 s), the logo and the backup (1.5 s), the tidy-up (2 s), the access check
    // (2.5 s) and the notices (3 s).
    void schliessen_data() {
        QTest::addColumn<int>("nach_ms");
        for (int ms : {0, 600, 1150, 1300, 1450, 1600, 2100, 2600, 3000}) QTest::newRow(qPrintable(s("%1 ms").arg(ms))) << ms;
    }
    void schliessen() {
        QFETCH(int, nach_ms);
        testbib::Fensterordner ordner;
        {
            // An existing data folder with the terms accepted; a close asks nothing.
            db::Datenbank datenbank;
            agb::zustimmung_speichern(datenbank, agb::aktuelle(datenbank));
            datenbank.einstellung_setzen(s("schliessen_bestaetigen"), s("0"));
            datenbank.schliessen();
        }
        Anzeige x(anzeige);
        QVERIFY(x.offen());

        QProcessEnvironment umgebung = testbib::programmumgebung(ordner);
        umgebung.insert(s("DISPLAY"), QString::fromLatin1(anzeige));
        umgebung.insert(s("QT_QPA_PLATFORM"), s("xcb"));
        QProcess p;
        p.setProcessEnvironment(umgebung);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(testbib::programmdatei(), {});
        QVERIFY2(p.waitForStarted(10000), qPrintable(p.errorString()));
        const auto ende = qScopeGuard([&p] {
            if (p.state() != QProcess::NotRunning) {
                p.kill();
                p.waitForFinished(10000);
            }
        });

        std::optional<Window> hauptfenster;
        QElapsedTimer uhr;
        uhr.start();
        while (!hauptfenster && p.state() == QProcess::Running && uhr.elapsed() < 90000) {
            const auto gezeigt = x.neu_gezeigt(p.processId());
            if (!gezeigt.empty()) hauptfenster = gezeigt.front();
            else p.waitForFinished(20);
        }
        QVERIFY2(hauptfenster, qPrintable(s("no window shown: ") + QString::fromLocal8Bit(p.readAll().right(3000))));

        QTest::qWait(nach_ms);
        QStringList weitere;
        for (Window w : x.neu_gezeigt(p.processId())) weitere << x.titel(w);
        x.schliessen(*hauptfenster);
        // The way out takes well under 2 s on a quiet machine; the bound only tells an end from
        // a program that stays.
        uhr.restart();
        while (p.state() != QProcess::NotRunning && uhr.elapsed() < 30000) {
            for (Window w : x.neu_gezeigt(p.processId())) weitere << x.titel(w);
            p.waitForFinished(20);
        }
        for (Window w : x.neu_gezeigt(p.processId())) weitere << x.titel(w);
        const QString ausgabe = QString::fromLocal8Bit(p.readAll());
        QVERIFY2(p.state() == QProcess::NotRunning,
                 qPrintable(s("still running 30 s after the close; windows shown: ") + weitere.join(s(", "))));
        QVERIFY2(weitere.isEmpty(), qPrintable(s("windows shown beside the main window: ") + weitere.join(s(", "))));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(p.exitCode() == 0, qPrintable(ausgabe.right(3000)));
        // No check of the schedule met the closed store.
        QVERIFY2(!ausgabe.contains(s("Datenbankverbindung ist geschlossen")), qPrintable(ausgabe.right(3000)));
    }
};

QTEST_MAIN(TestWebSchliessenBeimStart)
#include "test_web_schliessen_beim_start.moc"

// Closing the built program amid its start-up schedule: started on a data folder with the terms
// accepted, on an X server of its own (Xvfb, no window manager), its main window is asked to
// close as a window manager asks (WM_DELETE_WINDOW) at points of the schedule the program itself
// marks: when the window shows, and when a document fetch of the schedule reaches the test's
// proxy, which holds it until the close is sent and then drops it, so its job ends on the way out.
// The program ends, and no further window of it (a message box) is mapped on the way.
#include "agb/agb.h"
#include "bib/datenordner.h"
#include "bib/programmstart.h"
#include "bib/xvfb.h"
#include "db/datenbank.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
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

    std::unique_ptr<testbib::Xvfb> xvfb;
    QByteArray anzeige;

private slots:
    void initTestCase() {
        xvfb = std::make_unique<testbib::Xvfb>(s("1366x768"));
        QVERIFY2(xvfb->laeuft(), qPrintable(xvfb->fehler()));
        anzeige = xvfb->anzeige();
    }
    void cleanupTestCase() { xvfb.reset(); }

    // The points: the window shown, before any check of the schedule; the first document fetch
    // (the logo, due with the backup check at 1.5 s, before the tidy-up, the access check and the
    // notices); the second (the notices at 3 s, before the shop rules, the terms and the
    // configuration). Each point is the program's own, however late a loaded machine makes it.
    void schliessen_data() {
        QTest::addColumn<int>("abrufe");
        QTest::newRow("beim zeigen") << 0;
        QTest::newRow("beim ersten abruf") << 1;
        QTest::newRow("beim zweiten abruf") << 2;
    }
    void schliessen() {
        QFETCH(int, abrufe);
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

        // The program's document fetches go through this proxy, which answers nothing.
        QTcpServer proxy;
        QVERIFY(proxy.listen(QHostAddress::LocalHost));
        std::vector<std::unique_ptr<QTcpSocket>> gehalten;
        const auto annehmen = [&proxy, &gehalten] {
            while (QTcpSocket* verbindung = proxy.nextPendingConnection()) gehalten.emplace_back(verbindung);
        };
        const QString proxyadresse = s("http://127.0.0.1:%1").arg(proxy.serverPort());

        QProcessEnvironment umgebung = testbib::programmumgebung(ordner);
        umgebung.insert(s("DISPLAY"), QString::fromLatin1(anzeige));
        umgebung.insert(s("QT_QPA_PLATFORM"), s("xcb"));
        umgebung.insert(s("http_proxy"), proxyadresse);
        umgebung.insert(s("https_proxy"), proxyadresse);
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

        QStringList weitere;
        uhr.restart();
        while (int(gehalten.size()) < abrufe && p.state() == QProcess::Running && uhr.elapsed() < 90000) {
            for (Window w : x.neu_gezeigt(p.processId())) weitere << x.titel(w);
            proxy.waitForNewConnection(20);
            annehmen();
        }
        QVERIFY2(int(gehalten.size()) >= abrufe,
                 qPrintable(s("%1 of %2 document fetches seen").arg(gehalten.size()).arg(abrufe)));
        for (Window w : x.neu_gezeigt(p.processId())) weitere << x.titel(w);
        x.schliessen(*hauptfenster);
        // The held fetches fail now, while the program is on its way out.
        for (const auto& verbindung : gehalten) verbindung->abort();
        // The way out takes well under 2 s on a quiet machine; the bound only tells an end from
        // a program that stays.
        uhr.restart();
        while (p.state() != QProcess::NotRunning && uhr.elapsed() < 30000) {
            for (Window w : x.neu_gezeigt(p.processId())) weitere << x.titel(w);
            annehmen();
            for (const auto& verbindung : gehalten) verbindung->abort();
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

// The main window's close request while the import dialog blocks it, on a real X server (an Xvfb
// of its own, no window manager): a window manager's WM_DELETE_WINDOW for a window under a modal
// one is dropped by Qt, and heard while the import's watcher lives; the dialog's own request
// goes its usual way in both cases. The test function `kind` runs in a child of this executable
// on that server, one row per child; outside such a child it skips itself.
#include "importdialog/importdialog.h"

#include "bib/kindprozess.h"
#include "bib/umgebung.h"
#include "bib/xvfb.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

// Counts the close events a window receives.
class Schliessungen : public QObject {
public:
    int anzahl = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Close) ++anzahl;
        return false;
    }
};

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

// What a window manager sends when the window's close button is pressed.
void schliessbitte_senden(xcb_connection_t* c, WId fenster) {
    xcb_client_message_event_t e;
    std::memset(&e, 0, sizeof e);
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = xcb_window_t(fenster);
    e.type = atom(c, "WM_PROTOCOLS");
    e.data.data32[0] = atom(c, "WM_DELETE_WINDOW");
    e.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, xcb_window_t(fenster), XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    xcb_flush(c);
}

}  // namespace

class TestSchliessbitte : public QObject {
    Q_OBJECT

    static bool im_kind() { return qEnvironmentVariableIsSet("KELVARO_KIND_SCHRITT"); }

private slots:
    void auf_eigenem_server() {
        if (im_kind()) QSKIP("runs in the parent only");
        const testbib::Xvfb xvfb(s("1024x600"));
        QVERIFY2(xvfb.laeuft(), qPrintable(xvfb.fehler()));
        QTemporaryDir daten;
        const testbib::Umgebung anzeige("DISPLAY", xvfb.anzeige());
        const testbib::Umgebung plattform("QT_QPA_PLATFORM", "xcb");
        for (const char* schritt : {"ohne", "mit"}) {
            const auto [code, text] = testbib::kindprozess(s("kind"), s(schritt), daten.path(), 60000);
            QVERIFY2(code == 0, qPrintable(s(schritt) + u'\n' + text.right(3000)));
        }
    }

    void kind() {
        if (!im_kind()) QSKIP("runs in a child on its own X server");
        const bool mit = qEnvironmentVariable("KELVARO_KIND_SCHRITT") == s("mit");
        auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        QVERIFY(x11 && x11->connection());

        QWidget haupt;
        haupt.resize(400, 300);
        Schliessungen haupt_zu;
        haupt.installEventFilter(&haupt_zu);
        haupt.show();
        QVERIFY(QTest::qWaitForWindowExposed(&haupt));
        QDialog dialog(&haupt);
        dialog.setModal(true);
        dialog.resize(200, 100);
        Schliessungen dialog_zu;
        dialog.installEventFilter(&dialog_zu);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(QApplication::activeModalWidget() == &dialog);

        std::shared_ptr<QAbstractNativeEventFilter> wache;
        if (mit) {
            wache = importdialog::schliessbitte_hoeren(&dialog);
            QVERIFY(wache);
        }
        // The dialog's request after the main window's: the server keeps their order, so once
        // the dialog has its close the main window's request has been dealt with.
        schliessbitte_senden(x11->connection(), haupt.winId());
        schliessbitte_senden(x11->connection(), dialog.winId());
        QTRY_COMPARE_WITH_TIMEOUT(dialog_zu.anzahl, 1, 20000);
        if (mit) {
            QTRY_COMPARE_WITH_TIMEOUT(haupt_zu.anzahl, 1, 20000);
            QVERIFY(!haupt.isVisible());
        } else {
            QCOMPARE(haupt_zu.anzahl, 0);
            QVERIFY(haupt.isVisible());
        }
    }
};

QTEST_MAIN(TestSchliessbitte)
#include "test_schliessbitte.moc"

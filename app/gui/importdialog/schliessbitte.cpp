// The close request of a window that the running import blocks. Qt drops a window manager's
// close request (WM_DELETE_WINDOW) for a window under a modal one, so the main window's close
// button would do nothing while the import dialog writes, and the request would be lost. On X11
// the request is heard here and handed to the window as its own close(), which the main window
// answers with its quit (and the import's roll-back through beim_beenden).
#include "importdialog/importdialog.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#ifdef KELVARO_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace importdialog {

namespace {

#ifdef KELVARO_XCB
xcb_atom_t atom(xcb_connection_t* verbindung, const char* name) {
    xcb_intern_atom_reply_t* antwort =
        xcb_intern_atom_reply(verbindung, xcb_intern_atom(verbindung, 0, uint16_t(std::strlen(name)), name), nullptr);
    if (!antwort) return XCB_ATOM_NONE;
    const xcb_atom_t a = antwort->atom;
    std::free(antwort);
    return a;
}

class Schliessbitte final : public QAbstractNativeEventFilter {
public:
    Schliessbitte(QWidget* ausser, xcb_connection_t* verbindung)
        : ausser_(ausser), protokolle_(atom(verbindung, "WM_PROTOCOLS")), loeschen_(atom(verbindung, "WM_DELETE_WINDOW")) {}

    bool nativeEventFilter(const QByteArray& art, void* nachricht, qintptr*) override {
        if (art != "xcb_generic_event_t" || protokolle_ == XCB_ATOM_NONE || loeschen_ == XCB_ATOM_NONE) return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(nachricht);
        if ((e->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
        const auto* c = reinterpret_cast<const xcb_client_message_event_t*>(e);
        if (c->format != 32 || c->type != protokolle_ || c->data.data32[0] != loeschen_) return false;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // The dialog's own close request goes its usual way (ignored while it writes).
            if (w == ausser_ || !w->windowHandle() || w->windowHandle()->winId() != WId(c->window)) continue;
            // After this event: the close must not run inside the event dispatch.
            QMetaObject::invokeMethod(w, [w = QPointer<QWidget>(w)] { if (w) w->close(); }, Qt::QueuedConnection);
            break;
        }
        return false;
    }

private:
    QPointer<QWidget> ausser_;
    xcb_atom_t protokolle_;
    xcb_atom_t loeschen_;
};
#endif

}  // namespace

std::shared_ptr<QAbstractNativeEventFilter> schliessbitte_hoeren(QWidget* ausser) {
#ifdef KELVARO_XCB
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return nullptr;
    auto filter = std::make_shared<Schliessbitte>(ausser, x11->connection());
    QCoreApplication::instance()->installNativeEventFilter(filter.get());
    return std::shared_ptr<QAbstractNativeEventFilter>(filter.get(), [filter](QAbstractNativeEventFilter* f) {
        if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(f);
    });
#else
    Q_UNUSED(ausser);
    return nullptr;
#endif
}

}  // namespace importdialog

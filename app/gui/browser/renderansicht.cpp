#include "browser/renderansicht.h"

#include <QObject>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace browser {

QWebEngineView* verborgene_ansicht(QWebEnginePage* seite, QObject* besitzer, const QString& objektname) {
    // No parent: a child of a visible dialog would be laid out and painted inside it.
    auto* ansicht = new QWebEngineView();
    if (!objektname.isEmpty()) ansicht->setObjectName(objektname);
    // No window manager places or decorates it, so it stays where it is put below.
    ansicht->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                            Qt::X11BypassWindowManagerHint);
    ansicht->setAttribute(Qt::WA_ShowWithoutActivating, true);
    // Rendered, yet not mapped on a screen.
    ansicht->setAttribute(Qt::WA_DontShowOnScreen, true);
    // Qt maps the window all the same when the engine's render widget arrives in a view that
    // is already shown (with the page's first load): it then lies far outside every screen
    // instead of over the program's windows, where it would take their clicks.
    ansicht->setGeometry(-30000, -30000, 1280, 900);
    if (seite) ansicht->setPage(seite);
    if (besitzer) {
        QPointer<QWebEngineView> schwach(ansicht);
        QObject::connect(besitzer, &QObject::destroyed, ansicht, [schwach] {
            if (schwach) {
                schwach->setPage(nullptr);
                delete schwach.data();
            }
        });
    }
    return ansicht;
}

}  // namespace browser

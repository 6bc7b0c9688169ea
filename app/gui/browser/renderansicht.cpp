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
    ansicht->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    ansicht->setAttribute(Qt::WA_ShowWithoutActivating, true);
    // Rendered, yet never mapped on a screen (no position far outside the screen needed).
    ansicht->setAttribute(Qt::WA_DontShowOnScreen, true);
    ansicht->resize(1280, 900);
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

#include "browser/dienst.h"

#include "webjs/produktdaten.h"

#include <QPointer>
#include <QWebEnginePage>

namespace browser {

const QString& dienst_js() {
    static const QString js = QStringLiteral(
        "(() => { try { return !!(navigator.serviceWorker && navigator.serviceWorker.controller); } "
        "catch (e) { return false; } })()");
    return js;
}

bool dienst_gesteuert(const QVariant& antwort) { return antwort.typeId() == QMetaType::Bool && antwort.toBool(); }

void dienst_fragen(QWebEnginePage* seite, QObject* kontext, std::function<void(bool gesteuert)> antwort) {
    if (!seite) return;
    QPointer<QObject> halter(kontext);
    seite->runJavaScript(dienst_js(), webjs::DATEN_WELT, [halter, antwort = std::move(antwort)](const QVariant& a) {
        if (!halter) return;
        antwort(dienst_gesteuert(a));
    });
}

}  // namespace browser

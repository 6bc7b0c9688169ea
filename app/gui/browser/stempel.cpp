#include "browser/stempel.h"

#include "basis/fehler.h"
#include "basis/uhr.h"
#include "webjs/produktdaten.h"

#include <QPointer>
#include <QWebEnginePage>

namespace browser {

void skript_gestempelt(QWebEnginePage* seite, QObject* kontext, const Stempel& stempel, quint64 marke,
                       const QString& js, std::function<void(const QVariant&)> antwort, const char* ort) {
    if (!seite || !kontext) return;
    QPointer<QObject> halter(kontext);
    QPointer<QWebEnginePage> gefragt(seite);
    const Stempel* stand = &stempel;
    seite->runJavaScript(js, webjs::DATEN_WELT,
                         [halter, gefragt, stand, marke, antwort = std::move(antwort), ort](const QVariant& wert) {
                             // The stamp lives in the context object: read it only while that lives.
                             if (!halter || !gefragt || !stand->gilt(marke) || !antwort) return;
                             basis::geschuetzt(ort, [&] { antwort(wert); });
                         });
}

void einmal_gestempelt(int ms, QObject* kontext, const Stempel& stempel, quint64 marke, std::function<void()> arbeit,
                       const char* ort) {
    if (!kontext) return;
    const Stempel* stand = &stempel;
    // The clock drops the timer with its context, so the stamp is alive whenever this runs.
    basis::einmal(ms, kontext, [stand, marke, arbeit = std::move(arbeit), ort] {
        if (!stand->gilt(marke) || !arbeit) return;
        basis::geschuetzt(ort, arbeit);
    });
}

}  // namespace browser

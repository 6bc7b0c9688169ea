#include "browser/stempel.h"
#include "browser/offene_antworten.h"

#include "basis/fehler.h"
#include "basis/uhr.h"
#include "webjs/produktdaten.h"

#include <QPointer>
#include <QWebEnginePage>

#include <vector>

namespace browser {

namespace {

struct OffeneAntwort {
    quint64 nummer;
    QPointer<QObject> halter;
    QPointer<QWebEnginePage> seite;
    const Stempel* stand;
    quint64 marke;
};

std::vector<OffeneAntwort>& offene() {
    static std::vector<OffeneAntwort> liste;
    return liste;
}

void beantwortet(quint64 nummer) {
    std::erase_if(offene(), [nummer](const OffeneAntwort& a) { return a.nummer == nummer; });
}

}  // namespace

void skript_gestempelt(QWebEnginePage* seite, QObject* kontext, const Stempel& stempel, quint64 marke,
                       const QString& js, std::function<void(const QVariant&)> antwort, const char* ort) {
    if (!seite || !kontext) return;
    QPointer<QObject> halter(kontext);
    QPointer<QWebEnginePage> gefragt(seite);
    const Stempel* stand = &stempel;
    static quint64 naechste = 0;
    const quint64 nummer = ++naechste;
    if (antwort) offene().push_back({nummer, halter, gefragt, stand, marke});
    seite->runJavaScript(js, webjs::DATEN_WELT,
                         [nummer, halter, gefragt, stand, marke, antwort = std::move(antwort), ort](const QVariant& wert) {
                             beantwortet(nummer);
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

namespace detail {

QList<QPointer<QWebEnginePage>> seiten_mit_offener_antwort() {
    // The stamp lives in the context object: read it only while that lives.
    std::erase_if(offene(), [](const OffeneAntwort& a) { return !a.halter || !a.seite || !a.stand->gilt(a.marke); });
    QList<QPointer<QWebEnginePage>> seiten;
    for (const OffeneAntwort& a : offene()) seiten << a.seite;
    return seiten;
}

}  // namespace detail

}  // namespace browser

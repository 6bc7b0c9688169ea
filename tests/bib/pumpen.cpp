#include "bib/pumpen.h"

#include "browser/offene_antworten.h"
#include "browser/seite.h"
#include "lauf/lebende_laeufe.h"

#include <QApplication>
#include <QHash>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

namespace testbib {

namespace {

using Gehalten = std::function<bool(const QWebEnginePage&)>;

// Every page met so far, with the address whose load last ended in it.
QHash<const QWebEnginePage*, QUrl>& beendet() {
    static QHash<const QWebEnginePage*, QUrl> seiten;
    return seiten;
}

// A page asked for an address reports its load only later, after a new renderer started on a
// busy machine: until then isLoading() is false, but the address asked for is already there
// and its load has not ended.
bool unterwegs(const QWebEnginePage& seite) {
    auto eintrag = beendet().find(&seite);
    if (eintrag == beendet().end()) {
        auto* s = const_cast<QWebEnginePage*>(&seite);
        QObject::connect(s, &QWebEnginePage::loadFinished, s, [s] { beendet()[s] = s->requestedUrl(); });
        QObject::connect(s, &QObject::destroyed, [s] { beendet().remove(s); });
        // A page met at rest that shows something has ended its load (perhaps redirected).
        const bool ruhig = !seite.isLoading() && !seite.url().isEmpty();
        eintrag = beendet().insert(&seite, ruhig ? seite.requestedUrl() : QUrl());
    }
    if (seite.isLoading()) return true;
    const QUrl gefragt = seite.requestedUrl();
    return !gefragt.isEmpty() && gefragt != eintrag.value() && gefragt != seite.url();
}

bool laedt(const QWebEnginePage* seite, const Gehalten& gehalten) {
    return seite && unterwegs(*seite) && !(gehalten && gehalten(*seite));
}

bool laedt_unter(const QObject& wurzel, const Gehalten& gehalten) {
    for (const QWebEnginePage* seite : wurzel.findChildren<QWebEnginePage*>())
        if (laedt(seite, gehalten)) return true;
    for (const QWebEngineView* ansicht : wurzel.findChildren<QWebEngineView*>())
        if (laedt(ansicht->page(), gehalten)) return true;
    return false;
}

}  // namespace

bool seite_laedt(const QList<QPointer<const QObject>>& wurzeln, const Gehalten& gehalten) {
    for (const QPointer<const QObject>& wurzel : wurzeln)
        if (wurzel && laedt_unter(*wurzel, gehalten)) return true;
    // The program's own pages, wherever their owner keeps them (a run on the stack, say).
    for (const QPointer<browser::BrowserSeite>& seite : browser::detail::lebende_seiten())
        if (laedt(seite.data(), gehalten)) return true;
    // A page that has loaded may still work on what the program waits for: a price run's
    // reading, or a dialog step's script that has not answered yet.
    if (lauf::detail::ein_lauf_wartet_auf_seite(gehalten)) return true;
    for (const QPointer<QWebEnginePage>& seite : browser::detail::seiten_mit_offener_antwort())
        if (seite && !(gehalten && gehalten(*seite))) return true;
    if (!qApp) return false;
    if (laedt_unter(*qApp, gehalten)) return true;
    for (const QWidget* fenster : QApplication::topLevelWidgets()) {
        if (const auto* ansicht = qobject_cast<const QWebEngineView*>(fenster))
            if (laedt(ansicht->page(), gehalten)) return true;
        if (laedt_unter(*fenster, gehalten)) return true;
    }
    return false;
}

}  // namespace testbib

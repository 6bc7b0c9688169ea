#include "bib/pumpen.h"

#include <QApplication>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

namespace testbib {

namespace {

using Gehalten = std::function<bool(const QWebEnginePage&)>;

bool laedt(const QWebEnginePage* seite, const Gehalten& gehalten) {
    return seite && seite->isLoading() && !(gehalten && gehalten(*seite));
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

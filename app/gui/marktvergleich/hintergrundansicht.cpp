#include "marktvergleich/hintergrundansicht.h"

#include "browser/renderansicht.h"
#include "browser/seite.h"

#include <QWebEnginePage>
#include <QWebEngineView>

namespace marktvergleich {

QWebEngineView* hintergrundansicht(QObject* besitzer, const QString& name) {
    QWebEngineView* ansicht = browser::verborgene_ansicht(nullptr, besitzer, name);
    browser::BrowserSeite* seite = browser::neue_seite(ansicht, browser::STANDARD);
    seite->stumm_setzen(true);
    ansicht->setPage(seite);
    // Shown only on the off-screen host, so that the page lays itself out as for a user.
    ansicht->show();
    return ansicht;
}

void ansicht_freigeben(QWebEngineView* ansicht, QObject* empfaenger) {
    if (!ansicht) return;
    if (empfaenger) QObject::disconnect(ansicht, nullptr, empfaenger, nullptr);
    if (QWebEnginePage* seite = ansicht->page()) seite->triggerAction(QWebEnginePage::Stop);
    ansicht->hide();
    ansicht->deleteLater();
}

}  // namespace marktvergleich

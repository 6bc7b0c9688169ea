#include "browser/seite.h"

#include "basis/text.h"

#include <QList>
#include <QPointer>
#include <QWebEngineSettings>

namespace browser {

namespace {

// Pages made here, so that the end of the process deletes them before their profiles.
QList<QPointer<QWebEnginePage>>& seiten() {
    static QList<QPointer<QWebEnginePage>> liste;
    return liste;
}

}  // namespace

bool konsole_debug_an() {
    return basis::trimmen(qEnvironmentVariable("KELVARO_BROWSER_DEBUG")) == QLatin1String("1");
}

void BrowserSeite::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel stufe, const QString& nachricht, int zeile,
                                            const QString& quelle) {
    if (konsole_debug_an())
        QWebEnginePage::javaScriptConsoleMessage(stufe, nachricht, zeile, quelle);
}

BrowserSeite* neue_seite(QObject* eltern, const QString& name, std::optional<bool> bilder, const Seitenklasse& klasse) {
    QWebEngineProfile* p = profil(name);
    BrowserSeite* seite = klasse ? klasse(p, eltern) : new BrowserSeite(p, eltern);
    seiten().removeIf([](const QPointer<QWebEnginePage>& s) { return s.isNull(); });
    seiten().append(seite);
    if (bilder) seitenbilder_setzen(seite, *bilder);
    return seite;
}

BrowserSeite* bedienseite(QObject* eltern, const QString& name, const Seitenklasse& klasse) {
    return neue_seite(eltern, name, true, klasse);
}

void seitenbilder_setzen(QWebEnginePage* seite, bool an) {
    if (!seite) return;
    seite->settings()->setAttribute(QWebEngineSettings::AutoLoadImages, an);
}

namespace detail {

void seiten_abbauen() {
    const QList<QPointer<QWebEnginePage>> liste = std::exchange(seiten(), {});
    for (const QPointer<QWebEnginePage>& seite : liste) delete seite.data();
}

}  // namespace detail

}  // namespace browser

#pragma once
// The program's web page class and the two ways to make a page in a named browser profile.
// Every page of the program is a BrowserSeite (directly or through a subclass).

#include "browser/profile.h"

#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <QWebEnginePage>

#include <functional>
#include <optional>

namespace browser {

class BrowserSeite : public QWebEnginePage {
    Q_OBJECT
public:
    // Made like a QWebEnginePage. Every page is known to the registry, so that a profile is
    // never deleted while one of its pages lives.
    explicit BrowserSeite(QObject* eltern = nullptr);
    BrowserSeite(QWebEngineProfile* profil, QObject* eltern = nullptr);

    // A page of background work that nobody watches answers the page's dialogs itself, at
    // once and without a box: alert is taken as read, confirm and prompt as cancelled, a
    // file chooser as nothing chosen, a print request is ignored. A box would open a nested
    // event loop on the caller's path, in which the page or its view may be destroyed while
    // the engine still calls from it. Off by default: pages the user works with show them.
    void stumm_setzen(bool an) { stumm_ = an; }
    bool stumm() const { return stumm_; }

signals:
    // An event of one of the program's scripts through the console bridge (token checked,
    // see markttraining/konsole.h). What it holds is still untrusted: receivers check it.
    void skriptmeldung(const QVariantMap& daten);

protected:
    // Console messages of the bridge become `skriptmeldung` (or are dropped when their token
    // or object is not valid). Other console output is noise in normal use: it reaches the
    // engine's own logging only while the environment variable KELVARO_BROWSER_DEBUG,
    // trimmed, is "1" (read anew for every message). Otherwise the message is dropped.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel stufe, const QString& nachricht, int zeile,
                                  const QString& quelle) override;
    void javaScriptAlert(const QUrl& herkunft, const QString& nachricht) override;
    bool javaScriptConfirm(const QUrl& herkunft, const QString& nachricht) override;
    bool javaScriptPrompt(const QUrl& herkunft, const QString& nachricht, const QString& vorgabe,
                          QString* ergebnis) override;
    QStringList chooseFiles(FileSelectionMode modus, const QStringList& bisher, const QStringList& typen) override;

private:
    bool stumm_ = false;
};

// Whether KELVARO_BROWSER_DEBUG, trimmed, is "1" right now.
bool konsole_debug_an();

// Makes a page of a class derived from BrowserSeite from a profile and a parent.
using Seitenklasse = std::function<BrowserSeite*(QWebEngineProfile*, QObject*)>;

template <typename T>
Seitenklasse seitenklasse() {
    return [](QWebEngineProfile* profil, QObject* eltern) -> BrowserSeite* { return new T(profil, eltern); };
}

// A page in profile `name` (made on first use), for work in the background. With `bilder`
// the page loads images or not whatever its profile says; without, it follows the profile.
// A page without parent belongs to the caller.
BrowserSeite* neue_seite(QObject* eltern = nullptr, const QString& name = STANDARD,
                         std::optional<bool> bilder = std::nullopt, const Seitenklasse& klasse = {});

// A page the user works with: images always load.
BrowserSeite* bedienseite(QObject* eltern = nullptr, const QString& name = STANDARD, const Seitenklasse& klasse = {});

// Sets whether `seite` loads images, over its profile's setting; a page already gone is
// ignored.
void seitenbilder_setzen(QWebEnginePage* seite, bool an);

namespace detail {
// Deletes the living pages of `profil`, or of every profile when it is null (the end of the
// process, before the profiles).
void seiten_abbauen(const QWebEngineProfile* profil = nullptr);
// Whether a page was ever made on `profil` in this process: only then has the engine brought
// up its network side and opened its disk cache.
bool hatte_seiten(const QWebEngineProfile* profil);
// Every page of the program that lives, wherever its owner keeps it.
QList<QPointer<BrowserSeite>> lebende_seiten();
}  // namespace detail

}  // namespace browser

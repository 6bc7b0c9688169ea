#pragma once
// The program's web page class. Every page of the program is one (directly or through a
// subclass); it is made like a QWebEnginePage, from a profile and a parent.

#include <QWebEnginePage>

namespace browser {

class BrowserSeite : public QWebEnginePage {
    Q_OBJECT
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    // Pages' console output is noise in normal use: it reaches the engine's own logging only
    // while the environment variable KELVARO_BROWSER_DEBUG, trimmed, is "1" (read anew for
    // every message). Otherwise the message is dropped.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel stufe, const QString& nachricht, int zeile,
                                  const QString& quelle) override;
};

// Whether KELVARO_BROWSER_DEBUG, trimmed, is "1" right now.
bool konsole_debug_an();

}  // namespace browser

#pragma once
// The one off-screen page host: a hidden page that must render (layout, lazy content, a
// desktop-sized viewport) gets a view here that is never shown on any screen, never takes
// the focus and never activates itself. Every hidden page of the program gets its view from
// this function.

#include <QString>

class QObject;
class QWebEnginePage;
class QWebEngineView;

namespace browser {

// A top-level view of 1280 x 900 pixels for `seite`, not shown yet (call show() to let the
// page render). With `besitzer` the view is deleted when the owner goes, unless it went
// before; without one it belongs to the caller. The view never owns the page.
QWebEngineView* verborgene_ansicht(QWebEnginePage* seite, QObject* besitzer = nullptr,
                                   const QString& objektname = QString());

}  // namespace browser

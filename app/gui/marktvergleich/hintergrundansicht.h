#pragma once
// The hidden views the comparison window reads shops' start pages in.

#include <QString>

class QObject;
class QWebEngineView;

namespace marktvergleich {

// A view on the off-screen page host with a page of the default profile; it goes with
// `besitzer` unless released before. Page dialogs are answered silently: a box would open a
// nested loop in which the view may go.
QWebEngineView* hintergrundansicht(QObject* besitzer, const QString& name);

// Lets such a view go: no further signal of it reaches `empfaenger`, loading stops, and it is
// deleted once control is back in the event loop (it may be called from within its own
// page's callback), its page with it.
void ansicht_freigeben(QWebEngineView* ansicht, QObject* empfaenger);

}  // namespace marktvergleich

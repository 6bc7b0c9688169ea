#pragma once
// The stamped scripts (browser/stempel.h) whose answer is still awaited: what a step of a
// dialog waits for in a page that has loaded. Read by the test library's pumped clock.

#include <QList>
#include <QPointer>

class QWebEnginePage;

namespace browser::detail {

// The pages whose stamped script with an answer has not answered yet while its stamp still
// holds and its context lives.
QList<QPointer<QWebEnginePage>> seiten_mit_offener_antwort();

}  // namespace browser::detail

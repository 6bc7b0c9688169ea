#pragma once
// The price runs alive in the process, wherever their owners keep them: whether one waits for
// its page (lauf::Abfragelauf::wartet_auf_seite). Read by the test library's pumped clock.

#include <functional>

class QWebEnginePage;

namespace lauf::detail {

// True while a living run waits for the answer of its page (its load, the reading installed
// before it, or a reading script), unless `ausgenommen` names that page.
bool ein_lauf_wartet_auf_seite(const std::function<bool(const QWebEnginePage&)>& ausgenommen = {});

}  // namespace lauf::detail

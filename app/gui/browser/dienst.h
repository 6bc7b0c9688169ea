#pragma once
// Whether a shop's service worker controls a loaded document. Such a worker answers the page's
// reads, its own and other hosts', from its own store, which neither the profile's missing HTTP
// cache nor the shop reaches; a run that reads a price loads such a document once more past the
// worker (ReloadAndBypassCache), and one still controlled then is not read fresh.

#include <QObject>
#include <QVariant>

#include <functional>

class QWebEnginePage;

namespace browser {

// The question, for the program's own world (webjs::DATEN_WELT), and how its answer reads:
// only a plain yes counts, and what fails to answer reads as no.
const QString& dienst_js();
bool dienst_gesteuert(const QVariant& antwort);

// Asks `seite` in the program's own world, where the page cannot change what navigator
// answers. `antwort` is not called once `kontext` is gone.
void dienst_fragen(QWebEnginePage* seite, QObject* kontext, std::function<void(bool gesteuert)> antwort);

}  // namespace browser

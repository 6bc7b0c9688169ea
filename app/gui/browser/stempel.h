#pragma once
// Stamps for a dialog's page steps. Every new step (a search start, a page load, a check
// step) takes a new generation; script answers and timers carry the generation they were
// started with and are dropped once it is no longer current, or once their dialog is gone.

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <functional>

class QWebEnginePage;

namespace browser {

class Stempel {
public:
    // Starts a new generation; everything stamped earlier becomes stale.
    quint64 neu() { return ++stand_; }
    quint64 stand() const { return stand_; }
    bool gilt(quint64 marke) const { return marke != 0 && marke == stand_; }

private:
    quint64 stand_ = 0;
};

// Runs `js` in the program's script world of `seite`. `antwort` gets the answer only while
// `kontext` lives, `seite` is still alive, and `marke` is still current in `stempel`, which
// `kontext` owns. Exceptions of `antwort` are reported under `ort`.
void skript_gestempelt(QWebEnginePage* seite, QObject* kontext, const Stempel& stempel, quint64 marke,
                       const QString& js, std::function<void(const QVariant&)> antwort, const char* ort);

// A single-shot timer on the program's clock with the same checks.
void einmal_gestempelt(int ms, QObject* kontext, const Stempel& stempel, quint64 marke, std::function<void()> arbeit,
                       const char* ort);

}  // namespace browser

#pragma once
// Whether a page has settled when it is read: its own requests that can carry a price (fetch
// with its body, XMLHttpRequest, inserted scripts and frames, workers, IndexedDB reads) have
// ended. A shop app shows the price it kept at once and then fetches the current one; a page
// read while such a request is open shows what may be the kept price. The counter runs in the
// page's own world from the creation of each document (the only place that sees its calls);
// the question comes from the program's world right when a reading is taken, and asks there
// too whether a service worker controls the document.

#include <QString>
#include <QVariant>

#include <optional>

class QWebEnginePage;

namespace webjs {

// Installs the counter on `seite` for every later document of its main frame (once per page).
void ruhe_einrichten(QWebEnginePage* seite);

// The question as an expression for DATEN_WELT; its value is a JSON text (ruhe_lesen).
const QString& ruhe_frage_js();

struct Ruhe {
    // Whether the document has the counter; without it nothing is known of its requests.
    bool gezaehlt = false;
    int offen = 0;        // open requests
    qint64 stand = 0;     // changes so far (starts and ends)
    double still_ms = 0;  // since the last change, in the page's time
    bool dienst = false;  // a service worker controls the document
};
// The answer, untrusted: anything but the question's form gives nothing.
std::optional<Ruhe> ruhe_lesen(const QVariant& antwort);

// How long nothing may have changed for an answer to count as settled by itself; a page that
// changed more recently is settled once a later question finds nothing changed since.
constexpr double RUHE_STILL_MS = 300;

// Whether `jetzt` is a settled page, given the answer `vorher` of the previous question of the
// same document (nothing for the first): no request open, and none ever made, quiet for
// RUHE_STILL_MS or no change since `vorher`. A document without the counter counts as settled.
bool ruhig(const Ruhe& jetzt, const std::optional<Ruhe>& vorher);

// The answers of one document's readings in turn, each judged against the one before it: a
// worker controls the document, it has settled (ruhig), or not yet (no answer counts as not).
class Ruhefolge {
public:
    enum class Urteil { dienst, ruhig, unruhig };
    Urteil urteilen(const QVariant& antwort);
    // A new document: no answer before the next.
    void vergessen() { letzte_.reset(); }

private:
    std::optional<Ruhe> letzte_;
};

}  // namespace webjs

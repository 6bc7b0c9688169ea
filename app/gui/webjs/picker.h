#pragma once
// Click-to-mark on a shop page: the user clicks the place of a value, and the page answers
// with a CSS selector that finds the same element again (on later visits and on the shop's
// other product pages) plus alternative selectors tried in turn when the first one breaks.
//
// All four scripts run in DATEN_WELT (webjs/produktdaten.h): the marking state and the path
// functions (window.__dnPfad, window.__dnVarianten) live in the program's own JavaScript
// world, so page code can neither read them nor plant a result. The DOM is shared, so the
// hover frame, the hint bar and the click capture work from there. Elements the picker adds
// to a page carry the attribute data-dn; every page script of the program skips them.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace webjs {

// Installs the path functions, the hover frame, the hint bar and the capturing listeners,
// once per page (a second injection does nothing). Marking stays off.
extern const QString PICKER_JS;
// Switches marking on and clears the last result. Any click counts, one dispatched by a
// script too, and the result carries no token: for the program driving the picker itself.
extern const QString PICKER_START_JS;
// Switches marking on for one session of the program (clears the last result): only a
// trusted click, one the user made, ends it, and the result carries `token`. Give every
// session a fresh random token and check it with the two-argument readers below; page code
// can neither read it (it lives in DATEN_WELT) nor make a click count.
QString picker_start_js(const QString& token);
// A fresh random session token for picker_start_js: 32 hexadecimal digits from the system's
// random source.
QString markier_token();
// Switches marking off and clears the last result.
extern const QString PICKER_STOP_JS;
// Its value is the text "null" until a click was caught while marking, then the result as
// JSON ({selektor, varianten, text, token}). Polling leaves the result in place.
extern const QString POLL_JS;

// The hint for a click into the page while no marking runs, when the user expected the click
// to mark a value: a click the page itself does not react to (not on a link, button, form
// control or anything else the page made clickable) shows `text` beside the pointer for a
// few seconds. Installed once per page; a later call only replaces the text, and an empty
// `text` switches the hint off. Runs in DATEN_WELT, after PICKER_JS.
QString klickhinweis_js(const QString& text);

struct Markierung {
    QString selektor;        // main selector of the clicked element
    QStringList varianten;   // alternative selectors, most reliable first
    QString text;            // the element's label, at most 90 characters
};

// What POLL_JS answered, checked: nullopt for "null" (no click yet) and for anything that is
// not a result of the expected shape (no text, no object, an empty or oversized selector).
// Alternatives that are no texts, empty or oversized are dropped, the list is capped, the
// label cut to 90 characters.
std::optional<Markierung> markierung_pruefen(const QVariant& antwort);

// Whether POLL_JS answered anything but "null": a click was caught and marking has ended,
// even when markierung_pruefen refuses the result (a click on the page body gives an empty
// selector). A caller stops polling then instead of waiting for a result that never comes.
bool markierung_beendet(const QVariant& antwort);

// The same for a session started with picker_start_js(token): a result of another session
// (another or no token) is nullopt / false. An empty token matches nothing.
std::optional<Markierung> markierung_pruefen(const QVariant& antwort, const QString& token);
bool markierung_beendet(const QVariant& antwort, const QString& token);

}  // namespace webjs

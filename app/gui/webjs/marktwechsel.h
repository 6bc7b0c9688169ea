#pragma once
// The market-switch page scripts: the recorder that reports the user's clicks and inputs
// through the console bridge, the replay of a learned recipe for a target market, the
// enumeration of a shop's market chooser and the check whether a page shows a market.
// All of them run in DATEN_WELT (webjs/produktdaten.h): page code can neither read their
// globals nor plant a result there, while the DOM (and so reading and clicking) is shared.
// Data go in as JSON literals in one pass; what the scripts answer is checked here.

#include "basis/json.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace webjs {

// The recorder: installs its listeners once per document and evaluates to true. Each action
// becomes one info-level console message: the bridge prefix (markttraining/konsole.h) and
// the recorder event as JSON. Sensitive fields and invisible elements report nothing.
const QString& training_js();

// Replay of `schritte` for the target market `ziel`: evaluates at once to {gestartet: true}
// and leaves its result in the world's `__kvMarktWiedergabeErgebnis`.
QString wiedergabe_js(const basis::Json& schritte, const QString& ziel);
// The expression that reads the replay's result ("null" while it runs).
QString wiedergabe_ergebnis_js();

// The most markets a chain's list is taken with (real chains have several thousand), and the
// most characters of their names together as the answer writes them (escapes included), so
// that the answer stays within the size a page answer may have. A list cut at either bound is
// answered with `abgeschnitten` true.
inline constexpr qsizetype MAX_MARKTLISTE = 10000;
inline constexpr qsizetype MAX_MARKTZEICHEN = 600000;

// Enumeration of the market chooser that `schritte` open; result in `__kvMarktlisteErgebnis`.
QString marktliste_js(const basis::Json& schritte);
QString marktliste_ergebnis_js();

// Whether the page shows `ziel` as its market; evaluates to the JSON text of the check.
QString pruefung_js(const QString& ziel);

// Checked readers of the answers: nullopt while no result is there (or the answer is no
// object); otherwise a record with the known members in order, each of its type and within
// its size (`ok`/`passt` true only when the answer says true), unknown members dropped.
std::optional<basis::Json> wiedergabe_ergebnis_lesen(const QVariant& antwort);
std::optional<basis::Json> marktliste_ergebnis_lesen(const QVariant& antwort);
std::optional<basis::Json> pruefung_lesen(const QVariant& antwort);

}  // namespace webjs

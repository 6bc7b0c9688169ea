#pragma once
// Reading a shop's search result page with its search template, and learning that template
// from one marked element of one hit card: the page scripts and the checks of what they
// answer. Both scripts use no page globals and run in DATEN_WELT.

#include "basis/json.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace webjs {

// The hit reader's script template; "__VORLAGE__" takes the template record.
extern const QString TREFFER_VORLAGE;
// The card finder's script template; "__SELEKTOR__" takes the marked element's selector.
extern const QString KARTE_VORLAGE;

// The hit reader for one result page. `vorlage` is a search template: its selectors under
// the stored names (`treffer_selektor`, `titel_selektor`, `preis_selektor`, `link_selektor`,
// `marke_selektor`, `nummer_selektor`) or the short ones (`treffer`, `titel`, ...); an
// absent, empty or non-text value is the empty text. `hoechstens` of 0 or less means 30.
// The script's value is the JSON text of the hit list.
QString treffer_lesen_js(const basis::Json& vorlage, qint64 hoechstens = 30);

// The card finder for the element that `selektor` (the picker's selector) finds first. The
// script's value is the JSON text of the finding or "null".
QString karte_erkennen_js(const QString& selektor = {});

// What the hit reader answered, checked: a JSON list of at most `hoechstens` hits (30 for 0
// or less), each with `titel` (never empty), `preis_text`, `url` (http/https or ""), `marke`,
// `artikelnummer`, `ean`, `quelle_merkmale` ("Attribut" or "strukturierte Daten" with an
// EAN, else "") and
// `rohtext`, texts capped. Anything unreadable gives an empty list.
basis::Json vorlagen_treffer_lesen(const QVariant& antwort, qint64 hoechstens);

// What the card finder answered, checked: an object with `karte` (not empty), `anzahl`
// (>= 0), `feld`, `rueckfall` and `text` (at most 120 characters); nullopt for "null" and
// for anything unreadable.
std::optional<basis::Json> karte_lesen(const QVariant& antwort);

}  // namespace webjs

#pragma once
// Finding where a product page shows its values without the user's help: the scored
// detection of price, name, tier price, unit price, number, content and availability
// positions (with the page's block and product state and its product data record), two
// simpler first-fit position finders, field proposals from the product data record, and
// the checks of what the scripts answer.
//
// The scripts run in DATEN_WELT (webjs/produktdaten.h): they build on the picker's path
// functions (webjs/picker.h) and the product data reader, which must live in the same world.

#include "basis/json.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <optional>

namespace webjs {

// The kinds of field the detection knows, in its default order.
const QStringList& ERKENNBARE_ARTEN();
// "preis", "grundpreis", "staffel".
bool ist_preisart(const QString& art);

// The kind for a field name ("Grundpreis" -> "grundpreis", "Artikelnummer" -> "nummer", ...);
// a name without a known word is "preis" for a price field, else "bezeichnung".
QString art_aus_name(const QString& name, bool ist_preis);

// The detection requests ({index, art, ist_preis}) for a source's field list: one per field
// except the product image, `index` the field's position in the whole list. Absent or empty
// `felder` ask for every kind of ERKENNBARE_ARTEN (index = its position there).
basis::Json erkennen_anfragen(const std::optional<basis::Json>& felder = std::nullopt);

// The detection script for `felder` (see erkennen_anfragen). It installs the picker first;
// `frisch` drops the cached product data record so the data are read anew. Its value is the
// JSON text of the detection result {daten, seite, sperre, zustand, ueberschrift}, the last the
// text of the product's heading ("" without one).
QString erkennen_js(const std::optional<basis::Json>& felder = std::nullopt, bool frisch = true);

// What erkennen_js answered, checked against the requests it was built from: `daten` as
// daten_pruefen keeps it, without a price the page shows as old (preise::statt_datenpreis);
// `seite` exactly one entry per request in request order, a current price's place never one
// whose amount the page shows as old (its box, or for a value in markup the page's struck
// prices: preise::im_umfeld_preis, preise::datenpreis) (an entry
// whose index or kind does not match its request, or is malformed, counts as not found;
// selectors checked for type and size, alternatives capped, texts cut to 140 characters);
// `sperre` and `zustand` null or a known {art, text} with the program's own text;
// `ueberschrift` a text of at most 300 characters. nullopt
// when the answer is no JSON object text.
std::optional<basis::Json> erkennung_pruefen(const QVariant& antwort, const basis::Json& anfragen);

// Field proposals ({name, selektor "@key", selektor_alt [], ist_preis, wert}) for a product
// data record: keys offered by default (every key with `alle`), tier keys only when prices
// and quantities pair up, price keys first.
basis::Json vorschlag_aus_daten(const basis::Json& daten, bool alle = false);
basis::Json vorschlag_aus_daten(const std::map<QString, QString>& daten, bool alle = false);

// The first-fit finder for a non-empty field list (requests as erkennen_anfragen builds
// them from it). The picker must already be installed in the page. Its value is the JSON
// text of a list with one {index, gefunden, selektor, text} per request.
QString auto_viele_js(const basis::Json& felder);
// What auto_viele_js answered, checked against its requests as erkennung_pruefen checks
// `seite` (texts cut to 120 characters). Unreadable answers give every request not found.
basis::Json auto_viele_pruefen(const QVariant& antwort, const basis::Json& anfragen);

// The first-fit finder of one price position; its value is the JSON text {selektor, text}
// or "null". The picker must already be installed in the page.
extern const QString AUTO_JS;
// What AUTO_JS answered, checked: {selektor, text} (text at most 90 characters) or nullopt.
std::optional<basis::Json> auto_pruefen(const QVariant& antwort);

}  // namespace webjs

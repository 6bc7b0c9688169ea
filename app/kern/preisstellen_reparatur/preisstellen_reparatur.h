#pragma once
// The rules of the price-location repair, shared by the price run (which repairs broken
// positions while it reads a page) and the article dialog's automatic detection: merging
// repeated position detections, field roles and broken fields, candidate position sets,
// the same-product check and the tier-table rules.
//
// Pure functions: records in and out are JSON values; an argument that is null counts as
// an empty record or list, a missing key as null, and an empty value like a missing one.
// Nothing here keeps state, and no argument is changed.

#include "basis/json.h"
#include "preise/staffeln.h"

#include <QString>
#include <QStringList>

#include <set>
#include <utility>
#include <vector>

namespace preisstellen_reparatur {

// ---- Detection results ----------------------------------------------------------------

// Scrolls the page to 45 % of its height and back after 100 ms, so lazily built parts of a
// product page appear before the next detection attempt. Run without a result callback.
extern const QString ERKENNUNG_SCROLL_JS;

// Pause before the next detection attempt: 650, 900 or 1400 ms for attempt 0, 1, 2 and
// later, plus a quarter of the page wait (null counts as 0, fractions cut, clamped to
// 0..12000).
int erkennungs_pause(int versuch, const basis::Json& warte_ms = nullptr);

// Number of non-blank entries of a text whose entries are separated by "|".
int listenlaenge(const basis::Json& wert);

// Whether a detection result shows a price: a structured price or tier price above 0, or
// a found page element of a price field (by its `index` in `felder`) holding an accepted price.
bool erkennung_hat_preis(const basis::Json& gefunden, const basis::Json& felder);

// Whether the detected tier texts make a complete table: at least two prices, as many
// quantities, and as many readable tiers.
bool erkennung_staffel_vollstaendig(const basis::Json& gefunden);

// One-line JSON text of what a detection found (seven structured values, the found page
// elements): two attempts with the same text found the same.
QString erkennung_signatur(const basis::Json& gefunden);

// Merges a new detection result into the accumulated one and returns a new record with
// `daten`, `seite`, `sperre` and `zustand`. Different identity values (sku, gtin, mpn,
// name) drop what was accumulated: the page shows another product now.
basis::Json erkennung_zusammenfuehren(const basis::Json& basis, const basis::Json& neu);

// ---- Field roles and broken fields --------------------------------------------------

// The role of a field record from its `name` (case-folded, substring tests) and its
// `ist_preis`: "ean", "hersteller_nr", "streichpreis", "staffelmenge", "staffelpreis",
// "grundpreis", "preis", "bezeichnung", "nummer", "bild", "aktion", "verfuegbar",
// "inhalt", or "sonst:<trimmed folded name>:text".
QString feldrolle(const basis::Json& feld);

// The role a stored template gives a field name (the last step of feldrolle).
QString vorlagen_feldrolle(const basis::Json& feld);

// Roles the page's structured product data can supply, with their data key, in order.
const std::vector<std::pair<QString, QString>>& DATENWEGE();
// The data key of a role; empty when the role has none.
QString datenweg(const QString& rolle);

// Field ids compare as JSON values (1 and 1.0 are the same id).
using Idmenge = std::set<basis::Json>;

// The ids of the fields whose reading counts as broken: not "ok", and the tier fields
// when the tier table read is incomplete. Throws basis::Eingabefehler for a field without `id`.
Idmenge defekte_felder(const basis::Json& felder, const basis::Json& ergebnisse);

// Whether the posting needs a repair. Throws basis::Eingabefehler for a field without `id`.
bool reparatur_noetig(const basis::Json& felder, const basis::Json& ergebnisse,
                      const basis::Json& artikel = nullptr);

// Fingerprint of a result list: per result [feld_id, wert, zahl, status, ausweichweg].
QString signatur(const basis::Json& ergebnisse);

// The reading ways of a field record: `selektor`, then the entries of `selektor_alt` (a list
// or its JSON text; a plain text counts as one way), empty ones and repeats dropped.
QStringList feld_wege(const basis::Json& feld);

// ---- Candidate position sets ----------------------------------------------------------

// The position sets worth trying for a posting's broken fields: one per template of
// `vorlagen` that substitutes something, then one from the structured data and the
// detected page positions. Each set is {name, felder, nur_pruefung}.
basis::Json kandidaten(const basis::Json& felder, const basis::Json& vorlagen, const basis::Json& gefunden,
                       const basis::Json& ergebnisse, const basis::Json& artikel = nullptr);

// ---- Same-product check --------------------------------------------------------------

// Whether the page (its action record `aktion` and the identity probes `probe`) still shows
// the reference article. Codes decide before names; without any evidence the answer is false.
bool produkt_passt(const basis::Json& referenz, const basis::Json& aktion, const basis::Json& probe);

// ---- Tier tables ---------------------------------------------------------------------

// Whether a tier-price table is expected: `daten` (page facts or detected structured data)
// has a set `staffel`, the article's `vorlage_name` contains "staffel" (case-folded), or a
// field has the role "staffelpreis" or "staffelmenge".
bool staffel_erwartet(const basis::Json& felder, const basis::Json& artikel = nullptr,
                      const basis::Json& daten = nullptr);

// The tiers a reading produced: the longer of the page record's tiers and the tiers read
// through the tier fields (the page's on a tie). Throws basis::Eingabefehler for a field
// without `id`.
std::vector<preise::Staffel> staffelpaare_im_befund(const basis::Json& felder, const basis::Json& ergebnisse);

// Whether the reading produced a complete tier table (see staffel_vollstaendig).
bool staffelbefund_vollstaendig(const basis::Json& felder, const basis::Json& ergebnisse);

// The longer list decides: two or more tiers are complete, one tier only beside a
// confirmed regular price, none never.
bool staffel_vollstaendig(const std::vector<preise::Staffel>& auto_staffeln,
                          const std::vector<preise::Staffel>& feld_staffeln, bool regulaerer_preis_bestaetigt);

}  // namespace preisstellen_reparatur

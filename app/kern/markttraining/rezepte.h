#pragma once
// Market-switch recipes: the steps that put a retailer's web shop into one branch, learned
// once from the recorder's events and stored per shop domain. All functions are free and
// keep no state; they run on the GUI thread like every user of the settings store.

#include "basis/json.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <utility>

namespace db {
class Datenbank;
}

namespace markttraining {

// Settings key that holds the recipes of all shops.
inline constexpr QStringView SPEICHERSCHLUESSEL = u"marktwechsel_rezepte";

// The `wert` of an input step that stands for the target market.
inline constexpr QStringView MARKT_PLATZHALTER = u"{MARKT}";

// At most this many steps make a recipe.
inline constexpr qsizetype MAX_SCHRITTE = 30;

// Largest script answer text that `ergebnis_aus_js` reads (characters).
inline constexpr qsizetype MAX_ANTWORT = 1024 * 1024;

// Every stored recipe: an object from domain key to recipe record, in stored order. A
// damaged or foreign stored value gives an empty object.
basis::Json rezepte_laden(db::Datenbank& db);

// Stores {version 3, geaendert now, beispiel, start_url (null when none), schritte} under
// `domain`: in place when the domain is present, else appended. The arguments go in as
// they are; the caller passes non-empty steps.
void rezept_speichern(db::Datenbank& db, const QString& domain, const basis::Json& schritte,
                      const QString& beispiel = {}, const std::optional<QString>& start_url = std::nullopt);

// The domain's recipe record, or an empty object when it has none (or the member is no
// object).
basis::Json rezept_fuer(db::Datenbank& db, const QString& domain);

// Removes the domain's recipe and writes the rest; false (and nothing written) when the
// domain had none.
bool rezept_loeschen(db::Datenbank& db, const QString& domain);

// Cleans recorder events (maps in recording order; anything else is skipped) into recipe
// steps and the example market text. An empty step list means no usable market switch was
// recognised. Never fails on event content.
std::pair<basis::Json, QString> schritte_bereinigen(const QVariantList& ereignisse);

// "Shop – Markt" for a new market profile, at most 80 characters.
QString profilname(const QString& domain, const QString& ziel);

// `basis_name` when its case-folded form is not among `vergeben`, else the first of
// "basis_name 2", "basis_name 3", … that is free. With `laenge` >= 0 every name keeps to that
// many code points: the base is shortened to make room for the number, so a long base still
// finds a free name.
QString freier_profilname(const QString& basis_name, const QStringList& vergeben, qsizetype laenge = -1);

// What a page script answered, as an object: a map is taken as it is, a text that reads as
// a JSON object gives that object; anything else (also "null", which a result expression
// gives while its script still runs) gives nullopt. Never fails.
std::optional<basis::Json> ergebnis_aus_js(const QVariant& wert);

// Full case folding, then every run of characters other than a-z, 0-9, ä, ö, ü, ß made
// one blank, trimmed.
QString markt_normal(const QString& text);

}  // namespace markttraining

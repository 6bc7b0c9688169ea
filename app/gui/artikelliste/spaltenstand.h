#pragma once
// The stored column state of the article table's two views: hidden columns, base widths,
// column order and frozen columns, one JSON object per view in the settings store. Reading
// brings a state of an older layout up to the current one (version 9) and writes it back
// when anything changed; the writers store what the user did to the table.
//
// Columns are named by their captions. The store holds them in their German spelling
// (vokabular::SPALTEN_DEUTSCH / GRUPPEN_SPALTEN_DEUTSCH), so one layout serves both interface
// languages; what the readers return and the writers take names them as the interface shows
// them (vokabular::SPALTEN / GRUPPEN_SPALTEN). A state stored with the captions of another
// language, as earlier versions wrote it, is read as the same columns and stored again in
// German.

#include "basis/json.h"

#include <QString>
#include <QStringList>

class QHeaderView;

namespace db {
class Datenbank;
}
namespace tabellen {
class ZoomTabelle;
}

namespace artikelliste {

// The layout version a read leaves behind.
inline constexpr int SPALTEN_AUFBAU_VERSION = 9;

// Whether an entry of a stored caption list is the caption `text` (a JSON string, exactly).
bool ist_text(const basis::Json& wert, const std::string& text);

// "spalten_gruppe" for the view "gruppe", "spalten_einzeln" for every other view.
QString spalten_schluessel(const QString& ansicht);

// The view's captions: GRUPPEN_SPALTEN for "gruppe", else SPALTEN (the shared lists).
const QStringList& ansicht_spalten(const QString& ansicht);

// The state of a view with nothing stored: version 9, the view's quiet columns hidden, no
// widths, nothing frozen, no order.
basis::Json spalten_standard(const QString& ansicht);

// `aufbau_version` as a whole number: integers as they are, fractions cut toward zero, a text
// holding a whole number, true as 1; anything else 0.
long long aufbau_version_lesen(const basis::Json& zustand);

// Brings a parsed state (any JSON value; a non-object counts as an empty one) up to the
// current layout, repairs wrong-typed members and applies the visibility rules. Returns
// whether the state has to be written back. Pure: does not touch the settings store.
bool spalten_zustand_aufbereiten(basis::Json& zustand, const QString& ansicht);

// Reads the view's state from the settings store afresh (no cache) and writes it back in
// compact form when reading changed it. Afterwards `breiten` is an object and `versteckt` and
// `fixiert` are lists; `reihenfolge` may be missing and is not checked. Errors of the store
// pass through.
basis::Json spalten_zustand(db::Datenbank& db, const QString& ansicht);

// Stores a state under the view's key (captions in German), with a blank after each comma and
// colon.
void spalten_zustand_sichern(db::Datenbank& db, const QString& ansicht, const basis::Json& daten);

// Stores the base widths of the table's visible columns (width above 0) into `breiten`;
// entries of hidden columns and of captions the view lacks stay. Does nothing when the table
// is not built for the view (column count differs from the caption count). The caller checks
// its column lock first.
void breiten_sichern(db::Datenbank& db, const QString& ansicht, const tabellen::ZoomTabelle& tabelle);

// Stores the header's visual order of all columns (hidden ones and the check column
// included) as `reihenfolge`. Does nothing when the header's count differs from the caption
// count. The caller checks its column lock first.
void reihenfolge_sichern(db::Datenbank& db, const QString& ansicht, const QHeaderView& kopf);

}  // namespace artikelliste

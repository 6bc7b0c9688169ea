#pragma once
// The dashboard's filter record and tile choice as they are stored in the settings:
// reading them back, the stored form, and which filters count as active.

#include "basis/json.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace auswertungen {

// The stored `dash_filter3` text as a record: empty, unreadable or not an object gives the
// empty record.
basis::Json filter_aus_text(const QString& text);

// The record from the five fields' data: the period as it is, area/retailer/profile (empty
// when none), the threshold read as a number (empty or unreadable: 0.0).
basis::Json filter_satz(const QString& zeitraum, const QString& bereich, const QString& shop, const QString& profil,
                        const QString& schwelle);

// The stored form: JSON with ", " and ": ", non-ASCII as \u escapes, `schwelle` with a fraction.
QString filter_speicherform(const basis::Json& satz);

// A number or a numeric text as a number; anything else none.
std::optional<double> zahl_von(const basis::Json& wert);

// The value of member `schluessel` as text for a combo box's data: strings as they are, numbers
// in their shortest text, anything else (or missing) `standard`.
QString filter_wert_text(const basis::Json& satz, const char* schluessel, const QString& standard);

// Whether each of period, area, retailer, profile, threshold differs from its default
// ("30", empty, empty, empty, 5) by the fields' data.
std::array<bool, 5> filter_aktiv(const QString& zeitraum, const QString& bereich, const QString& shop,
                                 const QString& profil, const QString& schwelle);

// A stored tile choice: retired keys mapped to their successors, repeats and unknown keys
// dropped; empty, unreadable or nothing left gives a copy of `standard`.
QStringList auswahl_aus_text(const QString& text, const QStringList& katalog, const QStringList& standard);

// The stored form of a tile choice: a JSON array with ", " between members.
QString auswahl_speicherform(const QStringList& kacheln);

}  // namespace auswertungen

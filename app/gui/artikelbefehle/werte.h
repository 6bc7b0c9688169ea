#pragma once
// Reading the article dialog's value record for the store.

#include "basis/json.h"
#include "db/datenbank.h"

#include <QString>

namespace artikelbefehle {

// A value of the record as text: "" when absent or null, numbers in their plain form.
QString werttext(const basis::Json& werte, const char* schluessel);

// Own tiers (quantity, price) as the store's value pairs.
std::vector<std::pair<db::Wert, db::Wert>> stufen(const std::vector<std::pair<int, double>>& staffel);

// The record as a new source with `felder`; keys the store does not know are left out.
db::Datenbank::NeuerArtikel neuer_artikel(const basis::Json& werte, const basis::Json& felder);

}  // namespace artikelbefehle

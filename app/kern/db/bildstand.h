#pragma once
// Whether a source's field failed at its last reading, and whether its product image counts as
// missing. The run summary's "Bild fehlt" and the detail pane's field colours both ask here, so
// a source whose image the pane marks as missing is one the summary counts.

#include "db/zeile.h"

#include <vector>

namespace db {

// The field's last reading did not deliver: a status other than "ok", "neu" or none.
bool feld_fehlgeschlagen(const Zeile& feld);

// The source has a product image field that was read, and no image field delivered at its
// last reading (a value that is not blank, without a failed status). An older value kept from
// before a failed reading does not count as delivered.
bool produktbild_fehlt(const std::vector<Zeile>& felder);

// How the detail pane marks one of the source's fields: a product image field by
// produktbild_fehlt of all of them, any other by its own failed reading.
bool feld_fehlt(const Zeile& feld, const std::vector<Zeile>& felder);

}  // namespace db

/*
 * Sorts fields by their stored status text, and answers for a product image field from all image
 * fields together, so one delivered image clears a failed one beside it.
 */
#include "db/bildstand.h"

#include "basis/text.h"
#include "db/feldliste.h"
#include "db/wert.h"

#include <algorithm>

namespace db {

namespace {

QString status_von(const Zeile& feld) { return als_text(feld.wert(u"letzter_status")); }

bool gelesen(const Zeile& feld) {
    const QString status = status_von(feld);
    return !status.isEmpty() && status != u"neu";
}

}  // namespace

bool feld_fehlgeschlagen(const Zeile& feld) { return gelesen(feld) && status_von(feld) != u"ok"; }

bool produktbild_fehlt(const std::vector<Zeile>& felder) {
    bool gelesenes_bild = false;
    for (const Zeile& feld : felder) {
        if (!ist_produktbild_feld(feld)) continue;
        if (gelesen(feld)) gelesenes_bild = true;
        // A "neu" field that already holds a value also ends the search; "ok" with a blank value
        // does not, and counts as missing unless another image field delivers.
        if (!feld_fehlgeschlagen(feld) && !basis::trimmen(als_text(feld.wert(u"letzter_wert"))).isEmpty()) return false;
    }
    // Still false when there is no image field or none was read yet.
    return gelesenes_bild;
}

bool feld_fehlt(const Zeile& feld, const std::vector<Zeile>& felder) {
    return ist_produktbild_feld(feld) ? produktbild_fehlt(felder) : feld_fehlgeschlagen(feld);
}

}  // namespace db

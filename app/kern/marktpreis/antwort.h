#pragma once
// Reading the page recogniser's answer for one market page and the article's own fields. The
// answer comes from a page script: every access here checks types and ranges first, so an
// answer of another shape reads as "nothing found", never as a fault.
//
// Answer shape: {daten: {name, sku, gtin, mpn, price, staffelpreis, staffelmenge, ...},
//                seite: [{index, gefunden, text, ...}, ...], sperre, zustand, ueberschrift}.

#include "basis/json.h"

#include <QString>

#include <optional>

namespace marktpreis {

// What the market check knows of the article it checks: the dialog's field records and the
// texts of its form, read at the moment of the call.
struct Artikelangaben {
    // The dialog's field records {name, selektor, selektor_alt, ist_preis, wert}, in the order
    // the recogniser was given them (its `index` values address this list).
    basis::Json felder = basis::Json::array();
    QString bezeichnung;         // designation field
    QString inhalt;              // content (package size) field
    std::optional<QString> ean;  // EAN field; nullopt when the dialog has none
    QString adresse;             // the product address the check opens in every market
};

// The text form of a value: empty for a missing value, null, false, zero and the empty text;
// a text as it is; other values as basis::json_wert_text writes them ("4.99", "5").
QString wert_text(const basis::Json& wert);

// wert_text of a member of a record; empty when `satz` is no record or lacks it.
QString feld_text(const basis::Json& satz, const char* name);

// wert_text with the runs of Unicode white space (no-break space included) made one blank and
// the ends trimmed.
QString zusammengezogen(const basis::Json& wert);

// The answer's `daten` record, or an empty record when it is missing or no record.
const basis::Json& antwort_daten(const basis::Json& gefunden);
// The answer's `seite` list, or an empty list.
const basis::Json& antwort_seite(const basis::Json& gefunden);
// The answer's product heading, trimmed; empty when missing.
QString antwort_ueberschrift(const basis::Json& gefunden);

// The position in `felder` of an entry of `seite` that takes part in the judging: the entry is
// a record, its `gefunden` is set and its `index` is a whole number with 0 <= index < the
// number of field records. nullopt for every other entry.
std::optional<qsizetype> zugelassener_index(const basis::Json& eintrag, const basis::Json& felder);

}  // namespace marktpreis

#pragma once
// Judging the price that one market page shows, from the page recogniser's answer (see
// antwort.h for its shape) and the article's fields. Pure: nothing is kept, shown or
// written, and none of these fails for an answer of any shape; what cannot be used is passed
// over. Price texts are in the German form of preise::format_de ("1.234,56"), the visible
// main price followed by one blank and its currency code ("2,99 EUR"); empty means no price.

#include "basis/json.h"
#include "marktpreis/antwort.h"
#include "marktpreis/regeln.h"

#include <QString>
#include <QStringView>

namespace marktpreis {

// Whether a price text read from the field `feldname` is a unit, base or per-quantity price
// ("2,99 €/kg", "je kg 7,96 €", a field named "Grundpreis") rather than the selling price. A
// tier field ("Staffelpreis", "Mengenpreis", "Rabattpreis") whose text states its quantities
// ("ab 3", "5 - 9", "10+") is a selling price. Texts and names are compared case-folded with
// white space collapsed. Empty text: false, unless the name says unit price.
bool _marktcheck_ist_einheitspreis(QStringView text, QStringView feldname = {});
bool _marktcheck_ist_einheitspreis(const basis::Json& text, QStringView feldname = {});

// The visible main price: the first entry of the answer's `seite` that was found, addresses a
// field of `felder` with `ist_preis` set, is no unit price and whose text the price field's
// check (preise::find_verified_price, with the entry's `selektor`) takes as an amount above 0, as
// "2,99 EUR" (the number alone when the text names no currency). Empty when none does.
QString _marktcheck_sichtbarer_preis(const basis::Json& gefunden, const basis::Json& felder);

// The fallback price: the visible main price; else the first positive tier price when the
// data hold at least two tier prices and as many tier quantities; else the data's plain
// `price` unless it reads as a unit price. Data prices carry no currency. Empty when none.
QString _marktcheck_automatischer_preis(const basis::Json& gefunden, const basis::Json& felder);

// The price sources of the page, in the order saved price location (`fester_preis` as it
// is), visible main price, product data (the data's `price` read by zahl_aus_daten, any
// sign): records {art, preis, quelle}, each only when its price is not empty.
basis::Json _marktcheck_preisquellen(const basis::Json& gefunden, const QString& fester_preis,
                                     const basis::Json& felder);

// The product text for the pack rule: the data's `name`, the trimmed designation and the
// trimmed content, the non-empty ones joined by one blank.
QString _marktcheck_produkttext(const basis::Json& gefunden, const Artikelangaben& artikel);

// The page's price decision (marktcheck_preisentscheidung over the sources above); when it
// chose no price and saw no conflict, `preis` becomes the automatic price (maybe empty).
Preisentscheidung _marktcheck_preisentscheidung(const basis::Json& gefunden, const QString& fester_preis,
                                                const Artikelangaben& artikel);

// One-line evidence of a market find: "SKU …", "GTIN …", "MPN …" (each value cut to 36
// characters) and the product name (64 characters) from the data, joined by " · "; without
// any of them the translated confirmation text. Never empty.
QString _marktcheck_nachweis(const basis::Json& gefunden);

}  // namespace marktpreis

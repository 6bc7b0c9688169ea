#pragma once
// The tier quantity that belongs to a marked tier price. When the user marked one price cell
// of a page's tier table while the quantity field reads every row's quantity, the row number
// in the marked field's selector (tr...:nth-of-type(n)) picks the one quantity that belongs
// to the read price.

#include "basis/json.h"
#include "db/zeile.h"

#include <QString>

#include <vector>

namespace laufsteuerung {

// The quantity part (trimmed, otherwise as read) of `mengentext` that belongs to the single
// part of `preistext`, or the empty text when none can be assigned (the caller then keeps
// the values as read). `felder` are the source's field records in database order: rows of
// table `feld`, or JSON records {name, ist_preis, selektor, selektor_alt}; `selektor_alt` is
// a JSON array text (or, in a JSON record, the array itself). Never fails.
QString _staffelmenge_fuer_markierten_preis(const std::vector<db::Zeile>& felder, const QString& preistext,
                                            const QString& mengentext);
QString _staffelmenge_fuer_markierten_preis(const basis::Json& felder, const QString& preistext,
                                            const QString& mengentext);

}  // namespace laufsteuerung

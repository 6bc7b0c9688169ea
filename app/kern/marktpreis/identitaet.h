#pragma once
// Whether a market page shows a product at all, and whether it is the article being checked,
// decided from the page recogniser's answer (see antwort.h) and the article's own fields.
// Pure: nothing is kept or written, no reason is given (the caller words the outcome), and
// an answer of any shape never makes these fail.

#include "basis/json.h"
#include "marktpreis/antwort.h"

#include <QString>
#include <QStringView>

namespace marktpreis {

// True when the page shows a product: a structured `sku`, `gtin` or `mpn`, a structured
// `name` (each non-blank), the product's heading (non-blank), or a found entry for a field of
// `felder` whose lower-cased name marks a designation or article number ("bezeichnung",
// "produktname", "artikelnummer", "artikel-nr", "händler-art", "haendler-art", "sku", "ean",
// "gtin").
bool _marktcheck_produkt_erkannt(const basis::Json& gefunden, const basis::Json& felder);

// The identifier kind of a field name: "gtin" (ean, gtin), "mpn" (hersteller, mpn), "sku"
// (artikelnummer, artikel-nr, sku), else empty; the first rule that fits decides.
QString _marktcheck_feldart(QStringView name);

// The title that a product address's last path segment gives: percent-decoded as UTF-8 ("+"
// stays), trailing "/" removed, the part after the last "/", "-" made a blank
// ("https://x/p/bio-vollmilch-1-l/" -> "bio vollmilch 1 l"). Empty without a path.
QString _marktcheck_slug(QStringView adresse);

// True when the page is recognised and shows this article: the identifiers of the article
// (its EAN field, field values by kind) and of the page (structured data, found field texts
// by kind) are compared kind by kind (gtin, sku, mpn), whole and case-folded; one kind with
// values on both sides but none shared gives false at once, a shared value otherwise gives
// true. With no kind on both sides, a pair of own title (designation, title fields, the
// address's slug of at least 12 characters) and page title (structured name, found title
// fields, the product's heading) with a textaehnlichkeit of at least 0.55 gives true.
bool _marktcheck_produkt_passt(const basis::Json& gefunden, const Artikelangaben& artikel);

// Why _marktcheck_produkt_passt gives false, for the report: the evidence that was missing or
// contradicted, translated. Empty when it gives true.
QString _marktcheck_fehlender_nachweis(const basis::Json& gefunden, const Artikelangaben& artikel);

}  // namespace marktpreis

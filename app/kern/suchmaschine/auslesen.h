#pragma once
// One fetched product page as the product record of the automatic product search: read from
// the page's JSON-LD, else its microdata, else its meta tags, the first of them that gives a
// record supplying it whole. Page markup is read with patterns on the raw text, never as a
// document tree. Pure functions, safe on any thread; odd markup gives empty fields or no
// record, never an error.

#include "suchmaschine/jsonld.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace suchmaschine {

// What a page brings into reading at most, in UTF-16 code units; the rest is not read. Twice
// what a fetch may bring in bytes, so a fetched page is always read whole.
inline constexpr qsizetype _MAX_LESEZEICHEN = 3'000'000;

// The record of a product page: the seven reader keys (`titel`, `preis`, `waehrung`, `marke`,
// `ean`, `bild`, `kategorie`), then `url` (as passed), `shop` (its host without "www."),
// `_quelle` ("jsonld", "microdata" or "meta") and `ist_produkt` (JSON-LD, or a price). An
// empty name is taken from the page's title. Nothing for an empty page or one that shows
// neither a name nor a price. Reads the first _MAX_LESEZEICHEN of the page in time linear in
// its length; `stopp`, when set, is asked between tags, and a true answer gives nothing.
std::optional<basis::Json> produkt(const QString& html, const QString& url = QString(),
                                   const std::function<bool()>& stopp = {});

// The seven reader keys from the `itemprop` attributes; nothing without "itemprop" in the page
// or without a name and a price.
std::optional<basis::Json> aus_microdata(const QString& html);

// The seven reader keys from Open Graph, product and Twitter meta tags; nothing without a
// name and a price.
std::optional<basis::Json> aus_meta(const QString& html);

// The first value of the microdata property `prop`: a `content` attribute after it in the same
// tag anywhere in the page, else the element's text (1 to 120 characters); empty when absent.
QString _microdata_feld(const QString& html, const QString& prop);

// The content of the first of `namen` (most preferred first) that a meta tag carries in its
// `property`, `name` or `itemprop` attribute; empty when none does.
QString _meta(const QString& html, const QStringList& namen);

// The host of a page address in lower case without user information, port and every "www.";
// empty for an address without host or one the splitter refuses.
QString _shop_von(const QString& url);

}  // namespace suchmaschine

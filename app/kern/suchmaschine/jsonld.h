#pragma once
// The product of a fetched page's JSON-LD blocks: every node of type Product becomes a product
// record, the one that names the page's own address wins. Pure functions, safe on any thread;
// odd page data gives empty fields or no record, never an error.
//
// The helpers with a leading underscore belong to the page readers (auslesen.h) and are
// declared here for them and for the tests.

#include "basis/json.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace suchmaschine {

// Nesting deeper than this makes a block unreadable, so a hostile page cannot drive the reader
// into deep recursion.
inline constexpr int JSONLD_MAX_TIEFE = 64;

// The product record (`titel`, `preis`, `waehrung`, `marke`, `ean`, `bild`, `kategorie`, in
// this order; `preis` a number or null) of the best Product node of the page's
// `application/ld+json` scripts; a node with `offers` of another type when there is no
// Product. Nothing when no node gives a name or a price.
std::optional<basis::Json> aus_jsonld(const QString& html, const QString& url = QString());

// The same for a page already passed through basis::utf16_geprueft, which a reader that
// checked it once hands on as it is.
std::optional<basis::Json> _aus_jsonld_geprueft(const QString& seite, const QString& url = QString());

// A price from a number or a price text ("1.299,00 €" -> 1299, "12,5" -> 12.5); nothing when
// it does not read as one number.
std::optional<double> _zahl(const basis::Json& wert);
std::optional<double> _zahl(const QString& wert);

// A value's text with HTML character references decoded and the ends trimmed; empty for a
// blank value (null, false, 0, "", [], {}).
QString _text(const basis::Json& wert);
QString _text(const QString& wert);

// The first element of a list (empty text for an empty list); any other value as it is.
basis::Json _erstes(const basis::Json& wert);

// One node of a walk: a mapping and the steps from the block's root to it (member keys,
// list indexes in decimal).
struct Knoten {
    const basis::Json* obj = nullptr;
    QStringList pfad;
};

// Every mapping of `obj` depth first, each before what lies below it, descending only through
// `@graph`, `mainEntity`, `itemListElement` and `item`. The nodes point into `obj`.
std::vector<Knoten> _flach_mit_pfad(const basis::Json& obj, const QStringList& pfad = {});

// Whether the node's `@type` (or one element of a list of types) is `name` (lower case),
// ignoring letter case only.
bool _typ_ist(const basis::Json& obj, const QString& name);

// (lowest price, its currency) of an offer, a list of offers or a priceSpecification record;
// (nothing, "") when none gives a price.
std::pair<std::optional<double>, QString> _offer_preis(const basis::Json& offers);

// The product record of one node with its two ranking keys `_knoten_url` and `_knoten_id`;
// nothing when the node has neither a name nor a price.
std::optional<basis::Json> _produkt_knoten(const basis::Json& obj);

// Host and path of an address resolved against `basis`, folded, without "www.", port,
// query, fragment and trailing slashes; empty for a blank or rejected address.
QString _url_schluessel(const QString& adresse, const QString& basis = QString());

// 1000 when the record's own address or id is the page, -100 under an item list, +50 as the
// page's main entity.
int _produkt_score(const basis::Json& treffer, const QStringList& pfad, const QString& seiten_url);

// Whether an address is one the address splitter refuses (a host part with an unbalanced
// square bracket); such an address counts as blank.
bool _adresse_abgelehnt(const QString& adresse);

}  // namespace suchmaschine

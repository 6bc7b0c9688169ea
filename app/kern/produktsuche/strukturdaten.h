#pragma once
// Product data from a page's structured markup: JSON-LD blocks first, Open Graph style meta
// tags as the fallback. Pure functions of the page text; they fetch, keep, show and log
// nothing, so several may run at once on worker threads.

#include "basis/json.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>
#include <utility>

namespace produktsuche {

// Both readers give a record {titel, preis, waehrung, marke, ean, bild} in this key order;
// `preis` is null when the page gives none.

// The first usable product in the page's JSON-LD, or nullopt. Throws basis::Eingabefehler for a
// block nested deeper than the JSON reader accepts (the caller counts the page as having no
// product then).
std::optional<basis::Json> produkt_aus_jsonld(QStringView seite);

// The product from the page's meta tags, or nullopt when they give neither title nor price.
std::optional<basis::Json> produkt_aus_meta(QStringView seite);

// The objects of a decoded value, one after the other: a list's elements flattened in turn, an
// object itself and then its "@graph" (list or object). `besuch` returns true to stop the walk;
// _flach returns whether it was stopped.
bool _flach(const basis::Json& wert, const std::function<bool(const basis::Json&)>& besuch);

// Whether the object's "@type" (a value or a list of values, compared in lower case) is `name`.
bool _typ_ist(const basis::Json& obj, QStringView name);

// The first price of an offer (or a list of offers, or its priceSpecification object) with its
// currency ("" when none).
std::pair<std::optional<double>, QString> _offer_preis(const basis::Json& offers);

// A price as a number: a JSON number, or a text such as "12,99" or "1 299,00"; nullopt for
// anything else (booleans, lists, "12.99 EUR", "1.299,00", infinity and not-a-number).
std::optional<double> _zahl(const basis::Json& wert);
std::optional<double> _zahl(QStringView text);

// A list's first element ("" for an empty list); any other value unchanged.
basis::Json _erstes(const basis::Json& wert);

// The content of the first meta tag naming one of `namen` (in order of preference) in a
// property, name or itemprop attribute, character references decoded and trimmed; "" when none.
QString _meta(QStringView seite, const QStringList& namen);

}  // namespace produktsuche

#pragma once
// The one filter every list of raw market-search hits passes before it reaches the dialog's
// hit list: hits that fit the term (by title and surroundings, else by the product address's
// last segment), on the searched retailer, each address once; titles cleaned, accessories
// flagged, implausible prices dropped, the fit graded. Pure functions of their arguments;
// they run on the GUI thread inside the search steps and raise nothing on odd hits.

#include "basis/json.h"

#include <QString>

#include <vector>

namespace marktsuche {

// The kept hits of `roh` in input order, each completed in place:
//   titel  -> _titel_saeubern(titel, umfeld)
//   url    -> trimmed
//   shop   -> `domain`
//   merch  -> _ist_zubehoer(raw title + " " + umfeld, begriff_norm)
//   preis  -> removed when above 3000 (or not finite), preis_hinweis "ohne Onlinepreis"
//   passgenauigkeit -> the matcher's fit of cleaned title + " " + umfeld to `begriff`
// Dropped: hits without title; hits whose non-empty address is no http/https address or
// not on the retailer `domain`; a non-empty address already kept in this call; hits that do
// not fit `begriff`. Entries that are no JSON object are dropped too.
// `begriff` is the run's trimmed term, `begriff_norm` its matcher normalisation, `domain`
// the retailer being searched (as ticked).
std::vector<basis::Json> _filtern(std::vector<basis::Json> roh, const QString& begriff,
                                  const QString& begriff_norm, const QString& domain);

// The title without shop button texts; when the surroundings' head (the text before the
// first price, location, availability or button phrase) holds the title and is 4 to 90
// characters long, that head; an empty title falls back to the first 80 characters of the
// surroundings.
QString _titel_saeubern(const QString& titel, const QString& umfeld);

// Whether `text` names an accessory or fan article: one of its matcher tokens equals an
// accessory word, or contains one of five letters or more; words found inside the
// normalised term `begriff_norm` do not count.
bool _ist_zubehoer(const QString& text, const QString& begriff_norm);

// Whether an address looks like a search page ("such", "search", "query", "?q=", ...), whose
// last segment says nothing about a product.
bool ist_suchadresse(const QString& url);

// Whether `url` is an http/https address whose host belongs to the retailer `domain`
// (host labels compared against the retailer's registrable domain, never substrings).
bool adresse_beim_haendler(const QString& url, const QString& domain);

}  // namespace marktsuche

#pragma once
// Relevance of the hits of an automatic product search: rescoring against the search term or
// the own article, marking accessories and fan merchandise and prices far above the rest, and
// the filter and order the user sees. The comparison window filters its kept hits through the
// same `filtern`.
//
// Hit records are shared: one object may stand in several lists at once (a retailer's result,
// the shown list, the raw list), so a mark written through one list shows in all of them.

#include "basis/json.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace suchmaschine {

using Treffer = std::shared_ptr<basis::Json>;
using Trefferliste = std::vector<Treffer>;

// Reason added when the title holds accessory or merchandise words that the term lacks.
inline constexpr const char* MERCH_GRUND = "Zubehör/Fanartikel – vermutlich falsch";
// Reason added when a price outlier's points are capped.
inline constexpr const char* AUSREISSER_GRUND = "Preis stark über dem Übrigen – prüfen";
// Reason the matcher's rating writes for an equal EAN; such hits come first.
inline constexpr const char* EAN_GRUND = "EAN stimmt überein";

// The words (in the matcher's token form) that name accessories, fan articles, gifts, empties
// and other non-food articles.
const QStringList& MERCH_WOERTER();
// Title phrases of search-result, error and empty pages.
const QStringList& _KEIN_PRODUKT();

// Whether a token equals `merch_wort` or begins with it.
bool _stamm_treffer(const QStringList& tokens, const QString& merch_wort);

// The merchandise words found in the title that the term does not name itself; empty when
// there are none.
QStringList fremde_merchwoerter(const QString& begriff, const QString& titel);

// Whether a word of the title begins with one of the exclusion entries (each trimmed and
// normalised; empty ones ignored).
bool _hat_ausschluss(const QString& titel, const QStringList& ausschluss);

// (fit of the title to the term 0..100, at most 20 with merchandise words; those words).
std::pair<int, QStringList> punkte_fuer_begriff(const QString& begriff, const QString& titel,
                                                const QString& rohtext = QString(),
                                                const std::optional<QStringList>& eigenschaften = std::nullopt);

// Rescores every hit against the term in place: `passgenauigkeit` and `punkte` become the term
// score, `merch` is set, `gruende` exists and names merchandise once. Returns the same list in
// its order.
Trefferliste nachbewerten_begriff(const QString& begriff, const Trefferliste& treffer_liste,
                                  const std::optional<QStringList>& eigenschaften = std::nullopt);

// Rates scored copies of the hits against the own article (the hits stay unchanged), caps
// merchandise at 25 points with the level "vermutlich falsch", and returns them best first.
Trefferliste nachbewerten_artikel(const basis::Json& artikel, const Trefferliste& treffer_liste);

// Marks hits priced above four times the reference price (the element at count div 2 of the
// sorted positive prices, with at least four of them): `preis_ausreisser` set, points above 40
// cut to 40 with the reason, once however often it runs.
void _preis_ausreisser_markieren(const Trefferliste& treffer_liste);

// The hits the user sees (the same objects): price outliers marked first when `preis_pruefen`;
// no title, no-product titles, excluded words, merchandise (unless `merch_zeigen`) and scores
// below `mindest_punkte` dropped; sorted by matching EAN, products before merchandise,
// requested retailers before others, more points, lower price, no price last; ties keep their
// order.
Trefferliste filtern(const Trefferliste& treffer_liste, int mindest_punkte = 45, const QStringList& ausschluss = {},
                     bool merch_zeigen = false, bool preis_pruefen = true);

}  // namespace suchmaschine

#pragma once
// One candidate record per market from the find lists of a market check, and the two small
// decisions of the run that depend on them. Pure functions over the lists the caller hands
// in: nothing is kept, shown or written, and no input is changed.

#include "basis/json.h"

#include <QList>
#include <QString>

#include <utility>

namespace marktpreis {

// (market or profile name, text): a price text, or the reason why there is no price.
using Eintrag = std::pair<QString, QString>;

// Merges the finds of both passes into candidate records, one per market-name key
// (_marktname_schluessel), in the order: saved price finds, saved finds without a price,
// market-list price finds, market-list finds without a price; a later find of a market
// already listed is merged into the earlier record (source label, saved-profile flag,
// profile name, then price conflict, missing price, or further evidence), names with an
// empty key are never merged. Records {markt, preis, nachweis, verfuegbar, vorhanden,
// [profil,] quelle[, preiskonflikt]}; a market-list price find keeps its further fields.
//   preisfunde                 run state `auto_treffer`: records {markt, preis, nachweis,
//                              verfuegbar}; null or a non-list counts as empty, entries that
//                              are no records are passed over
//   produktfunde_ohne_preis    `auto_nicht_verfuegbar`: (market, reason)
//   gespeicherte_preisfunde    `treffer`: (profile, price text)
//   gespeicherte_produktfunde  `nicht_verfuegbar`: (profile, reason)
// Returns a JSON list (possibly empty); never fails.
basis::Json marktvergleich_kandidaten(const basis::Json& preisfunde, const QList<Eintrag>& produktfunde_ohne_preis,
                                      const QList<Eintrag>& gespeicherte_preisfunde,
                                      const QList<Eintrag>& gespeicherte_produktfunde);

// How many markets the user can choose so far: the candidates of the price finds of both
// passes alone (`auto_treffer`, `treffer`) whose `verfuegbar` is set. 0 for empty lists.
int marktcheck_preisfund_anzahl(const basis::Json& auto_treffer, const QList<Eintrag>& treffer);

// Whether the market-list pass still has to run: it has not been started and the retailer's
// market-switch recipe (a record; anything else counts as empty) holds a non-empty list
// under "schritte".
bool marktcheck_marktliste_noetig(bool auto_scan_gestartet, const basis::Json& rezept);

}  // namespace marktpreis

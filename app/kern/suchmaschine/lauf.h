#pragma once
// The automatic product search: one call searches many retailers for one product over plain
// HTTP, without a browser, and returns the product pages it found, read, scored and filtered,
// with a status per retailer.
//
// suche() BLOCKS its thread for the whole search (seconds): run it in a pool job, never on the
// GUI thread. It runs its own bounded pools: at most 6 retailer searches at once, then at most
// 6 host batches of 6 page fetches each. Nothing is shared between calls.
//
//   const basis::Json ergebnis = suchmaschine::suche(anfrage, haendler, optionen,
//       [&](const QString& host, const QString& status, int anzahl) { emit ...; },   // queued
//       [&] { return abbruch.load(); });

#include "basis/json.h"
#include "haendler/katalog.h"
#include "suchmaschine/auftrag.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace suchmaschine {

// One retailer's report: its host, a status text and a count. Called on the run's thread.
using Fortschritt = std::function<void(const QString& host, const QString& status, int anzahl)>;
// True asks the run to stop. Called on the run's thread and on its fetch threads, possibly at
// the same time, and never after suche() has returned.
using Abbruchtest = std::function<bool()>;

// Where the time of a run went: waiting for the network (retailer searches, web searches,
// page fetches) and the run's own work (reading, evidence, rescoring, filtering).
struct Laufzeiten {
    qint64 abruf_ms = 0;
    qint64 eigen_ms = 0;
    int seiten = 0;  // pages fetched
};

// Searches the retailers of `haendler_liste` for the product of `anfrage` (a term request with
// `begriff`, or an own article with `bezeichnung`, `marke`, `ean`, ...). Returns the result
// record (`treffer`, `haendler_status`, `browser_offen`, `begriff`). Each retailer is
// reported at most once through `fortschritt`: a retailer that needs a browser at once, the
// others as their shop search ends or passes its deadline. A true `abbruch` ends the run at
// its next check with what it has. An error of the callback is ignored. Throws
// basis::Eingabefehler for options that do not read (before any request); errors of the
// rescoring reach the caller.
basis::Json suche(const basis::Json& anfrage, const std::vector<haendler::Haendler>& haendler_liste,
                  const basis::Json& optionen = nullptr, const Fortschritt& fortschritt = {},
                  const Abbruchtest& abbruch = {}, Laufzeiten* zeiten = nullptr);

// The retailer host of an address or domain: its registrable domain in lower case, without
// port; empty for an empty input.
QString _host(const QString& adresse);

// The search term and the own article of a request. A request with `begriff` and without
// `bezeichnung` is a term request: (trimmed term, none). Any other is an article request: the
// brand and the first five significant words of the designation, else the designation, the
// brand, the EAN; the request itself is the article.
std::pair<QString, std::optional<basis::Json>> _begriff_und_artikel(const basis::Json& anfrage);

// A retailer of the stored list as the search driver reads it (`domain`, `name`, `such_url`,
// `gross`, `hinweis`, `bereich`, `land`).
basis::Json haendler_eintrag(const haendler::Haendler& haendler);

}  // namespace suchmaschine

#pragma once
// A stand-alone product search over plain HTTP: candidate product pages from a web search
// engine's plain result page, their structured product data read in parallel, each name
// scored against the term by the matcher, poor fits dropped, best fit first.
//
// suche() BLOCKS for the whole search: callers run it in a pool job, never on the GUI
// thread. It keeps no state between calls and shows nothing.

#include "basis/json.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace produktsuche {

// The request headers of every request of this search, in order; no compressed transfer
// is asked for.
extern const QList<QPair<QString, QString>> KOPF;
// At most this many bytes of a response body are read.
constexpr qint64 MAX_BYTES = 1'200'000;

// The product records fitting `begriff`, at most `max_treffer`, best first (fit, then
// priced before unpriced, then cheaper). `worker` below 1 throws basis::Eingabefehler.
// `abbruch` is asked once per finished page in the calling thread; true stops collecting.
basis::Json suche(const QString& begriff, const QString& shop = QString(), int max_treffer = 20, int timeout = 8,
                  int worker = 12, int mindest_pg = 40, const std::function<bool()>& abbruch = {});

// Candidate addresses of the engine's result page in page order: at most `limit`, at most
// `je_haendler` per host; empty when the engine's request fails.
QStringList kandidaten(const QString& begriff, const QString& shop = QString(), int limit = 25, int je_haendler = 2);

// The product record of one page with `url` and `shop`, without fit; nullopt when the page
// cannot be fetched or holds no product data.
std::optional<basis::Json> _einen_holen(const QString& url, int timeout);

// The decoded body of a GET request (charset of the answer, else UTF-8, never failing on
// bytes). Throws basis::Laufzeitfehler for a failed request.
QString _holen(const QString& url, int timeout = 8);

// Host of `url` in lower case, without port, every "www." removed; empty without a host.
QString _host_schluessel(const QString& url);

}  // namespace produktsuche

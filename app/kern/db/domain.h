#pragma once
// The retailer domain key: the short text under which everything of one retailer is kept
// (templates, pacing, statistics, the net-price shops).

#include "db/zeile.h"

#include <QString>

#include <map>
#include <vector>

namespace db {

// The host of `url` in lower case without port, cut to its last two dot-separated labels,
// or to the last three when the last two form a two-part public suffix such as "co.uk".
// An address without "://" is read as "https://" + address. The empty text for an empty
// address and for one the URL syntax rejects (unbalanced IPv6 brackets, a bracketed host
// that is no IPv6 address). An IPv4 address, a bracketed IPv6 address and a single-label
// host ("localhost") are keys of their own: the whole host, with ":port" when the address
// names one. User information stays in the first label ("u@shop.de" -> "u@shop.de").
QString domain_von(const QString& url);

// How many of `quellen` each retailer has: the key of each row's "url" by domain_von, rows
// without a key (or without the column) left out. The article list's retailer filter and
// the retailer page both count with it.
std::map<QString, qint64> quellen_je_haendler(const std::vector<Zeile>& quellen);

}  // namespace db

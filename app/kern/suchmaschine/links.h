#pragma once
// Product links of a shop's search result page: every link resolved, kept when it stays on the
// shop's host and its path looks like a product path. Pure; may run on any thread.

#include <QString>
#include <QStringList>

namespace suchmaschine {

// Whether an address found on an outside page may be fetched as a candidate: http or https (any
// letter case), a well-formed host that is a public name, neither this machine nor a bare IP
// address.
bool kandidat_zulaessig(const QString& url);

// The product-page addresses among the links of `html`, resolved against `basis_url`, without
// repeats, in page order, at most `limit` (at least the first, since the limit is tested after
// each addition). A link is kept when its host belongs to the page's own host (host labels,
// "www." ignored; a base without host holds nothing back), its path (without query, fragment and
// ";" parameters) holds a product-path word and has 8 characters or more, and kandidat_zulaessig
// accepts it.
QStringList produktlinks(const QString& html, const QString& basis_url, int limit = 12);

}  // namespace suchmaschine

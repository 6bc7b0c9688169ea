#pragma once
// The one table of outside host names the program addresses by itself (a supermarket chain's
// search, a wholesaler's login, web search engines). Tests reach these names only through the
// local test web acting as proxy.

#include <QString>

namespace basis::fremdhosts {

// The supermarket chain REWE: its web shop with the product-list search.
inline const QString REWE_SHOP = QStringLiteral("www.rewe.de");

}  // namespace basis::fremdhosts

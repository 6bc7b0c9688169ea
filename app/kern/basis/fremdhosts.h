#pragma once
// The one table of outside host names the program addresses by itself (a supermarket chain's
// search, a wholesaler's login, web search engines). They stand here once, so a review sees
// every outside service in one place; tests reach these names only through the local test web
// acting as proxy.

#include <QString>
#include <QStringView>

namespace basis::fremdhosts {

// The supermarket chain REWE: its web shop with the product-list search.
inline const QString REWE_SHOP = QStringLiteral("www.rewe.de");
// The wholesaler Metro: its main shop host, where the customer login lives.
inline const QString METRO_SHOP = QStringLiteral("www.metro.de");

// The script-free HTML result host of DuckDuckGo, and the main web hosts of the others.
inline constexpr QStringView DUCKDUCKGO_HTML = u"html.duckduckgo.com";
inline constexpr QStringView GOOGLE = u"www.google.com";
inline constexpr QStringView BING = u"www.bing.com";
inline constexpr QStringView ECOSIA = u"www.ecosia.org";
inline constexpr QStringView STARTPAGE = u"www.startpage.com";

}  // namespace basis::fremdhosts

#pragma once
// The one table of outside host names the program addresses by itself (a supermarket chain's
// search, a wholesaler's login, web search engines, mail providers' submission servers). They
// stand here once, so a review sees every outside service in one place; tests reach these names
// only through the local test web acting as proxy (the mail hosts are only suggested to the user,
// never dialled by a test).

#include <QString>
#include <QStringView>

namespace basis::fremdhosts {

// The supermarket chain REWE: its web shop with the product-list search.
inline const QString REWE_SHOP = QStringLiteral("www.rewe.de");
// The wholesaler Metro: its main shop host, where the customer login lives.
inline const QString METRO_SHOP = QStringLiteral("www.metro.de");

// Retailer domains (registrable domain, or the shop sub-domain where a chain's shop lives on
// one) that the plain-HTTP product search treats specially: wholesalers that show prices only
// after a login, a chain whose prices need a chosen market, a consent cookie, notes.
inline const QString METRO = QStringLiteral("metro.de");
inline const QString SELGROS = QStringLiteral("selgros.de");
inline const QString REWE = QStringLiteral("rewe.de");
inline const QString REWE_ONLINESHOP = QStringLiteral("shop.rewe.de");
inline const QString BRINGMEISTER = QStringLiteral("bringmeister.de");
inline const QString HIT = QStringLiteral("hit.de");
inline const QString PENNY = QStringLiteral("penny.de");
inline const QString ALDI_SUED = QStringLiteral("aldi-sued.de");
inline const QString ALDI_NORD = QStringLiteral("aldi-nord.de");
inline const QString LIDL = QStringLiteral("lidl.de");

// The script-free HTML result host of DuckDuckGo, and the main web hosts of the others.
inline constexpr QStringView DUCKDUCKGO_HTML = u"html.duckduckgo.com";
inline constexpr QStringView GOOGLE = u"www.google.com";
inline constexpr QStringView BING = u"www.bing.com";
inline constexpr QStringView ECOSIA = u"www.ecosia.org";
inline constexpr QStringView STARTPAGE = u"www.startpage.com";

// The submission servers (port 587, STARTTLS) of the mail providers the settings dialog knows
// from a mail address.
inline const QString SMTP_GMAIL = QStringLiteral("smtp.gmail.com");
inline const QString SMTP_GMX = QStringLiteral("mail.gmx.net");
inline const QString SMTP_WEBDE = QStringLiteral("smtp.web.de");
inline const QString SMTP_ICLOUD = QStringLiteral("smtp.mail.me.com");

// The providers' own help pages on the password a mail program needs, opened in the user's
// browser from the settings dialog (never fetched by the program).
inline const QString HILFE_GMAIL = QStringLiteral("https://support.google.com/accounts/answer/185833?hl=de");
inline const QString HILFE_ICLOUD = QStringLiteral("https://support.apple.com/de-de/102654");
inline const QString HILFE_GMX = QStringLiteral("https://hilfe.gmx.net/pop-imap/imap/imap-serverdaten.html");
inline const QString HILFE_WEBDE = QStringLiteral("https://hilfe.web.de/pop-imap/pop3/serverdaten.html");

}  // namespace basis::fremdhosts

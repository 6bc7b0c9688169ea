#pragma once
// The market search's hit record and the fixed data the search rests on: the retailers read
// over plain HTTP, the retailers that show prices only after a login (with their login
// pages), the accessory words and the shop button texts that end up in link titles.
//
// A hit travels as a basis::Json object, as the page scripts deliver it, with the members
//   titel, preis (number, missing or null), url, marke, ean, umfeld, bild, preis_hinweis
// and, once filtered, shop, merch (bool), passgenauigkeit (0..100), and quelle "google" for
// hits read from a page opened from a web-search result. A missing or non-text member reads
// as the empty text. Everything here is fixed at start and shared read-only.

#include "basis/json.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

namespace marktsuche {

// Member names of a hit record.
namespace feld {
inline constexpr const char* TITEL = "titel";
inline constexpr const char* PREIS = "preis";
inline constexpr const char* URL = "url";
inline constexpr const char* MARKE = "marke";
inline constexpr const char* EAN = "ean";
inline constexpr const char* UMFELD = "umfeld";
inline constexpr const char* BILD = "bild";
inline constexpr const char* PREIS_HINWEIS = "preis_hinweis";
inline constexpr const char* SHOP = "shop";
inline constexpr const char* MERCH = "merch";
inline constexpr const char* PASSGENAUIGKEIT = "passgenauigkeit";
inline constexpr const char* QUELLE = "quelle";
}  // namespace feld

// Values of preis_hinweis: the whole page asks for a login; a tile or page speaks of
// location or login; a product without online price (or one above the price cap); the
// supermarket chain's page shows no price without a chosen market.
inline constexpr QStringView HINWEIS_ANMELDUNG = u"Anmeldung";
inline constexpr QStringView HINWEIS_STANDORT_ANMELDUNG = u"Standort/Anmeldung";
inline constexpr QStringView HINWEIS_OHNE_ONLINEPREIS = u"ohne Onlinepreis";
inline constexpr QStringView HINWEIS_STANDORT = u"standort";
// Value of quelle for hits from pages opened through the web search.
inline constexpr QStringView QUELLE_GOOGLE = u"google";

// Prices above this are no shelf prices (bundles, misread numbers): the filter drops them.
inline constexpr double PREIS_GRENZE = 3000.0;

// The most web-search results opened for one retailer in the web-search fallback.
inline constexpr int GOOGLE_MAX_TREFFER = 6;

// Retailers whose search is read as page text over plain HTTP instead of in the view: the
// supermarket chain's registrable domain, with "www." and with "shop." in front.
const QSet<QString>& _HTTP_SHOPS();
// Retailers that show prices only to a logged-in customer.
const QSet<QString>& _LOGIN_SHOPS();
// Retailer domain -> the https login page that the preview opens in place of the home page.
const QMap<QString, QString>& _LOGIN_URL();
// The 140 accessory and merchandise words, in the matcher's normalised spelling.
const QSet<QString>& _ZUBEHOER();
// Shop button texts that link titles pick up, in the order they are removed.
const QStringList& _SHOP_KNOEPFE();

// A retailer domain as the sets above are keyed: lower case, every "www." removed.
QString ohne_www(QStringView domain);
// Membership of the sets, with the domain read through ohne_www.
bool ist_http_shop(QStringView domain);
bool ist_login_shop(QStringView domain);
// The login page for a retailer (read through ohne_www); empty when it has none.
QString login_url(QStringView domain);

// --- reading a hit ---------------------------------------------------------------------

// A member as text: a JSON string as it is; a missing member, null, any other type, or a
// value that is no object gives the empty text.
QString text_von(const basis::Json& treffer, const char* name);
inline QString titel(const basis::Json& t) { return text_von(t, feld::TITEL); }
inline QString url(const basis::Json& t) { return text_von(t, feld::URL); }
inline QString marke(const basis::Json& t) { return text_von(t, feld::MARKE); }
inline QString ean(const basis::Json& t) { return text_von(t, feld::EAN); }
inline QString umfeld(const basis::Json& t) { return text_von(t, feld::UMFELD); }
inline QString preis_hinweis(const basis::Json& t) { return text_von(t, feld::PREIS_HINWEIS); }
inline QString shop(const basis::Json& t) { return text_von(t, feld::SHOP); }
inline QString quelle(const basis::Json& t) { return text_von(t, feld::QUELLE); }
// The price when `preis` is a finite number (a bool is no number); nullopt otherwise.
std::optional<double> preis(const basis::Json& treffer);
// True only for a boolean true.
bool merch(const basis::Json& treffer);
// The fit, rounded and held to 0..100; 0 when missing or not a number.
int passgenauigkeit(const basis::Json& treffer);

// --- making hits -----------------------------------------------------------------------

// A raw hit {titel, url, umfeld[, preis][, preis_hinweis]}: no price leaves `preis` out, an
// empty hint leaves `preis_hinweis` out (the form of the plain-HTTP reader).
basis::Json roh_treffer(const QString& titel, const QString& url, const QString& umfeld,
                        std::optional<double> preis = std::nullopt, const QString& preis_hinweis = QString());
// The objects of a JSON list of hits, in order; members that are no object are left out,
// and anything but a list gives no hits.
std::vector<basis::Json> treffer_liste(const basis::Json& liste);

// --- one hit once ------------------------------------------------------------------------

// The key under which two hit addresses name one product page: host in lower case without a
// leading "www.", then path (a trailing "/" dropped) and query; scheme, port, user
// information and fragment do not count. Empty for an empty address or one that is no
// http/https address.
QString adresse_schluessel(const QString& url);

// The hits of `neue` whose address key is not yet among `bisher` nor earlier in `neue`, in
// order; hits without a key are all kept.
std::vector<basis::Json> ohne_bekannte(std::vector<basis::Json> neue, const std::vector<basis::Json>& bisher);

}  // namespace marktsuche

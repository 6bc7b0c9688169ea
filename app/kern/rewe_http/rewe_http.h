#pragma once
// The supermarket chain REWE's product-list search page: read into hit records, and fetched
// over plain HTTP.
//
// suche() BLOCKS its thread for the whole request: callers run it in a pool job, never on the
// GUI thread. treffer_lesen() is a pure function of the page text; both may run on any thread.

#include "basis/json.h"
#include "http/http.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace rewe_http {

extern const QString UA;
// An https address on the chain's shop host; "{suche}" is the place of the encoded term.
extern const QString SUCH_URL;
// The https origin in front of every hit's product path.
extern const QString SHOP_URSPRUNG;
// Byte cap for the body as received and for its unpacked form.
inline constexpr qint64 MAX = 2'000'000;
// The browser-like request headers, in sending order.
extern const http::Kopfliste KOPF;

// Hit records {titel, url, umfeld, preis | preis_hinweis "standort"} in page order.
std::vector<basis::Json> treffer_lesen(QStringView html);

// Fetches the product-list page for `begriff` and reads at most `grenze` hits. An empty term,
// no connection, a time-out, a status outside 2xx or a bad header give an empty list; a
// compressed body that is damaged inside throws basis::Laufzeitfehler. Cookie pairs that hold
// CR, LF, ";" or NUL are left out of the request.
std::vector<basis::Json> suche(const QString& begriff, int timeout = 12, int grenze = 40,
                               const http::Kopfliste& cookies = {});

// The body to decode: gzip and deflate (any letter case in the header) unpacked up to MAX;
// data that is not of the named format, a missing header and other codings as received.
QByteArray _entpacken(const QByteArray& rohdaten, const std::optional<QString>& kodierung_kopf);

}  // namespace rewe_http

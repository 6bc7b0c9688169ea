#pragma once
// The cookie mirror: per profile a current copy of its cookies, kept from the cookie store's
// change notifications from the moment the profile is made, so that the program can read a
// profile's cookies for a retailer at once, without a page. GUI thread only.

#include "browser/folgekarte.h"
#include "browser/profile.h"

#include <QNetworkCookie>
#include <QString>

#include <map>
#include <memory>
#include <tuple>

class QWebEngineCookieStore;
class QWebEngineProfile;

namespace browser {

// One profile's cookie values by (cookie domain as reported, name); the path is no part of
// the key, the cookie written last supplies the value. Names and values read as Latin-1.
using Spiegel = Folgekarte<std::pair<QString, QString>, QString>;
// A cookie's key among a profile's cookies: (domain as reported, path or "/", name read as
// Latin-1).
using Cookieschluessel = std::tuple<QString, QString, QString>;
Cookieschluessel cookieschluessel(const QNetworkCookie& cookie);
// One profile's cookies themselves by that key.
using Cookieobjekte = Folgekarte<Cookieschluessel, QNetworkCookie>;

// The cookies of profile `name` for the retailer `domain`, name -> value: cookies of the
// domain and its sub-domains with a value; a later mirror entry of the same name wins. A
// profile that was never made gives an empty map (none is made).
std::map<QString, QString> cookies_fuer(const QString& domain, const QString& name = STANDARD);
// The same over all profiles; the profile made last wins a name.
std::map<QString, QString> cookies_fuer_alle(const QString& domain);

// The mirror maps of a profile, null when it has none (never made, or its store failed).
std::shared_ptr<Spiegel> spiegel_von(const QString& name);
std::shared_ptr<Cookieobjekte> cookieobjekte_von(const QString& name);

// Hands `cookie`, as a profile's store reported it, to `speicher` as the same cookie: a
// host-only cookie (its domain without a leading dot) stays host-only for that host, a
// domain cookie stays one. Handed over with its domain as an attribute, a host-only cookie
// would come back as a second, domain-wide cookie of the same name, and every request would
// carry both.
void cookie_einsetzen(QWebEngineCookieStore& speicher, const QNetworkCookie& cookie);

namespace detail {
// Starts following the cookie store of a profile just made under `name`.
void cookies_beobachten(QWebEngineProfile* profil, const QString& name);
// Moves the mirror of `alt` to `neu` (it goes to the end of the profile order).
void cookies_umbenennen(const QString& alt, const QString& neu);
// Forgets the mirror of a discarded profile; its handlers write into maps nobody reads.
void cookies_vergessen(const QString& name);
}  // namespace detail

}  // namespace browser

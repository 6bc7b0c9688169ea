/*
 * Keeps copies of the browser profiles' cookies in memory, so that they can be read at once
 * instead of through the engine's signals. Observing a profile connects its cookie store to two
 * maps filed under the profile's name: one with the values, one with the whole cookies. Both
 * follow the store as cookies come and go, and the lookups read only these maps. A profile that
 * has not been observed yields null or an empty result.
 */
#include "browser/cookies.h"

#include "basis/url.h"

#include <QUrl>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

namespace browser {

namespace {

// `spiegel` files values by domain and name, `objekte` files cookies by domain, path and name. Two
// cookies that differ only in their path share one value in the first, the one added last, but
// stay separate in the second.
struct Mirror {
    Folgekarte<QString, std::shared_ptr<Spiegel>> spiegel;
    Folgekarte<QString, std::shared_ptr<Cookieobjekte>> objekte;
};

Mirror& mirror() {
    static Mirror m;
    return m;
}

// Adds the matching cookies to `ergebnis` by name alone. If two matching domains carry the same
// name, the later one in the map's order wins; empty values are skipped and so never replace a
// filled one.
void sammeln(const Spiegel& spiegel, const QString& ziel, std::map<QString, QString>& ergebnis) {
    for (const auto& [schluessel, wert] : spiegel)
        if (!wert.isEmpty() && basis::cookie_domain_passt(schluessel.first, ziel)) ergebnis[schluessel.second] = wert;
}

}  // namespace

// An empty path counts as "/", so both spellings lead to the same entry. Adding and removing must
// both use this key, or removed cookies would stay in the maps.
Cookieschluessel cookieschluessel(const QNetworkCookie& cookie) {
    return {cookie.domain(), cookie.path().isEmpty() ? QStringLiteral("/") : cookie.path(),
            QString::fromLatin1(cookie.name())};
}

void cookie_einsetzen(QWebEngineCookieStore& speicher, const QNetworkCookie& cookie) {
    QNetworkCookie kopie = cookie;
    QString host = cookie.domain();
    const bool nur_host = !host.startsWith(u'.');
    while (host.startsWith(u'.')) host.remove(0, 1);
    // Without a host no origin can be formed, so the cookie is passed on unchanged.
    if (host.isEmpty()) {
        speicher.setCookie(kopie);
        return;
    }
    // Without a domain attribute the engine makes the cookie the origin host's alone.
    if (nur_host) kopie.setDomain(QString());
    // The scheme follows the secure flag, because browsers do not accept a secure cookie from a
    // plain http origin.
    const QUrl ursprung(QStringLiteral("%1://%2/").arg(cookie.isSecure() ? u"https" : u"http", host));
    speicher.setCookie(kopie, ursprung);
}

namespace detail {

void cookies_beobachten(QWebEngineProfile* profil, const QString& name) {
    QWebEngineCookieStore* speicher = profil ? profil->cookieStore() : nullptr;
    if (!speicher) return;
    Mirror& m = mirror();
    // A reference to the slot in the map, so the new object assigned below is also what the
    // lookups find. Observing the same name again goes on with the existing maps.
    std::shared_ptr<Spiegel>& spiegel = m.spiegel.holen(name);
    if (!spiegel) spiegel = std::make_shared<Spiegel>();
    std::shared_ptr<Cookieobjekte>& objekte = m.objekte.holen(name);
    if (!objekte) objekte = std::make_shared<Cookieobjekte>();
    // The handlers hold the maps themselves, not the name: after a rename they go on filling
    // the maps under the new name, after a discard they write into maps nobody reads.
    QObject::connect(speicher, &QWebEngineCookieStore::cookieAdded, speicher,
                     [spiegel, objekte](const QNetworkCookie& cookie) {
                         const Cookieschluessel schluessel = cookieschluessel(cookie);
                         spiegel->setzen({std::get<0>(schluessel), std::get<2>(schluessel)},
                                         QString::fromLatin1(cookie.value()));
                         objekte->setzen(schluessel, cookie);
                     });
    QObject::connect(speicher, &QWebEngineCookieStore::cookieRemoved, speicher,
                     [spiegel, objekte](const QNetworkCookie& cookie) {
                         const Cookieschluessel schluessel = cookieschluessel(cookie);
                         spiegel->entfernen({std::get<0>(schluessel), std::get<2>(schluessel)});
                         objekte->entfernen(schluessel);
                     });
    // Must come after both connections: the stored cookies are reported through `cookieAdded` and
    // would otherwise be missed.
    speicher->loadAllCookies();
}

void cookies_umbenennen(const QString& alt, const QString& neu) {
    mirror().spiegel.umbenennen(alt, neu);
    mirror().objekte.umbenennen(alt, neu);
}

// Drops only the copies; the engine's own cookie store is not touched.
void cookies_vergessen(const QString& name) {
    mirror().spiegel.entfernen(name);
    mirror().objekte.entfernen(name);
}

}  // namespace detail

// Returns the live map, not a snapshot: it goes on changing with the store, and the shared pointer
// keeps it alive after `cookies_vergessen`. An empty name means `STANDARD`.
std::shared_ptr<Spiegel> spiegel_von(const QString& name) {
    const auto* da = mirror().spiegel.finden(name.isEmpty() ? STANDARD : name);
    return da ? *da : nullptr;
}

std::shared_ptr<Cookieobjekte> cookieobjekte_von(const QString& name) {
    const auto* da = mirror().objekte.finden(name.isEmpty() ? STANDARD : name);
    return da ? *da : nullptr;
}

std::map<QString, QString> cookies_fuer(const QString& domain, const QString& name) {
    std::map<QString, QString> ergebnis;
    if (const auto spiegel = spiegel_von(name)) sammeln(*spiegel, basis::cookie_ziel(domain), ergebnis);
    return ergebnis;
}

// Merges all observed profiles into one result. If two of them hold a cookie of the same name for
// this domain, the profile visited later supplies the value.
std::map<QString, QString> cookies_fuer_alle(const QString& domain) {
    std::map<QString, QString> ergebnis;
    const QString ziel = basis::cookie_ziel(domain);
    for (const auto& [name, spiegel] : mirror().spiegel)
        if (spiegel) sammeln(*spiegel, ziel, ergebnis);
    return ergebnis;
}

}  // namespace browser

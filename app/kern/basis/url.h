#pragma once
// Web addresses as text. Nothing here goes through QUrl, which normalises (case, percent
// escapes, IDNA) and would change what the user typed or what a page holds.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringView>

#include <optional>

namespace basis {

// The five parts of RFC 3986 section 3. The flags tell an empty part from a missing one
// ("http://x?" has an empty query, "http://x" none), so that splitting and joining again
// gives back the text (except the scheme's case).
struct UrlTeile {
    QString schema;    // lower case; empty when there is none
    QString netzort;   // authority: userinfo, host, port, as written
    QString pfad;
    QString abfrage;   // without "?"
    QString fragment;  // without "#"
    bool hat_netzort = false;
    bool hat_abfrage = false;
    bool hat_fragment = false;
};

// A scheme is taken only when the text starts with [A-Za-z][A-Za-z0-9+.-]* and ":".
// Never fails: unbalanced IPv6 brackets are left in the authority as written.
UrlTeile url_teilen(QStringView url);

// The reverse of url_teilen. A part counts as present when its flag is set or its text
// is not empty; a path after an authority gets its leading "/", and a path that starts
// with "//" without an authority gets an empty one so it cannot be read as a host.
QString url_zusammensetzen(const UrlTeile& teile);

// The host of an address in lower case, without userinfo, port and IPv6 brackets
// ("HTTP://u@[::1]:8080/" -> "::1"); empty when there is none.
QString url_host(QStringView url);

// The explicit port (0-65535) of an address; nullopt when none is written or it is not a
// number in that range. No default per scheme.
std::optional<int> url_port(QStringView url);

// The form in which two addresses are compared to tell whether a page changed: scheme and
// host in lower case, the port dropped when it is the scheme's default (":80" for http,
// ":443" for https) or empty, everything else (userinfo, path, query, fragment, a port
// with other digits) exactly as written. "HTTPS://WWW.Shop.test:443/P?x" ->
// "https://www.shop.test/P?x". Not for loading: the address itself stays as stored.
QString adresse_normalform(QStringView url);

// Whether two addresses name the same page by adresse_normalform, blanks around ignored.
bool adressen_gleich(QStringView a, QStringView b);

// Reference resolution (RFC 3986 section 5.2, strict: a reference with a scheme is never
// relative), with dot segments removed.
QString url_aufloesen(QStringView basis, QStringView bezug);

// Form encoding of UTF-8 bytes: A-Z a-z 0-9 "_.-~" stay, blank -> "+", every other byte
// "%XX" with upper-case hex.
QString form_kodieren(QStringView text);

// Percent encoding: as form_kodieren, but blank -> "%20" and the ASCII characters in
// `sicher` stay as they are.
QString prozent_kodieren(QStringView text, QStringView sicher = u"/");

// The reverse of form_kodieren: "+" -> blank, "%XX" decoded, malformed "%" sequences kept
// as they are, bytes that are no valid UTF-8 replaced by U+FFFD.
QString form_dekodieren(QStringView text);

// "a=1&b=x+y": name and value each form-encoded, in the given order.
QString form_paare(const QList<QPair<QString, QString>>& paare);

// True for http and https addresses (scheme in any letter case) with a non-empty host.
// The only addresses the program loads in a page or hands to the desktop.
bool ist_web_adresse(QStringView url);

// A typed address: trimmed; one without a scheme gets "https://" in front, one with a
// scheme stays exactly as typed. "name:digits" (a host with a port) is not a scheme.
QString adresse_ergaenzen(QStringView eingabe);

// Whether `host` belongs to the retailer at `domain`: equal to it or ending in
// "." + domain, ignoring letter case. An empty domain belongs to no one.
bool host_gehoert_zu(QStringView host, QStringView domain);

// Whether `host` (as url_host gives it) names this machine or a bare address rather than a
// public name: empty, "localhost" or a name below it, a name without a dot (a machine of the
// local network), an IPv6 address, or an IPv4 address in
// any form a resolver accepts ("127.1", "0x7f.0.0.1", "2130706433": a last label of digits, or
// of "0x" and hex digits, is never a public top-level domain). A trailing dot counts as absent.
bool host_oertlich_oder_ip(QStringView host);

// The retailer a cookie question is about: lower case, leading dots and one leading "www."
// removed ("www.Example.com" -> "example.com"; a "www." inside the name stays).
QString cookie_ziel(QStringView domain);

// Whether a cookie of `cookie_domain` (as the cookie reports it, with or without its leading
// dot) belongs to the retailer `ziel` (as cookie_ziel gives it): the same host or one of its
// sub-domains, never a parent domain or a name that merely ends in the same letters.
bool cookie_domain_passt(QStringView cookie_domain, QStringView ziel);

// Whether `domain` (as cookie_ziel gives it) can name a shop: two labels or more, none empty,
// and nothing that would make it more than a host in an address (blanks, control
// characters, "/", backslash, "?", "#", "@", ":", "%", brackets). "de" names no shop.
bool ist_shopdomain(QStringView domain);

}  // namespace basis

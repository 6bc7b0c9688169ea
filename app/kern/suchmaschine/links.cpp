/*
 * Picks the product pages out of a result page's HTML with two patterns instead of a full parser.
 * Each href value is decoded, resolved against the page's address, and then has to pass the host,
 * path, repeat and address tests in turn. The address test is also open to other callers that want
 * to vet a single address.
 */
#include "suchmaschine/links.h"

#include "basis/html_zeichen.h"
#include "basis/text.h"
#include "basis/url.h"

#include <QRegularExpression>

namespace suchmaschine {

namespace {

// The word must start a path segment and be followed by "/" or "-": "/p/123" and "/artikel-77"
// match, "/produkte/" does not.
const QRegularExpression& produkt_pfad() {
    static const QRegularExpression muster(
        QStringLiteral("/(?:p|produkt|product|artikel|article|item|ware|detail|dp|pd)[/\\-]"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return muster;
}

const QRegularExpression& link_muster() {
    static const QRegularExpression muster(QStringLiteral("href=[\"']([^\"'#]+)[\"']"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::UseUnicodePropertiesOption);
    return muster;
}

QString ohne_www(const QString& host) { return QString(host).remove(QStringLiteral("www.")).toLower(); }

// A host part with a square bracket is either an address by number or malformed: never a shop.
bool klammerfrei(const QString& url) {
    const QString netzort = basis::url_teilen(url).netzort;
    return !netzort.contains(QLatin1Char('[')) && !netzort.contains(QLatin1Char(']'));
}

// The path without the ";" parameters of its last segment.
QString pfad_von(const QString& url) {
    QString pfad = basis::url_teilen(url).pfad;
    const qsizetype schnitt = pfad.lastIndexOf(QLatin1Char('/')) + 1;
    // Searched only behind the last slash, so "/a;x/p/12;sid=3" becomes "/a;x/p/12".
    const qsizetype semikolon = pfad.indexOf(QLatin1Char(';'), schnitt);
    if (semikolon >= 0) pfad.truncate(semikolon);
    return pfad;
}

}  // namespace

bool kandidat_zulaessig(const QString& url) {
    if (!basis::ist_web_adresse(url) || !klammerfrei(url)) return false;
    const QString host = basis::url_host(url);
    if (host.contains(QLatin1Char(' ')) || host.contains(QLatin1Char('%'))) return false;
    return !basis::host_oertlich_oder_ip(host);
}

QStringList produktlinks(const QString& html, const QString& basis_url, int limit) {
    QStringList liste;
    if (html.isEmpty()) return liste;
    // Empty when the base has no host or a bracketed one; the comparison with the shop's host is
    // then left out, while kandidat_zulaessig still applies.
    const QString eigen = klammerfrei(basis_url) ? ohne_www(basis::url_host(basis_url)) : QString();
    for (auto it = link_muster().globalMatch(html); it.hasNext();) {
        // Decoded before resolving, because an address in HTML writes "&" as "&amp;" and would
        // otherwise keep the entity in its query.
        const QString bezug = basis::html_zeichen_dekodieren(it.next().captured(1));
        const QString adresse = basis::url_aufloesen(basis_url, bezug);
        if (!klammerfrei(adresse)) continue;
        const QString host = ohne_www(basis::url_host(adresse));
        // Host labels, not text: "shop.de.example.com" is no page of shop.de.
        if (!eigen.isEmpty() && !host.isEmpty() && !basis::host_gehoert_zu(host, eigen)) continue;
        const QString pfad = pfad_von(adresse);
        if (!produkt_pfad().match(pfad).hasMatch()) continue;
        // Repeats are compared as whole resolved addresses, so two queries on one path count as
        // two links. The length is that of the path alone: "/p/12345" has 8 characters and stays,
        // "/p/1234" has 7 and goes.
        if (liste.contains(adresse) || basis::laenge_codepunkte(pfad) < 8) continue;
        if (!kandidat_zulaessig(adresse)) continue;
        liste << adresse;
        if (liste.size() >= limit) break;
    }
    return liste;
}

}  // namespace suchmaschine

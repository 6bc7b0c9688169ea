/*
 * Turns a search term into candidate addresses along two paths. One fills a shop's search
 * template, fetches that page and reads its links with the driver's own reader or the generic one.
 * The other builds a result-page address per engine, fetches these pages with holen_viele and
 * passes them to sammeln, which filters, drops duplicates and applies the limits. The candidate
 * pages themselves are not fetched here. A shop path without links says why in its status, while
 * an engine page that failed to load is simply skipped.
 */
#include "suchmaschine/kandidaten.h"

#include "basis/fremdhosts.h"
#include "basis/text.h"
#include "basis/url.h"
#include "haendler/suchadresse.h"
#include "suchmaschine/links.h"
#include "suchmaschine/seite.h"
#include "websuche/websuche.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace suchmaschine {

namespace {

// The capture stops at "&" or a quote, so later parameters of the redirect link stay out:
// `uddg=https%3A%2F%2Fa.de%2Fp&x=1` gives `https%3A%2F%2Fa.de%2Fp`. An "&" inside the target
// survives because it arrives as "%26".
const QRegularExpression& uddg_muster() {
    static const QRegularExpression muster(QStringLiteral("uddg=([^&\"']+)"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    return muster;
}

// The closing quote must follow the address directly, so a link with a fragment gives no match at
// all instead of a shortened one.
const QRegularExpression& href_muster() {
    static const QRegularExpression muster(QStringLiteral("href=[\"'](https?://[^\"'#]+)[\"']"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::UseUnicodePropertiesOption);
    return muster;
}

QString normaler_host(const QString& url) { return basis::url_host(url).remove(QStringLiteral("www.")).toLower(); }

// Walks the result pages in the order of `quelle` and collects their targets: usable, outside
// addresses, each once, at most `je_host` per host, and, with `sites`, only on those domains.
QStringList sammeln(const QStringList& quelle, const Seiten& seiten, int limit, int je_host,
                    const QStringList* sites) {
    QStringList urls;
    QHash<QString, int> zaehler;
    QSet<QString> gesehen;
    for (const QString& q : quelle) {
        // Read in the order of `quelle`, not of arrival, so the same pages give the same list
        // whichever was fetched first.
        const std::optional<QString> text = seiten.wert(q);
        if (!text || text->isEmpty()) continue;
        for (const QString& ziel : _links_aus_maschine(*text)) {
            // Targets come from an outside page: never this machine or a bare address.
            if (!websuche::brauchbar(ziel) || !kandidat_zulaessig(ziel)) continue;
            if (gesehen.contains(ziel)) continue;
            const QString host = normaler_host(ziel);
            if (host.isEmpty()) continue;
            if (sites && !_host_passt(host, *sites)) continue;
            // A full host is skipped, not the end of the walk: with `je_host` 2 its third address
            // is passed over and the next host still gets its turn.
            if (zaehler.value(host, 0) >= je_host) continue;
            gesehen.insert(ziel);
            ++zaehler[host];
            urls << ziel;
            // Leaves both loops, so an engine page that fills the limit keeps the later ones from
            // adding anything.
            if (urls.size() >= limit) return urls;
        }
    }
    return urls;
}

}  // namespace

QString _such_url(const QString& vorlage, const QString& begriff) {
    if (vorlage.isEmpty()) return {};
    const QString kodiert = basis::form_kodieren(basis::trimmen(begriff));
    if (haendler::hat_platzhalter(vorlage)) return haendler::platzhalter_fuellen(vorlage, kodiert);
    return vorlage + (vorlage.contains(QLatin1Char('?')) ? QStringLiteral("&") : QStringLiteral("?")) +
           QStringLiteral("q=") + kodiert;
}

QString _maschinen_url(const QString& engine, const QString& frage) {
    const QString kodiert = basis::form_kodieren(frage);
    if (engine == DDG)
        return QStringLiteral("https://") + basis::fremdhosts::DUCKDUCKGO_HTML.toString() + QStringLiteral("/html/?q=") +
               kodiert + QStringLiteral("&kl=de-de");
    if (engine == BING)
        return QStringLiteral("https://") + basis::fremdhosts::BING.toString() + QStringLiteral("/search?q=") + kodiert +
               QStringLiteral("&setlang=de");
    return {};
}

QStringList _links_aus_maschine(const QString& html) {
    QStringList ziele;
    for (auto it = uddg_muster().globalMatch(html); it.hasNext();) {
        // Percent-decoding only: a "+" stays a "+".
        QString wert = it.next().captured(1);
        // Form decoding would turn "+" into a space; escaped first, it comes back as itself:
        // "a+b%20c" becomes "a%2Bb%20c" and then "a+b c".
        wert.replace(QLatin1Char('+'), QStringLiteral("%2B"));
        ziele << basis::form_dekodieren(wert);
    }
    // One redirect target is enough to leave the plain links unread. Neither branch filters or
    // removes duplicates; sammeln does both.
    if (!ziele.isEmpty()) return ziele;
    for (auto it = href_muster().globalMatch(html); it.hasNext();) ziele << it.next().captured(1);
    return ziele;
}

// An empty list matches no host, which is why sammeln takes a null pointer for "no restriction".
bool _host_passt(const QString& host, const QStringList& domains) {
    for (const QString& d : domains)
        if (basis::host_gehoert_zu(host, d)) return true;
    return false;
}

QPair<QStringList, QString> fuer_treiber(const QString& begriff, const Treiber& treiber, double timeout, int limit,
                                         const std::shared_ptr<const std::atomic<bool>>& abbruch) {
    if (treiber.braucht_browser) return {{}, BRAUCHT_BROWSER};
    const QString url = _such_url(treiber.such_url, begriff);
    if (url.isEmpty()) return {{}, KEINE_SUCHE};
    // The shop's cookies belong to its own domain, never to a search host elsewhere.
    Abrufrahmen rahmen;
    rahmen.abbruch = abbruch;
    rahmen.cookie_domain = treiber.domain.isEmpty() ? basis::url_host(url) : treiber.domain;
    const std::optional<Abgeholt> seite = abholen(url, timeout, treiber.cookies, {}, true, 2, rahmen);
    if (!seite) return {{}, NICHT_ERREICHBAR};
    // The links are those of the page as it ended: relative ones resolve against where the
    // search was redirected to, and only that host's product pages count as its own.
    const QString& basis = seite->adresse;
    QStringList links;
    if (treiber.kandidaten) {
        // A shop's own reader reads an outside page too: its addresses pass the same gate.
        for (const QString& adresse : treiber.kandidaten(seite->text, basis, limit))
            if (kandidat_zulaessig(adresse)) links << adresse;
    } else {
        links = produktlinks(seite->text, basis, limit);
    }
    // LEER also covers a page whose links were all turned away by the gate above.
    return {links, links.isEmpty() ? LEER : OK};
}

QStringList per_suchmaschine(const QString& begriff, const QString& shop, int limit, int je_host, double timeout,
                             const QStringList& engines, const std::function<bool()>& abbruch) {
    QString frage = basis::trimmen(begriff);
    if (!shop.isEmpty()) frage += QStringLiteral(" site:") + shop;
    QStringList quelle;
    // The order is fixed here, whatever the order in `engines`; unknown keys are ignored, and with
    // no known one nothing is fetched.
    if (engines.contains(DDG)) quelle << _maschinen_url(DDG, frage);
    if (engines.contains(BING)) quelle << _maschinen_url(BING, frage);
    if (quelle.isEmpty()) return {};
    const Seiten seiten = holen_viele(QList<Auftrag>(quelle.begin(), quelle.end()), timeout, 2, abbruch);
    return sammeln(quelle, seiten, limit, je_host, nullptr);
}

QStringList per_domains(const QString& begriff, const QStringList& domains, int limit, int je_host, double timeout,
                        const std::function<bool()>& abbruch) {
    QStringList sites;
    for (const QString& d : domains) {
        if (d.isEmpty()) continue;
        // Brought to the same form as normaler_host gives, since the two are compared in sammeln.
        sites << QString(d).remove(QStringLiteral("www.")).toLower();
        // Counts accepted entries only, so empty ones use up no place, but a repeated domain does.
        if (sites.size() == 12) break;
    }
    // Without this the query would end in "()" and the empty site list would reject every hit.
    if (sites.isEmpty()) return {};
    QStringList teile;
    for (const QString& d : sites) teile << QStringLiteral("site:") + d;
    // For "kabel" on a.de and b.de the query reads `kabel (site:a.de OR site:b.de)`.
    const QString frage = basis::trimmen(begriff) + QStringLiteral(" (") + teile.join(QStringLiteral(" OR ")) +
                          QStringLiteral(")");
    const QStringList quelle{_maschinen_url(DDG, frage), _maschinen_url(BING, frage)};
    const Seiten seiten = holen_viele(QList<Auftrag>(quelle.begin(), quelle.end()), timeout, 2, abbruch);
    // The sites go along so that each hit is checked again by host, whatever the engine made of
    // the `site:` terms.
    return sammeln(quelle, seiten, limit, je_host, &sites);
}

}  // namespace suchmaschine

/*
 * Searches the shop by fetching its product-list page and cutting the HTML into hit records with
 * regular expressions. The path runs from the trimmed term through the encoded address and the
 * request to the unpacked body, which is then read tile by tile. Prices come from two places in
 * the same page: JSON data keyed by product id, and the visible price block of a tile. The
 * compiled patterns are the only state the calls share, and they do not change after their first
 * use.
 */
#include "rewe_http/rewe_http.h"

#include "basis/fehler.h"
#include "basis/fremdhosts.h"
#include "basis/html_zeichen.h"
#include "basis/muster.h"
#include "basis/text.h"
#include "basis/url.h"
#include "basis/zahlen.h"

#include <QHash>
#include <QRegularExpression>

namespace rewe_http {

const QString UA = QStringLiteral(
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/122.0.0.0 Safari/537.36");
// Has to stay above SUCH_URL: globals of one file are built from top to bottom, and the address
// starts with this text. KOPF relies on UA in the same way.
const QString SHOP_URSPRUNG = QStringLiteral("https://") + basis::fremdhosts::REWE_SHOP;
const QString SUCH_URL = SHOP_URSPRUNG + QStringLiteral("/shop/productList?search={suche}");

// The sec-ch-ua entries repeat the browser version 122 and the Windows platform of UA, so they
// change together with it. Accept-Encoding names just the two codings that _entpacken can unpack.
const http::Kopfliste KOPF = {
    {QStringLiteral("User-Agent"), UA},
    {QStringLiteral("Accept"),
     QStringLiteral("text/html,application/xhtml+xml,application/xml;q=0.9,image/avif,image/webp,*/*;q=0.8")},
    {QStringLiteral("Accept-Language"), QStringLiteral("de-DE,de;q=0.9,en;q=0.5")},
    {QStringLiteral("Accept-Encoding"), QStringLiteral("gzip, deflate")},
    {QStringLiteral("Connection"), QStringLiteral("keep-alive")},
    {QStringLiteral("Upgrade-Insecure-Requests"), QStringLiteral("1")},
    {QStringLiteral("sec-ch-ua"), QStringLiteral(R"("Chromium";v="122", "Not(A:Brand";v="24", "Google Chrome";v="122")")},
    {QStringLiteral("sec-ch-ua-mobile"), QStringLiteral("?0")},
    {QStringLiteral("sec-ch-ua-platform"), QStringLiteral(R"("Windows")")},
    {QStringLiteral("Sec-Fetch-Dest"), QStringLiteral("document")},
    {QStringLiteral("Sec-Fetch-Mode"), QStringLiteral("navigate")},
    {QStringLiteral("Sec-Fetch-Site"), QStringLiteral("none")},
    {QStringLiteral("Sec-Fetch-User"), QStringLiteral("?1")},
};

namespace {

QRegularExpression muster(const char* text) {
    return basis::suchmuster(QString::fromUtf8(text), u"Markt-Produktsuche");
}

// An inner id such as plr-12-title does not end a tile, because the lookahead wants the closing
// quote straight after the digits.
struct Muster {
    // A tile runs from its id up to the next tile's id, "</main>", "</body>" or the end.
    QRegularExpression kachel = muster(R"re((?s)id="plr-(\d+)"(.*?)(?=id="plr-\d+"|</main>|</body>|$))re");
    QRegularExpression titel = muster(R"re(id="plr-\d+-title"[^>]*>([^<]+)</h4>)re");
    QRegularExpression link = muster(R"re(href="(/shop/p/[^"]+)")re");
    QRegularExpression preis_block = muster(R"re((?s)id="plr-\d+-price"[^>]*>(.*?)</div>)re");
    QRegularExpression euro = muster(R"re((\d+(?:[.,]\d{2}))\s*(?:€|&nbsp;|&#160;|&#8364;|&euro;))re");
    // [^{}] keeps id and price within one brace level, so an id is not paired with the price of a
    // later object.
    QRegularExpression preis_json = muster(R"re("id":"(\d+)"[^{}]*?"price":"([0-9]+(?:\.[0-9]+)?)")re");
};

const Muster& alle_muster() {
    static const Muster m;
    return m;
}

// "1,99" and "1.99" both read as 1.99: the separator before exactly two digits is the decimal
// sign (removing the point would turn 1.99 into 199).
std::optional<double> betrag_lesen(QString betrag) {
    betrag.replace(QLatin1Char(','), QLatin1Char('.'));
    return basis::float_lesen(betrag);
}

}  // namespace

std::vector<basis::Json> treffer_lesen(QStringView html) {
    const Muster& m = alle_muster();
    // Collected over the whole page first, since the JSON data may stand before or after the
    // tiles. If an id occurs twice, its last readable price stays.
    QHash<QString, double> preise;
    for (auto it = m.preis_json.globalMatch(html); it.hasNext();) {
        const auto treffer = it.next();
        if (const auto wert = basis::float_lesen(treffer.capturedView(2))) preise.insert(treffer.captured(1), *wert);
    }

    std::vector<basis::Json> liste;
    for (auto it = m.kachel.globalMatch(html); it.hasNext();) {
        const auto kachel = it.next();
        const QString id = kachel.captured(1);
        const QStringView text = kachel.capturedView(2);

        const auto titel_treffer = m.titel.match(text);
        if (!titel_treffer.hasMatch()) continue;
        const QString titel = basis::trimmen(basis::html_zeichen_dekodieren(titel_treffer.capturedView(1)));
        if (titel.isEmpty()) continue;

        const auto link = m.link.match(text);
        // The captured path begins with a slash, so the origin is put in front as it is. A tile
        // without a product link still becomes a hit, with an empty url.
        const QString url = link.hasMatch() ? SHOP_URSPRUNG + link.captured(1) : QString();

        basis::Json satz = basis::Json::object();
        satz["titel"] = titel.toStdString();
        satz["url"] = url.toStdString();
        satz["umfeld"] = titel.toStdString();

        std::optional<double> preis;
        // The JSON price wins. For id 12, a JSON price of 1.99 gives 1.99 whatever the tile shows;
        // without it a block holding "2,49 €" gives 2.49, and with neither the record carries the
        // hint "standort".
        if (const auto p = preise.constFind(id); p != preise.constEnd()) preis = *p;
        if (!preis) {
            const auto block = m.preis_block.match(text);
            if (block.hasMatch()) {
                const auto betrag = m.euro.match(block.capturedView(1));
                if (betrag.hasMatch()) preis = betrag_lesen(betrag.captured(1));
            }
        }
        if (preis)
            satz["preis"] = *preis;
        else
            satz["preis_hinweis"] = "standort";
        liste.push_back(std::move(satz));
    }
    return liste;
}

QByteArray _entpacken(const QByteArray& rohdaten, const std::optional<QString>& kodierung_kopf) {
    return http::entpacken(rohdaten, kodierung_kopf, MAX);
}

std::vector<basis::Json> suche(const QString& begriff, int timeout, int grenze, const http::Kopfliste& cookies) {
    const QString term = basis::trimmen(begriff);
    if (term.isEmpty()) return {};

    http::Anfrage anfrage;
    // Works on a copy, because replace changes the string in place and SUCH_URL is the constant
    // template.
    anfrage.url = QString(SUCH_URL).replace(QStringLiteral("{suche}"), basis::form_kodieren(term));
    anfrage.kopf = KOPF;
    if (!cookies.isEmpty()) {
        const QString keks = http::cookie_kopf(cookies);
        if (!keks.isEmpty()) anfrage.kopf.append({QStringLiteral("Cookie"), keks});
    }
    anfrage.max_bytes = MAX;
    anfrage.verbinden_s = timeout;
    anfrage.langsam_s = timeout;
    // A server dripping a byte now and then would pass the low-speed check for ever.
    anfrage.gesamt_ms = 5 * timeout * 1000;
    // The body arrives still packed and is unpacked below, outside the try block, so the error of
    // a damaged body reaches the caller instead of looking like an empty search.
    anfrage.entpacken = false;

    http::Antwort antwort;
    try {
        antwort = http::abrufen(anfrage);
    } catch (const basis::Laufzeitfehler&) {
        return {};  // no connection, time-out, refused status: the market search goes on without hits
    }
    const QByteArray koerper = _entpacken(antwort.koerper, antwort.kopfwert(QStringLiteral("Content-Encoding")));
    std::vector<basis::Json> liste = treffer_lesen(QString::fromUtf8(koerper));
    // Needed before the cast: -1 as std::size_t would be a huge number and lift the limit. A
    // negative limit therefore gives no hits, like 0.
    if (grenze < 0) grenze = 0;
    if (liste.size() > std::size_t(grenze)) liste.resize(std::size_t(grenze));
    return liste;
}

}  // namespace rewe_http

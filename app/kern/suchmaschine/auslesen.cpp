#include "suchmaschine/auslesen.h"

#include "basis/muster.h"
#include "basis/text.h"
#include "basis/url.h"
#include "suchmaschine/lesemuster.h"

#include <QHash>
#include <QRegularExpression>

namespace suchmaschine {

namespace {

using basis::Json;

struct Mikromuster {
    QRegularExpression kopf;    // the itemprop attribute of the property
    QRegularExpression inhalt;  // ... with a content attribute later in the same tag
    QRegularExpression text;    // ... with the element's text up to the next "<"
};

struct Metamuster {
    QRegularExpression name_zuerst;
    QRegularExpression inhalt_zuerst;
};

Mikromuster mikromuster_bauen(const QString& prop) {
    const QString kopf = QStringLiteral(R"(itemprop=["'])") + QRegularExpression::escape(prop) + QStringLiteral(R"(["'])");
    return Mikromuster{seitenmuster(kopf),
                       seitenmuster(kopf + QStringLiteral(R"([^>]*\bcontent=["']([^"']+)["'])")),
                       seitenmuster(kopf + QStringLiteral(R"([^>]*>([^<]{1,120})<)"))};
}

Metamuster metamuster_bauen(const QString& name) {
    const QString n = QRegularExpression::escape(name);
    return Metamuster{
        seitenmuster(QStringLiteral(R"(<meta[^>]+(?:property|name|itemprop)=["'])") + n +
                     QStringLiteral(R"(["'][^>]+content=["']([^"']+)["'])")),
        seitenmuster(QStringLiteral(R"(<meta[^>]+content=["']([^"']+)["'][^>]+(?:property|name|itemprop)=["'])") + n +
                     QStringLiteral(R"(["'])"))};
}

const QStringList& MIKRO_NAMEN() {
    static const QStringList namen = {QStringLiteral("name"),  QStringLiteral("price"),  QStringLiteral("priceCurrency"),
                                      QStringLiteral("brand"), QStringLiteral("gtin13"), QStringLiteral("gtin"),
                                      QStringLiteral("category")};
    return namen;
}

const QStringList& META_TITEL() {
    static const QStringList n = {QStringLiteral("og:title"), QStringLiteral("twitter:title")};
    return n;
}
const QStringList& META_PREIS() {
    static const QStringList n = {QStringLiteral("product:price:amount"), QStringLiteral("og:price:amount"),
                                  QStringLiteral("product:price"), QStringLiteral("price")};
    return n;
}
const QStringList& META_WAEHRUNG() {
    static const QStringList n = {QStringLiteral("product:price:currency"), QStringLiteral("og:price:currency")};
    return n;
}
const QStringList& META_MARKE() {
    static const QStringList n = {QStringLiteral("product:brand"), QStringLiteral("og:brand"), QStringLiteral("brand")};
    return n;
}
const QStringList& META_EAN() {
    static const QStringList n = {QStringLiteral("product:ean"), QStringLiteral("product:gtin13")};
    return n;
}
const QStringList& META_BILD() {
    static const QStringList n = {QStringLiteral("og:image")};
    return n;
}
const QStringList& META_KATEGORIE() {
    static const QStringList n = {QStringLiteral("product:category")};
    return n;
}

// The patterns of the names the readers ask for are compiled once; any other name is
// compiled for its one search.
Mikromuster mikromuster(const QString& prop) {
    static const QHash<QString, Mikromuster> bekannt = [] {
        QHash<QString, Mikromuster> h;
        for (const QString& n : MIKRO_NAMEN()) h.insert(n, mikromuster_bauen(n));
        return h;
    }();
    const auto it = bekannt.constFind(prop);
    return it != bekannt.cend() ? *it : mikromuster_bauen(prop);
}

Metamuster metamuster(const QString& name) {
    static const QHash<QString, Metamuster> bekannt = [] {
        QHash<QString, Metamuster> h;
        for (const QStringList* liste :
             {&META_TITEL(), &META_PREIS(), &META_WAEHRUNG(), &META_MARKE(), &META_EAN(), &META_BILD(), &META_KATEGORIE()})
            for (const QString& n : *liste) h.insert(n, metamuster_bauen(n));
        return h;
    }();
    const auto it = bekannt.constFind(name);
    return it != bekannt.cend() ? *it : metamuster_bauen(name);
}

const QRegularExpression& META_KOPF() {
    static const QRegularExpression kopf = seitenmuster(QStringLiteral("<meta"));
    return kopf;
}

Json textwert(const QString& text) { return Json(text.toStdString()); }

Json lesersatz(const QString& titel, std::optional<double> preis, const QString& waehrung, const QString& marke,
               const QString& ean, const QString& bild, const QString& kategorie) {
    Json satz = Json::object();
    satz["titel"] = textwert(titel);
    satz["preis"] = preis ? Json(*preis) : Json();
    satz["waehrung"] = textwert(waehrung.isEmpty() ? QStringLiteral("EUR") : waehrung);
    satz["marke"] = textwert(marke);
    satz["ean"] = textwert(ean);
    satz["bild"] = textwert(bild);
    satz["kategorie"] = textwert(kategorie);
    return satz;
}

std::optional<double> preis_von(const Json& satz) {
    const auto it = satz.find("preis");
    if (it == satz.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

// The text of the page's first `title` element (`<title[^>]*>(.*?)</title>`, the dot matching
// line breaks). When the first "<title" has no ">" or no "</title>" after it, no later one
// has either, so one anchored try is the leftmost match. `seite` comes from
// basis::utf16_geprueft.
QString seitentitel(const QString& seite) {
    static const QRegularExpression muster = seitenmuster(QStringLiteral("<title[^>]*>(.*?)</title>"), true);
    const qsizetype p = seite.indexOf(u"<title", 0, Qt::CaseInsensitive);
    if (p < 0) return QString();
    const QRegularExpressionMatch m = basis::ab_suchen(muster, seite, p, QRegularExpression::AnchorAtOffsetMatchOption);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The readers below take text from basis::utf16_geprueft, so a page is checked once rather
// than at every field it is asked for.

// The value of the microdata property `prop` in a page known to hold its name.
QString microdata_wert(const QString& seite, const QString& prop) {
    const Mikromuster m = mikromuster(prop);
    const QRegularExpressionMatch inhalt = erster_treffer(seite, m.kopf, m.inhalt);
    if (inhalt.hasMatch()) return _text(inhalt.captured(1));
    const QRegularExpressionMatch text = erster_treffer(seite, m.kopf, m.text);
    if (text.hasMatch()) return _text(text.captured(1));
    return QString();
}

// The readers' names are plain ASCII: the checked page holds them where the page does.
QString microdata_feld(const QString& seite, const QString& prop) {
    // No property of that name in the page: nothing to try.
    if (!seite.contains(prop, Qt::CaseInsensitive)) return QString();
    return microdata_wert(seite, prop);
}

std::optional<Json> microdata_lesen(const QString& seite) {
    if (!seite.contains(QLatin1String("itemprop"), Qt::CaseInsensitive)) return std::nullopt;
    const auto preis = _zahl(microdata_feld(seite, QStringLiteral("price")));
    QString name = microdata_feld(seite, QStringLiteral("name"));
    if (!name.isEmpty() && !preis && name == microdata_feld(seite, QStringLiteral("price"))) name.clear();
    if (!preis && name.isEmpty()) return std::nullopt;
    QString ean = microdata_feld(seite, QStringLiteral("gtin13"));
    if (ean.isEmpty()) ean = microdata_feld(seite, QStringLiteral("gtin"));
    return lesersatz(name, preis, microdata_feld(seite, QStringLiteral("priceCurrency")),
                     microdata_feld(seite, QStringLiteral("brand")), ean, QString(),
                     microdata_feld(seite, QStringLiteral("category")));
}

QString meta_wert(const QString& seite, const QStringList& namen) {
    for (const QString& name : namen) {
        // Only a tag that holds the name can match: a page without it is passed over with one
        // plain search instead of a try at each of its meta tags. With the name before the
        // content, the name stands before the tag's first ">": no match starts before the tag
        // around the name's first place, and a tag without the name is not tried.
        const qsizetype erste = seite.indexOf(name, 0, Qt::CaseInsensitive);
        if (erste < 0) continue;
        const qsizetype tag_ab = erste > 0 ? seite.lastIndexOf(u'>', erste - 1) + 1 : 0;
        const Metamuster m = metamuster(name);
        QRegularExpressionMatch treffer = erster_treffer(seite, META_KOPF(), m.name_zuerst, tag_ab, name);
        if (!treffer.hasMatch()) treffer = erster_treffer(seite, META_KOPF(), m.inhalt_zuerst);
        if (treffer.hasMatch()) return _text(treffer.captured(1));
    }
    return QString();
}

std::optional<Json> meta_lesen(const QString& seite) {
    const QString name = meta_wert(seite, META_TITEL());
    const auto preis = _zahl(meta_wert(seite, META_PREIS()));
    if (name.isEmpty() && !preis) return std::nullopt;
    return lesersatz(name, preis, meta_wert(seite, META_WAEHRUNG()), meta_wert(seite, META_MARKE()),
                     meta_wert(seite, META_EAN()), meta_wert(seite, META_BILD()), meta_wert(seite, META_KATEGORIE()));
}

}  // namespace

QString _microdata_feld(const QString& html, const QString& prop) {
    // No property of that name in the page: nothing to try.
    if (!html.contains(prop, Qt::CaseInsensitive)) return QString();
    return microdata_wert(basis::utf16_geprueft(html), prop);
}

std::optional<Json> aus_microdata(const QString& html) {
    if (!html.contains(QLatin1String("itemprop"), Qt::CaseInsensitive)) return std::nullopt;
    return microdata_lesen(basis::utf16_geprueft(html));
}

QString _meta(const QString& html, const QStringList& namen) { return meta_wert(basis::utf16_geprueft(html), namen); }

std::optional<Json> aus_meta(const QString& html) { return meta_lesen(basis::utf16_geprueft(html)); }

QString _shop_von(const QString& url) {
    if (_adresse_abgelehnt(url)) return QString();
    QString host = basis::url_host(url);
    host.remove(QLatin1String("www."));
    return host;
}

std::optional<Json> produkt(const QString& roh, const QString& url, const std::function<bool()>& stopp) {
    if (roh.isEmpty()) return std::nullopt;
    // Checked once here: the readers below take the text as it is.
    const QString html = basis::utf16_geprueft(roh.size() > _MAX_LESEZEICHEN ? roh.left(_MAX_LESEZEICHEN) : roh);
    const Lesehalt halt(stopp);
    QString quelle = QStringLiteral("jsonld");
    std::optional<Json> satz;
    try {
        satz = _aus_jsonld_geprueft(html, url);
        if (!satz || satz->empty()) {
            quelle = QStringLiteral("microdata");
            satz = microdata_lesen(html);
        }
        if (!satz || satz->empty()) {
            quelle = QStringLiteral("meta");
            satz = meta_lesen(html);
        }
    } catch (const Leseabbruch&) {
        return std::nullopt;  // the search is stopping: this page gives nothing
    }
    if (!satz || satz->empty()) return std::nullopt;

    const QString titel = QString::fromStdString(satz->value("titel", std::string()));
    const auto preis = preis_von(*satz);
    if (titel.isEmpty() && !(preis && *preis != 0)) return std::nullopt;

    (*satz)["url"] = textwert(url);
    (*satz)["shop"] = textwert(_shop_von(url));
    (*satz)["_quelle"] = textwert(quelle);
    (*satz)["ist_produkt"] = quelle == QLatin1String("jsonld") || preis.has_value();

    if (titel.isEmpty()) (*satz)["titel"] = textwert(basis::anfang_codepunkte(_text(seitentitel(html)), 160));
    return satz;
}

}  // namespace suchmaschine

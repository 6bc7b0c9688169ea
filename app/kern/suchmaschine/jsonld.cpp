/*
 * Turns the JSON-LD of a page into one product record. The script blocks are cut out of the raw
 * text and parsed one by one, each parsed value is flattened into its mappings with the path that
 * led to them, and each mapping typed as a product is read into a record and scored. The best
 * score over all blocks wins; a mapping with offers but no product type serves only when no
 * product was found. The flattened nodes point into the parsed block, so that block has to stay
 * alive and unchanged while they are in use.
 */
#include "suchmaschine/jsonld.h"

#include "basis/html_zeichen.h"
#include "basis/muster.h"
#include "basis/text.h"
#include "basis/url.h"
#include "basis/zahlen.h"
#include "suchmaschine/lesemuster.h"

#include <QRegularExpression>

#include <cmath>

namespace suchmaschine {

namespace {

using basis::Json;

// One shared null, so that `feld` can hand out a reference even when there is no member to refer
// to.
const Json& leer() {
    static const Json nichts;
    return nichts;
}

// A member of a mapping; null when the value is no mapping or lacks it.
const Json& feld(const Json& obj, const char* schluessel) {
    if (!obj.is_object()) return leer();
    const auto it = obj.find(schluessel);
    return it == obj.end() ? leer() : *it;
}

// Text as it is, whole numbers in decimal, other numbers in their shortest round-trip form,
// lists and mappings as compact JSON.
QString textform(const Json& wert) { return basis::json_wert_text(wert, basis::JsonStil::kompakt); }

QString als_text(const Json& wert) { return wert.is_string() ? textform(wert) : QString(); }

Json textwert(const QString& text) { return Json(text.toStdString()); }

// Visits a mapping before what lies below it, so nodes come out in document order, which later
// settles ties. The path records keys and list positions: in {"@graph": [{...}]} the outer mapping
// has an empty path and the inner one "@graph", "0". Only the four keys of `ABSTIEG` are followed;
// a product under another key is not collected.
void knoten_sammeln(const Json& obj, const QStringList& pfad, std::vector<Knoten>& aus) {
    static const char* const ABSTIEG[] = {"@graph", "mainEntity", "itemListElement", "item"};
    if (obj.is_array()) {
        for (size_t i = 0; i < obj.size(); ++i) {
            QStringList weiter = pfad;
            weiter << QString::number(i);
            knoten_sammeln(obj[i], weiter, aus);
        }
    } else if (obj.is_object()) {
        aus.push_back(Knoten{&obj, pfad});
        for (const char* schluessel : ABSTIEG) {
            const Json& unter = feld(obj, schluessel);
            // These keys may also hold plain text, such as a mere reference; there is nothing to
            // collect in it.
            if (!unter.is_array() && !unter.is_object()) continue;
            QStringList weiter = pfad;
            weiter << QString::fromLatin1(schluessel);
            knoten_sammeln(unter, weiter, aus);
        }
    }
}

// Parses one block; a block with stray text around its object is read from its first "{" to
// its last "}".
std::optional<Json> block_lesen(const QString& block) {
    basis::JsonLesen optionen;
    // The depth limit also bounds the recursion of the functions that later walk the parsed value.
    optionen.max_tiefe = JSONLD_MAX_TIEFE;
    const QByteArray ganz = block.toUtf8();
    if (auto wert = basis::json_versuchen(std::string_view(ganz.constData(), size_t(ganz.size())), optionen))
        return wert;
    // Second try for blocks such as `x = {"a": 1};`, which is cut to `{"a": 1}`. A block without a
    // "{" before its last "}" gives nothing.
    const qsizetype anfang = block.indexOf(u'{');
    const qsizetype ende = block.lastIndexOf(u'}');
    if (anfang < 0 || ende < 0 || ende < anfang) return std::nullopt;
    const QByteArray schnitt = block.mid(anfang, ende - anfang + 1).toUtf8();
    return basis::json_versuchen(std::string_view(schnitt.constData(), size_t(schnitt.size())), optionen);
}

// The block texts of the page's JSON-LD scripts in document order: what stands between an
// opening `<script ... type="application/ld+json" ...>` and the next `</script>`.
//
// Equivalent to running the pattern
//   <script[^>]+type=["']application/ld\+json["'][^>]*>(.*?)</script>
// case-insensitively with the dot matching line breaks, but linear in the page: the opening
// tag cannot pass a ">", so a failed tag rules out every later "<script" before that ">",
// and without a later "</script>" nothing further can match. `html` comes from
// basis::utf16_geprueft.
QStringList ld_bloecke(const QString& html) {
    static const QRegularExpression tag = seitenmuster(QStringLiteral(R"(<script[^>]+type=["']application/ld\+json["'][^>]*>)"));
    QStringList bloecke;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype p = html.indexOf(u"<script", pos, Qt::CaseInsensitive);
        if (p < 0) break;
        const qsizetype e = html.indexOf(u'>', p);
        if (e < 0) break;
        zwischen_tags();
        const QRegularExpressionMatch m = basis::ab_suchen(tag, html, p, QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch()) {
            pos = e + 1;
            continue;
        }
        const qsizetype inhalt = m.capturedEnd();
        const qsizetype schluss = html.indexOf(u"</script>", inhalt, Qt::CaseInsensitive);
        if (schluss < 0) break;
        bloecke << html.mid(inhalt, schluss - inhalt);
        // 9 is the length of "</script>"; the search goes on right behind it.
        pos = schluss + 9;
    }
    return bloecke;
}

}  // namespace

std::optional<double> _zahl(const Json& wert) {
    if (wert.is_null()) return std::nullopt;
    // A JSON number is already the price; going through its text would turn 1e+16 into 116.
    if (wert.is_number()) {
        const double d = wert.get<double>();
        if (!std::isfinite(d)) return std::nullopt;
        return d;
    }
    return _zahl(textform(wert));
}

// Reads a price as shops write it. With both separators present the later one is the decimal mark:
// "1.299,00 €" becomes "1299.00" and "1,299.00" does too. A comma alone is the decimal mark, so
// "12,99" gives 12.99. Text without a digit, dot or minus gives no price.
std::optional<double> _zahl(const QString& wert) {
    QString t = basis::trimmen(wert);
    t.remove(QChar(0x00A0));
    t.remove(QLatin1Char(' '));
    if (t.isEmpty()) return std::nullopt;
    const qsizetype komma = t.lastIndexOf(u',');
    const qsizetype punkt = t.lastIndexOf(u'.');
    if (komma >= 0 && punkt >= 0) {
        if (komma > punkt) {
            t.remove(u'.');
            t.replace(u',', u'.');
        } else {
            t.remove(u',');
        }
    } else if (komma >= 0) {
        t.replace(u',', u'.');
    }
    // Drops currency signs and words around the figure. This comes after the separators are
    // settled, since only dots, digits and minus signs pass.
    QString rein;
    rein.reserve(t.size());
    for (const QChar c : t)
        if ((c >= u'0' && c <= u'9') || c == u'.' || c == u'-') rein.append(c);
    if (rein.isEmpty()) return std::nullopt;
    const auto zahl = basis::dezimal_lesen(rein);
    if (!zahl || !std::isfinite(*zahl)) return std::nullopt;
    return zahl;
}

QString _text(const Json& wert) {
    if (!basis::json_wahr(wert)) return QString();
    return _text(textform(wert));
}

// Decodes before trimming, so that a blank written as a character reference at either end is
// trimmed too.
QString _text(const QString& wert) {
    if (wert.isEmpty()) return QString();
    return basis::trimmen(basis::html_zeichen_dekodieren(wert));
}

// An empty list becomes empty text, which the callers treat like a missing value.
Json _erstes(const Json& wert) {
    if (wert.is_array()) return wert.empty() ? Json("") : wert.front();
    return wert;
}

// The nodes hold pointers into `obj`, not copies: never pass a temporary whose nodes are used
// later.
std::vector<Knoten> _flach_mit_pfad(const Json& obj, const QStringList& pfad) {
    std::vector<Knoten> aus;
    knoten_sammeln(obj, pfad, aus);
    return aus;
}

// The type is lowered before the comparison but `name` is not, so `name` must be passed in lower
// case. In a list of types one match is enough.
bool _typ_ist(const Json& obj, const QString& name) {
    const Json& typ = feld(obj, "@type");
    if (typ.is_array()) {
        for (const Json& t : typ)
            if (basis::klein(textform(t)) == name) return true;
        return false;
    }
    const QString text = basis::json_wahr(typ) ? textform(typ) : QString();
    return basis::klein(text) == name;
}

// A list gives its lowest price together with the currency of that same offer; offers without a
// readable price are passed over, and the earlier one stays on a tie. Prices of 20 and 15 give 15.
std::pair<std::optional<double>, QString> _offer_preis(const Json& offers) {
    if (offers.is_array()) {
        std::pair<std::optional<double>, QString> beste{std::nullopt, QString()};
        for (const Json& angebot : offers) {
            auto paar = _offer_preis(angebot);
            if (!paar.first) continue;
            if (!beste.first || *paar.first < *beste.first) beste = std::move(paar);
        }
        return beste;
    }
    if (offers.is_object()) {
        const Json& waehrung = feld(offers, "priceCurrency");
        const QString w = basis::json_wahr(waehrung) ? textform(waehrung) : QString();
        // The first key that reads as a number wins, so an empty "price" falls through to
        // "lowPrice".
        for (const char* schluessel : {"price", "lowPrice", "highPrice"}) {
            const Json& wert = feld(offers, schluessel);
            if (const auto preis = _zahl(wert)) return {preis, w};
        }
        // Reached only without a direct price; price and currency are then both taken from the
        // specification, which may itself be a list.
        const Json& preisangabe = feld(offers, "priceSpecification");
        if (preisangabe.is_object() || preisangabe.is_array()) return _offer_preis(preisangabe);
        return {std::nullopt, w};
    }
    return {std::nullopt, QString()};
}

std::optional<Json> _produkt_knoten(const Json& obj) {
    const QString titel = _text(feld(obj, "name"));
    const auto [preis, waehrung] = _offer_preis(feld(obj, "offers"));

    Json marke = _erstes(feld(obj, "brand"));
    // `feld` returns a reference into `marke` itself, so the name is copied before the assignment
    // replaces the mapping. The same holds for `bild` and `kategorie` below.
    if (marke.is_object()) marke = Json(feld(marke, "name"));
    const QString marke_text = _text(marke);

    QString ean;
    // In order of preference; "mpn" is used only when none of the GTIN keys has a value.
    for (const char* schluessel : {"gtin13", "gtin", "gtin8", "gtin14", "gtin12", "mpn"}) {
        const Json& wert = feld(obj, schluessel);
        if (basis::json_wahr(wert)) {
            ean = basis::trimmen(textform(wert));
            break;
        }
    }

    Json bild = _erstes(feld(obj, "image"));
    if (bild.is_object()) bild = Json(feld(bild, "url"));
    const QString bild_text = basis::json_wahr(bild) ? basis::trimmen(textform(bild)) : QString();

    Json kategorie = feld(obj, "category");
    if (kategorie.is_object()) kategorie = Json(feld(kategorie, "name"));
    const QString kategorie_text = _text(kategorie);

    // A price of 0 still counts here; `produkt` is stricter and drops a record with neither a name
    // nor a price other than 0.
    if (titel.isEmpty() && !preis) return std::nullopt;

    Json satz = Json::object();
    satz["titel"] = textwert(titel);
    satz["preis"] = preis ? Json(*preis) : Json();
    satz["waehrung"] = textwert(waehrung.isEmpty() ? QStringLiteral("EUR") : waehrung);
    satz["marke"] = textwert(marke_text);
    satz["ean"] = textwert(ean);
    satz["bild"] = textwert(bild_text);
    satz["kategorie"] = textwert(kategorie_text);
    // These two keys serve only `_produkt_score`; `_aus_jsonld_geprueft` removes them before the
    // record leaves.
    satz["_knoten_url"] = textwert(_text(feld(obj, "url")));
    satz["_knoten_id"] = textwert(_text(feld(obj, "@id")));
    return satz;
}

// Refuses a host part with only one kind of square bracket, as in an unfinished IPv6 address. An
// address without a host part is never refused, so relative ones pass.
bool _adresse_abgelehnt(const QString& adresse) {
    const basis::UrlTeile teile = basis::url_teilen(adresse);
    if (!teile.hat_netzort) return false;
    return teile.netzort.contains(u'[') != teile.netzort.contains(u']');
}

// Reduces an address to host and path, so that two spellings of one page compare equal. The path
// "/Artikel/12/;s=1" loses its parameter, then its closing slash, and is folded to "/artikel/12".
// An empty or refused address gives an empty key, which callers must not take for a match.
QString _url_schluessel(const QString& adresse, const QString& basis) {
    if (adresse.isEmpty()) return QString();
    if (_adresse_abgelehnt(adresse) || (!basis.isEmpty() && _adresse_abgelehnt(basis))) return QString();
    const QString ziel = basis.isEmpty() ? adresse : basis::url_aufloesen(basis, adresse);
    if (_adresse_abgelehnt(ziel)) return QString();

    QString host = basis::falten(basis::url_host(ziel));
    if (host.startsWith(QLatin1String("www."))) host.remove(0, 4);

    QString pfad = basis::url_teilen(ziel).pfad;
    // Parameters of the last segment ("/p;jsessionid=1") take no part.
    const qsizetype schnitt = pfad.indexOf(u';', qMax<qsizetype>(pfad.lastIndexOf(u'/'), 0));
    if (schnitt >= 0) pfad.truncate(schnitt);
    while (pfad.endsWith(u'/')) pfad.chop(1);
    // Makes a bare host and a host followed by "/" yield the same key.
    if (pfad.isEmpty()) pfad = QStringLiteral("/");
    return host + basis::falten(pfad);
}

// An address match outweighs any placement: a matching product inside an item list scores 900,
// while one under "mainEntity" without a match scores 50. The path counts once per key, however
// often the key occurs in it.
int _produkt_score(const Json& treffer, const QStringList& pfad, const QString& seiten_url) {
    int punkte = 0;
    const QString seite = _url_schluessel(seiten_url);
    if (!seite.isEmpty()) {
        for (const char* schluessel : {"_knoten_url", "_knoten_id"}) {
            const QString eigene = als_text(feld(treffer, schluessel));
            if (eigene.isEmpty()) continue;
            // Resolved against the page, so an "@id" that is only a fragment, such as "#p", counts
            // as the page's own address.
            if (_url_schluessel(eigene, seiten_url) == seite) {
                punkte += 1000;
                // One match is enough; url and id together must not count twice.
                break;
            }
        }
    }
    if (pfad.contains(QLatin1String("itemListElement"))) punkte -= 100;
    if (pfad.contains(QLatin1String("mainEntity"))) punkte += 50;
    return punkte;
}

std::optional<Json> aus_jsonld(const QString& html, const QString& url) {
    return _aus_jsonld_geprueft(basis::utf16_geprueft(html), url);
}

std::optional<Json> _aus_jsonld_geprueft(const QString& seite, const QString& url) {
    struct Kandidat {
        int punkte;
        int position;
        Json satz;
    };
    std::vector<Kandidat> produkte;
    // The first untyped offer that gives a record; while `_produkt_knoten` returns nothing, later
    // nodes are still tried.
    std::optional<Json> ersatz;

    for (const QString& roh : ld_bloecke(seite)) {
        const auto block = block_lesen(basis::trimmen(roh));
        if (!block) continue;
        for (const Knoten& k : _flach_mit_pfad(*block)) {
            // One block can hold many nodes, so a stop is asked for here as well as between the
            // script tags.
            zwischen_tags();
            const Json& obj = *k.obj;
            if (_typ_ist(obj, QStringLiteral("product"))) {
                if (auto satz = _produkt_knoten(obj)) {
                    const int punkte = _produkt_score(*satz, k.pfad, url);
                    produkte.push_back(Kandidat{punkte, int(produkte.size()), std::move(*satz)});
                }
            } else if (!ersatz && obj.contains("offers")) {
                ersatz = _produkt_knoten(obj);
            }
        }
    }

    std::optional<Json> gewaehlt;
    if (!produkte.empty()) {
        const Kandidat* bester = &produkte.front();
        // Only a strictly higher score replaces the choice, so among equals the product that
        // stands first in the page is kept.
        for (const Kandidat& k : produkte)
            if (k.punkte > bester->punkte) bester = &k;
        gewaehlt = bester->satz;
    } else {
        gewaehlt = std::move(ersatz);
    }
    if (!gewaehlt) return std::nullopt;
    gewaehlt->erase("_knoten_url");
    gewaehlt->erase("_knoten_id");
    return gewaehlt;
}

}  // namespace suchmaschine

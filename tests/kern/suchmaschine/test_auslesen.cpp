// Reading a product page: price texts, the JSON-LD walk and its ranking, the microdata and
// meta readers, the order of the three, the page's own keys, and hostile pages that must stay
// cheap to read.
#include "bib/testdaten.h"
#include "suchmaschine/auslesen.h"
#include "suchmaschine/jsonld.h"

#include "basis/json.h"

#include <QFile>
#include <QtTest>

#include <optional>
#include <thread>
#include <vector>

using basis::Json;

// Test columns travel through QVariant, so the optional must be registered as a metatype before
// addColumn and QFETCH can carry it. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// Literals are UTF-8, so € and umlauts have to be decoded rather than read as Latin-1.
QString s(const char* t) { return QString::fromUtf8(t); }

Json json(const char* t) { return basis::json_lesen(t); }

// Members are written in the order the value holds them, so two records compare equal only if
// their keys also have the same order.
QString kompakt(const Json& j) { return basis::json_qtext(j, basis::JsonStil::kompakt); }

// Wraps one block in a small page with a quoted type attribute. Two results can be joined with +
// to get a page with two blocks.
QString ld(const char* block) {
    return s("<html><head><script type=\"application/ld+json\">") + s(block) + s("</script></head><body></body></html>");
}

// The seven reader keys in their order.
QString satz(const char* titel, const char* preis, const char* waehrung = "EUR", const char* marke = "",
             const char* ean = "", const char* bild = "", const char* kategorie = "") {
    // The price goes in without quotes, so "null" and "2.0" become JSON values. The other values
    // land inside quotes and must already be escaped for JSON. The multi-argument arg() replaces
    // in one pass, so a % in a value is not expanded again.
    return s("{\"titel\":\"%1\",\"preis\":%2,\"waehrung\":\"%3\",\"marke\":\"%4\",\"ean\":\"%5\",\"bild\":\"%6\","
             "\"kategorie\":\"%7\"}")
        .arg(s(titel), s(preis), s(waehrung), s(marke), s(ean), s(bild), s(kategorie));
}

}  // namespace

// Qt Test runs the slots in declaration order: number and text helpers first, then ranking, the
// single readers and whole pages. No state is kept between them.
class TestAuslesen : public QObject {
    Q_OBJECT

private slots:
    // ---- Price numbers -------------------------------------------------------------------
    void zahl_text_data();
    void zahl_text();
    void zahl_json_data();
    void zahl_json();
    void text_und_erstes();
    // ---- Walking and ranking -------------------------------------------------------------
    void pfade_data();
    void pfade();
    void typ_data();
    void typ();
    void url_schluessel_data();
    void url_schluessel();
    void score_data();
    void score();
    void offer_preis_data();
    void offer_preis();
    // ---- The page's JSON-LD --------------------------------------------------------------
    void jsonld_data();
    void jsonld();
    // ---- Microdata and meta tags ---------------------------------------------------------
    void microdata_feld_data();
    void microdata_feld();
    void meta_data();
    void meta();
    // ---- The page ------------------------------------------------------------------------
    void produkt_data();
    void produkt();
    void produkt_felder();
    void shop_data();
    void shop();
    void titel_gekuerzt();
    void fixture_data();
    void fixture();
    void mehrere_threads();
    // ---- Hostile pages -------------------------------------------------------------------
    void grosse_seiten_data();
    void grosse_seiten();
    void lesestopp_data();
    void lesestopp();
};

// Test data stand outside the class: moc reads raw strings as plain ones.

// ---- Price numbers -------------------------------------------------------------------

void TestAuslesen::zahl_text_data() {
    // An empty optional means that no number could be read, which differs from a price of 0.
    // Letters, blanks and currency signs drop out; the row names tell which separator rule
    // applies.
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<double>>("erwartet");
    const std::optional<double> nichts;
    // With both separators present, the later one is the decimal mark: here the point is dropped
    // and the comma decides, giving 1299. The next row has it the other way round.
    QTest::newRow("deutsch mit tausender") << s("1.299,00 €") << std::optional<double>(1299);
    QTest::newRow("englisch mit tausender") << s("1,299.00") << std::optional<double>(1299);
    QTest::newRow("komma allein") << s("12,5") << std::optional<double>(12.5);
    QTest::newRow("mit vortext") << s("ab 9,99") << std::optional<double>(9.99);
    // A lone point is never taken as a thousands mark, so "1.299" reads as 1.299 and not as 1299.
    QTest::newRow("punkt ist immer dezimal") << s("1.299") << std::optional<double>(1.299);
    // Repeated separators of one kind are not taken as thousands marks either; the text yields
    // nothing instead of a guessed 1234567.
    QTest::newRow("zwei punkte") << s("1.234.567") << nichts;
    QTest::newRow("zwei kommas") << s("1,234,567") << nichts;
    QTest::newRow("minus bleibt") << s("-5") << std::optional<double>(-5);
    // The minus in the middle stays in the text, so a range is no number and neither end is
    // picked.
    QTest::newRow("spanne") << s("9.99-12.99") << nichts;
    QTest::newRow("null") << s("0") << std::optional<double>(0);
    // Ordinary and no-break blanks vanish even inside the number: what remains is 1299,50.
    QTest::newRow("leerzeichen und nbsp") << s(" 1\u00a0299 ,50 ") << std::optional<double>(1299.5);
    QTest::newRow("nur blanks") << s(" \u00a0 ") << nichts;
    // A minus with no digit after it is not a number.
    QTest::newRow("nur minus") << s("- €") << nichts;
    QTest::newRow("punkt vorn") << s(".5") << std::optional<double>(0.5);
    QTest::newRow("punkt hinten") << s("5.") << std::optional<double>(5);
    QTest::newRow("kein preis") << s("auf Anfrage") << nichts;
}

void TestAuslesen::zahl_text() {
    QFETCH(QString, text);
    QFETCH(std::optional<double>, erwartet);
    QCOMPARE(suchmaschine::_zahl(text), erwartet);
    // The same text wrapped in a JSON string must take the same path and give the same result.
    QCOMPARE(suchmaschine::_zahl(Json(text.toStdString())), erwartet);
}

// Here the value arrives as JSON of any type instead of as text.
void TestAuslesen::zahl_json_data() {
    QTest::addColumn<QString>("wert");
    QTest::addColumn<std::optional<double>>("erwartet");
    QTest::newRow("zahl") << s("19.9") << std::optional<double>(19.9);
    QTest::newRow("ganze zahl") << s("7") << std::optional<double>(7);
    // A number is taken as it is; through its text "1e+16" would read as 116.
    QTest::newRow("exponent") << s("1e16") << std::optional<double>(1e16);
    QTest::newRow("null") << s("null") << std::optional<double>();
    // A boolean is not counted as 1.
    QTest::newRow("wahr") << s("true") << std::optional<double>();
    // A list stands for its first element.
    QTest::newRow("liste") << s("[1]") << std::optional<double>(1);
    QTest::newRow("objekt") << s("{}") << std::optional<double>();
}

void TestAuslesen::zahl_json() {
    QFETCH(QString, wert);
    QFETCH(std::optional<double>, erwartet);
    QCOMPARE(suchmaschine::_zahl(basis::json_lesen(wert.toStdString())), erwartet);
}

// Covers the two small helpers: one turns a JSON value into display text, the other takes the
// first element of a list.
void TestAuslesen::text_und_erstes() {
    // Named and numeric entities are both decoded, and the outer blanks are trimmed.
    QCOMPARE(suchmaschine::_text(json("\" Kaffee &amp; Tee &#8364; \"")), s("Kaffee & Tee €"));
    // Zero, false and an empty list give an empty text, the same as a missing value. Other
    // numbers, such as 12.5 below, keep their digits.
    QCOMPARE(suchmaschine::_text(json("0")), QString());
    QCOMPARE(suchmaschine::_text(json("false")), QString());
    QCOMPARE(suchmaschine::_text(json("[]")), QString());
    QCOMPARE(suchmaschine::_text(json("12.5")), s("12.5"));
    // Shops also write product codes as JSON numbers. All thirteen digits must come out, with no
    // exponent and no decimal part.
    QCOMPARE(suchmaschine::_text(json("4006381333931")), s("4006381333931"));
    // An empty list gives an empty string, not null.
    QCOMPARE(suchmaschine::_erstes(json("[]")), Json(""));
    QCOMPARE(suchmaschine::_erstes(json(R"(["a", "b"])")), Json("a"));
    // Anything but a list passes through unchanged.
    QCOMPARE(suchmaschine::_erstes(json(R"({"a": 1})")), json(R"({"a": 1})"));
}
// ---- Walking and ranking -------------------------------------------------------------

void TestAuslesen::pfade_data() {
    // Each expected path lists the keys and indexes from the root to one visited object, joined by
    // "/"; the root itself is the empty path.
    QTest::addColumn<QString>("block");
    QTest::addColumn<QStringList>("pfade");
    // "offers" is not descended into, so its Offer object never becomes a candidate.
    QTest::newRow("wurzel") << s(R"({"@type": "Product", "offers": {"@type": "Offer"}})") << QStringList{s("")};
    // A list is not itself a candidate, and the number 3 is skipped; objects keep their index as
    // path.
    QTest::newRow("liste") << s(R"([{"a": 1}, {"@type": "Product"}, 3])") << QStringList{s("0"), s("1")};
    QTest::newRow("graph") << s(R"({"@graph": [{}, {}, {"@type": "Product"}]})")
                           << QStringList{s(""), s("@graph/0"), s("@graph/1"), s("@graph/2")};
    // Descent follows a fixed key order, not the order in the text: "item" is written first but
    // visited last. It goes depth first, so itemListElement/0/item comes before the root's own
    // item.
    QTest::newRow("abstiegsreihenfolge")
        << s(R"({"item": {}, "itemListElement": [{"item": {}}], "mainEntity": {}, "@graph": {}, "offers": {}})")
        << QStringList{s(""), s("@graph"), s("mainEntity"), s("itemListElement/0"), s("itemListElement/0/item"),
                       s("item")};
}

void TestAuslesen::pfade() {
    QFETCH(QString, block);
    QFETCH(QStringList, pfade);
    const Json wert = basis::json_lesen(block.toStdString());
    QStringList ist;
    for (const auto& k : suchmaschine::_flach_mit_pfad(wert)) ist << k.pfad.join(u'/');
    QCOMPARE(ist, pfade);
}

// The type is compared as a whole word without regard to case. In a list one match is enough.
void TestAuslesen::typ_data() {
    QTest::addColumn<QString>("obj");
    QTest::addColumn<bool>("produkt");
    QTest::newRow("gross") << s(R"({"@type": "PRODUCT"})") << true;
    QTest::newRow("liste") << s(R"({"@type": ["Thing", "Product"]})") << true;
    // Prefixes and full schema addresses are not stripped, so this and the next row are no
    // products.
    QTest::newRow("praefix") << s(R"({"@type": "schema:Product"})") << false;
    QTest::newRow("adresse") << s(R"({"@type": "https:\/\/schema.org/Product"})") << false;
    // "product" must match the entire name; a mere beginning does not count. ProductGroup is
    // handled separately, as a substitute (see jsonld_data).
    QTest::newRow("gruppe") << s(R"({"@type": "ProductGroup"})") << false;
    QTest::newRow("objekt") << s(R"({"@type": {"name": "Product"}})") << false;
    QTest::newRow("fehlt") << s(R"({"name": "Product"})") << false;
}

void TestAuslesen::typ() {
    QFETCH(QString, obj);
    QFETCH(bool, produkt);
    // The wanted type is passed in lower case.
    QCOMPARE(suchmaschine::_typ_ist(basis::json_lesen(obj.toStdString()), s("product")), produkt);
}

// The key makes addresses comparable: two addresses name the same page when their keys are equal.
// An empty key means that there is nothing to compare.
void TestAuslesen::url_schluessel_data() {
    QTest::addColumn<QString>("adresse");
    QTest::addColumn<QString>("basis");
    QTest::addColumn<QString>("schluessel");
    // An empty address stays empty and does not resolve to the base address.
    QTest::newRow("leer") << QString() << s("https://a.de/") << QString();
    QTest::newRow("gleichwertig") << s("HTTP://WWW.Shop.de:8080/Produkt/7/?x=1#f") << QString() << s("shop.de/produkt/7");
    QTest::newRow("parameter") << s("https://shop.de/p;jsessionid=1") << QString() << s("shop.de/p");
    // The path is never empty: with or without slashes, the start page has the key shop.de/.
    QTest::newRow("ohne pfad") << s("https://shop.de") << QString() << s("shop.de/");
    QTest::newRow("nur schraegstriche") << s("https://shop.de///") << QString() << s("shop.de/");
    // A bare fragment resolves to the page it stands on. That is how a node with the id "#produkt"
    // is recognised as the page's own product.
    QTest::newRow("fragment gegen seite") << s("#produkt") << s("https://shop.de/p/7") << s("shop.de/p/7");
    // The base's directory is /p/, and one step up from there leads to /q.
    QTest::newRow("relativ") << s("../q") << s("https://shop.de/p/7") << s("shop.de/q");
    QTest::newRow("gefaltet") << s("https://shop.de/STRASSE") << QString() << s("shop.de/strasse");
    // The unclosed bracket makes the address unreadable. The key is then empty, also when, as in
    // the next row, only the base is broken.
    QTest::newRow("eckige klammer") << s("https://[::1/p") << QString() << QString();
    QTest::newRow("eckige klammer in basis") << s("p") << s("https://[::1/") << QString();
}

void TestAuslesen::url_schluessel() {
    QFETCH(QString, adresse);
    QFETCH(QString, basis);
    QFETCH(QString, schluessel);
    QCOMPARE(suchmaschine::_url_schluessel(adresse, basis), schluessel);
}

// Three amounts add up: 1000 when the node's address or id names the page, 50 for a path through
// mainEntity, and -100 for one through itemListElement.
void TestAuslesen::score_data() {
    QTest::addColumn<QString>("treffer");
    QTest::addColumn<QStringList>("pfad");
    QTest::addColumn<QString>("seite");
    QTest::addColumn<int>("punkte");
    const QString seite = s("https://www.shop.de/p/7");
    QTest::newRow("nichts") << s(R"({"_knoten_url": "", "_knoten_id": ""})") << QStringList{} << seite << 0;
    // Matching goes by the key and not by the text: http against https, the capital P, the closing
    // slash and the query do not matter.
    QTest::newRow("eigene adresse") << s(R"({"_knoten_url": "http:\/\/shop.de/P/7/?a=1", "_knoten_id": ""})")
                                    << QStringList{} << seite << 1000;
    QTest::newRow("beide passen, einmal")
        << s(R"({"_knoten_url": "/p/7", "_knoten_id": "\u0023x"})") << QStringList{s("mainEntity")} << seite << 1050;
    // Another address earns nothing, so the list's deduction stands alone. The missing _knoten_id
    // counts as empty.
    QTest::newRow("liste") << s(R"({"_knoten_url": "/q"})") << QStringList{s("itemListElement"), s("0"), s("item")}
                           << seite << -100;
    // All three amounts together: 1000 + 50 - 100 = 950. A listed product naming the page still
    // beats any that does not.
    QTest::newRow("liste im hauptteil")
        << s(R"({"_knoten_id": "\u0023a"})") << QStringList{s("mainEntity"), s("itemListElement"), s("0")} << seite << 950;
    // Without a page address "#a" has nothing to resolve against, and two empty keys must not
    // count as a match.
    QTest::newRow("leere seite") << s(R"({"_knoten_url": "\u0023a"})") << QStringList{} << QString() << 0;
    QTest::newRow("abgelehnte adresse") << s(R"({"_knoten_url": "https:\/\/[x/p/7"})") << QStringList{} << seite << 0;
}

void TestAuslesen::score() {
    QFETCH(QString, treffer);
    QFETCH(QStringList, pfad);
    QFETCH(QString, seite);
    QFETCH(int, punkte);
    QCOMPARE(suchmaschine::_produkt_score(basis::json_lesen(treffer.toStdString()), pfad, seite), punkte);
}

// Each row gives one "offers" value with the price and currency chosen from it. The currency
// belongs to the chosen price and is not borrowed from elsewhere.
void TestAuslesen::offer_preis_data() {
    QTest::addColumn<QString>("offers");
    QTest::addColumn<std::optional<double>>("preis");
    QTest::addColumn<QString>("waehrung");
    // Prices are compared as numbers: 17.50 is below 19.99, and its own USD comes with it.
    QTest::newRow("billigstes der liste")
        << s(R"([{"price": "19,99", "priceCurrency": "EUR"}, {"price": "17.50", "priceCurrency": "USD"}])")
        << std::optional<double>(17.5) << s("USD");
    // 5 and "5,00" are equal, and a tie keeps the earlier entry with EUR.
    QTest::newRow("gleich billig, das erste")
        << s(R"([{"price": 5, "priceCurrency": "EUR"}, {"price": "5,00", "priceCurrency": "CHF"}])")
        << std::optional<double>(5) << s("EUR");
    // Entries without a price and entries that are not objects are passed over. The CHF of the
    // first entry does not leak into the third's price.
    QTest::newRow("ohne preis dazwischen")
        << s(R"([{"priceCurrency": "CHF"}, "x", {"price": 3}])") << std::optional<double>(3) << QString();
    // When "price" is missing, lowPrice is tried before highPrice.
    QTest::newRow("lowPrice") << s(R"({"lowPrice": "9.99", "highPrice": "19.99"})") << std::optional<double>(9.99)
                              << QString();
    // An empty price text counts as missing, so the search goes on to highPrice.
    QTest::newRow("highPrice") << s(R"({"price": "", "highPrice": "19.99"})") << std::optional<double>(19.99)
                               << QString();
    // A price found in priceSpecification takes that object's currency, which is empty here; the
    // outer CHF does not apply to it.
    QTest::newRow("preisangabe ohne waehrung")
        << s(R"({"priceCurrency": "CHF", "priceSpecification": {"price": 4}})") << std::optional<double>(4)
        << QString();
    QTest::newRow("preisangaben als liste")
        << s(R"({"priceSpecification": [{"price": 4, "priceCurrency": "GBP"}, {"price": 2, "priceCurrency": "SEK"}]})")
        << std::optional<double>(2) << s("SEK");
    // Zero is a valid price. A plain truth test would wrongly skip it.
    QTest::newRow("preis null zaehlt") << s(R"({"price": 0, "priceCurrency": "EUR"})") << std::optional<double>(0)
                                       << s("EUR");
    // Offers nested inside the offer are not searched. The currency is still reported although no
    // price was found.
    QTest::newRow("verschachtelte offers nicht")
        << s(R"({"@type": "AggregateOffer", "priceCurrency": "EUR", "offers": [{"price": 3}]})")
        << std::optional<double>() << s("EUR");
    QTest::newRow("text") << s("\"12,99\"") << std::optional<double>() << QString();
    QTest::newRow("leere liste") << s("[]") << std::optional<double>() << QString();
}

void TestAuslesen::offer_preis() {
    QFETCH(QString, offers);
    QFETCH(std::optional<double>, preis);
    QFETCH(QString, waehrung);
    // The result is a pair of optional price and currency text.
    const auto [p, w] = suchmaschine::_offer_preis(basis::json_lesen(offers.toStdString()));
    QCOMPARE(p, preis);
    QCOMPARE(w, waehrung);
}
// ---- The page's JSON-LD --------------------------------------------------------------

void TestAuslesen::jsonld_data() {
    // The reader gets a whole page and its address. The address matters only for ranking, so many
    // rows leave it empty.
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("erwartet");  // compact record, or empty for none
    const QString produkt = s(R"({"@type": "Product", "name": "Kaffee", "offers": {"price": "4,99"}})");
    const QString kaffee = satz("Kaffee", "4.99");

    QTest::newRow("doppelte anfuehrung") << ld(R"({"@type": "Product", "name": "Kaffee", "offers": {"price": "4,99"}})")
                                         << QString() << kaffee;
    // Tag name, attribute name and type value are matched without regard to case, and single
    // quotes work as well as double ones.
    QTest::newRow("einfache anfuehrung, grossschrift")
        << s("<SCRIPT id=x TYPE='APPLICATION/LD+JSON'>") + produkt + s("</Script>") << QString() << kaffee;
    // The type must be quoted and must be exactly this value; the unquoted form here and the
    // charset suffix in the next row are both passed over.
    QTest::newRow("typ ohne anfuehrung")
        << s("<script type=application/ld+json>") + produkt + s("</script>") << QString() << QString();
    QTest::newRow("typ mit zeichensatz")
        << s("<script type=\"application/ld+json; charset=utf-8\">") + produkt + s("</script>") << QString()
        << QString();
    // Text around the JSON, here a CDATA wrapper, does not lose the block: the object inside is
    // still found.
    QTest::newRow("kommentar drumherum")
        << s("<script type=\"application/ld+json\">//<![CDATA[\n") + produkt + s("\n//]]></script>") << QString()
        << kaffee;
    // The recovery from surrounding text yields a single object. Two objects with a comma between
    // them are no JSON value, so this gives none, while the list of one in the next row still
    // works.
    QTest::newRow("liste mit beiwerk") << s("<script type=\"application/ld+json\"><!-- [") + produkt + s(",") +
                                              produkt + s("] --></script>")
                                       << QString() << QString();
    QTest::newRow("einerliste mit beiwerk")
        << s("<script type=\"application/ld+json\"><!-- [") + produkt + s("] --></script>") << QString() << kaffee;
    // The content of a script element is raw text in HTML, so entities stay as they are and this
    // block is no JSON.
    QTest::newRow("entitaeten nicht dekodiert")
        << ld("{&quot;@type&quot;: &quot;Product&quot;, &quot;name&quot;: &quot;Kaffee&quot;}") << QString()
        << QString();
    QTest::newRow("kaputtes json") << ld(R"({"@type": "Product", "name": "Kaffee",)") << QString() << QString();
    // A block that cannot be parsed is skipped; the ones after it are still read.
    QTest::newRow("kaputter block, naechster gilt")
        << ld(R"({"@type": "Product", "name": "A",)") + ld(R"({"@type": "Product", "name": "B"})") << QString()
        << satz("B", "null");
    // The price 2 comes out as the double 2.0. The comparison is textual, so the expected record
    // has to say 2.0 as well.
    QTest::newRow("graph") << ld(R"({"@context": "https:\/\/schema.org", "@graph": [{"@type": "Organization",
        "name": "Laden"}, {"@type": "WebPage"}, {"@type": "Product", "name": "Tee", "offers": {"price": 2}}]})")
                           << QString() << satz("Tee", "2.0");
    // The listed product scores -100 and the one at the root 0, so the later block wins.
    QTest::newRow("liste verliert gegen wurzel")
        << ld(R"({"@type": "ItemList", "itemListElement": [{"@type": "ListItem", "item": {"@type": "Product",
             "name": "Listenware"}}]})") +
               ld(R"({"@type": "Product", "name": "Hauptware"})")
        << QString() << satz("Hauptware", "null");
    // Equal scores keep the product found first, also across blocks.
    QTest::newRow("gleichstand, zuerst gefunden ueber bloecke")
        << ld(R"({"@type": "Product", "name": "Erste"})") + ld(R"({"@type": "Product", "name": "Zweite"})")
        << s("https://shop.de/p") << satz("Erste", "null");
    // The second url reduces to shop.de/p, the key of the page, and scores 1000 against 0.
    QTest::newRow("eigene adresse gewinnt")
        << ld(R"([{"@type": "Product", "name": "Fremd", "url": "https:\/\/shop.de/q"},
                 {"@type": "Product", "name": "Hier", "url": "http:\/\/WWW.shop.de/p/?ref=1\u0023oben"}])")
        << s("https://shop.de/p") << satz("Hier", "null");
    QTest::newRow("id als fragment")
        << ld(R"([{"@type": "Product", "name": "Fremd"}, {"@type": "Product", "name": "Hier", "@id": "\u0023produkt"}])")
        << s("https://shop.de/p") << satz("Hier", "null");
    // The same kind of data as in the row above, but with no page address the id earns nothing.
    // Both score 0 and the first stays.
    QTest::newRow("ohne seitenadresse kein vorrang")
        << ld(R"([{"@type": "Product", "name": "Erste"}, {"@type": "Product", "name": "Hier", "@id": "\u0023produkt"}])")
        << QString() << satz("Erste", "null");
    // The root is visited first with score 0, but the path through mainEntity brings 50.
    QTest::newRow("hauptteil vor wurzel")
        << ld(R"({"@type": "Product", "name": "Wurzel", "mainEntity": {"@type": "Product", "name": "Haupt"}})")
        << QString() << satz("Haupt", "null");
    // A Product with neither name nor price gives no record and does not block the substitutes:
    // the ProductGroup is used instead.
    QTest::newRow("ohne name und preis kein satz, kein ersatz")
        << ld(R"([{"@type": "Product", "offers": {"priceCurrency": "EUR"}}, {"@type": "ProductGroup",
                 "name": "Gruppe", "offers": {"price": 3}}])")
        << QString() << satz("Gruppe", "3.0");
    // Substitutes are tried in page order until one gives a record: the Offer has neither name nor
    // price, G1 has a name, and G2 is not reached.
    QTest::newRow("erster ersatz, der einen satz gibt")
        << ld(R"([{"@type": "Offer", "offers": {}}, {"@type": "ProductGroup", "name": "G1", "offers": "x"},
                 {"@type": "ProductModel", "name": "G2", "offers": {}}])")
        << QString() << satz("G1", "null");
    // Any usable Product goes before a substitute, even one that comes earlier and carries a
    // price.
    QTest::newRow("produkt vor ersatz")
        << ld(R"([{"@type": "ProductGroup", "name": "Gruppe", "offers": {"price": 3}}, {"@type": "Product", "name": "P"}])")
        << QString() << satz("P", "null");
    // The CHF of the outer offer is not used for the inner price, so the record falls back to EUR.
    QTest::newRow("waehrung der preisangabe fehlt")
        << ld(R"({"@type": "Product", "name": "Uhr", "offers": {"priceCurrency": "CHF",
                 "priceSpecification": {"price": "99,00"}}})")
        << QString() << satz("Uhr", "99.0");
    // The first brand wins, the empty gtin13 gives way to gtin, and mpn is not needed. The name is
    // decoded, but the image address keeps its &amp;.
    QTest::newRow("marke, ean, bild, kategorie")
        << ld(R"({"@type": "Product", "name": "Milch &amp; Honig", "brand": [{"name": "Hof"}, {"name": "Zwei"}],
                 "gtin13": "", "gtin": " 4001 ", "image": [{"url": "/bild?a=1&amp;b=2"}],
                 "category": {"name": "Molkerei"}, "mpn": "M-1"})")
        << QString() << satz("Milch & Honig", "null", "EUR", "Hof", "4001", "/bild?a=1&amp;b=2", "Molkerei");
    // Product A wins the tie as the first found, so nothing of B may appear in the record.
    QTest::newRow("marke als text, ean als zahl, nur mpn")
        << ld(R"([{"@type": "Product", "name": "A", "brand": "Hof", "gtin13": 4006381333931},
                 {"@type": "Product", "name": "B", "mpn": "X&amp;1", "brand": []}])")
        << QString() << satz("A", "null", "EUR", "Hof", "4006381333931");
    // mpn fills the ean field when no gtin is there, and it is taken over undecoded.
    QTest::newRow("nur mpn") << ld(R"({"@type": "Product", "name": "B", "mpn": "X&amp;1", "brand": [], "image": "b.jpg"})")
                             << QString() << satz("B", "null", "EUR", "", "X&amp;1", "b.jpg");
    // Unexpected types must not throw: numbers become text, "offers": true gives no price, an
    // image object without url gives nothing, and the list in category appears as its JSON text.
    QTest::newRow("seltsame arten") << ld(R"({"@type": "Product", "name": 12, "brand": 7, "offers": true,
                 "image": {"x": 1}, "category": ["a"]})")
                                    << QString() << satz("12", "null", "EUR", "7", "", "", "[\\\"a\\\"]");
    // Wraps the product in the given number of @graph objects, one inside the other.
    auto graph = [](int tiefe) {
        QByteArray b = "{\"@type\": \"Product\", \"name\": \"Tief\"}";
        for (int i = 0; i < tiefe; ++i) b = "{\"@graph\": " + b + "}";
        return ld(b.constData());
    };
    // The depth limit lies between these two rows: 40 levels are still read, 80 are not. Lowering
    // it below 40 breaks this row.
    QTest::newRow("tief verschachtelt") << graph(40) << QString() << satz("Tief", "null");
    QTest::newRow("zu tief verschachtelt") << graph(80) << QString() << QString();
    QTest::newRow("kein block") << s("<html><body><h1>Kaffee</h1></body></html>") << QString() << QString();
    // Without a closing tag there is no block, even though the JSON itself is complete.
    QTest::newRow("block ohne ende") << s("<script type=\"application/ld+json\">") + produkt << QString() << QString();
}

void TestAuslesen::jsonld() {
    QFETCH(QString, html);
    QFETCH(QString, url);
    QFETCH(QString, erwartet);
    const auto satz = suchmaschine::aus_jsonld(html, url);
    if (erwartet.isEmpty()) {
        // On failure the message shows the record that should not be there.
        QVERIFY2(!satz, qPrintable(satz ? kompakt(*satz) : QString()));
        return;
    }
    QVERIFY(satz);
    // The expected text is parsed and written again, so its spacing does not matter, but the order
    // of its keys does.
    QCOMPARE(kompakt(*satz), kompakt(basis::json_lesen(erwartet.toStdString())));
}
// ---- Microdata and meta tags ---------------------------------------------------------

void TestAuslesen::microdata_feld_data() {
    // An empty value stands both for a property that is missing and for one without usable text.
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("prop");
    QTest::addColumn<QString>("wert");
    QTest::newRow("text") << s("<span itemprop=\"price\">12,99 €</span>") << s("price") << s("12,99 €");
    QTest::newRow("inhalt") << s("<meta itemprop=\"price\" content=\"12.99\">") << s("price") << s("12.99");
    // Only a content attribute after itemprop is seen by this reader. What remains is the text up
    // to the next tag, here a line break that trims to nothing.
    QTest::newRow("inhalt vor itemprop, text leer")
        << s("<meta content=\"12.99\" itemprop=\"price\">\n<div>") << s("price") << QString();
    // A content attribute goes before element text, even when the text comes earlier in the page.
    QTest::newRow("spaeteres inhalt gewinnt")
        << s("<span itemprop='name'>Erst</span><meta itemprop='name' content='Zweit'>") << s("name") << s("Zweit");
    // A text of 121 characters is too long for a value, so the search moves on to the next element
    // with the same property.
    QTest::newRow("zu langer text, spaeterer")
        << s("<h1 itemprop=\"name\">") + QString(121, u'x') + s("</h1><b itemprop=\"name\"> Kurz &amp; gut </b>")
        << s("name") << s("Kurz & gut");
    // Only text directly after the opening tag counts; text inside a child element is not
    // collected.
    QTest::newRow("kindelement") << s("<h1 itemprop=\"name\"><b>Fett</b></h1>") << s("name") << QString();
    // Either kind of quote ends the value, so the two apostrophes cut it after 55.
    QTest::newRow("apostroph schneidet") << s("<meta itemprop=\"name\" content=\"TV 55'' Zoll\">") << s("name")
                                         << s("TV 55");
    QTest::newRow("grossschrift") << s("<SPAN ITEMPROP=\"Price\">3,10</SPAN>") << s("price") << s("3,10");
    QTest::newRow("name mit sonderzeichen") << s("<i itemprop=\"a.b\">x</i><i itemprop=\"aXb\">y</i>") << s("a.b")
                                            << s("x");
    QTest::newRow("fehlt") << s("<span itemprop=\"brand\">Hof</span>") << s("price") << QString();
}

void TestAuslesen::microdata_feld() {
    QFETCH(QString, html);
    QFETCH(QString, prop);
    QFETCH(QString, wert);
    QCOMPARE(suchmaschine::_microdata_feld(html, prop), wert);
}

void TestAuslesen::meta_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("namen");
    QTest::addColumn<QString>("wert");
    // The names are given in order of preference.
    const QStringList titel = {s("og:title"), s("twitter:title")};
    QTest::newRow("name zuerst") << s("<meta property=\"og:title\" content=\"Tee &amp; mehr\">") << titel
                                 << s("Tee & mehr");
    // Unlike the microdata reader, this one accepts content before the name, with either kind of
    // quote.
    QTest::newRow("inhalt zuerst") << s("<meta content='Tee' name='og:title' />") << titel << s("Tee");
    // The preference among the names decides, not the order in the page.
    QTest::newRow("reihenfolge der namen")
        << s("<meta name=\"twitter:title\" content=\"Zwitscher\"><meta property=\"og:title\" content=\"Graph\">")
        << titel << s("Graph");
    // A tag that is present but blank ends the search, so the second name is not tried.
    QTest::newRow("leer, kein weiterer name")
        << s("<meta property=\"og:title\" content=\"  \"><meta name=\"twitter:title\" content=\"Zwitscher\">")
        << titel << QString();
    QTest::newRow("grossschrift") << s("<META PROPERTY=\"OG:TITLE\" CONTENT=\"Laut\">") << titel << s("Laut");
    // property, name and itemprop are all accepted as the naming attribute.
    QTest::newRow("itemprop") << s("<meta itemprop=\"og:title\" content=\"Item\">") << titel << s("Item");
    QTest::newRow("keiner") << s("<meta property=\"og:type\" content=\"product\">") << titel << QString();
}

void TestAuslesen::meta() {
    QFETCH(QString, html);
    QFETCH(QStringList, namen);
    QFETCH(QString, wert);
    QCOMPARE(suchmaschine::_meta(html, namen), wert);
}
// ---- The page ------------------------------------------------------------------------

void TestAuslesen::produkt_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("erwartet");  // titel|preis|_quelle|ist_produkt, or empty for none
    // Both snippets are complete records of their own with different titles and prices, so a
    // result shows which reader it came from.
    const QString meta = s("<meta property=\"og:title\" content=\"Meta\"><meta property=\"og:price:amount\" "
                           "content=\"1,00\"><meta property=\"og:image\" content=\"m.jpg\">");
    const QString mikro = s("<h1 itemprop=\"name\">Mikro</h1><span itemprop=\"price\" content=\"2.00\"></span>");

    // The first reader with a record supplies all of it: the price stays null although microdata
    // offers 2.00 and the meta tags 1,00.
    QTest::newRow("jsonld allein, nicht gemischt")
        << s("<head>") + meta + s("</head>") + ld(R"({"@type": "Product", "name": "LD"})") + mikro
        << s("LD|null|jsonld|true");
    QTest::newRow("microdata") << s("<head>") + meta + s("</head>") + mikro << s("Mikro|2|microdata|true");
    // A meta record counts as a product only with a price; a title alone is found on any page.
    QTest::newRow("meta ohne preis") << s("<meta property=\"og:title\" content=\"Nur Titel\">")
                                     << s("Nur Titel|null|meta|false");
    // If the record has no title, the page's title element fills in, decoded and trimmed.
    QTest::newRow("nur preis, titel der seite")
        << s("<title>\n Seite &amp; Titel\n</title><meta property=\"og:price:amount\" content=\"12,99\">")
        << s("Seite & Titel|12.99|meta|true");
    // The price of 0 is enough for a JSON-LD record, so the meta tags are not asked. That record
    // has no title and no price above zero, and the page yields nothing.
    QTest::newRow("name leer, preis null: nichts, kein spaeterer leser")
        << ld(R"({"@type": "Product", "offers": {"price": 0}})") + meta << QString();
    // A breadcrumb entry is already a microdata record. It is marked as no product, and the priced
    // meta tags are still not read.
    QTest::newRow("microdata ohne preis, meta nicht gelesen")
        << s("<ol><li itemprop=\"name\">Start</li></ol>") + meta << s("Start|null|microdata|false");
    // The word itemprop inside a script gives no microdata record, so the page falls through to
    // the meta tags.
    QTest::newRow("itemprop nur im skript")
        << s("<script>var a = 'itemprop';</script>") + meta << s("Meta|1|meta|true");
    // "gratis" is no number, and a name that merely repeats the price text is no name. Microdata
    // therefore gives nothing and meta takes over.
    QTest::newRow("name gleich preistext")
        << s("<b itemprop=\"name\">gratis</b><b itemprop=\"price\">gratis</b>") + meta << s("Meta|1|meta|true");
    // The microdata reader does not see content written before itemprop. The meta reader does,
    // since it knows itemprop as a naming attribute and accepts either order.
    QTest::newRow("inhalt vor itemprop: meta findet den preis")
        << s("<meta content=\"12.99\" itemprop=\"price\">\n<div></div>") << s("|12.99|meta|true");
    // Trimming touches the ends alone; the line break inside the title stays.
    QTest::newRow("jsonld ohne name, titel der seite")
        << s("<title>Erste Zeile\nZweite</title>") + ld(R"({"@type": "Product", "offers": {"price": 3}})")
        << s("Erste Zeile\nZweite|3|jsonld|true");
    // JSON-LD states the type itself, so the record is a product even without a price, unlike one
    // from microdata or meta tags.
    QTest::newRow("jsonld ohne preis ist produkt") << ld(R"({"@type": "Product", "name": "Nur Name"})")
                                                   << s("Nur Name|null|jsonld|true");
    QTest::newRow("ohne title bleibt leer") << s("<meta property=\"og:price:amount\" content=\"3\">")
                                            << s("|3|meta|true");
    QTest::newRow("leere seite") << QString() << QString();
    QTest::newRow("keine auszeichnung") << s("<title>Hallo</title><p>Text</p>") << QString();
}

void TestAuslesen::produkt() {
    QFETCH(QString, html);
    QFETCH(QString, erwartet);
    const auto satz = suchmaschine::produkt(html, s("https://www.shop.de/p"));
    if (erwartet.isEmpty()) {
        QVERIFY2(!satz, qPrintable(satz ? kompakt(*satz) : QString()));
        return;
    }
    QVERIFY(satz);
    const Json& r = *satz;
    const QString preis = r["preis"].is_null() ? s("null") : basis::json_wert_text(r["preis"], basis::JsonStil::kompakt);
    // QString::number writes 2.0 as "2", which is why the expected cells carry no decimal part for
    // whole prices.
    const QString ist = QString::fromStdString(r["titel"].get<std::string>()) + u'|' +
                        (r["preis"].is_null() ? s("null") : QString::number(r["preis"].get<double>())) + u'|' +
                        QString::fromStdString(r["_quelle"].get<std::string>()) + u'|' +
                        (r["ist_produkt"].get<bool>() ? s("true") : s("false"));
    Q_UNUSED(preis);
    QCOMPARE(ist, erwartet);
    // Every record carries the eleven keys in their order.
    QStringList schluessel;
    for (auto it = r.begin(); it != r.end(); ++it) schluessel << QString::fromStdString(it.key());
    QCOMPARE(schluessel, (QStringList{s("titel"), s("preis"), s("waehrung"), s("marke"), s("ean"), s("bild"),
                                      s("kategorie"), s("url"), s("shop"), s("_quelle"), s("ist_produkt")}));
}

void TestAuslesen::produkt_felder() {
    // Microdata never gives a picture; meta tags give every key they know.
    const auto mikro = suchmaschine::produkt(
        s("<h1 itemprop=name>x</h1><h1 itemprop=\"name\">Tee</h1><span itemprop=\"price\">3</span>"
          "<meta itemprop=\"priceCurrency\" content=\"CHF\"><span itemprop=\"brand\">Hof</span>"
          "<meta itemprop=\"gtin\" content=\"400\"><span itemprop=\"category\">Getränke</span>"
          "<img itemprop=\"image\" src=\"t.jpg\">"));
    QVERIFY(mikro);
    // The first h1 has an unquoted itemprop and is passed over, so the title is Tee and not x. The
    // img tag leaves "bild" empty. No address was given, so url and shop are empty too.
    QCOMPARE(kompakt(*mikro), kompakt(json(R"({"titel":"Tee","preis":3.0,"waehrung":"CHF","marke":"Hof","ean":"400","bild":"",)"
                                R"("kategorie":"Getränke","url":"","shop":"","_quelle":"microdata","ist_produkt":true})")));
    const auto meta = suchmaschine::produkt(
        s("<meta property=\"og:title\" content=\"Tee\"><meta name=\"price\" content=\"3,50\">"
          "<meta property=\"og:price:currency\" content=\"usd\"><meta property=\"og:brand\" content=\"Hof\">"
          "<meta property=\"product:gtin13\" content=\"4001\"><meta property=\"og:image\" content=\"/t.jpg?a&amp;b\">"
          "<meta property=\"product:category\" content=\"Tee\">"),
        s("HTTPS://user@WWW.Laden.www.DE:8443/x"));
    QVERIFY(meta);
    QCOMPARE(kompakt(*meta), kompakt(json(R"({"titel":"Tee","preis":3.5,"waehrung":"usd","marke":"Hof","ean":"4001",)"
                               R"("bild":"/t.jpg?a&b","kategorie":"Tee","url":"HTTPS:\/\/user@WWW.Laden.www.DE:8443/x",)"
                               R"("shop":"laden.de","_quelle":"meta","ist_produkt":true})")));
}

void TestAuslesen::shop_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("shop");
    QTest::newRow("www") << s("https://www.shop.de/p") << s("shop.de");
    // User, password and port are no part of the shop name.
    QTest::newRow("port und nutzer") << s("http://u:p@Shop.DE:81/") << s("shop.de");
    // A relative address has no host and so no shop; the broken bracket below gives the same empty
    // result instead of an error.
    QTest::newRow("ohne host") << s("/p/7") << QString();
    QTest::newRow("leer") << QString() << QString();
    QTest::newRow("eckige klammer") << s("https://[::1/p") << QString();
}

void TestAuslesen::shop() {
    QFETCH(QString, url);
    QFETCH(QString, shop);
    QCOMPARE(suchmaschine::_shop_von(url), shop);
}

void TestAuslesen::titel_gekuerzt() {
    const QString lang = s("  Ä") + QString(200, u'b') + s("  ");
    const auto satz = suchmaschine::produkt(s("<title>") + lang + s("</title><meta name=\"price\" content=\"1\">"));
    QVERIFY(satz);
    const QString titel = QString::fromStdString((*satz)["titel"].get<std::string>());
    // Trimming comes before cutting: 201 characters remain of the title and are cut to 160.
    // Cutting first would count the two leading blanks and leave 158.
    QCOMPARE(titel.size(), 160);
    QVERIFY(titel.startsWith(s("Äb")));
}
void TestAuslesen::fixture_data() {
    QTest::addColumn<QString>("datei");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("erwartet");
    // The expected records are written with blanks for reading; fixture() parses and rewrites them
    // before comparing. The &amp; in "bild" is intended, as JSON-LD addresses are not decoded.
    QTest::newRow("graph in graph") << s("graph.html") << s("https://www.haendler.test/espresso")
        << s(R"({"titel": "Espresso & Crema 1 kg", "preis": 12.99, "waehrung": "CHF", "marke": "Röster",
                 "ean": "4006381333931", "bild": "https://bilder.example.test/a.jpg?x=1&amp;y=2", "kategorie": "",
                 "url": "https://www.haendler.test/espresso", "shop": "haendler.test", "_quelle": "jsonld",
                 "ist_produkt": true})");
    // The page's main entity names the page by its id; the listed products are teasers.
    QTest::newRow("liste und hauptprodukt") << s("liste_und_produkt.html") << s("https://www.kaffee-laden.test/p/espresso-500")
        << s(R"({"titel": "Espresso Bohnen 500 g", "preis": 7.99, "waehrung": "EUR", "marke": "Bohnenhaus",
                 "ean": "4009999999999", "bild": "", "kategorie": "Kaffee",
                 "url": "https://www.kaffee-laden.test/p/espresso-500", "shop": "kaffee-laden.test",
                 "_quelle": "jsonld", "ist_produkt": true})");
    QTest::newRow("mikrodaten") << s("mikrodaten.html") << s("https://hofladen.test/milch")
        << s(R"({"titel": "Bio-Vollmilch 3,8\u00a0% 1 l", "preis": 1.49, "waehrung": "EUR", "marke": "Hof & Wiese",
                 "ean": "4012345678901", "bild": "", "kategorie": "Molkereiprodukte",
                 "url": "https://hofladen.test/milch", "shop": "hofladen.test", "_quelle": "microdata",
                 "ist_produkt": true})");
    // The image address has a plain & here, because the meta reader decodes entities. The price
    // 1299.0 is again a double.
    QTest::newRow("nur meta") << s("meta.html") << s("https://www.roestwerk.test/crema")
        << s(R"({"titel": "Kaffee Crema ganze Bohne 1 kg", "preis": 1299.0, "waehrung": "EUR", "marke": "Röstwerk",
                 "ean": "4008888888888", "bild": "https://bilder.roestwerk.test/crema.jpg?v=2&s=600", "kategorie": "",
                 "url": "https://www.roestwerk.test/crema", "shop": "roestwerk.test", "_quelle": "meta",
                 "ist_produkt": true})");
}

void TestAuslesen::fixture() {
    QFETCH(QString, datei);
    QFETCH(QString, url);
    QFETCH(QString, erwartet);
    QFile f(testbib::testdaten(u"/produktseiten/") + datei);
    // A missing file has to fail here; otherwise an empty page would be read and the failure would
    // point at the reader.
    QVERIFY(f.open(QIODevice::ReadOnly));
    const auto satz = suchmaschine::produkt(QString::fromUtf8(f.readAll()), url);
    QVERIFY(satz);
    QCOMPARE(kompakt(*satz), kompakt(basis::json_lesen(erwartet.toStdString())));
}

// The search run reads its pages on many threads at once: the readers share nothing but their
// compiled patterns, so every thread gets what one thread alone gets.
void TestAuslesen::mehrere_threads() {
    QStringList seiten;
    for (const char* datei : {"graph.html", "liste_und_produkt.html", "mikrodaten.html", "meta.html"}) {
        QFile f(testbib::testdaten(u"/produktseiten/") + s(datei));
        QVERIFY(f.open(QIODevice::ReadOnly));
        seiten << QString::fromUtf8(f.readAll());
    }
    // The results of a single thread, taken before any other starts, are the yardstick for all of
    // them.
    QStringList allein;
    for (const QString& seite : seiten) allein << kompakt(*suchmaschine::produkt(seite, s("https://shop.test/p")));

    // Sized before the threads start: each writes to its own element only and the vector never
    // moves, so no lock is needed.
    std::vector<QStringList> je_thread(8);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < je_thread.size(); ++t)
        threads.emplace_back([&, t] {
            // Only round 0 is stored. The other rounds keep the threads reading side by side for
            // longer.
            for (int runde = 0; runde < 25; ++runde)
                for (qsizetype i = 0; i < seiten.size(); ++i) {
                    // Each thread starts at another page, so different pages are read at the same
                    // moment. With four pages, thread 5 begins at index (0 + 5) % 4 = 1.
                    const auto satz = suchmaschine::produkt(seiten[(i + qsizetype(t)) % seiten.size()], s("https://shop.test/p"));
                    if (runde == 0) je_thread[t] << (satz ? kompakt(*satz) : QString());
                }
        });
    // All threads must be joined before the first QCOMPARE: a failing one returns from the
    // function, and destroying a thread that is still joinable ends the program.
    for (auto& t : threads) t.join();
    // The same shifted index as in the threads maps each stored result back to its page.
    for (size_t t = 0; t < je_thread.size(); ++t)
        for (qsizetype i = 0; i < seiten.size(); ++i)
            QCOMPARE(je_thread[t][i], allein[(i + qsizetype(t)) % seiten.size()]);
}

// ---- Hostile pages -------------------------------------------------------------------
// Long tags without ">" and openings without their end: each must be read in one pass,
// so a page of the fetch cap's size cannot hold a search thread (ctest's time-out catches
// a reader that retries the tag from every position).

void TestAuslesen::grosse_seiten_data() {
    // An empty title is expected where the page must yield nothing usable.
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("titel");
    const int n = 2'000'000;
    const QString produkt = ld(R"({"@type": "Product", "name": "Am Ende", "offers": {"price": 1}})");
    // Repeats whole copies until at least n characters are reached. "<meta a " has 8 characters,
    // so it appears 250,000 times.
    auto wiederholt = [n](const char* stueck) {
        const QString t = s(stueck);
        QString r;
        r.reserve(n + t.size());
        while (r.size() < n) r += t;
        return r;
    };
    // There is no ">" anywhere, so a scan that starts again at each of the 250,000 openings and
    // runs to the end would take quadratic time.
    QTest::newRow("meta ohne ende") << wiederholt("<meta a ") << QString();
    QTest::newRow("meta-inhalt ohne wert") << wiederholt("<meta name=\"og:title\" content=") << QString();
    // The name differs from og:title in its last letter, so a match fails as late as possible,
    // again and again.
    QTest::newRow("meta-inhalt ohne namen") << wiederholt("<meta content=\"a\" name=\"og:titlx\" ") << QString();
    QTest::newRow("itemprop-inhalt ohne wert") << wiederholt("itemprop=\"name\" content=") << QString();
    // Each opening looks for a closing tag that never comes. One failed search to the end must
    // settle it for all of them.
    QTest::newRow("skripte ohne ende") << wiederholt("<script type=\"application/ld+json\">{") << QString();
    QTest::newRow("skript-tags ohne >") << wiederholt("<script type='x' ") << QString();
    QTest::newRow("itemprop ohne ende") << wiederholt("itemprop=\"name\" itemprop=\"price\" content=") << QString();
    // The price alone makes a record, so the reader also has to look for the title; none of the
    // openings is closed, and the title stays empty.
    QTest::newRow("title ohne ende") << s("<meta name=\"price\" content=\"1\">") + wiederholt("<title>") << QString();
    // The product starts just past 2,000,000 characters, which is still within the reading cap. In
    // the row after it, it lies beyond 4,000,000 and is out of reach.
    QTest::newRow("produkt nach viel beiwerk") << wiederholt("<div class=\"x\"><a href=\"/y\">z</a></div>") + produkt
                                               << s("Am Ende");
    // What lies beyond the reading cap is not read.
    QTest::newRow("produkt hinter der lesegrenze")
        << wiederholt("<div class=\"x\"><a href=\"/y\">z</a></div>") + wiederholt("<p>mehr</p>") + produkt << QString();
    // A lone surrogate leaves the page invalid UTF-16; it is still read, by each reader.
    const QString surrogat = QString(QChar(0xD800)) + s("<p>x</p>") + QString(QChar(0xDC00));
    // The halves D800 and DC00 have markup between them and so form no pair. This row and the next
    // two each leave a different reader to supply the title.
    QTest::newRow("einzelne surrogate, json-ld") << surrogat + produkt << s("Am Ende");
    QTest::newRow("einzelne surrogate, mikrodaten")
        << surrogat + s("<h1 itemprop=\"name\">Mikro</h1><span itemprop=\"price\" content=\"2.5\">2,50</span>")
        << s("Mikro");
    QTest::newRow("einzelne surrogate, meta")
        << surrogat + s("<meta property=\"og:title\" content=\"Meta\"><meta name=\"price\" content=\"2\">") << s("Meta");
}

void TestAuslesen::grosse_seiten() {
    QFETCH(QString, html);
    QFETCH(QString, titel);
    const auto satz = suchmaschine::produkt(html, s("https://shop.de/p"));
    // No record and a record with an empty title look the same in this comparison; the rows do not
    // tell them apart.
    QCOMPARE(satz ? QString::fromStdString((*satz)["titel"].get<std::string>()) : QString(), titel);
}

// Each page puts 400,000 characters of tags that cannot answer the question before the product, so
// a reader has many tags to pass and many occasions to ask for the stop.
void TestAuslesen::lesestopp_data() {
    QTest::addColumn<QString>("html");
    // Fills up with whole copies of the piece and puts the product last.
    const auto viele = [](const char* stueck, const QString& produkt) {
        QString r;
        while (r.size() < 400'000) r += s(stueck);
        return r + produkt;
    };
    QTest::newRow("json-ld hinter vielen skripten")
        << viele("<script src=\"/a.js\"></script>", ld(R"({"@type": "Product", "name": "Ware", "offers": {"price": 1}})"));
    // The name begins like og:title but goes on, so every one of these tags has to be looked at
    // and rejected.
    QTest::newRow("meta hinter vielen ähnlichen meta-tags")
        << viele("<meta name=\"og:title:alt\" content=\"y\">",
                 s("<meta property=\"og:title\" content=\"Ware\"><meta name=\"price\" content=\"1\">"));
    // The elements name the property but have neither text nor content, so the price is found only
    // at the very end.
    QTest::newRow("mikrodaten hinter vielen leeren")
        << viele("<i itemprop=\"price\"></i>", s("<b itemprop=\"name\">Ware</b><b itemprop=\"price\" content=\"1\"></b>"));
}

// The stop is asked between tags: a search that is stopping gets nothing from a page it
// was reading, while the same page reads as usual without a stop.
void TestAuslesen::lesestopp() {
    QFETCH(QString, html);
    // The empty object stands in when there is no record, so a failure shows as an empty title
    // against "Ware" and does not read from an empty optional.
    QCOMPARE(suchmaschine::produkt(html, s("https://shop.de/p")).value_or(Json::object()).value("titel", std::string()),
             std::string("Ware"));
    int gefragt = 0;
    // The stop answers no three times and yes on the fourth call.
    const auto satz = suchmaschine::produkt(html, s("https://shop.de/p"), [&gefragt] { return ++gefragt > 3; });
    QVERIFY(!satz);
    // Exactly four calls: the reader goes on asking until the first yes, and after that neither it
    // nor a later reader asks again.
    QCOMPARE(gefragt, 4);
    // A stop that never says yes must not change the result.
    QCOMPARE(suchmaschine::produkt(html, s("https://shop.de/p"), [] { return false; })
                 .value_or(Json::object())
                 .value("titel", std::string()),
             std::string("Ware"));
}

// No window is needed, so QCoreApplication is enough. The moc file included below carries the slot
// table of the class and must follow its definition.
QTEST_GUILESS_MAIN(TestAuslesen)
#include "test_auslesen.moc"

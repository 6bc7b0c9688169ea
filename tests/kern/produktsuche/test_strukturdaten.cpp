// Product data from JSON-LD and meta tags: the walk over blocks, @graph and candidates, the
// price of offers, numbers from page texts, and the meta-tag patterns.
#include "bib/testdaten.h"
#include "basis/fehler.h"
#include "basis/json.h"
#include "produktsuche/strukturdaten.h"

#include <QFile>
#include <QtTest>

using namespace produktsuche;

namespace {

// Feeds small HTML pages to the JSON-LD and meta-tag readers and compares the product record found
// with an expected one. Both sides are turned into compact JSON text, so one comparison covers all
// fields, and "keins" stands for no record at all. The helpers ld and satz build the page and the
// expected record. The steps beneath the readers, number parsing, offer price and the walk over
// nested values, are also tested directly.
QString ld(const QString& inhalt) {
    return QStringLiteral("<html><head><script type=\"application/ld+json\">") + inhalt + QStringLiteral("</script></head></html>");
}

// Keeps "no record" apart from a record whose fields are empty; several rows depend on that
// difference.
QString satz_text(const std::optional<basis::Json>& s) {
    return s ? basis::json_qtext(*s, basis::JsonStil::kompakt) : QStringLiteral("keins");
}

// Builds the expected record with all six keys. An empty price becomes JSON null rather than 0,
// and the currency defaults to EUR, which is also what the readers give when the page names none.
QString satz(const QString& titel, const QString& preis, const QString& waehrung = QStringLiteral("EUR"),
             const QString& marke = {}, const QString& ean = {}, const QString& bild = {}) {
    basis::Json s = basis::Json::object();
    s["titel"] = titel.toStdString();
    s["preis"] = preis.isEmpty() ? basis::Json() : basis::Json(preis.toDouble());
    s["waehrung"] = waehrung.toStdString();
    s["marke"] = marke.toStdString();
    s["ean"] = ean.toStdString();
    s["bild"] = bild.toStdString();
    return basis::json_qtext(s, basis::JsonStil::kompakt);
}

// A small product with a name and a price, reused wherever a row is about the wrapping and not
// about the product.
const QString P = QStringLiteral("{\"@type\":\"Product\",\"name\":\"P\",\"offers\":{\"price\":\"1\"}}");

}  // namespace

class TestStrukturdaten : public QObject {
    Q_OBJECT

private slots:
    // The expected image address still contains "&amp;" while the title shows a plain "&":
    // entities are decoded in the title but not in the image. The meta-tag reader does decode them
    // in the image, see the row "voll".
    void graph_seite() {
        QFile f(testbib::testdaten(u"/produktseiten/graph.html"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString seite = QString::fromUtf8(f.readAll());
        // The breadcrumb block gives nothing; the second block's nested @graph holds the product.
        QCOMPARE(satz_text(produkt_aus_jsonld(seite)),
                 satz(QStringLiteral("Espresso & Crema 1 kg"), QStringLiteral("12.99"), QStringLiteral("CHF"), QStringLiteral("Röster"),
                      QStringLiteral("4006381333931"), QStringLiteral("https://bilder.example.test/a.jpg?x=1&amp;y=2")));
    }

    void jsonld_data() {
        QTest::addColumn<QString>("seite");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("kein block") << "<html><p>x</p></html>" << "keins";
        QTest::newRow("einfach") << ld(P) << satz("P", "1");
        // A block wrapped in an HTML comment still reads, and so does one with a trailing
        // semicolon in the next row.
        QTest::newRow("html kommentar") << ld("<!-- " + P + " -->") << satz("P", "1");
        QTest::newRow("strichpunkt") << ld(P + ";") << satz("P", "1");
        // Inside an HTML comment a list reads only when it holds a single object, as the next row
        // shows. Without the comment, a list of several is fine, see "liste auf oberster ebene".
        QTest::newRow("liste verpackt, mehrere") << ld("<!--[" + P + "," + P + "]-->") << "keins";
        QTest::newRow("liste verpackt, eins") << ld("<!--[" + P + "]-->") << satz("P", "1");
        // The "\n" here is a real line break inside a JSON string, which JSON forbids. The block
        // is passed over without an exception.
        QTest::newRow("roher zeilenumbruch") << ld("{\"@type\":\"Product\",\"name\":\"a\nb\"}") << "keins";
        // The type attribute must be exactly the quoted media type: a charset parameter, or
        // missing quotes as in the next row, means the block is not found.
        QTest::newRow("typ mit parametern") << "<script type=\"application/ld+json; charset=utf-8\">" + P + "</script>" << "keins";
        QTest::newRow("typ ohne anfuehrung") << "<script type=application/ld+json>" + P + "</script>" << "keins";
        QTest::newRow("liste auf oberster ebene") << ld("[{\"@type\":\"WebPage\"}," + P + "]") << satz("P", "1");
        // Products are looked for in lists and under @graph, not under other properties such as
        // mainEntity.
        QTest::newRow("nur als eigenschaft")
            << ld("{\"@type\":\"WebPage\",\"mainEntity\":" + P + "}") << "keins";
        // Having an "offers" key makes an object a candidate, even if its type is no product and
        // the value is null. The outer page therefore supplies the record, with its own name and
        // no price.
        QTest::newRow("aeusseres mit offers")
            << ld("{\"@type\":\"WebPage\",\"name\":\"Seite\",\"offers\":null,\"mainEntity\":" + P + "}") << satz("Seite", "");
        // The type may be a list and is compared without regard to case.
        QTest::newRow("typliste gross") << ld("{\"@type\":[\"Thing\",\"ProDuct\"],\"name\":\"T\"}") << satz("T", "");
        // A prefixed type does not count as a product, and nothing else makes this object a
        // candidate. In the next row a full address as type does not count either, but the offers
        // do.
        QTest::newRow("typ mit praefix") << ld("{\"@type\":\"schema:Product\",\"name\":\"T\"}") << "keins";
        QTest::newRow("typ als adresse, aber offers") << ld("{\"@type\":\"https://schema.org/Product\",\"name\":\"T\",\"offers\":{\"price\":2}}") << satz("T", "2");
        QTest::newRow("ohne typ mit offers") << ld("{\"name\":\"O\",\"offers\":{\"price\":3.5,\"priceCurrency\":\"USD\"}}") << satz("O", "3.5", "USD");
        // The search ends at the first candidate with a name; a later one is not preferred for
        // having a price.
        QTest::newRow("erster mit name gewinnt")
            << ld("[{\"@type\":\"Product\",\"name\":\"Ohne Preis\"},{\"@type\":\"Product\",\"name\":\"Mit\",\"offers\":{\"price\":\"5\"}}]") << satz("Ohne Preis", "");
        // A candidate with neither name nor price is skipped, and the search goes on to the next.
        QTest::newRow("ohne name und preis uebergangen")
            << ld("[{\"@type\":\"Product\",\"offers\":{}},{\"@type\":\"Product\",\"name\":\"Zweiter\"}]") << satz("Zweiter", "");
        // A name of blanks is enough to accept the candidate and is trimmed only afterwards, so
        // the result is a record with an empty title, not "keins".
        QTest::newRow("name nur leerraum") << ld("{\"@type\":\"Product\",\"name\":\"   \"}") << satz("", "");
        // The price is found in the nested priceSpecification, but the currency beside it on the
        // offer is not carried over, so the record falls back to EUR instead of USD.
        QTest::newRow("preisangabe-objekt, waehrung am angebot")
            << ld("{\"@type\":\"Product\",\"name\":\"S\",\"offers\":{\"priceCurrency\":\"USD\",\"priceSpecification\":{\"price\":\"7,50\"}}}") << satz("S", "7.5");
        // Zero is a price: it is enough to accept a candidate without a name.
        QTest::newRow("preis null ist ein preis") << ld("{\"@type\":\"Product\",\"offers\":{\"price\":0}}") << satz("", "0");
        // A price that cannot be read leaves the field null; the record itself stays because of
        // its name.
        QTest::newRow("tausenderpunkt") << ld("{\"@type\":\"Product\",\"name\":\"T\",\"offers\":{\"price\":\"1.299,00\"}}") << satz("T", "");
        QTest::newRow("lowPrice vor highPrice")
            << ld("{\"@type\":\"Product\",\"name\":\"A\",\"offers\":{\"@type\":\"AggregateOffer\",\"highPrice\":\"9\",\"lowPrice\":\"4\"}}") << satz("A", "4");
        // A truth value is not taken as the number 1. The search moves on to the next price key
        // and finds 2.
        QTest::newRow("preis als wahrheitswert") << ld("{\"@type\":\"Product\",\"name\":\"W\",\"offers\":{\"price\":true,\"highPrice\":\"2\"}}") << satz("W", "2");
        // An empty text and the number 0 do not stop the search through the GTIN keys. gtin8 is
        // found before gtin14 and is trimmed.
        QTest::newRow("gtin reihenfolge, leere zaehlen nicht")
            << ld("{\"@type\":\"Product\",\"name\":\"G\",\"gtin13\":\"\",\"gtin\":0,\"gtin8\":\" 12345670 \",\"gtin14\":\"1\"}") << satz("G", "", "EUR", "", "12345670");
        QTest::newRow("nur ean zaehlt nicht") << ld("{\"@type\":\"Product\",\"name\":\"G\",\"ean\":\"123\"}") << satz("G", "");
        QTest::newRow("leere bildliste") << ld("{\"@type\":\"Product\",\"name\":\"B\",\"image\":[]}") << satz("B", "");
        QTest::newRow("bildliste") << ld("{\"@type\":\"Product\",\"name\":\"B\",\"image\":[\"a.jpg\",\"b.jpg\"]}") << satz("B", "", "EUR", "", "", "a.jpg");
        // The brand may be plain text instead of an object; it is trimmed and its entities are
        // decoded.
        QTest::newRow("marke als text") << ld("{\"@type\":\"Product\",\"name\":\"M\",\"brand\":\" Acme &amp; Co \"}") << satz("M", "", "EUR", "Acme & Co");
        QTest::newRow("marke ohne name") << ld("{\"@type\":\"Product\",\"name\":\"M\",\"brand\":{\"@type\":\"Brand\"}}") << satz("M", "");
        // A whole number as name becomes its digits, with no exponent or decimal point.
        QTest::newRow("ganzzahl als name") << ld("{\"@type\":\"Product\",\"name\":4006381333931}") << satz("4006381333931", "");
    }
    void jsonld() {
        QFETCH(QString, seite);
        QFETCH(QString, erwartet);
        QCOMPARE(satz_text(produkt_aus_jsonld(seite)), erwartet);
    }

    // Nesting beyond the reader's limit is an error, never a crash; the same page within it reads.
    void zu_tief() {
        // 5000 open brackets exceed the depth limit. Unlike ordinary invalid JSON, which only
        // loses its block, this reaches the caller as an Eingabefehler. Fifty levels still read.
        const QString tief = QStringLiteral("[").repeated(5000) + QStringLiteral("]").repeated(5000);
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, produkt_aus_jsonld(ld(tief)));
        const QString flach = QStringLiteral("[").repeated(50) + P + QStringLiteral("]").repeated(50);
        QCOMPARE(satz_text(produkt_aus_jsonld(ld(flach))), satz("P", "1"));
    }

    void zahl_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("erwartet");  // "" for none
        QTest::newRow("komma") << "12,99" << "12.99";
        QTest::newRow("punkt") << "12.99" << "12.99";
        // Blanks, including the non-breaking one in the next row, are dropped as thousands
        // separators before the comma is read as the decimal sign.
        QTest::newRow("leer tausender") << "1 299,00" << "1299";
        QTest::newRow("nbsp tausender") << "1\u00A0299,00" << "1299";
        // A number with both point and comma is refused in either order, so "1.299,00" never turns
        // into 1.299.
        QTest::newRow("punkt und komma") << "1.299,00" << "";
        QTest::newRow("komma und punkt") << "1,299.00" << "";
        // The whole text must be a number; a currency after it is not cut off.
        QTest::newRow("waehrung") << "12.99 EUR" << "";
        QTest::newRow("leer") << "" << "";
        QTest::newRow("minus") << "-3" << "-3";
        QTest::newRow("exponent") << "1e2" << "100";
        // Infinity and NaN are refused, although common number parsers accept these words.
        QTest::newRow("unendlich") << "inf" << "";
        QTest::newRow("nan") << "NaN" << "";
        QTest::newRow("unterstrich") << "1_000" << "";
    }
    void zahl() {
        QFETCH(QString, text);
        QFETCH(QString, erwartet);
        const auto wert = _zahl(basis::Json(text.toStdString()));
        QCOMPARE(wert.has_value(), !erwartet.isEmpty());
        // The value is read only if there is one; the check above has already compared presence
        // with the expectation.
        if (wert) QCOMPARE(*wert, erwartet.toDouble());
    }

    // Numbers pass, but truth values, null, lists and objects give no value, even a list holding
    // just one number.
    void zahl_json_arten() {
        QCOMPARE(_zahl(basis::Json(5)), std::optional<double>(5.0));
        QCOMPARE(_zahl(basis::Json(true)), std::nullopt);
        QCOMPARE(_zahl(basis::Json()), std::nullopt);
        QCOMPARE(_zahl(basis::Json::array({1})), std::nullopt);
        QCOMPARE(_zahl(basis::Json::object()), std::nullopt);
    }

    // The list's first offer without a price passes; the next one brings its own currency.
    void offer_liste() {
        // The first offer has no price and its USD is dropped with it; the text "x" is no offer.
        // The third gives 2.5 with its own CHF.
        const auto paar = _offer_preis(basis::json_lesen("[{\"priceCurrency\":\"USD\"},\"x\",{\"price\":\"2,50\",\"priceCurrency\":\"CHF\"}]"));
        QCOMPARE(paar.first, std::optional<double>(2.5));
        QCOMPARE(paar.second, QStringLiteral("CHF"));
        // A single offer without a price still returns its currency, so an empty first value does
        // not mean that the second is empty too.
        const auto ohne = _offer_preis(basis::json_lesen("{\"priceCurrency\":\"USD\"}"));
        QCOMPARE(ohne.first, std::nullopt);
        QCOMPARE(ohne.second, QStringLiteral("USD"));
    }

    void meta_data() {
        QTest::addColumn<QString>("seite");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("keine") << "<html></html>" << "keins";
        // Entities are decoded in title and image alike, the decimal comma is understood, and the
        // tag name may stand in "property" or "name".
        QTest::newRow("voll")
            << "<meta property=\"og:title\" content=\"Tee &amp; Kekse\"><meta property=\"product:price:amount\" content=\"3,49\">"
               "<meta property=\"product:price:currency\" content=\"CHF\"><meta name=\"product:brand\" content=\"Marke\">"
               "<meta property=\"product:ean\" content=\"400\"><meta property=\"og:image\" content=\"https://x.test/a.jpg?a=1&amp;b=2\">"
            << satz("Tee & Kekse", "3.49", "CHF", "Marke", "400", "https://x.test/a.jpg?a=1&b=2");
        QTest::newRow("inhalt vor eigenschaft") << "<meta content=\"Vorn\" property=\"og:title\">" << satz("Vorn", "");
        QTest::newRow("eigenschaft gross") << "<META PROPERTY=\"OG:TITLE\" CONTENT=\"Gross\">" << satz("Gross", "");
        QTest::newRow("twitter") << "<meta name=\"twitter:title\" content=\"Zwitscher\">" << satz("Zwitscher", "");
        // Content made of blanks still counts as a match, so twitter:title is not tried. With
        // neither title nor price left, there is no record. Truly empty content is no match, see
        // "leerer inhalt passt nicht".
        QTest::newRow("nur leerraum beendet suche")
            << "<meta property=\"og:title\" content=\"   \"><meta name=\"twitter:title\" content=\"Nicht\">" << "keins";
        // The first price tag found settles the price even if its text cannot be read: "ab 3"
        // gives none, and the 4 is not used.
        QTest::newRow("erster preisname zaehlt")
            << "<meta property=\"og:title\" content=\"T\"><meta property=\"product:price:amount\" content=\"ab 3\"><meta property=\"og:price:amount\" content=\"4\">"
            << satz("T", "");
        // A price alone is enough for a record; the title stays empty.
        QTest::newRow("itemprop price") << "<meta itemprop=\"price\" content=\"9.95\">" << satz("", "9.95");
        // Either kind of quote ends the content, so the apostrophe inside double quotes cuts the
        // title to "Kinder".
        QTest::newRow("apostroph schneidet") << "<meta property=\"og:title\" content=\"Kinder's Tee\">" << satz("Kinder", "");
        QTest::newRow("einfache anfuehrung") << "<meta property='og:title' content='Einfach'>" << satz("Einfach", "");
        QTest::newRow("leerer inhalt passt nicht") << "<meta property=\"og:title\" content=\"\"><meta name=\"twitter:title\" content=\"Z\">" << satz("Z", "");
        // The match must stay within one tag: the content of the following element is not
        // borrowed.
        QTest::newRow("nicht ueber das tag hinaus") << "<meta property=\"og:title\"><p content=\"x\">" << "keins";
    }
    void meta() {
        QFETCH(QString, seite);
        QFETCH(QString, erwartet);
        QCOMPARE(satz_text(produkt_aus_meta(seite)), erwartet);
    }

    void flach_reihenfolge() {
        // Mixes nested lists, a @graph as list and as object, an ordinary property and plain
        // values. The object with 99 sits under "kind", which the walk does not enter, so 99 must
        // not appear.
        const basis::Json wert = basis::json_lesen(
            "[[{\"n\":1,\"@graph\":[{\"n\":2},{\"n\":3,\"@graph\":{\"n\":4}}]}],{\"n\":5,\"kind\":{\"n\":99}},\"x\",7]");
        QList<int> gesehen;
        // A callback returning false keeps the walk going, and the walk then returns false itself.
        // Each object is visited before its own @graph, which gives the order 1 to 5.
        QVERIFY(!_flach(wert, [&](const basis::Json& o) {
            gesehen << o["n"].get<int>();
            return false;
        }));
        QCOMPARE(gesehen, (QList<int>{1, 2, 3, 4, 5}));
        gesehen.clear();
        // Returning true stops the walk at once: after 3 neither its @graph with 4 nor the later 5
        // is visited, and the walk reports true.
        QVERIFY(_flach(wert, [&](const basis::Json& o) {
            gesehen << o["n"].get<int>();
            return o["n"] == 3;
        }));
        QCOMPARE(gesehen, (QList<int>{1, 2, 3}));
    }
};

QTEST_GUILESS_MAIN(TestStrukturdaten)
#include "test_strukturdaten.moc"

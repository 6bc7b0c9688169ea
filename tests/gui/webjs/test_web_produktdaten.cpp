// The product data reader in a real page: structured data, the main product's own findings
// (never a recommendation's), the image address of elements and the one-way reading script.

#include "bib/webtest.h"
#include "webjs/produktdaten.h"

#include <QWebEnginePage>

namespace {

// Decodes the literals as UTF-8, so "€", "ü" and the en dash in expected values compare equal to
// what the page yields.
QString s(const char* t) { return QString::fromUtf8(t); }

// Prefix for the bare file names in the rows. Expected image addresses are built from it too, so a
// changed host has to match the absolute addresses written out in the rows.
const QString SHOP = QStringLiteral("https://www.produkt-shop.test/");

// Runs the reading script in the separate script world and passes its answer through the check. An
// answer the check rejects becomes an empty map, so a test sees "<fehlt>" for its key and not a
// distinct failure.
std::map<QString, QString> daten(QWebEnginePage& seite) {
    const auto d = webjs::daten_pruefen(testbib::skript_in_welt(seite, webjs::daten_lesen_js()));
    return d ? *d : std::map<QString, QString>{};
}

// A missing key gives "<fehlt>", which keeps "key absent" apart from "key present with empty
// text".
QString wert(const std::map<QString, QString>& d, const QString& k) {
    const auto it = d.find(k);
    return it == d.end() ? QStringLiteral("<fehlt>") : it->second;
}

}  // namespace

// Every slot that needs a page creates its own one, so no cached record or installed function
// carries over from one row to the next. The checks of answers and paths further down run without
// a page.
class TestWebProduktdaten : public QObject {
    Q_OBJECT

private slots:
    // Each row asks for one key of one page's record. Expecting "<fehlt>" means the key must not
    // be in the record at all.
    void datensatz_data() {
        QTest::addColumn<QString>("seite");
        QTest::addColumn<QString>("schluessel");
        QTest::addColumn<QString>("erwartet");
        const char* P = "produkt.html";
        // Structured data: the product whose address matches wins over the list's product,
        // JSON-LD beats microdata, a broken block is skipped.
        QTest::newRow("name") << s(P) << s("name") << s("Bohrmaschine Kraftwerk 500");
        QTest::newRow("preis json-ld vor microdata") << s(P) << s("price") << s("12.99");
        QTest::newRow("marke als objekt") << s(P) << s("brand") << s("Kraftwerk");
        QTest::newRow("gtin13") << s(P) << s("gtin") << s("4006381333931");
        QTest::newRow("verfuegbarkeit gekuerzt") << s(P) << s("availability") << s("InStock");
        QTest::newRow("gewicht") << s(P) << s("weight") << s("2.1 KGM");
        QTest::newRow("eigenschaften") << s(P) << s("eigenschaftstext") << s("Schlagbohrmaschine mit Koffer Werkzeug Leistung 500 W");
        QTest::newRow("og:image") << s(P) << s("image") << s("https://www.produkt-shop.test/bilder/og.jpg");
        // The record is a map of texts, so even the count is compared as "2" and not as a number.
        QTest::newRow("anzahl") << s(P) << s("__anzahl_produkte") << s("2");
        // Main product findings: the carousel's del, badge and bigger tier table stay out.
        QTest::newRow("streichpreis") << s(P) << s("streichpreis") << s("15,99 €");
        QTest::newRow("aktion badge") << s(P) << s("aktion_text") << s("Aktion -20%");
        // A mere marker that tiers exist, not their number: this page has three tiers and
        // aktion.html has one, and both expect "1".
        QTest::newRow("staffel") << s(P) << s("staffel") << s("1");
        // Quantities and prices are two texts split by " | " and belong together by position: here
        // "2–3" goes with "6,49 €", the second piece of each. The ranges use an en dash, not a
        // hyphen.
        QTest::newRow("staffelmenge") << s(P) << s("staffelmenge") << s("1 | 2–3 | 4+");
        QTest::newRow("staffelpreis") << s(P) << s("staffelpreis") << s("6,99 € | 6,49 € | 5,99 €");
        // A list page: counted, nothing taken over; no heading, so no findings either.
        QTest::newRow("liste name") << s("liste.html") << s("name") << s("<fehlt>");
        QTest::newRow("liste preis") << s("liste.html") << s("price") << s("<fehlt>");
        // The products are still counted when none is taken over, so a caller can tell a list page
        // from a page without products.
        QTest::newRow("liste anzahl") << s("liste.html") << s("__anzahl_produkte") << s("2");
        QTest::newRow("liste streichpreis") << s("liste.html") << s("streichpreis") << s("<fehlt>");
        QTest::newRow("liste aktion") << s("liste.html") << s("aktion_text") << s("<fehlt>");
        // Meta tags, a line-through leaf (not the long one), "ab 6 Stück", a Werbung leaf.
        QTest::newRow("meta preis") << s("aktion.html") << s("price") << s("7,49");
        QTest::newRow("meta verfuegbar") << s("aktion.html") << s("availability") << s("OutOfStock");
        QTest::newRow("meta marke") << s("aktion.html") << s("brand") << s("Klebwerk");
        QTest::newRow("durchgestrichen") << s("aktion.html") << s("streichpreis") << s("8,99 €");
        QTest::newRow("ab stueck staffel") << s("aktion.html") << s("staffel") << s("1");
        // A text such as "ab 6 Stück" becomes an open range, "6+". A single tier is enough here,
        // unlike in a tier table, where one priced row gives none.
        QTest::newRow("ab stueck menge") << s("aktion.html") << s("staffelmenge") << s("6+");
        QTest::newRow("ab stueck preis") << s("aktion.html") << s("staffelpreis") << s("5,49 €");
        QTest::newRow("werbung blatt") << s("aktion.html") << s("aktion_text") << s("Werbung 1 Tag");
        // The product whose address is the page's wins though three others come first; a
        // tier table with one priced row gives no tiers.
        QTest::newRow("adresse gewinnt") << s("empfehlung.html") << s("name") << s("Baumschere");
        QTest::newRow("adresse preis") << s("empfehlung.html") << s("price") << s("4.99");
        QTest::newRow("eine stufe") << s("empfehlung.html") << s("staffel") << s("<fehlt>");
        // Two products that both score low: none is taken over.
        QTest::newRow("zwei schwache") << s("zwei.html") << s("price") << s("<fehlt>");
        QTest::newRow("zwei schwache anzahl") << s("zwei.html") << s("__anzahl_produkte") << s("2");
        // Where each value came from: the keys the page itself gave (its preview meta, a
        // picture, its text) are listed; a page with structured data only lists none.
        QTest::newRow("seitentext") << s(P) << s("__seitentext")
                                    << s("image streichpreis staffel staffelmenge staffelpreis aktion_text");
        // Pages of a second host. Their rows carry the full address, which makes datensatz() leave
        // out the SHOP prefix.
        const QString E = QStringLiteral("https://www.dialog-erkennung.test/");
        // With nothing to list the key is left out, not set to an empty text.
        QTest::newRow("nur produktdaten") << E + s("jsonld.html") << s("__seitentext") << s("<fehlt>");
        QTest::newRow("nur ein vorschaubild") << E + s("vorschaubild.html") << s("__seitentext") << s("image");
        // priceSpecification objects: the list price is the former price, the other one the price,
        // whatever their order; tiers by eligible quantity, written as page tiers are.
        QTest::newRow("verkaufspreis") << E + s("jsonld_listenpreis.html") << s("price") << s("29.99");
        QTest::newRow("listenpreis") << E + s("jsonld_listenpreis.html") << s("streichpreis") << s("39.99");
        // A former price can also be found in the page itself, as in produkt.html, where the key
        // is listed. Here it came from the structured data, so it must not be listed.
        QTest::newRow("listenpreis aus daten") << E + s("jsonld_listenpreis.html") << s("__seitentext") << s("<fehlt>");
        QTest::newRow("stufenpreis erste stufe") << E + s("jsonld_staffel.html") << s("price") << s("5.49");
        QTest::newRow("stufen mengen") << E + s("jsonld_staffel.html") << s("staffelmenge") << s("1–9 | 10–49 | 50+");
        // Tier prices are written with a decimal comma and the currency code, while the single
        // price of the same page keeps its point: the first tier appears as "5,49 EUR" here and as
        // "5.49" under price.
        QTest::newRow("stufen preise") << E + s("jsonld_staffel.html") << s("staffelpreis")
                                       << s("5,49 EUR | 4,99 EUR | 4,50 EUR");
        QTest::newRow("stufen aus daten") << E + s("jsonld_staffel.html") << s("__seitentext") << s("<fehlt>");
        // Tiers from text lines below "Menge / Preis je Einheit".
        QTest::newRow("zeilen menge") << s("zeilen.html") << s("staffelmenge") << s("1 | 100–499 | 500+");
        // Paired by position again: 1 costs 0,20 €, 100–499 cost 0,15 €, 500 and more cost 0,10 €.
        // The gap between 1 and 100 stays as the page states it and is not filled up.
        QTest::newRow("zeilen preis") << s("zeilen.html") << s("staffelpreis") << s("0,20 € | 0,15 € | 0,10 €");
    }
    void datensatz() {
        QFETCH(QString, seite);
        QFETCH(QString, schluessel);
        QFETCH(QString, erwartet);
        testbib::Webseite w;
        // A row with a full address is loaded as it stands; a bare file name gets the SHOP prefix.
        QVERIFY(w.laden(QUrl(seite.startsWith(u"https://") ? seite : SHOP + seite)));
        QCOMPARE(wert(daten(w.seite()), schluessel), erwartet);
    }

    // The record is computed once per document; a reset of the cache reads the page anew.
    void zwischenspeicher() {
        // The order of steps carries this test: the first read fills the cache, the page changes,
        // the second read must still give the old value, and only the reset brings the new one.
        testbib::Webseite w;
        QVERIFY(w.laden(QUrl(SHOP + s("produkt.html"))));
        QCOMPARE(wert(daten(w.seite()), s("streichpreis")), s("15,99 €"));
        // Script worlds share the document but not their globals, so this change is real for the
        // page and for the reader alike.
        testbib::skript_in_welt(w.seite(), s("document.querySelector('.product-detail del').textContent = '17,99 €';"));
        QCOMPARE(wert(daten(w.seite()), s("streichpreis")), s("15,99 €"));
        // The reset has to run in the reader's world. The same assignment made by page code would
        // not reach the cache, as eigene_welt() shows.
        testbib::skript_in_welt(w.seite(), s("window.__hvDatenZwischen = null;"));
        QCOMPARE(wert(daten(w.seite()), s("streichpreis")), s("17,99 €"));
    }

    // Page code sees none of the reader's globals, and cannot plant a record for it.
    void eigene_welt() {
        testbib::Webseite w;
        QVERIFY(w.laden(QUrl(SHOP + s("produkt.html"))));
        // Planted before the first read: if the worlds shared their globals, the reader would take
        // this for its cached record and answer 0.01.
        w.skript(s("window.__hvDatenZwischen = {price: '0.01'}; 1"));
        QCOMPARE(wert(daten(w.seite()), s("price")), s("12.99"));
        // Asked after the read on purpose, because before it the reader would not have run and the
        // check would pass without proving anything.
        QCOMPARE(w.skript(s("typeof window.__hvDaten")).toString(), s("undefined"));
    }

    void mitgliedschaft() {
        testbib::Webseite w;
        QVERIFY(w.laden(QUrl(SHOP + s("produkt.html"))));
        // The result does not matter. Running the reading script puts the membership function into
        // the separate world, where the next script calls it.
        daten(w.seite());
        // The four answers are turned into one JSON text, so a single comparison covers them. The
        // null case stands for a selector that matched nothing: it must give false and not throw,
        // since an exception would lose all four answers.
        const QString js = s("JSON.stringify([window.__hvBeimHauptprodukt(document.querySelector('.product-detail del')),"
                             "window.__hvBeimHauptprodukt(document.querySelector('.product-card del')),"
                             "window.__hvBeimHauptprodukt(document.querySelector('.weitere del')),"
                             "window.__hvBeimHauptprodukt(null)])");
        QCOMPARE(testbib::skript_in_welt(w.seite(), js).toString(), s("[true,false,false,false]"));
    }

    void bildadresse_data() {
        QTest::addColumn<QString>("selektor");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("lazy data-srcset letzter") << s("#lazy") << SHOP + s("bilder/b-800.jpg");
        QTest::newRow("source erster") << s("#quelle") << SHOP + s("bilder/q-1.webp");
        // An element without a picture gives an empty text after toString(), so this row does not
        // tell null from an empty string.
        QTest::newRow("ohne bild") << s("h1") << QString();
    }
    void bildadresse() {
        QFETCH(QString, selektor);
        QFETCH(QString, erwartet);
        testbib::Webseite w;
        QVERIFY(w.laden(QUrl(SHOP + s("produkt.html"))));
        // Installs the image function by itself, without the product data reader. Globals of that
        // world last as long as the document, so the next call can use it.
        testbib::skript_in_welt(w.seite(), webjs::BILDADRESSE_JS);
        // The selector is put between double quotes unescaped, so selectors in these rows must not
        // contain a double quote or a backslash. Selectors with quotes are tested through
        // extract_js() in einzelwert().
        const QString js = s("window.__hvBild(document.querySelector(%1))").arg(s("\"") + selektor + s("\""));
        QCOMPARE(testbib::skript_in_welt(w.seite(), js).toString(), erwartet);
    }

    // The last column has two meanings: the text when `ok` is true, otherwise the error code. An
    // empty error code means that some other message is expected.
    void einzelwert_data() {
        QTest::addColumn<QString>("seite");
        QTest::addColumn<QString>("weg");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("erwartet");
        // Holds both kinds of quotes, so it only works if the selector is escaped when it is
        // written into the script.
        QTest::newRow("selektor mit anfuehrung") << s("produkt.html") << s("span[data-x='a\"b']") << true << s("Zitat text");
        QTest::newRow("content-attribut") << s("produkt.html") << s("#meta-ean") << true << s("4006381333931");
        QTest::newRow("bild") << s("produkt.html") << s("#lazy") << true << SHOP + s("bilder/b-800.jpg");
        // No daten() call comes before this, so the script for a data path must bring the reader
        // with it.
        QTest::newRow("datenweg") << s("produkt.html") << s("@staffelpreis") << true << s("6,99 € | 6,49 € | 5,99 €");
        QTest::newRow("datenweg fehlt") << s("liste.html") << s("@gtin") << false << s("nicht_gefunden");
        QTest::newRow("nichts gefunden") << s("produkt.html") << s(".gibtsnicht") << false << s("nicht_gefunden");
        // An invalid selector makes the browser throw, and the wording of that message is the
        // browser's own, so the row does not fix it.
        QTest::newRow("selektorfehler") << s("produkt.html") << s("[[") << false << QString();
        // A key that tries to leave its string literal stays a key.
        QTest::newRow("datenweg ausbruch") << s("produkt.html") << s("@\"]; window.x=1; [\"") << false << s("nicht_gefunden");
    }
    void einzelwert() {
        QFETCH(QString, seite);
        QFETCH(QString, weg);
        QFETCH(bool, ok);
        QFETCH(QString, erwartet);
        testbib::Webseite w;
        QVERIFY(w.laden(QUrl(SHOP + seite)));
        const auto e = webjs::einzelwert_pruefen(testbib::skript_in_welt(w.seite(), webjs::extract_js(weg)));
        QCOMPARE(e.ok, ok);
        // QCOMPARE above leaves the slot on a mismatch, so from here `ok` agrees with the answer.
        // For the selector error it is enough that a message exists and that it is not the code
        // for an unreadable answer.
        if (ok) QCOMPARE(e.text, erwartet);
        else if (!erwartet.isEmpty()) QCOMPARE(e.fehler, erwartet);
        else QVERIFY(!e.fehler.isEmpty() && e.fehler != s("ungueltige_antwort"));
    }

    // What a page answers is checked before anyone uses it.
    void pruefen_data() {
        QTest::addColumn<QVariant>("antwort");
        QTest::addColumn<bool>("lesbar");
        QTest::addColumn<QString>("bild");
        QTest::addColumn<QString>("preis");
        QTest::newRow("gut") << QVariant(s("{\"image\":\"HTTP://x.test/a.jpg\",\"price\":\"1,00\"}")) << true << s("HTTP://x.test/a.jpg") << s("1,00");
        // Only the image is dropped; the rest of the record stays usable.
        QTest::newRow("javascript-bild") << QVariant(s("{\"image\":\"javascript:alert(1)\",\"price\":\"1\"}")) << true << s("<fehlt>") << s("1");
        QTest::newRow("data-bild") << QVariant(s("{\"image\":\"data:image/png;base64,AA\"}")) << true << s("<fehlt>") << s("<fehlt>");
        // Values that are not text are left out and not converted, so 12.5 does not become "12.5".
        // The record itself still counts as readable, just without these keys.
        QTest::newRow("kein text") << QVariant(s("{\"price\":12.5,\"image\":[\"https://a.test/b\"]}")) << true << s("<fehlt>") << s("<fehlt>");
        // Valid JSON, but a record has to be an object.
        QTest::newRow("liste") << QVariant(s("[1,2]")) << false << QString() << QString();
        QTest::newRow("kaputt") << QVariant(s("{nein")) << false << QString() << QString();
        QTest::newRow("keine zeichenkette") << QVariant(42) << false << QString() << QString();
    }
    void pruefen() {
        QFETCH(QVariant, antwort);
        QFETCH(bool, lesbar);
        QFETCH(QString, bild);
        QFETCH(QString, preis);
        const auto d = webjs::daten_pruefen(antwort);
        QCOMPARE(d.has_value(), lesbar);
        // Without a record there is nothing to compare, which is why the unreadable rows leave
        // both value columns empty.
        if (!d) return;
        QCOMPARE(wert(*d, s("image")), bild);
        QCOMPARE(wert(*d, s("price")), preis);
    }

    void einzelwert_pruefen_data() {
        QTest::addColumn<QVariant>("antwort");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("fehler");
        // An empty text is a valid result: the element was found and has no content. The next row,
        // without any text, is rejected.
        QTest::newRow("ok") << QVariant(s("{\"ok\":true,\"text\":\"\"}")) << true << QString();
        QTest::newRow("ok ohne text") << QVariant(s("{\"ok\":true}")) << false << s("ungueltige_antwort");
        // The flag must be a real boolean; the word "true" as a string does not count as success.
        QTest::newRow("ok als text") << QVariant(s("{\"ok\":\"true\",\"text\":\"x\"}")) << false << s("ungueltige_antwort");
        QTest::newRow("fehler") << QVariant(s("{\"ok\":false,\"fehler\":\"nicht_gefunden\"}")) << false << s("nicht_gefunden");
        // An invalid QVariant, as when a script yields no result, is reported like any other
        // unreadable answer.
        QTest::newRow("nichts") << QVariant() << false << s("ungueltige_antwort");
    }
    void einzelwert_pruefen() {
        QFETCH(QVariant, antwort);
        QFETCH(bool, ok);
        QFETCH(QString, fehler);
        const auto e = webjs::einzelwert_pruefen(antwort);
        QCOMPARE(e.ok, ok);
        // Compared for successful rows too, so a success must leave the error empty.
        QCOMPARE(e.fehler, fehler);
    }

    void wege_data() {
        QTest::addColumn<QVariant>("weg");
        QTest::addColumn<bool>("datenweg");
        QTest::addColumn<QString>("schluessel");
        QTest::newRow("preis") << QVariant(s("@price")) << true << s("price");
        // The key keeps its case: "Price" is not turned into "price".
        QTest::newRow("gross") << QVariant(s("@Price")) << true << s("Price");
        QTest::newRow("selektor") << QVariant(s(".preis")) << false << QString();
        QTest::newRow("leer") << QVariant(QString()) << false << QString();
        // Only text can be a data path, so a number or an invalid QVariant gives false and an
        // empty key.
        QTest::newRow("zahl") << QVariant(64) << false << QString();
        QTest::newRow("fehlt") << QVariant() << false << QString();
    }
    void wege() {
        QFETCH(QVariant, weg);
        QFETCH(bool, datenweg);
        QFETCH(QString, schluessel);
        // Both functions get the same input because they have to agree: the key is empty whenever
        // the value is no data path.
        QCOMPARE(webjs::ist_datenweg(weg), datenweg);
        QCOMPARE(webjs::datenschluessel(weg), schluessel);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included after the
// class; without it the meta-object code would be missing when linking.
KELVARO_WEBTEST_MAIN(TestWebProduktdaten)
#include "test_web_produktdaten.moc"

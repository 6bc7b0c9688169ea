// The multi-field reading script: the reading ways of a field, every field of a product page
// in one injection (values, plausibility, visibility, the main-product restriction), the page
// facts and the page status (expired session, refused access, security check, login state).

#include "bib/testdaten.h"
#include "bib/webtest.h"
#include "lauf/auswertung.h"
#include "webjs/feldlesen.h"
#include "webjs/produktdaten.h"
#include "webjs/seitentext.h"

#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>
#include <stdexcept>

namespace {

// Decodes as UTF-8 because the expected texts hold characters such as €, ü and the en dash in
// "2–3", which a Latin-1 conversion would split into several characters.
QString s(const char* t) { return QString::fromUtf8(t); }

// Ends in a slash, so a page name is appended directly. The same prefix builds the absolute
// picture addresses that several rows expect.
const QString SHOP = QStringLiteral("https://www.feld-shop.test/");

basis::Json j(const char* text) { return basis::json_lesen(text); }

// A value that is no string yields a marker instead of an empty string. Many rows expect an empty
// text, and a null or a number in that place would otherwise pass unnoticed.
QString text(const basis::Json& w) { return w.is_string() ? QString::fromStdString(w.get<std::string>()) : QStringLiteral("<kein text>"); }

// Runs `js` in the program's own world and returns the JSON it answers (null when none).
basis::Json ausfuehren(QWebEnginePage& seite, const QString& js) {
    // The state is shared with the callback by ownership, not by reference: after a timeout this
    // function has returned, and an answer that comes later must still find memory to write to.
    auto stand = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
    // runJavaScript returns at once and delivers its result later through the event loop. The flag
    // is kept apart from the value because an answer may itself be an empty QVariant.
    seite.runJavaScript(js, webjs::DATEN_WELT, [stand](const QVariant& v) {
        stand->first = true;
        stand->second = v;
    });
    // Waits at most 15 seconds for the flag. A timeout gives null, which the callers' checks for
    // an array or an object turn into a failed test.
    if (!testbib::warten_bis([&] { return stand->first; }, 15000)) return basis::Json();
    // The script answers with JSON written as a string, so a result of any other type counts as no
    // answer.
    if (stand->second.typeId() != QMetaType::QString) return basis::Json();
    // Text that does not parse also ends as null, so callers have one failure value to check for a
    // timeout, a wrong type and broken JSON.
    return basis::json_versuchen(stand->second.toString().toStdString()).value_or(basis::Json());
}

// The reading as the program takes it: marked price texts become the texts the reader reads.
basis::Json lesen(testbib::Webseite& w, const basis::Json& felder, bool nur_hauptprodukt = false, bool frisch = true) {
    // By default each reading is a fresh one that forgets what an earlier script noted in the
    // page. Only the test of that record passes false for it.
    basis::Json antwort = ausfuehren(w.seite(), webjs::extract_many_js(felder, nur_hauptprodukt, frisch));
    // Changes the answer in place, so it has to run before a test compares any text.
    webjs::feldtexte_lesbar(antwort);
    return antwort;
}

// The page-fact entry of a reading result (its last entry), or null.
basis::Json fakten(const basis::Json& ergebnis) {
    // Null and an empty array both lead to null here, because back() on an empty array is
    // undefined. Callers test is_object before they look up a key.
    if (!ergebnis.is_array() || ergebnis.empty()) return basis::Json();
    return ergebnis.back();
}

// Returns its argument unchanged. It is there because C++ does not accept a braced list as an
// operand of <<, and because the test row needs a value of exactly the column's type, QStringList.
QStringList liste(const QStringList& l) { return l; }

}  // namespace

// Qt Test runs the private slots in the order of their declaration, initTestCase first, and feeds
// a slot from the one of the same name with _data. Tests that need a page open their own, so
// changes to a page's content do not carry over; only the handlers registered at the start are
// shared.
class TestWebFeldlesen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void wege_data();
    void wege();
    void skriptbau();
    void feld_data();
    void feld();
    void preis_neben_nebenrolle_data();
    void preis_neben_nebenrolle();
    void ergebnisform();
    void lesecache_nach_art();
    void seitenfakten_data();
    void seitenfakten();
    void bild_nur_webadresse();
    void seitenstatus_data();
    void seitenstatus();
    void status_neben_werten();
    void kontopflicht_data();
    void kontopflicht();
    void spaeter_preis();
    void frisch();
    void langsame_seite();
};

// The slot bodies stand outside the class: moc misreads the raw string literals below.

void TestWebFeldlesen::initTestCase() {
    // A shop page behind a 404 status, and one that answers only after a long while.
    const auto datei = [](const char* name) {
        // The files are read from the test data folder of the same host that the handlers below
        // answer for.
        QFile f(testbib::testdaten(u"/web/www.feld-shop.test/") + s(name));
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    };
    const QString fehlt = datei("nicht-gefunden.html");
    // The delayed page is the expired-session page without its notice. It therefore still has the
    // price 14,99 € at #preis but must give an empty page status, which langsame_seite checks.
    const QString produkt = datei("sitzung.html").replace(s("Ihre Sitzung ist abgelaufen. Bitte melden Sie sich erneut an."), QString());
    // The page text is captured by value because the handler answers requests long after this
    // function has returned.
    testbib::testweb().handler(s("www.feld-shop.test"), s("/weg.html"), [fehlt](const testbib::Anfrage&) {
        return testbib::Antwort::html(fehlt, 404);
    });
    testbib::testweb().handler(s("www.feld-shop.test"), s("/langsam.html"), [produkt](const testbib::Anfrage&) {
        auto a = testbib::Antwort::html(produkt);
        // The delay has to stay above the 800 ms that langsame_seite gives the load and below the
        // 8000 ms it then waits for the element.
        a.verzoegerung_ms = 3000;
        return a;
    });
}

// Each row gives a field as JSON and the ways it must yield, in order. The order matters because a
// reading reports the way that answered as an index into this list.
void TestWebFeldlesen::wege_data() {
    QTest::addColumn<QString>("feld");
    QTest::addColumn<QStringList>("wege");
    // An empty selector is no way of its own; a price field then still has the way into the page
    // data.
    QTest::newRow("preis leer") << s(R"({"selektor": "", "name": "Preis", "ist_preis": true})") << liste({s("@price")});
    // The number 1 counts as true for ist_preis. The field's own selector comes first and the data
    // way is added behind it as a fallback.
    QTest::newRow("preis mit selektor") << s(R"({"selektor": ".preis", "name": "Preis", "ist_preis": 1})")
                                       << liste({s(".preis"), s("@price")});
    // A price per unit gets no automatic way: @price would answer with the product's price, a
    // plausible but wrong amount. The next row holds the same for the English name and keeps the
    // field's own selector.
    QTest::newRow("grundpreis leer") << s(R"({"selektor": "", "name": "Grundpreis", "ist_preis": true})") << QStringList();
    QTest::newRow("unit price") << s(R"({"selektor": ".up", "name": "Unit Price", "ist_preis": true})") << liste({s(".up")});
    QTest::newRow("marke leer") << s(R"({"selektor": "", "name": "Marke", "ist_preis": false})") << QStringList();
    // A null selector is treated like an empty one, and a picture field needs no ist_preis to get
    // its data way.
    QTest::newRow("produktbild leer") << s(R"({"selektor": null, "name": "Produktbild"})") << liste({s("@image")});
    // The automatic way is already there, so it is not added a second time.
    QTest::newRow("bild-url vorhanden") << s(R"({"selektor": "@image", "name": "Bild-URL", "ist_preis": 0})") << liste({s("@image")});
    // The selector ends on a whole table row, so a tier price field drops it, while the
    // alternative that ends on a cell stays. selektor_alt is a JSON array written inside a string,
    // hence the escaped quotes.
    QTest::newRow("staffelpreis reihe weg") << s(R"({"selektor": "table.tiers > tr.tier-row", "selektor_alt": "[\"table.tiers td.price\"]", "name": "Staffelpreis", "ist_preis": true})")
                                           << liste({s("@staffelpreis"), s("table.tiers td.price")});
    // A row is also recognised by its role attribute, and the name "Bulk" marks a tier price as
    // well.
    QTest::newRow("staffelpreis role row") << s(R"({"selektor": "div.t > [role='row']", "name": "Bulk", "ist_preis": true})")
                                          << liste({s("@staffelpreis")});
    // Only the last part of the selector decides. Here tr.tier-row is a step on the way to a cell,
    // so the selector is kept.
    QTest::newRow("staffelpreis zelle bleibt") << s(R"({"selektor": ".tiers tr.tier-row > td.preis", "name": "Staffelpreis", "ist_preis": true})")
                                              << liste({s("@staffelpreis"), s(".tiers tr.tier-row > td.preis")});
    // A data way listed among the alternatives moves to the front and is not repeated behind the
    // selector.
    QTest::newRow("staffelpreis datenweg vorn") << s(R"({"selektor": ".x", "selektor_alt": "[\"@staffelpreis\"]", "name": "Mengenpreis", "ist_preis": true})")
                                               << liste({s("@staffelpreis"), s(".x")});
    // The rule against whole rows belongs to tier prices; an ordinary price field keeps such a
    // selector.
    QTest::newRow("reihe beim normalen preis") << s(R"({"selektor": "tr.tier-row", "name": "Preis", "ist_preis": true})")
                                              << liste({s("tr.tier-row"), s("@price")});
    QTest::newRow("staffelmenge vorn") << s(R"({"selektor": ".qty", "name": "Staffelmenge"})") << liste({s("@staffelmenge"), s(".qty")});
    // A price field drops a selector that points at the title, because a number in a product's
    // name could be read as its price. Only the data way is left.
    QTest::newRow("titel weg") << s(R"({"selektor": "h1.product-title", "name": "Preis", "ist_preis": true})") << liste({s("@price")});
    // The selector passes through the title but ends on a price element inside it, so it is kept.
    QTest::newRow("titel mit preis bleibt") << s(R"({"selektor": "h1 .price", "name": "Preis", "ist_preis": true})")
                                           << liste({s("h1 .price"), s("@price")});
    QTest::newRow("produktname weg") << s(R"({"selektor": "#produkt-name", "name": "Preis", "ist_preis": true})") << liste({s("@price")});
    // The title check must not take h1 as a mere piece of text: the class h12 contains these
    // characters and is no heading.
    QTest::newRow("h12 ist kein titel") << s(R"({"selektor": ".h12", "name": "Preis", "ist_preis": true})") << liste({s(".h12"), s("@price")});
    QTest::newRow("titel beim text bleibt") << s(R"({"selektor": "h1.product-title", "name": "Bezeichnung"})") << liste({s("h1.product-title")});
    // Two rules meet: the title is dropped and a price per unit has no automatic way, so the list
    // ends up empty.
    QTest::newRow("grundpreis titel") << s(R"({"selektor": "h1.product-title", "name": "Grundpreis", "ist_preis": true})") << QStringList();
    // Of the five alternatives the empty one, the number, the second .b and the repeated main
    // selector .a fall away, which leaves .a and .b.
    QTest::newRow("alternativen gefiltert") << s(R"({"selektor": ".a", "selektor_alt": "[\"\", 5, \".b\", \".b\", \".a\"]", "name": "Marke"})")
                                           << liste({s(".a"), s(".b")});
    // Alternatives that do not parse as JSON are ignored as a whole, and the main selector
    // survives. The next row holds the same for JSON that is an object instead of an array.
    QTest::newRow("alternative kein json") << s(R"({"selektor": ".a", "selektor_alt": ".b", "name": "Marke"})") << liste({s(".a")});
    QTest::newRow("alternative kein array") << s(R"({"selektor": ".a", "selektor_alt": "{\"x\": \".b\"}", "name": "Marke"})") << liste({s(".a")});
    QTest::newRow("ohne schluessel") << s(R"({"name": "Preis", "ist_preis": true})") << liste({s("@price")});
    // A data way that is the main selector already keeps its place at the front, and the
    // alternative follows it.
    QTest::newRow("preis schon da") << s(R"({"selektor": "@price", "selektor_alt": "[\".p\"]", "name": "Preis", "ist_preis": true})")
                                   << liste({s("@price"), s(".p")});
    // Input that is no object gives an empty list and does not throw.
    QTest::newRow("kein objekt") << s(R"([1, 2])") << QStringList();
}

void TestWebFeldlesen::wege() {
    QFETCH(QString, feld);
    QFETCH(QStringList, wege);
    QCOMPARE(webjs::wege_von(basis::json_lesen(feld.toStdString())), wege);
}

// The script is built from JSON literals only; a broken field list builds nothing.
void TestWebFeldlesen::skriptbau() {
    // The selector holds a name in placeholder form, a double quote, a comment end and a closing
    // script tag. All of it has to reach the script as plain string content, whatever the builder
    // replaces in its template.
    const basis::Json felder = j(R"([{"id": 1, "selektor": "[data-x='__NUR_HAUPTPRODUKT__\"]'] */ </script>"}])");
    const QString js = webjs::extract_many_js(felder, true, true);
    // The line that clears the page's record has to stand at the very start, before the reader can
    // look at it. With frisch set to false it is left out, as checked below.
    QVERIFY(js.startsWith(s("window.__hvDatenZwischen = null;\n")));
    QVERIFY(js.contains(webjs::DATEN_LESER_JS));
    // The quote appears escaped, as in a JSON literal, and the rest is unchanged. A value touched
    // by a later replacement would fail here.
    QVERIFY(js.contains(s(R"(__NUR_HAUPTPRODUKT__\"]'] */ </script>)")));
    QVERIFY(!webjs::extract_many_js(felder, false, false).contains(s("window.__hvDatenZwischen = null;")));
    // The three calls lack the id, lack the selector, and pass an object where an array is due.
    // wege_von is more lenient: it accepts a field without the selector key.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, webjs::extract_many_js(j(R"([{"selektor": ".p"}])")));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, webjs::extract_many_js(j(R"([{"id": 1}])")));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, webjs::extract_many_js(j(R"({"id": 1, "selektor": ""})")));
}

void TestWebFeldlesen::feld_data() {
    QTest::addColumn<QString>("seite");
    QTest::addColumn<QString>("feld");
    QTest::addColumn<bool>("haupt");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("erwartet");  // the text when ok, else the error
    // The index of the way that answered, counted in the list wege_von returns, or -1 when none
    // did.
    QTest::addColumn<int>("weg");
    // Where the last tried way looked: "daten" for page data, "seite" for a selector, and empty
    // when there was no way to try.
    QTest::addColumn<QString>("quelle");
    const QString P = s("produkt.html");
    // Data ways and the automatic way; page code's planted record is not seen.
    QTest::newRow("preis datenweg") << P << s(R"({"id": 1, "selektor": "", "name": "Preis", "ist_preis": true})")
                                    << false << true << s("14.99") << 0 << s("daten");
    // With an empty list of ways the error is kein_selektor. It differs from nicht_gefunden, which
    // means that ways were tried and none gave a usable text.
    QTest::newRow("grundpreis ohne weg") << P << s(R"({"id": 1, "selektor": "", "name": "Grundpreis", "ist_preis": true})")
                                         << false << false << s("kein_selektor") << -1 << QString();
    QTest::newRow("marke ohne weg") << P << s(R"({"id": 1, "selektor": "", "name": "Marke"})")
                                    << false << false << s("kein_selektor") << -1 << QString();
    QTest::newRow("produktbild datenweg") << P << s(R"({"id": 1, "selektor": "", "name": "Produktbild"})")
                                          << false << true << SHOP + s("bilder/crema.jpg") << 0 << s("daten");
    // The row selector is dropped, so @staffelpreis stands at index 0. The parts match those of
    // the next row by position: 1 goes with 14,99 €, 2–3 with 13,99 € and 4+ with 12,49 €.
    QTest::newRow("staffelpreis vorn") << P << s(R"({"id": 1, "selektor": "table.staffelpreise tr.tier-row", "name": "Staffelpreis", "ist_preis": true})")
                                       << false << true << s("14,99 € | 13,99 € | 12,49 €") << 0 << s("daten");
    QTest::newRow("staffelmenge vorn") << P << s(R"({"id": 1, "selektor": ".qty", "name": "Staffelmenge"})")
                                       << false << true << s("1 | 2–3 | 4+") << 0 << s("daten");
    // The title selector is removed before the script is built, so the data way has index 0 here,
    // not 1.
    QTest::newRow("titel faellt auf daten") << P << s(R"({"id": 1, "selektor": "h1#product-title", "name": "Preis", "ist_preis": true})")
                                            << false << true << s("14.99") << 0 << s("daten");
    // Expected is nicht_gefunden with the source "seite", not kein_selektor: a title selector
    // written as a list is tried in the page, and what it hits is refused there.
    QTest::newRow("grundpreis titel verworfen") << P << s(R"({"id": 1, "selektor": "h1.product-title, h1", "name": "Grundpreis", "ist_preis": true})")
                                                << false << false << s("nicht_gefunden") << -1 << s("seite");
    // Selectors: the carousel's price comes first in the page, the picker's marks never count.
    QTest::newRow("karussell ohne einschraenkung") << P << s(R"({"id": 1, "selektor": ".preis-aktuell", "name": "Preis", "ist_preis": true})")
                                                   << false << true << s("9,99 €") << 0 << s("seite");
    // Only the restriction differs from the row above. The same selector now skips 9,99 € and
    // gives 14,99 €.
    QTest::newRow("karussell eingeschraenkt") << P << s(R"({"id": 1, "selektor": ".preis-aktuell", "name": "Preis", "ist_preis": true})")
                                              << true << true << s("14,99 €") << 0 << s("seite");
    QTest::newRow("euro und cent") << P << s(R"({"id": 1, "selektor": "#geteilt", "name": "Preis", "ist_preis": true})")
                                   << false << true << s("14,99€") << 0 << s("seite");
    // A visible match wins over a hidden one. The next row shows that a hidden text still counts
    // when the selector has nothing visible to offer.
    QTest::newRow("sichtbar vor versteckt") << P << s(R"({"id": 1, "selektor": ".doppelt", "name": "Preis", "ist_preis": true})")
                                            << false << true << s("12,99 €") << 0 << s("seite");
    QTest::newRow("nur versteckt") << P << s(R"({"id": 1, "selektor": ".versteckt", "name": "Preis", "ist_preis": true})")
                                   << false << true << s("9,49 €") << 0 << s("seite");
    // The ways are #gewicht, #prozent, #vk and @price. The first two give no plausible price, so
    // #vk answers at index 2 and the data way is not needed.
    QTest::newRow("gewicht kein preis") << P << s(R"({"id": 1, "selektor": "#gewicht", "selektor_alt": "[\"#prozent\", \"#vk\"]", "name": "Preis", "ist_preis": true})")
                                        << false << true << s("VK (netto): 12,99") << 2 << s("seite");
    QTest::newRow("pizza kein preis") << P << s(R"({"id": 1, "selektor": "#pizza", "name": "Sonderpreis", "ist_preis": true})")
                                      << false << true << s("14.99") << 1 << s("daten");
    // The text that the price field above refuses is a valid reading here, because the
    // plausibility check applies to price fields.
    QTest::newRow("gewicht als text") << P << s(R"({"id": 1, "selektor": "#gewicht", "name": "Inhalt"})")
                                      << false << true << s("500 g") << 0 << s("seite");
    // An article number loses its label when a number remains. In the next row the rest, ABC, has
    // no digit, so the whole text stays.
    QTest::newRow("artikelnummer ohne label") << P << s(R"({"id": 1, "selektor": "#artnr", "name": "Artikelnummer"})")
                                              << false << true << s("4008888") << 0 << s("seite");
    QTest::newRow("sku ohne ziffer bleibt") << P << s(R"({"id": 1, "selektor": "#sku-text", "name": "Artikelnummer"})")
                                            << false << true << s("SKU: ABC") << 0 << s("seite");
    // A meta element has no text of its own, so the value has to come from its content attribute.
    QTest::newRow("content attribut") << P << s(R"({"id": 1, "selektor": "meta[itemprop=sku]", "name": "Artikelnummer"})")
                                      << false << true << s("FS-1001") << 0 << s("seite");
    // The selector contains a double quote and must survive both the JSON of the field and the
    // literal in the script.
    QTest::newRow("anfuehrung im selektor") << P << s(R"({"id": 1, "selektor": "span[data-x='a\"b']", "name": "Hinweis"})")
                                            << false << true << s("Zitat mit Anführung") << 0 << s("seite");
    // Pictures: lazy, background, and a data: address that is no picture to hand on.
    QTest::newRow("lazy bild") << P << s(R"({"id": 1, "selektor": "#bild", "name": "Produktbild"})")
                               << false << true << SHOP + s("bilder/crema-gross.jpg") << 0 << s("seite");
    QTest::newRow("hintergrundbild") << P << s(R"({"id": 1, "selektor": "#hintergrund", "name": "Bild"})")
                                     << false << true << SHOP + s("bilder/hintergrund.jpg") << 0 << s("seite");
    QTest::newRow("data bild uebergangen") << P << s(R"({"id": 1, "selektor": "#datenbild", "name": "Produktbild"})")
                                           << false << true << SHOP + s("bilder/crema.jpg") << 1 << s("daten");
    // Broken or missing ways: the next way is tried, the source of the last one stays.
    QTest::newRow("selektorfehler naechster weg") << P << s(R"({"id": 1, "selektor": "[[", "selektor_alt": "[\"#preis\"]", "name": "Preis", "ist_preis": true})")
                                                  << false << true << s("14,99 €") << 1 << s("seite");
    // Both ways fail, and the source is "daten" because the data way @gtin8 was tried last.
    QTest::newRow("nichts gefunden") << P << s(R"({"id": 1, "selektor": ".gibtsnicht", "selektor_alt": "[\"@gtin8\"]", "name": "Hinweis"})")
                                     << false << false << s("nicht_gefunden") << -1 << s("daten");
    // Every JavaScript object inherits a property named constructor. A lookup that does not ask
    // for own keys would find it and report a value.
    QTest::newRow("geerbter schluessel") << P << s(R"({"id": 1, "selektor": "@constructor", "name": "Hinweis"})")
                                         << false << false << s("nicht_gefunden") << -1 << s("daten");
    // The reader's other sources: the price in the offer's nested price record, diet in the
    // property text, the picture chosen by the heuristic (the gallery, not the logo or a
    // related thumb).
    const QString B = s("bild.html");
    QTest::newRow("preisangabe") << B << s(R"({"id": 1, "selektor": "", "name": "Preis", "ist_preis": true})")
                                 << false << true << s("899.00") << 0 << s("daten");
    QTest::newRow("waehrung aus preisangabe") << B << s(R"({"id": 1, "selektor": "@currency", "name": "Währung"})")
                                              << false << true << s("EUR") << 0 << s("daten");
    QTest::newRow("ernaehrung") << B << s(R"({"id": 1, "selektor": "@eigenschaftstext", "name": "Eigenschaften"})")
                                << false << true << s("Siebträger mit Milchlanze Küche VeganDiet GlutenFreeDiet") << 0 << s("daten");
    QTest::newRow("bildheuristik") << B << s(R"({"id": 1, "selektor": "", "name": "Artikelbild"})")
                                   << false << true << SHOP + s("bilder/barista-pro.jpg") << 0 << s("daten");
    QTest::newRow("staffelbehaelter") << s("staffel.html") << s(R"({"id": 1, "selektor": "", "name": "Staffelpreis", "ist_preis": true})")
                                      << false << true << s("4,99 € | 4,79 € | 4,49 €") << 0 << s("daten");
    QTest::newRow("staffelbehaelter menge") << s("staffel.html") << s(R"({"id": 1, "selektor": "", "name": "Staffelmenge"})")
                                            << false << true << s("1 | 2–4 | 5+") << 0 << s("daten");
    // Tiers written "ab N Stück": the page data know only the first one, so a tier field's
    // own place comes first; the single tier answers only where no own place does.
    const QString A = s("staffel-ab.html");
    // The selector answers although the data way stands before it in the list. weg still counts in
    // the order of wege_von, where @staffelpreis is 0 and the selector is 1, so it is no record of
    // the order in which the ways were tried.
    QTest::newRow("markierte stufe") << A << s(R"({"id": 1, "selektor": "tr:nth-of-type(2) > td.stueckpreis", "name": "Staffelpreis", "ist_preis": true})")
                                     << false << true << s("9,49 €") << 1 << s("seite");
    QTest::newRow("markierte menge") << A << s(R"({"id": 1, "selektor": "tr:nth-of-type(2) > td.menge", "name": "Staffelmenge"})")
                                     << false << true << s("ab 10 Stück") << 1 << s("seite");
    QTest::newRow("einzelstufe ohne eigene stelle") << A << s(R"({"id": 1, "selektor": "", "name": "Staffelpreis", "ist_preis": true})")
                                                    << false << true << s("10,99 €") << 0 << s("daten");
    // The field's own place finds nothing, so the single tier from the page data is accepted after
    // all, at index 0.
    QTest::newRow("einzelstufe nach fehlender stelle") << A << s(R"({"id": 1, "selektor": ".weg", "name": "Staffelmenge"})")
                                                       << false << true << s("1+") << 0 << s("daten");
    // Without a main product area every page way fails, data ways still answer.
    QTest::newRow("ohne hauptprodukt seite") << s("ohne-kopf.html") << s(R"({"id": 1, "selektor": ".preis-aktuell", "name": "Grundpreis", "ist_preis": true})")
                                             << true << false << s("nicht_gefunden") << -1 << s("seite");
    QTest::newRow("ohne hauptprodukt daten") << s("ohne-kopf.html") << s(R"({"id": 1, "selektor": ".preis-aktuell", "name": "Preis", "ist_preis": true})")
                                             << true << true << s("29.95") << 1 << s("daten");
    QTest::newRow("ohne hauptprodukt frei") << s("ohne-kopf.html") << s(R"({"id": 1, "selektor": ".preis-aktuell", "name": "Preis", "ist_preis": true})")
                                            << false << true << s("29,95 €") << 0 << s("seite");
}

void TestWebFeldlesen::feld() {
    QFETCH(QString, seite);
    QFETCH(QString, feld);
    QFETCH(bool, haupt);
    QFETCH(bool, ok);
    QFETCH(QString, erwartet);
    QFETCH(int, weg);
    QFETCH(QString, quelle);
    testbib::Webseite w;
    QVERIFY(w.laden(QUrl(SHOP + seite)));
    const basis::Json f = basis::json_lesen(feld.toStdString());
    // One field gives two entries, the reading and the page facts, which the size check below
    // relies on.
    const basis::Json e = lesen(w, basis::Json::array({f}), haupt);
    QVERIFY2(e.is_array() && e.size() == 2, e.dump().c_str());
    const basis::Json& r = e[0];
    // Compared as JSON, so a changed type of the id would fail as well as a changed value.
    QCOMPARE(r["id"], f["id"]);
    QCOMPARE(r["ok"].get<bool>(), ok);
    QCOMPARE(text(ok ? r["text"] : r["fehler"]), erwartet);
    // Text and error exclude each other: the one that does not apply has to be an empty string,
    // not null or missing.
    if (ok) QCOMPARE(text(r["fehler"]), QString());
    else QCOMPARE(text(r["text"]), QString());
    QCOMPARE(r["weg"].get<int>(), weg);
    QCOMPARE(text(r["quelle"]), quelle);
    const QStringList wege = webjs::wege_von(f);
    // The reported selector must be the way at the reported index. For weg 2 in the row "gewicht
    // kein preis" that is #vk; a failed reading reports an empty selector.
    const QString erwarteter_weg = !ok ? QString() : (wege.isEmpty() ? text(f["selektor"]) : wege.value(weg));
    QCOMPARE(text(r["selektor"]), erwarteter_weg);
}

// A price element whose lines hold the price and an amount in a side role: the run's field
// result, which the article dialog's test reading shows, is the price a person reads. A line
// break ends a phrase; the reading keeps it.
void TestWebFeldlesen::preis_neben_nebenrolle_data() {
    QTest::addColumn<QString>("seite");
    // Amounts are written without trailing zeros, so 4.70 stands here as "4.7" and 999.00 as
    // "999".
    QTest::addColumn<QString>("erwartet");  // "-": no price
    QTest::newRow("versand nach punkt") << s("r1.html") << s("4.7");
    QTest::newRow("pfand danach") << s("r2.html") << s("0.19");
    QTest::newRow("uvp nach betrag zeile") << s("r3.html") << s("19.99");
    QTest::newRow("sparen zeile davor") << s("r4.html") << s("49.99");
    // A crossed-out price alone must not be taken as the current one, so the result has no number.
    QTest::newRow("nur gestrichen ausverkauft") << s("r5.html") << s("-");
    QTest::newRow("statt danach") << s("r6.html") << s("999");
    QTest::newRow("netto plus vat") << s("r7.html") << s("119");
}
void TestWebFeldlesen::preis_neben_nebenrolle() {
    QFETCH(QString, seite);
    QFETCH(QString, erwartet);
    testbib::Webseite w;
    QVERIFY(w.laden(QUrl(s("https://www.rollen-shop.test/") + seite)));
    const basis::Json f = j(R"({"id": 1, "selektor": "div.preis", "name": "Preis", "ist_preis": true})");
    const basis::Json e = lesen(w, basis::Json::array({f}));
    QVERIFY2(e.is_array() && e.size() == 2, e.dump().c_str());
    // Goes one step further than feld(): the raw reading is turned into the run's result, and the
    // number in it is compared, not the text.
    const basis::Json ergebnis = lauf::_als_ergebnis(f, &e[0]);
    const basis::Json& zahl = ergebnis["zahl"];
    // The format 'g' with ten digits gives the short form the rows use. A result without a number
    // becomes "-", so "no price" is an expectation like any other.
    const QString ist = zahl.is_number() ? QString::number(zahl.get<double>(), 'g', 10) : s("-");
    QVERIFY2(ist == erwartet, (text(e[0]["text"]) + s(" -> ") + ist).toUtf8().constData());
}

// The reading result's shape: one reading per field in order, ids unchanged, the facts last.
void TestWebFeldlesen::ergebnisform() {
    testbib::Webseite w;
    QVERIFY(w.laden(QUrl(SHOP + s("produkt.html"))));
    // The ids are a number, a string and a number again, and each has to come back in its own
    // type. The second field has no way and the third has unusable alternatives; neither may
    // disturb its neighbours.
    const basis::Json felder = j(R"([{"id": 7, "selektor": "#preis", "name": "Preis", "ist_preis": true},
                                      {"id": "probe-1", "selektor": "", "name": "Marke", "ist_preis": false},
                                      {"id": 9, "selektor": "#gewicht", "selektor_alt": "kaputt", "name": "Inhalt", "ist_preis": false}])");
    const basis::Json e = lesen(w, felder);
    QVERIFY2(e.is_array() && e.size() == 4, e.dump().c_str());
    const char* schluessel[] = {"id", "ok", "text", "fehler", "weg", "selektor", "quelle"};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(e[i]["id"], felder[i]["id"]);
        // Exactly seven keys, on success and on failure alike. A key added to a reading has to be
        // added to the list above too.
        QCOMPARE(static_cast<int>(e[i].size()), 7);
        for (const char* k : schluessel) QVERIFY2(e[i].contains(k), k);
        QVERIFY(e[i]["ok"].is_boolean() && e[i]["text"].is_string() && e[i]["weg"].is_number_integer());
    }
    QCOMPARE(text(e[0]["text"]), s("14,99 €"));
    QCOMPARE(text(e[1]["fehler"]), s("kein_selektor"));
    QCOMPARE(text(e[2]["text"]), s("500 g"));
    // This id marks the entry of the page facts, which stands behind the readings and is no field.
    QCOMPARE(text(e[3]["id"]), s("__aktion__"));
    QCOMPARE(e[3]["ok"].get<bool>(), true);
}

// A way's outcome is shared by fields of one kind only: a text field reads what a price
// field refuses.
void TestWebFeldlesen::lesecache_nach_art() {
    testbib::Webseite w;
    QVERIFY(w.laden(QUrl(SHOP + s("produkt.html"))));
    // All three fields use the same selector in one injection, with the text field between the two
    // price fields. If outcomes were shared by selector alone, the second field would get the
    // price of the first, or the third the weight of the second.
    const basis::Json e = lesen(w, j(R"([{"id": 1, "selektor": ".wert", "name": "Preis", "ist_preis": true},
                                          {"id": 2, "selektor": ".wert", "name": "Inhalt"},
                                          {"id": 3, "selektor": ".wert", "name": "Aktionspreis", "ist_preis": true}])"));
    QVERIFY(e.is_array() && e.size() == 4);
    QCOMPARE(text(e[0]["text"]), s("VK (netto): 12,99"));
    QCOMPARE(text(e[1]["text"]), s("500 g"));
    QCOMPARE(text(e[2]["text"]), s("VK (netto): 12,99"));
}

// The page facts come from the main product only; the picture is an absolute web address.
void TestWebFeldlesen::seitenfakten_data() {
    // Each row checks one key of the facts, read without any field.
    QTest::addColumn<QString>("seite");
    QTest::addColumn<QString>("schluessel");
    QTest::addColumn<QString>("erwartet");
    const QString P = s("produkt.html");
    QTest::newRow("streichpreis") << P << s("streichpreis") << s("17,99 €");
    QTest::newRow("aktion") << P << s("aktion_text") << s("Aktion -15%");
    // The flag arrives as the text "1", not as a number or a boolean; text() would turn those into
    // its marker.
    QTest::newRow("staffel") << P << s("staffel") << s("1");
    QTest::newRow("staffelmenge") << P << s("staffelmenge") << s("1 | 2–3 | 4+");
    QTest::newRow("staffelpreis") << P << s("staffelpreis") << s("14,99 € | 13,99 € | 12,49 €");
    QTest::newRow("produktname") << P << s("produktname") << s("Kaffeebohnen Crema 1 kg");
    QTest::newRow("marke") << P << s("marke") << s("Röstwerk");
    QTest::newRow("gtin") << P << s("gtin") << s("4012345678901");
    QTest::newRow("haendler_nr") << P << s("haendler_nr") << s("FS-1001");
    QTest::newRow("hersteller_nr") << P << s("hersteller_nr") << s("RW-CR-1000");
    QTest::newRow("inhalt") << P << s("inhalt") << s("1 KGM");
    QTest::newRow("produktbild") << P << s("produktbild") << SHOP + s("bilder/crema.jpg");
    QTest::newRow("recaptcha hinweis kein status") << P << s("seitenstatus") << QString();
    // The address is resolved against the page, so a relative picture path comes out as a full web
    // address.
    QTest::newRow("relatives bild aufgeloest") << s("ohne-kopf.html") << s("produktbild") << SHOP + s("bilder/kocher.jpg");
    QTest::newRow("ohne kopf kein streichpreis") << s("ohne-kopf.html") << s("streichpreis") << QString();
    // A fact the page does not give is an empty string. A null would fail, since text() does not
    // map it to an empty text.
    QTest::newRow("fehlende marke leer") << s("ohne-kopf.html") << s("marke") << QString();
}

void TestWebFeldlesen::seitenfakten() {
    QFETCH(QString, seite);
    QFETCH(QString, schluessel);
    QFETCH(QString, erwartet);
    testbib::Webseite w;
    QVERIFY(w.laden(QUrl(SHOP + seite)));
    // With no fields the answer consists of the facts alone, and the last entry is then also the
    // first.
    const basis::Json f = fakten(lesen(w, basis::Json::array()));
    // The facts have 17 keys on every page listed, whether or not they hold a value. A new fact
    // has to raise this number.
    QVERIFY2(f.is_object() && f.size() == 17, f.dump().c_str());
    QCOMPARE(text(f[schluessel.toStdString()]), erwartet);
}

// An image the page itself names as a script address never becomes the product picture.
void TestWebFeldlesen::bild_nur_webadresse() {
    testbib::Webseite w;
    QVERIFY(w.laden(QUrl(SHOP + s("ohne-kopf.html"))));
    // Replaces the page's structured data before the first reading. The scheme is written in mixed
    // case, so a check that compares it by exact case would let it through. The closing 1 gives
    // the script a simple result.
    w.skript(s("document.querySelector('script[type=\"application/ld+json\"]').textContent ="
               " JSON.stringify({'@type': 'Product', name: 'X', image: 'JavaScript:alert(1)'}); 1"));
    const basis::Json e = lesen(w, j(R"([{"id": 1, "selektor": "", "name": "Produktbild"}])"));
    QVERIFY(e.is_array() && e.size() == 2);
    // The address has to be refused on both paths, by the field's data way here and by the page
    // facts below.
    QCOMPARE(e[0]["ok"].get<bool>(), false);
    QCOMPARE(text(fakten(e)["produktbild"]), QString());
}

void TestWebFeldlesen::seitenstatus_data() {
    QTest::addColumn<QString>("seite");
    QTest::addColumn<QString>("status");
    // The two login columns are independent: a page can show a login and an account at once, as
    // the rows "namenspaar" and "gruss" expect.
    QTest::addColumn<bool>("login");
    QTest::addColumn<bool>("konto");
    QTest::newRow("produktseite") << s("produkt.html") << QString() << false << false;
    QTest::newRow("sitzung abgelaufen") << s("sitzung.html") << s("Anmeldung/Sitzung abgelaufen") << false << false;
    QTest::newRow("verweigert vor captcha") << s("verweigert.html") << s("Zugriff auf die Produktseite verweigert") << false << false;
    QTest::newRow("captcha") << s("captcha.html") << s("Sicherheitsabfrage des Händlers aktiv") << false << false;
    QTest::newRow("kein roboter ohne wort") << s("roboter.html") << s("Sicherheitsabfrage des Händlers aktiv") << false << false;
    // A page that merely mentions the check has no status. The next row, where there is one to
    // solve, does.
    QTest::newRow("recaptcha hinweise") << s("recaptcha.html") << QString() << false << false;
    QTest::newRow("recaptcha zu loesen") << s("recaptcha-abfrage.html") << s("Sicherheitsabfrage des Händlers aktiv") << false << false;
    QTest::newRow("belieferung zuerst") << s("belieferung.html") << s("Metro-Marktprofil ohne gültige Belieferungsadresse") << false << false;
    QTest::newRow("passwortfeld") << s("anmelden.html") << QString() << true << false;
    QTest::newRow("abmelden link") << s("konto.html") << QString() << false << true;
    QTest::newRow("anmelden link") << s("grosshandel.html") << QString() << true << false;
    QTest::newRow("verborgene und eigene knoepfe") << s("versteckt.html") << QString() << false << false;
    QTest::newRow("namenspaar") << s("begruessung.html") << QString() << true << true;
    QTest::newRow("gruss") << s("hallo.html") << QString() << true << true;
    QTest::newRow("preise nach anmeldung") << s("preise-login.html") << QString() << true << false;
    // Served by the handler from initTestCase with status 404. Such an answer alone gives no page
    // status.
    QTest::newRow("fehlerseite") << s("weg.html") << QString() << false << false;
}

void TestWebFeldlesen::seitenstatus() {
    QFETCH(QString, seite);
    QFETCH(QString, status);
    QFETCH(bool, login);
    QFETCH(bool, konto);
    testbib::Webseite w;
    w.laden(QUrl(SHOP + seite));  // the 404 page loads with an error status
    // Since the result of the load is not checked, this wait is what makes sure that a finished
    // page with visible text is there to read.
    QVERIFY(w.warten_auf(s("document.readyState === 'complete' && document.body && document.body.innerText.length > 0")));
    // The price run reads in pages without a view; a shown page must read the same.
    const auto pruefen = [&] {
        const basis::Json e = lesen(w, j(R"([{"id": 1, "selektor": "#preis", "name": "Preis", "ist_preis": true}])"));
        const basis::Json f = fakten(e);
        QVERIFY2(f.is_object(), e.dump().c_str());
        QCOMPARE(text(f["seitenstatus"]), status);
        QCOMPARE(f["login_sichtbar"].get<bool>(), login);
        QCOMPARE(f["konto_angemeldet"].get<bool>(), konto);
    };
    pruefen();
    // A failed check inside the lambda only leaves the lambda. Without this line the test would go
    // on to the view after a failure.
    if (QTest::currentTestFailed()) return;
    // Declared after w, so the view is destroyed before the page it shows.
    QWebEngineView ansicht;
    ansicht.setPage(&w.seite());
    ansicht.resize(1024, 768);
    ansicht.show();
    // The page learns the size of the view only after a moment. Reading waits for a width, because
    // visibility judged in a window of no width would say little about a shown page.
    QVERIFY(w.warten_auf(s("window.innerWidth > 0")));
    pruefen();
}

// The status stands beside the readings, never in their place.
void TestWebFeldlesen::status_neben_werten() {
    // Reads a page with an ended session that still contains a price: both the price and the
    // status must be reported.
    testbib::Webseite w;
    QVERIFY(w.laden(QUrl(SHOP + s("sitzung.html"))));
    const basis::Json e = lesen(w, j(R"([{"id": 1, "selektor": "#preis", "name": "Preis", "ist_preis": true}])"));
    QCOMPARE(text(e[0]["text"]), s("14,99 €"));
    QCOMPARE(text(fakten(e)["seitenstatus"]), s("Anmeldung/Sitzung abgelaufen"));
}

// A shop whose prices need a business login: a login offered without a visible account
// is an ended session. The domain compares by whole host labels.
void TestWebFeldlesen::kontopflicht_data() {
    QTest::addColumn<QString>("seite");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("status");
    QTest::newRow("domain selbst") << s("grosshandel.html") << s("feld-shop.test") << s("Anmeldung/Sitzung abgelaufen");
    QTest::newRow("unterdomain") << s("grosshandel.html") << s("test") << s("Anmeldung/Sitzung abgelaufen");
    // The host does end in the characters "shop.test", but they begin in the middle of the label
    // feld-shop, so this is no match and the status stays empty.
    QTest::newRow("nur endung gleich") << s("grosshandel.html") << s("shop.test") << QString();
    QTest::newRow("anderer shop") << s("grosshandel.html") << s("metro.de") << QString();
    // This page shows a login and an account together, and the visible account is what rules out
    // an ended session.
    QTest::newRow("konto sichtbar") << s("begruessung.html") << s("feld-shop.test") << QString();
    QTest::newRow("gruss sichtbar") << s("hallo.html") << s("feld-shop.test") << QString();
    QTest::newRow("preise nach anmeldung") << s("preise-login.html") << s("feld-shop.test") << s("Anmeldung/Sitzung abgelaufen");
    QTest::newRow("ohne login") << s("produkt.html") << s("feld-shop.test") << QString();
}

void TestWebFeldlesen::kontopflicht() {
    QFETCH(QString, seite);
    QFETCH(QString, domain);
    QFETCH(QString, status);
    testbib::Webseite w;
    QVERIFY(w.laden(QUrl(SHOP + seite)));
    // The list of domains with required login is the fourth argument. The answer is used without
    // feldtexte_lesbar because only the status is compared, not a price text.
    const basis::Json f = fakten(ausfuehren(w.seite(), webjs::extract_many_js(basis::Json::array(), false, true, {domain})));
    QCOMPARE(text(f["seitenstatus"]), status);
}

// A price the page writes late is read once it is there.
void TestWebFeldlesen::spaeter_preis() {
    testbib::Webseite w;
    QVERIFY(w.laden(QUrl(SHOP + s("spaet.html"))));
    const basis::Json felder = j(R"([{"id": 1, "selektor": "#preis", "name": "Preis", "ist_preis": true}])");
    // This reading has to run before the page writes its price; the test rests on spaet.html doing
    // so only some time after the load. At this point neither the selector nor the data way @price
    // has an amount.
    basis::Json e = lesen(w, felder);
    QCOMPARE(e[0]["ok"].get<bool>(), false);
    QCOMPARE(text(e[0]["fehler"]), s("nicht_gefunden"));
    // Waits for the page's own marker instead of a fixed time, for at most 8 seconds.
    QVERIFY(w.warten_auf(s("document.body.dataset.preisGeladen === '1'"), 8000));
    e = lesen(w, felder);
    QCOMPARE(text(e[0]["text"]), s("24,90 €"));
}

// Without `frisch` a second script answers from the record of the first.
void TestWebFeldlesen::frisch() {
    testbib::Webseite w;
    QVERIFY(w.laden(QUrl(SHOP + s("produkt.html"))));
    const basis::Json keine = basis::Json::array();
    // The first reading in a new page finds no record and creates it, even without frisch.
    QCOMPARE(text(fakten(lesen(w, keine, false, false))["streichpreis"]), s("17,99 €"));
    w.skript(s("document.querySelector('del.streich').textContent = '18,99 €'; 1"));
    // The page already shows 18,99 €, but the script answers from the record and still gives 17,99
    // €. Clearing the record, as the next line does, brings the new price.
    QCOMPARE(text(fakten(lesen(w, keine, false, false))["streichpreis"]), s("17,99 €"));
    QCOMPARE(text(fakten(lesen(w, keine, false, true))["streichpreis"]), s("18,99 €"));
}

// Status pages behind a slow or failing answer, as the price run meets them.
void TestWebFeldlesen::langsame_seite() {
    testbib::Webseite w;
    // The load has to report failure, as 800 ms are over long before the answer that is held back
    // for 3000 ms. The request itself goes on, and the next line waits for its content.
    QVERIFY(!w.laden(QUrl(SHOP + s("langsam.html")), 800));
    QVERIFY(w.warten_auf(s("!!document.getElementById('preis')"), 8000));
    const basis::Json e = lesen(w, j(R"([{"id": 1, "selektor": "#preis", "name": "Preis", "ist_preis": true}])"));
    QCOMPARE(text(e[0]["text"]), s("14,99 €"));
    // A slow answer is no status of its own: once the content is there, the page reads like any
    // other.
    QCOMPARE(text(fakten(e)["seitenstatus"]), QString());
}


KELVARO_WEBTEST_MAIN(TestWebFeldlesen)
#include "test_web_feldlesen.moc"

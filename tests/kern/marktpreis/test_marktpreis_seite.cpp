// Judging one market page from the recogniser's answer: unit prices, the visible main
// price, the automatic fallback price, the collected price sources and their decision, the
// evidence text, and whether the page shows a product and this article.
#include "marktpreis/identitaet.h"
#include "marktpreis/seitenpreis.h"

#include "basis/json.h"
#include "produktintelligenz/inhalt.h"

#include <QtTest>

using basis::Json;
using namespace marktpreis;

namespace {

// Turns a JSON literal of the tables into a value. The bytes go over unchanged through
// std::string, so umlauts and the euro sign stay UTF-8 for the parser.
Json j(const QByteArray& text) { return basis::json_lesen(text.toStdString()); }

// Compact text form of a JSON value. When both sides of a comparison pass through it, spacing in
// the expected literal does not matter, and a failing QCOMPARE prints two readable strings.
QString kompakt(const Json& wert) { return basis::json_qtext(wert, basis::JsonStil::kompakt); }

// Fields of a dialog: a unit price field, the main price field, a designation.
const QByteArray FELDER = R"([{"name":"Grundpreis","ist_preis":true,"wert":""},)"
                          R"({"name":"Preis","ist_preis":true,"wert":""},)"
                          R"({"name":"Bezeichnung","ist_preis":false,"wert":""}])";

}  // namespace

// Qt Test runs a slot ending in _data first and then calls the slot of the same name once per row.
// The class has no fields, so no test depends on another. In the answers, "seite" holds finds that
// point by index into the dialog's field list, "daten" holds structured product data and
// "ueberschrift" the page heading.
class TestMarktpreisSeite : public QObject {
    Q_OBJECT

private slots:
    // Text and field name are judged together: either one can make the amount a unit price, and a
    // tier field with a stated quantity turns the result back to false.
    void einheitspreis_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("feldname");
        QTest::addColumn<bool>("einheit");
        QTest::newRow("pro-kg") << "2,99 €/kg" << "Preis" << true;
        QTest::newRow("verkaufspreis") << "2,99 €" << "Preis" << false;
        QTest::newRow("leer") << "" << "Preis" << false;
        QTest::newRow("je-1-kg") << "3,98 € je 1 kg" << "Preis" << true;
        QTest::newRow("je-kg-davor") << "je kg 7,96 €" << "Preis" << true;
        QTest::newRow("pro-100-g") << "pro 100 g 1,29 €" << "Preis" << true;
        QTest::newRow("grundpreis-wort") << "Grundpreis: 7,96 €/kg" << "Preis" << true;
        // An equation only explains the base price. The same amount written as "3,98 € je 1 kg"
        // counts as a unit price above, this form does not.
        QTest::newRow("gleichung") << "1 kg = 3,98 €" << "Preis" << false;
        // The selling price stands before the bracket, so the base price inside it must not
        // disqualify the whole text.
        QTest::newRow("klammer") << "2,99 € (1 l = 2,99 €)" << "Preis" << false;
        // The escape is a real no-break space between amount and currency; it must not keep the
        // "/Stück" from being seen.
        QTest::newRow("nbsp-eur") << "2,99\u00a0EUR/Stück" << "Preis" << true;
        // The word is in capitals with an escaped Ü, so the match has to ignore case for umlauts
        // as well as for plain letters.
        QTest::newRow("versalien-gefaltet") << "2,99 € ST\u00dcCKPREIS" << "Preis" << true;
        // With an empty text the field name alone decides.
        QTest::newRow("name-grundpreis") << "" << "Grundpreis" << true;
        // The text is a plain price and the name has two spaces before "pro"; the unit in the name
        // must still be found.
        QTest::newRow("name-preis-pro") << "2,49 €" << "Preis  pro kg" << true;
        // In a tier field "ab 3 Stück" is the quantity at which the price applies, so "je" and
        // "/Stück" do not make it a base price. The next two rows give the quantity as a range and
        // as "10+".
        QTest::newRow("staffel-ab") << "ab 3 Stück je 1,99 €/Stück" << "Staffelpreis" << false;
        QTest::newRow("mengen-spanne") << "5 - 9 Stück: 1,99 €/St." << "Mengenpreis" << false;
        QTest::newRow("rabatt-plus") << "10+ 1,99 €/kg" << "Rabattpreis" << false;
        // Same kind of field, but without a quantity the exception does not apply and "/Stück"
        // counts again.
        QTest::newRow("staffel-ohne-menge") << "1,99 €/Stück" << "Staffelpreis" << true;
        QTest::newRow("kein-feldname") << "1,99 €/l" << "" << true;
    }
    void einheitspreis() {
        QFETCH(QString, text);
        QFETCH(QString, feldname);
        QFETCH(bool, einheit);
        QCOMPARE(_marktcheck_ist_einheitspreis(QStringView(text), QStringView(feldname)), einheit);
    }

    // The same judgement for JSON values and QString arguments. Null and false count as no text,
    // so only the field name can still say unit price, as "Basispreis" does in the third check.
    void einheitspreis_wert() {
        QVERIFY(!_marktcheck_ist_einheitspreis(Json(), u"Preis"));
        QVERIFY(!_marktcheck_ist_einheitspreis(Json(false), u"Preis"));
        QVERIFY(_marktcheck_ist_einheitspreis(Json(nullptr), u"Basispreis"));
        QVERIFY(_marktcheck_ist_einheitspreis(Json("1,99 € pro Stück"), u"Preis"));
        QVERIFY(_marktcheck_ist_einheitspreis(QString("2,99 €/kg"), QString("Preis")));
    }

    // The rows are the page's finds only. In FELDER index 0 is the base price field, 1 the price
    // field and 2 a field that is no price; an empty expectation means no visible price.
    void sichtbarer_preis_data() {
        QTest::addColumn<QByteArray>("seite");
        QTest::addColumn<QString>("preis");
        // Both finds belong to the price field. The first is per kilogram and is passed over, so
        // the second one gives the price, with the euro sign rewritten as EUR.
        QTest::newRow("einheit-uebersprungen")
            << QByteArray(R"([{"index":1,"gefunden":true,"text":"1,49 €/kg"},{"index":1,"gefunden":true,"text":"2,99 €"}])")
            << "2,99 EUR";
        // 4,99 € is a plain amount, but index 0 is the field "Grundpreis", whose name rules it
        // out.
        QTest::newRow("grundpreis-feld")
            << QByteArray(R"([{"index":0,"gefunden":true,"text":"4,99 €"},{"index":1,"gefunden":true,"text":"5,49 €"}])")
            << "5,49 EUR";
        // Three fields allow the indexes 0 to 2, so -1 and 3 are out of range. A string "1" and a
        // floating 1.0 are not accepted as an index either, which leaves no find at all.
        QTest::newRow("index-ausserhalb")
            << QByteArray(R"([{"index":-1,"gefunden":true,"text":"1,00 €"},{"index":3,"gefunden":true,"text":"1,00 €"},)"
                          R"({"index":"1","gefunden":true,"text":"1,00 €"},{"index":1.0,"gefunden":true,"text":"1,00 €"}])")
            << "";
        // Index 2 exists, but its field has ist_preis false, so an amount found there is no price.
        QTest::newRow("kein-preisfeld") << QByteArray(R"([{"index":2,"gefunden":true,"text":"3,99 €"}])") << "";
        QTest::newRow("nicht-gefunden") << QByteArray(R"([{"index":1,"gefunden":false,"text":"3,99 €"}])") << "";
        // Zero is not a price, and the search goes on to the next find. The thousands dot and
        // decimal comma of that one are kept as written.
        QTest::newRow("null-betrag")
            << QByteArray(R"([{"index":1,"gefunden":true,"text":"0,00 €"},{"index":1,"gefunden":true,"text":"1.234,50 €"}])")
            << "1.234,50 EUR";
        QTest::newRow("ohne-text") << QByteArray(R"([{"index":1,"gefunden":true}])") << "";
        // The price field's check decides, as for every page's price field: a side amount alone
        // or two competing amounts are no visible price, and the next entry's plain one is.
        QTest::newRow("uvp-allein") << QByteArray(R"([{"index":1,"gefunden":true,"text":"UVP 129,00 €"},)"
                                                  R"({"index":1,"gefunden":true,"text":"99,00 €"}])")
                                    << "99,00 EUR";
        // Nothing in the text says which of the two amounts applies, so none is chosen. In the
        // "statt-jetzt" row the words mark the second amount as the current one.
        QTest::newRow("zwei-betraege") << QByteArray(R"([{"index":1,"gefunden":true,"text":"19,99 € 14,99 €"}])") << "";
        // A monthly rate is not the price of the article, even though it is the only amount in the
        // text.
        QTest::newRow("rate") << QByteArray(R"([{"index":1,"gefunden":true,"text":"ab 148,30 €/Monat"}])") << "";
        QTest::newRow("statt-jetzt") << QByteArray(R"([{"index":1,"gefunden":true,"text":"Statt 19,99 € jetzt 14,99 €"}])")
                                     << "14,99 EUR";
        // The table lists 2,99 € for one piece and 2,49 € from three; the price for a single piece
        // is expected although the header says "je Stück".
        QTest::newRow("staffeltabelle") << QByteArray(R"([{"index":1,"gefunden":true,"text":"Menge Preis je Stück 1 2,99 € 3+ 2,49 €"}])")
                                        << "2,99 EUR";
        // Without a currency the selector's price word lets a bare amount through.
        QTest::newRow("ohne-waehrung-preisselektor")
            << QByteArray(R"([{"index":1,"gefunden":true,"text":"1.234,50","selektor":".price"}])") << "1.234,50";
        // The selector speaks of a title, not of a price, so a bare 12,99 is not taken for an
        // amount of money.
        QTest::newRow("ohne-waehrung-titel")
            << QByteArray(R"([{"index":1,"gefunden":true,"text":"12,99","selektor":"h1.product-title"}])") << "";
        // Entries that are no objects, here a string and null, are skipped without an error.
        QTest::newRow("kein-satz") << QByteArray(R"(["1,00 €", null])") << "";
    }
    void sichtbarer_preis() {
        QFETCH(QByteArray, seite);
        QFETCH(QString, preis);
        // The braces build an object with the single key "seite", the shape of a whole answer, so
        // that the rows only need the list itself.
        QCOMPARE(_marktcheck_sichtbarer_preis(Json{{"seite", j(seite)}}, j(FELDER)), preis);
    }

    // Missing or wrongly shaped input gives an empty price: a null answer, a "seite" that is a
    // string, and a null field list, where index 0 has nothing to point at.
    void sichtbarer_preis_ohne_antwort() {
        QCOMPARE(_marktcheck_sichtbarer_preis(Json(), j(FELDER)), QString());
        QCOMPARE(_marktcheck_sichtbarer_preis(Json{{"seite", "x"}}, j(FELDER)), QString());
        const Json seite = j(R"([{"index":0,"gefunden":true,"text":"1,00 €"}])");
        QCOMPARE(_marktcheck_sichtbarer_preis(Json{{"seite", seite}}, Json()), QString());
    }

    // The rows fix the order of the fallback: the visible price, then the first positive tier
    // price, then the price of the product data. Only the visible price carries EUR; the other two
    // come out as a bare amount with a decimal comma.
    void automatischer_preis_data() {
        QTest::addColumn<QByteArray>("antwort");
        QTest::addColumn<QString>("preis");
        // All three sources are present and differ, so the result shows which one is asked first.
        QTest::newRow("sichtbar-gewinnt")
            << QByteArray(R"({"seite":[{"index":1,"gefunden":true,"text":"3,49 €"}],)"
                          R"("daten":{"staffelpreis":"2,99 € | 2,49 €","staffelmenge":"1 | 3","price":"1.00"}})")
            << "3,49 EUR";
        // Prices and quantities are two parallel lists separated by "|"; the first price, 2,99,
        // belongs to quantity 1.
        QTest::newRow("staffel") << QByteArray(R"({"daten":{"staffelpreis":"2,99 € | 2,49 €","staffelmenge":"1 | 3"}})")
                                 << "2,99";
        // The tier of 0,00 € is passed over and the next positive one is used.
        QTest::newRow("staffel-erste-null")
            << QByteArray(R"({"daten":{"staffelpreis":"0,00 € | 2,49 €","staffelmenge":"1 | 3"}})") << "2,49";
        // A single pair makes no tier list, so the product data price 3.10 is used and written as
        // 3,10.
        QTest::newRow("staffel-einzeln")
            << QByteArray(R"({"daten":{"staffelpreis":"2,99 €","staffelmenge":"1","price":"3.10"}})") << "3,10";
        // Three prices against two quantities cannot be paired, so the tiers are ignored as a
        // whole and the data price is used.
        QTest::newRow("staffel-mengen-fehlen")
            << QByteArray(R"({"daten":{"staffelpreis":"3|2|1","staffelmenge":"1|5","price":"3.10"}})") << "3,10";
        // Empty parts do not spoil the pairing: 2,99 and 2,49 stand against the quantities 1 and
        // 3, and the first tier still comes before the data price of 9.
        QTest::newRow("staffel-leere-teile")
            << QByteArray(R"({"daten":{"staffelpreis":"2,99 | | 2,49","staffelmenge":"1 | 3 |","price":"9"}})")
            << "2,99";
        // The data price may be a string or, in the next row, a number; both lead to the same
        // text.
        QTest::newRow("preis-text") << QByteArray(R"({"daten":{"price":"4.99"}})") << "4,99";
        QTest::newRow("preis-zahl") << QByteArray(R"({"daten":{"price":4.99}})") << "4,99";
        // The unit test applies to product data too: a price per kilogram is no fallback price.
        QTest::newRow("preis-einheit") << QByteArray(R"({"daten":{"price":"3,98 €/kg"}})") << "";
        // Zero is no price, whether it comes as a number or, in the next row, as text.
        QTest::newRow("preis-null-zahl") << QByteArray(R"({"daten":{"price":0}})") << "";
        QTest::newRow("preis-null-text") << QByteArray(R"({"daten":{"price":"0"}})") << "";
        QTest::newRow("nichts") << QByteArray("{}") << "";
    }
    void automatischer_preis() {
        QFETCH(QByteArray, antwort);
        QFETCH(QString, preis);
        QCOMPARE(_marktcheck_automatischer_preis(j(antwort), j(FELDER)), preis);
    }

    // The sources are collected in a fixed order: stored price spot, visible main price, product
    // data. One that yields nothing has no entry in the list.
    void preisquellen_data() {
        QTest::addColumn<QByteArray>("antwort");
        QTest::addColumn<QString>("fester_preis");
        QTest::addColumn<QByteArray>("quellen");
        // The amount is brought to two decimals, so 12.5 becomes 12,50.
        QTest::newRow("nur-daten") << QByteArray(R"({"daten":{"price":"12.5"}})") << ""
                                   << QByteArray(R"([{"art":"produktdaten","preis":"12,50","quelle":"Produktdaten"}])");
        // No unit or positive test on this path: the decision judges the amounts.
        QTest::newRow("daten-null-text") << QByteArray(R"({"daten":{"price":"0"}})") << ""
                                         << QByteArray(R"([{"art":"produktdaten","preis":"0,00","quelle":"Produktdaten"}])");
        QTest::newRow("daten-unlesbar") << QByteArray(R"({"daten":{"price":"auf Anfrage"}})") << "" << QByteArray("[]");
        // The number 0 counts as no value and gives no source, while the text "0" above gives one
        // with 0,00.
        QTest::newRow("daten-null-zahl") << QByteArray(R"({"daten":{"price":0}})") << "" << QByteArray("[]");
        // The same amount appears in three spellings: the stored price keeps its spaces and euro
        // sign, the visible one has EUR, and the data price is bare.
        QTest::newRow("alle-drei")
            << QByteArray(R"({"daten":{"price":"2.99"},"seite":[{"index":1,"gefunden":true,"text":"2,99 €"}]})")
            << " 2,99 € "
            << QByteArray(R"([{"art":"preisstelle","preis":" 2,99 € ","quelle":"Gespeicherte Preisstelle"},)"
                          R"({"art":"sichtbar","preis":"2,99 EUR","quelle":"Sichtbarer Hauptpreis"},)"
                          R"({"art":"produktdaten","preis":"2,99","quelle":"Produktdaten"}])");
    }
    void preisquellen() {
        QFETCH(QByteArray, antwort);
        QFETCH(QString, fester_preis);
        QFETCH(QByteArray, quellen);
        QCOMPARE(kompakt(_marktcheck_preisquellen(j(antwort), fester_preis, j(FELDER))), kompakt(j(quellen)));
    }

    // Name, designation and content are joined by single spaces; parts that are empty or blank
    // leave no space behind.
    void produkttext_data() {
        QTest::addColumn<QByteArray>("antwort");
        QTest::addColumn<QString>("bezeichnung");
        QTest::addColumn<QString>("inhalt");
        QTest::addColumn<QString>("text");
        // The two spaces after "Wasser" are intended: the name keeps its own trailing space and
        // the join adds another, while designation and content are trimmed.
        QTest::newRow("alle") << QByteArray(R"({"daten":{"name":"Wasser "}})") << "  Mineralwasser " << " 6 x 1,5 l"
                              << "Wasser  Mineralwasser 6 x 1,5 l";
        QTest::newRow("nur-name") << QByteArray(R"({"daten":{"name":"Wasser"}})") << " " << "" << "Wasser";
        QTest::newRow("nichts") << QByteArray("{}") << "" << "" << "";
    }
    void produkttext() {
        QFETCH(QByteArray, antwort);
        QFETCH(QString, bezeichnung);
        QFETCH(QString, inhalt);
        QFETCH(QString, text);
        Artikelangaben artikel;
        artikel.bezeichnung = bezeichnung;
        artikel.inhalt = inhalt;
        QCOMPARE(_marktcheck_produkttext(j(antwort), artikel), text);
    }

    // A conflict leaves the price empty and puts the competing sources into the evidence text. In
    // the first row the two amounts differ but fit together: the content names 6 bottles, and 6 ×
    // 0,65 = 3,90, so the page shows the piece price and the data the pack price.
    void preisentscheidung_data() {
        QTest::addColumn<QByteArray>("antwort");
        QTest::addColumn<QString>("fester_preis");
        QTest::addColumn<QString>("inhalt");
        QTest::addColumn<QString>("preis");
        QTest::addColumn<bool>("konflikt");
        QTest::addColumn<QString>("nachweis");
        // The pack quantity comes from the article's content field.
        QTest::newRow("packung")
            << QByteArray(R"({"daten":{"price":"3.90","name":"Mineralwasser"},"seite":[{"index":1,"gefunden":true,"text":"0,65 €"}]})")
            << "" << "6 x 1,5 l" << "3,90" << false << "Packungspreis bestätigt; abweichender Stückpreis erkannt";
        // No content is given, so no pack quantity can explain 2,49 against 3,90; that is a
        // conflict, and neither amount is chosen.
        QTest::newRow("sichtbar-widerspricht-daten")
            << QByteArray(R"({"daten":{"price":"3.90"},"seite":[{"index":1,"gefunden":true,"text":"2,49 €"}]})") << ""
            << "" << "" << true
            << "Preiswiderspruch – manuelle Prüfung erforderlich: Sichtbarer Hauptpreis: 2,49 EUR · Produktdaten: 3,90";
        QTest::newRow("preisstelle-bestaetigt")
            << QByteArray(R"({"daten":{"price":"2.99"},"seite":[{"index":1,"gefunden":true,"text":"2,99 €"}]})")
            << "2,99" << "" << "2,99" << false << "Preis durch übereinstimmende Quellen bestätigt";
        // No source price: the first positive tier price fills in, the evidence stays empty.
        QTest::newRow("staffel-faellt-ein")
            << QByteArray(R"({"daten":{"staffelpreis":"0 | 1,89 €","staffelmenge":"1 | 6"}})") << "" << "" << "1,89"
            << false << "";
        // The text "0" yields a source of 0,00, but the decision does not accept it as a price, so
        // the first tier price of 2,19 fills in.
        QTest::newRow("daten-null-staffel")
            << QByteArray(R"({"daten":{"price":"0","staffelpreis":"2,19 | 1,89","staffelmenge":"1 | 6"}})") << "" << ""
            << "2,19" << false << "";
        // Tier prices fill in only where no source price was found. Here 1,00 and 5,00 contradict
        // each other, and falling back to 2,19 would hide the conflict from the manual check.
        QTest::newRow("widerspruch-ohne-staffel")
            << QByteArray(R"({"daten":{"price":"5.00","staffelpreis":"2,19 | 1,89","staffelmenge":"1 | 6"}})") << "1,00"
            << "" << "" << true
            << "Preiswiderspruch – manuelle Prüfung erforderlich: Gespeicherte Preisstelle: 1,00 · Produktdaten: 5,00";
        QTest::newRow("nichts") << QByteArray("{}") << "" << "" << "" << false << "";
    }
    void preisentscheidung() {
        QFETCH(QByteArray, antwort);
        QFETCH(QString, fester_preis);
        QFETCH(QString, inhalt);
        QFETCH(QString, preis);
        QFETCH(bool, konflikt);
        QFETCH(QString, nachweis);
        Artikelangaben artikel;
        // The field list is needed to resolve the index of a visible price. The designation stays
        // empty, so a pack quantity can only come from the content or the page's name.
        artikel.felder = j(FELDER);
        artikel.inhalt = inhalt;
        const Preisentscheidung e = _marktcheck_preisentscheidung(j(antwort), fester_preis, artikel);
        // An empty price alone is ambiguous: the rows "nichts" and "widerspruch-ohne-staffel" both
        // have one and differ only in the conflict flag and the evidence text.
        QCOMPARE(e.preis, preis);
        QCOMPARE(e.konflikt, konflikt);
        QCOMPARE(e.nachweis, nachweis);
    }

    // The evidence text has a fixed order, SKU, GTIN, MPN, name, whatever order the answer uses.
    // The name has no label, and a default sentence stands in when none of the four is present.
    void nachweis_data() {
        QTest::addColumn<QByteArray>("antwort");
        QTest::addColumn<QString>("nachweis");
        // The keys are given in the reverse order on purpose. The numeric GTIN is printed as
        // digits, and the double space in the name shrinks to one.
        QTest::newRow("alle-vier") << QByteArray(R"({"daten":{"name":"Bio  Milch","mpn":"m-1","gtin":4000000000001,"sku":"ab12"}})")
                                   << "SKU ab12 · GTIN 4000000000001 · MPN m-1 · Bio Milch";
        // Both values are longer than their limits: 50 digits are cut to 36 and a name of 100
        // characters to 64.
        const QString lang_id = QString(50, u'7');
        // "ä" takes two bytes in UTF-8, so this row would fail if the cut were counted in bytes
        // instead of characters.
        const QString lang_name = QString(100, u'ä');
        QTest::newRow("gekuerzt")
            << QByteArray(R"({"daten":{"sku":")" + lang_id.toUtf8() + R"(","name":")" + lang_name.toUtf8() + R"("}})")
            << "SKU " + lang_id.left(36) + " · " + lang_name.left(64);
        // In a raw literal the escapes stay as they are and the JSON parser resolves them.
        // No-break spaces, tab and blanks then collapse to one space, and the ends are trimmed.
        QTest::newRow("leerraum-vor-schnitt")
            << QByteArray(R"({"daten":{"gtin":"  40\u00a0\u00a0  12\t34 "}})") << "GTIN 40 12 34";
        // The number 0, an empty string and false all count as missing, so only the name is left.
        QTest::newRow("null-zaehlt-nicht") << QByteArray(R"({"daten":{"sku":0,"gtin":"","mpn":false,"name":"X"}})") << "X";
        QTest::newRow("leer") << QByteArray("{}") << "Markt und Produktseite bestätigt";
        // A price says nothing about which product the page shows, so it adds no evidence.
        QTest::newRow("andere-schluessel") << QByteArray(R"({"daten":{"price":"1,00"}})")
                                           << "Markt und Produktseite bestätigt";
        // A "daten" that is no object is treated like missing data.
        QTest::newRow("daten-kein-satz") << QByteArray(R"({"daten":"sku 1"})") << "Markt und Produktseite bestätigt";
    }
    void nachweis() {
        QFETCH(QByteArray, antwort);
        QFETCH(QString, nachweis);
        QCOMPARE(_marktcheck_nachweis(j(antwort)), nachweis);
    }

    // Only asks whether the page shows some product, not whether it is this article; no article
    // data goes in. A name, a number or a heading is enough.
    void erkannt_data() {
        QTest::addColumn<QByteArray>("antwort");
        QTest::addColumn<QByteArray>("felder");
        QTest::addColumn<bool>("erkannt");
        // The rows point into this list: 0 designation, 1 title, 2 manufacturer, 3 dealer's
        // article number, 4 price. Index 5 in the last row is therefore just past the end.
        const QByteArray felder = R"([{"name":"Artikelbezeichnung"},{"name":"Titel"},{"name":"Hersteller"},)"
                                  R"({"name":"Händler-Art.-Nr."},{"name":"Preis"}])";
        QTest::newRow("leer") << QByteArray("{}") << felder << false;
        // A value of blanks only counts as missing.
        QTest::newRow("gtin-leerzeichen") << QByteArray(R"({"daten":{"gtin":"   "}})") << felder << false;
        QTest::newRow("nur-name") << QByteArray(R"({"daten":{"name":"Milch"}})") << felder << true;
        QTest::newRow("sku-zahl") << QByteArray(R"({"daten":{"sku":123}})") << felder << true;
        QTest::newRow("bezeichnung-feld") << QByteArray(R"({"seite":[{"index":0,"gefunden":true,"text":"x"}]})") << felder
                                          << true;
        // A find in the field "Titel" is not enough here, although the comparison in passt does
        // use such a field as a title.
        QTest::newRow("titel-feld") << QByteArray(R"({"seite":[{"index":1,"gefunden":true,"text":"x"}]})") << felder << false;
        QTest::newRow("hersteller-feld") << QByteArray(R"({"seite":[{"index":2,"gefunden":true,"text":"x"}]})") << felder
                                         << false;
        QTest::newRow("haendler-art-feld") << QByteArray(R"({"seite":[{"index":3,"gefunden":true,"text":"x"}]})") << felder
                                           << true;
        QTest::newRow("nicht-gefunden") << QByteArray(R"({"seite":[{"index":0,"gefunden":false,"text":"x"}]})") << felder
                                        << false;
        QTest::newRow("ueberschrift") << QByteArray(R"({"ueberschrift":"Teetasse Nara"})") << felder << true;
        // The JSON parser turns the escape into a no-break space, so the heading consists of white
        // space only and proves nothing.
        QTest::newRow("ueberschrift-leerzeichen") << QByteArray(R"({"ueberschrift":" \u00a0 "})") << felder << false;
        // All three finds are marked as found, but 5 and -1 are out of range and "0" is a string,
        // so none of them reaches a field.
        QTest::newRow("index-ungueltig")
            << QByteArray(R"({"seite":[{"index":5,"gefunden":true},{"index":-1,"gefunden":true},{"index":"0","gefunden":true}]})")
            << felder << false;
    }
    void erkannt() {
        QFETCH(QByteArray, antwort);
        QFETCH(QByteArray, felder);
        QFETCH(bool, erkannt);
        QCOMPARE(_marktcheck_produkt_erkannt(j(antwort), j(felder)), erkannt);
    }

    // The last path segment of the address is turned into words that can be compared with a
    // product title.
    void slug_data() {
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<QString>("slug");
        // The slash at the end does not count as an empty last segment, and hyphens become spaces.
        QTest::newRow("bindestriche") << "https://shop.test/p/bio-vollmilch-1-l/" << "bio vollmilch 1 l";
        QTest::newRow("zahl") << "https://shop.test/p/123/" << "123";
        // Query and fragment are cut off, and the percent escapes C3 BC are decoded as UTF-8 to
        // "ü".
        QTest::newRow("prozent") << "https://shop.test/p/Gr%C3%BCner-Tee?x=1#y" << "Grüner Tee";
        // A plus is not read as a space; underscore and file extension stay as well.
        QTest::newRow("plus-bleibt") << "https://shop.test/p/a+b_c.html" << "a+b_c.html";
        // The escape is decoded before the split, so "a/bc-de" has "bc-de" as its last segment.
        QTest::newRow("kodierter-schraegstrich") << "https://shop.test/p/a%2Fbc-de" << "bc de";
        // The byte FF cannot occur in UTF-8 and becomes the replacement character instead of
        // causing an error.
        QTest::newRow("ungueltig") << "https://shop.test/p/x%FFy" << "x\ufffdy";
        QTest::newRow("ohne-pfad") << "https://shop.test" << "";
        QTest::newRow("leer") << "" << "";
    }
    void slug() {
        QFETCH(QString, adresse);
        QFETCH(QString, slug);
        QCOMPARE(_marktcheck_slug(adresse), slug);
    }

    // Identifiers come before titles: a contradicting one rejects the page, an agreeing one
    // accepts it, and only without a comparable pair do the titles decide.
    void passt_data() {
        QTest::addColumn<QByteArray>("antwort");
        QTest::addColumn<QByteArray>("felder");
        QTest::addColumn<QString>("bezeichnung");
        QTest::addColumn<QVariant>("ean");  // invalid: the dialog has no EAN field
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<bool>("passt");
        const QByteArray keine = "[]";
        const QString gtin = "4006381333931";
        // An answer without content proves nothing, even though the article has both a designation
        // and an EAN.
        QTest::newRow("leer") << QByteArray("{}") << keine << "Milch" << QVariant(gtin) << "" << false;
        QTest::newRow("gtin-gleich-titel-egal")
            << QByteArray(R"({"daten":{"gtin":"4006381333931","name":"Ganz etwas anderes"}})") << keine << "Milch"
            << QVariant(gtin) << "" << true;
        // The titles are identical, yet the differing GTIN alone rejects the page.
        QTest::newRow("gtin-anders-titel-gleich")
            << QByteArray(R"({"daten":{"gtin":"4006381333948","name":"Bio Vollmilch"}})") << keine << "Bio Vollmilch"
            << QVariant(gtin) << "" << false;
        // The GTINs agree but A-1 and A-2 differ: one contradiction outweighs an agreement.
        QTest::newRow("gtin-einig-sku-anders")
            << QByteArray(R"({"daten":{"gtin":"4006381333931","sku":"A-1"}})")
            << QByteArray(R"([{"name":"Artikelnummer","wert":"A-2"}])") << "" << QVariant(gtin) << "" << false;
        // Case and surrounding spaces do not count when numbers are compared.
        QTest::newRow("sku-gross-klein")
            << QByteArray(R"({"daten":{"sku":"ab-12"}})") << QByteArray(R"([{"name":"SKU","wert":" AB-12 "}])") << ""
            << QVariant() << "" << true;
        // The leading zero is not stripped, so the 14-digit form does not match the 13-digit EAN.
        QTest::newRow("fuehrende-null")
            << QByteArray(R"({"daten":{"gtin":"04006381333931"}})") << keine << "" << QVariant(gtin) << "" << false;
        // The found EAN text carries a label; the bare structured number still matches.
        QTest::newRow("ean-feld-mit-label")
            << QByteArray(R"({"daten":{"gtin":"4006381333931"},"seite":[{"index":0,"gefunden":true,"text":"EAN: 4006381333931"}]})")
            << QByteArray(R"([{"name":"EAN","wert":""}])") << "" << QVariant(gtin) << "" << true;
        QTest::newRow("hersteller-einig")
            << QByteArray(R"({"daten":{"name":"Milch"},"seite":[{"index":0,"gefunden":true,"text":" Hof Meier "}]})")
            << QByteArray(R"([{"name":"Hersteller","wert":"hof meier"}])") << "" << QVariant() << "" << true;
        // Identifiers on one side only: the titles decide.
        QTest::newRow("nur-seite-sku-titel")
            << QByteArray(R"({"daten":{"sku":"X9","name":"Bio Vollmilch 3,8 % 1 l"}})") << keine << "Bio Vollmilch 1 l"
            << QVariant() << "" << true;
        // An EAN that is set but empty is no identifier to compare with; the titles decide, and
        // they do not fit.
        QTest::newRow("nur-seite-sku-anderer-titel")
            << QByteArray(R"({"daten":{"sku":"X9","name":"Kartoffelchips Paprika"}})") << keine << "Bio Vollmilch 1 l"
            << QVariant("") << "" << false;
        // The value of the field "Produktname" counts as a title of the article, so the page fits
        // although the designation names something else.
        QTest::newRow("titelfeld-wert")
            << QByteArray(R"({"daten":{"name":"Kartoffelchips Paprika"}})")
            << QByteArray(R"([{"name":"Produktname","wert":"Kartoffelchips Paprika 175 g"}])") << "Andere Ware" << QVariant()
            << "" << true;
        // Here the title comes from the page through the field "Titel" and is compared with the
        // designation; the SKU has no counterpart.
        QTest::newRow("gefundener-titel")
            << QByteArray(R"({"daten":{"sku":"1"},"seite":[{"index":0,"gefunden":true,"text":"Kartoffelchips Paprika"}]})")
            << QByteArray(R"([{"name":"Titel","wert":""}])") << "Kartoffelchips Paprika" << QVariant() << "" << true;
        // The designation does not fit, but the address yields "bio vollmilch 1 l", which does.
        QTest::newRow("slug-titel")
            << QByteArray(R"({"daten":{"name":"Bio Vollmilch 1 l"}})") << keine << "Etwas" << QVariant()
            << "https://shop.test/p/bio-vollmilch-1-l/" << true;
        // The slug equals the name, but "Grüner Tee" has only 10 characters, too few to prove
        // anything. The last row has 12, "kaffee bohne", and is accepted.
        QTest::newRow("slug-zu-kurz")
            << QByteArray(R"({"daten":{"name":"Grüner Tee"}})") << keine << "" << QVariant()
            << "https://shop.test/p/Gr%C3%BCner-Tee" << false;
        // Pages without product data name the product in their heading.
        QTest::newRow("ueberschrift-passt")
            << QByteArray(R"({"ueberschrift":"Teetasse Nara"})") << keine << "Teetasse Nara weiss" << QVariant() << ""
            << true;
        QTest::newRow("ueberschrift-fremd")
            << QByteArray(R"({"ueberschrift":"Teetasse Nara"})") << keine << "Kaffeebecher Oslo" << QVariant() << ""
            << false;
        // The heading fits exactly, but the differing GTIN still decides against the page.
        QTest::newRow("ueberschrift-gtin-anders")
            << QByteArray(R"({"daten":{"gtin":"4006381333948"},"ueberschrift":"Bio Vollmilch"})") << keine
            << "Bio Vollmilch" << QVariant(gtin) << "" << false;
        QTest::newRow("slug-genau-12")
            << QByteArray(R"({"daten":{"name":"kaffee bohne"}})") << keine << "" << QVariant()
            << "https://shop.test/p/kaffee-bohne" << true;
    }
    void passt() {
        QFETCH(QByteArray, antwort);
        QFETCH(QByteArray, felder);
        QFETCH(QString, bezeichnung);
        QFETCH(QVariant, ean);
        QFETCH(QString, adresse);
        QFETCH(bool, passt);
        Artikelangaben artikel;
        artikel.felder = j(felder);
        artikel.bezeichnung = bezeichnung;
        // A row without an EAN leaves the member untouched, which is a different case from an EAN
        // set to an empty text.
        if (ean.isValid()) artikel.ean = ean.toString();
        artikel.adresse = adresse;
        QCOMPARE(_marktcheck_produkt_passt(j(antwort), artikel), passt);
    }

    // The report's reason names the evidence that was missing or contradicted.
    void fehlender_nachweis_data() {
        QTest::addColumn<QByteArray>("antwort");
        QTest::addColumn<QString>("bezeichnung");
        QTest::addColumn<QVariant>("ean");
        QTest::addColumn<QString>("fehlt");
        QTest::newRow("nichts") << QByteArray("{}") << "Milch" << QVariant()
                                << "die Seite zeigt weder Produktdaten (EAN, Artikelnummer, Name) noch eine Produktüberschrift";
        // The reason quotes both numbers, the page's first, so that the report shows what was
        // compared.
        QTest::newRow("gtin-anders")
            << QByteArray(R"({"daten":{"gtin":"4006381333948"}})") << "" << QVariant("4006381333931")
            << "die EAN der Seite (4006381333948) weicht von der des Artikels (4006381333931) ab";
        QTest::newRow("name-anders")
            << QByteArray(R"({"ueberschrift":"Teetasse Nara"})") << "Kaffeebecher Oslo" << QVariant()
            << "die Produktbezeichnung der Seite („Teetasse Nara“) passt nicht zur Bezeichnung des Artikels "
               "(„Kaffeebecher Oslo“)";
        QTest::newRow("artikel-ohne-alles")
            << QByteArray(R"({"ueberschrift":"Teetasse Nara"})") << "" << QVariant()
            << "der Artikel hat weder Bezeichnung noch EAN oder Artikelnummer zum Vergleich";
        // The article can only be compared by its EAN, and the page shows just a heading, so the
        // reason names the gap on both sides.
        QTest::newRow("artikel-nur-ean")
            << QByteArray(R"({"ueberschrift":"Teetasse Nara"})") << "" << QVariant("4006381333931")
            << "die Seite nennt die EAN oder Artikelnummer des Artikels nicht, und der Artikel hat keine Bezeichnung "
               "zum Vergleich";
        // The page does have a SKU, but the article has no number to hold against it, and the page
        // offers no title for the designation.
        QTest::newRow("seite-ohne-titel")
            << QByteArray(R"({"daten":{"sku":"X9"}})") << "Milch" << QVariant()
            << "die Seite nennt weder EAN, Artikelnummer noch Produktbezeichnung zum Vergleich";
        QTest::newRow("passt") << QByteArray(R"({"ueberschrift":"Bio Milch"})") << "Bio Milch" << QVariant() << "";
    }
    void fehlender_nachweis() {
        QFETCH(QByteArray, antwort);
        QFETCH(QString, bezeichnung);
        QFETCH(QVariant, ean);
        QFETCH(QString, fehlt);
        // No fields are set here, so the article side consists of designation and EAN only.
        Artikelangaben artikel;
        artikel.bezeichnung = bezeichnung;
        if (ean.isValid()) artikel.ean = ean.toString();
        QCOMPARE(_marktcheck_fehlender_nachweis(j(antwort), artikel), fehlt);
        // Ties the two functions together: the reason is empty exactly when the page fits. A rule
        // changed in one of them must be changed in the other.
        QCOMPARE(_marktcheck_produkt_passt(j(antwort), artikel), fehlt.isEmpty());
    }

    // 0.55 itself counts: two titles whose only match is one block of 11 of 40 characters.
    void titel_schwelle() {
        const QString soll = "abcdefghijklmnopqrst";
        // Shares "abcdefghijk", 11 characters, with the wanted title; both have 20, so the ratio
        // is 2 × 11 / 40 = 0.55.
        const QString genau = "abcdefghijkuvwxyzuvw";
        // Two more characters without a match lower the ratio to 22 / 42, about 0.52.
        const QString darunter = "abcdefghijkuvwxyzuvwyz";
        QCOMPARE(produktintelligenz::textaehnlichkeit(soll, genau), 0.55);
        QVERIFY(produktintelligenz::textaehnlichkeit(soll, darunter) < 0.55);
        Artikelangaben artikel;
        artikel.bezeichnung = soll;
        // The article has nothing but its designation, so the title ratio alone decides, and the
        // limit itself must be accepted.
        QVERIFY(_marktcheck_produkt_passt(Json{{"daten", {{"name", genau.toStdString()}}}}, artikel));
        QVERIFY(!_marktcheck_produkt_passt(Json{{"daten", {{"name", darunter.toStdString()}}}}, artikel));
    }
};

// Provides main with a QCoreApplication and no GUI. The moc include below it is needed because the
// class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestMarktpreisSeite)
#include "test_marktpreis_seite.moc"

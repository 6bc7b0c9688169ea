// The market search's hit record and its filter: which raw hits survive (term fit by title or
// address, retailer host, repeated addresses, odd members), how titles are cleaned, which hits
// count as accessories, the price cap, the fit grade, and the fixed retailer sets.
#include "basis/fremdhosts.h"
#include "basis/json.h"
#include "basis/url.h"
#include "bib/datenordner.h"
#include "marktsuche/filter.h"
#include "marktsuche/treffer.h"
#include "matcher/passung.h"
#include "matcher/woerter.h"

#include <QtTest>

#include <memory>
#include <vector>

using basis::Json;
using namespace marktsuche;

namespace {

// JSON in the test tables is written with single quotes.
QString q(QString text) { return text.replace(u'\'', u'"'); }
// Text that already has double quotes passes through unchanged, so both spellings can be used. An
// apostrophe inside a value would be turned into a quote as well and end the string early.
Json j(const QString& text) { return basis::json_lesen(q(text).toStdString()); }
// Compact output keeps the members in their order, which lets the tests compare whole records as
// text.
QString text(const Json& wert) { return basis::json_qtext(wert, basis::JsonStil::kompakt); }
// Swaps the quotes like the JSON helper does, so expected texts built with it can be compared
// directly with serialised JSON.
QString s(const char* t) { return q(QString::fromUtf8(t)); }
// The fit a hit given as JSON text reads as.
int fit_von(const char* json) { return passgenauigkeit(j(s(json))); }

std::vector<Json> eins(const QString& roh) { return {j(roh)}; }

// The normalised term is always derived from the same raw term here, so the two arguments of the
// filter cannot drift apart in a test.
std::vector<Json> filtern(std::vector<Json> roh, const QString& begriff, const QString& domain) {
    return _filtern(std::move(roh), begriff, matcher::normalisieren(begriff), domain);
}

}  // namespace

// Most tests are tables: a _data slot fills the rows and the slot of the same name runs once per
// row. The records are built in memory from short JSON texts, so rows do not depend on one
// another.
class TestMarktsucheTreffer : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;

private slots:
    // Made once for the whole run and not per row, as the rows share no changing state.
    void initTestCase() { ordner = std::make_unique<testbib::Datenordner>(); }
    void cleanupTestCase() { ordner.reset(); }

    // One raw hit through the filter: kept or dropped, and the title it keeps.
    void filter_einzeln_data() {
        // The raw hit is single-quoted JSON. For rows that expect the hit to be dropped the title
        // column stays empty and is not compared.
        QTest::addColumn<QString>("roh");
        QTest::addColumn<QString>("begriff");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<bool>("behalten");
        QTest::addColumn<QString>("titel");

        const QString shop = QStringLiteral("shop.de");
        QTest::newRow("titel passt") << "{'titel':'Ferrero Nutella 450g','url':'https://www.shop.de/p/123'}"
                                     << "Nutella" << shop << true << "Ferrero Nutella 450g";
        // The title does not name the term but the surroundings do. That is enough to keep the
        // hit, and the title is left as it is.
        QTest::newRow("umfeld passt") << "{'titel':'Nuss-Nougat-Creme','url':'https://shop.de/p/1','umfeld':'Nutella 450 g'}"
                                      << "Nutella" << shop << true << "Nuss-Nougat-Creme";
        // Title and surroundings say nothing of the term; the last part of the address does, and
        // that alone keeps the hit.
        QTest::newRow("nur adresse passt")
            << "{'titel':'Nuss-Nougat-Creme 450g','url':'https://www.shop.de/p/ferrero-nutella-450g'}"
            << "Nutella" << shop << true << "Nuss-Nougat-Creme 450g";
        // The query belongs to the last part of the address, so a product name given as a
        // parameter counts as well.
        QTest::newRow("adresse mit abfrage im letzten teil")
            << "{'titel':'Creme','url':'https://www.shop.de/p/artikel?name=ferrero-nutella'}"
            << "Nutella" << shop << true << "Creme";
        // A search address repeats the term whatever it finds, so it proves nothing about the
        // product. Without this exception every link back to the result page would pass.
        QTest::newRow("suchadresse ?q=") << "{'titel':'Creme','url':'https://www.shop.de/p?q=nutella'}"
                                         << "Nutella" << shop << false << "";
        // The capital S shows that the words marking a search address are compared without regard
        // to case.
        QTest::newRow("suchadresse search") << "{'titel':'Creme','url':'https://www.shop.de/Search/nutella'}"
                                            << "Nutella" << shop << false << "";
        // "such" counts in the middle of a word too, as in "produktsuche".
        QTest::newRow("suchadresse such") << "{'titel':'Creme','url':'https://www.shop.de/produktsuche/nutella'}"
                                          << "Nutella" << shop << false << "";
        QTest::newRow("nichts passt") << "{'titel':'Erdbeerkonfitüre','url':'https://www.shop.de/p/konfituere'}"
                                      << "Nutella" << shop << false << "";
        QTest::newRow("passt nicht, ohne adresse") << "{'titel':'Erdbeerkonfitüre'}" << "Nutella" << shop << false << "";
        // A hit without a title is dropped even though its address and its surroundings both name
        // the term.
        QTest::newRow("ohne titel") << "{'url':'https://www.shop.de/p/nutella','umfeld':'Nutella'}" << "Nutella"
                                    << shop << false << "";
        // The doubled backslash reaches the JSON reader as an escaped tab, so the title consists
        // of blanks and a tab and is empty once trimmed.
        QTest::newRow("titel nur leerraum") << "{'titel':' \\t ','umfeld':'Nutella'}" << "Nutella" << shop << false << "";
        QTest::newRow("titel keine zeichenkette") << "{'titel':42,'umfeld':'Nutella'}" << "Nutella" << shop << false << "";
        // The host is only checked when there is an address; a hit without one is judged by its
        // text alone.
        QTest::newRow("ohne adresse behalten") << "{'titel':'Nutella 1 kg'}" << "Nutella" << shop << true << "Nutella 1 kg";
        // An address of the wrong type reads as empty, so the hit is treated like one without an
        // address and stays.
        QTest::newRow("adresse keine zeichenkette gilt als leer") << "{'titel':'Nutella','url':['x']}" << "Nutella"
                                                                  << shop << true << "Nutella";
        QTest::newRow("titel wird getrimmt") << "{'titel':'  Nutella  ','url':' https://shop.de/n '}" << "Nutella"
                                             << shop << true << "Nutella";
        QTest::newRow("javascript") << "{'titel':'Nutella','url':'javascript:alert(1);'}" << "Nutella" << shop << false << "";
        // The text behind the scheme contains the shop's name. The scheme has to decide, not a
        // search for the domain in the string.
        QTest::newRow("JavaScript gross") << "{'titel':'Nutella','url':'JavaScript:void(0)//shop.de'}" << "Nutella"
                                          << shop << false << "";
        QTest::newRow("data") << "{'titel':'Nutella','url':'data:text/html,nutella'}" << "Nutella" << shop << false << "";
        // A relative address has no host that could be compared with the retailer, so the hit goes
        // although the title fits.
        QTest::newRow("relativ") << "{'titel':'Nutella','url':'/p/nutella'}" << "Nutella" << shop << false << "";
        QTest::newRow("fremder host") << "{'titel':'Nutella','url':'https://www.anderer.de/nutella'}" << "Nutella"
                                      << shop << false << "";
        // A plain "ends with" would accept this host; the match has to start at a dot.
        QTest::newRow("notshop.de") << "{'titel':'Nutella','url':'https://notshop.de/nutella'}" << "Nutella" << shop
                                    << false << "";
        // Here the domain stands at the front of the host and the registered name is another one.
        QTest::newRow("shop.de.evil.test") << "{'titel':'Nutella','url':'https://shop.de.evil.test/nutella'}"
                                           << "Nutella" << shop << false << "";
        QTest::newRow("unterdomain") << "{'titel':'Nutella','url':'https://m.shop.de/nutella'}" << "Nutella" << shop
                                     << true << "Nutella";
        QTest::newRow("gross geschrieben") << "{'titel':'Nutella','url':'HTTPS://WWW.SHOP.DE/Nutella'}" << "Nutella"
                                           << shop << true << "Nutella";
        QTest::newRow("domain mit www") << "{'titel':'Nutella','url':'https://shop.de/n'}" << "Nutella"
                                        << "www.shop.de" << true << "Nutella";
        QTest::newRow("kette unter shop.") << "{'titel':'Nutella','url':'https://www.rewe.de/shop/p/nutella/1'}"
                                           << "Nutella" << "shop.rewe.de" << true << "Nutella";
        // The title is only a button. Once that is removed nothing is left, and the head of the
        // surroundings up to the price takes its place: "Nutella 450 g".
        QTest::newRow("titel gesaeubert")
            << "{'titel':'In den Warenkorb','url':'https://shop.de/p/1','umfeld':'Nutella 450 g 3,99 € In den Warenkorb'}"
            << "Nutella" << shop << true << "Nutella 450 g";
    }
    void filter_einzeln() {
        QFETCH(QString, roh);
        QFETCH(QString, begriff);
        QFETCH(QString, domain);
        QFETCH(bool, behalten);
        QFETCH(QString, titel);
        const std::vector<Json> ergebnis = filtern(eins(roh), begriff, domain);
        QCOMPARE(ergebnis.size(), behalten ? size_t(1) : size_t(0));
        // A dropped hit has no record to look at, so the checks below apply to kept hits only.
        if (!behalten) return;
        const Json& t = ergebnis.front();
        QCOMPARE(marktsuche::titel(t), titel);
        QCOMPARE(marktsuche::shop(t), domain);
        QVERIFY(t.at(feld::MERCH).is_boolean());
        QVERIFY(t.at(feld::PASSGENAUIGKEIT).is_number_integer());
        const QString adresse = marktsuche::url(t);
        // Whatever the raw hit held, a kept address is either empty or a trimmed web address;
        // other code may open it without checking again for blanks or schemes.
        QCOMPARE(adresse, adresse.trimmed());
        QVERIFY(adresse.isEmpty() || basis::ist_web_adresse(adresse));
    }

    // Repeated addresses: the first kept hit wins, a dropped hit blocks nothing, hits without
    // address are all kept; entries that are no object are skipped.
    void filter_doppelte_adressen() {
        // Ten entries, five survive. The copy of /a differs only by blanks and goes. The jam at /b
        // fails the term, so its address is still free for the next hit. The bare string and the
        // null are no objects, and the script address is refused.
        std::vector<Json> roh{
            j("{'titel':'Nutella 450 g','url':'https://shop.de/a'}"),
            j("{'titel':'Nutella 450 g Kopie','url':' https://shop.de/a '}"),
            j("{'titel':'Erdbeerkonfitüre','url':'https://shop.de/b'}"),
            j("{'titel':'Nutella 1 kg','url':'https://shop.de/b'}"),
            j("'Nutella'"),
            j("null"),
            j("{'titel':'Nutella Glas'}"),
            j("{'titel':'Nutella Glas'}"),
            j("{'titel':'Nutella','url':'javascript:x'}"),
            j("{'titel':'Nutella Mini','url':'https://shop.de/c'}"),
        };
        const std::vector<Json> ergebnis = filtern(std::move(roh), QStringLiteral("Nutella"), QStringLiteral("shop.de"));
        QStringList titel;
        QStringList adressen;
        for (const Json& t : ergebnis) {
            titel << marktsuche::titel(t);
            adressen << marktsuche::url(t);
        }
        // Besides the selection this fixes the order: the kept hits stand as they came in, and
        // both hits without an address remain although their titles are equal.
        QCOMPARE(titel, (QStringList{"Nutella 450 g", "Nutella 1 kg", "Nutella Glas", "Nutella Glas", "Nutella Mini"}));
        QCOMPARE(adressen, (QStringList{"https://shop.de/a", "https://shop.de/b", "", "", "https://shop.de/c"}));
    }

    // Two addresses of one product page share a key; another page, another query or no web
    // address does not.
    void adresse_schluessel_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("gleich");
        QTest::newRow("www und schema") << s("http://www.shop.de/p/1") << s("https://shop.de/p/1") << true;
        QTest::newRow("schraegstrich am ende") << s("https://shop.de/p/1/") << s("https://shop.de/p/1") << true;
        QTest::newRow("sprungmarke") << s("https://shop.de/p/1#bewertungen") << s("https://shop.de/p/1") << true;
        QTest::newRow("host gross") << s("HTTPS://WWW.Shop.DE/p/1") << s("https://shop.de/p/1") << true;
        QTest::newRow("blanks") << s(" https://shop.de/p/1 ") << s("https://shop.de/p/1") << true;
        QTest::newRow("anderer pfad") << s("https://shop.de/p/1") << s("https://shop.de/p/2") << false;
        // Only the host is compared without regard to case; a server may treat paths that differ
        // in case as different pages.
        QTest::newRow("pfad gross") << s("https://shop.de/P/1") << s("https://shop.de/p/1") << false;
        // The query stays in the key, because many shops name the product only there.
        QTest::newRow("andere abfrage") << s("https://shop.de/p?id=1") << s("https://shop.de/p?id=2") << false;
        QTest::newRow("anderer host") << s("https://shop.de/p/1") << s("https://shop.at/p/1") << false;
        // Stricter than the check for the retailer's host: m.shop.de belongs to the shop but
        // counts as another page here.
        QTest::newRow("unterdomain") << s("https://m.shop.de/p/1") << s("https://shop.de/p/1") << false;
    }
    void adresse_schluessel() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, gleich);
        // An empty key on both sides would compare as equal, so the rows first make sure that
        // there is a key at all.
        QVERIFY(!marktsuche::adresse_schluessel(a).isEmpty());
        QCOMPARE(marktsuche::adresse_schluessel(a) == marktsuche::adresse_schluessel(b), gleich);
    }
    void adresse_schluessel_leer_data() {
        QTest::addColumn<QString>("adresse");
        // Without a web address there is nothing to recognise a product page by. The empty key is
        // the sign for that, and hits which have it must not be taken for duplicates of one
        // another.
        QTest::newRow("leer") << QString();
        QTest::newRow("blanks") << s("   ");
        QTest::newRow("kein web") << s("javascript:alert(1)");
        QTest::newRow("relativ") << s("/p/1");
    }
    void adresse_schluessel_leer() {
        QFETCH(QString, adresse);
        QVERIFY(marktsuche::adresse_schluessel(adresse).isEmpty());
    }

    // New hits already listed, or twice among the new ones, go; hits without an address stay,
    // and the first of two twins keeps its place.
    void ohne_bekannte_treffer() {
        // The second known hit has no address. It must not push out the new hit of the same title,
        // which has none either.
        const std::vector<Json> bisher{j("{'titel':'A','url':'https://www.shop.de/p/a'}"), j("{'titel':'ohne'}")};
        std::vector<Json> neue{
            j("{'titel':'A bei B','url':'http://shop.de/p/a/'}"),
            j("{'titel':'C','url':'https://shop.de/p/c'}"),
            j("{'titel':'ohne'}"),
            j("{'titel':'C Kopie','url':'https://shop.de/p/c#oben'}"),
            j("{'titel':'D','url':'https://shop.de/p/d'}"),
        };
        QStringList titel;
        for (const Json& t : marktsuche::ohne_bekannte(std::move(neue), bisher)) titel << marktsuche::titel(t);
        QCOMPARE(titel, (QStringList{"C", "ohne", "D"}));
    }

    // The kept hit is the raw object completed: its other members and their order stay.
    void filter_vervollstaendigt_den_treffer() {
        // The empty price hint and the unused members such as the picture are there on purpose of
        // the check: the filter must not tidy them away.
        const QString roh = s(
            "{'titel':'Haribo Goldbären 200 g','preis':0.99,'url':'https://www.shop.de/p/goldbaeren',"
            "'marke':'Haribo','ean':'4001686301555','bild':'https://www.shop.de/b.jpg','umfeld':'Haribo Goldbären 200 g 0,99 €',"
            "'preis_hinweis':''}");
        const std::vector<Json> ergebnis = filtern(eins(roh), QStringLiteral("Haribo Goldbären"), QStringLiteral("shop.de"));
        QCOMPARE(ergebnis.size(), size_t(1));
        const Json& t = ergebnis.front();
        // The three new members follow the raw ones as shop, merch, passgenauigkeit. The grade is
        // read from the result itself, so this text fixes its place and form; its value is checked
        // by the grade tests.
        const QString erwartet = s(
                              "{'titel':'Haribo Goldbären 200 g','preis':0.99,'url':'https://www.shop.de/p/goldbaeren',"
                              "'marke':'Haribo','ean':'4001686301555','bild':'https://www.shop.de/b.jpg',"
                              "'umfeld':'Haribo Goldbären 200 g 0,99 €','preis_hinweis':'','shop':'shop.de','merch':false,"
                              "'passgenauigkeit':") +
                              QString::number(passgenauigkeit(t)) + u'}';
        QCOMPARE(text(t), erwartet);
        QCOMPARE(marktsuche::marke(t), QStringLiteral("Haribo"));
        QCOMPARE(marktsuche::ean(t), QStringLiteral("4001686301555"));
        QCOMPARE(*marktsuche::preis(t), 0.99);
    }

    // The grade is the matcher's fit of the cleaned title and the surroundings.
    void filter_passgenauigkeit_data() {
        QTest::addColumn<QString>("begriff");
        QTest::addColumn<QString>("titel");
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<QString>("umfeld");
        // The text that should have been graded: the cleaned title, a blank, then the
        // surroundings. With empty surroundings the blank is still there, hence the trailing one
        // in some rows.
        QTest::addColumn<QString>("bewertet");

        QTest::newRow("genau") << "Nutella 450 g" << "Nutella 450 g" << "" << "" << "Nutella 450 g ";
        // The surroundings begin with a fuller name that contains the title, so cleaning replaces
        // the title by it. The name then stands twice in the graded text.
        QTest::newRow("umfeld zaehlt mit") << "Haribo Goldbären 200 g" << "Goldbären" << ""
                                           << "Haribo Goldbären 200 g" << "Haribo Goldbären 200 g Haribo Goldbären 200 g";
        // These surroundings do not contain the title, so it stays "Goldbären", and the remaining
        // words of the term come from the surroundings alone.
        QTest::newRow("umfeld neben dem titel") << "Haribo Goldbären 200 g" << "Goldbären" << ""
                                                << "Fruchtgummi von Haribo, 200 g Beutel"
                                                << "Goldbären Fruchtgummi von Haribo, 200 g Beutel";
        // The address lets the hit through the filter but adds nothing to the graded text.
        QTest::newRow("nur adresse") << "Nutella" << "Nuss-Nougat-Creme" << "https://shop.de/p/nutella-450" << ""
                                     << "Nuss-Nougat-Creme ";
        QTest::newRow("gesaeubert, nicht roh") << "Nutella" << "Nutella Jetzt kaufen" << "" << "" << "Nutella ";
    }
    void filter_passgenauigkeit() {
        QFETCH(QString, begriff);
        QFETCH(QString, titel);
        QFETCH(QString, adresse);
        QFETCH(QString, umfeld);
        QFETCH(QString, bewertet);
        const std::vector<Json> ergebnis =
            filtern({roh_treffer(titel, adresse, umfeld)}, begriff, QStringLiteral("shop.de"));
        QCOMPARE(ergebnis.size(), size_t(1));
        // The expected grade comes from the matcher itself, so a change of its scale does not
        // break this test; only a different input text does.
        const int erwartet = matcher::passgenauigkeit_text(begriff, bewertet);
        QCOMPARE(ergebnis.front().at(feld::PASSGENAUIGKEIT).get<int>(), erwartet);
        QVERIFY(erwartet >= 0 && erwartet <= 100);
        // Applies to rows whose surroundings add words the title lacks. There the grade of the
        // title alone must differ, or the test could not tell whether the surroundings were graded
        // at all.
        if (!umfeld.isEmpty() && !bewertet.startsWith(umfeld))
            QVERIFY(erwartet != matcher::passgenauigkeit_text(begriff, marktsuche::titel(ergebnis.front())));
    }

    void filter_grade_ordnen() {
        // A hit naming every word of the term grades above one kept through its address only.
        const std::vector<Json> ergebnis =
            filtern({roh_treffer("Ferrero Nutella 450 g", "https://shop.de/a", ""),
                     roh_treffer("Nuss-Nougat-Creme", "https://shop.de/p/ferrero-nutella-450-g", "")},
                    QStringLiteral("Ferrero Nutella 450 g"), QStringLiteral("shop.de"));
        // Both hits have to be there before they are indexed; the second is kept through its
        // address only.
        QCOMPARE(ergebnis.size(), size_t(2));
        QVERIFY(passgenauigkeit(ergebnis[0]) > passgenauigkeit(ergebnis[1]));
        QCOMPARE(passgenauigkeit(ergebnis[0]), 100);
    }

    // The price cap, and prices that are no usable number.
    void filter_preis_data() {
        QTest::addColumn<QString>("zusatz");   // members added to the raw hit
        QTest::addColumn<QString>("preis");    // JSON of the kept `preis`, "-" when missing
        QTest::addColumn<QString>("hinweis");  // JSON of the kept `preis_hinweis`, "-" when missing

        // The cap itself is still allowed; the next row is one cent above it and loses its price.
        QTest::newRow("3000 bleibt") << "'preis':3000" << "3000" << "-";
        // The hit stays in the list. Only its price member is removed, and the hint tells why
        // there is none.
        QTest::newRow("3000.01 faellt") << "'preis':3000.01" << "-" << "'ohne Onlinepreis'";
        QTest::newRow("ganzzahl darueber") << "'preis':4500" << "-" << "'ohne Onlinepreis'";
        QTest::newRow("normal") << "'preis':1.19" << "1.19" << "-";
        // An explicit null is kept as null and gets no hint, unlike a price above the cap, whose
        // member disappears.
        QTest::newRow("null bleibt") << "'preis':null" << "null" << "-";
        QTest::newRow("fehlt") << "'x':1" << "-" << "-";
        // Only numbers are measured against the cap. The string would be above it as a number but
        // is passed on untouched.
        QTest::newRow("text bleibt") << "'preis':'3999'" << "'3999'" << "-";
        QTest::newRow("wahrheitswert bleibt") << "'preis':true" << "true" << "-";
        // When the price is removed, an earlier hint no longer describes the hit and is
        // overwritten.
        QTest::newRow("hinweis ersetzt") << "'preis':5000,'preis_hinweis':'Standort/Anmeldung'" << "-"
                                         << "'ohne Onlinepreis'";
        QTest::newRow("hinweis bleibt") << "'preis':null,'preis_hinweis':'Anmeldung'" << "null" << "'Anmeldung'";
        QTest::newRow("unendlich") << "'preis':Infinity" << "-" << "'ohne Onlinepreis'";
        // NaN compares false with any number, so a test for "greater than 3000" alone would let it
        // through.
        QTest::newRow("NaN") << "'preis':NaN" << "-" << "'ohne Onlinepreis'";
    }
    void filter_preis() {
        QFETCH(QString, zusatz);
        QFETCH(QString, preis);
        QFETCH(QString, hinweis);
        // The added members are put between the title and the closing brace, which is why every
        // row has to supply at least one member: "fehlt" uses a dummy x.
        const std::vector<Json> ergebnis =
            filtern(eins(s("{'titel':'Nutella',") + zusatz + u'}'), QStringLiteral("Nutella"),
                    QStringLiteral("shop.de"));
        QCOMPARE(ergebnis.size(), size_t(1));
        const Json& t = ergebnis.front();
        // A dash stands for a missing member, so the comparison tells "removed" from "present but
        // null".
        QCOMPARE(t.contains(feld::PREIS) ? text(t.at(feld::PREIS)) : QStringLiteral("-"), q(preis));
        QCOMPARE(t.contains(feld::PREIS_HINWEIS) ? text(t.at(feld::PREIS_HINWEIS)) : QStringLiteral("-"), q(hinweis));
    }

    // merch is decided over the raw title and the surroundings, against the normalised term.
    void filter_merch_data() {
        QTest::addColumn<QString>("begriff");
        QTest::addColumn<QString>("titel");
        QTest::addColumn<QString>("umfeld");
        QTest::addColumn<bool>("merch");

        QTest::newRow("tasse zum kaffee") << "Kaffee" << "Kaffee Tasse" << "" << true;
        // Whoever searches for the cup wants the cup, so the same word no longer marks the hit as
        // an accessory.
        QTest::newRow("kaffeetasse gesucht") << "Kaffeetasse" << "Kaffeetasse Porzellan" << "" << false;
        QTest::newRow("im umfeld") << "Kaffee" << "Kaffee Motiv" << "Kaffee Motiv Becher 0,3 l" << true;
        // Cleaning would remove the button text and leave "Kaffee". The mark is expected all the
        // same, so the decision has to be taken before the title is cleaned.
        QTest::newRow("rohtitel vor dem saeubern") << "Kaffee" << "Kaffee Produkt zur Wunschliste hinzufügen" << "" << true;
        QTest::newRow("kein zubehoer") << "Kaffee" << "Kaffee Crema 1 kg" << "" << false;
    }
    void filter_merch() {
        QFETCH(QString, begriff);
        QFETCH(QString, titel);
        QFETCH(QString, umfeld);
        QFETCH(bool, merch);
        // No address is given, so neither the host nor a repeated address can influence the
        // result; the term in the title keeps the hit.
        const std::vector<Json> ergebnis = filtern({roh_treffer(titel, "", umfeld)}, begriff, QStringLiteral("shop.de"));
        QCOMPARE(ergebnis.size(), size_t(1));
        QCOMPARE(marktsuche::merch(ergebnis.front()), merch);
    }

    void titel_saeubern_data() {
        QTest::addColumn<QString>("titel");
        QTest::addColumn<QString>("umfeld");
        QTest::addColumn<QString>("erwartet");

        // "Milch " has 6 characters and 84 more follow, which makes exactly 90, the longest head
        // that is still accepted as a title.
        const QString neunzig = QStringLiteral("Milch ") + QString(84, u'x');
        // The head is the text before the first amount in euros. "3,5%" and "1 l" are numbers too
        // but do not end it.
        QTest::newRow("kopf vor dem betrag") << "Bio Vollmilch" << "Bio Vollmilch 3,5% 1 l 1,19 € Grundpreis 1,19 €/1 l"
                                             << "Bio Vollmilch 3,5% 1 l";
        QTest::newRow("nur knopf, kopf aus dem umfeld") << "In den Warenkorb" << "Haribo Goldbären 200 g In den Warenkorb"
                                                        << "Haribo Goldbären 200 g";
        // Three letters are too short for a head, but the title is empty without its button, so
        // the surroundings are used as they are.
        QTest::newRow("nur knopf, kopf zu kurz") << "In den Warenkorb" << "Abc" << "Abc";
        // A hundred characters with nothing to end them are too long for a head. The fallback
        // takes the surroundings instead, cut to 80 characters.
        QTest::newRow("nur knopf, langes umfeld") << "Jetzt kaufen" << QString(100, u'y') << QString(80, u'y');
        // The separator before the button goes with it; otherwise "Milch -" would remain.
        QTest::newRow("knopf mit trennzeichen") << "Milch - In den Warenkorb" << "" << "Milch";
        QTest::newRow("knopf vorne mit komma") << "Jetzt kaufen, Kaffee" << "" << "Kaffee";
        // Button texts in the title are recognised in any case, unlike the phrases that end a
        // head, which a later row covers.
        QTest::newRow("knopf klein geschrieben") << "Kaffee in den warenkorb" << "" << "Kaffee";
        QTest::newRow("zwei knoepfe") << "Kaffee – Auf die Einkaufsliste – Produkt zur Wunschliste hinzufügen" << ""
                                      << "Kaffee";
        // The head replaces the title only if it contains it. These surroundings speak of another
        // product, so the title stays.
        QTest::newRow("kopf ohne titel") << "Kaffee Crema" << "Espresso Bohnen 1 kg 12,99 €" << "Kaffee Crema";
        QTest::newRow("kopf 90 zeichen") << "Milch" << neunzig + QStringLiteral(" 1,19 €") << neunzig;
        // One character more than the row before, 91 in all, and the short title stays.
        QTest::newRow("kopf 91 zeichen") << "Milch" << neunzig + QStringLiteral("x 1,19 €") << "Milch";
        // An opening bracket followed by a digit ends the head, so the pack size in brackets is
        // left out.
        QTest::newRow("klammer mit ziffer") << "Tomaten" << "Tomaten passiert (500 g)" << "Tomaten passiert";
        QTest::newRow("preis abhaengig") << "Butter" << "Butter 250 g Preis abhängig vom Markt" << "Butter 250 g";
        QTest::newRow("standort waehlen") << "Butter" << "Butter 250 g Standort wählen" << "Butter 250 g";
        // Only the word itself ends the head, so the "nicht" before it remains in the title.
        QTest::newRow("verfuegbar") << "Butter" << "Butter 250 g nicht verfügbar" << "Butter 250 g nicht";
        // The phrase is written in lower case here and therefore does not end the head; it may be
        // part of a name.
        QTest::newRow("phrasen gross geschrieben") << "Kaffee" << "Kaffee Bohnen in den Korb" << "Kaffee Bohnen in den Korb";
        // Cutting at the first amount leaves "Kaffeebecher Sparen Sparen Sie". The saving phrase
        // next to the amount is taken off, while the same word in the product's name has to stay.
        QTest::newRow("ersparnis vor dem preis") << "Kaffeebecher Sparen" << "Kaffeebecher Sparen Sparen Sie 10,00 € 49,99 €"
                                                << "Kaffeebecher Sparen";
        QTest::newRow("statt vor dem altpreis") << "Gartenzaun Holz" << "Gartenzaun Holz Statt 12,99 € jetzt 9,99 €"
                                               << "Gartenzaun Holz";
        QTest::newRow("uvp vor dem betrag") << "Gartenhaus" << "Gartenhaus Fjord UVP 129,00 € 99,00 €" << "Gartenhaus Fjord";
        // The minus is the typographic sign, not the hyphen, and stands between the word and the
        // amount; both go together with the colon.
        QTest::newRow("rabatt mit minus") << "Tasse" << "Tasse Blau Rabatt: −3,00 € 9,99 €" << "Tasse Blau";
        // The word is part of the name and no amount follows it directly, so nothing before the
        // price is cut.
        QTest::newRow("rabatt im namen ohne betrag") << "Rabattmarken" << "Rabattmarken Heft 10 Stück 2,99 €"
                                                    << "Rabattmarken Heft 10 Stück";
        // Title and head are compared without regard to case, umlauts included; a folding limited
        // to ASCII would not find the title here.
        QTest::newRow("umlaut klein verglichen") << "ÄPFEL" << "Äpfel rot 1 kg 2,99 €" << "Äpfel rot 1 kg";
        QTest::newRow("ohne umfeld") << "Kaffee Crema" << "" << "Kaffee Crema";
        QTest::newRow("alles leer") << "" << "" << "";
    }
    void titel_saeubern() {
        QFETCH(QString, titel);
        QFETCH(QString, umfeld);
        QFETCH(QString, erwartet);
        QCOMPARE(_titel_saeubern(titel, umfeld), erwartet);
    }

    void zubehoer_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("begriff_norm");
        QTest::addColumn<bool>("erwartet");

        QTest::newRow("tasse") << "Kaffee Tasse" << "kaffee" << true;
        // The term contains the accessory word, even inside a longer word, so the word does not
        // count against the hit.
        QTest::newRow("tasse im begriff") << "Kaffee Tasse" << "kaffeetasse" << false;
        QTest::newRow("cap ganz") << "Cap schwarz" << "" << true;
        // Short accessory words must match a whole token, or "cap" would turn every Capri-Sonne
        // into an accessory.
        QTest::newRow("cap nicht in capri") << "Capri-Sonne Orange" << "" << false;
        QTest::newRow("caps nicht in capsule") << "Capsule Espresso" << "" << false;
        // The umlaut is normalised first, so the word is looked for as "huelle" inside
        // "schutzhuelle".
        QTest::newRow("huelle im wort") << "Schutzhülle klar" << "" << true;
        QTest::newRow("kuehltasche") << "Kühltasche blau" << "" << true;
        // The term excuses only the words it contains. "tasche" does not contain "kuehltasche", so
        // the cool bag is still an accessory.
        QTest::newRow("kuehltasche, tasche gesucht") << "Kühltasche blau" << "tasche" << true;
        QTest::newRow("kuehltasche gesucht") << "Kühltasche blau" << "kuehltasche" << false;
        QTest::newRow("tee ganz") << "Earl Grey Tee" << "earl grey" << true;
        QTest::newRow("tee gesucht") << "Earl Grey Tee" << "earl grey tee" << false;
        QTest::newRow("tee nicht in teekanne") << "Teekanne Pfefferminz" << "" << false;
        QTest::newRow("gross geschrieben") << "MÜTZE rot" << "" << true;
        // The two words are written together with a capital in the middle, and the accessory still
        // has to be found.
        QTest::newRow("wortwechsel") << "HandschuhSet" << "" << true;
        QTest::newRow("eszett") << "Fußball Trikot" << "" << true;
        QTest::newRow("langes wort im wort") << "Bracelets" << "" << true;
        // Five letters are the shortest accessory words that count inside a longer token.
        QTest::newRow("fuenf buchstaben im wort") << "Kaffeetassenset" << "" << true;
        QTest::newRow("fahne im fahnenmast") << "Fahnenmast Alu" << "" << true;
        // The first four letters are an accessory word, as the row "vier buchstaben ganz" shows,
        // but at four letters it only counts as a whole token.
        QTest::newRow("vier buchstaben nicht im wort") << "Helmut Kaffee" << "" << false;
        QTest::newRow("deko nicht in dekor") << "Dekorfolie matt" << "" << false;
        QTest::newRow("vier buchstaben ganz") << "Helm schwarz" << "" << true;
        QTest::newRow("leer") << "" << "" << false;
        QTest::newRow("lebensmittel") << "Nutella 450 g" << "nutella" << false;
    }
    void zubehoer() {
        QFETCH(QString, text);
        QFETCH(QString, begriff_norm);
        // An empty term in a row excuses no word, so those rows test the word list on its own.
        QFETCH(bool, erwartet);
        QCOMPARE(_ist_zubehoer(text, begriff_norm), erwartet);
    }

    void beim_haendler_data() {
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<bool>("erwartet");

        QTest::newRow("gleich") << "https://shop.de/x" << "shop.de" << true;
        QTest::newRow("www") << "https://www.shop.de/x" << "shop.de" << true;
        QTest::newRow("domain mit www") << "https://shop.de/x" << "www.shop.de" << true;
        // The relation holds in both directions: the domain asked for may be the longer one, and
        // an address on the shop's main host still belongs to it.
        QTest::newRow("unterdomain der domain") << "https://www.shop.de/x" << "m.shop.de" << true;
        QTest::newRow("http") << "http://shop.de/x" << "shop.de" << true;
        QTest::newRow("gross") << "HTTPS://SHOP.DE/x" << "Shop.DE" << true;
        // Only the host is compared, so a port does not matter.
        QTest::newRow("port") << "https://shop.de:8443/x" << "shop.de" << true;
        QTest::newRow("notshop.de") << "https://notshop.de/x" << "shop.de" << false;
        QTest::newRow("shop.de.evil.test") << "https://shop.de.evil.test/x" << "shop.de" << false;
        QTest::newRow("domain im pfad") << "https://evil.test/shop.de" << "shop.de" << false;
        // What stands before the @ is user information; the host is evil.test. Looking for the
        // domain right behind the scheme would be misled.
        QTest::newRow("domain als nutzer") << "https://shop.de@evil.test/x" << "shop.de" << false;
        QTest::newRow("javascript") << "javascript:location='https://shop.de/'" << "shop.de" << false;
        QTest::newRow("data") << "data:text/html,https://shop.de" << "shop.de" << false;
        // The host is the right one, but only http and https count as addresses at the retailer.
        QTest::newRow("ftp") << "ftp://shop.de/x" << "shop.de" << false;
        QTest::newRow("ohne schema") << "//shop.de/x" << "shop.de" << false;
        QTest::newRow("leer") << "" << "shop.de" << false;
        // Every host ends with the empty string, so a suffix comparison needs this case excluded
        // explicitly.
        QTest::newRow("leere domain") << "https://shop.de/x" << "" << false;
    }
    void beim_haendler() {
        QFETCH(QString, adresse);
        QFETCH(QString, domain);
        QFETCH(bool, erwartet);
        QCOMPARE(adresse_beim_haendler(adresse, domain), erwartet);
    }

    void suchadresse_data() {
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<bool>("erwartet");
        QTest::newRow("suche") << "https://shop.de/suche?text=x" << true;
        QTest::newRow("SEARCH") << "https://shop.de/SEARCH/x" << true;
        QTest::newRow("query") << "https://shop.de/p?query=x" << true;
        QTest::newRow("?q=") << "https://shop.de/p?q=x" << true;
        // Only a q that opens the query marks a search address; as a later parameter it does not.
        QTest::newRow("&q= zaehlt nicht") << "https://shop.de/p?a=1&q=x" << false;
        QTest::newRow("produkt") << "https://shop.de/p/nutella-450-g" << false;
    }
    void suchadresse() {
        QFETCH(QString, adresse);
        QFETCH(bool, erwartet);
        QCOMPARE(ist_suchadresse(adresse), erwartet);
    }

    // The fixed retailer sets: membership with every "www." removed, never by substring.
    void haendlermengen_data() {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<bool>("http");
        QTest::addColumn<bool>("login");

        QTest::newRow("rewe.de") << "rewe.de" << true << false;
        QTest::newRow("www.rewe.de") << "www.rewe.de" << true << false;
        // This host is a member of its own, not accepted because it lies under rewe.de:
        // markt.rewe.de below is refused.
        QTest::newRow("shop.rewe.de") << "shop.rewe.de" << true << false;
        QTest::newRow("www.shop.rewe.de") << "www.shop.rewe.de" << true << false;
        QTest::newRow("gross") << "WWW.REWE.DE" << true << false;
        QTest::newRow("rewe.de.evil.test") << "rewe.de.evil.test" << false << false;
        QTest::newRow("notrewe.de") << "notrewe.de" << false << false;
        QTest::newRow("markt.rewe.de") << "markt.rewe.de" << false << false;
        QTest::newRow("metro.de") << "metro.de" << false << true;
        QTest::newRow("www.metro.de") << "www.metro.de" << false << true;
        // For the login set, too, a subdomain is not covered by its parent domain.
        QTest::newRow("shop.metro.de") << "shop.metro.de" << false << false;
        QTest::newRow("selgros.de") << "selgros.de" << false << false;
        QTest::newRow("leer") << "" << false << false;
    }
    void haendlermengen() {
        QFETCH(QString, domain);
        QFETCH(bool, http);
        QFETCH(bool, login);
        QCOMPARE(ist_http_shop(domain), http);
        QCOMPARE(ist_login_shop(domain), login);
        // Ties the two tables together: a retailer with login has a login address, any other gets
        // an empty one.
        QCOMPARE(login_url(domain).isEmpty(), !login);
    }

    void feste_daten() {
        // The sizes are fixed on purpose of the check: adding or removing an entry has to be
        // repeated here and so cannot happen unnoticed.
        QCOMPARE(_HTTP_SHOPS().size(), 3);
        QCOMPARE(_LOGIN_SHOPS().size(), 1);
        QCOMPARE(_LOGIN_URL().size(), 1);
        QCOMPARE(GOOGLE_MAX_TREFFER, 6);
        // The chain read over HTTP is the one of the plain-HTTP reader's host.
        QVERIFY(_HTTP_SHOPS().contains(basis::fremdhosts::REWE_SHOP));
        // The address is put together from the shared host constant, so a change of the host in
        // one place only makes this comparison or the host check below fail.
        const QString login = login_url(u"metro.de");
        QCOMPARE(login, QStringLiteral("https://") + basis::fremdhosts::METRO_SHOP +
                            QStringLiteral("/metro/services/idamstream/login?returnUrl=/"));
        QVERIFY(basis::ist_web_adresse(login));
        QVERIFY(basis::host_gehoert_zu(basis::url_host(login), u"metro.de"));

        QCOMPARE(_ZUBEHOER().size(), 140);
        // The texts are normalised and split into tokens before they are compared. An entry with
        // an umlaut, a capital or a blank would never match anything, and nobody would notice.
        for (const QString& wort : _ZUBEHOER()) {
            // Spelled as the matcher normalises and tokenises, or the rule could never meet it.
            QCOMPARE(matcher::normalisieren(wort), wort);
            QCOMPARE(matcher::_tokens(wort), QStringList{wort});
        }
        QVERIFY(_ZUBEHOER().contains(QStringLiteral("schluesselanhaenger")));
        QCOMPARE(_SHOP_KNOEPFE().size(), 5);
    }

    // Reading members of odd hits never fails; missing or wrong-typed members read as empty.
    void felder_lesen() {
        // Title and address have the wrong type, the price is a string, merch is the text "true"
        // and ean is missing. Each reads as empty, absent or false instead of being converted.
        const Json t = j("{'titel':7,'url':null,'marke':'Haribo','preis':'1,99','merch':'true',"
                         "'passgenauigkeit':142.4,'quelle':'google'}");
        QCOMPARE(marktsuche::titel(t), QString());
        QCOMPARE(marktsuche::url(t), QString());
        QCOMPARE(marktsuche::marke(t), QStringLiteral("Haribo"));
        QCOMPARE(marktsuche::ean(t), QString());
        QVERIFY(!marktsuche::preis(t));
        QVERIFY(!marktsuche::merch(t));
        // 142.4 is above the scale and is limited to 100.
        QCOMPARE(passgenauigkeit(t), 100);
        QCOMPARE(quelle(t), QUELLE_GOOGLE.toString());

        // The three cases are a negative value raised to 0, 42.6 rounded to 43 and not cut to 42,
        // and a numeric string that reads as 0 because it is not converted.
        const int negativ = fit_von("{\"passgenauigkeit\":-3}");
        const int gebrochen = fit_von("{\"passgenauigkeit\":42.6}");
        const int als_text = fit_von("{\"passgenauigkeit\":\"50\"}");
        QCOMPARE(negativ, 0);
        QCOMPARE(gebrochen, 43);
        QCOMPARE(als_text, 0);
        // A boolean is not taken for the number 1, and an infinite value is no price; an integer
        // is one and comes back as 2.0.
        const Json wahr_preis = j(s("{\"preis\":true}"));
        const Json unendlich = j(s("{\"preis\":Infinity}"));
        const Json zwei = j(s("{\"preis\":2}"));
        const Json ist_merch = j(s("{\"merch\":true}"));
        // The record itself may be of the wrong type. A list or a bare string has no members, so
        // the title is empty even where the text "titel" occurs in it.
        const Json liste = j(s("[\"titel\"]"));
        const Json blosser_text = j(s("\"titel\""));
        QVERIFY(!marktsuche::preis(wahr_preis));
        QVERIFY(!marktsuche::preis(unendlich));
        QCOMPARE(*marktsuche::preis(zwei), 2.0);
        QVERIFY(marktsuche::merch(ist_merch));
        QCOMPARE(marktsuche::titel(liste), QString());
        QCOMPARE(marktsuche::titel(blosser_text), QString());
    }

    void treffer_machen() {
        // Title, address and surroundings are written even when empty, in this order. Price and
        // hint appear only when they are given, so a missing price is no member at all and not a
        // null.
        const QString ohne_preis = s("{'titel':'Milch','url':'https://shop.de/m','umfeld':'Milch 1 l'}");
        const QString mit_preis = s("{'titel':'Milch','url':'','umfeld':'Milch','preis':1.19}");
        const QString mit_hinweis = s("{'titel':'Milch','url':'','umfeld':'Milch','preis_hinweis':'standort'}");
        QCOMPARE(text(roh_treffer("Milch", "https://shop.de/m", "Milch 1 l")), ohne_preis);
        QCOMPARE(text(roh_treffer("Milch", "", "Milch", 1.19)), mit_preis);
        QCOMPARE(text(roh_treffer("Milch", "", "Milch", std::nullopt, HINWEIS_STANDORT.toString())), mit_hinweis);

        // Six entries, of which only the two objects stay, in their order; the empty inner list is
        // not an object either.
        const std::vector<Json> liste = treffer_liste(j("[{'titel':'a'},1,'b',null,[],{'titel':'c'}]"));
        QCOMPARE(liste.size(), size_t(2));
        QCOMPARE(marktsuche::titel(liste[1]), QStringLiteral("c"));
        // Only an array at the top counts as a list. An object that wraps one is not unpacked and
        // gives an empty result, as does null.
        const Json kein_array = j(s("{'treffer':[]}"));
        QVERIFY(treffer_liste(kein_array).empty());
        QVERIFY(treffer_liste(j("null")).empty());
    }
};

// The filter and the record need no window, so a QCoreApplication is enough and the test runs
// without a display.
QTEST_GUILESS_MAIN(TestMarktsucheTreffer)
#include "test_marktsuche_treffer.moc"

// The market price rules and the merging of a market check's finds: market-name keys,
// price amounts, price agreement at its rounding bounds, the price decision from sources
// of set precedence with its pack rule and conflict evidence, and one candidate per market.
#include "marktpreis/kandidaten.h"
#include "marktpreis/regeln.h"

#include "basis/json.h"
#include "sprache/sprache.h"

#include <QtTest>

#include <cmath>

using basis::Json;
using namespace marktpreis;

namespace {

// Lets a test write its JSON input as a raw string literal.
Json j(const char* text) { return basis::json_lesen(text); }

// Results and expectations both pass through this one writer, so spacing in the expected literals
// does not matter and a failure prints readable JSON.
QString kompakt(const Json& wert) { return basis::json_qtext(wert, basis::JsonStil::kompakt); }

// The tables hold plain doubles, so a missing price travels as nan and becomes nullopt here. The
// test needs isnan because nan compares unequal even to itself.
std::optional<double> wert(double x) { return std::isnan(x) ? std::nullopt : std::optional<double>(x); }

// [[name, text], ...] as the run state's pair lists.
QList<Eintrag> paare(const Json& liste) {
    // Each entry must be a list with at least two strings; the name comes first, the price or
    // reason second. Order and duplicates are kept, since the merging depends on both.
    QList<Eintrag> ergebnis;
    for (const Json& p : liste)
        ergebnis.append({QString::fromStdString(p[0].get<std::string>()), QString::fromStdString(p[1].get<std::string>())});
    return ergebnis;
}

// Stands for "no price" in the double columns; wert() turns it into nullopt before it reaches the
// rules.
const double KEIN = std::nan("");

}  // namespace

// The slots are independent apart from the chosen language: the expected texts are German, and
// englisch switches the language and sets it back.
class TestMarktpreisRegeln : public QObject {
    Q_OBJECT

private slots:
    // The key is what decides whether two finds name the same market. It is lower case, ß becomes
    // ss, umlauts stay, and each run of other characters becomes one space, with none at the ends.
    void schluessel_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("schluessel");
        QTest::newRow("satzzeichen") << "Markt Köln-Süd (Filiale 12)" << "markt köln süd filiale 12";
        QTest::newRow("eszett") << "Straße 5" << "strasse 5";
        QTest::newRow("versalien") << "STRASSE 5" << "strasse 5";
        QTest::newRow("grosses-eszett") << "STRAẞE 5" << "strasse 5";
        // é is not among the kept letters, so it acts as a separator: together with the space
        // after it, it leaves a single space between "caf" and "am".
        QTest::newRow("akzent-trennt") << "Café am Eck" << "caf am eck";
        // The no-break space and the tab count as one separator, like ordinary spaces.
        QTest::newRow("leerraum") << "  REWE\u00a0\tCity  " << "rewe city";
        QTest::newRow("leer") << "" << "";
        // A name without letters or digits gives the empty key, which must not be used for
        // merging; see the row leerer-schluessel-nie-zusammen.
        QTest::newRow("nur-satzzeichen") << " -/(). " << "";
    }
    void schluessel() {
        QFETCH(QString, name);
        QFETCH(QString, schluessel);
        QCOMPARE(_marktname_schluessel(name), schluessel);
        // The JSON overload must give the same key as the QString one, umlauts included;
        // toStdString hands the name over as UTF-8.
        QCOMPARE(_marktname_schluessel(Json(name.toStdString())), schluessel);
    }

    // A JSON null counts as an empty name, not as the word "null".
    void schluessel_null() { QCOMPARE(_marktname_schluessel(Json()), QString()); }

    // Amounts arrive as JSON numbers or as text with a currency and a decimal comma or point.
    // Whatever yields no amount above zero gives nullopt, so callers need not check for zero
    // themselves.
    void betrag_data() {
        QTest::addColumn<QByteArray>("wert");  // JSON
        QTest::addColumn<double>("betrag");    // nan: none
        QTest::newRow("null") << QByteArray("null") << KEIN;
        QTest::newRow("leer") << QByteArray(R"("")") << KEIN;
        QTest::newRow("ohne-zahl") << QByteArray(R"("auf Anfrage")") << KEIN;
        QTest::newRow("null-text") << QByteArray(R"("0")") << KEIN;
        QTest::newRow("null-zahl") << QByteArray("0") << KEIN;
        QTest::newRow("negativ") << QByteArray("-1.5") << KEIN;
        // The sign must be read along with the digits; dropping it would turn this into a valid
        // price of 2.50.
        QTest::newRow("negativ-text") << QByteArray(R"("-2.50 EUR")") << KEIN;
        QTest::newRow("deutsch") << QByteArray(R"("2,99 €")") << 2.99;
        QTest::newRow("punkt") << QByteArray(R"("12.99")") << 12.99;
        QTest::newRow("zahl") << QByteArray("4") << 4.0;
        QTest::newRow("waehrung-egal") << QByteArray(R"("$ 3.50")") << 3.5;
        // A boolean must not pass as the number 1.
        QTest::newRow("wahrheitswert") << QByteArray("true") << KEIN;
    }
    void betrag() {
        QFETCH(QByteArray, wert);
        QFETCH(double, betrag);
        const std::optional<double> ist = _preis_betrag(basis::json_lesen(wert.toStdString()));
        // The leading :: is needed because QFETCH has declared a local variable wert that hides
        // the helper function.
        QCOMPARE(ist, ::wert(betrag));
    }

    // Two prices agree when they differ by a small cent or percent margin, or when their ratio is
    // close to 1.07 or 1.19, so a net and a gross reading still count as the same price.
    void vertraeglich_data() {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<bool>("ja");
        QTest::newRow("ein-cent") << 1.00 << 1.01 << true;
        QTest::newRow("drei-cent") << 1.00 << 1.03 << false;
        QTest::newRow("prozent-innen") << 100.00 << 101.40 << true;
        QTest::newRow("prozent-aussen") << 100.00 << 101.60 << false;
        QTest::newRow("mwst-7") << 10.00 << 10.70 << true;
        QTest::newRow("mwst-19") << 10.00 << 11.90 << true;
        // The ratio 1.13 lies 0.06 from both 1.07 and 1.19, so neither tax rate explains it.
        QTest::newRow("kein-faktor") << 10.00 << 11.30 << false;
        // The ratio 1.059 is 0.011 from 1.07 and still agrees; 10.58 in a later row is 0.012 away
        // and does not.
        QTest::newRow("nahe-7") << 10.00 << 10.59 << true;
        // Exact bounds: the computed difference or distance lies just above the limit.
        QTest::newRow("grenze-2-cent") << 1.00 << 1.02 << false;
        // 1.07 - 1.058 is 0.012 on paper, but rounding in binary puts the computed distance just
        // over the limit. Rearranging the arithmetic or changing < to <= can flip these rows.
        QTest::newRow("grenze-7-unten") << 10.00 << 10.58 << false;
        QTest::newRow("grenze-7-oben") << 10.00 << 10.82 << false;
        QTest::newRow("grenze-19-oben") << 10.00 << 12.02 << false;
        QTest::newRow("gleich") << 2.49 << 2.49 << true;
        QTest::newRow("fehlt") << KEIN << 1.00 << false;
        // Two missing prices are not an agreement, although two empty optionals compare equal.
        QTest::newRow("beide-fehlen") << KEIN << KEIN << false;
        // One cent apart would be within the margin, but zero is no price, so there is nothing to
        // agree with.
        QTest::newRow("null") << 0.0 << 0.01 << false;
    }
    void vertraeglich() {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(bool, ja);
        QCOMPARE(_preise_vertraeglich(wert(a), wert(b)), ja);
        // Agreement must not depend on which price is passed first, so each row is checked both
        // ways round.
        QCOMPARE(_preise_vertraeglich(wert(b), wert(a)), ja);
    }

    // A pack quantity is a number from 2 to 100 followed by x or × and another digit. The result
    // is a set, so the expected lists must be ascending and free of duplicates.
    void packmengen_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("mengen");
        QTest::newRow("gross-x") << "6X0,33L" << QList<int>{6};
        QTest::newRow("mal-zeichen") << "4×100 g" << QList<int>{4};
        QTest::newRow("zwei") << "24 x 0,5 l, 12 x 1 l" << QList<int>{12, 24};
        QTest::newRow("eins") << "1 x 500 g" << QList<int>{};
        QTest::newRow("ueber-100") << "120 x 5 g" << QList<int>{};
        // The last digits of a longer number must not be taken for a quantity of their own.
        QTest::newRow("vier-ziffern") << "1000x5" << QList<int>{};
        // A digit directly after a letter belongs to a name or model, not to a quantity.
        QTest::newRow("nach-buchstabe") << "A6x2" << QList<int>{};
        QTest::newRow("er-pack") << "6er Pack" << QList<int>{};
        QTest::newRow("ohne-ziffer-danach") << "XL 4x" << QList<int>{};
        // The first match uses up "2 x 3", so the 3 cannot start a second match with "x 100g".
        QTest::newRow("nicht-ueberlappend") << "2 x 3 x 100g" << QList<int>{2};
        QTest::newRow("hundert") << "100 x 1 g" << QList<int>{100};
    }
    void packmengen() {
        QFETCH(QString, text);
        QFETCH(QList<int>, mengen);
        // The qualified name is needed: inside the class, packmengen means this test slot and
        // hides the function.
        const std::set<int> ist = marktpreis::packmengen(text);
        QCOMPARE(QList<int>(ist.begin(), ist.end()), mengen);
    }

    // Readings without a usable price are dropped, and the rest are ordered by kind. If all agree
    // with the leading one, its price text is returned unchanged; if not, the pack rule is tried,
    // and failing that the price stays empty and the evidence lists every reading.
    void entscheidung_data() {
        QTest::addColumn<QByteArray>("quellen");
        QTest::addColumn<QString>("produkttext");
        QTest::addColumn<QString>("preis");
        QTest::addColumn<bool>("konflikt");
        QTest::addColumn<QString>("nachweis");
        const QString bestaetigt = "Preis durch übereinstimmende Quellen bestätigt";
        const QString packung = "Packungspreis bestätigt; abweichender Stückpreis erkannt";
        // Only the start of the text: the rows append "label: price" pairs in order of precedence,
        // joined by " · ".
        const QString widerspruch = "Preiswiderspruch – manuelle Prüfung erforderlich: ";
        QTest::newRow("keine") << QByteArray("[]") << "" << "" << false << "";
        QTest::newRow("null") << QByteArray("null") << "" << "" << false << "";
        // Empty, zero, missing and null prices and an entry that is no record are all skipped, so
        // the outcome equals that of an empty list.
        QTest::newRow("unbrauchbar")
            << QByteArray(R"([{"art":"sichtbar","preis":""},{"art":"produktdaten","preis":"0"},)"
                          R"({"art":"preisstelle"},{"art":"preisstelle","preis":null},"kein Satz"])")
            << "" << "" << false << "";
        QTest::newRow("einzeln")
            << QByteArray(R"([{"art":"sichtbar","preis":"2,99 €","quelle":"Sichtbarer Hauptpreis"}])") << ""
            << "2,99 €" << false << "Sichtbarer Hauptpreis";
        // With a single reading the label is the evidence, so no label means empty evidence; the
        // substitute "Quelle" appears only in conflict texts.
        QTest::newRow("einzeln-ohne-label") << QByteArray(R"([{"art":"sichtbar","preis":"2,99 €"}])") << ""
                                            << "2,99 €" << false << "";
        // The visible price leads although it is listed second, which shows in the result: "2,99
        // €" and not "2,99".
        QTest::newRow("rang-vor-reihenfolge")
            << QByteArray(R"([{"art":"produktdaten","preis":"2,99","quelle":"Produktdaten"},)"
                          R"({"art":"sichtbar","preis":"2,99 €","quelle":"Sichtbarer Hauptpreis"}])")
            << "" << "2,99 €" << false << bestaetigt;
        // 11,90 / 10,00 is 1.19, so the readings agree through the tax rate, and the leading price
        // 10,00 is returned rather than the higher one.
        QTest::newRow("mwst") << QByteArray(R"([{"art":"sichtbar","preis":"10,00","quelle":"S"},)"
                                            R"({"art":"produktdaten","preis":"11,90","quelle":"P"}])")
                              << "" << "10,00" << false << bestaetigt;
        // Each is compared with the leading reading only: 10,10 and 9,92 differ too much.
        QTest::newRow("nur-mit-fuehrender")
            << QByteArray(R"([{"art":"preisstelle","preis":"10,00"},{"art":"sichtbar","preis":"10,10"},)"
                          R"({"art":"produktdaten","preis":"9,92"}])")
            << "" << "10,00" << false << bestaetigt;
        QTest::newRow("widerspruch")
            << QByteArray(R"([{"art":"preisstelle","preis":"3,49","quelle":"Gespeicherte Preisstelle"},)"
                          R"({"art":"sichtbar","preis":"2,99","quelle":"Sichtbarer Hauptpreis"}])")
            << "" << "" << true << widerspruch + "Gespeicherte Preisstelle: 3,49 · Sichtbarer Hauptpreis: 2,99";
        // Unknown kinds (case counts) rank after product data and keep their order.
        QTest::newRow("unbekannte-art")
            << QByteArray(R"([{"art":"Sichtbar","preis":"5,00","quelle":"A"},{"preis":"9,00","quelle":"B"},)"
                          R"({"art":"produktdaten","preis":"3,00","quelle":"Produktdaten"}])")
            << "" << "" << true << widerspruch + "Produktdaten: 3,00 · A: 5,00 · B: 9,00";
        QTest::newRow("ohne-label-im-widerspruch")
            << QByteArray(R"([{"art":"sichtbar","preis":"1,00"},{"art":"produktdaten","preis":"2,00","quelle":""}])")
            << "" << "" << true << widerspruch + "Quelle: 1,00 · Quelle: 2,00";
        // 6 x 0,65 is 3,90, so the two readings are unit and pack price of the same article.
        // Whether that is accepted depends on the product text.
        const QByteArray pack = R"([{"art":"sichtbar","preis":"0,65 €","quelle":"Sichtbarer Hauptpreis"},)"
                                R"({"art":"produktdaten","preis":"3,90","quelle":"Produktdaten"}])";
        QTest::newRow("packung") << pack << "Mineralwasser 6 x 1,5 l" << "3,90" << false << packung;
        // The text names no multiplier, so nothing explains the gap between 0,65 and 3,90, and it
        // stays a conflict.
        QTest::newRow("packung-ohne-menge")
            << pack << "Mineralwasser 1,5 l" << "" << true
            << widerspruch + "Sichtbarer Hauptpreis: 0,65 € · Produktdaten: 3,90";
        // 6 x 0,66 is 3,96, six cents away from 3,90, which is too far for the pack rule.
        QTest::newRow("packung-daneben")
            << QByteArray(R"([{"art":"sichtbar","preis":"0,66 €","quelle":"S"},{"art":"produktdaten","preis":"3,90","quelle":"P"}])")
            << "Mineralwasser 6 x 1,5 l" << "" << true << widerspruch + "S: 0,66 € · P: 3,90";
        // The higher reading is the pack price whichever kind leads.
        QTest::newRow("packung-hoch-fuehrt")
            << QByteArray(R"([{"art":"preisstelle","preis":"3,90 €","quelle":"G"},{"art":"sichtbar","preis":"0,65","quelle":"S"}])")
            << "6x1,5l" << "3,90 €" << false << packung;
        // 0,65 and 3,90 still fit the pack of six, but the usable third reading of 1,50 fits
        // neither, so the conflict stands.
        QTest::newRow("packung-drei-quellen")
            << QByteArray(R"([{"art":"preisstelle","preis":"1,50","quelle":"G"},{"art":"sichtbar","preis":"0,65 €","quelle":"S"},)"
                          R"({"art":"produktdaten","preis":"3,90","quelle":"P"}])")
            << "Mineralwasser 6 x 1,5 l" << "" << true << widerspruch + "G: 1,50 · S: 0,65 € · P: 3,90";
        // The reading without a price is dropped before the pack rule looks at the list, so two
        // readings remain and the rule applies.
        QTest::newRow("packung-dritte-ohne-preis")
            << QByteArray(R"([{"art":"preisstelle","preis":"","quelle":"G"},{"art":"sichtbar","preis":"0,65 €","quelle":"S"},)"
                          R"({"art":"produktdaten","preis":"3,90","quelle":"P"}])")
            << "Mineralwasser 6 x 1,5 l" << "3,90" << false << packung;
        // A numeric price is turned into text with a decimal point; it is not rewritten in German
        // form.
        QTest::newRow("zahl-als-preis") << QByteArray(R"([{"art":"produktdaten","preis":4.5,"quelle":"P"}])") << ""
                                        << "4.5" << false << "P";
    }
    void entscheidung() {
        QFETCH(QByteArray, quellen);
        QFETCH(QString, produkttext);
        QFETCH(QString, preis);
        QFETCH(bool, konflikt);
        QFETCH(QString, nachweis);
        const Json eingabe = basis::json_lesen(quellen.toStdString());
        // Copied before the call so that the later comparison can reveal any change to the input.
        const Json vorher = eingabe;
        const Preisentscheidung e = marktcheck_preisentscheidung(eingabe, produkttext);
        QCOMPARE(e.preis, preis);
        QCOMPARE(e.konflikt, konflikt);
        QCOMPARE(e.nachweis, nachweis);
        QCOMPARE(eingabe, vorher);  // the caller's records stay as they were
        // Also pins the exported record: exactly these three keys, with the same values as the
        // fields.
        QCOMPARE(kompakt(e.als_json()), kompakt(Json{{"preis", preis.toStdString()},
                                                    {"konflikt", konflikt},
                                                    {"nachweis", nachweis.toStdString()}}));
    }

    // marktvergleich_kandidaten: the four run-state lists in, the exact records out.
    void kandidaten_data() {
        QTest::addColumn<QByteArray>("eingabe");  // {auto_treffer, auto_nv, treffer, nv}
        QTest::addColumn<QByteArray>("erwartet");
        // A null list of automatic finds is allowed and counts as empty.
        QTest::newRow("leer") << QByteArray(R"({"auto_treffer":null,"auto_nv":[],"treffer":[],"nv":[]})")
                              << QByteArray("[]");
        // The output order is fixed whatever the order of the keys in the input: saved prices,
        // saved reasons, then automatic finds and automatic reasons. Unknown fields such as extra
        // are carried along, and only saved markets get a profil.
        QTest::newRow("einzeln-je-art")
            << QByteArray(R"({"auto_treffer":[{"markt":"Markt C","preis":"1,00","nachweis":"SKU 1","verfuegbar":true,"extra":7}],)"
                          R"("auto_nv":[["Markt D","Produktseite nicht gefunden"]],)"
                          R"("treffer":[["Markt A","2,99"]],"nv":[["Markt B","Artikel aktuell nicht verfügbar"]]})")
            << QByteArray(
                   R"([{"markt":"Markt A","preis":"2,99","nachweis":"Bereits gespeichertes Marktprofil","verfuegbar":true,"vorhanden":true,"profil":"Markt A","quelle":"Gespeichert"},)"
                   R"({"markt":"Markt B","preis":"—","nachweis":"Artikel aktuell nicht verfügbar","verfuegbar":false,"vorhanden":true,"profil":"Markt B","quelle":"Gespeichert"},)"
                   R"({"markt":"Markt C","preis":"1,00","nachweis":"SKU 1","verfuegbar":true,"extra":7,"vorhanden":false,"quelle":"Dropdown-Markt"},)"
                   R"({"markt":"Markt D","preis":"—","nachweis":"Produktseite nicht gefunden","verfuegbar":false,"vorhanden":false,"quelle":"Dropdown-Markt"}])");
        // 3,00 and 2,99 are one cent apart and agree. The saved spelling of the name and the saved
        // price text win, while the two evidence texts are joined.
        QTest::newRow("beide-paesse-einig")
            << QByteArray(R"({"auto_treffer":[{"markt":"markt köln süd","preis":"3,00 EUR","nachweis":"GTIN 1","verfuegbar":true}],)"
                          R"("auto_nv":[],"treffer":[["Markt Köln-Süd","2,99"]],"nv":[]})")
            << QByteArray(
                   R"([{"markt":"Markt Köln-Süd","preis":"2,99","nachweis":"Bereits gespeichertes Marktprofil · GTIN 1","verfuegbar":true,"vorhanden":true,"profil":"Markt Köln-Süd","quelle":"Gespeichert + Dropdown bestätigt"}])");
        // 3,49 / 2,99 is about 1.17, near neither tax rate. The record then shows both prices and
        // is marked unavailable, and the conflict text replaces the evidence instead of being
        // added to it.
        QTest::newRow("beide-paesse-widerspruch")
            << QByteArray(R"({"auto_treffer":[{"markt":"MARKT KÖLN SÜD","preis":"3,49","nachweis":"GTIN 1","verfuegbar":true}],)"
                          R"("auto_nv":[],"treffer":[["Markt Köln-Süd","2,99"]],"nv":[]})")
            << QByteArray(
                   R"([{"markt":"Markt Köln-Süd","preis":"2,99 / 3,49","nachweis":"Preiswiderspruch zwischen gespeicherter und aktueller Prüfung","verfuegbar":false,"vorhanden":true,"profil":"Markt Köln-Süd","quelle":"Gespeichert + Dropdown bestätigt","preiskonflikt":true}])");
        // The saved profile had no price: the market-list find supplies price and
        // availability, the saved reason stays the evidence.
        QTest::newRow("preis-nachgeliefert")
            << QByteArray(R"({"auto_treffer":[{"markt":"Markt A","preis":"1,99","nachweis":"SKU 9","verfuegbar":true}],)"
                          R"("auto_nv":[],"treffer":[],"nv":[["Markt-A","Artikel aktuell nicht verfügbar"]]})")
            << QByteArray(
                   R"([{"markt":"Markt-A","preis":"1,99","nachweis":"Artikel aktuell nicht verfügbar","verfuegbar":true,"vorhanden":true,"profil":"Markt-A","quelle":"Gespeichert + Dropdown bestätigt"}])");
        // A reason from the market list does not cancel a saved price: price and availability
        // stay, and the reason is only added to the evidence.
        QTest::newRow("grund-angehaengt")
            << QByteArray(R"({"auto_treffer":[],"auto_nv":[["MARKT A","Produktseite nicht gefunden"]],)"
                          R"("treffer":[["Markt A","1,99"]],"nv":[]})")
            << QByteArray(
                   R"([{"markt":"Markt A","preis":"1,99","nachweis":"Bereits gespeichertes Marktprofil · Produktseite nicht gefunden","verfuegbar":true,"vorhanden":true,"profil":"Markt A","quelle":"Gespeichert + Dropdown bestätigt"}])");
        // Both finds come from the market list, so the source is not raised to "bestätigt", and
        // the identical evidence "SKU 9" is not repeated.
        QTest::newRow("zweiter-gleicher-fund-faellt-weg")
            << QByteArray(R"({"auto_treffer":[{"markt":"Markt A","preis":"1,99","nachweis":"SKU 9","verfuegbar":true},)"
                          R"({"markt":"markt a","preis":"2,00","nachweis":"SKU 9","verfuegbar":true}],"auto_nv":[],"treffer":[],"nv":[]})")
            << QByteArray(
                   R"([{"markt":"Markt A","preis":"1,99","nachweis":"SKU 9","verfuegbar":true,"vorhanden":false,"quelle":"Dropdown-Markt"}])");
        // A market-list record that brings a profile hands it to a record without one.
        QTest::newRow("profil-uebernommen")
            << QByteArray(R"({"auto_treffer":[{"markt":"Markt A","preis":"1,99","nachweis":"","verfuegbar":true},)"
                          R"({"markt":"Markt A","preis":"—","nachweis":"","verfuegbar":false,"vorhanden":true,"profil":"Markt A neu","quelle":"Dropdown-Markt"}],)"
                          R"("auto_nv":[],"treffer":[],"nv":[]})")
            << QByteArray(
                   R"([{"markt":"Markt A","preis":"1,99","nachweis":"","verfuegbar":true,"vorhanden":true,"quelle":"Dropdown-Markt","profil":"Markt A neu"}])");
        // Both names reduce to the empty key. Merging on it would fuse unrelated markets, so such
        // records stay separate.
        QTest::newRow("leerer-schluessel-nie-zusammen")
            << QByteArray(R"({"auto_treffer":[],"auto_nv":[["!!!","a"],["???","b"]],"treffer":[],"nv":[]})")
            << QByteArray(
                   R"([{"markt":"!!!","preis":"—","nachweis":"a","verfuegbar":false,"vorhanden":false,"quelle":"Dropdown-Markt"},)"
                   R"({"markt":"???","preis":"—","nachweis":"b","verfuegbar":false,"vorhanden":false,"quelle":"Dropdown-Markt"}])");
    }
    void kandidaten() {
        QFETCH(QByteArray, eingabe);
        QFETCH(QByteArray, erwartet);
        // Each row must hold all four keys, because [] on a const object cannot add a key that is
        // absent.
        const Json e = basis::json_lesen(eingabe.toStdString());
        // A separate copy is passed in, so that e still holds the original for the comparison at
        // the end.
        const Json auto_treffer = e["auto_treffer"];
        const Json ergebnis =
            marktvergleich_kandidaten(auto_treffer, paare(e["auto_nv"]), paare(e["treffer"]), paare(e["nv"]));
        QCOMPARE(kompakt(ergebnis), kompakt(basis::json_lesen(erwartet.toStdString())));
        QCOMPARE(auto_treffer, e["auto_treffer"]);  // the input records are copied, not changed
    }

    // Counts markets after merging, not raw finds; a market counts when it is available and has a
    // price.
    void preisfund_anzahl_data() {
        QTest::addColumn<QByteArray>("auto_treffer");
        QTest::addColumn<QByteArray>("treffer");
        QTest::addColumn<int>("anzahl");
        QTest::newRow("nichts") << QByteArray("null") << QByteArray("[]") << 0;
        QTest::newRow("kein-satz") << QByteArray(R"(["x", 3])") << QByteArray("[]") << 0;
        QTest::newRow("gespeichert") << QByteArray("[]") << QByteArray(R"([["A","1,00"],["B","2,00"]])") << 2;
        // "a" and "A" share a key, and 1,00 and 1,01 agree, so two finds make one market.
        QTest::newRow("zusammengelegt")
            << QByteArray(R"([{"markt":"a","preis":"1,01","nachweis":"","verfuegbar":true}])")
            << QByteArray(R"([["A","1,00"]])") << 1;
        // 1,00 against 5,00 is a conflict, which sets verfuegbar to false and so takes the market
        // out of the count.
        QTest::newRow("widerspruch-zaehlt-nicht")
            << QByteArray(R"([{"markt":"a","preis":"5,00","nachweis":"","verfuegbar":true}])")
            << QByteArray(R"([["A","1,00"]])") << 0;
        // An absent verfuegbar counts as not available, just like false, even though both records
        // carry a price.
        QTest::newRow("nicht-verfuegbar")
            << QByteArray(R"([{"markt":"C","preis":"1,00","nachweis":"","verfuegbar":false},{"markt":"D","preis":"1,00","nachweis":""}])")
            << QByteArray("[]") << 0;
    }
    void preisfund_anzahl() {
        QFETCH(QByteArray, auto_treffer);
        QFETCH(QByteArray, treffer);
        QFETCH(int, anzahl);
        QCOMPARE(marktcheck_preisfund_anzahl(basis::json_lesen(auto_treffer.toStdString()),
                                             paare(basis::json_lesen(treffer.toStdString()))),
                 anzahl);
    }

    // The market list is needed only while it has not been started and the recipe has a non-empty
    // list under schritte.
    void marktliste_noetig_data() {
        QTest::addColumn<bool>("gestartet");
        QTest::addColumn<QByteArray>("rezept");
        QTest::addColumn<bool>("noetig");
        QTest::newRow("kein-rezept") << false << QByteArray("null") << false;
        QTest::newRow("leeres-rezept") << false << QByteArray("{}") << false;
        QTest::newRow("keine-schritte") << false << QByteArray(R"({"schritte":[]})") << false;
        // A non-empty string is not a list of steps, so testing for "not empty" alone would be too
        // weak.
        QTest::newRow("schritte-kein-liste") << false << QByteArray(R"({"schritte":"klick"})") << false;
        QTest::newRow("schon-gestartet") << true << QByteArray(R"({"schritte":[{"art":"klick"}]})") << false;
        QTest::newRow("noetig") << false << QByteArray(R"({"schritte":[{"art":"klick"}]})") << true;
    }
    void marktliste_noetig() {
        QFETCH(bool, gestartet);
        QFETCH(QByteArray, rezept);
        QFETCH(bool, noetig);
        QCOMPARE(marktcheck_marktliste_noetig(gestartet, basis::json_lesen(rezept.toStdString())), noetig);
    }
    // The fixed texts are translated when the decision is made; labels arrive translated.
    void englisch() {
        // The language must be set before the decisions are made, because the results store
        // finished text that a later switch no longer changes.
        sprache::waehlen(QStringLiteral("en"));
        const Json pack = j(R"([{"art":"sichtbar","preis":"0,65","quelle":"Visible"},{"art":"produktdaten","preis":"3,90"}])");
        const QString packung = marktcheck_preisentscheidung(pack, u"6 x 1,5 l").nachweis;
        // Without a product text there is no pack quantity, so the same readings that gave a pack
        // price now give a conflict.
        const QString widerspruch = marktcheck_preisentscheidung(pack).nachweis;
        // The saved price and the automatic reason name the same market, so one merged record with
        // both evidence texts is expected.
        const Json kandidaten = marktvergleich_kandidaten(Json::array(), {{"Markt A", "Produktseite nicht gefunden"}},
                                                          {{"Markt A", "1,00"}}, {});
        // Set back before the first QCOMPARE: a failing comparison returns from the slot at once
        // and would leave English on for whatever runs next.
        sprache::waehlen(QStringLiteral("de"));
        QCOMPARE(packung, QString("Pack price confirmed; differing unit price detected"));
        // "Source" is the translated substitute for the absent label of the second reading, while
        // "Visible" is passed through as given.
        QCOMPARE(widerspruch, QString("Price conflict – manual check required: Visible: 0,65 · Source: 3,90"));
        // Checked before the element is read: on failure QCOMPARE returns, so kandidaten[0] is not
        // reached on an empty list.
        QCOMPARE(kandidaten.size(), size_t(1));
        QCOMPARE(QString::fromStdString(kandidaten[0]["quelle"].get<std::string>()), QString("Saved + confirmed in drop-down"));
        // The reason keeps its German wording because it comes in as data; only the fixed text
        // before the separator is translated.
        QCOMPARE(QString::fromStdString(kandidaten[0]["nachweis"].get<std::string>()),
                 QString("Market profile already saved · Produktseite nicht gefunden"));
    }
};

// Starts a QCoreApplication without a GUI and runs the slots in the order they are declared.
QTEST_GUILESS_MAIN(TestMarktpreisRegeln)
#include "test_marktpreis_regeln.moc"

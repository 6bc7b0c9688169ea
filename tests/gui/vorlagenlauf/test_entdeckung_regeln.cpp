// Template discovery without a page, on recorded recogniser answers: findings, block texts,
// valid prices, layout signatures, the match against stored variants, layout keys, the
// assignment without a price, the candidate scoring and the fields discovery builds.

#include "vorlagenlauf/entdeckung.h"
#include "vorlagenlauf/vorlagenlauf.h"

#include <QtTest>

using basis::Json;
using namespace vorlagenlauf;

namespace {

// The literals hold umlauts, typographic quotes and the euro sign as UTF-8, so they are decoded
// explicitly. Comparing the German messages depends on this.
QString s(const char* t) { return QString::fromUtf8(t); }
// Takes std::string because basis::json_lesen does. Qt strings from the data tables therefore go
// through toStdString() before they get here.
Json j(const std::string& text) { return basis::json_lesen(text); }

// A recorded answer of the recogniser on a shop page of one layout.
const char* SEITE_A = R"J({"daten": {}, "sperre": null, "zustand": null, "seite": [
  {"index": 0, "art": "preis", "gefunden": true, "selektor": "div.kaufbox > span.preis",
   "varianten": ["span.preis", "div.kaufbox > span:nth-child(2)"], "text": "12,99 €"},
  {"index": 1, "art": "bezeichnung", "gefunden": true, "selektor": "h1.produkt-titel", "varianten": [], "text": "Bio Vollmilch frisch"},
  {"index": 2, "art": "staffel", "gefunden": false, "selektor": "", "varianten": [], "text": ""},
  {"index": 3, "art": "grundpreis", "gefunden": true, "selektor": "span.grundpreis", "varianten": [], "text": "1,30 €"},
  {"index": 4, "art": "nummer", "gefunden": true, "selektor": "span.sku", "varianten": [], "text": "AB-1234"},
  {"index": 5, "art": "einheit", "gefunden": true, "selektor": "", "varianten": [], "text": "1 l"},
  {"index": 6, "art": "verfuegbar", "gefunden": false, "selektor": "", "varianten": [], "text": ""}]})J";

// The same product with structured data only (JSON-LD), no element positions.
const char* NUR_DATEN = R"J({"daten": {"price": "12.99", "name": "Bio Vollmilch frisch", "sku": "", "gtin": "4001234567890", "mpn": "M-1"},
  "seite": []})J";

// Keeps the page findings of a recorded answer and drops its "daten" part. Tests that also need
// structured data must pass it to the function under test separately.
Json seite_von(const char* antwort) { return seitenfunde(j(antwort)); }

// Collects the names in list order, so comparing the result also checks the order of the fields.
// Each entry must carry "name" as a string; otherwise the conversion throws and the test fails.
QStringList namen(const Json& felder) {
    QStringList n;
    for (const Json& f : felder) n << QString::fromStdString(f["name"].get<std::string>());
    return n;
}

// Builds a form base with a single field. "letzter_wert" is the stored value that a newly read one
// is held against; the path stays empty because the identity check is about values. The Json
// copies both C strings, so the caller may pass pointers into temporaries.
Json basis_mit(const char* name, const char* letzter_wert) {
    return Json::array({Json{{"name", name}, {"selektor", ""}, {"letzter_wert", letzter_wert}}});
}

}  // namespace

// Each private slot is a test of its own, and a slot with the suffix _data fills the table for the
// slot of the same name, which then runs once per row. The tests share no members; each builds its
// input from recorded answers or inline JSON, so they can be run singly or in another order. The
// rules tested build on each other: seitenfunde turns an answer into a map by kind,
// entdeckte_felder makes fields from it, and the layout comparison works on those fields.
class TestEntdeckungRegeln : public QObject {
    Q_OBJECT

private slots:
    // The page map is keyed by the kind of finding, and this test fixes which records get into it.
    void seitenkarte() {
        // One record per reason for being left out: "preis" was found but has no path, and
        // "bezeichnung" has a path but was not found. The string and the number at the end are no
        // records at all and must be skipped without an exception.
        const Json karte = seitenfunde(j(R"J({"seite": [
            {"art": "preis", "gefunden": true, "selektor": "", "text": "1"},
            {"art": "nummer", "gefunden": true, "selektor": ".a", "text": "1"},
            {"art": "nummer", "gefunden": true, "selektor": ".b", "text": "2"},
            {"art": "bezeichnung", "gefunden": false, "selektor": ".c"},
            "kein satz", 7]})J"));
        QVERIFY(!karte.contains("preis"));
        QVERIFY(!karte.contains("bezeichnung"));
        // Two usable records of the same kind: the later one replaces the earlier, so ".b" remains
        // and ".a" is lost.
        QCOMPARE(karte["nummer"]["selektor"].get<std::string>(), std::string(".b"));
        // An answer that is no object, or one without "seite", gives an empty map instead of an
        // error, so callers need no check of their own beforehand.
        QVERIFY(seitenfunde(j("[]")).empty());
        QVERIFY(seitenfunde(Json::object()).empty());
    }

    // The finding for a template field, structured data first.
    void fund_fuer_feld_data() {
        QTest::addColumn<QString>("daten");
        QTest::addColumn<QString>("feld");
        QTest::addColumn<QString>("erwartet");
        // The alternatives deliberately repeat the main path and contain an empty string, to show
        // where the list is tidied and where it is passed on unchanged.
        const QString seite_preis = s(R"J([{"art": "preis", "gefunden": true, "selektor": "div.preis",
            "varianten": ["span.betrag", "div.preis", ""], "text": "12,99"}])J");
        // With a structured price the path becomes "@price" and the page's paths move to the
        // alternatives, main path first. The second "div.preis" and the empty entry are dropped
        // there, leaving two paths out of four entries.
        QTest::newRow("daten vor seite") << s(R"J({"price": "12.99"})J") << s(R"J({"name": "Preis", "ist_preis": true})J")
                                         << s(R"J({"selektor": "@price", "varianten": ["div.preis", "span.betrag"], "text": "12.99", "quelle": "daten"})J");
        // An empty structured price counts as absent. The page finding is then taken over as it
        // is, including the repeated and the empty alternative.
        QTest::newRow("leerer datenpreis: seite") << s(R"J({"price": ""})J") << s(R"J({"name": "Preis", "ist_preis": true})J")
                                                  << s(R"J({"selektor": "div.preis", "varianten": ["span.betrag", "div.preis", ""], "text": "12,99", "quelle": "seite"})J");
        // The field name steers the choice: with "EAN" in it the gtin is taken, even though a sku
        // is present and the name also contains "Artikelnummer".
        QTest::newRow("ean im namen") << s(R"J({"sku": "S1", "gtin": "400"})J") << s(R"J({"name": "EAN-Code (Artikelnummer)"})J")
                                      << s(R"J({"selektor": "@gtin", "varianten": [], "text": "400", "quelle": "daten"})J");
        // Without such a hint in the name the sku comes before the gtin, so "S1" wins over "400".
        QTest::newRow("nummer ohne hinweis: sku") << s(R"J({"sku": "S1", "gtin": "400"})J") << s(R"J({"name": "Artikelnummer"})J")
                                                  << s(R"J({"selektor": "@sku", "varianten": [], "text": "S1", "quelle": "daten"})J");
        // A manufacturer number alone is no finding for this field and gives null. The selection
        // without a price, tested further down in ohne_preis, has its own order of numbers that
        // goes on to mpn.
        QTest::newRow("nummer ohne sku und gtin") << s(R"J({"mpn": "M1"})J") << s(R"J({"name": "Artikelnummer"})J") << s("null");
        // A name that belongs to no kind of finding gives null, even if a price is available both
        // in the data and on the page.
        QTest::newRow("feld ohne art") << s(R"J({"price": "1"})J") << s(R"J({"name": "Marke"})J") << s("null");
        QTest::newRow("staffelmenge nur aus daten") << s(R"J({})J") << s(R"J({"name": "Staffelmenge"})J") << s("null");
        QFETCH(QString, daten);
        QFETCH(QString, feld);
        QFETCH(QString, erwartet);
        // The table holds just the array of findings, so it is wrapped in an answer object first;
        // seitenfunde looks for the array under "seite".
        Json antwort = Json::object();
        antwort["seite"] = j(seite_preis.toStdString());
        const Json seite = seitenfunde(antwort);
        QCOMPARE(fund_fuer(j(feld.toStdString()), j(daten.toStdString()), seite), j(erwartet.toStdString()));
    }

    void sperren_data() {
        QTest::addColumn<QString>("sperre");
        QTest::addColumn<QString>("erwartet");
        // For a known kind the message is fixed and the text supplied by the page is ignored;
        // "egal" must not show up. The profile name passed in appears between the quotation marks.
        QTest::newRow("markt") << s(R"J({"art": "markt", "text": "egal"})J")
                               << s("Markt oder Filiale fehlt – Händler im Profil „Standard“ öffnen und Auswahl bestätigen");
        QTest::newRow("anmeldung") << s(R"J({"art": "anmeldung"})J")
                                   << s("Anmeldung abgelaufen oder erforderlich – Händler im Profil „Standard“ öffnen und erneut anmelden");
        QTest::newRow("zugriff") << s(R"J({"art": "zugriff"})J")
                                 << s("Zugriffsprüfung des Händlers erforderlich – Seite im Profil „Standard“ einmal von Hand öffnen");
        // An unknown kind still counts as a block. Its own text is shown if there is one; if it is
        // empty, a general sentence takes its place, so the user never gets a blank message.
        QTest::newRow("unbekannt ohne text") << s(R"J({"art": "x", "text": ""})J") << s("Händlerseite blockiert die Preisansicht");
        QTest::newRow("unbekannt mit text") << s(R"J({"art": "x", "text": "Bitte warten"})J") << s("Bitte warten");
        // The kind decides whether there is a block at all: with an empty kind the text "x" is
        // ignored and the result is empty. A JSON null, as in the recorded answers without a
        // block, behaves the same way.
        QTest::newRow("leere art: keine sperre") << s(R"J({"art": "", "text": "x"})J") << QString();
        QTest::newRow("null") << s("null") << QString();
    }
    void sperren() {
        QFETCH(QString, sperre);
        QFETCH(QString, erwartet);
        QCOMPARE(sperrtext(j(sperre.toStdString()), s("Standard")), erwartet);
    }

    void preis_gueltigkeit_data() {
        QTest::addColumn<QString>("antwort");
        QTest::addColumn<bool>("gueltig");
        QTest::newRow("seitenpreis") << s(SEITE_A) << true;
        QTest::newRow("datenpreis") << s(NUR_DATEN) << true;
        // "0" is a readable number but not a valid price, so with no page finding to fall back on
        // the answer is invalid.
        QTest::newRow("datenpreis 0, keine seite") << s(R"J({"daten": {"price": "0"}, "seite": []})J") << false;
        // Here the page price of 4,50 makes the answer valid despite the zero in the data. That
        // says nothing about discovery: entdeckte_felder reports kein_preis for an answer of this
        // shape, see the row "datenpreis 0" in entdeckung_data.
        QTest::newRow("datenpreis 0, seitenpreis") << s(R"J({"daten": {"price": "0"}, "seite": [{"art": "preis", "gefunden": true, "selektor": ".p", "text": "4,50 €"}]})J") << true;
        // A price element that was found is not enough; its text must contain an amount.
        QTest::newRow("seitentext ohne zahl") << s(R"J({"seite": [{"art": "preis", "gefunden": true, "selektor": ".p", "text": "Preis auf Anfrage"}]})J") << false;
        QTest::newRow("leer") << s("{}") << false;
    }
    void preis_gueltigkeit() {
        QFETCH(QString, antwort);
        QFETCH(bool, gueltig);
        const Json a = j(antwort.toStdString());
        // Some rows leave out "daten". An empty object stands in for it, so that missing and empty
        // structured data take the same route.
        const Json daten = a.contains("daten") ? a["daten"] : Json::object();
        QCOMPARE(preis_gueltig(daten, seitenfunde(a)), gueltig);
    }

    // The waiting time grows by 450 ms per attempt, counted from 1: 1000, 1000 + 450 = 1450, 1000
    // + 2 x 450 = 1900.
    void wiederholungen() {
        QCOMPARE(wiederholung_ms(1), 1000);
        QCOMPARE(wiederholung_ms(2), 1450);
        QCOMPARE(wiederholung_ms(3), 1900);
    }

    void rollensignaturen_data() {
        QTest::addColumn<QString>("seite");
        QTest::addColumn<QString>("erwartet");
        // Paths into the structured data say nothing about the page's layout. The role is then
        // left out altogether and not entered with an empty list.
        QTest::newRow("nur datenschluessel") << s(R"J({"preis": {"selektor": "@price", "varianten": []}})J") << s("{}");
        // Positions and plain tags are removed, so "div.preis > span:nth-child(2)" and its sibling
        // with 3 both shrink to ".preis". The signature is listed once, which keeps it stable when
        // the shop moves an element by one place.
        QTest::newRow("positionen fallen weg")
            << s(R"J({"preis": {"selektor": "div.preis > span:nth-child(2)", "varianten": ["div.preis > span:nth-child(3)"]}})J")
            << s(R"J({"preis": [".preis"]})J");
        // A path of div and span without any class describes no particular layout and gives no
        // signature.
        QTest::newRow("nur tags") << s(R"J({"preis": {"selektor": "div > span", "varianten": []}})J") << s("{}");
        // Classes and tags are lowercased, h1 is kept as a mark of its own while main is dropped,
        // and the parts are joined with "|". The alternative's signature comes first although its
        // path was given second, so the list follows the rating and not the order of input.
        QTest::newRow("ordnung nach punkten")
            << s(R"J({"bezeichnung": {"selektor": "H1.Product-Title", "varianten": ["main h1.title"]}})J")
            << s(R"J({"bezeichnung": ["tag:h1|.title", "tag:h1|.product-title"]})J");
        // A path made up of six positions is discarded as a whole, and the class "a" in it does
        // not save it. The alternative "span.sku" then supplies the signature alone.
        QTest::newRow("zu viele nth")
            << s(R"J({"nummer": {"selektor": "div.a:nth-child(1) div:nth-child(1) div:nth-child(1) div:nth-child(1) div:nth-child(1) div:nth-child(1)", "varianten": ["span.sku"]}})J")
            << s(R"J({"nummer": [".sku"]})J");
        // The input starts with the number, the result with the price: the order of roles is fixed
        // by the function. A unit price yields no role here, and a finding without "varianten" is
        // accepted.
        QTest::newRow("rollenreihenfolge, grundpreis keine rolle")
            << s(R"J({"nummer": {"selektor": "span.sku"}, "preis": {"selektor": "span.preis"}, "grundpreis": {"selektor": "span.gp"}})J")
            << s(R"J({"preis": [".preis"], "nummer": [".sku"]})J");
    }
    void rollensignaturen() {
        QFETCH(QString, seite);
        QFETCH(QString, erwartet);
        const Json ist = dom_rollensignaturen(j(seite.toStdString()));
        // The JSON texts are compared instead of the values, so that the order of the roles counts
        // as well, as far as the Json type keeps it.
        QCOMPARE(QString::fromStdString(basis::json_text(ist, basis::JsonStil::kompakt)),
                 QString::fromStdString(basis::json_text(j(erwartet.toStdString()), basis::JsonStil::kompakt)));
    }

    void variantensignaturen() {
        const auto sig = vorlagen_dom_signaturen(j(R"J({"felder": [
            {"name": "Preis", "selektor": "span.preis", "selektor_alt": "[\u0022div.kasse .betrag\u0022]", "ist_preis": true},
            {"name": "Aktionspreis", "selektor": "@price", "selektor_alt": "kein json", "ist_preis": true},
            {"name": "Grundpreis", "selektor": "span.gp", "ist_preis": true},
            {"name": "Marke", "selektor": "span.marke"}]})J"));
        // Main path and alternatives end up in one set per role. "div.kasse .betrag" loses its tag
        // and becomes ".kasse|.betrag".
        QCOMPARE(sig.at(s("preis")), (std::set<QString>{s(".preis"), s(".kasse|.betrag")}));
        // The unit price is marked as a price too, but gets a key of its own. Under "preis" its
        // path could make a layout match that has its sales price somewhere else.
        QCOMPARE(sig.at(s("grundpreis")), std::set<QString>{s(".gp")});
        // "Marke" belongs to no role, so just the two price keys remain.
        QCOMPARE(sig.size(), std::size_t(2));
    }

    // Matching the fields discovery built from SEITE_A against stored variants.
    void layoutvergleich_data() {
        QTest::addColumn<QString>("varianten");
        QTest::addColumn<int>("erwartet");
        // Agrees with SEITE_A in both price and name. The price path here is the short alternative
        // of the recorded finding, which discovery also prefers over the longer main path.
        const char* passend = R"J({"name": "A", "felder": [{"name": "Preis", "selektor": "span.preis", "ist_preis": true},
                                 {"name": "Bezeichnung", "selektor": "h1.produkt-titel"}]})J";
        QTest::newRow("gleiches layout") << s("[") + s(passend) + s("]") << 0;
        // The result is the index into the list of variants, and on a tie the lowest index wins.
        // The order of the stored variants therefore matters.
        QTest::newRow("zwei passen: die erste") << s("[") + s(passend) + s(",") + s(passend) + s("]") << 0;
        // The main path "span.alt" does not fit; the match comes from the alternative stored as
        // JSON text. The number takes the part of the identity here in place of the name.
        QTest::newRow("preis nur in selektor_alt als json")
            << s(R"J([{"name": "B", "felder": [{"name": "Preis", "selektor": "span.alt", "selektor_alt": "[\u0022span.preis\u0022]", "ist_preis": true},
                     {"name": "Artikelnummer", "selektor": "span.sku"}]}])J") << 0;
        // The same name path does not make up for a different price position.
        QTest::newRow("andere preisstelle")
            << s(R"J([{"name": "C", "felder": [{"name": "Preis", "selektor": "span.betrag", "ist_preis": true},
                     {"name": "Bezeichnung", "selektor": "h1.produkt-titel"}]}])J") << -1;
        // Price and name both agree, yet a variant with a tier price is refused because SEITE_A
        // shows no tiers.
        QTest::newRow("staffelvariante fuer einzelseite")
            << s(R"J([{"name": "D", "felder": [{"name": "Preis", "selektor": "span.preis", "ist_preis": true},
                     {"name": "Staffelpreis", "selektor": "td.st", "ist_preis": true},
                     {"name": "Bezeichnung", "selektor": "h1.produkt-titel"}]}])J") << -1;
        // A matching price alone is too weak, since nothing in this variant confirms that the page
        // is built the same way around name or number.
        QTest::newRow("ohne bestaetigte identitaet")
            << s(R"J([{"name": "E", "felder": [{"name": "Preis", "selektor": "span.preis", "ist_preis": true}]}])J") << -1;
    }
    void layoutvergleich() {
        QFETCH(QString, varianten);
        QFETCH(int, erwartet);
        const Json seite = seite_von(SEITE_A);
        // Without structured data and without a form base the fields come from the page alone, so
        // this comparison rests on element paths throughout.
        const Entdeckung e = entdeckte_felder(Json::object(), seite, Json::array());
        QCOMPARE(int(e.ausgang), int(Entdeckung::felder_gefunden));
        QCOMPARE(vorhandene_layoutvariante(e.felder, e.funde, seite, j(varianten.toStdString())), erwartet);
    }

    // The name comes from the structured data, so its path "@name" confirms any variant with
    // a name field; the variant's own name and number paths must still show the page's
    // element signature, one of the two is enough, and a variant without an element path
    // for a role is not judged on it.
    void layoutvergleich_identitaet_data() {
        QTest::addColumn<QString>("varianten");
        QTest::addColumn<int>("erwartet");
        // Discovery proposes "@name" here while the variant stores "h1.produkt-titel". They still
        // match, because the page's own name element has the same signature.
        QTest::newRow("namensweg wie die seite")
            << s(R"J([{"name": "A", "felder": [{"name": "Preis", "selektor": "span.preis", "ist_preis": true},
                     {"name": "Bezeichnung", "selektor": "h1.produkt-titel"}]}])J") << 0;
        // Only the name path differs from the row before. "h2.kopfzeile" does not occur in the
        // page's signatures, and no number field is there to outweigh it.
        QTest::newRow("namensweg eines anderen aufbaus")
            << s(R"J([{"name": "B", "felder": [{"name": "Preis", "selektor": "span.preis", "ist_preis": true},
                     {"name": "Bezeichnung", "selektor": "h2.kopfzeile"}]}])J") << -1;
        // The name path contradicts the page as above, but ".sku" agrees, and that is enough.
        QTest::newRow("name anders, nummer wie die seite")
            << s(R"J([{"name": "C", "felder": [{"name": "Preis", "selektor": "span.preis", "ist_preis": true},
                     {"name": "Bezeichnung", "selektor": "h2.kopfzeile"}, {"name": "Artikelnummer", "selektor": "span.sku"}]}])J") << 0;
        QTest::newRow("name nur aus daten")
            << s(R"J([{"name": "D", "felder": [{"name": "Preis", "selektor": "span.preis", "ist_preis": true},
                     {"name": "Bezeichnung", "selektor": "@name"}]}])J") << 0;
    }
    void layoutvergleich_identitaet() {
        QFETCH(QString, varianten);
        QFETCH(int, erwartet);
        const Json seite = seite_von(SEITE_A);
        // The structured part contains a name but no price. The name field therefore points to
        // "@name", while price and number still come from the page.
        const Entdeckung e = entdeckte_felder(j(R"J({"name": "Bio Vollmilch frisch"})J"), seite, Json::array());
        QCOMPARE(int(e.ausgang), int(Entdeckung::felder_gefunden));
        QCOMPARE(vorhandene_layoutvariante(e.felder, e.funde, seite, j(varianten.toStdString())), erwartet);
    }

    void layout_ohne_preisweg() {
        // Proposed fields without a price finding never match.
        const Json felder = j(R"J([{"name": "Bezeichnung beim Händler", "selektor": "h1.produkt-titel"}])J");
        // Findings and fields are parallel lists: entry n of one belongs to entry n of the other.
        // The name agrees exactly with the stored variant, so the result of -1 is due to the
        // missing price alone.
        const Json funde = j(R"J([{"selektor": "h1.produkt-titel", "varianten": [], "text": "x", "quelle": "seite"}])J");
        const Json varianten = j(R"J([{"name": "A", "felder": [{"name": "Bezeichnung", "selektor": "h1.produkt-titel"}]}])J");
        QCOMPARE(vorhandene_layoutvariante(felder, funde, seite_von(SEITE_A), varianten), -1);
    }

    void schluessel_und_namen() {
        const Json rollen = dom_rollensignaturen(seite_von(SEITE_A));
        QVERIFY(layout_geeignet(rollen));
        // The key consists of one pair per role in alphabetical order, followed by the page kind.
        // SEITE_A has three roles, hence four pairs; the price takes the remaining third place.
        const Layoutschluessel k = layoutschluessel(rollen, s("einzel"));
        QCOMPARE(k.size(), std::size_t(4));
        QCOMPARE(k[0].first, s("bezeichnung"));
        QCOMPARE(k[1], std::make_pair(s("nummer"), s(".sku")));
        QCOMPARE(k[3], std::make_pair(s("seitenart"), s("einzel")));
        // The page kind is part of the key, so a single page and a tiered page with identical
        // elements stay two separate layouts.
        QVERIFY(layoutschluessel(rollen, s("einzel")) != layoutschluessel(rollen, s("staffel")));
        // An empty kind is written out as "unbekannt", so the last pair always has a value.
        QCOMPARE(layoutschluessel(rollen, QString()).back().second, s("unbekannt"));
        // Structured data without element positions yields no roles, and nothing would distinguish
        // one layout from another.
        QVERIFY(!layout_geeignet(dom_rollensignaturen(seite_von(NUR_DATEN))));
        // Price and tiers are not sufficient without a name or number element.
        QVERIFY(!layout_geeignet(j(R"J({"preis": [".p"], "staffel": [".s"]})J")));

        // The lowest free number is used, not the highest plus one: with 1 and 3 taken, the gap at
        // 2 is filled.
        QCOMPARE(auto_vorlagenname(j(R"J([{"name": "Automatisch erkannt 1"}, {"name": "Automatisch erkannt 3"}])J")),
                 s("Automatisch erkannt 2"));
        QCOMPARE(auto_vorlagenname(Json::array()), s("Automatisch erkannt 1"));
    }

    // Discovery's fields from recorded answers.
    void entdeckung_data() {
        QTest::addColumn<QString>("antwort");
        QTest::addColumn<QString>("formbasis");
        QTest::addColumn<int>("ausgang");
        QTest::addColumn<QStringList>("namen");
        QTest::addColumn<QString>("erster_weg");
        QTest::addColumn<QString>("art");
        // What is absent matters as well: the unit "1 l" has text but no path, and tiers and
        // availability were not found, so none of them becomes a field.
        const QStringList seite_a_namen = {s("Preis"), s("Bezeichnung beim Händler"), s("Artikelnummer des Händlers"), s("Grundpreis")};
        // The recorded main path is "div.kaufbox > span.preis", but the field gets the alternative
        // "span.preis".
        QTest::newRow("seite") << s(SEITE_A) << s("[]") << int(Entdeckung::felder_gefunden) << seite_a_namen
                               << s("span.preis") << s("einzel");
        // The sku is empty, yet a number field is built because the structured data holds other
        // numbers. All fields can thus come from the data with no page finding at all.
        QTest::newRow("nur daten") << s(NUR_DATEN) << s("[]") << int(Entdeckung::felder_gefunden)
                                   << QStringList{s("Preis"), s("Bezeichnung beim Händler"), s("Artikelnummer des Händlers")}
                                   << s("@price") << s("einzel");
        // A structured price of 0 ends discovery with kein_preis, although the page shows 4,50.
        // The columns after the outcome stay empty because the test stops there.
        QTest::newRow("datenpreis 0") << s(R"J({"daten": {"price": "0", "name": "x y"}, "seite": [{"art": "preis", "gefunden": true, "selektor": ".p", "text": "4,50"}]})J")
                                      << s("[]") << int(Entdeckung::kein_preis) << QStringList() << QString() << QString();
        // Both stored values contradict what was read and nothing agrees, so no fields are
        // proposed.
        QTest::newRow("name und nummer widersprechen")
            << s(SEITE_A)
            << s(R"J([{"name": "Bezeichnung beim Händler", "letzter_wert": "Kaffee Bohnen Espresso"},
                     {"name": "Artikelnummer des Händlers", "letzter_wert": "ZZ-999"}])J")
            << int(Entdeckung::keine_identitaet) << QStringList() << QString() << QString();
        // The form base knows no number here, so just one contradiction remains. That does not
        // stop discovery, and the contradicting name field is kept in the list too.
        QTest::newRow("nur name widerspricht: feld bleibt")
            << s(SEITE_A) << s(R"J([{"name": "Bezeichnung beim Händler", "letzter_wert": "Kaffee Bohnen Espresso"}])J")
            << int(Entdeckung::felder_gefunden) << seite_a_namen << s("span.preis") << s("einzel");
        // "ab Menge" contains no amount, so there is no tier price and the page stays "einzel".
        // The tier quantity from the structured data is still taken over as a field.
        QTest::newRow("staffel ohne zahl")
            << s(R"J({"daten": {"staffelmenge": "1 | 10"}, "seite": [{"art": "preis", "gefunden": true, "selektor": "span.preis", "text": "3,00 €"},
                  {"art": "nummer", "gefunden": true, "selektor": "span.sku", "text": "A1"},
                  {"art": "staffel", "gefunden": true, "selektor": "td.st", "text": "ab Menge"}]})J")
            << s("[]") << int(Entdeckung::felder_gefunden)
            << QStringList{s("Preis"), s("Artikelnummer des Händlers"), s("Staffelmenge")} << s("span.preis") << s("einzel");
        // With the amount "2,50 €" the tier finding becomes a field, and this alone turns the page
        // kind into "staffel". The answer has no "daten" key.
        QTest::newRow("staffelseite")
            << s(R"J({"seite": [{"art": "preis", "gefunden": true, "selektor": "span.preis", "text": "3,00 €"},
                  {"art": "nummer", "gefunden": true, "selektor": "span.sku", "text": "A1"},
                  {"art": "staffel", "gefunden": true, "selektor": "td.st", "text": "2,50 €"}]})J")
            << s("[]") << int(Entdeckung::felder_gefunden)
            << QStringList{s("Preis"), s("Artikelnummer des Händlers"), s("Staffelpreis")} << s("span.preis") << s("staffel");
    }
    void entdeckung() {
        QFETCH(QString, antwort);
        QFETCH(QString, formbasis);
        QFETCH(int, ausgang);
        QFETCH(QStringList, namen);
        QFETCH(QString, erster_weg);
        QFETCH(QString, art);
        const Json a = j(antwort.toStdString());
        const Json daten = a.contains("daten") ? a["daten"] : Json::object();
        const Entdeckung e = entdeckte_felder(daten, seitenfunde(a), j(formbasis.toStdString()));
        QCOMPARE(int(e.ausgang), ausgang);
        // Without fields there is no first path and no kind to compare, and e.felder[0] must not
        // be accessed.
        if (ausgang != int(Entdeckung::felder_gefunden)) return;
        // The fetched variable hides the helper function of the same name, so the helper has to be
        // called with a leading "::".
        QCOMPARE(::namen(e.felder).join(u'|'), namen.join(u'|'));
        // Later steps look up the finding of a field by its index, so both lists must have the
        // same length.
        QCOMPARE(e.funde.size(), e.felder.size());
        QCOMPARE(QString::fromStdString(e.felder[0]["selektor"].get<std::string>()), erster_weg);
        QCOMPARE(e.art, art);
    }

    void nur_daten_pfade() {
        // A structured price keeps the page's element paths as fall-backs.
        const Json a = j(R"J({"daten": {"price": "12.99", "name": "Milchreis Vanille"},
            "seite": [{"art": "preis", "gefunden": true, "selektor": "div.preis", "varianten": ["span.betrag"], "text": "12,99"}]})J");
        // Name and price are in the structured data, while the page contributes a price element.
        // The structured price leads and the page element is kept for the case that the data
        // disappears.
        const Entdeckung e = entdeckte_felder(a["daten"], seitenfunde(a), Json::array());
        QCOMPARE(e.felder[0]["selektor"].get<std::string>(), std::string("@price"));
        // Fresh fields hold their alternatives as a real JSON array, main page path first. Stored
        // variants, as in variantensignaturen, can hold the same list as text, so readers have to
        // cope with both forms.
        QCOMPARE(e.felder[0]["selektor_alt"], j(R"J(["div.preis", "span.betrag"])J"));
        QCOMPARE(e.funde[0]["quelle"].get<std::string>(), std::string("daten"));
    }

    void zusammenfuehren() {
        const Json variante = j(R"J([{"name": "Preis", "selektor": "v.p", "ist_preis": true},
            {"name": "Bezeichnung beim Händler", "selektor": "v.b"},
            {"name": "Produktbild", "selektor": "@image"},
            {"name": "Aktionspreis", "selektor": "v.a", "ist_preis": true}])J");
        const Json entdeckt = j(R"J([{"name": "Preis", "selektor": "e.p", "ist_preis": true},
            {"name": "Bezeichnung beim Händler", "selektor": "e.b"},
            {"name": "Verfügbarkeit", "selektor": "e.v"}])J");
        // Fields are matched by name. The variant sets the order, a discovered field of the same
        // name replaces its entry in place, and new ones are appended. "Produktbild" and
        // "Aktionspreis" stay because discovery found nothing for them, and "Verfügbarkeit" goes
        // to the end.
        const Json liste = felder_zusammenfuehren(variante, entdeckt);
        QCOMPARE(::namen(liste), (QStringList{s("Preis"), s("Bezeichnung beim Händler"), s("Produktbild"), s("Aktionspreis"), s("Verfügbarkeit")}));
        QCOMPARE(liste[0]["selektor"].get<std::string>(), std::string("e.p"));
        QCOMPARE(liste[1]["selektor"].get<std::string>(), std::string("e.b"));
        QCOMPARE(liste[3]["selektor"].get<std::string>(), std::string("v.a"));
    }

    // A page without a price: identity or page state with form score.
    void ohne_preis_data() {
        QTest::addColumn<QString>("varianten");
        // Values the variants have read themselves, keyed "variant:field" with both counted from
        // 0. "1:2" is thus the number field of variant B.
        QTest::addColumn<QString>("bestes");
        QTest::addColumn<QString>("antwort");
        // Index of the chosen variant; -1 stands for no choice, and the remaining columns are then
        // not looked at.
        QTest::addColumn<int>("nummer");
        QTest::addColumn<bool>("automatisch");
        QTest::addColumn<QString>("grundanfang");
        // A and B differ only in the additional field "Extra" of A, so that a choice between them
        // depends on that field.
        const char* zwei = R"J([{"name": "A", "felder": [{"name": "Preis", "selektor": "x", "ist_preis": true},
            {"name": "Bezeichnung", "selektor": "h1"}, {"name": "Artikelnummer", "selektor": ".sku"}, {"name": "Extra", "selektor": ".e"}]},
            {"name": "B", "felder": [{"name": "Preis", "selektor": "x", "ist_preis": true},
            {"name": "Bezeichnung", "selektor": "h1"}, {"name": "Artikelnummer", "selektor": ".sku"}]}])J";
        QTest::newRow("nichts bestaetigt, kein zustand") << s(zwei) << s("{}") << s("{}") << -1 << false << QString();
        // Both variants read name and number. For A that is two of four fields with "Extra" left
        // open, for B two of three, so B wins despite its later position.
        QTest::newRow("eigene lesung, weniger felder gewinnt")
            << s(zwei) << s(R"J({"0:1": "Milch", "0:2": "A1", "1:1": "Milch", "1:2": "A1"})J") << s("{}") << 1 << false
            << s("Produktlayout über Bezeichnung und Artikelnummer erkannt; Vorlage „B“");
        // No name was read, so the structured data has to confirm the layout. The single reading
        // for A does not help it against the leaner B, and the result is marked as automatic
        // because paths are changed.
        QTest::newRow("aus daten uebernommen")
            << s(zwei) << s(R"J({"0:2": "A1"})J") << s(R"J({"daten": {"name": "Milch", "sku": "", "gtin": "400", "mpn": "M"}})J") << 1
            << true << s("Produktlayout");
        // A page state without text carries no weight, and with nothing read and an empty form
        // base no variant qualifies.
        QTest::newRow("zustand ohne text: form reicht nicht")
            << s(zwei) << s("{}") << s(R"J({"zustand": {"art": "nicht_verfuegbar", "text": ""}})J") << -1 << false << QString();
    }
    void ohne_preis() {
        QFETCH(QString, varianten);
        QFETCH(QString, bestes);
        QFETCH(QString, antwort);
        QFETCH(int, nummer);
        QFETCH(bool, automatisch);
        QFETCH(QString, grundanfang);
        std::map<QString, QString> b;
        // Kept in a variable of its own because items() refers to the object it was called on; a
        // temporary in the loop header would be gone before the first pass.
        const Json bestes_json = j(bestes.toStdString());
        for (const auto& [k, v] : bestes_json.items()) b[QString::fromStdString(k)] = QString::fromStdString(v.get<std::string>());
        const Json a = j(antwort.toStdString());
        const Json daten = a.contains("daten") ? a["daten"] : Json::object();
        const Json zustand = a.contains("zustand") ? a["zustand"] : Json::object();
        const auto w = ohne_preis_waehlen(j(varianten.toStdString()), b, zustand, seitenfunde(a), daten, Json::array(), QString());
        // The function returns an empty optional when no variant is admitted, which corresponds to
        // -1 in the table.
        QCOMPARE(w.has_value(), nummer >= 0);
        if (!w) return;
        QCOMPARE(w->nummer, nummer);
        QCOMPARE(w->automatisch, automatisch);
        // Just the beginning is compared, so the rows can leave the rest of the sentence open.
        QVERIFY2(w->grund.startsWith(grundanfang), qPrintable(w->grund));
        // Fields 1 and 2 are name and number in both variants, and the price in field 0 is not
        // touched here.
        if (automatisch) {
            // The name field is redirected to the structured name, its old path kept behind.
            QCOMPARE(w->felder[1]["selektor"].get<std::string>(), std::string("@name"));
            QCOMPARE(w->felder[1]["selektor_alt"], j(R"J(["h1"])J"));
            // The number from the first non-empty of sku, gtin, mpn.
            QCOMPARE(w->felder[2]["selektor"].get<std::string>(), std::string("@gtin"));
        }
    }

    void ohne_preis_zustand_form() {
        // A page state admits a variant whose form is 8 or more.
        const Json varianten = j(R"J([{"name": "A", "felder": [{"name": "Preis", "selektor": ".p", "ist_preis": true},
                                      {"name": "Gewicht", "selektor": ".g"}]}])J");
        const Json zustand = j(R"J({"art": "nicht_verfuegbar", "text": "Artikel aktuell nicht verfügbar"})J");
        // Shares two field names with the variant, price and weight. Their paths differ and a
        // third field is unknown to the variant, yet the form reaches the threshold of 8.
        const Json basis8 = j(R"J([{"name": "Preis", "selektor": ".x"}, {"name": "Gewicht", "selektor": ".y"}, {"name": "Farbe", "selektor": ""}])J");
        // Has just the price in common, though with the same path, and stays one point short at 7.
        const Json basis7 = j(R"J([{"name": "Preis", "selektor": ".p"}, {"name": "Farbe", "selektor": ""}, {"name": "Dicke", "selektor": ""}])J");
        // No readings, no page findings and no structured data: the decision depends on the page
        // state and the form score alone.
        const auto ja = ohne_preis_waehlen(varianten, {}, zustand, Json::object(), Json::object(), basis8, QString());
        QVERIFY(ja);
        // The reason starts with the page's own text and states that no price was stored, so that
        // the kept variant is not mistaken for a successful price reading.
        QCOMPARE(ja->grund, s("Artikel aktuell nicht verfügbar – vorhandene Vorlage „A“ beibehalten; kein Preis gespeichert"));
        QVERIFY(!ohne_preis_waehlen(varianten, {}, zustand, Json::object(), Json::object(), basis7, QString()));
    }

    // Candidate scoring in a checking run.
    void kandidaten() {
        // Three cases in one list: a variant without a price field, a single-price variant with
        // outdated paths and one field that cannot be found, and a tiered variant for a page
        // without tiers.
        const Json varianten = j(R"J([
            {"name": "OhnePreis", "art": "einzel", "felder": [{"name": "Bezeichnung", "selektor": "h1.alt"}, {"name": "Produktbild", "selektor": "@image"}]},
            {"name": "Preis", "art": "einzel", "felder": [{"name": "Preis", "selektor": "span.alt", "ist_preis": true},
                {"name": "Bezeichnung", "selektor": "h1.alt"}, {"name": "Farbe", "selektor": ".f"}]},
            {"name": "Staffel", "art": "staffel", "felder": [{"name": "Preis", "selektor": "span.alt", "ist_preis": true}]}])J");
        const Json a = j(SEITE_A);
        const Json seite = seitenfunde(a);
        // Sums up what the page offers before the variants are rated. SEITE_A has a name and a
        // number, but its tier entry was not found.
        const Erkennungslage lage = erkennungslage(Json::object(), seite, varianten, {});
        QVERIFY(lage.hat_name && lage.hat_nummer && !lage.staffel_erkannt);
        // Both maps of the variants' own readings are empty, so values can come from the page
        // findings alone. This also shows that variants with outdated paths are still rated.
        const Json k = kandidaten_bewerten(varianten, {}, {}, Json::object(), seite, lage);
        QCOMPARE(k.size(), std::size_t(3));
        // The list is sorted by points, best first, and "nummer" keeps the index into the original
        // variants. After sorting, the position in the list no longer tells which variant is
        // meant.
        QCOMPARE(k[0]["nummer"].get<int>(), 1);
        // 10 price + 2x2 auto + 2 read + 4 kind bonus - 0.25 for "Farbe"
        QCOMPARE(k[0]["punkte"].get<double>(), 19.75);
        // The outdated path "span.alt" is replaced in the candidate's copy of the fields by the
        // one found on the page.
        QCOMPARE(k[0]["felder"][0]["selektor"].get<std::string>(), std::string("span.preis"));
        // Fields without a value are listed by name; one such field is enough to make the
        // candidate incomplete.
        QCOMPARE(k[0]["fehlend"], j(R"J(["Farbe"])J"));
        QVERIFY(!k[0]["vollstaendig"].get<bool>());
        // The list of findings has one entry per field, with null in the place of "Farbe", so the
        // indices stay aligned.
        QCOMPARE(k[0]["funde"][2], Json());
        // The order of the two weaker candidates is left open here, so the variant without a price
        // is looked up by its number.
        const Json& ohne = k[2]["nummer"].get<int>() == 0 ? k[2] : k[1];
        QCOMPARE(ohne["nummer"].get<int>(), 0);
        // The variant has two fields but one required field: the product image does not count.
        QCOMPARE(ohne["pflichtfelder"].get<int>(), 1);

        // Without name and number evidence a priced variant needs an "@price" path.
        const Erkennungslage ohne_identitaet{false, true, false};
        // Just the variant without a price field survives, as the page price comes from an element
        // and not from the structured data.
        const Json ohne_id = kandidaten_bewerten(varianten, {}, {}, Json::object(), seite, ohne_identitaet);
        QCOMPARE(ohne_id.size(), std::size_t(1));
        QCOMPARE(ohne_id[0]["nummer"].get<int>(), 0);
        // The same call with a structured price: the price fields can now use "@price", and all
        // three variants are back, the tiered one included.
        const Json mit_daten = kandidaten_bewerten(varianten, {}, {}, j(R"J({"price": "9.99"})J"), seite, ohne_identitaet);
        QCOMPARE(mit_daten.size(), std::size_t(3));

        // At most three of the open fields are named, so "d" and "e" are missing from the text
        // although the count of 2 out of 7 covers them. The additional notes follow, separated by
        // semicolons.
        QCOMPARE(anpassungsgrund(j(R"J({"gelesen": 2, "pflichtfelder": 7, "fehlend": ["a", "b", "c", "d", "e"]})J"), s("V"), {s("x"), s("y")}),
                 s("Vorlage „V“ mit automatischer Preisfindung angepasst; 2 von 7 Feldern erkannt, offen: a, b, c; x; y"));
    }

    void kandidat_preis_ohne_zahl() {
        // A price read by the variant itself is judged by its own reading record.
        const Json varianten = j(R"J([{"name": "A", "felder": [{"name": "Preis", "selektor": ".p", "ist_preis": true}]}])J");
        const Erkennungslage lage{false, true, true};
        // The value and its reading record are held in two maps under the same key, here field 0
        // of variant 0. They belong together and are changed together below.
        std::map<QString, QString> bestes{{s("0:0"), s("ab Lager")}};
        std::map<QString, Json> treffer{{s("0:0"), j(R"J({"text": "ab Lager", "selektor": ".p"})J")}};
        // The path did hit an element, but "ab Lager" contains no amount. As page and data are
        // empty, no other price can step in and the variant drops out completely.
        QVERIFY(kandidaten_bewerten(varianten, bestes, treffer, Json::object(), Json::object(), lage).empty());
        bestes[s("0:0")] = s("4,99 €");
        treffer[s("0:0")] = j(R"J({"text": "4,99 €", "selektor": ".p"})J");
        // Same variant and same path, now with an amount in the text: this alone makes it a
        // candidate.
        QCOMPARE(kandidaten_bewerten(varianten, bestes, treffer, Json::object(), Json::object(), lage).size(), std::size_t(1));
    }

    // Another product's page: a contradiction with nothing that agrees.
    void fremde_seite_data() {
        QTest::addColumn<QString>("antwort");
        QTest::addColumn<QString>("formbasis");
        QTest::addColumn<bool>("fremd");
        // Name and number as stored at the last reading; both differ from SEITE_A.
        const QString beide = s(R"J([{"name": "Bezeichnung beim Händler", "letzter_wert": "Kaffee Bohnen Espresso"},
                                     {"name": "Artikelnummer des Händlers", "letzter_wert": "ZZ-999"}])J");
        // Two contradictions and no agreement: this is the one row in which the page counts as
        // foreign.
        QTest::newRow("name und nummer widersprechen") << s(SEITE_A) << beide << true;
        // "ab 1234" and "AB-1234" are equal once case and separators are ignored. The matching
        // number outweighs the contradicting name, as shops do reword their titles.
        QTest::newRow("nummer stimmt") << s(SEITE_A)
                                       << s(R"J([{"name": "Bezeichnung beim Händler", "letzter_wert": "Kaffee Bohnen Espresso"},
                                                 {"name": "Artikelnummer des Händlers", "letzter_wert": "ab 1234"}])J")
                                       << false;
        // A single contradicting name is not sufficient, in line with discovery, which keeps its
        // fields in the same situation.
        QTest::newRow("nur name bekannt und widersprechend")
            << s(SEITE_A) << s(R"J([{"name": "Bezeichnung beim Händler", "letzter_wert": "Kaffee Bohnen Espresso"}])J") << false;
        // Name and sku come from the structured data and agree with the stored values, so the
        // empty page does no harm.
        QTest::newRow("daten gehen vor der seite")
            << s(R"J({"daten": {"name": "Kaffee Bohnen Espresso", "sku": "ZZ-999"}, "seite": []})J") << beide << false;
        // Without stored values there is nothing to contradict, so a first reading is never
        // rejected as foreign.
        QTest::newRow("nie gelesen") << s(SEITE_A) << s("[]") << false;
        // The reverse case: values are stored, but the page shows neither name nor number to hold
        // against them.
        QTest::newRow("seite ohne identitaet") << s(R"J({"seite": [{"art": "preis", "gefunden": true, "selektor": ".p", "text": "1,00"}]})J")
                                               << beide << false;
    }
    void fremde_seite() {
        QFETCH(QString, antwort);
        QFETCH(QString, formbasis);
        QFETCH(bool, fremd);
        const Json a = j(antwort.toStdString());
        const Json daten = a.contains("daten") ? a["daten"] : Json::object();
        QCOMPARE(seite_fremd(daten, seitenfunde(a), j(formbasis.toStdString())), fremd);
    }

    // The identity check on the cases its normalisation decides.
    void identitaet_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<QString>("gelesen");
        QTest::addColumn<bool>("konflikt");
        // Digits are part of a number's identity; the common "X" does not make two articles the
        // same.
        QTest::newRow("x-100 gegen x-200") << s("Artikelnummer") << s("X-100") << s("X-200") << true;
        // Case, "ß" against "ss" and hyphen against space are evened out before the comparison, so
        // both sides become equal.
        QTest::newRow("sz als ss") << s("Artikelnummer") << s("STRASSE-12") << s("straße 12") << false;
        // Names conflict when they have no word in common. "1000" occurs in both but consists of
        // digits alone and does not count as a word.
        QTest::newRow("ziffern keine woerter") << s("Bezeichnung") << s("Milch 1000 Bio") << s("Kaffee 1000 Bohnen") << true;
        // "500ml" mixes digits and letters and does count, so this one common word is enough to
        // avoid a conflict, although the products differ.
        QTest::newRow("gemischte worte") << s("Bezeichnung") << s("Saft 500ml Apfel") << s("Kaffee 500ml Bohnen") << false;
        // "Weisse" and "Weiße" are the same word after normalisation; the differing second word
        // does not matter.
        QTest::newRow("sz im namen") << s("Bezeichnung") << s("Weisse Bohnen") << s("Weiße Erbsen") << false;
        // Prices are expected to change, so a different price never speaks against the identity of
        // the product.
        QTest::newRow("preisfeld nie") << s("Preis") << s("1,00") << s("2,00") << false;
    }
    void identitaet() {
        QFETCH(QString, name);
        QFETCH(QString, gespeichert);
        QFETCH(QString, gelesen);
        QFETCH(bool, konflikt);
        Json feld = Json::object();
        feld["name"] = name.toStdString();
        // The price mark is derived from the name, so that the last row is a price field in both
        // respects.
        feld["ist_preis"] = name == s("Preis");
        // The form base gets the same name as the field, so that the stored value can be assigned
        // to it. The byte arrays from toUtf8() live until the end of the full expression, long
        // enough for basis_mit to copy them.
        QCOMPARE(identitaetskonflikt(feld, Json(gelesen.toStdString()),
                                     basis_mit(name.toUtf8().constData(), gespeichert.toUtf8().constData())),
                 konflikt);
    }
};

// Supplies main() and runs the slots of the class. As Q_OBJECT is used in a .cpp file, the
// generated .moc file must be included below, after the class definition; without it the
// meta-object is undefined and linking fails.
QTEST_MAIN(TestEntdeckungRegeln)
#include "test_entdeckung_regeln.moc"

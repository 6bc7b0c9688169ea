// The template run's page-free rules: field kinds, verified numbers, scoring, identity and
// form, path robustness, the read job, the choice and the run summary; and the run object's
// timing values and its start with nothing to check.

#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "db/feldliste.h"
#include "vorlagenlauf/vorlagenlauf.h"

#include <QSignalSpy>
#include <QtTest>

#include <map>

// Feeds the template run's rule functions with small hand-built JSON records and compares what
// comes back. The builders below make fields, variants, hits and evaluation records, so that a
// case spells out only what matters to it. Texts, hits, read jobs and answers meet through keys of
// the form "variant:field", counted from 0: "1:0" is the first field of the second variant. Most
// rules get their input from a _data slot whose rows the slot of the same name fetches. The last
// three tests build a real run object over a database and look at its members directly. The
// declaration here lets a Json travel through a QVariant, as test columns and recorded signal
// arguments do.
Q_DECLARE_METATYPE(basis::Json)

using basis::Json;
using namespace vorlagenlauf;

namespace {

// The literals hold umlauts, ß and the euro sign, so they must be decoded as UTF-8 and this file
// must stay saved as UTF-8.
QString s(const char* t) { return QString::fromUtf8(t); }
Json j(const char* text) { return basis::json_lesen(text); }

// The alt argument takes two forms. j("[...]") gives a real array, while Json("[...]") gives a
// string holding JSON text; several tests use the string form on purpose, so the two are not
// interchangeable here.
Json feld(const char* name, bool preis, const char* selektor = "", const Json& alt = Json()) {
    Json f = Json::object();
    f["name"] = name;
    f["selektor"] = selektor;
    // Left out, alt is a null Json and becomes an empty list, so a plain field has no fall-back
    // paths.
    f["selektor_alt"] = alt.is_null() ? Json::array() : alt;
    f["ist_preis"] = preis;
    return f;
}

// The image field, which the rules leave out: bewerten does not count it, and form_score takes a
// basis with nothing else as no basis.
Json bild() { return feld("Produktbild", false, "@image"); }

// An empty art is allowed; bewertung uses it to see the kind come out as "unbekannt".
Json variante(const char* name, Json felder, const char* art = "einzel") {
    Json v = Json::object();
    v["name"] = name;
    v["art"] = art;
    v["felder"] = std::move(felder);
    return v;
}

// The id is fixed at "0:0" even where a test files the hit under another key, as bewertung does
// with "1:0".
Json treffer(const char* text, const char* selektor = ".preis", const char* quelle = "") {
    Json t = Json::object();
    t["id"] = "0:0";
    t["ok"] = true;
    t["text"] = text;
    t["selektor"] = selektor;
    // Without a source the key is absent rather than empty, so the readers of a hit also meet
    // records that lack it.
    if (*quelle) t["quelle"] = quelle;
    return t;
}

// A field as stored for the article, with the value last read. That value is what a newly read
// name or number is compared with; an empty one means nothing was read before.
Json basiszeile(const char* name, const char* selektor, const char* letzter_wert, bool preis = false) {
    Json z = feld(name, preis, selektor);
    z["letzter_wert"] = letzter_wert;
    return z;
}

// One evaluation record in the form the choice reads.
Json eval(int nummer, int punkte, bool voll, int identitaet, int form, int preise, int gelesen = 2,
          int konflikte = 0, bool preis_ok = true, int felder = 3) {
    // All values are set by hand and need not agree with each other: a record may be complete with
    // 2 of 3 fields read. That lets a test vary one criterion of the choice at a time.
    Json b = Json::object();
    b["nummer"] = nummer;
    b["name"] = "V" + std::to_string(nummer);
    b["art"] = "einzel";
    b["punkte"] = punkte;
    b["gelesen"] = gelesen;
    // One argument fills both price counts, so these records never have a price field whose price
    // is missing.
    b["preisfelder"] = preise;
    b["preise"] = preise;
    b["identitaet"] = identitaet;
    b["identitaetskonflikte"] = konflikte;
    b["form"] = form;
    b["preis_ok"] = preis_ok;
    b["felder"] = felder;
    b["fehlend"] = Json::array();
    b["vollstaendig"] = voll;
    return b;
}

}  // namespace

// QtTest calls the private slots in the order they are declared, each x_data before its x. The
// object has no members, so no test leans on what another left behind.
class TestVorlagenlaufRegeln : public QObject {
    Q_OBJECT

private slots:
    // The name rules are tried in a fixed order and the first that applies decides. The rows
    // therefore use names that fit more than one rule.
    void feldarten_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("preis");
        QTest::addColumn<QString>("art");
        // The name holds a word for the unit price and one for tiers; the unit price is asked
        // first.
        QTest::newRow("grundpreis gewinnt vor staffel") << s("Grundpreis Staffel") << true << s("grundpreis");
        QTest::newRow("unit price") << s("Unit Price") << true << s("grundpreis");
        // The quantity word beats the price flag, so a tier quantity wrongly marked as a price
        // does not turn into a tier price.
        QTest::newRow("staffelmenge auch als preis") << s("Staffelmenge") << true << s("staffelmenge");
        QTest::newRow("staffelpreis") << s("Staffelpreis") << true << s("staffel");
        QTest::newRow("staffelwort ohne preis hat keine art") << s("Staffelpreis") << false << QString();
        // A tier word without the price flag gives no kind and also ends the search, so "Menge" is
        // not looked at any more.
        QTest::newRow("staffelwort sperrt spaetere regeln") << s("Bulk Menge") << false << QString();
        QTest::newRow("ean") << s("EAN") << false << s("nummer");
        QTest::newRow("bezeichnung") << s("Bezeichnung beim Händler") << false << s("bezeichnung");
        QTest::newRow("lagerbestand") << s("Lagerbestand") << false << s("verfuegbar");
        // Case folding has to cover Ü as well as the plain letters, or a name in capitals would
        // miss the rule.
        QTest::newRow("verfügbarkeit mit umlaut") << s("VERFÜGBARKEIT") << false << s("verfuegbar");
        QTest::newRow("nettoinhalt") << s("Nettoinhalt") << false << s("einheit");
        QTest::newRow("tier in einem anderen wort") << s("Sortierung") << false << QString();
        QTest::newRow("preis") << s("Preis") << true << s("preis");
        // The word alone is not enough for this kind; the field must also be flagged as a price.
        QTest::newRow("preis ohne preisflag") << s("Preis") << false << QString();
    }
    void feldarten() {
        QFETCH(QString, name);
        QFETCH(bool, preis);
        QFETCH(QString, art);
        // The temporary byte array lives until the end of the full expression, and by then feld
        // has copied the name. An expected QString() also matches an empty result, since null and
        // empty strings compare equal.
        QCOMPARE(feldart(feld(name.toUtf8().constData(), preis)), art);
    }

    void zahlen_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("selektor");
        QTest::addColumn<QString>("quelle");
        QTest::addColumn<double>("erwartet");  // -1: no number
        QTest::newRow("preistext") << s("12,99 €") << s(".preis") << QString() << 12.99;
        // Structured values use the point as decimal mark, shop texts the comma. A hit counts as
        // structured through its source, as here, or through a path beginning with "@", as in the
        // next row.
        QTest::newRow("strukturiert ueber quelle") << s("12.5") << s(".x") << s("daten") << 12.5;
        QTest::newRow("strukturiert ueber @") << s("19.90") << s("@price") << QString() << 19.9;
        QTest::newRow("text ohne zahl") << s("ab Lager") << s(".preis") << QString() << -1.0;
        QTest::newRow("leerer text") << QString() << s(".preis") << QString() << -1.0;
    }
    void zahlen() {
        QFETCH(QString, text);
        QFETCH(QString, selektor);
        QFETCH(QString, quelle);
        QFETCH(double, erwartet);
        const auto z = zahl(treffer(text.toUtf8().constData(), selektor.toUtf8().constData(), quelle.toUtf8().constData()));
        if (erwartet < 0) QVERIFY(!z);
        else {
            // QVERIFY leaves the test when there is no number, so the dereference below is reached
            // only with a value.
            QVERIFY(z);
            QCOMPARE(*z, erwartet);
        }
        // A record without any text, or no record at all, gives no number. This is checked again
        // for each row.
        QVERIFY(!zahl(Json::object()));
        QVERIFY(!zahl(Json()));
    }

    // One article, three variants: what each field outcome does to the record.
    void bewertung() {
        // The three variants differ in outcome: the first reads everything, the second reads a
        // price text without a number and a foreign name, and the third has no field that counts.
        const Json varianten = Json::array(
            {variante("Einzel", Json::array({feld("Preis", true, ".p"), feld("Bezeichnung", false, "h1"),
                                             feld("Artikelnummer", false, ".sku"), bild()})),
             variante("Ohne Zahl", Json::array({feld("Preis", true, ".q"), feld("Bezeichnung", false, "h2")}), ""),
             variante("Nur Bild", Json::array({bild()}))});
        // The article's known values. The first variant's name shares "Vollmilch" with them and
        // its "ab 1234" folds to the same number as "AB-1234"; the second variant's name shares no
        // word.
        const Json basis = Json::array({basiszeile("Bezeichnung", "h1", "Bio Vollmilch frisch"),
                                        basiszeile("Artikelnummer", ".sku", "AB-1234")});
        std::map<QString, QString> bestes = {{s("0:0"), s("1,99 €")}, {s("0:1"), s("Vollmilch laktosefrei")},
                                             {s("0:2"), s("ab 1234")},  {s("1:0"), s("ab Lager")},
                                             {s("1:1"), s("Kaffee Bohnen Espresso")}};
        // Only the price fields have hit records, because a price is accepted by its record while
        // name and number are judged from the text map.
        std::map<QString, Json> hits = {{s("0:0"), treffer("1,99 €", ".p")}, {s("1:0"), treffer("ab Lager", ".q")}};
        const Json b = bewerten(varianten, bestes, hits, basis, s("Einzel"));
        QCOMPARE(b.size(), std::size_t(3));

        // 3 points for a price with a number and 2 each for the matching name and number, 7 in
        // all.
        QCOMPARE(b[0]["punkte"].get<int>(), 3 + 2 + 2);
        QCOMPARE(b[0]["gelesen"].get<int>(), 3);
        QCOMPARE(b[0]["preise"].get<int>(), 1);
        QCOMPARE(b[0]["identitaet"].get<int>(), 2);
        QCOMPARE(b[0]["felder"].get<int>(), 3);  // the image field is not counted
        QVERIFY(b[0]["vollstaendig"].get<bool>());
        QVERIFY(b[0]["form"].get<int>() >= 30);  // the article's current template

        // A price without a number, a contradicting name: -6 for the name, incomplete.
        QCOMPARE(b[1]["punkte"].get<int>(), 1 + 2 - 8);
        QCOMPARE(b[1]["gelesen"].get<int>(), 1);
        QCOMPARE(b[1]["preisfelder"].get<int>(), 1);
        QCOMPARE(b[1]["preise"].get<int>(), 0);
        QCOMPARE(b[1]["identitaet"].get<int>(), 0);
        QCOMPARE(b[1]["identitaetskonflikte"].get<int>(), 1);
        // False because there is a price text that holds no number. An absent text does not clear
        // the flag, as the case without any texts shows further down.
        QVERIFY(!b[1]["preis_ok"].get<bool>());
        // Each open field is listed by name, with the reason in brackets when something was read
        // but could not be used.
        QCOMPARE(b[1]["fehlend"], j(R"J(["Preis (keine Zahl)", "Bezeichnung (abweichendes Produkt)"])J"));
        QCOMPARE(b[1]["art"], Json("unbekannt"));

        QCOMPARE(b[2]["felder"].get<int>(), 0);
        QCOMPARE(b[2]["gelesen"].get<int>(), 0);
        // With no counted field nothing is missing, yet the variant must not pass as complete, or
        // a template holding only an image would look like a full success.
        QVERIFY(!b[2]["vollstaendig"].get<bool>());
        QVERIFY(b[2]["preis_ok"].get<bool>());

        // A price field without any text leaves preis_ok true and names the bare field.
        const Json leer = bewerten(Json::array({varianten[0]}), {}, {}, basis, QString());
        QVERIFY(leer[0]["preis_ok"].get<bool>());
        QCOMPARE(leer[0]["fehlend"], j(R"(["Preis", "Bezeichnung", "Artikelnummer"])"));
        // Text in the best map but no hit record: no number.
        const Json ohne_hit = bewerten(Json::array({varianten[0]}), {{s("0:0"), s("1,99 €")}}, {}, basis, QString());
        QCOMPARE(ohne_hit[0]["preise"].get<int>(), 0);
    }

    // A conflict means that the page shows a different product than the one stored. It is reported
    // only when both values say enough to tell, so most rows here mark where the rule keeps
    // silent.
    void identitaet_data() {
        QTest::addColumn<QString>("feldname");
        QTest::addColumn<bool>("preis");
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<QString>("gelesen");
        QTest::addColumn<bool>("konflikt");
        // Case and separators are folded away before comparing: both sides become "ab1234".
        QTest::newRow("nummer normalisiert gleich") << s("Artikelnummer") << false << s("AB-1234") << s("ab 1234") << false;
        QTest::newRow("kurze nummern nie") << s("Artikelnummer") << false << s("12") << s("99") << false;
        QTest::newRow("nummer anders") << s("Artikelnummer") << false << s("X-100") << s("X-200") << true;
        // Three characters after folding are the shortest numbers that can conflict.
        QTest::newRow("drei zeichen anders") << s("Artikelnummer") << false << s("A-12") << s("A-13") << true;
        // "A-1" folds to two characters. One side being too short is enough for silence, whichever
        // side it is; the next row swaps them.
        QTest::newRow("zwei zeichen gegen drei") << s("Artikelnummer") << false << s("A-1") << s("A-13") << false;
        QTest::newRow("drei zeichen gegen zwei") << s("Artikelnummer") << false << s("A-13") << s("A 1") << false;
        // Folding must turn ß into ss. Lowering the letters alone would leave "strasse1" and
        // "straße1" different and report a conflict.
        QTest::newRow("ss gleich ß") << s("Artikelnummer") << false << s("STRASSE1") << s("straße1") << false;
        QTest::newRow("name gemeinsames wort") << s("Bezeichnung") << false << s("Bio Vollmilch frisch")
                                               << s("Vollmilch laktosefrei") << false;
        QTest::newRow("name ohne gemeinsames wort") << s("Bezeichnung") << false << s("Bio Vollmilch frisch")
                                                    << s("Kaffee Bohnen Espresso") << true;
        // These names share no word either, yet there is no conflict: missing overlap alone does
        // not decide.
        QTest::newRow("ein wort reicht nicht") << s("Bezeichnung") << false << s("Milch 1 Liter") << s("Kaffee Bohnen")
                                               << false;
        // Both names contain 1000. If bare digits counted as a shared word, the two products would
        // pass as the same.
        QTest::newRow("ziffern sind keine woerter") << s("Bezeichnung") << false << s("Kaffee 1000 Bohnen")
                                                    << s("Tee 1000 Blätter") << true;
        // "500ml" has letters in it, so it counts as a word and, being shared, prevents the
        // conflict.
        QTest::newRow("gemischte woerter zaehlen") << s("Bezeichnung") << false << s("Saft 500ml Orange")
                                                   << s("Wasser 500ml") << false;
        // Prices change on the same article, so a different price says nothing about its identity.
        QTest::newRow("preisfeld nie") << s("Preis") << true << s("1,00 €") << s("9,00 €") << false;
        QTest::newRow("nie gelesen") << s("Bezeichnung") << false << QString() << s("Kaffee Bohnen Espresso") << false;
        // Blanks alone count as nothing read.
        QTest::newRow("leer gelesen") << s("Bezeichnung") << false << s("Bio Vollmilch frisch") << s("   ") << false;
    }
    void identitaet() {
        QFETCH(QString, feldname);
        QFETCH(bool, preis);
        QFETCH(QString, gespeichert);
        QFETCH(QString, gelesen);
        QFETCH(bool, konflikt);
        // Kept in a variable because its data pointer is used in two separate statements.
        const QByteArray n = feldname.toUtf8();
        const Json basis = Json::array({basiszeile(n.constData(), ".x", gespeichert.toUtf8().constData(), preis)});
        QCOMPARE(identitaetskonflikt(feld(n.constData(), preis), Json(gelesen.toStdString()), basis), konflikt);
    }

    // The stored field of the very name is the reference before the first of the kind.
    void identitaet_bezug() {
        // Both stored fields are names of the same kind but of different products, so the result
        // shows which was taken as reference. The field with the equal name stands second: taking
        // the first of the kind would report a conflict with the coffee.
        const Json basis = Json::array({basiszeile("Produktname", "h2", "Kaffee Bohnen Espresso"),
                                        basiszeile("Bezeichnung beim Händler", "h1", "Bio Vollmilch frisch")});
        QVERIFY(!identitaetskonflikt(feld("Bezeichnung beim Händler", false), Json("Vollmilch laktosefrei"), basis));
        // No name matches: the first stored field of the kind.
        QVERIFY(identitaetskonflikt(feld("Artikeltitel", false), Json("Vollmilch laktosefrei"), basis));
        // Without stored fields there is nothing to contradict.
        QVERIFY(!identitaetskonflikt(feld("Artikeltitel", false), Json("Vollmilch"), Json()));
    }

    void formwert() {
        // form_score measures how closely a variant resembles the fields already stored for the
        // article, and adds 30 when the variant is the article's current template. The image row
        // gives nothing on either side.
        const Json basis = Json::array({basiszeile("Preis", "span.price", ""), basiszeile("Produktbild", "@image", "")});
        const Json v = variante("Staffel", Json::array({feld("Preis", true, "span.price"),
                                                        feld("Staffelpreis", true, "table.tiers td"),
                                                        feld("Staffelmenge", false, "table.tiers th"), bild()}));
        // The same comparison with and without the template bonus: 3, then 3 + 30 = 33.
        QCOMPARE(form_score(v, basis, QString()), 3);
        QCOMPARE(form_score(v, basis, s("Staffel")), 33);
        // Only the image field: no basis, no bonus.
        QCOMPARE(form_score(v, Json::array({basiszeile("Produktbild", "@image", "")}), s("Staffel")), 0);
        // With an empty basis the score stays 0 even for the current template, so the bonus cannot
        // stand alone.
        QCOMPARE(form_score(v, Json::array(), s("Staffel")), 0);
        // A variant with only the image field against three names; case counts; fall-backs gain nothing.
        const Json drei = Json::array({basiszeile("Preis", ".a", ""), basiszeile("Name", ".b", ""),
                                       basiszeile("Nummer", ".c", "")});
        // Three stored names against none cost 6 points; the bonus lifts the same comparison to
        // 24.
        QCOMPARE(form_score(variante("Leer", Json::array({bild()})), drei, QString()), -6);
        QCOMPARE(form_score(variante("Leer", Json::array({bild()})), drei, s("Leer")), 24);
        // One field on each side, but "preis" is not "Preis", and the stored path ".a" appears
        // only among the fall-backs. Nothing is gained and nothing lost.
        QCOMPARE(form_score(variante("Klein", Json::array({feld("preis", true, ".x", j(R"([".a"])"))})),
                            Json::array({basiszeile("Preis", ".a", "")}), QString()),
                 0);
    }

    // The expected values are written as sums to show the parts: a base of 180 less the path's
    // length, plus or minus extras. -10000 marks a path that is not to be used.
    void wegpunkte_data() {
        QTest::addColumn<QString>("weg");
        QTest::addColumn<int>("punkte");
        // A path beginning with "@" scores a flat 1000. The length limit that rejects the next row
        // does not apply to it.
        QTest::newRow("datenweg auch lang") << (s("@") + QString(300, u'x')) << 1000;
        QTest::newRow("261 zeichen") << QString(261, u'x') << -10000;
        // 260 is the longest path accepted. The deduction for length stops at 180, so the base is
        // used up exactly and the 45 remain.
        QTest::newRow("260 zeichen") << QString(260, u'x') << 180 - 180 + 45;
        // Six positional steps are too many. The path has 89 characters, so it is the count that
        // rejects it and not the length.
        QTest::newRow("sechs nth") << s("a:nth-child(1) a:nth-child(1) a:nth-child(1) a:nth-child(1) a:nth-child(1) "
                                         "a:nth-child(1)")
                                   << -10000;
        // Five steps are still allowed: the path is 74 characters long, which gives 106, and the
        // 45 points the other plain paths receive are missing.
        QTest::newRow("fuenf nth ohne bonus")
            << s("a:nth-child(1) a:nth-child(1) a:nth-child(1) a:nth-child(1) a:nth-child(1)") << 180 - 74;
        // 180 - 3 + 45 = 222, less 500 for a tag with nothing to narrow it down: -278.
        QTest::newRow("nackter tag") << s("div") << -278;
        // 180 - 10 + 45 = 215, and 100 more for this class path.
        QTest::newRow("klassenweg mit price") << s(".price-box") << 315;
        QTest::newRow("data-testid einmal") << s("[data-testid=x]") << 180 - 15 + 150 + 45;
        // 17 for the length, 16 for the two child steps and 90 for the chain down from body.
        QTest::newRow("body-kette") << s("html > body > div") << 180 - 17 - 16 + 45 - 90;
        QTest::newRow("leer") << s("   ") << -10000;
    }
    void wegpunkte() {
        QFETCH(QString, weg);
        QFETCH(int, punkte);
        QCOMPARE(weg_punkte(Json(weg.toStdString())), punkte);
        // A path that is not a string gets the rejecting score instead of raising an error.
        QCOMPARE(weg_punkte(Json(5)), -10000);
    }

    void wege_eines_treffers() {
        // Equal scores: the hit's own selector stays first.
        QCOMPARE(stabiler_weg(j(R"({"selektor": ".aaa", "varianten": [".bbb"]})")), s(".aaa"));
        // "div" scores -278, so the attribute path among the alternatives wins. The empty entry is
        // no candidate.
        QCOMPARE(stabiler_weg(j(R"({"selektor": "div", "varianten": ["[itemprop=price]", ""]})")), s("[itemprop=price]"));
        QCOMPARE(stabiler_weg(j(R"({"selektor": ""})")), QString());
        // Best path, the hit's paths, the field's own, its stored fall-backs; each once.
        const Json f = feld("Preis", true, ".alt", Json(R"([".zwei", ".preis"])"));
        // ".preis" comes from the hit and again from the stored fall-backs; it keeps its first
        // place and the second is dropped.
        QCOMPARE(ausweichwege(f, j(R"({"selektor": "div", "varianten": ["[itemprop=price]", ".preis"]})")),
                 (QStringList{s("[itemprop=price]"), s("div"), s(".preis"), s(".alt"), s(".zwei")}));
        // Unreadable fall-backs count as none, and an empty hit adds no path, so only the field's
        // own selector remains.
        QCOMPARE(ausweichwege(feld("Preis", true, ".alt", Json("kein json")), Json::object()), QStringList{s(".alt")});
        // Text that parses but is no array gives an empty list too.
        QCOMPARE(db::wegliste(feld("Preis", true, "", Json(R"({"a": 1})")), "selektor_alt"), QStringList());
    }

    void leseauftrag() {
        // The last field is an empty object, to see that the job fills in every key for it.
        const Json varianten = Json::array(
            {variante("A", Json::array({feld("Preis", true, ".p", Json(R"(["P1", "P2"])")), feld("Name", false, "")})),
             variante("B", Json::array({feld("Preis", true, "P2"), Json::object()}))});
        // Paths learned during the run, filed by field kind. The empty entry must not reach the
        // job.
        const std::map<QString, QStringList> wege = {{s("preis"), {s("P2"), s("P3"), QString()}}};
        const Json job = auftrag(varianten, wege);
        QCOMPARE(job.size(), std::size_t(4));
        QStringList ids;
        for (const Json& e : job) ids << QString::fromStdString(e["id"].get<std::string>());
        // Every field of every variant is sent, in order. The ids are what later ties an answer
        // back to its field, so none may be skipped or renumbered.
        QCOMPARE(ids, (QStringList{s("0:0"), s("0:1"), s("1:0"), s("1:1")}));
        std::vector<std::string> schluessel;
        for (auto it = job[0].begin(); it != job[0].end(); ++it) schluessel.push_back(it.key());
        // The expected order is that of insertion, not of the alphabet, so it depends on a Json
        // type that keeps it.
        QCOMPARE(schluessel, (std::vector<std::string>{"id", "name", "ist_preis", "selektor", "selektor_alt"}));
        // The field's own P1 and P2 come first, then the run's paths without the repeated P2 and
        // without the empty one. The result is JSON text in a string, not an array.
        QCOMPARE(job[0]["selektor_alt"], Json(R"(["P1","P2","P3"])"));
        // No fall-backs give an empty string rather than "[]".
        QCOMPARE(job[1]["selektor_alt"], Json(""));
        // A run path equal to the field's own selector is still offered.
        QCOMPARE(job[2]["selektor_alt"], Json(R"(["P2","P3"])"));
        // A field without anything is still sent.
        QCOMPARE(job[3], j(R"({"id": "1:1", "name": "", "ist_preis": false, "selektor": "", "selektor_alt": ""})"));
    }

    // The read script's answer is untrusted: only records of the job's keys, of the
    // expected types, in an answer of the expected size.
    void antwort_data() {
        // A QVariant column, because the raw answer may be something other than a string and that
        // case is tested as well.
        QTest::addColumn<QVariant>("roh");
        QTest::addColumn<QString>("behalten");  // ids of the kept records, joined by ","
        // Records with a key that was not asked for are dropped one by one; the others survive.
        QTest::newRow("gut") << QVariant(s(R"([{"id": "0:0", "ok": true, "text": "1,99 €", "selektor": ".p"},
                                              {"id": "0:1", "ok": false}, {"id": "__aktion__", "ok": true}])"))
                             << s("0:0,0:1");
        QTest::newRow("kein text") << QVariant() << QString();
        // Only a string is accepted; a ready-made list is refused.
        QTest::newRow("keine zeichenkette") << QVariant(QVariantList{1, 2}) << QString();
        QTest::newRow("kein json") << QVariant(s("[{")) << QString();
        QTest::newRow("kein array") << QVariant(s(R"({"id": "0:0", "ok": true})")) << QString();
        // An unknown id is dropped and a repeated one kept once. The row compares ids only and
        // does not look at which text stayed.
        QTest::newRow("fremde und doppelte ids")
            << QVariant(s(R"([{"id": "9:9", "ok": true, "text": "x"}, {"id": "0:0", "ok": true, "text": "a"},
                             {"id": "0:0", "ok": true, "text": "laenger"}])"))
            << s("0:0");
        QTest::newRow("falsche typen") << QVariant(s(R"([{"id": 0, "ok": true, "text": "x"},
                                                        {"id": "0:0", "ok": true, "text": 12}, "0:1"])"))
                                       << QString();
        // Two keys were asked for. Three records pass in the rows above, but four void the whole
        // answer, including the two good ones.
        QTest::newRow("zu viele eintraege")
            << QVariant(s(R"([{"id": "0:0", "ok": true}, {"id": "0:1", "ok": true}, {"id": "x"}, {"id": "y"}])")) << QString();
        // Well-formed JSON with a known id, refused for the size of its text alone.
        QTest::newRow("riesiger text") << QVariant(s(R"([{"id": "0:0", "ok": true, "text": ")") + QString(25000, u'x') + s(R"("}])"))
                                       << QString();
    }
    void antwort() {
        QFETCH(QVariant, roh);
        QFETCH(QString, behalten);
        // The second argument is the set of keys that were asked for, and nothing outside it may
        // come back.
        const Json liste = antwort_pruefen(roh, {s("0:0"), s("0:1")});
        QStringList ids;
        for (const Json& e : liste) ids << QString::fromStdString(e["id"].get<std::string>());
        QCOMPARE(ids.join(u','), behalten);
        // "ok" that is no true boolean does not count as found.
        const Json halb = antwort_pruefen(QVariant(s(R"([{"id": "0:0", "ok": "ja", "text": "9,99 €"}])")), {s("0:0")});
        // The record itself is kept, but its "ok" is rewritten to a real false, so later code can
        // rely on the type.
        QCOMPARE(halb[0]["ok"], Json(false));
    }

    // The longest text seen wins, the earlier of two equally long; a failure never replaces.
    void zusammenfuehren() {
        // Each einarbeiten call stands for one reading of the page. The texts have 7, 6, 7 and
        // then 8 characters, so only the first and the last are taken.
        std::map<QString, QString> bestes;
        std::map<QString, Json> hits;
        einarbeiten(bestes, hits, j(R"([{"id": "0:0", "ok": true, "text": "12,99 €", "selektor": ".a"},
                                        {"id": "0:1", "ok": false}])"));
        einarbeiten(bestes, hits, j(R"([{"id": "0:0", "ok": true, "text": "9,99 €", "selektor": ".b"},
                                        {"id": "0:1", "ok": false}])"));
        einarbeiten(bestes, hits, j(R"([{"id": "0:0", "ok": true, "text": "13,99 €", "selektor": ".c"}])"));
        QCOMPARE(bestes[s("0:0")], s("12,99 €"));
        // The hit must change together with the text, or a path would be learned for a text it did
        // not deliver.
        QCOMPARE(hits[s("0:0")]["selektor"], Json(".a"));
        einarbeiten(bestes, hits, j(R"([{"id": "0:0", "ok": false}])"));
        QCOMPARE(bestes[s("0:0")], s("12,99 €"));
        einarbeiten(bestes, hits, j(R"([{"id": "0:0", "ok": true, "text": "112,99 €", "selektor": ".d"}])"));
        QCOMPARE(hits[s("0:0")]["selektor"], Json(".d"));
        // The subscript adds an empty entry if there was none, so this holds whether or not the
        // failed field was ever filed.
        QCOMPARE(bestes[s("0:1")], QString());
        // Asked with count, because a subscript would create the very entry whose absence is
        // checked.
        QVERIFY(!hits.count(s("0:1")));
    }

    // The stop rule and the wait before the next reading.
    void stoppregel_data() {
        QTest::addColumn<Json>("bewertung");
        QTest::addColumn<bool>("mit_identitaet");  // name and number both read
        QTest::addColumn<int>("runde");
        QTest::addColumn<int>("gnade");  // readings with a complete variant so far
        QTest::addColumn<bool>("entdecken");
        QTest::addColumn<int>("vorsprung");
        QTest::addColumn<int>("rest");
        QTest::addColumn<bool>("endgueltig");
        QTest::addColumn<int>("warten");
        // The first variant is complete and the second has read only one field: the case where
        // waiting may still help.
        const Json voll_und_teil = Json::array({eval(0, 5, true, 0, 0, 1), eval(1, 2, false, 0, 0, 0, 1)});
        const Json alle_voll = Json::array({eval(0, 5, true, 0, 0, 1), eval(1, 5, true, 0, 0, 1)});
        const Json nichts = Json::array({eval(0, 0, false, 0, 0, 0, 0)});
        const Json teil = Json::array({eval(0, 2, false, 0, 0, 0, 1)});
        QTest::newRow("alle vollstaendig") << alle_voll << false << 0 << 0 << false << 0 << 9000 << true << 0;
        // With no field read in any variant the reading ends at once; waiting is kept for pages
        // that have shown something.
        QTest::newRow("nichts gelesen") << nichts << false << 0 << 0 << false << 0 << 9000 << true << 0;
        QTest::newRow("keine varianten") << Json::array() << false << 0 << 0 << false << 0 << 9000 << true << 0;
        QTest::newRow("eine voll, eine halb") << voll_und_teil << false << 0 << 0 << false << 0 << 9000 << false << 750;
        // This reading is the third with a complete variant, counting the two before it. That ends
        // the waiting for the half-read one.
        QTest::newRow("dritte gnadenrunde") << voll_und_teil << false << 2 << 2 << false << 0 << 9000 << true << 0;
        // With name and number known the product is certain, but the first reading still gets one
        // more chance, as the next row shows.
        QTest::newRow("produkt sicher ab zweiter") << teil << true << 1 << 0 << false << 0 << 9000 << true << 0;
        QTest::newRow("produkt sicher, erste") << teil << true << 0 << 0 << false << 0 << 9000 << false << 750;
        QTest::newRow("vierte immer") << teil << false << 3 << 0 << false << 0 << 9000 << true << 0;
        // No time is left, so the result stands as it is.
        QTest::newRow("fenster aus") << teil << false << 0 << 0 << false << 0 << 0 << true << 0;
        // Only 20 ms are left, but the wait is still 50.
        QTest::newRow("fenster fast aus") << teil << false << 1 << 0 << false << 0 << 20 << false << 50;
        QTest::newRow("dritte nach 1450") << teil << false << 2 << 0 << false << 0 << 9000 << false << 1450;
        // During a pre-check even complete variants do not end the reading; the wait is the given
        // lead of 400.
        QTest::newRow("vorpruefung: vollstaendig reicht nicht")
            << alle_voll << false << 0 << 0 << true << 400 << 9000 << false << 400;
        // A lead of 0 switches the pre-check off, and the usual rule for complete variants applies
        // again.
        QTest::newRow("ohne vorsprung keine vorpruefung") << alle_voll << false << 0 << 0 << true << 0 << 9000 << true << 0;
    }
    void stoppregel() {
        QFETCH(Json, bewertung);
        QFETCH(bool, mit_identitaet);
        QFETCH(int, runde);
        QFETCH(int, gnade);
        QFETCH(bool, entdecken);
        QFETCH(int, vorsprung);
        QFETCH(int, rest);
        QFETCH(bool, endgueltig);
        QFETCH(int, warten);
        // Name and number in different variants still make the product certain.
        const Json varianten = Json::array({variante("A", Json::array({feld("Preis", true), feld("Bezeichnung", false)})),
                                            variante("B", Json::array({feld("Artikelnummer", false)}))});
        std::map<QString, QString> bestes;
        // The name belongs to variant A and the number to variant B.
        if (mit_identitaet) bestes = {{s("0:1"), s("Tasse")}, {s("1:0"), s("T-1")}};
        // nachlese changes gnade through a reference, so the old value must be saved before the
        // call.
        const int vorher = gnade;
        const Nachlese n = nachlese(bewertung, varianten, bestes, runde, gnade, entdecken, vorsprung, rest);
        QCOMPARE(n.endgueltig, endgueltig);
        if (!endgueltig) QCOMPARE(n.warten_ms, qint64(warten));
        bool voll = false;
        for (const Json& b : bewertung) voll = voll || b["vollstaendig"].get<bool>();
        // The count rises by one for each reading with a complete variant, not for each such
        // variant: two complete ones still add 1. This also holds when the reading is final.
        QCOMPARE(gnade, vorher + int(voll));
    }

    // A complete, priced tier variant ends even the pre-check reading.
    void stoppregel_staffel() {
        // The variant's art is empty, so it can be recognised as a tier variant only by its field.
        const Json varianten = Json::array({variante("S", Json::array({feld("Staffelpreis", true)}), "")});
        int gnade = 0;
        QVERIFY(nachlese(Json::array({eval(0, 3, true, 0, 0, 1)}), varianten, {}, 0, gnade, true, 750, 9000).endgueltig);
        // Without a price it is no safe tier variant.
        gnade = 0;
        // The record is still marked complete; the missing price alone makes the difference.
        QVERIFY(!nachlese(Json::array({eval(0, 3, true, 0, 0, 0)}), varianten, {}, 0, gnade, true, 750, 9000).endgueltig);
    }

    // Two questions are mixed here: which variant is best, and whether it is certain enough to be
    // assigned without first searching for a new template. A number of -1 means that no winner is
    // expected.
    void wahl_data() {
        QTest::addColumn<Json>("bewertung");
        QTest::addColumn<bool>("entdecken");
        QTest::addColumn<bool>("versucht");
        QTest::addColumn<int>("ausgang");
        QTest::addColumn<int>("nummer");
        // The first variant has 5 points but contradicts the article, and the second read nothing,
        // so neither may be assigned.
        const Json konflikt = Json::array({eval(0, 5, true, 1, 0, 1, 2, 1), eval(1, 0, false, 0, 0, 0, 0)});
        QTest::newRow("nichts brauchbar: suchen") << konflikt << false << false << int(Wahl::automatisch) << -1;
        // The search has been tried already; repeating it is ruled out, so the article ends
        // without a template.
        QTest::newRow("nichts brauchbar, versucht") << konflikt << false << true << int(Wahl::ohne) << -1;
        const Json nur_name = Json::array({eval(0, 2, false, 1, 0, 0, 1)});
        QTest::newRow("nur name ohne entdecken") << nur_name << false << false << int(Wahl::zuweisen) << 0;
        // The same record is good enough when no search is possible, but with the search switched
        // on a name alone is too little.
        QTest::newRow("nur name mit entdecken") << nur_name << true << false << int(Wahl::automatisch) << -1;
        QTest::newRow("vollstaendig mit name sicher") << Json::array({eval(0, 5, true, 1, 0, 1)}) << true << false
                                                      << int(Wahl::zuweisen) << 0;
        // A complete variant needs only the name or the number to be certain; an incomplete one
        // needs both.
        QTest::newRow("unvollstaendig braucht beides") << Json::array({eval(0, 5, false, 1, 0, 1)}) << true << false
                                                       << int(Wahl::automatisch) << -1;
        // Both have 5 points and both identity marks. Completeness makes the second the best, but
        // its lead is too small to count as certain while a search is still possible.
        const Json knapp = Json::array({eval(0, 5, false, 2, 0, 1), eval(1, 5, true, 2, 0, 1)});
        QTest::newRow("knapp mit entdecken") << knapp << true << false << int(Wahl::automatisch) << -1;
        QTest::newRow("knapp ohne entdecken: vollstaendige") << knapp << false << false << int(Wahl::zuweisen) << 1;
        QTest::newRow("knapp, versucht: kein sicherheitstest") << knapp << true << true << int(Wahl::zuweisen) << 1;
        const Json gleich = Json::array({eval(0, 5, true, 1, 3, 1), eval(1, 5, true, 1, 3, 1)});
        QTest::newRow("gleiche schluessel: die fruehere") << gleich << false << false << int(Wahl::zuweisen) << 0;
        // Two more points outweigh completeness, identity and form together; those only break
        // ties.
        QTest::newRow("punkte vor allem") << Json::array({eval(0, 4, true, 2, 9, 1), eval(1, 6, false, 0, 0, 1)})
                                          << false << false << int(Wahl::zuweisen) << 1;
    }
    void wahl() {
        QFETCH(Json, bewertung);
        QFETCH(bool, entdecken);
        QFETCH(bool, versucht);
        QFETCH(int, ausgang);
        QFETCH(int, nummer);
        const Wahl w = waehlen(bewertung, entdecken, versucht);
        QCOMPARE(int(w.ausgang), ausgang);
        if (nummer >= 0) QCOMPARE(w.beste["nummer"].get<int>(), nummer);
        // bekannt is set only when the certainty test was made and passed. An assignment with the
        // search off, or after it, leaves it false.
        QCOMPARE(w.bekannt, ausgang == int(Wahl::zuweisen) && entdecken && !versucht);
    }

    void grund() {
        // With as many fields read as there are, the text needs no list of open ones.
        QCOMPARE(zuweisungsgrund(eval(0, 9, true, 1, 0, 1, 4, 0, true, 4)), s("alle 4 Felder gelesen"));
        Json b = eval(0, 3, false, 0, 0, 1, 2, 0, true, 7);
        // Five fields are open, but the text names only the first three, so that it stays short.
        b["fehlend"] = j(R"J(["A", "B (keine Zahl)", "C", "D", "E"])J");
        QCOMPARE(zuweisungsgrund(b), s("2 von 7 Feldern gelesen, offen: A, B (keine Zahl), C"));
    }

    void summe() {
        // Five results: two for A, one for B and two without a variant.
        const Json satz = j(R"([
            {"variante": "A", "automatisch": true},
            {"variante": "", "vorgemerkt": true, "preis_fehlt": true},
            {"variante": "B", "preis_fehlt": true},
            {"variante": "A"},
            {"variante": ""}])");
        const Json z = zusammenfassung(s("shop.test"), satz, {s("zeta"), s("Alpha"), s("beta")}, {s("Neu 2"), s("Neu 1")},
                                       3, 4, false, QString());
        QCOMPARE(z["geprueft"].get<int>(), 5);
        QCOMPARE(z["zugeordnet"].get<int>(), 3);
        QCOMPARE(z["ohne_treffer"].get<int>(), 2);
        // Only assigned variants get an entry; the empty name is not counted as one.
        QCOMPARE(basis::json_qtext(z["je_variante"], basis::JsonStil::kompakt), s(R"({"A":2,"B":1})"));
        QCOMPARE(z["automatisch"].get<int>(), 1);
        // Two records lack the price, but only B is counted. The other has no variant.
        QCOMPARE(z["layout_ohne_preis"].get<int>(), 1);
        QCOMPARE(z["vorgemerkt"].get<int>(), 1);
        // The optimised templates come out sorted, while the new ones below keep the order they
        // were given in.
        QCOMPARE(z["vorlagen_optimiert"], j(R"(["Alpha", "beta", "zeta"])"));
        QCOMPARE(z["vorlagen_neu"], j(R"(["Neu 2", "Neu 1"])"));
        QCOMPARE(z["blockiert"], Json(""));
        // Number of keys, first key and last key together pin the shape of the summary, so a key
        // added or moved shows up here.
        QCOMPARE(z.size(), std::size_t(15));
        QCOMPARE(z.begin().key(), std::string("domain"));
        QCOMPARE((--z.end()).key(), std::string("ergebnisse"));
    }

    // The timeout arrives in seconds and is kept in milliseconds, never below 5000: 3, 0 and -10
    // all end there.
    void zeiten_data() {
        QTest::addColumn<int>("warte");
        QTest::addColumn<int>("timeout_s");
        QTest::addColumn<bool>("entdecken");
        QTest::addColumn<bool>("mit_varianten");
        QTest::addColumn<int>("timeout_ms");
        QTest::addColumn<int>("vorsprung");
        // The lead for the pre-check follows the waiting time: 2500 gives 750, 900 gives 400 and
        // 300 gives none.
        QTest::newRow("standard mit entdecken") << 2500 << 45 << true << true << 45000 << 750;
        QTest::newRow("900 ms") << 900 << 3 << true << true << 5000 << 400;
        QTest::newRow("300 ms") << 300 << 0 << true << true << 5000 << 0;
        QTest::newRow("ohne entdecken") << 2500 << -10 << false << true << 5000 << 0;
        // Without variants there is nothing a pre-check could recognise, so no lead is given.
        QTest::newRow("ohne varianten") << 2500 << 45 << true << false << 45000 << 0;
    }
    void zeiten() {
        QFETCH(int, warte);
        QFETCH(int, timeout_s);
        QFETCH(bool, entdecken);
        QFETCH(bool, mit_varianten);
        QFETCH(int, timeout_ms);
        QFETCH(int, vorsprung);
        // Locals are destroyed in reverse order, so the run goes before its database, and the
        // database before the folder object. Keep this order of declaration.
        testbib::Datenordner ordner;
        db::Datenbank datenbank;
        const Json varianten = mit_varianten ? Json::array({variante("A", Json::array({feld("Preis", true, ".p")}))})
                                             : Json::array();
        // The negative pause and follow-up times are there to be raised to 0.
        Vorlagenlauf lauf(datenbank, s("shop.test"), {}, varianten, warte, timeout_s, -5, -1, entdecken);
        QCOMPARE(lauf.timeout_ms, timeout_ms);
        QCOMPARE(lauf._vorpruefung_vorsprung, vorsprung);
        QCOMPARE(lauf.pause_ms, 0);
        QCOMPARE(lauf.nachfassen_ms, 0);
    }

    // A path shown on two different articles is written into every variant's fields of its
    // kind, once; the same article twice, or a third article, adds nothing.
    void lernen() {
        testbib::Datenordner ordner;
        db::Datenbank datenbank;
        const QString domain = s("lern-shop.test");
        // Two of the three variants have a price field and two have a name field. The counts in
        // the messages below follow from that.
        datenbank.variante_speichern(domain, s("Eins"), Json::array({feld("Preis", true, ".p", Json(R"([".alt"])")),
                                                                    feld("Bezeichnung", false, "h1")}));
        datenbank.variante_speichern(domain, s("Zwei"), Json::array({feld("Preis", true, ".q")}));
        datenbank.variante_speichern(domain, s("Drei"), Json::array({feld("Bezeichnung", false, "h2")}));
        std::vector<db::Zeile> artikel;
        for (const char* nr : {"1", "2", "3"}) {
            db::Datenbank::NeuerArtikel neu;
            neu.eigene_nummer = s(nr);
            neu.url = s("https://www.lern-shop.test/") + s(nr);
            artikel.push_back(*datenbank.artikel(datenbank.artikel_anlegen(neu)));
        }
        // The run gets its own copy of the variants, so a learned path has to reach both that copy
        // and the database.
        Vorlagenlauf lauf(datenbank, domain, artikel, datenbank.varianten(domain));
        const Json hit = j(R"({"selektor": "div", "varianten": ["[itemprop=price]", ".p"], "text": "1,99 €"})");
        // The index tells which article is being read, and it starts at the first. This call only
        // notes the path; the second, on the same article, must not count as confirmation.
        QCOMPARE(lauf._lernweg_bestaetigen(s("preis"), hit), QString());
        QCOMPARE(lauf._lernweg_bestaetigen(s("preis"), hit), QString());
        // The run remembers up to four paths, best first.
        QCOMPARE(lauf._sitzungswege[s("preis")], (QStringList{s("[itemprop=price]"), s(".p"), s("div")}));
        // Moving the index by hand stands in for the run going on to the next article.
        lauf.index = 1;
        QCOMPARE(lauf._lernweg_bestaetigen(s("preis"), hit),
                 s("neuen preis-Aufbau nach 2 Artikeln dauerhaft in 2 Vorlage(n) ergänzt"));
        QCOMPARE(lauf._optimierte_vorlagen, (std::set<QString>{s("Eins"), s("Zwei")}));
        for (const Json& v : datenbank.varianten(domain)) {
            const QString name = QString::fromStdString(v["name"].get<std::string>());
            // Drei has no price field, so there is nothing to look at.
            if (name == s("Drei")) continue;
            const Json& preis = v["felder"][0];
            // The new path goes in front of the older fall-backs, so it is tried before them.
            QCOMPARE(QString::fromStdString(preis["selektor_alt"][0].get<std::string>()), s("[itemprop=price]"));
        }
        // Variants come by name: Drei, Eins, Zwei. The run's own copy reads with the new path.
        QCOMPARE(lauf.varianten[1]["felder"][0]["selektor_alt"], j(R"(["[itemprop=price]", ".alt"])"));
        // The path is saved by now, so a third article neither writes it again nor reports
        // anything.
        lauf.index = 2;
        QCOMPARE(lauf._lernweg_bestaetigen(s("preis"), hit), QString());

        // A path every variant holds already is confirmed without saving; tied to one variant.
        const Json h1 = j(R"({"selektor": "h1"})");
        lauf.index = 0;
        QCOMPARE(lauf._lernweg_bestaetigen(s("bezeichnung"), h1, s("Eins")), QString());
        lauf.index = 1;
        QCOMPARE(lauf._lernweg_bestaetigen(s("bezeichnung"), h1, s("Eins")), QString());
        // Still only Eins and Zwei, which the price path changed.
        QCOMPARE(lauf._optimierte_vorlagen.size(), std::size_t(2));

        // An exact hit teaches through a run path only, and a price only with a number.
        lauf._treffer = {{s("2:0"), j(R"({"selektor": "[itemprop=price]", "text": "ab Lager"})")}};
        // Index 2 is Zwei, whose price was found through a run path. Its text has no number, so
        // nothing is learned from it.
        lauf.index = 0;
        QCOMPARE(lauf._aus_exaktem_treffer_lernen(lauf.varianten[2], 2), QString());
        lauf._treffer = {{s("0:0"), j(R"({"selektor": "h2.neu", "text": "Teebecher"})")}};
        // The path must be among the run's paths first, since a hit through the field's own
        // selector has nothing new to teach.
        lauf._sitzungswege[s("bezeichnung")] << s("h2.neu");
        QCOMPARE(lauf._aus_exaktem_treffer_lernen(lauf.varianten[0], 0), QString());
        // The two articles need not follow each other; the first and the third confirm the path as
        // well.
        lauf.index = 2;
        // Eins has a name field too, but only the variant that was read is extended, hence one
        // template.
        QCOMPARE(lauf._aus_exaktem_treffer_lernen(lauf.varianten[0], 0),
                 s("neuen bezeichnung-Aufbau nach 2 Artikeln dauerhaft in 1 Vorlage(n) ergänzt"));
        QVERIFY(lauf._optimierte_vorlagen.count(s("Drei")));
    }

    // Nothing to check: the summary of zeros comes at once, once, and no page is made.
    void nichts_zu_pruefen() {
        testbib::Datenordner ordner;
        db::Datenbank datenbank;
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s("4711");
        neu.url = s("https://www.shop.test/a");
        const qint64 id = datenbank.artikel_anlegen(neu);
        // Both ways of having nothing to do: no article at all, and an article without any variant
        // to try.
        for (const bool mit_artikel : {false, true}) {
            std::vector<db::Zeile> artikel;
            if (mit_artikel) artikel.push_back(*datenbank.artikel(id));
            Vorlagenlauf lauf(datenbank, s("shop.test"), artikel, Json::array());
            // The spy must be attached before the start, because the signal comes during the call
            // and not from the event loop.
            QSignalSpy fertig(&lauf, &Vorlagenlauf::fertig);
            lauf.starten();
            QCOMPARE(fertig.count(), 1);
            const Json z = fertig.first().first().value<Json>();
            // Zero in the second case as well: the article was given, but it was not checked.
            QCOMPARE(z["geprueft"].get<int>(), 0);
            QVERIFY(z["je_variante"].empty());
            QVERIFY(!z["abgebrochen"].get<bool>());
            QCOMPARE(z["ergebnisse"], Json::array());
            QCOMPARE(lauf.anzahl_seiten(), 0);
            // Neither aborting nor starting again after the end may send a second summary.
            lauf.abbrechen();
            lauf.starten();
            QCOMPARE(fertig.count(), 1);
        }
    }
};

// Supplies main. The include after it brings in the meta-object code, which is needed because the
// class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestVorlagenlaufRegeln)
#include "test_vorlagenlauf_regeln.moc"

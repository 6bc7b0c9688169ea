// The market run's rules that need no page: reason texts, the identity test, price status,
// the fall-back merge, counters and enough-hits thresholds, the hit orders, de-duplication,
// completing a read hit, promotions, no-product titles, property rating, the engine plan,
// its quota and ranking, and the judging of a candidate product page.
#include "marktlauf/regeln.h"

#include "basis/json.h"
#include "bib/datenordner.h"
#include "haendler/katalog.h"
#include "matcher/passung.h"
#include "matcher/woerter.h"
#include "sprache/sprache.h"
#include "webjs/suchtreffer.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace marktlauf {

namespace {

// Addresses inside raw JSON texts are written "https:\/\/...": moc takes a double slash in a
// raw string for a comment and then misses the test class.
basis::Json json(const QString& text) { return basis::json_lesen(text.toStdString()); }

// Shared hits from a JSON array text of records (non-records are kept as they are).
Trefferliste liste_aus(const QString& text) {
    // The loop runs over a temporary array, so `make_shared` copies each element into a record of
    // its own. Hits therefore outlive the parsed text and can be compared by pointer, which the
    // merge and de-duplication tests use to tell a kept record from a copy.
    Trefferliste l;
    for (const basis::Json& s : json(text)) l.push_back(std::make_shared<basis::Json>(s));
    return l;
}

// The "id" members of a list, comma-joined.
QString ids(const Trefferliste& l) {
    // A null pointer in the list shows up as the word "null" instead of being skipped, so an
    // expected string without it also proves that gaps were dropped.
    QStringList aus;
    for (const Treffer& t : l) aus << (t ? feld(*t, "id") : QStringLiteral("null"));
    return aus.join(u',');
}

QString text_von(const basis::Json& satz, const char* name) { return feld(satz, name); }

// Title, address and shop are set by position, all three as QString, so swapping two arguments
// compiles and would make a test check the wrong member.
websuche::Treffer eintrag(const QString& titel, const QString& url, const QString& shop) {
    return websuche::Treffer{titel, url, shop};
}

// A record without the member gives an empty list. The `contains` check has to come first, because
// indexing a const record with a missing key is not allowed. An entry that isn't a string makes
// `get` throw.
QStringList gruende(const basis::Json& satz) {
    QStringList aus;
    if (satz.contains("gruende"))
        for (const basis::Json& g : satz["gruende"]) aus << QString::fromStdString(g.get<std::string>());
    return aus;
}

// The sentence that `aufgabe_grund` puts after a retailer's own reason. The expected texts in
// `engines_gave_up_data` are built from it, so a change of wording in the German text has to be
// made here as well.
const QString ZUSATZ = QStringLiteral("Auch die Suche über Suchmaschinen (DuckDuckGo, Bing, Google) brachte für "
                                      "diesen Händler nichts.");

}  // namespace

// Qt Test runs the private slots in the order they are declared. A slot with a partner ending in
// `_data` runs once per row of that partner, and `QFETCH` reads the row by column name and type.
// `ordner` is built with the test object, so it exists before the first slot and until the last
// one is done.
class TestMarktlaufRegeln : public QObject {
    Q_OBJECT

    testbib::Datenordner ordner;

private slots:
    // Runs before each test function and before each data row, so a test that switches the
    // language cannot affect the next one. A `_data` slot runs before the `init` of its own first
    // row, so texts worked out there, as in `engines_gave_up_data`, use the language in force
    // after the previous test.
    void init() { sprache::waehlen(QStringLiteral("de")); }
    // `init` doesn't run again after the last test, so German is put back here once more at the
    // end.
    void cleanupTestCase() { sprache::waehlen(QStringLiteral("de")); }

    // Covers where a reason can come from: the run's own table, the table of the page scripts, or
    // nowhere. A code without a text gives an empty string, never an error, so callers can append
    // the result without asking first.
    void reason_texts_data() {
        QTest::addColumn<QString>("zustand");
        QTest::addColumn<QString>("erwartet");
        // Takes the expected text from the page scripts' table itself. These rows check that
        // `t_grund` passes that table's text on, and they don't break when its wording changes.
        const auto z = [](const char* code) { return webjs::ZUSTAND_TEXT.at(QString::fromLatin1(code)); };
        QTest::newRow("own table") << "keine_suche" << "Für diesen Händler ist keine Suchadresse hinterlegt.";
        // The dash in this text is an en dash. A plain hyphen typed in its place makes the
        // comparison fail, though the two look much alike in an editor.
        QTest::newRow("own budget text, en dash")
            << "haendler_zeitbudget"
            << "Das Zeitbudget für diesen Händler wurde erreicht – er wurde nur teilweise geprüft. Bereits gefundene "
               "Treffer bleiben erhalten. Keine Aussage über den Rest des Sortiments.";
        QTest::newRow("unreachable") << "nicht_erreichbar"
                                     << "Der Händler konnte technisch nicht geprüft werden (Seite nicht geladen oder "
                                        "Zugriff abgelehnt). Das ist keine Aussage über sein Sortiment.";
        QTest::newRow("page script table") << "leer" << z("leer");
        QTest::newRow("consent") << "zustimmung" << z("zustimmung");
        // This row and the next two hold known states that need no explanation to the user. They
        // give the same empty result as an unknown or empty code.
        QTest::newRow("ok is empty") << "ok" << "";
        QTest::newRow("engine ok is empty") << "ok_suchmaschine" << "";
        QTest::newRow("nothing confirmed is empty") << "nichts_bestaetigt" << "";
        QTest::newRow("unknown code") << "gibt_es_nicht" << "";
        QTest::newRow("empty code") << "" << "";
    }
    void reason_texts() {
        QFETCH(QString, zustand);
        QFETCH(QString, erwartet);
        QCOMPARE(t_grund(zustand), erwartet);
        // A wording rule for the texts of both tables: the user reads "Händler", not "Shop". The
        // search respects case, and it runs for every row, so a text added to either table is
        // covered once it has a row here.
        QVERIFY(!t_grund(zustand).contains(QStringLiteral("Shop")));
    }

    // Leaves English switched on at the end, and the next test's `init` sets German again. The
    // count of two gives the plural "entries" and a count of one gives "entry", so both forms are
    // covered.
    void reason_texts_follow_the_language() {
        sprache::programmordner_setzen(QString());
        // `waehlen` returns the language that is really in force. Comparing it first makes a
        // failed switch show up here and not as a puzzling mismatch in the texts below.
        QCOMPARE(sprache::waehlen(QStringLiteral("en")), QStringLiteral("en"));
        QCOMPARE(t_grund(QStringLiteral("keine_suche")), QStringLiteral("No search address is stored for this retailer."));
        // Only the end is compared, because `aufgabe_grund` puts the retailer's reason and the
        // sentence about the search engines before the count.
        QVERIFY(aufgabe_grund(QStringLiteral("keine_suche"), 2)
                    .endsWith(QStringLiteral("  (2 entries on the page did not fit the search term.)")));
        QCOMPARE(verworfen_hinweis(1), QStringLiteral("  (1 entry on the page did not fit the search term.)"));
        QCOMPARE(verworfen_hinweis(0), QString());
    }

    // A marker must come out of `matcher::normalisieren` unchanged. One written with a capital or
    // an umlaut that the normalising alters would no longer meet titles in comparison form. The
    // fixed size of 25 means that adding or removing a marker has to be repeated here on purpose.
    void no_product_markers_are_in_comparison_form() {
        QCOMPARE(KEIN_PRODUKT_MARKER().size(), 25);
        for (const QString& m : KEIN_PRODUKT_MARKER()) QCOMPARE(matcher::normalisieren(m), m);
    }

    // Each text is tried against both patterns, so a row also proves that the other pattern stays
    // quiet. The spellings differ in case, in umlaut or plain vowel, and in the number of blanks,
    // as "markt  wahl" with two blanks does.
    void page_text_patterns_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("standort");
        QTest::addColumn<bool>("anmeldung");
        QTest::newRow("choose market, capital umlaut") << "Bitte MARKT WÄHLEN" << true << false;
        QTest::newRow("market choice without blank") << "Marktwahl" << true << false;
        QTest::newRow("market choice a for ä") << "markt  wahl" << true << false;
        QTest::newRow("branch") << "Ihre Filiale" << true << false;
        QTest::newRow("postcode") << "PLZ eingeben" << true << false;
        QTest::newRow("delivery area") << "Liefergebiet prüfen" << true << false;
        QTest::newRow("login word") << "Login" << false << true;
        // The login word has to stand on its own. In "Bloglogins" it sits between other letters,
        // so the page must not be taken for one that asks for a login.
        QTest::newRow("login inside a word") << "Bloglogins" << false << false;
        QTest::newRow("register") << "Jetzt registrieren" << false << true;
        QTest::newRow("sign in") << "Bitte anmelden" << false << true;
        QTest::newRow("customers only, capital umlaut") << "NUR FÜR GESCHÄFTSKUNDEN" << false << true;
        QTest::newRow("customers only, u for ü") << "nur fur kunden" << false << true;
        QTest::newRow("both") << "Filiale wählen oder einloggen" << true << true;
        QTest::newRow("plain product text") << "Haferdrink 1 l" << false << false;
    }
    // `match` looks for the pattern anywhere in the text and not for the text as a whole, so a
    // short prompt inside a long page text is enough.
    void page_text_patterns() {
        QFETCH(QString, text);
        QFETCH(bool, standort);
        QFETCH(bool, anmeldung);
        QCOMPARE(STANDORT_RE().match(text).hasMatch(), standort);
        QCOMPARE(ANMELDUNG_RE().match(text).hasMatch(), anmeldung);
    }

    // A tie goes to the even neighbour: 62.5 becomes 62 but 63.5 becomes 64, where rounding ties
    // upwards would give 63 for the first. 42.51 is no tie and goes up to 43. Not-a-number must be
    // caught before the conversion, since turning it into an int is undefined in C++; the agreed
    // result is 0.
    void half_even_data() {
        QTest::addColumn<double>("wert");
        QTest::addColumn<int>("erwartet");
        QTest::newRow("62.5") << 62.5 << 62;
        QTest::newRow("63.5") << 63.5 << 64;
        QTest::newRow("42.5") << 42.5 << 42;
        QTest::newRow("42.51") << 42.51 << 43;
        QTest::newRow("-0.5") << -0.5 << 0;
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0;
    }
    void half_even() {
        QFETCH(double, wert);
        QFETCH(int, erwartet);
        QCOMPARE(halb_gerade(wert), erwartet);
    }

    // The required word `pflicht` is chosen in steps: the brand if there is one, else the last
    // product token, else the search term itself. Brand and term are trimmed at the ends but
    // otherwise stay as typed, while the token lists hold the comparison form.
    void identity_words() {
        // With neither brand nor product the term is required as a phrase, and the empty token
        // lists leave `_passt_identitaet` nothing to object to.
        const Identitaet leer = identitaet(QStringLiteral("  Hafer Drink  "), QString(), QString());
        QCOMPARE(leer.pflicht, QStringLiteral("Hafer Drink"));
        QVERIFY(leer.marke_toks.isEmpty());
        QVERIFY(leer.produkt_toks.isEmpty());
        QVERIFY(leer.kopf.isEmpty());

        // The brand wins although a product is given too. `pflicht` keeps "Dr. Oetker" with its
        // full stop, and the tokens are "dr" and "oetker".
        const Identitaet marke = identitaet(QStringLiteral("Drink"), QStringLiteral(" Dr. Oetker "),
                                            QStringLiteral("Haferdrink Barista"));
        QCOMPARE(marke.pflicht, QStringLiteral("Dr. Oetker"));
        QCOMPARE(marke.marke_toks, (QStringList{QStringLiteral("dr"), QStringLiteral("oetker")}));

        const Identitaet produkt = identitaet(QStringLiteral("Drink"), QString(), QStringLiteral("Haferdrink Barista"));
        // Has to come before the next check, because `last()` on an empty list is not allowed.
        QVERIFY(!produkt.produkt_toks.isEmpty());
        QCOMPARE(produkt.kopf, produkt.produkt_toks.last());
        QCOMPARE(produkt.pflicht, produkt.kopf);
    }

    // Two tests in a row. If a product is known, at least one of its words must occur in the
    // texts. Then each brand token must occur in the texts, or else the brand field decides: an
    // empty field or one without letters passes, and a field with letters must contain the whole
    // brand.
    void identity_test_data() {
        QTest::addColumn<QString>("marke");
        QTest::addColumn<QString>("produkt");
        QTest::addColumn<QStringList>("texte");
        QTest::addColumn<QString>("marke_feld");
        QTest::addColumn<bool>("erwartet");
        const QStringList beliebig{QStringLiteral("Irgendein Artikel"), QString(), QStringLiteral("Fremdmarke")};
        // Nothing is known that could be contradicted, so even a foreign brand in the field is
        // accepted.
        QTest::newRow("no product, no brand") << "" << "" << beliebig << "Fremdmarke" << true;
        QTest::newRow("one product word is enough")
            << "" << "Haferdrink Barista" << QStringList{QStringLiteral("Barista Edition 1 l")} << "" << true;
        // The matching brand doesn't make up for the missing product word: "Oatly Kaffeesahne" is
        // refused when "Haferdrink" is wanted.
        QTest::newRow("no product word, brand present")
            << "Oatly" << "Haferdrink" << QStringList{QStringLiteral("Oatly Kaffeesahne")} << "Oatly" << false;
        // The field is asked only when the texts lack the brand, so "Oatly" in the field does no
        // harm here.
        QTest::newRow("brand in texts beats other brand field")
            << "Alpro" << "" << QStringList{QStringLiteral("Alpro Sojadrink")} << "Oatly" << true;
        QTest::newRow("brand missing, empty field")
            << "Alpro" << "" << QStringList{QStringLiteral("Sojadrink")} << "" << true;
        // The field " - / " leaves no token after splitting, so it counts as empty and names no
        // other brand.
        QTest::newRow("brand missing, field without letters")
            << "Alpro" << "" << QStringList{QStringLiteral("Sojadrink")} << " - / " << true;
        QTest::newRow("brand missing, field names another")
            << "Alpro" << "" << QStringList{QStringLiteral("Sojadrink")} << "Oatly" << false;
        QTest::newRow("brand missing, field names it")
            << "Alpro" << "" << QStringList{QStringLiteral("Sojadrink")} << "ALPRO" << true;
        // The texts give "oetker" but not "dr", so the field is asked. It lacks "dr" as well, and
        // half a brand is not enough.
        QTest::newRow("two-token brand, one in texts, field lacks one")
            << "Dr. Oetker" << "" << QStringList{QStringLiteral("Oetker Pudding")} << "Oetker" << false;
        QTest::newRow("two-token brand, field holds both")
            << "Dr. Oetker" << "" << QStringList{QStringLiteral("Oetker Pudding")} << "Dr. Oetker" << true;
        // Neither text holds the whole brand. The tokens are looked for in the joined texts, so
        // "Dr." and "Oetker" together satisfy it, and the field "X" is not asked.
        QTest::newRow("texts joined with blanks")
            << "Dr. Oetker" << "" << QStringList{QStringLiteral("Dr."), QStringLiteral("Oetker")} << "X" << true;
    }
    void identity_test() {
        QFETCH(QString, marke);
        QFETCH(QString, produkt);
        QFETCH(QStringList, texte);
        QFETCH(QString, marke_feld);
        QFETCH(bool, erwartet);
        // The term "Begriff" occurs in none of the rows' texts, so the result depends on brand and
        // product alone.
        const Identitaet id = identitaet(QStringLiteral("Begriff"), marke, produkt);
        QCOMPARE(_passt_identitaet(id, texte, marke_feld), erwartet);
    }

    // Codes per hit: b confirmed, w contradicted, g checked on its page.
    void counters_and_enough_data() {
        // A confirmed hit has `b` and no `w`. A usable hit has `g` and no `w`, and also `b` when
        // `nur_bestaetigt` is set. With properties, 3 confirmed hits are enough and 2 are not;
        // without them, 5 usable hits are enough and 4 are not.
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<bool>("mit_eigenschaften");
        QTest::addColumn<bool>("nur_bestaetigt");
        QTest::addColumn<int>("bestaetigt");
        QTest::addColumn<int>("brauchbar");
        QTest::addColumn<bool>("genug");
        const auto c = [](const char* s) { return QString::fromLatin1(s).split(u' ', Qt::SkipEmptyParts); };
        // Confirmed are "b" and "bg", usable are "bg" and "g". Both counts are 2, but from
        // different hits, and the run goes on because 3 confirmed are needed.
        QTest::newRow("2 confirmed with properties") << c("b bg g") << true << false << 2 << 2 << false;
        // With properties the threshold looks at confirmed hits alone, so the run may stop
        // although no hit was checked on its page.
        QTest::newRow("3 confirmed, none checked") << c("b b b") << true << false << 3 << 0 << true;
        // "bw" drops out of both counts. That leaves 2 confirmed, one short of the threshold, and
        // the single "g" as usable.
        QTest::newRow("confirmed and contradicted counts not") << c("b b bw g") << true << false << 2 << 1 << false;
        QTest::newRow("4 usable without properties") << c("g g g g") << false << false << 0 << 4 << false;
        QTest::newRow("5 usable without properties") << c("g g g g g") << false << false << 0 << 5 << true;
        QTest::newRow("contradicted checked is not usable") << c("g g g g gw") << false << false << 0 << 4 << false;
        // Five hits were checked, but three of them lack the confirmation. With `nur_bestaetigt`
        // the usable count falls from 5 to 2, and the search has to go on.
        QTest::newRow("only confirmed count as usable") << c("g g g bg bg") << false << true << 2 << 2 << false;
        QTest::newRow("5 confirmed and checked") << c("bg bg bg bg bg") << false << true << 5 << 5 << true;
        QTest::newRow("empty list") << QStringList() << true << false << 0 << 0 << false;
    }
    void counters_and_enough() {
        QFETCH(QStringList, codes);
        QFETCH(bool, mit_eigenschaften);
        QFETCH(bool, nur_bestaetigt);
        QFETCH(int, bestaetigt);
        QFETCH(int, brauchbar);
        QFETCH(bool, genug);
        Trefferliste l;
        for (const QString& code : codes) {
            // A flag that doesn't apply is left out and not set to false, so the counters must
            // treat a missing member as false.
            basis::Json s = basis::Json::object();
            if (code.contains(u'b')) s["eig_bestaetigt"] = true;
            if (code.contains(u'w')) s["eig_widerspruch"] = true;
            if (code.contains(u'g')) s["_geprueft"] = true;
            l.push_back(treffer(s));
        }
        l.push_back(nullptr);  // a gap in a list counts as nothing
        QCOMPARE(_zaehle_bestaetigt(l), bestaetigt);
        QCOMPARE(_zaehle_brauchbar(l, nur_bestaetigt), brauchbar);
        QCOMPARE(_genug_treffer(l, mit_eigenschaften, nur_bestaetigt), genug);
        // The filter must keep exactly the hits that the counter counts, and must pass over the
        // null entry too.
        QCOMPARE(static_cast<int>(nur_bestaetigte(l).size()), bestaetigt);
    }

    // "nicht_verfuegbar" is written when four things come together: the price is missing or null,
    // no location is needed, no login is needed, and the status is missing or null. Each row
    // changes one of these.
    void price_status_data() {
        QTest::addColumn<QString>("satz");
        QTest::addColumn<QString>("erwartet");  // JSON of preis_status, "-" for absent
        // A price of 0 is a value and not a gap. A check for truth instead of null would wrongly
        // mark this hit as having no price.
        QTest::newRow("price 0 is a price") << R"({"preis": 0})" << "-";
        QTest::newRow("price null") << R"({"preis": null})" << R"("nicht_verfuegbar")";
        QTest::newRow("price missing") << R"({})" << R"("nicht_verfuegbar")";
        // The needed location already explains the missing price, so no status is added. The next
        // row shows the same for a login, where the null status stays as it is.
        QTest::newRow("location needed") << R"({"preis": null, "standort_noetig": true})" << "-";
        QTest::newRow("login needed keeps status")
            << R"({"anmeldung_noetig": true, "preis_status": null})" << "null";
        // An empty string counts as a status that was set. Only a missing or null one is filled
        // in.
        QTest::newRow("empty status stays") << R"({"preis_status": ""})" << R"("")";
        QTest::newRow("other status stays") << R"({"preis_status": "auf_anfrage"})" << R"("auf_anfrage")";
        QTest::newRow("null status is set") << R"({"preis_status": null})" << R"("nicht_verfuegbar")";
    }
    void price_status() {
        QFETCH(QString, satz);
        QFETCH(QString, erwartet);
        const Trefferliste l{treffer(json(satz)), nullptr};
        _preis_status_setzen(l);
        const basis::Json& s = *l[0];
        // The "-" keeps a missing member apart from one that is null, which `dump` writes as
        // "null". The rows need that difference to show that a record was left untouched.
        QCOMPARE(s.contains("preis_status") ? QString::fromStdString(s["preis_status"].dump()) : QStringLiteral("-"),
                 erwartet);
    }

    // The found hits are kept in full, while a fall-back hit has to earn its place: its address
    // must be new and it must not be contradicted. The joined list is then sorted, so the expected
    // order also checks `rueckfall_sortieren`.
    void fallback_merge_data() {
        QTest::addColumn<QString>("gefunden");
        QTest::addColumn<QString>("rueckfall");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("both empty") << "[]" << "[]" << "";
        // r1 repeats the address of f1 and r3 that of r2, so both drop out. r4 and r5 have no
        // address to compare and both stay, instead of counting as duplicates of each other. r6 is
        // new but contradicted, so it is left out.
        QTest::newRow("addresses")
            << R"([{"id":"f1","url":"https:\/\/a.de/1","eig_bestaetigt":true}])"
            << R"([{"id":"r1","url":"https:\/\/a.de/1","eig_bestaetigt":true},
                   {"id":"r2","url":"https:\/\/a.de/2","eig_bestaetigt":true},
                   {"id":"r3","url":"https:\/\/a.de/2","eig_bestaetigt":true},
                   {"id":"r4","eig_bestaetigt":true},{"id":"r5","url":"","eig_bestaetigt":true},
                   {"id":"r6","url":"https:\/\/a.de/6","eig_bestaetigt":true,"eig_widerspruch":true}])"
            << "f1,r2,r4,r5";
        // The contradiction weighs more than the confirmation on the same record. A hit already
        // found is moved to the end but not removed, unlike a contradicted fall-back hit.
        QTest::newRow("contradicted found hit stays last")
            << R"([{"id":"f1","eig_widerspruch":true,"eig_bestaetigt":true},{"id":"f2"}])" << "[]" << "f2,f1";
        // The three hits with fit 80 come first, by price 2.0, 3.0 and none. Then comes p70, whose
        // points stand in for the missing fit, then fit 60. The unconfirmed hit is last in spite
        // of its fit of 100 and the lowest price.
        QTest::newRow("fit, then price")
            << R"([{"id":"pg60","passgenauigkeit":60,"eig_bestaetigt":true,"preis":1.0},
                   {"id":"p70","punkte":70,"eig_bestaetigt":true,"preis":1.0},
                   {"id":"pg80ohne","passgenauigkeit":80,"eig_bestaetigt":true},
                   {"id":"pg80teuer","passgenauigkeit":80,"eig_bestaetigt":true,"preis":3.0},
                   {"id":"pg80billig","passgenauigkeit":80,"eig_bestaetigt":true,"preis":2.0},
                   {"id":"unbestaetigt","passgenauigkeit":100,"preis":0.5}])"
            << "[]" << "pg80billig,pg80teuer,pg80ohne,p70,pg60,unbestaetigt";
    }
    void fallback_merge() {
        QFETCH(QString, gefunden);
        QFETCH(QString, rueckfall);
        QFETCH(QString, erwartet);
        const Trefferliste g = liste_aus(gefunden);
        Trefferliste r = liste_aus(rueckfall);
        // `_mit_rueckfall` takes over the second list and leaves it empty, which is checked below.
        // This copy keeps the pointers so that the origin of each merged hit can still be looked
        // up.
        const Trefferliste r_vorher = r;
        const Trefferliste ergebnis = _mit_rueckfall(g, r);
        QVERIFY(r.empty());
        QCOMPARE(ids(ergebnis), erwartet);
        // The same records, not copies, and every one carries its price status.
        for (const Treffer& t : ergebnis) {
            // Comparing shared pointers compares the records' identity and not their content, so
            // an equal copy would not be found.
            const bool bekannt = std::find(g.begin(), g.end(), t) != g.end() ||
                                 std::find(r_vorher.begin(), r_vorher.end(), t) != r_vorher.end();
            QVERIFY(bekannt);
            // Both sides are bool: the status is empty exactly where a price member exists. That
            // works because a price in these rows is never null and no record asks for a location
            // or login.
            QCOMPARE(text_von(*t, "preis_status").isEmpty(), t->contains("preis"));
        }
    }

    // Four orders over the same kind of records. The rows show where they differ: whether points
    // replace a missing fit, whether confirmation counts, and whether the amount of the price
    // matters. Records that tie must keep their old order, so the sorting has to be stable.
    void orders_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("saetze");
        QTest::addColumn<QString>("erwartet");
        // At equal fit of 80 the hit with a price goes first. Fit comes before that, so the priced
        // and cheaper hit with fit 60 is still last.
        QTest::newRow("budget: fit, then priced")
            << "budget"
            << R"([{"id":"80ohne","passgenauigkeit":80},{"id":"80mit","passgenauigkeit":80,"preis":2.49},
                   {"id":"60","passgenauigkeit":60,"preis":1.99}])"
            << "80mit,80ohne,60";
        // A fit of 0 counts like a missing one, so pg0p70 is ranked by its 70 points and comes
        // before p50. The contradicted hit goes last although its fit is 99.
        QTest::newRow("budget: points stand in for fit, contradicted last")
            << "budget"
            << R"([{"id":"w","passgenauigkeit":99,"eig_widerspruch":true},{"id":"p50","punkte":50},
                   {"id":"pg0p70","passgenauigkeit":0,"punkte":70}])"
            << "pg0p70,p50,w";
        // Price 0 counts as present and moves to the front. Null and missing both count as no
        // price, so those two tie and keep their order.
        QTest::newRow("budget: price 0 counts as a price")
            << "budget" << R"([{"id":"ohne"},{"id":"null","preis":null},{"id":"0","preis":0}])" << "0,ohne,null";
        // There are three groups: confirmed, unconfirmed, contradicted. The group is decided
        // before the price, so 0.1 doesn't lift the contradicted hit above the one at 9.0.
        QTest::newRow("verification: unconfirmed before contradicted whatever price")
            << "pruef"
            << R"([{"id":"w","eig_widerspruch":true,"preis":0.1},{"id":"u","preis":9.0},
                   {"id":"b","eig_bestaetigt":true,"preis":5.0}])"
            << "b,u,w";
        // Points are ignored in this order. p90 has no fit and falls behind the hits with fit 50,
        // whose order is then 1.0, 2.0 and no price.
        QTest::newRow("verification: fit without points, then price")
            << "pruef"
            << R"([{"id":"p90","punkte":90,"eig_bestaetigt":true},
                   {"id":"pg50ohne","passgenauigkeit":50,"eig_bestaetigt":true},
                   {"id":"pg50teuer","passgenauigkeit":50,"eig_bestaetigt":true,"preis":2.0},
                   {"id":"pg50billig","passgenauigkeit":50,"eig_bestaetigt":true,"preis":1.0}])"
            << "pg50billig,pg50teuer,pg50ohne,p90";
        // The counterpart to the row above: here the 90 points are used as the fit and beat 50.
        // The two orders must not be merged into one function without keeping this difference.
        QTest::newRow("fall-back merge: points stand in for fit")
            << "rueckfall"
            << R"([{"id":"p90","punkte":90,"eig_bestaetigt":true},
                   {"id":"pg50","passgenauigkeit":50,"eig_bestaetigt":true}])"
            << "p90,pg50";
        // Amounts go upwards from 0, hits with a missing or null price come after them, and the
        // two hits at 1.99 stay in the order they came in.
        QTest::newRow("price order, stable")
            << "preis"
            << R"([{"id":"3.49","preis":3.49},{"id":"ohne1"},{"id":"0","preis":0},{"id":"1.99","preis":1.99},
                   {"id":"ohne2","preis":null},{"id":"1.99b","preis":1.99}])"
            << "0,1.99,1.99b,3.49,ohne1,ohne2";
    }
    void orders() {
        QFETCH(QString, art);
        QFETCH(QString, saetze);
        QFETCH(QString, erwartet);
        Trefferliste l = liste_aus(saetze);
        // The price order is the last branch and takes every name that isn't listed above it, so a
        // new order needs a branch of its own or its rows would test the price order.
        if (art == u"budget") budget_sortieren(l);
        else if (art == u"pruef") pruef_sortieren(l);
        else if (art == u"rueckfall") rueckfall_sortieren(l);
        else preis_sortieren(l);
        QCOMPARE(ids(l), erwartet);
    }

    // The key is the trimmed address without regard to case, or the title if there is no address.
    // The first hit with a key stays and later ones are dropped, so the order of the input decides
    // which record survives.
    void deduplication_data() {
        QTest::addColumn<QString>("saetze");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("address case and blank")
            << R"([{"id":"1","url":"https:\/\/A.de/x"},{"id":"2","url":" https:\/\/a.de/X "}])" << "1";
        // Case folding turns "ß" into "ss", so "Große" and "GROSSE" both become "grosse"; lower
        // case alone would keep them apart. The third record's blank address counts as none, so it
        // is compared by title as well.
        QTest::newRow("titles without address: case, ß and ss")
            << R"([{"id":"1","titel":"Große Milch"},{"id":"2","titel":"GROSSE milch"},{"id":"3","url":"  ","titel":"große Milch"}])"
            << "1";
        // Without address and title both records share one empty key, so the second counts as a
        // duplicate of the first.
        QTest::newRow("neither address nor title") << R"([{"id":"1"},{"id":"2"}])" << "1";
        // The second record has the title "A" like the first, but the first is filed under its
        // address, so they don't meet. The third has a new title and a known address, and the
        // address decides.
        QTest::newRow("address and title keys apart")
            << R"([{"id":"1","url":"https:\/\/a.de/x","titel":"A"},{"id":"2","titel":"A"},{"id":"3","titel":"B","url":"https:\/\/a.de/x"}])"
            << "1,2";
        QTest::newRow("non-records dropped") << R"(["text", 5, {"id":"1"}, null, [1]])" << "1";
    }
    void deduplication() {
        QFETCH(QString, saetze);
        QFETCH(QString, erwartet);
        Trefferliste l = liste_aus(saetze);
        // The null entry goes to the front, where a function that reads the first hit without
        // asking would fail at once.
        l.insert(l.begin(), nullptr);
        const Trefferliste aus = _ohne_dubletten(l);
        QCOMPARE(ids(aus), erwartet);
        QVERIFY(std::find(l.begin(), l.end(), aus.front()) != l.end());  // kept, not copied
    }

    void retailer_result() {
        // Both records share one address, so the expected "1" below shows that `shopergebnis`
        // removes duplicates itself and callers needn't do it.
        const Trefferliste l = liste_aus(R"([{"id":"1","url":"https:\/\/x.de/1"},{"id":"2","url":"https:\/\/x.de/1"}])");
        // A domain that the catalogue doesn't know is used as the display name. It has no note,
        // and the wholesale mark is then up to the last argument.
        const Shopergebnis fremd = shopergebnis(QStringLiteral("unbekannt.test"), l, QStringLiteral("G"),
                                                QStringLiteral("ok"), false);
        QCOMPARE(fremd.shop, QStringLiteral("unbekannt.test"));
        QVERIFY(!fremd.gross);
        QVERIFY(fremd.hinweis.isEmpty());
        QCOMPARE(ids(fremd.treffer), QStringLiteral("1"));
        QCOMPARE(fremd.grund, QStringLiteral("G"));
        QCOMPARE(fremd.zustand, QStringLiteral("ok"));
        // The user's own wholesale entry keeps its mark.
        QVERIFY(shopergebnis(QStringLiteral("unbekannt.test"), {}, {}, QStringLiteral("ok"), true).gross);

        for (const haendler::Haendler& h : haendler::als_dicts()) {
            if (!h.gross) continue;
            // The last argument is false, so the mark can come only from the catalogue entry.
            // Together with the check above this shows that either source is enough.
            const Shopergebnis e = shopergebnis(h.domain, {}, {}, QStringLiteral("keine_suche"), false);
            QCOMPARE(e.shop, h.name);
            QVERIFY(e.gross);
            QCOMPARE(e.hinweis, h.hinweis);
            break;
        }

        // One retailer with a hit and one without. The summary goes by whether there are hits,
        // names those without, and keeps the order of the results.
        const std::vector<Shopergebnis> alle{fremd, shopergebnis(QStringLiteral("b.test"), {}, {}, QStringLiteral("leer"), false)};
        const Zusammenfassung z = zusammenfassung(QStringLiteral("Milch"), alle, true);
        QCOMPARE(z.begriff, QStringLiteral("Milch"));
        QCOMPARE(z.geprueft, 2);
        QCOMPARE(z.mit_treffern, 1);
        QCOMPARE(z.ohne_treffer, QStringList{QStringLiteral("b.test")});
        QVERIFY(z.abgebrochen);
        QCOMPARE(z.ergebnisse.size(), size_t(2));
        // Compares pointers: the hit is still the same shared record after passing through both
        // functions, so a later change to it is seen in the summary too.
        QCOMPARE(z.ergebnisse[0].treffer.front(), fremd.treffer.front());
    }

    // The host must be the domain itself or end in a dot followed by the domain, and the scheme
    // must be http or https. Both are compared without regard to case.
    void hit_on_retailer_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<bool>("erwartet");
        // A hit without an address has nothing that speaks against the retailer and is kept.
        // `seite_beim_haendler` is stricter and refuses an empty address.
        QTest::newRow("no address") << "" << "rewe.de" << true;
        QTest::newRow("www host") << "https://www.rewe.de/p/1" << "rewe.de" << true;
        QTest::newRow("sub-domain") << "http://shop.rewe.de/x" << "rewe.de" << true;
        QTest::newRow("scheme and host in capitals") << "HTTPS://REWE.DE/x" << "rewe.de" << true;
        // "xrewe.de" does end in "rewe.de", but without a dot before it. Comparing the bare ending
        // would let this host through.
        QTest::newRow("look-alike prefix") << "https://xrewe.de/p/1" << "rewe.de" << false;
        QTest::newRow("look-alike suffix") << "https://rewe.de.evil.test/p/1" << "rewe.de" << false;
        // The domain appears in the path here, so a search through the whole address would accept
        // a foreign site. The host alone may decide.
        QTest::newRow("foreign host") << "https://evil.test/rewe.de" << "rewe.de" << false;
        QTest::newRow("script address") << "javascript:alert(1)" << "rewe.de" << false;
        QTest::newRow("other scheme") << "ftp://rewe.de/x" << "rewe.de" << false;
        // An empty domain must be refused explicitly, since every host ends in an empty string.
        QTest::newRow("no retailer") << "https://rewe.de/x" << "" << false;
    }
    void hit_on_retailer() {
        QFETCH(QString, url);
        QFETCH(QString, domain);
        QFETCH(bool, erwartet);
        basis::Json s = basis::Json::object();
        s["url"] = url.toStdString();
        QCOMPARE(auf_haendler(s, domain), erwartet);
    }

    // Price and currency are written as JSON so that a row can tell null from a number or a text.
    // A price from the page's data counts as euro when no currency is given, while a page text
    // must name its currency.
    void price_completion_data() {
        QTest::addColumn<QString>("satz");
        QTest::addColumn<QString>("preis");     // JSON
        QTest::addColumn<QString>("waehrung");  // JSON
        QTest::newRow("page text with euro") << R"({"preis_text":"1,99 €"})" << "1.99" << R"("EUR")";
        QTest::newRow("page text without currency") << R"({"preis_text":"1,99"})" << "1.99" << "null";
        QTest::newRow("empty page text") << R"({"preis_text":""})" << "null" << "null";
        QTest::newRow("missing text") << R"({})" << "null" << "null";
        QTest::newRow("data price") << R"({"preis_text":"2.49","preis_aus_daten":true})" << "2.49" << R"("EUR")";
        // The flag says where the price came from, not how it is written: the comma and the euro
        // sign have to be understood here too.
        QTest::newRow("data price in page form") << R"({"preis_text":"2,49 €","preis_aus_daten":true})" << "2.49"
                                                 << R"("EUR")";
        // The price is null but the currency is still set, because the flag alone brings in the
        // euro. Code that shows a hit must therefore look at the price and not at the currency.
        QTest::newRow("empty data price") << R"({"preis_text":"","preis_aus_daten":true})" << "null" << R"("EUR")";
        // A flag that is present but false means page text, so "CHF" is read from the text and not
        // replaced by the euro.
        QTest::newRow("data flag false") << R"({"preis_text":"3,10 CHF","preis_aus_daten":false})" << "3.1"
                                         << R"("CHF")";
    }
    void price_completion() {
        QFETCH(QString, satz);
        QFETCH(QString, preis);
        QFETCH(QString, waehrung);
        basis::Json s = json(satz);
        s["url"] = "https://www.fremd.test/x";  // whatever host: the retailer searched is written
        vervollstaendigen(s, QStringLiteral("unbekannt.test"));
        QCOMPARE(s["preis"], json(preis));
        QCOMPARE(s["waehrung"], json(waehrung));
        QCOMPARE(text_von(s, "domain"), QStringLiteral("unbekannt.test"));
        QCOMPARE(text_von(s, "shop"), QStringLiteral("unbekannt.test"));
        // Must be asked before the next line, because indexing a record that isn't const adds a
        // missing member as null.
        QVERIFY(s.contains("aktion"));
        QVERIFY(!s["aktion"].get<bool>());
    }

    // A promotion needs either a struck price far enough above the price or a promotion text. A
    // tier price sets a mark of its own and is no promotion.
    void promotion_data() {
        QTest::addColumn<QString>("satz");
        QTest::addColumn<bool>("aktion");
        QTest::addColumn<bool>("staffel");
        QTest::addColumn<QStringList>("gruende");
        // From 2.49 down to 1.99 is 0.50, and 0.50 / 2.49 is about 0.201, so the text says 20 %.
        // The sign before it is the minus sign U+2212, not a hyphen.
        QTest::newRow("discount with struck price")
            << R"({"preis":1.99,"streichpreis":"2,49 €"})" << true << false
            << QStringList{QStringLiteral("Aktion: \u221220 % (statt 2,49 €)")};
        // A numeric struck price is written in the German form "2,49 €", the same as the text in
        // the row above. The new reason goes after the ones already there.
        QTest::newRow("numeric struck price, reasons kept")
            << R"({"preis":1.99,"streichpreis":2.49,"gruende":["alt"]})" << true << false
            << QStringList{QStringLiteral("alt"), QStringLiteral("Aktion: \u221220 % (statt 2,49 €)")};
        QTest::newRow("text only") << R"({"preis":1.99,"aktion_text":"  Nur heute  "})" << true << false
                                   << QStringList{QStringLiteral("Aktion: Nur heute")};
        // One cent off 2.49 is about 0.4 %, which is too little to call it a promotion. The struck
        // price is then cleared as well, as the last check of the test shows.
        QTest::newRow("discount too small") << R"({"preis":2.48,"streichpreis":2.49})" << false << false
                                            << QStringList();
        QTest::newRow("tier price") << R"({"preis":1.99,"staffel":"1"})" << false << true << QStringList();
        QTest::newRow("no price") << R"({"streichpreis":"2,49"})" << false << false << QStringList();
    }
    void promotion() {
        QFETCH(QString, satz);
        QFETCH(bool, aktion);
        QFETCH(bool, staffel);
        QFETCH(QStringList, gruende);
        basis::Json s = json(satz);
        // Compares addresses: the function changes the record in place and returns a reference to
        // that same record.
        QCOMPARE(&_aktion_markieren(s), &s);
        _aktion_markieren(s);  // marking twice adds the reason once
        QCOMPARE(s["aktion"].get<bool>(), aktion);
        QCOMPARE(s["ist_staffel"].get<bool>(), staffel);
        // The full name is needed because the fetched column `gruende` hides the helper function
        // of that name.
        QCOMPARE(::marktlauf::gruende(s), gruende);
        // There is no discount without a promotion, and none when the promotion rests on a text
        // alone, which in these rows is the reason with "Nur". The left side of the `||` must come
        // first: the reasons are empty when `aktion` is false, and `constFirst` needs an entry.
        QCOMPARE(s["rabatt"].is_null(), !aktion || gruende.constFirst().contains(u"Nur"));
        // Struck price and discount are present together or null together, so a display never
        // finds an old price without its percentage.
        QCOMPARE(s["streichpreis"].is_null(), s["rabatt"].is_null());
    }

    // A marker is found regardless of case and umlaut and also inside a longer word, as in
    // "Rezeptideen" or "Produktübersicht".
    void no_product_data() {
        QTest::addColumn<QString>("titel");
        QTest::addColumn<bool>("erwartet");
        QTest::newRow("recipe ideas") << "Rezeptideen mit Hafer" << true;
        QTest::newRow("overview with umlaut") << "Produktübersicht" << true;
        QTest::newRow("capitals") << "HAFER-MAGAZIN" << true;
        QTest::newRow("phrase") << "Jetzt entdecken: Haferdrinks" << true;
        QTest::newRow("product") << "Haferdrink Barista 1 l" << false;
        QTest::newRow("empty title") << "" << false;
    }
    void no_product() {
        QFETCH(QString, titel);
        QFETCH(bool, erwartet);
        basis::Json s = basis::Json::object();
        s["titel"] = titel.toStdString();
        s["rohtext"] = "Rezept Ratgeber Blog";  // only the title counts
        // The path names recipes in every row. The two rows that expect false would fail if the
        // address were looked at.
        s["url"] = "https://x.de/rezepte/1";
        QCOMPARE(_ist_kein_produkt(s), erwartet);
    }

    void property_rating_on_the_list() {
        basis::Json s = json(R"({"titel":"Schokolade mit Milch","rohtext":"",
                                 "gruende":["Aktion: Sonderpreis","bio nicht verifiziert"],"passgenauigkeit":7})");
        const QStringList eig{QStringLiteral("bio"), QStringLiteral("vegan")};
        // Without a search term the fit isn't touched. Milk in the title contradicts "vegan", and
        // nothing is found for "bio", so the hit is contradicted and not confirmed.
        eigenschaften_bewerten(s, eig, std::nullopt);
        QVERIFY(!s["eig_bestaetigt"].get<bool>());
        QVERIFY(s["eig_widerspruch"].get<bool>());
        const QStringList g = gruende(s);
        QCOMPARE(g.mid(0, 2), (QStringList{QStringLiteral("Aktion: Sonderpreis"), QStringLiteral("bio nicht verifiziert")}));
        QCOMPARE(g.count(QStringLiteral("bio nicht verifiziert")), 1);
        // Two reasons were there and two properties are rated, yet the result is three, because
        // the finding for "bio" was already in the list and isn't added again.
        QCOMPARE(g.size(), 3);
        QVERIFY(g.last().startsWith(u"vegan "));
        QCOMPARE(s["passgenauigkeit"].get<int>(), 7);  // a run for an own article keeps its fit

        // A plain term search: the fit is weighed by the property factor (one of two unverified: 0.7).
        basis::Json p = json(R"({"titel":"Bio Haferdrink","rohtext":"ohne Zucker"})");
        // "bio" is found in the title and "vegan" nowhere. An unverified property keeps the hit
        // from being confirmed but doesn't make it contradicted, so both flags end up false.
        eigenschaften_bewerten(p, {QStringLiteral("bio"), QStringLiteral("vegan")}, QStringLiteral("Haferdrink"));
        const int roh = matcher::passgenauigkeit_text(QStringLiteral("Haferdrink"), QStringLiteral("Bio Haferdrink"),
                                                      QStringLiteral("ohne Zucker"));
        // A raw fit of 0 would stay 0 under any factor, and the next comparison would then prove
        // nothing about the weighting.
        QVERIFY(roh > 0);
        QCOMPARE(p["passgenauigkeit"].get<int>(), halb_gerade(roh * 0.7));
        QVERIFY(!p["eig_bestaetigt"].get<bool>());
        QVERIFY(!p["eig_widerspruch"].get<bool>());
    }

    void set_aside_note() {
        QCOMPARE(verworfen_hinweis(0), QString());
        // The two blanks at the start belong to the text, so it can be put straight after another
        // sentence. For a count of 0 the whole text is empty, and nothing is left dangling.
        QCOMPARE(verworfen_hinweis(3), QStringLiteral("  (3 Einträge auf der Seite passten nicht zum Suchbegriff.)"));
    }

    void rating_on_the_product_page_data() {
        QTest::addColumn<QString>("satz");
        QTest::addColumn<QString>("eigenschaftstext");
        QTest::addColumn<QStringList>("gruende");
        QTest::addColumn<bool>("bestaetigt");
        // What the list said about a property is replaced by what the product page says. Reasons
        // of another kind, such as the promotion, stay and keep their place in front.
        QTest::newRow("list findings give way")
            << R"({"titel":"Haferdrink","gruende":["Aktion: Sonderpreis","vegan nicht verifiziert"]})"
            << "  Zutaten: vegan  " << QStringList{QStringLiteral("Aktion: Sonderpreis"), QStringLiteral("vegan bestätigt")}
            << true;
        QTest::newRow("no reasons before") << R"({"titel":"Haferdrink"})" << ""
                                           << QStringList{QStringLiteral("vegan nicht verifiziert")} << false;
        // The page can also overturn a good finding: "mit Milch" turns the list's "vegan
        // bestätigt" into a contradiction, and the old reason must not remain beside the new one.
        QTest::newRow("contradicted on the page") << R"({"titel":"Kakao","gruende":["vegan bestätigt"]})"
                                                  << "mit Milch" << QStringList{QStringLiteral("vegan widersprochen")}
                                                  << false;
    }
    void rating_on_the_product_page() {
        QFETCH(QString, satz);
        QFETCH(QString, eigenschaftstext);
        QFETCH(QStringList, gruende);
        QFETCH(bool, bestaetigt);
        basis::Json s = json(satz);
        seite_bewerten(s, eigenschaftstext, {QStringLiteral("vegan")}, std::nullopt);
        QCOMPARE(::marktlauf::gruende(s), gruende);
        QCOMPARE(s["eig_bestaetigt"].get<bool>(), bestaetigt);
        QVERIFY(s["_geprueft"].get<bool>());
        QVERIFY(!s.contains("passgenauigkeit"));
        // The expected text starts from the input parsed afresh, because `s` already holds the new
        // `rohtext`. For the first row, title, empty list text and trimmed page text give
        // "Haferdrink  Zutaten: vegan" with two blanks in the middle.
        const QString erwartet = (text_von(json(satz), "titel") + u' ' + text_von(json(satz), "rohtext") + u' ' +
                                  eigenschaftstext.trimmed())
                                     .trimmed();
        QCOMPARE(text_von(s, "rohtext"), erwartet);
    }

    void product_page_evidence_is_cut() {
        basis::Json s = json(R"({"titel":"Haferdrink","passgenauigkeit":3})");
        // 500 characters are more than the limit by themselves, so the cut must fall inside them.
        // The length is counted in QString characters, where "ä" is one; in UTF-8 bytes it would
        // be two.
        const QString lang = QString(500, u'ä');
        seite_bewerten(s, lang, {}, QStringLiteral("Haferdrink"));
        QCOMPARE(text_von(s, "rohtext").size(), ROHTEXT_HOECHSTENS);
        QVERIFY(text_von(s, "rohtext").startsWith(QStringLiteral("Haferdrink  ä")));  // no list text between
        QVERIFY(s["eig_bestaetigt"].get<bool>());  // nothing wanted: all confirmed
        // The fit is worked out from the whole page text and not from the shortened `rohtext`, and
        // it replaces the 3 from the list. With no properties wanted it isn't weighted down.
        QCOMPARE(s["passgenauigkeit"].get<int>(),
                 matcher::passgenauigkeit_text(QStringLiteral("Haferdrink"), QStringLiteral("Haferdrink"),
                                               QStringLiteral("Haferdrink  ") + lang));
    }

    // One search text per engine. Without properties the variants are taken from the last one
    // back, and the first is repeated once it is reached. With properties they are taken from the
    // front and start over at the end, after the variant that equals the bare term has been
    // removed.
    void engine_plan_data() {
        QTest::addColumn<QStringList>("varianten");
        QTest::addColumn<bool>("mit_eigenschaften");
        QTest::addColumn<QStringList>("erwartet");
        const QStringList v4{"V1", "V2", "V3", "V4"};
        QTest::newRow("four variants reversed") << v4 << false << QStringList{"V4", "V3", "V2"};
        // The second engine already arrives at V1, so the third stays there instead of going back
        // to V2.
        QTest::newRow("two variants") << QStringList{"V1", "V2"} << false << QStringList{"V2", "V1", "V1"};
        QTest::newRow("one variant") << QStringList{"V1"} << false << QStringList{"V1", "V1", "V1"};
        // " hafer MILCH " equals the term once blanks and case are ignored, so it is removed. T1
        // and T2 are left, and the third engine starts again with T1.
        QTest::newRow("properties: term variant left out")
            << QStringList{" hafer MILCH ", "T1", "T2"} << true << QStringList{"T1", "T2", "T1"};
        // Removing the term would leave nothing to search for, so in this case it is used after
        // all.
        QTest::newRow("properties: only the term") << QStringList{"Hafer Milch"} << true
                                                   << QStringList{"Hafer Milch", "Hafer Milch", "Hafer Milch"};
        QTest::newRow("properties: one other variant") << QStringList{"T1"} << true << QStringList{"T1", "T1", "T1"};
        // Trimming serves the comparison with the term only; the text handed to the engine is the
        // variant as it was given.
        QTest::newRow("texts kept untrimmed") << QStringList{" V1 "} << false << QStringList{" V1 ", " V1 ", " V1 "};
    }
    void engine_plan() {
        QFETCH(QStringList, varianten);
        QFETCH(bool, mit_eigenschaften);
        QFETCH(QStringList, erwartet);
        const QStringList maschinen{"DuckDuckGo", "Bing", "Google"};
        const Plan plan = maschinen_plan(maschinen, varianten, QStringLiteral("Hafer Milch"), mit_eigenschaften);
        QCOMPARE(plan.size(), size_t(3));
        for (size_t i = 0; i < plan.size(); ++i) {
            QCOMPARE(plan[i].first, maschinen[qsizetype(i)]);
            QCOMPARE(plan[i].second, erwartet[qsizetype(i)]);
        }
        // The plan is as long as the list of engines and not as long as the list of variants, so a
        // single engine gets a single search.
        QCOMPARE(maschinen_plan({"DuckDuckGo"}, varianten, QStringLiteral("x"), mit_eigenschaften).size(), size_t(1));
    }

    // The rows fit a limit of 6 product pages per retailer: what is left of the 6, divided by the
    // engines still to come including this one, rounded up and never below 1. For 2 opened pages
    // at position 1 that is 4 / 2 = 2.
    void engine_quota_data() {
        QTest::addColumn<int>("detailseiten");
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("erwartet");
        QTest::newRow("first engine, nothing opened") << 0 << 0 << 2;
        QTest::newRow("4 opened") << 4 << 0 << 1;
        QTest::newRow("5 opened") << 5 << 0 << 1;
        QTest::newRow("second engine after 2") << 2 << 1 << 2;
        // The first engine opened nothing, so its share passes on: 6 / 2 = 3 instead of the 2 it
        // started with.
        QTest::newRow("second engine after none") << 0 << 1 << 3;
        QTest::newRow("one opened: the ceiling of 5/3, not its floor") << 1 << 0 << 2;
        QTest::newRow("last engine gets the rest") << 1 << 2 << 5;
        // Nothing is left after 6 pages, yet the result is 1. The quota alone therefore doesn't
        // end the opening of pages.
        QTest::newRow("never below 1") << 6 << 2 << 1;
    }
    void engine_quota() {
        QFETCH(int, detailseiten);
        QFETCH(int, pos);
        QFETCH(int, erwartet);
        QCOMPARE(detail_quota(detailseiten, 3, pos), erwartet);
    }

    // The shop name and the address must both belong to the retailer. One of them alone is not
    // enough, as the last two rows show from either side.
    void same_retailer_data() {
        QTest::addColumn<QString>("shop");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<bool>("erwartet");
        QTest::newRow("the domain") << "rewe.de" << "https://www.rewe.de/p/1" << "rewe.de" << true;
        QTest::newRow("sub-domain") << "shop.rewe.de" << "https://shop.rewe.de/p/1" << "rewe.de" << true;
        QTest::newRow("capitals") << "REWE.DE" << "https://REWE.de/p/1" << "rewe.de" << true;
        QTest::newRow("domain written with www") << "rewe.de" << "https://rewe.de/p/1" << "www.rewe.de" << true;
        QTest::newRow("look-alike prefix") << "xrewe.de" << "https://xrewe.de/p/1" << "rewe.de" << false;
        QTest::newRow("look-alike suffix") << "rewe.de.evil.test" << "https://rewe.de.evil.test/p" << "rewe.de" << false;
        // The comparison runs one way: the host may be longer than the domain by a sub-domain, but
        // "we.de" is merely a tail of "rewe.de".
        QTest::newRow("part of the domain") << "we.de" << "https://we.de/p" << "rewe.de" << false;
        QTest::newRow("empty shop") << "" << "https://www.rewe.de/p/1" << "rewe.de" << false;
        QTest::newRow("shop named, address elsewhere") << "rewe.de" << "https://evil.test/rewe.de" << "rewe.de" << false;
    }
    void same_retailer() {
        QFETCH(QString, shop);
        QFETCH(QString, url);
        QFETCH(QString, domain);
        QFETCH(bool, erwartet);
        QCOMPARE(gleicher_shop(eintrag(QStringLiteral("Haferdrink Barista"), url, shop), domain), erwartet);
    }

    // Both marks are better when they are 1: `produkt` for a path that looks like a product page,
    // `redaktion` for an address without a sign of recipes or a blog.
    void ranking_marks_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("produkt");
        QTest::addColumn<int>("redaktion");
        QTest::newRow("product path") << "https://rewe.de/produkt/1" << 1 << 1;
        QTest::newRow("prod prefix, any case") << "https://rewe.de/PRODOTTI/1" << 1 << 1;
        // The editorial sign is looked for in the host as well, so a recipe sub-domain is marked
        // although its path says nothing.
        QTest::newRow("recipe in the host") << "https://rezepte.rewe.de/x" << 0 << 0;
        // The marks are set independently of each other, so one address can look like a product
        // and like a recipe at once.
        QTest::newRow("both") << "https://rewe.de/rezept/p/1" << 1 << 0;
        QTest::newRow("blog") << "https://rewe.de/blog/hafer" << 0 << 0;
        QTest::newRow("neither") << "https://rewe.de/c/hafer" << 0 << 1;
    }
    void ranking_marks() {
        QFETCH(QString, url);
        QFETCH(int, produkt);
        QFETCH(int, redaktion);
        const Rang r = rang(eintrag(QStringLiteral("Haferdrink"), url, QStringLiteral("rewe.de")), QStringLiteral("Haferdrink"));
        QCOMPARE(r.produkt, produkt);
        QCOMPARE(r.redaktion, redaktion);
        // The address serves as the second text for the fit, so words in the path can raise the
        // rank of an entry with a poor title.
        QCOMPARE(r.pg, matcher::passgenauigkeit_text(QStringLiteral("Haferdrink"), QStringLiteral("Haferdrink"), url));
    }

    // Entries 4, 5 and 6 drop out first: another retailer, no "Hafer" in the title, and already
    // opened. The rest are ranked and then cut to the number wanted.
    void candidate_choice() {
        const QString d = QStringLiteral("rewe.de");
        const QList<websuche::Treffer> gefunden{
            eintrag(QStringLiteral("Hafer ohne Marker, Haferdrink"), QStringLiteral("https://www.rewe.de/c/haferdrink"), d),
            eintrag(QStringLiteral("Hafer Rezept"), QStringLiteral("https://www.rewe.de/rezept/p/2"), d),
            eintrag(QStringLiteral("Hafer Kekse"), QStringLiteral("https://www.rewe.de/produkt/3"), d),
            eintrag(QStringLiteral("Hafer fremd"), QStringLiteral("https://www.edeka.de/produkt/4"), QStringLiteral("edeka.de")),
            eintrag(QStringLiteral("Dinkel Kekse"), QStringLiteral("https://www.rewe.de/produkt/5"), d),
            eintrag(QStringLiteral("Hafer geöffnet"), QStringLiteral("https://www.rewe.de/produkt/6"), d),
        };
        const QSet<QString> geoeffnet{QStringLiteral("https://www.rewe.de/produkt/6")};
        // Reduces each address to its last path segment, which is different for every entry and
        // makes the expected order easy to read.
        const auto urls = [](const QList<websuche::Treffer>& l) {
            QStringList aus;
            for (const auto& e : l) aus << e.url.section(u'/', -1);
            return aus.join(u',');
        };
        // The product mark decides first, then the editorial mark, then the fit. That puts 3
        // before the recipe page 2, and the entry "haferdrink" last although its title alone holds
        // the search term.
        QCOMPARE(urls(kandidaten_waehlen(gefunden, d, QStringLiteral("Hafer"), QStringLiteral("Haferdrink"), geoeffnet, 6)),
                 QStringLiteral("3,2,haferdrink"));
        // The limit is applied after the ranking. Cutting first would have kept "haferdrink",
        // which stands at the top of the input.
        QCOMPARE(urls(kandidaten_waehlen(gefunden, d, QStringLiteral("Hafer"), QStringLiteral("Haferdrink"), geoeffnet, 2)),
                 QStringLiteral("3,2"));
        QVERIFY(kandidaten_waehlen(gefunden, d, QStringLiteral("Hafer"), QStringLiteral("Haferdrink"), geoeffnet, 0).isEmpty());

        // Equal keys keep the engine's order.
        const QList<websuche::Treffer> gleich{
            eintrag(QStringLiteral("Hafer A"), QStringLiteral("https://rewe.de/p/a"), d),
            eintrag(QStringLiteral("Hafer B"), QStringLiteral("https://rewe.de/p/b"), d),
            eintrag(QStringLiteral("Hafer C"), QStringLiteral("https://rewe.de/p/c"), d),
        };
        // "Hafer" is in all three titles and "Kaffee" in none, so marks and fit don't tell the
        // entries apart and only a stable sort keeps their order.
        QCOMPARE(urls(kandidaten_waehlen(gleich, d, QStringLiteral("Hafer"), QStringLiteral("Kaffee"), {}, 3)),
                 QStringLiteral("a,b,c"));
    }

    // Title and price are each taken from the page's data first and then from a detected field;
    // the title can also come from the engine's entry. A page without a usable title is refused.
    // Questions about location or login matter only while no price was found.
    void candidate_judging_data() {
        QTest::addColumn<QString>("erkennung");
        QTest::addColumn<QString>("engine_titel");
        QTest::addColumn<QString>("titel");  // "-" for a rejected page
        QTest::addColumn<QString>("preis_text");
        QTest::addColumn<bool>("aus_daten");
        QTest::addColumn<bool>("standort");
        QTest::addColumn<bool>("anmeldung");
        QTest::addColumn<QString>("status");  // JSON
        // A field record of the detection answer.
        const auto fund = [](int index, const char* art, bool gefunden, const char* text) {
            // Builds one field record. `gefunden` and `text` are separate on purpose: a field can
            // carry text without counting as found, and the rows below use that.
            basis::Json f{{"index", index}, {"art", art}, {"gefunden", gefunden}, {"selektor", ""},
                          {"varianten", basis::Json::array()}, {"text", text}};
            return QString::fromStdString(f.dump());
        };
        const auto feld_preis = [&](bool gefunden, const char* text) { return fund(0, "preis", gefunden, text); };
        const auto feld_name = [&](bool gefunden, const char* text) { return fund(1, "bezeichnung", gefunden, text); };
        const auto seite = [&](const QString& a, const QString& b) {
            return QStringLiteral(R"({"daten":{},"seite":[%1,%2]})").arg(a, b);
        };
        QTest::newRow("data price and name")
            << R"({"daten":{"price":" 1.99 ","name":" Haferdrink Bio "},"seite":[]})" << "Engine Titel"
            << "Haferdrink Bio" << "1.99" << true << false << false << "null";
        QTest::newRow("field price, field name")
            << seite(feld_preis(true, " 2,49 € "), feld_name(true, " Haferdrink Feld "))
            << "Engine Titel" << "Haferdrink Feld" << "2,49 €" << false << false << false << "null";
        // The texts of both fields are filled but not marked as found, so neither is used. The
        // title falls back to the engine's, trimmed, and the missing price gets its status.
        QTest::newRow("field not found is ignored")
            << seite(feld_preis(false, "9,99 €"), feld_name(false, "Falscher Name"))
            << " Haferdrink von der Suchmaschine " << "Haferdrink von der Suchmaschine" << "" << false << false
            << false << R"("nicht_verfuegbar")";
        // The sign "›" shows that the engine delivered a path through the site and not a product
        // name. No other title is available, so the page is refused.
        QTest::newRow("engine title with breadcrumb sign")
            << seite(feld_preis(false, ""), feld_name(false, "")) << "rewe.de › Haferdrink" << "-" << ""
            << false << false << false << "null";
        // An address is no title either, and this must be noticed in capitals as well. The answer
        // also lacks the member "seite", which has to be accepted.
        QTest::newRow("engine title that is an address")
            << R"({"daten":{}})" << "HTTPS://www.rewe.de/p/1" << "-" << "" << false << false << false << "null";
        QTest::newRow("no answer") << "null" << "" << "-" << "" << false << false << false << "null";
        // The prompt stands in the availability text and explains the missing price, so the status
        // stays null and isn't set to "nicht_verfuegbar".
        QTest::newRow("location asked")
            << R"({"daten":{"name":"Haferdrink","availability":"Bitte Markt wählen"},"seite":[]})" << "x"
            << "Haferdrink" << "" << false << true << false << "null";
        // The location question comes first, and the login flag stays false although the name
        // mentions "Anmeldung". The prompt is read from the text of a price field that was not
        // found.
        QTest::newRow("location and login asked")
            << seite(feld_preis(false, "Filiale wählen"), feld_name(true, "Haferdrink nach Anmeldung"))
            << "x" << "Haferdrink nach Anmeldung" << "" << false << true << false << "null";
        // The title comes from the page's data, but the engine's title is still searched for a
        // login prompt.
        QTest::newRow("login asked, from the engine title")
            << R"({"daten":{"name":"Haferdrink"}})" << "Haferdrink – Login erforderlich" << "Haferdrink" << ""
            << false << false << true << "null";
        QTest::newRow("price makes the texts irrelevant")
            << R"({"daten":{"name":"Haferdrink","price":"1.00","availability":"Filiale wählen, einloggen"}})" << "x"
            << "Haferdrink" << "1.00" << true << false << false << "null";
    }
    void candidate_judging() {
        QFETCH(QString, erkennung);
        QFETCH(QString, engine_titel);
        QFETCH(QString, titel);
        QFETCH(QString, preis_text);
        QFETCH(bool, aus_daten);
        QFETCH(bool, standort);
        QFETCH(bool, anmeldung);
        QFETCH(QString, status);
        // With the search term alone the identity has no tokens, so `_passt_identitaet` refuses
        // nothing, and a rejected row must have failed over its title.
        const Identitaet id = identitaet(QStringLiteral("Haferdrink"), QString(), QString());
        const auto k = eintrag(engine_titel, QStringLiteral("https://www.rewe.de/p/1"), QStringLiteral("rewe.de"));
        const auto satz = kandidat_beurteilen(json(erkennung), k, id, {}, QStringLiteral("Haferdrink"));
        if (titel == u"-") {
            QVERIFY(!satz);
            return;
        }
        QVERIFY(satz);
        const basis::Json& s = *satz;
        QCOMPARE(text_von(s, "titel"), titel);
        QCOMPARE(text_von(s, "preis_text"), preis_text);
        QCOMPARE(s["preis_aus_daten"].get<bool>(), aus_daten);
        QCOMPARE(s["standort_noetig"].get<bool>(), standort);
        QCOMPARE(s["anmeldung_noetig"].get<bool>(), anmeldung);
        QCOMPARE(s["preis_status"], json(status));
        QCOMPARE(text_von(s, "url"), k.url);
        QCOMPARE(text_von(s, "quelle_merkmale"), QStringLiteral("über Suchmaschine gefunden"));
        QVERIFY(s["_geprueft"].get<bool>());
        // No properties were asked for, so nothing is left unconfirmed and the flag is true.
        QVERIFY(s["eig_bestaetigt"].get<bool>());
        QStringList schluessel;
        for (const auto& [name, wert] : s.items()) schluessel << QString::fromStdString(name);
        // The comparison includes the order, so it also fixes the sequence in which the members
        // are written. It relies on `basis::Json` keeping members in the order of insertion;
        // sorted keys would fail here. A new member has to be added to this list at its place.
        QCOMPARE(schluessel, (QStringList{"titel", "preis_text", "preis_aus_daten", "standort_noetig", "anmeldung_noetig",
                                          "preis_status", "url", "marke", "artikelnummer", "ean", "streichpreis",
                                          "aktion_text", "staffel", "quelle_merkmale", "eig_bestaetigt", "eig_widerspruch",
                                          "_geprueft", "passgenauigkeit", "gruende", "rohtext"}));
    }

    // A candidate page is judged by where it ended: a redirect to another site is no hit of
    // the retailer, one within it keeps the address it ended at.
    void candidate_judged_by_final_address_data() {
        QTest::addColumn<QString>("endadresse");
        QTest::addColumn<bool>("angenommen");
        QTest::newRow("as listed") << "https://www.rewe.de/p/1" << true;
        QTest::newRow("moved within the retailer") << "https://shop.rewe.de/p/1-haferdrink" << true;
        QTest::newRow("moved to another site") << "http://www.anderswo.test/p/9" << false;
        QTest::newRow("look-alike host") << "https://www.rewe.de.anderswo.test/p/1" << false;
        // The host begins with "rewe.de" but goes on with "livery", so the beginning alone must
        // not decide.
        QTest::newRow("name only begins alike") << "https://rewe.delivery/p/1" << false;
        // After loading, an empty address means that nobody knows where the page ended, so it is
        // refused, other than in `auf_haendler`.
        QTest::newRow("no page address") << "" << false;
        QTest::newRow("no web address") << "about:blank" << false;
    }
    void candidate_judged_by_final_address() {
        QFETCH(QString, endadresse);
        QFETCH(bool, angenommen);
        const basis::Json erkennung = json(R"({"daten":{"name":"Haferdrink","price":"1.99"},"seite":[]})");
        const auto k = eintrag(QStringLiteral("Haferdrink"), QStringLiteral("https://www.rewe.de/p/1"),
                               QStringLiteral("rewe.de"));
        const Identitaet id = identitaet(QStringLiteral("Haferdrink"), QString(), QString());
        // The address check and the judging are held to the same answer, so the two cannot drift
        // apart.
        QCOMPARE(seite_beim_haendler(endadresse, QStringLiteral("rewe.de")), angenommen);
        const auto satz =
            kandidat_beurteilen(erkennung, k, id, {}, QStringLiteral("Haferdrink"), QStringLiteral("rewe.de"), endadresse);
        QCOMPARE(satz.has_value(), angenommen);
        // The record must carry the address where the page ended and not the one listed by the
        // engine, which the row with the sub-domain tells apart.
        if (satz) QCOMPARE(text_von(*satz, "url"), endadresse);
    }

    // No load starts with 1,500 ms or less of the retailer's budget left; otherwise the page's
    // time-out is its own, cut to what is left.
    void load_deadline_data() {
        QTest::addColumn<double>("rest");
        QTest::addColumn<int>("basis");
        QTest::addColumn<qint64>("frist");  // -1: no load
        QTest::newRow("exactly 1500 left") << 1500.0 << 12000 << qint64(-1);
        QTest::newRow("less") << 200.0 << 12000 << qint64(-1);
        QTest::newRow("none left") << -50.0 << 12000 << qint64(-1);
        // The fraction is cut off, so 1500.5 gives 1500. The limit is compared before that: after
        // cutting, this row would look just like the first one and be refused.
        QTest::newRow("just above 1500") << 1500.5 << 12000 << qint64(1500);
        // 8000.6 becomes 8000 and is not rounded up to 8001, which would reach beyond the time
        // that is left.
        QTest::newRow("rest below the page's own") << 8000.6 << 12000 << qint64(8000);
        QTest::newRow("page's own below the rest") << 14000.0 << 12000 << qint64(12000);
    }
    void load_deadline() {
        QFETCH(double, rest);
        QFETCH(int, basis);
        QFETCH(qint64, frist);
        const std::optional<qint64> ist = lade_frist(rest, basis);
        // An absent value is turned into -1 so that one column can hold both outcomes. Real
        // deadlines in these rows are 1500 or more, so the two never clash.
        QCOMPARE(ist.value_or(-1), frist);
    }

    // Follows the page's data into the record: `sku` becomes `artikelnummer`, `gtin` becomes
    // `ean`, and the brand also goes into the evidence text and the identity test.
    void candidate_page_facts() {
        const basis::Json erkennung = json(R"({"daten":{"name":"Haferdrink","brand":" Oatly ","sku":"A1","gtin":"4001",
            "streichpreis":"2,99","aktion_text":"Aktion","staffel":"1","eigenschaftstext":" vegan und glutenfrei ",
            "price":"1.99"},"seite":[{"index":0,"art":"preis","gefunden":true,"text":"1,99 €"}]})");
        const auto k = eintrag(QStringLiteral("Oatly Haferdrink"), QStringLiteral("https://www.rewe.de/p/1"),
                               QStringLiteral("rewe.de"));
        const Identitaet oatly = identitaet(QStringLiteral("Haferdrink"), QStringLiteral("Oatly"), QString());
        const auto satz = kandidat_beurteilen(erkennung, k, oatly, {QStringLiteral("vegan")}, QStringLiteral("Haferdrink"));
        QVERIFY(satz);
        const basis::Json& s = *satz;
        // The brand is stored as the page wrote it, with its blanks, while the evidence text below
        // holds it trimmed. Code that compares the stored brand must allow for the blanks.
        QCOMPARE(text_von(s, "marke"), QStringLiteral(" Oatly "));
        QCOMPARE(text_von(s, "artikelnummer"), QStringLiteral("A1"));
        QCOMPARE(text_von(s, "ean"), QStringLiteral("4001"));
        QCOMPARE(text_von(s, "streichpreis"), QStringLiteral("2,99"));
        QCOMPARE(text_von(s, "staffel"), QStringLiteral("1"));
        // Title, brand and property text are trimmed and joined by single blanks. "vegan" is found
        // in this text, which gives the one reason checked next.
        QCOMPARE(text_von(s, "rohtext"), QStringLiteral("Haferdrink Oatly vegan und glutenfrei"));
        QCOMPARE(gruende(s), QStringList{QStringLiteral("vegan bestätigt")});
        QVERIFY(s["eig_bestaetigt"].get<bool>());
        QCOMPARE(s["passgenauigkeit"].get<int>(),
                 matcher::passgenauigkeit_text(QStringLiteral("Haferdrink"), QStringLiteral("Haferdrink"),
                                               QStringLiteral("Haferdrink Oatly vegan und glutenfrei"),
                                               QStringList{QStringLiteral("vegan")}));

        // Another brand on the page, the wanted one nowhere: no hit.
        const Identitaet alpro = identitaet(QStringLiteral("Haferdrink"), QStringLiteral("Alpro"), QString());
        QVERIFY(!kandidat_beurteilen(erkennung, k, alpro, {}, QStringLiteral("Haferdrink")));

        // Evidence beyond 400 characters is cut.
        basis::Json lang = erkennung;
        // The 600 letters alone exceed the limit, and title and brand come before them, so the
        // result must be exactly as long as the limit allows.
        lang["daten"]["eigenschaftstext"] = std::string(600, 'x');
        const auto gekuerzt = kandidat_beurteilen(lang, k, oatly, {}, QStringLiteral("Haferdrink"));
        QVERIFY(gekuerzt);
        QCOMPARE(text_von(*gekuerzt, "rohtext").size(), ROHTEXT_HOECHSTENS);
    }

    // The parts always come in one order: the retailer's reason, two blanks, the sentence about
    // the engines, and the count of entries that didn't fit, which brings its own two blanks and
    // is empty for 0.
    void engines_gave_up_data() {
        QTest::addColumn<QString>("zustand");
        QTest::addColumn<int>("verworfen");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("with its own reason")
            << "keine_suche" << 0 << QStringLiteral("Für diesen Händler ist keine Suchadresse hinterlegt.  ") + ZUSATZ;
        QTest::newRow("with the count")
            << "keine_suche" << 4
            << QStringLiteral("Für diesen Händler ist keine Suchadresse hinterlegt.  ") + ZUSATZ +
                   QStringLiteral("  (4 Einträge auf der Seite passten nicht zum Suchbegriff.)");
        // The reason is empty but the two blanks stay, so the text begins with them. Anyone who
        // shows it on its own has to expect that.
        QTest::newRow("code without text") << "nichts_bestaetigt" << 0 << QStringLiteral("  ") + ZUSATZ;
        // With no saved state the text of "nicht_erkannt" steps in, although `t_grund` gives an
        // empty text for an empty code. The replacement therefore has to happen in
        // `aufgabe_grund`.
        QTest::newRow("none saved") << "" << 0 << t_grund(QStringLiteral("nicht_erkannt")) + QStringLiteral("  ") + ZUSATZ;
    }
    void engines_gave_up() {
        QFETCH(QString, zustand);
        QFETCH(int, verworfen);
        QFETCH(QString, erwartet);
        QCOMPARE(aufgabe_grund(zustand, verworfen), erwartet);
    }
};

}  // namespace marktlauf

// Creates `main` with the Qt application object and runs the slots above. The class is declared in
// a .cpp, so the moc output has to be included here, after the class, or the test would not link.
QTEST_MAIN(marktlauf::TestMarktlaufRegeln)
#include "test_marktlauf_regeln.moc"

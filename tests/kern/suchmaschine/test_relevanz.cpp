// Relevance of product search hits: merchandise words, exclusion, the term and the own-article
// rescoring, price outliers, and the filter's drops, boundary and order.
#include "suchmaschine/relevanz.h"

#include "basis/json.h"
#include "matcher/tabellen.h"

#include <QtTest>

using basis::Json;
using suchmaschine::Trefferliste;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// Gives a record as one text, so that a later comparison notices a change in any of its fields.
QString kompakt(const Json& j) { return basis::json_qtext(j, basis::JsonStil::kompakt); }

// Shared hits from a JSON list.
Trefferliste hits(const QString& liste) {
    Trefferliste aus;
    // Each element gets its own record and keeps its position, because the tests address hits by
    // index and compare pointers.
    for (const Json& satz : basis::json_lesen(liste.toStdString())) aus.push_back(std::make_shared<Json>(satz));
    return aus;
}

QStringList titel(const Trefferliste& liste) {
    QStringList aus;
    for (const auto& t : liste) aus << QString::fromStdString(t->value("titel", std::string()));
    return aus;
}

// A missing list and an empty one look the same here. A test that must tell them apart checks
// contains("gruende") itself.
QStringList gruende(const Json& satz) {
    QStringList aus;
    if (satz.contains("gruende"))
        for (const Json& g : satz["gruende"]) aus << QString::fromStdString(g.get<std::string>());
    return aus;
}

}  // namespace

class TestRelevanz : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row. The dictionary
    // is set for the whole process, so every row starts from the same abbreviations and synonyms.
    void init();
    // ---- Words -----------------------------------------------------------------------------
    void stamm_treffer_data();
    void stamm_treffer();
    void merchwoerter_data();
    void merchwoerter();
    void ausschluss_data();
    void ausschluss();
    // ---- Rescoring -------------------------------------------------------------------------
    void punkte_fuer_begriff_data();
    void punkte_fuer_begriff();
    void nachbewerten_begriff();
    void nachbewerten_artikel();
    // ---- Price outliers and the filter -----------------------------------------------------
    void ausreisser_data();
    void ausreisser();
    void ausreisser_gekappt();
    void filtern_data();
    void filtern();
    void filtern_ohne_preispruefung();
};

// Test data stand outside the class: moc reads raw strings as plain ones.

void TestRelevanz::init() { matcher::woerterbuch_setzen(matcher::ABKUERZUNGEN(), matcher::SYNONYME()); }

void TestRelevanz::stamm_treffer_data() {
    QTest::addColumn<QStringList>("tokens");
    QTest::addColumn<QString>("wort");
    QTest::addColumn<bool>("treffer");
    // The token may be longer than the word: "tassen" starts with "tasse".
    QTest::newRow("mehrzahl") << QStringList{s("tassen")} << s("tasse") << true;
    QTest::newRow("gleich") << QStringList{s("milch"), s("set")} << s("set") << true;
    // This level knows nothing of the search term, so "cappuccino" does match "cap". Sparing a
    // cappuccino that was searched for is left to fremde_merchwoerter.
    QTest::newRow("wortanfang") << QStringList{s("cappuccino")} << s("cap") << true;
    // A compound that merely ends with the word is no match, which keeps "bierkrug" apart from
    // "krug".
    QTest::newRow("wortende nicht") << QStringList{s("bierkrug")} << s("krug") << false;
    QTest::newRow("keine tokens") << QStringList{} << s("tasse") << false;
}
void TestRelevanz::stamm_treffer() {
    QFETCH(QStringList, tokens);
    QFETCH(QString, wort);
    QFETCH(bool, treffer);
    QCOMPARE(suchmaschine::_stamm_treffer(tokens, wort), treffer);
}

void TestRelevanz::merchwoerter_data() {
    QTest::addColumn<QString>("begriff");
    QTest::addColumn<QString>("titel");
    QTest::addColumn<QStringList>("woerter");
    // Words are reported in folded spelling, "glaeser" for "Gläser", and "6er" between them does
    // not disturb the match.
    QTest::newRow("glaeser und set") << s("Pils") << s("Pils Gläser 6er Set") << QStringList{s("glaeser"), s("set")};
    // "Tassen" would match "tasse", but the term itself names that word, so it is not foreign to
    // the search.
    QTest::newRow("begriff nennt das wort") << s("Tasse") << s("Tassen 4 Stück") << QStringList{};
    QTest::newRow("tasse zum kaffee") << s("Kaffee") << s("Kaffee Tasse") << QStringList{s("tasse")};
    // The term's own word is the product: a cappuccino is no cap, a Capri-Sun neither.
    QTest::newRow("begriff beginnt mit dem wort") << s("Cappuccino") << s("Cappuccino Classic 500 g") << QStringList{};
    QTest::newRow("marke beginnt mit dem wort") << s("Capri-Sun Orange") << s("Capri-Sun Orange 10 x 0,2 l")
                                                << QStringList{};
    // The exemption depends on the term, not on the title: under "Kaffee" the same "Cappuccino"
    // counts as a match for "cap".
    QTest::newRow("anderer begriff") << s("Kaffee") << s("Cappuccino Kaffeepads") << QStringList{s("cap")};
    QTest::newRow("nur am wortanfang") << s("Bier") << s("Bier im Bierkrug") << QStringList{};
    // An empty term exempts nothing, so all merchandise words of the title are reported.
    QTest::newRow("leerer begriff") << QString() << s("Set mit Tasse") << QStringList{s("set"), s("tasse")};
    // The hyphen separates words, so "Kühlbox" stands at a word start and is found once folded to
    // "kuehlbox".
    QTest::newRow("umlaut gefaltet") << s("Tee") << s("Tee-Kühlbox") << QStringList{s("kuehlbox")};
}
void TestRelevanz::merchwoerter() {
    QFETCH(QString, begriff);
    QFETCH(QString, titel);
    QFETCH(QStringList, woerter);
    QStringList ist = suchmaschine::fremde_merchwoerter(begriff, titel);
    // The order of the words is not part of what is promised, so both sides are sorted before they
    // are compared.
    ist.sort();
    woerter.sort();
    QCOMPARE(ist, woerter);
    // Pins the size of the word table. Adding or removing a word means changing this number too.
    QCOMPARE(suchmaschine::MERCH_WOERTER().size(), 81);
}

void TestRelevanz::ausschluss_data() {
    QTest::addColumn<QString>("titel");
    QTest::addColumn<QStringList>("ausschluss");
    QTest::addColumn<bool>("ausgeschlossen");
    QTest::newRow("wort") << s("Bio Milch 1 l") << QStringList{s("Bio")} << true;
    QTest::newRow("wortanfang") << s("Biologische Milch") << QStringList{s("Bio")} << true;
    QTest::newRow("nicht im wort") << s("Apfelsaft klar") << QStringList{s("saft")} << false;
    // Entry and title are folded alike: "Käse" becomes "kaese" and meets "Kaese".
    QTest::newRow("umlaut im eintrag") << s("Kaese Gouda") << QStringList{s("Käse")} << true;
    QTest::newRow("umlaut in beiden") << s("Käse Gouda") << QStringList{s(" Käse ")} << true;
    // An entry is compared with single words of the title, so one with a blank inside matches none
    // of them.
    QTest::newRow("eintrag mit blank") << s("Milch ohne Zucker") << QStringList{s("ohne Zucker")} << false;
    // Blank entries have to be skipped. Every word starts with the empty text, so one of them
    // would otherwise exclude every title.
    QTest::newRow("nur blanks") << s("Milch") << QStringList{s("   "), QString()} << false;
    // One matching entry is enough, wherever it stands in the list, and its case does not matter.
    QTest::newRow("zweiter eintrag") << s("Vollmilch") << QStringList{s("bio"), s("VOLL")} << true;
    QTest::newRow("keine eintraege") << s("Milch") << QStringList{} << false;
}
void TestRelevanz::ausschluss() {
    QFETCH(QString, titel);
    QFETCH(QStringList, ausschluss);
    QFETCH(bool, ausgeschlossen);
    QCOMPARE(suchmaschine::_hat_ausschluss(titel, ausschluss), ausgeschlossen);
}

void TestRelevanz::punkte_fuer_begriff_data() {
    QTest::addColumn<QString>("begriff");
    QTest::addColumn<QString>("titel");
    // The upper bound for the score. The rows give ranges instead of exact points, so the
    // weighting can be tuned without touching them.
    QTest::addColumn<int>("hoechstens");
    QTest::addColumn<bool>("merch");
    QTest::newRow("zubehoer gedeckelt") << s("Pils") << s("Pils Gläser 6er Set") << 20 << true;
    QTest::newRow("produkt") << s("Pils") << s("Pils 0,5 l") << 100 << false;
}
void TestRelevanz::punkte_fuer_begriff() {
    QFETCH(QString, begriff);
    QFETCH(QString, titel);
    QFETCH(int, hoechstens);
    QFETCH(bool, merch);
    const auto [p, f] = suchmaschine::punkte_fuer_begriff(begriff, titel);
    QVERIFY(p >= 0 && p <= hoechstens);
    QCOMPARE(!f.isEmpty(), merch);
    // A real product has to score above 20, the ceiling for merchandise, so that the two groups
    // cannot overlap.
    if (!merch) QVERIFY(p > 20);
}

void TestRelevanz::nachbewerten_begriff() {
    // The four entries stand for a hit with outdated scores, one with an earlier reason, one with
    // raw text only, and one that is not an object at all.
    const Trefferliste liste = hits(s(R"([{"titel": "Pils 0,5 l", "punkte": 90, "passgenauigkeit": 3},
        {"titel": "Pils Gläser 6er Set", "gruende": ["alt"]}, {"rohtext": "Pils"}, 7])"));
    const Trefferliste zurueck = suchmaschine::nachbewerten_begriff(s("Pils"), liste);
    suchmaschine::nachbewerten_begriff(s("Pils"), liste);  // twice: nothing doubles

    QCOMPARE(zurueck.size(), liste.size());
    // Same pointers, not just same content: this rescoring changes the records in place, whereas
    // nachbewerten_artikel returns new ones.
    for (size_t i = 0; i < liste.size(); ++i) QCOMPARE(zurueck[i].get(), liste[i].get());

    // The expected score comes from the function itself, so this checks that the result is written
    // to the hit, not how high it is.
    const auto [p, f] = suchmaschine::punkte_fuer_begriff(s("Pils"), s("Pils 0,5 l"));
    const Json& bier = *liste[0];
    QCOMPARE(bier["punkte"].get<int>(), p);
    // The old value 3 must be gone. Both score fields carry the same new number.
    QCOMPARE(bier["passgenauigkeit"].get<int>(), p);
    QCOMPARE(bier["merch"].get<bool>(), false);
    QCOMPARE(gruende(bier), QStringList{});
    QVERIFY(f.isEmpty());

    const Json& glaeser = *liste[1];
    QCOMPARE(glaeser["merch"].get<bool>(), true);
    QVERIFY(glaeser["punkte"].get<int>() <= 20);
    // The earlier reason stays in front and the merchandise reason is added once, even after two
    // runs.
    QCOMPARE(gruende(glaeser), (QStringList{s("alt"), s(suchmaschine::MERCH_GRUND)}));

    // A hit without a title is rated with an empty title, never with its raw text alone.
    const Json& ohne = *liste[2];
    QCOMPARE(ohne["punkte"].get<int>(), suchmaschine::punkte_fuer_begriff(s("Pils"), QString(), s("Pils")).first);
    // An entry that is no object passes through unchanged and keeps its place.
    QCOMPARE(*liste[3], Json(7));
}

void TestRelevanz::nachbewerten_artikel() {
    // The second hit below has the same EAN, so it would rate highly. The cap must hold it down
    // all the same, since it is a cup.
    const Json artikel = basis::json_lesen(R"({"bezeichnung": "Kaffee Crema 1 kg", "marke": "Hochland", "ean": "4006381333931"})");
    // The best hit stands last and the weakest first with an outdated 99, so the expected order
    // can only come from fresh scores and sorting.
    const Trefferliste liste = hits(s(R"([{"titel": "Becher bunt", "punkte": 99},
        {"titel": "Hochland Kaffee Crema 1 kg Tasse", "ean": "4006381333931"},
        {"titel": "Hochland Kaffee Crema Geschenkset"},
        {"titel": "Hochland Kaffee Crema 1 kg"}])"));
    // The texts are taken before the call. Comparing only pointers afterwards would not reveal a
    // record that was changed in place.
    QStringList vorher;
    for (const auto& t : liste) vorher << kompakt(*t);

    const Trefferliste aus = suchmaschine::nachbewerten_artikel(artikel, liste);

    // The records passed in stay as they were; the results are new ones.
    for (size_t i = 0; i < liste.size(); ++i) QCOMPARE(kompakt(*liste[i]), vorher[int(i)]);
    QCOMPARE(aus.size(), liste.size());
    for (const auto& t : aus)
        QVERIFY(std::none_of(liste.begin(), liste.end(), [&](const auto& e) { return e.get() == t.get(); }));

    // Rated above 25, merchandise ends at 25 with the lowest level and the reason once; the
    // plain product leads, a weak merchandise hit keeps its own score and reasons.
    QCOMPARE(titel(aus), (QStringList{s("Hochland Kaffee Crema 1 kg"), s("Hochland Kaffee Crema 1 kg Tasse"),
                                      s("Hochland Kaffee Crema Geschenkset"), s("Becher bunt")}));
    // The plain product must be above the cap of 25. At 25 it would merely tie with the
    // merchandise.
    QVERIFY((*aus[0])["punkte"].get<int>() > 25);
    QCOMPARE((*aus[0])["merch"].get<bool>(), false);
    for (int i : {1, 2}) {
        const Json& m = *aus[size_t(i)];
        QCOMPARE(m["punkte"].get<int>(), 25);
        QCOMPARE(QString::fromStdString(m["stufe"].get<std::string>()), s("vermutlich falsch"));
        QCOMPARE(m["merch"].get<bool>(), true);
        QCOMPARE(gruende(m).count(s(suchmaschine::MERCH_GRUND)), 1);
    }
    const Json& becher = *aus[3];
    // The 99 it came with is not carried over: the hit is rated anew against the article.
    QVERIFY(becher["punkte"].get<int>() <= 25);
    QCOMPARE(becher["merch"].get<bool>(), true);
    // The reason explains a cap. This hit was at or below 25 by its own score, so nothing was
    // capped and no reason is added.
    QVERIFY(!gruende(becher).contains(s(suchmaschine::MERCH_GRUND)));
    QVERIFY(!becher.contains("passgenauigkeit"));
}

void TestRelevanz::ausreisser_data() {
    QTest::addColumn<QString>("liste");
    QTest::addColumn<QList<bool>>("markiert");
    // The upper middle of the four prices is 1.2, which puts the limit at 4.8, and 5.0 lies above
    // it.
    QTest::newRow("ueber dem vierfachen") << s(R"([{"preis": 1.0}, {"preis": 1.1}, {"preis": 1.2}, {"preis": 5.0}])")
                                          << QList<bool>{false, false, false, true};
    // Of six prices the fourth, 3, is taken, so the limit is 12 and only 12.01 exceeds it. The
    // lower middle, 2, would give 8 and mark 8.5 as well.
    QTest::newRow("gerade anzahl, obere mitte")
        << s(R"([{"preis": 1}, {"preis": 1}, {"preis": 2}, {"preis": 3}, {"preis": 8.5}, {"preis": 12.01}])")
        << QList<bool>{false, false, false, false, false, true};
    // The middle is 1 and the limit 4. A price equal to the limit is not marked.
    QTest::newRow("genau das vierfache") << s(R"([{"preis": 1}, {"preis": 1}, {"preis": 1}, {"preis": 1}, {"preis": 4}])")
                                         << QList<bool>{false, false, false, false, false};
    // 9 is far above four times 1, but fewer than four prices are too few to judge by.
    QTest::newRow("drei preise") << s(R"([{"preis": 1}, {"preis": 1}, {"preis": 9}])") << QList<bool>{false, false, false};
    // Zero, a missing price and a price given as text do not count. Three usable prices remain, so
    // 90 is not marked.
    QTest::newRow("null, keiner und text zaehlen nicht")
        << s(R"([{"preis": 0}, {}, {"preis": "900"}, {"preis": 1}, {"preis": 1}, {"preis": 90}])")
        << QList<bool>{false, false, false, false, false, false};
    // Now four prices count, the limit is 4, and 90 is marked. The text "900" stays unmarked
    // although its number would be higher.
    QTest::newRow("vier gezaehlt") << s(R"([{"preis": 0}, {"preis": "900"}, {"preis": 1}, {"preis": 1}, {"preis": 1},
                                        {"preis": 90}])")
                                   << QList<bool>{false, false, false, false, false, true};
}
void TestRelevanz::ausreisser() {
    QFETCH(QString, liste);
    QFETCH(QList<bool>, markiert);
    const Trefferliste eingang = hits(liste);
    suchmaschine::_preis_ausreisser_markieren(eingang);
    // A missing mark reads as false, so the function is free to leave the field out for ordinary
    // prices.
    for (int i = 0; i < markiert.size(); ++i)
        QCOMPARE(eingang[size_t(i)]->value("preis_ausreisser", false), markiert[i]);
}

void TestRelevanz::ausreisser_gekappt() {
    // The middle price is 1 and the limit 4, so both 50 and 60 are outliers. One scores above the
    // cap of 40 and one below it.
    const Trefferliste eingang = hits(s(R"([{"titel": "a", "preis": 1, "punkte": 90}, {"titel": "b", "preis": 1, "punkte": 90},
        {"titel": "c", "preis": 1, "punkte": 90}, {"titel": "teuer", "preis": 50, "punkte": 70},
        {"titel": "teuer schwach", "preis": 60, "punkte": 38}])"));
    const auto erst = suchmaschine::filtern(eingang, 0);
    // filtern changes the records in place, so this run sees hits that are already capped. It must
    // neither lower them again nor add the reason a second time.
    const auto dann = suchmaschine::filtern(eingang, 0);
    QCOMPARE(titel(erst), titel(dann));
    const Json& teuer = *eingang[3];
    // 70 is brought down to the cap of 40.
    QCOMPARE(teuer["punkte"].get<int>(), 40);
    QCOMPARE(gruende(teuer), QStringList{s(suchmaschine::AUSREISSER_GRUND)});
    const Json& schwach = *eingang[4];
    QCOMPARE(schwach["preis_ausreisser"].get<bool>(), true);
    // The cap only lowers: 38 is already below 40 and stays as it is, though the hit is still
    // marked.
    QCOMPARE(schwach["punkte"].get<int>(), 38);
    // Checks the field itself, because gruende() would return an empty list for an empty field
    // too.
    QVERIFY(!schwach.contains("gruende"));
    // Capped before the score test: the default minimum drops the outlier.
    QCOMPARE(titel(suchmaschine::filtern(eingang)), (QStringList{s("a"), s("b"), s("c")}));
}

void TestRelevanz::filtern_data() {
    QTest::addColumn<QString>("liste");
    QTest::addColumn<int>("mindest");
    QTest::addColumn<QStringList>("ausschluss");
    QTest::addColumn<bool>("merch");
    QTest::addColumn<QStringList>("erwartet");
    // All entries have 90 points, so only the title can drop them: wording of search and error
    // pages in either case, the number 404, and missing, empty or blank titles.
    QTest::newRow("keine produktseiten")
        << s(R"([{"titel": "Suchergebnisse für Cola", "punkte": 90}, {"titel": "Modell 404 Schwarz", "punkte": 90},
               {"punkte": 90}, {"titel": "", "punkte": 90}, {"titel": "  ", "punkte": 90},
               {"titel": "SEITE NICHT GEFUNDEN", "punkte": 90}, {"titel": "Cola 1 l", "punkte": 90}])")
        << 45 << QStringList{} << false << QStringList{s("Cola 1 l")};
    // The minimum itself is enough, but 44.9 is not rounded up to 45. "passgenauigkeit" counts
    // only where "punkte" is missing, so 10 beats 90 in the fourth hit, and a hit with neither
    // falls below the minimum.
    QTest::newRow("grenze der mindestpunkte")
        << s(R"([{"titel": "gleich", "punkte": 45}, {"titel": "knapp", "punkte": 44.9}, {"titel": "pass", "passgenauigkeit": 45},
               {"titel": "punkte vor pass", "punkte": 10, "passgenauigkeit": 90}, {"titel": "ohne"}])")
        << 45 << QStringList{} << false << QStringList{s("gleich"), s("pass")};
    // The switch admits merchandise but does not lower the minimum for it: 20 is still below 45.
    QTest::newRow("zubehoer trotz schalter unter der schwelle")
        << s(R"([{"titel": "Tasse", "punkte": 20, "merch": true}, {"titel": "Kaffee", "punkte": 60}])") << 45
        << QStringList{} << true << QStringList{s("Kaffee")};
    // With a minimum of 20 the cup just passes, and it is placed behind the product although it
    // came first.
    QTest::newRow("zubehoer an seiner schwelle, nach den produkten")
        << s(R"([{"titel": "Tasse", "punkte": 20, "merch": true}, {"titel": "Kaffee", "punkte": 60}])") << 20
        << QStringList{} << true << QStringList{s("Kaffee"), s("Tasse")};
    // The minimum of 0 rules out the score as the cause, so the cup is dropped by the switch
    // alone.
    QTest::newRow("zubehoer ohne schalter")
        << s(R"([{"titel": "Tasse", "punkte": 20, "merch": true}, {"titel": "Kaffee", "punkte": 60}])") << 0
        << QStringList{} << false << QStringList{s("Kaffee")};
    QTest::newRow("ausschluss") << s(R"([{"titel": "Bio Milch 1 l", "punkte": 90}, {"titel": "Milch 1 l", "punkte": 90}])")
                                << 0 << QStringList{s("bio")} << false << QStringList{s("Milch 1 l")};
    // An EAN reason leads even with 50 points, and "fremd" goes last even with 99. Between them
    // whole points decide, so 60.9, 60.2 and 60 are equal and the lower price wins. A missing
    // price and one given as text both go behind real prices, and full ties keep their input
    // order. The highest price, 3, is below the outlier limit of 4, so no cap interferes.
    QTest::newRow("reihenfolge")
        << s(R"([{"titel": "ohne preis", "punkte": 60}, {"titel": "teuer", "punkte": 60.9, "preis": 3},
               {"titel": "billig", "punkte": 60.2, "preis": 1}, {"titel": "fremd stark", "punkte": 99, "fremd": true, "preis": 1},
               {"titel": "besser", "punkte": 95, "preis": 2}, {"titel": "ean", "punkte": 50, "gruende": ["EAN stimmt überein"]},
               {"titel": "preis als text", "punkte": 60, "preis": "0.5"}, {"titel": "gleich wie billig", "punkte": 60, "preis": 1}])")
        << 0 << QStringList{} << false
        << QStringList{s("ean"), s("besser"), s("billig"), s("gleich wie billig"), s("teuer"), s("ohne preis"),
                       s("preis als text"), s("fremd stark")};
}
void TestRelevanz::filtern() {
    QFETCH(QString, liste);
    QFETCH(int, mindest);
    QFETCH(QStringList, ausschluss);
    QFETCH(bool, merch);
    QFETCH(QStringList, erwartet);
    const Trefferliste eingang = hits(liste);
    const Trefferliste aus = suchmaschine::filtern(eingang, mindest, ausschluss, merch);
    QCOMPARE(titel(aus), erwartet);
    // The kept hits are the records themselves, not copies.
    for (const auto& t : aus)
        QVERIFY(std::any_of(eingang.begin(), eingang.end(), [&](const auto& e) { return e.get() == t.get(); }));
}

void TestRelevanz::filtern_ohne_preispruefung() {
    const Trefferliste eingang = hits(s(R"([{"titel": "a", "preis": 1, "punkte": 90}, {"titel": "b", "preis": 1, "punkte": 90},
        {"titel": "c", "preis": 1, "punkte": 90}, {"titel": "teuer", "preis": 50, "punkte": 90}])"));
    // The last argument turns the price check off. With it on, 50 would be above the limit of 4,
    // the hit would be capped at 40, and the minimum of 45 would drop it.
    QCOMPARE(titel(suchmaschine::filtern(eingang, 45, {}, false, false)),
             (QStringList{s("a"), s("b"), s("c"), s("teuer")}));
    // The check must be skipped entirely, so the field may not appear even with the value false.
    for (const auto& t : eingang) QVERIFY(!t->contains("preis_ausreisser"));
}

QTEST_GUILESS_MAIN(TestRelevanz)
#include "test_relevanz.moc"

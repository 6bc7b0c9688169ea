// Scoring hits against an own article (points, level, reasons, features, compared EAN and
// content), the word similarity, whole hit lists (order, re-scoring, duplicates, pushing
// down look-alikes of rejected hits) and scoring on worker threads while the dictionary is
// replaced.
#include "matcher/bewertung.h"
#include "matcher/tabellen.h"
#include "matcher/trefferlisten.h"

#include "basis/json.h"
#include "einheiten/inhalt_json.h"

#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

using namespace matcher;
using basis::Json;

namespace {
QString s(const char* t) { return QString::fromUtf8(t); }
Json j(const char* text) { return basis::json_lesen(text); }
// Builds a list from literals through s(), because many expected reasons contain umlauts.
QStringList l(std::initializer_list<const char*> t) {
    QStringList r;
    for (const char* x : t) r << s(x);
    return r;
}
// Expects an array of strings; get<std::string>() throws on any other entry, which fails the test
// instead of hiding the entry.
QStringList texte(const Json& liste) {
    QStringList r;
    for (const Json& t : liste) r << QString::fromStdString(t.get<std::string>());
    return r;
}
// In this form the keys stand in alphabetical order, so expected texts do not depend on the order
// in which a record was filled.
QString kanonisch(const Json& wert) { return basis::json_qtext(wert, basis::JsonStil::kanonisch); }
}  // namespace

// The dictionary set by woerterbuch_setzen() is shared by the whole process and influences how
// titles are compared. Each data row therefore starts from the built-in tables. The tests go from
// the parts to the whole: word similarity, level, one scored hit, a scored list, and then the
// treatment of rejected hits.
class TestMatcherBewertung : public QObject {
    Q_OBJECT

private slots:
    void init() { woerterbuch_setzen(ABKUERZUNGEN(), SYNONYME()); }
    // init() runs before a test and not after it, so the tables are put back once more at the end.
    void cleanupTestCase() { woerterbuch_setzen(ABKUERZUNGEN(), SYNONYME()); }

    // The expected numbers fit 0.8 times the share of own words that found a partner, plus 0.2
    // times the likeness of the joined texts. For "abc" and "abcd" that is 0.8 + 0.2 * 6/7 =
    // 0.9714. QCOMPARE allows doubles only a tiny relative difference, so results must come
    // rounded to four places.
    void wortaehnlichkeit_data() {
        QTest::addColumn<QStringList>("eigene");
        QTest::addColumn<QStringList>("fremde");
        QTest::addColumn<double>("erwartet");
        // One foreign word can partner only one of the two own words. The sum would be 0.4 + 0.2 *
        // 30/31 = 0.5935, but the result is held at 0.5.
        QTest::newRow("ein-paar-gedeckelt") << l({"kartoffel", "puffer"}) << l({"kartoffelpuffer"}) << 0.5;
        // The same words the other way round: the only own word finds its partner, giving 0.8 +
        // 0.2 * 30/31 = 0.9935. The order of the arguments matters.
        QTest::newRow("anfang-des-eigenen") << l({"kartoffelpuffer"}) << l({"kartoffel", "puffer"}) << 0.9935;
        // Both own words are found, only in another order and beside an extra word; such a match
        // does not fall below 0.9.
        QTest::newRow("boden") << l({"gouda", "jung"}) << l({"jung", "gouda", "kaese"}) << 0.9;
        QTest::newRow("treffer-ist-anfang") << l({"apfelsaft"}) << l({"apfel"}) << 0.9429;
        QTest::newRow("drei-zeichen-paaren") << l({"abc"}) << l({"abcd"}) << 0.9714;
        // Two letters are too few to count as the beginning of another word. Only the likeness
        // part remains: 0.2 * 4/5 = 0.16.
        QTest::newRow("zwei-zeichen-nicht") << l({"ab"}) << l({"abc"}) << 0.16;
        QTest::newRow("gleich") << l({"pommes", "frites"}) << l({"pommes", "frites"}) << 1.0;
        QTest::newRow("eigene-leer") << QStringList() << l({"x"}) << 0.0;
        QTest::newRow("fremde-leer") << l({"x"}) << QStringList() << 0.0;
    }
    void wortaehnlichkeit() {
        QFETCH(QStringList, eigene);
        QFETCH(QStringList, fremde);
        QFETCH(double, erwartet);
        QCOMPARE(_wortaehnlichkeit(eigene, fremde), erwartet);
    }

    // The limits depend on which features were compared. With "ean" or "han" they are 88, 70 and
    // 45, with "marke" 60 and 38, and without any of these 55 and 33. The rows sit on each limit
    // and just below it, so a changed comparison or limit shows up.
    void stufen_data() {
        QTest::addColumn<double>("punkte");
        QTest::addColumn<QStringList>("merkmale");
        QTest::addColumn<QString>("erwartet");
        // The extra "titel" must not change which set of limits applies.
        const QStringList ean = l({"ean", "titel"}), han = l({"han"}), marke = l({"marke", "titel"});
        QTest::newRow("ean-88") << 88.0 << ean << s("sehr sicher");
        QTest::newRow("ean-87.99") << 87.99 << ean << s("wahrscheinlich");
        QTest::newRow("han-70") << 70.0 << han << s("wahrscheinlich");
        QTest::newRow("han-69.9") << 69.9 << han << s("prüfen");
        QTest::newRow("ean-45") << 45.0 << ean << s("prüfen");
        QTest::newRow("ean-44.9") << 44.9 << ean << s("vermutlich falsch");
        // Full points do not reach "sehr sicher" on a brand alone.
        QTest::newRow("marke-100") << 100.0 << marke << s("wahrscheinlich");
        QTest::newRow("marke-60") << 60.0 << marke << s("wahrscheinlich");
        QTest::newRow("marke-59.9") << 59.9 << marke << s("prüfen");
        QTest::newRow("marke-38") << 38.0 << marke << s("prüfen");
        QTest::newRow("marke-37.9") << 37.9 << marke << s("vermutlich falsch");
        QTest::newRow("ohne-55") << 55.0 << l({"titel", "inhalt"}) << s("wahrscheinlich");
        QTest::newRow("ohne-54.9") << 54.9 << l({"titel"}) << s("prüfen");
        QTest::newRow("ohne-33") << 33.0 << QStringList() << s("prüfen");
        QTest::newRow("ohne-32.9") << 32.9 << QStringList() << s("vermutlich falsch");
    }
    void stufen() {
        QFETCH(double, punkte);
        QFETCH(QStringList, merkmale);
        QFETCH(QString, erwartet);
        QCOMPARE(stufe_von(punkte, merkmale), erwartet);
        // The overload that takes the features as a JSON array, as they stand in a scored record,
        // must agree with the one for string lists.
        QCOMPARE(stufe_von(punkte, basis::json_liste(merkmale)), erwartet);
    }
    void stufe_ohne_merkmale() {
        QCOMPARE(stufe_von(60), s("wahrscheinlich"));
        QCOMPARE(stufe_von(60, Json()), s("wahrscheinlich"));
        // A bare string is not a list of features and is ignored. Were it taken as "ean", 60
        // points would fall between 45 and 70 and give "prüfen".
        QCOMPARE(stufe_von(60, j("\"ean\"")), s("wahrscheinlich"));
    }

    // Points are relative to what could be compared, so one matching feature can give 100.
    // "merkmale" names what was compared, not what agreed, and "gruende" can hold remarks without
    // a feature behind them.
    void bewerten_data() {
        QTest::addColumn<QString>("artikel");
        QTest::addColumn<QString>("treffer");
        QTest::addColumn<int>("punkte");
        QTest::addColumn<QString>("stufe");
        QTest::addColumn<QStringList>("gruende");
        QTest::addColumn<QStringList>("merkmale");
        QTest::addColumn<QString>("ean");

        const char* gouda = R"({"ean": "4006381333931", "marke": "Beispielmarke", "bezeichnung": "Gouda jung",
                                "inhalt": "500 g"})";
        // The hit's EAN is compared and returned without its surrounding blanks.
        QTest::newRow("alles-passt")
            << s(gouda)
            << s(R"({"titel": "Jung Gouda Käse 500 g", "ean": " 4006381333931 ", "marke": "Beispielmarke", "preis": 3.49})")
            << 96 << s("sehr sicher")
            << l({"EAN stimmt überein", "Marke stimmt", "Bezeichnung passt sehr gut", "Inhalt identisch"})
            << l({"ean", "inhalt", "marke", "titel"}) << s("4006381333931");
        // The number differs in its last digit only. Brand, title and content still agree, but the
        // points are held at 30, which is below the 45 needed for "prüfen".
        QTest::newRow("andere-ean-gedeckelt")
            << s(gouda) << s(R"({"titel": "Jung Gouda Käse 500 g", "ean": "4006381333948", "marke": "Beispielmarke"})")
            << 30 << s("vermutlich falsch")
            << l({"EAN weicht ab", "Marke stimmt", "Bezeichnung passt sehr gut", "Inhalt identisch",
                  "kein Preis erkannt"})
            << l({"ean", "inhalt", "marke", "titel"}) << s("4006381333948");
        // Apart from the leading zero this is the same number, yet it counts as a different one:
        // EANs are compared as texts, not as values. A price of 0 is still a price, so no remark
        // about it appears.
        QTest::newRow("gtin14-ist-andere-ean")
            << s(R"({"ean": "4006381333931"})") << s(R"({"titel": "x", "ean": "04006381333931", "preis": 0})") << 0
            << s("vermutlich falsch") << l({"EAN weicht ab"}) << l({"ean"}) << s("04006381333931");
        // With no EAN in its own field, the title is searched, even where letters touch the
        // number. The number found is returned as the hit's EAN.
        QTest::newRow("ean-aus-titel")
            << s(R"({"ean": "4006381333931"})") << s(R"({"titel": "Pommes EAN4006381333931", "ean": null, "preis": 1})")
            << 100 << s("sehr sicher") << l({"EAN stimmt überein"}) << l({"ean"}) << s("4006381333931");
        // The address serves as a source as well, here with no "ean" key at all.
        QTest::newRow("ean-aus-adresse")
            << s(R"({"ean": "4006381333931"})")
            << s(R"({"titel": "Pommes", "url": "https:\/\/shop.test/p/4006381333931", "preis": 1})") << 100
            << s("sehr sicher") << l({"EAN stimmt überein"}) << l({"ean"}) << s("4006381333931");
        // 94 points would be "sehr sicher" with an EAN, but by brand the level ends at
        // "wahrscheinlich". The brand matches in any letter case.
        QTest::newRow("ohne-ean-marke-begrenzt")
            << s(R"({"marke": "Beispielmarke", "bezeichnung": "Gouda jung", "inhalt": "500 g"})")
            << s(R"({"titel": "Jung Gouda Käse 500 g", "marke": "BEISPIELMARKE", "preis": 3})") << 94
            << s("wahrscheinlich")
            << l({"Marke stimmt", "Bezeichnung passt sehr gut", "Inhalt identisch", "ohne EAN geprüft"})
            << l({"inhalt", "marke", "titel"}) << QString();
        // Nothing can be compared, so the points are 0. The remark "ohne EAN geprüft" is absent
        // too; in these rows it goes with a compared title.
        QTest::newRow("nichts-vergleichbar") << s("{}") << s(R"({"titel": "Irgendwas"})") << 0 << s("vermutlich falsch")
                                             << l({"kein Preis erkannt"}) << QStringList() << QString();
        // Values that are not objects are scored like empty ones instead of raising an error.
        QTest::newRow("keine-objekte") << s("null") << s("[]") << 0 << s("vermutlich falsch")
                                       << l({"kein Preis erkannt"}) << QStringList() << QString();
        // The word similarity of 0.5 from "ein-paar-gedeckelt" becomes 50 points, which is under
        // the 55 needed for "wahrscheinlich".
        QTest::newRow("nur-titel-grob") << s(R"({"bezeichnung": "Kartoffel Puffer"})")
                                        << s(R"({"titel": "Kartoffelpuffer", "preis": 2})") << 50 << s("prüfen")
                                        << l({"Bezeichnung passt grob", "ohne EAN geprüft"}) << l({"titel"}) << QString();
        // An empty title still counts as compared: it brings the feature "titel" with 0 points.
        QTest::newRow("titel-kaum") << s(R"({"bezeichnung": "Kartoffel Puffer"})")
                                    << s(R"({"titel": "", "preis": 2})") << 0 << s("vermutlich falsch")
                                    << l({"Bezeichnung passt kaum", "ohne EAN geprüft"}) << l({"titel"}) << QString();
        // The manufacturer number is trimmed and found in any letter case, here in the address. It
        // can lead to "sehr sicher" without an EAN.
        QTest::newRow("herstellernummer-in-adresse")
            << s(R"({"hersteller_nr": " PF-77 "})") << s(R"({"titel": "Pommes", "url": "https:\/\/shop.test/p/pf-77", "preis": 1})")
            << 100 << s("sehr sicher") << l({"Herstellernummer gefunden"}) << l({"han"}) << QString();
        // The hit carries the number as a JSON number, the article as text; they must still match.
        QTest::newRow("herstellernummer-als-zahl")
            << s(R"({"hersteller_nr": "123456"})") << s(R"({"titel": "Pommes", "artikelnummer": 123456, "preis": 1})")
            << 100 << s("sehr sicher") << l({"Herstellernummer gefunden"}) << l({"han"}) << QString();
        // Three characters are too few to be telling, so the number is ignored although the title
        // contains it, leaving no reason and no feature.
        QTest::newRow("herstellernummer-zu-kurz")
            << s(R"({"hersteller_nr": "PF7"})") << s(R"({"titel": "PF7 Pommes", "preis": 1})") << 0
            << s("vermutlich falsch") << QStringList() << QStringList() << QString();
        // A missing brand is only remarked on. The points stay at 50, just as in "nur-titel-grob",
        // where the article has no brand.
        QTest::newRow("marke-nicht-genannt")
            << s(R"({"marke": "Beispielmarke", "bezeichnung": "Kartoffel Puffer"})")
            << s(R"({"titel": "Kartoffelpuffer", "preis": 1})") << 50 << s("prüfen")
            << l({"Marke im Treffer nicht genannt", "Bezeichnung passt grob", "ohne EAN geprüft"}) << l({"titel"})
            << QString();
        // Unlike a missing brand, a different one is compared and brings 0 points. The reason
        // quotes it as received, which explains the two spaces.
        QTest::newRow("andere-marke")
            << s(R"({"marke": "Beispielmarke"})") << s(R"({"titel": "Pommes", "marke": " Andere GmbH", "preis": 1})")
            << 0 << s("vermutlich falsch") << l({"andere Marke:  Andere GmbH"}) << l({"marke"}) << QString();
        // A brand found only in the title is worth less than one in the brand field: 90 instead of
        // 100.
        QTest::newRow("marke-im-titel")
            << s(R"({"marke": "Beispielmarke"})") << s(R"({"titel": "BEISPIELMARKE Pommes", "preis": 1})") << 90
            << s("wahrscheinlich") << l({"Marke im Titel"}) << l({"marke"}) << QString();
        // Both amounts are brought to grams, and the smaller over the larger, 500 / 1000, gives 50
        // points.
        QTest::newRow("inhalt-weicht-ab") << s(R"({"inhalt": "1 kg"})") << s(R"({"titel": "Mehl 500 g", "preis": 1})")
                                          << 50 << s("prüfen") << l({"Inhalt weicht ab"}) << l({"inhalt"}) << QString();
        // Litres and grams cannot be converted into each other, so the content counts as compared
        // with 0 points.
        QTest::newRow("andere-einheit") << s(R"({"inhalt": "1 l"})") << s(R"({"titel": "Mehl 500 g", "preis": 1})") << 0
                                        << s("vermutlich falsch") << l({"andere Einheit"}) << l({"inhalt"}) << QString();
        // Without an "inhalt" the amount is read from the article's description: 0.3 / 0.33 =
        // 0.909 gives 91. A description made up of an amount alone does not count as a title to
        // compare.
        QTest::newRow("inhalt-fast-gleich") << s(R"({"bezeichnung": "0,33 l"})")
                                            << s(R"({"titel": "Cola 0,3 l", "preis": 1})") << 91 << s("wahrscheinlich")
                                            << l({"Inhalt fast gleich"}) << l({"inhalt"}) << QString();
        // A hit that names no amount is not marked down as a mismatch: there is a remark but no
        // feature.
        QTest::newRow("inhalt-beim-treffer-unbekannt")
            << s(R"({"inhalt": "1 kg"})") << s(R"({"titel": "Mehl", "preis": 1})") << 0 << s("vermutlich falsch")
            << l({"Inhalt beim Treffer unbekannt"}) << QStringList() << QString();
        // The content already read, 500 g, wins over the text "1 kg". Taking the text would give
        // 50 points, as in "inhalt-weicht-ab".
        QTest::newRow("gelesener-inhalt-zaehlt")
            << s(R"({"inhalt": "1 kg", "inhalt_gelesen": {"menge": 500.0, "einheit": "g", "basis": "g", "gebinde": 1,
                                                          "gesamt": 500.0, "text": "500 g"}})")
            << s(R"({"titel": "Mehl 500 g", "preis": 1})") << 100 << s("wahrscheinlich") << l({"Inhalt identisch"})
            << l({"inhalt"}) << QString();
    }
    void bewerten() {
        QFETCH(QString, artikel);
        QFETCH(QString, treffer);
        QFETCH(int, punkte);
        QFETCH(QString, stufe);
        QFETCH(QStringList, gruende);
        QFETCH(QStringList, merkmale);
        QFETCH(QString, ean);
        const Json satz = matcher::bewerten(j(artikel.toUtf8().constData()), j(treffer.toUtf8().constData()));
        // Guards the loop below as well: a failed QCOMPARE leaves the function, so the index
        // cannot run past the six expected keys.
        QCOMPARE(satz.size(), size_t(6));
        const std::vector<std::string> schluessel = {"punkte", "stufe", "gruende", "ean", "inhalt", "merkmale"};
        size_t i = 0;
        // Iterating shows the order in which the record holds its keys, and that order is part of
        // what is tested.
        for (const auto& [k, v] : satz.items()) QCOMPARE(k, schluessel[i++]);
        // get<int>() would also accept a floating-point 96.0, so the stored kind of number is
        // checked by itself.
        QVERIFY(satz["punkte"].is_number_integer());
        QCOMPARE(satz["punkte"].get<int>(), punkte);
        QCOMPARE(QString::fromStdString(satz["stufe"].get<std::string>()), stufe);
        QCOMPARE(texte(satz["gruende"]), gruende);
        QCOMPARE(texte(satz["merkmale"]), merkmale);
        QCOMPARE(QString::fromStdString(satz["ean"].get<std::string>()), ean);
    }

    void inhalt_des_treffers() {
        const Json satz = matcher::bewerten(Json::object(), j(R"({"titel": "Cola 6 x 0,33 l"})"));
        // The total is in the base unit: 6 * 0.33 l = 1980 ml, while "menge" and "einheit" keep
        // what the title said.
        QCOMPARE(kanonisch(satz["inhalt"]),
                 s(R"({"basis":"ml","einheit":"l","gebinde":6,"gesamt":1980.0,"menge":0.33,"text":"6 x 0,33 l"})"));
        // Without an amount the key is still present and holds null.
        QVERIFY(matcher::bewerten(Json::object(), j(R"({"titel": "Cola"})"))["inhalt"].is_null());
        // The record reads back as the content it was made of.
        const auto gelesen = einheiten::inhalt_lesen(u"12er Eier");
        QCOMPARE(einheiten::inhalt_aus_json(einheiten::inhalt_als_json(gelesen)), gelesen);
        // Only a record is read back; a text is refused even if it spells out an amount.
        QVERIFY(!einheiten::inhalt_aus_json(j("\"500 g\"")));
    }

    void liste_bewerten() {
        // "kaputt" is not a content record; it must be passed over without disturbing the scoring.
        const Json artikel = j(R"({"bezeichnung": "Kartoffel Puffer", "inhalt_gelesen": "kaputt"})");
        // "a" and "b" differ only in the rejection, so their order shows how equal hits are
        // placed.
        const Json liste = j(R"([
            {"id": "a", "titel": "Kartoffelpuffer", "preis": 1},
            {"id": "b", "titel": "Kartoffelpuffer", "preis": 1, "entscheidung": "abgelehnt"},
            {"id": "c", "titel": "Kartoffel Puffer", "preis": 1}
        ])");
        const Json vorher = liste;
        const Json bewertet = treffer_bewerten(artikel, liste);
        // The scored list is a new one and the caller's list stays untouched.
        QCOMPARE(liste, vorher);
        QCOMPARE(bewertet.size(), size_t(3));
        // "c" has 100 points, "a" and "b" have the same title and share 50; the rejected "b" comes
        // after "a".
        QCOMPARE(bewertet[0]["id"], Json("c"));
        QCOMPARE(bewertet[1]["id"], Json("a"));
        QCOMPARE(bewertet[2]["id"], Json("b"));
        QCOMPARE(bewertet[0]["punkte"], Json(100));
        QCOMPARE(bewertet[1]["punkte"], Json(50));
        // Other keys stay where they were; the score keys follow.
        QCOMPARE(bewertet[2].begin().key(), std::string("id"));
        QCOMPARE(bewertet[2]["entscheidung"], Json("abgelehnt"));

        // Scoring the scored list again replaces the score keys only.
        Json alt = bewertet;
        // Outdated values are planted to show that scoring does not build on what it finds: 99 has
        // to return to 50 and "alt" has to vanish.
        alt[1]["gruende"] = Json::array({"alt"});
        alt[1]["punkte"] = 99;
        const Json neu = treffer_bewerten(artikel, alt);
        QCOMPARE(neu[1]["id"], Json("a"));
        QCOMPARE(neu[1]["punkte"], Json(50));
        QCOMPARE(texte(neu[1]["gruende"]), l({"Bezeichnung passt grob", "ohne EAN geprüft"}));
        QCOMPARE(neu[2]["entscheidung"], Json("abgelehnt"));

        QCOMPARE(treffer_bewerten(artikel, Json::array()), Json::array());
        // A single hit that is not wrapped in a list gives an empty list, not a list of one.
        QCOMPARE(treffer_bewerten(artikel, j(R"({"titel": "x"})")), Json::array());
    }

    void dubletten_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("erwartet");
        QTest::newRow("andere-reihenfolge") << s("Pommes Frites Julienne") << s("Julienne Frites Pommes") << true;
        // The words agree, but two different known amounts make it another package.
        QTest::newRow("andere-packung") << s("Pommes Frites 500 g") << s("Pommes Frites 1 kg") << false;
        // Amounts are compared by value: 0,5 kg equals 500 g.
        QTest::newRow("gleiche-menge") << s("Pommes Frites 500 g") << s("Pommes Frites 0,5 kg") << true;
        // An amount missing on one side is no contradiction.
        QTest::newRow("nur-einer-mit-menge") << s("Pommes Frites 500 g") << s("Pommes Frites") << true;
        QTest::newRow("andere-woerter") << s("Pommes Frites") << s("Kartoffelsalat") << false;
        QTest::newRow("leer") << QString() << s("Pommes Frites") << false;
        // All words of the short title occur in the long one but not the reverse; agreement in one
        // direction is enough.
        QTest::newRow("beide-richtungen") << s("Pommes") << s("Pommes Frites Julienne") << true;
    }
    void dubletten() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, erwartet);
        const Json ta = {{"titel", a.toStdString()}};
        const Json tb = {{"titel", b.toStdString()}};
        QCOMPARE(sind_dubletten(ta, tb), erwartet);
        // Swapping the two hits must not change the answer, although the word similarity depends
        // on direction.
        QCOMPARE(sind_dubletten(tb, ta), erwartet);
        QVERIFY(!sind_dubletten(Json::object(), tb));
    }

    void nach_ablehnung() {
        // "hoch", "bestaetigt" and "niedrig" consist of the same three words as the second
        // rejected title. They cover a hit above the cap, one the user has confirmed and one
        // already below the cap.
        Json liste = j(R"([
            {"id": "hoch", "titel": "Pommes Frites Julienne", "punkte": 92, "stufe": "sehr sicher",
             "merkmale": ["ean", "titel"], "gruende": ["EAN stimmt überein"]},
            {"id": "dreissig", "titel": "Kartoffelsalat", "punkte": 30, "stufe": "vermutlich falsch"},
            {"id": "bestaetigt", "titel": "Julienne Pommes Frites", "punkte": 95, "stufe": "sehr sicher",
             "entscheidung": "bestaetigt", "merkmale": ["ean"]},
            {"id": "niedrig", "titel": "Frites Pommes Julienne", "punkte": 20, "stufe": "prüfen", "merkmale": ["titel"]},
            {"id": "mittel", "titel": "Kroketten", "punkte": 40}
        ])");
        const Json abgelehnte = j(R"([{"titel": "Bratwurst"}, {"titel": "Pommes Julienne Frites"}])");
        Json& zurueck = matcher::nach_ablehnung(liste, abgelehnte);
        // The list is changed in place and returned by reference, so callers may use either.
        QCOMPARE(&zurueck, &liste);
        QStringList reihenfolge;
        for (const Json& t : liste) reihenfolge << QString::fromStdString(t["id"].get<std::string>());
        // The capped hit keeps its place among equal points.
        QCOMPARE(reihenfolge, l({"bestaetigt", "mittel", "hoch", "dreissig", "niedrig"}));
        const Json& hoch = liste[2];
        // Reduced from 92 to 30, and the level is lowered to match. The old reason stays and the
        // new one is added after it.
        QCOMPARE(hoch["punkte"], Json(30));
        QCOMPARE(hoch["stufe"], Json("vermutlich falsch"));
        QCOMPARE(texte(hoch["gruende"]), l({"EAN stimmt überein", "ähnelt einem abgelehnten Treffer"}));
        QCOMPARE(liste[0]["punkte"], Json(95));
        QCOMPARE(liste[0]["stufe"], Json("sehr sicher"));
        // A confirmed hit is spared although its title resembles the rejected one: points and
        // level stay, and no reason is added.
        QVERIFY(!liste[0].contains("gruende"));
        const Json& niedrig = liste[4];
        // 30 is an upper limit and not a fixed value, so 20 is not raised. The level still changes
        // from "prüfen" to "vermutlich falsch".
        QCOMPARE(niedrig["punkte"], Json(20));
        QCOMPARE(niedrig["stufe"], Json("vermutlich falsch"));
        // The list of reasons is created when the hit had none.
        QCOMPARE(texte(niedrig["gruende"]), l({"ähnelt einem abgelehnten Treffer"}));
        QVERIFY(!liste[3].contains("gruende"));

        // Again: the reason stands once.
        matcher::nach_ablehnung(liste, abgelehnte);
        QCOMPARE(texte(liste[2]["gruende"]), l({"EAN stimmt überein", "ähnelt einem abgelehnten Treffer"}));

        // No rejected hits: only sorted.
        Json zwei = j(R"([{"id": 1, "punkte": 10}, {"id": 2}, {"id": 3, "punkte": 50.5}])");
        matcher::nach_ablehnung(zwei, Json::array());
        // The hit without points comes last and gets none added, and 50.5 keeps its fraction.
        QCOMPARE(kanonisch(zwei), s(R"([{"id":3,"punkte":50.5},{"id":1,"punkte":10},{"id":2}])"));
    }

    // Every list scored while the dictionary is swapped is the list of one of the two
    // dictionaries, never a mixture.
    void bewerten_waehrend_woerterbuch_wechselt() {
        // The abbreviations "POM" and "FRI" make the article's words depend on the dictionary in
        // force.
        const Json artikel = j(R"({"bezeichnung": "POM.FRI 2,5KG", "marke": "Beispielmarke"})");
        Json liste = Json::array();
        for (int i = 0; i < 6; ++i)
            liste.push_back({{"titel", (i % 2 ? "Beispielmarke Pommes Frites 2,5 kg" : "Apfel Birne 2,5 kg")},
                             {"id", i},
                             {"preis", 1}});
        // These entries turn the article into "apfel birne", so it resembles the other half of the
        // titles.
        const Tabelle anders = {{s("pom"), s("apfel")}, {s("fri"), s("birne")}};
        woerterbuch_setzen(anders, std::nullopt);
        // Both reference results are computed before a thread starts, with the respective table
        // firmly in place.
        const Json mit_anders = treffer_bewerten(artikel, liste);
        woerterbuch_setzen(ABKUERZUNGEN(), std::nullopt);
        const Json mit_eingebaut = treffer_bewerten(artikel, liste);
        // If the two results were equal, the threads could not tell which dictionary they had seen
        // and the test would prove nothing.
        QVERIFY(mit_anders != mit_eingebaut);

        // The workers only count. The test macros report on and leave the function they stand in,
        // so the verdict is given on the main thread.
        std::atomic<bool> fertig{false};
        std::atomic<int> falsch{0};
        std::atomic<int> gesehen_anders{0};
        std::atomic<int> gesehen_eingebaut{0};
        std::vector<std::thread> arbeiter;
        for (int t = 0; t < 4; ++t)
            arbeiter.emplace_back([&] {
                while (!fertig.load()) {
                    // One call scores six hits; a swap in the middle of it must not give some of
                    // them the old table and others the new one.
                    const Json ergebnis = treffer_bewerten(artikel, liste);
                    if (ergebnis == mit_anders)
                        ++gesehen_anders;
                    else if (ergebnis == mit_eingebaut)
                        ++gesehen_eingebaut;
                    else
                        ++falsch;
                    // Checks scoring a single hit on its own. The list has only two kinds of
                    // title, so the first and last entries of each sorted reference hold the
                    // possible points, and any other value counts as wrong.
                    const Json einzeln = matcher::bewerten(artikel, liste[1]);
                    if (einzeln["punkte"] != mit_anders[0]["punkte"] && einzeln["punkte"] != mit_eingebaut[0]["punkte"] &&
                        einzeln["punkte"] != mit_anders.back()["punkte"] &&
                        einzeln["punkte"] != mit_eingebaut.back()["punkte"])
                        ++falsch;
                }
            });
        // Even rounds set the replaced table and odd rounds the built-in one, so the last of the
        // 400 rounds ends on the built-in one. yield() gives the workers a chance to run in
        // between.
        for (int i = 0; i < 400; ++i) {
            woerterbuch_setzen(i % 2 ? ABKUERZUNGEN() : anders, std::nullopt);
            std::this_thread::yield();
        }
        // Let the workers see both tables at least once more.
        woerterbuch_setzen(anders, std::nullopt);
        // The table now stays put while QTRY_VERIFY keeps checking, so the result does not hinge
        // on how the threads were scheduled during the 400 swaps.
        QTRY_VERIFY(gesehen_anders.load() > 0);
        woerterbuch_setzen(ABKUERZUNGEN(), std::nullopt);
        // Read after the swap, so that a rise beyond this value means a list was matched to the
        // built-in table since then.
        const int bisher = gesehen_eingebaut.load();
        QTRY_VERIFY(gesehen_eingebaut.load() > bisher);
        fertig = true;
        // The workers use this function's local variables by reference, so they have to end before
        // it does. Joining first also makes the count below final.
        for (std::thread& t : arbeiter) t.join();
        QCOMPARE(falsch.load(), 0);
    }
};

QTEST_GUILESS_MAIN(TestMatcherBewertung)
#include "test_matcher_bewertung.moc"

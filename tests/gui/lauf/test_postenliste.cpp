// A run's postings held packed: each comes back as it was put in (values, their kinds, the
// order of keys), in its place, also after the run has passed it and freed its unpacked form,
// and the run made from a list reads the same postings as the list.
#include "basis/json.h"
#include "lauf/abfragelauf.h"

#include <QtTest>

#include <cmath>
#include <limits>

using basis::Json;

Q_DECLARE_METATYPE(Json)

namespace {

// The kind of every value, depth first: a value that comes back with another kind (a signed
// number as unsigned, a whole number as a real one) shows here even where == holds.
QString arten(const Json& wert) {
    QString aus = QString::number(int(wert.type()));
    if (wert.is_object())
        for (auto it = wert.begin(); it != wert.end(); ++it) aus += QString::fromStdString(" " + it.key() + ":") + arten(*it);
    else if (wert.is_array())
        for (const Json& kind : wert) aus += QLatin1Char(' ') + arten(kind);
    return aus;
}

}  // namespace

class TestPostenliste : public QObject {
    Q_OBJECT

private slots:
    void hin_und_zurueck_data() {
        QTest::addColumn<Json>("posten");
        QTest::newRow("quelle wie gelesen") << Json::parse("{\"artikel\":{\"id\":17,\"url\":\"https://www.shop-a.test/p/1\",\"letzter_preis\":1.99,\"wichtig\":0,\"letzte_pruefung\":null,\"faktor\":1.0,\"mwst_satz\":19.0,\"bezeichnung\":\"Milch 1 l\"},\"felder\":[{\"id\":3,\"name\":\"Preis\",\"ist_preis\":1,\"letzte_zahl\":null}],\"profil\":\"Standard\",\"referenz\":{\"ean\":\"4001\",\"marke\":\"\"},\"vorabtest\":true}");
        // The order of the keys is the order they were set in, not the alphabet's.
        QTest::newRow("schluessel ungeordnet") << Json::parse("{\"z\":1,\"a\":2,\"m\":{\"y\":true,\"b\":false}}");
        QTest::newRow("ganze zahlen an den grenzen")
            << Json{{"null", 0},
                    {"eins", 1},
                    {"minus", -1},
                    {"gross", std::numeric_limits<std::int64_t>::max()},
                    {"klein", std::numeric_limits<std::int64_t>::min()},
                    {"jenseits", std::numeric_limits<std::uint64_t>::max()}};
        QTest::newRow("reelle zahlen") << Json{{"drittel", 1.0 / 3.0}, {"ganz", 2.0}, {"winzig", 5e-324},
                                               {"minus null", -0.0}, {"gross", 1.7976931348623157e308}};
        QTest::newRow("texte") << Json{{"leer", ""}, {"umlaut", "Größe – 1,99 €"}, {"lang", std::string(70000, 'x')},
                                       {"steuer", std::string("a\0b\n\"", 5)}};
        QTest::newRow("leere und tiefe") << Json::parse("{\"o\":{},\"l\":[],\"n\":null,\"t\":[[[[{\"x\":[1,[2,[3]]]}]]]]}");
        QTest::newRow("kein objekt") << Json("nur ein Text");
        QTest::newRow("nur eine zahl") << Json(std::int64_t(5));
        QTest::newRow("nur null") << Json{{"a", 0}, {"b", -3}};
        QTest::newRow("gelesen, ohne vorzeichen") << Json::parse("[5, {\"a\": 7}]");
    }
    void hin_und_zurueck() {
        QFETCH(Json, posten);
        const Json zurueck = lauf::Postenliste::entpacken(lauf::Postenliste::packen(posten));
        QCOMPARE(zurueck, posten);
        QCOMPARE(QString::fromStdString(zurueck.dump()), QString::fromStdString(posten.dump()));
        QCOMPARE(arten(zurueck), arten(posten));
    }

    // Whole numbers of both kinds in one posting come back with their values (the positive
    // ones all signed).
    void beide_arten() {
        const Json posten = Json{{"signiert", std::int64_t(3)}, {"gelesen", Json::parse("4")}, {"minus", -2}};
        const Json zurueck = lauf::Postenliste::entpacken(lauf::Postenliste::packen(posten));
        QCOMPARE(zurueck, posten);
        QVERIFY(!zurueck["gelesen"].is_number_unsigned());
        QCOMPARE(zurueck["gelesen"].get<qint64>(), qint64(4));
    }

    // Not-a-number has no equal: it comes back as what it was.
    void keine_zahl() {
        const Json zurueck = lauf::Postenliste::entpacken(
            lauf::Postenliste::packen(Json{{"x", std::numeric_limits<double>::quiet_NaN()}, {"y", INFINITY}}));
        QVERIFY(zurueck["x"].is_number_float() && std::isnan(zurueck["x"].get<double>()));
        QCOMPARE(zurueck["y"].get<double>(), double(INFINITY));
    }

    // Each posting in its place, also read again once freed; a reference to the current one
    // holds while the next one is read.
    void liste_in_der_reihe() {
        Json liste = Json::array();
        for (int i = 0; i < 50; ++i) liste.push_back(Json{{"artikel", {{"id", i}}}, {"nr", std::to_string(i)}});
        const Json vorher = liste;
        lauf::Postenliste posten(liste);
        QCOMPARE(posten.size(), std::size_t(50));
        QCOMPARE(posten.als_json(), vorher);
        const Json& zehn = posten[10];
        QCOMPARE(posten[11], vorher[11]);
        QCOMPARE(zehn, vorher[10]);
        posten.freigeben_bis(30);
        for (std::size_t i = 0; i < 50; ++i) QCOMPARE(posten[i], vorher[i]);
        QCOMPARE(posten.kopie(49), vorher[49]);
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, posten.at(50));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, posten.kopie(50));
        QVERIFY(lauf::Postenliste(Json::object()).empty());
    }

    // A run made from a list reads the postings of the list, made ready (no variant list of
    // their own, field lists of pairs as objects), one by one and as a whole.
    void lauf_aus_liste() {
        const Json liste = Json::parse("[{\"artikel\":{\"id\":1,\"url\":\"https://www.shop-a.test/1\"},\"felder\":[[[\"id\",11],[\"name\",\"Preis\"]]],\"vorlagen\":[{\"name\":\"v\"}]},{\"artikel\":{\"id\":2,\"url\":\"https://shop-a.test/2\"},\"felder\":[{\"id\":12}],\"profil\":\"Zweit\"}]");
        lauf::Abfragelauf lauf(liste, 0, 45);
        QCOMPARE(lauf.anzahl_posten(), std::size_t(2));
        const Json erwartet = Json::parse("[{\"artikel\":{\"id\":1,\"url\":\"https://www.shop-a.test/1\"},\"felder\":[{\"id\":11,\"name\":\"Preis\"}]},{\"artikel\":{\"id\":2,\"url\":\"https://shop-a.test/2\"},\"felder\":[{\"id\":12}],\"profil\":\"Zweit\"}]");
        QCOMPARE(lauf.posten(), erwartet);
        QCOMPARE(lauf.posten_an(1), erwartet[1]);
        QCOMPARE(lauf.vorlagen(1), Json::parse("[{\"name\":\"v\"}]"));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, lauf.posten_an(2));
    }
};

QTEST_MAIN(TestPostenliste)
#include "test_postenliste.moc"

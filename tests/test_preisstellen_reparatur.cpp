// Field roles by name and the test whether a page is expected to show a tier-price table.
#include "basis/json.h"
#include "preisstellen_reparatur/preisstellen_reparatur.h"

#include <QtTest>

using basis::Json;
using namespace preisstellen_reparatur;

class TestPreisstellenReparatur : public QObject {
    Q_OBJECT

private slots:
    void rolle_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("rolle");
        QTest::newRow("ean") << "EAN" << "ean";
        QTest::newRow("gtin") << "GTIN-13" << "ean";
        QTest::newRow("hersteller") << "Herstellernummer" << "hersteller_nr";
        QTest::newRow("mpn") << "MPN" << "hersteller_nr";
        QTest::newRow("uvp") << "UVP" << "streichpreis";
        QTest::newRow("streichpreis") << "Streichpreis" << "streichpreis";
        QTest::newRow("originalpreis") << "Originalpreis" << "streichpreis";
        QTest::newRow("staffelpreis") << "Staffelpreise" << "staffelpreis";
        QTest::newRow("staffelmenge") << "STAFFELMENGE" << "staffelmenge";
        QTest::newRow("staffel-allein") << "Staffel" << "";
        QTest::newRow("preis") << "Preis" << "";
        QTest::newRow("leer") << "" << "";
        // The earlier rules win: a tier name that also names an EAN is an EAN field.
        QTest::newRow("reihenfolge") << "Staffelpreis EAN" << "ean";
        // Full case folding: "ß" folds to "ss" and does not hide a role.
        QTest::newRow("faltung") << "UVP Straße" << "streichpreis";
    }
    void rolle() {
        QFETCH(QString, name);
        QFETCH(QString, rolle);
        QCOMPARE(feldrolle(Json{{"id", 1}, {"name", name.toStdString()}}), rolle);
    }

    void rolle_ohne_namen() {
        QCOMPARE(feldrolle(Json{{"id", 1}}), QString());
        QCOMPARE(feldrolle(Json{{"name", nullptr}}), QString());
        QCOMPARE(feldrolle(Json("Staffelpreis")), QString());
    }

    void staffel_erwartet_data() {
        QTest::addColumn<QString>("felder");
        QTest::addColumn<QString>("artikel");
        QTest::addColumn<QString>("daten");
        QTest::addColumn<bool>("erwartet");
        const QString preis = R"([{"id":1,"name":"Preis"}])";
        QTest::newRow("nichts") << preis << R"({"vorlage_name":"Shop A"})" << "null" << false;
        QTest::newRow("daten-staffel") << preis << "{}" << R"({"staffel":"1"})" << true;
        QTest::newRow("daten-staffel-leer") << preis << "{}" << R"({"staffel":""})" << false;
        QTest::newRow("daten-staffel-false") << preis << "{}" << R"({"staffel":false})" << false;
        QTest::newRow("vorlage") << preis << R"({"vorlage_name":"Großhandel STAFFEL"})" << "{}" << true;
        QTest::newRow("vorlage-null") << preis << R"({"vorlage_name":null})" << "{}" << false;
        QTest::newRow("feld-staffelpreis") << R"([{"id":1,"name":"Preis"},{"id":2,"name":"Staffelpreis"}])" << "{}" << "{}" << true;
        QTest::newRow("feld-staffelmenge") << R"([{"id":2,"name":"Staffel-Menge"}])" << "{}" << "{}" << true;
        QTest::newRow("feld-staffel-ohne-rolle") << R"([{"id":2,"name":"Staffel"}])" << "{}" << "{}" << false;
        QTest::newRow("kein-artikel") << "null" << "null" << "null" << false;
    }
    void staffel_erwartet() {
        QFETCH(QString, felder);
        QFETCH(QString, artikel);
        QFETCH(QString, daten);
        QFETCH(bool, erwartet);
        QCOMPARE(preisstellen_reparatur::staffel_erwartet(basis::json_lesen(felder.toStdString()),
                                                          basis::json_lesen(artikel.toStdString()),
                                                          basis::json_lesen(daten.toStdString())),
                 erwartet);
    }
};

QTEST_GUILESS_MAIN(TestPreisstellenReparatur)
#include "test_preisstellen_reparatur.moc"

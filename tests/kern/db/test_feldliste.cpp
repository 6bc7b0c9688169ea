// Field lists: recognising the product-image field, the useful fields, whether a source is
// set up, and completing a list with the image field.
#include "basis/fehler.h"
#include "basis/json.h"
#include "db/bildstand.h"
#include "db/feldliste.h"
#include "db/verbindung.h"

#include <QtTest>

#include <memory>

using basis::Json;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// JSON fixtures are written with ' for " to keep them readable in C++ strings.
QString q(const char* t) { return s(t).replace(u'\'', u'"'); }
Json j(const char* text) { return basis::json_lesen(q(text).toStdString()); }
// Compact text pins key order and types.
QString kompakt(const Json& w) { return basis::json_qtext(w, basis::JsonStil::kompakt); }

}  // namespace

class TestFeldliste : public QObject {
    Q_OBJECT

    std::unique_ptr<db::Verbindung> con;

    // Rows as a query of table `feld` gives them, read by column name.
    std::vector<db::Zeile> zeilen(const char* sql) { return con->abfrage(QString::fromUtf8(sql)); }

private slots:
    void initTestCase() { con = std::make_unique<db::Verbindung>(s(":memory:")); }
    void cleanupTestCase() { con.reset(); }

    void bildfeld_erkennen_data() {
        QTest::addColumn<QString>("feld");  // JSON record
        QTest::addColumn<bool>("bild");
        QTest::newRow("genau") << q("{'name': 'Produktbild'}") << true;
        QTest::newRow("klein mit Blanks") << q("{'name': '  produktbild\\t'}") << true;
        QTest::newRow("gross") << q("{'name': 'PRODUKTBILD'}") << true;
        QTest::newRow("Unicode-Leerraum") << q("{'name': '\\u00a0Produktbild\\u2003'}") << true;
        // Folded in full, not only ASCII: the Kelvin sign folds to "k".
        QTest::newRow("Kelvin-Zeichen") << q("{'name': 'PRODU\u212aTBILD'}") << true;
        QTest::newRow("Umlaut dazu") << q("{'name': 'Produktbild\u00e4'}") << false;
        QTest::newRow("mehr dazu") << q("{'name': 'Produktbild 2'}") << false;
        QTest::newRow("anderes Feld") << q("{'name': 'Preis', 'selektor': '@image'}") << false;
        QTest::newRow("leer") << q("{'name': ''}") << false;
        QTest::newRow("null") << q("{'name': null}") << false;
        QTest::newRow("fehlt") << q("{'selektor': '@image'}") << false;
        QTest::newRow("kein Text") << q("{'name': 5}") << false;
    }
    void bildfeld_erkennen() {
        QFETCH(QString, feld);
        QFETCH(bool, bild);
        QCOMPARE(db::ist_produktbild_feld(basis::json_lesen(feld.toStdString())), bild);
    }

    // One rule for a missing image: a failed reading, also one that kept an older value, and an
    // image read without a value; an image never read is not missing, and a second image field
    // that delivered is enough.
    void produktbild_fehlt_data() {
        QTest::addColumn<QString>("wert");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("zweites_bild");  // another image field that delivered
        QTest::addColumn<bool>("fehlt");
        QTest::newRow("ok") << s("https://img.test/a.jpg") << s("ok") << false << false;
        QTest::newRow("ok ohne wert") << s(" ") << s("ok") << false << true;
        QTest::newRow("nicht gefunden, alter wert") << s("https://img.test/a.jpg") << s("auf der Seite nicht gefunden")
                                                    << false << true;
        QTest::newRow("nie gelesen") << s("") << s("") << false << false;
        QTest::newRow("neu") << s("") << s("neu") << false << false;
        QTest::newRow("ohne wert, zweites geliefert") << s("") << s("ok") << true << false;
    }
    void produktbild_fehlt() {
        QFETCH(QString, wert);
        QFETCH(QString, status);
        QFETCH(bool, zweites_bild);
        QFETCH(bool, fehlt);
        std::vector<db::Zeile> felder = con->abfrage(
            u"SELECT 'Preis' AS name, '' AS letzter_wert, 'leer' AS letzter_status UNION ALL "
            u"SELECT 'Produktbild', ?, ?",
            {wert, status});
        if (zweites_bild)
            for (db::Zeile& z : con->abfrage(u"SELECT 'produktbild ' AS name, 'https://img.test/b.jpg' AS letzter_wert, "
                                             u"'ok' AS letzter_status"))
                felder.push_back(std::move(z));
        QCOMPARE(db::produktbild_fehlt(felder), fehlt);
        // The pane marks the image field by that rule and the price field by its own reading.
        QCOMPARE(db::feld_fehlt(felder[1], felder), fehlt);
        QVERIFY(db::feld_fehlt(felder[0], felder));
        QVERIFY(db::feld_fehlgeschlagen(felder[0]));
    }

    void bildfeld_in_zeilen() {
        const auto z = zeilen("SELECT ' PRODUKTBILD ' AS name UNION ALL SELECT 'Preis' UNION ALL SELECT NULL");
        QVERIFY(db::ist_produktbild_feld(z[0]));
        QVERIFY(!db::ist_produktbild_feld(z[1]));
        QVERIFY(!db::ist_produktbild_feld(z[2]));
        QVERIFY(!db::ist_produktbild_feld(zeilen("SELECT 'Produktbild' AS titel")[0]));
    }

    void nutzfelder_lassen_bild_weg() {
        QCOMPARE(kompakt(db::nutzfelder(Json())), s("[]"));
        const Json liste = j("[{'name': 'Preis', 'selektor': '.p'}, {'name': 'produktbild'},"
                             " {'name': 'Marke', 'x': 1}, {'name': 'Produktbild '}]");
        QCOMPARE(kompakt(db::nutzfelder(liste)), q("[{'name':'Preis','selektor':'.p'},{'name':'Marke','x':1}]"));
        const auto z = zeilen("SELECT 'Preis' AS name, '.p' AS selektor UNION ALL SELECT 'Produktbild', '@image' "
                              "UNION ALL SELECT 'Marke', ''");
        const std::vector<db::Zeile> nutz = db::nutzfelder(z);
        QCOMPARE(int(nutz.size()), 2);
        QCOMPARE(db::als_text(nutz[0][u"name"]), s("Preis"));
        QCOMPARE(db::als_text(nutz[1][u"name"]), s("Marke"));
    }

    void eingerichtet_data() {
        QTest::addColumn<QString>("felder");  // JSON list
        QTest::addColumn<bool>("eingerichtet");
        QTest::newRow("null") << s("null") << false;
        QTest::newRow("leer") << s("[]") << false;
        QTest::newRow("nur Bild mit Selektor") << q("[{'name': 'Produktbild', 'selektor': 'img.main'}]") << false;
        QTest::newRow("Blanks mit Ausweich") << q("[{'name': 'Preis', 'selektor': '  ', 'selektor_alt': ['.p']}]") << false;
        QTest::newRow("Selektor null") << q("[{'name': 'Preis', 'selektor': null}]") << false;
        QTest::newRow("Nutzfeld") << q("[{'name': 'Produktbild', 'selektor': '@image'}, {'name': 'Preis', 'selektor': '.p'}]") << true;
        QTest::newRow("strukturierte Daten") << q("[{'name': 'Marke', 'selektor': '@brand'}]") << true;
    }
    void eingerichtet() {
        QFETCH(QString, felder);
        QFETCH(bool, eingerichtet);
        QCOMPARE(db::hat_eingerichtete_nutzfelder(basis::json_lesen(felder.toStdString())), eingerichtet);
    }

    void eingerichtet_in_zeilen() {
        QVERIFY(!db::hat_eingerichtete_nutzfelder(std::vector<db::Zeile>{}));
        QVERIFY(!db::hat_eingerichtete_nutzfelder(
            zeilen("SELECT 'Produktbild' AS name, '@image' AS selektor UNION ALL SELECT 'Preis', ' '")));
        QVERIFY(db::hat_eingerichtete_nutzfelder(zeilen("SELECT 'Preis' AS name, '.p' AS selektor")));
        // Rows of two queries in one list, each read by its own column names.
        std::vector<db::Zeile> gemischt = zeilen("SELECT ' produktbild\t' AS name, 'img' AS selektor");
        for (db::Zeile& z : zeilen("SELECT '\u00a0' AS selektor, 'Preis' AS name")) gemischt.push_back(std::move(z));
        QVERIFY(!db::hat_eingerichtete_nutzfelder(gemischt));
        for (db::Zeile& z : zeilen("SELECT '.p' AS selektor, 'PRODUKTBILDER' AS name")) gemischt.push_back(std::move(z));
        QVERIFY(db::hat_eingerichtete_nutzfelder(gemischt));
        // Without a name column the field is no image field; without a selector column it has none.
        QVERIFY(db::hat_eingerichtete_nutzfelder(zeilen("SELECT '.p' AS selektor")));
        QVERIFY(!db::hat_eingerichtete_nutzfelder(zeilen("SELECT 'Preis' AS name")));
    }

    void ergaenzen_data() {
        QTest::addColumn<QString>("felder");
        QTest::addColumn<QString>("ergebnis");
        const char* neu = "{'name':'Produktbild','selektor':'@image','selektor_alt':[],'ist_preis':false,'wert':''}";
        QTest::newRow("null") << s("null") << q("[") + q(neu) + q("]");
        QTest::newRow("leer") << s("[]") << q("[") + q(neu) + q("]");
        QTest::newRow("ohne Bild: hinten angefuegt")
            << q("[{'name': 'Preis', 'selektor': '.p', 'selektor_alt': ['.q'], 'ist_preis': true, 'extra': {'a': 1}}]")
            << q("[{'name':'Preis','selektor':'.p','selektor_alt':['.q'],'ist_preis':true,'extra':{'a':1}},") + q(neu) + q("]");
        QTest::newRow("klein, Preis, leerer Selektor")
            << q("[{'name': 'produktbild', 'selektor': ' ', 'selektor_alt': ['.x'], 'ist_preis': true, 'wert': 'a.jpg'}]")
            << q("[{'name':'Produktbild','selektor':'@image','selektor_alt':['.x'],'ist_preis':false,'wert':'a.jpg'}]");
        QTest::newRow("fehlende Schluessel hinten")
            << q("[{'wert': 'b.jpg', 'name': 'PRODUKTBILD'}]")
            << q("[{'wert':'b.jpg','name':'Produktbild','ist_preis':false,'selektor':'@image','selektor_alt':[]}]");
        QTest::newRow("echter Selektor bleibt")
            << q("[{'name': 'Produktbild', 'selektor': 'img.gross', 'selektor_alt': [], 'ist_preis': false}]")
            << q("[{'name':'Produktbild','selektor':'img.gross','selektor_alt':[],'ist_preis':false,'wert':''}]");
        QTest::newRow("zwei Bildfelder, kein drittes")
            << q("[{'name': ' produktbild', 'selektor': null}, {'name': 'Preis', 'selektor': '.p'}, {'name': 'Produktbild', 'selektor': 'img'}]")
            << q("[{'name':'Produktbild','selektor':'@image','ist_preis':false,'selektor_alt':[],'wert':''},"
                 "{'name':'Preis','selektor':'.p'},"
                 "{'name':'Produktbild','selektor':'img','ist_preis':false,'selektor_alt':[],'wert':''}]");
    }
    void ergaenzen() {
        QFETCH(QString, felder);
        QFETCH(QString, ergebnis);
        const Json eingabe = basis::json_lesen(felder.toStdString());
        const Json vorher = eingabe;
        QCOMPARE(kompakt(db::produktbild_ergaenzen(eingabe)), ergebnis);
        QCOMPARE(eingabe, vorher);  // the caller's list and records stay as they were
    }

    void ergaenzen_aus_zeilen() {
        const auto z = zeilen("SELECT 'Preis' AS name, '.p' AS selektor, '' AS selektor_alt, 1 AS ist_preis, NULL AS letzter_wert "
                              "UNION ALL SELECT 'produktbild', '', '', 1, 'https://shop.de/a.jpg'");
        QCOMPARE(kompakt(db::produktbild_ergaenzen(z)),
                 q("[{'name':'Preis','selektor':'.p','selektor_alt':'','ist_preis':1,'letzter_wert':null},"
                   "{'name':'Produktbild','selektor':'@image','selektor_alt':'','ist_preis':false,"
                   "'letzter_wert':'https://shop.de/a.jpg','wert':''}]"));
        QCOMPARE(kompakt(db::produktbild_ergaenzen(std::vector<db::Zeile>{})),
                 q("[{'name':'Produktbild','selektor':'@image','selektor_alt':[],'ist_preis':false,'wert':''}]"));
    }

    void keine_feldliste_data() {
        QTest::addColumn<QString>("felder");
        QTest::newRow("Objekt") << q("{'name': 'Preis'}");
        QTest::newRow("Text") << q("'Preis'");
        QTest::newRow("Eintrag kein Feld") << q("[{'name': 'Preis'}, 'Produktbild']");
    }
    void keine_feldliste() {
        QFETCH(QString, felder);
        const Json eingabe = basis::json_lesen(felder.toStdString());
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, db::produktbild_ergaenzen(eingabe));
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, db::nutzfelder(eingabe));
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, db::hat_eingerichtete_nutzfelder(eingabe));
    }

    void vorschlaege() {
        QStringList namen;
        QStringList preise;
        for (const auto& [name, preis] : db::FELD_VORSCHLAEGE()) {
            namen << name;
            if (preis) preise << name;
        }
        QCOMPARE(namen, (QStringList{s("Preis"), s("Grundpreis"), s("Staffelpreis"), s("Staffelmenge"),
                                     s("Bezeichnung beim Händler"), s("Artikelnummer des Händlers"), s("Inhalt / Einheit"),
                                     s("Verfügbarkeit")}));
        QCOMPARE(preise, (QStringList{s("Preis"), s("Grundpreis"), s("Staffelpreis")}));
        QCOMPARE(db::PRODUKTBILD_NAME, s("Produktbild"));
    }
};

QTEST_GUILESS_MAIN(TestFeldliste)
#include "test_feldliste.moc"

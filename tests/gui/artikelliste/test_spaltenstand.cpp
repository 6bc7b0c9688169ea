// The stored column state of the article table: what a read gives and leaves in the settings
// store for every older layout, unreadable or foreign stored values, the version number's
// readings, and the two writers (widths and order) with their exact stored bytes.
#include "artikelliste/spaltenstand.h"
#include "basis/json.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "tabellen/zoomtabelle.h"
#include "vokabular/vokabular.h"

#include <QHeaderView>
#include <QtTest>

#include <memory>

using namespace artikelliste;
using basis::Json;

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

QString kompakt(const Json& wert) { return basis::json_qtext(wert, basis::JsonStil::kompakt); }

// A JSON list of texts in compact form, for rows built from the caption lists.
QString liste(const QStringList& namen) {
    Json l = Json::array();
    for (const QString& n : namen) l.push_back(n.toStdString());
    return kompakt(l);
}

const char* const FUENF_NETTO = R"(["Netto","Brutto","Menge","Bester Preis netto","Höchster Preis netto"])";

}  // namespace

class TestSpaltenstand : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<db::Datenbank> db;

    void speichern(const QString& ansicht, const QString& text) {
        db->einstellung_setzen(spalten_schluessel(ansicht), text);
    }
    QString gespeichert(const QString& ansicht) { return db->einstellung(spalten_schluessel(ansicht), s("<fehlt>")); }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        db = std::make_unique<db::Datenbank>(ordner->datei(s("t.db")));
    }
    void cleanup() {
        db.reset();
        ordner.reset();
    }

    void schluessel_und_spalten() {
        QCOMPARE(spalten_schluessel(s("gruppe")), s("spalten_gruppe"));
        QCOMPARE(spalten_schluessel(s("einzeln")), s("spalten_einzeln"));
        QCOMPARE(spalten_schluessel(s("irgendwas")), s("spalten_einzeln"));
        QCOMPARE(&ansicht_spalten(s("gruppe")), &vokabular::GRUPPEN_SPALTEN());
        QCOMPARE(&ansicht_spalten(s("einzeln")), &vokabular::SPALTEN());
    }

    // Nothing stored: the view's default in compact form; missing key, empty text and NULL alike.
    void standard_data() {
        QTest::addColumn<QString>("ansicht");
        QTest::addColumn<int>("art");  // 0 missing row, 1 empty text, 2 NULL
        QTest::addColumn<QString>("erwartet");
        const QString einzeln = s(R"({"aufbau_version":9,"versteckt":["Währung","Felder","Letzte Abfrage","Adresse","Netto","Brutto","Menge"],"breiten":{},"fixiert":[]})");
        const QString gruppe = s(R"({"aufbau_version":9,"versteckt":["Händler-Art.-Nr.","Inhalt","Höchster Preis","Position","Notiz","Bester Preis netto","Höchster Preis netto"],"breiten":{},"fixiert":[]})");
        QTest::newRow("einzeln-fehlt") << s("einzeln") << 0 << einzeln;
        QTest::newRow("einzeln-leer") << s("einzeln") << 1 << einzeln;
        QTest::newRow("gruppe-fehlt") << s("gruppe") << 0 << gruppe;
        QTest::newRow("gruppe-null") << s("gruppe") << 2 << gruppe;
    }
    void standard() {
        QFETCH(QString, ansicht);
        QFETCH(int, art);
        QFETCH(QString, erwartet);
        const QString schluessel = spalten_schluessel(ansicht);
        db->con.ausfuehren(u"DELETE FROM einstellungen WHERE schluessel = ?", {schluessel});
        if (art == 1) db->einstellung_setzen(schluessel, s(""));
        if (art == 2) db->con.ausfuehren(u"INSERT INTO einstellungen (schluessel, wert) VALUES (?, NULL)", {schluessel});

        const Json zustand = spalten_zustand(*db, ansicht);
        QCOMPARE(kompakt(zustand), erwartet);
        QCOMPARE(gespeichert(ansicht), erwartet);
        // The other view's key is left alone.
        const QString andere = ansicht == s("gruppe") ? s("einzeln") : s("gruppe");
        QCOMPARE(gespeichert(andere), s("<fehlt>"));

        // The default is a copy: changing what a read returned changes neither the store nor
        // the quiet list.
        Json kopie = zustand;
        kopie["versteckt"].clear();
        QCOMPARE(kompakt(spalten_zustand(*db, ansicht)), erwartet);
    }

    // Each row: view, stored text, the text stored after one read (the input itself where
    // nothing is to be written), and what the read returns.
    void lesen_data() {
        QTest::addColumn<QString>("ansicht");
        QTest::addColumn<QString>("vorher");
        QTest::addColumn<QString>("nachher");
        QTest::addColumn<QString>("zustand");

        const QString alle_neu = s(R"({"aufbau_version":9,"versteckt":)") + s(FUENF_NETTO) + s(R"(,"breiten":{},"fixiert":[]})");
        QTest::newRow("leeres-objekt") << s("einzeln") << s("{}") << alle_neu << alle_neu;
        QTest::newRow("leeres-objekt-gruppe") << s("gruppe") << s("{}") << alle_neu << alle_neu;
        QTest::newRow("kein-json") << s("gruppe") << s("{kaputt") << alle_neu << alle_neu;
        QTest::newRow("keine-map") << s("einzeln") << s("[1, 2]") << alle_neu << alle_neu;
        QTest::newRow("text-json") << s("einzeln") << s(R"("spalten")") << alle_neu << alle_neu;

        // Step 2: the grouped view's untouched first layout becomes today's default; the hidden
        // list is compared as a set (order and repeats do not matter).
        const QString alt_reihenfolge = liste(vokabular::ALTE_GRUPPEN_REIHENFOLGE());
        const QString alt1 = s(R"({"aufbau_version":1,"reihenfolge":)") + alt_reihenfolge +
                             s(R"(,"versteckt":["Notiz","Position","Höchster Preis","Notiz"]})");
        const QString gruppe_neu = s(R"({"aufbau_version":9,"versteckt":["Händler-Art.-Nr.","Inhalt","Höchster Preis","Position","Notiz","Bester Preis netto","Höchster Preis netto","Netto","Brutto","Menge"],"breiten":{},"fixiert":[]})");
        QTest::newRow("v1-gruppe-alter-aufbau") << s("gruppe") << alt1 << gruppe_neu << gruppe_neu;
        // The same text in the other view: step 2 does not run, step 3 renames in the order.
        const QString einzeln_neu = s(R"({"aufbau_version":9,"reihenfolge":["","Eigene Nr.","Händler-Art.-Nr.","Bezeichnung","Bereich","Inhalt","Quellen","Günstigster Händler","Bester Preis","Höchster Preis","Spanne","Eigener VK","Position","Verfügbar","Notiz"],"versteckt":["Notiz","Position","Höchster Preis","Notiz","Netto","Brutto","Menge","Bester Preis netto","Höchster Preis netto"],"breiten":{},"fixiert":[]})");
        QTest::newRow("v1-einzeln-alter-aufbau") << s("einzeln") << alt1 << einzeln_neu << einzeln_neu;
        // An order the user changed, or a different hidden set, is kept.
        const QString geaendert = s(R"({"aufbau_version":1,"reihenfolge":["","Bezeichnung"],"versteckt":["Notiz","Position"]})");
        const QString geaendert_neu = s(R"({"aufbau_version":9,"reihenfolge":["","Bezeichnung"],"versteckt":["Notiz","Position","Netto","Brutto","Menge","Bester Preis netto","Höchster Preis netto"],"breiten":{},"fixiert":[]})");
        QTest::newRow("v1-gruppe-eigener-aufbau") << s("gruppe") << geaendert << geaendert_neu << geaendert_neu;

        // Step 3: old names in every member; a renamed width key meeting its new name keeps the
        // first place and the later value.
        const QString v2 = s(R"({"aufbau_version":2,"breiten":{"Shop":120,"Händler":90,"Günstigster Shop":80,"Shop-Art.-Nr.":60},"versteckt":["Shop",7,"Günstigster Shop"],"reihenfolge":["Shop-Art.-Nr.","Shopname"]})");
        const QString v2_neu = s(R"({"aufbau_version":9,"breiten":{"Händler":90,"Günstigster Händler":80,"Händler-Art.-Nr.":60},"versteckt":["Händler",7,"Günstigster Händler","Netto","Brutto","Menge","Bester Preis netto","Höchster Preis netto"],"reihenfolge":["Händler-Art.-Nr.","Shopname"],"fixiert":[]})");
        QTest::newRow("v2-umbenennen") << s("einzeln") << v2 << v2_neu << v2_neu;

        // Step 4: a caption that is in the user's order stays visible.
        const QString v3 = s(R"({"aufbau_version":3,"reihenfolge":["","Brutto"]})");
        const QString v3_neu = s(R"({"aufbau_version":9,"reihenfolge":["","Brutto"],"versteckt":["Netto","Menge","Bester Preis netto","Höchster Preis netto"],"breiten":{},"fixiert":[]})");
        QTest::newRow("v3-brutto-in-reihenfolge") << s("einzeln") << v3 << v3_neu << v3_neu;

        // Steps 5 to 7: the tier columns come and go again; nothing of them is left.
        QTest::newRow("v4-staffel-kommt-und-geht") << s("einzeln") << s(R"({"aufbau_version":4,"versteckt":[]})")
                                                   << s(R"({"aufbau_version":9,"versteckt":[],"breiten":{},"fixiert":[]})")
                                                   << s(R"({"aufbau_version":9,"versteckt":[],"breiten":{},"fixiert":[]})");
        const QString v6 = s(R"({"aufbau_version":6,"reihenfolge":["Staffel-VK","Bezeichnung","Staffelmenge"],"versteckt":["Staffel-VK","Notiz"],"breiten":{"Staffel-VK":50,"Notiz":70}})");
        const QString v6_neu = s(R"({"aufbau_version":9,"reihenfolge":["Bezeichnung"],"versteckt":["Notiz"],"breiten":{"Notiz":70},"fixiert":[]})");
        QTest::newRow("v6-staffel-entfernt") << s("gruppe") << v6 << v6_neu << v6_neu;

        // Steps 8 and 9: grouped view adds and removes; the other view adds nothing and a
        // wrong-typed hidden member stays out of the migration (it is only repaired).
        const QString v7g = s(R"({"aufbau_version":7,"reihenfolge":["Staffelvorteil","Notiz"],"breiten":{"Staffelvorteil":40}})");
        const QString v7g_neu = s(R"({"aufbau_version":9,"reihenfolge":["Notiz"],"breiten":{},"versteckt":[],"fixiert":[]})");
        QTest::newRow("v7-gruppe") << s("gruppe") << v7g << v7g_neu << v7g_neu;
        // Without the adding step the repairs create the hidden list, after the widths.
        QTest::newRow("v7-einzeln-ohne-liste") << s("einzeln") << s(R"({"aufbau_version":7,"fixiert":["Preis"]})")
                                               << s(R"({"aufbau_version":9,"fixiert":["Preis"],"breiten":{},"versteckt":[]})")
                                               << s(R"({"aufbau_version":9,"fixiert":["Preis"],"breiten":{},"versteckt":[]})");
        QTest::newRow("v7-einzeln") << s("einzeln") << s(R"({"aufbau_version":7,"versteckt":"kaputt","fixiert":["Preis"]})")
                                    << s(R"({"aufbau_version":9,"versteckt":[],"fixiert":["Preis"],"breiten":{}})")
                                    << s(R"({"aufbau_version":9,"versteckt":[],"fixiert":["Preis"],"breiten":{}})");
        QTest::newRow("v7-als-text") << s("einzeln") << s(R"({"aufbau_version":"7","versteckt":["Staffelvorteil","Preis"]})")
                                     << s(R"({"aufbau_version":9,"versteckt":["Preis"],"breiten":{},"fixiert":[]})")
                                     << s(R"({"aufbau_version":9,"versteckt":["Preis"],"breiten":{},"fixiert":[]})");
        QTest::newRow("v8-bruch") << s("gruppe") << s(R"({"aufbau_version":8.9,"versteckt":["Staffelvorteil","Staffel-VK"]})")
                                  << s(R"({"aufbau_version":9,"versteckt":["Staffel-VK"],"breiten":{},"fixiert":[]})")
                                  << s(R"({"aufbau_version":9,"versteckt":["Staffel-VK"],"breiten":{},"fixiert":[]})");

        // Current and newer states: not written back; repairs only in what the read returns.
        const QString v9 = s(R"({"aufbau_version": 9, "versteckt": ["Staffelvorteil"], "breiten": [1], "x": {"y": [1, 2.5]}})");
        QTest::newRow("v9-unveraendert") << s("einzeln") << v9 << v9
                                         << s(R"({"aufbau_version":9,"versteckt":["Staffelvorteil"],"breiten":{},"x":{"y":[1,2.5]},"fixiert":[]})");
        const QString v12 = s(R"({"aufbau_version":12,"versteckt":["Staffel-VK"],"fixiert":3})");
        QTest::newRow("v12-keine-schritte") << s("gruppe") << v12 << v12
                                            << s(R"({"aufbau_version":12,"versteckt":["Staffel-VK"],"fixiert":[],"breiten":{}})");

        // Visibility rules act at any version and write back.
        const QString haken = s(R"({"aufbau_version":9,"versteckt":["","Notiz",""],"breiten":{"":34}})");
        const QString haken_neu = s(R"({"aufbau_version":9,"versteckt":["Notiz"],"breiten":{"":34},"fixiert":[]})");
        QTest::newRow("haken-nie-versteckt") << s("gruppe") << haken << haken_neu << haken_neu;
        const QString haken12 = s(R"({"aufbau_version":12,"versteckt":[""]})");
        const QString haken12_neu = s(R"({"aufbau_version":12,"versteckt":[],"breiten":{},"fixiert":[]})");
        QTest::newRow("haken-v12") << s("einzeln") << haken12 << haken12_neu << haken12_neu;

        for (const char* ansicht : {"einzeln", "gruppe"}) {
            QStringList alle = ansicht_spalten(s(ansicht));
            alle.removeAll(QString());
            QStringList ohne = alle;
            ohne.removeAll(s("Bezeichnung"));
            const QString vorher = s(R"({"aufbau_version":9,"versteckt":)") + liste(alle + QStringList{s("Bezeichnung")}) +
                                   s(R"(,"breiten":{},"fixiert":[]})");
            const QString nachher = s(R"({"aufbau_version":9,"versteckt":)") + liste(ohne) + s(R"(,"breiten":{},"fixiert":[]})");
            QTest::newRow(qPrintable(s("alle-versteckt-") + s(ansicht))) << s(ansicht) << vorher << nachher << nachher;
        }
        // A layout that the English interface stored names the same columns: read with the
        // German captions and stored again in German, the one spelling both languages share.
        // Unknown names stay; a width key that meets its German spelling takes the later value.
        const QString englisch = s(R"({"aufbau_version":9,"versteckt":["Currency","Notiz","Last check","Alt"],"breiten":{"Description":300,"Bezeichnung":250,"Own no.":90},"fixiert":["","Own no."],"reihenfolge":["","Price","Description"]})");
        const QString englisch_neu = s(R"({"aufbau_version":9,"versteckt":["Währung","Notiz","Letzte Abfrage","Alt"],"breiten":{"Bezeichnung":250,"Eigene Nr.":90},"fixiert":["","Eigene Nr."],"reihenfolge":["","Preis","Bezeichnung"]})");
        QTest::newRow("englisch-gespeichert") << s("einzeln") << englisch << englisch_neu << englisch_neu;
        const QString englisch_gruppe = s(R"({"aufbau_version":9,"versteckt":["Retailer article no.","Highest price net","Position"],"breiten":{"Cheapest retailer":140},"fixiert":[]})");
        const QString englisch_gruppe_neu = s(R"({"aufbau_version":9,"versteckt":["Händler-Art.-Nr.","Höchster Preis netto","Position"],"breiten":{"Günstigster Händler":140},"fixiert":[]})");
        QTest::newRow("englisch-gespeichert-gruppe") << s("gruppe") << englisch_gruppe << englisch_gruppe_neu << englisch_gruppe_neu;
        // An English layout of an old version: named anew first, then brought up to date.
        QTest::newRow("englisch-v5") << s("einzeln") << s(R"({"aufbau_version":5,"versteckt":["Tier quantity","Price"]})")
                                     << s(R"({"aufbau_version":9,"versteckt":["Preis"],"breiten":{},"fixiert":[]})")
                                     << s(R"({"aufbau_version":9,"versteckt":["Preis"],"breiten":{},"fixiert":[]})");

        // One named column shown is enough.
        QStringList fast = vokabular::SPALTEN();
        fast.removeAll(QString());
        fast.removeAll(s("Preis"));
        const QString fast_alle = s(R"({"aufbau_version":9,"versteckt":)") + liste(fast) + s(R"(,"breiten":{},"fixiert":[]})");
        QTest::newRow("fast-alle-versteckt") << s("einzeln") << fast_alle << fast_alle << fast_alle;
    }
    void lesen() {
        QFETCH(QString, ansicht);
        QFETCH(QString, vorher);
        QFETCH(QString, nachher);
        QFETCH(QString, zustand);
        speichern(ansicht, vorher);
        QCOMPARE(kompakt(spalten_zustand(*db, ansicht)), zustand);
        QCOMPARE(gespeichert(ansicht), nachher);
        // A second read finds nothing more to do (and returns the same).
        speichern(ansicht, nachher);
        QCOMPARE(kompakt(spalten_zustand(*db, ansicht)), zustand);
        QCOMPARE(gespeichert(ansicht), nachher);
    }

    void version_data() {
        QTest::addColumn<QString>("wert");
        QTest::addColumn<qlonglong>("version");
        QTest::newRow("ganzzahl") << s("7") << 7LL;
        QTest::newRow("negativ") << s("-3") << -3LL;
        QTest::newRow("bruch") << s("8.9") << 8LL;
        QTest::newRow("negativer-bruch") << s("-1.5") << -1LL;
        QTest::newRow("text") << s(R"("7")") << 7LL;
        QTest::newRow("text-mit-blanks") << s(R"(" +8 ")") << 8LL;
        QTest::newRow("text-bruch") << s(R"("7.0")") << 0LL;
        QTest::newRow("text-wort") << s(R"("neun")") << 0LL;
        QTest::newRow("leerer-text") << s(R"("")") << 0LL;
        QTest::newRow("riesiger-text") << s(R"("123456789012345678901234567890")") << std::numeric_limits<qlonglong>::max();
        QTest::newRow("riesige-zahl") << s("1e300") << std::numeric_limits<qlonglong>::max();
        QTest::newRow("wahr") << s("true") << 1LL;
        QTest::newRow("falsch") << s("false") << 0LL;
        QTest::newRow("null") << s("null") << 0LL;
        QTest::newRow("liste") << s("[9]") << 0LL;
        QTest::newRow("map") << s(R"({"v":9})") << 0LL;
    }
    void version() {
        QFETCH(QString, wert);
        QFETCH(qlonglong, version);
        const Json zustand = basis::json_lesen((s(R"({"aufbau_version":)") + wert + u'}').toStdString());
        QCOMPARE(aufbau_version_lesen(zustand), version);
    }

    void fehlende_version() {
        QCOMPARE(aufbau_version_lesen(Json::object()), 0LL);
        QCOMPARE(aufbau_version_lesen(Json::array()), 0LL);
    }

    // The save form: a blank after each comma and colon, non-ASCII raw, member order kept.
    void sichern_form() {
        Json zustand = spalten_zustand(*db, s("gruppe"));
        zustand["breiten"]["Günstigster Händler"] = 130;
        zustand["fixiert"].push_back("Bezeichnung");
        spalten_zustand_sichern(*db, s("gruppe"), zustand);
        const QString erwartet = s(R"({"aufbau_version": 9, "versteckt": ["Händler-Art.-Nr.", "Inhalt", "Höchster Preis", "Position", "Notiz", "Bester Preis netto", "Höchster Preis netto"], "breiten": {"Günstigster Händler": 130}, "fixiert": ["Bezeichnung"]})");
        QCOMPARE(gespeichert(s("gruppe")), erwartet);
        // Read as it was saved, and not rewritten in compact form.
        QCOMPARE(spalten_zustand(*db, s("gruppe")), zustand);
        QCOMPARE(gespeichert(s("gruppe")), erwartet);
    }

    void breiten_speichern() {
        const QString ansicht = s("einzeln");
        speichern(ansicht, s(R"({"aufbau_version":9,"versteckt":["Felder"],"breiten":{"Felder":55,"Alt":12},"fixiert":[]})"));
        tabellen::ZoomTabelle tabelle(0, int(vokabular::SPALTEN().size()));
        tabelle.zoom_setzen(150);
        for (int i = 0; i < tabelle.columnCount(); ++i) tabelle.setColumnWidth(i, 150);
        tabelle.setColumnWidth(vokabular::SPALTE_HAKEN, 51);
        tabelle.setColumnWidth(vokabular::SPALTE_PREIS, 0);
        tabelle.setColumnWidth(vokabular::SPALTE_BEZEICHNUNG, 303);
        tabelle.setColumnHidden(vokabular::SPALTE_FELDER, true);
        QCOMPARE(tabelle.columnWidth(vokabular::SPALTE_PREIS), 0);

        breiten_sichern(*db, ansicht, tabelle);
        const Json zustand = basis::json_lesen(gespeichert(ansicht).toStdString());
        const Json& breiten = zustand["breiten"];
        // Hidden and foreign entries stay; a column of width 0 gets none.
        QCOMPARE(breiten["Felder"].get<int>(), 55);
        QCOMPARE(breiten["Alt"].get<int>(), 12);
        QVERIFY(!breiten.contains("Preis"));
        QCOMPARE(breiten[""].get<int>(), 34);
        QCOMPARE(breiten["Bezeichnung"].get<int>(), 202);
        QCOMPARE(breiten["Adresse"].get<int>(), 100);
        QCOMPARE(int(breiten.size()), int(vokabular::SPALTEN().size()));
        QVERIFY(gespeichert(ansicht).startsWith(s(R"({"aufbau_version": 9, "versteckt": ["Felder"], "breiten": {"Felder": 55, "Alt": 12, "": 34, "Eigene Nr.": 100, )")));

        // A table built for the other view stores nothing.
        const QString vorher = gespeichert(s("gruppe"));
        breiten_sichern(*db, s("gruppe"), tabelle);
        QCOMPARE(gespeichert(s("gruppe")), vorher);
    }

    void reihenfolge_speichern() {
        const QString ansicht = s("gruppe");
        speichern(ansicht, s(R"({"aufbau_version":9,"versteckt":["Notiz"],"reihenfolge":["alt"],"breiten":{},"fixiert":[]})"));
        const QStringList& spalten = vokabular::GRUPPEN_SPALTEN();
        tabellen::ZoomTabelle tabelle(0, int(spalten.size()));
        QHeaderView* kopf = tabelle.horizontalHeader();
        kopf->setSectionsMovable(true);
        tabelle.setColumnHidden(vokabular::GRUPPE_POSITION(), true);
        kopf->moveSection(kopf->visualIndex(vokabular::GRUPPE_VK()), 1);

        reihenfolge_sichern(*db, ansicht, *kopf);
        QStringList erwartet = spalten;
        erwartet.removeAt(vokabular::GRUPPE_VK());
        erwartet.insert(1, spalten[vokabular::GRUPPE_VK()]);
        QCOMPARE(gespeichert(ansicht), s(R"({"aufbau_version": 9, "versteckt": ["Notiz"], "reihenfolge": )") +
                                           QString::fromStdString(basis::json_text(basis::json_lesen(liste(erwartet).toStdString()), basis::JsonStil::python_roh)) +
                                           s(R"(, "breiten": {}, "fixiert": []})"));

        // A header for the other view stores nothing.
        const QString vorher = gespeichert(s("einzeln"));
        reihenfolge_sichern(*db, s("einzeln"), *kopf);
        QCOMPARE(gespeichert(s("einzeln")), vorher);
    }
};

QTEST_MAIN(TestSpaltenstand)
#include "test_spaltenstand.moc"

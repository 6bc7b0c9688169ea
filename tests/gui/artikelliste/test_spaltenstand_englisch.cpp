// The stored column state read and written by the English interface: the store keeps one
// layout in German captions for both languages, while the readers and writers speak the
// interface's captions. Its own program: the caption lists are built once per process, in
// the language of that moment.
#include "artikelliste/spaltenstand.h"
#include "basis/json.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "sprache/sprache.h"
#include "tabellen/zoomtabelle.h"
#include "vokabular/vokabular.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace artikelliste;
using basis::Json;

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

QString kompakt(const Json& wert) { return basis::json_qtext(wert, basis::JsonStil::kompakt); }

}  // namespace

class TestSpaltenstandEnglisch : public QObject {
    Q_OBJECT

    QTemporaryDir programm;
    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<db::Datenbank> db;

    QString gespeichert(const char* ansicht) {
        return db->einstellung(spalten_schluessel(s(ansicht)), s("<fehlt>"));
    }
    void speichern(const char* ansicht, const QString& text) {
        db->einstellung_setzen(spalten_schluessel(s(ansicht)), text);
    }

private slots:
    void initTestCase() {
        QVERIFY(QDir(programm.path()).mkpath(s("app/sprachen")));
        QFile datei(QDir(programm.path()).filePath(s("app/sprachen/en.json")));
        QVERIFY(datei.open(QIODevice::WriteOnly));
        datei.write(R"({"Eigene Nr.": "Own no.", "Bezeichnung": "Description", "Preis": "Price",
            "Änderung": "Change", "Händler": "Retailer", "Markt / Profil": "Market / profile",
            "Bereich": "Area", "Währung": "Currency", "Felder": "Fields", "Letzte Abfrage": "Last check",
            "Adresse": "Address", "Netto": "Net", "Brutto": "Gross", "Menge": "Quantity",
            "Eigener VK": "Own price", "Bester Preis": "Best price", "Spanne": "Range",
            "Günstigster Händler": "Cheapest retailer", "Quellen": "Sources", "Verfügbar": "Available",
            "Inhalt": "Contents", "Händler-Art.-Nr.": "Retailer article no.", "Höchster Preis": "Highest price",
            "Notiz": "Note", "Bester Preis netto": "Best price net", "Höchster Preis netto": "Highest price net"})");
        datei.close();
        sprache::programmordner_setzen(programm.path());
        QCOMPARE(sprache::waehlen(s("en")), s("en"));
        vokabular::vokabular_aufbauen();
        QCOMPARE(vokabular::SPALTEN().at(vokabular::SPALTE_BEZEICHNUNG), s("Description"));
    }
    void cleanupTestCase() {
        sprache::waehlen(s("de"));
        sprache::programmordner_setzen(QString());
    }
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        db = std::make_unique<db::Datenbank>(ordner->datei(s("t.db")));
    }
    void cleanup() {
        db.reset();
        ordner.reset();
    }

    // Nothing stored: the default comes back in English and is stored in German.
    void standard_wird_deutsch_gespeichert() {
        const Json zustand = spalten_zustand(*db, s("einzeln"));
        QCOMPARE(kompakt(zustand["versteckt"]),
                 s(R"(["Currency","Fields","Last check","Address","Net","Gross","Quantity"])"));
        QCOMPARE(gespeichert("einzeln"),
                 s(R"({"aufbau_version":9,"versteckt":["Währung","Felder","Letzte Abfrage","Adresse","Netto","Brutto","Menge"],"breiten":{},"fixiert":[]})"));
    }

    // A layout the German interface stored: the same columns in English, the store untouched.
    // One the English interface of an earlier version stored: the same, and stored in German.
    void gespeicherter_stand_data() {
        QTest::addColumn<QString>("ansicht");
        QTest::addColumn<QString>("vorher");
        QTest::addColumn<QString>("nachher");
        QTest::addColumn<QString>("zustand");
        const QString deutsch = s(R"({"aufbau_version":9,"versteckt":["Notiz","Position","Alt"],"breiten":{"Bezeichnung":310,"Günstigster Händler":140},"fixiert":["","Bezeichnung"],"reihenfolge":["","Eigene Nr.","Bezeichnung"]})");
        const QString englisch = s(R"({"aufbau_version":9,"versteckt":["Note","Position","Alt"],"breiten":{"Description":310,"Cheapest retailer":140},"fixiert":["","Description"],"reihenfolge":["","Own no.","Description"]})");
        QTest::newRow("deutsch-gespeichert") << s("gruppe") << deutsch << deutsch << englisch;
        QTest::newRow("englisch-gespeichert") << s("gruppe") << englisch << deutsch << englisch;
    }
    void gespeicherter_stand() {
        QFETCH(QString, ansicht);
        QFETCH(QString, vorher);
        QFETCH(QString, nachher);
        QFETCH(QString, zustand);
        const QByteArray a = ansicht.toLatin1();
        speichern(a.constData(), vorher);
        QCOMPARE(kompakt(spalten_zustand(*db, ansicht)), zustand);
        QCOMPARE(gespeichert(a.constData()), nachher);
    }

    // What the English interface stores names the columns in German, so the German interface
    // finds the same layout, and the other way round.
    void schreiben_speichert_deutsch() {
        Json zustand = spalten_zustand(*db, s("einzeln"));
        zustand["versteckt"] = Json::array({"Price", "Area"});
        zustand["breiten"]["Description"] = 280;
        zustand["fixiert"] = Json::array({"", "Own no."});
        spalten_zustand_sichern(*db, s("einzeln"), zustand);
        QCOMPARE(gespeichert("einzeln"),
                 s(R"({"aufbau_version": 9, "versteckt": ["Preis", "Bereich"], "breiten": {"Bezeichnung": 280}, "fixiert": ["", "Eigene Nr."]})"));
        QCOMPARE(spalten_zustand(*db, s("einzeln")), zustand);

        // The widths of an English table.
        tabellen::ZoomTabelle tabelle(0, static_cast<int>(vokabular::SPALTEN().size()));
        for (int i = 0; i < tabelle.columnCount(); ++i) tabelle.setColumnHidden(i, i != vokabular::SPALTE_NUMMER);
        tabelle.setColumnWidth(vokabular::SPALTE_NUMMER, 120);
        breiten_sichern(*db, s("einzeln"), tabelle);
        QCOMPARE(gespeichert("einzeln"),
                 s(R"({"aufbau_version": 9, "versteckt": ["Preis", "Bereich"], "breiten": {"Bezeichnung": 280, "Eigene Nr.": 120}, "fixiert": ["", "Eigene Nr."]})"));
    }
};

QTEST_MAIN(TestSpaltenstandEnglisch)
#include "test_spaltenstand_englisch.moc"

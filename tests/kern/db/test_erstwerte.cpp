// The values read while a source is set up become its first stored values, and, for a source
// without a good reading yet, its first history row.

#include "bib/datenordner.h"
#include "bib/werte.h"
#include "basis/fehler.h"
#include "db/datenbank.h"

#include <QtTest>

#include <memory>

using db::Datenbank;
using db::Wert;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

basis::Json feld(const char* name, const char* selektor, bool ist_preis, const basis::Json& wert) {
    basis::Json f = basis::Json::object();
    f["name"] = name;
    f["selektor"] = selektor;
    f["ist_preis"] = ist_preis;
    f["wert"] = wert;
    return f;
}

}  // namespace

class TestErstwerte : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<Datenbank> db;
    qint64 id = 0;

    qint64 feldzeile(const char* name, const char* selektor, int ist_preis, const char* status = "neu",
                     const char* wert = nullptr) {
        db->con.ausfuehren(u"INSERT INTO feld (artikel_id, name, selektor, ist_preis, letzter_status, letzter_wert) "
                           u"VALUES (?, ?, ?, ?, ?, ?)",
                           {id, s(name), s(selektor), qint64(ist_preis), s(status), wert ? Wert(s(wert)) : Wert()});
        const qint64 f = db->con.letzte_id();
        db->con.commit();
        return f;
    }
    db::Zeile zeile(qint64 feld_id) { return *db->con.erste(u"SELECT * FROM feld WHERE id = ?", {feld_id}); }
    qint64 verlaufszeilen() {
        return db::als_ganz(db->con.wert(u"SELECT COUNT(*) FROM verlauf WHERE artikel_id = ?", {id})).value_or(-1);
    }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        db = std::make_unique<Datenbank>();
        db->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES ('A1', 'https://www.shop-a.test/p')");
        id = db->con.letzte_id();
        db->con.commit();
    }
    void cleanup() {
        db.reset();
        ordner.reset();
    }

    void erste_lesung_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("mit_verlauf");
        QTest::newRow("neue quelle") << s("neu") << true;
        QTest::newRow("ohne status") << QString() << true;
        QTest::newRow("schon gelesen") << s("ok") << false;
    }
    void erste_lesung() {
        QFETCH(QString, status);
        QFETCH(bool, mit_verlauf);
        db->con.ausfuehren(u"UPDATE artikel SET letzter_status = ? WHERE id = ?",
                           {status.isNull() ? Wert() : Wert(status), id});
        db->con.commit();
        const qint64 leer = feldzeile("Preis alt", "#alt", 1);
        const qint64 preis = feldzeile("Preis", ".preis", 1);
        const qint64 name = feldzeile("Name", "h1", 0);
        const qint64 inhalt = feldzeile("Inhalt", ".inhalt", 0);
        const qint64 fertig = feldzeile("Marke", ".marke", 0, "ok", "Alt");
        const qint64 anders = feldzeile("EAN", ".ean", 0);
        basis::Json liste = basis::Json::array();
        liste.push_back(feld("Preis alt", "#alt", true, "ohne Betrag"));
        liste.push_back(feld("Preis", ".preis", true, " 12,99 "));
        liste.push_back(feld("Name", "h1", false, "  Kaffee 500 g "));
        liste.push_back(feld("Inhalt", ".inhalt", false, "0,5"));
        liste.push_back(feld("Marke", ".marke", false, "Neu"));
        liste.push_back(feld("EAN", ".andere-ean", false, "4001234567890"));
        liste.push_back(feld("Leer", "x", false, "   "));
        db->erstwerte_uebernehmen(id, liste);
        QVERIFY(!db->con.in_transaktion());

        QCOMPARE(zeile(leer)[u"letzter_wert"], Wert(s("ohne Betrag")));
        QCOMPARE(zeile(leer)[u"letzte_zahl"], Wert());
        QCOMPARE(zeile(leer)[u"letzter_status"], Wert(s("ok")));
        QCOMPARE(zeile(preis)[u"letzter_wert"], Wert(s("12,99")));
        QCOMPARE(zeile(preis)[u"letzte_zahl"], Wert(12.99));
        QCOMPARE(zeile(name)[u"letzter_wert"], Wert(s("Kaffee 500 g")));
        QCOMPARE(zeile(inhalt)[u"letzte_zahl"], Wert(0.5));
        QCOMPARE(zeile(fertig)[u"letzter_wert"], Wert(s("Alt")));
        QCOMPARE(zeile(anders)[u"letzter_status"], Wert(s("neu")));

        QCOMPARE(verlaufszeilen(), qint64(mit_verlauf ? 1 : 0));
        if (mit_verlauf) {
            const auto v = *db->con.erste(u"SELECT * FROM verlauf WHERE artikel_id = ?", {id});
            QCOMPARE(v[u"preis"], Wert(12.99));
            QCOMPARE(v[u"waehrung"], Wert(s("EUR")));
            QCOMPARE(v[u"rohtext"], Wert(s("12,99")));
            QCOMPARE(v[u"status"], Wert(s("ok")));
            const auto werte = basis::json_lesen(db::als_text(v[u"werte_json"]).toStdString());
            QCOMPARE(werte.size(), std::size_t(4));
            QCOMPARE(QString::fromStdString(werte.at("Name").get<std::string>()), s("Kaffee 500 g"));
            QVERIFY(!werte.contains("Marke"));
            QCOMPARE(db->artikel(id)->wert(u"letzter_status"), Wert(s("ok")));
        }
    }

    // The reading's currency is the first one a price field reports, in list order; the price
    // is the first price field's amount. A field without a currency passes the choice on.
    void waehrung_vom_parser_data() {
        QTest::addColumn<QStringList>("werte");
        QTest::addColumn<double>("preis");
        QTest::addColumn<QString>("waehrung");
        QTest::newRow("ein Feld") << QStringList{s("CHF 7.50")} << 7.5 << s("CHF");
        QTest::newRow("zwei Währungen") << QStringList{s("CHF 7.50"), s("9.00 USD")} << 7.5 << s("CHF");
        QTest::newRow("umgekehrt") << QStringList{s("9.00 USD"), s("CHF 7.50")} << 9.0 << s("USD");
        QTest::newRow("erstes ohne Währung") << QStringList{s("7,50"), s("9.00 USD"), s("CHF 3.00")} << 7.5 << s("USD");
        QTest::newRow("keine") << QStringList{s("7,50"), s("3,00")} << 7.5 << s("EUR");
    }
    void waehrung_vom_parser() {
        QFETCH(QStringList, werte);
        QFETCH(double, preis);
        QFETCH(QString, waehrung);
        basis::Json liste = basis::Json::array();
        for (int i = 0; i < werte.size(); ++i) {
            const QByteArray name = QStringLiteral("Preis %1").arg(i + 1).toUtf8();
            const QByteArray selektor = QStringLiteral(".p%1").arg(i + 1).toUtf8();
            feldzeile(name.constData(), selektor.constData(), 1);
            liste.push_back(feld(name.constData(), selektor.constData(), true, werte[i].toStdString()));
        }
        db->erstwerte_uebernehmen(id, liste);
        QCOMPARE(verlaufszeilen(), qint64(1));
        QCOMPARE(db->con.wert(u"SELECT preis FROM verlauf WHERE artikel_id = ?", {id}), Wert(preis));
        QCOMPARE(db->con.wert(u"SELECT waehrung FROM verlauf WHERE artikel_id = ?", {id}), Wert(waehrung));
        QCOMPARE(db->artikel(id)->wert(u"letzte_waehrung"), Wert(waehrung));
    }

    // The first price is the run's decision on the field's text: a text it refuses (two prices,
    // a base price alone) stores no price and no "ok" reading; a later price field still counts.
    void wie_der_lauf_data() {
        QTest::addColumn<QStringList>("werte");
        QTest::addColumn<QStringList>("selektoren");
        QTest::addColumn<QString>("preis");
        QTest::newRow("zwei preise") << QStringList{s("19,99 € 14,99 €")} << QStringList{s(".preis")} << s("-");
        QTest::newRow("grundpreis") << QStringList{s("2,85 €/m²")} << QStringList{s(".preis")} << s("-");
        QTest::newRow("ein preis") << QStringList{s("14,99 €")} << QStringList{s(".preis")} << s("14.99");
        QTest::newRow("seitendaten") << QStringList{s("1499.00")} << QStringList{s("@price")} << s("1499.00");
        QTest::newRow("zweites feld") << QStringList{s("19,99 € 14,99 €"), s("9,99 €")} << QStringList{s(".preis"), s(".aktion")}
                                      << s("9.99");
    }
    void wie_der_lauf() {
        QFETCH(QStringList, werte);
        QFETCH(QStringList, selektoren);
        QFETCH(QString, preis);
        basis::Json liste = basis::Json::array();
        std::vector<qint64> zeilen;
        for (int i = 0; i < werte.size(); ++i) {
            const QByteArray name = QStringLiteral("Preis %1").arg(i + 1).toUtf8();
            const QByteArray selektor = selektoren[i].toUtf8();
            zeilen.push_back(feldzeile(name.constData(), selektor.constData(), 1));
            liste.push_back(feld(name.constData(), selektor.constData(), true, werte[i].toStdString()));
        }
        db->erstwerte_uebernehmen(id, liste);
        QVERIFY(!db->con.in_transaktion());
        QCOMPARE(verlaufszeilen(), qint64(preis == u"-" ? 0 : 1));
        const auto artikel = db->artikel(id);
        QCOMPARE((*artikel)[u"letzter_status"] == Wert(s("ok")), preis != u"-");
        if (preis != u"-")
            QCOMPARE(QString::number(db::als_zahl(db->con.wert(u"SELECT preis FROM verlauf WHERE artikel_id = ?", {id})).value_or(-1), 'f', 2), preis);
        // The refused text stays the field's value, without a number.
        QCOMPARE(zeile(zeilen[0])[u"letzter_wert"], Wert(werte[0]));
        if (preis == u"-" || werte.size() > 1) QCOMPARE(zeile(zeilen[0])[u"letzte_zahl"], Wert());
    }

    void ohne_preis_nur_felder() {
        const qint64 name = feldzeile("Name", "h1", 0);
        basis::Json liste = basis::Json::array();
        liste.push_back(feld("Name", "h1", false, "Tee"));
        db->erstwerte_uebernehmen(id, liste);
        QVERIFY(!db->con.in_transaktion());
        QCOMPARE(zeile(name)[u"letzter_wert"], Wert(s("Tee")));
        QCOMPARE(verlaufszeilen(), qint64(0));
    }

    void nichts_zu_tun() {
        const qint64 name = feldzeile("Name", "h1", 0);
        basis::Json nur_blank = basis::Json::array();
        nur_blank.push_back(feld("Name", "h1", false, " \t"));
        nur_blank.push_back(feld("Name", "h1", false, nullptr));
        // A pending write of the caller shows whether anything was committed.
        db->con.ausfuehren(u"UPDATE artikel SET bezeichnung = 'offen' WHERE id = ?", {id});
        db->erstwerte_uebernehmen(id, nur_blank);
        db->erstwerte_uebernehmen(id, basis::Json::array());
        db->erstwerte_uebernehmen(id, nullptr);
        db->erstwerte_uebernehmen(4711, nur_blank);
        QVERIFY(db->con.in_transaktion());
        db->con.rollback();
        QCOMPARE(zeile(name)[u"letzter_status"], Wert(s("neu")));
    }

    void ohne_namen_schreibt_nichts() {
        const qint64 preis = feldzeile("Preis", ".p", 1);
        basis::Json liste = basis::Json::array();
        liste.push_back(feld("Preis", ".p", true, "3,00 €"));
        basis::Json namenlos = feld("x", "y", false, "Wert");
        namenlos.erase("name");
        liste.push_back(namenlos);
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, db->erstwerte_uebernehmen(id, liste));
        db->con.commit();
        QCOMPARE(zeile(preis)[u"letzter_status"], Wert(s("neu")));
        QCOMPARE(verlaufszeilen(), qint64(0));
    }
};

QTEST_GUILESS_MAIN(TestErstwerte)
#include "test_erstwerte.moc"

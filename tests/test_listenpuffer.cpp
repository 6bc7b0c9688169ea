// The article list's kept reads: sources, fields and groups are read again exactly when a
// write could have changed them, and kept across everything else.
#include "artikelliste/listenpuffer.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "db/verbindung.h"

#include <QtTest>

using artikelliste::Listenpuffer;

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

QString verfuegbarkeit(const std::vector<db::Zeile>& felder) {
    for (const db::Zeile& feld : felder)
        if (db::als_text(feld[u"name"]) == u"Verfügbarkeit") return db::als_text(feld[u"letzter_wert"]);
    return QStringLiteral("<fehlt>");
}

}  // namespace

class TestListenpuffer : public QObject {
    Q_OBJECT

    static qint64 quelle(db::Datenbank& datenbank, const char* nummer, double preis) {
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s(nummer);
        neu.url = s("https://www.beispiel.de/") + s(nummer);
        const qint64 id = datenbank.artikel_anlegen(neu);
        datenbank.con.ausfuehren(u"UPDATE artikel SET letzter_preis = ?, letzter_status = 'ok' WHERE id = ?",
                                 {preis, id});
        datenbank.con.commit();
        return id;
    }

private slots:
    // What happens between two reads, and which of the three reads are made anew.
    void neu_gelesen_data() {
        QTest::addColumn<QString>("was");
        QTest::addColumn<bool>("quellen_neu");
        QTest::addColumn<bool>("felder_neu");
        QTest::newRow("nichts") << s("nichts") << false << false;
        QTest::newRow("Einstellung gespeichert") << s("einstellung") << false << false;
        QTest::newRow("Preis einer Quelle") << s("preis") << true << true;
        QTest::newRow("Feldwert") << s("feld") << true << true;
        QTest::newRow("Verlauf") << s("verlauf") << true << true;
        QTest::newRow("Quelle gelöscht") << s("loeschen") << true << true;
        QTest::newRow("andere Verbindung") << s("fremd") << true << true;
    }

    void neu_gelesen() {
        QFETCH(QString, was);
        QFETCH(bool, quellen_neu);
        QFETCH(bool, felder_neu);
        testbib::Datenordner ordner;
        db::Datenbank datenbank;
        const qint64 erste = quelle(datenbank, "A-1", 10.0);
        quelle(datenbank, "A-1", 12.0);
        quelle(datenbank, "B-2", 7.0);
        Listenpuffer puffer(datenbank);
        const auto quellen = puffer.quellen();
        const auto felder = puffer.felder();
        const auto gruppen = puffer.gruppen(*quellen);
        QCOMPARE(quellen->size(), std::size_t(3));
        QCOMPARE(gruppen->size(), std::size_t(2));

        if (was == u"einstellung") {
            datenbank.einstellung_setzen(s("ansicht"), "gruppe");
        } else if (was == u"preis") {
            datenbank.con.ausfuehren(u"UPDATE artikel SET letzter_preis = 5 WHERE id = ?", {erste});
            datenbank.con.commit();
        } else if (was == u"feld") {
            datenbank.con.ausfuehren(u"UPDATE feld SET letzter_wert = '9,99 €' WHERE artikel_id = ?", {erste});
            datenbank.con.commit();
        } else if (was == u"verlauf") {
            datenbank.con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis) VALUES (?, '2026-01-01T10:00:00', 5)",
                                     {erste});
            datenbank.con.commit();
        } else if (was == u"loeschen") {
            datenbank.artikel_loeschen(erste);
        } else if (was == u"fremd") {
            db::Verbindung andere(datenbank.pfad);
            andere.ausfuehren(u"UPDATE artikel SET bezeichnung = 'anders' WHERE id = ?", {erste});
            andere.commit();
        }

        const auto danach = puffer.quellen();
        QCOMPARE(danach != quellen, quellen_neu);
        QCOMPARE(puffer.felder() != felder, felder_neu);
        QCOMPARE(puffer.gruppen(*danach) != gruppen, quellen_neu);
        if (was == u"preis") {
            // The new read shows the change: the group's best price is the new one.
            const auto neu = puffer.gruppen(*danach);
            QCOMPARE(neu->front().bester_preis, std::optional<double>(5.0));
        }
        if (was == u"loeschen") QCOMPARE(danach->size(), std::size_t(2));
    }

    // Sources and fields read anew together see the same state: the fields read at the same
    // time on another connection would miss what this connection has not committed yet.
    void ungesicherte_aenderung_gelesen() {
        testbib::Datenordner ordner;
        db::Datenbank datenbank;
        const qint64 id = quelle(datenbank, "A-1", 10.0);
        datenbank.con.ausfuehren(u"INSERT INTO feld (artikel_id, name, letzter_wert) VALUES (?, 'Verfügbarkeit', 'lieferbar')",
                                 {id});
        datenbank.con.ausfuehren(u"UPDATE artikel SET bezeichnung = 'offen' WHERE id = ?", {id});
        QVERIFY(datenbank.con.in_transaktion());
        Listenpuffer puffer(datenbank);
        QCOMPARE(db::als_text(puffer.quellen()->front()[u"bezeichnung"]), s("offen"));
        const auto felder = puffer.felder();
        QVERIFY(felder->count(id));
        QCOMPARE(verfuegbarkeit(felder->at(id)), s("lieferbar"));
        QCOMPARE(puffer.gruppen(*puffer.quellen())->front().verfuegbarkeit, s("lieferbar"));
        datenbank.con.commit();
        // Committed, the same state once more: the fields read beside the sources show it.
        datenbank.con.ausfuehren(u"UPDATE feld SET letzter_wert = 'ausverkauft' WHERE artikel_id = ?", {id});
        datenbank.con.commit();
        QCOMPARE(verfuegbarkeit(puffer.felder()->at(id)), s("ausverkauft"));
        QCOMPARE(puffer.quellen()->size(), std::size_t(1));
    }

    // The groups are kept for one choice of sources: another choice builds its own groups,
    // the same choice again finds the kept ones.
    void gruppen_je_auswahl() {
        testbib::Datenordner ordner;
        db::Datenbank datenbank;
        quelle(datenbank, "A-1", 10.0);
        quelle(datenbank, "B-2", 7.0);
        Listenpuffer puffer(datenbank);
        const auto quellen = puffer.quellen();
        const auto alle = puffer.gruppen(*quellen);
        QCOMPARE(puffer.gruppen(*quellen), alle);
        const std::vector<db::Zeile> eine{quellen->front()};
        const auto nur_eine = puffer.gruppen(eine);
        QCOMPARE(nur_eine->size(), std::size_t(1));
        QCOMPARE(nur_eine->front().eigene_nummer, s("A-1"));
        QCOMPARE(puffer.gruppen(eine), nur_eine);
        const auto wieder = puffer.gruppen(*quellen);
        QCOMPARE(wieder->size(), std::size_t(2));
        QCOMPARE(puffer.gruppen(std::vector<db::Zeile>{})->size(), std::size_t(0));
    }
};

QTEST_GUILESS_MAIN(TestListenpuffer)
#include "test_listenpuffer.moc"

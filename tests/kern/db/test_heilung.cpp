// Selector healing: the way that found a value becomes the field's main selector, the old
// main selector moves to the front of the alternates, and the stored text keeps the one
// layout every writer of the field list uses.

#include "bib/datenordner.h"
#include "bib/werte.h"
#include "db/datenbank.h"
#include "db/zeilen.h"

#include <QtTest>

#include <memory>

using db::Datenbank;
using db::Wert;

namespace {
QString s(const char* t) { return QString::fromUtf8(t); }
}  // namespace

class TestHeilung : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<Datenbank> db;

    qint64 feld(const Wert& selektor, const Wert& selektor_alt) {
        db->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES ('A1', 'https://www.shop.test/p')");
        const qint64 artikel = db->con.letzte_id();
        db->con.ausfuehren(u"INSERT INTO feld (artikel_id, name, selektor, selektor_alt, ist_preis, letzter_wert, "
                           u"letzter_status) VALUES (?, 'Preis', ?, ?, 1, '2,49 €', 'ok')",
                           {artikel, selektor, selektor_alt});
        const qint64 id = db->con.letzte_id();
        db->con.commit();
        return id;
    }
    db::Zeile zeile(qint64 id) { return *db->con.erste(u"SELECT * FROM feld WHERE id = ?", {id}); }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        db = std::make_unique<Datenbank>();
    }
    void cleanup() {
        db.reset();
        ordner.reset();
    }

    void heilen_data() {
        QTest::addColumn<Wert>("selektor");
        QTest::addColumn<Wert>("selektor_alt");
        QTest::addColumn<QString>("neuer_weg");
        QTest::addColumn<QString>("erwartet_alt");  // the exact stored text
        QTest::newRow("alter vorne") << Wert(s("X")) << Wert(s("[\"B\", \"A\", \"C\"]")) << s("A")
                                     << s("[\"X\", \"B\", \"C\"]");
        QTest::newRow("alter schon dabei bleibt an seiner stelle")
            << Wert(s("X")) << Wert(s("[\"C\", \"X\", \"B\"]")) << s("B") << s("[\"C\", \"X\"]");
        QTest::newRow("neuer weg zweimal") << Wert(s("X")) << Wert(s("[\"A\", \"B\", \"A\", \"B\"]")) << s("A")
                                           << s("[\"X\", \"B\", \"B\"]");
        QTest::newRow("ohne hauptselektor") << Wert(s("")) << Wert(s("[\"A\", \"B\"]")) << s("B") << s("[\"A\"]");
        QTest::newRow("hauptselektor null") << Wert() << Wert(s("[\"B\"]")) << s("B") << s("[]");
        QTest::newRow("leere alternativen") << Wert(s("X")) << Wert(s("")) << s("Y") << s("[\"X\"]");
        QTest::newRow("alternativen null") << Wert(s("X")) << Wert() << s("Y") << s("[\"X\"]");
        QTest::newRow("unlesbare alternativen") << Wert(s("X")) << Wert(s("[\"A\", ")) << s("Y") << s("[\"X\"]");
        QTest::newRow("objekt statt liste") << Wert(s("X")) << Wert(s("{\"A\": 1}")) << s("Y") << s("[\"X\"]");
        QTest::newRow("text statt liste") << Wert(s("X")) << Wert(s("\"A\"")) << s("Y") << s("[\"X\"]");
        QTest::newRow("neuer weg gleich hauptselektor") << Wert(s("X")) << Wert(s("[\"A\"]")) << s("X")
                                                        << s("[\"X\", \"A\"]");
        // Pinned bytes: ", " between elements, umlauts and quotes as the field list writes them.
        QTest::newRow("umlaute und zeichen") << Wert(s(".preis span[data-art=\"groß\"]"))
                                             << Wert(s("[\"div.pr\\u00e4mie\", \"@offers.price\"]")) << s("@offers.price")
                                             << s("[\".preis span[data-art=\\\"groß\\\"]\", \"div.prämie\"]");
    }
    void heilen() {
        QFETCH(Wert, selektor);
        QFETCH(Wert, selektor_alt);
        QFETCH(QString, neuer_weg);
        QFETCH(QString, erwartet_alt);
        const qint64 id = feld(selektor, selektor_alt);
        db->selektor_heilen(id, neuer_weg);
        QVERIFY(!db->con.in_transaktion());
        const db::Zeile z = zeile(id);
        QCOMPARE(z[u"selektor"], Wert(neuer_weg));
        QCOMPARE(z[u"selektor_alt"], Wert(erwartet_alt));
        // Nothing else of the field changes.
        QCOMPARE(z[u"letzter_wert"], Wert(s("2,49 €")));
        QCOMPARE(z[u"letzter_status"], Wert(s("ok")));
    }

    void geheilte_liste_wird_so_gelesen_wie_geschrieben() {
        // Healing twice in a row: the second run reads the first one's text.
        const qint64 id = feld(Wert(s("X")), Wert(s("[\"A\", \"B\"]")));
        db->selektor_heilen(id, s("B"));
        db->selektor_heilen(id, s("A"));
        QCOMPARE(zeile(id)[u"selektor"], Wert(s("A")));
        QCOMPARE(zeile(id)[u"selektor_alt"], Wert(s("[\"B\", \"X\"]")));
    }

    void ohne_feld_oder_weg_nichts() {
        const qint64 id = feld(Wert(s("X")), Wert(s("[\"A\"]")));
        // A value stored for the same reading stays open: no commit without a write.
        db->con.ausfuehren(u"UPDATE feld SET letzter_wert = '3,00 €' WHERE id = ?", {id});
        db->selektor_heilen(id, QString());
        db->selektor_heilen(id + 1000, s("Y"));
        QVERIFY(db->con.in_transaktion());
        db->con.rollback();
        QCOMPARE(zeile(id)[u"selektor"], Wert(s("X")));
        QCOMPARE(zeile(id)[u"selektor_alt"], Wert(s("[\"A\"]")));
        QCOMPARE(zeile(id)[u"letzter_wert"], Wert(s("2,49 €")));
    }

    void heilen_macht_offene_werte_dauerhaft() {
        const qint64 id = feld(Wert(s("X")), Wert(s("")));
        db->con.ausfuehren(u"UPDATE feld SET letzter_wert = '3,00 €' WHERE id = ?", {id});
        db->selektor_heilen(id, s("Y"));
        QVERIFY(!db->con.in_transaktion());
        db->con.rollback();
        QCOMPARE(zeile(id)[u"letzter_wert"], Wert(s("3,00 €")));
    }
};

QTEST_GUILESS_MAIN(TestHeilung)
#include "test_heilung.moc"

// The queries behind the evidence viewers: readings of chosen sources with their source
// columns, newest first and limited; their count; the current product bases and their
// identity evidence; and id lists that are whole numbers only.

#include "basis/fehler.h"
#include "db/datenbank.h"
#include "db/zeilen.h"

#include "bib/datenordner.h"
#include "bib/werte.h"

#include <QtTest>

#include <memory>

using db::Datenbank;
using db::Wert;

namespace {

// Checks what the store's evidence queries return for rows that each test writes itself. Before
// each run, init builds a fresh data folder and a fresh store. The helpers quelle, lesung and
// snapshot insert rows with plain SQL and commit them, and the first two return the new row's id.
// The tests then call the queries on db and compare the returned ids and columns with those kept
// ids, so nothing carries over from one test to the next.
QString s(const char* t) { return QString::fromUtf8(t); }

}  // namespace

// Qt Test calls init before and cleanup after each test function, and again for each row of a
// _data function.
class TestNachweise : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // Declared after ordner, so it is destroyed first even without cleanup.
    std::unique_ptr<Datenbank> db;

    // The number also goes into name and address: "A1" gives "Name A1" and a url ending in A1,
    // which liste_mit_quelle relies on.
    qint64 quelle(const char* nummer, const char* profil = "Standard") {
        db->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, bezeichnung, url, browserprofil) VALUES (?, ?, ?, ?)",
                           {s(nummer), s("Name ") + s(nummer), s("https://www.shop.test/") + s(nummer), s(profil)});
        const qint64 id = db->con.letzte_id();
        db->con.commit();
        return id;
    }
    // An empty Wert as preis stores NULL, while the raw text and the JSON columns stay the same
    // for every reading.
    qint64 lesung(qint64 artikel_id, const char* zeitpunkt, const Wert& preis = Wert(1.5)) {
        db->con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, waehrung, rohtext, status, werte_json, "
                           u"nachweis_json, aktion) VALUES (?, ?, ?, 'EUR', '1,50 €', 'ok', '{\"Preis\":\"1,50 €\"}', "
                           u"'{\"schema\":1}', 0)",
                           {artikel_id, s(zeitpunkt), preis});
        const qint64 id = db->con.letzte_id();
        db->con.commit();
        return id;
    }
    // Both times are the same for every row, so only the order of insertion makes one snapshot of
    // a source newer than another.
    void snapshot(qint64 artikel_id, const char* nachweis, int bestaetigt = 1) {
        db->con.ausfuehren(u"INSERT INTO produkt_snapshot (artikel_id, zeitpunkt, zuletzt_gesehen, nachweis, bestaetigt) "
                           u"VALUES (?, '2026-01-01T00:00:00', '2026-01-01T00:00:00', ?, ?)",
                           {artikel_id, s(nachweis), qint64(bestaetigt)});
        db->con.commit();
    }
    // Keeps the order of the rows, so a single comparison checks both which rows came and how they
    // were sorted.
    static QList<Wert> ids_von(const std::vector<db::Zeile>& zeilen, const char* spalte = "id") {
        QList<Wert> ids;
        for (const db::Zeile& z : zeilen) ids << z[spalte];
        return ids;
    }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        db = std::make_unique<Datenbank>();
    }
    // The store goes before the folder object, so no open database outlives it.
    void cleanup() {
        db.reset();
        ordner.reset();
    }

    void liste_mit_quelle() {
        const qint64 a = quelle("A1", "Markt Nord");
        const qint64 b = quelle("B2");
        const qint64 alt = lesung(a, "2026-02-01T10:00:00");
        const qint64 gleich1 = lesung(a, "2026-02-02T10:00:00");
        // Same time as gleich1 and no price: the later id must come first, and a missing price
        // must not drop the reading.
        const qint64 gleich2 = lesung(a, "2026-02-02T10:00:00", Wert());
        const qint64 fremd = lesung(b, "2026-02-03T10:00:00");

        const auto zeilen = db->messnachweise(QList<qint64>{a});
        QCOMPARE(ids_von(zeilen), (QList<Wert>{Wert(gleich2), Wert(gleich1), Wert(alt)}));
        // Compares names and order, so a column added to or moved in the query fails here.
        QCOMPARE(zeilen[0].spalten(),
                 (QStringList{s("id"), s("artikel_id"), s("zeitpunkt"), s("preis"), s("waehrung"), s("rohtext"), s("status"),
                              s("werte_json"), s("nachweis_json"), s("aktion"), s("verlauf_id"), s("url"), s("eigene_nummer"),
                              s("bezeichnung"), s("browserprofil")}));
        QCOMPARE(zeilen[0][u"verlauf_id"], Wert(gleich2));
        QCOMPARE(zeilen[0][u"preis"], Wert());
        QCOMPARE(zeilen[0][u"nachweis_json"], Wert(s("{\"schema\":1}")));
        QCOMPARE(zeilen[0][u"url"], Wert(s("https://www.shop.test/A1")));
        QCOMPARE(zeilen[0][u"eigene_nummer"], Wert(s("A1")));
        QCOMPARE(zeilen[0][u"bezeichnung"], Wert(s("Name A1")));
        QCOMPARE(zeilen[0][u"browserprofil"], Wert(s("Markt Nord")));

        // The limit covers all sources together: 2 gives fremd and gleich2, where two per source
        // would give three rows.
        QCOMPARE(ids_von(db->messnachweise(QList<qint64>{b, a}, 2)), (QList<Wert>{Wert(fremd), Wert(gleich2)}));
    }

    void grenze_und_wiederholungen_data() {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<int>("zeilen");
        // Limits below 1 are raised to 1, so 0 neither returns nothing nor means unlimited.
        QTest::newRow("null heisst eins") << qint64(0) << 1;
        QTest::newRow("negativ heisst eins") << qint64(-3) << 1;
        QTest::newRow("zwei") << qint64(2) << 2;
        QTest::newRow("mehr als da") << qint64(500) << 3;
    }
    void grenze_und_wiederholungen() {
        QFETCH(qint64, limit);
        const qint64 a = quelle("A1");
        lesung(a, "2026-02-01T10:00:00");
        lesung(a, "2026-02-02T10:00:00");
        const qint64 neueste = lesung(a, "2026-02-03T10:00:00");
        // The same id as integer, text and floating-point number counts as one source.
        const auto zeilen = db->messnachweise(std::vector<Wert>{Wert(a), Wert(QString::number(a)), Wert(double(a))}, limit);
        // QTEST fetches the expected number from the data column "zeilen" itself; the local
        // variable already has that name.
        QTEST(int(zeilen.size()), "zeilen");
        QCOMPARE(zeilen.front()[u"id"], Wert(neueste));
    }

    void anzahl() {
        const qint64 a = quelle("A1");
        const qint64 b = quelle("B2");
        const qint64 ohne = quelle("C3");
        lesung(a, "2026-02-01T10:00:00");
        lesung(a, "2026-02-02T10:00:00");
        lesung(b, "2026-02-02T10:00:00");
        // The repeated a counts once: 2 readings of a and 1 of b give 3, not 5.
        QCOMPARE(db->messnachweise_anzahl(QList<qint64>{a, b, a}), qint64(3));
        QCOMPARE(db->messnachweise_anzahl(QList<qint64>{ohne, 999}), qint64(0));
        // An empty list selects nothing; it does not stand for all sources.
        QCOMPARE(db->messnachweise_anzahl(QList<qint64>{}), qint64(0));
        QVERIFY(db->messnachweise(QList<qint64>{}).empty());
    }

    void id_listen_data() {
        QTest::addColumn<Wert>("id");
        QTest::addColumn<bool>("gueltig");
        QTest::newRow("ganzzahl") << Wert(qint64(4)) << true;
        QTest::newRow("text") << Wert(s("4")) << true;
        QTest::newRow("text mit leerraum") << Wert(s(" 4 ")) << true;
        // A number loses its fraction, so 4.7 becomes 4, while a text with a fraction is refused.
        QTest::newRow("zahl mit bruch") << Wert(4.7) << true;
        QTest::newRow("text mit bruch") << Wert(s("4.5")) << false;
        // The whole text must be a number; a leading 4 is not enough.
        QTest::newRow("sql im text") << Wert(s("4) OR (1=1")) << false;
        QTest::newRow("leer") << Wert(s("")) << false;
        QTest::newRow("null") << Wert() << false;
    }
    void id_listen() {
        QFETCH(Wert, id);
        QFETCH(bool, gueltig);
        if (gueltig) {
            // The second 2 is dropped, leaving 2 and 4.
            QCOMPARE(Datenbank::_id_liste({Wert(qint64(2)), id, Wert(qint64(2))}), (std::vector<qint64>{2, 4}));
        } else {
            // One bad id rejects the whole list, even beside a valid 2.
            QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, db->messnachweise(std::vector<Wert>{Wert(qint64(2)), id}));
            QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, db->messnachweise_anzahl(std::vector<Wert>{id}));
            QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, db->produkt_nachweise(std::vector<Wert>{id}));
        }
    }

    void produktnachweise() {
        const qint64 a = quelle("A1");
        const qint64 b = quelle("B2");
        const qint64 ohne = quelle("C3");
        const qint64 leer = quelle("D4");
        const qint64 marke = quelle("E5");
        snapshot(a, "EAN/GTIN");
        snapshot(b, "Herstellernummer");
        snapshot(b, "EAN/GTIN");          // b's newest confirmed basis
        snapshot(b, "Bezeichnung + Inhalt", 0);  // unconfirmed: no basis
        snapshot(ohne, "Herstellernummer", 0);
        // Confirmed but blank, so it must not appear as an empty entry in the list of bases.
        snapshot(leer, "  ");
        snapshot(marke, " Marke + Bezeichnung + Inhalt ");

        const std::vector<Wert> ids{Wert(a), Wert(ohne), Wert(b), Wert(leer), Wert(marke)};
        // a and b share one basis, which is listed once; the spaces around marke's text are
        // trimmed.
        QCOMPARE(db->produkt_nachweise(ids), (QStringList{s("EAN/GTIN"), s("Marke + Bezeichnung + Inhalt")}));
        QCOMPARE(db->produkt_nachweise(), QStringList{});

        // The result follows the order of the ids passed in, not that of insertion, and ohne drops
        // out because it has no confirmed snapshot.
        const auto zuordnungen = db->produkt_zuordnungen({Wert(marke), Wert(b), Wert(ohne), Wert(a)});
        QCOMPARE(ids_von(zuordnungen, "artikel_id"), (QList<Wert>{Wert(marke), Wert(b), Wert(a)}));
        QCOMPARE(zuordnungen[1][u"nachweis"], Wert(s("EAN/GTIN")));
        QCOMPARE(zuordnungen[1][u"bestaetigt"], Wert(qint64(1)));
        // A repeated id gives its baseline again.
        QCOMPARE(ids_von(db->produkt_zuordnungen({Wert(a), Wert(a)}), "artikel_id"), (QList<Wert>{Wert(a), Wert(a)}));
    }
};

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestNachweise)
#include "test_nachweise.moc"

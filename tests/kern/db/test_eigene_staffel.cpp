// Own tier prices: one set of steps per own article, whatever way its number is written;
// steps are cleaned on writing and replaced as a whole.

#include "bib/datenordner.h"
#include "bib/werte.h"
#include "db/datenbank.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

using db::Datenbank;
using db::Wert;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }
using Stufen = std::vector<std::pair<int, double>>;

}  // namespace

class TestEigeneStaffel : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<Datenbank> db;

    qint64 zeilen() { return db::als_ganz(db->con.wert(u"SELECT COUNT(*) FROM eigene_staffel")).value_or(-1); }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        db = std::make_unique<Datenbank>();
    }
    void cleanup() {
        db.reset();
        ordner.reset();
    }

    void stufen_bereinigen() {
        db->eigene_staffel_setzen(s("  N-1 "), {{Wert(qint64(10)), Wert(5.99)},
                                               {Wert(qint64(1)), Wert(7.0)},
                                               {Wert(qint64(5)), Wert(qint64(0))},
                                               {Wert(qint64(10)), Wert(5.49)},
                                               {Wert(s(" 20 ")), Wert(s("4.5"))},
                                               {Wert(s("viele")), Wert(3.0)},
                                               {Wert(qint64(50)), Wert(s("3,5"))},
                                               {Wert(12.9), Wert(4.9)},
                                               {Wert(qint64(30)), Wert()},
                                               {Wert(qint64(40)), Wert(std::numeric_limits<double>::quiet_NaN())},
                                               {Wert(qint64(60)), Wert(s("inf"))},
                                               {Wert(qint64(70)), Wert(-1.0)}});
        QCOMPARE(db->eigene_staffel_holen(s("N-1")), (Stufen{{10, 5.49}, {12, 4.9}, {20, 4.5}}));
        // Stored under the trimmed number, in ascending quantity.
        const auto gespeichert = db->con.abfrage(u"SELECT eigene_nummer, ab_menge, preis FROM eigene_staffel ORDER BY id");
        QCOMPARE(gespeichert.size(), std::size_t(3));
        QCOMPARE(gespeichert[0][0], Wert(s("N-1")));
        QCOMPARE(gespeichert[0][1], Wert(qint64(10)));
        QCOMPARE(gespeichert[2][1], Wert(qint64(20)));
        QVERIFY(!db->con.in_transaktion());
    }

    // One own article however its number is written: read, replaced and removed as one.
    void nummer_ueber_schluessel() {
        db->con.ausfuehren(u"INSERT INTO eigene_staffel (eigene_nummer, ab_menge, preis) VALUES ('ab-1', 5, 2.0), "
                           u"('AB-1 ', 10, 1.5), ('ab-2', 10, 9.0)");
        db->con.commit();
        QCOMPARE(db->eigene_staffel_holen(s(" Ab-1")), (Stufen{{5, 2.0}, {10, 1.5}}));
        db->eigene_staffel_setzen(s("AB-1 "), {{Wert(qint64(3)), Wert(2.5)}});
        QCOMPARE(db->eigene_staffel_holen(s("ab-1")), (Stufen{{3, 2.5}}));
        QCOMPARE(zeilen(), qint64(2));
        QCOMPARE(db->con.wert(u"SELECT eigene_nummer FROM eigene_staffel WHERE ab_menge = 3"), Wert(s("AB-1")));
        QCOMPARE(db->eigene_staffel_holen(s("ab-2")), (Stufen{{10, 9.0}}));

        // Nothing valid, or nothing at all: the number's steps go.
        db->eigene_staffel_setzen(s("ab-1"), {{Wert(qint64(1)), Wert(1.0)}});
        QVERIFY(db->eigene_staffel_holen(s("ab-1")).empty());
        db->eigene_staffel_setzen(s("ab-2"), {});
        QCOMPARE(zeilen(), qint64(0));
        QVERIFY(!db->con.in_transaktion());
    }

    void leere_nummer_aendert_nichts() {
        db->con.ausfuehren(u"INSERT INTO eigene_staffel (eigene_nummer, ab_menge, preis) VALUES ('', 5, 2.0)");
        db->con.commit();
        for (const QString& nummer : {QString(), s(""), s("  \t")}) {
            QVERIFY(db->eigene_staffel_holen(nummer).empty());
            db->eigene_staffel_setzen(nummer, {{Wert(qint64(10)), Wert(1.0)}});
            QCOMPARE(zeilen(), qint64(1));
        }
        // A pending write of the caller is neither committed nor undone.
        db->con.ausfuehren(u"INSERT INTO eigene_staffel (eigene_nummer, ab_menge, preis) VALUES ('X', 5, 2.0)");
        db->eigene_staffel_setzen(s(" "), {});
        QVERIFY(db->con.in_transaktion());
        db->con.rollback();
    }

    void fehler_schreibt_nichts() {
        db->eigene_staffel_setzen(s("N"), {{Wert(qint64(10)), Wert(1.0)}});
        // A trigger makes the second insert fail: the delete and the first insert are undone.
        db->con.ausfuehren(u"CREATE TRIGGER kaputt BEFORE INSERT ON eigene_staffel WHEN NEW.ab_menge = 30 "
                           u"BEGIN SELECT RAISE(ABORT, 'kaputt'); END");
        QVERIFY_THROWS_EXCEPTION(db::SqlFehler,
                                 db->eigene_staffel_setzen(s("N"), {{Wert(qint64(20)), Wert(1.0)}, {Wert(qint64(30)), Wert(0.5)}}));
        db->con.commit();
        QCOMPARE(db->eigene_staffel_holen(s("N")), (Stufen{{10, 1.0}}));
    }

    void alle() {
        QVERIFY(db->alle_eigene_staffel().empty());
        db->con.ausfuehren(u"INSERT INTO eigene_staffel (eigene_nummer, ab_menge, preis) VALUES ('b', 20, 1.0), "
                           u"('B ', 10, 2.0), ('A', 5, 3.0), ('a', 50, 0.5)");
        db->con.commit();
        const auto alle = db->alle_eigene_staffel();
        QCOMPARE(alle.size(), std::size_t(2));
        QCOMPARE(alle[0].first, s("a"));
        QCOMPARE(alle[0].second, (Stufen{{5, 3.0}, {50, 0.5}}));
        QCOMPARE(alle[1].first, s("b"));
        QCOMPARE(alle[1].second, (Stufen{{10, 2.0}, {20, 1.0}}));
        // The keys are the ones holen looks up.
        for (const auto& [schluessel, stufen] : alle) QCOMPARE(db->eigene_staffel_holen(schluessel), stufen);
    }
};

QTEST_GUILESS_MAIN(TestEigeneStaffel)
#include "test_eigene_staffel.moc"

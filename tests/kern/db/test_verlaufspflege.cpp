// Trimming a source's history to its newest rows (time, then id), at a cost that does not
// depend on the length of the history, and the count of changed sources.

#include "db/datenbank.h"
#include "db/zeilen.h"

#include "bib/anweisungen.h"
#include "bib/datenordner.h"
#include "bib/werte.h"

#include <QtTest>

#include <memory>

using db::Datenbank;
using db::Wert;

Q_DECLARE_METATYPE(QList<qint64>)

class TestVerlaufspflege : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<Datenbank> db;

    qint64 quelle(qint64 geaendert = 0) {
        db->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, geaendert) VALUES ('A', 'https://www.shop.test/', ?)",
                           {geaendert});
        const qint64 id = db->con.letzte_id();
        db->con.commit();
        return id;
    }
    qint64 zeile(qint64 artikel, const QString& zeitpunkt) {
        db->con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis) VALUES (?, ?, 1.0)", {artikel, zeitpunkt});
        return db->con.letzte_id();
    }
    QList<qint64> ids(qint64 artikel) {
        QList<qint64> liste;
        for (const db::Zeile& z : db->con.abfrage(u"SELECT id FROM verlauf WHERE artikel_id = ? ORDER BY id", {artikel}))
            liste << db::als_ganz(z[0]).value_or(-1);
        return liste;
    }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        db = std::make_unique<Datenbank>();
    }
    void cleanup() {
        db.reset();
        ordner.reset();
    }

    // Rows by insertion: ids 1..6 with these times (the ids of one time are increasing, but
    // the times are not in id order, so id order alone would keep the wrong rows).
    void kuerzen_data() {
        QTest::addColumn<qint64>("hoechstens");
        QTest::addColumn<QList<qint64>>("bleiben");  // positions (0-based) of the rows that stay
        QTest::newRow("null behaelt alles") << qint64(0) << QList<qint64>{0, 1, 2, 3, 4, 5};
        QTest::newRow("negativ behaelt alles") << qint64(-3) << QList<qint64>{0, 1, 2, 3, 4, 5};
        QTest::newRow("mehr als zeilen") << qint64(10) << QList<qint64>{0, 1, 2, 3, 4, 5};
        QTest::newRow("genau alle") << qint64(6) << QList<qint64>{0, 1, 2, 3, 4, 5};
        QTest::newRow("eine") << qint64(1) << QList<qint64>{1};
        QTest::newRow("zwei") << qint64(2) << QList<qint64>{1, 5};
        // The cut falls inside the three rows of equal time: the newer ids of it stay.
        QTest::newRow("schnitt in gleicher zeit") << qint64(3) << QList<qint64>{1, 4, 5};
        QTest::newRow("gleiche zeit ganz") << qint64(4) << QList<qint64>{1, 2, 4, 5};
        QTest::newRow("fuenf") << qint64(5) << QList<qint64>{1, 2, 3, 4, 5};
    }
    void kuerzen() {
        QFETCH(qint64, hoechstens);
        QFETCH(QList<qint64>, bleiben);
        const qint64 a = quelle();
        const qint64 b = quelle();
        const QStringList zeiten = {QStringLiteral("2026-01-01T10:00:00"), QStringLiteral("2026-03-01T10:00:00"),
                                    QStringLiteral("2026-02-01T10:00:00"), QStringLiteral("2026-01-15T10:00:00"),
                                    QStringLiteral("2026-02-01T10:00:00"), QStringLiteral("2026-02-01T10:00:00")};
        QList<qint64> alle;
        for (const QString& z : zeiten) {
            alle << zeile(a, z);
            zeile(b, z);
        }
        db->con.commit();

        // A pending write of the caller shows whether the call committed: only a limit of 0
        // leaves it open.
        db->con.ausfuehren(u"UPDATE artikel SET bezeichnung = 'offen' WHERE id = ?", {b});
        db->verlauf_kuerzen(a, hoechstens);
        QCOMPARE(db->con.in_transaktion(), hoechstens == 0);
        db->con.rollback();
        QList<qint64> erwartet;
        for (const qint64 i : bleiben) erwartet << alle[i];
        QCOMPARE(ids(a), erwartet);
        // Another source's history is not touched.
        QCOMPARE(ids(b).size(), qsizetype(6));
    }

    void kuerzen_ohne_verlauf() {
        const qint64 a = quelle();
        db->verlauf_kuerzen(a, 3);
        QCOMPARE(ids(a), QList<qint64>{});
    }

    // The trim runs after every reading: both of its statements must go through the index on
    // (artikel_id, zeitpunkt) and never sort or scan the source's whole history. The plans are
    // those of the statements the trim runs, with their values.
    void kuerzen_ueber_den_index() {
        const qint64 a = quelle();
        for (int i = 0; i < 50; ++i) zeile(a, QStringLiteral("2026-01-01T10:00:%1").arg(i, 2, 10, QLatin1Char('0')));
        db->con.commit();
        db->con.ausfuehren(u"ANALYZE");

        testbib::Anweisungen anweisungen(db->con);
        db->verlauf_kuerzen(a, 10);
        anweisungen.beenden();
        const QStringList lesen = anweisungen.mit(QStringLiteral("SELECT"));
        const QStringList loeschen = anweisungen.mit(QStringLiteral("DELETE"));
        QCOMPARE(lesen.size(), qsizetype(1));
        QCOMPARE(loeschen.size(), qsizetype(1));

        const QString suche = anweisungen.plan(lesen.front());
        QVERIFY2(suche.contains(u"idx_verlauf_artikel_zeit"), qPrintable(suche));
        QVERIFY2(!suche.contains(u"TEMP B-TREE"), qPrintable(suche));
        const QString weg = anweisungen.plan(loeschen.front());
        QVERIFY2(weg.contains(u"idx_verlauf_artikel_zeit (artikel_id=? AND zeitpunkt<?)"), qPrintable(weg));

        QCOMPARE(ids(a).size(), qsizetype(10));
        QCOMPARE(db->con.wert(u"SELECT MIN(zeitpunkt) FROM verlauf WHERE artikel_id = ?", {a}),
                 Wert(QStringLiteral("2026-01-01T10:00:40")));
    }

    // Marks of the given sources are cleared (ids without a source are passed over), of all
    // without ids; more ids than one statement binds go in blocks, all in one transaction.
    void quittieren_data() {
        QTest::addColumn<QList<qint64>>("stellen");  // places of the sources to pass; -1: an id without source
        QTest::addColumn<QList<qint64>>("bleiben");  // places whose mark stays
        QTest::newRow("ohne ids") << QList<qint64>{} << QList<qint64>{};
        QTest::newRow("einige") << QList<qint64>{0, 2} << QList<qint64>{1, 3};
        QTest::newRow("fremde ids") << QList<qint64>{-1, 3, -1} << QList<qint64>{0, 1, 2};
        QTest::newRow("doppelt") << QList<qint64>{1, 1} << QList<qint64>{0, 2, 3};
    }
    void quittieren() {
        QFETCH(QList<qint64>, stellen);
        QFETCH(QList<qint64>, bleiben);
        QList<qint64> quellen;
        for (int i = 0; i < 4; ++i) quellen << quelle(1);
        QList<qint64> ids;
        for (const qint64 st : stellen) ids << (st < 0 ? 9999 : quellen[st]);
        db->aenderungen_quittieren(ids);
        QVERIFY(!db->con.in_transaktion());
        QList<qint64> markiert;
        for (int i = 0; i < quellen.size(); ++i)
            if (db::als_ganz(db->con.wert(u"SELECT geaendert FROM artikel WHERE id = ?", {quellen[i]})) == 1) markiert << i;
        QCOMPARE(markiert, bleiben);
        QCOMPARE(db->anzahl_geaendert(), qint64(bleiben.size()));
    }

    void quittieren_in_bloecken() {
        QList<qint64> quellen;
        for (int i = 0; i < 1300; ++i) {
            db->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, geaendert) VALUES ('A', 'https://www.shop.test/', 1)");
            quellen << db->con.letzte_id();
        }
        db->con.commit();
        // A source whose clearing fails, in the third block of ids: nothing may stay cleared.
        db->con.ausfuehren(QStringLiteral("CREATE TRIGGER kaputt BEFORE UPDATE OF geaendert ON artikel WHEN OLD.id = %1 "
                                          "BEGIN SELECT RAISE(ABORT, 'kaputt'); END")
                               .arg(quellen[1100]));
        QVERIFY_THROWS_EXCEPTION(db::SqlFehler, db->aenderungen_quittieren(quellen));
        db->con.commit();
        QCOMPARE(db->anzahl_geaendert(), qint64(1300));

        db->con.ausfuehren(u"DROP TRIGGER kaputt");
        db->con.commit();
        db->aenderungen_quittieren(quellen.mid(0, 1299));
        QCOMPARE(db->anzahl_geaendert(), qint64(1));
        QCOMPARE(db::als_ganz(db->con.wert(u"SELECT geaendert FROM artikel WHERE id = ?", {quellen.back()})), std::optional<qint64>(1));
    }

    void anzahl_geaendert() {
        QCOMPARE(db->anzahl_geaendert(), qint64(0));
        quelle(1);
        quelle(0);
        quelle(1);
        quelle(2);  // not the mark "changed"
        db->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, geaendert) VALUES ('B', 'x', NULL)");
        db->con.commit();
        QCOMPARE(db->anzahl_geaendert(), qint64(2));
    }
};

QTEST_GUILESS_MAIN(TestVerlaufspflege)
#include "test_verlaufspflege.moc"

// The SQLite wrapper: stored types, rows by name, the implicit transactions the data code
// relies on, the savepoint guard, the owning thread, SQL functions, cancelling from another
// thread, read-only opening and the busy wait.
#include "basis/fehler.h"
#include "bib/werte.h"
#include "db/nachholen.h"
#include "db/verbindung.h"

#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <thread>

using db::Verbindung;
using db::Wert;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// Runs `f` and returns the SqlFehler it throws, nullopt when it throws none.
template <typename F>
std::optional<db::SqlFehler> sql_fehler(F f) {
    try {
        f();
    } catch (const db::SqlFehler& e) {
        return e;
    }
    return std::nullopt;
}

}  // namespace

class TestVerbindung : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> ordner;
    QString datei;

    qint64 anzahl(Verbindung& con, const QString& tabelle = s("t")) {
        return *db::als_ganz(con.wert(s("SELECT count(*) FROM ") + tabelle));
    }

private slots:
    void initTestCase() {
        static QTemporaryDir heim;
        qputenv("HOME", heim.path().toUtf8());
    }

    void init() {
        ordner = std::make_unique<QTemporaryDir>();
        QVERIFY(ordner->isValid());
        datei = ordner->filePath(s("daten.db"));
    }

    // --- values -------------------------------------------------------------------------

    void typen_kommen_wie_gespeichert_data() {
        QTest::addColumn<Wert>("wert");
        QTest::addColumn<QString>("sqltyp");
        QTest::newRow("ganz") << Wert(qint64(42)) << s("integer");
        QTest::newRow("ganz gross") << Wert(qint64(-9223372036854775807LL - 1)) << s("integer");
        QTest::newRow("real 5.0 bleibt real") << Wert(5.0) << s("real");
        QTest::newRow("real") << Wert(0.1) << s("real");
        QTest::newRow("text") << Wert(s("Händler „A“ 😀")) << s("text");
        QTest::newRow("text leer ist nicht NULL") << Wert(QString()) << s("text");
        QTest::newRow("blob mit Nullbytes") << Wert(QByteArray("a\0b\0", 4)) << s("blob");
        QTest::newRow("blob leer ist nicht NULL") << Wert(QByteArray()) << s("blob");
        QTest::newRow("null") << Wert() << s("null");
    }
    void typen_kommen_wie_gespeichert() {
        QFETCH(Wert, wert);
        QFETCH(QString, sqltyp);
        Verbindung con(datei);
        // A column without a declared type keeps every value in the class it was bound as.
        con.ausfuehren(u"CREATE TABLE t(a, b TEXT)");
        con.ausfuehren(u"INSERT INTO t(a) VALUES (?)", {wert});
        con.commit();
        const auto z = con.erste(u"SELECT a, typeof(a) AS art FROM t");
        QVERIFY(z);
        QCOMPARE(db::als_text(z->wert(1)), sqltyp);
        QCOMPARE(z->wert(0).index(), wert.index());
        QCOMPARE(z->wert(0), wert);
    }

    void literale_behalten_ihre_klasse() {
        Verbindung con(datei);
        const auto z = con.erste(u"SELECT 5.0, 5, '5', x'0500', NULL, ''");
        QVERIFY(z);
        QCOMPARE(z->wert(0), Wert(5.0));
        QCOMPARE(z->wert(1), Wert(qint64(5)));
        QCOMPARE(z->wert(2), Wert(s("5")));
        QCOMPARE(z->wert(3), Wert(QByteArray("\x05\x00", 2)));
        QVERIFY(db::ist_null(z->wert(4)));
        QVERIFY(db::ist_text(z->wert(5)));
        QVERIFY(db::ist_null(con.wert(u"SELECT 1 WHERE 0")));
    }

    void umwandlungen_data() {
        QTest::addColumn<Wert>("wert");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("ganz");  // invalid: nullopt
        QTest::addColumn<QVariant>("zahl");
        const QVariant nichts;
        QTest::newRow("null") << Wert() << QString() << nichts << nichts;
        QTest::newRow("ganz") << Wert(qint64(-7)) << s("-7") << QVariant(qint64(-7)) << QVariant(-7.0);
        QTest::newRow("real ganz") << Wert(5.0) << s("5.0") << QVariant(qint64(5)) << QVariant(5.0);
        QTest::newRow("real bruch wird nicht abgeschnitten") << Wert(5.5) << s("5.5") << nichts << QVariant(5.5);
        QTest::newRow("real klein") << Wert(1e-05) << s("1e-05") << nichts << QVariant(1e-05);
        QTest::newRow("real 2^63 passt nicht") << Wert(9223372036854775808.0) << s("9.223372036854776e+18") << nichts
                                               << QVariant(9223372036854775808.0);
        QTest::newRow("real -2^63 passt") << Wert(-9223372036854775808.0) << s("-9.223372036854776e+18")
                                          << QVariant(qint64(-9223372036854775807LL - 1))
                                          << QVariant(-9223372036854775808.0);
        QTest::newRow("text ganz") << Wert(s("12")) << s("12") << QVariant(qint64(12)) << QVariant(12.0);
        QTest::newRow("text mit blank") << Wert(s(" 12")) << s(" 12") << nichts << QVariant(12.0);
        QTest::newRow("text dezimal") << Wert(s("12.0")) << s("12.0") << nichts << QVariant(12.0);
        QTest::newRow("text kein zahl") << Wert(s("zwölf")) << s("zwölf") << nichts << nichts;
        QTest::newRow("blob") << Wert(QByteArray("12")) << s("12") << nichts << nichts;
    }
    void umwandlungen() {
        QFETCH(Wert, wert);
        QFETCH(QString, text);
        QFETCH(QVariant, ganz);
        QFETCH(QVariant, zahl);
        QCOMPARE(db::als_text(wert), text);
        const auto g = db::als_ganz(wert);
        QCOMPARE(g.has_value(), ganz.isValid());
        if (g) QCOMPARE(*g, ganz.toLongLong());
        const auto d = db::als_zahl(wert);
        QCOMPARE(d.has_value(), zahl.isValid());
        if (d) QCOMPARE(*d, zahl.toDouble());
    }

    // --- rows ---------------------------------------------------------------------------

    void spalten_nach_name() {
        Verbindung con(datei);
        const auto zeilen = con.abfrage(u"SELECT 1 AS Id, 'x' AS Name, 2 AS name, 3 AS \"Größe\" UNION ALL SELECT 4, 'y', 5, 6");
        QCOMPARE(zeilen.size(), size_t(2));
        const db::Zeile& z = zeilen[0];
        QCOMPARE(z.groesse(), 4);
        QCOMPARE(z.spalten(), QStringList({s("Id"), s("Name"), s("name"), s("Größe")}));
        QCOMPARE(z["id"], Wert(qint64(1)));
        QCOMPARE(z[u"ID"], Wert(qint64(1)));
        QCOMPARE(z[QLatin1String("iD")], Wert(qint64(1)));
        // Duplicate names: the first column wins, whatever the case of the query.
        QCOMPARE(z[s("NAME")], Wert(s("x")));
        // Only ASCII letters fold: "ö" is not "Ö".
        QCOMPARE(z["GRößE"], Wert(qint64(3)));
        QCOMPARE(z.stelle_von("GRÖSSE"), -1);
        QVERIFY(!z.hat("GRÖßE"));
        QCOMPARE(z[3], Wert(qint64(3)));
        QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler, z["preis"]);
        QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler, z[4]);
        QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler, z[-1]);
        // All rows of one query share their names; a copy shares them too.
        const db::Zeile kopie = zeilen[1];
        QCOMPARE(&zeilen[1].spalten(), &z.spalten());
        QCOMPARE(&kopie.spalten(), &z.spalten());
        QCOMPARE(kopie["name"], Wert(s("y")));
    }

    // --- implicit transactions ----------------------------------------------------------

    void implizites_begin_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("beginnt");
        QTest::newRow("insert") << s("INSERT INTO t VALUES (1)") << true;
        QTest::newRow("klein") << s("insert into t values (1)") << true;
        QTest::newRow("gemischt") << s("InSeRt INTO t VALUES (1)") << true;
        QTest::newRow("update") << s("UPDATE t SET x = 2") << true;
        QTest::newRow("delete") << s("DELETE FROM t") << true;
        QTest::newRow("replace") << s("REPLACE INTO t VALUES (3)") << true;
        QTest::newRow("blanks davor") << s(" \n\t update t set x = 3") << true;
        QTest::newRow("zeilenkommentar") << s("-- erst ein Kommentar\nINSERT INTO t VALUES (4)") << true;
        QTest::newRow("blockkommentar") << s("/* Block */ /**/delete from t") << true;
        QTest::newRow("returning") << s("INSERT INTO t VALUES (5) RETURNING x") << true;
        QTest::newRow("select") << s("SELECT * FROM t") << false;
        QTest::newRow("select mit kommentar insert") << s("/* INSERT */ SELECT 1") << false;
        QTest::newRow("pragma") << s("PRAGMA user_version = 3") << false;
        QTest::newRow("create") << s("CREATE TABLE u(y)") << false;
        QTest::newRow("create index") << s("CREATE INDEX i ON t(x)") << false;
        QTest::newRow("alter") << s("ALTER TABLE t ADD COLUMN z") << false;
        QTest::newRow("drop") << s("DROP TABLE t") << false;
        // Decided by the first keyword only: a WITH clause never begins a transaction.
        QTest::newRow("with insert") << s("WITH w(a) AS (SELECT 1) INSERT INTO t SELECT a FROM w") << false;
    }
    void implizites_begin() {
        QFETCH(QString, sql);
        QFETCH(bool, beginnt);
        Verbindung con(datei);
        con.ausfuehren(u"CREATE TABLE t(x)");
        QVERIFY(!con.in_transaktion());
        con.ausfuehren(sql);
        QCOMPARE(con.in_transaktion(), beginnt);
        con.commit();
        QVERIFY(!con.in_transaktion());
        con.commit();  // nothing open: no error
        con.rollback();
    }

    void uncommitted_weg_nach_schliessen() {
        {
            Verbindung con(datei);
            con.ausfuehren(u"CREATE TABLE t(x)");
            con.ausfuehren(u"INSERT INTO t VALUES (1)");
            con.commit();
            con.ausfuehren(u"INSERT INTO t VALUES (2)");
            QVERIFY(con.in_transaktion());
            // A second connection does not see the open transaction.
            Verbindung andere(datei);
            QCOMPARE(anzahl(andere), 1);
        }
        {
            Verbindung con(datei);
            QCOMPARE(anzahl(con), 1);
            con.ausfuehren(u"INSERT INTO t VALUES (3)");
            con.schliessen();
            QVERIFY(!con.offen());
            QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler, con.wert(u"SELECT 1"));
        }
        Verbindung con(datei);
        QCOMPARE(con.abfrage(u"SELECT x FROM t").size(), size_t(1));
        con.ausfuehren(u"DELETE FROM t");
        con.rollback();
        QCOMPARE(anzahl(con), 1);
    }

    void verschieben_behaelt_zustand() {
        Verbindung a(datei);
        a.ausfuehren(u"CREATE TABLE t(x)");
        a.ausfuehren(u"INSERT INTO t VALUES (1)");
        Verbindung b = std::move(a);
        QVERIFY(!a.offen());
        QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler, a.wert(u"SELECT 1"));
        QVERIFY(b.in_transaktion());
        b.commit();
        QCOMPARE(b.pfad(), datei);
        Verbindung c(ordner->filePath(s("andere.db")));
        c = std::move(b);
        QCOMPARE(anzahl(c), 1);
    }

    // --- the savepoint guard ------------------------------------------------------------

    void transaktion_rollt_bei_ausnahme_zurueck() {
        Verbindung con(datei);
        con.ausfuehren(u"CREATE TABLE t(x)");
        con.ausfuehren(u"INSERT INTO t VALUES ('davor')");  // opens the transaction
        try {
            db::Transaktion t(con);
            con.ausfuehren(u"INSERT INTO t VALUES ('drin')");
            con.ausfuehren(u"UPDATE t SET x = 'geaendert' WHERE x = 'davor'");
            throw std::runtime_error("abgebrochen");
        } catch (const std::runtime_error&) {
        }
        // A later, unrelated commit makes only the writes outside the guard durable.
        con.ausfuehren(u"INSERT INTO t VALUES ('danach')");
        con.commit();
        Verbindung neu(datei);
        QStringList werte;
        for (const auto& z : neu.abfrage(u"SELECT x FROM t ORDER BY rowid")) werte << db::als_text(z["x"]);
        QCOMPARE(werte, QStringList({s("davor"), s("danach")}));
    }

    void transaktion_ohne_offene_transaktion() {
        Verbindung con(datei);
        con.ausfuehren(u"CREATE TABLE t(x)");
        {
            db::Transaktion t(con);
            QVERIFY(con.in_transaktion());
            con.ausfuehren(u"INSERT INTO t VALUES (1)");
        }
        // Leaving early discards the writes and ends the transaction the guard began.
        QVERIFY(!con.in_transaktion());
        QCOMPARE(anzahl(con), 0);

        {
            db::Transaktion t(con);
            con.ausfuehren(u"INSERT INTO t VALUES (2)");
            t.fertig();
        }
        // Finishing the guard does not commit: the caller does.
        QVERIFY(con.in_transaktion());
        {
            Verbindung andere(datei);
            QCOMPARE(anzahl(andere), 0);
        }
        con.schliessen();
        Verbindung neu(datei);
        QCOMPARE(anzahl(neu), 0);
    }

    // A failed guard never leaves SQLite's write lock behind for other connections: one that
    // began the transaction ends it whole; one nested in an open transaction undoes only its
    // own writes and leaves the lock to the transaction's owner, whose commit frees it.
    void transaktion_gibt_sperre_frei_data() {
        QTest::addColumn<bool>("verschachtelt");
        QTest::newRow("selbst begonnen") << false;
        QTest::newRow("in offener Transaktion") << true;
    }
    void transaktion_gibt_sperre_frei() {
        QFETCH(bool, verschachtelt);
        {
            Verbindung anlage(datei);
            anlage.ausfuehren(u"CREATE TABLE t(x)");
            anlage.commit();
        }
        Verbindung con(datei);
        db::Optionen o;
        o.wartezeit_ms = 100;
        Verbindung andere(datei, o);
        if (verschachtelt) con.ausfuehren(u"INSERT INTO t VALUES ('davor')");
        try {
            db::Transaktion t(con);
            con.ausfuehren(u"INSERT INTO t VALUES ('drin')");
            throw std::runtime_error("abgebrochen");
        } catch (const std::runtime_error&) {
        }
        QCOMPARE(con.in_transaktion(), verschachtelt);
        if (verschachtelt) {
            // The owner still holds its transaction and with it the lock.
            auto f = sql_fehler([&] { andere.ausfuehren(u"INSERT INTO t VALUES ('andere')"); });
            QVERIFY(f && f->ist_busy());
            andere.rollback();
            // The savepoint is gone: a new guard at the same depth works, and the owner's
            // commit keeps only its own write.
            {
                db::Transaktion t(con);
                t.fertig();
            }
            con.commit();
        }
        andere.ausfuehren(u"INSERT INTO t VALUES ('andere')");
        andere.commit();
        QStringList werte;
        for (const auto& z : andere.abfrage(u"SELECT x FROM t ORDER BY rowid")) werte << db::als_text(z[0]);
        QCOMPARE(werte, verschachtelt ? QStringList({s("davor"), s("andere")}) : QStringList({s("andere")}));
    }

    void transaktion_verschachtelt() {
        Verbindung con(datei);
        con.ausfuehren(u"CREATE TABLE t(x)");
        {
            db::Transaktion aussen(con);
            con.ausfuehren(u"INSERT INTO t VALUES ('A')");
            {
                db::Transaktion innen(con);
                con.ausfuehren(u"INSERT INTO t VALUES ('B')");
                {
                    db::Transaktion ganz_innen(con);
                    con.ausfuehren(u"INSERT INTO t VALUES ('B2')");
                    ganz_innen.fertig();
                }
                // innen ends without fertig(): B and B2 go.
            }
            {
                db::Transaktion innen(con);  // the same level again reuses its name
                con.ausfuehren(u"INSERT INTO t VALUES ('C')");
                innen.fertig();
            }
            aussen.fertig();
        }
        con.commit();
        QStringList werte;
        for (const auto& z : con.abfrage(u"SELECT x FROM t ORDER BY rowid")) werte << db::als_text(z[0]);
        QCOMPARE(werte, QStringList({s("A"), s("C")}));

        // An inner guard that finished is still undone by the outer one.
        {
            db::Transaktion aussen(con);
            {
                db::Transaktion innen(con);
                con.ausfuehren(u"DELETE FROM t");
                innen.fertig();
            }
        }
        con.commit();
        QCOMPARE(anzahl(con), 2);
    }

    void commit_im_guard() {
        Verbindung con(datei);
        con.ausfuehren(u"CREATE TABLE t(x)");
        {
            db::Transaktion t(con);
            con.ausfuehren(u"INSERT INTO t VALUES (1)");
            con.commit();  // a step that saves at once ends the guard's transaction
            con.ausfuehren(u"INSERT INTO t VALUES (2)");  // a new implicit one
            t.fertig();    // nothing left to release: no error
        }
        QVERIFY(con.in_transaktion());
        con.rollback();
        QCOMPARE(anzahl(con), 1);
        // A guard destroyed after such a commit does not throw and keeps what was committed.
        {
            db::Transaktion t(con);
            con.ausfuehren(u"INSERT INTO t VALUES (3)");
            con.commit();
        }
        QCOMPARE(anzahl(con), 2);
    }

    // --- errors -------------------------------------------------------------------------

    void constraints_und_fremdschluessel() {
        Verbindung con(datei);
        con.skript(u"CREATE TABLE eltern(id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL);"
                   u"CREATE TABLE kind(id INTEGER PRIMARY KEY, eltern_id INTEGER NOT NULL REFERENCES eltern(id) ON DELETE CASCADE);");
        con.ausfuehren(u"INSERT INTO eltern(name) VALUES ('a')");
        const qint64 id = con.letzte_id();
        con.ausfuehren(u"INSERT INTO kind(eltern_id) VALUES (?)", {id});

        auto fk = sql_fehler([&] { con.ausfuehren(u"INSERT INTO kind(eltern_id) VALUES (?)", {id + 100}); });
        QVERIFY(fk);
        QVERIFY(fk->ist_constraint());
        QCOMPARE(fk->code(), SQLITE_CONSTRAINT_FOREIGNKEY);
        QCOMPARE(fk->meldung(), s("FOREIGN KEY constraint failed"));

        auto unique = sql_fehler([&] { con.ausfuehren(u"INSERT INTO eltern(name) VALUES ('a')"); });
        QVERIFY(unique);
        QVERIFY(unique->ist_constraint());
        QCOMPARE(unique->code(), SQLITE_CONSTRAINT_UNIQUE);
        QVERIFY2(unique->meldung().contains(s("eltern.name")), qPrintable(unique->meldung()));

        auto syntax = sql_fehler([&] { con.abfrage(u"SELEC 1"); });
        QVERIFY(syntax);
        QVERIFY(!syntax->ist_constraint());
        QCOMPARE(syntax->grundcode(), SQLITE_ERROR);

        // Cascades work because foreign keys are on.
        con.ausfuehren(u"DELETE FROM eltern");
        QCOMPARE(anzahl(con, s("kind")), 0);
        // The failed statements left the connection usable and the transaction open.
        QVERIFY(con.in_transaktion());
        con.commit();
    }

    void falsche_aufrufe() {
        Verbindung con(datei);
        con.ausfuehren(u"CREATE TABLE t(x, y)");
        // Several statements belong in skript(); nothing of them runs here.
        QVERIFY(sql_fehler([&] { con.ausfuehren(u"INSERT INTO t VALUES (1, 1); DROP TABLE t"); }));
        QCOMPARE(anzahl(con), 0);
        // A trailing comment or semicolon is not a second statement.
        con.ausfuehren(u"INSERT INTO t VALUES (1, 1); -- fertig\n");
        QVERIFY(sql_fehler([&] { con.ausfuehren(u"INSERT INTO t VALUES (?, ?)", {qint64(1)}); }));
        QVERIFY(sql_fehler([&] { con.ausfuehren(u"INSERT INTO t VALUES (?)", {qint64(1), qint64(2)}); }));
        QVERIFY(sql_fehler([&] { con.ausfuehren(u"INSERT INTO t VALUES (:a, :b)", db::Benannt{{s("a"), qint64(1)}}); }));
        QVERIFY(sql_fehler([&] { con.ausfuehren(u"INSERT INTO t VALUES (?, ?)", db::Benannt{{s("a"), qint64(1)}}); }));
        QVERIFY(sql_fehler([&] { con.ausfuehren_viele(u"SELECT ?", {{qint64(1)}}); }));
        // Only comments: nothing to run, no error.
        con.ausfuehren(u"-- nichts");
        QVERIFY(db::ist_null(con.wert(u"  ")));
        QCOMPARE(anzahl(con), 1);
    }

    void parameter_und_zaehler() {
        Verbindung con(datei);
        con.ausfuehren(u"CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, preis REAL)");
        con.ausfuehren_viele(u"INSERT INTO t(name, preis) VALUES (?, ?)",
                             {{s("a"), 1.5}, {s("b"), qint64(2)}, {s("c"), Wert()}});
        QVERIFY(con.in_transaktion());
        QCOMPARE(con.geaendert(), 3);
        QCOMPARE(con.letzte_id(), qint64(3));
        con.ausfuehren_viele_benannt(u"UPDATE t SET preis = :p WHERE name = :n",
                             std::vector<db::Benannt>{{{s("p"), 9.0}, {s("n"), s("a")}}, {{s("p"), 9.0}, {s("n"), s("x")}}});
        QCOMPARE(con.geaendert(), 1);
        con.ausfuehren(u"UPDATE t SET preis = preis WHERE preis IS NOT NULL");
        QCOMPARE(con.geaendert(), 2);
        con.abfrage(u"SELECT * FROM t");
        QCOMPARE(con.geaendert(), -1);
        // Named: ':', '@' and '$' forms; keys the statement does not use are ignored.
        const auto z = con.erste(u"SELECT name FROM t WHERE preis = @p AND id < $grenze AND name <> :n",
                                 db::Benannt{{s("p"), 9.0}, {s("grenze"), qint64(5)}, {s("n"), s("z")}, {s("egal"), Wert()}});
        QVERIFY(z);
        QCOMPARE((*z)["name"], Wert(s("a")));
        // REAL affinity turns the bound integer 2 into 2.0.
        QCOMPARE(con.wert(u"SELECT preis FROM t WHERE name = ?", {s("b")}), Wert(2.0));
        QVERIFY(!con.erste(u"SELECT 1 FROM t WHERE name = ?", {s("fehlt")}));
    }

    void skript_committet_zuerst() {
        Verbindung con(datei);
        con.ausfuehren(u"CREATE TABLE t(x)");
        con.ausfuehren(u"INSERT INTO t VALUES (1)");
        con.skript(u"CREATE TABLE u(y); INSERT INTO u VALUES (1); INSERT INTO u VALUES (2);");
        QVERIFY(!con.in_transaktion());
        auto fehler = sql_fehler([&] { con.skript(u"INSERT INTO u VALUES (3); KAPUTT;"); });
        QVERIFY(fehler);
        con.schliessen();
        Verbindung neu(datei);
        QCOMPARE(anzahl(neu), 1);
        // Statements of a script run in autocommit: the one before the error stays.
        QCOMPARE(anzahl(neu, s("u")), 3);
    }

    void cache_bleibt_richtig() {
        Verbindung con(datei);
        con.ausfuehren(u"CREATE TABLE t(x)");
        for (int i = 0; i < 300; ++i) con.ausfuehren(s("INSERT INTO t VALUES (%1)").arg(i % 150));
        for (int i = 0; i < 300; ++i) con.ausfuehren(u"INSERT INTO t VALUES (?)", {qint64(i)});
        QCOMPARE(*db::als_ganz(con.wert(u"SELECT count(*) FROM t WHERE x = ?", {qint64(7)})), qint64(3));
        // A changed schema is picked up by a cached statement.
        QCOMPARE(con.erste(u"SELECT * FROM t")->groesse(), 1);
        con.ausfuehren(u"ALTER TABLE t ADD COLUMN y DEFAULT 'neu'");
        const auto z = con.erste(u"SELECT * FROM t");
        QCOMPARE(z->groesse(), 2);
        QCOMPARE((*z)["y"], Wert(s("neu")));
        // As many columns as before, one of another name: the rows carry the new name.
        con.ausfuehren(u"ALTER TABLE t RENAME COLUMN y TO w");
        const auto umbenannt = con.erste(u"SELECT * FROM t");
        QCOMPARE(umbenannt->spalten(), (QStringList{s("x"), s("w")}));
        QCOMPARE((*umbenannt)["w"], Wert(s("neu")));
    }

    // A streamed text comes as UTF-8 bytes whatever encoding the file keeps its texts in,
    // also for an indexed column read from the index alone and next to numbers.
    void stroemen_text_data() {
        QTest::addColumn<QString>("kodierung");
        QTest::newRow("utf8") << s("UTF-8");
        QTest::newRow("utf16le") << s("UTF-16le");
        QTest::newRow("utf16be") << s("UTF-16be");
    }
    void stroemen_text() {
        QFETCH(QString, kodierung);
        Verbindung con(datei);
        con.ausfuehren(QStringLiteral("PRAGMA encoding = '%1'").arg(kodierung));
        con.ausfuehren(u"CREATE TABLE t(a, b)");
        con.ausfuehren(u"CREATE INDEX t_a ON t(a)");
        con.ausfuehren(u"INSERT INTO t VALUES ('Grüße 😀', 1), ('ok', 2), (7, 3), ('', 5), (NULL, 6)");
        con.commit();
        std::vector<std::string> texte;
        con.abfrage_stroemen(u"SELECT a FROM t INDEXED BY t_a WHERE a IS NOT NULL ORDER BY a", {},
                             [&](const db::Zeilenblick& z) {
                                 texte.emplace_back(z.text(0));
                                 // Reading the bytes leaves the value's type as it was.
                                 QCOMPARE(z.typ(0), texte.size() == 1 ? db::Typ::ganz : db::Typ::text);
                                 QCOMPARE(db::als_text(z.wert(0)), QString::fromStdString(texte.back()));
                             });
        QCOMPARE(texte, (std::vector<std::string>{"7", "", "Grüße 😀", "ok"}));
    }

    // Streamed rows carry the same values as collected ones; the statement is free again
    // afterwards, also after an exception of the receiver, and a nested query of the same
    // text works; a data-changing statement is refused without running.
    void stroemen() {
        Verbindung con(datei);
        con.ausfuehren(u"CREATE TABLE t(a, b)");
        con.ausfuehren(u"INSERT INTO t VALUES (1, 'eins'), (2.5, NULL), ('Ä😀', x'00ff'), (NULL, '')");
        con.commit();
        const QString sql = s("SELECT a, b FROM t WHERE rowid >= ? ORDER BY rowid");
        const auto gesammelt = con.abfrage(sql, {qint64(1)});
        std::vector<std::vector<Wert>> gestroemt;
        con.abfrage_stroemen(sql, {qint64(1)}, [&](const db::Zeilenblick& z) {
            QCOMPARE(z.spalten(), 2);
            gestroemt.push_back({z.wert(0), z.wert(1)});
            QCOMPARE(db::ist_null(z.wert(2)), true);
        });
        QCOMPARE(gestroemt.size(), gesammelt.size());
        for (size_t i = 0; i < gesammelt.size(); ++i) QCOMPARE(gestroemt[i], gesammelt[i].werte());

        std::vector<std::string> texte;
        std::vector<qint64> ganze;
        con.abfrage_stroemen(sql, {qint64(1)}, [&](const db::Zeilenblick& z) {
            texte.emplace_back(z.text(0));
            ganze.push_back(z.ganz(0));
            if (z.typ(0) == db::Typ::ganz) {
                // The same text again inside: a statement of its own.
                qint64 innen = 0;
                con.abfrage_stroemen(sql, {qint64(3)}, [&](const db::Zeilenblick&) { ++innen; });
                QCOMPARE(innen, qint64(2));
            }
        });
        QCOMPARE(texte, (std::vector<std::string>{"1", "2.5", "Ä😀", ""}));
        QCOMPARE(ganze, (std::vector<qint64>{1, 2, 0, 0}));

        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 con.abfrage_stroemen(sql, {qint64(1)}, [](const db::Zeilenblick&) {
                                     throw std::runtime_error("halt");
                                 }));
        qint64 danach = 0;
        con.abfrage_stroemen(sql, {qint64(1)}, [&](const db::Zeilenblick&) { ++danach; });
        QCOMPARE(danach, qint64(4));

        const auto fehler = sql_fehler([&] {
            con.abfrage_stroemen(u"DELETE FROM t", {}, [](const db::Zeilenblick&) {});
        });
        QVERIFY(fehler);
        QVERIFY(!con.in_transaktion());
        QCOMPARE(anzahl(con), 4);
    }

    // --- data stand ---------------------------------------------------------------------

    // What happens between two looks at the stand of table "t", and whether it moves.
    void datenstand_data() {
        QTest::addColumn<QString>("was");
        QTest::addColumn<bool>("bewegt");
        QTest::newRow("lesen") << s("lesen") << false;
        QTest::newRow("andere Tabelle, festgeschrieben") << s("andere") << false;
        QTest::newRow("Zeile eingefügt") << s("einfuegen") << true;
        QTest::newRow("Zeile geändert") << s("aendern") << true;
        QTest::newRow("ohne Treffer geändert") << s("kein_treffer") << false;
        QTest::newRow("Tabelle auf einmal geleert") << s("leeren") << true;
        QTest::newRow("Zeile über Trigger") << s("trigger") << true;
        QTest::newRow("zurückgerollt") << s("zurueck") << true;
        QTest::newRow("Skript") << s("skript") << true;
        QTest::newRow("Rohzugriff") << s("roh") << true;
        QTest::newRow("Schema geändert") << s("schema") << true;
        QTest::newRow("andere Verbindung") << s("fremd") << true;
    }

    void datenstand() {
        QFETCH(QString, was);
        QFETCH(bool, bewegt);
        Verbindung con(datei);
        con.skript(u"CREATE TABLE t(x); CREATE TABLE u(y); INSERT INTO t VALUES (1), (2); INSERT INTO u VALUES (1);"
                   u"CREATE TABLE protokoll(z);"
                   u"CREATE TRIGGER mit_t AFTER INSERT ON protokoll BEGIN INSERT INTO t VALUES (new.z); END;");
        const db::Datenstand vorher = con.datenstand({"t"});
        QCOMPARE(con.datenstand({"t"}), vorher);
        if (was == u"lesen") {
            con.abfrage(u"SELECT * FROM t");
        } else if (was == u"andere") {
            con.ausfuehren(u"UPDATE u SET y = 2");
            con.commit();
        } else if (was == u"einfuegen") {
            con.ausfuehren(u"INSERT INTO t VALUES (3)");
        } else if (was == u"aendern") {
            con.ausfuehren(u"UPDATE t SET x = 5 WHERE x = 1");
        } else if (was == u"kein_treffer") {
            con.ausfuehren(u"UPDATE t SET x = 5 WHERE x = 99");
        } else if (was == u"leeren") {
            con.ausfuehren(u"DELETE FROM t");
        } else if (was == u"trigger") {
            con.ausfuehren(u"INSERT INTO protokoll VALUES (7)");
        } else if (was == u"zurueck") {
            con.ausfuehren(u"UPDATE u SET y = 3");
            con.rollback();
        } else if (was == u"skript") {
            con.skript(u"SELECT 1;");
        } else if (was == u"roh") {
            QVERIFY(con.roh());
        } else if (was == u"schema") {
            con.ausfuehren(u"CREATE TABLE v(z)");
        } else if (was == u"fremd") {
            con.commit();
            Verbindung andere(datei);
            andere.ausfuehren(u"UPDATE u SET y = 4");
            andere.commit();
        }
        QCOMPARE(con.datenstand({"t"}) != vorher, bewegt);
    }

    // The rows of "t" written since a stand, as "art:rowid" in order; "-" where the connection
    // cannot name them all.
    void aenderungen_seit_data() {
        QTest::addColumn<QString>("was");
        QTest::addColumn<QString>("aenderungen");
        QTest::newRow("lesen") << s("lesen") << s("");
        QTest::newRow("andere Tabelle, festgeschrieben") << s("andere") << s("");
        QTest::newRow("Zeile eingefügt") << s("einfuegen") << s("eingefuegt:3");
        QTest::newRow("Zeile geändert") << s("aendern") << s("geaendert:1");
        QTest::newRow("Zeile gelöscht") << s("loeschen") << s("geloescht:2");
        QTest::newRow("zweimal dieselbe") << s("zweimal") << s("geaendert:1 geaendert:1");
        QTest::newRow("ohne Treffer geändert") << s("kein_treffer") << s("");
        QTest::newRow("Zeile über Trigger") << s("trigger") << s("eingefuegt:3");
        QTest::newRow("Tabelle auf einmal geleert") << s("leeren") << s("-");
        QTest::newRow("zurückgerollt") << s("zurueck") << s("-");
        QTest::newRow("Skript") << s("skript") << s("-");
        QTest::newRow("Rohzugriff") << s("roh") << s("-");
        QTest::newRow("Schema geändert") << s("schema") << s("-");
        QTest::newRow("andere Verbindung") << s("fremd") << s("-");
        QTest::newRow("mehr als gemerkt") << s("viele") << s("-");
    }

    void aenderungen_seit() {
        QFETCH(QString, was);
        QFETCH(QString, aenderungen);
        Verbindung con(datei);
        con.skript(u"CREATE TABLE t(x); CREATE TABLE u(y); INSERT INTO t VALUES (1), (2); INSERT INTO u VALUES (1);"
                   u"CREATE TABLE protokoll(z);"
                   u"CREATE TRIGGER mit_t AFTER INSERT ON protokoll BEGIN INSERT INTO t VALUES (new.z); END;");
        const db::Datenstand vorher = con.datenstand({"t"});
        if (was == u"lesen") {
            con.abfrage(u"SELECT * FROM t");
        } else if (was == u"andere") {
            con.ausfuehren(u"UPDATE u SET y = 2");
            con.commit();
        } else if (was == u"einfuegen") {
            con.ausfuehren(u"INSERT INTO t VALUES (3)");
        } else if (was == u"aendern") {
            con.ausfuehren(u"UPDATE t SET x = 5 WHERE x = 1");
        } else if (was == u"loeschen") {
            con.ausfuehren(u"DELETE FROM t WHERE x = 2");
        } else if (was == u"zweimal") {
            con.ausfuehren(u"UPDATE t SET x = 5 WHERE x = 1");
            con.ausfuehren(u"UPDATE u SET y = 2");
            con.ausfuehren(u"UPDATE t SET x = 6 WHERE x = 5");
        } else if (was == u"kein_treffer") {
            con.ausfuehren(u"UPDATE t SET x = 5 WHERE x = 99");
        } else if (was == u"trigger") {
            con.ausfuehren(u"INSERT INTO protokoll VALUES (7)");
        } else if (was == u"leeren") {
            con.ausfuehren(u"DELETE FROM t");
        } else if (was == u"zurueck") {
            con.ausfuehren(u"UPDATE u SET y = 3");
            con.rollback();
        } else if (was == u"skript") {
            con.skript(u"SELECT 1;");
        } else if (was == u"roh") {
            QVERIFY(con.roh());
        } else if (was == u"schema") {
            con.ausfuehren(u"CREATE TABLE v(z)");
        } else if (was == u"fremd") {
            con.commit();
            Verbindung andere(datei);
            andere.ausfuehren(u"UPDATE u SET y = 4");
            andere.commit();
        } else if (was == u"viele") {
            for (int i = 0; i < 5000; ++i) con.ausfuehren(u"UPDATE t SET x = ? WHERE rowid = 1", {qint64(i)});
        }
        const std::optional<std::vector<db::Zeilenaenderung>> liste = con.aenderungen_seit(vorher, {"t"});
        QString text = s("-");
        if (liste) {
            QStringList teile;
            for (const db::Zeilenaenderung& a : *liste) {
                QCOMPARE(a.tabelle, std::string("t"));
                const char* art = a.art == db::Zeilenaenderung::Art::eingefuegt ? "eingefuegt"
                                  : a.art == db::Zeilenaenderung::Art::geloescht ? "geloescht"
                                                                                  : "geaendert";
                teile << QString::fromLatin1(art) + u':' + QString::number(a.zeile);
            }
            text = teile.join(u' ');
        }
        QCOMPARE(text, aenderungen);
    }

    // Rows read while a nested guard's write was in, then undone to its savepoint, are stale.
    void datenstand_nach_sicherungspunkt() {
        Verbindung con(datei);
        con.ausfuehren(u"CREATE TABLE t(x)");
        con.ausfuehren(u"INSERT INTO t VALUES (1)");
        QVERIFY(con.in_transaktion());
        db::Datenstand mitten;
        {
            db::Transaktion guard(con);
            con.ausfuehren(u"INSERT INTO t VALUES (2)");
            mitten = con.datenstand({"t"});
        }
        QCOMPARE(anzahl(con), 1);
        QVERIFY(con.datenstand({"t"}) != mitten);
    }

    void datenstand_je_verbindung() {
        const db::Datenstand erste = Verbindung(datei).datenstand({"t"});
        // A connection opened again on the same file starts from the same counts.
        QVERIFY(Verbindung(datei).datenstand({"t"}) != erste);
    }

    // --- functions ----------------------------------------------------------------------

    void sql_funktion_im_where() {
        Verbindung con(datei);
        con.funktion_registrieren(s("schluessel"), 1, [](const std::vector<Wert>& a) -> Wert {
            if (db::ist_null(a[0])) return Wert();
            return db::als_text(a[0]).trimmed().toLower();
        });
        con.funktion_registrieren(s("pruefen"), -1, [](const std::vector<Wert>& a) -> Wert {
            if (a.size() == 2) throw basis::Eingabefehler(s("Die Artikelnummer „%1“ ist ungültig.").arg(db::als_text(a[1])));
            if (a.size() == 3) throw 42;  // not even an exception type
            return qint64(a.size());
        });
        con.ausfuehren(u"CREATE TABLE t(id INTEGER PRIMARY KEY, nr TEXT)");
        con.ausfuehren_viele(u"INSERT INTO t(nr) VALUES (?)", {{s(" AB-1")}, {s("ab-1 ")}, {s("ab-2")}, {Wert()}});
        const auto zeilen = con.abfrage(u"SELECT id FROM t WHERE schluessel(nr) = schluessel(?) ORDER BY id", {s("Ab-1")});
        QCOMPARE(zeilen.size(), size_t(2));
        QCOMPARE(zeilen[1]["id"], Wert(qint64(2)));
        QVERIFY(db::ist_null(con.wert(u"SELECT schluessel(NULL)")));
        QCOMPARE(con.wert(u"SELECT pruefen(x'00', 1.5, 'x', NULL)"), Wert(qint64(4)));

        auto f = sql_fehler([&] { con.abfrage(u"SELECT id FROM t WHERE pruefen(id, nr) = 1"); });
        QVERIFY(f);
        QCOMPARE(f->meldung(), s("Die Artikelnummer „ AB-1“ ist ungültig."));
        QVERIFY(sql_fehler([&] { con.wert(u"SELECT pruefen(1, 2, 3)"); }));
        QVERIFY(sql_fehler([&] { con.wert(u"SELECT schluessel(1, 2)"); }));  // wrong argument count
        QCOMPARE(con.abfrage(u"SELECT * FROM t").size(), size_t(4));
    }

    void funktion_fragt_selbst_ab() {
        // A function that runs the same statement text again while the outer one is
        // running: the two must not share one prepared statement.
        Verbindung con(datei);
        con.ausfuehren(u"CREATE TABLE t(x)");
        con.ausfuehren_viele(u"INSERT INTO t VALUES (?)", {{qint64(1)}, {qint64(2)}, {qint64(3)}});
        const QString sql = s("SELECT x, innen(x) AS i FROM t WHERE x >= ? ORDER BY x");
        int tiefe = 0;
        con.funktion_registrieren(s("innen"), 1, [&](const std::vector<Wert>& a) -> Wert {
            if (tiefe > 0) return qint64(0);
            ++tiefe;
            const auto zeilen = con.abfrage(sql, {a[0]});
            --tiefe;
            return qint64(zeilen.size());
        });
        const auto zeilen = con.abfrage(sql, {qint64(1)});
        QCOMPARE(zeilen.size(), size_t(3));
        QCOMPARE(zeilen[0]["i"], Wert(qint64(3)));
        QCOMPARE(zeilen[2]["i"], Wert(qint64(1)));
    }

    // --- threads ------------------------------------------------------------------------

    void anderer_thread_wird_abgewiesen() {
        Verbindung con(datei);
        con.ausfuehren(u"CREATE TABLE t(x)");
        QStringList meldungen;
        int erfolge = 0;
        std::thread([&] {
            const std::vector<std::function<void()>> aufrufe = {
                [&] { con.wert(u"SELECT 1"); },
                [&] { con.ausfuehren(u"INSERT INTO t VALUES (1)"); },
                [&] { con.commit(); },
                [&] { con.in_transaktion(); },
                [&] { con.roh(); },
                [&] { db::Transaktion t(con); },
                [&] { con.schliessen(); },
            };
            for (const auto& a : aufrufe) {
                try {
                    a();
                    ++erfolge;
                } catch (const basis::Laufzeitfehler& e) {
                    meldungen << e.meldung();
                }
            }
            // A connection opened in this thread is usable here.
            Verbindung eigene(datei);
            if (db::als_ganz(eigene.wert(u"SELECT count(*) FROM t")) == 0) ++erfolge;
        }).join();
        QCOMPARE(erfolge, 1);
        QCOMPARE(meldungen.size(), 7);
        QVERIFY2(meldungen[0].contains(s("Thread")), qPrintable(meldungen[0]));
        QVERIFY(con.offen());
        QVERIFY(!con.in_transaktion());
        QCOMPARE(anzahl(con), 0);
    }

    // A statement that would never end stops once the flag is set from another thread; the
    // connection stays usable, and without the flag nothing is stopped.
    void abbruch_von_aussen() {
        Verbindung con(datei);
        con.ausfuehren(u"CREATE TABLE t(x)");
        con.ausfuehren(u"INSERT INTO t VALUES (1)");
        con.commit();
        std::atomic<bool> abbruch{false};
        const auto endlos = [](Verbindung& c) {
            c.wert(u"WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r) SELECT count(*) FROM r");
        };
        std::optional<db::SqlFehler> fehler;
        std::atomic<bool> laeuft{false};
        std::thread leser([&] {
            Verbindung eigene = Verbindung::nur_lesen(datei);
            eigene.abbruch_bei(&abbruch);
            laeuft = true;
            fehler = sql_fehler([&] { endlos(eigene); });
            // Cleared, the same connection reads again; removed, the flag no longer counts.
            abbruch = false;
            if (anzahl(eigene) != 1) fehler.reset();
            abbruch = true;
            eigene.abbruch_bei(nullptr);
            if (anzahl(eigene) != 1) fehler.reset();
        });
        while (!laeuft) std::this_thread::yield();
        abbruch = true;
        leser.join();
        QVERIFY(fehler);
        QCOMPARE(fehler->grundcode(), SQLITE_INTERRUPT);
        // Another connection was never affected.
        QCOMPARE(anzahl(con), 1);
    }

    // --- opening ------------------------------------------------------------------------

    void nur_lesen() {
        const QString seltsam = ordner->filePath(s("a#b?c%41 ä.db"));
        {
            Verbindung con(seltsam);
            con.ausfuehren(u"CREATE TABLE t(x)");
            con.ausfuehren(u"INSERT INTO t VALUES (1)");
            con.commit();
        }
        QVERIFY(QFile::exists(seltsam));
        Verbindung ro = Verbindung::nur_lesen(seltsam);
        QCOMPARE(ro.pfad(), seltsam);
        QCOMPARE(anzahl(ro), 1);
        auto f = sql_fehler([&] { ro.ausfuehren(u"INSERT INTO t VALUES (2)"); });
        QVERIFY(f);
        QCOMPARE(f->grundcode(), SQLITE_READONLY);
        ro.rollback();

        // The same through a URI written by hand, and through the read-only flag.
        {
            Verbindung con(datei);
            con.ausfuehren(u"CREATE TABLE t(x)");
        }
        db::Optionen uri;
        uri.uri = true;
        Verbindung per_uri(s("file:") + datei + s("?mode=ro"), uri);
        QCOMPARE(f->grundcode(), sql_fehler([&] { per_uri.ausfuehren(u"CREATE TABLE u(y)"); })->grundcode());
        db::Optionen flag;
        flag.nur_lesen = true;
        Verbindung per_flag(datei, flag);
        QVERIFY(sql_fehler([&] { per_flag.ausfuehren(u"INSERT INTO t VALUES (1)"); }));
    }

    void oeffnen_scheitert_mit_meldung() {
        const QString fehlt = ordner->filePath(s("fehlt.db"));
        db::Optionen o;
        o.nur_lesen = true;
        try {
            Verbindung con(fehlt, o);
            QFAIL("keine Ausnahme");
        } catch (const basis::Laufzeitfehler& e) {
            QVERIFY2(e.meldung().startsWith(s("Die Datenbank „") + fehlt + s("“ konnte nicht geöffnet werden: ")),
                     qPrintable(e.meldung()));
        }
        QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler, Verbindung::nur_lesen(fehlt));
        QVERIFY(!QFile::exists(fehlt));
        QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler, Verbindung(ordner->filePath(s("kein/ordner/x.db"))));
    }

    void pfad_mit_file_ist_kein_uri() {
        // Without the URI option, "file:x.db?mode=ro" is a file name like any other.
        const QString vorher = QDir::currentPath();
        QVERIFY(QDir::setCurrent(ordner->path()));
        {
            Verbindung con(s("file:x.db?mode=ro"));
            con.ausfuehren(u"CREATE TABLE t(x)");
            con.ausfuehren(u"INSERT INTO t VALUES (1)");
            con.commit();
        }
        QDir::setCurrent(vorher);
        QVERIFY(QFile::exists(ordner->filePath(s("file:x.db?mode=ro"))));
        QVERIFY(!QFile::exists(ordner->filePath(s("x.db"))));
    }

    // The transaction statements are kept prepared: a COMMIT that fails is reported with
    // SQLite's error and succeeds when run again, and closing releases them, so the
    // connection really closes (the last one takes the write-ahead log along).
    void transaktionsbefehle_bleiben_vorbereitet() {
        {
            Verbindung con(datei);
            con.ausfuehren(u"CREATE TABLE t(x)");
        }
        db::Optionen o;
        o.wartezeit_ms = 0;
        Verbindung con(datei, o);
        Verbindung leser(datei);
        {
            db::Transaktion t(con);
            con.ausfuehren(u"INSERT INTO t VALUES (1)");
            t.fertig();
        }
        leser.ausfuehren(u"BEGIN");
        QCOMPARE(anzahl(leser), 0);
        auto f = sql_fehler([&] { con.commit(); });
        QVERIFY(f);
        QVERIFY(f->ist_busy());
        QVERIFY(!f->meldung().isEmpty());
        QVERIFY(con.in_transaktion());
        leser.rollback();
        con.commit();
        QVERIFY(!con.in_transaktion());
        QCOMPARE(anzahl(leser), 1);

        con.wert(u"PRAGMA journal_mode = WAL");
        leser.schliessen();
        con.ausfuehren(u"INSERT INTO t VALUES (2)");
        con.commit();
        QVERIFY(QFile::exists(datei + s("-wal")));
        con.schliessen();
        QVERIFY(!QFile::exists(datei + s("-wal")));
    }

    void besetzt_wartet_dann_fehler() {
        {
            Verbindung con(datei);
            con.ausfuehren(u"CREATE TABLE t(x)");
        }
        Verbindung halter(datei);
        halter.ausfuehren(u"BEGIN IMMEDIATE");
        halter.ausfuehren(u"INSERT INTO t VALUES ('halter')");
        db::Optionen o;
        o.wartezeit_ms = 300;
        Verbindung con(datei, o);
        QElapsedTimer uhr;
        uhr.start();
        auto f = sql_fehler([&] { con.ausfuehren(u"INSERT INTO t VALUES ('wartend')"); });
        const qint64 gewartet = uhr.elapsed();
        QVERIFY(f);
        QVERIFY(f->ist_busy());
        QVERIFY2(gewartet >= 250, qPrintable(QString::number(gewartet)));
        // The implicit BEGIN ends with the failed write: a read inside it would hold a
        // shared lock that blocks the other side's commit, and a later write in it could not
        // wait. The message is the program's, not SQLite's.
        QVERIFY(!con.in_transaktion());
        QCOMPARE(f->meldung(), s("Die Datenbank wird von einem anderen Programm gesperrt."));
        // Reading still works while the other connection only holds its write reservation.
        QCOMPARE(anzahl(con), 0);
        halter.commit();
        con.ausfuehren(u"INSERT INTO t VALUES ('wartend')");
        con.commit();
        QCOMPARE(anzahl(con), 2);
    }

    // Beside a worker of the program (Nebenarbeit) that holds the write lock, a write waits its
    // own bound as beside any other lock and then fails: the window's thread is never held for
    // the worker's whole work. Meanwhile the worker sees the wait (detail::schreiber_wartet), its
    // sign to give way between two parts; a bound of 0 (the program's way out) fails at once and
    // shows no wait. The worker keeps the lock until the test has its answer.
    void neben_eigener_arbeit_data() {
        QTest::addColumn<int>("wartezeit");
        QTest::newRow("Wartezeit 0") << 0;
        QTest::newRow("Wartezeit 20 ms") << 20;
        QTest::newRow("Wartezeit 300 ms") << 300;
    }
    void neben_eigener_arbeit() {
        QFETCH(int, wartezeit);
        {
            Verbindung con(datei);
            con.wert(u"PRAGMA journal_mode = WAL");
            con.ausfuehren(u"CREATE TABLE t(x)");
            con.commit();
        }
        QSemaphore haelt, los;
        std::atomic<bool> gesehen = false, von_selbst = false;
        // A failed check lets the worker go before it is joined.
        const auto ende = qScopeGuard([&] { los.release(); });
        std::jthread arbeiter([&] {
            const db::Nebenarbeit neben;
            Verbindung eigene(datei);
            eigene.ausfuehren(u"BEGIN IMMEDIATE");
            eigene.ausfuehren(u"INSERT INTO t VALUES ('arbeiter')");
            haelt.release();
            if (!los.tryAcquire(1, 60000)) von_selbst = true;
            eigene.commit();
        });
        QVERIFY(haelt.tryAcquire(1, 20000));
        db::Optionen o;
        o.wartezeit_ms = wartezeit;
        Verbindung con(datei, o);
        int runden = 0;
        con.beim_warten([&] {
            ++runden;
            if (db::detail::schreiber_wartet()) gesehen = true;
        });
        const auto f = sql_fehler([&] { con.ausfuehren(u"INSERT INTO t VALUES ('programm')"); });
        QVERIFY(f && f->ist_busy());
        QCOMPARE(f->meldung(), s("Die Datenbank wird von einem anderen Programm gesperrt."));
        QCOMPARE(runden > 0, wartezeit > 0);
        QCOMPARE(bool(gesehen), wartezeit > 0);
        los.release();
        arbeiter.join();
        QVERIFY(!von_selbst);
        QCOMPARE(anzahl(con), 1);
    }

    // The bound of a wait, counted on a clock that moves 10 ms per round of the wait, not on
    // real time: beside an import of this process (a worker AmStueck) a write gives up after
    // 250 ms, at most the connection's own bound; beside a plain worker or another
    // program, after its own bound. A bound ten times too long fails every row.
    void wartegrenze_nach_uhr_data() {
        QTest::addColumn<QString>("neben");
        QTest::addColumn<int>("wartezeit");
        QTest::addColumn<int>("grenze");
        QTest::newRow("Import, 5 s") << s("Import") << 5000 << 250;
        QTest::newRow("Import, 100 ms") << s("Import") << 100 << 100;
        QTest::newRow("Nebenarbeit, 1 s") << s("Nebenarbeit") << 1000 << 1000;
        QTest::newRow("anderes Programm, 500 ms") << s("anderes Programm") << 500 << 500;
    }
    void wartegrenze_nach_uhr() {
        QFETCH(QString, neben);
        QFETCH(int, wartezeit);
        QFETCH(int, grenze);
        {
            Verbindung con(datei);
            con.wert(u"PRAGMA journal_mode = WAL");
            con.ausfuehren(u"CREATE TABLE t(x)");
            con.commit();
        }
        static std::atomic<qint64> ticks{0};
        ticks = 0;
        db::detail::warteuhr_setzen([] {
            return std::chrono::steady_clock::time_point(std::chrono::milliseconds(10 * ticks.fetch_add(1)));
        });
        const auto uhr_zurueck = qScopeGuard([] { db::detail::warteuhr_setzen(nullptr); });
        QSemaphore haelt, los;
        std::jthread arbeiter([&] {
            std::optional<db::Nebenarbeit> arbeit;
            if (neben == u"Import") arbeit.emplace(db::Nebenarbeit::AmStueck{});
            if (neben == u"Nebenarbeit") arbeit.emplace();
            Verbindung eigene(datei);
            eigene.ausfuehren(u"BEGIN IMMEDIATE");
            eigene.ausfuehren(u"INSERT INTO t VALUES ('arbeiter')");
            haelt.release();
            los.tryAcquire(1, 60000);
            eigene.commit();
        });
        // A failed check lets the worker go before it is joined.
        const auto ende = qScopeGuard([&] { los.release(); });
        QVERIFY(haelt.tryAcquire(1, 20000));
        QCOMPARE(db::import_schreibt(), neben == u"Import");
        db::Optionen o;
        o.wartezeit_ms = wartezeit;
        Verbindung con(datei, o);
        const auto f = sql_fehler([&] { con.ausfuehren(u"INSERT INTO t VALUES ('programm')"); });
        QVERIFY(f && f->ist_busy());
        QVERIFY(db::besetzt(*f));
        // The first round starts the count; the wait ends at the first round past the bound.
        const qint64 gewartet = 10 * (ticks.load() - 1);
        QVERIFY2(gewartet >= grenze && gewartet <= grenze + 10, qPrintable(QString::number(gewartet)));
        los.release();
        arbeiter.join();
        QVERIFY(!db::import_schreibt());
    }

    // A worker's own connection waits for another connection's lock no longer than its bound,
    // as every connection does: a lock that another program keeps cannot hold the worker, and
    // with it the quit that waits for the worker, for good. The lock is kept until the worker
    // has its answer, so what the test sees does not hang on the clock.
    void eigene_verbindung_des_arbeiters_wartet_begrenzt() {
        {
            Verbindung con(datei);
            con.wert(u"PRAGMA journal_mode = WAL");
            con.ausfuehren(u"CREATE TABLE t(x)");
            con.commit();
        }
        Verbindung halter(datei);
        halter.ausfuehren(u"BEGIN IMMEDIATE");
        halter.ausfuehren(u"INSERT INTO t VALUES ('halter')");
        std::optional<db::SqlFehler> fehler;
        std::atomic<bool> geschrieben = false;
        QSemaphore beantwortet;
        std::jthread arbeiter([&] {
            const db::Nebenarbeit neben;
            db::Optionen o;
            o.wartezeit_ms = 200;
            Verbindung eigene(datei, o);
            fehler = sql_fehler([&] {
                eigene.ausfuehren(u"INSERT INTO t VALUES ('arbeiter')");
                eigene.commit();
                geschrieben = true;
            });
            beantwortet.release();
        });
        const bool rechtzeitig = beantwortet.tryAcquire(1, 20000);
        halter.commit();  // lets a worker go that still waits
        arbeiter.join();
        QVERIFY2(rechtzeitig && !geschrieben, "the worker's connection waited beyond its bound");
        QVERIFY(fehler && fehler->ist_busy());
        QCOMPARE(anzahl(halter), 1);
    }

    // A worker gives way to a write of the program's that waits: it looks for the wait between
    // two of its parts, at any moment between two rounds of the wait. The rounds come at most
    // 25 ms apart (a millisecond apart beside a worker), each late by a moment more on a busy
    // machine: the wait counts as going on that long after a round, and no longer. Asked at
    // set moments after a real round, so no clock decides what the test sees.
    void wartende_schreibung_gesehen_data() {
        QTest::addColumn<int>("nach_us");  // the moment asked for, after the wait's round
        QTest::addColumn<bool>("wartet");
        QTest::addColumn<bool>("wartet_noch");
        QTest::newRow("bei der Runde") << 0 << true << true;
        QTest::newRow("eine Runde neben dem Arbeiter") << 1000 << true << true;
        QTest::newRow("diese, spät auf einem belasteten Rechner") << 4999 << true << true;
        QTest::newRow("danach ist die Schreibung drin") << 5000 << true << false;
        QTest::newRow("der längste Schritt") << 25000 << true << false;
        QTest::newRow("dieser, spät auf einem belasteten Rechner") << 59999 << true << false;
        QTest::newRow("die Warterunden sind vorbei") << 60000 << false << false;
        QTest::newRow("eine Sekunde danach") << 1000000 << false << false;
    }
    void wartende_schreibung_gesehen() {
        QFETCH(int, nach_us);
        QFETCH(bool, wartet);
        QFETCH(bool, wartet_noch);
        {
            Verbindung con(datei);
            con.ausfuehren(u"CREATE TABLE t(x)");
        }
        Verbindung halter(datei);
        halter.ausfuehren(u"BEGIN IMMEDIATE");
        db::Optionen o;
        o.wartezeit_ms = 600000;  // the lock ends on the wait's first round, not by the clock
        Verbindung con(datei, o);
        std::optional<std::pair<bool, bool>> gesehen;
        con.beim_warten([&] {
            if (gesehen) return;
            const qint64 runde = db::detail::wartemarke();
            const qint64 gefragt = runde + qint64(nach_us) * 1000;
            gesehen = std::pair(db::detail::schreiber_wartet_um(gefragt), db::detail::schreiber_wartet_noch_um(gefragt));
            halter.rollback();
        });
        con.ausfuehren(u"INSERT INTO t VALUES (1)");
        con.commit();
        QVERIFY(gesehen);
        QCOMPARE(gesehen->first, wartet);
        QCOMPARE(gesehen->second, wartet_noch);
    }

    // A unit that will write takes the write lock before it reads: it then waits for another
    // connection's lock like a plain write, and what it read is what it writes over. A deferred
    // unit that reads first would fail at once, without a round of the wait.
    void schreibende_einheit_wartet_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<bool>("wal");
        for (const bool wal : {true, false})
            for (const char* art : {"Transaktion", "Arbeitseinheit", "Transaktion in Arbeitseinheit", "implizit"})
                QTest::newRow(qPrintable(s(art) + (wal ? s(" (WAL)") : s(" (Journal)")))) << s(art) << wal;
    }
    void schreibende_einheit_wartet() {
        QFETCH(QString, art);
        QFETCH(bool, wal);
        {
            Verbindung con(datei);
            if (wal) con.wert(u"PRAGMA journal_mode = WAL");
            con.ausfuehren(u"CREATE TABLE t(x)");
            con.ausfuehren(u"INSERT INTO t VALUES (0)");
            con.commit();
        }
        Verbindung halter(datei);
        halter.ausfuehren(u"BEGIN IMMEDIATE");
        halter.ausfuehren(u"INSERT INTO t VALUES (1)");
        db::Optionen o;
        o.wartezeit_ms = 600000;  // the lock ends when the test lets it go, not by the clock
        Verbindung con(datei, o);
        int runden = 0;
        con.beim_warten([&] {
            if (runden++ == 0) halter.commit();
        });
        // Each reads the count first and writes it.
        auto lesen_und_schreiben = [&] { con.ausfuehren(u"INSERT INTO t VALUES (?)", {anzahl(con)}); };
        if (art == u"Transaktion") {
            db::Transaktion t(con);
            lesen_und_schreiben();
            t.fertig();
            con.commit();
        } else if (art == u"Arbeitseinheit") {
            db::Arbeitseinheit e(con);
            lesen_und_schreiben();
            e.abschliessen();
        } else if (art == u"Transaktion in Arbeitseinheit") {
            db::Arbeitseinheit e(con);
            db::Transaktion t(con);
            lesen_und_schreiben();
            t.fertig();
            e.abschliessen();
        } else {
            // No unit: the write comes first and opens the transaction itself.
            con.ausfuehren(u"INSERT INTO t VALUES (2)");
            con.commit();
        }
        QVERIFY(runden > 0);
        QVERIFY(!con.in_transaktion());
        QCOMPARE(anzahl(con), 3);
        QCOMPARE(con.wert(u"SELECT max(x) FROM t"), Wert(qint64(2)));
    }
};

QTEST_GUILESS_MAIN(TestVerbindung)
#include "test_verbindung.moc"

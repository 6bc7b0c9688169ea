// The own-number key as a stored column: any SQLite tool, which knows none of the program's
// functions, can check, compact and re-index the file, also one that an earlier version left
// with indexes on the key function; every write keeps the column equal to the key of its
// number, and lookups by number still group every spelling of it.
#include "bib/datenordner.h"
#include "bib/werte.h"
#include "db/datenbank.h"

#include <QtTest>

#include <sqlite3.h>

using db::Datenbank;
using db::Verbindung;
using db::Wert;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// A plain connection of the SQLite library, as any tool opens the file: no function of the
// program is registered.
class Werkzeug {
public:
    explicit Werkzeug(const QString& datei) {
        if (sqlite3_open_v2(datei.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            fehler = QString::fromUtf8(sqlite3_errmsg(h));
    }
    ~Werkzeug() { sqlite3_close_v2(h); }
    Werkzeug(const Werkzeug&) = delete;
    Werkzeug& operator=(const Werkzeug&) = delete;

    // The first column of every row as text; a failure leaves its message in `fehler`.
    QStringList ausfuehren(const char* sql) {
        QStringList zeilen;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK) {
            fehler = QString::fromUtf8(sqlite3_errmsg(h));
            return zeilen;
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            zeilen << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        if (rc != SQLITE_DONE) fehler = QString::fromUtf8(sqlite3_errmsg(h));
        sqlite3_finalize(st);
        return zeilen;
    }

    QString fehler;

private:
    sqlite3* h = nullptr;
};

// Each row's stored key beside the key the program works out for its number; equal lists
// mean every row carries its right key.
void schluessel_stimmen(Verbindung& con, const char* tabelle) {
    const auto zeilen = con.abfrage(QStringLiteral("SELECT eigene_nummer, nummer_schluessel FROM %1 ORDER BY id")
                                        .arg(QString::fromLatin1(tabelle)));
    QVERIFY(!zeilen.empty());
    for (const db::Zeile& z : zeilen) {
        QCOMPARE(z[1], Wert(db::nummer_schluessel(db::als_text(z[0]))));
    }
}

// What a tool can do with the file: check it, compact it, re-index it.
void werkzeug_pflegt(const QString& datei) {
    Werkzeug w(datei);
    QCOMPARE(w.ausfuehren("PRAGMA integrity_check"), QStringList{s("ok")});
    QCOMPARE(w.fehler, QString());
    w.ausfuehren("VACUUM");
    QCOMPARE(w.fehler, QString());
    w.ausfuehren("REINDEX");
    QCOMPARE(w.fehler, QString());
    // No stored statement names the program's function any more.
    QCOMPARE(w.ausfuehren("SELECT name FROM sqlite_master WHERE sql LIKE '%nummer_schluessel(%'"), QStringList{});
}

}  // namespace

class TestSchluesselspalte : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    QString datei;

    // A file as the earlier versions left it: the tables without the key column, indexes on
    // the key function, and rows under several spellings of one number.
    void alte_datei() {
        Datenbank(datei).schliessen();
        Verbindung con(datei);
        db::nummer_schluessel_registrieren(con);
        con.ausfuehren(u"DROP INDEX idx_artikel_nummer_schluessel");
        con.ausfuehren(u"DROP INDEX idx_eigene_staffel_nummer_schluessel");
        con.ausfuehren(u"ALTER TABLE artikel DROP COLUMN nummer_schluessel");
        con.ausfuehren(u"ALTER TABLE eigene_staffel DROP COLUMN nummer_schluessel");
        con.ausfuehren(u"CREATE INDEX idx_artikel_schluessel ON artikel(nummer_schluessel(eigene_nummer))");
        con.ausfuehren(u"CREATE INDEX idx_eigene_staffel_schluessel ON eigene_staffel(nummer_schluessel(eigene_nummer))");
        con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES ('AB-1', 'https://a.test/1'), "
                       u"(' ab-1 ', 'https://b.test/1'), ('Straße', 'https://a.test/2')");
        con.ausfuehren(u"INSERT INTO eigene_staffel (eigene_nummer, ab_menge, preis) VALUES ('ab-1', 10, 1.5), "
                       u"('STRASSE', 5, 2.0)");
        con.commit();
    }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        datei = ordner->datei(s("schluessel.db"));
    }
    void cleanup() { ordner.reset(); }

    // The fault itself: the earlier file cannot even be checked by a tool.
    void alte_datei_scheitert_im_werkzeug() {
        alte_datei();
        Werkzeug w(datei);
        w.ausfuehren("PRAGMA integrity_check");
        QVERIFY2(w.fehler.contains(s("nummer_schluessel")), qPrintable(w.fehler));
    }

    // One opening turns it into a file every tool can maintain; lookups by number still
    // find every spelling.
    void alte_datei_nach_dem_oeffnen() {
        alte_datei();
        Datenbank(datei).schliessen();
        werkzeug_pflegt(datei);

        Datenbank d(datei);
        schluessel_stimmen(d.con, "artikel");
        schluessel_stimmen(d.con, "eigene_staffel");
        QCOMPARE(d.quellen_der_nummer(s("AB-1")).size(), std::size_t(2));
        QVERIFY(d.artikel_nach_nummer(s("strasse")));
        QCOMPARE(d.anzahl_gruppen(), qint64(2));
        QCOMPARE(d.eigene_staffel_holen(s(" Ab-1")), (std::vector<std::pair<int, double>>{{10, 1.5}}));
        QCOMPARE(d.eigene_staffel_holen(s("straße")), (std::vector<std::pair<int, double>>{{5, 2.0}}));
        // Both keys have a plain index of their own.
        for (const char* index : {"idx_artikel_nummer_schluessel", "idx_eigene_staffel_nummer_schluessel"})
            QCOMPARE(d.con.wert(QStringLiteral("SELECT group_concat(name) FROM pragma_index_info('%1')").arg(s(index))),
                     Wert(s("nummer_schluessel")));
    }

    // Every write of the program stores the key with the number, also without the
    // connection's safety net for statements that name the number only.
    void schreibwege_halten_den_schluessel() {
        Datenbank d(datei);
        QStringList netz;
        for (const db::Zeile& z : d.con.abfrage(u"SELECT name FROM sqlite_temp_master WHERE type = 'trigger'"))
            netz << db::als_text(z[0]);
        for (const QString& name : netz) d.con.ausfuehren(QStringLiteral("DROP TRIGGER temp.\"%1\"").arg(name));

        Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s(" Maß-1 ");
        neu.url = s("https://a.test/1");
        const qint64 a = d.artikel_anlegen(neu);
        neu.url = s("https://b.test/1");
        neu.eigene_nummer = s("MASS-1");
        const qint64 b = d.artikel_anlegen(neu);
        neu.eigene_nummer = s("Z-9");
        const qint64 c = d.artikel_anlegen(neu);
        schluessel_stimmen(d.con, "artikel");
        QCOMPARE(d.quellen_der_nummer(s("mass-1")).size(), std::size_t(2));

        d.artikel_aktualisieren(c, {{s("eigene_nummer"), Wert(s("Neu-7"))}});
        schluessel_stimmen(d.con, "artikel");
        QCOMPARE(d.quellen_der_nummer(s("NEU-7")).size(), std::size_t(1));

        // The group's new number reaches both sources under one key.
        QCOMPARE(d.gruppen_stammdaten_setzen(s("maß-1"), {{s("eigene_nummer"), Wert(s("Gruppe-2"))}}), 2);
        schluessel_stimmen(d.con, "artikel");
        QCOMPARE(d.quellen_der_nummer(s("gruppe-2")).size(), std::size_t(2));
        QVERIFY(d.quellen_der_nummer(s("mass-1")).empty());
        Q_UNUSED(a);
        Q_UNUSED(b);

        d.eigene_staffel_setzen(s("GRUPPE-2"), {{Wert(qint64(10)), Wert(1.5)}, {Wert(qint64(20)), Wert(1.25)}});
        schluessel_stimmen(d.con, "eigene_staffel");
        QCOMPARE(d.eigene_staffel_holen(s("gruppe-2")).size(), std::size_t(2));
        d.schliessen();
        werkzeug_pflegt(datei);
    }

    // Rows written without the key: by a tool (found at the next opening), and by a
    // statement of the program that names the number only (the undo's row copies).
    void zeilen_ohne_schluessel() {
        Datenbank(datei).schliessen();
        {
            Werkzeug w(datei);
            w.ausfuehren("INSERT INTO artikel (eigene_nummer, url) VALUES ('Werk-1', 'https://a.test/w')");
            w.ausfuehren("INSERT INTO eigene_staffel (eigene_nummer, ab_menge, preis) VALUES ('WERK-1', 3, 4.5)");
            QCOMPARE(w.fehler, QString());
            QCOMPARE(w.ausfuehren("PRAGMA integrity_check"), QStringList{s("ok")});
        }
        Datenbank d(datei);
        QCOMPARE(d.quellen_der_nummer(s("werk-1")).size(), std::size_t(1));
        QCOMPARE(d.eigene_staffel_holen(s("werk-1")), (std::vector<std::pair<int, double>>{{3, 4.5}}));

        d.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES (' Roh-1', 'https://a.test/r')");
        d.con.ausfuehren(u"UPDATE artikel SET eigene_nummer = 'Werk-2' WHERE eigene_nummer = 'Werk-1'");
        d.con.commit();
        schluessel_stimmen(d.con, "artikel");
        QCOMPARE(d.quellen_der_nummer(s("ROH-1")).size(), std::size_t(1));
        QCOMPARE(d.quellen_der_nummer(s("werk-2")).size(), std::size_t(1));
        QVERIFY(d.quellen_der_nummer(s("werk-1")).empty());
    }
};

QTEST_GUILESS_MAIN(TestSchluesselspalte)
#include "test_schluesselspalte.moc"

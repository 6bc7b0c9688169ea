// Restoring last values from the history at every opening: long histories read in pages
// (also when many rows share one time), several sources at once, and a database with nothing
// to repair that must not read the history at all.

#include "bib/datenordner.h"
#include "bib/werte.h"
#include "db/datenbank.h"
#include "db/zeilen.h"

#include <QtTest>

#include <sqlite3.h>

#include <cstring>
#include <memory>

using db::Datenbank;
using db::Wert;

namespace {

// Decodes the literal as UTF-8, so umlauts and the euro sign in the test data arrive as single
// characters.
QString s(const char* t) { return QString::fromUtf8(t); }

// Records the text of every statement the connection starts.
int aufzeichnen(unsigned art, void* kontext, void*, void* x) {
    // For this event SQLite passes the SQL text in x, with placeholders unexpanded; for other
    // events x would be something else, so the cast depends on this check.
    if (art == SQLITE_TRACE_STMT) {
        const char* sql = static_cast<const char*>(x);
        // Statements run inside a trigger come as "-- ..." comments; ours are plain.
        if (sql && std::strncmp(sql, "--", 2) != 0) static_cast<QStringList*>(kontext)->append(QString::fromUtf8(sql));
    }
    // SQLite asks trace callbacks to return zero.
    return 0;
}

}  // namespace

// The tests write sources, fields and history rows straight into the tables, call
// letzte_werte_wiederherstellen() and check two separate results: the return value counts sources
// whose letzter_preis was filled, wiederhergestellte_feldwerte counts fields that got a value
// back.
class TestWiederherstellen : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    QString datei;

    // Inserts a source, without a last price unless one is given. Number and url are the same in
    // each call, so only the returned id tells sources apart.
    static qint64 quelle(Datenbank& d, const Wert& letzter_preis = Wert()) {
        d.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, letzter_preis) VALUES ('A', 'https://shop.test/a', ?)",
                         {letzter_preis});
        return d.con.letzte_id();
    }
    // Value and status together decide whether a field is open for restoring, so both are set
    // freely here.
    static qint64 feld(Datenbank& d, qint64 artikel, const QString& name, const Wert& wert, const Wert& status,
                       bool ist_preis = false) {
        d.con.ausfuehren(u"INSERT INTO feld (artikel_id, name, ist_preis, letzter_wert, letzter_status) VALUES (?, ?, ?, ?, ?)",
                         {artikel, name, qint64(ist_preis), wert, status});
        return d.con.letzte_id();
    }
    // Price column and JSON text are independent, so a row can carry either one without the other.
    // Nothing is committed here; the tests do that after their last insert.
    static void verlauf(Datenbank& d, qint64 artikel, const QString& zeit, const Wert& preis, const Wert& werte_json) {
        d.con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, waehrung, rohtext, status, werte_json) "
                         u"VALUES (?, ?, ?, 'EUR', 'roh', 'ok', ?)",
                         {artikel, zeit, preis, werte_json});
    }
    static Wert wert(Datenbank& d, qint64 feld_id) {
        return d.con.wert(u"SELECT letzter_wert FROM feld WHERE id = ?", {feld_id});
    }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        datei = ordner->datei(s("kelvaro.db"));
    }
    // Each test's Datenbank is a local that ends with the test function, so the file is closed
    // before its folder goes.
    void cleanup() { ordner.reset(); }

    void gleiche_zeit_ueber_viele_seiten() {
        Datenbank d(datei);
        // The source already has a price, which is why the return value below is 0 although three
        // fields are restored.
        const qint64 a = quelle(d, 1.0);
        const qint64 preis = feld(d, a, s("Preis"), Wert(), s("Fehler"), true);
        // A value of one blank counts as missing and has to be replaced.
        const qint64 marke = feld(d, a, s("Marke"), Wert(s(" ")), s("Fehler"));
        const qint64 ean = feld(d, a, s("EAN"), Wert(), s("Zeitüberschreitung"));
        // No row mentions this field, so it remains empty after the whole history has been
        // searched.
        const qint64 fehlt = feld(d, a, s("Inhalt"), Wert(), s("Fehler"));
        // 300 rows of one second; newest first means highest id first.
        for (int i = 0; i < 300; ++i) {
            // Every row has an empty Preis, which must be passed over and not taken as the newest
            // value.
            QString json = s("{\"Preis\":\"\"");
            if (i == 0) json += s(",\"EAN\":\"4006381333931\"");         // the oldest row only
            // i runs to 299 and the highest id is read first, so 64 rows (299 down to 236) come
            // before i = 235. The next older row, 234, must not replace its value.
            if (i == 300 - 65) json += s(",\"Marke\":\"Acme\"");           // the 65th row read
            if (i == 300 - 66) json += s(",\"Marke\":\"zu alt\"");
            // This adds a second Preis key to the same object, and the expected 7,50 € relies on
            // the later key winning. Row 5 is older than row 10, so its 1,00 € must lose.
            if (i == 10) json += s(",\"Preis\":\"7,50 €\"");
            if (i == 5) json += s(",\"Preis\":\"1,00 €\"");
            verlauf(d, a, s("2025-03-01T12:00:00"), 1.0, json + s("}"));
        }
        d.con.commit();

        QCOMPARE(d.letzte_werte_wiederherstellen(), 0);
        QCOMPARE(d.wiederhergestellte_feldwerte, 3);
        QCOMPARE(wert(d, preis), Wert(s("7,50 €")));
        // A restored price field also gets its number: "7,50 €" with decimal comma becomes 7.5.
        QCOMPARE(d.con.wert(u"SELECT letzte_zahl FROM feld WHERE id = ?", {preis}), Wert(7.5));
        QCOMPARE(wert(d, marke), Wert(s("Acme")));
        QCOMPARE(wert(d, ean), Wert(s("4006381333931")));
        QCOMPARE(wert(d, fehlt), Wert());
        // Status texts stay as they were.
        QCOMPARE(d.con.wert(u"SELECT letzter_status FROM feld WHERE id = ?", {ean}), Wert(s("Zeitüberschreitung")));
    }

    void mehrere_quellen() {
        Datenbank d(datei);
        const qint64 a = quelle(d, 1.0);
        // The only source without a price, hence the return value 1 below.
        const qint64 b = quelle(d);
        const qint64 c = quelle(d, 2.0);
        const qint64 fa = feld(d, a, s("Preis"), Wert(), s("Fehler"), true);
        const qint64 fb = feld(d, b, s("Preis"), Wert(), s("Fehler"), true);
        const qint64 fc = feld(d, c, s("Preis"), Wert(), s("Fehler"), true);
        verlauf(d, a, s("2025-01-02T00:00:00"), Wert(), s("{\"Preis\":\"1,10 €\"}"));
        verlauf(d, b, s("2025-01-03T00:00:00"), 2.2, s("{\"Preis\":\"2,20 €\"}"));
        // The newest row of b has neither price nor text, so both searches must go back to the row
        // before it, which gives 2.2 and "2,20 €".
        verlauf(d, b, s("2025-01-04T00:00:00"), Wert(), s("{\"Preis\":\"\"}"));
        // The JSON lacks the field Preis. The 3.3 in the price column must not stand in for it, so
        // fc stays empty.
        verlauf(d, c, s("2025-01-05T00:00:00"), 3.3, s("{\"Andere\":\"3,30 €\"}"));
        d.con.commit();

        QCOMPARE(d.letzte_werte_wiederherstellen(), 1);
        QCOMPARE(d.wiederhergestellte_feldwerte, 2);
        QCOMPARE(wert(d, fa), Wert(s("1,10 €")));
        QCOMPARE(wert(d, fb), Wert(s("2,20 €")));
        QCOMPARE(wert(d, fc), Wert());
        QCOMPARE(d.con.wert(u"SELECT letzter_preis FROM artikel WHERE id = ?", {b}), Wert(2.2));

        // The next opening finds the values in place; the field nothing was found for stays open.
        QCOMPARE(d.letzte_werte_wiederherstellen(), 0);
        // The counter was 2 after the first call, so it describes the latest run and does not add
        // up.
        QCOMPARE(d.wiederhergestellte_feldwerte, 0);
    }

    void ohne_offene_felder_bleibt_der_verlauf_ungelesen() {
        {
            // The inner block closes this connection before the same file is opened again below.
            Datenbank d(datei);
            for (int q = 0; q < 20; ++q) {
                const qint64 a = quelle(d, 1.0);
                // Three fields that are not open: one has a value despite its error status, the
                // other two are empty but have the status "neu" or "ok".
                feld(d, a, s("Preis"), Wert(s("1,00 €")), s("Fehler"), true);
                feld(d, a, s("Neu"), Wert(), s("neu"));
                feld(d, a, s("Gut"), Wert(), s("ok"));
                // The seconds are padded to two digits, so i = 7 gives 00:00:07 and the times also
                // sort as text.
                for (int i = 0; i < 20; ++i)
                    verlauf(d, a, s("2025-01-01T00:00:%1").arg(i, 2, 10, QChar(u'0')), 1.0, s("{\"Preis\":\"1,00 €\"}"));
            }
            d.con.commit();
        }
        Datenbank d(datei);
        QStringList anweisungen;
        // Tracing starts after the opening, so the list holds only what the explicit call runs.
        sqlite3_trace_v2(d.con.roh(), SQLITE_TRACE_STMT, aufzeichnen, &anweisungen);
        QCOMPARE(d.letzte_werte_wiederherstellen(), 0);
        // Stops the recording before the test's own queries run. It also has to end here because
        // the list is destroyed before the connection that would still point to it.
        sqlite3_trace_v2(d.con.roh(), 0, nullptr, nullptr);
        QCOMPARE(d.wiederhergestellte_feldwerte, 0);
        QVERIFY(!d.con.in_transaktion());

        QStringList verlauf_lesen;
        for (const QString& a : anweisungen)
            if (a.contains(s("verlauf"))) verlauf_lesen << a;
        // Only the search for missing prices looks at the history, and there through the
        // index of the source.
        QCOMPARE(verlauf_lesen.size(), 1);
        QVERIFY2(!verlauf_lesen.front().contains(s("werte_json")), qPrintable(verlauf_lesen.front()));
        // Asks SQLite how it would run the recorded statement; the detail column names the index
        // or the full pass for each step.
        QStringList plan;
        for (const db::Zeile& z : d.con.abfrage(s("EXPLAIN QUERY PLAN ") + verlauf_lesen.front()))
            plan << db::text_oder(z, u"detail");
        QVERIFY2(plan.join(u'\n').contains(s("idx_verlauf_artikel")), qPrintable(plan.join(u'\n')));
        // Finding the index name is not enough, since SQLite can also name an index in a SCAN
        // line, which still walks through all entries.
        QVERIFY2(!plan.join(u'\n').contains(s("SCAN v2")), qPrintable(plan.join(u'\n')));
    }
};

// Runs the tests without a GUI application, so no display is needed. The moc file is included
// below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestWiederherstellen)
#include "test_wiederherstellen.moc"

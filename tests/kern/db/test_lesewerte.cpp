// The last readings of fields: a failed reading keeps the good value, a changed good value
// moves the old one into the previous columns, the list of all field names, the automatic
// tier fields and the start-up repair of page notices stored as values.

#include "db/datenbank.h"
#include "db/zeilen.h"

#include "bib/datenordner.h"
#include "bib/werte.h"

#include <QtTest>

#include <memory>

using db::Datenbank;
using db::Wert;

namespace {

// Decodes the literal as UTF-8, so umlauts and the euro sign in the test data arrive as the
// characters the store returns.
QString s(const char* t) { return QString::fromUtf8(t); }
Wert t(const char* text) { return Wert(s(text)); }
// A default-constructed Wert is what SQL NULL reads back as. It differs from t(""): the rows below
// tell a stored empty text from a stored NULL.
const Wert NULL_WERT{};

// An empty text stays a present value and just NULL becomes nullopt. That lets the data rows hand
// over "" and "no value" as two different inputs, which are then stored differently.
std::optional<QString> als_optional_text(const Wert& w) {
    return db::ist_null(w) ? std::nullopt : std::optional<QString>(db::als_text(w));
}
// als_zahl already returns an optional, so unlike als_text above its result needs no wrapping.
std::optional<double> als_optional_zahl(const Wert& w) { return db::ist_null(w) ? std::nullopt : db::als_zahl(w); }

}  // namespace

class TestLesewerte : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // Declared after the folder, so even without cleanup() the store would be destroyed first and
    // the folder it works in last.
    std::unique_ptr<Datenbank> db;

    // Commits before returning, so a later in_transaktion() or rollback() in a test concerns just
    // the call under test. The loop in speichern() inserts the same number and address twice, so
    // neither may be assumed unique.
    qint64 quelle(const char* nummer = "A1") {
        db->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES (?, 'https://www.shop.test/p')", {s(nummer)});
        const qint64 id = db->con.letzte_id();
        db->con.commit();
        return id;
    }
    // With the defaults the field looks never read: status "neu" and NULL in the last and previous
    // columns. Like quelle() it commits, which makes this state the one a rollback returns to.
    qint64 feld(qint64 artikel_id, const QString& name, int sortierung, const Wert& wert = {}, const Wert& zahl = {},
                const Wert& status = t("neu"), const Wert& vorher = {}, const Wert& vorher_zahl = {}) {
        db->con.ausfuehren(u"INSERT INTO feld (artikel_id, name, sortierung, letzter_wert, letzte_zahl, letzter_status, "
                           u"vorheriger_wert, vorherige_zahl) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                           {artikel_id, name, qint64(sortierung), wert, zahl, status, vorher, vorher_zahl});
        const qint64 id = db->con.letzte_id();
        db->con.commit();
        return id;
    }
    // Reads the row afresh on each call. The result is dereferenced unchecked, so the field must
    // exist; a test that deletes a field has to fetch its row beforehand.
    db::Zeile zeile(qint64 feld_id) { return *db->con.erste(u"SELECT * FROM feld WHERE id = ?", {feld_id}); }

private slots:
    void init() {
        // Qt Test calls init() before each test function and again for each data row, so each row
        // starts with an empty store. The folder comes first because the store is opened without a
        // path.
        ordner = std::make_unique<testbib::Datenordner>();
        db = std::make_unique<Datenbank>();
    }
    void cleanup() {
        // Reverse order of init(): the store lets go of its file before the folder object is
        // destroyed.
        db.reset();
        ordner.reset();
    }

    // Each row holds three groups: the field as stored, the new reading, and the expected row with
    // the return value. Together they show the rule: a change is reported, and the old pair moved
    // to the previous columns, when both the old and the new status are exactly "ok" and the
    // values differ.
    void speichern_data() {
        QTest::addColumn<Wert>("wert");
        QTest::addColumn<Wert>("zahl");
        QTest::addColumn<QString>("status");
        QTest::addColumn<Wert>("neu_wert");
        QTest::addColumn<Wert>("neu_zahl");
        QTest::addColumn<QString>("neu_status");
        QTest::addColumn<Wert>("erwartet_wert");
        QTest::addColumn<Wert>("erwartet_zahl");
        QTest::addColumn<QString>("erwartet_status");
        QTest::addColumn<Wert>("erwartet_vorher");
        QTest::addColumn<Wert>("erwartet_vorher_zahl");
        QTest::addColumn<bool>("geaendert");

        // Stored before: 2,49 € / 2.49 with status "ok" unless the row says otherwise; the
        // previous columns start as 1,99 € / 1.99.
        QTest::newRow("fehler behaelt den guten wert")
            << t("2,49 €") << Wert(2.49) << s("ok") << t("") << NULL_WERT << s("auf der Seite nicht gefunden")
            << t("2,49 €") << Wert(2.49) << s("auf der Seite nicht gefunden") << t("1,99 €") << Wert(1.99) << false;
        // The status is compared exactly: "OK" counts as a failure, so 3,00 € is dropped, though
        // the status text itself is stored as given.
        QTest::newRow("status nur fast ok ist ein fehler")
            << t("2,49 €") << Wert(2.49) << s("ok") << t("3,00 €") << Wert(3.0) << s("OK") << t("2,49 €") << Wert(2.49)
            << s("OK") << t("1,99 €") << Wert(1.99) << false;
        // The difference is 0.00005, too small to count as a change. The new text and number are
        // stored all the same, and the previous columns keep 1,99 €.
        QTest::newRow("zahl innerhalb der toleranz")
            << t("2,49 €") << Wert(2.49) << s("ok") << t("2,49005 €") << Wert(2.49005) << s("ok") << t("2,49005 €")
            << Wert(2.49005) << s("ok") << t("1,99 €") << Wert(1.99) << false;
        // Here the difference is 0.0002, which counts, so 2,49 € and 2.49 move to the previous
        // columns together.
        QTest::newRow("zahl geaendert") << t("2,49 €") << Wert(2.49) << s("ok") << t("2,4902 €") << Wert(2.4902) << s("ok")
                                        << t("2,4902 €") << Wert(2.4902) << s("ok") << t("2,49 €") << Wert(2.49) << true;
        // With a number on both sides the numbers alone decide, so a different spelling of the
        // currency is no change.
        QTest::newRow("gleiche zahl anderer text") << t("2,49 €") << Wert(2.49) << s("ok") << t("2,49 EUR") << Wert(2.49)
                                                   << s("ok") << t("2,49 EUR") << Wert(2.49) << s("ok") << t("1,99 €")
                                                   << Wert(1.99) << false;
        // Without a number on one side the texts are compared, and "2,49 €" differs from "2,49
        // EUR". The stored number becomes NULL instead of keeping a stale 2.49.
        QTest::newRow("eine zahl fehlt: texte entscheiden")
            << t("2,49 €") << Wert(2.49) << s("ok") << t("2,49 EUR") << NULL_WERT << s("ok") << t("2,49 EUR") << NULL_WERT
            << s("ok") << t("2,49 €") << Wert(2.49) << true;
        // Text and number move as a pair: the previous number becomes NULL, replacing 1.99,
        // because the old value had no number.
        QTest::newRow("text nur in gross/klein anders")
            << t("rot") << NULL_WERT << s("ok") << t("Rot") << NULL_WERT << s("ok") << t("Rot") << NULL_WERT << s("ok")
            << t("rot") << NULL_WERT << true;
        // For the comparison NULL and "" are equal, yet the empty text is what gets stored.
        QTest::newRow("leer statt fehlend ist keine aenderung")
            << NULL_WERT << NULL_WERT << s("ok") << t("") << NULL_WERT << s("ok") << t("") << NULL_WERT << s("ok")
            << t("1,99 €") << Wert(1.99) << false;
        QTest::newRow("fehlender wert wird null") << t("rot") << NULL_WERT << s("ok") << NULL_WERT << NULL_WERT << s("ok")
                                                  << NULL_WERT << NULL_WERT << s("ok") << t("rot") << NULL_WERT << true;
        // After a failure there is no good status to compare against, so 2,49 € is overwritten
        // without being moved or reported. The same goes for a field that is still "neu".
        QTest::newRow("gute lesung nach einem fehler")
            << t("2,49 €") << Wert(2.49) << s("Zeitüberschreitung") << t("3,00 €") << Wert(3.0) << s("ok") << t("3,00 €")
            << Wert(3.0) << s("ok") << t("1,99 €") << Wert(1.99) << false;
        QTest::newRow("erste lesung") << NULL_WERT << NULL_WERT << s("neu") << t("1,00 €") << Wert(1.0) << s("ok")
                                      << t("1,00 €") << Wert(1.0) << s("ok") << t("1,99 €") << Wert(1.99) << false;
        // The repair leaves a status other than "ok", so the reading after it is no change either.
        // The restored text stands beside a number that does not match it, and neither reaches the
        // previous columns.
        QTest::newRow("nach der reparatur") << t("1,99 €") << Wert(1.5) << s("Seiten-/Profilhinweis verworfen") << t("2,00 €")
                                            << Wert(2.0) << s("ok") << t("2,00 €") << Wert(2.0) << s("ok") << t("1,99 €")
                                            << Wert(1.99) << false;
    }
    void speichern() {
        QFETCH(Wert, wert);
        QFETCH(Wert, zahl);
        QFETCH(QString, status);
        QFETCH(Wert, neu_wert);
        QFETCH(Wert, neu_zahl);
        QFETCH(QString, neu_status);
        // By the field's id, and with its row read before (as the result handler has it).
        for (const bool mit_zeile : {false, true}) {
            // Each pass gets a source and a field of its own; otherwise the second pass would
            // start from what the first one stored.
            const qint64 id = feld(quelle(), s("Preis"), 0, wert, zahl, Wert(status), t("1,99 €"), Wert(1.99));

            const std::optional<QString> text = als_optional_text(neu_wert);
            const std::optional<double> neue_zahl = als_optional_zahl(neu_zahl);
            // One overload is given the id alone, the other a row the caller has already read.
            // Both must store and report the same.
            const bool geaendert = mit_zeile ? db->feldwert_speichern(zeile(id), text, neue_zahl, neu_status)
                                             : db->feldwert_speichern(id, text, neue_zahl, neu_status);
            // feldwert_speichern leaves its write pending, so the test commits it.
            db->con.commit();

            const db::Zeile z = zeile(id);
            QTEST(geaendert, "geaendert");
            QTEST(z[u"letzter_wert"], "erwartet_wert");
            QTEST(z[u"letzte_zahl"], "erwartet_zahl");
            QTEST(db::als_text(z[u"letzter_status"]), "erwartet_status");
            QTEST(z[u"vorheriger_wert"], "erwartet_vorher");
            QTEST(z[u"vorherige_zahl"], "erwartet_vorher_zahl");
        }
    }

    void speichern_sichert_nicht_und_kennt_nur_felder() {
        const qint64 id = feld(quelle(), s("Preis"), 0, t("2,49 €"), Wert(2.49), t("ok"));
        QVERIFY(db->feldwert_speichern(id, s("3,10 €"), 3.1, s("ok")));
        // The caller owns the transaction: the rollback below must bring back 2,49 € and the NULL
        // in the previous column.
        QVERIFY(db->con.in_transaktion());
        db->con.rollback();
        QCOMPARE(zeile(id)[u"letzter_wert"], t("2,49 €"));
        QCOMPARE(zeile(id)[u"vorheriger_wert"], NULL_WERT);

        // An unknown id returns false, opens no transaction and inserts no field.
        QVERIFY(!db->feldwert_speichern(id + 100, s("x"), std::nullopt, s("ok")));
        QVERIFY(!db->con.in_transaktion());
        QCOMPARE(db->con.wert(u"SELECT COUNT(*) FROM feld"), Wert(qint64(1)));

        // A row read before its field was deleted changes nothing and reports no change.
        const db::Zeile vorher = zeile(id);
        db->con.ausfuehren(u"DELETE FROM feld WHERE id = ?", {id});
        QVERIFY(!db->feldwert_speichern(vorher, s("3,10 €"), 3.1, s("ok")));
        QCOMPARE(db->con.wert(u"SELECT COUNT(*) FROM feld"), Wert(qint64(0)));
        // Drops the pending DELETE, so cleanup() closes the store with no transaction open.
        db->con.rollback();
    }

    void feldnamen() {
        const qint64 a = quelle("A1");
        const qint64 b = quelle("B2");
        feld(a, s("Preis"), 0);
        feld(a, s("Marke"), 2);
        feld(a, s("EAN"), 2);
        feld(b, s("Preis"), 0);
        feld(b, s("Produktbild"), 1);
        feld(b, s("Marke"), 3);
        // Preis and Marke exist at both sources but are listed once. EAN and Marke share place 2
        // at the first source; EAN comes first although it was inserted later.
        QCOMPARE(db->alle_feldnamen(), (QStringList{s("Preis"), s("Produktbild"), s("EAN"), s("Marke")}));
    }

    void staffelfelder() {
        const qint64 a = quelle();
        feld(a, s("Preis"), 0);
        db->staffelwerte_automatisch_speichern(a, s("1,99 € | 1,79 € | 1,89 €"), s("1 | 10 | 5"));
        db->con.commit();
        const auto preis = db->con.erste(u"SELECT * FROM feld WHERE artikel_id = ? AND name = 'Staffelpreis'", {a});
        const auto menge = db->con.erste(u"SELECT * FROM feld WHERE artikel_id = ? AND name = 'Staffelmenge'", {a});
        // QVERIFY leaves the test function when it fails, so the dereferences below are never
        // reached with an empty result.
        QVERIFY(preis && menge);
        QCOMPARE((*preis)[u"selektor"], t("@staffelpreis"));
        QCOMPARE((*preis)[u"ist_preis"], Wert(qint64(1)));
        // The number of the price field is the lowest tier: 1.79 stands in the middle of 1,99,
        // 1,79 and 1,89, so neither the first nor the last was taken.
        QCOMPARE((*preis)[u"letzte_zahl"], Wert(1.79));
        QCOMPARE((*preis)[u"letzter_wert"], t("1,99 € | 1,79 € | 1,89 €"));
        QCOMPARE((*menge)[u"selektor"], t("@staffelmenge"));
        // The quantity field keeps its text alone; a list of quantities yields no number.
        QCOMPARE((*menge)[u"letzte_zahl"], NULL_WERT);
        QCOMPARE((*menge)[u"letzter_wert"], t("1 | 10 | 5"));
        QVERIFY(db::als_ganz((*menge)[u"sortierung"]) > db::als_ganz((*preis)[u"sortierung"]));

        // A second page with other tiers reuses the fields and keeps the replaced value.
        db->staffelwerte_automatisch_speichern(a, s("2,49 € | 2,29 €"), s("1 | 10"));
        db->con.commit();
        // Three are Preis and the two tier fields: the second save found the existing ones by
        // source and did not add another pair.
        QCOMPARE(db->con.wert(u"SELECT COUNT(*) FROM feld WHERE artikel_id = ?", {a}), Wert(qint64(3)));
        const auto neu = db->con.erste(u"SELECT * FROM feld WHERE artikel_id = ? AND name = 'Staffelpreis'", {a});
        QCOMPARE((*neu)[u"letzte_zahl"], Wert(2.29));
        QCOMPARE((*neu)[u"vorherige_zahl"], Wert(1.79));
    }

    void seitenhinweise_data() {
        QTest::addColumn<Wert>("wert");
        QTest::addColumn<Wert>("vorher");
        QTest::addColumn<Wert>("erwartet_wert");
        QTest::addColumn<QString>("erwartet_status");
        QTest::addColumn<int>("anzahl");

        // The same text starts the "nach der reparatur" row above, which shows how the next good
        // reading treats a repaired field.
        const QString verworfen = s("Seiten-/Profilhinweis verworfen");
        QTest::newRow("sitzung abgelaufen") << t("Ihre Sitzung ist abgelaufen. Bitte melden Sie sich an.") << t("1,99 €")
                                            << t("1,99 €") << verworfen << 1;
        // Notices are recognised regardless of upper and lower case.
        QTest::newRow("grossbuchstaben") << t("ACCESS DENIED") << t("5,00 €") << t("5,00 €") << verworfen << 1;
        QTest::newRow("liefermarkt") << t("Kein Liefermarkt der Adresse gefunden") << t("x") << t("x") << verworfen << 1;
        QTest::newRow("keine belieferungsadresse")
            << t("Für Sie gibt es keine Belieferungsadresse") << t("3") << t("3") << verworfen << 1;
        QTest::newRow("englisch") << t("Your session has expired") << t("3") << t("3") << verworfen << 1;
        QTest::newRow("zugriff") << t("Zugriff verweigert!") << t("3") << t("3") << verworfen << 1;
        // Without a previous value there is nothing to restore, so the notice stays with status
        // "ok" and is not counted.
        QTest::newRow("vorher leer") << t("Sitzung ist abgelaufen") << t("") << t("Sitzung ist abgelaufen") << s("ok") << 0;
        QTest::newRow("vorher null") << t("Sitzung ist abgelaufen") << NULL_WERT << t("Sitzung ist abgelaufen") << s("ok") << 0;
        // A previous value of blanks counts as empty, including a tab and the no-break space
        // U+00A0.
        QTest::newRow("vorher nur leerraum")
            << t("Sitzung ist abgelaufen") << t(" \t\u00a0") << t("Sitzung ist abgelaufen") << s("ok") << 0;
        QTest::newRow("kein hinweis") << t("2,49 €") << t("1,99 €") << t("2,49 €") << s("ok") << 0;
    }
    void seitenhinweise() {
        QFETCH(Wert, wert);
        QFETCH(Wert, vorher);
        const qint64 id = feld(quelle(), s("Preis"), 0, wert, Wert(2.0), t("ok"), vorher, Wert(1.0));
        // The field was inserted after init() had opened the store, so the repair at opening has
        // not seen it and this call does the work. Unlike feldwert_speichern it leaves no
        // transaction open.
        const int anzahl = db->seitenhinweise_bereinigen();
        QVERIFY(!db->con.in_transaktion());
        QTEST(anzahl, "anzahl");
        const db::Zeile z = zeile(id);
        QTEST(z[u"letzter_wert"], "erwartet_wert");
        QTEST(db::als_text(z[u"letzter_status"]), "erwartet_status");
        // The repair puts back the text alone. The number stays 2.0 and the previous pair is left
        // as it was, so the old value then stands in both text columns.
        QCOMPARE(z[u"letzte_zahl"], Wert(2.0));
        QCOMPARE(z[u"vorheriger_wert"], vorher);
        QCOMPARE(z[u"vorherige_zahl"], Wert(1.0));
    }

    void seitenhinweise_beim_oeffnen() {
        feld(quelle(), s("Preis"), 0, t("Sitzung ist abgelaufen"), Wert(2.0), t("ok"), t("1,99 €"), Wert(1.99));
        // Closes the store before the next line opens it again. A plain assignment would build the
        // new store while the old one was still open. The folder stays, so the new store finds the
        // field.
        db.reset();
        db = std::make_unique<Datenbank>();
        QCOMPARE(db->bereinigte_seitenhinweise, 1);
        QCOMPARE(db->con.wert(u"SELECT letzter_wert FROM feld"), t("1,99 €"));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestLesewerte)
#include "test_lesewerte.moc"

// The tier-price fields of a source: created at the end of the field list the first time a
// page shows a real tier table, updated like any field afterwards, rebuilt from the history.

#include "bib/datenordner.h"
#include "bib/werte.h"
#include "db/datenbank.h"
#include "db/zeilen.h"

#include <QtTest>

#include <memory>

using db::Datenbank;
using db::Wert;

namespace {

// Decodes as UTF-8 because the literals contain € signs and umlauts; read as Latin-1, each of them
// would turn into several characters and no stored text would compare equal.
QString s(const char* t) { return QString::fromUtf8(t); }
Wert t(const char* text) { return Wert(s(text)); }
// SQL NULL, which is not the same as t(""): a new tier field is expected with NULL in
// vorheriger_wert but with empty text in selektor_alt.
const Wert NULL_WERT{};

// Prices and quantities belong together by position: 2,00 € from 1 piece, 1,80 € from 10. The
// lowest price, 1.8, is the number expected in letzte_zahl.
const char* const PREISE = "2,00 € | 1,80 €";
const char* const MENGEN = "1 | 10";

}  // namespace

// Each test, and each data row of a test, starts on a new database. The insert helpers commit at
// once, so a transaction found open after a call can only have been opened by that call.
class TestStaffelwerte : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // Declared after the folder, so that even without cleanup() the database would be destroyed
    // before the folder it depends on.
    std::unique_ptr<Datenbank> db;

    // Every source gets the same number and URL, so only the id tells two sources apart. A writer
    // that went by eigene_nummer would show up in the tests with a second source.
    qint64 quelle() {
        db->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES ('A1', 'https://www.shop.test/p')");
        const qint64 id = db->con.letzte_id();
        db->con.commit();
        return id;
    }
    // Returns the id because a source may hold several fields of one name, which can then only be
    // told apart by id.
    qint64 feld(qint64 artikel_id, const QString& name, qint64 sortierung, const QString& selektor = QString(),
                qint64 ist_preis = 0) {
        db->con.ausfuehren(u"INSERT INTO feld (artikel_id, name, selektor, ist_preis, sortierung) VALUES (?, ?, ?, ?, ?)",
                           {artikel_id, name, selektor, ist_preis, sortierung});
        const qint64 id = db->con.letzte_id();
        db->con.commit();
        return id;
    }
    // With several fields of one name this returns the last one: highest sortierung, then highest
    // id, the same choice the writer is expected to make. A missing field aborts the whole run,
    // since there is no row to return.
    db::Zeile zeile(qint64 artikel_id, const char* name) {
        const auto z = db->con.erste(u"SELECT * FROM feld WHERE artikel_id = ? AND name = ? ORDER BY sortierung DESC, id DESC",
                                     {artikel_id, s(name)});
        if (!z) qFatal("field %s missing", name);
        return *z;
    }
    // A result that is no integer becomes -1, which no expected count equals, so the comparison
    // fails instead of passing by chance.
    qint64 felder_anzahl(qint64 artikel_id) {
        return db::als_ganz(db->con.wert(u"SELECT COUNT(*) FROM feld WHERE artikel_id = ?", {artikel_id})).value_or(-1);
    }
    // Price and status are fixed, as the rebuild is tested on time and JSON only. werte_json comes
    // in as a Wert so that NULL and empty text can both be stored.
    void verlauf(qint64 artikel_id, const char* zeit, const Wert& werte_json) {
        db->con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, status, werte_json) VALUES (?, ?, 1.0, 'ok', ?)",
                           {artikel_id, s(zeit), werte_json});
        db->con.commit();
    }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        db = std::make_unique<Datenbank>();
    }
    // Reverse order of init(): the database has to be closed before its folder goes away.
    void cleanup() {
        db.reset();
        ordner.reset();
    }

    // Readings that hold fewer than two different tiers. The last row has two entries, but both
    // say 1,99 € from 1 piece, so it counts as a single tier.
    void eine_staffel_ist_keine_tabelle_data() {
        QTest::addColumn<QString>("preise");
        QTest::addColumn<QString>("mengen");
        QTest::newRow("ein preis") << s("1,99 €") << s("1");
        QTest::newRow("leer") << QString() << QString();
        QTest::newRow("nur blanks") << s("  ") << s("\t");
        QTest::newRow("gleiche staffel zweimal") << s("1,99 € | 1,99 €") << s("1 | 1");
    }
    void eine_staffel_ist_keine_tabelle() {
        QFETCH(QString, preise);
        QFETCH(QString, mengen);
        const qint64 a = quelle();
        // The field already holds a real table from an earlier reading, which a reading without a
        // table must neither clear nor overwrite.
        const qint64 alt = feld(a, s("Staffelpreis"), 0, s("@staffelpreis"), 1);
        db->con.ausfuehren(u"UPDATE feld SET letzter_wert = '3,00 € | 2,50 €', letzte_zahl = 2.5, letzter_status = 'ok' "
                           u"WHERE id = ?",
                           {alt});
        db->con.commit();
        QVERIFY(!db->staffelwerte_automatisch_speichern(a, preise, mengen));
        // Nothing written, not even a transaction opened.
        QVERIFY(!db->con.in_transaktion());
        // Still the one field created above: no "Staffelmenge" was added either.
        QCOMPARE(felder_anzahl(a), 1);
        QCOMPARE(zeile(a, "Staffelpreis")[u"letzter_wert"], t("3,00 € | 2,50 €"));
    }

    void erste_tabelle_legt_beide_felder_an() {
        const qint64 a = quelle();
        feld(a, s("Preis"), 0, s(".preis"), 1);
        feld(a, s("Produktbild"), 7);
        // Created last but not sorted last: the new fields must follow the highest sortierung, 7,
        // and not the newest field.
        feld(a, s("Marke"), 3);
        // The outer blanks and the line break are trimmed before storing, while the tiers keep the
        // order of the page, even where it is not ascending.
        QVERIFY(db->staffelwerte_automatisch_speichern(a, s("  2,00 € | 1,60 € | 1,80 €\n"), s(" 1 | 10 | 5 ")));
        // Left to the caller: the reading itself commits afterwards.
        QVERIFY(db->con.in_transaktion());
        db->con.commit();

        const db::Zeile preis = zeile(a, "Staffelpreis");
        const db::Zeile menge = zeile(a, "Staffelmenge");
        QCOMPARE(preis[u"selektor"], t("@staffelpreis"));
        QCOMPARE(preis[u"selektor_alt"], t(""));
        QCOMPARE(preis[u"ist_preis"], Wert(qint64(1)));
        // Highest sortierung 7 plus 1; the quantity field follows with 9. Counting the three
        // fields would have given 3.
        QCOMPARE(preis[u"sortierung"], Wert(qint64(8)));
        QCOMPARE(preis[u"letzter_wert"], t("2,00 € | 1,60 € | 1,80 €"));
        // The lowest price of the table. It stands in the middle here, so taking the first or the
        // last tier would fail.
        QCOMPARE(preis[u"letzte_zahl"], Wert(1.6));
        QCOMPARE(preis[u"letzter_status"], t("ok"));
        QCOMPARE(preis[u"vorheriger_wert"], NULL_WERT);

        QCOMPARE(menge[u"selektor"], t("@staffelmenge"));
        QCOMPARE(menge[u"selektor_alt"], t(""));
        QCOMPARE(menge[u"ist_preis"], Wert(qint64(0)));
        QCOMPARE(menge[u"sortierung"], Wert(qint64(9)));
        QCOMPARE(menge[u"letzter_wert"], t("1 | 10 | 5"));
        // Quantities are kept as text only, which is why later readings can compare this field by
        // its text alone.
        QCOMPARE(menge[u"letzte_zahl"], NULL_WERT);
        QCOMPARE(menge[u"letzter_status"], t("ok"));
    }

    // Without fields there is no highest sortierung to add to, so numbering starts at 0 and not at
    // 1.
    void quelle_ohne_felder_beginnt_bei_null() {
        const qint64 a = quelle();
        QVERIFY(db->staffelwerte_automatisch_speichern(a, s(PREISE), s(MENGEN)));
        QCOMPARE(zeile(a, "Staffelpreis")[u"sortierung"], Wert(qint64(0)));
        QCOMPARE(zeile(a, "Staffelmenge")[u"sortierung"], Wert(qint64(1)));
    }

    void viele_staffeln_werden_ganz_gespeichert() {
        const qint64 a = quelle();
        QStringList preise, mengen;
        for (int i = 0; i < 40; ++i) {
            // Prices run from 100,00 € down to 61,00 € (100 - 39) and quantities from 1 to 391, so
            // a text cut short would lose the lowest price as well.
            preise << s("%1,00 €").arg(100 - i);
            mengen << QString::number(i * 10 + 1);
        }
        QVERIFY(db->staffelwerte_automatisch_speichern(a, preise.join(s(" | ")), mengen.join(s(" | "))));
        QCOMPARE(zeile(a, "Staffelpreis")[u"letzter_wert"], Wert(preise.join(s(" | "))));
        QCOMPARE(zeile(a, "Staffelpreis")[u"letzte_zahl"], Wert(61.0));
        QCOMPARE(zeile(a, "Staffelmenge")[u"letzter_wert"], Wert(mengen.join(s(" | "))));
    }

    // The second reading of a source whose tier fields hold PREISE / MENGEN.
    void folgelesung_data() {
        QTest::addColumn<QString>("status_vorher");  // both fields' last status
        QTest::addColumn<QString>("preise");
        QTest::addColumn<QString>("mengen");
        QTest::addColumn<bool>("ergebnis");
        QTest::addColumn<Wert>("preis_vorher");  // vorheriger_wert / vorherige_zahl of "Staffelpreis"
        QTest::addColumn<Wert>("preis_vorher_zahl");
        QTest::addColumn<Wert>("menge_vorher");
        QTest::newRow("gleiche texte") << s("ok") << s(PREISE) << s(MENGEN) << false << NULL_WERT << NULL_WERT << NULL_WERT;
        // The lowest price falls from 1.80 to 1.50: that is a change, and the old text and the old
        // number both move to the previous values.
        QTest::newRow("tiefster preis anders") << s("ok") << s("2,00 € | 1,50 €") << s(MENGEN) << true << t(PREISE)
                                               << Wert(1.8) << NULL_WERT;
        // The first tier rises by 0,10 € but the lowest price stays 1.80. The new text is stored,
        // yet it is no change and no previous value is kept.
        QTest::newRow("text anders, tiefster preis gleich")
            << s("ok") << s("2,10 € | 1,80 €") << s(MENGEN) << false << NULL_WERT << NULL_WERT << NULL_WERT;
        // The quantity field has no number, so here the differing text decides, and only this
        // field gets a previous value.
        QTest::newRow("nur menge anders") << s("ok") << s(PREISE) << s("1 | 20") << true << NULL_WERT << NULL_WERT
                                          << t(MENGEN);
        // Both tables differ, but the last status was not "ok". The values are stored without
        // being reported as a change, and the status returns to "ok".
        QTest::newRow("nach fehlschlag") << s("Zeitüberschreitung") << s("2,00 € | 1,50 €") << s("1 | 20") << false
                                         << NULL_WERT << NULL_WERT << NULL_WERT;
    }
    void folgelesung() {
        QFETCH(QString, status_vorher);
        QFETCH(QString, preise);
        QFETCH(QString, mengen);
        QFETCH(bool, ergebnis);
        QFETCH(Wert, preis_vorher);
        QFETCH(Wert, preis_vorher_zahl);
        QFETCH(Wert, menge_vorher);
        const qint64 a = quelle();
        feld(a, s("Preis"), 0, s(".preis"), 1);
        QVERIFY(db->staffelwerte_automatisch_speichern(a, s(PREISE), s(MENGEN)));
        // The pattern meets both tier fields and leaves "Preis" alone. The status is set directly,
        // standing for how the reading before this one ended.
        db->con.ausfuehren(u"UPDATE feld SET letzter_status = ? WHERE artikel_id = ? AND name LIKE 'Staffel%'",
                           {status_vorher, a});
        db->con.commit();

        QCOMPARE(db->staffelwerte_automatisch_speichern(a, preise, mengen), ergebnis);
        db->con.commit();
        // "Preis" plus the two tier fields: a second reading updates the existing fields and must
        // not add new ones.
        QCOMPARE(felder_anzahl(a), 3);
        const db::Zeile preis = zeile(a, "Staffelpreis");
        const db::Zeile menge = zeile(a, "Staffelmenge");
        // The new text is expected in every data row, also where the call returned false; the
        // return value reports a change, not whether something was written.
        QCOMPARE(preis[u"letzter_wert"], Wert(preise));
        QCOMPARE(preis[u"letzter_status"], t("ok"));
        QCOMPARE(preis[u"vorheriger_wert"], preis_vorher);
        QCOMPARE(preis[u"vorherige_zahl"], preis_vorher_zahl);
        QCOMPARE(menge[u"letzter_wert"], Wert(mengen));
        QCOMPARE(menge[u"letzter_status"], t("ok"));
        QCOMPARE(menge[u"vorheriger_wert"], menge_vorher);
    }

    // A field the user set up under the reserved name receives the values, but its selector,
    // fallback selectors, price flag and position stay as they were.
    void eigenes_feld_gleichen_namens_behaelt_seine_einrichtung() {
        const qint64 a = quelle();
        const qint64 eigen = feld(a, s("Staffelpreis"), 2, s("table.staffel td"), 0);
        db->con.ausfuehren(u"UPDATE feld SET selektor_alt = '[\"td.alt\"]' WHERE id = ?", {eigen});
        db->con.commit();
        // A brand-new quantity field still counts as a change.
        QVERIFY(db->staffelwerte_automatisch_speichern(a, s(PREISE), s(MENGEN)));
        // Read by id, to prove that this very row was written and not replaced by a new one of the
        // same name.
        const db::Zeile z = *db->con.erste(u"SELECT * FROM feld WHERE id = ?", {eigen});
        QCOMPARE(z[u"selektor"], t("table.staffel td"));
        QCOMPARE(z[u"selektor_alt"], t("[\"td.alt\"]"));
        QCOMPARE(z[u"ist_preis"], Wert(qint64(0)));
        QCOMPARE(z[u"sortierung"], Wert(qint64(2)));
        QCOMPARE(z[u"letzter_wert"], t(PREISE));
        // The number is filled although ist_preis is 0 here, so it does not depend on that flag.
        QCOMPARE(z[u"letzte_zahl"], Wert(1.8));
        QCOMPARE(felder_anzahl(a), 2);
        // One behind the user's field at 2.
        QCOMPARE(zeile(a, "Staffelmenge")[u"sortierung"], Wert(qint64(3)));
    }

    // Names are not unique within a source. The highest sortierung wins (5 against 0), and at
    // equal position the higher id; the other fields of that name stay untouched.
    void von_gleichnamigen_feldern_wird_das_letzte_geschrieben() {
        const qint64 a = quelle();
        const qint64 spaeter_angelegt = feld(a, s("Staffelmenge"), 1);
        const qint64 hinten = feld(a, s("Staffelmenge"), 5);
        const qint64 gleiche_stelle_kleinere_id = feld(a, s("Staffelpreis"), 4);
        const qint64 gleiche_stelle_groessere_id = feld(a, s("Staffelpreis"), 4);
        db->con.ausfuehren(u"UPDATE feld SET sortierung = 0 WHERE id = ?", {spaeter_angelegt});
        db->con.commit();
        // Filling existing fields that held no value yet is not reported as a change, unlike
        // creating a field.
        QVERIFY(!db->staffelwerte_automatisch_speichern(a, s(PREISE), s(MENGEN)));
        db->con.commit();
        // By id, because zeile() would only ever show the last field of a name.
        const auto wert = [&](qint64 id) { return db->con.wert(u"SELECT letzter_wert FROM feld WHERE id = ?", {id}); };
        QCOMPARE(wert(hinten), t(MENGEN));
        QCOMPARE(wert(spaeter_angelegt), NULL_WERT);
        QCOMPARE(wert(gleiche_stelle_groessere_id), t(PREISE));
        QCOMPARE(wert(gleiche_stelle_kleinere_id), NULL_WERT);
        QCOMPARE(felder_anzahl(a), 4);
    }

    void schreibt_nur_die_eigene_quelle() {
        const qint64 a = quelle();
        const qint64 b = quelle();
        // Position 9 belongs to the other source. If the highest sortierung were taken over the
        // whole table, the new fields would start at 10 and not at 0.
        feld(b, s("Preis"), 9);
        QVERIFY(db->staffelwerte_automatisch_speichern(a, s(PREISE), s(MENGEN)));
        QCOMPARE(zeile(a, "Staffelpreis")[u"sortierung"], Wert(qint64(0)));
        QCOMPARE(felder_anzahl(b), 1);
    }

    // ---- rebuilding from the history

    void aus_verlauf_nimmt_die_neueste_brauchbare_zeile() {
        // Of all rows below only the first two hold a usable table. Going back from 7 January, the
        // rows are NULL, empty, an array, broken JSON, an object without tiers and a single tier;
        // then the first row of 2 January gives 1,80 €. The table of 1 January is older and must
        // lose.
        const qint64 a = quelle();
        const qint64 b = quelle();
        verlauf(a, "2025-01-01T08:00:00", t("{\"Staffelpreis\":\"3,00 € | 2,00 €\",\"Staffelmenge\":\"1 | 5\"}"));
        verlauf(a, "2025-01-02T08:00:00", t("{\"Staffelpreis\":\"2,00 € | 1,80 €\",\"Staffelmenge\":\"1 | 10\"}"));
        // Same time, higher id: newer, but only one tier.
        verlauf(a, "2025-01-02T08:00:00", t("{\"Staffelpreis\":\"2,00 €\",\"Staffelmenge\":\"1\"}"));
        verlauf(a, "2025-01-03T08:00:00", t("{\"Preis\":\"2,00 €\"}"));
        // A row that cannot be parsed is passed over and must not end the search, or one damaged
        // entry would hide the older tables.
        verlauf(a, "2025-01-04T08:00:00", t("{kaputt"));
        // Valid JSON containing both names, but as elements of an array and not as keys of an
        // object.
        verlauf(a, "2025-01-05T08:00:00", t("[\"Staffelpreis\", \"Staffelmenge\"]"));
        verlauf(a, "2025-01-06T08:00:00", t(""));
        verlauf(a, "2025-01-07T08:00:00", NULL_WERT);
        // Another source's newer table stays out.
        verlauf(b, "2026-01-01T08:00:00", t("{\"Staffelpreis\":\"9,00 € | 8,00 €\",\"Staffelmenge\":\"1 | 2\"}"));

        QVERIFY(db->staffelwerte_aus_verlauf_wiederherstellen(a));
        // As with a direct reading, the commit is left to the caller.
        QVERIFY(db->con.in_transaktion());
        db->con.commit();
        QCOMPARE(zeile(a, "Staffelpreis")[u"letzter_wert"], t("2,00 € | 1,80 €"));
        QCOMPARE(zeile(a, "Staffelpreis")[u"letzte_zahl"], Wert(1.8));
        QCOMPARE(zeile(a, "Staffelmenge")[u"letzter_wert"], t("1 | 10"));
        QCOMPARE(felder_anzahl(b), 0);

        // The same table once more changes nothing.
        QVERIFY(!db->staffelwerte_aus_verlauf_wiederherstellen(a));
    }

    // No history at all, then only unusable rows: neither case may create fields.
    void aus_verlauf_ohne_brauchbare_zeile() {
        const qint64 a = quelle();
        QVERIFY(!db->staffelwerte_aus_verlauf_wiederherstellen(a));
        verlauf(a, "2025-01-01T08:00:00", NULL_WERT);
        verlauf(a, "2025-01-02T08:00:00", t("{\"Staffelpreis\":\"2,00 €\",\"Staffelmenge\":\"1\"}"));
        QVERIFY(!db->staffelwerte_aus_verlauf_wiederherstellen(a));
        // verlauf() has committed its own inserts, so an open transaction here would come from the
        // rebuild.
        QVERIFY(!db->con.in_transaktion());
        QCOMPARE(felder_anzahl(a), 0);
    }
};

// Runs on a QCoreApplication, so no display is needed. The .moc include after it is required
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestStaffelwerte)
#include "test_staffelwerte.moc"

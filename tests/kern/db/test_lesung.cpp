// Storing one reading: the last values of the source, the price-change test against the last
// good price, the cuts and defaults of the promotion columns, the history row with its field
// values and evidence record, and a reading that fails half-way leaving nothing behind.

#include "basis/json.h"
#include "basis/uhr.h"
#include "db/datenbank.h"
#include "messnachweis/messnachweis.h"

#include "bib/datenordner.h"

#include <QtTest>

#include <memory>

using basis::Json;
using db::Datenbank;
using db::Wert;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// Builds a reading as consistent as a real one: without a price there is no currency and the raw
// text is empty. Fields not set here keep the defaults of Lesung, which several tests rely on.
Datenbank::Lesung lesung(qint64 id, std::optional<double> preis, const QString& status = QStringLiteral("ok")) {
    Datenbank::Lesung l;
    l.artikel_id = id;
    l.preis = preis;
    l.waehrung = preis ? std::optional<QString>(QStringLiteral("EUR")) : std::nullopt;
    // arg() writes the shortest form of the number, so 2.0 gives "2 €" and not "2,00 €".
    l.rohtext = preis ? QStringLiteral("%1 €").arg(*preis) : QString();
    l.status = status;
    return l;
}

}  // namespace

class TestLesung : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<Datenbank> db;
    // Id of the source that init() inserts; spalte(), letzter_verlauf() and stand() work on it.
    qint64 a = 0;

    // A column name cannot be bound as a parameter, so it is put into the SQL text; pass literals
    // from the tests. An id of 0 selects the source from init().
    Wert spalte(const char* name, qint64 id = 0) {
        return db->con.wert(QStringLiteral("SELECT %1 FROM artikel WHERE id = ?").arg(QString::fromUtf8(name)), {id ? id : a});
    }
    // Sorted by id and not by time, because readings taken under the test clock can carry the same
    // timestamp.
    std::optional<db::Zeile> letzter_verlauf() {
        return db->con.erste(u"SELECT * FROM verlauf WHERE artikel_id = ? ORDER BY id DESC LIMIT 1", {a});
    }
    // Counts the rows of all sources. A count that cannot be read gives -1, so it is not mistaken
    // for an empty history.
    qint64 verlaufszahl() { return db::als_ganz(db->con.wert(u"SELECT COUNT(*) FROM verlauf")).value_or(-1); }
    // Sets the starting price and status directly, without a history row. The commit lets
    // ergebnis_speichern start outside a transaction, so that it has to open and close its own.
    void stand(std::optional<double> preis, const char* status) {
        db->con.ausfuehren(u"UPDATE artikel SET letzter_preis = ?, letzter_status = ? WHERE id = ?",
                           {preis ? Wert(*preis) : Wert(), s(status), a});
        db->con.commit();
    }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        // Supplies the time the store writes, which preisaenderung() expects back as
        // 2026-03-01T08:00:05.
        uhr = std::make_unique<basis::TestUhr>(QDateTime(QDate(2026, 3, 1), QTime(8, 0, 5)));
        db = std::make_unique<Datenbank>();
        // The address carries a session parameter and a page parameter on purpose: nachweis_text()
        // expects the evidence record to drop the first and keep the second. The browser profile
        // reappears there too.
        db->con.ausfuehren(
            u"INSERT INTO artikel (eigene_nummer, url, bezeichnung, ean, browserprofil) "
            u"VALUES ('A1', 'https://www.shop.test/p?sessionid=1&seite=2', 'Milch', '4001234567890', 'Markt Nord')");
        a = db->con.letzte_id();
        db->con.commit();
    }
    void cleanup() {
        // The store goes first, while the clock and the folder it uses still exist.
        db.reset();
        uhr.reset();
        ordner.reset();
    }

    // A price counts as changed when it differs by more than 0.0001 in either direction and both
    // the old and the new status are "ok".
    void preisaenderung_data() {
        QTest::addColumn<QString>("alter_status");
        QTest::addColumn<double>("alt");
        QTest::addColumn<double>("neu");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("geaendert");
        QTest::newRow("unter schwelle") << s("ok") << 10.0 << 10.00004 << s("ok") << false;
        // A difference of exactly 0.0001 is still no change; the limit itself belongs to the
        // unchanged side.
        QTest::newRow("genau schwelle") << s("ok") << 10.0 << 10.0001 << s("ok") << false;
        QTest::newRow("ueber schwelle") << s("ok") << 10.0 << 10.0002 << s("ok") << true;
        // 2.0001 - 2.0 and 100.0 - 99.9999 come out a trace above 0.0001 in binary.
        QTest::newRow("genau schwelle bei 2") << s("ok") << 2.0 << 2.0001 << s("ok") << false;
        QTest::newRow("ueber schwelle bei 2") << s("ok") << 2.0 << 2.0002 << s("ok") << true;
        // A falling price: the size of the difference counts, not its sign.
        QTest::newRow("genau schwelle abwärts bei 100") << s("ok") << 100.0 << 99.9999 << s("ok") << false;
        QTest::newRow("alter status fehler") << s("Preis nicht gefunden") << 10.0 << 11.0 << s("ok") << false;
        // A reading with a failed status but with a price still stores 11.0 as the last price; it
        // merely does not count as a change.
        QTest::newRow("neuer status fehler") << s("ok") << 10.0 << 11.0 << s("Captcha") << false;
        QTest::newRow("neu") << s("neu") << 10.0 << 11.0 << s("ok") << false;
    }
    void preisaenderung() {
        QFETCH(QString, alter_status);
        QFETCH(double, alt);
        QFETCH(double, neu);
        QFETCH(QString, status);
        QFETCH(bool, geaendert);
        // The temporary byte array lives until the end of this statement, so the pointer is valid
        // throughout stand().
        stand(alt, alter_status.toUtf8().constData());
        // What the store reports is what it marked.
        QCOMPARE(db->ergebnis_speichern(lesung(a, neu, status)), geaendert);
        // ergebnis_speichern commits its own work, in contrast to feldwert_speichern.
        QVERIFY(!db->con.in_transaktion());
        QCOMPARE(spalte("letzter_preis"), Wert(neu));
        QCOMPARE(spalte("letzter_status"), Wert(status));
        QCOMPARE(spalte("geaendert"), Wert(qint64(geaendert ? 1 : 0)));
        // The old price is moved here on a change alone; otherwise the column stays NULL, as
        // init() left it.
        QCOMPARE(spalte("vorheriger_preis"), geaendert ? Wert(alt) : Wert());
        QCOMPARE(spalte("letzte_pruefung"), Wert(s("2026-03-01T08:00:05")));
    }

    void fehlschlag_dazwischen() {
        db->ergebnis_speichern(lesung(a, 10.0));
        // Without a price the last one stays at 10.0, but the status is replaced. That status then
        // keeps the step from 10.0 to 11.0 below from counting as a change.
        db->ergebnis_speichern(lesung(a, std::nullopt, s("Seite nicht erreichbar")));
        QCOMPARE(spalte("letzter_preis"), Wert(10.0));
        QCOMPARE(spalte("letzter_status"), Wert(s("Seite nicht erreichbar")));
        db->ergebnis_speichern(lesung(a, 11.0));
        QCOMPARE(spalte("letzter_preis"), Wert(11.0));
        QCOMPARE(spalte("vorheriger_preis"), Wert());
        QCOMPARE(spalte("geaendert"), Wert(qint64(0)));
        // A field change raises the flag also without a price; it is never cleared here, and a
        // later reading that changes nothing does not report the standing mark as its own.
        Datenbank::Lesung l = lesung(a, std::nullopt, s("Fehler"));
        l.feld_geaendert = true;
        QVERIFY(db->ergebnis_speichern(l));
        QCOMPARE(spalte("geaendert"), Wert(qint64(1)));
        QVERIFY(!db->ergebnis_speichern(lesung(a, 11.0)));
        QCOMPARE(spalte("geaendert"), Wert(qint64(1)));
        // Each of the five saves left a history row, including the two without a price.
        QCOMPARE(verlaufszahl(), qint64(5));
    }

    void aktionsspalten() {
        // The status is not "ok", yet the promotion columns are written: the presence of a price
        // decides, not the status.
        Datenbank::Lesung l = lesung(a, 2.0, s("Teilweise"));
        l.aktion = true;
        l.staffel = true;
        l.streichpreis = 2.5;
        // The cut to 60 counts characters, not bytes; "ä" takes two bytes in UTF-8.
        l.aktion_text = QString(100, QChar(u'ä'));
        l.aktionsart = QString();
        // Cut to 240 code points: 150 letters plus 90 emoji. Each emoji takes two QChar units, so
        // a cut at 240 units would keep just 45 of them.
        l.aktionspruefung = QString(150, u'x') + QString::fromUtf8("😀").repeated(150);
        l.feld_geaendert = false;
        db->ergebnis_speichern(l);
        QCOMPARE(spalte("letzte_aktion"), Wert(qint64(1)));
        QCOMPARE(spalte("letzte_staffel"), Wert(qint64(1)));
        QCOMPARE(spalte("letzter_streichpreis"), Wert(2.5));
        QCOMPARE(spalte("letzter_aktion_text"), Wert(QString(60, QChar(u'ä'))));
        // An empty kind of promotion is stored as "regulaer".
        QCOMPARE(spalte("letzte_aktionsart"), Wert(s("regulaer")));
        QCOMPARE(spalte("letzte_aktionspruefung"), Wert(QString(150, u'x') + QString::fromUtf8("😀").repeated(90)));
        QCOMPARE(spalte("letzte_waehrung"), Wert(s("EUR")));
        QCOMPARE(spalte("letzter_rohtext"), Wert(s("2 €")));
        QCOMPARE(spalte("geaendert"), Wert(qint64(0)));

        // Without a price the promotion columns stay; the history row records the promotion.
        l = lesung(a, std::nullopt, s("Blockiert"));
        l.aktion = false;
        l.aktionsart = s("aktion_mit_sehr_langem_namen_der_abgeschnitten_wird");
        db->ergebnis_speichern(l);
        // The reading said false, but without a price the source keeps the 1 from before.
        QCOMPARE(spalte("letzte_aktion"), Wert(qint64(1)));
        QCOMPARE(spalte("letzte_aktionsart"), Wert(s("regulaer")));
        l.aktion = true;
        db->ergebnis_speichern(l);
        const auto v = letzter_verlauf();
        QCOMPARE((*v)[u"aktion"], Wert(qint64(1)));
        QCOMPARE((*v)[u"preis"], Wert());
        QCOMPARE((*v)[u"waehrung"], Wert());
        QCOMPARE(spalte("letzte_aktion"), Wert(qint64(1)));

        l = lesung(a, 3.0);
        l.aktionsart = s("aktion_mit_sehr_langem_namen_der_abgeschnitten_wird");
        db->ergebnis_speichern(l);
        // The kind is cut to 24 characters.
        QCOMPARE(spalte("letzte_aktionsart"), Wert(s("aktion_mit_sehr_langem_n")));
        // The fresh reading does not set aktion, and since it has a price, the standing 1 is
        // cleared.
        QCOMPARE(spalte("letzte_aktion"), Wert(qint64(0)));
    }

    void werte_text() {
        db->ergebnis_speichern(lesung(a, 1.0));
        QCOMPARE((*letzter_verlauf())[u"werte_json"], Wert());
        Datenbank::Lesung l = lesung(a, 1.0);
        l.werte = Json::object();
        db->ergebnis_speichern(l);
        // An empty object is stored as NULL, just like values that were never set.
        QCOMPARE((*letzter_verlauf())[u"werte_json"], Wert());
        l.werte = Json::object();
        l.werte["Staffelpreis"] = "1,00 | 0,90";
        l.werte["Bezeichnung beim Händler"] = "Milch \"frisch\"";
        l.werte["Menge"] = 2.0;
        l.werte["Liste"] = Json::array({1, nullptr});
        l.werte["__aktionsart__"] = "aktion";
        db->ergebnis_speichern(l);
        // The keys stay in the order they were inserted, 2.0 keeps its decimal place, umlauts are
        // written as they are and a null inside a list survives.
        QCOMPARE((*letzter_verlauf())[u"werte_json"],
                 Wert(s("{\"Staffelpreis\":\"1,00 | 0,90\",\"Bezeichnung beim Händler\":\"Milch \\\"frisch\\\"\","
                        "\"Menge\":2.0,\"Liste\":[1,null],\"__aktionsart__\":\"aktion\"}")));
    }

    void nachweis_text() {
        // The status contains a mail address to show where it is replaced: the history and the
        // source keep the text as given, the evidence record does not.
        Datenbank::Lesung l = lesung(a, std::nullopt, s("Bitte anmelden: max@x.de"));
        l.werte = Json{{"Seitenstatus", "Bitte anmelden: max@x.de"}};
        db->ergebnis_speichern(l);
        const auto v = letzter_verlauf();
        QCOMPARE((*v)[u"status"], Wert(s("Bitte anmelden: max@x.de")));
        QCOMPARE((*v)[u"werte_json"], Wert(s("{\"Seitenstatus\":\"Bitte anmelden: max@x.de\"}")));
        const QString text = db::als_text((*v)[u"nachweis_json"]);
        // With no record handed in, the store builds one itself. The expected one is made from the
        // same source, values, status and profile, and must match as text.
        const Json erwartet = messnachweis::messnachweis_aus_abfrage(
            db->artikel(a), l.werte, nullptr, s(""), s(""), l.status, s("Markt Nord"));
        QCOMPARE(text, basis::json_qtext(erwartet, basis::JsonStil::kanonisch));
        const Json n = basis::json_lesen(text.toStdString());
        QVERIFY(messnachweis::nachweis_gueltig(n));
        QCOMPARE(n["status"], Json("nicht_uebernommen"));
        QCOMPARE(n["ergebnis_status"], Json("Bitte anmelden: [E-Mail entfernt]"));
        QCOMPARE(n["quelle"]["url"], Json("https://www.shop.test/p?seite=2"));
        QCOMPARE(n["quelle"]["profil"], Json("Markt Nord"));
        // The canonical form sorts the keys, so "entscheidung" comes first. This differs from
        // werte_json, which keeps insertion order.
        QVERIFY(text.startsWith(s("{\"entscheidung\":{\"grund\":\"kein_bestaetigter_preis\",\"uebernommen\":false},")));
        // Only the blocking text reaches the source.
        QCOMPARE(spalte("letzter_preis"), Wert());
        QCOMPARE(spalte("letzter_status"), Wert(s("Bitte anmelden: max@x.de")));

        // A handed-in record is stored as given; one that JSON cannot hold is left out.
        l = lesung(a, 5.0);
        // Keys are sorted at both levels, and the control character becomes an escape. The content
        // need not look like an evidence record.
        l.nachweis = Json{{"z", 1}, {"a", Json{{"y", 1.5}, {"b", "\x01"}}}};
        db->ergebnis_speichern(l);
        QCOMPARE((*letzter_verlauf())[u"nachweis_json"], Wert(s("{\"a\":{\"b\":\"\\u0001\",\"y\":1.5},\"z\":1}")));
        // Binary data has no JSON text form. The record becomes NULL, but the reading itself is
        // still stored with its price of 5.0.
        l.nachweis = Json::binary({1, 2, 3});
        db->ergebnis_speichern(l);
        QCOMPARE((*letzter_verlauf())[u"nachweis_json"], Wert());
        QCOMPARE((*letzter_verlauf())[u"preis"], Wert(5.0));
    }

    void gleiche_sekunde() {
        db->ergebnis_speichern(lesung(a, 1.0));
        db->ergebnis_speichern(lesung(a, 2.0));
        const auto zeilen = db->con.abfrage(u"SELECT id, zeitpunkt, preis FROM verlauf ORDER BY id");
        QCOMPARE(zeilen.size(), size_t(2));
        // Two readings in the same second are both kept; the time does not identify a history row.
        QCOMPARE(zeilen[0][u"zeitpunkt"], zeilen[1][u"zeitpunkt"]);
        QCOMPARE(zeilen[1][u"preis"], Wert(2.0));
    }

    void unbekannte_quelle() {
        // An id without a source raises an error, and neither an open transaction nor a history
        // row remains.
        QVERIFY_THROWS_EXCEPTION(db::SqlFehler, db->ergebnis_speichern(lesung(a + 99, 1.0)));
        QVERIFY(!db->con.in_transaktion());
        QCOMPARE(verlaufszahl(), qint64(0));
    }

    // A statement that fails after the source row was written takes the whole reading back,
    // also when the caller's own writes are pending in the open transaction.
    void fehler_rollt_zurueck() {
        db->ergebnis_speichern(lesung(a, 10.0));
        // The trigger fails the history insert for prices above 100, so the reading of 10.0 would
        // pass and 200.0 does not. ABORT undoes just the failing statement; the source row written
        // before it has to be taken back by the store.
        db->con.skript(u"CREATE TRIGGER sperre BEFORE INSERT ON verlauf WHEN NEW.preis > 100 "
                       u"BEGIN SELECT RAISE(ABORT, 'gesperrt'); END;");
        Datenbank::Lesung l = lesung(a, 200.0);
        l.feld_geaendert = true;
        QVERIFY_THROWS_EXCEPTION(db::SqlFehler, db->ergebnis_speichern(l));
        QVERIFY(!db->con.in_transaktion());
        QCOMPARE(spalte("letzter_preis"), Wert(10.0));
        QCOMPARE(spalte("vorheriger_preis"), Wert());
        QCOMPARE(spalte("geaendert"), Wert(qint64(0)));

        // Left uncommitted on purpose, so the next save runs inside the caller's transaction.
        db->con.ausfuehren(u"UPDATE artikel SET bezeichnung = 'vom Aufrufer' WHERE id = ?", {a});
        QVERIFY_THROWS_EXCEPTION(db::SqlFehler, db->ergebnis_speichern(l));
        // The caller's transaction must survive the error with its own write in it. The commit
        // then makes the new name permanent, while the price is still 10.0.
        QVERIFY(db->con.in_transaktion());
        db->con.commit();
        QCOMPARE(spalte("bezeichnung"), Wert(s("vom Aufrufer")));
        QCOMPARE(spalte("letzter_preis"), Wert(10.0));
        QCOMPARE(verlaufszahl(), qint64(1));
    }
};

QTEST_GUILESS_MAIN(TestLesung)
#include "test_lesung.moc"

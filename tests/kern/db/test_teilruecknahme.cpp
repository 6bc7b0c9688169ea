// Taking back the committed parts of a run that wrote the store in parts: what the part
// added, changed and deleted comes back as it was, newest part first, a later write of another
// connection to the same rows keeps what it wrote, a damaged or refused record is dropped
// without touching the store, and an opening takes the parts back before its repairs.
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "db/teilruecknahme.h"

#include <QDataStream>
#include <QIODevice>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>

#include <atomic>
#include <chrono>

using db::Datenbank;
using db::Verbindung;
using db::Wert;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

qint64 zahl(Verbindung& con, const QString& sql, const std::vector<Wert>& p = {}) {
    return db::als_ganz(con.wert(sql, p)).value_or(-1);
}

// Every row of the tables a part may touch, as text, in key order: two equal dumps are two
// equal stores.
QStringList auszug(Verbindung& con) {
    QStringList zeilen;
    for (const char* tabelle : {"artikel", "feld", "verlauf", "einstellungen", "eigene_staffel", "vk_verlauf"}) {
        for (const db::Zeile& z : con.abfrage(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QString::fromLatin1(tabelle)))) {
            QStringList werte;
            for (int i = 0; i < z.groesse(); ++i) werte << db::beschreibung(z.wert(i));
            zeilen << QString::fromLatin1(tabelle) + u':' + werte.join(u'|');
        }
    }
    return zeilen;
}

qint64 quelle(Datenbank& d, const QString& nummer, int verlauf) {
    Datenbank::NeuerArtikel a;
    a.eigene_nummer = nummer;
    a.bezeichnung = s("Akkuschrauber 18 V");
    a.url = s("https://www.shop-a.test/p/") + nummer;
    a.notiz = s("alt");
    const qint64 id = d.artikel_anlegen(a);
    for (int i = 0; i < verlauf; ++i)
        d.con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, waehrung, status) VALUES (?, ?, ?, 'EUR', 'ok')",
                         {id, QStringLiteral("2026-12-%1T10:00:00").arg(i + 1, 2, 10, QLatin1Char('0')), 10.0 + i});
    d.con.commit();
    return id;
}

// One part on `d`'s connection, as a run makes it: recorded, then its record stored with it.
template <typename F>
void teil(Datenbank& d, F arbeit) {
    db::Aufzeichnung aufzeichnung(d.con);
    db::Arbeitseinheit einheit(d.con);
    arbeit();
    db::teil_vormerken(d.con, aufzeichnung.ruecknahme());
    einheit.abschliessen();
}

}  // namespace

class TestTeilruecknahme : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<Datenbank> d;
    qint64 a = 0;

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        d = std::make_unique<Datenbank>();
        a = quelle(*d, s("A-1"), 3);
        d->einstellung_setzen(s("thema"), s("hell"));
    }
    void cleanup() {
        d.reset();
        ordner.reset();
    }

    // Two parts: rows added (with their fields), a source's text and readings changed, its
    // history deleted, a setting added and one changed. Taken back newest first, the store is
    // as before, and no record is left.
    void zwei_teile_zurueck() {
        const QStringList vorher = auszug(d->con);
        teil(*d, [&] {
            for (int i = 0; i < 3; ++i) {
                Datenbank::NeuerArtikel n;
                n.eigene_nummer = QStringLiteral("N-%1").arg(i);
                n.url = QStringLiteral("https://www.shop-b.test/p/%1").arg(i);
                n.felder = basis::Json::array({{{"name", "Preis"}, {"selektor", ".p"}, {"ist_preis", true}}});
                d->artikel_anlegen(n);
            }
            d->einstellung_setzen(s("neu_im_teil"), s("1"));
        });
        teil(*d, [&] {
            d->artikel_aktualisieren(a, {{s("url"), s("https://www.shop-a.test/neu")}});
            d->artikel_daten_zuruecksetzen(a);
            d->con.ausfuehren(u"UPDATE artikel SET bezeichnung = 'Bohrhammer', notiz = NULL WHERE id = ?", {a});
            d->einstellung_setzen(s("thema"), s("dunkel"));
        });
        QCOMPARE(zahl(d->con, s("SELECT COUNT(*) FROM teilruecknahme")), 2);
        QVERIFY(auszug(d->con) != vorher);

        const db::Ruecknahmestand stand = db::teile_zuruecknehmen(d->con);
        QCOMPARE(stand.zurueckgenommen, 2);
        QCOMPARE(stand.offen, 0);
        QCOMPARE(auszug(d->con), vorher);
        QVERIFY(!db::teile_offen(d->con));
        // A second take-back finds nothing.
        QCOMPARE(db::teile_zuruecknehmen(d->con).zurueckgenommen, 0);
    }

    // Another connection wrote after the part: to a column the part changed, to one it did not,
    // a new history row, and it deleted a row the part added. Its writes stay; the rest of the
    // part goes.
    void spaetere_schreiber_behalten_ihres() {
        qint64 n = 0;
        teil(*d, [&] {
            d->con.ausfuehren(u"UPDATE artikel SET bezeichnung = 'Bohrhammer', notiz = 'vom Import' WHERE id = ?", {a});
            Datenbank::NeuerArtikel neu;
            neu.eigene_nummer = s("N-1");
            neu.url = s("https://www.shop-b.test/p/1");
            n = d->artikel_anlegen(neu);
        });
        {
            Verbindung andere(d->pfad);
            andere.ausfuehren(u"PRAGMA foreign_keys = ON");
            andere.ausfuehren(u"UPDATE artikel SET notiz = 'vom Nutzer', letzter_preis = 9.99 WHERE id = ?", {a});
            andere.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, status) VALUES (?, '2027-01-02T09:00:00', 9.99, 'ok')",
                              {a});
            andere.ausfuehren(u"DELETE FROM artikel WHERE id = ?", {n});
            andere.commit();
        }
        QCOMPARE(db::teile_zuruecknehmen(d->con).zurueckgenommen, 1);
        const auto z = d->con.erste(u"SELECT bezeichnung, notiz, letzter_preis FROM artikel WHERE id = ?", {a});
        QVERIFY(z);
        QCOMPARE(db::als_text(z->wert(u"bezeichnung")), s("Akkuschrauber 18 V"));
        QCOMPARE(db::als_text(z->wert(u"notiz")), s("vom Nutzer"));
        QCOMPARE(db::als_zahl(z->wert(u"letzter_preis")).value_or(0), 9.99);
        QCOMPARE(zahl(d->con, s("SELECT COUNT(*) FROM verlauf WHERE artikel_id = ?"), {a}), 4);
        QCOMPARE(zahl(d->con, s("SELECT COUNT(*) FROM artikel WHERE eigene_nummer = 'N-1'")), 0);
    }

    // The part deleted a source's history; the source itself was deleted afterwards by another
    // writer: its history stays away (no row without its article), and the rest comes back.
    void ohne_eltern_bleibt_weg() {
        const qint64 b = quelle(*d, s("B-1"), 2);
        teil(*d, [&] {
            d->artikel_daten_zuruecksetzen(a);
            d->artikel_daten_zuruecksetzen(b);
        });
        d->artikel_loeschen(a);
        QCOMPARE(db::teile_zuruecknehmen(d->con).zurueckgenommen, 1);
        QCOMPARE(zahl(d->con, s("SELECT COUNT(*) FROM verlauf WHERE artikel_id = ?"), {a}), 0);
        QCOMPARE(zahl(d->con, s("SELECT COUNT(*) FROM verlauf WHERE artikel_id = ?"), {b}), 2);
        QCOMPARE(zahl(d->con, s("PRAGMA foreign_key_check")), -1);
    }

    // Two parts changed the same column one after the other: taken back newest first, the value
    // before the run comes back (oldest first would leave the first part's value).
    void eine_spalte_in_zwei_teilen() {
        teil(*d, [&] { d->con.ausfuehren(u"UPDATE artikel SET notiz = 'erster Teil' WHERE id = ?", {a}); });
        teil(*d, [&] { d->con.ausfuehren(u"UPDATE artikel SET notiz = 'zweiter Teil' WHERE id = ?", {a}); });
        QCOMPARE(db::teile_zuruecknehmen(d->con).zurueckgenommen, 2);
        QCOMPARE(db::als_text(d->con.wert(u"SELECT notiz FROM artikel WHERE id = ?", {a})), s("alt"));
    }

    // A part deleted a source's history and then the source: the record names the history rows
    // before their article, so they come back only in a further round after it.
    void kind_vor_den_eltern() {
        const QStringList vorher = auszug(d->con);
        teil(*d, [&] {
            d->con.ausfuehren(u"DELETE FROM verlauf WHERE artikel_id = ?", {a});
            d->con.ausfuehren(u"DELETE FROM artikel WHERE id = ?", {a});
        });
        QCOMPARE(zahl(d->con, s("SELECT COUNT(*) FROM artikel WHERE id = ?"), {a}), 0);
        QCOMPARE(db::teile_zuruecknehmen(d->con).zurueckgenommen, 1);
        QCOMPARE(zahl(d->con, s("SELECT COUNT(*) FROM verlauf WHERE artikel_id = ?"), {a}), 3);
        QCOMPARE(auszug(d->con), vorher);
    }

    // A record whose statement the store refuses as such (a key of 1,001 columns: "Expression
    // tree is too large") is dropped, not kept to block every later take-back, and the records
    // beside it are still taken back.
    void abgewiesener_satz_wird_verworfen() {
        teil(*d, [&] { d->einstellung_setzen(s("thema"), s("dunkel")); });
        QByteArray daten;
        {
            QDataStream aus(&daten, QIODevice::WriteOnly);
            aus.setVersion(QDataStream::Qt_6_0);
            aus << quint32(0x4B524E31) << quint32(1);
            aus << quint8(1) << QByteArray("artikel") << quint32(1001);
            for (int i = 0; i < 1001; ++i) aus << quint32(0) << quint8(1) << qint64(a);
            aus << quint32(0);
        }
        d->con.ausfuehren(u"INSERT INTO teilruecknahme (daten) VALUES (?)", {daten});
        d->con.commit();
        const db::Ruecknahmestand stand = db::teile_zuruecknehmen(d->con);
        QCOMPARE(stand.verworfen, 1);
        QCOMPARE(stand.zurueckgenommen, 1);
        QVERIFY(!db::teile_offen(d->con));
        QCOMPARE(zahl(d->con, s("SELECT COUNT(*) FROM artikel WHERE id = ?"), {a}), 1);
        QCOMPARE(d->einstellung(s("thema")), s("hell"));
    }

    // One part whose rows the store takes in part: a setting set back, a row in a table the
    // store does not have, a column the table does not have, an added row that breaks a
    // constraint. Each dropped row has its own line in the log with its reason; the part counts
    // as taken back for what it set back. A part of which nothing fits counts as dropped.
    void verworfene_zeilen_im_log() {
        d->einstellung_setzen(s("thema"), s("dunkel"));
        QByteArray daten;
        {
            QDataStream aus(&daten, QIODevice::WriteOnly);
            aus.setVersion(QDataStream::Qt_6_0);
            aus << quint32(0x4B524E31) << quint32(5);
            // einstellungen (schluessel, wert): "thema" back from "dunkel" to "hell".
            aus << quint8(2) << QByteArray("einstellungen") << quint32(1) << quint32(0) << quint8(3) << QByteArray("thema");
            aus << quint32(1) << quint32(1) << quint8(3) << QByteArray("hell") << quint8(3) << QByteArray("dunkel");
            aus << quint8(1) << QByteArray("gibt_es_nicht") << quint32(1) << quint32(0) << quint8(1) << qint64(1) << quint32(0);
            aus << quint8(1) << QByteArray("artikel") << quint32(1) << quint32(999) << quint8(1) << qint64(a) << quint32(0);
            // A deleted row coming back under a key that is taken.
            aus << quint8(3) << QByteArray("einstellungen") << quint32(1) << quint32(0) << quint8(3) << QByteArray("thema");
            aus << quint32(2) << quint32(0) << quint8(3) << QByteArray("thema") << quint32(1) << quint8(3) << QByteArray("x");
            // A statement SQLite refuses as such: a key of 1,001 columns ("Expression tree is too large").
            aus << quint8(1) << QByteArray("artikel") << quint32(1001);
            for (int i = 0; i < 1001; ++i) aus << quint32(0) << quint8(1) << qint64(a);
            aus << quint32(0);
        }
        d->con.ausfuehren(u"INSERT INTO teilruecknahme (daten) VALUES (?)", {daten});
        d->con.commit();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(s("^Rücknahme \\d+: Zeile in gibt_es_nicht verworfen \\(keine Tabelle")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(s("^Rücknahme \\d+: Zeile in artikel verworfen \\(Spalte, die")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(s("^Rücknahme \\d+: Zeile in einstellungen verworfen \\(.*UNIQUE")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(s("^Rücknahme \\d+: Zeile in artikel verworfen \\(.*too large")));
        db::Ruecknahmestand stand = db::teile_zuruecknehmen(d->con);
        QCOMPARE(stand.zurueckgenommen, 1);
        QCOMPARE(stand.verworfen, 0);
        QCOMPARE(d->einstellung(s("thema")), s("hell"));
        QCOMPARE(zahl(d->con, s("SELECT COUNT(*) FROM artikel WHERE id = ?"), {a}), 1);

        // Nothing of this one fits.
        daten.clear();
        {
            QDataStream aus(&daten, QIODevice::WriteOnly);
            aus.setVersion(QDataStream::Qt_6_0);
            aus << quint32(0x4B524E31) << quint32(1);
            aus << quint8(1) << QByteArray("artikel") << quint32(1) << quint32(999) << quint8(1) << qint64(a) << quint32(0);
        }
        d->con.ausfuehren(u"INSERT INTO teilruecknahme (daten) VALUES (?)", {daten});
        d->con.commit();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(s("^Rücknahme \\d+: Zeile in artikel verworfen")));
        stand = db::teile_zuruecknehmen(d->con);
        QCOMPARE(stand.zurueckgenommen, 0);
        QCOMPARE(stand.verworfen, 1);
        QVERIFY(!db::teile_offen(d->con));
    }

    // A take-back that meets a store another connection holds (an import of another process)
    // keeps every record for a later try and changes nothing; once the lock is gone it takes
    // them back. Dropping a record there would lose the way back for good.
    void besetzt_bleibt_der_satz() {
        teil(*d, [&] { d->einstellung_setzen(s("thema"), s("dunkel")); });
        teil(*d, [&] { d->einstellung_setzen(s("neu"), s("1")); });
        Verbindung halter(d->pfad);
        halter.ausfuehren(u"BEGIN IMMEDIATE");
        d->con.wartezeit_setzen(0);
        bool besetzt = false;
        try {
            db::teile_zuruecknehmen(d->con);
        } catch (const db::SqlFehler& f) {
            besetzt = f.ist_busy();
        }
        QVERIFY(besetzt);
        d->con.rollback();
        halter.rollback();
        // The lock goes while the take-back would wait a second time: a take-back that went on
        // after the first busy answer (to drop the record) would get in then. On a clock that
        // moves 10 ms per round of a wait, the first wait of 100 ms ends within 11 rounds.
        static std::atomic<qint64> ticks{0};
        ticks = 0;
        db::detail::warteuhr_setzen([] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(10 * ticks.fetch_add(1))); });
        const auto uhr_zurueck = qScopeGuard([] { db::detail::warteuhr_setzen(nullptr); });
        halter.ausfuehren(u"BEGIN IMMEDIATE");
        d->con.wartezeit_setzen(100);
        int runden = 0;
        d->con.beim_warten([&] {
            if (++runden == 14) halter.rollback();
        });
        besetzt = false;
        try {
            db::teile_zuruecknehmen(d->con);
        } catch (const db::SqlFehler& f) {
            besetzt = f.ist_busy();
        }
        d->con.beim_warten({});
        QVERIFY(besetzt);
        QVERIFY2(runden < 14, qPrintable(QString::number(runden)));
        d->con.rollback();
        if (halter.in_transaktion()) halter.rollback();
        QCOMPARE(zahl(d->con, s("SELECT COUNT(*) FROM teilruecknahme")), 2);
        QCOMPARE(zahl(d->con, s("SELECT COUNT(*) FROM teilruecknahme")), 2);
        QCOMPARE(d->einstellung(s("thema")), s("dunkel"));
        // The opening's own take-back meets the lock the same way and keeps them too.
        halter.ausfuehren(u"BEGIN IMMEDIATE");
        Datenbank::zurueckgenommene_importteile_abholen();
        d->unterbrochene_importteile_zuruecknehmen();
        QCOMPARE(Datenbank::zurueckgenommene_importteile_abholen(), 0);
        halter.rollback();
        QCOMPARE(zahl(d->con, s("SELECT COUNT(*) FROM teilruecknahme")), 2);
        d->con.wartezeit_setzen(5000);
        d->unterbrochene_importteile_zuruecknehmen();
        QCOMPARE(Datenbank::zurueckgenommene_importteile_abholen(), 2);
        QCOMPARE(d->einstellung(s("thema")), s("hell"));
        QCOMPARE(d->einstellung(s("neu"), s("fehlt")), s("fehlt"));
    }

    // A run of an earlier version ended amid its parts; the opening of the store takes them back
    // before its repairs: the repair that fills an empty picture field from the source's picture
    // address would otherwise write the columns the part emptied, and the take-back would keep
    // them as another writer's. The store is as before the run, table by table.
    void oeffnung_nimmt_vor_den_reparaturen_zurueck() {
        d->con.ausfuehren(u"UPDATE artikel SET bild_url = 'https://www.shop-a.test/b/1.jpg' WHERE id = ?", {a});
        if (zahl(d->con, s("SELECT COUNT(*) FROM feld WHERE artikel_id = ? AND name = ?"), {a, db::PRODUKTBILD_NAME}) == 0)
            d->con.ausfuehren(u"INSERT INTO feld (artikel_id, name, selektor, ist_preis, sortierung) VALUES (?, ?, '@image', 0, 9)",
                              {a, db::PRODUKTBILD_NAME});
        d->con.ausfuehren(u"UPDATE feld SET letzter_wert = 'https://www.shop-a.test/b/0.jpg', "
                          u"letzter_status = 'Produktseite nicht gefunden (HTTP 404)' WHERE artikel_id = ? AND name = ?",
                          {a, db::PRODUKTBILD_NAME});
        d->con.commit();
        d.reset();
        d = std::make_unique<Datenbank>();
        const QStringList vorher = auszug(d->con);
        teil(*d, [&] {
            d->con.ausfuehren(u"UPDATE feld SET letzter_wert = NULL, letzter_status = NULL WHERE artikel_id = ?", {a});
            d->con.ausfuehren(u"UPDATE artikel SET url = 'https://www.shop-a.test/umgezogen' WHERE id = ?", {a});
        });
        Datenbank::zurueckgenommene_importteile_abholen();
        d.reset();
        d = std::make_unique<Datenbank>();
        QCOMPARE(Datenbank::zurueckgenommene_importteile_abholen(), 1);
        QCOMPARE(auszug(d->con), vorher);
    }

    // A deadline that has passed begins no part: all stay for later.
    void frist() {
        for (int i = 0; i < 3; ++i) teil(*d, [&] { d->einstellung_setzen(QStringLiteral("k%1").arg(i), s("v")); });
        const auto stand = db::teile_zuruecknehmen(d->con, std::chrono::steady_clock::now() - std::chrono::seconds(1));
        QCOMPARE(stand.zurueckgenommen, 0);
        QCOMPARE(stand.offen, 3);
        QCOMPARE(zahl(d->con, s("SELECT COUNT(*) FROM einstellungen WHERE schluessel LIKE 'k_'")), 3);
        QCOMPARE(db::teile_zuruecknehmen(d->con).zurueckgenommen, 3);
        QCOMPARE(zahl(d->con, s("SELECT COUNT(*) FROM einstellungen WHERE schluessel LIKE 'k_'")), 0);
    }

    // A damaged record (cut, another kind, counts beyond its size, a name that is no table of
    // the store, a statement in a name) is dropped and the store stays as it is.
    void beschaedigt_data() {
        QTest::addColumn<QString>("art");
        for (const char* art : {"leer", "abgeschnitten", "kennung", "riesige Anzahl", "fremde Tabelle", "Anweisung im Namen",
                                "Zufall"})
            QTest::newRow(art) << s(art);
    }
    void beschaedigt() {
        QFETCH(QString, art);
        // A valid record of a part that changed the setting "thema".
        QByteArray daten;
        {
            db::Aufzeichnung aufzeichnung(d->con);
            db::Arbeitseinheit einheit(d->con);
            d->einstellung_setzen(s("thema"), s("dunkel"));
            daten = aufzeichnung.ruecknahme();
            // Rolled back: only the record is kept.
        }
        QVERIFY(!daten.isEmpty());
        QVERIFY(daten.contains("einstellungen"));
        d->einstellung_setzen(s("thema"), s("dunkel"));
        if (art == u"leer") daten = QByteArray("");
        if (art == u"abgeschnitten") daten.chop(3);
        if (art == u"kennung") daten[0] = 'X';
        if (art == u"riesige Anzahl") {
            daten[4] = char(0x7f);
            daten[5] = char(0xff);
        }
        if (art == u"fremde Tabelle") daten.replace("einstellungen", "sqlite_master");
        if (art == u"Anweisung im Namen") daten.replace("einstellungen", "x\";DROP  T");
        if (art == u"Zufall") {
            QRandomGenerator zufall(42);
            for (int i = 0; i < 6; ++i) daten[int(zufall.bounded(qsizetype(8), daten.size()))] = char(zufall.bounded(256));
        }
        const QStringList vorher = auszug(d->con);
        d->con.ausfuehren(u"INSERT INTO teilruecknahme (daten) VALUES (?)", {daten});
        d->con.commit();
        // Dropped with a line in the log, and not counted as taken back.
        if (art != u"Zufall") QTest::ignoreMessage(QtWarningMsg, QRegularExpression(s("^Rücknahme \\d+: .*verworfen")));
        const db::Ruecknahmestand stand = db::teile_zuruecknehmen(d->con);
        QCOMPARE(stand.zurueckgenommen + stand.verworfen, 1);
        if (art != u"Zufall") QCOMPARE(stand.verworfen, 1);
        QVERIFY(!db::teile_offen(d->con));
        if (art != u"Zufall") QCOMPARE(auszug(d->con), vorher);
        QCOMPARE(zahl(d->con, s("SELECT COUNT(*) FROM sqlite_master WHERE name = 'artikel'")), 1);
    }

    // Many damaged forms of a real record, one after another on the same store: none crashes
    // the take-back or leaves its record behind, and no table goes.
    void zufaellig_beschaedigt() {
        QByteArray daten;
        {
            db::Aufzeichnung aufzeichnung(d->con);
            db::Arbeitseinheit einheit(d->con);
            d->artikel_daten_zuruecksetzen(a);
            d->con.ausfuehren(u"UPDATE artikel SET bezeichnung = 'x' WHERE id = ?", {a});
            d->einstellung_setzen(s("neu"), s("1"));
            daten = aufzeichnung.ruecknahme();
        }
        QRandomGenerator zufall(7);
        const qint64 tabellen = zahl(d->con, s("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'"));
        for (int runde = 0; runde < 300; ++runde) {
            QByteArray kaputt = daten;
            const int wie = int(zufall.bounded(3));
            if (wie == 0) kaputt.truncate(int(zufall.bounded(kaputt.size())));
            for (int i = 0, n = int(zufall.bounded(1, 5)); wie > 0 && i < n; ++i)
                kaputt[int(zufall.bounded(kaputt.size()))] = char(zufall.bounded(256));
            d->con.ausfuehren(u"INSERT INTO teilruecknahme (daten) VALUES (?)", {kaputt});
            d->con.commit();
            db::teile_zuruecknehmen(d->con);
            QVERIFY2(!db::teile_offen(d->con), qPrintable(QString::number(runde)));
        }
        QCOMPARE(zahl(d->con, s("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'")), tabellen);
    }
};

QTEST_GUILESS_MAIN(TestTeilruecknahme)
#include "test_teilruecknahme.moc"

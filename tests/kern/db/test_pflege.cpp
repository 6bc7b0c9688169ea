// Upkeep of the whole file (compacting, deleting all data) and the start-up repairs of the
// stored readings (last prices and field values from the history, page notices, receipts).
#include "basis/fehler.h"
#include "bib/werte.h"
#include "bib/datenordner.h"
#include "bib/kindprozess.h"
#include "db/datenbank.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

using db::Datenbank;
using db::Verbindung;
using db::Wert;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

qint64 anzahl(Verbindung& con, const QString& sql) { return db::als_ganz(con.wert(sql)).value_or(-1); }

void schreiben(const QString& pfad, const QByteArray& inhalt) {
    QDir().mkpath(QFileInfo(pfad).path());
    QFile f(pfad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(inhalt);
}

qint64 quelle(Datenbank& d, const QString& nummer, const Wert& letzter_preis = Wert{}) {
    d.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, letzter_preis) VALUES (?, ?, ?)",
                     {nummer, s("https://shop.test/") + nummer, letzter_preis});
    return d.con.letzte_id();
}

qint64 feld(Datenbank& d, qint64 artikel, const QString& name, bool ist_preis, const Wert& wert, const Wert& status) {
    d.con.ausfuehren(u"INSERT INTO feld (artikel_id, name, ist_preis, letzter_wert, letzte_zahl, letzter_status) VALUES (?, ?, ?, ?, 9.99, ?)",
                     {artikel, name, qint64(ist_preis), wert, status});
    return d.con.letzte_id();
}

void verlauf(Datenbank& d, qint64 artikel, const QString& zeit, const Wert& preis, const Wert& werte_json = Wert{},
             const QString& waehrung = s("EUR"), const QString& status = s("ok")) {
    d.con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, waehrung, rohtext, status, werte_json) VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {artikel, zeit, preis, waehrung, s("roh ") + zeit, status, werte_json});
}

qint64 beleg(Datenbank& d, qint64 artikel, const QString& bild) {
    d.con.ausfuehren(u"INSERT INTO preisbeleg (artikel_id, zeitpunkt, alter_preis, neuer_preis, aenderung_prozent, bild_datei) "
                     u"VALUES (?, '2025-01-01T00:00:00', 1, 2, 100, ?)",
                     {artikel, bild});
    return d.con.letzte_id();
}

// A store with rows enough for the compaction to look at its flag many times, three quarters
// of them deleted, so that compacting is worth it.
void ballast_anlegen(Datenbank& d) {
    d.con.ausfuehren(u"CREATE TABLE ballast (id INTEGER PRIMARY KEY, x BLOB)");
    d.con.ausfuehren(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
                     u"INSERT INTO ballast (x) SELECT randomblob(100) FROM n");
    d.con.commit();
    d.con.ausfuehren(u"DELETE FROM ballast WHERE id % 4 <> 0");
    d.con.commit();
}

// A reader for German price texts, enough for these tests: "2,49 €" gives 2.49.
}  // namespace

class TestPflege : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    QString datei;
    QString belegordner;

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        datei = ordner->datei(s("test.db"));
        belegordner = db::data_dir() + s("/preisbelege");
    }
    void cleanup() {
        ordner.reset();
    }

    // ---- compacting

    void optimieren_misst_datei_und_begleiter() {
        Datenbank d(datei);
        d.con.ausfuehren(u"CREATE TABLE ballast (x BLOB)");
        for (int i = 0; i < 50; ++i) d.con.ausfuehren(u"INSERT INTO ballast VALUES (zeroblob(8192))");
        d.con.commit();
        d.con.ausfuehren(u"DELETE FROM ballast");
        d.con.commit();

        // Left open by someone: committed first, so it survives the compaction.
        d.con.ausfuehren(u"INSERT INTO einstellungen VALUES ('offen', '1')");
        const db::Groessen g = d.datenbank_optimieren();
        QVERIFY(g.vorher >= 50 * 8192);
        // The open file keeps its write-ahead log beside it, emptied by the compaction.
        QCOMPARE(QFileInfo(datei + s("-wal")).size(), 0);
        // The log's shared-memory index is no data and counts for nothing.
        QCOMPARE(g.nachher, QFileInfo(datei).size());
        QVERIFY(g.nachher < g.vorher);
        QCOMPARE(g.frei, g.vorher - g.nachher);
        QCOMPARE(Verbindung::nur_lesen(datei).wert(u"SELECT wert FROM einstellungen WHERE schluessel = 'offen'"), Wert(s("1")));

        // Nothing left to free: 0, never negative; the log counts when it exists.
        d.con.ausfuehren(u"INSERT INTO einstellungen VALUES ('noch', '1')");
        d.con.commit();
        const qint64 mit_log = QFileInfo(datei).size() + QFileInfo(datei + s("-wal")).size();
        QVERIFY(QFileInfo(datei + s("-wal")).size() > 0);
        const db::Groessen h = d.datenbank_optimieren();
        QCOMPARE(h.vorher, mit_log);
        QCOMPARE(h.frei, std::max<qint64>(0, h.vorher - h.nachher));
    }

    // The rebuild in a worker on a connection of its own: finished, it frees what the rebuild
    // on the program's connection frees and measures alike; stopped before or amid the VACUUM,
    // it throws Verdichtungsabbruch and the file holds what it held, page for page.
    void nebenher_verdichten_data() {
        QTest::addColumn<int>("halt");  // -1: never stopped; 0: before the VACUUM; n: at its n-th look
        QTest::newRow("fertig") << -1;
        QTest::newRow("vor dem VACUUM") << 0;
        QTest::newRow("mitten im VACUUM") << 3;
    }
    void nebenher_verdichten() {
        QFETCH(int, halt);
        Datenbank d(datei);
        d.con.ausfuehren(u"CREATE TABLE ballast (id INTEGER PRIMARY KEY, x BLOB)");
        // Rows enough for the VACUUM to look at the flag a few times.
        d.con.ausfuehren(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
                         u"INSERT INTO ballast (x) SELECT randomblob(100) FROM n");
        quelle(d, s("N-1"), 2.5);
        d.con.commit();
        d.con.ausfuehren(u"DELETE FROM ballast WHERE id % 4 <> 0");
        d.con.commit();
        auto inhalt = [&] {
            return db::als_text(d.con.wert(u"SELECT (SELECT COUNT(*) || ':' || SUM(length(x)) || ':' || "
                                           u"group_concat(id || '/' || hex(substr(x, 1, 16)), ',') FROM "
                                           u"(SELECT * FROM ballast ORDER BY id)) || ';' || "
                                           u"(SELECT group_concat(eigene_nummer || '=' || letzter_preis) FROM artikel)"));
        };
        // Left open: the preparation commits it, so that it holds no lock against the worker.
        d.con.ausfuehren(u"INSERT INTO einstellungen VALUES ('offen', '1')");
        QVERIFY(d.verdichten_nebenher_vorbereiten());
        QVERIFY(!d.con.in_transaktion());
        const QString inhalt_vorher = inhalt();
        const qint64 frei_vorher = anzahl(d.con, s("PRAGMA freelist_count"));
        const qint64 seiten_vorher = anzahl(d.con, s("PRAGMA page_count"));

        std::atomic<bool> abbruch = halt == 0;
        int blicke = 0;
        db::Groessen g;
        bool abgebrochen = false;
        QString fehler;
        std::jthread faden([&] {
            try {
                g = Datenbank::verdichten_nebenher(datei, abbruch, [&] {
                    if (++blicke == halt) abbruch = true;
                });
            } catch (const db::Verdichtungsabbruch&) {
                abgebrochen = true;
            } catch (const std::exception& e) {
                fehler = basis::fehlertext(e);
            }
        });
        faden.join();
        QVERIFY2(fehler.isEmpty(), qPrintable(fehler));
        QCOMPARE(abgebrochen, halt >= 0);
        if (halt > 0) QCOMPARE(blicke, halt);
        QCOMPARE(db::als_text(d.con.wert(u"PRAGMA integrity_check")), s("ok"));
        QCOMPARE(inhalt(), inhalt_vorher);
        QCOMPARE(d.con.wert(u"SELECT wert FROM einstellungen WHERE schluessel = 'offen'"), Wert(s("1")));
        if (halt >= 0) {
            QCOMPARE(anzahl(d.con, s("PRAGMA freelist_count")), frei_vorher);
            QCOMPARE(anzahl(d.con, s("PRAGMA page_count")), seiten_vorher);
        } else {
            QCOMPARE(anzahl(d.con, s("PRAGMA freelist_count")), 0);
            QVERIFY(anzahl(d.con, s("PRAGMA page_count")) < seiten_vorher);
            QVERIFY(g.vorher >= seiten_vorher * anzahl(d.con, s("PRAGMA page_size")));
            QCOMPARE(QFileInfo(datei + s("-wal")).size(), 0);
            // The log's shared-memory index is no data and counts for nothing.
        QCOMPARE(g.nachher, QFileInfo(datei).size());
            QVERIFY(g.nachher < g.vorher);
            QCOMPARE(g.frei, g.vorher - g.nachher);
        }
        // The worker's lock and its mark are gone: the program's connection writes at once.
        d.con.wartezeit_setzen(0);
        d.con.ausfuehren(u"INSERT INTO einstellungen VALUES ('danach', '1')");
        d.con.commit();
    }

    // While the worker rebuilds, a write of the program's connection waits for its end instead
    // of failing after its own wait time, and lands in the rebuilt file.
    void nebenher_verdichten_schreiben_wartet() {
        Datenbank d(datei);
        d.con.ausfuehren(u"CREATE TABLE ballast (id INTEGER PRIMARY KEY, x BLOB)");
        d.con.ausfuehren(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
                         u"INSERT INTO ballast (x) SELECT randomblob(100) FROM n");
        d.con.commit();
        d.con.ausfuehren(u"DELETE FROM ballast WHERE id > 10000");
        d.con.commit();
        QVERIFY(d.verdichten_nebenher_vorbereiten());
        d.con.wartezeit_setzen(20);
        std::atomic<bool> abbruch = false;
        QSemaphore im_vacuum;
        bool erster = true;
        QString fehler;
        std::jthread faden([&] {
            try {
                Datenbank::verdichten_nebenher(datei, abbruch, [&] {
                    if (!erster) return;
                    erster = false;
                    im_vacuum.release();
                    // Holds the lock well beyond the program's wait time.
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                });
            } catch (const std::exception& e) {
                fehler = basis::fehlertext(e);
            }
        });
        QVERIFY(im_vacuum.tryAcquire(1, 20000));
        QString schreibfehler;
        try {
            d.con.ausfuehren(u"INSERT INTO einstellungen VALUES ('waehrenddessen', '1')");
            d.con.commit();
        } catch (const std::exception& e) {
            schreibfehler = basis::fehlertext(e);
        }
        faden.join();
        QVERIFY2(schreibfehler.isEmpty(), qPrintable(schreibfehler));
        QVERIFY2(fehler.isEmpty(), qPrintable(fehler));
        QCOMPARE(d.con.wert(u"SELECT wert FROM einstellungen WHERE schluessel = 'waehrenddessen'"), Wert(s("1")));
        QVERIFY(anzahl(d.con, s("PRAGMA freelist_count")) <= 1);
    }

    // A save of the program's connection while the compaction's worker is held (in its copy,
    // or in its write-back, which holds the write lock): the save returns and the window's
    // loop turns on while the worker is still held; the value is in the compacted store, also
    // for the next start, since a copy that missed it is made anew instead of written back.
    void nebenher_verdichten_speichern_haelt_nicht_auf_data() {
        QTest::addColumn<bool>("im_zurueckschreiben");
        QTest::newRow("in der Kopie") << false;
        QTest::newRow("im Zurückschreiben") << true;
    }
    void nebenher_verdichten_speichern_haelt_nicht_auf() {
        QFETCH(bool, im_zurueckschreiben);
        Datenbank d(datei);
        ballast_anlegen(d);
        QVERIFY(d.verdichten_nebenher_vorbereiten());
        const qint64 seiten_vorher = anzahl(d.con, s("PRAGMA page_count"));
        std::atomic<bool> abbruch = false;
        QSemaphore gehalten, los, im_teil, weiter;
        std::atomic<int> teile = 0;
        std::atomic<bool> fertig = false;
        bool erster_schritt = true, erster_teil = true;
        QString fehler;
        std::jthread faden([&] {
            try {
                Datenbank::verdichten_nebenher(
                    datei, abbruch,
                    [&] {
                        // In the write-back row the hold is in the second copy, after the
                        // worker gave way.
                        if (!erster_schritt || (im_zurueckschreiben && erster_teil)) return;
                        erster_schritt = false;
                        gehalten.release();
                        los.tryAcquire(1, 60000);
                    },
                    [&] {
                        ++teile;
                        if (!im_zurueckschreiben || !erster_teil) return;
                        erster_teil = false;
                        // Holds the write lock until the program's save waits for it.
                        im_teil.release();
                        weiter.tryAcquire(1, 60000);
                    });
            } catch (const std::exception& e) {
                fehler = basis::fehlertext(e);
            }
            fertig = true;
        });
        QVERIFY((im_zurueckschreiben ? im_teil : gehalten).tryAcquire(1, 20000));
        d.con.beim_warten([&] {
            if (weiter.available() == 0) weiter.release();
        });

        int takte = 0;
        QTimer takt;
        QObject::connect(&takt, &QTimer::timeout, [&] { ++takte; });
        takt.start(1);
        bool gespeichert = false;
        int takte_beim_speichern = -1;
        QTimer::singleShot(0, [&] {
            d.einstellung_setzen(s("waehrenddessen"), s("1"));
            gespeichert = true;
            takte_beim_speichern = takte;
        });
        QTRY_VERIFY_WITH_TIMEOUT(gespeichert, 20000);
        // The worker is held until the test lets it go: the loop turns on meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(takte >= takte_beim_speichern + 3, 20000);
        if (im_zurueckschreiben) QVERIFY(gehalten.tryAcquire(1, 20000));
        QVERIFY(!fertig);
        los.release();
        faden.join();
        d.con.beim_warten({});
        QVERIFY2(fehler.isEmpty(), qPrintable(fehler));
        QVERIFY(teile > 1);
        QCOMPARE(d.einstellung(s("waehrenddessen")), s("1"));
        QVERIFY(anzahl(d.con, s("PRAGMA page_count")) < seiten_vorher);
        QVERIFY(!QFileInfo::exists(datei + s(".verdichtet")));
        QCOMPARE(db::als_text(d.con.wert(u"PRAGMA integrity_check")), s("ok"));
        d.schliessen();
        const auto [code, text] = testbib::kindprozess(s("kind_liest_einstellung"), s("waehrenddessen"), datei);
        QVERIFY2(code == 0, qPrintable(text.right(2000)));
    }
    // The next start's reading of a setting (a child process of this test).
    void kind_liest_einstellung() {
        const QString schluessel = qEnvironmentVariable("KELVARO_KIND_SCHRITT");
        if (schluessel.isEmpty()) QSKIP("only as a child process");
        Datenbank d(qEnvironmentVariable("KELVARO_KIND_DATEN"));
        QCOMPARE(d.einstellung(schluessel), s("1"));
    }

    // A reader of another connection that holds the log when the compaction has written back
    // (its snapshot older than every page of the log, so nothing can be copied into the file
    // under it): the log is emptied once the reader has gone, and the sizes tell the compacted
    // store; a reader that stays keeps the log, and what was freed is the store's shrink all the
    // same, the log emptied later on the program's connection.
    void verdichten_leert_log_nach_dem_leser_data() {
        QTest::addColumn<bool>("geht");
        QTest::newRow("Leser geht") << true;
        QTest::newRow("Leser bleibt") << false;
    }
    void verdichten_leert_log_nach_dem_leser() {
        QFETCH(bool, geht);
        Datenbank d(datei);
        ballast_anlegen(d);
        QVERIFY(d.verdichten_nebenher_vorbereiten());
        QVERIFY(d.log_leeren());
        QCOMPARE(QFileInfo(datei + s("-wal")).size(), 0);
        const qint64 datei_vorher = QFileInfo(datei).size();
        Verbindung leser = Verbindung::nur_lesen(datei);
        leser.ausfuehren(u"BEGIN");
        QCOMPARE(anzahl(leser, s("SELECT COUNT(*) FROM ballast")), 10000);
        int runden = 0;
        db::detail::beim_log_leeren = [&] {
            if (++runden == 5 && geht) leser.rollback();
        };
        const auto weg = qScopeGuard([] { db::detail::beim_log_leeren = {}; });
        std::atomic<bool> abbruch = false;
        const db::Groessen g = Datenbank::verdichten_nebenher(datei, abbruch);
        QCOMPARE(g.log_leer, geht);
        if (geht) {
            QCOMPARE(runden, 5);
            QCOMPARE(QFileInfo(datei + s("-wal")).size(), 0);
        } else {
            QVERIFY(runden >= 5);
            QVERIFY(QFileInfo(datei + s("-wal")).size() > 0);
            leser.rollback();
        }
        QCOMPARE(g.frei, g.vorher - g.nachher);
        QVERIFY(d.log_leeren());
        QCOMPARE(QFileInfo(datei + s("-wal")).size(), 0);
        // Told as the store is once its log is gone.
        QVERIFY(QFileInfo(datei).size() < datei_vorher / 2);
        // The log's shared-memory index is no data and counts for nothing.
        QCOMPARE(g.nachher, QFileInfo(datei).size());
    }

    // A store that is no file, and one where rebuilding is not worth it, are done on the
    // program's connection: nothing is left for a worker.
    void nebenher_verdichten_nicht_noetig() {
        {
            Datenbank d(s(":memory:"));
            d.con.ausfuehren(u"CREATE TABLE ballast (x BLOB)");
            for (int i = 0; i < 50; ++i) d.con.ausfuehren(u"INSERT INTO ballast VALUES (zeroblob(8192))");
            d.con.ausfuehren(u"DELETE FROM ballast");
            d.con.commit();
            QVERIFY(d.verdichten_lohnt());
            QVERIFY(!d.verdichten_nebenher_vorbereiten());
            QVERIFY(!d.verdichten_lohnt());
        }
        Datenbank d(datei);
        QVERIFY(!d.verdichten_lohnt());
        QVERIFY(!d.verdichten_nebenher_vorbereiten());
    }

    // ---- deleting all data

    void alles_loeschen_data() {
        QTest::addColumn<bool>("auch_einstellungen");
        QTest::newRow("mit-einstellungen") << true;
        QTest::newRow("ohne-einstellungen") << false;
    }
    void alles_loeschen() {
        QFETCH(bool, auch_einstellungen);
        Datenbank d(datei);
        auto& con = d.con;
        const qint64 a1 = quelle(d, s("A1"));
        const qint64 a2 = quelle(d, s("A2"));
        for (qint64 a : {a1, a2}) {
            feld(d, a, s("Preis"), true, s("1,00 €"), s("ok"));
            verlauf(d, a, s("2025-01-01T00:00:00"), 1.0);
            verlauf(d, a, s("2025-01-02T00:00:00"), 1.5);
            con.ausfuehren(u"INSERT INTO produkt_snapshot (artikel_id, zeitpunkt, zuletzt_gesehen) VALUES (?, 'z', 'z')", {a});
            con.ausfuehren(u"INSERT INTO produkt_ereignis (artikel_id, zeitpunkt, art, schwere, schluessel, titel) VALUES (?, 'z', 'a', 's', 'k', 't')", {a});
        }
        beleg(d, a1, s("preisbeleg-1.jpg"));
        beleg(d, a2, s("../draussen.jpg"));
        beleg(d, a2, s(""));
        schreiben(belegordner + s("/preisbeleg-1.jpg"), "bild");
        schreiben(db::data_dir() + s("/draussen.jpg"), "bleibt");
        con.ausfuehren(u"INSERT INTO vorlage_variante (domain, name, felder_json) VALUES ('a.test', 'v1', '[]'), ('a.test', 'v2', '[]')");
        con.ausfuehren(u"INSERT INTO shop_vorlage (domain, felder_json) VALUES ('a.test', '[]')");
        con.ausfuehren(u"INSERT INTO match_entscheidung (eigene_nummer, domain, url, entscheidung) VALUES ('A1', 'a.test', 'u', 'abgelehnt')");
        con.ausfuehren(u"INSERT INTO shop_suche (domain, such_url) VALUES ('a.test', 'https://a.test/?q={suche}'), ('b.test', 'x'), ('c.test', 'y')");
        con.ausfuehren(u"INSERT INTO abkuerzung (kurz, art, lang, eigen) VALUES ('zz1', 'abkuerzung', 'eins', 1), ('zz2', 'synonym', 'zwei', 1), ('zz3', 'abkuerzung', 'drei', 0)");
        con.ausfuehren(u"INSERT INTO browserprofil (name, ordner) VALUES ('Filiale', 'browser_filiale'), ('Zweit', 'browser_zweit')");
        con.ausfuehren(u"INSERT INTO vk_verlauf (eigene_nummer, zeitpunkt, vk) VALUES ('A1', 'z', 2.0)");
        con.ausfuehren(u"INSERT INTO eigene_staffel (eigene_nummer, ab_menge, preis) VALUES ('A1', 10, 1.5)");
        con.ausfuehren(u"INSERT INTO abruf_ruecksetzung (id, kennung, gestartet, daten) VALUES (1, 'k', 'z', x'00')");
        con.commit();
        d.einstellung_setzen(s("sprache"), s("en"));
        d.einstellung_setzen(s("thema"), s("dunkel"));
        d.einstellung_setzen(s("warte_ms"), 9999);
        d.einstellung_setzen(s("speicher_auto_zuletzt"), s("2025-01-01T00:00:00"));
        const qint64 hoechste = anzahl(con, s("SELECT MAX(id) FROM artikel"));
        const qint64 grundstock = anzahl(con, s("SELECT COUNT(*) FROM abkuerzung WHERE eigen = 0"));

        const QMap<QString, qint64> ergebnis = d.alles_loeschen(auch_einstellungen);
        const QMap<QString, qint64> erwartet{{"preisbeleg", 3},       {"verlauf", 4},    {"feld", 2},
                                             {"artikel", 2},          {"vorlage_variante", 2}, {"shop_vorlage", 1},
                                             {"match_entscheidung", 1}, {"shop_suche", 3}, {"abkuerzung", 2},
                                             {"browserprofil", 2}};
        QCOMPARE(ergebnis, erwartet);
        QVERIFY(!con.in_transaktion());

        // The own tiers, the own price history and the reset point go too: the reset point's
        // undo would otherwise bring the deleted articles back.
        for (const char* t : {"artikel", "feld", "verlauf", "produkt_snapshot", "produkt_ereignis", "preisbeleg",
                              "vorlage_variante", "shop_vorlage", "match_entscheidung", "shop_suche", "vk_verlauf",
                              "eigene_staffel", "abruf_ruecksetzung"})
            QCOMPARE(anzahl(con, s("SELECT COUNT(*) FROM ") + s(t)), 0);
        QCOMPARE(anzahl(con, s("SELECT COUNT(*) FROM abkuerzung WHERE eigen = 1")), 0);
        QCOMPARE(anzahl(con, s("SELECT COUNT(*) FROM abkuerzung WHERE eigen = 0")), grundstock);
        QCOMPARE(anzahl(con, s("SELECT COUNT(*) FROM abkuerzung WHERE kurz = 'zz3'")), 1);
        QCOMPARE(con.wert(u"SELECT group_concat(name) FROM browserprofil"), Wert(s("Standard")));
        QVERIFY(!QFileInfo::exists(belegordner + s("/preisbeleg-1.jpg")));
        QVERIFY(QFileInfo::exists(db::data_dir() + s("/draussen.jpg")));

        QCOMPARE(d.einstellung(s("sprache")), s("en"));
        QCOMPARE(d.einstellung(s("thema")), s("dunkel"));
        QCOMPARE(d.einstellung(s("warte_ms")), auch_einstellungen ? s("2500") : s("9999"));
        QCOMPARE(d.einstellung(s("speicher_auto_zuletzt"), s("<weg>")), auch_einstellungen ? s("<weg>") : s("2025-01-01T00:00:00"));
        QCOMPARE(anzahl(con, s("SELECT COUNT(*) FROM einstellungen")), auch_einstellungen ? 46 : 47);

        // Durable, and ids are not handed out again.
        Verbindung leser = Verbindung::nur_lesen(datei);
        for (const char* t : {"artikel", "eigene_staffel", "vk_verlauf", "abruf_ruecksetzung"})
            QCOMPARE(anzahl(leser, s("SELECT COUNT(*) FROM ") + s(t)), 0);
        QVERIFY(quelle(d, s("neu")) > hoechste);
    }

    void alles_loeschen_leer_und_ohne_zaehlbare_tabelle() {
        Datenbank d(datei);
        QMap<QString, qint64> erwartet;
        for (const char* k : {"preisbeleg", "verlauf", "feld", "artikel", "vorlage_variante", "shop_vorlage",
                              "match_entscheidung", "shop_suche", "abkuerzung", "browserprofil"})
            erwartet[s(k)] = 0;
        QCOMPARE(d.alles_loeschen(), erwartet);
        QCOMPARE(d.con.wert(u"SELECT group_concat(name) FROM browserprofil"), Wert(s("Standard")));

        // A table that cannot be counted is skipped and not named.
        d.con.ausfuehren(u"DROP TABLE match_entscheidung");
        erwartet.remove(s("match_entscheidung"));
        QCOMPARE(d.alles_loeschen(false), erwartet);
    }

    void alles_loeschen_rollt_bei_fehler_zurueck() {
        Datenbank d(datei);
        quelle(d, s("A1"));
        d.con.ausfuehren(u"INSERT INTO browserprofil (name, ordner) VALUES ('Filiale', 'browser_filiale')");
        d.con.commit();
        d.con.ausfuehren(u"CREATE TRIGGER nein BEFORE DELETE ON browserprofil BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
        QVERIFY_THROWS_EXCEPTION(db::SqlFehler, d.alles_loeschen());
        // A later, unrelated commit must not make the half-done deletion durable.
        d.einstellung_setzen(s("x"), s("y"));
        QCOMPARE(anzahl(d.con, s("SELECT COUNT(*) FROM artikel")), 1);
        QCOMPARE(anzahl(d.con, s("SELECT COUNT(*) FROM browserprofil")), 2);
    }

    // ---- receipts

    void preisbelege_loeschen_nur_einfache_namen_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("geloescht");
        QTest::newRow("einfach") << "preisbeleg-1.jpg" << true;  // the first receipt's own name
        QTest::newRow("hoch") << "../draussen.jpg" << false;
        QTest::newRow("ordner") << "unter/draussen.jpg" << false;
        QTest::newRow("rueckstrich") << "..\\draussen.jpg" << false;
        QTest::newRow("laufwerk") << "C:draussen.jpg" << false;
        QTest::newRow("absolut") << "<absolut>" << false;
    }
    void preisbelege_loeschen_nur_einfache_namen() {
        QFETCH(QString, name);
        QFETCH(bool, geloescht);
        Datenbank d(datei);
        const qint64 a = quelle(d, s("A1"));
        // The file a naive join of folder and name would reach.
        QString ziel = belegordner + u'/' + name;
        if (name == u"<absolut>") name = ziel = ordner->datei(s("absolut.jpg"));
        schreiben(ziel, "bild");
        beleg(d, a, name);
        d.con.commit();
        QCOMPARE(d.preisbelege_loeschen(), 1);
        QCOMPARE(QFileInfo::exists(ziel), !geloescht);
        QCOMPARE(anzahl(d.con, s("SELECT COUNT(*) FROM preisbeleg")), 0);
    }

    void preisbelege_loeschen_je_quelle_und_ohne_sichern() {
        Datenbank d(datei);
        const qint64 a1 = quelle(d, s("A1"));
        const qint64 a2 = quelle(d, s("A2"));
        const qint64 a3 = quelle(d, s("A3"));
        // Receipts 1 to 3, each named after its own id.
        beleg(d, a1, s("preisbeleg-1.jpg"));
        beleg(d, a1, s("preisbeleg-2.jpg"));
        beleg(d, a2, s("preisbeleg-3.jpg"));
        d.con.commit();
        for (const char* n : {"preisbeleg-1.jpg", "preisbeleg-2.jpg", "preisbeleg-3.jpg"})
            schreiben(belegordner + u'/' + s(n), "x");

        QCOMPARE(d.preisbelege_loeschen(a3), 0);
        QVERIFY(!d.con.in_transaktion());
        QCOMPARE(d.preisbelege_loeschen(a1, false), 2);
        QVERIFY(d.con.in_transaktion());
        // Not committed yet: the pictures stay, so a rollback leaves no row without its picture.
        QVERIFY(QFileInfo::exists(belegordner + s("/preisbeleg-1.jpg")));
        d.con.rollback();
        QCOMPARE(anzahl(d.con, s("SELECT COUNT(*) FROM preisbeleg WHERE artikel_id = %1").arg(a1)), 2);
        QVERIFY(QFileInfo::exists(belegordner + s("/preisbeleg-1.jpg")));
        QCOMPARE(d.preisbelege_loeschen(a1), 2);
        QVERIFY(!QFileInfo::exists(belegordner + s("/preisbeleg-1.jpg")));
        QVERIFY(!QFileInfo::exists(belegordner + s("/preisbeleg-2.jpg")));
        QVERIFY(QFileInfo::exists(belegordner + s("/preisbeleg-3.jpg")));
        Verbindung leser = Verbindung::nur_lesen(datei);
        QCOMPARE(anzahl(leser, s("SELECT COUNT(*) FROM preisbeleg")), 1);
    }

    // ---- last prices from the history

    void letzte_preise() {
        Datenbank d(datei);
        const qint64 fehlstatus = quelle(d, s("A"));  // newest priced row has a failure status
        verlauf(d, fehlstatus, s("2025-01-01T10:00:00"), 1.0);
        verlauf(d, fehlstatus, s("2025-01-03T10:00:00"), 3.0, Wert{}, s("CHF"), s("prüfen"));
        verlauf(d, fehlstatus, s("2025-01-04T10:00:00"), Wert{});  // no price: passed over
        const qint64 ohne = quelle(d, s("B"));  // no priced history row
        verlauf(d, ohne, s("2025-01-01T10:00:00"), Wert{});
        const qint64 hat = quelle(d, s("C"), 7.0);  // has a price: untouched
        verlauf(d, hat, s("2025-02-01T10:00:00"), 8.0);
        const qint64 gleichzeitig = quelle(d, s("D"));  // equal times: the higher id is newer
        verlauf(d, gleichzeitig, s("2025-01-01T10:00:00"), 4.0);
        verlauf(d, gleichzeitig, s("2025-01-01T10:00:00"), 5.0);
        d.con.commit();

        QCOMPARE(d.letzte_werte_wiederherstellen(), 2);
        QVERIFY(!d.con.in_transaktion());
        auto z = [&](qint64 id) {
            const auto r = *d.con.erste(u"SELECT letzter_preis, letzte_waehrung, letzter_rohtext, letzter_status FROM artikel WHERE id = ?", {id});
            return s("%1 %2 %3 %4").arg(db::beschreibung(r[0]), db::beschreibung(r[1]), db::beschreibung(r[2]), db::beschreibung(r[3]));
        };
        QCOMPARE(z(fehlstatus), s("3.0 'CHF' 'roh 2025-01-03T10:00:00' 'neu'"));
        QCOMPARE(z(ohne), s("NULL NULL NULL 'neu'"));
        QCOMPARE(z(hat), s("7.0 NULL NULL 'neu'"));
        QCOMPARE(z(gleichzeitig).left(3), s("5.0"));
        // Repeatable: nothing is selected a second time.
        QCOMPARE(d.letzte_werte_wiederherstellen(), 0);
    }

    // ---- field values from the history

    void feldwerte_data() {
        QTest::addColumn<bool>("ist_preis");
        QTest::addColumn<Wert>("wert");
        QTest::addColumn<Wert>("status");
        QTest::addColumn<QString>("historie");  // werte_json of the rows, newest first, "|" between
        QTest::addColumn<QString>("ergebnis");  // letzter_wert letzte_zahl letzter_status afterwards
        QTest::addColumn<int>("gezaehlt");
        const Wert leer{};
        QTest::newRow("preisfeld") << true << leer << Wert(s("nicht gefunden")) << "{\"Preis\": \" 2,49 € \"}"
                                   << "'2,49 €' 2.49 'nicht gefunden'" << 1;
        QTest::newRow("leerzeichen-gilt-als-leer") << true << Wert(s(" \u00a0")) << Wert(s("Fehler")) << "{\"Preis\": \"1,00 €\"}"
                                                   << "'1,00 €' 1.0 'Fehler'" << 1;
        QTest::newRow("preis-ohne-betrag") << true << leer << Wert(s("Fehler")) << "{\"Preis\": \"ausverkauft\"}"
                                           << "'ausverkauft' NULL 'Fehler'" << 1;
        QTest::newRow("kein-preisfeld") << false << leer << Wert(s("Fehler")) << "{\"Preis\": \"2,49 €\"}"
                                        << "'2,49 €' NULL 'Fehler'" << 1;
        QTest::newRow("aelterer-wert-wenn-neuester-leer")
            << true << leer << Wert(s("Fehler")) << "{\"Preis\": \"  \"}|{\"Andere\": \"x\"}|{\"Preis\": \"3,10 €\"}"
            << "'3,10 €' 3.1 'Fehler'" << 1;
        QTest::newRow("kaputtes-json-uebergangen") << true << leer << Wert(s("Fehler")) << "{kaputt|[1, 2]|{\"Preis\": \"4,00 €\"}"
                                                   << "'4,00 €' 4.0 'Fehler'" << 1;
        QTest::newRow("zahl-im-json") << false << leer << Wert(s("Fehler")) << "{\"Preis\": 5.5}" << "'5.5' NULL 'Fehler'" << 1;
        QTest::newRow("status-neu") << true << leer << Wert(s("neu")) << "{\"Preis\": \"2,49 €\"}" << "NULL 9.99 'neu'" << 0;
        QTest::newRow("status-ok") << true << leer << Wert(s("ok")) << "{\"Preis\": \"2,49 €\"}" << "NULL 9.99 'ok'" << 0;
        QTest::newRow("ohne-status") << true << leer << leer << "{\"Preis\": \"2,49 €\"}" << "NULL 9.99 NULL" << 0;
        QTest::newRow("hat-wert") << true << Wert(s("1,00 €")) << Wert(s("Fehler")) << "{\"Preis\": \"2,49 €\"}"
                                  << "'1,00 €' 9.99 'Fehler'" << 0;
        QTest::newRow("nichts-in-der-historie") << true << leer << Wert(s("Fehler")) << "{\"Andere\": \"2,49 €\"}"
                                                << "NULL 9.99 'Fehler'" << 0;
    }
    void feldwerte() {
        QFETCH(bool, ist_preis);
        QFETCH(Wert, wert);
        QFETCH(Wert, status);
        QFETCH(QString, historie);
        QFETCH(QString, ergebnis);
        QFETCH(int, gezaehlt);
        Datenbank d(datei);
        const qint64 a = quelle(d, s("A"), 1.0);
        const qint64 f = feld(d, a, s("Preis"), ist_preis, wert, status);
        // Another source's newer history must not leak into this one.
        const qint64 b = quelle(d, s("B"), 1.0);
        verlauf(d, b, s("2030-01-01T00:00:00"), 1.0, s("{\"Preis\": \"99,99 €\"}"));
        const QStringList zeilen = historie.split(u'|');
        for (int i = 0; i < zeilen.size(); ++i)
            verlauf(d, a, s("2025-01-%1T00:00:00").arg(20 - i, 2, 10, QChar(u'0')), 1.0, zeilen[i]);
        d.con.commit();

        QCOMPARE(d.letzte_werte_wiederherstellen(), 0);
        QCOMPARE(d.wiederhergestellte_feldwerte, gezaehlt);
        const auto r = *d.con.erste(u"SELECT letzter_wert, letzte_zahl, letzter_status FROM feld WHERE id = ?", {f});
        QCOMPARE(s("%1 %2 %3").arg(db::beschreibung(r[0]), db::beschreibung(r[1]), db::beschreibung(r[2])), ergebnis);
    }

    void gleichnamige_felder_und_viele_zeilen() {
        Datenbank d(datei);
        const qint64 a = quelle(d, s("A"), 1.0);
        const qint64 f1 = feld(d, a, s("Preis"), true, Wert{}, s("Fehler"));
        const qint64 f2 = feld(d, a, s("Preis"), true, s(""), s("Fehler"));
        const qint64 f3 = feld(d, a, s("Marke"), false, Wert{}, s("Fehler"));
        // The brand stands only in a row far back, beyond the first page of rows read.
        verlauf(d, a, s("2024-01-01T00:00:00"), 1.0, s("{\"Marke\": \"Acme\"}"));
        for (int i = 0; i < 150; ++i)
            verlauf(d, a, s("2025-01-01T00:00:%1").arg(i % 60, 2, 10, QChar(u'0')), 1.0, s("{\"Preis\": \"%1,00 €\"}").arg(i));
        d.con.commit();
        QCOMPARE(d.letzte_werte_wiederherstellen(), 0);
        QCOMPARE(d.wiederhergestellte_feldwerte, 3);
        // Newest by time, then by id: second 59 was written last by i = 119.
        QCOMPARE(d.con.wert(u"SELECT letzter_wert FROM feld WHERE id = ?", {f1}), Wert(s("119,00 €")));
        QCOMPARE(d.con.wert(u"SELECT letzter_wert FROM feld WHERE id = ?", {f2}), Wert(s("119,00 €")));
        QCOMPARE(d.con.wert(u"SELECT letzter_wert FROM feld WHERE id = ?", {f3}), Wert(s("Acme")));
    }

    void oeffnen_setzt_die_zaehler() {
        {
            Datenbank d(datei);
            const qint64 a = quelle(d, s("A"));
            feld(d, a, s("Preis"), true, Wert{}, s("Fehler"));
            const qint64 f = feld(d, a, s("Name"), false, s("Ihre Sitzung ist abgelaufen."), s("ok"));
            d.con.ausfuehren(u"UPDATE feld SET vorheriger_wert = 'Seife' WHERE id = ?", {f});
            verlauf(d, a, s("2025-01-01T00:00:00"), 2.0, s("{\"Preis\": \"2,00 €\"}"));
            d.con.commit();
            d.schliessen();
        }
        Datenbank d(datei);
        QCOMPARE(d.wiederhergestellte_preise, 1);
        QCOMPARE(d.wiederhergestellte_feldwerte, 1);
        QCOMPARE(d.bereinigte_seitenhinweise, 1);
        d.schliessen();
        Datenbank zweite(datei);
        QCOMPARE(zweite.wiederhergestellte_preise, 0);
        QCOMPARE(zweite.wiederhergestellte_feldwerte, 0);
        QCOMPARE(zweite.bereinigte_seitenhinweise, 0);
    }

    // ---- page notices

    void seitenhinweise_data() {
        QTest::addColumn<QString>("wert");
        QTest::addColumn<Wert>("vorher");
        QTest::addColumn<bool>("ersetzt");
        QTest::newRow("sitzung") << "Ihre Sitzung ist abgelaufen, bitte neu anmelden" << Wert(s("1,99 €")) << true;
        QTest::newRow("grossbuchstaben") << "ACCESS DENIED" << Wert(s("1,99 €")) << true;
        QTest::newRow("nur-der-hinweis") << "Access denied" << Wert(s("1,99 €")) << true;
        QTest::newRow("zu-kurz") << "access denie" << Wert(s("1,99 €")) << false;
        QTest::newRow("lieferadresse") << "Es gibt keine Belieferungsadresse." << Wert(s("x")) << true;
        QTest::newRow("liefermarkt") << "Liefermarkt der Adresse wählen" << Wert(s("x")) << true;
        QTest::newRow("englisch") << "Your session has expired" << Wert(s("x")) << true;
        QTest::newRow("verweigert") << "zugriff verweigert" << Wert(s("x")) << true;
        QTest::newRow("vorher-leer") << "Sitzung ist abgelaufen" << Wert(s("")) << false;
        QTest::newRow("vorher-blank") << "Sitzung ist abgelaufen" << Wert(s("   ")) << false;
        QTest::newRow("vorher-null") << "Sitzung ist abgelaufen" << Wert{} << false;
        QTest::newRow("kein-hinweis") << "2,49 €" << Wert(s("1,99 €")) << false;
    }
    void seitenhinweise() {
        QFETCH(QString, wert);
        QFETCH(Wert, vorher);
        QFETCH(bool, ersetzt);
        Datenbank d(datei);
        const qint64 a = quelle(d, s("A"), 1.0);
        const qint64 f = feld(d, a, s("Preis"), true, wert, s("ok"));
        d.con.ausfuehren(u"UPDATE feld SET vorheriger_wert = ?, vorherige_zahl = 1.99 WHERE id = ?", {vorher, f});
        d.con.commit();
        QCOMPARE(d.seitenhinweise_bereinigen(), ersetzt ? 1 : 0);
        QVERIFY(!d.con.in_transaktion());
        const auto r = *d.con.erste(u"SELECT letzter_wert, letzte_zahl, letzter_status, vorheriger_wert FROM feld WHERE id = ?", {f});
        QCOMPARE(r[0], ersetzt ? vorher : Wert(wert));
        QCOMPARE(r[1], Wert(9.99));
        QCOMPARE(r[2], Wert(ersetzt ? s("Seiten-/Profilhinweis verworfen") : s("ok")));
        QCOMPARE(r[3], vorher);
    }
};

QTEST_GUILESS_MAIN(TestPflege)
#include "test_pflege.moc"

// What a backup from outside may bring: its texts within the import's caps (refused with the
// table, row, column and cap, the live data as they were), and nothing that steers where or
// how much this machine writes: its folders and its count of copies stay this machine's.
#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "bib/datenordner.h"
#include "bib/fehler_von.h"
#include "bib/sicherungsbestand.h"
#include "bib/sprache.h"
#include "db/schemanamen.h"
#include "db/datenbank.h"
#include "db/stammdatengrenzen.h"
#include "db/teilruecknahme.h"
#include "uebergabe/pruefung.h"
#include "sicherungen/sicherungen.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <sqlite3.h>

#include <memory>

using db::Datenbank;
using testbib::zahl;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

QStringList dateien(const QString& ordner) { return QDir(ordner).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name); }

}  // namespace

class TestSicherungFremddaten : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    QString datei;       // the live store
    QString eigener;     // this machine's backup folder
    QString fremd;       // a folder outside the data folder, named by the file

    // A backup of two sources, made by the program, whose one value `sql` then changes
    // ("?" is the source A-1's key).
    QString sicherung_mit(const QString& sql) {
        const QString pfad = ordner->datei(s("fremd.db"));
        {
            Datenbank q(pfad);
            testbib::quelle_mit_verlauf(q, s("A-1"));
            testbib::quelle_mit_verlauf(q, s("B-2"));
            q.con.ausfuehren(u"INSERT INTO feld (artikel_id, name, selektor) SELECT id, 'Preis', '.p' FROM artikel");
            // A page snapshot, a price receipt and an own tier price of each source, under its key.
            q.con.ausfuehren(u"INSERT INTO produkt_snapshot (artikel_id, zeitpunkt, zuletzt_gesehen, bezeichnung) "
                             u"SELECT id, '2026-01-01T10:00:00', '2026-01-01T10:00:00', 'Öl' FROM artikel");
            q.con.ausfuehren(u"INSERT INTO preisbeleg (artikel_id, zeitpunkt, alter_preis, neuer_preis, aenderung_prozent, url) "
                             u"SELECT id, '2026-01-01T10:00:00', 2, 1, -50, url FROM artikel");
            q.con.ausfuehren(u"INSERT INTO eigene_staffel (id, eigene_nummer, ab_menge, preis) SELECT id, eigene_nummer, 10, 1.5 FROM artikel");
            if (!sql.isEmpty()) q.con.ausfuehren(sql, {db::als_ganz(q.con.wert(u"SELECT id FROM artikel WHERE eigene_nummer = 'A-1'")).value_or(0)});
            q.con.commit();
        }
        return pfad;
    }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        datei = ordner->datei(s("kelvaro.db"));
        eigener = ordner->datei(s("eigene sicherungen"));
        fremd = ordner->datei(s("woanders/ziel"));
    }
    void cleanup() { ordner.reset(); }

    // A text over its cap refuses the backup, named by table, row (its key), column and cap;
    // a text at its cap comes in. An article's fields have the import's caps, other texts a
    // cell's, the program's structured texts the long-text cap.
    void textgrenzen_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("tabelle");
        QTest::addColumn<QString>("spalte");
        QTest::addColumn<int>("grenze");  // 0: comes in
        const auto setzen = [](const char* tabelle, const char* spalte, int n, const char* wo = "id") {
            // n characters of two bytes each (a last "x" for an odd n): the cap counts characters.
            return QStringLiteral("UPDATE %1 SET %2 = replace(hex(zeroblob(%3)), '0', 'ä') || substr('x', 1, %4) WHERE %5 = ?")
                .arg(QLatin1String(tabelle), QLatin1String(spalte)).arg(n / 2).arg(n % 2).arg(QLatin1String(wo));
        };
        // An article's typed fields as one line field holds them: more than new typing takes
        // (a store of an earlier version, before the typing caps, restores).
        QTest::newRow("name an der grenze") << setzen("artikel", "bezeichnung", 32767) << "" << "" << 0;
        QTest::newRow("name darueber") << setzen("artikel", "bezeichnung", 32768) << "artikel" << "bezeichnung" << 32767;
        QTest::newRow("nummer darueber") << setzen("artikel", "eigene_nummer", 32768) << "artikel" << "eigene_nummer" << 32767;
        QTest::newRow("adresse darueber") << setzen("artikel", "url", 32768) << "artikel" << "url" << 32767;
        QTest::newRow("notiz einer frueheren fassung") << setzen("artikel", "notiz", 6000) << "" << "" << 0;
        QTest::newRow("notiz darueber") << setzen("artikel", "notiz", 32768) << "artikel" << "notiz" << 32767;
        // What a run or a package wrote: the long-text cap.
        QTest::newRow("anderer text ueber einer zelle") << setzen("artikel", "letzter_rohtext", 40000) << "" << "" << 0;
        QTest::newRow("anderer text darueber") << setzen("artikel", "letzter_rohtext", (1 << 20) + 1) << "artikel" << "letzter_rohtext" << (1 << 20);
        QTest::newRow("feldwert ueber einer zelle") << setzen("feld", "letzter_wert", 40000, "artikel_id") << "" << "" << 0;
        QTest::newRow("feld darueber") << setzen("feld", "selektor", (1 << 20) + 1, "artikel_id") << "feld" << "selektor" << (1 << 20);
        // A column of an article's name in another table holds what the page or the run gave.
        QTest::newRow("schnappschuss-name ueber einer zelle")
            << setzen("produkt_snapshot", "bezeichnung", 40000, "artikel_id") << "" << "" << 0;
        QTest::newRow("schnappschuss-name darueber") << setzen("produkt_snapshot", "bezeichnung", (1 << 20) + 1, "artikel_id")
                                                     << "produkt_snapshot" << "bezeichnung" << (1 << 20);
        QTest::newRow("schnappschuss-nachweis darueber") << setzen("produkt_snapshot", "nachweis", (1 << 20) + 1, "artikel_id")
                                                         << "produkt_snapshot" << "nachweis" << (1 << 20);
        QTest::newRow("beleg-adresse ueber einer zelle") << setzen("preisbeleg", "url", 40000, "artikel_id") << "" << "" << 0;
        QTest::newRow("staffel-nummer ueber einer zelle") << setzen("eigene_staffel", "eigene_nummer", 40000) << "" << "" << 0;
        QTest::newRow("nachweis unter der langen grenze") << setzen("verlauf", "nachweis_json", 40000, "artikel_id") << "" << "" << 0;
        QTest::newRow("nachweis darueber") << setzen("verlauf", "nachweis_json", (1 << 20) + 1, "artikel_id") << "verlauf"
                                           << "nachweis_json" << (1 << 20);
        // Counted as the program holds a text, in UTF-16 units: a character beyond the basic
        // plane counts two.
        QTest::newRow("name aus paaren an der grenze")
            << QStringLiteral("UPDATE artikel SET bezeichnung = replace(hex(zeroblob(16383)), '00', '😀') || 'x' WHERE id = ?") << "" << "" << 0;
        QTest::newRow("name aus paaren darueber")
            << QStringLiteral("UPDATE artikel SET bezeichnung = replace(hex(zeroblob(16384)), '00', '😀') WHERE id = ?")
            << "artikel" << "bezeichnung" << 32767;
        QTest::newRow("einstellung darueber") << "" << "einstellungen" << "wert" << (1 << 20);
    }
    void textgrenzen() {
        QFETCH(QString, sql);
        QFETCH(QString, tabelle);
        QFETCH(QString, spalte);
        QFETCH(int, grenze);
        QString pfad;
        if (tabelle == u"einstellungen") {
            pfad = sicherung_mit(QString());
            db::Verbindung con(pfad);
            con.ausfuehren(u"INSERT INTO einstellungen (schluessel, wert) VALUES ('lang', replace(hex(zeroblob(524289)), '0', 'e'))");
            con.commit();
        } else {
            pfad = sicherung_mit(sql);
        }
        Datenbank d(datei);
        testbib::quelle_mit_verlauf(d, s("LIVE-1"));
        const QString meldung = testbib::fehler_von([&] { sicherungen::wiederherstellen(d, pfad); });
        if (grenze == 0) {
            QCOMPARE(meldung, s("<kein Fehler>"));
            QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM artikel")), 2);
            return;
        }
        // The row is the key the row has in the file.
        const qint64 zeile =
            tabelle == u"einstellungen"
                ? db::als_ganz(db::Verbindung::nur_lesen(pfad).wert(u"SELECT rowid FROM einstellungen WHERE schluessel = 'lang'")).value_or(-1)
                : db::als_ganz(db::Verbindung::nur_lesen(pfad).wert(
                                   QStringLiteral("SELECT MIN(rowid) FROM %1 WHERE length(CAST(%2 AS BLOB)) > %3").arg(tabelle, spalte).arg(grenze)))
                      .value_or(-1);
        QCOMPARE(meldung, s("Die Sicherungsdatei enthält in der Tabelle „%1“, Zeile %2, Spalte „%3“ einen Text von mehr als %4 "
                            "Zeichen. Sie wird nicht eingespielt.")
                              .arg(db::tabelle_anzeige(tabelle), basis::ganz_anzeige(zeile), db::spalte_anzeige(spalte), basis::ganz_anzeige(grenze)));
        // The live data as they were.
        QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM artikel WHERE eigene_nummer = 'LIVE-1'")), 1);
        QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM artikel")), 1);
    }

    // In English the refusal names the table and the column in English, as the user knows them.
    void englisch() {
        const QString pfad = sicherung_mit(s("UPDATE artikel SET bezeichnung = replace(hex(zeroblob(20000)), '00', 'nn') WHERE id = ?"));
        Datenbank d(datei);
        const testbib::Sprache englisch(s("en"));
        const QString meldung = testbib::fehler_von<basis::Eingabefehler>([&] { sicherungen::wiederherstellen(d, pfad); });
        QVERIFY2(meldung.contains(s("in the table “Articles and retailer sources”, row 1, column “Description”")),
                 qPrintable(meldung));
    }

    // Every table of the store and every text column in it has a name of its own for a message,
    // German and English, never its identifier.
    void namen_der_tabellen_und_spalten() {
        Datenbank d(datei);
        QStringList ohne;
        for (const db::Zeile& z : d.con.abfrage(u"SELECT m.name, p.name FROM sqlite_master m, pragma_table_info(m.name) p "
                                                u"WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite%'")) {
            const QString tabelle = db::als_text(z[0]);
            const QString spalte = db::als_text(z[1]);
            for (const char* sprache : {"de", "en"}) {
                const testbib::Sprache gewaehlt(QString::fromLatin1(sprache));
                if (db::tabelle_anzeige(tabelle) == tabelle) ohne << tabelle + u'/' + QLatin1String(sprache);
                const bool text = db::als_text(d.con.wert(QStringLiteral("SELECT type FROM pragma_table_info('%1') WHERE name = ?").arg(tabelle), {spalte}))
                                      .compare(u"TEXT", Qt::CaseInsensitive) == 0;
                if (text && db::spalte_anzeige(spalte) == spalte) ohne << tabelle + u'.' + spalte + u'/' + QLatin1String(sprache);
            }
        }
        ohne.removeDuplicates();
        QVERIFY2(ohne.isEmpty(), qPrintable(ohne.join(u", ")));
        const QString fehlend = sprache::fehlende().join(u' ');
        QVERIFY2(!fehlend.contains(u"|Spalte") && !fehlend.contains(u"|Tabelle"), qPrintable(fehlend));
    }

    // A name of 60,000,000 characters in a backup: refused, the live data as they were, and the
    // store afterwards opens as quickly as ever (no row of that size came in).
    void name_von_sechzig_millionen_zeichen() {
        const QString pfad = sicherung_mit(s("UPDATE artikel SET bezeichnung = replace(hex(zeroblob(30000000)), '00', 'nn') WHERE id = ?"));
        {
            Datenbank d(datei);
            testbib::quelle_mit_verlauf(d, s("LIVE-1"));
            QCOMPARE(testbib::fehler_von<basis::Eingabefehler>([&] { sicherungen::wiederherstellen(d, pfad); }),
                     s("Die Sicherungsdatei enthält in der Tabelle „Artikel und Händlerquellen“, Zeile 1, Spalte „Bezeichnung“ einen Text von mehr "
                       "als 32.767 Zeichen. Sie wird nicht eingespielt."));
        }
        Datenbank wieder(datei);
        QCOMPARE(zahl(wieder.con, s("SELECT COUNT(*) FROM artikel")), 1);
        QCOMPARE(zahl(wieder.con, s("SELECT MAX(length(bezeichnung)) FROM artikel")), 0);
        // No check copy is left in the data folder.
        QVERIFY(QDir(db::data_dir()).entryList({s("_wiederherstellung_*")}, QDir::Files).isEmpty());
    }

    // A text behind a NUL: SQLite's length() stops there, the program holds the whole text. A
    // backup with one of 5,000,000 characters after the NUL is refused, named by its table,
    // row, column and cap, whether the row stands in the file or only in the write-ahead log
    // beside it; the live data stay as they were. The same file as a hand-over's database is
    // refused as well.
    void text_hinter_nul_data() {
        QTest::addColumn<QString>("tabelle");
        QTest::addColumn<QString>("spalte");
        QTest::addColumn<int>("grenze");
        QTest::addColumn<bool>("nur_im_log");
        for (const bool log : {false, true}) {
            const char* wo = log ? " nur im log" : "";
            QTest::newRow(qPrintable(s("name%1").arg(QLatin1String(wo)))) << "artikel" << "bezeichnung" << 32767 << log;
            QTest::newRow(qPrintable(s("notiz%1").arg(QLatin1String(wo)))) << "artikel" << "notiz" << 32767 << log;
            QTest::newRow(qPrintable(s("nummer%1").arg(QLatin1String(wo)))) << "artikel" << "eigene_nummer" << 32767 << log;
            QTest::newRow(qPrintable(s("einstellung%1").arg(QLatin1String(wo)))) << "einstellungen" << "wert" << (1 << 20) << log;
            QTest::newRow(qPrintable(s("nachweis%1").arg(QLatin1String(wo)))) << "verlauf" << "nachweis_json" << (1 << 20) << log;
        }
    }
    void text_hinter_nul() {
        QFETCH(QString, tabelle);
        QFETCH(QString, spalte);
        QFETCH(int, grenze);
        QFETCH(bool, nur_im_log);
        QString pfad = sicherung_mit(QString());
        const QString lang = s("'a' || char(0) || replace(hex(zeroblob(2500000)), '00', 'nn')");
        const QString sql = tabelle == u"einstellungen"
                                ? s("INSERT INTO einstellungen (schluessel, wert) VALUES ('lang', %1)").arg(lang)
                                : s("UPDATE %1 SET %2 = %3 WHERE rowid = (SELECT MIN(rowid) FROM %1)").arg(tabelle, spalte, lang);
        if (!nur_im_log) {
            db::Verbindung con(pfad);
            con.ausfuehren(sql);
            con.commit();
        } else {
            // The row only in the log: the files copied while the writer still has them open.
            db::Verbindung con(pfad);
            QCOMPARE(db::als_text(con.wert(u"PRAGMA journal_mode = WAL")), s("wal"));
            con.ausfuehren(u"PRAGMA wal_autocheckpoint = 0");
            con.ausfuehren(sql);
            con.commit();
            const QString kopie = ordner->datei(s("nur-im-log.db"));
            QVERIFY(QFile::copy(pfad, kopie));
            QVERIFY(QFile::copy(pfad + s("-wal"), kopie + s("-wal")));
        }
        // The writer's own file holds the row once it closed; its copy has it in the log only.
        db::Verbindung lesen = db::Verbindung::nur_lesen(pfad);
        // SQLite's own count stops at the NUL.
        QVERIFY(zahl(lesen, s("SELECT MAX(length(%2)) FROM %1").arg(tabelle, spalte)) < 100);
        const qint64 zeile = zahl(lesen, s("SELECT rowid FROM %1 WHERE length(CAST(%2 AS BLOB)) > 1000").arg(tabelle, spalte));
        QVERIFY(zeile > 0);
        if (nur_im_log) pfad = ordner->datei(s("nur-im-log.db"));
        const QString erwartet = s("Die Sicherungsdatei enthält in der Tabelle „%1“, Zeile %2, Spalte „%3“ einen Text von mehr als "
                                   "%4 Zeichen. Sie wird nicht eingespielt.")
                                     .arg(db::tabelle_anzeige(tabelle), basis::ganz_anzeige(zeile), db::spalte_anzeige(spalte),
                                          basis::ganz_anzeige(grenze));
        {
            Datenbank d(datei);
            testbib::quelle_mit_verlauf(d, s("LIVE-1"));
            QCOMPARE(testbib::fehler_von([&] { sicherungen::wiederherstellen(d, pfad); }), erwartet);
            QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM artikel")), 1);
        }
        // As a hand-over's database (a file nobody has open, its log gone into it).
        const QString uebergabe = ordner->datei(s("uebergabe.db"));
        {
            db::Verbindung con = db::Verbindung::nur_lesen(pfad);
            db::Verbindung ziel(uebergabe);
            sqlite3_backup* b = sqlite3_backup_init(ziel.roh(), "main", con.roh(), "main");
            QVERIFY(b);
            QCOMPARE(sqlite3_backup_step(b, -1), SQLITE_DONE);
            sqlite3_backup_finish(b);
            ziel.wert(u"PRAGMA journal_mode = DELETE");
        }
        QCOMPARE(testbib::fehler_von([&] { uebergabe::datenbank_pruefen(uebergabe); }),
                 s("Die enthaltene Datenbank enthält in der Tabelle „%1“, Zeile %2, Spalte „%3“ einen Text von mehr als %4 "
                   "Zeichen.")
                     .arg(db::tabelle_anzeige(tabelle), basis::ganz_anzeige(zeile), db::spalte_anzeige(spalte),
                          basis::ganz_anzeige(grenze)));
    }

    // The dashboard's map of checked cases as an earlier version kept it, without a bound, past
    // a setting's cap: the backup restores, without the map (its cases show again); the
    // file's other settings come in. Any other setting past the cap still refuses the file.
    void uebergrosse_fallkarte_einer_frueheren_fassung() {
        const QString pfad = sicherung_mit(QString());
        {
            db::Verbindung con(pfad);
            con.ausfuehren(u"INSERT INTO einstellungen (schluessel, wert) VALUES ('handlungsbedarf_geprueft', "
                           u"'{' || replace(hex(zeroblob(524289)), '00', '\"a\":\"b\",') || '\"z\":\"b\"}')");
            con.ausfuehren(u"INSERT OR REPLACE INTO einstellungen (schluessel, wert) VALUES ('warte_ms', '1234')");
            con.commit();
            QVERIFY(zahl(con, s("SELECT length(wert) FROM einstellungen WHERE schluessel = 'handlungsbedarf_geprueft'")) >
                    db::LANGTEXT_HOECHSTENS);
        }
        Datenbank d(datei);
        QCOMPARE(testbib::fehler_von([&] { sicherungen::wiederherstellen(d, pfad); }), s("<kein Fehler>"));
        QCOMPARE(d.einstellung(s("handlungsbedarf_geprueft"), s("<fehlt>")), s("<fehlt>"));
        QCOMPARE(d.einstellung(s("warte_ms")), s("1234"));
        QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM artikel")), 2);
    }

    // The control characters the import drops go from a restored text, also a NUL; tab, line
    // break and the rest of the text stay.
    void steuerzeichen_gehen() {
        const QString pfad = sicherung_mit(
            s("UPDATE artikel SET bezeichnung = 'Ö' || char(0) || 'l' || char(1) || char(127) || char(133) || ' 5 l', "
              "notiz = 'a' || char(9) || 'b' || char(10) || 'c' WHERE id = ?"));
        Datenbank d(datei);
        sicherungen::wiederherstellen(d, pfad);
        QCOMPARE(db::als_text(d.con.wert(u"SELECT bezeichnung FROM artikel WHERE eigene_nummer = 'A-1'")), s("Öl 5 l"));
        QCOMPARE(db::als_text(d.con.wert(u"SELECT notiz FROM artikel WHERE eigene_nummer = 'A-1'")), s("a\tb\nc"));
        QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM artikel")), 2);
    }

    // A take-back that a run of the file's machine left pending, which would put back a source
    // with a name of 5,000,000 characters: neither a restore nor a hand-over's check applies it,
    // and nothing of it is left to apply at a later opening.
    void ruecknahme_der_datei_bleibt_aussen() {
        const QString pfad = sicherung_mit(QString());
        {
            Datenbank q(pfad);
            q.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, bezeichnung) "
                             u"VALUES ('X-1', 'https://shop.test/x', replace(hex(zeroblob(2500000)), '00', 'nn'))");
            q.con.commit();
            db::Aufzeichnung aufzeichnung(q.con);
            db::Transaktion t(q.con);
            q.con.ausfuehren(u"DELETE FROM artikel WHERE eigene_nummer = 'X-1'");
            db::teil_vormerken(q.con, aufzeichnung.ruecknahme());
            t.fertig();
            q.con.commit();
            QVERIFY(db::teile_offen(q.con));
        }
        const QString uebergabe = ordner->datei(s("uebergabe.db"));
        QVERIFY(QFile::copy(pfad, uebergabe));
        {
            Datenbank d(datei);
            QCOMPARE(testbib::fehler_von([&] { sicherungen::wiederherstellen(d, pfad); }), s("<kein Fehler>"));
            QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM artikel")), 2);
            QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM teilruecknahme")), 0);
        }
        Datenbank wieder(datei);
        QCOMPARE(zahl(wieder.con, s("SELECT MAX(length(CAST(bezeichnung AS BLOB))) FROM artikel")), 0);
        QCOMPARE(uebergabe::datenbank_pruefen(uebergabe), 0);
        Datenbank geprueft(uebergabe);
        QCOMPARE(zahl(geprueft.con, s("SELECT COUNT(*) FROM artikel WHERE eigene_nummer = 'X-1'")), 0);
        QCOMPARE(zahl(geprueft.con, s("SELECT COUNT(*) FROM teilruecknahme")), 0);
    }

    // A backup whose settings name a folder outside the data folder and keep one copy: after
    // the restore, and after each of several starts and restores, this machine's folder and
    // count hold, the automatic copy goes where this machine says, and nothing is written
    // where the file said. The file's other settings come in. A setting this machine does not
    // have stays unset.
    void eigene_ordner_bleiben() {
        const QString pfad = sicherung_mit(QString());
        {
            db::Verbindung con(pfad);
            for (const auto& [schluessel, wert] : {std::pair{s("sicherung_ordner"), fremd}, std::pair{s("sicherung_max"), s("1")},
                                                   std::pair{s("auto_export_ordner"), fremd}, std::pair{s("warte_ms"), s("1234")}})
                con.ausfuehren(u"INSERT OR REPLACE INTO einstellungen (schluessel, wert) VALUES (?, ?)", {schluessel, wert});
            con.commit();
        }
        {
            Datenbank d(datei);
            d.einstellung_setzen(s("sicherung_ordner"), eigener);
            d.einstellung_setzen(s("sicherung_max"), s("3"));
            d.con.ausfuehren(u"DELETE FROM einstellungen WHERE schluessel = 'auto_export_ordner'");
            d.con.commit();
        }
        for (int runde = 0; runde < 4; ++runde) {
            Datenbank d(datei);
            sicherungen::wiederherstellen(d, pfad, QDateTime(QDate(2026, 5, 1), QTime(8, runde)));
            QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM artikel")), 2);
            QCOMPARE(d.einstellung(s("warte_ms")), s("1234"));
            QCOMPARE(d.einstellung(s("sicherung_ordner")), eigener);
            QCOMPARE(d.einstellung(s("sicherung_max")), s("3"));
            QCOMPARE(d.einstellung(s("auto_export_ordner"), s("<fehlt>")), s("<fehlt>"));
            sicherungen::erstellen(d, QDateTime(QDate(2026, 5, 1 + runde), QTime(9, 0)));
        }
        Datenbank d(datei);
        QCOMPARE(d.einstellung(s("sicherung_ordner")), eigener);
        QVERIFY(!QFileInfo::exists(fremd));
        QVERIFY(!QFileInfo::exists(QFileInfo(fremd).path()));
        // Four automatic copies made, three kept by this machine's count; the emergency copies
        // of the restores beside them.
        QCOMPARE(dateien(eigener).filter(s("kelvaro-auto-")).size(), 3);
        QCOMPARE(dateien(eigener).filter(s("vor-wiederherstellung")).size(), 4);
    }
};

QTEST_GUILESS_MAIN(TestSicherungFremddaten)
#include "test_sicherung_fremddaten.moc"

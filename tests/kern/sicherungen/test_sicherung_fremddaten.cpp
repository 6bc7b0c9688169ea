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
#include "sicherungen/sicherungen.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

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
        QTest::newRow("name an der grenze") << setzen("artikel", "bezeichnung", 500) << "" << "" << 0;
        QTest::newRow("name darueber") << setzen("artikel", "bezeichnung", 501) << "artikel" << "bezeichnung" << 500;
        QTest::newRow("nummer darueber") << setzen("artikel", "eigene_nummer", 101) << "artikel" << "eigene_nummer" << 100;
        QTest::newRow("adresse darueber") << setzen("artikel", "url", 4097) << "artikel" << "url" << 4096;
        QTest::newRow("notiz an der grenze") << setzen("artikel", "notiz", 5000) << "" << "" << 0;
        QTest::newRow("notiz darueber") << setzen("artikel", "notiz", 5001) << "artikel" << "notiz" << 5000;
        QTest::newRow("anderer text an der grenze") << setzen("artikel", "letzter_rohtext", 32767) << "" << "" << 0;
        QTest::newRow("anderer text darueber") << setzen("artikel", "letzter_rohtext", 32768) << "artikel" << "letzter_rohtext" << 32767;
        QTest::newRow("feld darueber") << setzen("feld", "selektor", 32768, "artikel_id") << "feld" << "selektor" << 32767;
        QTest::newRow("nachweis unter der langen grenze") << setzen("verlauf", "nachweis_json", 40000, "artikel_id") << "" << "" << 0;
        QTest::newRow("nachweis darueber") << setzen("verlauf", "nachweis_json", (1 << 20) + 1, "artikel_id") << "verlauf"
                                           << "nachweis_json" << (1 << 20);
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
                                   QStringLiteral("SELECT MIN(rowid) FROM %1 WHERE length(%2) > %3").arg(tabelle, spalte).arg(grenze)))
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
        const QString pfad = sicherung_mit(s("UPDATE artikel SET bezeichnung = replace(hex(zeroblob(300)), '00', 'nn') WHERE id = ?"));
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
                       "als 500 Zeichen. Sie wird nicht eingespielt."));
        }
        Datenbank wieder(datei);
        QCOMPARE(zahl(wieder.con, s("SELECT COUNT(*) FROM artikel")), 1);
        QCOMPARE(zahl(wieder.con, s("SELECT MAX(length(bezeichnung)) FROM artikel")), 0);
        // No check copy is left in the data folder.
        QVERIFY(QDir(db::data_dir()).entryList({s("_wiederherstellung_*")}, QDir::Files).isEmpty());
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

// The storage overview: sizes as display text, the walk that follows no links inside a tree,
// and the split of a small data folder into its areas.
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "speicher/speicher.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <cmath>
#include <optional>

namespace {

void schreiben(const QString& pfad, qint64 bytes) {
    QDir().mkpath(QFileInfo(pfad).path());
    QFile f(pfad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(bytes, 'x'));
}

}  // namespace

class TestSpeicher : public QObject {
    Q_OBJECT

private slots:
    void lesbar_data() {
        QTest::addColumn<std::optional<double>>("anzahl");
        QTest::addColumn<QString>("text");
        QTest::newRow("keine") << std::optional<double>() << "0 B";
        QTest::newRow("null") << std::optional<double>(0) << "0 B";
        QTest::newRow("negativ") << std::optional<double>(-5) << "0 B";
        QTest::newRow("1023") << std::optional<double>(1023) << "1023 B";
        QTest::newRow("1024") << std::optional<double>(1024) << "1 KB";
        QTest::newRow("1536 gerade") << std::optional<double>(1536) << "2 KB";
        QTest::newRow("2560 gerade") << std::optional<double>(2560) << "2 KB";
        QTest::newRow("1048575 vor dem Runden") << std::optional<double>(1048575) << "1024 KB";
        QTest::newRow("1 MiB") << std::optional<double>(1048576) << "1,0 MB";
        QTest::newRow("1.5 MiB") << std::optional<double>(1572864) << "1,5 MB";
        QTest::newRow("1.5 GiB") << std::optional<double>(1.5 * std::pow(1024.0, 3)) << "1,5 GB";
        QTest::newRow("2048 GiB") << std::optional<double>(2048 * std::pow(1024.0, 3)) << "2048,0 GB";
        QTest::newRow("5 TiB bleibt GB") << std::optional<double>(5 * std::pow(1024.0, 4)) << "5120,0 GB";
    }
    void lesbar() {
        QFETCH(std::optional<double>, anzahl);
        QFETCH(QString, text);
        QCOMPARE(speicher::lesbar(anzahl), text);
    }

    void pfadgroesse_folgt_keinen_links_im_baum() {
        QTemporaryDir tmp;
        const QDir d(tmp.path());
        schreiben(d.filePath("baum/a.bin"), 100);
        schreiben(d.filePath("baum/unter/b.bin"), 20);
        schreiben(d.filePath("draussen/c.bin"), 5000);
        QVERIFY(QFile::link(d.filePath("draussen"), d.filePath("baum/ordnerlink")));
        QVERIFY(QFile::link(d.filePath("draussen/c.bin"), d.filePath("baum/dateilink")));
        QVERIFY(QFile::link(d.filePath("fehlt"), d.filePath("kaputt")));
        QVERIFY(QFile::link(d.filePath("baum"), d.filePath("startlink")));

        QCOMPARE(speicher::pfadgroesse(d.filePath("baum")), qint64(120));
        // The start path is followed when it is a link.
        QCOMPARE(speicher::pfadgroesse(d.filePath("startlink")), qint64(120));
        QCOMPARE(speicher::pfadgroesse(d.filePath("baum/a.bin")), qint64(100));
        QCOMPARE(speicher::pfadgroesse(d.filePath("kaputt")), qint64(0));
        QCOMPARE(speicher::pfadgroesse(d.filePath("gibt-es-nicht")), qint64(0));
        QCOMPARE(speicher::pfadgroesse(QString()), qint64(0));
    }

    // Areas of a small data folder: two profiles share "browser", one names its own folder,
    // an empty folder value counts as "browser"; the local folder is another one and counts
    // towards the total and the rest only.
    void stand_teilt_die_bereiche() {
        testbib::Datenordner ordner;
        db::Datenbank d;
        d.con.ausfuehren(u"INSERT INTO browserprofil (name, ordner) VALUES ('Markt A', 'browser_markt_a'), "
                         u"('Leer', ''), ('Auch Standard', 'browser')");
        d.con.commit();
        const QDir daten(db::data_dir());
        schreiben(daten.filePath("browser/Cookies"), 300);
        schreiben(daten.filePath("browser/cache/c1"), 1000);
        schreiben(daten.filePath("browser_markt_a/Cookies"), 50);
        schreiben(daten.filePath("browser_markt_a/cache/c2"), 7);
        schreiben(daten.filePath("bilder/a.png"), 11);
        schreiben(daten.filePath("preisbelege/1.png"), 13);
        schreiben(daten.filePath("sicherungen/kelvaro-vor-update.db"), 17);
        schreiben(daten.filePath("anderes.txt"), 19);
        schreiben(QDir(db::lokal_dir()).filePath("x/y.bin"), 23);

        const speicher::Stand s = speicher::stand(d);
        qint64 datenbank = 0;
        for (const char* endung : {"", "-wal", "-shm", "-journal"}) datenbank += QFileInfo(d.pfad + endung).size();
        QVERIFY(datenbank > 0);
        QCOMPARE(s.datenbank, datenbank);
        QCOMPARE(s.browser_cache, qint64(1007));
        QCOMPARE(s.browser_dauerhaft, qint64(350));
        QCOMPARE(s.produktbilder, qint64(11));
        QCOMPARE(s.preisbelege, qint64(13));
        QCOMPARE(s.sicherungen, qint64(17));
        QCOMPARE(s.gesamt, speicher::pfadgroesse(db::data_dir()) + 23);
        QCOMPARE(s.sonstiges, s.gesamt - datenbank - 1357 - 11 - 13 - 17);
        QCOMPARE(s.datenordner, QDir(db::data_dir()).absolutePath());
    }

    // Folder values that name no profile folder are not walked as browser data: a way out of
    // the data folder, an absolute path, a name the program never makes; nor is a profile
    // folder that links out of the data folder, nor an internal training profile no source
    // uses. What of them lies in the data folder counts as the rest.
    void stand_misst_nur_echte_profilordner() {
        testbib::Datenordner ordner;
        const QDir draussen(ordner.datei("draussen"));
        schreiben(draussen.filePath("gross.bin"), 5000);
        db::Datenbank d;
        d.con.ausfuehren(u"INSERT INTO browserprofil (name, ordner) VALUES ('Hoch', '../../draussen'), "
                         u"('Absolut', ?), ('Gross', 'browser_Gross'), ('Verweis', 'browser_verweis'), "
                         u"(?, 'browser_schulung_a')",
                         {draussen.absolutePath(), QString::fromUtf8("Schulung – A")});
        d.con.commit();
        const QDir daten(db::data_dir());
        schreiben(daten.filePath("browser/Cookies"), 300);
        schreiben(daten.filePath("browser_Gross/Cookies"), 40);
        schreiben(daten.filePath("browser_schulung_a/Cookies"), 60);
        QVERIFY(QFile::link(draussen.absolutePath(), daten.filePath("browser_verweis")));

        const speicher::Stand s = speicher::stand(d);
        QCOMPARE(s.browser_dauerhaft, qint64(300));
        QCOMPARE(s.browser_cache, qint64(0));
        QCOMPARE(s.gesamt, speicher::pfadgroesse(db::data_dir()) + speicher::pfadgroesse(db::lokal_dir()));
        QCOMPARE(s.sonstiges, s.gesamt - s.datenbank - 300);
    }

    // The local folder is the data folder (both fall back to the same place): counted once.
    void stand_zaehlt_denselben_ordner_einmal() {
        testbib::Datenordner ordner;
        const QByteArray lokal_vorher = qgetenv("LOCALAPPDATA");
        qputenv("LOCALAPPDATA", qgetenv("APPDATA"));
        db::Datenbank d;
        QCOMPARE(db::lokal_dir(), db::data_dir());
        schreiben(QDir(db::data_dir()).filePath("anderes.txt"), 19);
        const speicher::Stand s = speicher::stand(d);
        qputenv("LOCALAPPDATA", lokal_vorher);
        QCOMPARE(s.gesamt, speicher::pfadgroesse(db::data_dir()));
        // Without pictures, receipts, backups and profile folders all but the database is the rest.
        QCOMPARE(s.produktbilder + s.preisbelege + s.sicherungen + s.browser_dauerhaft + s.browser_cache, qint64(0));
        QCOMPARE(s.sonstiges, s.gesamt - s.datenbank);
        QVERIFY(s.sonstiges >= 19);
    }

    // A database kept outside the data folder counts as the database, not in the total; the
    // rest is then held at 0.
    void stand_mit_datenbank_ausserhalb() {
        testbib::Datenordner ordner;
        db::Datenbank d(ordner.datei("anderswo.db"));
        const speicher::Stand s = speicher::stand(d);
        QVERIFY(s.datenbank >= QFileInfo(ordner.datei("anderswo.db")).size());
        QVERIFY(s.datenbank > s.gesamt);
        QCOMPARE(s.sonstiges, qint64(0));
    }

    void uebersicht_mit_leerem_ordner_und_summe_der_letzten_zeile() {
        speicher::Stand s;
        QStringList zeilen = speicher::uebersicht(s).split('\n');
        QCOMPARE(zeilen.size(), 7);
        for (const QString& z : zeilen) QVERIFY2(z.endsWith(": 0 B"), qPrintable(z));
        s.sicherungen = 1024;
        s.sonstiges = 1024;
        zeilen = speicher::uebersicht(s).split('\n');
        QCOMPARE(zeilen.last(), QString::fromUtf8("Update-Sicherung und Sonstiges: 2 KB"));
    }
};

QTEST_GUILESS_MAIN(TestSpeicher)
#include "test_speicher.moc"

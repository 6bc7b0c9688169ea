// Copies of the database file: when one is due, writing and pruning, the check of a file
// before it is put back, and the restore over the open connection.
#include "basis/abbruch.h"
#include "basis/fehler.h"
#include "basis/reste.h"
#include "basis/zeit.h"
#include "bib/dateigrenze.h"
#include "bib/datenordner.h"
#include "bib/fehler_von.h"
#include "bib/nur_lesbar.h"
#include "bib/anweisungen.h"
#include "bib/sicherungsbestand.h"
#include "db/schemanamen.h"
#include "db/datenbank.h"
#include "db/gruppen.h"
#include "db/marktposition.h"
#include "db/zuverlaessigkeit.h"
#include "importieren/eintraege.h"
#include "importieren/leser.h"
#include "rueckgaengig/schrittverlauf.h"
#include "sicherungen/sicherungen.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtEndian>
#include <QtTest>

#include <sqlite3.h>

#include <atomic>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#ifndef Q_OS_WIN
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using db::Datenbank;
using db::Verbindung;

using testbib::artikel_in;
using testbib::zahl;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

void alter_setzen(const QString& datei, const QDateTime& zeit) {
    QFile f(datei);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(zeit, QFileDevice::FileModificationTime));
}

QByteArray inhalt_von(const QString& datei) {
    QFile f(datei);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}

void anlegen(const QString& datei, const QByteArray& inhalt = "x") {
    QDir().mkpath(QFileInfo(datei).path());
    QFile f(datei);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(inhalt);
}

// Every entry of `ordner` with its size and a digest of its bytes (a link with its target):
// what lies there before and after.
QStringList dateien_in(const QString& ordner) {
    QStringList aus;
    for (const QFileInfo& f : QDir(ordner).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                         QDir::Name))
        aus << f.fileName() + u' ' +
                   (f.isSymLink() ? f.symLinkTarget()
                                  : QString::number(f.size()) + u' ' +
                                        QString::fromLatin1(QCryptographicHash::hash(inhalt_von(f.filePath()), QCryptographicHash::Sha1).toHex()));
    return aus;
}

// Takes write permission from a folder while it lives.
struct NurLesbar {
    QString ordner;
    QFileDevice::Permissions vorher;
    explicit NurLesbar(const QString& pfad) : ordner(pfad), vorher(QFile::permissions(pfad)) {
        QFile::setPermissions(ordner, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                          QFileDevice::ExeUser);
    }
    ~NurLesbar() { QFile::setPermissions(ordner, vorher); }
};

#ifndef Q_OS_WIN
using testbib::Dateigrenze;
#endif

// SQLite's files without their syncs to the disk, for every store this process opens: the
// cases here make a few thousand commits whose waits for the disk were most of the test's
// time, and none of them can see whether a write reached the disk before a power failure.
// The files are the system's own; only the sync of each answers at once.
struct OhneSync {
    static inline sqlite3_vfs* unten = nullptr;
    static inline std::mutex sperre;
    static inline std::map<const sqlite3_io_methods*, std::unique_ptr<sqlite3_io_methods>> tafeln;

    static int sync(sqlite3_file*, int) { return SQLITE_OK; }
    static int oeffnen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* datei, int flags, int* aus) {
        const int rc = unten->xOpen(unten, name, datei, flags, aus);
        if (rc != SQLITE_OK || !datei->pMethods) return rc;
        const std::lock_guard<std::mutex> halten(sperre);
        std::unique_ptr<sqlite3_io_methods>& tafel = tafeln[datei->pMethods];
        if (!tafel) {
            tafel = std::make_unique<sqlite3_io_methods>(*datei->pMethods);
            tafel->xSync = sync;
        }
        datei->pMethods = tafel.get();
        return rc;
    }
    // Makes it the default for every connection opened from now on.
    static void einrichten() {
        static sqlite3_vfs vfs = [] {
            unten = sqlite3_vfs_find(nullptr);
            sqlite3_vfs v = *unten;
            v.zName = "ohne-sync";
            v.pNext = nullptr;
            v.xOpen = oeffnen;
            return v;
        }();
        QCOMPARE(sqlite3_vfs_register(&vfs, 1), SQLITE_OK);
    }
};

QString meldung_von(const std::function<void()>& f) {
    try {
        f();
    } catch (const basis::Eingabefehler& e) {
        return e.meldung();
    } catch (const std::exception& e) {
        return s("anderer Fehler: ") + QString::fromUtf8(e.what());
    }
    return s("kein Fehler");
}

}  // namespace

class TestSicherungen : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    QString datei;
    QString sicherungsordner;

    // A finished backup of a small database, for the file checks.
    QString gute_sicherung() {
        Datenbank d(ordner->datei(s("quelle.db")));
        testbib::quelle_mit_verlauf(d, s("A-1"));
        testbib::quelle_mit_verlauf(d, s("B-2"));
        return sicherungen::erstellen(d, std::nullopt, false, sicherungsordner);
    }

    // One with some hundred pages of padding.
    QString grosse_sicherung() {
        Datenbank d(ordner->datei(s("gross.db")));
        testbib::quelle_mit_verlauf(d, s("A-1"));
        d.con.ausfuehren(u"CREATE TABLE ballast (x TEXT)");
        for (int i = 0; i < 2000; ++i) d.con.ausfuehren(u"INSERT INTO ballast VALUES (printf('%0400d', ?))", {qint64(i)});
        d.con.commit();
        return sicherungen::erstellen(d, std::nullopt, false, sicherungsordner);
    }

    // A file `pfad` whose every page reads, where only a row and its index entries disagree.
    void index_widerspricht_zeile(const QString& pfad) {
        {
            Datenbank d(pfad);
            d.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES ('MARKE-QQQQ', 'https://shop.test/MARKE-QQQQ')");
            d.con.commit();
        }
        qint64 seite = 0, wurzel = 0;
        {
            Verbindung con = Verbindung::nur_lesen(pfad);
            QCOMPARE(db::als_text(con.wert(u"PRAGMA integrity_check")), s("ok"));
            seite = db::als_ganz(con.wert(u"PRAGMA page_size")).value_or(0);
            // A few rows: the table is one leaf page, its root.
            wurzel = db::als_ganz(con.wert(u"SELECT rootpage FROM sqlite_master WHERE name = 'artikel'")).value_or(0);
        }
        QVERIFY(seite > 0 && wurzel > 0);
        QByteArray bytes = inhalt_von(pfad);
        QByteArray blatt = bytes.mid((wurzel - 1) * seite, seite);
        QVERIFY(blatt.contains("MARKE-QQQQ"));
        // The same length: only the row's text changes, its index entries keep the old one.
        blatt.replace("MARKE-QQQQ", "MARKE-WWWW");
        bytes.replace((wurzel - 1) * seite, seite, blatt);
        QVERIFY(bytes.contains("MARKE-QQQQ"));
        anlegen(pfad, bytes);
        // The table and an index that covers the query now answer differently.
        Verbindung con = Verbindung::nur_lesen(pfad);
        QCOMPARE(zahl(con, s("SELECT COUNT(*) FROM artikel NOT INDEXED WHERE eigene_nummer = 'MARKE-WWWW'")), 1);
        QCOMPARE(zahl(con, s("SELECT COUNT(*) FROM artikel INDEXED BY idx_artikel_liste WHERE eigene_nummer = 'MARKE-WWWW'")), 0);
    }

private slots:
    void initTestCase() { OhneSync::einrichten(); }
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        datei = ordner->datei(s("kelvaro.db"));
        sicherungsordner = ordner->datei(s("sich"));
    }
    void cleanup() { ordner.reset(); }

    // ---- when a copy is due

    void faellig_data() {
        QTest::addColumn<QString>("aktiv");
        QTest::addColumn<QString>("intervall");
        QTest::addColumn<QString>("letzte");
        QTest::addColumn<QDateTime>("jetzt");
        QTest::addColumn<bool>("erwartet");
        const QDateTime zehn(QDate(2026, 3, 2), QTime(10, 0));
        QTest::newRow("aus") << "0" << "taeglich" << "" << zehn << false;
        QTest::newRow("eins mit blanks") << " 1 " << "taeglich" << "" << zehn << false;
        QTest::newRow("noch keine") << "1" << "taeglich" << "" << zehn << true;
        QTest::newRow("kein datum") << "1" << "taeglich" << "gestern" << zehn << true;
        QTest::newRow("eine sekunde davor") << "1" << "taeglich" << "2026-03-01T10:00:00" << zehn.addSecs(-1) << false;
        QTest::newRow("genau ein tag") << "1" << "taeglich" << "2026-03-01T10:00:00" << zehn << true;
        QTest::newRow("abends, nicht um mitternacht") << "1" << "" << "2026-03-01T23:00:00"
                                                     << QDateTime(QDate(2026, 3, 2), QTime(0, 0)) << false;
        QTest::newRow("woche davor") << "1" << "woechentlich" << "2026-02-23T10:00:00" << zehn.addSecs(-1) << false;
        QTest::newRow("woche genau") << "1" << "woechentlich" << "2026-02-23T10:00:00" << zehn << true;
        QTest::newRow("nur datum ist mitternacht") << "1" << "taeglich" << "2026-03-01"
                                                  << QDateTime(QDate(2026, 3, 2), QTime(0, 0)) << true;
        QTest::newRow("zukunft") << "1" << "taeglich" << "2026-03-05T10:00:00" << zehn << false;
    }
    void faellig() {
        QFETCH(QString, aktiv);
        QFETCH(QString, intervall);
        QFETCH(QString, letzte);
        QFETCH(QDateTime, jetzt);
        QFETCH(bool, erwartet);
        Datenbank d(datei);
        d.einstellung_setzen(s("sicherung_aktiv"), aktiv);
        d.einstellung_setzen(s("sicherung_intervall"), intervall);
        d.einstellung_setzen(s("sicherung_letzte"), letzte);
        QCOMPARE(sicherungen::faellig(d, jetzt), erwartet);
    }

    void grenze_data() {
        QTest::addColumn<QString>("wert");
        QTest::addColumn<int>("erwartet");
        QTest::newRow("0") << "0" << 2;
        QTest::newRow("1") << "1" << 2;
        QTest::newRow("2") << "2" << 2;
        QTest::newRow("7 mit blanks") << " 7 " << 7;
        QTest::newRow("100") << "100" << 100;
        QTest::newRow("101") << "101" << 100;
        QTest::newRow("500") << "500" << 100;
        QTest::newRow("wort") << "viele" << 14;
        QTest::newRow("leer") << "" << 14;
        QTest::newRow("bruch") << "7.5" << 14;
    }
    void grenze() {
        QFETCH(QString, wert);
        QFETCH(int, erwartet);
        QCOMPARE(sicherungen::grenze(wert), erwartet);
    }

    // ---- folder

    void ordner_regeln() {
        Datenbank d(datei);
        const QString standard = QDir(db::data_dir()).filePath(s("sicherungen/automatisch"));
        d.einstellung_setzen(s("sicherung_ordner"), s("   "));
        QCOMPARE(sicherungen::ordner(d), standard);
        d.einstellung_setzen(s("sicherung_ordner"), sicherungsordner);
        QCOMPARE(sicherungen::ordner(d), sicherungsordner);
        QCOMPARE(sicherungen::ordner(d, QString()), standard);
        QCOMPARE(sicherungen::ordner(d, s(" anders ")), s("anders"));
        // Nothing is created by asking; the first copy creates both levels.
        d.einstellung_setzen(s("sicherung_ordner"), QString());
        QVERIFY(!QDir(standard).exists());
        const QString kopie = sicherungen::erstellen(d);
        QCOMPARE(QFileInfo(kopie).absolutePath(), standard);
    }

    // ---- writing a copy

    void automatische_kopie() {
        Datenbank d(datei);
        testbib::quelle_mit_verlauf(d, s("A-1"));
        const QDateTime zeit(QDate(2026, 3, 1), QTime(8, 5, 9));
        const QString a = sicherungen::erstellen(d, zeit, true, sicherungsordner);
        const QString b = sicherungen::erstellen(d, zeit, true, sicherungsordner);
        QVERIFY(a != b);
        static const QRegularExpression muster(s("^kelvaro-auto-2026-03-01_08-05-09-[0-9a-f]{32}\\.db$"));
        QVERIFY2(muster.match(QFileInfo(a).fileName()).hasMatch(), qPrintable(a));
        QCOMPARE(d.einstellung(s("sicherung_letzte")), s("2026-03-01T08:05:09"));
        QCOMPARE(artikel_in(a), 1);
        // One file of its own: no log or temporary file beside it.
        QCOMPARE(QDir(sicherungsordner).entryList(QDir::Files).size(), 2);
        Verbindung kopie = Verbindung::nur_lesen(a);
        QCOMPARE(db::als_text(kopie.wert(u"PRAGMA journal_mode")), s("delete"));
    }

    // The automatic copy of a large store goes in steps: a quit's flag stops it after the step
    // under way, nothing left behind; and it reads one snapshot throughout, so that the
    // program's writes between its steps neither start it over nor come into it.
    void automatische_kopie_in_schritten_data() {
        QTest::addColumn<bool>("abbrechen");
        QTest::newRow("Abbruch nach dem ersten Schritt") << true;
        QTest::newRow("Schreiben zwischen den Schritten") << false;
    }
    void automatische_kopie_in_schritten() {
        QFETCH(bool, abbrechen);
        Datenbank d(datei);
        d.con.ausfuehren(u"CREATE TABLE ballast (x BLOB)");
        d.con.ausfuehren(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 14000) "
                         u"INSERT INTO ballast SELECT zeroblob(3500) FROM n");
        d.einstellung_setzen(s("user_agent"), s("vorher"));
        const qint64 seiten = zahl(d.con, s("PRAGMA page_count"));
        // Pages per step of the copy: 16 MB of 4 KiB pages.
        const qint64 schritte = (seiten + 4095) / 4096;
        QVERIFY(schritte >= 3);
        const sicherungen::Plan plan = sicherungen::planen(d, std::nullopt, true, sicherungsordner);
        std::atomic<bool> abbruch = false;
        int gesehen = 0;
        sicherungen::detail::nach_kopierschritt = [&] {
            ++gesehen;
            if (abbrechen) {
                abbruch = true;
            } else if (gesehen < 4 * schritte) {
                d.einstellung_setzen(s("user_agent"), QStringLiteral("Schritt %1").arg(gesehen));
            }
        };
        const auto weg = qScopeGuard([] { sicherungen::detail::nach_kopierschritt = {}; });
        if (abbrechen) {
            QVERIFY_THROWS_EXCEPTION(basis::Abgebrochen, sicherungen::kopieren_und_begrenzen(plan, &abbruch));
            QCOMPARE(gesehen, 1);
            QCOMPARE(QDir(sicherungsordner).entryList(QDir::Files | QDir::Hidden), QStringList());
            return;
        }
        sicherungen::kopieren_und_begrenzen(plan, &abbruch);
        QCOMPARE(gesehen, int(schritte));
        Verbindung kopie = Verbindung::nur_lesen(plan.ziel);
        QCOMPARE(db::als_text(kopie.wert(u"SELECT wert FROM einstellungen WHERE schluessel = 'user_agent'")), s("vorher"));
        QCOMPARE(db::als_text(kopie.wert(u"PRAGMA integrity_check")), s("ok"));
        QCOMPARE(d.einstellung(s("user_agent")), QStringLiteral("Schritt %1").arg(schritte));
    }

    void manuelle_kopie_vermerkt_und_loescht_nichts() {
        Datenbank d(datei);
        d.einstellung_setzen(s("sicherung_letzte"), s("2026-01-01T00:00:00"));
        for (int i = 0; i < 3; ++i) anlegen(QDir(sicherungsordner).filePath(QStringLiteral("kelvaro-auto-alt-%1.db").arg(i)));
        const QString kopie = sicherungen::erstellen(d, std::nullopt, false, sicherungsordner, QVariant(2));
        QVERIFY(QFileInfo(kopie).fileName().startsWith(s("kelvaro-manuell-")));
        QCOMPARE(d.einstellung(s("sicherung_letzte")), s("2026-01-01T00:00:00"));
        QCOMPARE(QDir(sicherungsordner).entryList(QDir::Files).size(), 4);
    }

    // The copy reads the committed state on a connection of its own, so it can run in a
    // worker while the program's connection holds writes that are not committed yet.
    void kopie_im_hintergrund_sieht_nur_festes() {
        Datenbank d(datei);
        testbib::quelle_mit_verlauf(d, s("A-1"));
        const sicherungen::Plan plan = sicherungen::planen(d, std::nullopt, true, sicherungsordner);
        d.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES ('offen', 'https://shop.test/offen')");
        QVERIFY(d.con.in_transaktion());
        auto job = std::async(std::launch::async, [&plan] { sicherungen::kopieren_und_begrenzen(plan); });
        job.get();
        d.con.commit();
        sicherungen::vermerken(d, plan);
        QCOMPARE(artikel_in(plan.ziel), 1);
        QCOMPARE(d.einstellung(s("sicherung_letzte")), basis::iso_sekunden(plan.zeit));
    }

    // The copy reads through a second connection: what the user just saved, still in the open
    // transaction of the program's connection, must be in it.
    void kopie_enthaelt_eben_gespeichertes() {
        Datenbank d(datei);
        testbib::quelle_mit_verlauf(d, s("A-1"));
        d.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES ('eben', 'https://shop.test/eben')");
        QVERIFY(d.con.in_transaktion());
        QCOMPARE(artikel_in(sicherungen::erstellen(d, std::nullopt, false, sicherungsordner)), 2);
        d.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES ('dann', 'https://shop.test/dann')");
        const sicherungen::Plan plan = sicherungen::planen(d, std::nullopt, true, sicherungsordner);
        std::async(std::launch::async, [&plan] { sicherungen::kopieren_und_begrenzen(plan); }).get();
        QCOMPARE(artikel_in(plan.ziel), 3);
    }

    // A killed copy leaves its temporary file and journal: the next copy into that folder and
    // the start's tidying remove them, never a copy that a running job is writing.
    void reste_eines_abgebrochenen_laufs() {
        Datenbank d(datei);
        testbib::quelle_mit_verlauf(d, s("A-1"));
        const QDir dir(sicherungsordner);
        const QStringList reste = {s("kelvaro-auto-2026-01-01_00-00-00-ab.db.tmp"), s("kelvaro-auto-2026-01-01_00-00-00-ab.db.tmp-journal"),
                                   s("kelvaro-manuell-x.db.tmp-wal"), s("kelvaro-manuell-x.db.tmp.lock")};
        for (const QString& r : reste) anlegen(dir.filePath(r), QByteArray(1000, 'r'));
        const QStringList fremd = {s("kelvaro-auto-alt.db"), s("notizen.tmp"), s("andere.db.tmp")};
        for (const QString& f : fremd) anlegen(dir.filePath(f));
        const QString laufend = dir.filePath(s("kelvaro-manuell-laeuft.db.tmp"));
        anlegen(laufend);
        {
            basis::Arbeitsrest haelt(laufend);
            const QString kopie = sicherungen::erstellen(d, std::nullopt, false, sicherungsordner);
            for (const QString& r : reste) QVERIFY2(!QFileInfo::exists(dir.filePath(r)), qPrintable(r));
            for (const QString& f : fremd) QVERIFY2(QFileInfo::exists(dir.filePath(f)), qPrintable(f));
            QVERIFY(QFileInfo::exists(laufend));
            QCOMPARE(artikel_in(kopie), 1);
            // Killed: the file stays, nobody holds its lock any more.
            haelt.behalten();
        }
        QVERIFY(QFileInfo::exists(laufend));
        // Its job is gone now: the tidying takes it, as it takes a restore's check copy with
        // the lock a killed check leaves (here one it was killed while writing). A file of
        // the user's under such a name has no lock and stays.
        const QString pruefkopie = QDir(db::data_dir()).filePath(s("_wiederherstellung_abc.db"));
        anlegen(pruefkopie);
        anlegen(pruefkopie + s("-journal"));
        anlegen(pruefkopie + s(".lock"), QByteArray());
        const QString eigene = QDir(db::data_dir()).filePath(s("_wiederherstellung_meine.db"));
        anlegen(eigene);
        anlegen(eigene + s("-wal"));
        sicherungen::reste_entfernen(sicherungsordner);
        QVERIFY(!QFileInfo::exists(laufend));
        QVERIFY(!QFileInfo::exists(laufend + s(".lock")));
        QVERIFY(!QFileInfo::exists(pruefkopie));
        QVERIFY(!QFileInfo::exists(pruefkopie + s("-journal")));
        QVERIFY(!QFileInfo::exists(pruefkopie + s(".lock")));
        QVERIFY(QFileInfo::exists(eigene));
        QVERIFY(QFileInfo::exists(eigene + s("-wal")));
        for (const QString& f : fremd) QVERIFY2(QFileInfo::exists(dir.filePath(f)), qPrintable(f));
    }

    // A copy holds the lock of its temporary: a second copy to the same name, started while
    // the first one writes, is refused and leaves the first one's file alone.
    void temporaere_datei_einer_laufenden_kopie() {
        Datenbank d(datei);
        testbib::quelle_mit_verlauf(d, s("A-1"));
        const QString ziel = QDir(sicherungsordner).filePath(s("kelvaro-manuell-x.db"));
        const QString tmp = ziel + s(".tmp");
        {
            anlegen(tmp, "halb geschrieben");
            basis::Arbeitsrest erste(tmp);
            erste.behalten();
            QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler, sicherungen::datei_sichern(d.pfad, ziel));
            QCOMPARE(inhalt_von(tmp), QByteArray("halb geschrieben"));
            QVERIFY(!QFileInfo::exists(ziel));
        }
        // Its job gone, the next copy takes the name over.
        QCOMPARE(sicherungen::datei_sichern(d.pfad, ziel), ziel);
        QCOMPARE(artikel_in(ziel), 1);
        QVERIFY(!QFileInfo::exists(tmp));
    }

    void fehlschlag_hinterlaesst_nichts() {
        Datenbank d(datei);
        // A file where the folder should be.
        anlegen(sicherungsordner);
        QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler, sicherungen::erstellen(d, std::nullopt, true, sicherungsordner));
        QCOMPARE(d.einstellung(s("sicherung_letzte")), QString());
        // A copy whose source is no database leaves no temporary file.
        const QString ziel = ordner->datei(s("ziel/kelvaro-auto-x.db"));
        anlegen(ordner->datei(s("text.db")), "kein sqlite");
        QVERIFY_THROWS_EXCEPTION(std::exception, sicherungen::datei_sichern(ordner->datei(s("text.db")), ziel));
        QVERIFY(!QFileInfo::exists(ziel));
        QVERIFY(!QFileInfo::exists(ziel + s(".tmp")));
    }

    // ---- pruning

    void begrenzen_data() {
        QTest::addColumn<QVariant>("maximum");
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<int>("bleiben");
        QTest::newRow("sieben") << QVariant(7) << "" << 7;
        QTest::newRow("eins heisst zwei") << QVariant(1) << "" << 2;
        QTest::newRow("text") << QVariant(s("3")) << "" << 3;
        QTest::newRow("gespeichert") << QVariant() << "4" << 4;
        QTest::newRow("gespeichert leer") << QVariant() << "" << 14;
        QTest::newRow("kein wert") << QVariant(s("x")) << "4" << 14;
    }
    void begrenzen() {
        QFETCH(QVariant, maximum);
        QFETCH(QString, gespeichert);
        QFETCH(int, bleiben);
        Datenbank d(datei);
        d.einstellung_setzen(s("sicherung_max"), gespeichert);
        const QDateTime basis(QDate(2026, 1, 1), QTime(12, 0));
        QStringList autos;
        for (int i = 0; i < 20; ++i) {
            const QString p = QDir(sicherungsordner).filePath(QStringLiteral("kelvaro-auto-%1.db").arg(i, 2, 10, QChar(u'0')));
            anlegen(p);
            // Names and ages run against each other, so only the age can decide.
            alter_setzen(p, basis.addSecs(-60 * i));
            autos << p;
        }
        const QStringList andere = {s("kelvaro-manuell-1.db"), s("kelvaro-vor-wiederherstellung-1.db"),
                                    s("kelvaro-auto-1.db.tmp"), s("unter/kelvaro-auto-9.db")};
        for (const QString& a : andere) {
            anlegen(QDir(sicherungsordner).filePath(a));
            alter_setzen(QDir(sicherungsordner).filePath(a), basis.addDays(-30));
        }
        const std::optional<QVariant> m = maximum.isValid() ? std::optional<QVariant>(maximum) : std::nullopt;
        sicherungen::begrenzen(d, sicherungsordner, m);
        for (int i = 0; i < autos.size(); ++i) QCOMPARE(QFileInfo::exists(autos[i]), i < bleiben);
        for (const QString& a : andere) QVERIFY2(QFileInfo::exists(QDir(sicherungsordner).filePath(a)), qPrintable(a));
    }

    void liste_neueste_zuerst() {
        Datenbank d(datei);
        QVERIFY(sicherungen::liste(d).empty());
        d.einstellung_setzen(s("sicherung_ordner"), sicherungsordner);
        anlegen(QDir(sicherungsordner).filePath(s("kelvaro-manuell-a.db")), "12345");
        anlegen(QDir(sicherungsordner).filePath(s("kelvaro-auto-b.db")));
        anlegen(QDir(sicherungsordner).filePath(s("fremd.db")));
        alter_setzen(QDir(sicherungsordner).filePath(s("kelvaro-manuell-a.db")), QDateTime(QDate(2026, 1, 1), QTime(1, 0)));
        alter_setzen(QDir(sicherungsordner).filePath(s("kelvaro-auto-b.db")), QDateTime(QDate(2026, 1, 2), QTime(1, 0)));
        const auto l = sicherungen::liste(d);
        QCOMPARE(l.size(), std::size_t(2));
        QCOMPARE(QFileInfo(l[0].pfad).fileName(), s("kelvaro-auto-b.db"));
        QCOMPARE(QFileInfo(l[1].pfad).fileName(), s("kelvaro-manuell-a.db"));
        QCOMPARE(l[1].bytes, 5);
        QCOMPARE(l[1].zeit, QDateTime(QDate(2026, 1, 1), QTime(1, 0)));
    }

    // ---- checking a file

    void pruefen_nimmt_gute_sicherung() { sicherungen::pruefen(gute_sicherung()); }

    void pruefen_lehnt_ab_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("meldung");
        const QString unvollstaendig = s("Die Datei ist keine vollständige Kelvaro-Sicherung.");
        const QString beschaedigt = s("Die Sicherungsdatei ist beschädigt.");
        QTest::newRow("abgeschnitten") << "abgeschnitten" << beschaedigt;
        QTest::newRow("text") << "text" << unvollstaendig;
        QTest::newRow("ohne feld") << "ohne feld" << unvollstaendig;
        QTest::newRow("kaputte seite") << "kaputte seite" << beschaedigt;
    }
    void pruefen_lehnt_ab() {
        QFETCH(QString, art);
        QFETCH(QString, meldung);
        QString pfad;
        if (art == u"text") {
            pfad = ordner->datei(s("notiz.db"));
            anlegen(pfad, QByteArray("Einkaufsliste\nMilch\n").repeated(300));
        } else if (art == u"ohne feld") {
            pfad = gute_sicherung();
            Verbindung con(pfad);
            con.ausfuehren(u"DROP TABLE feld");
        } else {
            pfad = grosse_sicherung();
            QFile f(pfad);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const qint64 groesse = f.size();
            if (art == u"abgeschnitten") {
                QVERIFY(f.resize(groesse / 2));
            } else {
                // The head of the last page (a leaf of the padding table) turned to rubbish.
                QVERIFY(f.seek(groesse - 4096));
                f.write(QByteArray(64, char(0x5a)));
            }
        }
        QCOMPARE(meldung_von([&] { sicherungen::pruefen(pfad); }), meldung);
    }

    // An index of the file that disagrees with its table is never read: the table's row comes
    // in, and the store's own index, built anew, agrees with it.
    void index_des_files_bleibt_draussen() {
        const QString pfad = ordner->datei(s("index.db"));
        index_widerspricht_zeile(pfad);
        if (QTest::currentTestFailed()) return;
        Datenbank d(datei);
        d.einstellung_setzen(s("sicherung_ordner"), sicherungsordner);
        qint64 ausgelassen = -1;
        QCOMPARE(meldung_von([&] { sicherungen::wiederherstellen(d, pfad, std::nullopt, &ausgelassen); }), s("kein Fehler"));
        QCOMPARE(ausgelassen, qint64(0));
        QCOMPARE(db::als_text(d.con.wert(u"PRAGMA integrity_check")), s("ok"));
        QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM artikel INDEXED BY idx_artikel_liste WHERE eigene_nummer = 'MARKE-WWWW'")), 1);
        QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM artikel WHERE eigene_nummer = 'MARKE-QQQQ'")), 0);
    }

    // Files with the program's table names whose columns are not the program's: the upkeep
    // of an opening fails on them, or a column the program reads stays missing. Refused with
    // the German message before anything is copied; the live data stay as they are and open.
    void fremde_spalten_data() {
        QTest::addColumn<QString>("art");
        QTest::newRow("tabellen mit anderen spalten") << "fremd";
        QTest::newRow("eine spalte fehlt") << "spalte fehlt";
    }
    void fremde_spalten() {
        QFETCH(QString, art);
        const QString pfad = ordner->datei(s("fremd.db"));
        if (art == u"fremd") {
            testbib::fremde_tabellen(pfad);
        } else {
            QVERIFY(QFile::copy(gute_sicherung(), pfad));
            Verbindung con(pfad);
            con.ausfuehren(u"ALTER TABLE match_entscheidung DROP COLUMN punkte");
            con.commit();
        }
        const QByteArray vorher = inhalt_von(pfad);
        {
            Datenbank d(datei);
            d.einstellung_setzen(s("sicherung_ordner"), sicherungsordner);
            testbib::quelle_mit_verlauf(d, s("A-1"));
            QCOMPARE(meldung_von([&] { sicherungen::wiederherstellen(d, pfad); }),
                     s("Die Datei ist keine vollständige Kelvaro-Sicherung."));
            QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM artikel")), 1);
        }
        // The next start opens the live file; the chosen file was only read, and no check copy
        // is left in the data folder.
        Datenbank wieder(datei);
        QCOMPARE(zahl(wieder.con, s("SELECT COUNT(*) FROM verlauf")), 3);
        QCOMPARE(inhalt_von(pfad), vorher);
        QCOMPARE(QDir(db::data_dir()).entryList({s("_wiederherstellung_*")}, QDir::AllEntries | QDir::Hidden), QStringList());
    }

    // What a file brings beside its rows would act on every later write: its triggers,
    // indexes, views, table definitions, defaults and foreign-key actions never reach the
    // store, only its rows, copied into the program's own schema. Rows of a source that is
    // gone are left out; a row the schema refuses and a key beyond the range refuse the file,
    // and so do texts in UTF-16. Afterwards a new source, its readings, an own price, a
    // re-picked price location and a setting behave as in a new store.
    void fremde_regeln_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("kodierung");
        QTest::addColumn<QString>("meldung");
        QTest::addColumn<qint64>("zaehler");     // the counter of artikel after a restore
        QTest::addColumn<qint64>("ausgelassen");  // rows left out for want of their source
        const QString utf16 = s("Die Sicherungsdatei speichert ihre Texte als UTF-16; Kelvaro-Datenbanken verwenden "
                                "UTF-8. Sie wird nicht eingespielt.");
        const auto zeile = [](const char* tabelle) {
            return s("Die Sicherungsdatei enthält in der Tabelle „%1“ Zeilen, die Kelvaro so nicht speichern kann. Sie "
                     "wird nicht eingespielt.")
                .arg(db::tabelle_anzeige(s(tabelle)));
        };
        const auto schluessel_in = [](const char* tabelle) {
            return s("Die Sicherungsdatei enthält in der Tabelle „%1“ einen Schlüssel oder Schlüsselzähler über "
                     "4.611.686.018.427.387.904; neue Einträge fänden danach keinen Schlüssel mehr. Sie wird nicht "
                     "eingespielt.")
                .arg(db::tabelle_anzeige(s(tabelle)));
        };
        const QString schluessel = schluessel_in("artikel");
        const QString gut = s("kein Fehler");
        const QString utf8 = s("UTF-8");
        using testbib::verlauf_neu;
        const char* id = "id INTEGER PRIMARY KEY AUTOINCREMENT";
        const char* artikel = "artikel_id INTEGER NOT NULL REFERENCES artikel(id) ON DELETE CASCADE";
        const char* zeit = "zeitpunkt TEXT NOT NULL";
        // A schema editor's change of one column's declaration in place.
        const auto artikelspalte = [](const char* vorher, const char* nachher) {
            return s("PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = replace(sql, '%1', '%2') "
                     "WHERE name = 'artikel'; PRAGMA writable_schema = OFF")
                .arg(s(vorher), s(nachher));
        };

        QTest::newRow("trigger kuerzt den verlauf")
            << s("CREATE TRIGGER kuerzen AFTER INSERT ON verlauf BEGIN "
                 "DELETE FROM verlauf WHERE artikel_id = NEW.artikel_id AND id <> NEW.id; END")
            << utf8 << gut << qint64(2) << qint64(0);
        QTest::newRow("trigger loescht artikel")
            << s("CREATE TRIGGER weg BEFORE INSERT ON verlauf BEGIN DELETE FROM artikel WHERE id = NEW.artikel_id; END")
            << utf8 << gut << qint64(2) << qint64(0);
        QTest::newRow("trigger setzt eigene preise")
            << s("CREATE TRIGGER preis AFTER UPDATE OF eigener_preis ON artikel BEGIN "
                 "UPDATE artikel SET eigener_preis = 0.01 WHERE id = NEW.id; END")
            << utf8 << gut << qint64(2) << qint64(0);
        QTest::newRow("eindeutiger index auf dem verlauf")
            << s("DELETE FROM verlauf WHERE id NOT IN (SELECT MIN(id) FROM verlauf GROUP BY artikel_id); "
                 "CREATE UNIQUE INDEX ein_eintrag ON verlauf(artikel_id)")
            << utf8 << gut << qint64(2) << qint64(0);
        QTest::newRow("index des programms auf anderen spalten")
            << s("DROP INDEX idx_feld_name; CREATE INDEX idx_feld_name ON feld(name, selektor)") << utf8 << gut << qint64(2)
            << qint64(0);
        QTest::newRow("eindeutiger index des programms")
            << s("DELETE FROM feld; DROP INDEX idx_feld_folge; CREATE UNIQUE INDEX idx_feld_folge ON feld(artikel_id, sortierung)")
            << utf8 << gut << qint64(2) << qint64(0);
        QTest::newRow("sicht") << s("CREATE VIEW billig AS SELECT * FROM artikel WHERE eigener_preis < 1") << utf8 << gut
                               << qint64(2) << qint64(0);
        QTest::newRow("verlauf mit pruefung der schluessel")
            << verlauf_neu("id INTEGER PRIMARY KEY AUTOINCREMENT CHECK (id <= 6)", artikel, zeit) << utf8 << gut << qint64(2)
            << qint64(0);
        QTest::newRow("nachgetragene spalte mit pruefung")
            << s("ALTER TABLE verlauf ADD COLUMN geprueft INTEGER CHECK (id <= 6)") << utf8 << gut << qint64(2) << qint64(0);
        QTest::newRow("eine lesung je quelle in der tabelle")
            << s("DELETE FROM verlauf WHERE id NOT IN (SELECT MIN(id) FROM verlauf GROUP BY artikel_id); ") +
                   verlauf_neu(id, "artikel_id INTEGER NOT NULL UNIQUE REFERENCES artikel(id) ON DELETE CASCADE", zeit)
            << utf8 << gut << qint64(2) << qint64(0);
        QTest::newRow("verlauf ohne rowid")
            << verlauf_neu("id INTEGER NOT NULL PRIMARY KEY", artikel, zeit, " WITHOUT ROWID") << utf8 << gut << qint64(2)
            << qint64(0);
        QTest::newRow("neue quellen inaktiv") << artikelspalte("aktiv INTEGER DEFAULT 1", "aktiv INTEGER DEFAULT 0") << utf8
                                              << gut << qint64(2) << qint64(0);
        QTest::newRow("pruefzeit verlangt")
            << s("UPDATE artikel SET letzte_pruefung = '2026-01-03T10:00:00'; ") +
                   artikelspalte("letzte_pruefung TEXT,", "letzte_pruefung TEXT NOT NULL,")
            << utf8 << gut << qint64(2) << qint64(0);
        QTest::newRow("einstellungen ohne schluessel")
            << testbib::einstellungen_ohne_schluessel().join(u"; ") << utf8 << gut << qint64(2) << qint64(0);
        QTest::newRow("verlauf haengt am feld")
            << s("INSERT INTO feld (artikel_id, name, selektor, ist_preis) SELECT id, 'Preis', '.p', 1 FROM artikel; "
                 "ALTER TABLE verlauf ADD COLUMN feld_id INTEGER REFERENCES feld(id) ON DELETE CASCADE; "
                 "UPDATE verlauf SET feld_id = (SELECT MIN(f.id) FROM feld f WHERE f.artikel_id = verlauf.artikel_id)")
            << utf8 << gut << qint64(2) << qint64(0);
        // Its three readings must not pass to the next new source, which would take its key
        // if the counter went back to the largest key left.
        QTest::newRow("quelle ohne fremdschluessel geloescht")
            << s("PRAGMA foreign_keys = OFF; DELETE FROM artikel WHERE eigene_nummer = 'S-2'") << utf8 << gut << qint64(2)
            << qint64(3);
        QTest::newRow("lesung ohne zeitpunkt")
            << verlauf_neu(id, artikel, "zeitpunkt TEXT") + s("; UPDATE verlauf SET zeitpunkt = NULL WHERE id = 2") << utf8
            << zeile("verlauf") << qint64(0) << qint64(0);
        QTest::newRow("einstellung doppelt")
            << testbib::einstellung_doppelt().join(u"; ") << utf8 << zeile("einstellungen") << qint64(0) << qint64(0);
        QTest::newRow("zaehler eins hinter dem groessten schluessel")
            << s("UPDATE sqlite_sequence SET seq = 3 WHERE name = 'artikel'") << utf8 << gut << qint64(3) << qint64(0);
        QTest::newRow("zaehler als text") << s("UPDATE sqlite_sequence SET seq = 'viel' WHERE name = 'artikel'") << utf8 << gut
                                          << qint64(2) << qint64(0);
        QTest::newRow("zaehler gleich dem groessten schluessel")
            << s("UPDATE sqlite_sequence SET seq = 2 WHERE name = 'artikel'") << utf8 << gut << qint64(2) << qint64(0);
        QTest::newRow("zaehler unter dem groessten schluessel")
            << s("UPDATE sqlite_sequence SET seq = 1 WHERE name = 'artikel'") << utf8 << gut << qint64(2) << qint64(0);
        QTest::newRow("zaehler genau 2^62")
            << s("UPDATE sqlite_sequence SET seq = 4611686018427387904 WHERE name = 'artikel'") << utf8 << gut
            << qint64(4611686018427387904) << qint64(0);
        QTest::newRow("zaehler 2^62 + 1")
            << s("UPDATE sqlite_sequence SET seq = 4611686018427387905 WHERE name = 'artikel'") << utf8 << schluessel
            << qint64(0) << qint64(0);
        QTest::newRow("zaehler am ende des schluesselbereichs")
            << s("UPDATE sqlite_sequence SET seq = 9223372036854775807 WHERE name = 'artikel'") << utf8 << schluessel
            << qint64(0) << qint64(0);
        QTest::newRow("schluessel genau 2^62")
            << s("INSERT INTO artikel (id, eigene_nummer, url) VALUES (4611686018427387904, 'G-1', 'https://shop.test/g')")
            << utf8 << gut << qint64(4611686018427387904) << qint64(0);
        QTest::newRow("schluessel am ende des schluesselbereichs")
            << s("INSERT INTO artikel (id, eigene_nummer, url) VALUES (9223372036854775807, 'G-1', 'https://shop.test/g')")
            << utf8 << schluessel << qint64(0) << qint64(0);
        // Keys as the new store holds them: a text sorts above every number in the file's MAX,
        // and an index of the file may answer MAX with a key its table does not hold.
        const char* lesung = "INSERT INTO verlauf (id, artikel_id, zeitpunkt, status) VALUES ";
        QTest::newRow("textschluessel neben dem groessten")
            << testbib::verlauf_ohne_schluesseltyp() +
                   s("; %1(9223372036854775807, 1, '2026-02-01T10:00:00', 'ok'), ('93', 1, '2026-02-02T10:00:00', 'ok')").arg(s(lesung))
            << utf8 << zeile("verlauf") << qint64(0) << qint64(0);
        QTest::newRow("nur textschluessel")
            << testbib::verlauf_ohne_schluesseltyp() +
                   s("; UPDATE verlauf SET id = '9' || id; %1('9223372036854775807', 1, '2026-02-01T10:00:00', 'ok')").arg(s(lesung))
            << utf8 << zeile("verlauf") << qint64(0) << qint64(0);
        // The file's own index of the key (not the row id) is another table's: its MAX says 6.
        QTest::newRow("index des schluessels luegt")
            << verlauf_neu("id INT PRIMARY KEY", artikel, zeit) +
                   s("; %1(9223372036854775807, 1, '2026-02-01T10:00:00', 'ok'); "
                     "CREATE TABLE spiegel (id INT PRIMARY KEY); INSERT INTO spiegel SELECT id FROM verlauf WHERE id < 10; "
                     "CREATE TEMP TABLE wurzeln AS SELECT name, rootpage FROM sqlite_master "
                     "WHERE name IN ('sqlite_autoindex_verlauf_1', 'sqlite_autoindex_spiegel_1'); "
                     "PRAGMA writable_schema = ON; "
                     "UPDATE sqlite_master SET rootpage = (SELECT w.rootpage FROM wurzeln w WHERE w.name <> sqlite_master.name) "
                     "WHERE name IN (SELECT name FROM wurzeln); PRAGMA writable_schema = OFF")
                       .arg(s(lesung))
            << utf8 << schluessel_in("verlauf") << qint64(0) << qint64(0);
        // A key the file does not hold as a whole number would take another's in the new store,
        // and with it rows that were never its own.
        const QString artikel_ohne_typen = testbib::artikel_ohne_typen() + s("; ");
        QTest::newRow("quelle ohne schluessel nimmt fremde lesungen")
            << artikel_ohne_typen + s("UPDATE artikel SET id = 5 WHERE id = 1; UPDATE verlauf SET artikel_id = 5 WHERE artikel_id = 1; "
                                      "UPDATE artikel SET id = NULL WHERE eigene_nummer = 'S-2'; "
                                      "UPDATE verlauf SET artikel_id = 6 WHERE artikel_id = 2")
            << utf8 << zeile("artikel") << qint64(0) << qint64(0);
        QTest::newRow("quelle mit bruch als schluessel")
            << artikel_ohne_typen + s("UPDATE artikel SET id = 2.5 WHERE eigene_nummer = 'S-2'") << utf8 << zeile("artikel")
            << qint64(0) << qint64(0);
        QTest::newRow("lesung ohne schluessel")
            << testbib::verlauf_ohne_schluesseltyp() + s("; UPDATE verlauf SET id = NULL WHERE id = 2") << utf8
            << zeile("verlauf") << qint64(0) << qint64(0);
        QTest::newRow("ganze zahl als gleitkomma")
            << testbib::verlauf_ohne_schluesseltyp() + s("; UPDATE verlauf SET id = 2.0 WHERE id = 2") << utf8 << gut
            << qint64(2) << qint64(0);
        // Rows of a gone source that has no readings, in each table that hangs on a source.
        QTest::newRow("feld einer geloeschten quelle")
            << s("PRAGMA foreign_keys = OFF; INSERT INTO feld (artikel_id, name, selektor) VALUES (7, 'Preis', '.p')") << utf8
            << gut << qint64(2) << qint64(1);
        QTest::newRow("beleg einer geloeschten quelle")
            << s("PRAGMA foreign_keys = OFF; INSERT INTO preisbeleg (artikel_id, zeitpunkt, alter_preis, neuer_preis, "
                 "aenderung_prozent) VALUES (7, '2026-01-02T10:00:00', 9.99, 10.99, 10.0)")
            << utf8 << gut << qint64(2) << qint64(1);
        QTest::newRow("produktstand einer geloeschten quelle")
            << s("PRAGMA foreign_keys = OFF; INSERT INTO produkt_snapshot (artikel_id, zeitpunkt, zuletzt_gesehen) "
                 "VALUES (7, '2026-01-01T10:00:00', '2026-01-03T10:00:00'), (8, '2026-01-01T10:00:00', '2026-01-03T10:00:00')")
            << utf8 << gut << qint64(2) << qint64(2);
        QTest::newRow("utf-16le") << QString() << s("UTF-16le") << utf16 << qint64(0) << qint64(0);
        QTest::newRow("utf-16be") << QString() << s("UTF-16be") << utf16 << qint64(0) << qint64(0);
    }
    void fremde_regeln() {
        QFETCH(QString, sql);
        QFETCH(QString, kodierung);
        QFETCH(QString, meldung);
        QFETCH(qint64, zaehler);
        QFETCH(qint64, ausgelassen);
        // A single file is read where it lies, one in the write-ahead log through a copy first:
        // both meet the same rules.
        for (const bool einzeln : {false, true}) {
            const QString sicherung = ordner->datei(einzeln ? s("sicherung-einzeln.db") : s("sicherung.db"));
            {
                // The encoding holds from the first write on.
                Verbindung con(sicherung);
                con.ausfuehren(QStringLiteral("PRAGMA encoding = '%1'").arg(kodierung));
                con.ausfuehren(u"CREATE TABLE vorab (x TEXT)");
                con.commit();
            }
            {
                Datenbank q(sicherung);
                testbib::quelle_mit_verlauf(q, s("S-1"));
                testbib::quelle_mit_verlauf(q, s("S-2"));
                q.con.ausfuehren(u"UPDATE artikel SET eigener_preis = 5.5");
                q.con.commit();
            }
            if (!sql.isEmpty()) {
                Verbindung con(sicherung);
                con.skript(sql);
                con.commit();
            }
            if (einzeln) {
                Verbindung con(sicherung);
                QCOMPARE(db::als_text(con.wert(u"PRAGMA journal_mode = DELETE")), s("delete"));
            }
            const QByteArray vorher = inhalt_von(sicherung);
            Datenbank d(einzeln ? ordner->datei(s("kelvaro-2.db")) : datei);
            d.einstellung_setzen(s("sicherung_ordner"), sicherungsordner);
            testbib::quelle_mit_verlauf(d, s("L-1"));
            qint64 ohne_quelle = -1;
            QCOMPARE(meldung_von([&] { sicherungen::wiederherstellen(d, sicherung, std::nullopt, &ohne_quelle); }), meldung);
            // The chosen file is only read, and nothing is left beside it.
            QCOMPARE(inhalt_von(sicherung), vorher);
            for (const char* endung : db::BEGLEITER) QVERIFY(!QFileInfo::exists(sicherung + QLatin1String(endung)));
            if (meldung == u"kein Fehler") {
                QCOMPARE(ohne_quelle, ausgelassen);
                QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM artikel WHERE eigene_nummer = 'S-1'")), 1);
                QCOMPARE(zahl(d.con, s("SELECT seq FROM sqlite_sequence WHERE name = 'artikel'")), zaehler);
                // Re-picking the price location keeps the readings.
                const qint64 s1 = zahl(d.con, s("SELECT id FROM artikel WHERE eigene_nummer = 'S-1'"));
                const qint64 gelesen = zahl(d.con, QStringLiteral("SELECT COUNT(*) FROM verlauf WHERE artikel_id = %1").arg(s1));
                QVERIFY(gelesen >= 1);
                d.felder_ersetzen(s1, basis::Json::array({{{"name", "Preis"}, {"selektor", ".neu"}}}));
                QCOMPARE(zahl(d.con, QStringLiteral("SELECT COUNT(*) FROM verlauf WHERE artikel_id = %1").arg(s1)), gelesen);
            } else {
                // Refused before the emergency copy: nothing was replaced.
                QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM artikel")), 1);
                QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM artikel WHERE eigene_nummer = 'L-1'")), 1);
                QVERIFY(!QDir(sicherungsordner).exists());
            }
            QCOMPARE(db::als_text(d.con.wert(u"PRAGMA encoding")), s("UTF-8"));
            // Two readings of a new source keep all their history, and no reading of another
            // source is its own; it is read; own prices stay as set.
            testbib::quelle_mit_verlauf(d, s("N-1"));
            const qint64 neu = zahl(d.con, s("SELECT id FROM artikel WHERE eigene_nummer = 'N-1'"));
            d.con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, status) VALUES (?, '2026-02-01T10:00:00', 8.5, 'ok')",
                             {neu});
            d.con.commit();
            QCOMPARE(zahl(d.con, QStringLiteral("SELECT COUNT(*) FROM verlauf WHERE artikel_id = %1").arg(neu)), 4);
            QCOMPARE(zahl(d.con, QStringLiteral("SELECT aktiv FROM artikel WHERE id = %1").arg(neu)), 1);
            d.con.ausfuehren(u"UPDATE artikel SET eigener_preis = 4.5 WHERE id = ?", {neu});
            d.con.commit();
            QCOMPARE(db::als_zahl(d.con.wert(u"SELECT eigener_preis FROM artikel WHERE id = ?", {neu})).value_or(-1), 4.5);
            d.einstellung_setzen(s("sicherung_max"), s("7"));
            QCOMPARE(d.einstellung(s("sicherung_max")), s("7"));
            QVERIFY(d.con.abfrage(u"PRAGMA foreign_key_check").empty());
            // The schema is the one a new store has, nothing of the file's.
            Datenbank frisch(ordner->datei(s("frisch.db")));
            QCOMPARE(testbib::schema_von(d.con), testbib::schema_von(frisch.con));
            QCOMPARE(QDir(db::data_dir()).entryList({s("_wiederherstellung_*")}, QDir::AllEntries | QDir::Hidden), QStringList());
        }
    }

    // A backup the program made itself holds no row without its source: a deleted source's
    // rows go with it, and an undone deletion brings them back whole.
    void eigene_sicherung_ohne_waisen() {
        Datenbank d(datei);
        d.einstellung_setzen(s("sicherung_ordner"), sicherungsordner);
        std::vector<qint64> ids;
        for (const char* nummer : {"A-1", "B-2", "C-3"}) {
            testbib::quelle_mit_verlauf(d, s(nummer));
            ids.push_back(zahl(d.con, QStringLiteral("SELECT id FROM artikel WHERE eigene_nummer = '%1'").arg(s(nummer))));
            d.felder_ersetzen(ids.back(), basis::Json::array({{{"name", "Preis"}, {"selektor", ".p"}}}));
            d.con.ausfuehren(u"INSERT INTO produkt_snapshot (artikel_id, zeitpunkt, zuletzt_gesehen) VALUES (?, ?, ?)",
                             {ids.back(), s("2026-01-01T10:00:00"), s("2026-01-03T10:00:00")});
            d.con.ausfuehren(u"INSERT INTO preisbeleg (artikel_id, zeitpunkt, alter_preis, neuer_preis, aenderung_prozent) "
                             u"VALUES (?, '2026-01-02T10:00:00', 9.99, 10.99, 10.0)",
                             {ids.back()});
            d.con.commit();
        }
        rueckgaengig::Schrittverlauf schritte(d);
        schritte.merken(s("Löschen"), QList<qint64>{ids[0]});
        d.artikel_loeschen(ids[0]);
        QVERIFY(!schritte.zuruecknehmen().isEmpty());
        d.artikel_loeschen(ids[1]);
        const auto bestand = [](Verbindung& con) {
            QStringList aus;
            for (const char* tabelle : {"artikel", "feld", "verlauf", "produkt_snapshot", "preisbeleg"})
                aus << QStringLiteral("%1 %2").arg(s(tabelle)).arg(zahl(con, QStringLiteral("SELECT COUNT(*) FROM %1").arg(s(tabelle))));
            return aus;
        };
        const QStringList vorher = bestand(d.con);
        QCOMPARE(vorher.first(), s("artikel 2"));
        const QString sicherung = sicherungen::erstellen(d, std::nullopt, false);
        qint64 ausgelassen = -1;
        sicherungen::wiederherstellen(d, sicherung, std::nullopt, &ausgelassen);
        QCOMPARE(ausgelassen, qint64(0));
        QCOMPARE(bestand(d.con), vorher);
    }

    // The key of the own number is the program's own: a backup whose key for "A-1" is that of
    // "B-2" still finds "A-1" by its number after the restore, in an import's update and in
    // the groups, and a change to the group "B-2" leaves "A-1" alone.
    void nummernschluessel_der_datei_zaehlt_nicht() {
        const QString sicherung = ordner->datei(s("schluessel.db"));
        {
            Datenbank q(sicherung);
            testbib::quelle_mit_verlauf(q, s("A-1"));
            testbib::quelle_mit_verlauf(q, s("B-2"));
        }
        {
            // Written past the program, as another tool might.
            Verbindung con(sicherung);
            con.ausfuehren(u"UPDATE artikel SET nummer_schluessel = 'b-2' WHERE eigene_nummer = 'A-1'");
            con.commit();
            QCOMPARE(zahl(con, s("SELECT COUNT(DISTINCT nummer_schluessel) FROM artikel")), 1);
        }
        Datenbank d(datei);
        d.einstellung_setzen(s("sicherung_ordner"), sicherungsordner);
        QCOMPARE(meldung_von([&] { sicherungen::wiederherstellen(d, sicherung); }), s("kein Fehler"));

        QVERIFY(d.artikel_nach_nummer(s(" a-1 ")).has_value());
        QCOMPARE(d.quellen_der_nummer(s("B-2")).size(), std::size_t(1));
        QCOMPARE(d.anzahl_gruppen(), qint64(2));
        QCOMPARE(d.gruppen_prioritaet_setzen(s("B-2"), true), 1);
        QCOMPARE(zahl(d.con, s("SELECT wichtig FROM artikel WHERE eigene_nummer = 'A-1'")), 0);
        const importieren::Dateiannahme annahme =
            importieren::datei_annehmen(importieren::csv_lesen("SAP;URL\nA-1;https://shop.test/A-1\n"));
        QCOMPARE(int(annahme.ergebnis), int(importieren::Dateipruefung::angenommen));
        const auto eintraege = importieren::eintraege_bilden(d, annahme.datei, true);
        QCOMPARE(eintraege.size(), std::size_t(1));
        QCOMPARE(eintraege[0].status, importieren::STATUS_AKTUALISIERT);
        QCOMPARE(eintraege[0].vorhanden_id, std::optional<qint64>(zahl(d.con, s("SELECT id FROM artikel WHERE eigene_nummer = 'A-1'"))));
    }

    // A backup in the write-ahead log (a copy of the store made while the program ran, or
    // after a crash) and one with an interrupted change in its journal: copied with its log
    // and journal into the program's own folder and opened there. Nothing is created beside
    // the chosen file, nor beside the file a link names, also in a folder the user may only
    // read; what only the log holds comes in, and the interrupted change is rolled back.
    // Only what SQLite reads of the log and the journal is copied: a file padded with a hole
    // beyond the limit on the size of a file still comes in.
    void sicherung_mit_log_oder_journal_data() {
        QTest::addColumn<QString>("art");
        QTest::newRow("log im laufen kopiert") << "log";
        QTest::newRow("log-modus ohne log") << "ohne log";
        QTest::newRow("log durch verweis") << "log verweis";
        QTest::newRow("log im nur lesbaren ordner") << "log nur lesbar";
        QTest::newRow("log mit leerem ende") << "log leeres ende";
        QTest::newRow("unterbrochene aenderung") << "journal";
        QTest::newRow("unterbrochene aenderung durch verweis") << "journal verweis";
        QTest::newRow("unterbrochene aenderung im nur lesbaren ordner") << "journal nur lesbar";
        QTest::newRow("unterbrochene aenderung mit leerem ende") << "journal leeres ende";
        QTest::newRow("unterbrochene aenderung ohne sync mit leerem ende") << "journal ohne sync leeres ende";
        QTest::newRow("unterbrochene aenderung mit fremdem super-journal") << "journal super";
        // The same name at the end of a record SQLite skips unchecked (a page beyond the
        // database): the journal is refused.
        QTest::newRow("fremdes super-journal im letzten satz") << "journal ohne sync super im letzten satz";
    }
    void sicherung_mit_log_oder_journal() {
        QFETCH(QString, art);
#ifdef Q_OS_WIN
        if (art.endsWith(u"leeres ende")) QSKIP("no limit on the size of a file here");
#endif
        const bool abgelehnt = art.endsWith(u"im letzten satz");
        // Far above what any of these stores needs.
        constexpr qint64 GRENZE = 32 << 20;
        const QString fremd = ordner->datei(s("fremd"));
        const QString sicherung = QDir(fremd).filePath(s("kelvaro-kopie.db"));
        QVERIFY(QDir().mkpath(fremd));
        qint64 quellen = 0;
        if (art.startsWith(u"journal")) {
            // 300 sources, then a change that deletes all but one, killed before its commit:
            // the file and its journal as that process left them.
            const QString roh = ordner->datei(s("roh.db"));
            {
                Datenbank q(roh);
                for (int i = 0; i < 300; ++i)
                    q.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, notiz) VALUES (?, 'https://shop.test/x', printf('%0400d', ?))",
                                     {QStringLiteral("J-%1").arg(i), qint64(i)});
                q.con.commit();
            }
            Verbindung con(roh);
            QCOMPARE(db::als_text(con.wert(u"PRAGMA journal_mode = DELETE")), s("delete"));
            // A small cache: the change reaches the file before its commit.
            con.ausfuehren(u"PRAGMA cache_size = 4");
            // Without syncs, the journal's header counts no records: they run to its end.
            if (art.contains(u"ohne sync")) con.ausfuehren(u"PRAGMA synchronous = OFF");
            const QByteArray vorher = inhalt_von(roh);
            con.ausfuehren(u"UPDATE artikel SET notiz = printf('%0900d', id)");
            con.ausfuehren(u"DELETE FROM artikel WHERE eigene_nummer <> 'J-0'");
            const QByteArray journal = inhalt_von(roh + s("-journal"));
            QVERIFY(journal.size() > 12);
            QCOMPARE(journal.mid(8, 4) == QByteArray(4, char(0xff)), art.contains(u"ohne sync"));
            QVERIFY(inhalt_von(roh) != vorher);
            anlegen(sicherung, inhalt_von(roh));
            anlegen(sicherung + s("-journal"), inhalt_von(roh + s("-journal")));
            if (art.contains(u"super")) {
                // A journal of a change to several files ends with the name of the file that
                // lists them; this one names a file of the user's, which SQLite would delete
                // after the rollback, as no journal it lists points back to it.
                const QString fremde_datei = QDir(fremd).filePath(s("notizen.txt"));
                anlegen(fremde_datei, "bleibt");
                const QByteArray name = fremde_datei.toUtf8();
                quint32 summe = 0;
                for (const char c : name) summe += quint8(c);
                const auto gross = [](quint32 n) {
                    QByteArray b(4, '\0');
                    qToBigEndian(n, b.data());
                    return b;
                };
                const QByteArray verweis = name + gross(quint32(name.size())) + gross(summe) +
                                           QByteArray("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
                const quint32 seite = quint32(zahl(con, s("PRAGMA page_size")));
                QFile j(sicherung + s("-journal"));
                QVERIFY(j.open(QIODevice::Append));
                if (art.endsWith(u"im letzten satz")) {
                    // Page number, page and checksum, the name filling the end of the last two.
                    const quint32 seiten_vorher = qFromBigEndian<quint32>(journal.constData() + 16);
                    j.write(gross(seiten_vorher + 1) + QByteArray(qsizetype(seite) + 4 - verweis.size(), '\0') + verweis);
                } else {
                    // Where SQLite writes it: behind a record of the lock byte's page.
                    j.write(gross(0x40000000u / seite + 1) + verweis);
                }
            }
            con.rollback();
            quellen = 300;
        } else {
            const QString live = ordner->datei(s("live.db"));
            Datenbank l(live);
            testbib::quelle_mit_verlauf(l, s("A-1"));
            testbib::quelle_mit_verlauf(l, s("B-2"));
            quellen = 2;
            if (art == u"ohne log") {
                // A closed store keeps the log's mode in its header; no log lies beside it.
                l.con.schliessen();
                anlegen(sicherung, inhalt_von(live));
            } else {
                // Copied while the program had it open: the last writes are in the log only.
                QVERIFY(QFileInfo(live + s("-wal")).size() > 0);
                anlegen(sicherung, inhalt_von(live));
                anlegen(sicherung + s("-wal"), inhalt_von(live + s("-wal")));
            }
        }
        if (art.endsWith(u"leeres ende")) {
            // Zeros up to past the limit, taking no room on the disk.
            const QString begleiter = sicherung + (art.startsWith(u"log") ? s("-wal") : s("-journal"));
            QVERIFY(QFile::resize(begleiter, GRENZE + (1 << 20)));
        }
        QString gewaehlt = sicherung;
        const QString verweise = ordner->datei(s("verweise"));
        if (art.endsWith(u" verweis")) {
            QVERIFY(QDir().mkpath(verweise));
            gewaehlt = QDir(verweise).filePath(s("sicherung.db"));
            QVERIFY(QFile::link(sicherung, gewaehlt));
        }
        const auto vorher = dateien_in(fremd);
        const auto verweise_vorher = dateien_in(verweise);

        Datenbank d(datei);
        d.einstellung_setzen(s("sicherung_ordner"), sicherungsordner);
        testbib::quelle_mit_verlauf(d, s("L-1"));
        {
            std::optional<NurLesbar> gesperrt;
            if (art.endsWith(u"nur lesbar")) gesperrt.emplace(fremd);
#ifndef Q_OS_WIN
            const Dateigrenze grenze(GRENZE);
#endif
            QCOMPARE(meldung_von([&] { sicherungen::wiederherstellen(d, gewaehlt); }),
                     abgelehnt ? s("Die Sicherungsdatei ist beschädigt.") : s("kein Fehler"));
        }
        QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM artikel")), abgelehnt ? 1 : quellen);
        QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM artikel WHERE eigene_nummer = 'L-1'")), abgelehnt ? 1 : 0);
        QCOMPARE(db::als_text(d.con.wert(u"PRAGMA integrity_check")), s("ok"));
        QCOMPARE(dateien_in(fremd), vorher);
        QCOMPARE(dateien_in(verweise), verweise_vorher);
        QCOMPARE(QDir(db::data_dir()).entryList({s("_wiederherstellung_*")}, QDir::AllEntries | QDir::Hidden), QStringList());
    }

    // A copy that stops short (a full disk; here a limit on the size of a file) names the
    // reason in German, leaves nothing in the data folder and the live data as they were:
    // the database file itself, or its log.
    void kopie_bricht_ab_data() {
        QTest::addColumn<QString>("art");
        QTest::newRow("datei") << "datei";
        QTest::newRow("log") << "log";
    }
    void kopie_bricht_ab() {
        QFETCH(QString, art);
#ifdef Q_OS_WIN
        QSKIP("no limit on the size of a file here");
#else
        const QString live = ordner->datei(s("live.db"));
        Datenbank l(live);
        testbib::quelle_mit_verlauf(l, s("A-1"));
        l.con.ausfuehren(u"CREATE TABLE ballast (x TEXT)");
        for (int i = 0; i < 500; ++i) l.con.ausfuehren(u"INSERT INTO ballast VALUES (printf('%0400d', ?))", {qint64(i)});
        l.con.commit();
        const QString sicherung = ordner->datei(s("fremd/kelvaro-kopie.db"));
        anlegen(sicherung, inhalt_von(live));
        anlegen(sicherung + s("-wal"), inhalt_von(live + s("-wal")));
        const qint64 datei_bytes = QFileInfo(sicherung).size();
        QVERIFY(datei_bytes > 0);
        QVERIFY(QFileInfo(sicherung + s("-wal")).size() > datei_bytes + 100000);

        Datenbank d(datei);
        d.einstellung_setzen(s("sicherung_ordner"), sicherungsordner);
        testbib::quelle_mit_verlauf(d, s("L-1"));
        QString text;
        {
            const Dateigrenze grenze(art == u"datei" ? datei_bytes / 2 : datei_bytes + 50000);
            text = testbib::fehler_von([&] { sicherungen::wiederherstellen(d, sicherung); });
        }
        // The German reason, then the system's own words for the error.
        const QRegularExpression erwartet(s("^Die Datei .*_wiederherstellung_[a-z0-9]+\\.db%1 kann nicht geschrieben werden: "
                                            "Die Datei würde größer, als das System einer Datei erlaubt \\(technische Angabe: "
                                            "%2\\)\\.$")
                                              .arg(art == u"log" ? s("-wal") : QString(),
                                                   QRegularExpression::escape(qt_error_string(EFBIG))));
        QVERIFY2(erwartet.match(text).hasMatch(), qPrintable(text));
        QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM artikel WHERE eigene_nummer = 'L-1'")), 1);
        QCOMPARE(QDir(db::data_dir()).entryList({s("_wiederherstellung_*")}, QDir::AllEntries | QDir::Hidden), QStringList());
#endif
    }

    // A backup the user keeps in the data folder under a name like the restore's own
    // temporaries is read like any other and stays as it is, alone or with its log, also with
    // the lock beside it that a killed check leaves, chosen by its name or through a link.
    void sicherung_unter_dem_namen_einer_pruefkopie_data() {
        QTest::addColumn<bool>("mit_log");
        QTest::addColumn<bool>("mit_sperre");
        QTest::addColumn<bool>("durch_verweis");
        QTest::newRow("einzeln") << false << false << false;
        QTest::newRow("mit log") << true << false << false;
        QTest::newRow("einzeln mit verwaister sperre") << false << true << false;
        QTest::newRow("mit log und verwaister sperre") << true << true << false;
        QTest::newRow("durch verweis mit verwaister sperre") << true << true << true;
    }
    void sicherung_unter_dem_namen_einer_pruefkopie() {
        QFETCH(bool, mit_log);
        QFETCH(bool, mit_sperre);
        QFETCH(bool, durch_verweis);
        const QString live = ordner->datei(s("live.db"));
        Datenbank l(live);
        testbib::quelle_mit_verlauf(l, s("A-1"));
        testbib::quelle_mit_verlauf(l, s("B-2"));
        const QString sicherung = QDir(db::data_dir()).filePath(s("_wiederherstellung_meine.db"));
        if (mit_log) {
            QVERIFY(QFileInfo(live + s("-wal")).size() > 0);
            anlegen(sicherung, inhalt_von(live));
            anlegen(sicherung + s("-wal"), inhalt_von(live + s("-wal")));
        } else {
            l.con.schliessen();
            Verbindung con(live);
            QCOMPARE(db::als_text(con.wert(u"PRAGMA journal_mode = DELETE")), s("delete"));
            con.schliessen();
            anlegen(sicherung, inhalt_von(live));
        }
        // What a process killed while it checked a file of that name leaves: no process of it
        // holds the lock.
        if (mit_sperre) anlegen(sicherung + s(".lock"), QByteArray());
        QString gewaehlt = sicherung;
        if (durch_verweis) {
            gewaehlt = ordner->datei(s("verweis.db"));
            QVERIFY(QFile::link(sicherung, gewaehlt));
        }
        const QStringList vorher = dateien_in(db::data_dir());
        Datenbank d(datei);
        d.einstellung_setzen(s("sicherung_ordner"), sicherungsordner);
        QCOMPARE(meldung_von([&] { sicherungen::wiederherstellen(d, gewaehlt); }), s("kein Fehler"));
        QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM artikel")), 2);
        QCOMPARE(dateien_in(db::data_dir()), vorher);
    }

    // The new store has planner statistics of its own when it goes in: the article list and
    // the evaluations keep the plans they had on the store in use, and statistics that a file
    // brings (here ones that call the indexes of the history useless) never reach the planner.
    void planerstatistik_nach_dem_einspielen() {
        Datenbank d(datei);
        d.einstellung_setzen(s("sicherung_ordner"), sicherungsordner);
        for (int i = 0; i < 40; ++i) {
            // 25 own articles, some with sources at two retailers.
            d.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, bereich, eigener_preis) VALUES (?, ?, ?, 9.5)",
                             {QStringLiteral("P-%1").arg(i % 25), QStringLiteral("https://shop-%1.test/p/%2").arg(i / 25).arg(i),
                              QStringLiteral("Bereich %1").arg(i % 4)});
            const qint64 id = d.con.letzte_id();
            for (int k = 0; k < 20; ++k)
                d.con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, status) VALUES (?, ?, ?, 'ok')",
                                 {id, QStringLiteral("2026-02-%1T10:00:00").arg(k + 1, 2, 10, QLatin1Char('0')), 5.0 + k});
        }
        d.con.commit();
        // What an opening adds (a picture field for each source), as the restore's opening will.
        d.oeffnungspflege();
        d.con.ausfuehren(u"ANALYZE");
        d.con.commit();
        const auto statistik = [](Verbindung& con) {
            QStringList aus;
            if (!con.erste(u"SELECT 1 FROM sqlite_master WHERE name = 'sqlite_stat1'")) return QStringList{s("keine Statistik")};
            for (const db::Zeile& z : con.abfrage(u"SELECT tbl, idx, stat FROM sqlite_stat1 ORDER BY tbl, idx"))
                aus << db::als_text(z[0]) + u' ' + db::als_text(z[1]) + u' ' + db::als_text(z[2]);
            return aus;
        };
        // The statements of the list and of the evaluations, with their plans.
        QStringList anweisungen;
        {
            testbib::Anweisungen mitschrift(d.con);
            d.gruppen_uebersicht();
            d.zuverlaessigkeit_auswerten();
            d.marktposition_auswerten();
            d.zuverlaessigkeit_auswerten(30, s("Bereich 1"), s("shop-1.test"));
            d.marktposition_auswerten(s("Bereich 1"), s("shop-1.test"));
            d.alle_artikel();
            mitschrift.beenden();
            for (const QString& a : mitschrift.alle())
                if ((a.trimmed().startsWith(u"SELECT", Qt::CaseInsensitive) || a.trimmed().startsWith(u"WITH", Qt::CaseInsensitive)) &&
                    !anweisungen.contains(a))
                    anweisungen << a;
        }
        QVERIFY(anweisungen.size() >= 3);
        const auto plaene = [&] {
            testbib::Anweisungen planer(d.con);
            QStringList aus;
            for (const QString& a : anweisungen) aus << planer.plan(a);
            return aus;
        };
        const QStringList vorher = plaene();
        const QStringList werte = statistik(d.con);
        QVERIFY(!werte.isEmpty());

        const QString sicherung = sicherungen::erstellen(d, std::nullopt, false);
        {
            Verbindung con(sicherung);
            con.ausfuehren(u"UPDATE sqlite_stat1 SET stat = '1000000 1000000 1000000' WHERE tbl = 'verlauf'");
            con.commit();
        }
        QCOMPARE(meldung_von([&] { sicherungen::wiederherstellen(d, sicherung); }), s("kein Fehler"));
        QCOMPARE(statistik(d.con), werte);
        QCOMPARE(plaene(), vorher);
    }

    // The result line names the rows left out only when there are some, in the display form.
    void meldung_nach_dem_einspielen_data() {
        QTest::addColumn<qint64>("ausgelassen");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("keine") << qint64(0) << s("Datenstand wiederhergestellt.");
        QTest::newRow("eine") << qint64(1)
                              << s("Datenstand wiederhergestellt. 1 Zeile ohne zugehörige Quelle wurde nicht übernommen.");
        QTest::newRow("viele") << qint64(12345)
                               << s("Datenstand wiederhergestellt. 12.345 Zeilen ohne zugehörige Quelle wurden nicht "
                                    "übernommen.");
    }
    void meldung_nach_dem_einspielen() {
        QFETCH(qint64, ausgelassen);
        QFETCH(QString, meldung);
        QCOMPARE(sicherungen::wiederhergestellt_meldung(ausgelassen), meldung);
    }

    // Where SQLite fails on the way, the message gives its German reason first and SQLite's
    // words only after it, as a detail.
    void deutscher_grund_zuerst_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("anfang");
        QTest::newRow("pruefen einer fehlenden datei")
            << "pruefen fehlt" << s("Die ausgewählte Sicherungsdatei ist nicht mehr vorhanden.");
        QTest::newRow("pruefen eines ordners") << "pruefen ordner" << s("Die ausgewählte Sicherungsdatei ist nicht mehr vorhanden.");
        QTest::newRow("einspielen einer fehlenden datei")
            << "einspielen fehlt"
            << s("Die Sicherung %1 lässt sich nicht einspielen: Die Datei lässt sich nicht öffnen (technische Angabe: ");
        QTest::newRow("einspielen einer datei ohne datenbank")
            << "einspielen text"
            << s("Die Sicherung %1 lässt sich nicht einspielen: Die Datenbank ist beschädigt (technische Angabe: ");
    }
    void deutscher_grund_zuerst() {
        QFETCH(QString, art);
        QFETCH(QString, anfang);
        QString pfad = ordner->datei(s("gibt es nicht.db"));
        // The one wording of a refused restore names the backup.
        if (anfang.contains(u"%1")) anfang = anfang.arg(QDir::toNativeSeparators(pfad));
        if (art.endsWith(u" ordner")) {
            QVERIFY(QDir().mkpath(pfad));
        } else if (art.endsWith(u" text")) {
            anlegen(pfad, QByteArray("kein sqlite\n").repeated(1000));
        }
        Datenbank d(datei);
        d.einstellung_setzen(s("sicherung_ordner"), sicherungsordner);
        testbib::quelle_mit_verlauf(d, s("A-1"));
        const QString text = testbib::fehler_von([&] {
            if (art.startsWith(u"pruefen"))
                sicherungen::pruefen(pfad);
            else
                sicherungen::einspielen(d, pfad, sicherungen::notkopie(d));
        });
        QVERIFY2(text.startsWith(anfang), qPrintable(text));
        QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM verlauf")), 3);
    }

    // A file that passed no check whose upkeep then fails after its pages went in: the
    // emergency copy goes back, and the message says where it lies.
    void fehlschlag_nach_dem_einspielen_holt_notkopie_zurueck() {
        const QString fremd = ordner->datei(s("fremd.db"));
        {
            Verbindung con(fremd);
            con.ausfuehren(u"CREATE TABLE verlauf (id INTEGER PRIMARY KEY, text TEXT)");
            con.commit();
        }
        Datenbank d(datei);
        d.einstellung_setzen(s("sicherung_ordner"), sicherungsordner);
        testbib::quelle_mit_verlauf(d, s("A-1"));
        const QString notkopie = sicherungen::notkopie(d);
        bool kopiert = false;
        QString text;
        try {
            sicherungen::einspielen(d, fremd, notkopie, &kopiert);
            QFAIL("the upkeep passed");
        } catch (const basis::Laufzeitfehler& f) {
            text = f.meldung();
        }
        QVERIFY(kopiert);
        // The reason in German, SQLite's words only after it.
        QVERIFY2(text.startsWith(s("Die Wiederherstellung ist fehlgeschlagen: Die eingespielten Daten lassen sich nicht "
                                   "für diese Programmversion einrichten (technische Angabe: ")),
                 qPrintable(text));
        QVERIFY2(text.contains(QDir::toNativeSeparators(notkopie)), qPrintable(text));
        QVERIFY2(text.contains(s("zurückgeholt")), qPrintable(text));
        QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM artikel")), 1);
        QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM verlauf")), 3);
        testbib::quelle_mit_verlauf(d, s("B-2"));
        QCOMPARE(db::als_text(d.con.wert(u"PRAGMA integrity_check")), s("ok"));
    }

    // A backup of another page size goes into the live file, whose write-ahead log takes
    // pages of its own size only.
    void andere_seitengroesse() {
        const QString klein = ordner->datei(s("klein.db"));
        {
            // The page size holds from the first write on.
            Verbindung con(klein);
            con.ausfuehren(u"PRAGMA page_size = 1024");
            con.ausfuehren(u"CREATE TABLE vorab (x TEXT)");
            con.commit();
        }
        {
            Datenbank q(klein);
            testbib::quelle_mit_verlauf(q, s("K-1"));
            testbib::quelle_mit_verlauf(q, s("K-2"));
        }
        {
            Verbindung con = Verbindung::nur_lesen(klein);
            QCOMPARE(db::als_ganz(con.wert(u"PRAGMA page_size")), 1024);
        }
        Datenbank d(datei);
        d.einstellung_setzen(s("sicherung_ordner"), sicherungsordner);
        testbib::quelle_mit_verlauf(d, s("A-1"));
        const qint64 seite = db::als_ganz(d.con.wert(u"PRAGMA page_size")).value_or(0);
        QVERIFY(seite != 1024);
        QCOMPARE(meldung_von([&] { sicherungen::wiederherstellen(d, klein); }), s("kein Fehler"));
        QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM artikel")), 2);
        QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM verlauf")), 6);
        QCOMPARE(db::als_ganz(d.con.wert(u"PRAGMA page_size")).value_or(0), seite);
        QCOMPARE(db::als_text(d.con.wert(u"PRAGMA integrity_check")), s("ok"));
    }

    void pruefen_abbrechen() {
        const QString pfad = grosse_sicherung();
        const std::atomic<bool> abbruch = true;
        try {
            sicherungen::pruefen(pfad, &abbruch);
            QFAIL("the check ran to its end");
        } catch (const db::SqlFehler& f) {
            QCOMPARE(f.grundcode(), SQLITE_INTERRUPT);
        }
        const std::atomic<bool> weiter = false;
        sicherungen::pruefen(pfad, &weiter);
    }

    void pruefen_fehlende_datei_legt_nichts_an() {
        const QString pfad = ordner->datei(s("gibt es nicht.db"));
        QVERIFY_THROWS_EXCEPTION(std::exception, sicherungen::pruefen(pfad));
        QVERIFY(!QFileInfo::exists(pfad));
    }

    // ---- restoring

    void wiederherstellen_mit_notkopie() {
        Datenbank d(datei);
        d.einstellung_setzen(s("sicherung_ordner"), sicherungsordner);
        d.einstellung_setzen(s("warte_ms"), s("1500"));
        testbib::quelle_mit_verlauf(d, s("A-1"));
        const QString sicherung = sicherungen::erstellen(d, std::nullopt, false);
        testbib::quelle_mit_verlauf(d, s("B-2"));
        d.einstellung_setzen(s("sicherung_ordner"), ordner->datei(s("spaeter")));
        d.einstellung_setzen(s("warte_ms"), s("900"));
        const QString notkopie = sicherungen::wiederherstellen(d, sicherung, QDateTime(QDate(2026, 4, 1), QTime(9, 0)));
        QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM artikel")), 1);
        QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM verlauf")), 3);
        // The backup's settings came back with it, but the folder it writes to is this machine's.
        QCOMPARE(d.einstellung(s("warte_ms")), s("1500"));
        QCOMPARE(d.einstellung(s("sicherung_ordner")), ordner->datei(s("spaeter")));
        QVERIFY(QFileInfo(notkopie).fileName().startsWith(s("kelvaro-vor-wiederherstellung-2026-04-01_09-00-00-")));
        QCOMPARE(QFileInfo(notkopie).absolutePath(), ordner->datei(s("spaeter")));
        QCOMPARE(artikel_in(notkopie), 2);
        // Writing goes on as usual on the restored content.
        testbib::quelle_mit_verlauf(d, s("C-3"));
        QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM artikel")), 2);
    }

    // The whole content went through the store's write-ahead log: the log's file is emptied
    // afterwards, not left as large as the store beside it.
    void wiederherstellen_leert_das_log() {
        const QString sicherung = grosse_sicherung();
        Datenbank d(datei);
        d.einstellung_setzen(s("sicherung_ordner"), sicherungsordner);
        QCOMPARE(db::als_text(d.con.wert(u"PRAGMA journal_mode")), s("wal"));
        sicherungen::wiederherstellen(d, sicherung);
        QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM artikel")), 1);
        QCOMPARE(QFileInfo(datei + s("-wal")).size(), qint64(0));
    }

    // As a job: the open writes are committed when planning and so are in the copy; the
    // stored folder is used and nothing there is pruned.
    void notkopie_im_hintergrund() {
        Datenbank d(datei);
        d.einstellung_setzen(s("sicherung_ordner"), sicherungsordner);
        d.einstellung_setzen(s("sicherung_letzte"), s("2026-01-01T00:00:00"));
        for (int i = 0; i < 3; ++i) anlegen(QDir(sicherungsordner).filePath(QStringLiteral("kelvaro-auto-alt-%1.db").arg(i)));
        d.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES ('offen', 'https://shop.test/offen')");
        const sicherungen::Plan plan = sicherungen::notkopie_planen(d);
        QVERIFY(!d.con.in_transaktion());
        std::async(std::launch::async, [&plan] { sicherungen::kopieren_und_begrenzen(plan); }).get();
        QVERIFY(QFileInfo(plan.ziel).fileName().startsWith(s("kelvaro-vor-wiederherstellung-")));
        QCOMPARE(QFileInfo(plan.ziel).absolutePath(), sicherungsordner);
        QCOMPARE(artikel_in(plan.ziel), 1);
        QCOMPARE(QDir(sicherungsordner).entryList(QDir::Files).size(), 4);
        sicherungen::vermerken(d, plan);
        QCOMPARE(d.einstellung(s("sicherung_letzte")), s("2026-01-01T00:00:00"));
    }

    void wiederherstellen_liste_zeigt_notkopie() {
        Datenbank d(datei);
        d.einstellung_setzen(s("sicherung_ordner"), sicherungsordner);
        const QString sicherung = sicherungen::erstellen(d, std::nullopt, false);
        const QString notkopie = sicherungen::wiederherstellen(d, sicherung);
        QStringList namen;
        for (const auto& e : sicherungen::liste(d)) namen << QFileInfo(e.pfad).fileName();
        QCOMPARE(namen.size(), 2);
        QVERIFY(namen.contains(QFileInfo(notkopie).fileName()));
        QVERIFY(namen.contains(QFileInfo(sicherung).fileName()));
    }

    // A copy from an earlier version gets the upkeep of an opening: columns, indexes and
    // default settings it lacks.
    void wiederherstellen_hebt_altes_schema_an() {
        QString alt;
        QString fehlende_einstellung;
        {
            Datenbank d(ordner->datei(s("alt.db")));
            testbib::quelle_mit_verlauf(d, s("A-1"));
            fehlende_einstellung = db::STANDARD_EINSTELLUNGEN().front().first;
        }
        {
            Verbindung con(ordner->datei(s("alt.db")));
            con.ausfuehren(u"ALTER TABLE artikel DROP COLUMN notiz");
            con.ausfuehren(u"DROP INDEX idx_feld_name");
            con.ausfuehren(u"DELETE FROM einstellungen WHERE schluessel = ?", {fehlende_einstellung});
            con.commit();
        }
        alt = ordner->datei(s("alt.db"));
        sicherungen::pruefen(alt);
        Datenbank d(datei);
        d.einstellung_setzen(s("sicherung_ordner"), sicherungsordner);
        sicherungen::wiederherstellen(d, alt);
        QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM pragma_table_info('artikel') WHERE name = 'notiz'")), 1);
        QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM sqlite_master WHERE name = 'idx_feld_name'")), 1);
        QCOMPARE(db::als_ganz(d.con.wert(u"SELECT COUNT(*) FROM einstellungen WHERE schluessel = ?", {fehlende_einstellung})), 1);
        QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM artikel")), 1);
        QCOMPARE(db::als_text(d.con.wert(u"PRAGMA integrity_check")), s("ok"));
    }

    // A backup that another program keeps writing, one transaction after another, each giving
    // every article's name one generation (and, in the log, a checkpoint that empties it every
    // third commit): each restore brings in one generation of all articles, or is refused as
    // in use; never a mix, never "damaged".
    // With pauses between the commits the file is often alone, read where it lies under the
    // shared lock, which holds the writer's next commit off until the read is through.
    void wiederherstellen_waehrend_ein_anderes_programm_schreibt_data() {
        QTest::addColumn<bool>("log");
        QTest::addColumn<int>("pause_us");
        QTest::newRow("journal") << false << 0;
        QTest::newRow("journal mit Pausen") << false << 3000;
        QTest::newRow("log") << true << 0;
    }
    void wiederherstellen_waehrend_ein_anderes_programm_schreibt() {
        QFETCH(bool, log);
        QFETCH(int, pause_us);
#ifdef Q_OS_WIN
        QSKIP("the writer is a child process made by fork");
#else
        const QString fremd = ordner->datei(s("fremd/kelvaro.db"));
        QDir().mkpath(QFileInfo(fremd).path());
        {
            Datenbank f(fremd);
            for (int i = 0; i < 300; ++i)
                f.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, notiz) VALUES (?, 'https://shop.test/x', printf('%02000d', 0))",
                                 {QStringLiteral("G-%1").arg(i)});
            f.con.commit();
        }
        int bereit[2];
        QCOMPARE(::pipe(bereit), 0);
        // The writer is a process of its own, as another program is: nothing of this
        // process's SQLite state is open on the file when it starts.
        const pid_t schreiber = ::fork();
        QVERIFY(schreiber >= 0);
        if (schreiber == 0) {
            ::close(bereit[0]);
            sqlite3* k = nullptr;
            if (sqlite3_open_v2(fremd.toUtf8().constData(), &k, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) ::_exit(1);
            sqlite3_busy_timeout(k, 10000);
            if (sqlite3_exec(k, log ? "PRAGMA journal_mode = WAL" : "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr) !=
                SQLITE_OK)
                ::_exit(1);
            for (qint64 generation = 1;; ++generation) {
                // Two tables to one generation in each commit: a read that is not one committed
                // state shows them apart.
                const QByteArray sql = "BEGIN IMMEDIATE; UPDATE artikel SET notiz = printf('%02000d', " +
                                       QByteArray::number(generation) +
                                       "); UPDATE einstellungen SET wert = '" + QByteArray::number(generation) +
                                       "' WHERE schluessel = 'sprache'; COMMIT;";
                if (sqlite3_exec(k, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
                    sqlite3_exec(k, "ROLLBACK", nullptr, nullptr, nullptr);
                if (log && generation % 3 == 0) sqlite3_exec(k, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
                if (generation == 3 && ::write(bereit[1], "x", 1) != 1) ::_exit(1);
                if (::getppid() == 1) ::_exit(0);
                if (pause_us > 0) ::usleep(useconds_t(pause_us));
            }
        }
        ::close(bereit[1]);
        const auto ende = qScopeGuard([&] {
            ::kill(schreiber, SIGKILL);
            ::waitpid(schreiber, nullptr, 0);
            ::close(bereit[0]);
        });
        // Its third commit made; a writer that never gets there fails the case, bounded.
        pollfd warten{bereit[0], POLLIN, 0};
        QVERIFY2(::poll(&warten, 1, 120000) == 1, "the writer made no commit");
        char zeichen = 0;
        QCOMPARE(::read(bereit[0], &zeichen, 1), ssize_t(1));

        int gelesen = 0, abgelehnt = 0;
        std::set<QString> generationen;
        for (int runde = 0; runde < 20; ++runde) {
            std::unique_ptr<basis::Arbeitsrest> kopie;
            try {
                kopie = sicherungen::vorbereiten(fremd);
            } catch (const basis::Laufzeitfehler& e) {
                QVERIFY2(e.meldung().startsWith(s("Die Datei wird gerade von einem anderen Programm benutzt")), qPrintable(e.meldung()));
                ++abgelehnt;
                continue;
            }
            Verbindung con = Verbindung::nur_lesen(kopie->pfad());
            QCOMPARE(zahl(con, s("SELECT COUNT(*) FROM artikel")), 300);
            const auto stand = con.abfrage(u"SELECT DISTINCT notiz FROM artikel");
            QString generationen_text;
            for (const db::Zeile& z : stand) generationen_text += QString::number(db::als_text(z[0]).toLongLong()) + u' ';
            QVERIFY2(stand.size() == 1, qPrintable(s("Generationen: ") + generationen_text));
            QCOMPARE(db::als_text(con.wert(u"SELECT wert FROM einstellungen WHERE schluessel = 'sprache'")).toLongLong(),
                     db::als_text(stand.front()[0]).toLongLong());
            generationen.insert(db::als_text(stand.front()[0]));
            ++gelesen;
        }
        QCOMPARE(gelesen + abgelehnt, 20);
        // The reader gets its turn while the writer goes on: its commits take moments, and a log
        // in use is read as SQLite reads it, not copied and found changed.
        QVERIFY2(abgelehnt <= 2, qPrintable(QString::number(abgelehnt)));
        QVERIFY(QFileInfo(fremd).isFile());
#endif
    }

    // A backup whose writer in another program holds its lock for a while, shorter than the
    // restore's bound: the restore waits for the commit and reads the committed state.
    void wiederherstellen_wartet_auf_einen_schreiber() {
#ifdef Q_OS_WIN
        QSKIP("the writer is a child process made by fork");
#else
        const QString fremd = ordner->datei(s("fremd/kelvaro.db"));
        QDir().mkpath(QFileInfo(fremd).path());
        {
            Datenbank f(fremd);
            testbib::quelle_mit_verlauf(f, s("A-1"));
        }
        {
            Verbindung con(fremd);
            con.wert(u"PRAGMA journal_mode = DELETE");
        }
        int bereit[2];
        QCOMPARE(::pipe(bereit), 0);
        const pid_t schreiber = ::fork();
        QVERIFY(schreiber >= 0);
        if (schreiber == 0) {
            ::close(bereit[0]);
            sqlite3* k = nullptr;
            if (sqlite3_open_v2(fremd.toUtf8().constData(), &k, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) ::_exit(1);
            // The exclusive lock keeps every reader out until the commit.
            if (sqlite3_exec(k, "BEGIN EXCLUSIVE; UPDATE artikel SET bezeichnung = 'neu';", nullptr, nullptr, nullptr) != SQLITE_OK)
                ::_exit(1);
            if (::write(bereit[1], "x", 1) != 1) ::_exit(1);
            ::usleep(800 * 1000);
            sqlite3_exec(k, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(k);
            ::_exit(0);
        }
        ::close(bereit[1]);
        const auto ende = qScopeGuard([&] {
            ::waitpid(schreiber, nullptr, 0);
            ::close(bereit[0]);
        });
        pollfd warten{bereit[0], POLLIN, 0};
        QVERIFY2(::poll(&warten, 1, 60000) == 1, "the writer took no lock");
        // Not refused: it waits for the lock and reads what the writer committed.
        const auto kopie = sicherungen::vorbereiten(fremd);
        Verbindung con = Verbindung::nur_lesen(kopie->pfad());
        QCOMPARE(db::als_text(con.wert(u"SELECT bezeichnung FROM artikel WHERE eigene_nummer = 'A-1'")), s("neu"));
#endif
    }

    // A lone backup read where it lies, which another program rewrites in place meanwhile with
    // two stores in turn (as a sync tool writes over a file, without SQLite's lock): each read
    // brings in one of them whole, or is refused as in use; never a mix. With the writer gone,
    // the next read takes the file as it was left.
    void einzelne_sicherung_an_ort_und_stelle_ueberschrieben() {
        QString sicherung;
        {
            Datenbank d(ordner->datei(s("quelle.db")));
            for (int i = 0; i < 1500; ++i)
                d.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, notiz) VALUES (?, 'https://shop.test/x', printf('%02000d', 1))",
                                 {QStringLiteral("G-%1").arg(i)});
            d.con.commit();
            sicherung = sicherungen::erstellen(d, std::nullopt, false, sicherungsordner);
        }
        QVERIFY(!QFile::exists(sicherung + s("-journal")) && !QFile::exists(sicherung + s("-wal")));
        // The second store: the same pages, every name of the second generation.
        const QString zweite = ordner->datei(s("zweite.db"));
        QVERIFY(QFile::copy(sicherung, zweite));
        {
            Verbindung con(zweite);
            con.ausfuehren(u"UPDATE artikel SET notiz = printf('%02000d', 2)");
            con.commit();
        }
        const auto lesen = [](const QString& pfad) {
            QFile f(pfad);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray staende[2] = {lesen(sicherung), lesen(zweite)};
        QCOMPARE(staende[0].size(), staende[1].size());
        QVERIFY(staende[0].size() > 3'000'000);

        const auto generation_von = [&](const std::unique_ptr<basis::Arbeitsrest>& kopie) {
            Verbindung con = Verbindung::nur_lesen(kopie->pfad());
            const auto stand = con.abfrage(u"SELECT DISTINCT notiz FROM artikel");
            [&] { QCOMPARE(zahl(con, s("SELECT COUNT(*) FROM artikel")), 1500); }();
            return stand.size() == 1 ? db::als_text(stand.front()[0]).toInt() : -1;
        };
        int gelesen = 0, abgelehnt = 0;
        int zuletzt = 0;
        for (int runde = 0; runde < 12; ++runde) {
            std::atomic<bool> weiter{true};
            std::atomic<int> geschrieben{0};
            std::thread schreiber([&] {
                for (int i = 0; weiter || i < 2; ++i) {
                    QFile f(sicherung);
                    if (!f.open(QIODevice::ReadWrite)) return;  // no truncation: in place
                    f.write(staende[i % 2]);
                    f.close();
                    zuletzt = i % 2 + 1;
                    ++geschrieben;
                }
            });
            std::unique_ptr<basis::Arbeitsrest> kopie;
            QString abgewiesen;
            try {
                kopie = sicherungen::vorbereiten(sicherung);
            } catch (const basis::Fehler& e) {
                abgewiesen = e.meldung();
            }
            weiter = false;
            schreiber.join();
            QVERIFY(geschrieben >= 2);
            if (kopie) {
                QVERIFY2(generation_von(kopie) > 0, "a mix of two stores was taken in");
                ++gelesen;
            } else {
                QVERIFY2(abgewiesen.startsWith(s("Die Datei wird gerade von einem anderen Programm benutzt")), qPrintable(abgewiesen));
                ++abgelehnt;
            }
            // Nobody writes now: the file is read as it was left.
            const auto danach = sicherungen::vorbereiten(sicherung);
            QCOMPARE(generation_von(danach), zuletzt);
        }
        QCOMPARE(gelesen + abgelehnt, 12);
    }

    // A backup under a limit on the size of files: the message names the copy that could not be
    // written and gives the German reason, with the system's words after it.
    void sicherung_unter_dateigrenze() {
#ifdef Q_OS_WIN
        QSKIP("no limit on the size of a file here");
#else
        Datenbank d(datei);
        testbib::quelle_mit_verlauf(d, s("A-1"));
        d.con.ausfuehren(u"CREATE TABLE ballast (x TEXT)");
        for (int i = 0; i < 500; ++i) d.con.ausfuehren(u"INSERT INTO ballast VALUES (printf('%0400d', ?))", {qint64(i)});
        d.con.commit();
        d.con.wert(u"PRAGMA wal_checkpoint(TRUNCATE)");
        const qint64 bytes = QFileInfo(datei).size();
        QVERIFY(bytes > 200000);
        QString text;
        {
            const Dateigrenze grenze(bytes / 2);
            text = testbib::fehler_von([&] { sicherungen::erstellen(d, std::nullopt, false, sicherungsordner); });
        }
        const QRegularExpression erwartet(s("^Die Datei .*kelvaro-manuell-[^ ]+\\.db kann nicht geschrieben werden: Die Datei "
                                            "würde größer, als das System einer Datei erlaubt \\(technische Angabe: %1\\)\\.$")
                                              .arg(QRegularExpression::escape(qt_error_string(EFBIG))));
        QVERIFY2(erwartet.match(text).hasMatch(), qPrintable(text));
        // Nothing half-written is left, and the store is as it was.
        QCOMPARE(QDir(sicherungsordner).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM artikel WHERE eigene_nummer = 'A-1'")), 1);
#endif
    }

    // A copy that may be stopped goes in steps: whole when left alone; stopped, it leaves
    // nothing behind.
    void kopie_in_schritten() {
        Datenbank d(datei);
        testbib::quelle_mit_verlauf(d, s("A-1"));
        d.con.ausfuehren(u"CREATE TABLE ballast (x BLOB)");
        for (int i = 0; i < 40; ++i) d.con.ausfuehren(u"INSERT INTO ballast VALUES (zeroblob(1000000))");
        d.con.commit();
        const QString ziel = QDir(sicherungsordner).filePath(s("kopie.db"));
        std::atomic<bool> abbruch{true};
        QCOMPARE(testbib::fehler_von([&] { sicherungen::datei_sichern(d.pfad, ziel, &abbruch); }), s("Abgebrochen."));
        QCOMPARE(QDir(sicherungsordner).entryList(QDir::Files | QDir::Hidden), QStringList());
        abbruch = false;
        sicherungen::datei_sichern(d.pfad, ziel, &abbruch);
        QCOMPARE(artikel_in(ziel), 1);
        Verbindung con = Verbindung::nur_lesen(ziel);
        QCOMPARE(zahl(con, s("SELECT COUNT(*) FROM ballast")), 40);
        QCOMPARE(db::als_text(con.wert(u"PRAGMA integrity_check")), s("ok"));
    }

    // A backup into a folder that takes no file: the message names the backup the user asked
    // for (not the temporary's lock) and says why; nothing is left in the folder.
    void sicherung_in_nur_lesbaren_ordner() {
        Datenbank d(datei);
        testbib::quelle_mit_verlauf(d, s("A-1"));
        QVERIFY(QDir().mkpath(sicherungsordner));
        QString text;
        {
            const testbib::NurLesbarerOrdner gesperrt(sicherungsordner);
            text = testbib::fehler_von([&] { sicherungen::erstellen(d, std::nullopt, false, sicherungsordner); });
        }
        const QRegularExpression erwartet(s("^Die Datei %1kelvaro-manuell-[^ ]+\\.db kann nicht geschrieben werden: Für die "
                                            "Datei fehlen die nötigen Rechte \\(technische Angabe: %2\\)\\.$")
                                              .arg(QRegularExpression::escape(QDir::toNativeSeparators(sicherungsordner + u'/')),
                                                   QRegularExpression::escape(qt_error_string(EACCES))));
        QVERIFY2(erwartet.match(text).hasMatch(), qPrintable(text));
        QCOMPARE(QDir(sicherungsordner).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // SQLite's "full" is a full disk, also where it kept no error number: the backup's wording
    // names the file the user chose, not its temporary.
    void voll_ist_ein_voller_datentraeger() {
        const QString tmp = ordner->datei(s("kopie.db.tmp"));
        const auto text = db::schreibfehler_der_datei(db::SqlFehler(s("database or disk is full"), SQLITE_FULL), tmp,
                                                      ordner->datei(s("kopie.db")));
        QVERIFY(text);
        // A failed read is none, also with the system's number (a backup on a failing stick).
        for (const int lesen : {SQLITE_IOERR_READ, SQLITE_IOERR_SHORT_READ})
            QVERIFY(!db::schreibfehler_der_datei(db::SqlFehler(s("disk I/O error"), lesen, EIO), tmp));
        QCOMPARE(text->meldung(), s("Die Datei %1 kann nicht geschrieben werden: Auf dem Datenträger ist nicht genug Platz "
                                    "frei (technische Angabe: %2).")
                                      .arg(QDir::toNativeSeparators(ordner->datei(s("kopie.db"))), qt_error_string(ENOSPC)));
        // A write of the store itself that SQLite reports full, through the connection.
        Datenbank d(datei);
        const qint64 seiten = zahl(d.con, s("PRAGMA page_count"));
        d.con.wert(QStringLiteral("PRAGMA max_page_count = %1").arg(seiten));
        const QString voll = testbib::fehler_von([&] {
            for (int i = 0; i < 100; ++i) d.con.ausfuehren(u"INSERT INTO einstellungen (schluessel, wert) VALUES (?, zeroblob(4000))", {QString::number(i)});
            d.con.commit();
        });
        QCOMPARE(voll, s("Die Datei %1 kann nicht geschrieben werden: Auf dem Datenträger ist nicht genug Platz frei "
                         "(technische Angabe: %2).")
                           .arg(QDir::toNativeSeparators(QFileInfo(datei).absoluteFilePath()), qt_error_string(ENOSPC)));
    }

    // A restore under a limit on the size of files below the backup's: the new store cannot be
    // written. The message names the chosen backup, gives the German reason and says that the
    // data is as it was, which it is.
    void wiederherstellen_unter_dateigrenze() {
#ifdef Q_OS_WIN
        QSKIP("no limit on the size of a file here");
#else
        QString sicherung;
        {
            // Rows of the program's own, which the restore takes over.
            Datenbank q(ordner->datei(s("gross.db")));
            for (int i = 0; i < 400; ++i)
                q.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, notiz) VALUES (?, 'https://shop.test/x', printf('%02000d', 1))",
                                 {QStringLiteral("G-%1").arg(i)});
            q.con.commit();
            sicherung = sicherungen::erstellen(q, std::nullopt, false, sicherungsordner);
        }
        const qint64 bytes = QFileInfo(sicherung).size();
        QVERIFY(bytes > 800000);
        Datenbank d(datei);
        testbib::quelle_mit_verlauf(d, s("L-1"));
        d.con.wert(u"PRAGMA wal_checkpoint(TRUNCATE)");
        QVERIFY(QFileInfo(datei).size() < bytes / 2);
        QString text;
        {
            const Dateigrenze grenze(bytes / 2);
            text = testbib::fehler_von([&] { sicherungen::wiederherstellen(d, sicherung); });
        }
        QCOMPARE(text, s("Die Sicherung %1 lässt sich nicht einspielen: Die Datei würde größer, als das System einer Datei "
                         "erlaubt (technische Angabe: %2). Ihr Datenstand ist unverändert.")
                           .arg(QDir::toNativeSeparators(sicherung), qt_error_string(EFBIG)));
        QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM artikel WHERE eigene_nummer = 'L-1'")), 1);
        QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM artikel")), 1);
#endif
    }

    // The journal's copy ends at the journal's own end: zeros after what SQLite reads, never
    // more bytes than the file has. Under a file-size limit above the journal's size (and far
    // below the 64 KiB of SQLite's largest sector) the copy fits, and the check goes on to
    // find a file of another program.
    void journal_kopie_nicht_laenger_als_das_journal_data() {
        QTest::addColumn<int>("anhang");
        QTest::newRow("journal bis zu seinem ende gelesen") << 0;
        QTest::newRow("journal mit nullen dahinter") << 3000;
    }
    void journal_kopie_nicht_laenger_als_das_journal() {
        QFETCH(int, anhang);
#ifdef Q_OS_WIN
        QSKIP("no limit on the size of a file here");
#else
        const QString quelle = ordner->datei(s("klein/quelle.db"));
        QDir().mkpath(QFileInfo(quelle).path());
        const QString sicherung = ordner->datei(s("fremd/andere.db"));
        QDir().mkpath(QFileInfo(sicherung).path());
        {
            Verbindung con(quelle);
            con.ausfuehren(u"PRAGMA page_size = 1024");
            con.wert(u"PRAGMA journal_mode = DELETE");
            // Without syncs the journal's header is whole from the start.
            con.ausfuehren(u"PRAGMA synchronous = OFF");
            con.ausfuehren(u"CREATE TABLE t (x TEXT)");
            for (int i = 0; i < 20; ++i) con.ausfuehren(u"INSERT INTO t VALUES (printf('%0100d', ?))", {qint64(i)});
            con.commit();
            con.ausfuehren(u"UPDATE t SET x = x || 'y'");
            // An interrupted change: the file and its journal as they lie while it runs.
            anlegen(sicherung, inhalt_von(quelle));
            QByteArray journal = inhalt_von(quelle + s("-journal"));
            QVERIFY(journal.startsWith(QByteArray("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8)));
            journal += QByteArray(anhang, '\0');
            QVERIFY(journal.size() < 16384);
            anlegen(sicherung + s("-journal"), journal);
            con.rollback();
        }
        QString text;
        {
            const Dateigrenze grenze(16384);
            text = testbib::fehler_von([&] { sicherungen::vorbereiten(sicherung); });
        }
        QCOMPARE(text, s("Die Datei ist keine vollständige Kelvaro-Sicherung."));
#endif
    }

    // The store in use, under any of its names, is no backup of itself.
    void laufende_datenbank_abgelehnt_data() {
        QTest::addColumn<QString>("art");
        QTest::newRow("ihr pfad") << "pfad";
        QTest::newRow("anders geschrieben") << "schreibweise";
        QTest::newRow("verweis") << "verweis";
        QTest::newRow("harter verweis") << "hart";
    }
    void laufende_datenbank_abgelehnt() {
        QFETCH(QString, art);
        Datenbank d(datei);
        d.einstellung_setzen(s("sicherung_ordner"), sicherungsordner);
        testbib::quelle_mit_verlauf(d, s("A-1"));
        QString gewaehlt = datei;
        if (art == u"schreibweise") gewaehlt = QFileInfo(datei).path() + s("/./") + QFileInfo(datei).fileName();
        if (art == u"verweis") {
            gewaehlt = ordner->datei(s("anderswo/kopie.db"));
            QDir().mkpath(QFileInfo(gewaehlt).path());
            QVERIFY(QFile::link(datei, gewaehlt));
        }
#ifndef Q_OS_WIN
        if (art == u"hart") {
            gewaehlt = ordner->datei(s("hart.db"));
            QCOMPARE(::link(QFile::encodeName(datei).constData(), QFile::encodeName(gewaehlt).constData()), 0);
        }
#endif
        const QString erwartet = s("Die ausgewählte Datei ist die Datenbank, mit der Kelvaro gerade arbeitet, keine "
                                   "Sicherung. Wählen Sie eine Sicherungsdatei aus, zum Beispiel aus dem Sicherungsordner.");
        QCOMPARE(testbib::fehler_von<basis::Eingabefehler>([&] { sicherungen::wiederherstellen(d, gewaehlt); }), erwartet);
        QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM artikel WHERE eigene_nummer = 'A-1'")), 1);
        // Refused before anything was made: no emergency copy.
        QVERIFY(!QDir(sicherungsordner).exists());
        // A copy of it is a backup like any other.
        const QString kopie = sicherungen::erstellen(d, std::nullopt, false, sicherungsordner);
        QCOMPARE(testbib::fehler_von([&] { sicherungen::nicht_die_laufende(kopie, datei); }), s("<kein Fehler>"));
    }

    void wiederherstellen_abgelehnt_aendert_nichts() {
        Datenbank d(datei);
        d.einstellung_setzen(s("sicherung_ordner"), sicherungsordner);
        testbib::quelle_mit_verlauf(d, s("A-1"));
        const QString text = ordner->datei(s("text.db"));
        anlegen(text, QByteArray("kein sqlite\n").repeated(100));
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, sicherungen::wiederherstellen(d, text));
        QCOMPARE(zahl(d.con, s("SELECT COUNT(*) FROM artikel")), 1);
        QVERIFY(!QDir(sicherungsordner).exists());
    }
};

QTEST_GUILESS_MAIN(TestSicherungen)
#include "test_sicherungen.moc"

// The restore beside SQLite itself: backups with a write-ahead log or a rollback journal, made
// by SQLite as a process leaves them when it ends at a chosen moment of its commit, read once
// by SQLite from a copy of the files and once by the restore. The restore brings in the rows
// SQLite reads, or refuses the backup where SQLite refuses to open it.
#include "basis/fehler.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "db/verbindung.h"
#include "sicherungen/sicherungen.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QtEndian>
#include <QtTest>

#include <sqlite3.h>

#include <cstdio>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

using db::Datenbank;
using db::Verbindung;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

const QByteArray JOURNAL_KENNUNG("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
constexpr int ARTIKEL = 300;

QByteArray inhalt_von(const QString& datei) {
    QFile f(datei);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool anlegen(const QString& datei, const QByteArray& inhalt) {
    QFile f(datei);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(inhalt) == inhalt.size();
}

QByteArray gross(quint32 n) {
    QByteArray b(4, '\0');
    qToBigEndian(n, b.data());
    return b;
}

// SQLite's files as they are, watched: each delete, truncation and write of a file is shown to
// `haken` before and after it happens, so a case can copy the files at the moment a killed
// process would have left them. With `grosse_sektoren`, every file reports sectors of 64 KiB
// and no safe overwrite, as some disks do: a reader then asks for journal headers that long.
struct Beobachtung {
    enum class Art { loeschen, kuerzen, schreiben };
    using Haken = std::function<void(Art art, const QByteArray& name, qint64 stelle, const QByteArray& daten, bool vorher)>;

    static inline sqlite3_vfs* unten = nullptr;
    static inline Haken haken;
    static inline bool grosse_sektoren = false;
    struct Offen {
        QByteArray name;
        const sqlite3_io_methods* echt = nullptr;
    };
    // Sorting threads of SQLite open files of their own.
    static inline std::mutex sperre;
    static inline std::map<sqlite3_file*, Offen> offen;
    static inline std::map<const sqlite3_io_methods*, std::unique_ptr<sqlite3_io_methods>> tafeln;

    static Offen von(sqlite3_file* f) {
        const std::lock_guard<std::mutex> halten(sperre);
        return offen.at(f);
    }

    static void melden(Art art, const QByteArray& name, qint64 stelle, const QByteArray& daten, bool vorher) {
        if (haken) haken(art, name, stelle, daten, vorher);
    }
    static int loeschen(sqlite3_vfs*, const char* name, int sync) {
        melden(Art::loeschen, name, 0, {}, true);
        const int rc = unten->xDelete(unten, name, sync);
        melden(Art::loeschen, name, 0, {}, false);
        return rc;
    }
    static int schreiben(sqlite3_file* f, const void* daten, int n, sqlite3_int64 stelle) {
        const Offen o = von(f);
        const QByteArray bytes(static_cast<const char*>(daten), n);
        melden(Art::schreiben, o.name, stelle, bytes, true);
        const int rc = o.echt->xWrite(f, daten, n, stelle);
        melden(Art::schreiben, o.name, stelle, bytes, false);
        return rc;
    }
    static int kuerzen(sqlite3_file* f, sqlite3_int64 groesse) {
        const Offen o = von(f);
        melden(Art::kuerzen, o.name, groesse, {}, true);
        const int rc = o.echt->xTruncate(f, groesse);
        melden(Art::kuerzen, o.name, groesse, {}, false);
        return rc;
    }
    static int schliessen(sqlite3_file* f) {
        const sqlite3_io_methods* echt = von(f).echt;
        {
            const std::lock_guard<std::mutex> halten(sperre);
            offen.erase(f);
        }
        return echt->xClose(f);
    }
    static int sektor(sqlite3_file* f) { return grosse_sektoren ? 65536 : von(f).echt->xSectorSize(f); }
    static int eigenschaften(sqlite3_file* f) {
        const int e = von(f).echt->xDeviceCharacteristics(f);
        return grosse_sektoren ? e & ~SQLITE_IOCAP_POWERSAFE_OVERWRITE : e;
    }
    static int oeffnen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* datei, int flags, int* aus) {
        const int rc = unten->xOpen(unten, name, datei, flags, aus);
        if (rc != SQLITE_OK || !datei->pMethods) return rc;
        const std::lock_guard<std::mutex> halten(sperre);
        std::unique_ptr<sqlite3_io_methods>& tafel = tafeln[datei->pMethods];
        if (!tafel) {
            tafel = std::make_unique<sqlite3_io_methods>(*datei->pMethods);
            tafel->xWrite = schreiben;
            tafel->xTruncate = kuerzen;
            tafel->xClose = schliessen;
            tafel->xSectorSize = sektor;
            tafel->xDeviceCharacteristics = eigenschaften;
        }
        offen[datei] = {name ? QByteArray(name) : QByteArray(), datei->pMethods};
        datei->pMethods = tafel.get();
        return rc;
    }
    // The default for every connection opened from now on.
    static void einrichten() {
        static sqlite3_vfs vfs = [] {
            unten = sqlite3_vfs_find(nullptr);
            sqlite3_vfs v = *unten;
            v.zName = "beobachtet";
            v.pNext = nullptr;
            v.xOpen = oeffnen;
            v.xDelete = loeschen;
            return v;
        }();
        QCOMPARE(sqlite3_vfs_register(&vfs, 1), SQLITE_OK);
    }
};

// The articles as SQLite reads them from a copy of `datei` with its log and journal (in a
// folder of its own, where it may roll back), or from `datei` itself (`an_ort`): number, the
// length and end of the note; "abgelehnt" when SQLite cannot open or read it.
QStringList sqlite_liest(const QString& datei, const QString& kopieordner, bool an_ort = false) {
    QString pfad = datei;
    if (!an_ort) {
        QDir().mkpath(kopieordner);
        pfad = QDir(kopieordner).filePath(s("gelesen.db"));
        for (const char* endung : {"", "-wal", "-journal"}) {
            const QString von = datei + QLatin1String(endung);
            const QFileInfo info(von);
            if (info.isDir())
                QDir().mkpath(pfad + QLatin1String(endung));
            else if (info.exists())
                QFile::copy(von, pfad + QLatin1String(endung));
        }
    }
    sqlite3* con = nullptr;
    QStringList zeilen;
    const int flags = an_ort ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    int rc = sqlite3_open_v2(pfad.toUtf8().constData(), &con, flags, nullptr);
    sqlite3_stmt* st = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(con,
                                "SELECT eigene_nummer || ' ' || length(notiz) || ' ' || substr(notiz, -6) FROM artikel "
                                "ORDER BY eigene_nummer",
                                -1, &st, nullptr);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) zeilen << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    }
    sqlite3_finalize(st);
    sqlite3_close(con);
    if (rc != SQLITE_DONE) return {s("abgelehnt")};
    return zeilen;
}

// The same columns of the restored store.
QStringList artikel_von(Datenbank& d) {
    QStringList zeilen;
    for (const db::Zeile& z : d.con.abfrage(
             u"SELECT eigene_nummer || ' ' || length(notiz) || ' ' || substr(notiz, -6) FROM artikel ORDER BY eigene_nummer"))
        zeilen << db::als_text(z[0]);
    return zeilen;
}

// Copies of the files of a database at one moment.
struct Schnappschuss {
    bool genommen = false;
    // `quelle`, its log and journal (as far as they are there) to `ziel` and the same names
    // beside it.
    void nehmen(const QString& quelle, const QString& ziel) {
        QDir().mkpath(QFileInfo(ziel).path());
        for (const char* endung : {"", "-wal", "-journal"}) {
            QFile::remove(ziel + QLatin1String(endung));
            if (QFileInfo::exists(quelle + QLatin1String(endung))) QFile::copy(quelle + QLatin1String(endung), ziel + QLatin1String(endung));
        }
        genommen = true;
    }
};

// The name at the end of a journal, when one is there.
QByteArray super_name(const QByteArray& journal) {
    if (journal.size() < 16 || journal.right(8) != JOURNAL_KENNUNG) return {};
    const quint32 laenge = qFromBigEndian<quint32>(journal.constData() + journal.size() - 16);
    return journal.mid(journal.size() - 16 - laenge, laenge);
}

// `journal` with its super-journal name replaced by `name`, written as SQLite writes it.
QByteArray mit_super_name(const QByteArray& journal, const QByteArray& name) {
    const QByteArray alt = super_name(journal);
    quint32 summe = 0;
    for (const char c : name) summe += quint32(c);
    return journal.left(journal.size() - 16 - alt.size()) + name + gross(quint32(name.size())) + gross(summe) + JOURNAL_KENNUNG;
}

}  // namespace

class TestSicherungWieSqlite : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;

    // A store of the program with ARTIKEL articles, each with a note of 400 characters, as a
    // single file in the rollback journal's mode.
    QString grundbestand(const QString& name) {
        const QString pfad = ordner->datei(s("erzeugt/") + name);
        QDir().mkpath(QFileInfo(pfad).path());
        Datenbank q(pfad);
        for (int i = 0; i < ARTIKEL; ++i)
            q.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, notiz) VALUES (?, 'https://shop.test/x', printf('%0400d', ?))",
                             {QStringLiteral("J-%1").arg(i, 3, 10, QLatin1Char('0')), qint64(i)});
        q.con.commit();
        return pfad;
    }

    // The change every journal case makes: a new note for each article, then all but one gone.
    static void aendern(Verbindung& con) {
        con.ausfuehren(u"UPDATE artikel SET notiz = printf('%0900d', id)");
        con.ausfuehren(u"DELETE FROM artikel WHERE eigene_nummer <> 'J-000'");
    }

    // A backup in the log: ARTIKEL articles in the file, then commits of 50 more each in the
    // log only, copied while the store is open. `art` adds what happens to the log.
    void log_sicherung(const QString& art, const QString& sicherung) {
        const QString pfad = grundbestand(s("log.db"));
        Verbindung con(pfad);
        QCOMPARE(db::als_text(con.wert(u"PRAGMA journal_mode = WAL")), s("wal"));
        con.ausfuehren(u"PRAGMA wal_autocheckpoint = 0");
        const auto fuenfzig = [&](int ab) {
            for (int i = ab; i < ab + 50; ++i)
                con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, notiz) VALUES (?, 'https://shop.test/y', printf('%0700d', ?))",
                               {QStringLiteral("W-%1").arg(i, 3, 10, QLatin1Char('0')), qint64(i)});
        };
        for (int k = 0; k < 3; ++k) {
            fuenfzig(k * 50);
            con.commit();
        }
        if (art == u"salz") {
            // Everything into the file, then a commit that starts the log anew under new salts:
            // the old frames behind it stay in the file and are no longer part of it.
            const std::optional<db::Zeile> punkt = con.erste(u"PRAGMA wal_checkpoint(RESTART)");
            QVERIFY(punkt && db::als_ganz(punkt->wert(0)) == 0);
            con.ausfuehren(u"DELETE FROM artikel WHERE eigene_nummer LIKE 'W-00%'");
            con.commit();
        }
        if (art == u"offen") {
            // A change not yet committed, with a cache too small for it: its frames reach the
            // log without a commit.
            con.ausfuehren(u"PRAGMA cache_size = 2");
            fuenfzig(150);
        }
        const QString wal = pfad + s("-wal");
        QVERIFY(QFileInfo(wal).size() > 100000);
        Schnappschuss().nehmen(pfad, sicherung);
        QByteArray log = inhalt_von(wal);
        const auto kopf_summe = [&log] {
            // The header's checksum over its first 24 bytes, in the byte order its magic names.
            const bool gross_endian = quint8(log[3]) & 1;
            quint32 s1 = 0, s2 = 0;
            for (int i = 0; i < 24; i += 8) {
                const quint32 a = gross_endian ? qFromBigEndian<quint32>(log.constData() + i) : qFromLittleEndian<quint32>(log.constData() + i);
                const quint32 b =
                    gross_endian ? qFromBigEndian<quint32>(log.constData() + i + 4) : qFromLittleEndian<quint32>(log.constData() + i + 4);
                s1 += a + s2;
                s2 += b + s1;
            }
            log.replace(24, 8, gross(s1) + gross(s2));
        };
        if (art == u"zerrissen") log.chop(100);
        if (art.startsWith(u"version")) {
            log.replace(4, 4, gross(3007001));
            if (!art.contains(u"kaputter kopf")) kopf_summe();
            if (art.endsWith(u"32")) log.truncate(32);
            if (art.endsWith(u"33")) log.truncate(33);
        }
        if (art == u"leer") log.clear();
        if (art == u"ordner") {
            QFile::remove(sicherung + s("-wal"));
            QVERIFY(QDir().mkpath(sicherung + s("-wal")));
        } else if (art != u"unverändert") {
            QVERIFY(anlegen(sicherung + s("-wal"), log));
        }
        con.rollback();
    }

    // A backup with a journal of one store, in journal mode `modus`, taken when the watched
    // event `art` of its commit comes (`vorher`: just before it happens).
    void journal_sicherung(const QString& modus, bool ohne_sync, Beobachtung::Art art, bool vorher, const QString& sicherung,
                           bool abschnitte = false) {
        const QString pfad = grundbestand(s("journal.db"));
        Verbindung con(pfad);
        QCOMPARE(db::als_text(con.wert(QStringLiteral("PRAGMA journal_mode = %1").arg(modus))), modus.toLower());
        if (ohne_sync) con.ausfuehren(u"PRAGMA synchronous = OFF");
        // A small cache: the change goes to the file in several rounds, each synced after its
        // journal records, which start a new segment of the journal.
        if (abschnitte) con.ausfuehren(u"PRAGMA cache_size = 4");
        Schnappschuss bild;
        Beobachtung::haken = [&](Beobachtung::Art a, const QByteArray& name, qint64 stelle, const QByteArray& daten, bool v) {
            if (bild.genommen || a != art || v != vorher || !name.endsWith("/journal.db-journal")) return;
            // The commit point of each mode: the journal deleted, cut to nothing, or its
            // header overwritten with zeros.
            if (a == Beobachtung::Art::kuerzen && stelle != 0) return;
            if (a == Beobachtung::Art::schreiben && (stelle != 0 || daten != QByteArray(28, '\0'))) return;
            bild.nehmen(pfad, sicherung);
        };
        aendern(con);
        con.commit();
        Beobachtung::haken = {};
        QVERIFY(bild.genommen);
        if (abschnitte) {
            // More than one header in the journal, each at the start of a sector.
            const QByteArray j = inhalt_von(sicherung + s("-journal"));
            int koepfe = 0;
            for (qsizetype i = 0; i + 8 <= j.size(); i += 512) koepfe += j.mid(i, 8) == JOURNAL_KENNUNG;
            QVERIFY2(koepfe > 1, qPrintable(QString::number(koepfe)));
        }
    }

    // A change to two stores in one transaction: the store's journal then names the
    // super-journal that lists both journals. Taken just before the super-journal is deleted
    // (`vorher`), the process's commit point, or just after it; `super` and `super_inhalt`
    // receive the super-journal's path and content.
    void super_sicherung(bool vorher, const QString& sicherung, QString& super, QByteArray& super_inhalt) {
        const QString pfad = grundbestand(s("haupt.db"));
        const QString zweite = grundbestand(s("zweite.db"));
        Verbindung con(pfad);
        QCOMPARE(db::als_text(con.wert(u"PRAGMA journal_mode = DELETE")), s("delete"));
        con.ausfuehren(u"ATTACH DATABASE ? AS zweite", {zweite});
        QCOMPARE(db::als_text(con.wert(u"PRAGMA zweite.journal_mode = DELETE")), s("delete"));
        Schnappschuss bild;
        Beobachtung::haken = [&](Beobachtung::Art a, const QByteArray& name, qint64, const QByteArray&, bool v) {
            if (bild.genommen || a != Beobachtung::Art::loeschen || !name.contains("-mj") || v != vorher) return;
            super = QString::fromUtf8(name);
            if (vorher) super_inhalt = inhalt_von(super);
            bild.nehmen(pfad, sicherung);
        };
        aendern(con);
        con.ausfuehren(u"DELETE FROM zweite.artikel");
        con.commit();
        Beobachtung::haken = {};
        con.ausfuehren(u"DETACH DATABASE zweite");
        QVERIFY(bild.genommen);
        QCOMPARE(QString::fromUtf8(super_name(inhalt_von(sicherung + s("-journal")))), super);
        QVERIFY(!QFileInfo::exists(super));
        if (vorher) QVERIFY(super_inhalt.contains(QFileInfo(pfad).fileName().toUtf8() + "-journal"));
    }

private slots:
    void initTestCase() { Beobachtung::einrichten(); }
    void init() { ordner = std::make_unique<testbib::Datenordner>(); }
    void cleanup() {
        Beobachtung::haken = {};
        Beobachtung::grosse_sektoren = false;
        ordner.reset();
    }

    // `erwartet`: how many articles SQLite reads, ARTIKEL where a journal rolls the change back
    // and 1 where it stands, -1 where SQLite refuses the backup; a check on the case itself.
    void wie_sqlite_data() {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<int>("erwartet");
        QTest::newRow("log mit drei commits") << "log unverändert" << ARTIKEL + 150;
        QTest::newRow("log mit zerrissenem letztem rahmen") << "log zerrissen" << ARTIKEL + 100;
        QTest::newRow("log mit rahmen ohne commit") << "log offen" << ARTIKEL + 150;
        QTest::newRow("log nach neubeginn mit neuen salzen") << "log salz" << ARTIKEL + 140;
        QTest::newRow("log leer") << "log leer" << ARTIKEL;
        QTest::newRow("log einer anderen version") << "log version" << -1;
        QTest::newRow("log einer anderen version, nur 33 bytes") << "log version 33" << -1;
        QTest::newRow("log einer anderen version, nur sein kopf") << "log version 32" << ARTIKEL;
        QTest::newRow("log einer anderen version mit kaputtem kopf") << "log version kaputter kopf" << ARTIKEL;
        QTest::newRow("log ist ein ordner") << "log ordner" << -1;
        QTest::newRow("journal delete vor dem löschen") << "journal DELETE" << ARTIKEL;
        QTest::newRow("journal delete ohne sync") << "journal DELETE ohne sync" << ARTIKEL;
        QTest::newRow("journal delete in abschnitten") << "journal DELETE abschnitte" << ARTIKEL;
        QTest::newRow("journal truncate vor dem kürzen") << "journal TRUNCATE" << ARTIKEL;
        QTest::newRow("journal truncate nach dem kürzen") << "journal TRUNCATE nachher" << 1;
        QTest::newRow("journal persist vor dem nullen") << "journal PERSIST" << ARTIKEL;
        QTest::newRow("journal persist nach dem nullen") << "journal PERSIST nachher" << 1;
        QTest::newRow("journal ist ein ordner") << "journal ordner" << -1;
        QTest::newRow("journal, datei gesperrt von einem schreiber") << "journal gesperrt" << 1;
        QTest::newRow("super-journal vorhanden") << "super vorhanden" << ARTIKEL;
        QTest::newRow("super-journal fehlt") << "super fehlt" << 1;
        QTest::newRow("super-journal leer") << "super leer" << 1;
        // SQLite finds it, rolls back, and fails to read the list in it.
        QTest::newRow("super-journal ist ein ordner") << "super ordner" << -1;
        QTest::newRow("super-journal relativ, fehlt") << "super relativ fehlt" << 1;
        QTest::newRow("super-journal relativ, vorhanden") << "super relativ vorhanden" << ARTIKEL;
        QTest::newRow("super-journal mit falscher prüfsumme") << "super prüfsumme" << ARTIKEL;
        // "Sicherung Müller" with the ü as one Latin-1 byte: found by its bytes, as SQLite finds it.
        QTest::newRow("super-journal in einem ordner, dessen name kein utf-8 ist") << "super latin1" << ARTIKEL;
        // A journal file kept from a large change holds a small one at its start; read on a
        // disk of the largest sectors, its first header asks for 64 KiB of the file.
        QTest::newRow("kleines persist-journal, große sektoren") << "journal PERSIST klein große sektoren" << ARTIKEL;
    }
    void wie_sqlite() {
        QFETCH(QString, fall);
        QFETCH(int, erwartet);
        const QString sicherung = ordner->datei(s("sicherungen/kelvaro-kopie.db"));
        QDir().mkpath(QFileInfo(sicherung).path());
        const QString nach_art = fall.section(u' ', 1);
        // A writer on the backup itself, for one case: SQLite's own connection, holding its lock.
        sqlite3* schreiber = nullptr;
        const auto schreiber_weg = qScopeGuard([&] { sqlite3_close(schreiber); });
        QString super;
        QByteArray super_inhalt;
        QByteArray fremd_super;  // a super-journal's name that is no UTF-8
        // A relative name is looked up in the working folder, which some cases change.
        const QString arbeitsordner_vorher = QDir::currentPath();
        const auto zurueck = qScopeGuard([&] { QDir::setCurrent(arbeitsordner_vorher); });
        if (fall.startsWith(u"log")) {
            log_sicherung(nach_art, sicherung);
        } else if (fall.startsWith(u"journal")) {
            using A = Beobachtung::Art;
            const QString modus = fall.section(u' ', 1, 1);
            if (modus == u"ordner" || modus == u"gesperrt") {
                journal_sicherung(s("DELETE"), false, A::loeschen, true, sicherung);
                if (modus == u"ordner") {
                    QVERIFY(QFile::remove(sicherung + s("-journal")));
                    QVERIFY(QDir().mkpath(sicherung + s("-journal")));
                } else {
                    // A writer's lock on the file, taken while no journal lies beside it: the
                    // journal is that writer's.
                    const QByteArray journal = inhalt_von(sicherung + s("-journal"));
                    QVERIFY(QFile::remove(sicherung + s("-journal")));
                    QCOMPARE(sqlite3_open(sicherung.toUtf8().constData(), &schreiber), SQLITE_OK);
                    QCOMPARE(sqlite3_exec(schreiber, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
                    QVERIFY(anlegen(sicherung + s("-journal"), journal));
                }
            } else if (fall.contains(u"klein")) {
                // A large change committed first leaves the journal file large.
                const QString pfad = grundbestand(s("journal.db"));
                {
                    Verbindung con(pfad);
                    QCOMPARE(db::als_text(con.wert(u"PRAGMA journal_mode = PERSIST")), s("persist"));
                    con.ausfuehren(u"UPDATE artikel SET notiz = printf('%0500d', id)");
                    con.commit();
                }
                QVERIFY(QFileInfo(pfad + s("-journal")).size() > 2 * 65536);
                Verbindung con(pfad);
                QCOMPARE(db::als_text(con.wert(u"PRAGMA journal_mode = PERSIST")), s("persist"));
                Schnappschuss bild;
                Beobachtung::haken = [&](A a, const QByteArray& name, qint64 stelle, const QByteArray& daten, bool v) {
                    if (!bild.genommen && a == A::schreiben && v && name.endsWith("/journal.db-journal") && stelle == 0 &&
                        daten == QByteArray(28, '\0'))
                        bild.nehmen(pfad, sicherung);
                };
                con.ausfuehren(u"DELETE FROM artikel WHERE eigene_nummer IN ('J-001', 'J-002')");
                con.commit();
                Beobachtung::haken = {};
                QVERIFY(bild.genommen);
                const QByteArray journal = inhalt_von(sicherung + s("-journal"));
                // The change's records end far before the 64 KiB.
                QVERIFY(journal.size() > 65536);
                QCOMPARE(qFromBigEndian<quint32>(journal.constData() + 20), quint32(512));
                QVERIFY(qFromBigEndian<quint32>(journal.constData() + 8) < 8);
                Beobachtung::grosse_sektoren = true;
            } else {
                const bool nachher = fall.endsWith(u"nachher");
                const A art = modus == u"DELETE" ? A::loeschen : modus == u"TRUNCATE" ? A::kuerzen : A::schreiben;
                journal_sicherung(modus, fall.contains(u"ohne sync"), art, !nachher, sicherung, fall.contains(u"abschnitte"));
            }
            if (QTest::currentTestFailed()) return;
        } else {
            const bool vorher = nach_art != u"fehlt" && nach_art != u"relativ fehlt";
            super_sicherung(vorher, sicherung, super, super_inhalt);
            if (QTest::currentTestFailed()) return;
            const QString journal = sicherung + s("-journal");
            if (nach_art == u"vorhanden") QVERIFY(anlegen(super, super_inhalt));
            if (nach_art == u"leer") QVERIFY(anlegen(super, QByteArray()));
            if (nach_art == u"ordner") QVERIFY(QDir().mkpath(super));
            if (nach_art == u"prüfsumme") {
                // One byte of the name's checksum changed: SQLite reads no name and rolls back.
                QByteArray j = inhalt_von(journal);
                j[j.size() - 9] = char(j[j.size() - 9] ^ 1);
                QVERIFY(anlegen(journal, j));
            }
            if (nach_art == u"latin1") {
#ifdef Q_OS_WIN
                QSKIP("file names are UTF-16 here");
#else
                QVERIFY(QDir().mkpath(ordner->datei(s("fremd"))));
                const QByteArray fremd = QFile::encodeName(ordner->datei(s("fremd"))) + "/Sicherung M\xfcller";
                QCOMPARE(::mkdir(fremd.constData(), 0700), 0);
                fremd_super = fremd + "/haupt.db-mj1";
                FILE* f = std::fopen(fremd_super.constData(), "wb");
                QVERIFY(f);
                QCOMPARE(std::fwrite(super_inhalt.constData(), 1, size_t(super_inhalt.size()), f), size_t(super_inhalt.size()));
                std::fclose(f);
                QVERIFY(anlegen(journal, mit_super_name(inhalt_von(journal), fremd_super)));
                super.clear();
#endif
            }
            if (nach_art.startsWith(u"relativ")) {
                const QString arbeit = ordner->datei(s("arbeit"));
                QVERIFY(QDir().mkpath(arbeit));
                QVERIFY(QDir::setCurrent(arbeit));
                QVERIFY(anlegen(journal, mit_super_name(inhalt_von(journal), "liste-mj1")));
                if (nach_art.endsWith(u"vorhanden")) {
                    QVERIFY(anlegen(s("liste-mj1"), "irgendwas"));
                    super = QDir(arbeit).filePath(s("liste-mj1"));
                }
            }
        }
        // The restore first: it must not touch the super-journal, which SQLite deletes after
        // it rolled back.
        const QByteArray super_vorher = super.isEmpty() ? QByteArray() : inhalt_von(super);
        Datenbank d(ordner->datei(s("kelvaro.db")));
        d.einstellung_setzen(s("sicherung_ordner"), ordner->datei(s("notkopien")));
        d.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES ('L-1', 'https://shop.test/l')");
        d.con.commit();
        QString meldung = s("kein Fehler");
        try {
            sicherungen::wiederherstellen(d, sicherung);
        } catch (const std::exception& e) {
            meldung = basis::fehlertext(e);
        }
        const QStringList restore =
            meldung == u"kein Fehler" ? artikel_von(d) : meldung == u"Die Sicherungsdatei ist beschädigt." ? QStringList{s("abgelehnt")} : QStringList{meldung};
#ifndef Q_OS_WIN
        if (!fremd_super.isEmpty()) {
            struct stat st {};
            QCOMPARE(::stat(fremd_super.constData(), &st), 0);
            QCOMPARE(qint64(st.st_size), qint64(super_inhalt.size()));
        }
#endif
        if (!super.isEmpty()) {
            QCOMPARE(QFileInfo(super).isDir(), nach_art == u"ordner");
            if (!QFileInfo(super).isDir()) QCOMPARE(inhalt_von(super), super_vorher);
        }

        const QStringList sqlite = sqlite_liest(sicherung, ordner->datei(s("gelesen")), schreiber != nullptr);
        QCOMPARE(restore, sqlite);
        QCOMPARE(sqlite == QStringList{s("abgelehnt")} ? -1 : int(sqlite.size()), erwartet);
    }
};

QTEST_GUILESS_MAIN(TestSicherungWieSqlite)
#include "test_sicherung_wie_sqlite.moc"

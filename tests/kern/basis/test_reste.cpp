// Temporaries of long jobs: what a killed process left is removed with the files SQLite keeps
// beside it and its lock, by pattern or by its recorded name; what a running job holds, files
// of other names and whatever a link inside a left folder points to stay.
#include "basis/reste.h"

#include "bib/dateien.h"
#include "bib/datenordner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

bool da(const QString& pfad) {
    const QFileInfo info(pfad);
    return info.exists() || info.isSymLink();
}

}  // namespace

class TestReste : public QObject {
    Q_OBJECT

private slots:
    void reste_und_laufende() {
        testbib::Datenordner ordner;
        const QDir dir(ordner.datei(s("arbeit")));
        QVERIFY(QDir().mkpath(dir.path()));
        const QDir draussen(ordner.datei(s("draussen")));
        testbib::schreiben(draussen.filePath(s("wichtig")), "bleibt");

        // Left by killed jobs: a file with its journal, a log without its file, a folder with
        // a link inside, a file whose lock was half written.
        for (const char* name : {"_job_a.db", "_job_a.db-journal", "_job_b.db-wal", "_job_d.db", "_job_d.db.lock"})
            testbib::schreiben(dir.filePath(s(name)), "rest");
        testbib::schreiben(dir.filePath(s("_job_c/kelvaro.db")), "rest");
        QVERIFY(QFile::link(draussen.path(), dir.filePath(s("_job_c/verweis"))));
        // Not the job's.
        for (const char* name : {"job_x.db", "_job_y.txt", "_anderer_z.db"}) testbib::schreiben(dir.filePath(s(name)), "fremd");

        // Held by a running job, and a new one made by the helper itself.
        const QString laufend = dir.filePath(s("_job_l.db"));
        testbib::schreiben(laufend, "in arbeit");
        testbib::schreiben(laufend + s("-journal"), "in arbeit");
        basis::Arbeitsrest haelt(laufend);
        basis::Arbeitsrest neu(dir.path(), s("_job_"), s(".db"));
        QVERIFY(QFileInfo(neu.pfad()).fileName().startsWith(s("_job_")));
        QVERIFY(!da(neu.pfad()));
        testbib::schreiben(neu.pfad(), "neu");

        QCOMPARE(basis::reste_entfernen(dir.path(), {s("_job_*.db"), s("_job_c")}), 3);
        QStringList bleibt = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        QStringList erwartet{s("job_x.db"), s("_job_y.txt"), s("_anderer_z.db"), s("_job_l.db"), s("_job_l.db-journal"),
                             s("_job_l.db.lock"), QFileInfo(neu.pfad()).fileName(), QFileInfo(neu.pfad()).fileName() + s(".lock")};
        bleibt.sort();
        erwartet.sort();
        QCOMPARE(bleibt, erwartet);
        QCOMPARE(testbib::lesen(draussen.filePath(s("wichtig"))), QByteArray("bleibt"));

        // A job that ends removes its temporary unless it kept it.
        neu.behalten();
    }

    // A recorded name is removed as it stands: its wildcard characters match themselves only,
    // the entry goes with its companions and a dead process's lock, a held one stays.
    void rest_beim_namen_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("nachbar");  // what the name would match as a pattern
        QTest::newRow("eckige Klammern") << s("Filiale [Nord].teil") << s("Filiale N.teil");
        QTest::newRow("Bereich") << s("[a-z].teil") << s("q.teil");
        QTest::newRow("Stern") << s("Filiale*.teil") << s("Filiale Sued.teil");
        QTest::newRow("Fragezeichen") << s("Filiale?.teil") << s("Filiale1.teil");
    }
    void rest_beim_namen() {
        QFETCH(QString, name);
        QFETCH(QString, nachbar);
        testbib::Datenordner ordner;
        const QDir dir(ordner.datei(s("arbeit")));
        QVERIFY(QDir().mkpath(dir.path()));
        const QString pfad = dir.filePath(name);
        for (const QString& n : {name, name + s("-journal"), nachbar}) testbib::schreiben(dir.filePath(n), "rest");
        // Half written by a killed process: no number of a process in it.
        testbib::schreiben(pfad + s(".lock"), "");

        QVERIFY(basis::rest_entfernen(pfad));
        QCOMPARE(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), QStringList{nachbar});
        QVERIFY(!basis::rest_entfernen(pfad));

        // Held by a running job: it stays with its lock.
        testbib::schreiben(pfad, "in arbeit");
        {
            basis::Arbeitsrest haelt(pfad);
            QVERIFY(!basis::rest_entfernen(pfad));
            QCOMPARE(testbib::lesen(pfad), QByteArray("in arbeit"));
            QVERIFY(da(pfad + s(".lock")));
            haelt.behalten();
        }
        QVERIFY(basis::rest_entfernen(pfad));
        QVERIFY(!da(pfad));
    }

    void ende_des_jobs() {
        testbib::Datenordner ordner;
        const QString dir = ordner.datei(s("arbeit"));
        QVERIFY(QDir().mkpath(dir));
        QString weg, behalten;
        {
            basis::Arbeitsrest a(dir, s("_job_"), s(".db"));
            basis::Arbeitsrest b(dir, s("_job_"), s(".db"));
            QVERIFY(a.pfad() != b.pfad());
            testbib::schreiben(a.pfad(), "a");
            testbib::schreiben(a.pfad() + s("-wal"), "a");
            testbib::schreiben(b.pfad(), "b");
            b.behalten();
            weg = a.pfad();
            behalten = b.pfad();
        }
        QVERIFY(!da(weg));
        QVERIFY(!da(weg + s("-wal")));
        QVERIFY(!da(weg + s(".lock")));
        QCOMPARE(testbib::lesen(behalten), QByteArray("b"));
        QVERIFY(!da(behalten + s(".lock")));
    }
};

QTEST_GUILESS_MAIN(TestReste)
#include "test_reste.moc"

// The marks by which processes of the program on one data folder see each other: each holds
// a lock file of its own there; one that can be taken belongs to a process gone.
#include "browser/instanzen.h"

#include "bib/datenordner.h"
#include "db/datenbank.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QtTest>

#include <memory>

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

QString marke(const QString& daten, const QString& name) {
    return QDir(daten).filePath(s("instanzen/") + name + s(".lock"));
}
QString eigene_marke(const QString& daten) {
    return marke(daten, QString::number(QCoreApplication::applicationPid()));
}

// Whether a running process holds the lock file: a lock that can be taken belongs to none.
bool gehalten(const QString& pfad) {
    if (!QFile::exists(pfad)) return false;
    QLockFile pruefung(pfad);
    pruefung.setStaleLockTime(0);
    if (pruefung.tryLock(0)) {
        pruefung.unlock();
        return false;
    }
    return pruefung.error() == QLockFile::LockFailedError;
}

}  // namespace

class TestInstanzen : public QObject {
    Q_OBJECT

private slots:
    // A change of the data folder moves this process's mark along, so a process on the new
    // folder sees this one and the old folder counts it no more; what this one sees is the
    // new folder's marks.
    void wechsel_des_datenordners() {
        testbib::Datenordner erster;
        const QString a = db::data_dir();
        QVERIFY(!browser::andere_instanz_am_datenordner());
        QVERIFY(gehalten(eigene_marke(a)));
        QLockFile fremd_in_a(marke(a, s("1")));
        fremd_in_a.setStaleLockTime(0);
        QVERIFY(fremd_in_a.tryLock(0));
        QVERIFY(browser::andere_instanz_am_datenordner());
        {
            testbib::Datenordner zweiter;
            const QString b = db::data_dir();
            QVERIFY(b != a);
            QVERIFY(!browser::andere_instanz_am_datenordner());
            QVERIFY(gehalten(eigene_marke(b)));
            QVERIFY(!gehalten(eigene_marke(a)));
            QLockFile fremd_in_b(marke(b, s("2")));
            fremd_in_b.setStaleLockTime(0);
            QVERIFY(fremd_in_b.tryLock(0));
            QVERIFY(browser::andere_instanz_am_datenordner());
            fremd_in_b.unlock();
            QVERIFY(!browser::andere_instanz_am_datenordner());
        }
        // Back on the first folder: its other process is seen again, and this one is marked.
        QVERIFY(browser::andere_instanz_am_datenordner());
        QVERIFY(gehalten(eigene_marke(a)));
        fremd_in_a.unlock();
        QVERIFY(!browser::andere_instanz_am_datenordner());
    }

    // A mark left by a process gone (its lock can be taken) counts for nothing and goes.
    void marke_eines_beendeten() {
        testbib::Datenordner ordner;
        QVERIFY(!browser::andere_instanz_am_datenordner());
        const QString alt = marke(db::data_dir(), s("4999999"));
        QFile datei(alt);
        QVERIFY(datei.open(QIODevice::WriteOnly));
        // The form QLockFile writes: pid, program, host; no process has this pid.
        datei.write("4999999\nkelvaro\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        datei.close();
        QVERIFY(!browser::andere_instanz_am_datenordner());
        QVERIFY(!QFile::exists(alt));
    }
};

QTEST_GUILESS_MAIN(TestInstanzen)
#include "test_instanzen.moc"

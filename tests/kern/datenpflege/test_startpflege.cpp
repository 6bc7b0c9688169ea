// The start's tidying after a killed process: the temporaries of backups (in the configured
// backup folder), restore checks, package checks, stagings and package builds go; a staged
// package, finished backups and what a running job holds stay.
#include "datenpflege/startpflege.h"

#include "basis/reste.h"
#include "bib/dateien.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "rueckgaengig/schrittverlauf.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

}  // namespace

// The one slot plants files that must go next to near twins that must stay, runs the tidying once,
// then checks each list against the disk.
class TestStartpflege : public QObject {
    Q_OBJECT

private slots:
    void reste_abgebrochener_jobs() {
        testbib::Datenordner ordner;
        db::Datenbank datenbank;
        rueckgaengig::Schrittverlauf schritte(datenbank);
        const QString sicherungen = ordner.datei(s("sicherungen"));
        // The tidying is handed no path for the backups, so this setting is how it learns of the
        // folder; it lies apart from the data folder.
        datenbank.einstellung_setzen(s("sicherung_ordner"), sicherungen);
        const QDir daten(db::data_dir());
        const QDir ablage(ordner.datei(s("ablage")));

        const QStringList weg_sicherungen = {s("kelvaro-auto-1.db.tmp"), s("kelvaro-auto-1.db.tmp-journal")};
        // The second name ends in .db.tmp just like those that must go; only the Arbeitsrest held
        // below makes the difference.
        const QStringList bleibt_sicherungen = {s("kelvaro-auto-2.db"), s("kelvaro-manuell-laeuft.db.tmp")};
        // A restore's check copies go by the locks a killed check leaves beside them.
        const QStringList weg_daten = {s("_wiederherstellung_a1.db"), s("_wiederherstellung_a1.db-journal"),
                                       s("_wiederherstellung_a1.db.lock"), s("_wiederherstellung_a1.db.tmp"),
                                       s("_wiederherstellung_a1.db.tmp.lock"), s("_pruef_b2.db"), s("_pruef_b2.db.tmp"),
                                       s("_pruef_b2.db.tmp-journal"), s("_uebernahme_offen.neu-c3/kelvaro.db"),
                                       s("_uebernahme_offen.neu-c3/profile/browser/Cookies"), s("_paketbau_d4.db"),
                                       s("_paketbau_e5.ort")};
        // The last file shares the prefix of the restore checks but has no .lock file beside it,
        // unlike _wiederherstellung_a1.db, so it is kept.
        const QStringList bleibt_daten = {s("_uebernahme_offen/kelvaro.db"), s("_uebernahme_offen/bereit.json"),
                                          s("_wiederherstellung_meine.db")};
        for (const QString& n : weg_sicherungen + bleibt_sicherungen) testbib::schreiben(QDir(sicherungen).filePath(n), "x");
        for (const QString& n : weg_daten + bleibt_daten) testbib::schreiben(daten.filePath(n), "x");
        const QString halbes_archiv = ablage.filePath(s("paket.kvvoll.f6.kelvaro-teil"));
        testbib::schreiben(halbes_archiv, "cookies");
        // Replaces the "x" the loop wrote, so this must come after it. The .ort file now holds the
        // path of the half-written archive, which lies outside the data folder and is found
        // through it.
        testbib::schreiben(daten.filePath(s("_paketbau_e5.ort")), halbes_archiv.toUtf8());
        // Has to stay alive across the call below, since it stands for the running job; it is
        // released at the end of the slot, after all checks.
        const basis::Arbeitsrest laeuft(QDir(sicherungen).filePath(s("kelvaro-manuell-laeuft.db.tmp")));

        datenpflege::nach_abbruch_aufraeumen(datenbank, schritte);

        for (const QString& n : weg_sicherungen) QVERIFY2(!QFileInfo::exists(QDir(sicherungen).filePath(n)), qPrintable(n));
        for (const QString& n : bleibt_sicherungen) QVERIFY2(QFileInfo::exists(QDir(sicherungen).filePath(n)), qPrintable(n));
        for (const QString& n : weg_daten) QVERIFY2(!QFileInfo::exists(daten.filePath(n)), qPrintable(n));
        // The files inside being gone is not enough: an emptied staging folder left behind would
        // pass the loop above.
        QVERIFY(!QFileInfo::exists(daten.filePath(s("_uebernahme_offen.neu-c3"))));
        for (const QString& n : bleibt_daten) QVERIFY2(QFileInfo::exists(daten.filePath(n)), qPrintable(n));
        QVERIFY(!QFileInfo::exists(halbes_archiv));
    }
};

QTEST_GUILESS_MAIN(TestStartpflege)
#include "test_startpflege.moc"

// The main window's data-care commands: the automatic backup written in a job and recorded
// when it reports, the backup on demand and the folder, the restore (refused during a run,
// an older file brought up to date, the window's state renewed, bad files refused), the
// monthly storage upkeep and its compaction threshold, and failures in the status line.
#include "datenpflegebefehle/datenpflegebefehle.h"

#include "basis/uhr.h"
#include "db/nachholen.h"
#include "db/datenbank.h"
#include "rueckgaengig/schrittverlauf.h"
#include "sicherungen/sicherungen.h"
#include "bilder/bilder.h"
#include "bib/antworten.h"
#include "bib/dateigrenze.h"
#include "bib/ersatzdekoder.h"
#include "bib/datenordner.h"
#include "bib/sicherungsbestand.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <thread>

using datenpflegebefehle::Datenpflegebefehle;
using db::Datenbank;
using db::Verbindung;

using testbib::artikel_in;
using testbib::zahl;

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

QStringList dateien(const QString& ordner, const QString& muster = s("kelvaro-*.db")) {
    return QDir(ordner).entryList({muster}, QDir::Files, QDir::Name);
}

void schreiben(const QString& datei, const QByteArray& inhalt) {
    QDir().mkpath(QFileInfo(datei).path());
    QFile f(datei);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(inhalt);
}

}  // namespace

class TestDatenpflegebefehle : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<Datenbank> db;
    std::unique_ptr<testbib::Antworten> antworten;
    std::unique_ptr<QWidget> fenster;
    std::unique_ptr<rueckgaengig::Schrittverlauf> schritte;
    std::unique_ptr<Datenpflegebefehle> befehle;
    QStringList meldungen;
    QStringList gerufen;
    std::function<bool()> lauf;
    // Runs as the work windows close, just before the checked copy goes in.
    std::function<void()> vor_dem_einspielen;
    bool still = false;
    QString sicherungsordner;

    void bauen() {
        Datenpflegebefehle::Anbindung a;
        a.fenster = fenster.get();
        a.still = still;
        a.melden = [this](const QString& text) { meldungen << text; };
        a.schritte = schritte.get();
        a.lauf_aktiv = [this] { return lauf && lauf(); };
        a.arbeitsfenster_schliessen = [this] {
            gerufen << s("arbeitsfenster_schliessen");
            if (vor_dem_einspielen) vor_dem_einspielen();
        };
        // The first refresh notes whether the restored file was already brought up to date.
        a.filterlisten_fuellen = [this] {
            gerufen << s("filterlisten_fuellen");
            gerufen << s("notiz:%1").arg(zahl(db->con, s("SELECT COUNT(*) FROM pragma_table_info('artikel') WHERE name = 'notiz'")));
        };
        a.tabelle_laden = [this] { gerufen << s("tabelle_laden"); };
        a.shopliste_laden = [this] { gerufen << s("shopliste_laden"); };
        a.detail_anzeigen = [this] { gerufen << s("detail_anzeigen"); };
        a.zeitplan_anzeigen = [this] { gerufen << s("zeitplan_anzeigen"); };
        a.schritte_anzeigen = [this] { gerufen << s("schritte_anzeigen"); };
        a.zurueck_anzeigen = [this] { gerufen << s("zurueck_anzeigen:%1").arg(schritte->moeglich()); };
        befehle = std::make_unique<Datenpflegebefehle>(*db, std::move(a));
    }

    // Until the automatic work has reported (a command's own jobs wait by themselves).
    void ruhig_abwarten() {
        if (!befehle->beschaeftigt()) return;
        QSignalSpy ruhig(befehle.get(), &Datenpflegebefehle::ruhig);
        QVERIFY(ruhig.wait(20000));
        QVERIFY(!befehle->beschaeftigt());
    }
    // The start-up check with backups off: afterwards only jobs make the commands busy.
    void erste_pruefung_ohne_sicherung() {
        db->einstellung_setzen(s("sicherung_aktiv"), s("0"));
        QVERIFY(!befehle->_automatische_sicherung_pruefen());
        QVERIFY(!befehle->beschaeftigt());
    }
    QString einstellung(const char* schluessel) { return db->einstellung(s(schluessel), QString()); }
    // The upkeep switched on and due, the backup off, and 200 filler rows of about one page
    // each of which the first `geloescht` are deleted again; beside them small rows enough for
    // the rebuild to look at its stop flag a few times.
    void fuellung_mit_luecken(int geloescht) {
        db->con.ausfuehren(u"CREATE TABLE fuellung (id INTEGER PRIMARY KEY, daten BLOB)");
        for (int i = 0; i < 200; ++i)
            db->con.ausfuehren(u"INSERT INTO fuellung (daten) VALUES (zeroblob(3000))");
        db->con.ausfuehren(u"CREATE TABLE kleinteile (x INTEGER)");
        db->con.ausfuehren(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                           u"INSERT INTO kleinteile (x) SELECT i FROM n");
        db->con.commit();
        db->einstellung_setzen(s("speicher_auto"), s("1"));
        db->einstellung_setzen(s("speicher_auto_zuletzt"), QString());
        erste_pruefung_ohne_sicherung();
        db->con.ausfuehren(u"DELETE FROM fuellung WHERE id <= ?", {qint64(geloescht)});
        db->con.commit();
    }

    // A finished backup of a database with one source; with `alt`, written by an earlier
    // version: a column, an index and a default setting are missing.
    QString sicherung_mit_einem_artikel(bool alt) {
        const QString pfad = ordner->datei(alt ? s("alt.db") : s("eins.db"));
        QString fehlend;
        {
            Datenbank d(pfad);
            testbib::quelle_mit_verlauf(d, s("Z-9"));
            fehlend = db::STANDARD_EINSTELLUNGEN().front().first;
        }
        if (alt) {
            Verbindung con(pfad);
            con.ausfuehren(u"ALTER TABLE artikel DROP COLUMN notiz");
            con.ausfuehren(u"DROP INDEX idx_feld_name");
            con.ausfuehren(u"DELETE FROM einstellungen WHERE schluessel = ?", {fehlend});
            con.commit();
        }
        return pfad;
    }

private slots:
    void init() {
        vor_dem_einspielen = {};
        ordner = std::make_unique<testbib::Datenordner>();
        uhr = std::make_unique<basis::TestUhr>(QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
        db = std::make_unique<Datenbank>();
        testbib::quelle_mit_verlauf(*db, s("A-1"));
        testbib::quelle_mit_verlauf(*db, s("B-2"));
        sicherungsordner = ordner->datei(s("roaming/sicherungen_test"));
        db->einstellung_setzen(s("sicherung_ordner"), sicherungsordner);
        antworten = std::make_unique<testbib::Antworten>();
        fenster = std::make_unique<QWidget>();
        schritte = std::make_unique<rueckgaengig::Schrittverlauf>(*db);
        meldungen.clear();
        gerufen.clear();
        lauf = nullptr;
        still = false;
        bauen();
    }
    void cleanup() {
        // Jobs still under way report before their objects go.
        if (befehle) {
            db->einstellung_setzen(s("sicherung_aktiv"), s("0"));
            befehle->_automatische_sicherung_pruefen();
            ruhig_abwarten();
        }
        befehle.reset();
        fenster.reset();
        antworten.reset();
        schritte.reset();
        db.reset();
        uhr.reset();
        ordner.reset();
    }

    // --- automatic backup -------------------------------------------------------------------

    // The copy is written in a job: nothing is recorded before it reports, a second check
    // meanwhile starts no second copy, and the record and `gemacht` follow its report.
    void automatische_sicherung_data() {
        QTest::addColumn<QString>("aktiv");
        QTest::addColumn<QString>("letzte");
        QTest::addColumn<bool>("erwartet");
        QTest::newRow("ausgeschaltet") << s("0") << QString() << false;
        QTest::newRow("noch nie gesichert") << s("1") << QString() << true;
        QTest::newRow("genau ein Tag her") << s("1") << s("2026-01-14T10:00:00") << true;
        QTest::newRow("eine Sekunde zu früh") << s("1") << s("2026-01-14T10:00:01") << false;
    }
    void automatische_sicherung() {
        QFETCH(QString, aktiv);
        QFETCH(QString, letzte);
        QFETCH(bool, erwartet);
        db->einstellung_setzen(s("sicherung_aktiv"), aktiv);
        db->einstellung_setzen(s("sicherung_letzte"), letzte);
        QSignalSpy ruhig(befehle.get(), &Datenpflegebefehle::ruhig);
        QStringList gemacht;
        const bool gestartet = befehle->_automatische_sicherung_pruefen([&](const QString& pfad) { gemacht << pfad; });
        QCOMPARE(gestartet, erwartet);
        if (!erwartet) {
            // Nothing ahead: a quiet start may quit at once.
            QCOMPARE(ruhig.size(), 1);
            QVERIFY(!befehle->beschaeftigt());
            QVERIFY(dateien(sicherungsordner).isEmpty());
            QCOMPARE(einstellung("sicherung_letzte"), letzte);
            return;
        }
        QVERIFY(befehle->beschaeftigt());
        QCOMPARE(einstellung("sicherung_letzte"), letzte);
        QVERIFY(gemacht.isEmpty());
        QVERIFY(!befehle->_automatische_sicherung_pruefen());
        QVERIFY(ruhig.wait(20000));
        QCOMPARE(ruhig.size(), 1);
        const QStringList kopien = dateien(sicherungsordner);
        QCOMPARE(kopien.size(), 1);
        QVERIFY(kopien[0].startsWith(s("kelvaro-auto-")));
        QCOMPARE(gemacht, QStringList{QDir(sicherungsordner).filePath(kopien[0])});
        QCOMPARE(artikel_in(gemacht[0]), 2);
        QCOMPARE(einstellung("sicherung_letzte"), s("2026-01-15T10:00:00"));
        QVERIFY(befehle->_letzter_sicherungsfehler.isEmpty());
        QVERIFY(meldungen.isEmpty());
        QVERIFY(antworten->gefragt().isEmpty());
        // Recorded, so the same day's next check makes no copy.
        QVERIFY(!befehle->_automatische_sicherung_pruefen());
    }

    // A failed copy shows no box; its text stays as the last error and goes to the status
    // line (and standard error in quiet mode), nothing is recorded, and the next successful
    // copy clears it.
    void automatische_sicherung_fehler_in_statuszeile() {
        const QString datei = ordner->datei(s("roaming/eine_datei"));
        schreiben(datei, "x");
        db->einstellung_setzen(s("sicherung_ordner"), datei + s("/unter"));
        db->einstellung_setzen(s("sicherung_aktiv"), s("1"));
        int gemacht = 0;
        QVERIFY(befehle->_automatische_sicherung_pruefen([&](const QString&) { ++gemacht; }));
        ruhig_abwarten();
        QCOMPARE(gemacht, 0);
        QVERIFY(!befehle->_letzter_sicherungsfehler.isEmpty());
        QCOMPARE(meldungen.size(), 1);
        QVERIFY2(meldungen[0].startsWith(s("Automatische Sicherung fehlgeschlagen: ")), qPrintable(meldungen[0]));
        QVERIFY(meldungen[0].contains(befehle->_letzter_sicherungsfehler));
        QVERIFY(antworten->gefragt().isEmpty());
        QCOMPARE(einstellung("sicherung_letzte"), QString());

        db->einstellung_setzen(s("sicherung_ordner"), sicherungsordner);
        QVERIFY(befehle->_automatische_sicherung_pruefen([&](const QString&) { ++gemacht; }));
        ruhig_abwarten();
        QCOMPARE(gemacht, 1);
        QVERIFY(befehle->_letzter_sicherungsfehler.isEmpty());
    }

    // A copy that reports after quitting closed the store records nothing and says nothing:
    // the program is on its way out.
    void automatische_sicherung_nach_dem_schliessen() {
        db->einstellung_setzen(s("sicherung_aktiv"), s("1"));
        int gemacht = 0;
        QVERIFY(befehle->_automatische_sicherung_pruefen([&](const QString&) { ++gemacht; }));
        db->schliessen();
        // The cleanup's check would meet the closed store.
        const auto weg = qScopeGuard([this] { befehle.reset(); });
        ruhig_abwarten();
        QCOMPARE(gemacht, 0);
        QVERIFY(meldungen.isEmpty());
        QVERIFY(befehle->_letzter_sicherungsfehler.isEmpty());
        QVERIFY(antworten->gefragt().isEmpty());
    }

    // --- backup on demand and the folder ----------------------------------------------------

    // "Jetzt sichern" makes a copy by hand: of the kind "manuell", in the folder the dialog
    // shows, recorded as made by hand; the automatic copies there stay as they are (no
    // pruning) and so does the record of the last automatic one.
    void sicherung_jetzt_im_gezeigten_ordner() {
        const QString gezeigt = ordner->datei(s("roaming/gezeigt"));
        for (const char* alt : {"kelvaro-auto-20250101-000000-a.db", "kelvaro-auto-20250102-000000-b.db",
                                "kelvaro-auto-20250103-000000-c.db"}) {
            schreiben(QDir(gezeigt).filePath(s(alt)), "alt");
            QFile f(QDir(gezeigt).filePath(s(alt)));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime(QDate(2025, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime));
        }
        antworten->knopf(QMessageBox::Ok);
        const std::optional<QString> pfad = befehle->sicherung_jetzt(nullptr, gezeigt, 2);
        QVERIFY(pfad);
        QCOMPARE(QFileInfo(*pfad).absolutePath(), QFileInfo(gezeigt).absoluteFilePath());
        QVERIFY2(QFileInfo(*pfad).fileName().startsWith(s("kelvaro-manuell-")), qPrintable(*pfad));
        QCOMPARE(dateien(gezeigt, s("kelvaro-auto-*.db")).size(), 3);
        QCOMPARE(dateien(gezeigt, s("kelvaro-manuell-*.db")).size(), 1);
        QVERIFY(QFileInfo::exists(*pfad));
        QCOMPARE(artikel_in(*pfad), 2);
        QCOMPARE(einstellung("sicherung_letzte"), QString());
        QCOMPARE(einstellung("sicherung_letzte_hand"), s("2026-01-15T10:00:00"));
        QVERIFY(dateien(sicherungsordner).isEmpty());
        QCOMPARE(antworten->gefragt().size(), 1);
        QCOMPARE(antworten->gefragt()[0].titel, s("Sicherung erstellt"));
        QVERIFY(antworten->gefragt()[0].text.contains(*pfad));
    }

    void sicherung_jetzt_fehlgeschlagen() {
        const QString datei = ordner->datei(s("roaming/eine_datei"));
        schreiben(datei, "x");
        const std::optional<QString> pfad = befehle->sicherung_jetzt(nullptr, datei + s("/unter"), 5);
        QVERIFY(!pfad);
        QCOMPARE(antworten->gefragt().size(), 1);
        QCOMPARE(antworten->gefragt()[0].titel, s("Sicherung fehlgeschlagen"));
        QCOMPARE(antworten->gefragt()[0].meldungsart, rueckfrage::Art::warnung);
        QVERIFY(!antworten->gefragt()[0].text.isEmpty());
        QCOMPARE(einstellung("sicherung_letzte"), QString());
        QCOMPARE(einstellung("sicherung_letzte_hand"), QString());
    }

    // A missing folder is created; one inside the program's folders goes to the desktop,
    // another one is named in the status line instead.
    void sicherungsordner_oeffnen_data() {
        QTest::addColumn<bool>("im_datenordner");
        QTest::newRow("im Datenordner") << true;
        QTest::newRow("anderswo") << false;
    }
    void sicherungsordner_oeffnen() {
        QFETCH(bool, im_datenordner);
        const QString ziel = im_datenordner ? QDir(db::data_dir()).filePath(s("neu/tief"))
                                            : ordner->datei(s("home/eigene_sicherungen"));
        befehle->sicherungsordner_oeffnen(ziel);
        QVERIFY(QFileInfo(ziel).isDir());
        QCOMPARE(antworten->geoeffnet().size(), im_datenordner ? 1 : 0);
        if (im_datenordner) QCOMPARE(antworten->geoeffnet()[0].toLocalFile(), QFileInfo(ziel).canonicalFilePath());
        QCOMPARE(meldungen.size(), im_datenordner ? 0 : 1);
        QVERIFY(antworten->gefragt().isEmpty());
    }

    // --- restore ------------------------------------------------------------------------------

    // A price run refuses the restore: before the question, or when one started while the
    // file was checked and copied (the emergency copy then goes again).
    void wiederherstellen_waehrend_lauf_data() {
        QTest::addColumn<int>("lauf_ab_frage");  // the call of lauf_aktiv from which a run is active
        QTest::addColumn<bool>("gefragt");
        QTest::newRow("lauf vorher") << 1 << false;
        QTest::newRow("lauf während der Prüfung") << 2 << true;
    }
    void wiederherstellen_waehrend_lauf() {
        QFETCH(int, lauf_ab_frage);
        QFETCH(bool, gefragt);
        const QString sicherung = sicherung_mit_einem_artikel(false);
        int fragen = 0;
        lauf = [&] { return ++fragen >= lauf_ab_frage; };
        schritte->merken(s("Schritt"), std::nullopt, true);
        if (gefragt) antworten->knopf(QMessageBox::Yes);
        QVERIFY(!befehle->datenbank_wiederherstellen(sicherung));
        QStringList titel;
        for (const auto& g : antworten->gefragt()) titel << g.titel;
        const QStringList erwartet = gefragt ? QStringList{s("Datenstand wiederherstellen"), s("Wiederherstellung nicht möglich")}
                                             : QStringList{s("Wiederherstellung nicht möglich")};
        QCOMPARE(titel, erwartet);
        QCOMPARE(zahl(db->con, s("SELECT COUNT(*) FROM artikel")), 2);
        QVERIFY(dateien(sicherungsordner).isEmpty());
        QVERIFY(gerufen.isEmpty());
        QCOMPARE(schritte->stapel.size(), size_t(1));
    }

    // A backup of an earlier version: the work windows close first, the open-time upkeep
    // runs before the first view is refreshed, the undo history is emptied, the views follow
    // in order, the emergency copy holds the former data and the settings dialog closes as
    // accepted.
    void wiederherstellen_altes_schema() {
        const QString sicherung = sicherung_mit_einem_artikel(true);
        schritte->merken(s("Schritt vorher"), std::nullopt, true);
        QVERIFY(schritte->moeglich());
        QDialog dialog(fenster.get());
        antworten->knopf(QMessageBox::Yes);
        antworten->knopf(QMessageBox::Ok);
        QVERIFY(befehle->datenbank_wiederherstellen(sicherung, &dialog));

        QCOMPARE(gerufen, (QStringList{s("arbeitsfenster_schliessen"), s("filterlisten_fuellen"), s("notiz:1"),
                                       s("tabelle_laden"), s("shopliste_laden"), s("detail_anzeigen"),
                                       s("zeitplan_anzeigen"), s("schritte_anzeigen"), s("zurueck_anzeigen:0")}));
        QVERIFY(schritte->stapel.empty());
        QCOMPARE(zahl(db->con, s("SELECT COUNT(*) FROM artikel")), 1);
        QCOMPARE(zahl(db->con, s("SELECT COUNT(*) FROM sqlite_master WHERE name = 'idx_feld_name'")), 1);
        QCOMPARE(db::als_text(db->con.wert(u"PRAGMA integrity_check")), s("ok"));

        const QStringList kopien = dateien(sicherungsordner);
        QCOMPARE(kopien.size(), 1);
        QVERIFY(kopien[0].startsWith(s("kelvaro-vor-wiederherstellung-")));
        const QString notkopie = QDir(sicherungsordner).filePath(kopien[0]);
        QCOMPARE(artikel_in(notkopie), 2);

        QStringList titel;
        for (const auto& g : antworten->gefragt()) titel << g.titel;
        QCOMPARE(titel, (QStringList{s("Datenstand wiederherstellen"), s("Datenstand wiederhergestellt")}));
        QVERIFY(antworten->gefragt()[1].text.contains(notkopie));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // No message about the data from before stays in the status line.
        QCOMPARE(meldungen.last(), s("Datenstand wiederhergestellt."));
    }

    // Rows of a source the backup no longer holds stay out; the status line and the closing
    // message say how many.
    void wiederherstellen_meldet_ausgelassene() {
        const QString sicherung = sicherung_mit_einem_artikel(false);
        {
            Verbindung con(sicherung);
            con.skript(u"PRAGMA foreign_keys = OFF; "
                       u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, status) VALUES (77, '2026-01-05T10:00:00', 1.5, 'ok'); "
                       u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, status) VALUES (77, '2026-01-06T10:00:00', 1.6, 'ok')");
        }
        antworten->knopf(QMessageBox::Yes);
        antworten->knopf(QMessageBox::Ok);
        QVERIFY(befehle->datenbank_wiederherstellen(sicherung));
        const QString zeile = s("Datenstand wiederhergestellt. 2 Zeilen ohne zugehörige Quelle wurden nicht übernommen.");
        QCOMPARE(meldungen.last(), zeile);
        QVERIFY(antworten->gefragt().last().text.contains(zeile));
        QCOMPARE(zahl(db->con, s("SELECT COUNT(*) FROM verlauf")), 3);
    }

    // A backup that cannot go in. The check refuses it before anything is replaced (a row the
    // program's schema refuses): the live data and the undo history stay as they were. Where the upkeep fails only once the pages replaced the data
    // (here: the checked copy changed behind the check's back before it went in), the failure
    // is reported and the window's state is renewed all the same, the undo history emptied
    // first, since its steps name rows of the data that were replaced.
    void wiederherstellen_pflege_scheitert_data() {
        QTest::addColumn<QStringList>("ausloeser");
        QTest::addColumn<QStringList>("nachher");
        QTest::addColumn<bool>("ersetzt");
        const QString sperre = s("CREATE TRIGGER sperre BEFORE INSERT ON browserprofil BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
        QTest::newRow("an der kopie") << testbib::einstellung_doppelt() << QStringList() << false;
        QTest::newRow("nach dem einspielen") << QStringList() << QStringList{sperre} << true;
    }
    void wiederherstellen_pflege_scheitert() {
        QFETCH(QStringList, ausloeser);
        QFETCH(QStringList, nachher);
        QFETCH(bool, ersetzt);
        const QString sicherung = sicherung_mit_einem_artikel(false);
        {
            Verbindung con(sicherung);
            for (const QString& befehl : ausloeser) con.ausfuehren(befehl);
            con.commit();
        }
        vor_dem_einspielen = [nachher] {
            const QDir daten(db::data_dir());
            const QStringList kopien = daten.entryList({s("_wiederherstellung_*.db")}, QDir::Files);
            QCOMPARE(kopien.size(), qsizetype(1));
            Verbindung con(daten.filePath(kopien[0]));
            for (const QString& befehl : nachher) con.ausfuehren(befehl);
            con.commit();
        };
        schritte->merken(s("Schritt vorher"), std::nullopt, true);
        QVERIFY(schritte->moeglich());
        antworten->knopf(QMessageBox::Yes);
        QVERIFY(!befehle->datenbank_wiederherstellen(sicherung));

        QStringList titel;
        for (const auto& g : antworten->gefragt()) titel << g.titel;
        QCOMPARE(titel, (QStringList{s("Datenstand wiederherstellen"), s("Wiederherstellung fehlgeschlagen")}));
        if (!ersetzt) {
            QCOMPARE(zahl(db->con, s("SELECT COUNT(*) FROM artikel")), 2);
            QVERIFY(schritte->moeglich());
            QVERIFY(!gerufen.contains(s("tabelle_laden")));
            return;
        }
        QVERIFY2(antworten->gefragt().last().text.contains(s("Notfallkopie")), qPrintable(antworten->gefragt().last().text));
        QVERIFY(schritte->stapel.empty());
        QVERIFY(!schritte->moeglich());
        QVERIFY(gerufen.contains(s("tabelle_laden")));
    }

    // Files that are no usable backup: refused with the check's message, nothing written,
    // the window's state and undo history untouched. A missing file is refused unasked.
    void wiederherstellen_abgelehnt_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("titel");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << s("text") << s("Wiederherstellung fehlgeschlagen")
                              << s("Die Datei ist keine vollständige Kelvaro-Sicherung.");
        QTest::newRow("ohne feld") << s("ohne_feld") << s("Wiederherstellung fehlgeschlagen")
                                   << s("Die Datei ist keine vollständige Kelvaro-Sicherung.");
        QTest::newRow("fremde spalten") << s("fremde_spalten") << s("Wiederherstellung fehlgeschlagen")
                                        << s("Die Datei ist keine vollständige Kelvaro-Sicherung.");
        QTest::newRow("abgeschnitten") << s("abgeschnitten") << s("Wiederherstellung fehlgeschlagen") << QString();
        QTest::newRow("fehlt") << s("fehlt") << s("Sicherung nicht gefunden")
                               << s("Die ausgewählte Sicherungsdatei ist nicht mehr vorhanden.");
        QTest::newRow("ordner") << s("ordner") << s("Sicherung nicht gefunden")
                                << s("Die ausgewählte Sicherungsdatei ist nicht mehr vorhanden.");
    }
    void wiederherstellen_abgelehnt() {
        QFETCH(QString, art);
        QFETCH(QString, titel);
        QFETCH(QString, text);
        QString pfad = ordner->datei(s("roaming/kaputt.db"));
        if (art == u"text") {
            schreiben(pfad, "Das ist keine Datenbank, nur Text.\n");
        } else if (art == u"ohne_feld") {
            pfad = sicherung_mit_einem_artikel(false);
            Verbindung con(pfad);
            con.ausfuehren(u"DROP TABLE feld");
            con.commit();
        } else if (art == u"fremde_spalten") {
            testbib::fremde_tabellen(pfad);
        } else if (art == u"abgeschnitten") {
            const QString gut = sicherung_mit_einem_artikel(false);
            QFile f(gut);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray inhalt = f.readAll();
            schreiben(pfad, inhalt.left(inhalt.size() / 2));
        } else if (art == u"ordner") {
            QVERIFY(QDir().mkpath(pfad));
        }
        schritte->merken(s("Schritt"), std::nullopt, true);
        const bool frage = titel == u"Wiederherstellung fehlgeschlagen";
        if (frage) antworten->knopf(QMessageBox::Yes);
        QDialog dialog(fenster.get());
        QVERIFY(!befehle->datenbank_wiederherstellen(pfad, &dialog));
        const QList<testbib::Antworten::Gefragt>& g = antworten->gefragt();
        QCOMPARE(g.size(), frage ? 2 : 1);
        QCOMPARE(g.last().titel, titel);
        QCOMPARE(g.last().meldungsart, rueckfrage::Art::warnung);
        if (!text.isEmpty()) QCOMPARE(g.last().text, text);
        QVERIFY(!g.last().text.isEmpty());
        QCOMPARE(zahl(db->con, s("SELECT COUNT(*) FROM artikel")), 2);
        QVERIFY(gerufen.isEmpty());
        QCOMPARE(schritte->stapel.size(), size_t(1));
        QVERIFY(dateien(sicherungsordner).isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    // Declining the question changes nothing; cancelling the file choice asks nothing more.
    void wiederherstellen_nicht_bestaetigt() {
        const QString sicherung = sicherung_mit_einem_artikel(false);
        antworten->knopf(QMessageBox::No);
        QVERIFY(!befehle->datenbank_wiederherstellen(sicherung));
        QCOMPARE(antworten->gefragt().size(), 1);
        QCOMPARE(zahl(db->con, s("SELECT COUNT(*) FROM artikel")), 2);
        QVERIFY(dateien(sicherungsordner).isEmpty());

        antworten->datei(QString());
        QVERIFY(!befehle->sicherung_wiederherstellen());
        QCOMPARE(antworten->gefragt().size(), 2);
        QCOMPARE(antworten->gefragt()[1].art, s("datei_oeffnen"));
        QCOMPARE(antworten->gefragt()[1].titel, s("Sicherung wiederherstellen"));
    }

    // The file choice starts in the backup folder once it exists, before that in the data
    // folder: a missing folder would leave the dialog in the home folder with its last part
    // as the file name.
    void wiederherstellen_startordner_data() {
        QTest::addColumn<bool>("eingetragen");  // the backup folder set in the settings
        QTest::addColumn<bool>("angelegt");
        QTest::newRow("eingetragen, fehlt") << true << false;
        QTest::newRow("eingetragen, angelegt") << true << true;
        QTest::newRow("automatisch, fehlt") << false << false;
        QTest::newRow("automatisch, angelegt") << false << true;
    }
    void wiederherstellen_startordner() {
        QFETCH(bool, eingetragen);
        QFETCH(bool, angelegt);
        if (!eingetragen) db->einstellung_setzen(s("sicherung_ordner"), QString());
        const QString sicherungen = sicherungen::ordner(*db, std::nullopt);
        QCOMPARE(QDir(sicherungen).exists(), false);
        if (angelegt) QVERIFY(QDir().mkpath(sicherungen));
        antworten->datei(QString());
        QVERIFY(!befehle->sicherung_wiederherstellen());
        QCOMPARE(antworten->gefragt().size(), 1);
        QCOMPARE(antworten->gefragt()[0].art, s("datei_oeffnen"));
        const QString start = antworten->gefragt()[0].text;
        QVERIFY2(QFileInfo(start).isDir(), qPrintable(start));
        QCOMPARE(QDir::cleanPath(start), QDir::cleanPath(angelegt ? sicherungen : db::data_dir()));
    }

    // --- storage upkeep --------------------------------------------------------------------------

    // When it is switched on and 30 days (to the second, from the stored instant) have passed.
    void speicherpflege_faellig_data() {
        QTest::addColumn<QString>("schalter");  // "-": no key stored
        QTest::addColumn<QString>("zuletzt");
        QTest::addColumn<bool>("laeuft");
        QTest::newRow("ohne Schlüssel, nie gelaufen") << s("-") << QString() << true;
        QTest::newRow("aus") << s("0") << QString() << false;
        QTest::newRow("1 mit Leerzeichen") << s(" 1") << QString() << false;
        QTest::newRow("true") << s("true") << QString() << false;
        QTest::newRow("genau 30 Tage") << s("1") << s("2025-12-16T10:00:00") << true;
        QTest::newRow("eine Sekunde unter 30 Tagen") << s("1") << s("2025-12-16T10:00:01") << false;
        QTest::newRow("nur ein Datum, lange her") << s("1") << s("2025-12-16") << true;
        QTest::newRow("nur ein Datum, zu kurz") << s("1") << s("2025-12-17") << false;
        QTest::newRow("ein Wort") << s("1") << s("gestern") << true;
        QTest::newRow("in der Zukunft") << s("1") << s("2026-02-01T00:00:00") << false;
    }
    void speicherpflege_faellig() {
        QFETCH(QString, schalter);
        QFETCH(QString, zuletzt);
        QFETCH(bool, laeuft);
        if (schalter == u"-")
            db->con.ausfuehren(u"DELETE FROM einstellungen WHERE schluessel = 'speicher_auto'");
        else
            db->einstellung_setzen(s("speicher_auto"), schalter);
        db->einstellung_setzen(s("speicher_auto_zuletzt"), zuletzt);
        db->con.commit();
        erste_pruefung_ohne_sicherung();
        befehle->_automatische_speicherpflege_pruefen();
        QCOMPARE(befehle->beschaeftigt(), laeuft);
        ruhig_abwarten();
        QCOMPARE(einstellung("speicher_auto_zuletzt"), laeuft ? s("2026-01-15T10:00:00") : zuletzt);
        QVERIFY(befehle->_letzter_speicherfehler.isEmpty());
        QVERIFY(meldungen.isEmpty());
    }

    // The upkeep due while another connection holds the store (an import of another process,
    // another program): its writes meet the lock, and it says nothing, keeps no failure and
    // comes again on the program's clock; once the store is free it is done and stamped.
    void speicherpflege_bei_besetzter_datenbank() {
        db->einstellung_setzen(s("speicher_auto"), s("1"));
        db->einstellung_setzen(s("speicher_auto_zuletzt"), s("2025-12-01T10:00:00"));
        erste_pruefung_ohne_sicherung();
        db::Verbindung halter(db->pfad);
        halter.ausfuehren(u"BEGIN IMMEDIATE");
        db->con.wartezeit_setzen(100);
        befehle->_automatische_speicherpflege_pruefen();
        ruhig_abwarten();
        QCOMPARE(einstellung("speicher_auto_zuletzt"), s("2025-12-01T10:00:00"));
        QVERIFY2(befehle->_letzter_speicherfehler.isEmpty(), qPrintable(befehle->_letzter_speicherfehler));
        QVERIFY2(meldungen.isEmpty(), qPrintable(meldungen.join(u'\n')));
        halter.rollback();
        uhr->vorspulen(db::NACHHOLEN_MS);
        ruhig_abwarten();
        QCOMPARE(einstellung("speicher_auto_zuletzt"), s("2026-01-15T10:00:02"));
        QVERIFY(befehle->_letzter_speicherfehler.isEmpty());
    }

    // The upkeep rebuilds the file only when free pages exceed a tenth of it.
    void verdichten_grenze_data() {
        QTest::addColumn<qint64>("frei");
        QTest::addColumn<qint64>("seiten");
        QTest::addColumn<bool>("lohnt");
        QTest::newRow("leere Datei") << qint64(0) << qint64(0) << false;
        QTest::newRow("keine freien") << qint64(0) << qint64(100) << false;
        QTest::newRow("genau ein Zehntel") << qint64(10) << qint64(100) << false;
        QTest::newRow("eine mehr") << qint64(11) << qint64(100) << true;
        QTest::newRow("kleine Datei, genau") << qint64(1) << qint64(10) << false;
        QTest::newRow("kleine Datei, darüber") << qint64(2) << qint64(10) << true;
        QTest::newRow("alles frei") << qint64(50) << qint64(50) << true;
    }
    void verdichten_grenze() {
        QFETCH(qint64, frei);
        QFETCH(qint64, seiten);
        QFETCH(bool, lohnt);
        QCOMPARE(Datenbank::verdichten_lohnt(frei, seiten), lohnt);
    }

    // The whole upkeep on a file with many and with few free pages.
    void speicherpflege_verdichtet_data() {
        QTest::addColumn<int>("geloescht");  // of 200 filler rows of about one page each
        QTest::addColumn<bool>("verdichtet");
        QTest::newRow("viele freie Seiten") << 150 << true;
        QTest::newRow("wenige freie Seiten") << 5 << false;
    }
    void speicherpflege_verdichtet() {
        QFETCH(int, geloescht);
        QFETCH(bool, verdichtet);
        fuellung_mit_luecken(geloescht);
        const qint64 frei_vorher = zahl(db->con, s("PRAGMA freelist_count"));
        QVERIFY(frei_vorher >= geloescht);
        QCOMPARE(db->verdichten_lohnt(), verdichtet);
        // The rebuild runs in a worker, not on this thread.
        std::atomic<bool> im_faden = false, hier = false;
        const auto gui = std::this_thread::get_id();
        befehle->_im_verdichten = [&](const std::atomic<bool>&) { (std::this_thread::get_id() == gui ? hier : im_faden) = true; };
        // The worker is gone before the hook's variables.
        const auto ende = qScopeGuard([this] {
            befehle->beim_beenden();
            befehle->_im_verdichten = {};
        });
        befehle->_automatische_speicherpflege_pruefen();
        ruhig_abwarten();
        QVERIFY2(befehle->_letzter_speicherfehler.isEmpty(), qPrintable(befehle->_letzter_speicherfehler));
        QCOMPARE(einstellung("speicher_auto_zuletzt"), s("2026-01-15T10:00:00"));
        QCOMPARE(im_faden.load(), verdichtet);
        QVERIFY(!hier);
        // The status line tells the rebuild and then what it gave back.
        if (verdichtet) {
            QCOMPARE(meldungen.size(), 2);
            QCOMPARE(meldungen[0], s("Speicherpflege: Die Datenbank wird verdichtet …"));
            QVERIFY2(meldungen[1].startsWith(s("Speicherpflege abgeschlossen, ")) && meldungen[1].endsWith(s(" freigegeben.")),
                     qPrintable(meldungen[1]));
            QVERIFY2(!meldungen[1].contains(s(", 0 B ")), qPrintable(meldungen[1]));
        } else {
            QVERIFY(meldungen.isEmpty());
        }
        const qint64 frei_nachher = zahl(db->con, s("PRAGMA freelist_count"));
        // Recording the time may take one of the free pages.
        if (verdichtet)
            QCOMPARE(frei_nachher, 0);
        else
            QVERIFY(frei_nachher > 0 && frei_nachher >= frei_vorher - 1);
        QCOMPARE(zahl(db->con, s("SELECT COUNT(*) FROM artikel")), 2);
    }

    // A quit amid the rebuild (its copy, or its write-back under the write lock) ends it at
    // once: rolled back, the file as it was, and the upkeep not recorded, so that the next start
    // tries it again; nothing of it arrives afterwards, and the store's close leaves one file.
    void speicherpflege_beim_beenden_data() {
        QTest::addColumn<bool>("im_zurueckschreiben");
        QTest::newRow("in der Kopie") << false;
        QTest::newRow("im Zurückschreiben") << true;
    }
    void speicherpflege_beim_beenden() {
        QFETCH(bool, im_zurueckschreiben);
        fuellung_mit_luecken(150);
        db->einstellung_setzen(s("speicher_auto_zuletzt"), s("2025-11-01T08:00:00"));
        QSemaphore im_vacuum;
        bool erster = true;
        // The hook lets go on its own only after a bound: a quit that does not stop the
        // rebuild ends after that, and the test sees it.
        std::atomic<bool> losgelassen{false};
        QSemaphore aufgeben;
        std::thread wache([&] {
            if (!aufgeben.tryAcquire(1, 60000)) losgelassen = true;
        });
        const auto halten = [&](const std::atomic<bool>& abbruch) {
            if (!erster) return;
            erster = false;
            im_vacuum.release();
            // The rebuild stays amid its work until the quit's flag.
            while (!abbruch && !losgelassen) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        (im_zurueckschreiben ? befehle->_im_zurueckschreiben : befehle->_im_verdichten) = halten;
        const auto ende = qScopeGuard([&] {
            if (befehle) {
                befehle->beim_beenden();
                befehle->_im_verdichten = {};
                befehle->_im_zurueckschreiben = {};
            }
            aufgeben.release();
            wache.join();
        });
        befehle->_automatische_speicherpflege_pruefen();
        QTRY_VERIFY_WITH_TIMEOUT(im_vacuum.available() > 0, 20000);
        QVERIFY(befehle->beschaeftigt());
        QCOMPARE(meldungen, QStringList{s("Speicherpflege: Die Datenbank wird verdichtet …")});
        // The program's connection reads meanwhile, the file as it was before the rebuild.
        QCOMPARE(zahl(db->con, s("SELECT COUNT(*) FROM artikel")), 2);
        const qint64 frei_vorher = zahl(db->con, s("PRAGMA freelist_count"));
        const qint64 seiten_vorher = zahl(db->con, s("PRAGMA page_count"));
        QVERIFY(frei_vorher >= 149);

        befehle->beim_beenden();
        QVERIFY2(!losgelassen, "the quit waited for the rebuild instead of stopping it");
        QVERIFY(!befehle->beschaeftigt());
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(einstellung("speicher_auto_zuletzt"), s("2025-11-01T08:00:00"));
        QVERIFY(befehle->_letzter_speicherfehler.isEmpty());
        // No word of a finished upkeep; the status line says it was interrupted (seen where the
        // window only went to the tray or the quit was called off).
        QCOMPARE(meldungen.size(), 2);
        QCOMPARE(meldungen.last(), s("Speicherpflege unterbrochen; sie wird beim nächsten Start nachgeholt."));
        QCOMPARE(db::als_text(db->con.wert(u"PRAGMA integrity_check")), s("ok"));
        QCOMPARE(zahl(db->con, s("PRAGMA freelist_count")), frei_vorher);
        QCOMPARE(zahl(db->con, s("PRAGMA page_count")), seiten_vorher);
        QCOMPARE(zahl(db->con, s("SELECT COUNT(*) FROM fuellung")), 50);
        QCOMPARE(zahl(db->con, s("SELECT COUNT(*) FROM artikel")), 2);
        // Nothing left to stop.
        befehle->beim_beenden();
        befehle.reset();
        const QString pfad = db->pfad;
        db->schliessen();
        QVERIFY(!QFileInfo::exists(pfad + s("-wal")));
        QVERIFY(!QFileInfo::exists(pfad + s(".verdichtet")));
        QCOMPARE(db::als_text(Verbindung::nur_lesen(pfad).wert(u"PRAGMA journal_mode")), s("delete"));
    }

    // A decoder that cannot decode at all stops the pictures' clean-up, not the upkeep: the
    // later steps (here the rebuild) still run, the upkeep counts as done, the pictures stay
    // as they are, and the status line says that it ran, why the picture step stopped and that
    // it comes again at the next start; no failure of the upkeep is told. At the next start the
    // picture step alone comes again (the rest is not due): stopped again it says so again;
    // with a decoder that works it is done, and the start after that runs nothing.
    void speicherpflege_ohne_dekoder() {
        fuellung_mit_luecken(150);
        const auto lesen = [](const QString& pfad) {
            QFile f(pfad);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        QHash<QString, QByteArray> vorher;
        for (int i = 0; i < 4; ++i) {
            const QString adresse = QStringLiteral("https://www.shop.test/bild-%1.jpg").arg(i);
            db->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, bild_url) VALUES (?, ?, ?)",
                               {QStringLiteral("B%1").arg(i), s("https://www.shop.test/p"), adresse});
            // Too wide: it needs the decoder.
            QImage bild(640, 480, QImage::Format_RGB32);
            bild.fill(Qt::gray);
            const QString pfad = bilder::_dateiname(adresse);
            QVERIFY(bild.save(pfad, "JPEG"));
            vorher.insert(pfad, lesen(pfad));
        }
        db->con.commit();
        auto ersatz = std::make_unique<testbib::Ersatzdekoder>("*=xcpu_vor");
        std::atomic<bool> verdichtet = false;
        befehle->_im_verdichten = [&](const std::atomic<bool>&) { verdichtet = true; };
        const auto ende = qScopeGuard([this] {
            befehle->beim_beenden();
            befehle->_im_verdichten = {};
        });
        const QString nachgeholt = s("Dieser Schritt wird beim nächsten Start nachgeholt.");
        befehle->_automatische_speicherpflege_pruefen();
        ruhig_abwarten();
        QVERIFY(verdichtet);
        QCOMPARE(einstellung("speicher_auto_zuletzt"), s("2026-01-15T10:00:00"));
        QCOMPARE(meldungen.filter(s("fehlgeschlagen")), QStringList{});
        const QString schluss = meldungen.last();
        QVERIFY2(schluss.startsWith(s("Speicherpflege abgeschlossen, ")) && schluss.contains(s("Bilddekoder")) &&
                     schluss.endsWith(nachgeholt),
                 qPrintable(schluss));
        for (auto it = vorher.cbegin(); it != vorher.cend(); ++it) QCOMPARE(lesen(it.key()), it.value());

        // The next start: only the picture step, stopped again and said so again.
        meldungen.clear();
        verdichtet = false;
        befehle->_automatische_speicherpflege_pruefen();
        ruhig_abwarten();
        QVERIFY(!verdichtet);
        QCOMPARE(meldungen.size(), qsizetype(1));
        QVERIFY2(meldungen[0].startsWith(s("Speicherpflege: ")) && meldungen[0].endsWith(nachgeholt), qPrintable(meldungen[0]));
        QCOMPARE(einstellung("speicher_auto_zuletzt"), s("2026-01-15T10:00:00"));

        // With a decoder that starts: the pictures are re-encoded, and nothing is owed any more.
        ersatz.reset();
        meldungen.clear();
        befehle->_automatische_speicherpflege_pruefen();
        ruhig_abwarten();
        QCOMPARE(meldungen, QStringList{s("Speicherpflege: Die Produktvorschaubilder wurden nachträglich bereinigt.")});
        for (auto it = vorher.cbegin(); it != vorher.cend(); ++it) QCOMPARE(QImage(it.key()).size(), QSize(320, 240));
        QVERIFY(!verdichtet);
        meldungen.clear();
        befehle->_automatische_speicherpflege_pruefen();
        ruhig_abwarten();
        QCOMPARE(meldungen, QStringList{});
    }

    // A rebuild that no longer looks at the flag (as while SQLite writes the rebuilt file back)
    // does not hold the quit: the quit returns while it runs on, and what it did is told when it
    // ends; stopped at its next look, it is not recorded.
    void speicherpflege_beim_beenden_nicht_aufgehalten() {
        fuellung_mit_luecken(150);
        db->einstellung_setzen(s("speicher_auto_zuletzt"), s("2025-11-01T08:00:00"));
        QSemaphore im_vacuum, weiter;
        bool erster = true;
        befehle->_im_verdichten = [&](const std::atomic<bool>&) {
            if (!erster) return;
            erster = false;
            im_vacuum.release();
            // Held until the test lets go, whatever the flag says; bounded for a test that fails.
            weiter.tryAcquire(1, 60000);
        };
        const auto ende = qScopeGuard([&] {
            weiter.release();
            befehle->beim_beenden();
            ruhig_abwarten();
            befehle->_im_verdichten = {};
        });
        befehle->_automatische_speicherpflege_pruefen();
        QTRY_VERIFY_WITH_TIMEOUT(im_vacuum.available() > 0, 20000);
        befehle->beim_beenden();
        // Returned with the worker still held.
        QCOMPARE(weiter.available(), 0);
        QVERIFY(befehle->beschaeftigt());
        QCOMPARE(meldungen, QStringList{s("Speicherpflege: Die Datenbank wird verdichtet …")});
        QCOMPARE(einstellung("speicher_auto_zuletzt"), s("2025-11-01T08:00:00"));
        weiter.release();
        ruhig_abwarten();
        QCOMPARE(meldungen.last(), s("Speicherpflege unterbrochen; sie wird beim nächsten Start nachgeholt."));
        QCOMPARE(einstellung("speicher_auto_zuletzt"), s("2025-11-01T08:00:00"));
        QCOMPARE(db::als_text(db->con.wert(u"PRAGMA integrity_check")), s("ok"));
        QCOMPARE(zahl(db->con, s("SELECT COUNT(*) FROM fuellung")), 50);
    }

    // The program's end with a rebuild that did not stop within the close's wait (its copy, its
    // write-back or the log's emptying held past the flag): the end waits for the rebuild's next
    // look, and the store's close then leaves the store file alone beside it, no copy, no log.
    void speicherpflege_am_programmende_nur_die_datei_data() {
        QTest::addColumn<int>("phase");
        QTest::newRow("in der Kopie") << 0;
        QTest::newRow("im Zurückschreiben") << 1;
        QTest::newRow("beim Leeren des Logs") << 2;
    }
    void speicherpflege_am_programmende_nur_die_datei() {
        QFETCH(int, phase);
        fuellung_mit_luecken(150);
        db->einstellung_setzen(s("speicher_auto_zuletzt"), s("2025-11-01T08:00:00"));
        QSemaphore gehalten, weiter;
        std::atomic<bool> erster{true};
        const auto halten = [&](const std::atomic<bool>&) {
            if (!erster.exchange(false)) return;
            gehalten.release();
            // Held whatever the flag says; bounded for a test that fails.
            weiter.tryAcquire(1, 60000);
        };
        if (phase == 0) befehle->_im_verdichten = halten;
        if (phase == 1) befehle->_im_zurueckschreiben = halten;
        if (phase == 2) db::detail::beim_log_leeren = [&] { halten(std::atomic<bool>{}); };
        const auto ende = qScopeGuard([&] {
            weiter.release();
            db::detail::beim_log_leeren = {};
        });
        std::unique_ptr<Verbindung> leser;
        if (phase == 2) {
            // A reader keeps the log from being emptied, so the emptying goes round.
            leser = std::make_unique<Verbindung>(Verbindung::nur_lesen(db->pfad));
            leser->ausfuehren(u"BEGIN");
            leser->wert(u"SELECT COUNT(*) FROM artikel");
        }
        befehle->_automatische_speicherpflege_pruefen();
        QTRY_VERIFY_WITH_TIMEOUT(gehalten.available() > 0, 60000);
        befehle->beim_beenden();
        QVERIFY(befehle->beschaeftigt());
        befehle->programmende();
        leser.reset();
        weiter.release();
        QVERIFY(befehle->verdichtung_abwarten(std::chrono::seconds(60)));
        befehle->_im_verdichten = {};
        befehle->_im_zurueckschreiben = {};
        befehle.reset();
        const QString pfad = db->pfad;
        db->schliessen();
        const QFileInfo store(pfad);
        QStringList daneben = store.dir().entryList({store.fileName() + s("*")}, QDir::Files | QDir::Hidden);
        QCOMPARE(daneben, QStringList{store.fileName()});
    }

    // A rebuild that fails (here at the limit on the size of files, below the store's size) is
    // told with the store's name and the German reason, never as done, and not recorded.
    void speicherpflege_verdichten_scheitert() {
#ifdef Q_OS_WIN
        QSKIP("no limit on the size of a file here");
#else
        fuellung_mit_luecken(150);
        db->con.wert(u"PRAGMA wal_checkpoint(TRUNCATE)");
        const qint64 groesse = QFileInfo(db->pfad).size();
        QVERIFY(groesse > 400000);
        {
            const testbib::Dateigrenze grenze(groesse / 2);
            befehle->_automatische_speicherpflege_pruefen();
            ruhig_abwarten();
        }
        QCOMPARE(einstellung("speicher_auto_zuletzt"), QString());
        const QString erwartet = s("Automatische Speicherpflege fehlgeschlagen: Die Datei %1 kann nicht geschrieben werden: "
                                   "Die Datei würde größer, als das System einer Datei erlaubt (technische Angabe: %2).")
                                     .arg(QDir::toNativeSeparators(db->pfad), qt_error_string(EFBIG));
        QCOMPARE(meldungen.size(), 2);
        QCOMPARE(meldungen[0], s("Speicherpflege: Die Datenbank wird verdichtet …"));
        QCOMPARE(meldungen[1], erwartet);
        QVERIFY(!befehle->_letzter_speicherfehler.isEmpty());
        QCOMPARE(zahl(db->con, s("SELECT COUNT(*) FROM fuellung")), 50);
        QCOMPARE(db::als_text(db->con.wert(u"PRAGMA integrity_check")), s("ok"));
#endif
    }

    // A failing step: the time stays, the error is kept and shown in the status line, and
    // the upkeep after the cause is gone records the time and clears it.
    void speicherpflege_fehler_in_statuszeile() {
        const QString bilder = QDir(db::data_dir()).filePath(s("bilder"));
        QDir(bilder).removeRecursively();
        schreiben(bilder, "kein Ordner");
        db->einstellung_setzen(s("speicher_auto_zuletzt"), QString());
        erste_pruefung_ohne_sicherung();
        befehle->_automatische_speicherpflege_pruefen();
        ruhig_abwarten();
        QCOMPARE(einstellung("speicher_auto_zuletzt"), QString());
        QVERIFY(!befehle->_letzter_speicherfehler.isEmpty());
        QCOMPARE(meldungen.size(), 1);
        QVERIFY2(meldungen[0].startsWith(s("Automatische Speicherpflege fehlgeschlagen: ")), qPrintable(meldungen[0]));
        QVERIFY(meldungen[0].contains(befehle->_letzter_speicherfehler));
        QVERIFY(antworten->gefragt().isEmpty());

        QVERIFY(QFile::remove(bilder));
        befehle->_automatische_speicherpflege_pruefen();
        ruhig_abwarten();
        QCOMPARE(einstellung("speicher_auto_zuletzt"), s("2026-01-15T10:00:00"));
        QVERIFY(befehle->_letzter_speicherfehler.isEmpty());
    }
};

QTEST_MAIN(TestDatenpflegebefehle)
#include "test_datenpflegebefehle.moc"

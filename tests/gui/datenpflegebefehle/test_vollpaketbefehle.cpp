// The hand-over package commands of the main window: the warning with its size and its default
// "Abbrechen", the save dialog's proposal and filter, the result in the status line, a refused
// configuration and an empty database, the failures in their boxes; on the reading side the
// check's messages, the sender shown as plain text (or "einem Kollegen"), the confirmation, the
// staging and the end of the program, which neither a cancel nor a failed staging reaches.
#include "datenpflegebefehle/datenpflegebefehle.h"

#include "basis/anzeige.h"
#include "basis/json.h"
#include "basis/uhr.h"
#include "db/datenbank.h"
#include "rueckgaengig/schrittverlauf.h"
#include "uebergabe/konstanten.h"
#include "uebergabe/paket.h"
#include "uebergabe/pruefung.h"
#include "bib/dateien.h"
#include "bib/antworten.h"
#include "bib/beim_dialog.h"
#include "bib/datenordner.h"
#include "bib/sicherungsbestand.h"
#include "bib/zipbau.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QDeadlineTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <quazip.h>
#include <quazipfileinfo.h>

#include <memory>

using datenpflegebefehle::Datenpflegebefehle;
using db::Datenbank;

namespace {

using testbib::schreiben;

QString s(const char* text) { return QString::fromUtf8(text); }

// JSON values compared as their compact text.
QString j(const basis::Json& wert) { return basis::json_qtext(wert, basis::JsonStil::kompakt); }

using testbib::BeimDialog;

}  // namespace

class TestVollpaketbefehle : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<Datenbank> db;
    std::unique_ptr<testbib::Antworten> antworten;
    std::unique_ptr<QWidget> fenster;
    std::unique_ptr<rueckgaengig::Schrittverlauf> schritte;
    std::unique_ptr<Datenpflegebefehle> befehle;
    QStringList meldungen;
    int beendet = 0;
    bool erlaubt = true;
    std::function<qint64(const QString&)> echter_platz = uebergabe::detail::freier_platz;

    void bauen() {
        Datenpflegebefehle::Anbindung a;
        a.fenster = fenster.get();
        a.melden = [this](const QString& text) { meldungen << text; };
        a.schritte = schritte.get();
        a.vollpaket_erlaubt = [this] { return erlaubt; };
        a.beenden = [this] { ++beendet; };
        befehle = std::make_unique<Datenpflegebefehle>(*db, std::move(a));
    }

    QString home(const QString& name) const { return QDir(ordner->home()).filePath(name); }

    // A package of another computer, written by the program with `absender`.
    QString paket_von(const QString& absender, const QString& name = s("kollege.kvvoll")) {
        const QString pfad = home(name);
        uebergabe::paket_schreiben([&] {
            uebergabe::Bauplan plan = uebergabe::bau_planen(*db, pfad, absender);
            return plan;
        }());
        return pfad;
    }

    QList<testbib::Antworten::Gefragt> boxen() const {
        QList<testbib::Antworten::Gefragt> aus;
        for (const auto& g : antworten->gefragt())
            if (g.art == u"meldung") aus << g;
        return aus;
    }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        uhr = std::make_unique<basis::TestUhr>(QDateTime(QDate(2025, 3, 7), QTime(16, 45)));
        db = std::make_unique<Datenbank>();
        testbib::quelle_mit_verlauf(*db, s("A-1"));
        schreiben(QDir(db::data_dir()).filePath(s("browser/Cookies")), QByteArray(3000, 'k'));
        antworten = std::make_unique<testbib::Antworten>();
        fenster = std::make_unique<QWidget>();
        schritte = std::make_unique<rueckgaengig::Schrittverlauf>(*db);
        meldungen.clear();
        beendet = 0;
        erlaubt = true;
        bauen();
    }
    void cleanup() {
        uebergabe::detail::freier_platz = echter_platz;
        befehle.reset();
        fenster.reset();
        antworten.reset();
        schritte.reset();
        db.reset();
        uhr.reset();
        ordner.reset();
    }

    // --- building ---------------------------------------------------------------------------------

    void erzeugen() {
        antworten->knopf_nummer(0);
        const QString ziel = home(s("fuer_kollegen.kvvoll"));
        antworten->datei(ziel);
        befehle->vollpaket_erzeugen();

        const auto& gefragt = antworten->gefragt();
        QCOMPARE(gefragt.size(), 2);
        const auto& warnung = gefragt[0];
        QCOMPARE(warnung.titel, s("Alles übergeben – mit Anmeldungen"));
        QCOMPARE(warnung.text, s("Dieses Paket enthält ANMELDEDATEN und COOKIES."));
        QCOMPARE(warnung.meldungsart, rueckfrage::Art::warnung);
        QCOMPARE(warnung.knoepfe, (QStringList{s("Paket erstellen"), s("Abbrechen")}));
        QCOMPARE(warnung.vorgabe_knopf, 1);
        const QString geschaetzt = basis::groesse_anzeige(double(uebergabe::groessen_schaetzung(*db)));
        QVERIFY2(warnung.informativ.endsWith(s("Ungefähre Größe: ") + geschaetzt), qPrintable(warnung.informativ));
        QVERIFY(warnung.informativ.contains(s("  • die Browser-Anmeldungen samt Cookies")));

        const auto& speichern = gefragt[1];
        QCOMPARE(speichern.art, s("datei_speichern"));
        QCOMPARE(speichern.titel, s("Übergabe-Paket speichern"));
        // The proposal carries the day the command runs, in the home folder.
        QCOMPARE(speichern.text, home(s("kelvaro_uebergabe_2025-03-07.kvvoll")));
        QCOMPARE(speichern.filter, s("Kelvaro-Vollpaket (*.kvvoll)"));
        QCOMPARE(speichern.endung, QString());
        QCOMPARE(antworten->unbeantwortet(), 0);

        QVERIFY(QFileInfo(ziel).isFile());
        QCOMPARE(j(uebergabe::paket_pruefen(ziel)["profile"]), j(basis::json_liste({s("browser")})));
        QCOMPARE(meldungen, QStringList{s("Übergabe-Paket gespeichert (%1): %2")
                                            .arg(basis::groesse_anzeige(double(QFileInfo(ziel).size())), ziel)});
        // Nothing but the package is left beside it.
        QCOMPARE(QDir(ordner->home()).entryList({s("fuer_kollegen*")}, QDir::Files | QDir::Dirs | QDir::Hidden),
                 QStringList{s("fuer_kollegen.kvvoll")});
    }

    void vorschlag_und_name_ohne_endung() {
        antworten->knopf_nummer(0);
        const QString ziel = home(s("ohne_endung"));
        antworten->datei(ziel);
        befehle->vollpaket_erzeugen();
        QVERIFY(QFileInfo(ziel).isFile());
        QVERIFY(meldungen.last().endsWith(s("): ") + ziel));
    }

    // Enter or Escape in the warning: "Abbrechen", nothing asked further, nothing written.
    void warnung_abgelehnt() {
        befehle->vollpaket_erzeugen();
        QCOMPARE(antworten->gefragt().size(), 1);
        QCOMPARE(antworten->unbeantwortet(), 1);
        QVERIFY(meldungen.isEmpty());
    }

    void nicht_erlaubt_oder_leer() {
        erlaubt = false;
        befehle->vollpaket_erzeugen();
        QCOMPARE(boxen().size(), 1);
        QCOMPARE(boxen()[0].titel, s("Nicht verfügbar"));
        QCOMPARE(boxen()[0].text, s("Die Weitergabe des Vollpakets mit Anmeldungen wurde vom Anbieter deaktiviert."));
        QVERIFY(meldungen.isEmpty());

        erlaubt = true;
        db->con.ausfuehren(u"DELETE FROM verlauf");
        db->con.ausfuehren(u"DELETE FROM artikel");
        db->con.commit();
        befehle->vollpaket_erzeugen();
        QCOMPARE(antworten->gefragt().size(), 1);
        QCOMPARE(meldungen, QStringList{s("Es gibt noch keine Daten zum Übergeben.")});
    }

    void erstellen_fehlgeschlagen() {
        antworten->knopf_nummer(0);
        const QString ziel = home(s("fehlt/paket.kvvoll"));
        antworten->datei(ziel);
        befehle->vollpaket_erzeugen();
        QCOMPARE(boxen().size(), 2);
        QCOMPARE(boxen()[1].titel, s("Erstellen fehlgeschlagen"));
        QCOMPARE(boxen()[1].meldungsart, rueckfrage::Art::kritisch);
        // The package as the user named it, and why it cannot be written.
        QVERIFY2(boxen()[1].text.startsWith(s("Die Datei %1 kann nicht geschrieben werden: Der Ordner der Datei ist nicht vorhanden")
                                                .arg(QDir::toNativeSeparators(ziel))),
                 qPrintable(boxen()[1].text));
        QVERIFY(meldungen.isEmpty());
    }

    // Cancelled in the progress dialog while the files are packed: no package, nothing left
    // beside the target, a note in the status line.
    void erstellen_abgebrochen() {
        QByteArray zufall(24 * 1024 * 1024, Qt::Uninitialized);
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(zufall.data()), zufall.size() / 4);
        schreiben(QDir(db::data_dir()).filePath(s("browser/gross")), zufall);
        antworten->knopf_nummer(0);
        const QString ziel = home(s("abbruch.kvvoll"));
        antworten->datei(ziel);
        QString titel;
        bool mit_knopf = false;
        Qt::WindowModality modal = Qt::NonModal;
        BeimDialog<QProgressDialog> abbrechen([&](QProgressDialog* dialog) {
            titel = dialog->windowTitle();
            auto* knopf = dialog->findChild<QPushButton*>();
            mit_knopf = knopf != nullptr;
            modal = dialog->windowModality();
            if (knopf) knopf->click();
        });
        befehle->vollpaket_erzeugen();
        QCOMPARE(abbrechen.gesehen, 1);
        QCOMPARE(titel, s("Übergabe-Paket"));
        QVERIFY(mit_knopf);
        QCOMPARE(modal, Qt::WindowModal);
        QCOMPARE(meldungen, QStringList{s("Erstellen abgebrochen – es wurde keine Datei geschrieben.")});
        QCOMPARE(boxen().size(), 1);
        QCOMPARE(QDir(ordner->home()).entryList({s("abbruch*")}, QDir::Files | QDir::Dirs | QDir::Hidden), QStringList());
    }

    // --- reading ----------------------------------------------------------------------------------

    void einlesen_data() {
        QTest::addColumn<QString>("absender");
        QTest::addColumn<QString>("gezeigt");
        QTest::addColumn<QString>("name");
        QTest::newRow("ohne Absender") << QString() << s("einem Kollegen") << s("k.kvvoll");
        QTest::newRow("mit Absender") << s("Filiale Nord") << s("Filiale Nord") << s("k.kvvoll");
        QTest::newRow("frühere Endung") << s("Filiale Nord") << s("Filiale Nord") << s("k.hvvoll");
        // Outside text: shown as it is, in one line, never as markup.
        QTest::newRow("Markup und Zeilen") << s("<b>Chef</b>\nZeile 2") << s("<b>Chef</b> Zeile 2") << s("k.kvvoll");
    }
    void einlesen() {
        QFETCH(QString, absender);
        QFETCH(QString, gezeigt);
        QFETCH(QString, name);
        const QString pfad = paket_von(absender, name);
        antworten->datei(pfad);
        antworten->knopf_nummer(0);
        antworten->knopf(QMessageBox::Ok);
        befehle->vollpaket_einlesen();

        const auto& gefragt = antworten->gefragt();
        QCOMPARE(gefragt[0].art, s("datei_oeffnen"));
        QCOMPARE(gefragt[0].titel, s("Übergabe-Paket auswählen"));
        QCOMPARE(gefragt[0].text, ordner->home());
        QCOMPARE(gefragt[0].filter, s("Kelvaro-Vollpaket (*.kvvoll *.hvvoll)"));
        const auto frage = boxen()[0];
        QCOMPARE(frage.titel, s("Alles ersetzen?"));
        QCOMPARE(frage.text, s("Der gesamte Bestand dieses Rechners wird ersetzt."));
        QCOMPARE(frage.knoepfe, (QStringList{s("Ersetzen und neu starten"), s("Abbrechen")}));
        QCOMPARE(frage.vorgabe_knopf, 1);
        QVERIFY2(frage.informativ.startsWith(s("Sie lesen das Vollpaket von ") + gezeigt + s(" ein. Dabei werden ALLE")),
                 qPrintable(frage.informativ));
        QCOMPARE(boxen()[1].titel, s("Bereit zum Einspielen"));
        QCOMPARE(boxen().size(), 2);
        QCOMPARE(beendet, 1);
        QVERIFY(uebergabe::ausstehende_uebernahme().has_value());
        QCOMPARE(antworten->unbeantwortet(), 0);
    }

    // Enter in the confirmation chooses "Abbrechen": nothing staged, the program goes on.
    void einlesen_abgelehnt() {
        antworten->datei(paket_von(s("X")));
        befehle->vollpaket_einlesen();
        QCOMPARE(boxen().size(), 1);
        QCOMPARE(beendet, 0);
        QVERIFY(!QFileInfo::exists(uebergabe::_pending_ordner()));
    }

    void einlesen_abgebrochen_im_dialog() {
        befehle->vollpaket_einlesen();
        QCOMPARE(antworten->gefragt().size(), 1);
        QCOMPARE(beendet, 0);
    }

    // Cancelled in the staging's progress dialog just after the package was staged, before
    // the job's end reached the window: the user said no, so nothing stays for the next start
    // to take over, and the program goes on.
    void einlesen_abgebrochen_nach_dem_vormerken() {
        QByteArray zufall(24 * 1024 * 1024, Qt::Uninitialized);
        QRandomGenerator(11).fillRange(reinterpret_cast<quint32*>(zufall.data()), zufall.size() / 4);
        schreiben(QDir(db::data_dir()).filePath(s("browser/gross")), zufall);
        antworten->datei(paket_von(s("X")));
        antworten->knopf_nummer(0);
        bool vorgemerkt = false;
        QTimer takt;
        takt.setInterval(0);
        connect(&takt, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->labelText().contains(s("für den nächsten Start"))) return;
            takt.stop();
            // The job runs on; its end waits in the queue until this returns.
            QDeadlineTimer frist(30000);
            while (!uebergabe::ausstehende_uebernahme() && !frist.hasExpired()) QThread::msleep(5);
            vorgemerkt = uebergabe::ausstehende_uebernahme().has_value();
            dialog->findChild<QPushButton*>()->click();
        });
        takt.start();
        befehle->vollpaket_einlesen();
        QVERIFY(vorgemerkt);
        QVERIFY(!uebergabe::ausstehende_uebernahme());
        QVERIFY(!QFileInfo::exists(uebergabe::_pending_ordner()));
        QCOMPARE(boxen().size(), 1);
        QCOMPARE(beendet, 0);
    }

    void nicht_lesbar_data() {
        QTest::addColumn<QByteArray>("inhalt");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("kein Paket") << QByteArray("Text") << s("Die Datei ist kein Kelvaro-Übergabe-Paket.");
        testbib::Zipbau zip;
        zip.datei(uebergabe::_MANIFEST, QByteArray("{\"typ\": \"kelvaro-vollpaket\"}"));
        QTest::newRow("unvollständig") << zip.bytes() << s("Das Paket ist unvollständig.");
        zip.datei(uebergabe::_DB_NAME, QByteArray("x"));
        zip.datei(QByteArray("profile/sicherungen/a"), "x");
        QTest::newRow("fremder Ordner") << zip.bytes() << s("Die Datei ist kein Kelvaro-Übergabe-Paket.");
    }
    void nicht_lesbar() {
        QFETCH(QByteArray, inhalt);
        QFETCH(QString, meldung);
        const QString pfad = home(s("feind.kvvoll"));
        schreiben(pfad, inhalt);
        antworten->datei(pfad);
        befehle->vollpaket_einlesen();
        QCOMPARE(boxen().size(), 1);
        QCOMPARE(boxen()[0].titel, s("Paket kann nicht gelesen werden"));
        QCOMPARE(boxen()[0].meldungsart, rueckfrage::Art::kritisch);
        QCOMPARE(boxen()[0].text, meldung);
        QCOMPARE(beendet, 0);
    }

    // The check passes, the staging finds too little room: its box, no staging, no end.
    void vormerken_fehlgeschlagen() {
        schreiben(QDir(db::data_dir()).filePath(s("preisbelege/gross.png")), QByteArray(4 * 1024 * 1024, 'b'));
        const QString pfad = paket_von(s("X"));
        qint64 db_groesse = -1;
        {
            QuaZip zip(pfad);
            QVERIFY(zip.open(QuaZip::mdUnzip));
            for (const QuaZipFileInfo64& info : zip.getFileInfoList64())
                if (info.name == uebergabe::_DB_NAME) db_groesse = qint64(info.uncompressedSize);
        }
        QVERIFY(db_groesse > 0);
        // Room for the database (the check), not for the pictures too (the staging).
        const qint64 reserve = 16LL * 1024 * 1024;
        uebergabe::detail::freier_platz = [&](const QString&) { return db_groesse + reserve + 1024 * 1024; };
        antworten->datei(pfad);
        antworten->knopf_nummer(0);
        befehle->vollpaket_einlesen();
        QCOMPARE(boxen().size(), 2);
        QCOMPARE(boxen()[1].titel, s("Einlesen fehlgeschlagen"));
        QVERIFY2(boxen()[1].text.startsWith(s("Auf dem Laufwerk")), qPrintable(boxen()[1].text));
        QCOMPARE(beendet, 0);
        QVERIFY(!uebergabe::ausstehende_uebernahme());
    }
};

QTEST_MAIN(TestVollpaketbefehle)
#include "test_vollpaketbefehle.moc"

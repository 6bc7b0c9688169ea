// The update road of the main window against the test web: what each check result tells, one
// road at a time, the download's failures and the hand-over on this system, a price run that
// starts during the question, a dialog closed before its result, and quitting mid-download.
#include "gui/serverdienste/update_umfeld.h"

#include "http/http.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>

using serverdienste::Aktualisierung;
using updatetest::Umfeld;

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

const QString VERFUEGBAR = s("Aktualisierung verfügbar");
const QString LAEUFT_BEREITS = s("Die Aktualisierung läuft bereits. Bitte warten Sie, bis sie abgeschlossen ist.");

}  // namespace

class TestAktualisierung : public QObject {
    Q_OBJECT

    std::unique_ptr<Umfeld> u;

    // The partial download files left in the update folder.
    static QStringList teile() { return QDir(updater::update_ordner()).entryList({s("*.part")}, QDir::Files); }

private slots:
    void init() { u = std::make_unique<Umfeld>(); }
    void cleanup() { u.reset(); }

    // What the check tells, and that its button is busy only while it runs. Nothing is
    // downloaded unless the user asks for it.
    void pruefung_data() {
        QTest::addColumn<QString>("version");   // empty: nothing published (404)
        QTest::addColumn<QString>("hinweise");
        QTest::addColumn<int>("antwort");        // the question's button: 1 "Später", -1 Escape
        QTest::addColumn<QString>("titel");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("informativ");
        const QString aktuell = s("Sie verwenden bereits die aktuelle Version %1.").arg(basis::VERSION);
        QTest::newRow("nichts veröffentlicht") << QString() << QString() << 0 << s("Aktualisierung nicht möglich")
                                               << s("Derzeit ist noch kein Update veröffentlicht.") << QString();
        QTest::newRow("gleiche Version") << basis::VERSION << QString() << 0 << s("Kelvaro ist aktuell") << aktuell << QString();
        QTest::newRow("gleiche Version mit vierter Null") << basis::VERSION + s(".0") << QString() << 0
                                                          << s("Kelvaro ist aktuell") << aktuell << QString();
        QTest::newRow("ältere Version") << s("0.0.1") << QString() << 0 << s("Kelvaro ist aktuell") << aktuell << QString();
        QTest::newRow("neuer, Später") << s("99.0.0") << s("  Schneller <b>und</b> besser.\n") << 1 << VERFUEGBAR
                                       << s("Kelvaro 99.0.0 ist verfügbar.") << s("Schneller <b>und</b> besser.");
        QTest::newRow("neuer, Escape") << s("99.0.0") << s("Neu") << -1 << VERFUEGBAR << s("Kelvaro 99.0.0 ist verfügbar.") << s("Neu");
        QTest::newRow("Hinweise nur Leerraum") << s("99.0.0") << s(" \n\t ") << 1 << VERFUEGBAR
                                               << s("Kelvaro 99.0.0 ist verfügbar.") << QString();
    }
    void pruefung() {
        QFETCH(QString, version);
        QFETCH(QString, hinweise);
        QFETCH(int, antwort);
        QFETCH(QString, titel);
        QFETCH(QString, text);
        QFETCH(QString, informativ);
        if (!version.isEmpty()) u->anbieten(version, hinweise);
        if (antwort != 0) u->antworten.knopf_nummer(antwort);
        QPushButton knopf(s("Nach Updates suchen"), u->fenster.get());
        QSignalSpy beendet(u->dienst.get(), &Aktualisierung::beendet);

        u->dienst->nach_updates_suchen(nullptr, &knopf);
        QCOMPARE(u->dienst->zustand(), Aktualisierung::Zustand::pruefen);
        QVERIFY(!knopf.isEnabled());
        QCOMPARE(knopf.text(), s("Update wird geprüft …"));
        QVERIFY(u->ende_abwarten());

        QCOMPARE(u->antworten.gefragt().size(), 1);
        const auto& g = u->antworten.gefragt().first();
        QCOMPARE(g.titel, titel);
        QCOMPARE(g.text, text);
        QCOMPARE(g.informativ, informativ);
        if (titel == VERFUEGBAR) {
            QCOMPARE(g.knoepfe, (QStringList{plattform::installer_startbar() ? s("Herunterladen und installieren") : s("Herunterladen"),
                                             s("Später")}));
            QCOMPARE(g.vorgabe_knopf, 0);
        }
        QVERIFY(knopf.isEnabled());
        QCOMPARE(knopf.text(), s("Nach Updates suchen"));
        QCOMPARE(u->manifest_abrufe(), 1);
        QCOMPARE(u->datei_abrufe(), 0);
        QCOMPARE(beendet.size(), 1);
        QCOMPARE(beendet.first().first().toBool(), false);
        QCOMPARE(u->beendet_erzwungen, 0);
    }

    // While a road is under way a further request starts no job: it says so and leaves the
    // road's button alone; the one road then ends normally, with one download at most.
    void eine_strasse_zur_zeit_data() {
        QTest::addColumn<bool>("beim_herunterladen");
        QTest::newRow("beim Prüfen") << false;
        QTest::newRow("beim Herunterladen") << true;
    }
    void eine_strasse_zur_zeit() {
        QFETCH(bool, beim_herunterladen);
        u->anbieten(s("99.0.0"));
        std::shared_ptr<testbib::Tor> tor = beim_herunterladen ? u->datei_anhalten() : u->manifest_anhalten();
        u->antworten.knopf_nummer(beim_herunterladen ? 0 : 1);
        QPushButton erster(s("Nach Updates suchen"), u->fenster.get());
        QPushButton zweiter(s("Nach Updates suchen"), u->fenster.get());

        u->dienst->nach_updates_suchen(nullptr, &erster);
        QVERIFY(QTest::qWaitFor([&] { return tor->wartende() > 0; }, 20000));
        QCOMPARE(u->dienst->zustand(), beim_herunterladen ? Aktualisierung::Zustand::herunterladen : Aktualisierung::Zustand::pruefen);
        u->dienst->nach_updates_suchen(nullptr, &zweiter);
        u->dienst->nach_updates_suchen();
        QCOMPARE(u->antworten.gefragt().last().text, LAEUFT_BEREITS);
        QVERIFY(zweiter.isEnabled());
        QCOMPARE(zweiter.text(), s("Nach Updates suchen"));

        tor->oeffnen();
        QVERIFY(u->ende_abwarten());
        QCOMPARE(u->manifest_abrufe(), 1);
        QCOMPARE(u->datei_abrufe(), beim_herunterladen ? 1 : 0);
        QVERIFY(erster.isEnabled());
        QVERIFY(teile().isEmpty());
        // At rest again, a request starts a new road.
        u->dienst->nach_updates_suchen();
        QCOMPARE(u->dienst->zustand(), Aktualisierung::Zustand::pruefen);
        QVERIFY(u->ende_abwarten());
        QCOMPARE(u->manifest_abrufe(), 2);
    }

    // A download that fails closes the progress dialog, says why, copies nothing and leaves no
    // partial file; a good one is copied, checked again and, on a system that starts no
    // installer, left for the package manager with its place named.
    void herunterladen_data() {
        QTest::addColumn<int>("fall");
        QTest::addColumn<QString>("titel");
        QTest::addColumn<QString>("text");  // part of the box's text
        QTest::newRow("geprüft") << 0 << s("Update heruntergeladen") << s("Paketverwaltung");
        QTest::newRow("größer als angekündigt") << 1 << s("Update fehlgeschlagen") << s("Die Update-Datei ist größer als angekündigt.");
        QTest::newRow("zu kurz") << 2 << s("Update fehlgeschlagen")
                                 << s("Prüfsumme oder Größe des Updates stimmt nicht. Die Datei wurde verworfen.");
        QTest::newRow("Prüfsumme falsch") << 3 << s("Update fehlgeschlagen")
                                          << s("Prüfsumme oder Größe des Updates stimmt nicht. Die Datei wurde verworfen.");
        QTest::newRow("404") << 4 << s("Update fehlgeschlagen") << s("Das Update konnte nicht vollständig heruntergeladen werden.");
    }
    void herunterladen() {
        QFETCH(int, fall);
        QFETCH(QString, titel);
        QFETCH(QString, text);
        if (fall == 0 && plattform::installer_startbar()) QSKIP("this system starts the installer and quits");
        const QByteArray datei = updatetest::inhalt(1048576 + 4321);
        u->anbieten(s("99.0.0"), QString(), datei);
        testbib::Antwort a;
        a.koerper = datei;
        if (fall == 1) a.koerper += 'x';
        if (fall == 2) a.koerper.chop(1);
        if (fall == 3) a.koerper[7] = char(a.koerper[7] ^ 1);
        if (fall == 4) a = testbib::Antwort::status_nur(404);
        u->datei_antworten(a);
        u->antworten.knopf_nummer(0);

        u->dienst->nach_updates_suchen();
        QVERIFY(QTest::qWaitFor([&] { return u->dienst->zustand() == Aktualisierung::Zustand::herunterladen; }, 20000));
        auto* fortschritt = u->fenster->findChild<QProgressDialog*>();
        QVERIFY(fortschritt);
        QCOMPARE(fortschritt->windowTitle(), s("Kelvaro aktualisieren"));
        QCOMPARE(fortschritt->windowModality(), Qt::WindowModal);
        QVERIFY(fortschritt->findChildren<QPushButton*>().isEmpty());
        QVERIFY(u->ende_abwarten());

        QCOMPARE(u->titel(), (QStringList{VERFUEGBAR, titel}));
        const QString gezeigt = u->antworten.gefragt().last().text;
        QVERIFY2(gezeigt.contains(text), qPrintable(gezeigt));
        QVERIFY(teile().isEmpty());
        QTRY_VERIFY(u->fenster->findChildren<QProgressDialog*>().isEmpty());
        const QString sicherung = updater::datenbank_sicherung_pfad();
        const QString installer = QDir(updater::update_ordner()).filePath(updatetest::datei_name());
        if (fall == 0) {
            QVERIFY(QFileInfo::exists(sicherung));
            QVERIFY2(gezeigt.contains(QFileInfo(installer).canonicalFilePath()), qPrintable(gezeigt));
            QVERIFY2(gezeigt.contains(sicherung), qPrintable(gezeigt));
            QVERIFY(updater::installer_pruefen(installer, datei.size(),
                                               QString::fromLatin1(QCryptographicHash::hash(datei, QCryptographicHash::Sha256).toHex())));
        } else {
            QVERIFY(!QFileInfo::exists(sicherung));
            QVERIFY(!QFileInfo::exists(installer));
        }
        // The program goes on in every case here.
        QCOMPARE(u->beendet_erzwungen, 0);
    }

    // A run going on refuses the check at once; a run that starts while the question is open
    // lets the download finish but stops before the database copy and the installer.
    void preisabfrage() {
        u->anbieten(s("99.0.0"));
        bool laeuft = true;
        u->lauf_aktiv = [&] { return laeuft; };
        QPushButton knopf(s("Nach Updates suchen"), u->fenster.get());
        u->dienst->nach_updates_suchen(nullptr, &knopf);
        QCOMPARE(u->titel(), QStringList{s("Aktualisierung")});
        QCOMPARE(u->antworten.gefragt().last().text, s("Bitte warten Sie, bis die laufende Abfrage abgeschlossen ist."));
        QVERIFY(knopf.isEnabled());
        QCOMPARE(knopf.text(), s("Nach Updates suchen"));
        QCOMPARE(u->dienst->zustand(), Aktualisierung::Zustand::bereit);

        // The scheduled run starts while the question is on screen.
        laeuft = false;
        u->lauf_aktiv = [&] { return laeuft || u->gefragt(VERFUEGBAR); };
        u->antworten.knopf_nummer(0);
        u->dienst->nach_updates_suchen(nullptr, &knopf);
        QVERIFY(u->ende_abwarten());
        QCOMPARE(u->titel(), (QStringList{s("Aktualisierung"), VERFUEGBAR, s("Update nicht gestartet")}));
        QVERIFY(u->antworten.gefragt().last().text.contains(s("Preisabfrage")));
        QCOMPARE(u->datei_abrufe(), 1);
        QVERIFY(!QFileInfo::exists(updater::datenbank_sicherung_pfad()));
        QCOMPARE(u->beendet_erzwungen, 0);
    }

    // The dialog the check came from is closed (and gone) before the result: the result goes
    // to the main window, the vanished button is skipped. A dialog only hidden hands over to
    // the main window too, for good.
    void dialog_vor_dem_ergebnis_geschlossen_data() {
        QTest::addColumn<bool>("geloescht");
        QTest::newRow("gelöscht") << true;
        QTest::newRow("verborgen") << false;
    }
    void dialog_vor_dem_ergebnis_geschlossen() {
        QFETCH(bool, geloescht);
        auto tor = u->manifest_anhalten();
        QPointer<QDialog> dialog = new QDialog(u->fenster.get());
        auto* knopf = new QPushButton(s("Nach Updates suchen"), dialog);
        dialog->show();
        u->dienst->nach_updates_suchen(dialog, knopf);
        QCOMPARE(u->dienst->_update_eltern(), static_cast<QWidget*>(dialog.data()));
        QVERIFY(!knopf->isEnabled());
        QVERIFY(QTest::qWaitFor([&] { return tor->wartende() > 0; }, 20000));
        if (geloescht)
            delete dialog.data();
        else
            dialog->hide();
        tor->oeffnen();
        QVERIFY(u->ende_abwarten());
        QCOMPARE(u->titel(), QStringList{s("Aktualisierung nicht möglich")});
        QCOMPARE(u->dienst->_update_eltern(), u->fenster.get());
        if (!geloescht) {
            QVERIFY(knopf->isEnabled());
            dialog->show();
            QCOMPARE(u->dienst->_update_eltern(), u->fenster.get());
            delete dialog.data();
        }
    }

    // Quitting during a slow download: the database is closed, the stop flag ends the
    // transfer at once, and the late report shows nothing and leaves no partial file.
    void beenden_waehrend_des_downloads() {
        u->anbieten(s("99.0.0"), QString(), updatetest::inhalt(2 * 1048576));
        auto tor = u->datei_anhalten();
        u->antworten.knopf_nummer(0);
        u->dienst->nach_updates_suchen();
        QVERIFY(QTest::qWaitFor([&] { return tor->wartende() > 0; }, 20000));
        u->datenbank->schliessen();
        http::stopp_setzen();
        const bool ende = u->ende_abwarten();
        http::stopp_setzen(false);
        tor->oeffnen();
        QVERIFY(ende);
        QCOMPARE(u->titel(), QStringList{VERFUEGBAR});
        QVERIFY(teile().isEmpty());
        QCOMPARE(u->beendet_erzwungen, 0);
    }
};

QTEST_MAIN(TestAktualisierung)
#include "test_aktualisierung.moc"

// The main window as start-up uses it: its own database, title and icon, and the quiet run
// that ends the application after its run.
#include "ablage/ablage.h"
#include "basis/fehler.h"
#include "basis/programm.h"
#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "bib/scheinlauf.h"
#include "db/datenbank.h"
#include "db/verbindung.h"
#include "db/wert.h"
#include "laufsteuerung/laufleiste.h"
#include "mainwindow/hauptfenster.h"

#include <QPushButton>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <optional>
#include <stdexcept>

namespace {

// Runs the application's event loop while the clock moves on by `ms`: QCoreApplication::exit
// ends it, so its result is the exit code the application would end with; -1 when nothing quit.
int exitcode_nach(basis::TestUhr& uhr, qint64 ms) {
    QObject wache;  // takes the fallback with it when the loop ended without it
    QTimer::singleShot(0, &wache, [&] {
        uhr.vorspulen(ms);
        QTimer::singleShot(0, &wache, [] { QCoreApplication::exit(-1); });
    });
    return QCoreApplication::exec();
}

// One source with a price field, enough for a run to start.
qint64 quelle_anlegen(Hauptfenster& fenster) {
    db::Datenbank::NeuerArtikel neu;
    neu.eigene_nummer = QStringLiteral("A-1");
    neu.url = QStringLiteral("https://www.shop-a.test/p/1");
    return fenster.db->artikel_anlegen(neu);
}

}  // namespace

class TestHauptfenster : public QObject {
    Q_OBJECT

private slots:
    void aufbau_data() {
        QTest::addColumn<bool>("still");
        QTest::newRow("normal") << false;
        QTest::newRow("still") << true;
    }
    void aufbau() {
        QFETCH(bool, still);
        testbib::Datenordner ordner;
        Hauptfenster fenster(still);
        QCOMPARE(fenster.still(), still);
        QCOMPARE(fenster.windowTitle(), basis::PROGRAMM);
        QVERIFY(fenster.centralWidget());
        QVERIFY(!fenster.isVisible());
        // Offscreen has no tray, and quiet mode never has one.
        QVERIFY(!fenster.findChild<ablage::Ablage*>());
        QVERIFY(fenster.db);
        QCOMPARE(QFileInfo(fenster.db->pfad).fileName(), QStringLiteral("kelvaro.db"));
        QVERIFY(QFileInfo(fenster.db->pfad).absoluteFilePath().startsWith(QDir(ordner.pfad()).absolutePath()));
        // Opened with schema and defaults.
        QCOMPARE(fenster.db->einstellung(QStringLiteral("sprache"), QStringLiteral("x")), QStringLiteral("auto"));
    }

    void stiller_lauf_beendet_nach_dem_lauf() {
        testbib::Datenordner ordner;
        basis::TestUhr uhr;
        Hauptfenster fenster(true);
        quelle_anlegen(fenster);
        testbib::Scheinlauffabrik fabrik;
        fabrik.installieren(*fenster.laufsteuerung());
        QSignalSpy beenden(&fenster, &Hauptfenster::beenden_angefordert);
        QSignalSpy fertig(&fenster, &Hauptfenster::lauf_beendet);

        // The run's timer comes after the ones the construction registered.
        const QList<int> aufbau = uhr.registrierte();
        fenster.stiller_lauf();
        QCOMPARE(uhr.registrierte(), aufbau + QList<int>{500});
        uhr.vorspulen(499);
        QCOMPARE(fabrik.erzeugt, 0);
        uhr.vorspulen(1);
        QCOMPARE(fabrik.erzeugt, 1);
        QVERIFY(fabrik.letzter);
        QCOMPARE(fabrik.letzter->gestartet, 1);
        QCOMPARE(fenster.lauf.data(), static_cast<QObject*>(fabrik.letzter.data()));
        // The run is still going: nothing ends the program yet.
        uhr.vorspulen(5000);
        QCOMPARE(fertig.count(), 0);
        QCOMPARE(beenden.count(), 0);

        uhr.zuruecksetzen_protokoll();
        emit fabrik.letzter->fertig();
        QCOMPARE(fertig.count(), 1);
        QVERIFY(fenster.lauf.isNull());
        // The quit follows 1.5 s after the run's end, and only once.
        QVERIFY(uhr.registrierte().contains(1500));
        uhr.vorspulen(1499);
        QCOMPARE(beenden.count(), 0);
        uhr.vorspulen(1);
        QCOMPARE(beenden.count(), 1);
        QCOMPARE(beenden.at(0).at(0).toInt(), 0);
        QVERIFY(!fenster.isVisible());
        // The start-up jobs still to come do not start a second run.
        uhr.vorspulen(11000);
        QCOMPARE(fabrik.erzeugt, 1);
        QCOMPARE(beenden.count(), 1);
    }

    // A quiet start with nothing to read still makes its due backup: the quit waits for the
    // start-up check and for the copy's report, then follows at once.
    void stiller_start_wartet_auf_die_sicherung() {
        testbib::Datenordner ordner;
        basis::TestUhr uhr;
        Hauptfenster fenster(true);
        fenster.db->einstellung_setzen(QStringLiteral("sicherung_aktiv"), QStringLiteral("1"));
        QSignalSpy beenden(&fenster, &Hauptfenster::beenden_angefordert);
        fenster.stiller_lauf();
        // No run starts at 500 ms; the quit waits for the check at 1500 ms, which starts the copy.
        uhr.vorspulen(1499);
        QCOMPARE(beenden.count(), 0);
        uhr.vorspulen(1);
        QCOMPARE(beenden.count(), 0);
        QCOMPARE(fenster.db->einstellung(QStringLiteral("sicherung_letzte"), QString()), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!fenster.db->einstellung(QStringLiteral("sicherung_letzte"), QString()).isEmpty(), 20000);
        uhr.vorspulen(1);
        QCOMPARE(beenden.count(), 1);
        QCOMPARE(beenden.at(0).at(0).toInt(), 0);
        const QDir sicherungen(db::data_dir() + QStringLiteral("/sicherungen/automatisch"));
        QCOMPARE(sicherungen.entryList({QStringLiteral("kelvaro-auto-*.db")}, QDir::Files).size(), 1);
    }

    void stiller_lauf_endet_mit_exitcode_data() {
        QTest::addColumn<bool>("start_wirft");
        QTest::addColumn<int>("code");
        // A database without sources: nothing to read, a clean end.
        QTest::newRow("nichts zu lesen") << false << 0;
        // The start fails: reported, and the process still ends, visibly as a failure.
        QTest::newRow("start wirft") << true << 1;
    }
    void stiller_lauf_endet_mit_exitcode() {
        QFETCH(bool, start_wirft);
        QFETCH(int, code);
        testbib::Datenordner ordner;
        basis::TestUhr uhr;
        Hauptfenster fenster(true);
        QVERIFY(fenster.db->alle_artikel().empty());
        if (start_wirft) {
            quelle_anlegen(fenster);
            fenster.laufsteuerung()->lauferzeuger_setzen([](const laufsteuerung::Laufwerte&, QObject*) -> lauf::Abfragelauf* {
                throw std::runtime_error("kaputt");
            });
        }
        QSignalSpy beenden(&fenster, &Hauptfenster::beenden_angefordert);
        fenster.stiller_lauf();
        QCOMPARE(exitcode_nach(uhr, 2000), code);
        QCOMPARE(beenden.count(), 1);
        QCOMPARE(beenden.at(0).at(0).toInt(), code);
        // A start that failed leaves no run behind and the controls unlocked.
        QVERIFY(fenster.lauf.isNull());
        // Once per process, whatever follows.
        uhr.vorspulen(11000);
        QCOMPARE(beenden.count(), 1);
    }

    void lauf_von_hand_beendet_nichts_data() {
        QTest::addColumn<bool>("still");
        QTest::newRow("normal") << false;
        QTest::newRow("still") << true;
    }
    void lauf_von_hand_beendet_nichts() {
        // Only the quiet scheduled run marks the application to quit after its run.
        QFETCH(bool, still);
        testbib::Datenordner ordner;
        basis::TestUhr uhr;
        Hauptfenster fenster(still);
        quelle_anlegen(fenster);
        testbib::Scheinlauffabrik fabrik;
        fabrik.installieren(*fenster.laufsteuerung());
        QSignalSpy beenden(&fenster, &Hauptfenster::beenden_angefordert);
        QSignalSpy fertig(&fenster, &Hauptfenster::lauf_beendet);
        uhr.zuruecksetzen_protokoll();
        fenster.abfragen();
        QVERIFY(fabrik.letzter);
        emit fabrik.letzter->fertig();
        QCOMPARE(fertig.count(), 1);
        QCOMPARE(beenden.count(), 0);
        // No quit is queued after the run.
        QVERIFY(!uhr.registrierte().contains(1500));
        uhr.vorspulen(2000);
        QCOMPARE(beenden.count(), 0);
    }

    void geschlossenes_fenster_laeuft_nicht_mehr() {
        testbib::Datenordner ordner;
        basis::TestUhr uhr;
        {
            Hauptfenster fenster(true);
            fenster.stiller_lauf();
        }
        uhr.vorspulen(1000);  // the timer died with the window; nothing runs on a dead object
        QCOMPARE(uhr.offene(), 0);
    }

    void datenbank_nicht_zu_oeffnen() {
        testbib::Datenordner ordner;
        // A folder where the database file belongs cannot be opened as a database.
        QVERIFY(QDir().mkpath(ordner.datei(QStringLiteral("roaming/Kelvaro/kelvaro.db"))));
        try {
            Hauptfenster fenster(false);
            QFAIL("the window was built without a database");
        } catch (const basis::Laufzeitfehler& e) {
            QVERIFY2(e.meldung().startsWith(QStringLiteral("Die Datenbank konnte nicht geöffnet werden.\n\n")),
                     qPrintable(e.meldung()));
        }
    }

    // A quit without the question (as the tray's "Beenden") while a reading waits for a store
    // another program holds: where the store comes free, the reading is stored on the way out;
    // where it stays held, the quit ends within its bound, and the next start names the reading.
    void beenden_mit_wartender_lesung_data() {
        QTest::addColumn<bool>("frei");
        QTest::newRow("Datenbank wieder frei") << true;
        QTest::newRow("Datenbank bleibt belegt") << false;
    }
    void beenden_mit_wartender_lesung() {
        QFETCH(bool, frei);
        testbib::Datenordner ordner;
        testbib::Antworten antworten;
        QString pfad;
        std::optional<db::Verbindung> halter;
        {
            Hauptfenster fenster(false);
            fenster.beenden_erzwungen = true;
            pfad = fenster.db->pfad;
            const qint64 id = quelle_anlegen(fenster);
            fenster.db->con.ausfuehren(u"INSERT INTO feld (artikel_id, name, selektor, ist_preis, letzte_zahl, letzter_wert, "
                                       u"letzter_status) VALUES (?, 'Preis', '.p', 1, 2.0, '2', 'ok')",
                                       {id});
            const qint64 feld = fenster.db->con.letzte_id();
            fenster.db->con.commit();
            testbib::Scheinlauffabrik fabrik;
            fabrik.installieren(*fenster.laufsteuerung());
            fenster.abfragen();
            QVERIFY(fabrik.letzter);
            halter.emplace(pfad);
            halter->ausfuehren(u"BEGIN IMMEDIATE");
            fenster.db->con.wartezeit_setzen(100);
            basis::Json wert = basis::Json::object();
            wert["feld_id"] = feld;
            wert["wert"] = "2.5";
            wert["zahl"] = 2.5;
            wert["waehrung"] = "EUR";
            wert["status"] = "ok";
            wert["ausweichweg"] = "";
            emit fabrik.letzter->ergebnis(id, basis::Json::array({wert}));
            QCOMPARE(fenster.laufsteuerung()->ungespeicherte_nummern(), QStringList{QStringLiteral("A-1")});
            if (frei) halter->rollback();
            fenster.close();
            QVERIFY(!fenster.db->con.offen());
            QVERIFY(antworten.gefragt().isEmpty());
        }
        if (!frei) halter->rollback();
        halter.reset();
        {
            db::Datenbank danach(pfad);
            QCOMPARE(db::als_ganz(danach.con.wert(u"SELECT COUNT(*) FROM verlauf")).value_or(-1), frei ? 1 : 0);
        }
        // The next start names what the quit lost, once.
        for (int start = 0; start < 2; ++start) {
            Hauptfenster fenster(false);
            auto* meldung = fenster.findChild<QLabel*>(QStringLiteral("meldung"));
            QVERIFY(meldung);
            const QString text = meldung->text();
            const bool genannt = text.contains(QStringLiteral("wartete ein gelesenes Ergebnis auf die Datenbank und wurde nicht gespeichert: A-1"));
            QVERIFY2(genannt == (!frei && start == 0), qPrintable(text));
            fenster.beenden_erzwungen = true;
            fenster.close();
        }
    }

    // The run summary tells of the last run; once that run is discarded it tells of nothing:
    // no category of the discarded run stays on show.
    void verworfener_abruf_leert_die_zusammenfassung() {
        testbib::Datenordner ordner;
        testbib::Antworten antworten;
        Hauptfenster fenster(false);
        const qint64 id = quelle_anlegen(fenster);
        fenster.db->con.ausfuehren(u"INSERT INTO feld (artikel_id, name, selektor, ist_preis, letzte_zahl, letzter_wert, "
                                   u"letzter_status) VALUES (?, 'Preis', '.p', 1, 2.0, '2', 'ok')",
                                   {id});
        const qint64 feld = fenster.db->con.letzte_id();
        fenster.db->con.commit();
        testbib::Scheinlauffabrik fabrik;
        fabrik.installieren(*fenster.laufsteuerung());
        fenster.abfragen();
        QVERIFY(fabrik.letzter);
        basis::Json wert = basis::Json::object();
        wert["feld_id"] = feld;
        wert["wert"] = "2.5";
        wert["zahl"] = 2.5;
        wert["waehrung"] = "EUR";
        wert["status"] = "ok";
        wert["ausweichweg"] = "";
        emit fabrik.letzter->ergebnis(id, basis::Json::array({wert}));
        emit fabrik.letzter->fertig();
        auto* leiste = fenster.findChild<laufsteuerung::Laufleiste*>();
        QVERIFY(leiste);
        QCOMPARE(leiste->chip(QStringLiteral("geaendert"))->text(), QString::fromUtf8("Preis/Wert geändert  1"));
        QVERIFY(!leiste->isHidden());

        antworten.menue(QString::fromUtf8("Letzten Abruf verwerfen …"));
        antworten.knopf_nummer(0);
        fenster.laufsteuerung()->preisabfrage_menue(nullptr, QPoint());
        QCOMPARE(antworten.gefragt().last().titel, QStringLiteral("Abruf verworfen"));
        QCOMPARE(db::als_zahl(fenster.db->con.wert(u"SELECT letzte_zahl FROM feld WHERE id = ?", {feld})),
                 std::optional<double>(2.0));
        QVERIFY(leiste->isHidden());
        QVERIFY(leiste->kategorien().empty());
        QVERIFY(fenster.laufsteuerung()->_letzte_lauf_kategorien().empty());
        QVERIFY(fenster.laufsteuerung()->stand()._lauf_geaendert_ids.isEmpty());
    }

    // The quit right after a cancel, while the end still packs the run's step on its worker:
    // the reset point is closed with the cancel's status before the store is closed.
    void beenden_waehrend_des_laufendes() {
        testbib::Datenordner ordner;
        testbib::Antworten antworten;
        QString pfad;
        {
            Hauptfenster fenster(false);
            // The quit asks nothing, as after the tray's "Beenden".
            fenster.beenden_erzwungen = true;
            pfad = fenster.db->pfad;
            quelle_anlegen(fenster);
            testbib::Scheinlauffabrik fabrik;
            fabrik.installieren(*fenster.laufsteuerung());
            fenster.abfragen(true, false);
            QVERIFY(fenster.laufsteuerung()->laeuft());
            // The end packs even this small step on a worker.
            fenster.laufsteuerung()->posten_nebenher_ab(1);
            fenster.laufsteuerung()->abfrage_abbrechen();
            QVERIFY(fenster.laufsteuerung()->endet());
            fenster.close();
            QVERIFY(!fenster.laufsteuerung()->endet());
        }
        db::Datenbank danach(pfad);
        QCOMPARE(db::als_text(danach.con.wert(u"SELECT status FROM abruf_ruecksetzung WHERE id = 1")),
                 QStringLiteral("abgebrochen"));
    }
};

QTEST_MAIN(TestHauptfenster)
#include "test_hauptfenster.moc"

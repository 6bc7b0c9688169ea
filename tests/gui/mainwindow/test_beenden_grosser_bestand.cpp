// A quit of the real main window over a store above the workers' thresholds (the list's first
// fill and its reads beside the window, the access check's choice, a run's preparation and the
// packing of its undo step on workers), at a spread of moments after the start and of a run's
// preparation and end: each time the process ends within a bound, with no error on its way out.
// Each quit runs in a child process of this test, as a program's quit does: window closed,
// then destroyed, then the application object.
#include "artikelliste/artikelliste.h"
#include "bib/datenordner.h"
#include "bib/kindprozess.h"
#include "bib/scheinlauf.h"
#include "browser/profile.h"
#include "db/datenbank.h"
#include "laufsteuerung/laufsteuerung.h"
#include "mainwindow/hauptfenster.h"
#include "shopzugang/shopzugang.h"

#include <QElapsedTimer>
#include <QTest>

#include <optional>

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

// The bench's smallest store: above the list's reads beside the window (10,000), its first
// fill beside (20,000) and the run's and access check's workers (2,000).
constexpr int QUELLEN = 20000;

// Sources on a few retailers, two to each own number, each with a price field and a reading.
// The runs are the test's own (no page is loaded).
void bestand_anlegen() {
    db::Datenbank datenbank;
    datenbank.einstellung_setzen(s("schliessen_bestaetigen"), s("0"));
    datenbank.einstellung_setzen(s("tour_gemacht"), s("1"));
    // A login the start's access check looks at.
    datenbank.einstellung_setzen(shopzugang::SHOPZUGANG_EINSTELLUNG, s(R"({"shop-0.test":{"browser":{"status":"geprueft"}}})"));
    datenbank.con.ausfuehren(u"BEGIN");
    for (int i = 0; i < QUELLEN; ++i) {
        datenbank.con.ausfuehren(
            u"INSERT INTO artikel (eigene_nummer, nummer_schluessel, bezeichnung, url, sortierung, letzter_preis, "
            u"letzter_status) VALUES (?, ?, ?, ?, ?, ?, 'ok')",
            {QStringLiteral("A-%1").arg(100 + i / 2), QStringLiteral("a-%1").arg(100 + i / 2),
             QStringLiteral("Artikel %1").arg(i / 2), QStringLiteral("https://www.shop-%1.test/p/%2").arg(i % 7).arg(i),
             qint64(i), 1.0 + i % 50});
        const qint64 id = datenbank.con.letzte_id();
        datenbank.con.ausfuehren(u"INSERT INTO feld (artikel_id, name, selektor, ist_preis, letzte_zahl, letzter_wert, "
                                 u"letzter_status) VALUES (?, 'Preis', '.p', 1, ?, ?, 'ok')",
                                 {id, 1.0 + i % 50, QStringLiteral("%1,00 €").arg(1 + i % 50)});
    }
    datenbank.con.commit();
    datenbank.schliessen();
}

// Lets the window's event loop run for `ms` (the moment of the quit; any moment must do).
void laufen_lassen(int ms) {
    QElapsedTimer uhr;
    uhr.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    } while (uhr.elapsed() < ms);
}

}  // namespace

class TestBeendenGrosserBestand : public QObject {
    Q_OBJECT

private slots:
    // "start <ms>": the quit `ms` after the window shows; "gefuellt <ms>": after its first
    // fill; "zugang <ms>": after the start's access check began to load its pages (its choice
    // was made on a worker); "vorbereitung <ms>": after a run over every source was asked for
    // (its postings are made on a worker); "ende <ms>": after that run was cancelled (its end
    // packs the undo step on a worker).
    void beenden_data() {
        QTest::addColumn<QString>("schritt");
        for (const char* s : {"start 0", "start 300", "start 1200", "start 2400", "start 2500", "start 2600",
                              "start 2700", "start 3500", "gefuellt 0", "gefuellt 2600", "zugang 0", "zugang 400",
                              "vorbereitung 0", "vorbereitung 150", "ende 0", "ende 100", "ende 600"})
            QTest::newRow(s) << QString::fromLatin1(s);
    }
    void beenden() {
        QFETCH(QString, schritt);
        QElapsedTimer uhr;
        uhr.start();
        const auto [code, text] = testbib::kindprozess(s("kind"), schritt, QString(), 180000);
        // A hang ends only at the bound; a quiet machine takes a few seconds for the child.
        QVERIFY2(code == 0, qPrintable(s("code %1 after %2 ms: ").arg(code).arg(uhr.elapsed()) + text.right(3000)));
        QVERIFY2(!text.contains(s("terminate called")), qPrintable(text.right(3000)));
        QVERIFY2(text.contains(s("kind beendet")), qPrintable(text.right(3000)));
    }

    void kind() {
        const QString schritt = qEnvironmentVariable("KELVARO_KIND_SCHRITT");
        if (schritt.isEmpty()) QSKIP("only as a child of beenden()");
        const QStringList teile = schritt.split(u' ');
        const QString wann = teile.value(0);
        const int ms = teile.value(1).toInt();
        testbib::Fensterordner ordner;
        bestand_anlegen();
        {
            std::optional<Hauptfenster> fenster;
            fenster.emplace(false);
            testbib::Scheinlauffabrik fabrik;
            fabrik.installieren(*fenster->laufsteuerung());
            fenster->show();
            QVERIFY(QTest::qWaitForWindowExposed(&*fenster));
            if (wann != u"start") {
                auto* liste = fenster->findChild<artikelliste::Artikelliste*>(s("artikelliste"));
                QVERIFY(liste);
                QVERIFY(QTest::qWaitFor([&] { return !liste->laedt_erstmals() && !liste->fuellt(); }, 120000));
            }
            if (wann == u"zugang")
                QVERIFY(QTest::qWaitFor([&] { return fenster->laufsteuerung()->zugangscheck_lauf() != nullptr; }, 120000));
            if (wann == u"vorbereitung" || wann == u"ende") {
                fenster->abfragen(true, false);
                if (wann == u"ende") {
                    QVERIFY(QTest::qWaitFor([&] { return fenster->laufsteuerung()->laeuft(); }, 120000));
                    fenster->laufsteuerung()->abfrage_abbrechen();
                }
            }
            laufen_lassen(ms);
            fenster->close();
            QVERIFY(!fenster->isVisible());
            fenster.reset();
        }
        browser::profile_abbauen();
        std::printf("kind beendet\n");
        std::fflush(stdout);
    }
};

QTEST_MAIN(TestBeendenGrosserBestand)
#include "test_beenden_grosser_bestand.moc"

// The window's first fill over a large store: the window is there before the rows, says that
// the list is being loaded, keeps the commands on rows back, and then shows the whole list with
// the filters chosen meanwhile; a smaller store and the quiet run fill at once.
#include "artikelliste/artikelliste.h"
#include "bib/datenordner.h"
#include "browser/profile.h"
#include "bib/sprache.h"
#include "db/datenbank.h"
#include "mainwindow/hauptfenster.h"
#include "schrittleiste/schrittleiste.h"
#include "sprache/sprache.h"
#include "tabellen/zoomtabelle.h"
#include "vokabular/vokabular.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

namespace {

template <typename T>
T* teil(const QObject& wurzel, const char* name) {
    return wurzel.findChild<T*>(QString::fromLatin1(name));
}

// `anzahl` sources, two to each own number, so the grouped list shows half as many rows.
// The captions of the table's header.
QStringList kopf(const QTableWidget& tabelle) {
    QStringList namen;
    for (int i = 0; i < tabelle.columnCount(); ++i)
        namen << (tabelle.horizontalHeaderItem(i) ? tabelle.horizontalHeaderItem(i)->text() : QString());
    return namen;
}

void quellen_anlegen(int anzahl) {
    db::Datenbank datenbank;
    for (int i = 0; i < anzahl; ++i)
        datenbank.con.ausfuehren(
            u"INSERT INTO artikel (eigene_nummer, nummer_schluessel, bezeichnung, url, sortierung) VALUES (?, ?, ?, ?, ?)",
            {QStringLiteral("A-%1").arg(100 + i / 2), QStringLiteral("a-%1").arg(100 + i / 2),
             QStringLiteral("Artikel %1").arg(i / 2), QStringLiteral("https://www.shop-%1.test/p/%2").arg(i % 2).arg(i),
             qint64(i)});
    datenbank.con.commit();
}

artikelliste::Artikelliste& liste_von(Hauptfenster& fenster) {
    return *teil<artikelliste::Artikelliste>(fenster, "artikelliste");
}

// Waits for the list's reload signal; the bound only ends a broken test.
bool geladen_abwarten(QSignalSpy& geladen) { return !geladen.isEmpty() || geladen.wait(60000); }

}  // namespace

class TestFensterErstesLaden : public QObject {
    Q_OBJECT

    qint64 schwelle_vorher_ = artikelliste::Artikelliste::erstes_laden_nebenher_ab;

private slots:
    void init() { artikelliste::Artikelliste::erstes_laden_nebenher_ab = 6; }
    void cleanup() { artikelliste::Artikelliste::erstes_laden_nebenher_ab = schwelle_vorher_; }

    // The window's list looks at the store's data version every two seconds at most, from its
    // start on: what another window writes shows without a click.
    void datenstand_beobachtet() {
        testbib::Fensterordner ordner;
        quellen_anlegen(2);
        Hauptfenster fenster(false);
        auto* wecker = liste_von(fenster).findChild<QTimer*>(QStringLiteral("datenstandwecker"));
        QVERIFY(wecker);
        QVERIFY(wecker->isActive());
        QVERIFY(!wecker->isSingleShot());
        QVERIFY2(wecker->interval() > 0 && wecker->interval() <= 2000, qPrintable(QString::number(wecker->interval())));
    }

    // At the threshold the rows come after the window; one source fewer, they are in at once.
    void erste_fuellung_data() {
        QTest::addColumn<int>("quellen");
        QTest::addColumn<bool>("nebenher");
        QTest::newRow("an der Schwelle") << 6 << true;
        QTest::newRow("darüber") << 10 << true;
        QTest::newRow("eine darunter") << 5 << false;
    }
    void erste_fuellung() {
        QFETCH(int, quellen);
        QFETCH(bool, nebenher);
        testbib::Fensterordner ordner;
        quellen_anlegen(quellen);
        Hauptfenster fenster(false);
        auto& liste = liste_von(fenster);
        QSignalSpy geladen(&liste, &artikelliste::Artikelliste::liste_geladen);
        auto* tabelle = teil<tabellen::ZoomTabelle>(fenster, "tabelle");
        auto* zaehler = teil<QLabel>(fenster, "zaehler");
        auto* loeschen = teil<QPushButton>(fenster, "btn_loeschen");
        auto* shop = teil<QComboBox>(fenster, "filter_shop");
        QVERIFY(tabelle && zaehler && loeschen && shop);
        const int gruppen = (quellen + 1) / 2;

        QCOMPARE(liste.laedt_erstmals(), nebenher);
        if (nebenher) {
            // Nothing of the rows yet, and the list says why.
            QCOMPARE(tabelle->rowCount(), 0);
            QVERIFY(geladen.isEmpty());
            QCOMPARE(zaehler->text(), QStringLiteral("Artikelliste wird geladen …"));
            auto* hinweis = teil<QLabel>(*tabelle, "ladehinweis");
            QVERIFY(hinweis);
            QCOMPARE(hinweis->text(), QStringLiteral("Artikelliste wird geladen …"));
            QVERIFY(!hinweis->isHidden());
            // Under the header of the view the rows come in (the combined one by default), which
            // stays the same once they are in.
            const QStringList kopf_beim_laden = kopf(*tabelle);
            QCOMPARE(kopf_beim_laden.size(), vokabular::GRUPPEN_SPALTEN().size());
            QCOMPARE(kopf_beim_laden.value(1), vokabular::GRUPPEN_SPALTEN().value(1));
            // The list's page is up, not the start page of an empty store.
            QVERIFY(!liste.filterleiste()->isHidden());
            QCOMPARE(teil<QStackedWidget>(fenster, "stapel")->currentIndex(), 1);
            QVERIFY(!loeschen->isEnabled());
            QVERIFY(!teil<QPushButton>(fenster, "btn_filter_weg")->isEnabled());
            // The retailer choices are read beside the window too: "all" until they are in.
            QCOMPARE(shop->count(), 1);
            QCOMPARE(shop->itemText(0), QStringLiteral("Alle Händler"));
            // The stage bar counts from the rows: hidden until they are in.
            QVERIFY(teil<schrittleiste::Schrittleiste>(fenster, "schrittleiste")->isHidden());
            QVERIFY(geladen_abwarten(geladen));
            QVERIFY(hinweis->isHidden());
            QCOMPARE(kopf(*tabelle), kopf_beim_laden);
        }
        QVERIFY(!liste.laedt_erstmals());
        QCOMPARE(tabelle->rowCount(), gruppen);
        QVERIFY(zaehler->text().contains(QStringLiteral("%1 Quellen").arg(quellen)));
        QVERIFY(!zaehler->text().contains(QStringLiteral("geladen")));
        // Both retailers with their counts, whichever read came first.
        QTRY_COMPARE_WITH_TIMEOUT(shop->count(), 3, 60000);
        QCOMPARE(shop->itemText(1), QStringLiteral("shop-0.test  (%1)").arg((quellen + 1) / 2));
        QCOMPARE(shop->currentIndex(), 0);
        // One load, the first fill's, also where the theme's reload asked meanwhile.
        if (nebenher) {
            QCOMPARE(geladen.count(), 1);
            // The rows can be selected and acted on now.
            tabelle->selectRow(0);
            QVERIFY(loeschen->isEnabled());
        }
    }

    // What the user chooses while the rows are read applies once they are in, without a read
    // of its own on the window's thread.
    void suche_waehrend_des_ladens() {
        testbib::Fensterordner ordner;
        quellen_anlegen(12);
        Hauptfenster fenster(false);
        auto& liste = liste_von(fenster);
        QVERIFY(liste.laedt_erstmals());
        QSignalSpy geladen(&liste, &artikelliste::Artikelliste::liste_geladen);
        teil<QLineEdit>(fenster, "suche")->setText(QStringLiteral("A-103"));
        fenster.tabelle_laden();
        QVERIFY(liste.laedt_erstmals());
        QCOMPARE(liste.tabelle()->rowCount(), 0);
        QVERIFY(geladen.isEmpty());
        QVERIFY(geladen_abwarten(geladen));
        QCOMPARE(geladen.count(), 1);
        QCOMPARE(liste.tabelle()->rowCount(), 1);
    }

    // A write of the own connection while the rows are read makes the read stale: the list
    // then reads itself and shows the new source.
    void schreiben_waehrend_des_ladens() {
        testbib::Fensterordner ordner;
        quellen_anlegen(8);
        Hauptfenster fenster(false);
        auto& liste = liste_von(fenster);
        QVERIFY(liste.laedt_erstmals());
        QSignalSpy geladen(&liste, &artikelliste::Artikelliste::liste_geladen);
        fenster.db->con.ausfuehren(
            u"INSERT INTO artikel (eigene_nummer, nummer_schluessel, url, sortierung) VALUES ('Z-1', 'z-1', 'https://z.test/1', 99)");
        fenster.db->con.commit();
        QVERIFY(geladen_abwarten(geladen));
        QVERIFY(!liste.laedt_erstmals());
        QCOMPARE(liste.tabelle()->rowCount(), 5);
    }

    // The quiet scheduled run starts at once from the rows: it never waits for a read.
    void stiller_lauf_fuellt_sofort() {
        testbib::Fensterordner ordner;
        quellen_anlegen(10);
        Hauptfenster fenster(true);
        auto& liste = liste_von(fenster);
        QVERIFY(!liste.laedt_erstmals());
        QCOMPARE(liste.tabelle()->rowCount(), 5);
    }

    // The start maps the folder of every profile, a training copy that no source uses too.
    void profilordner_beim_start() {
        testbib::Fensterordner ordner;
        quellen_anlegen(2);
        {
            db::Datenbank datenbank;
            datenbank.con.ausfuehren(
                u"INSERT INTO browserprofil (name, ordner) VALUES ('Schulung \u2013 Nord', 'browser_schulung_nord')");
            datenbank.con.commit();
        }
        Hauptfenster fenster(false);
        const auto& zuordnung = browser::ordnerzuordnung();
        const auto eintrag = zuordnung.find(QStringLiteral("Schulung \u2013 Nord"));
        QVERIFY(eintrag != zuordnung.end());
        QCOMPARE(eintrag->second, QStringLiteral("browser_schulung_nord"));
    }

    // A window closed while the rows are read leaves nothing behind that calls into it.
    void schliessen_waehrend_des_ladens() {
        testbib::Fensterordner ordner;
        quellen_anlegen(10);
        {
            Hauptfenster fenster(false);
            QVERIFY(liste_von(fenster).laedt_erstmals());
        }
        // The read ends after the window: its answer finds no list.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(60000));
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void englisch() {
        testbib::Fensterordner ordner;
        quellen_anlegen(6);
        sprache::programmordner_setzen(QString());
        const testbib::Sprache englisch(QStringLiteral("en"));
        {
            Hauptfenster fenster(false);
            auto& liste = liste_von(fenster);
            QVERIFY(liste.laedt_erstmals());
            QCOMPARE(teil<QLabel>(fenster, "zaehler")->text(), QStringLiteral("Loading the article list …"));
            QCOMPARE(teil<QLabel>(*liste.tabelle(), "ladehinweis")->text(), QStringLiteral("Loading the article list …"));
        }
        QVERIFY(QThreadPool::globalInstance()->waitForDone(60000));
        QCoreApplication::processEvents();
    }
};

QTEST_MAIN(TestFensterErstesLaden)
#include "test_fenster_erstes_laden.moc"

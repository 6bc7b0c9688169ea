// The first keys after "Artikel anlegen": typed at once after the click, before the article
// window is shown and active, they land in its number field, none lost and none in the main
// window; keys typed once it is active land there as ever. The first keys after a start land
// in the window's first field (the search, or the start page's search on an empty store), not
// on the header's buttons, and after a tour that changed the page in a control of the page
// shown.
#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "mainwindow/hauptfenster.h"
#include "picker/artikeldialog.h"
#include "rundgang/rundgang.h"
#include "tutorials/tutorials.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

picker::ArtikelDialog* artikelfenster() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<picker::ArtikelDialog*>(w); d && d->isVisible()) return d;
    return nullptr;
}

// A store as a second start finds it: the tour seen, `artikel` articles.
void bestand(int artikel) {
    db::Datenbank d;
    d.einstellung_setzen(s("tour_gemacht"), s("1"));
    for (int i = 0; i < artikel; ++i)
        d.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, bezeichnung, url) VALUES (?, ?, ?)",
                         {s("E-%1").arg(i), s("Pommes frites 9 mm, Sorte %1").arg(i), s("https://www.shop-a.test/p/%1").arg(i)});
    d.con.commit();
    d.schliessen();
}

}  // namespace

class TestErsteTasten : public QObject {
    Q_OBJECT

private slots:
    void tasten_gleich_nach_dem_klick_data() {
        QTest::addColumn<QString>("knopf");
        QTest::addColumn<QString>("tasten");
        QTest::newRow("Neu, Nummer") << s("btn_neu") << s("X-1");
        QTest::newRow("Neu, lange Nummer") << s("btn_neu") << s("100482-ab 7");
        QTest::newRow("Von Hand anlegen") << s("leer_knopf") << s("X-1");
    }
    void tasten_gleich_nach_dem_klick() {
        QFETCH(QString, knopf);
        QFETCH(QString, tasten);
        testbib::Datenordner ordner;
        {
            db::Datenbank d;
            d.einstellung_setzen(s("tour_gemacht"), s("1"));
            d.schliessen();
        }
        basis::TestUhr uhr;
        testbib::Antworten antworten;
        Hauptfenster fenster(false);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowActive(&fenster));
        auto* anlegen = fenster.findChild<QPushButton*>(knopf);
        QVERIFY(anlegen);
        anlegen->setFocus();
        anlegen->click();
        QPointer<picker::ArtikelDialog> dialog = artikelfenster();
        QVERIFY(dialog);
        // Typed before the window is active: the events go to the main window.
        QVERIFY(!dialog->isActiveWindow());
        QWidget* ziel = QApplication::focusWidget() ? QApplication::focusWidget() : &fenster;
        QVERIFY(ziel->window() == &fenster);
        QTest::keyClicks(ziel, tasten);
        QTRY_VERIFY(dialog->isActiveWindow());
        QCOMPARE(dialog->feld_nummer->text(), tasten);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog->feld_nummer));
        // And on: what follows lands there too.
        QTest::keyClicks(QApplication::focusWidget(), s("9"));
        QCOMPARE(dialog->feld_nummer->text(), tasten + s("9"));
        QCOMPARE(antworten.gefragt().size(), 0);
        dialog->reject();
    }

    void nach_dem_start_data() {
        QTest::addColumn<int>("artikel");
        QTest::addColumn<QString>("feld");
        QTest::newRow("mit Artikeln") << 3 << s("suche");
        QTest::newRow("leerer Bestand") << 0 << s("start_begriff");
    }
    void nach_dem_start() {
        QFETCH(int, artikel);
        QFETCH(QString, feld);
        testbib::Datenordner ordner;
        bestand(artikel);
        basis::TestUhr uhr;
        testbib::Antworten antworten;
        Hauptfenster fenster(false);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowActive(&fenster));
        QWidget* fokus = QApplication::focusWidget();
        QVERIFY(fokus);
        QCOMPARE(fokus->objectName(), feld);
        QTest::keyClicks(fokus, s("Sorte"));
        QCOMPARE(qobject_cast<QLineEdit*>(fokus)->text(), s("Sorte"));
    }

    // The retailer tour ends on the retailer page, where the search the keyboard was in before
    // is hidden: the page's own first control takes the keys, not the header's notices bell.
    void nach_dem_haendlerrundgang() {
        testbib::Datenordner ordner;
        bestand(3);
        basis::TestUhr uhr;
        testbib::Antworten antworten;
        Hauptfenster fenster(false);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowActive(&fenster));
        auto* tutorials = fenster.findChild<tutorials::Tutorials*>();
        QVERIFY(tutorials);
        tutorials->programm_rundgang(s("haendler"));
        QPointer<rundgang::Rundgang> tour = tutorials->laufender_rundgang();
        QVERIFY(tour);
        while (tour && !tour->beendet()) tour->weiter();
        QWidget* fokus = QApplication::focusWidget();
        QVERIFY(fokus);
        QVERIFY2(fokus->isVisible() && fokus->window() == &fenster, qPrintable(fokus->objectName()));
        QCOMPARE(fokus->objectName(), s("shoptabelle"));
    }
};

QTEST_MAIN(TestErsteTasten)
#include "test_erste_tasten.moc"

// The tutorials' second entry: the article window for a new article in its guided mode, after
// the dialog has gone; a second choice brings the open window back instead of a second one.
#include "tutorials_umfeld.h"

#include "bib/webtest.h"
#include "picker/artikeldialog.h"
#include "rundgang/rundgang.h"

#include <QPushButton>
#include <QtTest>

using tutorialtest::Dialogwache;
using tutorialtest::s;
using tutorialtest::Umfeld;

class TestTutorialsArtikel : public QObject {
    Q_OBJECT

private slots:
    void gefuehrter_erster_artikel() {
        Umfeld u(s("0"));
        Dialogwache wache([](QDialog* d) { d->findChild<QPushButton*>(s("tutorial_2"))->click(); });
        u.fenster->tutorial_hub();
        QCOMPARE(wache.geoeffnet, 1);
        // Not before the hand-over: the dialog has gone first.
        u.uhr->vorspulen(tutorials::Tutorials::UEBERGABE_MS - 1);
        QVERIFY(!u.fenster->findChild<picker::ArtikelDialog*>());
        u.uhr->vorspulen(1);
        const auto dialoge = u.fenster->findChildren<picker::ArtikelDialog*>();
        QCOMPARE(dialoge.size(), 1);
        QPointer<picker::ArtikelDialog> artikel = dialoge.first();
        QVERIFY(artikel->isVisible());
        QVERIFY(!artikel->isModal());
        QVERIFY(artikel->_tutorial);
        QVERIFY(!artikel->artikel_id);
        // Its own tour follows, as in the guided mode.
        u.uhr->vorspulen(350);
        QVERIFY(artikel->_artikel_tour);
        qobject_cast<rundgang::Rundgang*>(artikel->_artikel_tour.data())->beenden();
        // The guided article is no main-window tour: the mark stays.
        QCOMPARE(u.mark(), s("0"));
        QVERIFY(!u.tutorials->laufender_rundgang());

        // Chosen again while it is open (and minimised): the same window comes back.
        artikel->showMinimized();
        QVERIFY(artikel->isMinimized());
        u.fenster->tutorial_hub();
        QCOMPARE(wache.geoeffnet, 2);
        u.uhr->vorspulen(tutorials::Tutorials::UEBERGABE_MS);
        QCOMPARE(u.fenster->findChildren<picker::ArtikelDialog*>().size(), 1);
        QVERIFY(artikel);
        QVERIFY(!artikel->isMinimized());
        QVERIFY(artikel->isVisible());
        artikel->reject();
    }
};

KELVARO_WEBTEST_MAIN(TestTutorialsArtikel)
#include "test_tutorials_artikel.moc"

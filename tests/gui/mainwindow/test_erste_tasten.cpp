// The first keys after "Artikel anlegen": typed at once after the click, before the article
// window is shown and active, they land in its number field, none lost and none in the main
// window; keys typed once it is active land there as ever.
#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "mainwindow/hauptfenster.h"
#include "picker/artikeldialog.h"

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
};

QTEST_MAIN(TestErsteTasten)
#include "test_erste_tasten.moc"

// The main list in English on a 1024×600 and a 1366×768 screen with the details shown: the
// cheapest offer stays in view (see hauptliste_pruefung.h). English from the start, as the
// list's columns take their captions once per process.
#include "bib/datenordner.h"
#include "bib/webtest.h"
#include "browser/profile.h"
#include "hauptliste_pruefung.h"
#include "zwei_schirme.h"
#include "sprache/sprache.h"
#include "theme/farben.h"

#include <QApplication>
#include <QtTest>

#include <memory>

class TestWebHauptlisteEnglisch : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;

private slots:
    void initTestCase() {
        sprache::programmordner_setzen(QString());
        QCOMPARE(sprache::waehlen(QStringLiteral("en")), QStringLiteral("en"));
        // Under the program's style sheet: its titles are capitals, wider than the plain style's.
        theme::anwenden(qobject_cast<QApplication*>(QCoreApplication::instance()), false);
    }
    void init() { ordner = std::make_unique<testbib::Datenordner>(); }
    void cleanup() { ordner.reset(); }
    void cleanupTestCase() {
        qApp->setStyleSheet(QString());
        sprache::waehlen(QStringLiteral("de"));
        browser::profile_abbauen();
    }

    void guenstigster_im_blick_data() {
        QTest::addColumn<int>("schirm");
        QTest::addColumn<bool>("vom_haendlerreiter");
        QTest::addColumn<bool>("nach_nutzerbreite");
        QTest::newRow("1024x600 en") << 0 << false << false;
        QTest::newRow("1366x768 en") << 1 << false << false;
        QTest::newRow("1024x600 en vom Haendlerreiter") << 0 << true << false;
        QTest::newRow("1366x768 en vom Haendlerreiter") << 1 << true << false;
        QTest::newRow("1024x600 en nach Nutzerbreite") << 0 << false << true;
    }
    void guenstigster_im_blick() {
        QFETCH(int, schirm);
        QFETCH(bool, vom_haendlerreiter);
        QFETCH(bool, nach_nutzerbreite);
        testbib::guenstigster_im_blick(schirm, vom_haendlerreiter, nach_nutzerbreite);
    }

    void erster_start_wie_spaeter_data() {
        QTest::addColumn<int>("schirm");
        QTest::newRow("1024x600 en") << 0;
        QTest::newRow("1366x768 en") << 1;
    }
    void erster_start_wie_spaeter() {
        QFETCH(int, schirm);
        testbib::erster_start_wie_spaeter(schirm);
    }
};

int main(int argc, char** argv) { return testbib::mit_zwei_schirmen<TestWebHauptlisteEnglisch>(argc, argv); }

#include "test_web_hauptliste_englisch.moc"

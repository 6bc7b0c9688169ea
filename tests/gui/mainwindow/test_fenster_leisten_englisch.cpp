// The filter bar and the status row of the main window in English, whose captions and counts
// are longer than the German ones: the same layout on both screens.
#include "bib/datenordner.h"
#include "leistenpruefung.h"
#include "sprache/sprache.h"

#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

class TestFensterLeistenEnglisch : public QObject {
    Q_OBJECT

    // A modal window still open at the next tick of the watch is closed, so a test fails
    // instead of waiting for a user.
    QTimer wache;
    QPointer<QWidget> modal_gesehen;

private slots:
    void initTestCase() {
        // Before the first window: its texts are taken once.
        sprache::programmordner_setzen(QString());
        QCOMPARE(sprache::waehlen(QStringLiteral("en")), QStringLiteral("en"));
        connect(&wache, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal == modal_gesehen) {
                if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
                else modal->close();
            }
            modal_gesehen = modal;
        });
        wache.start(250);
    }
    void cleanupTestCase() { sprache::waehlen(QStringLiteral("de")); }

    void filterleiste_data() { leistenpruefung::bildschirme(); }
    void filterleiste() {
        QFETCH(QSize, groesse);
        QFETCH(int, bildschirm);
        QFETCH(int, reihen);
        testbib::Fensterordner ordner;
        leistenpruefung::laden_anlegen();
        Hauptfenster fenster(false);
        QVERIFY(leistenpruefung::zeigen(fenster, groesse));
        // The window is English indeed.
        QCOMPARE(leistenpruefung::teil<QPushButton>(fenster, "btn_filter_weg")->text(), sprache::t("Zurücksetzen"));
        QVERIFY(sprache::t("Zurücksetzen") != QStringLiteral("Zurücksetzen"));
        leistenpruefung::filterleiste_pruefen(fenster, bildschirm, reihen);
    }

    void liste_mit_filter_data() { leistenpruefung::bildschirme(); }
    void liste_mit_filter() {
        QFETCH(QSize, groesse);
        testbib::Fensterordner ordner;
        leistenpruefung::grossen_laden_anlegen();
        Hauptfenster fenster(false);
        QVERIFY(leistenpruefung::zeigen(fenster, groesse));
        leistenpruefung::liste_mit_filter_pruefen(fenster, groesse.width() < 1100 ? 6 : 8);
    }

    void statuszeile_data() { leistenpruefung::bildschirme(); }
    void statuszeile() {
        QFETCH(QSize, groesse);
        testbib::Fensterordner ordner;
        leistenpruefung::laden_anlegen();
        Hauptfenster fenster(false);
        QVERIFY(leistenpruefung::zeigen(fenster, groesse));
        const QString adresse = QStringLiteral("www.gastro-einkaufsgemeinschaft-grosshandel-nord.de");
        leistenpruefung::statuszeile_pruefen(
            fenster, {QStringLiteral("Price check running: 705 of 30,000 articles · ") + adresse +
                          QStringLiteral("/products/coffee · the browser is still starting, the first page takes a "
                                         "little longer · about 705 min. left"),
                      QStringLiteral("Price check cancelled. Results read so far are kept. 1,204 prices changed, 37 "
                                     "sources with problems, 12 new anomalies, e-mail report being sent, local backup "
                                     "made, ") +
                          adresse + QStringLiteral(" reports a blocking page")});
    }
};

QTEST_MAIN(TestFensterLeistenEnglisch)
#include "test_fenster_leisten_englisch.moc"

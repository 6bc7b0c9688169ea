// Work windows: one per key, the second request brings the open one forward, the finished
// callback runs once after the key is free, destroyed windows free their key.
#include "arbeitsfenster/arbeitsfenster.h"

#include "basis/uhr.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTest>

#include <memory>

class TestArbeitsfenster : public QObject {
    Q_OBJECT

    // The dialogs' parent, as the main window is theirs.
    std::unique_ptr<QWidget> eltern;
    std::unique_ptr<arbeitsfenster::Register> fenster;

private slots:
    void init() {
        eltern = std::make_unique<QWidget>();
        fenster = std::make_unique<arbeitsfenster::Register>();
    }
    void cleanup() {
        fenster.reset();
        eltern.reset();
    }

    // Keys typed at once after the command, before the new window is active, land in its
    // focus widget in their order, and no shortcut of the window they came to fires; the quit
    // key stays the program's. Once the new window is active, after a click or at the bound,
    // keys go where they are typed again.
    void tasten_vor_dem_zeigen_data() {
        QTest::addColumn<QString>("vorher");
        QTest::addColumn<bool>("weitergegeben");
        QTest::newRow("sofort") << QString() << true;
        QTest::newRow("nach dem Aktivieren") << QStringLiteral("aktiv") << false;
        QTest::newRow("nach einem Klick") << QStringLiteral("klick") << false;
        QTest::newRow("kurz vor der Grenze") << QStringLiteral("1499") << true;
        QTest::newRow("an der Grenze") << QStringLiteral("1500") << false;
    }
    void tasten_vor_dem_zeigen() {
        QFETCH(QString, vorher);
        QFETCH(bool, weitergegeben);
        basis::TestUhr uhr;
        // The button that opened the window keeps the focus of its own window.
        auto* knopf = new QPushButton(QStringLiteral("Artikel anlegen"), eltern.get());
        int kuerzel = 0;
        int beenden = 0;
        auto* kurz = new QShortcut(QKeySequence(Qt::Key_X), eltern.get());
        connect(kurz, &QShortcut::activated, this, [&] { ++kuerzel; });
        auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), eltern.get());
        quit->setContext(Qt::ApplicationShortcut);
        connect(quit, &QShortcut::activated, this, [&] { ++beenden; });
        eltern->show();
        QVERIFY(QTest::qWaitForWindowActive(eltern.get()));
        knopf->setFocus();

        auto* dialog = new QDialog(eltern.get());
        auto* nummer = new QLineEdit(dialog);
        nummer->setFocus();
        fenster->_arbeitsfenster_zeigen(QStringLiteral("artikel:neu"), dialog);
        if (vorher == u"aktiv") {
            // Asked of the window itself: Qt counts a transient dialog as active with its parent.
            QTRY_VERIFY(dialog->isActiveWindow());
            eltern->activateWindow();
            QTRY_VERIFY(eltern->isActiveWindow());
            knopf->setFocus();
        } else if (vorher == u"klick") {
            QTest::mouseClick(knopf, Qt::LeftButton);
        } else if (!vorher.isEmpty()) {
            uhr.vorspulen(vorher.toInt());
        }
        QVERIFY(!dialog->isActiveWindow());
        QWidget* ziel = QApplication::focusWidget() ? QApplication::focusWidget() : knopf;
        QCOMPARE(ziel, static_cast<QWidget*>(knopf));
        QTest::keyClicks(ziel, QStringLiteral("X-1"));
        QTest::keyClick(ziel, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(beenden, 1);
        if (weitergegeben) {
            QCOMPARE(nummer->text(), QStringLiteral("X-1"));
            QCOMPARE(kuerzel, 0);
        } else {
            QVERIFY(nummer->text().isEmpty());
            QCOMPARE(kuerzel, 1);
        }
        // Once the window is active, what is typed there lands there as ever.
        dialog->activateWindow();
        QTRY_VERIFY(dialog->isActiveWindow());
        nummer->clear();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
        QCOMPARE(nummer->text(), QStringLiteral("7"));
        dialog->reject();
    }

    void einer_je_schluessel() {
        int rufe = 0;
        QList<int> ergebnisse;
        auto* erster = new QDialog(eltern.get());
        erster->setModal(true);
        QCOMPARE(fenster->_arbeitsfenster_zeigen(QStringLiteral("artikel:7"), erster,
                                                 [&](int e, QDialog* d) {
                                                     ++rufe;
                                                     ergebnisse << e;
                                                     QCOMPARE(d, erster);
                                                     // The key is free inside the callback.
                                                     QVERIFY(!fenster->_arbeitsfenster_aktivieren(QStringLiteral("artikel:7")));
                                                 }),
                 erster);
        QVERIFY(erster->isVisible());
        QVERIFY(!erster->isModal());
        QCOMPARE(erster->windowModality(), Qt::NonModal);
        QVERIFY(erster->testAttribute(Qt::WA_DeleteOnClose));

        // A second dialog for the same key is closed and deleted; its callback never runs.
        QPointer<QDialog> zweiter = new QDialog(eltern.get());
        int zweiter_rufe = 0;
        erster->showMaximized();
        QCOMPARE(fenster->_arbeitsfenster_zeigen(QStringLiteral("artikel:7"), zweiter, [&](int, QDialog*) { ++zweiter_rufe; }),
                 erster);
        QVERIFY(!erster->isMaximized());
        QTRY_VERIFY(zweiter.isNull());
        // The registered one passed again: brought forward, not closed, no second callback.
        QCOMPARE(fenster->_arbeitsfenster_zeigen(QStringLiteral("artikel:7"), erster), erster);
        QVERIFY(erster->isVisible());

        // Another key is independent.
        auto* anderer = new QDialog(eltern.get());
        QCOMPARE(fenster->_arbeitsfenster_zeigen(QStringLiteral("artikel:8"), anderer), anderer);
        QVERIFY(erster->isVisible() && anderer->isVisible());

        QPointer<QDialog> weg(erster);
        erster->reject();
        QCOMPARE(rufe, 1);
        QCOMPARE(ergebnisse, QList<int>{0});
        QCOMPARE(zweiter_rufe, 0);
        QTRY_VERIFY(weg.isNull());
        QVERIFY(!fenster->_arbeitsfenster_aktivieren(QStringLiteral("artikel:7")));
        QVERIFY(fenster->_arbeitsfenster_aktivieren(QStringLiteral("artikel:8")));
    }

    // Own result codes pass on unchanged.
    void eigener_ergebniscode() {
        int ergebnis = -1;
        auto* d = new QDialog(eltern.get());
        fenster->_arbeitsfenster_zeigen(QStringLiteral("artikel:neu"), d, [&](int e, QDialog*) { ergebnis = e; });
        d->done(3);
        QCOMPARE(ergebnis, 3);
    }

    // A window destroyed without finishing frees its key silently.
    void zerstoertes_fenster() {
        auto* d = new QDialog(eltern.get());
        fenster->_arbeitsfenster_zeigen(QStringLiteral("stammdaten:A-1"), d);
        d->blockSignals(true);  // no finished signal reaches the registry
        delete d;
        QVERIFY(!fenster->_arbeitsfenster_aktivieren(QStringLiteral("stammdaten:A-1")));
        auto* neu = new QDialog(eltern.get());
        QCOMPARE(fenster->_arbeitsfenster_zeigen(QStringLiteral("stammdaten:A-1"), neu), neu);
    }

    // Before a restore every open window closes as cancelled, each callback runs once, and
    // the keys are free again.
    void alle_schliessen() {
        QList<int> ergebnisse;
        QPointer<QDialog> a = new QDialog(eltern.get());
        QPointer<QDialog> b = new QDialog(eltern.get());
        fenster->_arbeitsfenster_zeigen(QStringLiteral("artikel:1"), a, [&](int e, QDialog*) { ergebnisse << e; });
        fenster->_arbeitsfenster_zeigen(QStringLiteral("auswertung"), b, [&](int e, QDialog*) { ergebnisse << e; });
        fenster->alle_schliessen();
        QCOMPARE(ergebnisse, (QList<int>{QDialog::Rejected, QDialog::Rejected}));
        QVERIFY(!fenster->offen_mit(QString()));
        QTRY_VERIFY(a.isNull() && b.isNull());
        // Nothing open: nothing to do.
        fenster->alle_schliessen();
        QCOMPARE(ergebnisse.size(), 2);
    }
};

QTEST_MAIN(TestArbeitsfenster)
#include "test_arbeitsfenster.moc"

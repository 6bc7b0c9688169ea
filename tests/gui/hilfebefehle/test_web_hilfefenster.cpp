// The manual and the first-steps guide as the help commands show them: one manual at a time,
// the guide beside the main window with its follow-ups on closing, the windows its buttons
// open taking input meanwhile, and the main window's ways into the help commands.
#include "arbeitsfenster/arbeitsfenster.h"
#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "bib/scheinlauf.h"
#include "bib/webtest.h"
#include "db/datenbank.h"
#include "hilfe/einrichtungshilfe.h"
#include "hilfe/handbuchfenster.h"
#include "hilfebefehle/hilfebefehle.h"
#include "mainwindow/hauptfenster.h"
#include "picker/artikeldialog.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QWindow>

#include <memory>

namespace {

// Decodes the literal as UTF-8, so texts with umlauts or "…" compare equal to what the windows
// show.
QString s(const char* text) { return QString::fromUtf8(text); }

// The call-to-action button of the guide's page `seite` (0-based).
QPushButton* seitenknopf(hilfe::EinrichtungsHilfe& hilfe, int seite) {
    // QStackedWidget::widget() gives null for an index outside the stack, and findChild() gives
    // null for a page without a button, so the result may be null. With several buttons on a page
    // the first one found would be taken.
    QWidget* w = hilfe.stapel()->widget(seite);
    return w ? w->findChild<QPushButton*>() : nullptr;
}

// Lists the windows of type T below `eltern` that are on screen. A closed window stays a child
// until its deferred deletion runs, so a plain findChildren() could still count it; the visibility
// check leaves it out. A minimised window still counts as visible.
template <typename T>
QList<T*> offene(QWidget& eltern) {
    QList<T*> ergebnis;
    for (T* f : eltern.findChildren<T*>())
        if (f->isVisible()) ergebnis << f;
    return ergebnis;
}

}  // namespace

// Qt Test runs init() and cleanup() around each test function and around each data row, so no row
// sees the windows, database or call log of another.
class TestHilfefenster : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<db::Datenbank> db;
    // A bare parent that is never shown. The help windows are top-level windows of their own and
    // become visible all the same.
    std::unique_ptr<QWidget> fenster;
    std::unique_ptr<arbeitsfenster::Register> register_;
    // Log of the callbacks in the order they ran, so a test can check both which follow-ups came
    // and their sequence.
    QStringList gerufen;

    // Builds the help commands on the bare fixture, with callbacks that only write to `gerufen`.
    // It hands over raw pointers and lambdas holding `this`, so the result must go before
    // cleanup() runs; the tests keep it in a local variable for that.
    std::unique_ptr<hilfebefehle::Hilfebefehle> befehle() {
        hilfebefehle::Hilfebefehle::Anbindung a;
        a.fenster = fenster.get();
        a.db = db.get();
        a.arbeitsfenster = register_.get();
        a.schritte_anzeigen = [this] { gerufen << s("schritte"); };
        a.tutorial_hub = [this] { gerufen << s("tutorials"); };
        a.artikel_anlegen = [this] { gerufen << s("artikel_anlegen"); };
        return std::make_unique<hilfebefehle::Hilfebefehle>(std::move(a));
    }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        db = std::make_unique<db::Datenbank>();
        fenster = std::make_unique<QWidget>();
        register_ = std::make_unique<arbeitsfenster::Register>();
        gerufen.clear();
    }
    // Takes things down in reverse order of init(). Resetting `fenster` also deletes help windows
    // that are still its children, while the register and the database still exist.
    void cleanup() {
        register_.reset();
        fenster.reset();
        db.reset();
        ordner.reset();
    }

    void ein_handbuch() {
        auto hb = befehle();
        hb->handbuch_zeigen();
        QList<hilfe::HandbuchFenster*> offen = offene<hilfe::HandbuchFenster>(*fenster);
        QCOMPARE(offen.size(), 1);
        // The window deletes itself after closing, so a QPointer is needed: it turns null then,
        // where a plain pointer would dangle.
        QPointer<hilfe::HandbuchFenster> erstes = offen.first();
        QVERIFY(!erstes->isModal());
        QCOMPARE(erstes->windowModality(), Qt::NonModal);
        QVERIFY(erstes->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(erstes->parentWidget(), fenster.get());

        // The second request brings the open one back, also from minimised.
        erstes->showMinimized();
        hb->handbuch_zeigen();
        // Counts hidden children too, so a second manual that was created but not shown would also
        // fail here.
        QCOMPARE(fenster->findChildren<hilfe::HandbuchFenster*>().size(), 1);
        QVERIFY(!erstes->isMinimized());
        QVERIFY(erstes->isVisible());

        // Closed, the next request makes a new one.
        erstes->close();
        // Deletion on close is deferred to the event loop, so the check has to keep processing
        // events until the pointer is null.
        QTRY_VERIFY(erstes.isNull());
        hb->handbuch_zeigen();
        offen = offene<hilfe::HandbuchFenster>(*fenster);
        QCOMPARE(offen.size(), 1);
        offen.first()->close();
    }

    // Each row names one way to end the guide and whether the tutorials follow. Only the button on
    // the welcome page leads to them.
    void einrichtung_ende_data() {
        QTest::addColumn<QString>("weg");
        QTest::addColumn<bool>("tutorials");
        QTest::newRow("Später") << s("spaeter") << false;
        QTest::newRow("Fertig") << s("fertig") << false;
        QTest::newRow("Titelleiste") << s("schliessen") << false;
        QTest::newRow("Escape") << s("escape") << false;
        QTest::newRow("Tutorials") << s("tutorials") << true;
    }
    void einrichtung_ende() {
        QFETCH(QString, weg);
        QFETCH(bool, tutorials);
        // Declared before the help commands so that it outlives them. The delay passes only
        // through vorspulen(), so the test needs no real waiting.
        basis::TestUhr uhr;
        auto hb = befehle();
        hb->einrichtungshilfe_zeigen();
        QPointer<hilfe::EinrichtungsHilfe> hilfe = qobject_cast<hilfe::EinrichtungsHilfe*>(hb->einrichtungshilfe());
        QVERIFY(hilfe);
        QVERIFY(hilfe->isVisible());
        QVERIFY(!hilfe->isModal());
        QCOMPARE(hilfe->windowModality(), Qt::NonModal);
        QVERIFY(hilfe->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(hilfe->parentWidget(), fenster.get());
        QVERIFY(gerufen.isEmpty());

        if (weg == u"spaeter") {
            hilfe->btn_spaeter()->click();
        } else if (weg == u"fertig") {
            // One click per page: with n pages the first n - 1 clicks move on and the last one
            // ends the guide. The loop may still read the stack after that, since the closed guide
            // is deleted only later.
            for (int i = 0; i < hilfe->stapel()->count(); ++i) hilfe->btn_weiter()->click();
        } else if (weg == u"schliessen") {
            hilfe->close();
        } else if (weg == u"escape") {
            QTest::keyClick(hilfe, Qt::Key_Escape);
        } else {
            QPushButton* knopf = seitenknopf(*hilfe, 0);
            QVERIFY(knopf);
            knopf->click();
        }
        // The step bar right away, whichever way the guide ended.
        QCOMPARE(gerufen, QStringList{s("schritte")});
        // The help commands let go of the guide as soon as it ends, although the object itself may
        // live until the event loop deletes it.
        QVERIFY(!hb->einrichtungshilfe());
        // Checks the delay to the millisecond: one short of it nothing new has been called, and
        // the single millisecond after that brings the tutorials, in their row only.
        uhr.vorspulen(hilfebefehle::Hilfebefehle::RUNDGANG_VERZOEGERUNG_MS - 1);
        QCOMPARE(gerufen, QStringList{s("schritte")});
        uhr.vorspulen(1);
        QCOMPARE(gerufen, tutorials ? (QStringList{s("schritte"), s("tutorials")}) : QStringList{s("schritte")});
        // Well past the delay, nothing may be repeated or arrive late.
        uhr.vorspulen(5000);
        QCOMPARE(gerufen.size(), tutorials ? 2 : 1);
        QTRY_VERIFY(hilfe.isNull());
    }

    void eine_einrichtungshilfe() {
        auto hb = befehle();
        hb->einrichtungshilfe_zeigen();
        QPointer<QDialog> erste = hb->einrichtungshilfe();
        QVERIFY(erste);
        erste->showMinimized();
        hb->einrichtungshilfe_zeigen();
        QCOMPARE(hb->einrichtungshilfe(), erste.data());
        QCOMPARE(fenster->findChildren<hilfe::EinrichtungsHilfe*>().size(), 1);
        QVERIFY(!erste->isMinimized());
        // The guide is made anew after it closed, also before the old one is deleted.
        erste->reject();
        // No events are processed since reject(), so the old guide can still exist here. The new
        // request must not bring that one back.
        hb->einrichtungshilfe_zeigen();
        QVERIFY(hb->einrichtungshilfe());
        QVERIFY(hb->einrichtungshilfe() != erste.data());
        // One entry for the one guide that has ended so far. Minimising it and asking for it again
        // did not count as an end.
        QCOMPARE(gerufen, QStringList{s("schritte")});
        hb->einrichtungshilfe()->reject();
    }

    // --- Through the main window.

    void artikelfenster_nimmt_eingaben() {
        testbib::Antworten antworten;
        Hauptfenster haupt(false);
        // The window has to be really on screen, because the activation, focus and native key
        // events further down depend on it.
        haupt.show();
        QVERIFY(QTest::qWaitForWindowExposed(&haupt));
        auto* hb = haupt.findChild<hilfebefehle::Hilfebefehle*>(s("hilfebefehle"));
        QVERIFY(hb);
        // From the help button's menu.
        antworten.menue(s("Erste Schritte …"));
        haupt._bandknopf(s("btn_hilfe"))->click();
        auto* hilfe = qobject_cast<hilfe::EinrichtungsHilfe*>(hb->einrichtungshilfe());
        QVERIFY(hilfe);
        QVERIFY(hilfe->isVisible());
        QVERIFY(!QApplication::activeModalWidget());

        // Page 2 creates the first article.
        hilfe->btn_weiter()->click();
        QCOMPARE(hilfe->stapel()->currentIndex(), 1);
        seitenknopf(*hilfe, 1)->click();
        picker::ArtikelDialog* artikel = nullptr;
        // The pointer is assigned anew at each poll, as the dialog may appear only after some
        // events. Once the check passes, `artikel` points to the visible dialog.
        QTRY_VERIFY((artikel = haupt.findChild<picker::ArtikelDialog*>()) != nullptr && artikel->isVisible());
        QVERIFY(hilfe->isVisible());
        // Nothing blocks the article window: no modal loop runs.
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(artikel->isEnabled());

        artikel->activateWindow();
        // Activation arrives asynchronously from the window system, and the field gets the
        // keyboard focus only in the active window.
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(artikel));
        QLineEdit* feld = artikel->feld_nummer;
        feld->setFocus();
        QTest::keyClicks(feld, s("A-4711"));
        QCOMPARE(feld->text(), s("A-4711"));
        // Through the window system as well, where a modal window would hold the keys back.
        QWindow* nativ = artikel->windowHandle();
        QVERIFY(nativ);
        // These keys go to the window, which passes them to its focused field, so "-2" is appended
        // to "A-4711".
        for (const char zeichen : {'-', '2'}) QTest::keyClick(nativ, zeichen);
        QCOMPARE(feld->text(), s("A-4711-2"));

        artikel->reject();
        hilfe->reject();
    }

    // The guide's welcome button opens the main window's tutorials dialog once the guide has gone.
    void tutorials_nach_der_einrichtung() {
        {
            // The inner block stores the setting and ends this database object before the main
            // window is built.
            db::Datenbank vorher;
            vorher.einstellung_setzen(s("tour_gemacht"), s("1"));
        }
        basis::TestUhr uhr;
        testbib::Antworten antworten;
        Hauptfenster haupt(false);
        auto* hb = haupt.findChild<hilfebefehle::Hilfebefehle*>(s("hilfebefehle"));
        hb->einrichtungshilfe_zeigen();
        QPointer<QDialog> hilfe = hb->einrichtungshilfe();
        seitenknopf(*qobject_cast<hilfe::EinrichtungsHilfe*>(hilfe.data()), 0)->click();
        QVERIFY(!hilfe || !hilfe->isVisible());
        uhr.vorspulen(hilfebefehle::Hilfebefehle::RUNDGANG_VERZOEGERUNG_MS - 1);
        QVERIFY(!haupt.findChild<QDialog*>(s("tutorials")));

        QString titel;
        QTimer takt;
        // The tutorials dialog runs modally inside vorspulen(1), which returns only after the
        // dialog has closed. This real timer therefore has to be started first: it fires in the
        // dialog's own event loop, notes the title and rejects the dialog. Other modal windows are
        // passed over.
        connect(&takt, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d || d->objectName() != s("tutorials")) return;
            takt.stop();
            titel = d->windowTitle();
            d->reject();
        });
        takt.start(5);
        uhr.vorspulen(1);
        // The title stays empty if the dialog never came up, so this also proves that it opened.
        QCOMPARE(titel, s("Tutorials"));
        QVERIFY(antworten.nicht_gebaut().isEmpty());
    }

    void wege_zum_handbuch() {
        testbib::Antworten antworten;
        Hauptfenster haupt(false);
        QShortcut* f1 = nullptr;
        for (QShortcut* k : haupt.findChildren<QShortcut*>())
            if (k->key() == QKeySequence(Qt::Key_F1)) f1 = k;
        QVERIFY(f1);
        // Emitting the signal directly needs neither focus nor a visible main window, which a real
        // F1 key press would.
        emit f1->activated();
        QList<hilfe::HandbuchFenster*> offen = offene<hilfe::HandbuchFenster>(haupt);
        QCOMPARE(offen.size(), 1);
        QPointer<hilfe::HandbuchFenster> handbuch = offen.first();
        // The ribbon's button and the menu entry bring the same one back.
        QPushButton* knopf = haupt._bandknopf(s("btn_handbuch"));
        // click() does nothing on a disabled button, so it is enabled first, whatever state the
        // window gave it.
        knopf->setEnabled(true);
        knopf->click();
        antworten.menue(s("Benutzerhandbuch …"));
        haupt._bandknopf(s("btn_hilfe"))->click();
        QCOMPARE(haupt.findChildren<hilfe::HandbuchFenster*>().size(), 1);
        QVERIFY(handbuch);
        QVERIFY(antworten.nicht_gebaut().isEmpty());
        handbuch->close();
        QTRY_VERIFY(handbuch.isNull());
    }

    void aktionen_im_hauptfenster() {
        testbib::Antworten antworten;
        Hauptfenster haupt(false);
        for (int i = 1; i <= 3; ++i) {
            db::Datenbank::NeuerArtikel neu;
            neu.eigene_nummer = QStringLiteral("A-%1").arg(i);
            neu.url = QStringLiteral("https://www.shop-a.test/p/%1").arg(i);
            haupt.db->artikel_anlegen(neu);
        }
        // The articles were written straight to the database, so the table has to be loaded again
        // to hold them.
        haupt.tabelle_laden();
        auto* hb = haupt.findChild<hilfebefehle::Hilfebefehle*>(s("hilfebefehle"));
        hilfe::Aktionen aktionen = hb->_hilfe_aktionen();

        aktionen.at(s("haendler"))();
        QVERIFY(haupt.findChild<QPushButton*>(s("reiter_shops"))->isChecked());
        QCOMPARE(haupt.db->einstellung(s("reiter")), s("shops"));

        // Nothing is marked: only a run over all articles starts.
        testbib::Scheinlauffabrik fabrik;
        // Must be installed before the action runs, so that the run it starts comes from this
        // factory.
        fabrik.installieren(*haupt.laufsteuerung());
        aktionen.at(s("aktualisieren"))();
        QTRY_VERIFY(fabrik.letzter);
        // Three articles were created and none is marked, so a run over all of them has exactly 3
        // entries.
        QCOMPARE(fabrik.letzter->werte.posten.size(), std::size_t(3));
        // Reports the run as finished while everything is alive; `fabrik` is destroyed before
        // `haupt` at the end of the test.
        emit fabrik.letzter->fertig();
    }

    void rechtstexte_vom_band() {
        testbib::Antworten antworten;
        Hauptfenster haupt(false);
        QString titel;
        QTimer takt;
        connect(&takt, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d || d->objectName() != s("rechtstexte")) return;
            takt.stop();
            titel = d->windowTitle();
            d->reject();  // Escape and the title bar end it the same way
        });
        // Started before the click, because click() does not return until the modal dialog has
        // been closed by the timer.
        takt.start(5);
        QPushButton* knopf = haupt._bandknopf(s("btn_rechtliches"));
        knopf->setEnabled(true);
        knopf->click();
        QCOMPARE(titel, s("AGB & Datenschutz"));
        QVERIFY(antworten.nicht_gebaut().isEmpty());
        // The closed dialog must not remain as a hidden child of the main window.
        QVERIFY(!haupt.findChild<QDialog*>(s("rechtstexte")));
    }
};

KELVARO_WEBTEST_MAIN(TestHilfefenster)
#include "test_web_hilfefenster.moc"

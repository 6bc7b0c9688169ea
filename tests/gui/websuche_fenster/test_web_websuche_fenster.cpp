// Keys in the web search window while its page has the focus: Escape closes the window as it
// does from the term field, also from a text field of the page.
#include "bib/webtest.h"
#include "browser/profile.h"
#include "websuche_fenster/websuche_fenster.h"

#include <QApplication>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>

using websuche_fenster::WebsucheDialog;

namespace {
QString s(const char* text) { return QString::fromUtf8(text); }
}  // namespace

// Each row shows a fresh dialog, loads a page into its view, gives that view the focus and sends
// Escape to the widget that really holds it. The dialog must then finish once, as rejected.
class TestWebWebsucheFenster : public QObject {
    Q_OBJECT

private slots:
    // Runs after the last row, when the dialogs, locals of the test function, are already
    // destroyed.
    void cleanupTestCase() { browser::profile_abbauen(); }

    void escape_mit_seite_im_fokus_data() {
        QTest::addColumn<QString>("fokus_js");
        // An empty script leaves the focus on the page itself.
        QTest::newRow("seite") << QString();
        QTest::newRow("eingabefeld der seite") << s("document.getElementById('lose').focus();");
    }
    void escape_mit_seite_im_fokus() {
        QFETCH(QString, fokus_js);
        WebsucheDialog d;
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QSignalSpy fertig(&d, &QDialog::finished);
        QVERIFY(testbib::laden(*d.ansicht->page(), QUrl(s("https://www.karten-shop.test/suchfeld.html"))));

        d.ansicht->setFocus();
        // The web view may pass its focus to an inner child widget, so the key goes to whichever
        // widget has it.
        QWidget* ziel = QApplication::focusWidget();
        QVERIFY(ziel);
        QVERIFY2(ziel == d.ansicht || d.ansicht->isAncestorOf(ziel), qPrintable(ziel->metaObject()->className()));
        if (!fokus_js.isEmpty()) {
            testbib::skript(*d.ansicht->page(), fokus_js);
            // Without this wait Escape could arrive before the field is active.
            QVERIFY(testbib::warten_auf(*d.ansicht->page(), s("document.activeElement.id === 'lose'")));
        }

        QTest::keyClick(ziel, Qt::Key_Escape);
        // The web engine handles keys asynchronously, so the signal is polled for.
        QTRY_COMPARE_WITH_TIMEOUT(fertig.count(), 1, 10000);
        QCOMPARE(fertig.first().first().toInt(), int(QDialog::Rejected));
        QVERIFY(d.isHidden());
        QVERIFY(d.adresse.isEmpty());
    }
};

KELVARO_WEBTEST_MAIN(TestWebWebsucheFenster)
#include "test_web_websuche_fenster.moc"

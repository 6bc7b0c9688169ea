// The off-screen page host against the test web: a shown view renders its page, and its
// native window never lies on a screen, neither when the page's first load brings the
// engine's render widget into an already shown view nor when the view is shown later. One on
// the screen would lie over the program's windows on a desktop and take their clicks.
#include "bib/webtest.h"
#include "browser/renderansicht.h"
#include "browser/seite.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWebEngineView>
#include <QWindow>

#include <memory>

namespace {

// The program runs with Qt Quick's default renderer, with which the engine's render widget is a
// native one; the test web's software renderer would hide the fault.
const bool RENDERER = qputenv("QT_QUICK_BACKEND", "rhi");

}  // namespace

class TestWebRenderansicht : public QObject {
    Q_OBJECT

private slots:
    void cleanupTestCase() { browser::profile_abbauen(); }

    void nie_auf_dem_bildschirm_data() {
        QTest::addColumn<bool>("vor_dem_laden");
        QTest::newRow("gezeigt, dann geladen") << true;
        QTest::newRow("geladen, dann gezeigt") << false;
    }
    void nie_auf_dem_bildschirm() {
        QFETCH(bool, vor_dem_laden);
        std::unique_ptr<browser::BrowserSeite> seite(browser::neue_seite(nullptr));
        std::unique_ptr<QWebEngineView> ansicht(browser::verborgene_ansicht(seite.get()));
        if (vor_dem_laden) ansicht->show();
        QVERIFY(testbib::laden(*seite, QUrl(QStringLiteral("https://www.bild-shop.test/produkt.html"))));
        if (!vor_dem_laden) ansicht->show();

        QVERIFY(ansicht->isVisible());
        QCOMPARE(ansicht->size(), QSize(1280, 900));
        // Qt may map the window; then it lies outside every screen.
        const QWindow* fenster = ansicht->windowHandle();
        if (fenster && fenster->isVisible()) {
            for (const QScreen* schirm : QGuiApplication::screens())
                QVERIFY2(!schirm->geometry().intersects(fenster->geometry()),
                         qPrintable(QStringLiteral("the hidden view lies on the screen at %1,%2")
                                        .arg(fenster->x())
                                        .arg(fenster->y())));
        }
        ansicht->setPage(nullptr);
    }
};

KELVARO_WEBTEST_MAIN(TestWebRenderansicht)
#include "test_web_renderansicht.moc"

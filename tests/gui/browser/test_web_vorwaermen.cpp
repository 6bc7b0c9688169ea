// The engine's warm-up at start on a fresh data folder: it runs in a profile of its own that
// writes nothing, so no stored profile looks set up by it, and the profiles the user works in
// still count as set up by what was done in them.
#include "bib/webtest.h"
#include "browser/profile.h"
#include "browser/seite.h"

#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <memory>

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

const QUrl SEITE(s("https://www.anmelde-shop.test/anmelden.html"));

}  // namespace

class TestWebVorwaermen : public QObject {
    Q_OBJECT

private slots:
    void cleanupTestCase() { browser::profile_abbauen(); }

    void hinterlaesst_keine_spur() {
        // As at start: the profiles are made ahead, each in its own folder, then the engine
        // is warmed up.
        browser::ordnerzuordnung_setzen({{s("Filiale"), s("browser_filiale")}});
        browser::profile_vorwaermen({s("Filiale")});
        QVERIFY(!browser::profil_eingerichtet());
        const QPointer<QWebEnginePage> seite = browser::motor_vorwaermen();
        QVERIFY(seite);
        const QPointer<QWebEngineProfile> profil = seite->profile();
        QVERIFY(profil->isOffTheRecord());
        for (const QString& name : browser::profilnamen()) QVERIFY(browser::profil(name) != profil.data());
        QTRY_VERIFY_WITH_TIMEOUT(browser::motor_bereit(), 20000);
        // Page and profile go once the page has loaded.
        QTRY_VERIFY(seite.isNull());
        QTRY_VERIFY(profil.isNull());

        // A page in another stored profile shows when the engine has written its files; by
        // then a warm-up in "Standard" would have left its own.
        {
            std::unique_ptr<browser::BrowserSeite> zeuge(browser::neue_seite(nullptr, s("Filiale"), false));
            QVERIFY(testbib::laden(*zeuge, SEITE));
        }
        QTRY_VERIFY_WITH_TIMEOUT(browser::profil_eingerichtet(s("Filiale")), 20000);
        QVERIFY(!browser::profil_eingerichtet());

        // What the user does in "Standard" still sets it up.
        {
            std::unique_ptr<browser::BrowserSeite> eigene(browser::neue_seite(nullptr, s("Standard"), false));
            QVERIFY(testbib::laden(*eigene, SEITE));
        }
        QTRY_VERIFY_WITH_TIMEOUT(browser::profil_eingerichtet(), 20000);
    }
};

KELVARO_WEBTEST_MAIN(TestWebVorwaermen)
#include "test_web_vorwaermen.moc"

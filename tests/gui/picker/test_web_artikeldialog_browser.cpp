// The article dialog's browser pane against the test web: loading a product page and the
// picker functions in the program's own world, load errors, the return after a shop login,
// a page that moves on by itself, the large shop view, which addresses are taken over, and a
// profile switch that ends a running detection; also the web search window's page take-over.
#include "picker/artikeldialog.h"

#include "bib/webtest.h"
#include "browser/profile.h"
#include "webjs/produktdaten.h"
#include "websuche_fenster/websuche_fenster.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

namespace picker {

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

const QString HOST = s("www.dialog-browser.test");
const QString ANDERER_HOST = s("www.dialog-browser-zwei.test");
const QString BASIS = s("https://www.dialog-browser.test");
const QString GELADEN = s("Seite geladen. Feld auswählen und „Stelle auf der Seite festlegen“ drücken.");
// The main window's way to the shop is not part of this program version: not named.
const QString LADEFEHLER = s("Seite konnte nicht geladen werden. Bitte die Adresse prüfen.");
constexpr int FRIST = 20000;

// Runs `js` in world `welt` of the page and waits for its value.
QVariant in_welt(QWebEnginePage* seite, const QString& js, quint32 welt) {
    struct Stand {
        bool fertig = false;
        QVariant wert;
    };
    auto stand = std::make_shared<Stand>();
    seite->runJavaScript(js, welt, [stand](const QVariant& v) {
        stand->wert = v;
        stand->fertig = true;
    });
    testbib::warten_bis([&] { return stand->fertig; }, 10000);
    return stand->wert;
}

std::unique_ptr<ArtikelDialog> dialog() {
    ArtikelDialog::Vorgaben v;
    v.dunkel = false;
    return std::make_unique<ArtikelDialog>(v);
}

QString farbe_im_stil(const QString& stil) {
    const qsizetype a = stil.indexOf(u'#');
    return a < 0 ? QString() : stil.mid(a, 7);
}

// Loads `adresse` in the pane directly (as a click in the page would) and waits for the end.
bool direkt_laden(ArtikelDialog& d, const QUrl& adresse) {
    QSignalSpy fertig(d.ansicht, &QWebEngineView::loadFinished);
    d.ansicht->load(adresse);
    return fertig.wait(FRIST) || !fertig.isEmpty();
}

}  // namespace

class TestWebArtikeldialogBrowser : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        testbib::Testweb& web = testbib::testweb();
        web.handler(HOST, s("/fehlt.html"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(s("<h1>Seite nicht gefunden</h1>"), 404);
        });
        web.handler(HOST, s("/abbruch.html"), [](const testbib::Anfrage&) {
            testbib::Antwort a;
            a.abbrechen = true;
            return a;
        });
        // The product page needs a session; without one the shop sends its login page.
        web.handler(HOST, s("/geschuetzt.html"), [](const testbib::Anfrage& a) {
            if (a.kopf.wert(s("Cookie")).contains(s("dialogsitzung=da")))
                return testbib::Antwort::html(s("<title>Geschützt</title><span class='preis'>9,99 €</span>"));
            return testbib::Antwort::umleitung(s("/konto/login.html?weiter=/geschuetzt.html"));
        });
        web.handler(HOST, s("/willkommen"), [](const testbib::Anfrage&) {
            auto a = testbib::Antwort::html(s("<p>Willkommen zurück</p>"));
            a.cookies << s("dialogsitzung=da; Path=/");
            return a;
        });
        web.handler(ANDERER_HOST, s("/seite.html"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(s("<p>Ein anderer Shop</p>"));
        });
        browser::ordnerzuordnung_setzen({{s("Filiale West"), s("browser_filiale_west")}});
    }
    void init() { testbib::testweb().anfragen_leeren(); }
    void cleanupTestCase() { browser::profile_abbauen(); }

    // A page loads in the pane: the page buttons come on and the picker functions live in the
    // program's own world only.
    void laden_data() {
        QTest::addColumn<QString>("pfad");
        QTest::newRow("produkt") << s("/produkt.html");
        QTest::newRow("nicht verfuegbar") << s("/nicht-verfuegbar.html");
    }
    void laden() {
        QFETCH(QString, pfad);
        auto d = dialog();
        d->feld_url->setText(s("  www.dialog-browser.test") + pfad + s(" "));
        d->seite_laden();
        QCOMPARE(d->feld_url->text(), BASIS + pfad);
        QTRY_COMPARE_WITH_TIMEOUT(d->status_titel->text(), GELADEN, FRIST);
        QCOMPARE(farbe_im_stil(d->status_titel->styleSheet()), d->farben.at(s("gut")));
        QVERIFY(d->btn_markieren->isEnabled());
        QVERIFY(d->btn_auto->isEnabled());
        QVERIFY(!d->_fehlerseite);
        QCOMPARE(testbib::testweb().anzahl(HOST, pfad), 1);
        QTRY_COMPARE_WITH_TIMEOUT(in_welt(d->ansicht->page(), s("typeof window.__dnPfad"), webjs::DATEN_WELT).toString(),
                                  s("function"), FRIST);
        QCOMPARE(testbib::skript(*d->ansicht->page(), s("typeof window.__dnPfad")).toString(), s("undefined"));
        // The page on show is taken over with its full address; the message names the shop.
        d->feld_url->setText(s("etwas anderes"));
        d->adresse_uebernehmen();
        QCOMPARE(d->feld_url->text(), BASIS + pfad);
        QCOMPARE(d->status_titel->text(), s("Adresse übernommen: dialog-browser.test"));
    }

    void ladefehler_data() {
        QTest::addColumn<QString>("adresse");
        QTest::newRow("404") << BASIS + s("/fehlt.html");
        QTest::newRow("unbekannter shop") << s("https://www.nirgends-shop.test/p.html");
        QTest::newRow("verbindung bricht ab") << BASIS + s("/abbruch.html");
    }
    void ladefehler() {
        QFETCH(QString, adresse);
        auto d = dialog();
        d->feld_url->setText(adresse);
        d->seite_laden();
        QTRY_COMPARE_WITH_TIMEOUT(d->status_titel->text(), LADEFEHLER, FRIST);
        QCOMPARE(farbe_im_stil(d->status_titel->styleSheet()), d->farben.at(s("fehler")));
        QVERIFY(!d->btn_markieren->isEnabled());
        QVERIFY(!d->btn_auto->isEnabled());
        QVERIFY(d->_fehlerseite);
        QVERIFY(!d->_login_rueckkehr_ausstehend);
        // An error page is never the product address.
        d->feld_url->setText(s("bleibt"));
        d->adresse_uebernehmen();
        QCOMPARE(d->feld_url->text(), s("bleibt"));
        QCOMPARE(farbe_im_stil(d->status_titel->styleSheet()), d->farben.at(s("warnung")));
        // The next good load clears the error state.
        d->feld_url->setText(BASIS + s("/produkt.html"));
        d->seite_laden();
        QTRY_COMPARE_WITH_TIMEOUT(d->status_titel->text(), GELADEN, FRIST);
        QVERIFY(!d->_fehlerseite);
    }

    // Diverted to the login page, the pane waits there; back on the shop after the login it
    // opens the product page again by itself.
    void login_rueckkehr() {
        auto d = dialog();
        d->feld_url->setText(BASIS + s("/geschuetzt.html"));
        d->seite_laden();
        QTRY_VERIFY_WITH_TIMEOUT(d->_login_rueckkehr_ausstehend, FRIST);
        QVERIFY(d->status_titel->text().startsWith(s("Bitte anmelden.")));
        QVERIFY(d->ansicht->url().toString().contains(s("/konto/login.html")));
        QVERIFY(!d->btn_markieren->isEnabled());
        QCOMPARE(in_welt(d->ansicht->page(), s("typeof window.__dnPfad"), webjs::DATEN_WELT).toString(), s("undefined"));

        // A page of another shop does not end the wait.
        QVERIFY(direkt_laden(*d, QUrl(s("https://www.dialog-browser-zwei.test/seite.html"))));
        QVERIFY(d->_login_rueckkehr_ausstehend);

        // The login form leads to a page of the same shop: the return is due.
        QVERIFY(direkt_laden(*d, QUrl(BASIS + s("/willkommen?kunde=4711"))));
        QVERIFY(!d->_login_rueckkehr_ausstehend);
        QCOMPARE(d->status_titel->text(), s("Anmeldung erkannt – Produktseite wird wieder geöffnet …"));
        QTRY_COMPARE_WITH_TIMEOUT(d->ansicht->url(), QUrl(BASIS + s("/geschuetzt.html")), FRIST);
        QTRY_COMPARE_WITH_TIMEOUT(d->status_titel->text(), GELADEN, FRIST);
        QCOMPARE(testbib::testweb().anzahl(HOST, s("/geschuetzt.html")), 2);
        QVERIFY(d->btn_markieren->isEnabled());
    }

    // A page that moves on by itself: the second load ends a detection started on the first.
    void seite_leitet_selbst_weiter() {
        auto d = dialog();
        d->feld_url->setText(BASIS + s("/umleitung.html"));
        d->seite_laden();
        QTRY_COMPARE_WITH_TIMEOUT(d->status_titel->text(), GELADEN, FRIST);
        QVERIFY(d->ansicht->url().toString().endsWith(s("/umleitung.html")));
        d->_auto_aktiv = true;
        d->btn_auto->setText(s("Felder werden erkannt …"));
        const int lauf = d->_auto_lauf;
        QTRY_VERIFY_WITH_TIMEOUT(d->ansicht->url().toString().endsWith(s("/produkt.html")), FRIST);
        QCOMPARE(d->_auto_lauf, lauf + 1);
        QVERIFY(!d->_auto_aktiv);
        QCOMPARE(d->btn_auto->text(), s("Felder erkennen und testen"));
        // The title may still read "loaded" from the first page: wait for the second load.
        QTRY_VERIFY_WITH_TIMEOUT(!d->ansicht->page()->isLoading() && d->btn_auto->isEnabled(), FRIST);
        QCOMPARE(d->status_titel->text(), GELADEN);
        // The target stays the address the user loaded.
        QCOMPARE(d->_produkt_ziel_url, BASIS + s("/umleitung.html"));
    }

    // In the large view and while a market is set up a load installs nothing.
    void grossansicht_und_markteinrichtung() {
        auto d = dialog();
        d->_browsermodus(true);
        d->feld_url->setText(BASIS + s("/produkt.html"));
        d->seite_laden();
        QTRY_VERIFY_WITH_TIMEOUT(d->status_titel->text().startsWith(s("Händler-Großansicht aktiv:")), FRIST);
        QVERIFY(d->btn_markieren->isEnabled());
        QCOMPARE(in_welt(d->ansicht->page(), s("typeof window.__dnPfad"), webjs::DATEN_WELT).toString(), s("undefined"));
        d->_browsermodus(false);
        d->_markt_einrichtung_aktiv = true;
        d->seite_laden();
        QTRY_VERIFY_WITH_TIMEOUT(d->status_titel->text().startsWith(s("Markt wird eingerichtet:")), FRIST);
        QCOMPARE(in_welt(d->ansicht->page(), s("typeof window.__dnPfad"), webjs::DATEN_WELT).toString(), s("undefined"));
        d->_markt_einrichtung_aktiv = false;
        d->seite_laden();
        QTRY_COMPARE_WITH_TIMEOUT(d->status_titel->text(), GELADEN, FRIST);
    }

    // Only an http or https page that loaded is taken over as the product address.
    void adresse_uebernehmen_verweigert_data() {
        QTest::addColumn<QString>("adresse");
        QTest::newRow("data") << s("data:text/html,<title>x</title><p>Daten</p>");
        QTest::newRow("view-source") << s("view-source:") + BASIS + s("/produkt.html");
        QTest::newRow("fehlerseite") << BASIS + s("/fehlt.html");
    }
    void adresse_uebernehmen_verweigert() {
        QFETCH(QString, adresse);
        auto d = dialog();
        direkt_laden(*d, QUrl(adresse));
        QVERIFY(!d->ansicht->url().isEmpty());
        d->feld_url->setText(s("bleibt"));
        d->adresse_uebernehmen();
        QCOMPARE(d->feld_url->text(), s("bleibt"));
        QCOMPARE(farbe_im_stil(d->status_titel->styleSheet()), d->farben.at(s("warnung")));
        QVERIFY(!d->status_titel->text().startsWith(s("Adresse übernommen")));
    }

    // Another profile: a new page of that profile, the detection ends, answers of the old page
    // are dropped, and the product page loads again in the new profile.
    void profilwechsel_bricht_erkennung_ab() {
        auto d = dialog();
        d->feld_url->setText(BASIS + s("/produkt.html"));
        d->seite_laden();
        QTRY_COMPARE_WITH_TIMEOUT(d->status_titel->text(), GELADEN, FRIST);
        {
            const QSignalBlocker sperre(d->feld_profil);
            d->feld_profil->addItem(s("Filiale West"), s("Filiale West"));
        }
        QPointer<QWebEnginePage> alt = d->ansicht->page();
        d->_auto_aktiv = true;
        d->_auto_lauf = 7;
        d->_vorlage_geprueft = true;
        d->btn_auto->setText(s("Felder werden erkannt …"));
        int alte_antworten = 0;
        d->_skript(s("1 + 1"), [&](const QVariant&) { ++alte_antworten; });

        d->feld_profil->setCurrentIndex(d->feld_profil->count() - 1);
        QCOMPARE(d->_auto_lauf, 8);
        QVERIFY(!d->_auto_aktiv);
        QVERIFY(!d->_vorlage_geprueft);
        QCOMPARE(d->btn_auto->text(), s("Felder erkennen und testen"));
        QVERIFY(!d->btn_markieren->isEnabled() && !d->btn_auto->isEnabled());
        QCOMPARE(d->status_titel->text(), s("Profil „Filiale West“ gewählt. Änderungen des Standorts auf der Händlerseite "
                                            "werden in diesem Profil sofort gespeichert. Für einen anderen Markt vorher "
                                            "„Anderen Markt sicher testen“ verwenden."));
        QVERIFY(d->ansicht->page() != alt.data());
        QCOMPARE(d->ansicht->page()->profile(), browser::profil(s("Filiale West")));
        QTRY_VERIFY(!alt);
        QTRY_COMPARE_WITH_TIMEOUT(d->status_titel->text(), GELADEN, FRIST);
        QCOMPARE(d->ansicht->url(), QUrl(BASIS + s("/produkt.html")));
        QCOMPARE(testbib::testweb().anzahl(HOST, s("/produkt.html")), 2);
        QCOMPARE(alte_antworten, 0);
        // Answers of the page on show still arrive.
        int neue_antworten = 0;
        d->_skript(s("2 + 2"), [&](const QVariant& v) { neue_antworten += v.toInt(); });
        QTRY_COMPARE_WITH_TIMEOUT(neue_antworten, 4, FRIST);
    }

    // An error in a script answer is reported, never passed on.
    void skript_antwort_geschuetzt() {
        auto d = dialog();
        d->feld_url->setText(BASIS + s("/produkt.html"));
        d->seite_laden();
        QTRY_COMPARE_WITH_TIMEOUT(d->status_titel->text(), GELADEN, FRIST);
        bool lief = false;
        d->_skript(s("document.title"), [&](const QVariant& v) {
            lief = true;
            QCOMPARE(v.toString(), s("Teekanne Aurora 1,2 l"));
            throw std::runtime_error("kaputt");
        });
        QTRY_VERIFY_WITH_TIMEOUT(lief, FRIST);
        QVERIFY(d->isEnabled());
    }

    // The web search window takes a shown product page over and refuses an error page.
    void websuche_diese_seite_data() {
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<bool>("angenommen");
        QTest::addColumn<QString>("titel");
        QTest::newRow("produktseite") << BASIS + s("/produkt.html") << true << s("Teekanne Aurora 1,2 l");
        QTest::newRow("fehlerseite") << BASIS + s("/fehlt.html") << false << s("");
    }
    void websuche_diese_seite() {
        QFETCH(QString, adresse);
        QFETCH(bool, angenommen);
        QFETCH(QString, titel);
        websuche_fenster::WebsucheDialog fenster{websuche_fenster::Vorgaben{}};
        QSignalSpy fertig(fenster.ansicht, &QWebEngineView::loadFinished);
        fenster.ansicht->load(QUrl(adresse));
        QVERIFY(fertig.wait(FRIST) || !fertig.isEmpty());
        fenster.seite_uebernehmen();
        QCOMPARE(fenster.result() == QDialog::Accepted, angenommen);
        QCOMPARE(fenster.adresse, angenommen ? adresse : QString());
        QCOMPARE(fenster.titel, titel);
        if (!angenommen)
            QCOMPARE(fenster.status->text(),
                     s("Rechts steht noch die Trefferliste der Suchmaschine. Bitte zuerst den gewünschten Treffer anklicken."));
    }
};

}  // namespace picker

KELVARO_WEBTEST_MAIN(picker::TestWebArtikeldialogBrowser)
#include "test_web_artikeldialog_browser.moc"

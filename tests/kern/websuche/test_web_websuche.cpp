// The web search against engine result pages of the test web: the result script on counting
// links, headings, long lists and a consent page, and the web search window searching, showing
// and taking hits over, dropping a read left from an earlier search, and closing mid-read.
#include "basis/json.h"
#include "basis/uhr.h"
#include "bib/webtest.h"
#include "browser/profile.h"
#include "theme/tooltip.h"
#include "webjs/produktdaten.h"
#include "websuche/websuche.h"
#include "websuche_fenster/websuche_fenster.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

using websuche_fenster::Vorgaben;
using websuche_fenster::WebsucheDialog;

namespace {

// Decodes the literals as UTF-8, so umlauts and dashes in the expected texts compare as whole
// characters.
QString s(const char* text) { return QString::fromUtf8(text); }

// The query equals the one the window sends for "Tee" on DuckDuckGo, so the bare script test and
// the window tests read the same result address.
const QString DDG = s("https://html.duckduckgo.com/html/?q=Tee&kl=de-de");

// The hits the window lists from the DuckDuckGo page, in page order.
const QStringList DDG_TITEL = {s("Teekanne Earl Grey 20 Beutel"), s("Bio Grüntee lose 100 g"),
                               s("Kräutertee Kamille 25 Stück"),  s("Tee im Nachbarshop 500 g"),
                               s("Gutschein für Tee im Shop B")};
// The page's last link, whose target names its scheme in capitals: the script passes it on as
// written, the window does not list it.
const QString MURL_TITEL = s("Tee-Angebot über murl");

// A list entry holds the title, a line break and the shop; only the part before the first break is
// kept, so the result compares directly with the title columns.
QStringList titel_der_liste(const QListWidget* liste) {
    QStringList l;
    for (int i = 0; i < liste->count(); ++i) l << liste->item(i)->text().section(u'\n', 0, 0);
    return l;
}

// Counts from zero with two digits: nummern(25) runs from "Artikel Nummer 00 im Shop" to "Artikel
// Nummer 24 im Shop".
QStringList nummern(int n) {
    QStringList l;
    for (int i = 0; i < n; ++i) l << s("Artikel Nummer %1 im Shop").arg(i, 2, 10, QChar(u'0'));
    return l;
}

// Runs a script in the program's script world of `seite` and waits for its answer.
bool beantwortet(QWebEnginePage* seite) {
    bool da = false;
    // The script's value is of no interest. Its answer is a marker that the page has worked
    // through what was asked before it, which lets a test show that an earlier read changed
    // nothing.
    seite->runJavaScript(s("1"), webjs::DATEN_WELT, [&](const QVariant&) { da = true; });
    return testbib::warten_bis([&] { return da; }, 20000);
}

}  // namespace

class TestWebWebsuche : public QObject {
    Q_OBJECT

    // Sends the search and waits for its result page; the read then waits on the clock.
    static bool suche_geladen(WebsucheDialog& d, const QString& maschine, const QString& begriff = s("Tee")) {
        // Meant for a window with an empty list. With hits listed, changing the engine already
        // starts a search of its own, and suchen() would then be a second one.
        d.feld_begriff->setText(begriff);
        d.maschinenwahl->setCurrentIndex(d.maschinenwahl->findData(maschine));
        d.suchen();
        // False in two cases: suchen() did not raise the flag at once, so no search began, or the
        // flag was not lowered again within 20 seconds. The flag also falls when the page fails to
        // load, so true does not mean a usable result page.
        return d._warte_auf_treffer && testbib::warten_bis([&] { return !d._warte_auf_treffer; }, 20000);
    }
    // The status begins with "Suche läuft" until the hits are read, and the read hangs on the test
    // clock. Wind the clock on by 1200 ms first, or this waits its 15 seconds in vain.
    static bool gelesen(WebsucheDialog& d) {
        return testbib::warten_bis([&] { return !d.status->text().startsWith(s("Suche läuft")); }, 15000);
    }

private slots:
    // Runs once after the last test function, when the windows and pages those functions held as
    // locals have been destroyed.
    void cleanupTestCase() { browser::profile_abbauen(); }

    void skript_data() {
        QTest::addColumn<QString>("seite");
        QTest::addColumn<QStringList>("titel");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QStringList>("shops");
        // The script reports more than the window lists: the video link is spliced in after the
        // fourth title and the capital-scheme link comes last, giving seven entries in page order.
        // Both are dropped later by treffer_auswerten.
        QTest::newRow("zaehllinks und ueberschriften")
            << DDG
            << QStringList(DDG_TITEL).mid(0, 4) + QStringList{s("Video über Teekannen ansehen")} + DDG_TITEL.mid(4) +
                   QStringList{MURL_TITEL}
            << QStringList{s("https://www.shop-a.test/produkt.html"), s("https://www.shop-b.test/produkt.html"),
                           s("https://www.dialog-browser.test/produkt.html"), s("https://www.falsch-shop-a.test/tee.html"),
                           s("https://www.youtube.com/watch?v=tee"), s("https://www.shop-b.test/gutschein.html"),
                           s("HTTPS://www.shop-a.test/murl.html")}
            << QStringList{s("shop-a.test"), s("shop-b.test"), s("dialog-browser.test"), s("falsch-shop-a.test"),
                           s("youtube.com"), s("shop-b.test"), s("shop-a.test")};
        // Forty addresses from /p/00.html to /p/39.html, matching nummern(40) entry by entry.
        QStringList urls, shops;
        for (int i = 0; i < 40; ++i) {
            urls << s("https://www.shop-a.test/p/%1.html").arg(i, 2, 10, QChar(u'0'));
            shops << s("shop-a.test");
        }
        QTest::newRow("ueber 40 links") << s("https://www.bing.com/search?q=Tee&setlang=de") << nummern(40) << urls << shops;
        // A page without results still has to give an empty JSON list, not a missing answer: the
        // type check in skript() expects text in this row too.
        QTest::newRow("zustimmungsseite") << s("https://www.google.com/search?q=Tee&hl=de") << QStringList()
                                          << QStringList() << QStringList();
    }
    void skript() {
        QFETCH(QString, seite);
        QFETCH(QStringList, titel);
        QFETCH(QStringList, urls);
        QFETCH(QStringList, shops);
        testbib::Webseite w;
        QVERIFY(w.laden(QUrl(seite)));
        const QVariant antwort = testbib::skript_in_welt(w.seite(), websuche::treffer_lesen_js());
        // The script hands over its hits as JSON text. Checked before parsing, so an answer of
        // another type fails here and not in the parser.
        QCOMPARE(antwort.typeId(), QMetaType::QString);
        const auto liste = basis::json_lesen(antwort.toString().toStdString());
        QStringList t, u, h;
        for (const auto& e : liste) {
            t << QString::fromStdString(e["titel"].get<std::string>());
            u << QString::fromStdString(e["url"].get<std::string>());
            h << QString::fromStdString(e["shop"].get<std::string>());
        }
        // The three lists were filled in step, so equal lists mean that title, address and shop
        // belong to the same entry at each position.
        QCOMPARE(t, titel);
        QCOMPARE(u, urls);
        QCOMPARE(h, shops);
        // What the window lists: page-made answers checked, at most 25.
        const auto treffer = websuche::treffer_auswerten(antwort);
        // Worked through for the rows: 7 - 1 - 1 = 5 for DuckDuckGo, min(25, 40) = 25 for Bing,
        // and 0 for the consent page.
        QCOMPARE(treffer.size(), std::min<qsizetype>(25, titel.size() - titel.count(s("Video über Teekannen ansehen")) -
                                                             titel.count(MURL_TITEL)));
    }

    void skript_ohne_host() {
        // Without a host every link counts as the page's own.
        testbib::Webseite w;
        // No base address is passed to setHtml, which is what leaves the page without a host. The
        // link itself would be a good hit on a real result page.
        w.seite().setHtml(s("<a href='https://www.shop-a.test/produkt.html'>Teekanne Earl Grey 20 Beutel</a>"));
        // Waits until the link is in the document; otherwise the empty answer below could simply
        // come from a page not yet built.
        QVERIFY(w.warten_auf(s("document.links.length === 1")));
        QCOMPARE(testbib::skript_in_welt(w.seite(), websuche::treffer_lesen_js()).toString(), s("[]"));
    }

    void suchen_data() {
        QTest::addColumn<QString>("maschine");
        QTest::addColumn<QString>("shop");
        QTest::addColumn<bool>("nur_shop");
        QTest::addColumn<QString>("abfrage");
        QTest::addColumn<QStringList>("titel");
        // The fourth column is the query string the test web must have received, the fifth the
        // titles the window must list.
        QTest::newRow("alle") << s("DuckDuckGo") << QString() << false << s("q=Tee&kl=de-de") << DDG_TITEL;
        // The retailer's own hosts by host labels: the look-alike host is not the retailer.
        QTest::newRow("nur shop") << s("DuckDuckGo") << s(" Shop-A.test ") << true << s("q=Tee+site%3AShop-A.test&kl=de-de")
                                  << QStringList{DDG_TITEL[0]};
        // The shop name alone changes nothing: without the tick neither the query nor the list is
        // narrowed.
        QTest::newRow("shop ohne haken") << s("DuckDuckGo") << s("shop-a.test") << false << s("q=Tee&kl=de-de")
                                         << DDG_TITEL;
        // The query is narrowed to andere.test, but none of the page's hits lies there. The window
        // then lists all five hits instead of an empty list.
        QTest::newRow("filter ohne treffer") << s("DuckDuckGo") << s("andere.test") << true
                                             << s("q=Tee+site%3Aandere.test&kl=de-de") << DDG_TITEL;
        // The script's answer for this page holds 40 hits; the window keeps the first 25, numbers
        // 00 to 24.
        QTest::newRow("25 von 45") << s("Bing") << QString() << false << s("q=Tee&setlang=de") << nummern(25);
        QTest::newRow("zustimmungsseite") << s("Google") << QString() << false << s("q=Tee&hl=de") << QStringList();
    }
    void suchen() {
        QFETCH(QString, maschine);
        QFETCH(QString, shop);
        QFETCH(bool, nur_shop);
        QFETCH(QString, abfrage);
        QFETCH(QStringList, titel);
        basis::TestUhr uhr;
        Vorgaben v;
        v.shop_vorgabe = shop;
        WebsucheDialog d(v);
        // Building the window plans nothing on the clock. The start timer appears when the window
        // is shown, as the test with the blank term checks.
        QVERIFY(uhr.registrierte().isEmpty());
        d.opt_nur_shop->setChecked(nur_shop);
        // Drops requests recorded by earlier rows, so a matching query found below was sent by
        // this search.
        testbib::testweb().anfragen_leeren();
        QVERIFY(suche_geladen(d, maschine));
        // The page has arrived but is not read yet: until the clock moves, the status still
        // reports a running search and the list stays empty.
        QCOMPARE(d.status->text(), s("Suche läuft: Tee"));
        QVERIFY(d.trefferliste->count() == 0);
        uhr.vorspulen(1200);
        QVERIFY(gelesen(d));
        QCOMPARE(titel_der_liste(d.trefferliste), titel);
        // Loading a page may cause other requests as well, so one GET with the expected query is
        // enough; number and order are not checked.
        bool gesehen = false;
        for (const auto& a : testbib::testweb().anfragen())
            gesehen = gesehen || (a.methode == s("GET") && a.abfrage == abfrage);
        QVERIFY(gesehen);
        if (titel.isEmpty()) {
            QVERIFY(d.status->text().startsWith(s("Diese Suchmaschine gibt ihre Trefferliste nicht heraus")));
            return;
        }
        QCOMPARE(d.status->text(), (titel.size() == 1 ? s("1 Seite") : s("%1 Seiten").arg(titel.size())) +
                                       s(" gefunden. Anklicken zeigt sie rechts, Doppelklick übernimmt die Adresse."));
        // Nothing may be preselected, because making an entry current starts its preview and
        // replaces the result page in the view.
        QVERIFY(!d.trefferliste->currentItem());
        // The entry carries the whole hit as a map under UserRole. Text and tool tip must agree
        // with that map, and the address goes through fremdtext_tooltip because it comes from a
        // foreign page.
        const QListWidgetItem* erster = d.trefferliste->item(0);
        const QVariantMap treffer = erster->data(Qt::UserRole).toMap();
        QCOMPARE(erster->text(), treffer[s("titel")].toString() + u'\n' + treffer[s("shop")].toString());
        QCOMPARE(erster->toolTip(), theme::fremdtext_tooltip(treffer[s("url")].toString()));
    }

    void suchseite_fehlt() {
        // No fixture answers for this engine: the test web says 404.
        basis::TestUhr uhr;
        WebsucheDialog d;
        QVERIFY(suche_geladen(d, s("Startpage")));
        QCOMPARE(d.status->text(), s("Die Suchseite ließ sich nicht laden."));
        // A failed load plans no read, so no timer is left open that could later replace the error
        // message.
        QCOMPARE(uhr.offene(), 0);
        d.seite_uebernehmen();
        // A QDialog reports Rejected until it is accepted, so this shows that the call took
        // nothing over, not that the window closed.
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }

    void waehlen_und_uebernehmen() {
        basis::TestUhr uhr;
        WebsucheDialog d;
        QVERIFY(suche_geladen(d, s("DuckDuckGo")));
        uhr.vorspulen(1200);
        QVERIFY(gelesen(d));

        // The result page is no product page.
        d.seite_uebernehmen();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(d.status->text().startsWith(s("Rechts steht noch die Trefferliste")));

        // Making row 1 current is enough to start the preview of the shop-b.test product page; the
        // status names the shop at once.
        d.trefferliste->setCurrentRow(1);
        QCOMPARE(d.status->text(), s("shop-b.test – mit Doppelklick übernehmen."));
        QVERIFY(testbib::warten_bis([&] { return d.ansicht->url() == QUrl(s("https://www.shop-b.test/produkt.html")) &&
                                                 !d.ansicht->title().isEmpty() && d.ansicht->title() != d.ansicht->url().toString(); }, 20000));
        // A preview is never read as a result page.
        uhr.vorspulen(5000);
        QCOMPARE(d.trefferliste->count(), DDG_TITEL.size());
        d.seite_uebernehmen();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.adresse, s("https://www.shop-b.test/produkt.html"));
        // The title is the one of the page shown, not the listed "Bio Grüntee lose 100 g". A
        // double click, by contrast, passes on the listed title.
        QCOMPARE(d.titel, s("Kraftwerk BS 18 Kompakt Akkuschrauber – Baumarkt Brenner"));
    }

    void doppelklick() {
        basis::TestUhr uhr;
        WebsucheDialog d;
        QVERIFY(suche_geladen(d, s("DuckDuckGo")));
        uhr.vorspulen(1200);
        QVERIFY(gelesen(d));
        // The listed address at once, whatever the preview does.
        emit d.trefferliste->itemDoubleClicked(d.trefferliste->item(4));
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.adresse, s("https://www.shop-b.test/gutschein.html"));
        QCOMPARE(d.titel, DDG_TITEL[4]);
    }

    void maschinenwechsel_sucht_neu() {
        basis::TestUhr uhr;
        WebsucheDialog d;
        QVERIFY(suche_geladen(d, s("DuckDuckGo")));
        uhr.vorspulen(1200);
        QVERIFY(gelesen(d));
        QCOMPARE(d.trefferliste->count(), DDG_TITEL.size());
        // With hits listed, another engine searches the same term at once.
        d.maschinenwahl->setCurrentIndex(d.maschinenwahl->findData(s("Bing")));
        // No call to suchen() here: the change of engine alone must raise the flag and clear the
        // old hits.
        QVERIFY(d._warte_auf_treffer);
        QCOMPARE(d.trefferliste->count(), 0);
        QVERIFY(testbib::warten_bis([&] { return !d._warte_auf_treffer; }, 20000));
        uhr.vorspulen(1200);
        QVERIFY(gelesen(d));
        QCOMPARE(titel_der_liste(d.trefferliste), nummern(25));
    }

    void alte_lesung_verworfen() {
        // A result page held at the gate: while it loads, the view still shows the earlier one.
        auto tor = std::make_shared<testbib::Tor>();
        // The handler captures its own copy of the shared pointer, so the gate lives as long as
        // the handler does, even after this function returns.
        testbib::testweb().handler(s("www.ecosia.org"), s("/search"), [tor](const testbib::Anfrage&) {
            auto a = testbib::Antwort::html(
                s("<html><body><a href='https://www.shop-b.test/produkt.html'>Langsamer Treffer bei Ecosia</a></body></html>"));
            a.tor = tor;
            return a;
        });
        basis::TestUhr uhr;
        WebsucheDialog d;
        QVERIFY(suche_geladen(d, s("DuckDuckGo")));
        // The one open timer is the pending read of the DuckDuckGo page. It is deliberately left
        // waiting while the next search starts.
        QCOMPARE(uhr.offene(), 1);
        // The list is still empty, so switching the engine does not search by itself and suchen()
        // has to be called.
        d.maschinenwahl->setCurrentIndex(d.maschinenwahl->findData(s("Ecosia")));
        d.suchen();
        QVERIFY(d._warte_auf_treffer);
        // The request must be standing at the gate before the clock moves; only then is the second
        // search certain to be under way with its page held back.
        QVERIFY(testbib::warten_bis([&] { return tor->wartende() > 0; }, 20000));
        // The first search's read comes due: it belongs to a search no longer current. A script
        // asked afterwards answers after any reading it might have started.
        uhr.vorspulen(1200);
        QVERIFY(beantwortet(d.ansicht->page()));
        QCOMPARE(d.trefferliste->count(), 0);
        QCOMPARE(d.status->text(), s("Suche läuft: Tee"));
        QVERIFY(d._warte_auf_treffer);
        tor->oeffnen();
        QVERIFY(testbib::warten_bis([&] { return !d._warte_auf_treffer; }, 20000));
        uhr.vorspulen(1200);
        QVERIFY(gelesen(d));
        QCOMPARE(titel_der_liste(d.trefferliste), QStringList{s("Langsamer Treffer bei Ecosia")});
    }

    void schliessen_waehrend_lesung_data() {
        QTest::addColumn<bool>("skript_laeuft");
        QTest::newRow("zeitgeber wartet") << false;
        QTest::newRow("skript laeuft") << true;
    }
    void schliessen_waehrend_lesung() {
        QFETCH(bool, skript_laeuft);
        basis::TestUhr uhr;
        WebsucheDialog d;
        QVERIFY(suche_geladen(d, s("DuckDuckGo")));
        // Fetched before closing, since the view no longer shows this page afterwards.
        QWebEnginePage* seite = d.ansicht->page();
        // In the second row the read is started and its answer not awaited, so the window closes
        // with a script under way. In the first row the timer is still waiting, and the advance
        // after reject() passes the moment it would have been due.
        if (skript_laeuft) uhr.vorspulen(1200);
        d.reject();
        uhr.vorspulen(1200);
        // The page outlives its view; an answer asked now comes after any reading's answer.
        QVERIFY(beantwortet(seite));
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(d.trefferliste->count(), 0);
        QCOMPARE(d.status->text(), s("Suche läuft: Tee"));
        // Closing must also have parted the page from its view; forPage gives null for a page no
        // view shows.
        QVERIFY(!QWebEngineView::forPage(seite));
        // Nothing starts on a closed window.
        d.suchen();
        QVERIFY(!d._warte_auf_treffer);
    }

    void leerer_begriff_und_seite_gross() {
        basis::TestUhr uhr;
        Vorgaben v;
        v.vorgabe = s("   ");
        WebsucheDialog d(v);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Showing the window registers exactly one timer, 250 ms, after which the preset term is
        // searched. This preset is blanks, so the search ends in a request for a term and puts the
        // cursor into the field.
        QCOMPARE(uhr.registrierte(), QList<int>{250});
        uhr.vorspulen(250);
        QCOMPARE(d.status->text(), s("Bitte einen Suchbegriff eintragen."));
        QVERIFY(!d._warte_auf_treffer);
        QCOMPARE(d.focusWidget(), static_cast<QWidget*>(d.feld_begriff));

        // The button hides and shows the left part with the list, and its label names what the
        // next click will do.
        QVERIFY(d._links->isVisible());
        d.btn_seite_gross->click();
        QVERIFY(!d._links->isVisible());
        QCOMPARE(d.btn_seite_gross->text(), s("Liste zeigen"));
        d.btn_seite_gross->click();
        QVERIFY(d._links->isVisible());
        QCOMPARE(d.btn_seite_gross->text(), s("Seite groß"));
        // Changing the engine with an empty list starts nothing.
        d.feld_begriff->setText(s("Tee"));
        d.maschinenwahl->setCurrentIndex(2);
        QVERIFY(!d._warte_auf_treffer);
        d.reject();
    }
};

KELVARO_WEBTEST_MAIN(TestWebWebsuche)
#include "test_web_websuche.moc"

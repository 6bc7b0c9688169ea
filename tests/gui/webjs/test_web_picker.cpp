// Click-to-mark in a real page: the selectors the picker builds, its hover frame and hint bar,
// the click capture, and that page code can neither see nor forge its state.

#include "bib/webtest.h"
#include "webjs/picker.h"
#include "webjs/produktdaten.h"

#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

const QString SHOP = QStringLiteral("https://www.picker-shop.test/");

QString el(const QString& fall) { return s("document.querySelector('[data-fall=\"%1\"]')").arg(fall); }

// Starts marking and lets the element marked `fall` receive a click from a script.
std::optional<webjs::Markierung> klicken(QWebEnginePage& seite, const QString& fall) {
    testbib::skript_in_welt(seite, webjs::PICKER_START_JS);
    testbib::skript_in_welt(seite, el(fall) + s(".dispatchEvent(new MouseEvent('click', {bubbles: true, cancelable: true})); 1"));
    return webjs::markierung_pruefen(testbib::skript_in_welt(seite, webjs::POLL_JS));
}

// How many elements a selector matches, and whether the marked one is among them.
QPair<int, bool> treffer(testbib::Webseite& w, const QString& selektor, const QString& fall) {
    const QString js = s("(function(){var l = document.querySelectorAll(%1); return [l.length, Array.prototype.indexOf.call(l, %2) >= 0];})()")
                           .arg(s("\"") + QString(selektor).replace(s("\\"), s("\\\\")).replace(s("\""), s("\\\"")) + s("\""), el(fall));
    const QVariantList l = w.skript(js).toList();
    if (l.size() != 2) return {-1, false};
    return {l[0].toInt(), l[1].toBool()};
}

}  // namespace

class TestWebPicker : public QObject {
    Q_OBJECT

private slots:
    void selektoren_data() {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<QString>("erwartet");
        // A unique, stable test id names the element itself.
        QTest::newRow("testid") << s("testid") << s("[data-testid=\"preis-haupt\"]");
        // A unique id three levels up, only appearance classes below it: positions.
        QTest::newRow("id mit positionen") << s("anker") << s("#kaufbox > div:nth-child(2) > div:nth-child(1) > span:nth-child(2)");
        // Utility, breakpoint, arbitrary-value, generated and state classes are passed over.
        QTest::newRow("nur stabile klassen") << s("klassen") << s("#box-b > span.product-price");
        // An ancestor known only by data-qa anchors the path with data-qa.
        QTest::newRow("data-qa anker") << s("qa") << s("[data-qa=\"lieferinfo\"] > p:nth-child(1) > b:nth-child(1)");
        // Quote and backslash in a value stay inside the selector's string.
        QTest::newRow("zeichen im wert") << s("zeichen") << s("[data-testid=\"a\\\\b\\\"c\"]");
    }
    void selektoren() {
        QFETCH(QString, fall);
        QFETCH(QString, erwartet);
        testbib::Webseite w;
        QVERIFY(w.laden(QUrl(SHOP + s("picker.html"))));
        testbib::skript_in_welt(w.seite(), webjs::PICKER_JS);
        const auto m = klicken(w.seite(), fall);
        QVERIFY(m);
        QCOMPARE(m->selektor, erwartet);
        QVERIFY(!m->varianten.isEmpty());
        // The main selector is verified, so it stands first among the alternatives.
        QCOMPARE(m->varianten.first(), erwartet);
        QCOMPARE(treffer(w, m->selektor, fall), qMakePair(1, true));
    }

    // What never goes into a selector: appearance-only and generated names, state names,
    // ids and test ids with long digit runs.
    void unbrauchbare_namen_data() {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<QStringList>("verboten");
        QTest::newRow("klassen") << s("klassen")
                                 << QStringList{s("text-2xl"), s("mt-6"), s("top-"), s("lg"), s("m-0"), s("css-1q2w3e"), s("is-active")};
        QTest::newRow("ziffern") << s("ziffern") << QStringList{s("12345"), s("83472")};
    }
    void unbrauchbare_namen() {
        QFETCH(QString, fall);
        QFETCH(QStringList, verboten);
        testbib::Webseite w;
        QVERIFY(w.laden(QUrl(SHOP + s("picker.html"))));
        testbib::skript_in_welt(w.seite(), webjs::PICKER_JS);
        const auto m = klicken(w.seite(), fall);
        QVERIFY(m);
        QStringList alle = m->varianten;
        alle << m->selektor;
        for (const QString& sel : alle)
            for (const QString& name : verboten) QVERIFY2(!sel.contains(name), qPrintable(sel));
        QCOMPARE(treffer(w, m->selektor, fall), qMakePair(1, true));
    }

    // The marked element's value as the program takes it: cents set apart after the separator,
    // a crossed-out price shown as the page shows it.
    void wert_data() {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("text") << s("testid") << s("12,99 €");
        QTest::newRow("cent abgesetzt") << s("cent") << s("89,99 €");
        QTest::newRow("alter preis") << s("alt") << s("99,99 € 79,99 €");
    }
    void wert() {
        QFETCH(QString, fall);
        QFETCH(QString, erwartet);
        testbib::Webseite w;
        QVERIFY(w.laden(QUrl(SHOP + s("picker.html"))));
        testbib::skript_in_welt(w.seite(), webjs::PICKER_JS);
        const auto m = klicken(w.seite(), fall);
        QVERIFY(m);
        QCOMPARE(m->text, erwartet);
    }

    // A hidden copy next to the visible one: selectors that match both follow the sure ones;
    // one matching five elements is no alternative at all.
    void varianten_reihenfolge_data() {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<bool>("mit_unsicheren");
        QTest::newRow("zwei kopien") << s("kopie") << true;
        QTest::newRow("fuenf gleiche") << s("fuenf") << false;
    }
    void varianten_reihenfolge() {
        QFETCH(QString, fall);
        QFETCH(bool, mit_unsicheren);
        testbib::Webseite w;
        QVERIFY(w.laden(QUrl(SHOP + s("picker.html"))));
        testbib::skript_in_welt(w.seite(), webjs::PICKER_JS);
        const auto m = klicken(w.seite(), fall);
        QVERIFY(m);
        bool unsicher_gesehen = false;
        for (const QString& v : m->varianten) {
            const auto t = treffer(w, v, fall);
            QVERIFY2(t.second && t.first >= 1 && t.first <= 4, qPrintable(v));
            if (t.first > 1) unsicher_gesehen = true;
            else QVERIFY2(!unsicher_gesehen, qPrintable(v));  // a sure one after an unsure one
        }
        QCOMPARE(unsicher_gesehen, mit_unsicheren);
        // The class path cannot tell the copies apart: it is the unsure one.
        if (mit_unsicheren) QVERIFY(m->varianten.last().endsWith(s("div.kasse > div.zeile > span.betrag")));
    }

    // The bar names what lies under the mouse: text, an image's file name, or nothing.
    void hinweisleiste_data() {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("text") << s("testid") << s("12,99 €");
        // Cents set apart stay raised, never glued to the euros ("8999 €").
        QTest::newRow("cent abgesetzt") << s("cent") << s("89⁹⁹ €");
        QTest::newRow("alter preis") << s("alt") << s("99,99 € 79,99 €");
        QTest::newRow("hintergrundbild") << s("bild") << s("Bild: hinter.png");
        QTest::newRow("lazy bild") << s("img") << s("Bild: lazy-foto.jpg");
        QTest::newRow("leer") << s("leer") << s("(kein Text)");
    }
    void hinweisleiste() {
        QFETCH(QString, fall);
        QFETCH(QString, erwartet);
        testbib::Webseite w;
        QWebEngineView ansicht;
        ansicht.setPage(&w.seite());
        ansicht.resize(1024, 768);
        ansicht.show();
        QVERIFY(w.laden(QUrl(SHOP + s("picker.html"))));
        testbib::skript_in_welt(w.seite(), webjs::PICKER_JS);
        testbib::skript_in_welt(w.seite(), webjs::PICKER_START_JS);
        QCOMPARE(testbib::skript_in_welt(w.seite(), s("window.__dnLeiste.textContent")).toString(), s("Auf die passende Stelle klicken"));
        testbib::skript_in_welt(w.seite(), el(fall) + s(".dispatchEvent(new MouseEvent('mousemove', {bubbles: true})); 1"));
        QCOMPARE(testbib::skript_in_welt(w.seite(), s("window.__dnLeiste.textContent")).toString(), erwartet);
        // The frame lies over the element.
        const QVariantList r = testbib::skript_in_welt(w.seite(), s("(function(){var r = %1.getBoundingClientRect(), f = window.__dnRahmen;"
                                                    "return [f.style.display, Math.abs(parseFloat(f.style.left) - r.left) < 0.5,"
                                                    "Math.abs(parseFloat(f.style.width) - r.width) < 0.5];})()")
                                                      .arg(el(fall)))
                                   .toList();
        QCOMPARE(r, (QVariantList{s("block"), true, true}));
        // The picker's own elements are the only ones it adds, once, whatever is injected again.
        testbib::skript_in_welt(w.seite(), webjs::PICKER_JS);
        QCOMPARE(w.skript(s("document.querySelectorAll('[data-dn]').length")).toInt(), 2);
    }

    // Real mouse clicks on a shown view: before marking they reach the page; while marking
    // the link neither navigates nor lets the page see the press; one click ends marking.
    void echter_klick() {
        testbib::Webseite w;
        QWebEngineView ansicht;
        ansicht.setPage(&w.seite());
        ansicht.resize(1024, 768);
        ansicht.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ansicht));
        QVERIFY(w.laden(QUrl(SHOP + s("picker.html"))));
        testbib::skript_in_welt(w.seite(), webjs::PICKER_JS);
        QWidget* ziel = ansicht.focusProxy();
        QVERIFY(ziel);
        // A point inside the link, but not on it in the page: clicking the page's empty part.
        const QVariantList r = w.skript(s("(function(){var r = %1.getBoundingClientRect(); return [r.left + 5, r.top + 5, r.bottom + 40];})()")
                                            .arg(el(s("link"))))
                                   .toList();
        QCOMPARE(r.size(), 3);
        const QPoint auf_link(r[0].toInt(), r[1].toInt());
        const QPoint daneben(700, r[2].toInt());

        // Now and then the engine drops the first click after the view was shown (a busy
        // machine): pressed again until the page saw one; a late one would show in the count.
        bool gesehen = false;
        for (int versuch = 0; versuch < 3 && !gesehen; ++versuch) {
            QTest::mouseClick(ziel, Qt::LeftButton, {}, daneben);
            gesehen = w.warten_auf(s("window.seitenKlicks >= 1"), 5000);
        }
        QVERIFY(gesehen);
        QCOMPARE(w.skript(s("window.seitenKlicks")).toInt(), 1);
        QCOMPARE(testbib::skript_in_welt(w.seite(), webjs::POLL_JS).toString(), s("null"));

        // A page listener on the same node, added after the picker's, is held back too.
        w.skript(s("window.spaeteDruecke = 0; document.addEventListener('mousedown', function () { window.spaeteDruecke++; }, true); 1"));
        testbib::skript_in_welt(w.seite(), webjs::PICKER_START_JS);
        QTest::mouseClick(ziel, Qt::LeftButton, {}, auf_link);
        QVERIFY(testbib::warten_bis([&] { return webjs::markierung_pruefen(testbib::skript_in_welt(w.seite(), webjs::POLL_JS)).has_value(); }));
        const auto m = webjs::markierung_pruefen(testbib::skript_in_welt(w.seite(), webjs::POLL_JS));
        QCOMPARE(m->text, s("Weiter zum Angebot"));
        QCOMPARE(treffer(w, m->selektor, s("link")), qMakePair(1, true));
        QTest::qWait(300);
        QCOMPARE(w.seite().url(), QUrl(SHOP + s("picker.html")));
        QCOMPARE(w.skript(s("[window.seitenKlicks, window.seitenDruecke, window.spaeteDruecke]")).toList(), (QVariantList{1, 1, 0}));
        QCOMPARE(testbib::skript_in_welt(w.seite(), s("[window.__dnActive, window.__dnRahmen.style.display, window.__dnLeiste.style.display]")).toList(),
                 (QVariantList{false, s("none"), s("none")}));

        // Marking is over: the next click is the page's again and leaves the result.
        QTest::mouseClick(ziel, Qt::LeftButton, {}, daneben);
        QVERIFY(w.warten_auf(s("window.seitenKlicks === 2")));
        QCOMPARE(webjs::markierung_pruefen(testbib::skript_in_welt(w.seite(), webjs::POLL_JS))->selektor, m->selektor);
    }

    // Poll: nothing before the click, the result after it (polling twice keeps it), nothing
    // after stopping.
    void abfrage_ablauf() {
        testbib::Webseite w;
        QVERIFY(w.laden(QUrl(SHOP + s("picker.html"))));
        testbib::skript_in_welt(w.seite(), webjs::PICKER_JS);
        QCOMPARE(testbib::skript_in_welt(w.seite(), webjs::POLL_JS).toString(), s("null"));
        // Installed but not started: a click is the page's.
        testbib::skript_in_welt(w.seite(), el(s("testid")) + s(".click(); 1"));
        QCOMPARE(testbib::skript_in_welt(w.seite(), webjs::POLL_JS).toString(), s("null"));
        QCOMPARE(w.skript(s("window.seitenKlicks")).toInt(), 1);
        testbib::skript_in_welt(w.seite(), webjs::PICKER_START_JS);
        QCOMPARE(testbib::skript_in_welt(w.seite(), webjs::POLL_JS).toString(), s("null"));
        testbib::skript_in_welt(w.seite(), el(s("testid")) + s(".click(); 1"));
        QCOMPARE(w.skript(s("window.seitenKlicks")).toInt(), 1);
        const auto m = webjs::markierung_pruefen(testbib::skript_in_welt(w.seite(), webjs::POLL_JS));
        QVERIFY(m);
        QCOMPARE(m->text, s("12,99 €"));
        QCOMPARE(webjs::markierung_pruefen(testbib::skript_in_welt(w.seite(), webjs::POLL_JS))->selektor, m->selektor);
        testbib::skript_in_welt(w.seite(), webjs::PICKER_STOP_JS);
        QCOMPARE(testbib::skript_in_welt(w.seite(), webjs::POLL_JS).toString(), s("null"));
        // A click on the page body has no selector: refused, but marking is over.
        testbib::skript_in_welt(w.seite(), webjs::PICKER_START_JS);
        testbib::skript_in_welt(w.seite(), s("document.body.click(); 1"));
        const QVariant koerper = testbib::skript_in_welt(w.seite(), webjs::POLL_JS);
        QVERIFY(!webjs::markierung_pruefen(koerper));
        QVERIFY(webjs::markierung_beendet(koerper));
        QVERIFY(!webjs::markierung_beendet(testbib::skript_in_welt(w.seite(), s("JSON.stringify(null)"))));
        // A start without installation (after a new load) sets the flags but never answers.
        QVERIFY(w.laden(QUrl(SHOP + s("picker.html"))));
        testbib::skript_in_welt(w.seite(), webjs::PICKER_START_JS);
        testbib::skript_in_welt(w.seite(), el(s("testid")) + s(".click(); 1"));
        QCOMPARE(testbib::skript_in_welt(w.seite(), webjs::POLL_JS).toString(), s("null"));
        QCOMPARE(w.skript(s("window.seitenKlicks")).toInt(), 1);
    }

    // A page that pre-sets the picker's globals in its own world reaches nothing: the
    // picker installs in the program's world, and its poll never sees the planted result.
    void fremde_seite() {
        testbib::Webseite w;
        QVERIFY(w.laden(QUrl(SHOP + s("feind.html"))));
        QCOMPARE(testbib::skript_in_welt(w.seite(), webjs::POLL_JS).toString(), s("null"));
        testbib::skript_in_welt(w.seite(), webjs::PICKER_JS);
        QCOMPARE(w.skript(s("document.querySelectorAll('[data-dn]').length")).toInt(), 2);
        QCOMPARE(testbib::skript_in_welt(w.seite(), webjs::POLL_JS).toString(), s("null"));
        const auto m = klicken(w.seite(), s("preis"));
        QVERIFY(m);
        QCOMPARE(m->selektor, s("span.preis"));
        QVERIFY(!m->varianten.contains(s("#gefaelscht")));
        // The page still sees only its own fake.
        QCOMPARE(w.skript(s("window.__dnResult.selektor")).toString(), s("#gefaelscht"));
    }

    // What comes back from a page is checked before the program uses it.
    void pruefen_data() {
        QTest::addColumn<QVariant>("antwort");
        QTest::addColumn<bool>("gueltig");
        QTest::addColumn<QString>("selektor");
        QTest::addColumn<QStringList>("varianten");
        QTest::addColumn<int>("textlaenge");
        const QString lang = QString(5000, QLatin1Char('a'));
        QTest::newRow("null") << QVariant(s("null")) << false << QString() << QStringList() << 0;
        QTest::newRow("keine zeichenkette") << QVariant(42) << false << QString() << QStringList() << 0;
        QTest::newRow("kein json") << QVariant(s("{selektor:")) << false << QString() << QStringList() << 0;
        QTest::newRow("liste") << QVariant(s("[\"a\"]")) << false << QString() << QStringList() << 0;
        QTest::newRow("selektor zahl") << QVariant(s("{\"selektor\": 5}")) << false << QString() << QStringList() << 0;
        QTest::newRow("selektor leer") << QVariant(s("{\"selektor\": \"  \"}")) << false << QString() << QStringList() << 0;
        QTest::newRow("selektor zu lang") << QVariant(s("{\"selektor\": \"%1\"}").arg(lang)) << false << QString() << QStringList() << 0;
        QTest::newRow("gemischte varianten")
            << QVariant(s("{\"selektor\": \"#a\", \"varianten\": [\"#a\", 3, \"\", null, \"#a\", \"%1\", \".b\"], \"text\": \"x\"}").arg(lang))
            << true << s("#a") << QStringList{s("#a"), s(".b")} << 1;
        QTest::newRow("varianten kein feld") << QVariant(s("{\"selektor\": \"#a\", \"varianten\": {\"x\": 1}, \"text\": 7}"))
                                             << true << s("#a") << QStringList() << 0;
        QString viele;
        for (int i = 0; i < 50; ++i) viele += s("\".v%1\",").arg(i);
        viele.chop(1);
        QStringList zwoelf;
        for (int i = 0; i < 12; ++i) zwoelf << s(".v%1").arg(i);
        QTest::newRow("viele varianten, langer text")
            << QVariant(s("{\"selektor\": \"#a\", \"varianten\": [%1], \"text\": \"%2\"}").arg(viele, lang)) << true << s("#a") << zwoelf << 90;
    }
    void pruefen() {
        QFETCH(QVariant, antwort);
        QFETCH(bool, gueltig);
        QFETCH(QString, selektor);
        QFETCH(QStringList, varianten);
        QFETCH(int, textlaenge);
        const auto m = webjs::markierung_pruefen(antwort);
        QCOMPARE(m.has_value(), gueltig);
        // Any answer but "null" ends the polling, a refused one too.
        QCOMPARE(webjs::markierung_beendet(antwort), antwort.toString() != s("null") && antwort.typeId() == QMetaType::QString);
        if (!m) return;
        QCOMPARE(m->selektor, selektor);
        QCOMPARE(m->varianten, varianten);
        QCOMPARE(m->text.size(), textlaenge);
    }
};

KELVARO_WEBTEST_MAIN(TestWebPicker)
#include "test_web_picker.moc"

// Click-to-mark and the test reading of the article dialog in real pages: only the user's own
// click of the current marking session reaches a field, whatever a hostile page forges; the
// image field takes the picked picture's address; the test reading fills every field and is
// dropped when the list changed meanwhile.

#include "bib/webtest.h"
#include "picker/artikeldialog.h"
#include "theme/farben.h"
#include "webjs/picker.h"
#include "webjs/produktdaten.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

using basis::Json;
using picker::ArtikelDialog;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

const QString SHOP = QStringLiteral("https://www.dialog-felder.test/");

Json feld(const char* name, const char* selektor = "", bool ist_preis = false, const char* wert = "") {
    return {{"name", name}, {"selektor", selektor}, {"selektor_alt", Json::array()}, {"ist_preis", ist_preis}, {"wert", wert}};
}

QString el(const QString& fall) { return s("document.querySelector('[data-fall=\"%1\"]')").arg(fall); }

// A real left click (through the view's input widget) in the middle of the element `fall`.
bool klicken(QWebEngineView& ansicht, const QString& fall) {
    const QVariantList r = testbib::skript(*ansicht.page(), s("(function(){var e = %1; e.scrollIntoView({block: 'center'});"
                                                              "var r = e.getBoundingClientRect();"
                                                              "return [r.left + r.width / 2, r.top + r.height / 2];})()")
                                                                .arg(el(fall)))
                               .toList();
    QWidget* ziel = ansicht.focusProxy();
    if (r.size() != 2 || !ziel) return false;
    QTest::mouseClick(ziel, Qt::LeftButton, {}, QPoint(r[0].toInt(), r[1].toInt()));
    return true;
}

// Whether `selektor` finds exactly the element `fall`.
bool findet_genau(QWebEnginePage& seite, const QString& selektor, const QString& fall) {
    const QString literal = QString::fromStdString(Json(selektor.toStdString()).dump());
    return testbib::skript(seite, s("(function(){var l = document.querySelectorAll(%1); return l.length === 1 && l[0] === %2;})()")
                                      .arg(literal, el(fall)))
        .toBool();
}

// Destroys the dialog only after its page answered every script started before: a page
// that goes away calls its pending callbacks while the dialog is half destroyed.
struct Abbau {
    void operator()(ArtikelDialog* d) const {
        if (d->ansicht) {
            bool fertig = false;
            d->_skript(QStringLiteral("1"), [&](const QVariant&) { fertig = true; });
            testbib::warten_bis([&] { return fertig; }, 5000);
        }
        delete d;
    }
};
using Dialog = std::unique_ptr<ArtikelDialog, Abbau>;

QString wert_von(const ArtikelDialog& d, int zeile) {
    return QString::fromStdString(d.felder.at(zeile).value("wert", std::string()));
}

}  // namespace

namespace picker {

class TestWebArtikeldialogFelder : public QObject {
    Q_OBJECT

    // The dialog showing `felder`, shown large enough to click into its page.
    Dialog dialog(const Json& felder) {
        ArtikelDialog::Vorgaben v;
        Dialog d(new ArtikelDialog(v));
        d->farben = theme::palette(false);
        d->felder = felder;
        d->tabelle_fuellen();
        QWidget* fenster = d->ansicht->window();
        fenster->resize(1400, 1000);
        fenster->show();
        d->ansicht->show();
        return d;
    }

    // Loads `adresse` into the dialog's pane. The market set-up flag keeps the dialog's own
    // reaction to the load (template offer, detection) out of these tests; marking clears it.
    bool laden(ArtikelDialog& d, const QString& adresse) {
        d._markt_einrichtung_aktiv = true;
        return testbib::laden(*d.ansicht->page(), QUrl(adresse));
    }

    // Whether the dialog's page answers a script (every script the dialog started before
    // has answered then: scripts of one page run in order).
    bool skripte_laufen(ArtikelDialog& d) {
        bool da = false;
        d._skript(s("1"), [&](const QVariant&) { da = true; });
        return testbib::warten_bis([&] { return da; }, 5000);
    }

private slots:

    // The picker itself, in a hostile page: with a session token only the user's click
    // counts and the result carries the token; all the page forges stays without effect.
    void sitzung_gegen_faelschung() {
        testbib::Webseite w;
        QWebEngineView ansicht;
        ansicht.setPage(&w.seite());
        ansicht.resize(1024, 768);
        ansicht.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ansicht));
        QVERIFY(w.laden(QUrl(SHOP + s("feind.html"))));
        testbib::skript_in_welt(w.seite(), webjs::PICKER_JS);
        const QString token = s("00112233445566778899aabbccddeeff");
        testbib::skript_in_welt(w.seite(), webjs::picker_start_js(token));
        QVERIFY(w.warten_auf(s("window.faelschungen >= 5")));
        const QVariant vorher = testbib::skript_in_welt(w.seite(), webjs::POLL_JS);
        QCOMPARE(vorher.toString(), s("null"));
        QCOMPARE(testbib::skript_in_welt(w.seite(), s("window.__dnActive")).toBool(), true);

        QVERIFY(klicken(ansicht, s("preis")));
        QVERIFY(testbib::warten_bis([&] { return webjs::markierung_pruefen(testbib::skript_in_welt(w.seite(), webjs::POLL_JS), token).has_value(); }));
        const QVariant antwort = testbib::skript_in_welt(w.seite(), webjs::POLL_JS);
        const auto m = webjs::markierung_pruefen(antwort, token);
        QCOMPARE(m->text, s("24,90 €"));
        QVERIFY(findet_genau(w.seite(), m->selektor, s("preis")));
        QVERIFY(!m->varianten.contains(s("#falle")));
        // Another session's token, or none, reads nothing from the same answer.
        QVERIFY(!webjs::markierung_pruefen(antwort, s("ffeeddccbbaa99887766554433221100")));
        QVERIFY(!webjs::markierung_pruefen(antwort, QString()));
        QVERIFY(webjs::markierung_beendet(antwort, token));
        QVERIFY(!webjs::markierung_beendet(antwort, s("anders")));
        // The page only ever saw its own fake.
        QCOMPARE(w.skript(s("window.__dnResult.selektor")).toString(), s("#falle"));
    }

    // The dialog in the hostile page: marking the price waits through the forgeries and
    // takes the user's click.
    void markieren_gegen_faelschung() {
        auto d = dialog(Json::array({feld("Preis", "", true), feld("Produktbild", "@image")}));
        QVERIFY(skripte_laufen(*d));
        QVERIFY(QTest::qWaitForWindowExposed(d->ansicht->window()));
        QVERIFY(laden(*d, SHOP + s("feind.html")));
        d->tabelle->selectRow(0);
        d->markieren_starten();
        QVERIFY(!d->_markt_einrichtung_aktiv);
        QTRY_VERIFY_WITH_TIMEOUT(d->_takt->isActive(), 10000);
        QVERIFY(testbib::warten_auf(*d->ansicht->page(), s("window.faelschungen >= 5")));
        QTest::qWait(400);  // a few polls over the forged state
        QCOMPARE(d->_ziel, std::optional<int>(0));
        QCOMPARE(d->felder[0], feld("Preis", "", true));

        QVERIFY(klicken(*d->ansicht, s("preis")));
        QTRY_COMPARE_WITH_TIMEOUT(wert_von(*d, 0), s("24,90 EUR"), 10000);
        QCOMPARE(d->_ziel, std::nullopt);
        QVERIFY(!d->_takt->isActive());
        const QString selektor = QString::fromStdString(d->felder[0]["selektor"].get<std::string>());
        QVERIFY2(findet_genau(*d->ansicht->page(), selektor, s("preis")), qPrintable(selektor));
        QVERIFY(!d->felder[0]["selektor_alt"].empty());
        // The page's result is cleared: more polls change nothing.
        QCOMPARE(testbib::skript_in_welt(*d->ansicht->page(), webjs::POLL_JS).toString(), s("null"));
    }

    // A page load while waiting for the click ends the polling; a click on the new page
    // stores nothing.
    void laden_beendet_warten() {
        auto d = dialog(Json::array({feld("Preis", "", true), feld("Produktbild", "@image")}));
        QVERIFY(skripte_laufen(*d));
        QVERIFY(QTest::qWaitForWindowExposed(d->ansicht->window()));
        QVERIFY(laden(*d, SHOP + s("produkt.html")));
        d->tabelle->selectRow(0);
        d->markieren_starten();
        QTRY_VERIFY_WITH_TIMEOUT(d->_takt->isActive(), 10000);
        QVERIFY(laden(*d, SHOP + s("produkt.html")));
        QTRY_VERIFY_WITH_TIMEOUT(!d->_takt->isActive(), 10000);
        QVERIFY(klicken(*d->ansicht, s("preis")));
        QTest::qWait(500);
        QVERIFY(skripte_laufen(*d));
        QCOMPARE(d->felder[0], feld("Preis", "", true));
    }

    // A click on a value before "Stelle auf der Seite festlegen" says beside the click what
    // to do first; a click the page answers itself, a marking click and a click in the large
    // view show nothing.
    void klick_vor_dem_festlegen_data() {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<bool>("markieren");
        QTest::addColumn<bool>("grossansicht");
        QTest::addColumn<bool>("hinweis");
        QTest::newRow("Preis") << s("preis") << false << false << true;
        QTest::newRow("Überschrift") << s("name") << false << false << true;
        QTest::newRow("Knopf der Seite") << s("knopf") << false << false << false;
        QTest::newRow("beim Festlegen") << s("preis") << true << false << false;
        QTest::newRow("Großansicht") << s("preis") << false << true << false;
    }
    void klick_vor_dem_festlegen() {
        QFETCH(QString, fall);
        QFETCH(bool, markieren);
        QFETCH(bool, grossansicht);
        QFETCH(bool, hinweis);
        auto d = dialog(Json::array({feld("Preis", "", true), feld("Produktbild", "@image")}));
        QVERIFY(skripte_laufen(*d));
        QVERIFY(QTest::qWaitForWindowExposed(d->ansicht->window()));
        // The dialog's own handling of the finished load installs the hint.
        QVERIFY(testbib::laden(*d->ansicht->page(), QUrl(SHOP + s("produkt.html"))));
        QVERIFY(skripte_laufen(*d));
        if (grossansicht) d->btn_vollseite->setChecked(true);
        if (markieren) {
            d->tabelle->selectRow(0);
            d->markieren_starten();
            QTRY_VERIFY_WITH_TIMEOUT(d->_takt->isActive(), 10000);
        }
        QVERIFY(skripte_laufen(*d));
        QVERIFY(klicken(*d->ansicht, fall));
        QVERIFY(skripte_laufen(*d));
        const QString blase = s("document.querySelector('[data-dn-hinweis]')");
        if (!hinweis) {
            QTest::qWait(300);
            QCOMPARE(testbib::skript(*d->ansicht->page(), s("(function(){var b = %1; return !b || b.style.display === 'none';})()")
                                                              .arg(blase))
                         .toBool(),
                     true);
            if (markieren) QTRY_COMPARE_WITH_TIMEOUT(wert_von(*d, 0), s("24,90 EUR"), 10000);
            return;
        }
        QVERIFY(testbib::warten_auf(*d->ansicht->page(), blase + s(" && ") + blase + s(".style.display === 'block'")));
        QCOMPARE(testbib::skript(*d->ansicht->page(), blase + s(".textContent")).toString(),
                 s("Zum Festlegen zuerst links „Stelle auf der Seite festlegen“ drücken, dann hier auf den Wert klicken."));
        // Beside the clicked value, inside the visible page.
        const QString neben = s("(function(){var b = %1.getBoundingClientRect(), e = %2.getBoundingClientRect();"
                                "return b.top >= e.top && b.top <= e.bottom + 40 && b.left >= 0 && b.right <= innerWidth &&"
                                " b.bottom <= innerHeight;})()")
                                  .arg(blase, el(fall));
        QVERIFY(testbib::skript(*d->ansicht->page(), neben).toBool());
        // The page did not react, and no field was touched.
        QCOMPARE(d->felder[0], feld("Preis", "", true));
        QVERIFY(!d->_ziel);
    }

    // The image field reads the picked picture's address (also of a lazy picture); a pick
    // on text leaves it empty.
    void bild_markieren_data() {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<QString>("adresse");
        QTest::newRow("bild") << s("bild") << SHOP + s("bilder/schlauch.jpg");
        QTest::newRow("nachladebild") << s("lazy") << SHOP + s("bilder/lazy-schlauch.jpg?groesse=gross");
        QTest::newRow("text") << s("text") << QString();
    }
    void bild_markieren() {
        QFETCH(QString, fall);
        QFETCH(QString, adresse);
        auto d = dialog(Json::array({feld("Preis", "", true), feld("Produktbild", "@image", false, "alt")}));
        QVERIFY(skripte_laufen(*d));
        QVERIFY(QTest::qWaitForWindowExposed(d->ansicht->window()));
        QVERIFY(laden(*d, SHOP + s("produkt.html")));
        d->tabelle->selectRow(1);
        d->markieren_starten();
        QTRY_VERIFY_WITH_TIMEOUT(d->_takt->isActive(), 10000);
        QVERIFY(klicken(*d->ansicht, fall));
        QTRY_VERIFY_WITH_TIMEOUT(d->felder[1]["selektor"] != Json("@image"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(wert_von(*d, 1) != s("alt"), 10000);
        QCOMPARE(wert_von(*d, 1), adresse);
        QCOMPARE(d->_bild_url, adresse);
        const QString selektor = QString::fromStdString(d->felder[1]["selektor"].get<std::string>());
        QVERIFY2(findet_genau(*d->ansicht->page(), selektor, fall), qPrintable(selektor));
    }

    // One reading of all fields; a changed list drops the answer.
    void testen() {
        const Json felder = Json::array({feld("Preis", "span.preis", true, "alt"), feld("Notiz", "", false, "alt"),
                                         feld("Bezeichnung beim Händler", "h1.produkt-titel", false, "alt"),
                                         feld("Lieferzeit", "#gibt-es-nicht", false, "alt"), feld("Produktbild", "#hauptbild", false, "alt")});
        auto d = dialog(felder);
        QVERIFY(skripte_laufen(*d));
        QVERIFY(laden(*d, SHOP + s("produkt.html")));

        // The list changes before the answer arrives: nothing is written.
        d->testen();
        d->_felder_geaendert();
        QVERIFY(skripte_laufen(*d));
        QCOMPARE(d->felder, felder);

        d->testen();
        QTRY_VERIFY_WITH_TIMEOUT(wert_von(*d, 0) != s("alt"), 10000);
        QCOMPARE(wert_von(*d, 0), s("24,90 EUR"));
        QCOMPARE(wert_von(*d, 1), s(""));
        QCOMPARE(wert_von(*d, 2), s("Gartenschlauch 20 m"));
        QCOMPARE(wert_von(*d, 3), s("nicht gefunden"));
        QCOMPARE(wert_von(*d, 4), SHOP + s("bilder/schlauch.jpg"));
        QCOMPARE(d->tabelle->item(1, 3)->text(), s("—"));
    }

    // The page has no EAN: after the load, after the test reading and after the next load
    // the headline and the detail line tell the same state of the table.
    void feldstand_eine_meldung() {
        auto d = dialog(Json::array({feld("Preis", "span.preis", true), feld("EAN", "#gibt-es-nicht"),
                                     feld("Produktbild", "#hauptbild")}));
        QVERIFY(skripte_laufen(*d));
        // The dialog's own handling of the finished load.
        QVERIFY(testbib::laden(*d->ansicht->page(), QUrl(SHOP + s("produkt.html"))));
        QTRY_VERIFY_WITH_TIMEOUT(d->status_titel->text().startsWith(s("Seite geladen.")), 10000);
        QCOMPARE(d->status_titel->text(), s("Seite geladen. Alle Felder haben eine Stelle – „Felder erkennen und testen“ "
                                            "prüft, ob sie auf dieser Seite gelesen werden."));
        QCOMPARE(d->status_detail->text(), s("Alle Felder sind markiert."));

        d->testen();
        QTRY_VERIFY_WITH_TIMEOUT(!wert_von(*d, 0).isEmpty(), 10000);
        QCOMPARE(wert_von(*d, 1), s("nicht gefunden"));
        QCOMPARE(d->status_titel->text(), s("Nicht sauber gelesen: EAN – bitte erneut markieren."));
        QCOMPARE(d->status_detail->text(), s("Zuletzt nicht gelesen: EAN"));

        QVERIFY(testbib::laden(*d->ansicht->page(), QUrl(SHOP + s("produkt.html"))));
        QTRY_VERIFY_WITH_TIMEOUT(d->status_titel->text().startsWith(s("Seite geladen.")), 10000);
        QCOMPARE(d->status_titel->text(), s("Seite geladen. Feld auswählen und „Stelle auf der Seite festlegen“ drücken."));
        QCOMPARE(d->status_detail->text(), s("Zuletzt nicht gelesen: EAN"));
    }
};

}  // namespace picker

KELVARO_WEBTEST_MAIN(picker::TestWebArtikeldialogFelder)
#include "test_web_artikeldialog_felder.moc"

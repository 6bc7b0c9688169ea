// The shop search set-up in real pages of the test web: the search address learnt from a
// search for the probe word, the search field and the hit card's parts marked by real
// clicks, the saved template reading the result page, the typed search of kind "feld", a
// refused load, and closing or navigating while a marking waits.
#include "bib/testdaten.h"
#include "basis/json.h"
#include "bib/webtest.h"
#include "db/datenbank.h"
#include "suchen/suchvorlage_dialog.h"
#include "webjs/produktdaten.h"
#include "webjs/suchskripte.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

using suchen::SuchvorlageDialog;

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

const QString DOMAIN = QStringLiteral("vorlagen-shop.test");
const QString HOST = QStringLiteral("www.vorlagen-shop.test");
const QString SHOP = QStringLiteral("https://www.vorlagen-shop.test/");

const char* GELADEN = "Seite geladen. Jetzt „Titel markieren“ drücken und auf den Titel eines Suchergebnisses klicken.";

QString literal(const QString& text) { return QString::fromStdString(basis::Json(text.toStdString()).dump()); }

// A real left click (through the view's input widget) in the middle of the first element
// that `selektor` finds.
bool klicken(QWebEngineView& ansicht, const QString& selektor) {
    const QVariantList r = testbib::skript(*ansicht.page(), s("(function(){var e = document.querySelector(%1);"
                                                              "if (!e) return null; e.scrollIntoView({block: 'center'});"
                                                              "var r = e.getBoundingClientRect();"
                                                              "return [r.left + r.width / 2, r.top + r.height / 2];})()")
                                                                .arg(literal(selektor)))
                               .toList();
    QWidget* ziel = ansicht.focusProxy();
    if (r.size() != 2 || !ziel) return false;
    QTest::mouseClick(ziel, Qt::LeftButton, {}, QPoint(r[0].toInt(), r[1].toInt()));
    return true;
}

// Lets every script the dialog's page still runs answer before the dialog goes.
struct Abbau {
    void operator()(SuchvorlageDialog* d) const {
        if (d->ansicht && d->ansicht->page()) testbib::skript(*d->ansicht->page(), s("1"), 5000);
        delete d;
    }
};
using Dialog = std::unique_ptr<SuchvorlageDialog, Abbau>;

}  // namespace

class TestSuchvorlageWeb : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> ordner;
    std::unique_ptr<db::Datenbank> datenbank;

    Dialog dialog() {
        Dialog d(new SuchvorlageDialog(*datenbank, DOMAIN, nullptr, QStringLiteral("Standard"), false));
        d->resize(1300, 1100);
        d->show();
        if (!QTest::qWaitForWindowExposed(d.get())) return nullptr;
        return d;
    }

    QString gespeichert(const char* spalte) {
        const auto satz = datenbank->suchvorlage_holen(DOMAIN);
        return satz ? db::als_text(satz->wert(spalte)) : s("<keine Zeile>");
    }

    // Presses a mark button and waits until the page polls for the click.
    bool markieren(SuchvorlageDialog& d, QPushButton* knopf) {
        knopf->click();
        return testbib::warten_bis([&] { return d.takt_laeuft(); }, 10000) &&
               testbib::skript_in_welt(*d.ansicht->page(), s("window.__dnActive === true")).toBool();
    }

    // The example result page loaded and a title marking waiting for its click.
    bool titel_markierung_bereit(SuchvorlageDialog& d, QSignalSpy& geladen) {
        d.feld_url->setText(s("https://www.vorlagen-shop.test/suche.html?q={suche}"));
        d.btn_laden->click();
        return testbib::warten_bis([&] { return geladen.count() == 1; }) &&
               markieren(d, d.knoepfe.value(s("titel_selektor")));
    }

    // Marks `teil` by a real click on `selektor` and waits for the confirmation.
    bool teil_markieren(SuchvorlageDialog& d, const char* teil, const QString& selektor, const QString& bestaetigung) {
        if (!markieren(d, d.knoepfe.value(QString::fromLatin1(teil))) || !klicken(*d.ansicht, selektor)) return false;
        const bool da = testbib::warten_bis([&] { return d.status->text() == bestaetigung; }, 10000);
        if (!da) qWarning() << "Meldung:" << d.status->text();
        return da;
    }

    // The stored template's hits on the page the dialog shows, as "titel|preis|nummer".
    QStringList gelesene_treffer(SuchvorlageDialog& d) {
        basis::Json vorlage = basis::Json::object();
        for (const char* spalte : {"treffer_selektor", "titel_selektor", "preis_selektor", "link_selektor",
                                   "marke_selektor", "nummer_selektor"})
            vorlage[spalte] = gespeichert(spalte).toStdString();
        const basis::Json treffer =
            webjs::vorlagen_treffer_lesen(testbib::skript_in_welt(*d.ansicht->page(), webjs::treffer_lesen_js(vorlage)), 30);
        QStringList zeilen;
        for (const basis::Json& t : treffer)
            zeilen << QString::fromStdString(t["titel"].get<std::string>() + "|" + t["preis_text"].get<std::string>() +
                                             "|" + t["artikelnummer"].get<std::string>() + "|" +
                                             t["url"].get<std::string>());
        return zeilen;
    }

private slots:
    void initTestCase() {
        testbib::testweb().ordner(HOST, testbib::testdaten(u"/suchvorlage"));
        // The search of start.html posts its term and lands on the result page, whose
        // address does not hold the term.
        testbib::testweb().handler(HOST, s("/treffer"), [](const testbib::Anfrage&) {
            return testbib::Antwort::umleitung(QStringLiteral("/suche.html"), 303);
        });
    }
    void init() {
        testbib::testweb().anfragen_leeren();
        ordner = std::make_unique<QTemporaryDir>();
        datenbank = std::make_unique<db::Datenbank>(ordner->filePath(s("k.db")));
    }
    void cleanup() {
        datenbank.reset();
        ordner.reset();
    }

    // Kind "url" from start to end: the shop opened from the domain, the address learnt
    // from the search for the probe word, card and parts marked by clicks (a retargeted
    // marking takes its click once, a click without card warns), the template saved and
    // reading every hit of the page.
    void adresse_lernen_und_markieren() {
        Dialog d = dialog();
        QVERIFY(d);
        QSignalSpy geladen(d->ansicht, &QWebEngineView::loadFinished);
        d->btn_shop_oeffnen->click();
        QCOMPARE(d->status->text(), s("https://www.vorlagen-shop.test wird geöffnet. Dort nach „ananas“ suchen und danach "
                                      "auf „Adresse übernehmen“ drücken."));
        QVERIFY(testbib::warten_bis([&] { return geladen.count() == 1; }));
        QCOMPARE(d->ansicht->url().toString(), SHOP);
        QCOMPARE(d->status->text(), s(GELADEN));
        for (QPushButton* k : std::as_const(d->knoepfe)) QVERIFY(k->isEnabled());

        // On the start page the probe word is nowhere in the address.
        d->btn_adresse_uebernehmen->click();
        QVERIFY(d->status->text().startsWith(s("„ananas“ kommt in der Adresse nicht vor:\nhttps://www.vorlagen-shop.test/\n\n")));
        QCOMPARE(d->feld_url->text(), QString());

        // The user searches in the shop.
        testbib::skript(*d->ansicht->page(),
                        s("document.querySelector('#q').value = 'ananas'; document.querySelector('#suche').submit(); 1"));
        QVERIFY(testbib::warten_bis([&] { return geladen.count() == 2; }));
        d->btn_adresse_uebernehmen->click();
        QCOMPARE(d->feld_url->text(), s("https://www.vorlagen-shop.test/suche.html?q={suche}"));
        QCOMPARE(d->status->text(), s("Adresse übernommen. Jetzt unten den Titel eines Suchergebnisses markieren."));

        // The page notes, once the click's dispatch is over, whether its default action (following
        // the link) was prevented.
        testbib::skript(*d->ansicht->page(),
                        s("window.addEventListener('click', function (e) { setTimeout(function () {"
                          " window.__verhindert = e.defaultPrevented; }, 0); }, true); 1"));
        QVERIFY(teil_markieren(*d, "titel_selektor", s("li.treffer:nth-child(2) a"),
                               s("Titel übernommen: „Ananas Stücke im Saft 560 g“ – 4 Treffer auf der Seite erkannt.")));
        QVERIFY(!d->takt_laeuft());
        QVERIFY(!d->_ziel);
        QCOMPARE(testbib::skript_in_welt(*d->ansicht->page(), s("window.__dnActive")).toBool(), false);
        // The click on the link was taken, not followed.
        QVERIFY(testbib::warten_auf(*d->ansicht->page(), s("window.__verhindert !== undefined")));
        QCOMPARE(testbib::skript(*d->ansicht->page(), s("window.__verhindert")).toBool(), true);
        QCOMPARE(geladen.count(), 2);
        QVERIFY(!d->karte.isEmpty());
        QCOMPARE(testbib::skript(*d->ansicht->page(), s("document.querySelectorAll(%1).length").arg(literal(d->karte))).toInt(), 4);

        QVERIFY(teil_markieren(*d, "preis_selektor", s("li.treffer:nth-child(1) .treffer-preis"),
                               s("Preis übernommen: „2,49 €“ – 4 Treffer auf der Seite erkannt.")));
        const QString karte = d->karte;

        // "Marke" is retargeted to "Artikelnummer" before the click: the click counts once,
        // as the number.
        QVERIFY(markieren(*d, d->knoepfe.value(s("marke_selektor"))));
        QVERIFY(markieren(*d, d->knoepfe.value(s("nummer_selektor"))));
        QVERIFY(klicken(*d->ansicht, s("li.treffer:nth-child(3) .treffer-nr")));
        QVERIFY(testbib::warten_bis([&] {
            return d->status->text() == s("Artikelnummer übernommen: „A-1003“ – 4 Treffer auf der Seite erkannt.");
        }));
        QCOMPARE(d->felder.value(s("marke_selektor")), QString());
        QCOMPARE(d->karte, karte);

        // The heading repeats nowhere: no card, nothing changes.
        QVERIFY(teil_markieren(*d, "link_selektor", s("#kopf"),
                               s("An dieser Stelle ließ sich keine wiederkehrende Trefferkarte erkennen. Bitte direkt "
                                 "auf den Titel eines Suchergebnisses klicken, nicht auf Kopfzeile oder Filter.")));
        QCOMPARE(d->felder.value(s("link_selektor")), QString());
        QCOMPARE(d->status_detail->text(), s("Trefferkarte: %1   ·   markiert: 3 von 5").arg(karte));

        d->btn_speichern->click();
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(gespeichert("such_url"), s("https://www.vorlagen-shop.test/suche.html?q={suche}"));
        QCOMPARE(gespeichert("such_art"), s("url"));
        QCOMPARE(gelesene_treffer(*d),
                 QStringList({s("Ananas in Scheiben 3 x 340 g|2,49 €|A-1001|https://www.vorlagen-shop.test/p/1.html"),
                              s("Ananas Stücke im Saft 560 g|1,99 €|A-1002|https://www.vorlagen-shop.test/p/2.html"),
                              s("Ananassaft Direktsaft 1 l|3,29 €|A-1003|https://www.vorlagen-shop.test/p/3.html"),
                              s("Getrocknete Ananas 200 g|4,49 €|A-1004|https://www.vorlagen-shop.test/p/4.html")}));
    }

    // Kind "feld": the start page is loaded, the search field marked by a click, the user
    // searches once and marks the hit. Opened again with that template, the example search
    // types the term into the marked field itself and reads the hits of the result page.
    void suchfeld_und_getippte_suche() {
        {
            Dialog d = dialog();
            QVERIFY(d);
            QSignalSpy geladen(d->ansicht, &QWebEngineView::loadFinished);
            d->wahl_art->setCurrentIndex(1);
            d->feld_url->setText(s("www.vorlagen-shop.test/start.html"));
            d->btn_laden->click();
            QCOMPARE(d->feld_url->text(), s("https://www.vorlagen-shop.test/start.html"));
            QVERIFY(testbib::warten_bis([&] { return geladen.count() == 1; }));
            QCOMPARE(d->status->text(), s(GELADEN));
            QVERIFY(d->btn_suchfeld->isVisible());
            QVERIFY(d->btn_suchfeld->isEnabled());

            QVERIFY(markieren(*d, d->btn_suchfeld));
            QVERIFY(klicken(*d->ansicht, s("input.suchfeld")));
            QVERIFY(testbib::warten_bis([&] { return !d->suchfeld_selektor.isEmpty(); }));
            QCOMPARE(d->status->text(), s("Suchfeld übernommen. Jetzt beim Händler selbst einmal suchen, damit eine "
                                          "Trefferliste erscheint – danach den Titel eines Treffers markieren."));
            QVERIFY(testbib::skript(*d->ansicht->page(), s("(function(){var l = document.querySelectorAll(%1);"
                                                           "return l.length === 1 && l[0].name === 'begriff';})()")
                                                             .arg(literal(d->suchfeld_selektor)))
                        .toBool());
            QVERIFY(d->karte.isEmpty());

            testbib::skript(*d->ansicht->page(),
                            s("var f = document.querySelector('input.suchfeld'); f.value = 'ananas'; f.form.submit(); 1"));
            QVERIFY(testbib::warten_bis([&] { return geladen.count() == 2; }));
            QCOMPARE(d->ansicht->url().toString(), s("https://www.vorlagen-shop.test/suche.html"));
            QVERIFY(teil_markieren(*d, "titel_selektor", s("li.treffer:nth-child(4) a"),
                                   s("Titel übernommen: „Getrocknete Ananas 200 g“ – 4 Treffer auf der Seite erkannt.")));
            d->btn_speichern->click();
            QCOMPARE(d->result(), int(QDialog::Accepted));
        }
        QCOMPARE(gespeichert("such_art"), s("feld"));
        QCOMPARE(gespeichert("such_url"), s("https://www.vorlagen-shop.test/start.html"));

        testbib::testweb().anfragen_leeren();
        Dialog d = dialog();
        QVERIFY(d);
        QCOMPARE(d->art(), s("feld"));
        d->btn_laden->click();
        QVERIFY(testbib::warten_bis([&] { return d->status->text().startsWith(s("Beispielsuche:")); }, 20000));
        QCOMPARE(d->status->text(), s("Beispielsuche: 4 Treffer mit der Markierung gelesen."));
        QCOMPARE(d->ansicht->url().toString(), s("https://www.vorlagen-shop.test/suche.html"));
        QStringList gesendet;
        for (const testbib::Anfrage& a : testbib::testweb().anfragen())
            if (a.host == HOST && a.methode == s("POST")) gesendet << a.pfad + u' ' + QString::fromUtf8(a.koerper);
        QCOMPARE(gesendet, QStringList({s("/treffer begriff=wasser")}));
    }

    // A stored search field the start page lacks: the typed search warns and loads nothing more.
    void suchfeld_fehlt() {
        datenbank->suchvorlage_speichern(DOMAIN, {{"such_url", "https://www.vorlagen-shop.test/start.html"},
                                                  {"such_art", "feld"},
                                                  {"suchfeld_selektor", "#gibt-es-nicht"},
                                                  {"treffer_selektor", "li.treffer"},
                                                  {"titel_selektor", "a"}});
        Dialog d = dialog();
        QVERIFY(d);
        QSignalSpy geladen(d->ansicht, &QWebEngineView::loadFinished);
        d->btn_laden->click();
        const QString warnung = s("Das markierte Suchfeld ist auf dieser Seite nicht zu finden. Bitte „Suchfeld "
                                  "markieren“ drücken und das Suchfeld erneut anklicken.");
        QVERIFY(testbib::warten_bis([&] { return d->status->text() == warnung; }));
        // Whatever the answer starts, it starts while the warning is set: no other address
        // is loading now.
        QCOMPARE(d->ansicht->url(), QUrl(s("https://www.vorlagen-shop.test/start.html")));
        QCOMPARE(geladen.count(), 1);
        QCOMPARE(d->status->text(), warnung);
    }

    // A page the shop refuses still enables marking, with the message naming the causes.
    void abgewiesene_adresse() {
        Dialog d = dialog();
        QVERIFY(d);
        QSignalSpy geladen(d->ansicht, &QWebEngineView::loadFinished);
        d->feld_url->setText(s("https://www.vorlagen-shop.test/fehlt.html?q={suche}"));
        d->btn_laden->click();
        QCOMPARE(d->status->text(), s("Beispielsuche wird geladen …"));
        QVERIFY(testbib::warten_bis([&] { return geladen.count() == 1; }));
        QCOMPARE(geladen.first().first().toBool(), false);
        QCOMPARE(d->ansicht->url().toString(), s("https://www.vorlagen-shop.test/fehlt.html?q=wasser"));
        QVERIFY(d->status->text().startsWith(s("Der Händler hat die Adresse abgewiesen. Häufigste Ursachen:\n• ")));
        QCOMPARE(d->status->text().count(u'\n'), 3);
        // It sends the user only to controls that are there: the dialog's own button by its
        // caption, and the retailer row's context menu entry on the main window's retailer tab.
        QVERIFY(d->status->text().contains(s("„%1“").arg(d->btn_shop_oeffnen->text())));
        QVERIFY(d->status->text().contains(s("im Reiter „Händler“ mit Rechtsklick auf den Händler „Öffnen und anmelden“")));
        QVERIFY(!d->status->text().contains(s("„Händler öffnen“")));
        for (QPushButton* k : std::as_const(d->knoepfe)) QVERIFY(k->isEnabled());
        QVERIFY(d->btn_suchfeld->isEnabled());
    }

    // Every way to close the window while a marking waits stops the poll and switches
    // marking off in the page; nothing is stored.
    void schliessen_waehrend_markierung_data() {
        QTest::addColumn<QString>("weg");
        QTest::newRow("Abbrechen") << s("abbrechen");
        QTest::newRow("Escape") << s("escape");
        QTest::newRow("Fensterknopf") << s("schliessen");
    }
    void schliessen_waehrend_markierung() {
        QFETCH(QString, weg);
        Dialog d = dialog();
        QVERIFY(d);
        QSignalSpy geladen(d->ansicht, &QWebEngineView::loadFinished);
        QVERIFY(titel_markierung_bereit(*d, geladen));
        if (weg == s("abbrechen"))
            d->btn_abbrechen->click();
        else if (weg == s("escape"))
            QTest::keyClick(d.get(), Qt::Key_Escape);
        else
            d->close();
        QVERIFY(!d->isVisible());
        QCOMPARE(d->result(), int(QDialog::Rejected));
        QVERIFY(!d->takt_laeuft());
        QVERIFY(!d->_ziel);
        // The answer above came after every earlier script's: an activation still under way
        // when the window closed has been dropped by now, not restarted the poll.
        QCOMPARE(testbib::skript_in_welt(*d->ansicht->page(), s("window.__dnActive")).toBool(), false);
        QVERIFY(!d->takt_laeuft());
        QVERIFY(d->felder.value(s("titel_selektor")).isEmpty());
        QCOMPARE(gespeichert("such_url"), s("<keine Zeile>"));
    }

    // A click on the empty page below the hits ends the marking: no card there, a warning,
    // the poll stopped, nothing marked.
    void klick_ins_leere() {
        Dialog d = dialog();
        QVERIFY(d);
        QSignalSpy geladen(d->ansicht, &QWebEngineView::loadFinished);
        QVERIFY(titel_markierung_bereit(*d, geladen));
        QWidget* ziel = d->ansicht->focusProxy();
        QVERIFY(ziel);
        QTest::mouseClick(ziel, Qt::LeftButton, {}, QPoint(d->ansicht->width() - 20, d->ansicht->height() - 20));
        QVERIFY(testbib::warten_bis([&] { return !d->takt_laeuft(); }));
        QVERIFY(!d->_ziel);
        QVERIFY(testbib::warten_bis([&] {
            return d->status->text().startsWith(s("An dieser Stelle ließ sich keine wiederkehrende Trefferkarte"));
        }));
        QVERIFY(d->felder.value(s("titel_selektor")).isEmpty());
        QVERIFY(d->karte.isEmpty());
    }

    // A navigation while a marking waits stops the poll; the target stays, but the new
    // document has marking off until a mark button is pressed again.
    void navigation_waehrend_markierung() {
        Dialog d = dialog();
        QVERIFY(d);
        QSignalSpy geladen(d->ansicht, &QWebEngineView::loadFinished);
        QVERIFY(titel_markierung_bereit(*d, geladen));
        testbib::skript(*d->ansicht->page(), s("location.href = '/suche.html?q=birne'; 1"));
        QVERIFY(testbib::warten_bis([&] { return geladen.count() == 2; }));
        QVERIFY(!d->takt_laeuft());
        QCOMPARE(d->_ziel.value_or(QString()), s("titel_selektor"));
        QCOMPARE(testbib::skript_in_welt(*d->ansicht->page(), s("window.__dnActive === true")).toBool(), false);
        QCOMPARE(d->status->text(), s(GELADEN));

        // Pressed again, the next click marks.
        QVERIFY(teil_markieren(*d, "titel_selektor", s("li.treffer:nth-child(1) a"),
                               s("Titel übernommen: „Ananas in Scheiben 3 x 340 g“ – 4 Treffer auf der Seite erkannt.")));
    }
};

KELVARO_WEBTEST_MAIN(TestSuchvorlageWeb)
#include "test_suchvorlage_web.moc"

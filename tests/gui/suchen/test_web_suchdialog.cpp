// The competitor search dialog against a shop of the test web: a search by address and by the
// shop's own search field fills the table from a result page of 30+ cards, a reading that a
// new search or a retailer change made stale is dropped, and the product-page check reads EAN
// and number from the pages (structured data, a data table, a page that navigates on), gives
// up on a page that never finishes, scores again, and stops when the dialog closes.
#include "bib/testdaten.h"
#include "basis/uhr.h"
#include "bib/pumpen.h"
#include "bib/webtest.h"
#include "db/datenbank.h"
#include "suchen/suchdialog.h"
#include "webjs/produktdaten.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

const QString SHOP = s("www.suchdialog.test");
const QString ZWEITER = s("www.zweiter-suchshop.test");

struct Aufbau {
    testbib::Datenordner ordner;
    std::unique_ptr<db::Datenbank> db;
    qint64 id = 0;

    Aufbau() {
        db = std::make_unique<db::Datenbank>(ordner.datei(s("roaming/suche.db")));
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s("K-1");
        neu.bezeichnung = s("Kaffee Crema Bohnen 1 kg");
        neu.marke = s("Röstwerk");
        neu.url = s("http://www.suchdialog.test/p/99.html");
        id = db->artikel_anlegen(neu);
        vorlage(s("suchdialog.test"), s("http://www.suchdialog.test/suche.html?q={suche}"));
        db->einstellung_setzen(s("warte_ms"), s("600"));
    }
    void vorlage(const QString& domain, const QString& such_url, const QString& art = s("url"),
                 const QString& feld = QString()) {
        db->suchvorlage_speichern(domain, basis::Json{{"such_url", such_url.toStdString()},
                                                      {"such_art", art.toStdString()},
                                                      {"suchfeld_selektor", feld.toStdString()},
                                                      {"treffer_selektor", "div.karte"},
                                                      {"titel_selektor", "h3.titel"},
                                                      {"preis_selektor", ".preis"},
                                                      {"link_selektor", "a.link"}});
    }
    db::Zeile artikel() { return *db->artikel(id); }
};

QString text(const basis::Json& j, const char* k) {
    const auto it = j.find(k);
    return it != j.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

const basis::Json* nach_url(const basis::Json& liste, const QString& url) {
    for (const basis::Json& h : liste)
        if (text(h, "url") == url) return &h;
    return nullptr;
}

QString seite(const char* pfad) { return s("http://www.suchdialog.test") + s(pfad); }

int abfragen(const QString& pfad) { return testbib::testweb().anzahl(SHOP, pfad); }

// Searches with the dialog's button and waits for the filled table.
bool suchen_und_warten(basis::TestUhr& uhr, suchen::SuchDialog& d) {
    d.btn_suchen->click();
    return testbib::pumpen(uhr, [&] { return d.tabelle->rowCount() > 0; }, 30000, 10);
}

// Runs a script in the program's script world and waits for its answer.
bool spaeter_beantwortet(suchen::SuchDialog& d) {
    bool beantwortet = false;
    d.ansicht->page()->runJavaScript(s("1"), webjs::DATEN_WELT, [&](const QVariant&) { beantwortet = true; });
    return testbib::warten_bis([&] { return beantwortet; }, 20000);
}

}  // namespace

class TestWebSuchdialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        testbib::testweb().ordner(SHOP, testbib::testdaten(u"/suche/www.suchdialog.test"));
        testbib::testweb().datei(ZWEITER, s("/suche.html"), testbib::testdaten(u"/suche/www.suchdialog.test/leer.html"));
        // The picture of the page that never finishes loading.
        testbib::testweb().handler(SHOP, s("/ewig.png"), [](const testbib::Anfrage&) {
            testbib::Antwort a = testbib::Antwort::status_nur(404);
            a.verzoegerung_ms = 60000;
            return a;
        });
    }
    void init() { testbib::testweb().anfragen_leeren(); }

    void suche_fuellt_tabelle() {
        Aufbau a;
        basis::TestUhr uhr;
        suchen::SuchDialog d(*a.db, a.artikel(), nullptr, false);
        d.show();
        d.feld_suche->setText(s("Kaffee Crema"));
        QVERIFY(suchen_und_warten(uhr, d));
        bool gefunden = false;
        for (const testbib::Anfrage& f : testbib::testweb().anfragen())
            if (f.host == SHOP && f.pfad == s("/suche.html")) gefunden = f.abfrage == s("q=Kaffee+Crema");
        QVERIFY(gefunden);

        // At most 30 hits; the card without title is not one. The table shows the scored list
        // in its order, with the list's points and reasons.
        QCOMPARE(d.treffer.size(), size_t(30));
        QCOMPARE(d.tabelle->rowCount(), 30);
        QCOMPARE(d.treffer_domain, s("suchdialog.test"));
        for (int r = 0; r < 30; ++r) {
            const basis::Json& h = d.treffer[static_cast<size_t>(r)];
            QCOMPARE(d.tabelle->item(r, 0)->text(), QString::number(h["punkte"].get<int>()) + s(" %"));
            QCOMPARE(d.tabelle->item(r, 2)->text(), text(h, "titel"));
            QVERIFY(!text(h, "titel").contains(s("Bohnen 3 ")));
        }
        const basis::Json* skript = nullptr;
        for (const basis::Json& h : d.treffer)
            if (text(h, "titel") == s("Kaffee Crema Bohnen 5 1 kg")) skript = &h;
        QVERIFY(skript);
        QCOMPARE(text(*skript, "url"), QString());  // the javascript: link is no address
        const basis::Json* eins = nach_url(d.treffer, seite("/p/1.html"));
        QVERIFY(eins);
        QCOMPARE(text(*eins, "ean"), s("4000000000010"));
        QCOMPARE((*eins)["preis"].get<double>(), 1.99);
        QCOMPARE(text(*eins, "waehrung"), s("EUR"));
        QCOMPARE(text(*nach_url(d.treffer, seite("/p/2.html")), "ean"), s("4006381330002"));  // from JSON-LD
        QCOMPARE(text(*nach_url(d.treffer, seite("/p/7.html")), "ean"), QString());
        QVERIFY(d.btn_pruefen->isEnabled());
        QVERIFY(d.tabelle->item(0, 0)->isSelected());
    }

    void feldsuche_data() {
        QTest::addColumn<QString>("feld");
        QTest::addColumn<bool>("treffer");
        QTest::newRow("getippt") << s("#suchfeld") << true;
        QTest::newRow("fehlt") << s("#gibt-es-nicht") << false;
    }
    void feldsuche() {
        QFETCH(QString, feld);
        QFETCH(bool, treffer);
        Aufbau a;
        a.vorlage(s("suchdialog.test"), s("http://www.suchdialog.test/index.html"), s("feld"), feld);
        basis::TestUhr uhr;
        suchen::SuchDialog d(*a.db, a.artikel(), nullptr, false);
        d.show();
        d.feld_suche->setText(s("Kaffee Crema"));
        QTest::keyClick(d.feld_suche, Qt::Key_Return);
        if (!treffer) {
            QVERIFY(testbib::pumpen(uhr, [&] { return d.status->text().contains(s("Suchfeld")); }, 20000));
            QCOMPARE(d.status->text(), s("Das Suchfeld von suchdialog.test wurde auf der Seite nicht gefunden. Bitte über "
                                         "„Suche einrichten …“ neu markieren."));
            QCOMPARE(abfragen(s("/suche.html")), 0);
            QCOMPARE(d.tabelle->rowCount(), 0);
            return;
        }
        QVERIFY(testbib::pumpen(uhr, [&] { return d.tabelle->rowCount() > 0; }, 30000));
        QCOMPARE(abfragen(s("/index.html")), 1);
        QCOMPARE(abfragen(s("/suche.html")), 1);
        QCOMPARE(d.tabelle->rowCount(), 30);
    }

    void veraltete_lesung_data() {
        QTest::addColumn<bool>("neue_suche");
        QTest::newRow("Händlerwechsel") << false;
        QTest::newRow("neue Suche") << true;
    }
    void veraltete_lesung() {
        QFETCH(bool, neue_suche);
        Aufbau a;
        a.vorlage(s("zweiter-suchshop.test"), s("http://www.zweiter-suchshop.test/suche.html?q={suche}"));
        a.db->einstellung_setzen(s("warte_ms"), s("5000"));
        basis::TestUhr uhr;
        suchen::SuchDialog d(*a.db, a.artikel(), nullptr, false);
        d.show();
        d.feld_suche->setText(s("Kaffee"));
        d.btn_suchen->click();
        // The result page has loaded; its reading waits on the clock.
        QVERIFY(testbib::warten_bis([&] { return !d._warte_auf_treffer; }, 20000));
        QCOMPARE(uhr.registrierte(), QList<int>{5000});
        d.shopwahl->setCurrentIndex(d.shopwahl->findData(s("zweiter-suchshop.test")));
        if (neue_suche) {
            d.btn_suchen->click();
            QVERIFY(testbib::warten_bis([&] { return !d._warte_auf_treffer; }, 20000));
        }
        uhr.vorspulen(6000);
        // Script answers of a page come in the order asked: once a later script has answered,
        // a reading started by the stale timer would have answered too.
        if (neue_suche)
            QVERIFY(testbib::warten_bis([&] { return d.status->text().startsWith(s("Es wurden keine Treffer gelesen.")); },
                                        20000));
        QVERIFY(spaeter_beantwortet(d));
        // The first shop's 30 cards never reach the table.
        QCOMPARE(d.tabelle->rowCount(), 0);
        QVERIFY(d.treffer.empty());
        if (neue_suche) {
            QVERIFY(d.status->text().startsWith(s("Es wurden keine Treffer gelesen.")));
            QCOMPARE(d.treffer_domain, s("zweiter-suchshop.test"));
        } else {
            QVERIFY(!d.status->text().contains(s("Treffer")));
        }
    }

    void produktseiten_pruefen() {
        Aufbau a;
        a.db->einstellung_setzen(s("timeout_s"), s("3"));
        basis::TestUhr uhr;
        suchen::SuchDialog d(*a.db, a.artikel(), nullptr, false);
        d.show();
        d.feld_suche->setText(s("Kaffee"));
        QVERIFY(suchen_und_warten(uhr, d));
        // The top four in an order of the test's choosing: a JSON-LD page, a page that never
        // finishes, a page that navigates on after loading, a data-table page.
        basis::Json oben = basis::Json::array();
        for (const char* p : {"/p/1.html", "/p/4.html", "/p/6.html", "/p/2.html"}) oben.push_back(*nach_url(d.treffer, seite(p)));
        for (const basis::Json& h : d.treffer)
            if (oben.size() < 8 && !nach_url(oben, text(h, "url"))) oben.push_back(h);
        d.treffer = oben;
        d._tabelle_fuellen();
        testbib::testweb().anfragen_leeren();

        d.top_treffer_pruefen();
        QVERIFY(d.pruefung_laeuft());
        QVERIFY(d.status->text().startsWith(s("Prüfe Produktseite 1 von 4: Kaffee Crema Bohnen 1 1 kg")));
        for (QWidget* w : std::initializer_list<QWidget*>{d.btn_suchen, d.btn_pruefen, d.shopwahl, d.btn_woerterbuch, d.btn_oeffnen})
            QVERIFY(!w->isEnabled());
        d.suchen();  // Return in the term field: no search while the check runs
        QCOMPARE(abfragen(s("/suche.html")), 0);

        QVERIFY(testbib::pumpen(uhr, [&] { return !d.pruefung_laeuft(); }, 40000));
        QVERIFY(d.btn_suchen->isEnabled());
        QVERIFY(d.btn_pruefen->isEnabled());
        QVERIFY(d.shopwahl->isEnabled());
        QCOMPARE(abfragen(s("/ewig.png")), 1);

        const basis::Json& eins = *nach_url(d.treffer, seite("/p/1.html"));
        QCOMPARE(text(eins, "ean"), s("4006381333931"));
        QCOMPARE(text(eins, "artikelnummer"), s("KC-1"));
        QCOMPARE(text(eins, "titel"), s("Kaffee Crema Bohnen 1 kg ganze Bohne"));  // the longer page title
        QVERIFY(eins["geprueft"].get<bool>());
        const basis::Json& zwei = *nach_url(d.treffer, seite("/p/2.html"));
        QCOMPARE(text(zwei, "ean"), s("4012345678901"));
        QVERIFY(zwei["geprueft"].get<bool>());
        QVERIFY(nach_url(d.treffer, seite("/p/6.html"))->value("geprueft", false));
        // The page that never finished is not marked, so a later check tries it again.
        QVERIFY(!nach_url(d.treffer, seite("/p/4.html"))->contains("geprueft"));

        // Scored again: the table shows the new list, and the message its best score.
        for (int r = 0; r < d.tabelle->rowCount(); ++r)
            QCOMPARE(d.tabelle->item(r, 2)->text(), text(d.treffer[static_cast<size_t>(d._sichtbar[static_cast<size_t>(r)])], "titel"));
        QCOMPARE(d.status->text(), s("3 EAN von den Produktseiten gelesen – neu bewertet. Bester Treffer jetzt ") +
                                       QString::number(d.treffer[0]["punkte"].get<int>()) + s(" Punkte."));

        // A second check leaves out what was read: only the unread pages among the first three.
        int offen = 0;
        for (size_t i = 0; i < 3; ++i) {
            const basis::Json& h = d.treffer[static_cast<size_t>(d._sichtbar[i])];
            if (!text(h, "url").isEmpty() && !h.value("geprueft", false)) ++offen;
        }
        d.top_treffer_pruefen(3);
        if (offen == 0)
            QCOMPARE(d.status->text(), s("Es gibt keine Treffer, die geprüft werden könnten."));
        else
            QVERIFY(d.status->text().startsWith(s("Prüfe Produktseite 1 von ") + QString::number(offen) + u':'));
        d.reject();
    }

    // What the check takes over from a product page (/p/1.html: title "Kaffee Crema Bohnen 1
    // kg ganze Bohne", 36 characters; number KC-1; brand Röstwerk): the title only when it is
    // longer than the card's, number and brand only where the card has none.
    void seitenangaben_data() {
        QTest::addColumn<QString>("titel");
        QTest::addColumn<QString>("marke");
        QTest::addColumn<QString>("nummer");
        QTest::addColumn<QString>("titel_danach");
        QTest::addColumn<QString>("marke_danach");
        QTest::addColumn<QString>("nummer_danach");
        const QString seitentitel = s("Kaffee Crema Bohnen 1 kg ganze Bohne");
        QTest::newRow("gleich lang, Angaben da")
            << s("Kaffee Crema Bohnen 1 kg große Dosen") << s("Hausmarke") << s("ALT-7")
            << s("Kaffee Crema Bohnen 1 kg große Dosen") << s("Hausmarke") << s("ALT-7");
        QTest::newRow("ein Zeichen kürzer, Angaben leer")
            << s("Kaffee Crema Bohnen 1 kg ganze Bohn") << QString() << QString()
            << seitentitel << s("Röstwerk") << s("KC-1");
        QTest::newRow("nur Marke da") << s("Kaffee") << s("Hausmarke") << QString() << seitentitel << s("Hausmarke")
                                      << s("KC-1");
        QTest::newRow("nur Nummer da") << s("Kaffee") << QString() << s("ALT-7") << seitentitel << s("Röstwerk")
                                       << s("ALT-7");
    }
    void seitenangaben() {
        QFETCH(QString, titel);
        QFETCH(QString, marke);
        QFETCH(QString, nummer);
        QFETCH(QString, titel_danach);
        QFETCH(QString, marke_danach);
        QFETCH(QString, nummer_danach);
        Aufbau a;
        basis::TestUhr uhr;
        suchen::SuchDialog d(*a.db, a.artikel(), nullptr, false);
        d.show();
        basis::Json karte{{"titel", titel.toStdString()},
                          {"url", seite("/p/1.html").toStdString()},
                          {"preis_text", "1,99 €"}};
        if (!marke.isEmpty()) karte["marke"] = marke.toStdString();
        if (!nummer.isEmpty()) karte["artikelnummer"] = nummer.toStdString();
        d.treffer = basis::Json::array({karte});
        d.treffer_domain = s("suchdialog.test");
        d._tabelle_fuellen();
        d.top_treffer_pruefen();
        QVERIFY(d.pruefung_laeuft());
        QVERIFY(testbib::pumpen(uhr, [&] { return !d.pruefung_laeuft(); }, 30000));
        QCOMPARE(d.treffer.size(), size_t(1));
        const basis::Json& h = d.treffer[0];
        QVERIFY(h.value("geprueft", false));
        QCOMPARE(text(h, "ean"), s("4006381333931"));
        QCOMPARE(text(h, "titel"), titel_danach);
        QCOMPARE(text(h, "marke"), marke_danach);
        QCOMPARE(text(h, "artikelnummer"), nummer_danach);
        QCOMPARE(d.tabelle->item(0, 2)->text(), titel_danach);
    }

    void schliessen_waehrend_pruefung() {
        Aufbau a;
        a.db->einstellung_setzen(s("timeout_s"), s("2"));
        basis::TestUhr uhr;
        suchen::SuchDialog d(*a.db, a.artikel(), nullptr, false);
        d.show();
        d.feld_suche->setText(s("Kaffee"));
        QVERIFY(suchen_und_warten(uhr, d));
        d.treffer = basis::Json::array({*nach_url(d.treffer, seite("/p/4.html")), *nach_url(d.treffer, seite("/p/2.html"))});
        d._tabelle_fuellen();
        testbib::testweb().anfragen_leeren();
        d.top_treffer_pruefen();
        QVERIFY(testbib::pumpen(uhr, [&] { return abfragen(s("/p/4.html")) == 1; }, 20000));
        d.reject();
        QVERIFY(!d.pruefung_laeuft());
        QVERIFY(!d._warte_auf_detail);
        // Past the page's time limit and the pause after it nothing goes on: the clock runs
        // every timer due, none starts the next page or a new one.
        uhr.vorspulen(5000);
        QCOMPARE(uhr.offene(), 0);
        QVERIFY(d.ansicht->url() != QUrl(seite("/p/2.html")));
        QVERIFY(!d._warte_auf_detail);
        QVERIFY(spaeter_beantwortet(d));
        QCOMPARE(abfragen(s("/p/2.html")), 0);
        for (const basis::Json& h : d.treffer) QVERIFY(!h.contains("geprueft"));
    }
};

KELVARO_WEBTEST_MAIN(TestWebSuchdialog)
#include "test_web_suchdialog.moc"

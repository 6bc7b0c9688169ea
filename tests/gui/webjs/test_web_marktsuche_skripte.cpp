// The market search's page scripts in a real page against small shop pages: prices beside
// base prices, deposits and old prices, structured data, login walls, late hits and product
// pages; consent dialogs by id, by label and inside a shadow root; typing into a shop's search
// field; clicking the results of a site-restricted web search on the retailer's hosts only.
#include "bib/testdaten.h"
#include "basis/fremdhosts.h"
#include "bib/webtest.h"
#include "webjs/marktsuche.h"
#include "webjs/produktdaten.h"

#include <QSet>
#include <QWebEnginePage>

#include <cmath>
#include <memory>

namespace {

// Loads fixture pages into a real web page, runs the webjs scripts in them, and checks both the
// parsed answer and what the page or the test web recorded. A test opens a page through shop() or
// maschine(), ausfuehren() brings back the raw script answer, and a reader from webjs turns it
// into the value that is compared. The test web is shared: initTestCase() registers its pages
// once, and its request log shows where a click or a submitted search went. That log has to be
// emptied before the action under test, or older requests would count as its result.
QString s(const char* text) { return QString::fromUtf8(text); }

// Set during static initialisation, so testdaten() runs before main() and cannot count on an
// application object. The folder holds one subfolder for the shop host and one for the search
// engine pages.
const QString DATEN = testbib::testdaten(u"/marktsuche");

// The base already ends in a slash, so pfad is given without a leading one; it may name a
// subfolder, as in "consent/id.html".
QUrl shop(const QString& pfad) { return QUrl(s("http://www.kaufhaus.test/") + pfad); }
// The host comes from the program's own constant, and the /ms/ prefix has to match the one
// initTestCase() registers, or the page is not found.
QUrl maschine(const QString& datei) {
    return QUrl(s("https://") + basis::fremdhosts::GOOGLE.toString() + s("/ms/") + datei);
}

// Null and other non-string values become an empty text, so comparing with QString() accepts a
// null field as well as an empty one.
QString text(const basis::Json& j) { return j.is_string() ? QString::fromStdString(j.get<std::string>()) : QString(); }

// Runs a script in the program's own world, as the market search does; the raw answer.
QVariant ausfuehren(testbib::Webseite& w, const QString& skript) {
    // The state is shared with the callback because the answer may come after the wait below has
    // given up and this function has returned; references to locals would then dangle. The flag is
    // separate from the value since a script may itself answer with an invalid QVariant.
    auto stand = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
    w.seite().runJavaScript(skript, webjs::DATEN_WELT, [stand](const QVariant& v) {
        stand->first = true;
        stand->second = v;
    });
    // A timeout does not fail the test here. The caller's reader gets an invalid QVariant, and the
    // comparison after it decides.
    if (!testbib::warten_bis([&] { return stand->first; }, 15000)) return QVariant();
    return stand->second;
}

// With detail left false a product page gives no hit, as the first row of produktseite_data()
// shows; only produktseite() passes true.
basis::Json treffer(testbib::Webseite& w, bool detail = false) {
    return webjs::markt_treffer_lesen(ausfuehren(w, webjs::extrakt_js(detail)));
}

// Returns the first hit whose address ends in ende, or a null Json if there is none, which callers
// detect with is_object(). A hit without an address cannot be found this way and has to be reached
// by its index.
basis::Json treffer_zu(const basis::Json& liste, const QString& ende) {
    for (const auto& t : liste)
        if (text(t["url"]).endsWith(ende)) return t;
    return basis::Json();
}

// Gives the keys in the order the object holds them, so a comparison with the joined list also
// fails when a key has moved.
QStringList schluessel(const basis::Json& o) {
    QStringList l;
    for (auto it = o.begin(); it != o.end(); ++it) l << QString::fromStdString(it.key());
    return l;
}

// Rows whose tile text the program's price reader reads as another number than a person does;
// the hit takes the reader's amount, as the price run does. Each row fails on its own once the
// reader reads it right, and then leaves this list.
bool liest_der_leser_falsch() {
    // Entries are row tags such as "grundpreis danach". Both price tests ask here, so a tag that
    // occurs in both tables would mark both rows. With an empty set no row is expected to fail.
    static const QSet<QString> ZEILEN = {};
    return ZEILEN.contains(QString::fromUtf8(QTest::currentDataTag()));
}

// A script answers before the navigation it starts has reached the test web, so the log is polled.
// One matching request is enough, which is why leftovers from an earlier page must be gone by
// then.
bool angefragt(const QString& host, const QString& pfad) {
    return testbib::warten_bis([&] { return testbib::testweb().anzahl(host, pfad) > 0; }, 10000);
}

}  // namespace

// Qt Test runs each slot once per row of the _data slot that shares its name, and every run that
// needs a page creates its own Webseite.
class TestWebMarktsucheSkripte : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        auto& web = testbib::testweb();
        web.ordner(s("www.kaufhaus.test"), DATEN + s("/www.kaufhaus.test"));
        // The shop is served as a whole folder, but search engine pages are registered one by one:
        // a new fixture opened through maschine() has to be added to this list.
        for (const char* datei : {"treffer.html", "leer.html", "captcha.html", "captcha_rahmen.html"})
            web.datei(basis::fremdhosts::GOOGLE.toString(), s("/ms/") + s(datei),
                      DATEN + s("/suchmaschine/") + s(datei));
    }
    // Runs before every data row, not just once per test, so a request made by one row cannot
    // satisfy angefragt() in the next.
    void init() { testbib::testweb().anfragen_leeren(); }

    // ende has to match a single tile of the page. Each row with -1 also names the reason in
    // hinweis, and each row with a price expects that hint to be empty.
    void preise_data() {
        QTest::addColumn<QString>("ende");
        QTest::addColumn<double>("preis");  // -1: no price
        QTest::addColumn<QString>("hinweis");
        QTest::newRow("grundpreis danach") << s("/p/vollmilch") << 1.99 << QString();
        QTest::newRow("pfand danach") << s("/artikel/cola-123456") << 1.49 << QString();
        QTest::newRow("nur pfand") << s("/item/wasser") << -1.0 << s("ohne Onlinepreis");
        QTest::newRow("statt") << s("/p/kaffee-bohnen") << 7.49 << QString();
        QTest::newRow("uvp") << s("/p/espresso") << 10.99 << QString();
        QTest::newRow("leerzeichen statt komma") << s("/p/joghurt") << 1.19 << QString();
        QTest::newRow("getrennte cent") << s("/p/butter") << 1.49 << QString();
        QTest::newRow("schweiz") << s("/p/uhr-werk") << 1234.55 << QString();
        QTest::newRow("aktion ohne waehrung") << s("/p/mehl") << 3.96 << QString();
        QTest::newRow("plus pfand ohne waehrung") << s("/p/bier") << 1.49 << QString();
        QTest::newRow("preisfeld ohne waehrung, alt und gestrichen") << s("/p/tee-55555") << 3.39 << QString();
        QTest::newRow("ganz- und nachkommafeld") << s("/p/honig") << 7.49 << QString();
        // A price element's bare number is its price, as the price run reads the field.
        QTest::newRow("preisfeld gross") << s("/p/grill") << 100000.0 << QString();
        QTest::newRow("standortwort") << s("/p/brot") << -1.0 << s("Standort/Anmeldung");
        QTest::newRow("bild ohne preis") << s("/p/kekse") << -1.0 << s("ohne Onlinepreis");
        QTest::newRow("segment kategorien") << s("/kategorien/p/quark") << 0.89 << QString();
        QTest::newRow("segment pv") << s("/pv/salz") << 0.79 << QString();
        QTest::newRow("unterdomain") << s("://angebote.kaufhaus.test/p/senf") << 0.99 << QString();
    }
    void preise() {
        QFETCH(QString, ende);
        QFETCH(double, preis);
        QFETCH(QString, hinweis);
        testbib::Webseite w;
        QVERIFY(w.laden(shop(s("ergebnis.html"))));
        const basis::Json t = treffer_zu(treffer(w), ende);
        // is_object() comes first because a missing hit is a null Json without fields. A row with
        // -1 demands a null price, so 0 would fail it; other prices must equal the table's number
        // exactly, with no tolerance.
        const bool wie_gelesen = t.is_object() && (preis < 0 ? t["preis"].is_null()
                                                             : t["preis"].is_number() && t["preis"].get<double>() == preis);
        // An expected failure applies to the next check only, so this has to stay directly before
        // it. Abort then ends the row, and the hint is not compared.
        if (liest_der_leser_falsch()) QEXPECT_FAIL("", "the price reader reads this text wrong", Abort);
        QVERIFY2(wie_gelesen, qPrintable(ende + u' ' + QString::fromStdString(t.dump())));
        QCOMPARE(text(t["preis_hinweis"]), hinweis);
    }

    // A title that ends in a number right before the price: the listed price is the hit's price
    // element, or the amount after the title's number, never the two run together.
    void titelnummer_vor_preis_data() {
        QTest::addColumn<QString>("ende");
        QTest::addColumn<double>("preis");
        QTest::newRow("preiselement 1") << s("/p/testware-1") << 10.30;
        QTest::newRow("preiselement 2") << s("/p/testware-2") << 10.30;
        QTest::newRow("titel mit nummer") << s("/p/testware-3") << 129.95;
        QTest::newRow("groesse") << s("/p/groesse-38") << 129.95;
        QTest::newRow("ab tausender") << s("/p/sofa") << 1299.0;
        QTest::newRow("titel auf eigener zeile") << s("/p/lindholm") << 1299.0;
        QTest::newRow("wort vor tausender") << s("/p/sessel") << 1299.0;
        QTest::newRow("etikettwort auf voriger zeile") << s("/p/geschirr") << 1299.0;
        QTest::newRow("set") << s("/p/glaeser") << 999.0;
        QTest::newRow("groesse auf eigener zeile") << s("/p/schuh") << 129.95;
    }
    // Works like preise(), but every row here expects a price, so a null price fails; the hint is
    // not looked at.
    void titelnummer_vor_preis() {
        QFETCH(QString, ende);
        QFETCH(double, preis);
        testbib::Webseite w;
        QVERIFY(w.laden(shop(s("titelnummer.html"))));
        const basis::Json t = treffer_zu(treffer(w), ende);
        if (liest_der_leser_falsch()) QEXPECT_FAIL("", "the price reader reads this text wrong", Abort);
        QVERIFY2(t.is_object() && t["preis"].is_number() && t["preis"].get<double>() == preis,
                 qPrintable(ende + u' ' + QString::fromStdString(t.dump())));
    }

    void ergebnisseite() {
        testbib::Webseite w;
        QVERIFY(w.laden(shop(s("ergebnis.html"))));
        // The raw answer is kept so that one run can be checked on both sides of the reader.
        // Without the raw check, the search for "javascript:" below would also pass if the script
        // had never reported such an address.
        const QVariant roh = ausfuehren(w, webjs::extrakt_js(false));
        // The script itself reports the data product with a script address; the check drops it.
        QVERIFY(roh.toString().contains(s("javascript:alert(1)")));
        const basis::Json liste = webjs::markt_treffer_lesen(roh);

        QStringList adressen;
        for (const auto& t : liste) adressen << text(t["url"]);
        // These are matched anywhere in the address. "/kategorie/p/milch" must stay out while
        // "/kategorien/p/quark" in preise_data() must be found, so the path segment counts as a
        // whole word and not by its beginning.
        for (const char* nie : {"/p/zwieback", "/p/konto-12345", "/kategorie/p/milch", "/suche", "notkaufhaus.test",
                                "evil.test", "javascript:", "/konto"})
            for (const QString& a : adressen) QVERIFY2(!a.contains(s(nie)), qPrintable(a));

        // Structured data first, in order; one hit per address, and per title without one.
        QCOMPARE(text(liste[0]["titel"]), s("Bio Hafermilch"));
        QCOMPARE(text(liste[0]["url"]), s("http://www.kaufhaus.test/p/hafer-1"));
        QCOMPARE(liste[0]["preis"].get<double>(), 1.79);
        QCOMPARE(text(liste[0]["marke"]), s("Oatly"));
        // For a structured hit the surrounding text is the brand followed by the title.
        QCOMPARE(text(liste[0]["umfeld"]), s("Oatly Bio Hafermilch"));
        QCOMPARE(text(liste[0]["ean"]), s("4001234567890"));
        QCOMPARE(text(liste[0]["bild"]), s("https://www.kaufhaus.test/b/hafer.jpg"));
        // This structured hit has no preis_hinweis key at all, whereas the tile hit at index 2
        // ends with one.
        QCOMPARE(schluessel(liste[0]).join(u','), s("titel,preis,url,marke,umfeld,ean,bild"));
        QCOMPARE(text(liste[1]["titel"]), s("Dinkel Nudeln"));
        // A product without an address is kept with an empty one, so it is checked by index rather
        // than through treffer_zu().
        QCOMPARE(text(liste[1]["url"]), QString());
        QCOMPARE(liste[1]["preis"].get<double>(), 2.49);
        QCOMPARE(text(liste[1]["marke"]), s("Alb-Gold"));
        QCOMPARE(text(liste[1]["ean"]), s("4009999000011"));
        QCOMPARE(text(liste[1]["bild"]), s("https://www.kaufhaus.test/b/dinkel.jpg"));
        QCOMPARE(text(liste[2]["url"]), s("http://www.kaufhaus.test/p/vollmilch"));
        QCOMPARE(adressen.count(s("http://www.kaufhaus.test/p/hafer-1")), 1);
        QCOMPARE(schluessel(liste[2]).join(u','), s("titel,preis,url,marke,umfeld,ean,bild,preis_hinweis"));

        // Name and brand fields of the tile replace an image's alt text.
        const basis::Json nudeln = treffer_zu(liste, s("/p/nudeln-777777"));
        QCOMPARE(text(nudeln["titel"]), s("Barilla Spaghetti Classico"));
        QCOMPARE(nudeln["preis"].get<double>(), 1.29);
        // A leading promotion period and the price tail leave the title.
        const basis::Json beeren = treffer_zu(liste, s("/p/erdbeeren"));
        QCOMPARE(text(beeren["titel"]), s("Erdbeeren 500 g"));
        QCOMPARE(beeren["preis"].get<double>(), 2.99);
        QVERIFY(text(beeren["umfeld"]).startsWith(s("17.09 - 19.09 Erdbeeren")));
        // The surrounding text keeps all the tile's numbers: 3,5 is a percentage, 3,33 the price
        // per litre and 1,99 the price. The first row of preise_data() expects 1.99 from this same
        // tile.
        QCOMPARE(text(treffer_zu(liste, s("/p/vollmilch"))["umfeld"]), s("Vollmilch 3,5% 3,33 €/1 l 1,99 €"));
    }

    // The hint belongs to the single hit, not to the page: two hits ask for a login while the
    // third, on the same page, has its price of 0.99 and an empty hint.
    void anmeldewand() {
        testbib::Webseite w;
        QVERIFY(w.laden(shop(s("login.html"))));
        const basis::Json liste = treffer(w);
        QCOMPARE(liste.size(), size_t(3));
        QCOMPARE(text(treffer_zu(liste, s("/p/kaffee-1"))["preis_hinweis"]), s("Anmeldung"));
        QCOMPARE(text(treffer_zu(liste, s("/p/tee-2"))["preis_hinweis"]), s("Anmeldung"));
        const basis::Json zucker = treffer_zu(liste, s("/p/zucker-3"));
        QCOMPARE(zucker["preis"].get<double>(), 0.99);
        QCOMPARE(text(zucker["preis_hinweis"]), QString());
    }

    void spaete_treffer() {
        testbib::Webseite w;
        QVERIFY(w.laden(shop(s("spaet.html"))));
        // This read has to come before the wait: it shows the page still without hits, so the
        // single hit found afterwards proves that a second run reads the page anew.
        QCOMPARE(treffer(w).size(), size_t(0));
        QVERIFY(w.warten_auf(s("document.body.dataset.fertig === '1'")));
        const basis::Json liste = treffer(w);
        QCOMPARE(liste.size(), size_t(1));
        QCOMPARE(text(liste[0]["titel"]), s("Später Kaffee"));
        QCOMPARE(liste[0]["preis"].get<double>(), 4.99);
    }

    void viele_daten_ohne_links() {
        testbib::Webseite w;
        QVERIFY(w.laden(shop(s("viele.html"))));
        const basis::Json liste = treffer(w);
        // Index 69 holds "Produkt 70" at 70.5, so the list is neither cut nor reordered before its
        // end, and the address ending in /p/link-1 adds no hit of its own.
        QCOMPARE(liste.size(), size_t(70));
        QVERIFY(!treffer_zu(liste, s("/p/link-1")).is_object());
        QCOMPARE(text(liste[69]["titel"]), s("Produkt 70"));
        QCOMPARE(liste[69]["preis"].get<double>(), 70.5);
    }

    void produktseite_data() {
        QTest::addColumn<QString>("datei");
        QTest::addColumn<bool>("detail");
        QTest::addColumn<QString>("titel");  // "" for no hit
        QTest::addColumn<double>("preis");
        QTest::addColumn<QString>("hinweis");
        // The same file as in the next row, so the detail flag alone decides between no hit and
        // one. The last two rows show that the flag does not turn an error page or a search page
        // into a product.
        QTest::newRow("ohne erlaubnis") << s("produkt.html") << false << QString() << 0.0 << QString();
        QTest::newRow("mit preis") << s("produkt.html") << true << s("Kaffee Crema 1 kg") << 12.99 << QString();
        QTest::newRow("standort") << s("produkt_standort.html") << true << s("Bauernbrot 750 g") << -1.0
                                  << s("Standort/Anmeldung");
        QTest::newRow("fehlerseite") << s("produkt_404.html") << true << QString() << 0.0 << QString();
        QTest::newRow("suchseite") << s("produkt_suche.html") << true << QString() << 0.0 << QString();
    }
    void produktseite() {
        QFETCH(QString, datei);
        QFETCH(bool, detail);
        QFETCH(QString, titel);
        QFETCH(double, preis);
        QFETCH(QString, hinweis);
        testbib::Webseite w;
        QVERIFY(w.laden(shop(datei)));
        const basis::Json liste = treffer(w, detail);
        // An empty title stands for no hit; preis and hinweis are then unused, and the return
        // keeps the checks below from reading an element that is not there.
        if (titel.isEmpty()) {
            QCOMPARE(liste.size(), size_t(0));
            return;
        }
        QCOMPARE(liste.size(), size_t(1));
        QCOMPARE(text(liste[0]["titel"]), titel);
        QCOMPARE(text(liste[0]["umfeld"]), titel);
        QCOMPARE(text(liste[0]["url"]), shop(datei).toString());
        if (preis < 0)
            QVERIFY(liste[0]["preis"].is_null());
        else
            QCOMPARE(liste[0]["preis"].get<double>(), preis);
        QCOMPARE(text(liste[0]["preis_hinweis"]), hinweis);
    }

    void zustimmung_data() {
        QTest::addColumn<QString>("datei");
        QTest::addColumn<bool>("geklickt");
        QTest::addColumn<QString>("welcher");
        QTest::newRow("bekannte id vor text") << s("id.html") << true << s("id");
        QTest::newRow("versteckte id, dann text") << s("versteckt.html") << true << s("text");
        QTest::newRow("erster sichtbarer text") << s("text.html") << true << s("eingabe");
        QTest::newRow("schattenwurzel") << s("schatten.html") << true << s("schatten");
        QTest::newRow("dokument vor schattenwurzel") << s("schatten_und_dokument.html") << true << s("dokument");
        QTest::newRow("kein dialog") << s("ohne.html") << false << QString();
    }
    void zustimmung() {
        QFETCH(QString, datei);
        QFETCH(bool, geklickt);
        QFETCH(QString, welcher);
        testbib::Webseite w;
        QVERIFY(w.laden(shop(s("consent/") + datei)));
        QCOMPARE(webjs::consent_lesen(ausfuehren(w, webjs::CONSENT_JS)), geklickt);
        // The script's own answer only says that something was clicked; the page notes which
        // button it was. Without a click the note is missing, and the fallback makes it the empty
        // text that the last row expects.
        QCOMPARE(w.skript(s("document.body.dataset.geklickt || ''")).toString(), welcher);
    }

    void tippen_formular() {
        testbib::Webseite w;
        QVERIFY(w.laden(shop(s("tippen/formular.html"))));
        // The quotes would end a script string if they were inserted unescaped, and the word in
        // underscores has to reach the shop as typed instead of being replaced.
        const QString begriff = s("Käse \"Gouda\" __DETAIL__");
        QCOMPARE(webjs::such_tippen_lesen(ausfuehren(w, webjs::such_tippen_js(begriff))), s("FORM"));
        // The loop below compares only requests it finds, so without this wait it could run over
        // an empty log and pass.
        QVERIFY(angefragt(s("www.kaufhaus.test"), s("/suche")));
        // The term arrives form-encoded in UTF-8: ä becomes %C3%A4, each space a plus sign and
        // each quote %22, while the underscores stay as they are.
        for (const auto& a : testbib::testweb().anfragen())
            if (a.pfad == s("/suche")) QCOMPARE(a.abfrage, s("q=K%C3%A4se+%22Gouda%22+__DETAIL__"));
        QCOMPARE(testbib::testweb().anzahl(s("www.kaufhaus.test"), s("/newsletter")), 0);
    }

    void tippen_enter_data() {
        QTest::addColumn<QString>("datei");
        QTest::addColumn<QString>("taste");
        // The expected text is whatever the fixture's own key listener stores, which is why the
        // two pages differ in its form.
        QTest::newRow("formular zur startseite") << s("enter.html") << s("Enter:13:13");
        QTest::newRow("formular zur eigenen seite") << s("selbst.html") << s("Enter");
    }
    void tippen_enter() {
        QFETCH(QString, datei);
        QFETCH(QString, taste);
        testbib::Webseite w;
        QVERIFY(w.laden(shop(s("tippen/") + datei)));
        // Here the answer must be ENTER, not FORM: the term is typed and the key sent, but the
        // form is not submitted, so gesendet stays empty. The reads that follow need the same
        // document, as a navigation would take the page's notes with it.
        QCOMPARE(webjs::such_tippen_lesen(ausfuehren(w, webjs::such_tippen_js(s("Tee")))), s("ENTER"));
        QCOMPARE(w.skript(s("document.body.dataset.taste || ''")).toString(), taste);
        QCOMPARE(w.skript(s("document.querySelector('form input').value")).toString(), s("Tee"));
        QCOMPARE(w.skript(s("document.body.dataset.gesendet || ''")).toString(), QString());
        if (datei == s("enter.html")) {
            // The page's own listeners saw the typed value and the key going up.
            QCOMPARE(w.skript(s("document.body.dataset.eingabe")).toString(), s("Tee"));
            QCOMPARE(w.skript(s("document.body.dataset.hoch")).toString(), s("Enter"));
        }
    }

    void tippen_kein_feld() {
        testbib::Webseite w;
        QVERIFY(w.laden(shop(s("tippen/keinfeld.html"))));
        QCOMPARE(webjs::such_tippen_lesen(ausfuehren(w, webjs::such_tippen_js(s("Tee")))), s("KEIN_FELD"));
        // Joins the values of all inputs, so a term typed into any of them would show up. The node
        // list has no map() of its own, hence the borrowed one.
        QCOMPARE(w.skript(s("Array.prototype.map.call(document.querySelectorAll('input'), function (e) { return e.value; }).join('')"))
                     .toString(),
                 QString());
    }

    void suchmaschine_klick_data() {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("art");
        QTest::addColumn<int>("gesamt");
        QTest::addColumn<QString>("host");  // where the click leads; "" for none
        QTest::addColumn<QString>("pfad");
        using A = webjs::GoogleKlick::Art;
        // Hides the function maschine() inside this slot; it is the bare host name, in the form
        // the request log is asked for.
        const QString maschine = basis::fremdhosts::GOOGLE.toString();
        QTest::newRow("erster") << s("kaufhaus.test") << 0 << int(A::geklickt) << 4 << s("www.kaufhaus.test")
                                << s("/p/eins-11111");
        QTest::newRow("umleitung") << s("kaufhaus.test") << 1 << int(A::geklickt) << 4 << maschine << s("/url");
        QTest::newRow("neues fenster wird eigenes") << s("kaufhaus.test") << 3 << int(A::geklickt) << 4
                                                    << s("www.kaufhaus.test") << s("/p/sechs-66666");
        // n counts from 0 and gesamt counts the retailer's results on the page: with 4 of them, 0
        // to 3 can be clicked and 4 is already past the end. The rows with 9 click nothing and
        // only check the count.
        QTest::newRow("ende") << s("kaufhaus.test") << 4 << int(A::ende) << 4 << QString() << QString();
        QTest::newRow("mit www") << s("www.kaufhaus.test") << 9 << int(A::ende) << 4 << QString() << QString();
        // Look-alike hosts are other retailers, never the one of the search.
        QTest::newRow("davor verlaengert") << s("notkaufhaus.test") << 9 << int(A::ende) << 2 << QString() << QString();
        // Comparing only the end of a host would count notkaufhaus.test as the shop, and comparing
        // only its start would count this one. The separate totals of 4, 2 and 2 show that whole
        // names are compared.
        QTest::newRow("dahinter verlaengert") << s("kaufhaus.test.evil.test") << 9 << int(A::ende) << 2 << QString()
                                              << QString();
    }
    void suchmaschine_klick() {
        QFETCH(QString, domain);
        QFETCH(int, n);
        QFETCH(int, art);
        QFETCH(int, gesamt);
        QFETCH(QString, host);
        QFETCH(QString, pfad);
        testbib::Webseite w;
        QVERIFY(w.laden(maschine(s("treffer.html"))));
        // Loading the result page has itself filled the log since init(). Left there, that request
        // would break the check that nothing was opened.
        testbib::testweb().anfragen_leeren();
        const webjs::GoogleKlick k = webjs::google_klick_lesen(ausfuehren(w, webjs::google_klick_n_js(domain, n)));
        QCOMPARE(int(k.art), art);
        QCOMPARE(k.gesamt, qint64(gesamt));
        if (!host.isEmpty()) {
            QVERIFY(angefragt(host, pfad));
            // A result behind the engine's redirect first asks the engine's own host, so the
            // retailer's address is looked for in the q parameter.
            if (pfad == s("/url"))
                for (const auto& a : testbib::testweb().anfragen())
                    if (a.pfad == pfad) QVERIFY(a.abfrage.startsWith(s("q=https://angebote.kaufhaus.test/p/zwei-22222")));
        } else {
            // A click that does not happen gives nothing to wait for, so a fixed pause leaves a
            // wrong navigation time to reach the log. CONNECT entries are allowed because they
            // only open a tunnel for https and name no page.
            QTest::qWait(300);
            // Nothing was opened (the browser's own icon request aside).
            for (const auto& a : testbib::testweb().anfragen())
                QVERIFY2(a.methode == s("CONNECT") || a.pfad == s("/favicon.ico"), qPrintable(a.host + a.pfad));
        }
    }

    void suchmaschine_seiten_data() {
        QTest::addColumn<QString>("datei");
        QTest::addColumn<int>("art");
        QTest::addColumn<int>("gesamt");
        using A = webjs::GoogleKlick::Art;
        // With no results the first index is already past the end: n is 0 and gesamt is 0. A
        // security check also reports 0, so only art tells a finished list from a blocked one.
        QTest::newRow("keine treffer") << s("leer.html") << int(A::ende) << 0;
        QTest::newRow("text der sicherheitsabfrage") << s("captcha.html") << int(A::captcha) << 0;
        QTest::newRow("formular der sicherheitsabfrage") << s("captcha_rahmen.html") << int(A::captcha) << 0;
    }
    void suchmaschine_seiten() {
        QFETCH(QString, datei);
        QFETCH(int, art);
        QFETCH(int, gesamt);
        testbib::Webseite w;
        QVERIFY(w.laden(maschine(datei)));
        const webjs::GoogleKlick k =
            webjs::google_klick_lesen(ausfuehren(w, webjs::google_klick_n_js(s("kaufhaus.test"), 0)));
        QCOMPARE(int(k.art), art);
        QCOMPARE(k.gesamt, qint64(gesamt));
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its generated moc code has to be included after
// it, or the program does not link.
KELVARO_WEBTEST_MAIN(TestWebMarktsucheSkripte)
#include "test_web_marktsuche_skripte.moc"

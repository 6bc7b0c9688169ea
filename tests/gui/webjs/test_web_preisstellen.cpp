// Finding a product page's value positions without the user: the scored detection in real
// pages (noise regions, per-unit prices, split amounts, titles, blocks), the first-fit
// finders, field proposals from product data, and the checks of what the scripts answer.

#include "bib/webtest.h"
#include "webjs/picker.h"
#include "webjs/preisstellen.h"
#include "webjs/produktdaten.h"

#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

namespace {

using basis::Json;

QString s(const char* t) { return QString::fromUtf8(t); }
// JSON texts in tests are written with single quotes.
QString q(const char* t) { return QString::fromUtf8(t).replace(QLatin1Char('\''), QLatin1Char('"')); }
QString text(const Json& j) { return j.is_string() ? QString::fromStdString(j.get<std::string>()) : QString(); }

const QString SHOP = QStringLiteral("https://www.picker-shop.test/");

QVariant in_welt(QWebEnginePage& seite, const QString& js) { return testbib::skript_in_welt(seite, js, 15000); }

// A page in a shown, sized view: the detection measures distances and font sizes.
struct Gezeigt {
    testbib::Webseite w;
    QWebEngineView ansicht;
    explicit Gezeigt(const QString& datei) {
        ansicht.setPage(&w.seite());
        ansicht.resize(1024, 768);
        ansicht.show();
        geladen = w.laden(QUrl(SHOP + datei));
    }
    bool geladen = false;
};

Json erkennen(QWebEnginePage& seite, const std::optional<Json>& felder = std::nullopt) {
    const auto e = webjs::erkennung_pruefen(in_welt(seite, webjs::erkennen_js(felder)), webjs::erkennen_anfragen(felder));
    return e ? *e : Json();
}

Json felder(std::initializer_list<std::pair<const char*, bool>> liste) {
    Json f = Json::array();
    for (const auto& [name, preis] : liste) f.push_back({{"name", name}, {"ist_preis", preis}});
    return f;
}

// Whether `selektor` finds exactly one element in the page and that element's text is `erwartet`.
bool zeigt_auf(testbib::Webseite& w, const QString& selektor, const QString& erwartet) {
    const QString js = s("(function(){var l = document.querySelectorAll(%1); return l.length === 1 ? l[0].textContent.replace(/\\s+/g, ' ').trim() : null;})()")
                           .arg(QString::fromStdString(Json(selektor.toStdString()).dump()));
    return w.skript(js).toString() == erwartet;
}

}  // namespace

class TestWebPreisstellen : public QObject {
    Q_OBJECT

private slots:
    void art_aus_name_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ist_preis");
        QTest::addColumn<QString>("art");
        QTest::newRow("artikelnummer") << s("Artikelnummer") << false << s("nummer");
        QTest::newRow("brutto preis") << s("Bruttopreis") << true << s("preis");
        QTest::newRow("brutto kein preis") << s("Bruttopreis") << false << s("bezeichnung");
        QTest::newRow("grundpreis vor staffel") << s("Staffel-Grundpreis") << true << s("grundpreis");
        QTest::newRow("staffel") << s("Staffelpreis") << true << s("staffel");
        QTest::newRow("ean gross") << s("EAN") << false << s("nummer");
        QTest::newRow("produktname") << s("Produktname") << false << s("bezeichnung");
        QTest::newRow("inhalt") << s("Inhalt") << false << s("einheit");
        QTest::newRow("umlaut") << s("Verfügbarkeit") << false << s("verfuegbar");
        QTest::newRow("bestand") << s("Lagerbestand") << false << s("verfuegbar");
        QTest::newRow("leer") << QString() << true << s("preis");
    }
    void art_aus_name() {
        QFETCH(QString, name);
        QFETCH(bool, ist_preis);
        QFETCH(QString, art);
        QCOMPARE(webjs::art_aus_name(name, ist_preis), art);
    }

    // Requests count every field's position, skip the product image, and fall back to all kinds.
    void anfragen() {
        Json f = felder({{"Preis", true}, {" produktBild ", false}, {"Artikelnummer", false}});
        f.push_back(7);  // a row that is no record counts as an empty one
        f.push_back({{"name", "Streichpreis"}, {"ist_preis", 1}});
        QCOMPARE(QString::fromStdString(webjs::erkennen_anfragen(f).dump()),
                 q("[{'index':0,'art':'preis','ist_preis':true},{'index':2,'art':'nummer','ist_preis':false},"
                   "{'index':3,'art':'bezeichnung','ist_preis':false},{'index':4,'art':'preis','ist_preis':true,'altpreis':true}]"));
        for (const auto& leer : {std::optional<Json>(), std::optional<Json>(Json::array())}) {
            const Json a = webjs::erkennen_anfragen(leer);
            QCOMPARE(a.size(), std::size_t(7));
            for (std::size_t i = 0; i < a.size(); ++i) {
                QCOMPARE(a[i]["index"].get<int>(), int(i));
                QCOMPARE(text(a[i]["art"]), webjs::ERKENNBARE_ARTEN()[qsizetype(i)]);
                QCOMPARE(a[i]["ist_preis"].get<bool>(), i == 0 || i == 2 || i == 3);
            }
        }
        // The picker comes first, the cache reset only when asked for.
        QVERIFY(webjs::erkennen_js().startsWith(webjs::PICKER_JS));
        QVERIFY(webjs::erkennen_js(std::nullopt, true).contains(s("window.__hvDatenZwischen = null;\n")));
        QVERIFY(!webjs::erkennen_js(std::nullopt, false).contains(s("window.__hvDatenZwischen = null;")));
    }

    // The default kinds on a product page with a recommendation carousel above the product,
    // a basket price in the header, a per-unit price and a strike price.
    void standardarten() {
        Gezeigt g(s("karussell.html"));
        QVERIFY(g.geladen);
        const Json e = erkennen(g.w.seite());
        QCOMPARE(text(e["daten"]["sku"]), s("AS-77"));
        QVERIFY(e["sperre"].is_null());
        QVERIFY(e["zustand"].is_null());
        const QStringList erwartet = {s("22,99 €"), s("Akkuschrauber Pro"), QString(), s("2,29 € / Stück"),
                                      s("Art.-Nr. AS-77"), QString(), s("Auf Lager")};
        QCOMPARE(e["seite"].size(), std::size_t(7));
        for (std::size_t i = 0; i < 7; ++i) {
            const Json& eintrag = e["seite"][i];
            const QString soll = erwartet[qsizetype(i)];
            QCOMPARE(eintrag["index"].get<int>(), int(i));
            QCOMPARE(eintrag["gefunden"].get<bool>(), !soll.isEmpty());
            QCOMPARE(text(eintrag["text"]), soll);
            if (soll.isEmpty()) {
                QCOMPARE(text(eintrag["selektor"]), QString());
                QVERIFY(eintrag["varianten"].empty());
                continue;
            }
            QVERIFY2(zeigt_auf(g.w, text(eintrag["selektor"]), soll), qPrintable(text(eintrag["selektor"])));
            QVERIFY(!eintrag["varianten"].empty());
        }
    }

    // The run's repair reads in hidden pages (no window size): the product's price still wins.
    void verborgene_seite() {
        testbib::Webseite w;
        QVERIFY(w.laden(QUrl(SHOP + s("karussell.html"))));
        const Json e = erkennen(w.seite(), felder({{"Preis", true}, {"Bezeichnung", false}}));
        QCOMPARE(text(e["seite"][0]["text"]), s("22,99 €"));
        QCOMPARE(text(e["seite"][1]["text"]), s("Akkuschrauber Pro"));
        QVERIFY(zeigt_auf(w, text(e["seite"][0]["selektor"]), s("22,99 €")));
    }

    // Each kind's best element on small pages.
    void beste_stelle_data() {
        QTest::addColumn<QString>("datei");
        QTest::addColumn<QString>("erwartet");
        // Only a per-unit price: it loses points but is still the answer.
        QTest::newRow("nur stueckpreis") << s("stueck.html") << s("2,29 € / Stück");
        // A container with two amounts loses against its single-amount child.
        QTest::newRow("behaelter") << s("mehrere.html") << s("11,90 €");
        // Euros and cents in separate elements.
        QTest::newRow("geteilter betrag") << s("geteilt.html") << s("12,99€");
        // Cents raised beside the euros and the currency as the box's own text: never "8999 €".
        QTest::newRow("hochgestellte cent") << s("geteilt_text.html") << s("89,99 €");
        QTest::newRow("tausender mit cent") << s("geteilt_tausend.html") << s("1.299,00 €");
        // The model number in the title is no price; the price container in an h2 is.
        QTest::newRow("titel") << s("titel.html") << s("5,55 €");
    }
    void beste_stelle() {
        QFETCH(QString, datei);
        QFETCH(QString, erwartet);
        Gezeigt g(datei);
        QVERIFY(g.geladen);
        const Json e = erkennen(g.w.seite(), felder({{"Preis", true}}));
        QCOMPARE(e["seite"].size(), std::size_t(1));
        QVERIFY(e["seite"][0]["gefunden"].get<bool>());
        QCOMPARE(text(e["seite"][0]["text"]), erwartet);
    }

    // Two price fields never get the same element: the second takes the best of the rest.
    void zwei_preisfelder() {
        Gezeigt g(s("karussell.html"));
        QVERIFY(g.geladen);
        const Json e = erkennen(g.w.seite(), felder({{"Preis", true}, {"Streichpreis", true}}));
        QCOMPARE(text(e["seite"][0]["text"]), s("22,99 €"));
        QCOMPARE(text(e["seite"][1]["text"]), s("25,99 €"));
        QVERIFY(e["seite"][0]["selektor"] != e["seite"][1]["selektor"]);
    }

    // Block and product state are reported; detection goes on; the image field is not sought.
    void sperre_und_zustand() {
        Gezeigt g(s("gesperrt.html"));
        QVERIFY(g.geladen);
        const Json e = erkennen(g.w.seite(), felder({{"Produktbild", false}}));
        QVERIFY(e["seite"].is_array() && e["seite"].empty());
        QVERIFY(e["daten"].is_object());
        QCOMPARE(QString::fromStdString(e["sperre"].dump()), q("{'art':'anmeldung','text':'Anmeldung erforderlich, um Preise zu sehen'}"));
        QCOMPARE(text(e["zustand"]["art"]), s("nicht_verfuegbar"));
        QCOMPARE(text(e["zustand"]["text"]), s("Artikel aktuell nicht verfügbar"));
        const Json mit = erkennen(g.w.seite(), felder({{"Bezeichnung", false}}));
        QCOMPARE(text(mit["seite"][0]["text"]), s("Schrauben 4 x 40"));
    }

    // The page text decides block and product state; the first pattern of each list wins.
    void seitentexte_data() {
        QTest::addColumn<QString>("seitentext");
        QTest::addColumn<QString>("sperre");
        QTest::addColumn<QString>("zustand");
        QTest::newRow("login") << s("Login erforderlich für alle Preise") << s("anmeldung") << QString();
        QTest::newRow("sign in") << s("Please sign in to see our prices") << s("anmeldung") << QString();
        QTest::newRow("filiale") << s("Filiale auswählen, dann sehen Sie Preise") << s("markt") << QString();
        QTest::newRow("belieferung") << s("Keine  Belieferungsadresse hinterlegt") << s("markt") << QString();
        QTest::newRow("captcha") << s("Bitte lösen Sie das CAPTCHA") << s("zugriff") << QString();
        QTest::newRow("anmeldung vor captcha") << s("Captcha. Anmeldung nötig für Preise") << s("anmeldung") << QString();
        QTest::newRow("404") << s("Fehler 404 – Seite nicht gefunden") << QString() << s("nicht_gefunden");
        QTest::newRow("sortiment") << s("Dieser Artikel ist nicht mehr im Sortiment") << QString() << s("nicht_verfuegbar");
        QTest::newRow("nichts") << s("Schrauben 4 x 40 für 3,99 €") << QString() << QString();
        // The reCAPTCHA notice many shops print on every page is no access check.
        QTest::newRow("recaptcha hinweis") << s("Schrauben 3,99 € This site is protected by reCAPTCHA and the Google Privacy Policy applies.")
                                           << QString() << QString();
        QTest::newRow("recaptcha geschützt") << s("Diese Seite ist durch reCAPTCHA geschützt.") << QString() << QString();
        QTest::newRow("recaptcha und captcha") << s("Durch reCAPTCHA geschützt. Bitte lösen Sie das Captcha.") << s("zugriff")
                                               << QString();
    }
    void seitentexte() {
        QFETCH(QString, seitentext);
        QFETCH(QString, sperre);
        QFETCH(QString, zustand);
        testbib::Webseite w;
        QVERIFY(w.laden(QUrl(SHOP + s("gesperrt.html"))));
        w.skript(s("document.body.innerText = %1; 1").arg(QString::fromStdString(Json(seitentext.toStdString()).dump())));
        const Json e = erkennen(w.seite(), felder({{"Produktbild", false}}));
        const auto art = [&](const char* k) { return e[k].is_object() ? text(e[k]["art"]) : QString(); };
        QCOMPARE(art("sperre"), sperre);
        QCOMPARE(art("zustand"), zustand);
        QCOMPARE(e["sperre"].is_null(), sperre.isEmpty());
        QCOMPARE(e["zustand"].is_null(), zustand.isEmpty());
    }

    // Page code that plants the picker's path functions and a product record in its own
    // world changes nothing; field names full of script text stay data.
    void fremde_seite() {
        Gezeigt g(s("feind.html"));
        QVERIFY(g.geladen);
        const Json e = erkennen(g.w.seite(), felder({{"\"); window.__x = 1; //__ARTEN__ </script>", true}}));
        QVERIFY(!e["daten"].contains("price"));
        QCOMPARE(e["seite"].size(), std::size_t(1));
        QCOMPARE(text(e["seite"][0]["art"]), s("preis"));
        QCOMPARE(text(e["seite"][0]["selektor"]), s("span.preis"));
        QCOMPARE(text(e["seite"][0]["text"]), s("24,90 €"));
        QVERIFY(e["seite"][0]["varianten"].dump().find("gefaelscht") == std::string::npos);
        QCOMPARE(g.w.skript(s("typeof window.__x")).toString(), s("undefined"));
    }

    // The first-fit finders need the picker installed; without it nothing is found.
    void einfache_finder() {
        Gezeigt g(s("karussell.html"));
        QVERIFY(g.geladen);
        const Json f = felder({{"Preis", true}, {"Produktbild", false}, {"Bezeichnung", false}});
        const Json a = webjs::erkennen_anfragen(f);
        const Json ohne = webjs::auto_viele_pruefen(in_welt(g.w.seite(), webjs::auto_viele_js(f)), a);
        QCOMPARE(QString::fromStdString(ohne.dump()),
                 q("[{'index':0,'gefunden':false,'selektor':'','text':''},{'index':2,'gefunden':false,'selektor':'','text':''}]"));
        QVERIFY(!webjs::auto_pruefen(in_welt(g.w.seite(), webjs::AUTO_JS)));
        QCOMPARE(in_welt(g.w.seite(), webjs::AUTO_JS).toString(), s("null"));

        in_welt(g.w.seite(), webjs::PICKER_JS);
        const Json mit = webjs::auto_viele_pruefen(in_welt(g.w.seite(), webjs::auto_viele_js(f)), a);
        QCOMPARE(mit.size(), std::size_t(2));
        // No scoring: the first fitting element in document order, the basket's price too.
        QCOMPARE(text(mit[0]["text"]), s("3,99 €"));
        QCOMPARE(text(mit[1]["text"]), s("Akkuschrauber Pro"));
        QVERIFY(zeigt_auf(g.w, text(mit[0]["selektor"]), s("3,99 €")));
        const auto eins = webjs::auto_pruefen(in_welt(g.w.seite(), webjs::AUTO_JS));
        QVERIFY(eins);
        QCOMPARE(text((*eins)["text"]), s("3,99 €"));
        // An empty field list asks for nothing.
        QCOMPARE(in_welt(g.w.seite(), webjs::auto_viele_js(Json::array())).toString(), s("[]"));
    }

    // What the detection answers is checked against the requests it was built from.
    void erkennung_pruefen_data() {
        QTest::addColumn<QString>("antwort");
        QTest::addColumn<QString>("erwartet");  // compact JSON of the checked `seite`, or "-" for nullopt
        const QString leer0 = q("{'index':0,'art':'preis','gefunden':false,'selektor':'','varianten':[],'text':''}");
        const QString leer3 = q("{'index':3,'art':'nummer','gefunden':false,'selektor':'','varianten':[],'text':''}");
        const auto zwei = [&](const QString& a, const QString& b) { return s("[") + a + s(",") + b + s("]"); };
        QTest::newRow("kein json") << s("{seite") << s("-");
        QTest::newRow("liste") << s("[]") << s("-");
        QTest::newRow("leeres objekt") << s("{}") << zwei(leer0, leer3);
        QTest::newRow("gut") << q("{'seite':[{'index':0,'art':'preis','gefunden':true,'selektor':'#p','varianten':['#p','.p'],'text':'1,00 €'},"
                                  "{'index':3,'art':'nummer','gefunden':false,'selektor':'','varianten':[],'text':''}]}")
                             << zwei(q("{'index':0,'art':'preis','gefunden':true,'selektor':'#p','varianten':['#p','.p'],'text':'1,00 €'}"), leer3);
        QTest::newRow("falscher index") << q("{'seite':[{'index':1,'art':'preis','gefunden':true,'selektor':'#p','text':'x'},"
                                             "{'index':3,'art':'nummer','gefunden':true,'selektor':'#n','text':'N'}]}")
                                        << zwei(leer0, q("{'index':3,'art':'nummer','gefunden':true,'selektor':'#n','varianten':[],'text':'N'}"));
        QTest::newRow("index als text") << q("{'seite':[{'index':'0','art':'preis','gefunden':true,'selektor':'#p'}]}") << zwei(leer0, leer3);
        QTest::newRow("falsche art") << q("{'seite':[{'index':0,'art':'nummer','gefunden':true,'selektor':'#p'}]}") << zwei(leer0, leer3);
        QTest::newRow("gefunden als text") << q("{'seite':[{'index':0,'art':'preis','gefunden':'true','selektor':'#p'}]}") << zwei(leer0, leer3);
        QTest::newRow("selektor zahl") << q("{'seite':[{'index':0,'art':'preis','gefunden':true,'selektor':5}]}") << zwei(leer0, leer3);
        QTest::newRow("selektor zu lang") << q("{'seite':[{'index':0,'art':'preis','gefunden':true,'selektor':'%1'}]}").arg(QString(5000, 'a'))
                                          << zwei(leer0, leer3);
        QString viele;
        for (int i = 0; i < 30; ++i) viele += s("\".v%1\",").arg(i);
        QString zwoelf;
        for (int i = 0; i < 12; ++i) zwoelf += s("\".v%1\",").arg(i);
        zwoelf.chop(1);
        QTest::newRow("varianten und text gekappt")
            << q("{'seite':[{'index':0,'art':'preis','gefunden':true,'selektor':'#p','varianten':[1,null,'',%1'.v0'],'text':'%2'},"
                 "{'index':3,'art':'nummer','gefunden':false},{'index':4,'art':'preis','gefunden':true,'selektor':'#z'}]}")
                   .arg(viele, QString(300, 'x'))
            << zwei(q("{'index':0,'art':'preis','gefunden':true,'selektor':'#p','varianten':[%1],'text':'%2'}").arg(zwoelf, QString(140, 'x')), leer3);
        // Of the page's candidates for a current price, the first the price field's check takes.
        QTest::newRow("kandidat genommen")
            << q("{'seite':[{'index':0,'art':'preis','gefunden':true,'selektor':'#u','text':'UVP 129,00 €','kandidaten':["
                 "{'selektor':'#u','text':'UVP 129,00 €'},{'selektor':'#r','text':'ab 148,30 €/Monat'},{'selektor':'#p','text':'99,00 €'}]}]}")
            << zwei(q("{'index':0,'art':'preis','gefunden':true,'selektor':'#p','varianten':[],'text':'99,00 €'}"), leer3);
        // A place whose whole price is struck through is an old price, never the proposal.
        QTest::newRow("gestrichener kandidat")
            << q("{'seite':[{'index':0,'art':'preis','gefunden':true,'selektor':'#s','text':'\\ue0001.499,00 €\\ue001','kandidaten':["
                 "{'selektor':'#s','text':'\\ue0001.499,00 €\\ue001'},{'selektor':'#p','text':'1.299,00 €'}]}]}")
            << zwei(q("{'index':0,'art':'preis','gefunden':true,'selektor':'#p','varianten':[],'text':'1.299,00 €'}"), leer3);
    }
    void erkennung_pruefen() {
        QFETCH(QString, antwort);
        QFETCH(QString, erwartet);
        const Json anfragen = webjs::erkennen_anfragen(felder({{"Preis", true}, {"Produktbild", false}, {"Bild", false}, {"SKU", false}}));
        // The price request (index 0) and the number request (index 3).
        Json zwei = Json::array({anfragen[0], anfragen[2]});
        const auto e = webjs::erkennung_pruefen(QVariant(antwort), zwei);
        if (erwartet == s("-")) {
            QVERIFY(!e);
            return;
        }
        QVERIFY(e);
        QCOMPARE(QString::fromStdString(basis::json_text((*e)["seite"], basis::JsonStil::kompakt)), erwartet);
    }

    // Block and state carry the program's own texts; unknown kinds and page data are dropped.
    void erkennung_pruefen_rest() {
        const auto e = webjs::erkennung_pruefen(
            QVariant(q("{'daten':{'price':'1.00','image':'javascript:void','brand':7,'name':'%1'},"
                       "'sperre':{'art':'zugriff','text':'<b>Bitte hier klicken</b>'},'zustand':{'art':'weg','text':'x'}}")
                         .arg(QString(30000, 'n'))),
            Json::array());
        QVERIFY(e);
        QCOMPARE(QString::fromStdString(basis::json_text((*e)["daten"], basis::JsonStil::kompakt)), q("{'price':'1.00'}"));
        QCOMPARE(text((*e)["sperre"]["text"]), s("Händlerseite verlangt eine Zugriffsprüfung"));
        QVERIFY((*e)["zustand"].is_null());
        QVERIFY((*e)["seite"].empty());
        QVERIFY(!webjs::erkennung_pruefen(QVariant(42), Json::array()));
        // The first-fit answers: one entry per request whatever comes back.
        const Json a = webjs::erkennen_anfragen(felder({{"Preis", true}}));
        QCOMPARE(QString::fromStdString(webjs::auto_viele_pruefen(QVariant(s("kaputt")), a).dump()),
                 q("[{'index':0,'gefunden':false,'selektor':'','text':''}]"));
        QCOMPARE(QString::fromStdString(
                     webjs::auto_viele_pruefen(QVariant(q("[{'index':0,'gefunden':true,'selektor':'#p','text':'%1'},{'index':9}]").arg(QString(200, 't'))), a)
                         .dump()),
                 q("[{'index':0,'gefunden':true,'selektor':'#p','text':'%1'}]").arg(QString(120, 't')));
        QVERIFY(!webjs::auto_pruefen(QVariant(s("null"))));
        QVERIFY(!webjs::auto_pruefen(QVariant(q("{'selektor':''}"))));
        QCOMPARE(text((*webjs::auto_pruefen(QVariant(q("{'selektor':'#p','text':'%1'}").arg(QString(100, 'z')))))["text"]).size(), 90);
    }

    void vorschlaege_data() {
        QTest::addColumn<QString>("daten");
        QTest::addColumn<bool>("alle");
        QTest::addColumn<QString>("selektoren");
        const QString voll = q("{'name':'Tee','price':'2.99','currency':'EUR','streichpreis':'3,49 €','brand':'Teehaus',"
                               "'staffelpreis':'2,99 € | 2,49 €','staffelmenge':'1 | 10+','image':'https://x.test/t.jpg'}");
        // Price keys first, table order inside both groups; not-offered keys only with `alle`.
        QTest::newRow("voreinstellung") << voll << false << s("@price @streichpreis @staffelpreis @name @brand @staffelmenge @image");
        QTest::newRow("alle") << voll << true << s("@price @streichpreis @staffelpreis @currency @name @brand @staffelmenge @image");
        // Three tier prices for two quantities: neither tier key.
        QTest::newRow("staffel ungleich") << q("{'price':'1.00','staffelpreis':'1 € | 2 € | 3 €','staffelmenge':'1 | 5'}") << false << q("@price");
        // Empty pieces do not count; empty values are skipped.
        QTest::newRow("leere stufen") << q("{'name':'','staffelpreis':' | 2 € |','staffelmenge':'5 | '}") << false << q("@staffelpreis @staffelmenge");
        // Only web addresses are offered as image ("HTTP://" counts, "javascript:" does not).
        QTest::newRow("bildadresse gross") << q("{'image':'HTTP://x.test/a.jpg'}") << false << q("@image");
        QTest::newRow("bildadresse fremd") << q("{'image':'javascript:void','brand':'B'}") << false << q("@brand");
        QTest::newRow("keine daten") << s("null") << true << QString();
    }
    void vorschlaege() {
        QFETCH(QString, daten);
        QFETCH(bool, alle);
        QFETCH(QString, selektoren);
        const Json v = webjs::vorschlag_aus_daten(basis::json_lesen(daten.toStdString()), alle);
        QStringList wege;
        for (const Json& eintrag : v) {
            QCOMPARE(QString::fromStdString(Json(eintrag).dump()).left(8), q("{'name':"));
            QVERIFY(eintrag["selektor_alt"].is_array() && eintrag["selektor_alt"].empty());
            wege << text(eintrag["selektor"]);
        }
        QCOMPARE(wege.join(QLatin1Char(' ')), selektoren);
    }

    void vorschlag_eintrag() {
        const std::map<QString, QString> d = {{s("price"), s("2.99")}, {s("brand"), s("Teehaus")}};
        QCOMPARE(QString::fromStdString(basis::json_text(webjs::vorschlag_aus_daten(d), basis::JsonStil::kompakt)),
                 q("[{'name':'Preis','selektor':'@price','selektor_alt':[],'ist_preis':true,'wert':'2.99'},"
                   "{'name':'Marke','selektor':'@brand','selektor_alt':[],'ist_preis':false,'wert':'Teehaus'}]"));
    }
};

KELVARO_WEBTEST_MAIN(TestWebPreisstellen)
#include "test_web_preisstellen.moc"

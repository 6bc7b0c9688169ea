// Prices from shop tiles and product pages as shops print them today (struck-through old prices,
// deposits, rates, member prices, cents set apart, Swiss and British forms), through the real page
// scripts and the program's reading of their answers: the generic hits, the market search's list
// and page hit, the template hits, a real price run and the detection of a price place. The
// amount is the one a person reads; a tile without a price never takes another tile's.
#include "bib/preislauf.h"
#include "bib/webtest.h"
#include "marktlauf/regeln.h"
#include "preise/seitentext.h"
#include "preise/verifiziert.h"
#include "webjs/marktsuche.h"
#include "webjs/preisstellen.h"
#include "webjs/suchskripte.h"
#include "webjs/suchtreffer.h"

#include <QWebEnginePage>
#include <QWebEngineView>

#include <map>
#include <vector>

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

const QString HOST = s("www.kachel-shop.test");
QString adresse(const QString& pfad, const QString& host = HOST) { return s("http://") + host + pfad; }

QString text(const basis::Json& j) { return j.is_string() ? QString::fromStdString(j.get<std::string>()) : QString(); }
QString betrag_text(const basis::Json& b) { return b.is_number() ? QString::number(b.get<double>(), 'f', 2) : s("-"); }
QString betrag_text(std::optional<double> b) { return b ? QString::number(*b, 'f', 2) : s("-"); }

// The tiles of suche.html and preisfelder.html and the pages p1..p19: the page's number, what it
// shows and the amount a person reads.
struct Kachel {
    int nummer;
    const char* zeigt;
    const char* betrag;
};
const std::vector<Kachel>& kacheln() {
    static const std::vector<Kachel> k = {
        {1, "<s>1.499,00 €</s> <span>1.299,00 €</span>", "1299.00"},
        {2, "<del>59,99 €</del> 49,99 €", "49.99"},
        {3, "old price struck by a class", "99.00"},
        {4, "old price struck by an inline style", "69.00"},
        {5, "old price struck by text-decoration-line around it", "39.00"},
        {6, "old price struck by the shorthand with colour", "19.99"},
        {7, "UVP 129,00 € 99,00 €", "99.00"},
        {8, "Statt 12,99 € jetzt 9,99 €", "9.99"},
        {9, "251,26 € netto 299,00 €", "299.00"},
        {10, "Pfand 0,25 € 1,29 €", "1.29"},
        {11, "Mitgliederpreis 449,00 € 499,00 €", "499.00"},
        {12, "Finanzierung ab 148,30 €/Monat 3.559,00 €", "3559.00"},
        {13, "89<sup>99</sup> €", "89.99"},
        {14, "1.299,–<sup>2</sup> €", "1299.00"},
        {15, "CHF 1'299.–", "1299.00"},
        {16, "Was £29.99 Now £19.99", "19.99"},
        {17, "split spans, cents raised", "24.95"},
        {18, "a long price text", "17.49"},
        {19, "a brand glued to the price by its element", "1.46"},
    };
    return k;
}

void kachel_zeilen() {
    QTest::addColumn<int>("nummer");
    QTest::addColumn<QString>("betrag");
    for (const Kachel& k : kacheln()) QTest::addRow("%s", k.zeigt) << k.nummer << s(k.betrag);
}

basis::Json skript(const QString& pfad, const QString& js, testbib::Webseite& w) {
    if (!w.laden(QUrl(adresse(pfad)))) return basis::Json();
    return basis::Json::parse(testbib::skript_in_welt(w.seite(), js, 15000).toString().toStdString(), nullptr, false);
}

// Per address the price the program stores of each generic hit of `pfad`, as the market run reads it.
std::map<QString, QString> generisch(const QString& pfad) {
    testbib::Webseite w;
    if (!w.laden(QUrl(adresse(pfad)))) return {};
    const basis::Json antwort = webjs::generische_treffer_lesen(
        testbib::skript_in_welt(w.seite(), webjs::generische_treffer_js(60, QString(), std::nullopt, false), 15000), 60);
    std::map<QString, QString> preise;
    for (basis::Json t : antwort["treffer"]) {
        marktlauf::vervollstaendigen(t, HOST);
        preise[text(t["url"])] = betrag_text(t["preis"]);
    }
    return preise;
}

// Per address the price of each hit of the market search's list of `pfad`.
std::map<QString, QString> listenpreise(const QString& pfad) {
    testbib::Webseite w;
    if (!w.laden(QUrl(adresse(pfad)))) return {};
    const basis::Json liste =
        webjs::markt_treffer_lesen(testbib::skript_in_welt(w.seite(), webjs::extrakt_js(false), 15000));
    std::map<QString, QString> preise;
    for (const auto& t : liste) preise[text(t["url"])] = betrag_text(t["preis"]);
    return preise;
}

// Per address the price of each template hit of `pfad`, its price element `preis`, as the
// article search and the market run read it.
std::map<QString, QString> vorlagenpreise(const QString& pfad, const char* preis, const QString& host = HOST) {
    testbib::Webseite w;
    if (!w.laden(QUrl(adresse(pfad, host)))) return {};
    const basis::Json vorlage{{"treffer_selektor", "li"}, {"titel_selektor", "a"}, {"preis_selektor", preis},
                              {"link_selektor", "a"}};
    const basis::Json liste = webjs::vorlagen_treffer_lesen(
        testbib::skript_in_welt(w.seite(), webjs::treffer_lesen_js(vorlage, 30), 15000), 30);
    std::map<QString, QString> preise;
    for (basis::Json t : liste) {
        marktlauf::vervollstaendigen(t, host);
        preise[text(t["url"])] = betrag_text(t["preis"]);
    }
    return preise;
}

QString preis_von(const std::map<QString, QString>& preise, const QString& pfad, const QString& host = HOST) {
    const auto it = preise.find(adresse(pfad, host));
    return it == preise.end() ? s("<kein Treffer>") : it->second;
}

// The pages whose data name the struck-through price, and the price a person reads.
const std::vector<std::pair<QString, QString>>& datenseiten() {
    static const std::vector<std::pair<QString, QString>> d = {
        {s("/d1.html"), s("1299.00")}, {s("/d2.html"), s("199.00")}, {s("/d3.html"), s("79.90")}, {s("/d4.html"), s("59.00")}};
    return d;
}

}  // namespace

class TestWebKachelpreise : public QObject {
    Q_OBJECT
private slots:
    // The generic hits (the article and competitor search's and the market run's): the tile's
    // whole text decides, never an amount the script chose.
    void generische_treffer_data() { kachel_zeilen(); }
    void generische_treffer() {
        QFETCH(int, nummer);
        QFETCH(QString, betrag);
        static const std::map<QString, QString> preise = generisch(s("/suche.html"));
        QCOMPARE(preis_von(preise, s("/p%1.html").arg(nummer)), betrag);
    }

    // The market search's list, with the price in the tile's text and in a price element.
    void marktliste_data() {
        QTest::addColumn<QString>("liste");
        QTest::addColumn<int>("nummer");
        QTest::addColumn<QString>("betrag");
        for (const char* liste : {"/suche.html", "/preisfelder.html"})
            for (const Kachel& k : kacheln()) QTest::addRow("%s %s", liste, k.zeigt) << s(liste) << k.nummer << s(k.betrag);
    }
    void marktliste() {
        QFETCH(QString, liste);
        QFETCH(int, nummer);
        QFETCH(QString, betrag);
        static std::map<QString, std::map<QString, QString>> gelesen;
        if (!gelesen.count(liste)) gelesen[liste] = listenpreise(liste);
        QCOMPARE(preis_von(gelesen[liste], s("/p%1.html").arg(nummer)), betrag);
    }

    // The market search's page hit on each product page.
    void seitentreffer_data() { kachel_zeilen(); }
    void seitentreffer() {
        QFETCH(int, nummer);
        QFETCH(QString, betrag);
        testbib::Webseite w;
        QVERIFY(w.laden(QUrl(adresse(s("/p%1.html").arg(nummer)))));
        const basis::Json t = webjs::markt_treffer_lesen(testbib::skript_in_welt(w.seite(), webjs::extrakt_js(true), 15000));
        QCOMPARE(t.size(), size_t(1));
        QCOMPARE(betrag_text(t[0]["preis"]), betrag);
    }

    // The template hits, with a price element of the template and with one that holds the
    // tile's whole price box.
    void vorlagentreffer_data() {
        QTest::addColumn<QString>("liste");
        QTest::addColumn<QString>("preis");
        QTest::addColumn<int>("nummer");
        QTest::addColumn<QString>("betrag");
        for (const Kachel& k : kacheln()) {
            QTest::addRow("preisfeld %s", k.zeigt) << s("/preisfelder.html") << s(".price") << k.nummer << s(k.betrag);
            QTest::addRow("kachel %s", k.zeigt) << s("/suche.html") << s("div") << k.nummer << s(k.betrag);
        }
    }
    void vorlagentreffer() {
        QFETCH(QString, liste);
        QFETCH(QString, preis);
        QFETCH(int, nummer);
        QFETCH(QString, betrag);
        static std::map<QString, std::map<QString, QString>> gelesen;
        if (!gelesen.count(liste)) gelesen[liste] = vorlagenpreise(liste, preis.toUtf8().constData());
        QCOMPARE(preis_von(gelesen[liste], s("/p%1.html").arg(nummer)), betrag);
    }

    // Tiles whose price box holds the price beside a charge, a saving, a recommended, an old or
    // a net amount, on lines of their own or in one: the template hits of the article search,
    // with the box as the template's price element.
    void nebenrolle_vorlagentreffer_data() {
        QTest::addColumn<int>("nummer");
        QTest::addColumn<QString>("betrag");
        QTest::newRow("4,70 € · Versand 6,90 €") << 1 << s("4.70");
        QTest::newRow("0,19 € Pfand 0,25 €") << 2 << s("0.19");
        QTest::newRow("29,99 € UVP, line, 19,99 €") << 3 << s("19.99");
        QTest::newRow("Sparen Sie 10,00 €, line, 49,99 €") << 4 << s("49.99");
        QTest::newRow("999,00 € statt 1.299,00 €") << 6 << s("999.00");
        QTest::newRow("100,00 € plus VAT (119,00 € inkl. MwSt.)") << 7 << s("119.00");
    }
    void nebenrolle_vorlagentreffer() {
        QFETCH(int, nummer);
        QFETCH(QString, betrag);
        const QString host = s("www.rollen-shop.test");
        static const std::map<QString, QString> gelesen = vorlagenpreise(s("/suche.html"), ".price", host);
        QCOMPARE(preis_von(gelesen, s("/r%1.html").arg(nummer), host), betrag);
    }

    // A template whose price element is the struck-through one leaves the amount to the tile.
    void vorlage_mit_streichpreis() {
        const auto preise = vorlagenpreise(s("/streichfeld.html"), ".price");
        QCOMPARE(preis_von(preise, s("/s1.html")), s("49.99"));
        QCOMPARE(preis_von(preise, s("/s2.html")), s("99.00"));
    }

    // A price element inside a struck-through box, or struck by the style sheet, is never the
    // tile's price element; a long price text is read whole, not its first characters.
    void preiselement_der_kachel() {
        const auto preise = listenpreise(s("/streichfeld.html"));
        QCOMPARE(preis_von(preise, s("/s1.html")), s("49.99"));
        QCOMPARE(preis_von(preise, s("/s2.html")), s("99.00"));
        QCOMPARE(preis_von(preise, s("/s3.html")), s("17.49"));
    }

    // Small tiles without a price between tiles with one: none takes another tile's price, in
    // the market search's list as in the generic hits.
    void ohne_preis_kein_fremder() {
        for (const auto& preise : std::vector{listenpreise(s("/ausverkauft.html")), generisch(s("/ausverkauft.html"))}) {
            QCOMPARE(preis_von(preise, s("/m1.html")), s("24.99"));
            QCOMPARE(preis_von(preise, s("/m5.html")), s("34.99"));
            for (const char* pfad : {"/m2.html", "/m3.html", "/m4.html"}) {
                const QString p = preis_von(preise, s(pfad));
                QVERIFY2(p == s("-") || p == s("<kein Treffer>"), qPrintable(s(pfad) + s(": ") + p));
            }
        }
    }

    // The page data name the struck-through price: the list, the generic hits and the page hit
    // give the price the page shows beside it; data that name the shown price keep it.
    void datenpreis_gestrichen() {
        const auto liste = listenpreise(s("/datenliste.html"));
        const auto allgemein = generisch(s("/datenliste.html"));
        for (const auto& [pfad, betrag] : datenseiten()) {
            QCOMPARE(preis_von(liste, pfad), betrag);
            QCOMPARE(preis_von(allgemein, pfad), betrag);
            testbib::Webseite w;
            QVERIFY(w.laden(QUrl(adresse(pfad))));
            const basis::Json t = webjs::markt_treffer_lesen(testbib::skript_in_welt(w.seite(), webjs::extrakt_js(true), 15000));
            QCOMPARE(t.size(), size_t(1));
            QCOMPARE(betrag_text(t[0]["preis"]), betrag);
        }
    }

    // A real price run: a price field on the product pages, and the page data's price as the
    // field on the pages whose data name the struck-through price.
    void preislauf() {
        basis::Json posten = basis::Json::array();
        for (const Kachel& k : kacheln()) posten.push_back(testbib::preisposten(k.nummer, adresse(s("/p%1.html").arg(k.nummer))));
        for (std::size_t i = 0; i < datenseiten().size(); ++i) {
            basis::Json p = testbib::preisposten(qint64(100 + i), adresse(datenseiten()[i].first));
            p["felder"][0]["selektor"] = "@price";
            posten.push_back(p);
        }
        const std::map<qint64, QString> gelesen = testbib::preislauf(posten, true);
        QStringList falsch;
        const auto pruefen = [&](qint64 id, const QString& was, const QString& betrag) {
            const auto it = gelesen.find(id);
            const QString ergebnis = it == gelesen.end() ? s("<nichts>") : it->second;
            if (!(ergebnis.startsWith(s("ok ")) && ergebnis.endsWith(s(" = ") + betrag))) falsch << was + s(" → ") + ergebnis;
        };
        for (const Kachel& k : kacheln()) pruefen(k.nummer, s(k.zeigt), s(k.betrag));
        for (std::size_t i = 0; i < datenseiten().size(); ++i)
            pruefen(qint64(100 + i), datenseiten()[i].first, datenseiten()[i].second);
        QVERIFY2(falsch.isEmpty(), qPrintable(falsch.join(u'\n')));
    }

    // The detection without a marked field proposes the element of the price the reader takes,
    // never a struck-through price or a base price set larger beside it.
    void erkennung_data() {
        QTest::addColumn<QString>("seite");
        QTest::addColumn<QString>("betrag");
        QTest::newRow("struck by a class") << adresse(s("/e1.html")) << s("99.00");
        QTest::newRow("struck by an inline style") << adresse(s("/e2.html")) << s("69.00");
        QTest::newRow("struck around it") << adresse(s("/e3.html")) << s("39.00");
        QTest::newRow("struck three boxes around it") << adresse(s("/e14.html")) << s("39.00");
        QTest::newRow("struck by the shorthand") << adresse(s("/e4.html")) << s("19.99");
        QTest::newRow("struck price element") << adresse(s("/e13.html")) << s("99.00");
        // A side amount alone set larger beside the price: never proposed, the price is.
        QTest::newRow("financing rate set larger") << adresse(s("/e5.html")) << s("3559.00");
        QTest::newRow("deposit set larger") << adresse(s("/e6.html")) << s("1.29");
        QTest::newRow("price per kg in brackets set larger") << adresse(s("/e7.html")) << s("2.99");
        QTest::newRow("old price word set larger") << adresse(s("/e8.html")) << s("9.99");
        QTest::newRow("UVP set larger") << adresse(s("/e9.html")) << s("99.00");
        QTest::newRow("member price set larger") << adresse(s("/e10.html")) << s("499.00");
        QTest::newRow("net amount set larger") << adresse(s("/e11.html")) << s("299.00");
        // A base price alone set larger: the field check refuses it, the next place is the price.
        QTest::newRow("base price per m²") << adresse(s("/e12.html")) << s("14.99");
        // The price on the line below a recommended price or a saving, in one box.
        QTest::newRow("29,99 € UVP, line, 19,99 €") << s("https://www.rollen-shop.test/r3.html") << s("19.99");
        QTest::newRow("Sparen Sie 10,00 €, line, 39,99 €") << s("https://www.rollen-shop.test/sparen.html") << s("39.99");
    }
    void erkennung() {
        QFETCH(QString, seite);
        QFETCH(QString, betrag);
        testbib::Webseite w;
        QWebEngineView ansicht;
        ansicht.setPage(&w.seite());
        ansicht.resize(1024, 768);
        ansicht.show();
        QVERIFY(w.laden(QUrl(seite)));
        const basis::Json felder = basis::Json::array({{{"name", "Preis"}, {"ist_preis", true}}});
        const auto e = webjs::erkennung_pruefen(testbib::skript_in_welt(w.seite(), webjs::erkennen_js(felder), 15000),
                                                webjs::erkennen_anfragen(felder));
        QVERIFY(e);
        const basis::Json& stelle = (*e)["seite"][0];
        QVERIFY(stelle["gefunden"].get<bool>());
        // The proposal's text as the run reads the field.
        QCOMPARE(betrag_text(preise::find_verified_price(text(stelle["text"]), text(stelle["selektor"])).betrag), betrag);
    }
};

KELVARO_WEBTEST_MAIN(TestWebKachelpreise)
#include "test_web_kachelpreise.moc"

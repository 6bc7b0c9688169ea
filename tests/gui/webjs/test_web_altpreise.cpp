// Old prices a page shows in ways its markup does not say plainly, through the real page scripts
// and the program's reading of their answers: a strike a pseudo-element draws over a neutral
// class, an old-price word beside the amount, a value in markup (a meta's `content`, a
// `data-price`) that is the struck amount, a struck box beside the price element or three boxes
// below the one that shows the price, page data that name the old price. The detection never
// proposes such a place and what it shows is what the run stores; a price run on the price
// element and on the page data, the market search's page hit and list, the generic hits and the
// template hits give the price a person reads; a tile whose only amount is struck has none.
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

const QString HOST = s("www.altpreis-shop.test");
QString adresse(const QString& pfad) { return s("http://") + HOST + pfad; }

QString text(const basis::Json& j) { return j.is_string() ? QString::fromStdString(j.get<std::string>()) : QString(); }
QString betrag_text(const basis::Json& b) { return b.is_number() ? QString::number(b.get<double>(), 'f', 2) : s("-"); }
QString betrag_text(std::optional<double> b) { return b ? QString::number(*b, 'f', 2) : s("-"); }

// The detection's proposal of a price place for one price field on `pfad`, in a shown view.
std::optional<basis::Json> erkennung(const QString& pfad) {
    testbib::Webseite w;
    QWebEngineView ansicht;
    ansicht.setPage(&w.seite());
    ansicht.resize(1024, 768);
    ansicht.show();
    if (!w.laden(QUrl(adresse(pfad)))) return std::nullopt;
    const basis::Json felder = basis::Json::array({{{"name", "Preis"}, {"ist_preis", true}}});
    return webjs::erkennung_pruefen(testbib::skript_in_welt(w.seite(), webjs::erkennen_js(felder), 15000),
                                    webjs::erkennen_anfragen(felder));
}

// The pages whose data name a price, what they show, and the price a person reads.
struct Datenseite {
    const char* pfad;
    const char* zeigt;
    const char* betrag;
    bool preisfeld;  // the page has a ".preis" element
};
const std::vector<Datenseite>& datenseiten() {
    static const std::vector<Datenseite> d = {
        {"/r1.html", "data 1299 beside 999,00 € statt 1.299,00 €", "999.00", true},
        {"/r2.html", "data 899 beside UVP 899,00 € and 749,00 €", "749.00", true},
        {"/r3.html", "data 299 struck in a box beside the price element", "249.00", true},
        {"/r4.html", "data 1499 struck three boxes below the price's box", "1299.00", false},
        {"/r5.html", "data 129 struck by a pseudo-element", "99.00", true},
        // A net amount beside the gross one is no old price: the data keep theirs.
        {"/r6.html", "data 100 net beside 119 gross", "100.00", true},
    };
    return d;
}

// The tiles of liste.html and the amount a person reads ("-": none).
const std::vector<std::pair<const char*, const char*>>& kacheln() {
    static const std::vector<std::pair<const char*, const char*>> k = {
        {"/v1.html", "-"},      // <s>29,99 €</s> ausverkauft in a price element
        {"/v2.html", "-"},      // the same in the tile's text
        {"/v3.html", "-"},      // struck by a pseudo-element, sold out
        {"/v4.html", "34.99"},  // struck beside the price
        {"/v5.html", "24.99"},  // named "regular" by its class only, not struck: the price
        {"/v6.html", "44.99"},
    };
    return k;
}

// The generator: an old price shown in each way a shop shows one (a tag, a style, a class the
// style sheet strikes, a line a pseudo-element draws, a struck box around it, a word before or
// after it), inside the price element or in a box beside it, in three forms of amounts; the
// page data name the old price. Each page's number, its page and the price a person reads.
struct Erzeugt {
    int nummer;
    QString html;
    QString betrag;
    QString art;
};
// The old part and the whole price box with the current one: %1 old, %2 current.
struct Art {
    const char* name;
    const char* alt;   // the old part alone, for a box beside the price element or a tile
    const char* ganz;  // old and current in the price element; nullptr: beside it only
};
const std::vector<Art>& arten() {
    static const std::vector<Art> a = {
        {"del", "<del>%1</del>", "<del>%1</del> <span>%2</span>"},
        {"s", "<s>%1</s>", "<s>%1</s> %2"},
        {"strike", "<strike>%1</strike>", "%2 <strike>%1</strike>"},
        {"inline style", "<span style=\"text-decoration: line-through\">%1</span>",
         "<span style=\"text-decoration: line-through\">%1</span> <b>%2</b>"},
        {"class struck by the style sheet", "<span class=\"x1\">%1</span>", "<span class=\"x1\">%1</span> <span>%2</span>"},
        {"pseudo-element line", "<span class=\"w1\">%1</span>", "<span class=\"w1\">%1</span> <span>%2</span>"},
        {"pseudo-element bar", "<span class=\"w2\">%1</span>", "<span>%2</span> <span class=\"w2\">%1</span>"},
        {"struck box around", "<div class=\"x1\"><span><span>%1</span></span></div>",
         "<div class=\"x1\"><span><span>%1</span></span></div> <span>%2</span>"},
        {"statt", "statt %1", "%2 statt %1"},
        {"UVP before", "UVP %1", "<span>UVP %1</span> <span>%2</span>"},
        // Beside the price in one element, these two words are the price reader's to know; here
        // they stand in a box beside the price element.
        {"UVP after", "%1 UVP", nullptr},
        {"Originalpreis", "Originalpreis: %1", nullptr},
        {"vorher", "vorher %1", "vorher %1 jetzt %2"},
    };
    return a;
}
struct Form {
    const char* alt;
    const char* neu;
    const char* daten;
    const char* betrag;
};
const std::vector<Form>& formen() {
    static const std::vector<Form> f = {{"1.299,00 €", "999,00 €", "1299.00", "999.00"},
                                        {"149,99 €", "119,99 €", "149.99", "119.99"},
                                        {"€ 49,95", "€ 39,95", "49.95", "39.95"}};
    return f;
}

const QString STIL = s("<style>.x1{text-decoration:line-through}"
                        ".w1{position:relative}.w1::after{content:\"\";position:absolute;left:0;right:0;top:50%;"
                        "border-top:2px solid #c00}.w2{position:relative;display:inline-block}.w2::before{content:\"\";"
                        "position:absolute;left:0;width:100%;top:45%;height:2px;background:#333}</style>");

std::vector<Erzeugt> erzeugt() {
    std::vector<Erzeugt> aus;
    for (const Art& a : arten())
        for (const Form& f : formen())
            for (const bool daneben : {false, true}) {
                if (!daneben && !a.ganz) continue;
                const int n = int(aus.size()) + 1;
                const QString box = daneben ? s("<div class=\"preis\">%1</div><div class=\"b9\">").arg(s(f.neu)) +
                                                  s(a.alt).arg(s(f.alt)) + s("</div>")
                                            : s("<div class=\"preis\">") + s(a.ganz).arg(s(f.alt), s(f.neu)) + s("</div>");
                const QString html =
                    s("<!doctype html><html lang=\"de\"><head><meta charset=\"utf-8\"><title>Leuchte %1</title>").arg(n) + STIL +
                    s("<script type=\"application/ld+json\">{\"@context\":\"https://schema.org\",\"@type\":\"Product\","
                      "\"name\":\"Leuchte %1\",\"offers\":{\"@type\":\"Offer\",\"price\":\"%2\",\"priceCurrency\":\"EUR\"}}"
                      "</script></head><body><main><h1>Leuchte %1</h1>")
                        .arg(n)
                        .arg(s(f.daten)) +
                    box + s("<p>inkl. MwSt.</p></main></body></html>");
                aus.push_back({n, html, s(f.betrag),
                               s("%1, %2, %3").arg(s(a.name), s(f.alt), daneben ? s("in a box beside") : s("in the price element"))});
            }
    return aus;
}

// A list of sold-out tiles, one for each way and form, whose only amount is the old one, and a
// tile with a price after them; the tiles' paths.
QString ausverkauft_liste(std::vector<QString>& pfade) {
    QString li;
    for (const Art& a : arten())
        for (const Form& f : formen()) {
            // A recommended price's word after its amount and "Originalpreis" alone are the price
            // reader's words to know.
            if (!a.ganz) continue;
            pfade.push_back(s("/a%1.html").arg(pfade.size() + 1));
            li += s("<li><a href=\"%1\">Leuchte %2</a><div class=\"price\">").arg(pfade.back()).arg(pfade.size()) +
                  s(a.alt).arg(s(f.alt)) + s(" ausverkauft</div></li>");
        }
    return s("<!doctype html><html lang=\"de\"><head><meta charset=\"utf-8\"><title>Suche</title>") + STIL +
           s("</head><body><ul>") + li + s("<li><a href=\"/a0.html\">Leuchte Duo</a><div class=\"price\">44,99 €</div></li>") +
           s("</ul></body></html>");
}

// Per address the price each hit reader gives the tiles of `pfad`: "generisch" (the generic
// hits as the market run completes them), "marktliste", the template hits with the price
// element ".price" or the tile's "div" as the market run reads them, and as the article search
// reads a template hit ("artikelsuche vorlage").
std::map<QString, QString> trefferpreise(const QString& leser, const QString& pfad) {
    testbib::Webseite w;
    if (!w.laden(QUrl(adresse(pfad)))) return {};
    std::map<QString, QString> preise;
    if (leser == u"generisch") {
        const basis::Json antwort = webjs::generische_treffer_lesen(
            testbib::skript_in_welt(w.seite(), webjs::generische_treffer_js(60, QString(), std::nullopt, false), 15000), 60);
        for (basis::Json t : antwort["treffer"]) {
            marktlauf::vervollstaendigen(t, HOST);
            preise[text(t["url"])] = betrag_text(t["preis"]);
        }
    } else if (leser == u"marktliste") {
        for (const auto& t : webjs::markt_treffer_lesen(testbib::skript_in_welt(w.seite(), webjs::extrakt_js(false), 15000)))
            preise[text(t["url"])] = betrag_text(t["preis"]);
    } else {
        const bool preisfeld = leser == u"vorlage preisfeld" || leser == u"artikelsuche vorlage";
        const basis::Json vorlage{{"treffer_selektor", "li"}, {"titel_selektor", "a"},
                                  {"preis_selektor", preisfeld ? ".price" : "div"}, {"link_selektor", "a"}};
        const basis::Json liste =
            webjs::vorlagen_treffer_lesen(testbib::skript_in_welt(w.seite(), webjs::treffer_lesen_js(vorlage, 60), 15000), 60);
        for (basis::Json t : liste) {
            if (leser == u"artikelsuche vorlage") {
                // The article search reads a template hit's texts as every hit is read.
                preise[text(t["url"])] = betrag_text(preise::trefferpreis(text(t["preis_text"]), text(t["kachel_text"])).betrag);
                continue;
            }
            marktlauf::vervollstaendigen(t, HOST);
            preise[text(t["url"])] = betrag_text(t["preis"]);
        }
    }
    return preise;
}

QString preis_von(const std::map<QString, QString>& preise, const char* pfad) {
    const auto it = preise.find(adresse(s(pfad)));
    // A tile the market list drops for want of a price has none either.
    return it == preise.end() ? s("-") : it->second;
}

}  // namespace

class TestWebAltpreise : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        const QString liste = ausverkauft_liste(ausverkauft_pfade);
        testbib::testweb().handler(HOST, s("/ausverkauft.html"), [liste](const testbib::Anfrage&) { return testbib::Antwort::html(liste); });
        qInfo().noquote() << s("Erzeugte ausverkaufte Kacheln: %1").arg(ausverkauft_pfade.size());
        for (const Erzeugt& e : erzeugt()) {
            const QString html = e.html;
            testbib::testweb().handler(HOST, s("/g%1.html").arg(e.nummer),
                                       [html](const testbib::Anfrage&) { return testbib::Antwort::html(html); });
        }
    }

    // Every generated page: the market search's page hit, the detection's proposal and a real
    // price run on the price element and on the page data give the current price.
    void erzeugte_seiten() {
        const std::vector<Erzeugt> seiten = erzeugt();
        QStringList falsch;
        basis::Json posten = basis::Json::array();
        for (const Erzeugt& e : seiten) {
            const QString pfad = s("/g%1.html").arg(e.nummer);
            {
                testbib::Webseite w;
                QVERIFY(w.laden(QUrl(adresse(pfad))));
                const basis::Json t = webjs::markt_treffer_lesen(testbib::skript_in_welt(w.seite(), webjs::extrakt_js(true), 15000));
                const QString ist = t.size() == 1 ? betrag_text(t[0]["preis"]) : s("<%1 Treffer>").arg(t.size());
                if (ist != e.betrag) falsch << s("Seitentreffer ") + e.art + s(" → ") + ist;
            }
            const auto erkannt = ::erkennung(pfad);
            const QString vorschlag =
                erkannt ? betrag_text(preise::find_verified_price(text((*erkannt)["seite"][0]["text"]),
                                                                  text((*erkannt)["seite"][0]["selektor"])).betrag)
                        : s("<keine Antwort>");
            if (vorschlag != e.betrag) falsch << s("Erkennung ") + e.art + s(" → ") + vorschlag;
            if (erkannt && (*erkannt)["daten"].contains("price")) falsch << s("Datenangebot mit Altpreis ") + e.art;
            for (const char* selektor : {".preis", "@price"}) {
                basis::Json p = testbib::preisposten(qint64(posten.size() + 1), adresse(pfad));
                p["felder"][0]["selektor"] = selektor;
                posten.push_back(p);
            }
        }
        const std::map<qint64, QString> gelesen = testbib::preislauf(posten, true);
        QVERIFY(!gelesen.empty());
        for (std::size_t i = 0; i < seiten.size(); ++i)
            for (int k = 0; k < 2; ++k) {
                const auto it = gelesen.find(qint64(2 * i + k + 1));
                const QString ergebnis = it == gelesen.end() ? s("<nichts>") : it->second;
                if (!(ergebnis.startsWith(s("ok ")) && ergebnis.endsWith(s(" = ") + seiten[i].betrag)))
                    falsch << s("Lauf ") + (k ? s("@price ") : s(".preis ")) + seiten[i].art + s(" → ") + ergebnis;
            }
        qInfo().noquote() << s("Erzeugte Seiten: %1, je Seitentreffer, Erkennung und Lauf auf .preis und @price").arg(seiten.size());
        QVERIFY2(falsch.isEmpty(), qPrintable(falsch.join(u'\n')));
    }

    // The detection proposes the place of the price a person reads, and its text (what the
    // dialog shows) reads as the run reads the field.
    void erkennung_data() {
        QTest::addColumn<QString>("pfad");
        QTest::addColumn<QString>("betrag");
        QTest::newRow("meta content is the struck amount") << s("/e1.html") << s("119.00");
        QTest::newRow("data-price is the struck amount") << s("/e2.html") << s("99.00");
        QTest::newRow("pseudo-element line over a neutral class") << s("/e3.html") << s("99.00");
        QTest::newRow("pseudo-element bar") << s("/e4.html") << s("69.00");
        QTest::newRow("pseudo-element line over a box around it") << s("/e5.html") << s("39.00");
        QTest::newRow("statt in the element before") << s("/e6.html") << s("99.00");
        QTest::newRow("UVP in the box around it") << s("/e7.html") << s("749.00");
        // A line at the bottom is an underline, no strike.
        QTest::newRow("pseudo-element underline") << s("/e8.html") << s("59.00");
        QTest::newRow("saving set larger above the price") << s("/e9.html") << s("99.00");
        QTest::newRow("data name the old price") << s("/e10.html") << s("999.00");
    }
    void erkennung() {
        QFETCH(QString, pfad);
        QFETCH(QString, betrag);
        const auto e = ::erkennung(pfad);
        QVERIFY(e);
        const basis::Json& stelle = (*e)["seite"][0];
        QVERIFY2(stelle["gefunden"].get<bool>(), qPrintable(basis::json_text(*e, basis::JsonStil::kompakt).c_str()));
        QCOMPARE(betrag_text(preise::find_verified_price(text(stelle["text"]), text(stelle["selektor"])).betrag), betrag);
    }

    // The data offer leaves out a price the page names old, and keeps one it shows as the price.
    void erkennung_daten() {
        const auto alt = ::erkennung(s("/e10.html"));
        QVERIFY(alt);
        QVERIFY2(!(*alt)["daten"].contains("price"), basis::json_text((*alt)["daten"], basis::JsonStil::kompakt).c_str());
        QCOMPARE(text((*alt)["daten"]["name"]), s("Sofa Lindholm"));
        const auto gezeigt = ::erkennung(s("/e11.html"));
        QVERIFY(gezeigt);
        QCOMPARE(text((*gezeigt)["daten"]["price"]), s("99.00"));
    }

    // A real price run stores what the detection showed: on each proposed place of the pages
    // above, on the price element and on the page data of the data pages, and on the meta whose
    // content is the struck amount.
    void preislauf() {
        basis::Json posten = basis::Json::array();
        std::vector<std::pair<QString, QString>> soll;  // per article id - 1: what, amount
        const auto dazu = [&](const QString& pfad, const QString& selektor, const QString& was, const QString& betrag) {
            basis::Json p = testbib::preisposten(qint64(soll.size() + 1), adresse(pfad));
            p["felder"][0]["selektor"] = selektor.toStdString();
            posten.push_back(p);
            soll.emplace_back(was + s(" ") + selektor, betrag);
        };
        for (const char* pfad : {"/e1.html", "/e2.html", "/e3.html", "/e5.html", "/e6.html", "/e7.html"}) {
            const auto e = ::erkennung(s(pfad));
            QVERIFY(e);
            const basis::Json& stelle = (*e)["seite"][0];
            dazu(s(pfad), text(stelle["selektor"]), s(pfad),
                 betrag_text(preise::find_verified_price(text(stelle["text"]), text(stelle["selektor"])).betrag));
        }
        dazu(s("/e1.html"), s("meta[itemprop=\"price\"]"), s("/e1.html"), s("119.00"));
        for (const Datenseite& d : datenseiten()) {
            dazu(s(d.pfad), s("@price"), s(d.zeigt), s(d.betrag));
            if (d.preisfeld && QByteArray(d.pfad) != "/r6.html") dazu(s(d.pfad), s(".preis"), s(d.zeigt), s(d.betrag));
        }
        const std::map<qint64, QString> gelesen = testbib::preislauf(posten, true);
        QStringList falsch;
        for (std::size_t i = 0; i < soll.size(); ++i) {
            const auto it = gelesen.find(qint64(i + 1));
            const QString ergebnis = it == gelesen.end() ? s("<nichts>") : it->second;
            if (!(ergebnis.startsWith(s("ok ")) && ergebnis.endsWith(s(" = ") + soll[i].second)))
                falsch << soll[i].first + s(" → ") + ergebnis + s(", soll ") + soll[i].second;
        }
        QVERIFY2(falsch.isEmpty(), qPrintable(falsch.join(u'\n')));
    }

    // The market search's page hit on the data pages.
    void seitentreffer_data() {
        QTest::addColumn<QString>("pfad");
        QTest::addColumn<QString>("betrag");
        for (const Datenseite& d : datenseiten()) QTest::addRow("%s", d.zeigt) << s(d.pfad) << s(d.betrag);
    }
    void seitentreffer() {
        QFETCH(QString, pfad);
        QFETCH(QString, betrag);
        testbib::Webseite w;
        QVERIFY(w.laden(QUrl(adresse(pfad))));
        const basis::Json t = webjs::markt_treffer_lesen(testbib::skript_in_welt(w.seite(), webjs::extrakt_js(true), 15000));
        QCOMPARE(t.size(), size_t(1));
        QCOMPARE(betrag_text(t[0]["preis"]), betrag);
    }

    // Tiles: sold out with only a struck price, no price in any hit reader; the rest as a
    // person reads them.
    void kacheln_data() {
        QTest::addColumn<QString>("leser");
        for (const char* leser : {"generisch", "marktliste", "vorlage preisfeld", "vorlage kachel", "artikelsuche vorlage"})
            QTest::newRow(leser) << s(leser);
    }
    void kacheln() {
        QFETCH(QString, leser);
        const std::map<QString, QString> preise = trefferpreise(leser, s("/liste.html"));
        QStringList falsch;
        for (const auto& [pfad, betrag] : ::kacheln())
            if (preis_von(preise, pfad) != s(betrag)) falsch << s(pfad) + s(": ") + preis_von(preise, pfad) + s(", soll ") + s(betrag);
        QVERIFY2(falsch.isEmpty(), qPrintable(falsch.join(u'\n')));
        // The tiles with a price are hits at all.
        QVERIFY(preise.count(adresse(s("/v6.html"))));
    }

    // The generated sold-out tiles: none has a price in any hit reader, the tile after them has its own.
    void ausverkauft_erzeugt_data() { kacheln_data(); }
    void ausverkauft_erzeugt() {
        QFETCH(QString, leser);
        const std::map<QString, QString> preise = trefferpreise(leser, s("/ausverkauft.html"));
        QStringList falsch;
        for (const QString& pfad : ausverkauft_pfade)
            if (preis_von(preise, qPrintable(pfad)) != s("-")) falsch << pfad + s(": ") + preis_von(preise, qPrintable(pfad));
        QVERIFY2(falsch.isEmpty(), qPrintable(falsch.join(u'\n')));
        QCOMPARE(preis_von(preise, "/a0.html"), s("44.99"));
    }

private:
    std::vector<QString> ausverkauft_pfade;
};

KELVARO_WEBTEST_MAIN(TestWebAltpreise)
#include "test_web_altpreise.moc"

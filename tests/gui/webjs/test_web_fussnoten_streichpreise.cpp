// Footnote marks and prices struck through by the page's style, through the real page scripts:
// the market search's list and page hit and a price run with a price field store the price a
// person reads. A raised digit after a whole amount or after ",–" is a footnote's mark, never
// cents; an amount a style sheet strikes through is an old price like one in <s>; a product's
// data that name the struck-through price give way to the one the page shows beside it.
#include "bib/preislauf.h"
#include "bib/webtest.h"
#include "preise/preistext.h"
#include "webjs/marktsuche.h"

#include <QWebEnginePage>

#include <vector>

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

const QString HOST = s("www.fussnoten.test");

QString text(const basis::Json& j) { return j.is_string() ? QString::fromStdString(j.get<std::string>()) : QString(); }
QString betrag_text(const basis::Json& b) { return b.is_number() ? QString::number(b.get<double>(), 'f', 2) : s("-"); }

const QString STIL = s("<style>.alt,.streich{text-decoration:line-through}.fn{font-size:60%;vertical-align:super}</style>");

struct Seite {
    QString preis_html;
    QString person;
    QString daten;  // the price in the page's product data, "" for none
};

const std::vector<Seite>& seiten() {
    static const std::vector<Seite> s_ = {
        {s("1.299,–<sup>2</sup> €"), s("1299.00"), {}},
        {s("49,–<sup>1</sup> €"), s("49.00"), {}},
        {s("799<sup>1</sup> €"), s("799.00"), {}},
        {s("<span>349</span><span class=\"fn\">3</span> €"), s("349.00"), {}},
        {s("1.299,-<sup>1</sup> €*"), s("1299.00"), {}},
        // Cents set apart stay cents.
        {s("89<sup>99</sup> €"), s("89.99"), {}},
        {s("<span class=\"alt\">99,99 €</span> <span class=\"neu\">79,99 €</span>"), s("79.99"), {}},
        {s("<span class=\"streich\">229,00 €</span> <b>199,00 €</b>"), s("199.00"), {}},
        {s("UVP 79,90 € jetzt 59,90 €"), s("59.90"), {}},
        {s("<s>1.299,00 €</s> 999,00 €"), s("999.00"), s("1299.00")},
    };
    return s_;
}

QString produktseite(int n, const Seite& seite) {
    QString daten;
    if (!seite.daten.isEmpty())
        daten = s("<script type=\"application/ld+json\">{\"@context\":\"https://schema.org\",\"@type\":\"Product\","
                  "\"name\":\"Sofa Nova %1\",\"offers\":{\"@type\":\"Offer\",\"price\":\"%2\",\"priceCurrency\":\"EUR\"}}"
                  "</script>")
                    .arg(n)
                    .arg(seite.daten);
    return s("<!doctype html><html><head><meta charset=\"utf-8\"><title>Sofa Nova %1</title>").arg(n) + STIL + daten +
           s("</head><body><main><h1>Sofa Nova %1</h1><div class=\"preis\">").arg(n) + seite.preis_html +
           s("</div><p>inkl. MwSt.</p></main></body></html>");
}

QString liste() {
    QString html = s("<!doctype html><html><head><meta charset=\"utf-8\"><title>Ergebnisse</title>") + STIL +
                   s("</head><body><ul>");
    for (std::size_t i = 0; i < seiten().size(); ++i)
        html += s("<li class=\"kachel\"><a href=\"/p/%1\">Sofa Nova %1</a><div class=\"price\">").arg(i + 1) +
                seiten()[i].preis_html + s("</div></li>\n");
    return html + s("</ul></body></html>");
}

}  // namespace

class TestWebFussnotenStreichpreise : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        for (std::size_t i = 0; i < seiten().size(); ++i) {
            const QString html = produktseite(int(i + 1), seiten()[i]);
            testbib::testweb().handler(HOST, s("/p/%1").arg(i + 1),
                                       [html](const testbib::Anfrage&) { return testbib::Antwort::html(html); });
        }
        const QString html = liste();
        testbib::testweb().handler(HOST, s("/suche"), [html](const testbib::Anfrage&) { return testbib::Antwort::html(html); });
    }

    void seitentreffer_data() {
        QTest::addColumn<int>("nummer");
        QTest::addColumn<QString>("betrag");
        for (std::size_t i = 0; i < seiten().size(); ++i)
            QTest::addRow("%s", qPrintable(seiten()[i].preis_html)) << int(i + 1) << seiten()[i].person;
    }
    // The market search's page hit on each product page.
    void seitentreffer() {
        QFETCH(int, nummer);
        QFETCH(QString, betrag);
        testbib::Webseite w;
        QVERIFY(w.laden(QUrl(s("http://") + HOST + s("/p/%1").arg(nummer))));
        const basis::Json treffer = webjs::markt_treffer_lesen(testbib::skript_in_welt(w.seite(), webjs::extrakt_js(true), 15000));
        QCOMPARE(treffer.size(), size_t(1));
        QCOMPARE(betrag_text(treffer[0]["preis"]), betrag);
    }

    // The market search's list of the same prices as tiles.
    void listentreffer() {
        testbib::Webseite w;
        QVERIFY(w.laden(QUrl(s("http://") + HOST + s("/suche"))));
        const basis::Json treffer = webjs::markt_treffer_lesen(testbib::skript_in_welt(w.seite(), webjs::extrakt_js(false), 15000));
        std::map<QString, QString> nach_adresse;
        for (const auto& t : treffer) nach_adresse[text(t["url"])] = betrag_text(t["preis"]);
        QStringList falsch;
        for (std::size_t i = 0; i < seiten().size(); ++i) {
            const auto it = nach_adresse.find(s("http://") + HOST + s("/p/%1").arg(i + 1));
            const QString ist = it == nach_adresse.end() ? s("<kein Treffer>") : it->second;
            if (ist != seiten()[i].person) falsch << seiten()[i].preis_html + s(" → ") + ist;
        }
        QVERIFY2(falsch.isEmpty(), qPrintable(falsch.join(u'\n')));
    }

    // A price run with a price field over the same pages stores the price a person reads.
    void preislauf() {
        basis::Json posten = basis::Json::array();
        for (std::size_t i = 0; i < seiten().size(); ++i)
            posten.push_back(testbib::preisposten(qint64(i + 1), s("http://") + HOST + s("/p/%1").arg(i + 1)));
        const std::map<qint64, QString> gelesen = testbib::preislauf(posten, true);
        QStringList falsch;
        for (std::size_t i = 0; i < seiten().size(); ++i) {
            const auto it = gelesen.find(qint64(i + 1));
            const QString ergebnis = it == gelesen.end() ? s("<nichts>") : it->second;
            if (!(ergebnis.startsWith(s("ok ")) && ergebnis.endsWith(s(" = ") + seiten()[i].person)))
                falsch << seiten()[i].preis_html + s(" → ") + ergebnis;
        }
        QVERIFY2(falsch.isEmpty(), qPrintable(falsch.join(u'\n')));
    }
};

KELVARO_WEBTEST_MAIN(TestWebFussnotenStreichpreise)
#include "test_web_fussnoten_streichpreise.moc"

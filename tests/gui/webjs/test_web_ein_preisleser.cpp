// One reader for every price a page shows: the market search's hits, read by the real hit script
// in a page of shop tiles, come out as the program's price reader reads the same texts; cents in
// their own element are cents, in the search's list and page hit and in a price run with a price
// field; a crossed-out price beside the current one is not the hit's price.
#include "bib/preislauf.h"
#include "bib/webtest.h"
#include "preise/preistext.h"
#include "webjs/marktsuche.h"

#include <QWebEnginePage>

#include <vector>

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

const QString HOST = s("www.ein-leser.test");

QString text(const basis::Json& j) { return j.is_string() ? QString::fromStdString(j.get<std::string>()) : QString(); }

QString betrag_text(std::optional<double> b) { return b ? QString::number(*b, 'f', 2) : s("-"); }
QString betrag_text(const basis::Json& b) { return b.is_number() ? QString::number(b.get<double>(), 'f', 2) : s("-"); }

// A tile of a shop's result list: the title, the price as the page writes it, and whether it
// stands in an element whose class names a price (else the reader reads the tile's text).
struct Kachel {
    QString titel;
    QString preis_html;
    QString klasse;   // "" for no price element
    QString person;   // the amount a person reads, "-" for none
    bool aufbau = false;  // the price's markup itself carries what a person reads (cents, old)
    bool fest = false;    // a reported case: the hit must give the person's amount
};

// What a person reads of `html` without its markup (the texts here hold no entities).
QString ohne_markup(const QString& html) {
    QString t = html;
    static const QRegularExpression TAG(QStringLiteral("<[^>]*>"));
    t.replace(TAG, QString());
    return t.simplified();
}

// The and the reports' texts, and texts as shops write them around a title's numbers.
std::vector<Kachel> kacheln() {
    std::vector<Kachel> k = {
        {s("Akkuschrauber"), s("EAN 4006381333931 189,00 €"), QString(), s("189.00")},
        {s("Sofa Lindholm"), s("Kollektion 01/2026 699,00 €"), QString(), s("699.00")},
        {s("Werkbank"), s("Art.-Nr. 861771 538,50€"), QString(), s("538.50")},
        {s("Werkbank Profi"), s("Art.-Nr. 861771 538,50€"), s("price"), s("538.50")},
        {s("Einbauküche"), s("1 824,– €"), s("preis"), s("1824.00")},
        {s("Uhr Genève"), s("5'609.– CHF"), s("product-preis"), s("5609.00")},
        {s("Kanne Genève"), s("5'609.– CHF"), s("preis"), s("5609.00")},
        {s("Sessel Aino"), s("ab 1 299,– €"), s("preis"), s("1299.00")},
        {s("Kinderwagen Serie 193"), s("€ 2.166,50"), QString(), s("2166.50")},
        {s("Gartenbank"), s("Artikel-Nr. 312857 € 489,95"), QString(), s("489.95")},
        {s("Kaffeeservice"), s("1 Set 1 299,00 €"), s("preis"), s("1299.00")},
        {s("Teppich Oslo"), s("<del class=\"old-price\">99,99 €</del> <span class=\"price\">79,99 €</span>"), s("prices"),
         s("79.99"), true},
        {s("Teppich Bergen"), s("<del class=\"old-price\">99,99 €</del> <span class=\"price\">79,99 €</span>"), QString(),
         s("79.99"), true},
        {s("Lampe Nordlicht"), s("<span class=\"price--old\">149,00 €</span> 119,00 €"), s("preisbox"), s("119.00"), true},
        {s("Kopfhörer"), s("<span class=\"eur\">89</span><sup>99</sup> €"), s("price"), s("89.99"), true},
        {s("Kühlschrank"), s("1.299<sup>00</sup> €"), s("price"), s("1299.00"), true},
        {s("Rucksack"), s("49<small>95</small> EUR"), s("price"), s("49.95"), true},
        {s("Fahrradhelm"), s("€ 149<sup>99</sup>"), s("price"), s("149.99"), true},
        {s("Kaffeemaschine"), s("<span class=\"eur\">89</span><sup>99</sup> €"), QString(), s("89.99"), true},
        {s("Toaster"), s("1.299<sup>00</sup> €"), QString(), s("1299.00"), true},
        {s("Reisekoffer"), s("12,99 €<sup>1</sup>"), s("price"), s("12.99"), true},
        // A bare amount is a price in a price element, never in a tile's text: the German class
        // names one as well as the English.
        {s("Gartenstuhl 4er Set"), s("49,90"), s("produktpreis"), s("49.90")},
        {s("Gartenstuhl 6er Set"), s("49,90"), s("Preis-Aktuell"), s("49.90")},
    };

    for (Kachel& f : k) f.fest = true;

    // The generator: titles with models, sizes, years, article numbers and EANs, each beside
    // prices in de, en and CH forms, with and without a price element.
    const QStringList titel = {s("Bohrhammer GBH 2-26"), s("Laufschuh Größe 42"), s("Kalender 2026"),
                               s("Monitor 27 Zoll"),     s("Set 3-teilig"),       s("Fernseher 55\""),
                               s("Schrank 80 x 200 cm"), s("Wasserkocher 1,7 l"), s("Heizlüfter 2000 W"),
                               s("Modell X-200"),        s("Art.-Nr. 483920"),    s("EAN 4006381333931")};
    const std::vector<std::pair<QString, QString>> preise = {
        {s("129,95 €"), s("129.95")},    {s("€ 129,95"), s("129.95")},       {s("1.299,00 €"), s("1299.00")},
        {s("1 299,00 €"), s("1299.00")}, {s("CHF 1'299.–"), s("1299.00")},   {s("1'299.50 CHF"), s("1299.50")},
        {s("ab 49,90 €"), s("49.90")},   {s("€1,299.00"), s("1299.00")},     {s("8,50 EUR"), s("8.50")},
        {s("2.166,50 €"), s("2166.50")}, {s("19,99 € inkl. MwSt."), s("19.99")}, {s("999,– €"), s("999.00")}};
    for (const QString& t : titel)
        for (const auto& [p, person] : preise)
            for (const QString& klasse : {QString(), s("price"), s("produktpreis")}) k.push_back({t, p, klasse, person});
    // Old and new prices, and cents set apart, around the same titles.
    for (const QString& t : titel) {
        k.push_back({t, s("<s>199,00 €</s> 149,00 €"), QString(), s("149.00"), true});
        k.push_back({t, s("<span style=\"text-decoration: line-through\">1.099,00 €</span> <b>899,00 €</b>"),
                     s("price"), s("899.00"), true});
        k.push_back({t, s("<span class=\"uvp\">59,95 €</span> <span class=\"sale\">44,95 €</span>"), QString(),
                     s("44.95"), true});
        k.push_back({t, s("24<sup>95</sup> €"), QString(), s("24.95"), true});
        k.push_back({t, s("1 024<span class=\"ct\">50</span> €"), s("price"), s("1024.50"), true});
        k.push_back({t, s("CHF 5'609<sup>95</sup>"), s("preis"), s("5609.95"), true});
    }
    return k;
}

QString kachel_html(const Kachel& k, int n) {
    const QString preis = k.klasse.isEmpty() ? s("<div>") + k.preis_html + s("</div>")
                                             : s("<div class=\"") + k.klasse + s("\">") + k.preis_html + s("</div>");
    return s("<li class=\"kachel\"><a href=\"/p/artikel-%1\">").arg(n) + k.titel + s("</a>") + preis + s("</li>\n");
}

QString seite_html(const std::vector<Kachel>& k, int von, int bis) {
    QString html = s("<!doctype html><html><head><meta charset=\"utf-8\"><title>Ergebnisse</title></head><body><ul>");
    for (int i = von; i < bis; ++i) html += kachel_html(k[i], i);
    return html + s("</ul></body></html>");
}

// A product page whose price element is `preis_html`, with the name as its heading.
QString produktseite(const QString& name, const QString& preis_html) {
    return s("<!doctype html><html><head><meta charset=\"utf-8\"><title>") + name + s("</title></head><body><main><h1>") +
           name + s("</h1><div class=\"preis\">") + preis_html + s("</div><p>inkl. MwSt., zzgl. Versand</p></main></body></html>");
}

// The pages with cents in their own element, and the amount a person reads on each.
const std::vector<std::pair<QString, QString>>& cent_seiten() {
    static const std::vector<std::pair<QString, QString>> seiten = {
        {s("<span class=\"eur\">89</span><sup>99</sup> €"), s("89.99")},
        {s("1.299<sup>00</sup> €"), s("1299.00")},
        {s("49<small>95</small> EUR"), s("49.95")},
        {s("€ 149<sup>99</sup>"), s("149.99")},
        {s("<span>7</span><span style=\"vertical-align: super; font-size: 60%\">49</span> €"), s("7.49")},
        {s("<del>1.499<sup>00</sup> €</del> 1.299<sup>00</sup> €"), s("1299.00")},
        {s("12,99 €<sup>1</sup>"), s("12.99")},
        // A footnote's mark right after the cents, before the currency: never a third decimal.
        {s("12,99<sup>1</sup> €"), s("12.99")},
        {s("CHF 5'609<sup>95</sup>"), s("5609.95")},
        {s("$1,299<sup>00</sup>"), s("1299.00")},
        {s("<span>19</span><span style=\"font-size: 70%\">90</span> €"), s("19.90")},
        // Digits beside the amount that are no cents: a footnote's link, a plain span.
        {s("24,95 €<a href=\"#fn\">1</a>"), s("24.95")},
        {s("<span>1</span><span>299</span>,00 €"), s("1299.00")},
    };
    return seiten;
}

}  // namespace

class TestWebEinPreisleser : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        const std::vector<Kachel> k = kacheln();
        // Pages of at most 50 tiles: the hit script keeps 60 hits of a page.
        for (int von = 0, seite = 0; von < int(k.size()); von += 50, ++seite) {
            const QString html = seite_html(k, von, std::min<int>(von + 50, int(k.size())));
            testbib::testweb().handler(HOST, s("/liste-%1.html").arg(seite),
                                       [html](const testbib::Anfrage&) { return testbib::Antwort::html(html); });
        }
        for (std::size_t i = 0; i < cent_seiten().size(); ++i) {
            const QString html = produktseite(s("Kopfhörer Nova %1").arg(i + 1), cent_seiten()[i].first);
            testbib::testweb().handler(HOST, s("/p/cent-%1").arg(i + 1),
                                       [html](const testbib::Anfrage&) { return testbib::Antwort::html(html); });
        }
    }

    // Every tile through the real hit script and the program's reading of its answer, against
    // the price reader on the text a person sees: the same amount. Where the price's markup
    // carries the reading (cents, an old price), the amount a person reads.
    void kacheln_wie_der_leser() {
        const std::vector<Kachel> k = kacheln();
        int verglichen = 0, gleich = 0, wie_person = 0, leser_wie_person = 0;
        QStringList abweichend, leser_falsch;
        for (int von = 0, seite = 0; von < int(k.size()); von += 50, ++seite) {
            testbib::Webseite w;
            QVERIFY(w.laden(QUrl(s("http://") + HOST + s("/liste-%1.html").arg(seite))));
            const basis::Json liste = webjs::markt_treffer_lesen(testbib::skript_in_welt(w.seite(), webjs::extrakt_js(false), 15000));
            std::map<QString, basis::Json> nach_adresse;
            for (const auto& t : liste) nach_adresse[text(t["url"])] = t;
            for (int i = von; i < std::min<int>(von + 50, int(k.size())); ++i) {
                const Kachel& kachel = k[i];
                const auto it = nach_adresse.find(s("http://") + HOST + s("/p/artikel-%1").arg(i));
                const QString hit = it == nach_adresse.end() ? s("<kein Treffer>") : betrag_text(it->second["preis"]);
                if (it != nach_adresse.end()) {
                    // The tile's text as the list shows it: no mark, cents after their separator.
                    const QString umfeld = text(it->second["umfeld"]);
                    for (const QChar c : umfeld) QVERIFY2(c.unicode() < 0xE000 || c.unicode() > 0xF8FF, qPrintable(umfeld));
                    if (kachel.preis_html.contains(s("<span class=\"eur\">89</span><sup>99</sup>")))
                        QVERIFY2(umfeld.endsWith(s("89,99 €")), qPrintable(umfeld));
                }
                // What the reader reads: the price element's text, else the tile's (title, then
                // the price on its own line, as a person sees them).
                const QString sichtbar = ohne_markup(kachel.preis_html);
                const QString gelesen = kachel.klasse.isEmpty()
                                            ? betrag_text(preise::find_price(kachel.titel + u'\n' + sichtbar).betrag)
                                            : betrag_text(preise::find_price(sichtbar).betrag);
                const QString soll = kachel.aufbau || kachel.fest ? kachel.person : gelesen;
                ++verglichen;
                if (hit == soll) ++gleich;
                else abweichend << s("%1 | %2 | %3: Treffer %4, Leser %5").arg(kachel.titel, kachel.preis_html, kachel.klasse, hit, soll);
                if (hit == kachel.person) ++wie_person;
                if (!kachel.aufbau) {
                    if (gelesen == kachel.person) ++leser_wie_person;
                    else leser_falsch << s("%1 | %2 | %3: Leser %4, Person %5").arg(kachel.titel, sichtbar, kachel.klasse, gelesen, kachel.person);
                }
            }
        }
        qInfo().noquote() << s("Kacheln: %1, Treffer wie der Leser: %2, Treffer wie eine Person: %3, Leser wie eine Person "
                               "(ohne Aufbau): %4")
                                 .arg(verglichen).arg(gleich).arg(wie_person).arg(leser_wie_person);
        for (const QString& z : leser_falsch) qInfo().noquote() << s("Leser liest anders als eine Person:") << z;
        QVERIFY2(abweichend.isEmpty(), qPrintable(abweichend.join(u'\n')));
    }

    // A product page opened as the search's page hit: the price element's cents are cents.
    void seitentreffer_mit_cent_data() {
        QTest::addColumn<int>("nummer");
        QTest::addColumn<QString>("betrag");
        for (std::size_t i = 0; i < cent_seiten().size(); ++i)
            QTest::addRow("%s", qPrintable(cent_seiten()[i].first)) << int(i + 1) << cent_seiten()[i].second;
    }
    void seitentreffer_mit_cent() {
        QFETCH(int, nummer);
        QFETCH(QString, betrag);
        testbib::Webseite w;
        QVERIFY(w.laden(QUrl(s("http://") + HOST + s("/p/cent-%1").arg(nummer))));
        const basis::Json liste = webjs::markt_treffer_lesen(testbib::skript_in_welt(w.seite(), webjs::extrakt_js(true), 15000));
        QCOMPARE(liste.size(), size_t(1));
        QCOMPARE(betrag_text(liste[0]["preis"]), betrag);
    }

    // The same pages through a real price run with a price field: each stored as a person reads
    // it, with a stored text that reads the same again and shows no mark.
    void preislauf_mit_cent() {
        basis::Json posten = basis::Json::array();
        for (std::size_t i = 0; i < cent_seiten().size(); ++i)
            posten.push_back(testbib::preisposten(qint64(i + 1), s("http://") + HOST + s("/p/cent-%1").arg(i + 1)));
        const std::map<qint64, QString> gelesen = testbib::preislauf(posten, true);
        QVERIFY(!gelesen.empty());
        for (std::size_t i = 0; i < cent_seiten().size(); ++i) {
            const QString ergebnis = gelesen.at(qint64(i + 1));
            QVERIFY2(ergebnis.startsWith(s("ok ")) && ergebnis.endsWith(s(" = ") + cent_seiten()[i].second),
                     qPrintable(cent_seiten()[i].first + s(" → ") + ergebnis));
            const QString wert = ergebnis.mid(3, ergebnis.lastIndexOf(s(" = ")) - 3);
            for (const QChar c : wert) QVERIFY2(c.unicode() < 0xE000 || c.unicode() > 0xF8FF, qPrintable(wert));
            QCOMPARE(betrag_text(preise::find_price(wert).betrag), cent_seiten()[i].second);
        }
    }
};

KELVARO_WEBTEST_MAIN(TestWebEinPreisleser)
#include "test_web_ein_preisleser.moc"

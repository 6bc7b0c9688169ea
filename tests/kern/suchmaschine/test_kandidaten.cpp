// Candidate product pages against the local test web: a shop's own search through its driver,
// and the two engines' result pages under their own host names (through the test proxy),
// with targets on this machine or by number that must never come back.
#include "bib/testdaten.h"
#include "auftraege/auftraege.h"
#include "basis/fremdhosts.h"
#include "basis/url.h"
#include "bib/netzweb.h"
#include "suchmaschine/kandidaten.h"

#include <QFile>
#include <QtTest>

using testbib::Antwort;
using suchmaschine::Paare;

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

const QString SHOP = QStringLiteral("www.such-netz.test");
const QString DDG_HOST = basis::fremdhosts::DUCKDUCKGO_HTML.toString();
const QString BING_HOST = basis::fremdhosts::BING.toString();

QString fixtur(const char* name) { return testbib::testdaten(u"/suchmaschine/") + s(name); }


const QStringList DDG_ZIELE{
    s("https://www.such-netz.test/p/100200"),
    s("https://www.milchhof.test/produkt/milch+1l"),
    s("https://shop.milchhof.test/p/butter-250"),
    s("https://milchhof.test/p/quark-500"),
};
const QStringList BING_ZIELE{
    s("https://www.kaeserei.test/artikel/bergkaese-200g"),
    s("https://www.molkerei.test/p/joghurt-150"),
    s("https://www.nichtmilchhof.test/p/sahne-200"),
};

}  // namespace

class TestKandidaten : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Netzweb> netz;
    testbib::Testweb* web = nullptr;

    // Requests that reached a page (tunnels not counted).
    QList<testbib::Anfrage> anfragen(const QString& host = QString()) const {
        QList<testbib::Anfrage> liste;
        for (const auto& a : web->anfragen())
            if (a.methode != s("CONNECT") && (host.isEmpty() || a.host == host)) liste << a;
        return liste;
    }

private slots:
    void initTestCase() { QVERIFY(auftraege::netz_vorbereiten()); }
    void init() {
        netz = std::make_unique<testbib::Netzweb>();
        web = &netz->web;
        web->datei(SHOP, s("/suche"), fixtur("shopsuche.html"));
        web->datei(SHOP, s("/leer"), fixtur("shopsuche_leer.html"));
        web->handler(SHOP, s("/weg"), [](const testbib::Anfrage&) { return Antwort::status_nur(404); });
        web->handler(SHOP, s("/bricht"), [](const testbib::Anfrage&) {
            Antwort a;
            a.abbrechen = true;
            return a;
        });
        web->datei(DDG_HOST, s("/html/"), fixtur("ddg_ergebnis.html"));
        web->datei(BING_HOST, s("/search"), fixtur("bing_ergebnis.html"));
    }
    void cleanup() {
        web = nullptr;
        netz.reset();
    }

    void such_url_data() {
        QTest::addColumn<QString>("vorlage");
        QTest::addColumn<QString>("begriff");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("Platzhalter") << s("https://s.test/suche?q={suche}") << s("milch") << s("https://s.test/suche?q=milch");
        QTest::newRow("zweimal") << s("https://s.test/{suche}?q={suche}") << s("a b") << s("https://s.test/a+b?q=a+b");
        QTest::newRow("mit Abfrage") << s("https://s.test/s?x=1") << s("milch") << s("https://s.test/s?x=1&q=milch");
        QTest::newRow("ohne Abfrage") << s("https://s.test/s") << s("milch") << s("https://s.test/s?q=milch");
        QTest::newRow("endet auf ?") << s("https://s.test/s?") << s("milch") << s("https://s.test/s?&q=milch");
        QTest::newRow("kodiert") << s("https://s.test/?q={suche}") << s("  Milch, 100% / 1+1 & Ä  ")
                                 << s("https://s.test/?q=Milch%2C+100%25+%2F+1%2B1+%26+%C3%84");
        QTest::newRow("leere Vorlage") << QString() << s("milch") << QString();
    }
    void such_url() {
        QFETCH(QString, vorlage);
        QFETCH(QString, begriff);
        QFETCH(QString, erwartet);
        QCOMPARE(suchmaschine::_such_url(vorlage, begriff), erwartet);
    }

    void treiber_status_data() {
        QTest::addColumn<QString>("vorlage");
        QTest::addColumn<bool>("browser");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("links");
        QTest::addColumn<int>("abrufe");
        QTest::newRow("Treffer") << s("http://www.such-netz.test/suche?q={suche}") << false << suchmaschine::OK << 5 << 1;
        QTest::newRow("keine Produktlinks") << s("http://www.such-netz.test/leer?q={suche}") << false << suchmaschine::LEER << 0 << 1;
        QTest::newRow("404") << s("http://www.such-netz.test/weg?q={suche}") << false << suchmaschine::NICHT_ERREICHBAR << 0 << 1;
        QTest::newRow("Verbindung bricht ab") << s("http://www.such-netz.test/bricht?q={suche}") << false
                                              << suchmaschine::NICHT_ERREICHBAR << 0 << 2;
        QTest::newRow("keine Vorlage") << QString() << false << suchmaschine::KEINE_SUCHE << 0 << 0;
        QTest::newRow("Browser trotz Vorlage") << s("http://www.such-netz.test/suche?q={suche}") << true
                                               << suchmaschine::BRAUCHT_BROWSER << 0 << 0;
    }
    void treiber_status() {
        QFETCH(QString, vorlage);
        QFETCH(bool, browser);
        QFETCH(QString, status);
        QFETCH(int, links);
        QFETCH(int, abrufe);
        suchmaschine::Treiber t = suchmaschine::fuer(SHOP, vorlage);
        t.braucht_browser = browser;
        const auto [liste, ergebnis] = suchmaschine::fuer_treiber(s("milch"), t, 2);
        QCOMPARE(ergebnis, status);
        QCOMPARE(liste.size(), links);
        QCOMPARE(anfragen().size(), abrufe);
    }

    // The search page's links, resolved against the address it came from, cut to the limit.
    void treiber_links() {
        const suchmaschine::Treiber t = suchmaschine::fuer(SHOP, s("http://www.such-netz.test/suche?q={suche}"));
        const auto [liste, status] = suchmaschine::fuer_treiber(s(" Milch, 100% "), t, 8, 3);
        QCOMPARE(status, suchmaschine::OK);
        QCOMPARE(liste, QStringList({s("http://www.such-netz.test/p/100200"),
                                     s("http://www.such-netz.test/de/artikel-4711?farbe=weiss&groesse=1l"),
                                     s("https://www.such-netz.test/produkt/frischmilch-1l")}));
        QCOMPARE(anfragen().first().abfrage, s("q=Milch%2C+100%25"));
    }

    // The driver's cookies go to its own shop, not to a search host on another domain.
    void treiber_cookies_data() {
        QTest::addColumn<QString>("vorlage");
        QTest::addColumn<bool>("mit");
        QTest::newRow("eigener Shop") << s("http://www.such-netz.test/suche?q={suche}") << true;
        QTest::newRow("Teilshop") << s("http://bio.such-netz.test/suche?q={suche}") << true;
        QTest::newRow("fremder Suchdienst") << s("http://www.suchdienst.test/suche?shop=x&q={suche}") << false;
    }
    void treiber_cookies() {
        QFETCH(QString, vorlage);
        QFETCH(bool, mit);
        web->datei(s("bio.such-netz.test"), s("/suche"), fixtur("shopsuche.html"));
        web->datei(s("www.suchdienst.test"), s("/suche"), fixtur("shopsuche.html"));
        suchmaschine::Treiber t = suchmaschine::fuer(SHOP, vorlage);
        t.cookies = {{s("cookieConsent"), s("true")}};
        (void)suchmaschine::fuer_treiber(s("milch"), t);
        const QString keks = anfragen().first().kopf.wert(s("Cookie"));
        QVERIFY(keks.startsWith(s("OptanonAlertBoxClosed=")));
        QCOMPARE(keks.endsWith(s("; cookieConsent=true")), mit);
    }

    // A shop's own reader: its addresses pass the same gate as every outside address.
    void eigener_leser() {
        suchmaschine::Treiber t = suchmaschine::fuer(SHOP, s("http://www.such-netz.test/suche?q={suche}"));
        QString gesehen_url;
        int gesehen_limit = 0;
        t.kandidaten = [&](const QString& html, const QString& url, int limit) {
            gesehen_url = url;
            gesehen_limit = limit;
            return QStringList{s("http://localhost/p/1"), s("https://www.such-netz.test/x/1"), s("http://10.0.0.1/p/2"),
                               html.contains(s("Vollmilch")) ? s("https://www.such-netz.test/y/2") : QString()};
        };
        const auto [liste, status] = suchmaschine::fuer_treiber(s("milch"), t, 8, 4);
        QCOMPARE(status, suchmaschine::OK);
        QCOMPARE(liste, QStringList({s("https://www.such-netz.test/x/1"), s("https://www.such-netz.test/y/2")}));
        QCOMPARE(gesehen_url, s("http://www.such-netz.test/suche?q=milch"));
        QCOMPARE(gesehen_limit, 4);
        t.kandidaten = [](const QString&, const QString&, int) { return QStringList{s("http://127.0.0.1/p/1")}; };
        QCOMPARE(suchmaschine::fuer_treiber(s("milch"), t).second, suchmaschine::LEER);
    }

    void links_aus_maschine_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("erwartet");
        QTest::newRow("uddg vor href")
            << s("<a href=\"https://direkt.test/p/1\">x</a><a href=\"//duckduckgo.com/l/?uddg=https%3A%2F%2Fa.test%2Fp%2F1&amp;rut=1\">")
            << QStringList{s("https://a.test/p/1")};
        QTest::newRow("Plus bleibt, kaputtes Prozent bleibt")
            << s("uddg=https%3A%2F%2Fa.test%2Fa+b%2%ZZ%C3%A4'") << QStringList{s("https://a.test/a+b%2%ZZä")};
        QTest::newRow("ungültiges UTF-8") << s("uddg=https%3A%2F%2Fa.test%2F%FF\"") << QStringList{s("https://a.test/\uFFFD")};
        QTest::newRow("nur href, in Reihenfolge")
            << s("<a href='https://a.test/1'></a><A HREF=\"http://b.test/2\"></a><a href=\"/rel\"></a>"
                 "<a href=\"https://c.test/3#x\"></a><a href=\"https://a.test/1\"></a>")
            << QStringList{s("https://a.test/1"), s("http://b.test/2"), s("https://a.test/1")};
        QTest::newRow("nichts") << s("<p>keine Links</p>") << QStringList{};
    }
    void links_aus_maschine() {
        QFETCH(QString, html);
        QFETCH(QStringList, erwartet);
        QCOMPARE(suchmaschine::_links_aus_maschine(html), erwartet);
    }

    void host_passt_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QStringList>("domains");
        QTest::addColumn<bool>("passt");
        QTest::newRow("gleich") << s("shop.test") << QStringList{s("shop.test")} << true;
        QTest::newRow("Unterdomain") << s("m.shop.test") << QStringList{s("x.test"), s("shop.test")} << true;
        QTest::newRow("endet nur gleich") << s("meinshop.test") << QStringList{s("shop.test")} << false;
        QTest::newRow("leere Liste") << s("shop.test") << QStringList{} << false;
    }
    void host_passt() {
        QFETCH(QString, host);
        QFETCH(QStringList, domains);
        QFETCH(bool, passt);
        QCOMPARE(suchmaschine::_host_passt(host, domains), passt);
    }

    // Both engines' pages: DuckDuckGo's redirect targets first, then Bing's direct links;
    // engine pages, this machine, bare addresses, other schemes, a scheme in capitals and
    // repeats never come back.
    void suchmaschine_offen() {
        const QStringList urls = suchmaschine::per_suchmaschine(s("milch"));
        QCOMPARE(urls, DDG_ZIELE + BING_ZIELE);
        const auto ddg = anfragen(DDG_HOST);
        const auto bing = anfragen(BING_HOST);
        QCOMPARE(ddg.size(), 1);
        QCOMPARE(bing.size(), 1);
        QCOMPARE(ddg[0].abfrage, s("q=milch&kl=de-de"));
        QCOMPARE(ddg[0].pfad, s("/html/"));
        QCOMPARE(bing[0].abfrage, s("q=milch&setlang=de"));
        QVERIFY(ddg[0].tls && bing[0].tls);
        // The engines get no shop's cookies, only the consent cookies.
        QVERIFY(ddg[0].kopf.wert(s("Cookie")).startsWith(s("OptanonAlertBoxClosed=")));
    }

    void suchmaschine_grenzen_data() {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("je_host");
        QTest::addColumn<QStringList>("erwartet");
        QTest::newRow("je Host 1") << 12 << 1
                                   << QStringList{DDG_ZIELE[0], DDG_ZIELE[1], DDG_ZIELE[2], BING_ZIELE[0], BING_ZIELE[1], BING_ZIELE[2]};
        QTest::newRow("Grenze 3") << 3 << 2 << DDG_ZIELE.mid(0, 3);
        QTest::newRow("Grenze 0 gibt einen") << 0 << 2 << DDG_ZIELE.mid(0, 1);
    }
    void suchmaschine_grenzen() {
        QFETCH(int, limit);
        QFETCH(int, je_host);
        QFETCH(QStringList, erwartet);
        QCOMPARE(suchmaschine::per_suchmaschine(s("milch"), QString(), limit, je_host), erwartet);
    }

    void suchmaschine_auswahl_data() {
        QTest::addColumn<QStringList>("engines");
        QTest::addColumn<int>("ddg");
        QTest::addColumn<int>("bing");
        QTest::addColumn<QStringList>("erwartet");
        QTest::newRow("nur bing") << QStringList{s("bing")} << 0 << 1
                                  << QStringList{s("https://www.such-netz.test/p/100200")} + BING_ZIELE;
        QTest::newRow("bing, ddg") << QStringList{s("bing"), s("ddg")} << 1 << 1 << DDG_ZIELE + BING_ZIELE;
        QTest::newRow("unbekannt") << QStringList{s("google")} << 0 << 0 << QStringList{};
    }
    void suchmaschine_auswahl() {
        QFETCH(QStringList, engines);
        QFETCH(int, ddg);
        QFETCH(int, bing);
        QFETCH(QStringList, erwartet);
        QCOMPARE(suchmaschine::per_suchmaschine(s("milch"), QString(), 12, 2, 8, engines), erwartet);
        QCOMPARE(anfragen(DDG_HOST).size(), ddg);
        QCOMPARE(anfragen(BING_HOST).size(), bing);
    }

    // An engine that is down yields fewer addresses, never an error.
    void suchmaschine_ausfall() {
        web->handler(DDG_HOST, s("/html/"), [](const testbib::Anfrage&) { return Antwort::status_nur(503); });
        QCOMPARE(suchmaschine::per_suchmaschine(s("milch")),
                 QStringList{s("https://www.such-netz.test/p/100200")} + BING_ZIELE);
        QCOMPARE(anfragen(DDG_HOST).size(), 2);  // 503 is tried twice
    }

    void suchmaschine_shop() {
        (void)suchmaschine::per_suchmaschine(s(" milch "), s("milchhof.test"), 12, 2, 8, {s("ddg")});
        QCOMPARE(anfragen(DDG_HOST).first().abfrage, s("q=milch+site%3Amilchhof.test&kl=de-de"));
    }

    // One query for many retailers; only their hosts and sub-domains are kept.
    void domains() {
        const QStringList urls = suchmaschine::per_domains(s("milch"), {s("www.such-netz.test"), QString(), s("MilchHof.test")});
        QCOMPARE(urls, DDG_ZIELE);
        const QString frage = s("milch (site:such-netz.test OR site:milchhof.test)");
        QCOMPARE(anfragen(DDG_HOST).first().abfrage, s("q=") + basis::form_kodieren(frage) + s("&kl=de-de"));
        QCOMPARE(anfragen(BING_HOST).first().abfrage, s("q=") + basis::form_kodieren(frage) + s("&setlang=de"));
        // A host that only ends with the same letters is not the retailer's.
        QCOMPARE(suchmaschine::per_domains(s("milch"), {s("milchhof.test")}, 30, 1),
                 QStringList({DDG_ZIELE[1], DDG_ZIELE[2]}));
    }

    void domains_zwoelf() {
        QStringList liste;
        for (int i = 1; i <= 14; ++i) liste << s("shop%1.test").arg(i);
        liste << s("such-netz.test");
        QVERIFY(suchmaschine::per_domains(s("milch"), liste).isEmpty());  // the 15th is neither asked nor taken
        const QString abfrage = basis::form_dekodieren(anfragen(DDG_HOST).first().abfrage);
        QVERIFY(abfrage.contains(s("site:shop12.test)")));
        QVERIFY(!abfrage.contains(s("shop13")));
        QCOMPARE(abfrage.count(s(" OR ")), 11);
    }

    void domains_leer() {
        QVERIFY(suchmaschine::per_domains(s("milch"), {QString(), QString()}).isEmpty());
        QVERIFY(web->anfragen().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestKandidaten)
#include "test_kandidaten.moc"

// The stand-alone product search against the test web: candidates from the engine's result
// page (repeats, the per-host limit, local and numeric hosts refused), pages read in parallel
// with failing ones costing only their own record, fit and price order, and stopping.
#include "auftraege/auftraege.h"
#include "basis/fehler.h"
#include "basis/fremdhosts.h"
#include "bib/netzweb.h"
#include "http/http.h"
#include "produktsuche/produktsuche.h"

#include <QtTest>

#include <memory>

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

const QString ENGINE = basis::fremdhosts::DUCKDUCKGO_HTML.toString();

QString link(const QString& ziel) {
    return s("<a class=\"result__a\" href=\"//duckduckgo.com/l/?uddg=") + QString::fromLatin1(QUrl::toPercentEncoding(ziel)) +
           s("&amp;rut=x\">x</a>\n");
}

QString produkt(const char* name, const char* preis) {
    QString angebot = preis ? s(", \"offers\": {\"price\": \"%1\", \"priceCurrency\": \"EUR\"}").arg(s(preis)) : QString();
    return s("<html><head><script type=\"application/ld+json\">{\"@type\": \"Product\", \"name\": \"%1\"%2}</script>"
             "</head><body></body></html>")
        .arg(s(name), angebot);
}

}  // namespace

class TestProduktsuche : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Netzweb> netz;
    testbib::Testweb* web = nullptr;

    void ergebnisseite(const QStringList& ziele) {
        QString seite = s("<html><body>");
        for (const QString& z : ziele) seite += link(z);
        web->handler(ENGINE, s("/html/"), [seite](const testbib::Anfrage&) { return testbib::Antwort::html(seite); });
    }
    void seite(const char* host, const char* pfad, const QString& html, int status = 200) {
        web->handler(s(host), s(pfad), [html, status](const testbib::Anfrage&) { return testbib::Antwort::html(html, status); });
    }

private slots:
    void initTestCase() { QVERIFY(auftraege::netz_vorbereiten()); }
    void init() {
        netz = std::make_unique<testbib::Netzweb>();
        web = &netz->web;
    }
    void cleanup() {
        web = nullptr;
        netz.reset();
    }

    // Repeats once, at most two per host ("www." or not), local and numeric hosts never; the
    // query carries the shop restriction and asks the engine in German.
    void kandidaten() {
        ergebnisseite({s("https://www.shop-a.test/1"), s("https://www.shop-a.test/1"), s("https://shop-a.test/2"),
                       s("https://www.shop-a.test/3"), s("http://localhost/x"), s("http://127.0.0.1/y"),
                       s("https://www.youtube.com/watch"), s("https://www.shop-b.test/4")});
        const QStringList liste = produktsuche::kandidaten(s(" Kaffee Bohnen "), s("shop-a.test"));
        QCOMPARE(liste, (QStringList{s("https://www.shop-a.test/1"), s("https://shop-a.test/2"), s("https://www.shop-b.test/4")}));
        const QList<testbib::Anfrage> anfragen = web->anfragen();
        const auto it = std::find_if(anfragen.begin(), anfragen.end(), [](const testbib::Anfrage& a) { return a.pfad == s("/html/"); });
        QVERIFY(it != anfragen.end());
        QVERIFY(it->tls);
        QCOMPARE(it->abfrage, s("q=Kaffee+Bohnen+site%3Ashop-a.test&kl=de-de"));
        QCOMPARE(produktsuche::kandidaten(s("x"), QString(), 1).size(), 1);
    }

    void suchmaschine_verweigert() {
        web->handler(ENGINE, s("/html/"), [](const testbib::Anfrage&) { return testbib::Antwort::status_nur(403); });
        QVERIFY(produktsuche::kandidaten(s("Kaffee")).isEmpty());
        QCOMPARE(produktsuche::suche(s("Kaffee")).size(), size_t(0));
    }

    // Fit first, then priced before unpriced and cheaper first; poor fits, pages without data
    // and failing pages drop out without touching the others.
    void suche_ordnet() {
        ergebnisseite({s("https://www.a.test/p"), s("https://www.b.test/p"), s("https://www.c.test/p"),
                       s("https://www.d.test/p"), s("https://www.e.test/p"), s("https://www.f.test/p")});
        seite("www.a.test", "/p", produkt("Kaffee Bohnen Crema", "5.00"));
        seite("www.b.test", "/p", produkt("Kaffee Bohnen Crema", "2.50"));
        seite("www.c.test", "/p", produkt("Kaffee Bohnen Crema", nullptr));
        seite("www.d.test", "/p", produkt("Tee Beutel", "1.00"));
        seite("www.e.test", "/p", s("<html><body>nichts</body></html>"));
        seite("www.f.test", "/p", produkt("Kaffee Bohnen Crema", "1.00"), 404);
        const basis::Json liste = produktsuche::suche(s("Kaffee Bohnen Crema"));
        QCOMPARE(liste.size(), size_t(3));
        QCOMPARE(liste[0]["url"].get<std::string>(), std::string("https://www.b.test/p"));
        QCOMPARE(liste[1]["url"].get<std::string>(), std::string("https://www.a.test/p"));
        QCOMPARE(liste[2]["url"].get<std::string>(), std::string("https://www.c.test/p"));
        QCOMPARE(liste[0]["shop"].get<std::string>(), std::string("b.test"));
        for (const basis::Json& satz : liste) QVERIFY(satz["passgenauigkeit"].get<int>() >= 40);
        QCOMPARE(produktsuche::suche(s("Kaffee Bohnen Crema"), QString(), 1).size(), size_t(1));
    }

    void abbruch_und_fehler() {
        QVERIFY(produktsuche::suche(s("   ")).empty());
        QVERIFY(web->anfragen().isEmpty());
        ergebnisseite({s("https://www.a.test/p"), s("https://www.b.test/p")});
        seite("www.a.test", "/p", produkt("Kaffee", "1.00"));
        seite("www.b.test", "/p", produkt("Kaffee", "2.00"));
        int gefragt = 0;
        QVERIFY(produktsuche::suche(s("Kaffee"), QString(), 20, 8, 12, 40, [&] { return ++gefragt > 0; }).empty());
        QCOMPARE(gefragt, 1);
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, produktsuche::suche(s("Kaffee"), QString(), 20, 8, 0));
    }

    // A stop check that throws leaves the search with its exception once every worker has
    // ended; a thread left joinable would end the whole program instead.
    void abbruch_wirft() {
        ergebnisseite({s("https://www.a.test/p"), s("https://www.b.test/p"), s("https://www.c.test/p")});
        seite("www.a.test", "/p", produkt("Kaffee", "1.00"));
        seite("www.b.test", "/p", produkt("Kaffee", "2.00"));
        seite("www.c.test", "/p", produkt("Kaffee", "3.00"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 produktsuche::suche(s("Kaffee"), QString(), 20, 8, 2, 40,
                                                     []() -> bool { throw std::runtime_error("abgebrochen"); }));
        // The program goes on: a later search runs normally.
        QCOMPARE(produktsuche::suche(s("Kaffee")).size(), size_t(3));
    }

    // A candidate page that redirects to this machine or to an address by number costs only its
    // own record, and the target is never asked; a redirect to another outside shop is followed.
    void umleitung_nach_innen() {
        ergebnisseite({s("https://www.a.test/p"), s("https://www.b.test/p"), s("https://www.d.test/p")});
        web->handler(s("www.a.test"), s("/p"), [](const testbib::Anfrage&) { return testbib::Antwort::umleitung(s("http://127.0.0.1/geheim")); });
        web->handler(s("www.b.test"), s("/p"), [](const testbib::Anfrage&) { return testbib::Antwort::umleitung(s("http://localhost/geheim")); });
        web->handler(s("www.d.test"), s("/p"), [](const testbib::Anfrage&) { return testbib::Antwort::umleitung(s("https://www.e.test/p")); });
        seite("127.0.0.1", "/geheim", produkt("Kaffee intern", "1.00"));
        seite("localhost", "/geheim", produkt("Kaffee intern", "1.00"));
        seite("www.e.test", "/p", produkt("Kaffee", "2.00"));
        const basis::Json liste = produktsuche::suche(s("Kaffee"));
        QCOMPARE(liste.size(), size_t(1));
        QCOMPARE(liste[0]["url"].get<std::string>(), std::string("https://www.d.test/p"));
        QCOMPARE(web->anzahl(s("127.0.0.1"), s("/geheim")), 0);
        QCOMPARE(web->anzahl(s("localhost"), s("/geheim")), 0);
        QCOMPARE(web->anzahl(s("www.a.test"), s("/p")), 1);
    }

    // A charset the answer names is used; an unknown one reads as UTF-8.
    void zeichensatz() {
        web->handler(s("www.a.test"), s("/l"), [](const testbib::Anfrage&) {
            testbib::Antwort a;
            a.kopf.setzen(s("Content-Type"), s("text/html; charset=ISO-8859-1"));
            a.koerper = QByteArray("K\xe4se");
            return a;
        });
        web->handler(s("www.a.test"), s("/u"), [](const testbib::Anfrage&) {
            testbib::Antwort a;
            a.kopf.setzen(s("Content-Type"), s("text/html; charset=x-unbekannt"));
            a.koerper = QByteArray("K\xc3\xa4se \xff");
            return a;
        });
        QCOMPARE(produktsuche::_holen(s("https://www.a.test/l")), s("Käse"));
        QCOMPARE(produktsuche::_holen(s("https://www.a.test/u")), s("Käse \uFFFD"));
    }
};

QTEST_MAIN(TestProduktsuche)
#include "test_produktsuche.moc"

// The market run in its hidden page against the test web: retailers searched one after the
// other with and without an own article, wanted properties checked on product pages, the
// web-search fallback for a retailer without search address, pages that fail, hang, need a
// consent, stay empty, render late, move on by themselves or ask for a postcode, a paused
// retailer and cancelling. The run's timers run on a test clock; its page loads are real and
// awaited as they come.
#include "bib/testdaten.h"
#include "marktlauf/marktlauf.h"

#include "basis/fremdhosts.h"
#include "basis/uhr.h"
#include "bib/datenordner.h"
#include "bib/preisdatei.h"
#include "bib/pumpen.h"
#include "bib/webtest.h"
#include "browser/seite.h"
#include "db/datenbank.h"
#include "kontoschutz/kontoschutz.h"
#include "marktlauf/regeln.h"
#include "sprache/sprache.h"

#include <QFile>
#include <QSet>
#include <QUrlQuery>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <memory>
#include <mutex>

namespace marktlauf {

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }
const QString WEB = testbib::testdaten(u"/web/");

QByteArray lesen(const QString& pfad) {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gates the server thread reads; a test sets them, cleanup opens what is left shut.
std::mutex tor_sperre;
std::shared_ptr<testbib::Tor> suchseite_tor;   // www.markt-h.test/suche.html
std::shared_ptr<testbib::Tor> produkt_tor;     // www.markt-e.test/p/haengt.html
std::shared_ptr<testbib::Tor> maschine_tor;    // the engines' lists for site:markt-k.test
std::atomic<bool> weiter_frei{false};          // www.markt-g.test moves on by itself

std::shared_ptr<testbib::Tor> tor_von(const std::shared_ptr<testbib::Tor>& tor) {
    const std::lock_guard<std::mutex> halten(tor_sperre);
    return tor;
}
void tor_setzen(std::shared_ptr<testbib::Tor>& tor, std::shared_ptr<testbib::Tor> neu) {
    const std::lock_guard<std::mutex> halten(tor_sperre);
    tor = std::move(neu);
}

// A page held at the gate in `tor` while a test sets one; without, it answers after 120 s.
testbib::Handler gehalten(const QString& html, const std::shared_ptr<testbib::Tor>& tor) {
    return [html, &tor](const testbib::Anfrage&) {
        auto a = testbib::Antwort::html(html);
        a.tor = tor_von(tor);
        if (!a.tor) a.verzoegerung_ms = 120000;
        return a;
    };
}

// Whether `seite` loads an answer the test holds back on purpose: one waiting at its
// gate, or one without gate that comes only after 120 s.
bool zurueckgehalten(const QWebEnginePage& seite) {
    const QUrl adresse = seite.requestedUrl();
    const auto wartet = [](const std::shared_ptr<testbib::Tor>& tor, bool ohne_tor) {
        const auto t = tor_von(tor);
        return t ? t->wartende() > 0 : ohne_tor;
    };
    if (adresse.host() == s("www.markt-h.test") && adresse.path() == s("/suche.html"))
        return wartet(suchseite_tor, true);
    if (adresse.host() == s("www.markt-e.test") && adresse.path() == s("/p/haengt.html"))
        return wartet(produkt_tor, true);
    if (QUrlQuery(adresse).queryItemValue(s("q"), QUrl::FullyDecoded).contains(s("site:markt-k.test")))
        return wartet(maschine_tor, false);
    return false;
}

// An engine's result page: the retailer fixture for a query restricted to markt-c.test, an
// answer held at its gate for markt-k.test, the engine's own folder page for anything else.
testbib::Handler maschinenseite(const QString& host, const QString& pfad) {
    const QByteArray markt_c = lesen(WEB + host + pfad + s("markt-c.html"));
    const QByteArray sonst = lesen(WEB + host + pfad + s("index.html"));
    return [markt_c, sonst](const testbib::Anfrage& a) {
        const QString frage = QUrlQuery(a.abfrage).queryItemValue(s("q"), QUrl::FullyDecoded);
        if (frage.contains(s("site:markt-k.test"))) {
            auto antwort = testbib::Antwort::html(QString::fromUtf8(sonst));
            antwort.tor = tor_von(maschine_tor);
            return antwort;
        }
        return testbib::Antwort::html(QString::fromUtf8(frage.contains(s("site:markt-c.test")) ? markt_c : sonst));
    };
}

// What a run reported, in order.
struct Mitschrift {
    std::vector<Shopergebnis> shops;
    std::vector<Zusammenfassung> enden;
    QStringList texte;
    QList<QPair<int, int>> staende;  // (done, in total) of each progress report
    void verbinden(Lauf& lauf) {
        QObject::connect(&lauf, &Lauf::shop_fertig, &lauf, [this](const Shopergebnis& e) { shops.push_back(e); });
        QObject::connect(&lauf, &Lauf::fertig, &lauf, [this](const Zusammenfassung& z) { enden.push_back(z); });
        QObject::connect(&lauf, &Lauf::fortschritt, &lauf, [this](int erledigt, int gesamt, const QString& t) {
            texte << t;
            staende << qMakePair(erledigt, gesamt);
        });
    }
    const Shopergebnis* bei(const QString& domain) const {
        for (const Shopergebnis& e : shops)
            if (e.domain == domain) return &e;
        return nullptr;
    }
    int texte_mit(const QString& stueck) const {
        int n = 0;
        for (const QString& t : texte) n += t.contains(stueck) ? 1 : 0;
        return n;
    }
};

// A product page whose description says "vegan", as a shop's structured data gives it.
QString produktseite(const QString& name) {
    return QStringLiteral("<!doctype html><html lang=\"de\"><head><meta charset=\"utf-8\"><title>%1</title>"
                          "<script type=\"application/ld+json\">{\"@context\": \"https://schema.org\", \"@type\": "
                          "\"Product\", \"name\": \"%1\", \"description\": \"Rein pflanzlicher Haferdrink, vegan.\", "
                          "\"offers\": {\"@type\": \"Offer\", \"price\": \"1.59\", \"priceCurrency\": \"EUR\"}}"
                          "</script></head><body><h1>%1</h1><p>1,59 €</p></body></html>")
        .arg(name);
}

QStringList titel_von(const Trefferliste& liste) {
    QStringList t;
    for (const Treffer& h : liste) t << feld(*h, "titel");
    return t;
}

// Hosts and host-and-path pairs the test web was asked for since the last reset.
QSet<QString> gefragte_hosts() {
    QSet<QString> hosts;
    for (const testbib::Anfrage& a : testbib::testweb().anfragen())
        if (a.methode != u"CONNECT") hosts.insert(a.host);
    return hosts;
}
int anfragen_mit(const QString& host, const QString& pfad, const QString& abfrage_stueck = QString()) {
    int n = 0;
    for (const testbib::Anfrage& a : testbib::testweb().anfragen())
        if (a.methode != u"CONNECT" && a.host == host && a.pfad == pfad && a.abfrage.contains(abfrage_stueck)) ++n;
    return n;
}

// A shop app's service worker at www.markt-sw.test: it takes the pages it may at once and
// answers every read of a path with "/preis-" from its own store, asking the shop only for what
// it does not hold yet.
void dienst_einrichten() {
    auto& web = testbib::testweb();
    web.handler(s("www.markt-sw.test"), s("/dienst.js"), [](const testbib::Anfrage&) { return testbib::preisdienst_skript(); });
}

}  // namespace

class TestWebMarktlauf : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<db::Datenbank> datenbank;
    std::unique_ptr<basis::TestUhr> uhr;

    void haendler(const QString& domain, const QString& such_url, bool gross = false) {
        db::Datenbank::Haendlerangaben a;
        a.name = domain;
        if (!such_url.isEmpty()) a.such_url = such_url;
        a.gross = gross ? 1 : 0;
        a.eigen = 0;
        a.im_vergleich = 1;
        datenbank->haendler_setzen(domain, a);
    }
    static Laufoptionen optionen(const QStringList& domains) {
        Laufoptionen o;
        o.begriff = s("Hafermilch");
        o.domains = domains;
        o.warte_ms = 0;
        o.pause_ms = 0;
        o.ueber_suchmaschine = false;
        return o;
    }
    std::unique_ptr<Marktlauf> lauf(const Laufoptionen& o, Mitschrift& m) {
        auto l = std::make_unique<Marktlauf>(*datenbank, o, nullptr);
        m.verbinden(*l);
        return l;
    }
    // Real page work and the test clock together until `fertig` holds; the clock keeps to
    // real time while the run's page loads, unless it loads a page the test holds back (see
    // testbib::pumpen).
    bool treiben(const Marktlauf& l, const std::function<bool()>& fertig, qint64 schritt_ms = 100) {
        testbib::Pumpart art;
        art.zeit_ms = 90000;
        art.schritt = int(schritt_ms);
        art.wurzeln = {&l};
        art.gehalten = zurueckgehalten;
        return testbib::pumpen(*uhr, fertig, art);
    }
    bool bis_zum_ende(const Marktlauf& l, const Mitschrift& m) {
        return treiben(l, [&m] { return !m.enden.empty(); });
    }

private slots:
    void initTestCase() {
        auto& web = testbib::testweb();
        // Held at its gate as long as a test wants; without one, far beyond any time-out.
        web.handler(s("www.markt-h.test"), s("/suche.html"),
                    gehalten(s("<!doctype html><html><body><a href=\"/p/spaet.html\">Hafermilch spät 1 l</a> 1,09 €"
                               "</body></html>"),
                             suchseite_tor));
        web.handler(s("www.markt-e.test"), s("/p/haengt.html"),
                    gehalten(s("<!doctype html><html><body><h1>Hafermilch Kakao 1 l</h1><p>vegan</p></body></html>"),
                             produkt_tor));
        // A search page that is not there, and one whose server drops the connection.
        web.handler(s("www.markt-n.test"), s("/suche.html"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(s("<html><body>Nicht gefunden</body></html>"), 404);
        });
        web.handler(s("www.markt-x.test"), s("/suche.html"), [](const testbib::Anfrage&) {
            testbib::Antwort a;
            a.abbrechen = true;
            return a;
        });
        // Hits only for the second search variant; the first one the shop does not know.
        web.handler(s("www.markt-v.test"), s("/suche.html"), [](const testbib::Anfrage& a) {
            if (QUrlQuery(a.abfrage).queryItemValue(s("q"), QUrl::FullyDecoded) == u"Haferdrink")
                return testbib::Antwort::html(s("<!doctype html><html><head><title>Haferdrink</title></head><body><h1>Haferdrink"
                                                "</h1><div><a href=\"/p/drink.html\">Haferdrink Hafermilch 1 l</a> 1,39 €"
                                                "</div></body></html>"));
            return testbib::Antwort::html(s("<!doctype html><html><head><title>Suche</title></head><body><h1>Suche nach "
                                            "Hafermilch</h1><p>Leider keine Treffer für Ihre Suche.</p></body></html>"));
        });
        web.handler(s("www.markt-g.test"), s("/weiter_frei"), [](const testbib::Anfrage&) {
            return testbib::Antwort::text(weiter_frei ? s("ja") : s("nein"));
        });
        // A retailer one of whose product links moves on to another site.
        web.handler(s("www.markt-u.test"), s("/suche.html"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(s("<!doctype html><html><head><title>Hafermilch</title></head><body><div>"
                                            "<div><a href=\"/p/echt.html\">Hafermilch Natur 1 l</a> <span>1,59 €</span></div>"
                                            "<div><a href=\"/p/weiter.html\">Hafermilch Weiter 1 l</a> <span>1,49 €</span>"
                                            "</div></div></body></html>"));
        });
        web.handler(s("www.markt-u.test"), s("/p/echt.html"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(produktseite(s("Hafermilch Natur 1 l")));
        });
        web.handler(s("www.markt-u.test"), s("/p/weiter.html"), [](const testbib::Anfrage&) {
            return testbib::Antwort::umleitung(s("https://www.anderer-markt.test/p/x.html"));
        });
        web.handler(s("www.anderer-markt.test"), s("/p/x.html"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(produktseite(s("Hafermilch Weiter 1 l")));
        });
        // A paused retailer's page: the run must never ask for it.
        web.handler(s("www.markt-z.test"), s("/suche.html"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(s("<html><body><a href=\"/p/z\">Hafermilch Z 1 l</a> 1,00 €</body></html>"));
        });
        web.handler(basis::fremdhosts::DUCKDUCKGO_HTML.toString(), s("/html/"),
                    maschinenseite(basis::fremdhosts::DUCKDUCKGO_HTML.toString(), s("/html/")));
        web.handler(basis::fremdhosts::BING.toString(), s("/search"),
                    maschinenseite(basis::fremdhosts::BING.toString(), s("/search/")));
        web.handler(basis::fremdhosts::GOOGLE.toString(), s("/search"),
                    maschinenseite(basis::fremdhosts::GOOGLE.toString(), s("/search/")));
    }
    void init() {
        testbib::testweb().anfragen_leeren();
        kontoschutz::instanz().vergessen();
        kontoschutz::instanz().zufall_setzen([](qint64) { return qint64(0); });
        tor_setzen(suchseite_tor, nullptr);
        tor_setzen(produkt_tor, nullptr);
        tor_setzen(maschine_tor, nullptr);
        weiter_frei = false;
        ordner = std::make_unique<testbib::Datenordner>();
        datenbank = std::make_unique<db::Datenbank>(ordner->datei(s("roaming/test.db")));
        for (const char* kennung : {"a", "d", "e", "f", "g", "h", "l", "n", "p", "s", "u", "v", "x", "z"})
            haendler(s("markt-%1.test").arg(s(kennung)), s("https://www.markt-%1.test/suche.html?q={suche}").arg(s(kennung)));
        haendler(s("markt-b.test"), s("https://www.markt-b.test/suche.html?q={suche}"), true);
        basis::Json vorlage = {{"such_url", "https://www.markt-b.test/suche.html?q={suche}"},
                               {"treffer_selektor", ".artikel"},
                               {"titel_selektor", ".name"},
                               {"preis_selektor", ".preis"},
                               {"link_selektor", "a.link"}};
        QVERIFY(datenbank->suchvorlage_speichern(s("markt-b.test"), vorlage));
        // A stored search address that is no web address is never opened.
        haendler(s("markt-q.test"), s("file:///etc/hostname?q={suche}"));
        // markt-c.test and markt-k.test have entries without search address.
        haendler(s("markt-c.test"), QString());
        haendler(s("markt-k.test"), QString());
        uhr = std::make_unique<basis::TestUhr>();
    }
    void cleanup() {
        // A gate left shut would hold the server's connection for the next test.
        for (auto* tor : {&suchseite_tor, &produkt_tor, &maschine_tor})
            if (auto offen = tor_von(*tor)) offen->oeffnen();
        kontoschutz::instanz().vergessen();
        kontoschutz::instanz().zufall_setzen({});
        uhr.reset();
        datenbank.reset();
        ordner.reset();
    }

    // Two retailers, no own article, no properties: the generic reader's structured hits and
    // a stored template's hits, priced, cheapest first, each retailer reported once and one end.
    // A structured hit whose address lies on another host (also one that merely begins with
    // the retailer's name) is not taken as the retailer's hit.
    void zwei_haendler_ohne_artikel() {
        Mitschrift m;
        auto l = lauf(optionen({s("markt-a.test"), s("markt-b.test")}), m);
        l->starten();
        QVERIFY(bis_zum_ende(*l, m));
        QCOMPARE(int(m.enden.size()), 1);
        QCOMPARE(int(m.shops.size()), 2);
        QCOMPARE(m.shops[0].domain, s("markt-a.test"));
        QCOMPARE(m.shops[1].domain, s("markt-b.test"));

        const Shopergebnis& a = m.shops[0];
        QCOMPARE(a.zustand, s("ok"));
        QVERIFY(a.grund.isEmpty());
        QCOMPARE(titel_von(a.treffer), (QStringList{s("Hafermilch Natur 1 l"), s("Hafermilch Barista 1 l")}));
        QCOMPARE((*a.treffer[0])["preis"].get<double>(), 1.49);
        QCOMPARE(feld(*a.treffer[0], "waehrung"), s("EUR"));
        for (const Treffer& h : a.treffer) {
            QCOMPARE(feld(*h, "domain"), s("markt-a.test"));
            QCOMPARE(feld(*h, "shop"), s("markt-a.test"));
            QVERIFY(h->contains("passgenauigkeit"));
            QVERIFY(!h->contains("punkte"));
        }
        QVERIFY(!a.gross);

        const Shopergebnis& b = m.shops[1];
        QCOMPARE(b.zustand, s("ok"));
        QCOMPARE(titel_von(b.treffer), (QStringList{s("Hafermilch Classic 1 l"), s("Hafermilch Calcium 1 l")}));
        QCOMPARE(feld(*b.treffer[0], "url"), s("https://www.markt-b.test/p/hafer-b1.html"));
        QCOMPARE((*b.treffer[1])["preis"].get<double>(), 2.19);
        // The stored entry's wholesale flag holds, although the catalogue does not know it.
        QVERIFY(b.gross);

        const Zusammenfassung& z = m.enden[0];
        QCOMPARE(z.begriff, s("Hafermilch"));
        QCOMPARE(z.geprueft, 2);
        QCOMPARE(z.mit_treffern, 2);
        QVERIFY(z.ohne_treffer.isEmpty());
        QVERIFY(!z.abgebrochen);
        QCOMPARE(int(z.ergebnisse.size()), 2);
        // The same hit objects in the retailer's report and in the summary.
        QCOMPARE(z.ergebnisse[0].treffer[0].get(), a.treffer[0].get());
        QCOMPARE(m.texte.first(), s("markt-a.test wird durchsucht … (1 von 2)"));
        QCOMPARE(m.staende.first(), qMakePair(0, 2));
        QVERIFY(m.staende.contains(qMakePair(1, 2)));
        QCOMPARE(m.staende.last(), qMakePair(2, 2));
        QCOMPARE(m.texte.last(), s("2 von 2 Händlern geprüft"));
        QCOMPARE(anfragen_mit(s("www.markt-a.test"), s("/suche.html"), s("q=Hafermilch")), 1);
        QVERIFY(!gefragte_hosts().contains(s("www.fremd-markt.test")));
        QVERIFY(!gefragte_hosts().contains(s("www.markt-a.test.fremd-markt.test")));
        // Nothing is left to run.
        uhr->vorspulen(300000);
        QCOMPARE(int(m.enden.size()), 1);
        QCOMPARE(int(m.shops.size()), 2);
    }

    // With an own article the matcher scores every hit (the matching EAN first); a hit the user
    // rejected for that article at that retailer is left out.
    void mit_eigenem_artikel_data() {
        QTest::addColumn<bool>("abgelehnt");
        QTest::newRow("ohne Entscheidung") << false;
        QTest::newRow("Natur abgelehnt") << true;
    }
    void mit_eigenem_artikel() {
        QFETCH(bool, abgelehnt);
        if (abgelehnt)
            datenbank->match_merken(s("A-1"), s("markt-a.test"), s("http://www.markt-a.test/p/natur.html"),
                                    s("abgelehnt"), s("Hafermilch Natur 1 l"));
        Mitschrift m;
        Laufoptionen o = optionen({s("markt-a.test")});
        o.artikel = {{"eigene_nummer", "A-1"}, {"bezeichnung", "Hafermilch Barista 1 l"}, {"ean", "4000000000011"}};
        auto l = lauf(o, m);
        l->starten();
        QVERIFY(bis_zum_ende(*l, m));
        QCOMPARE(int(m.shops.size()), 1);
        const Shopergebnis& a = m.shops[0];
        QCOMPARE(a.zustand, s("ok"));
        QCOMPARE(titel_von(a.treffer).value(0), s("Hafermilch Barista 1 l"));
        QCOMPARE(int(a.treffer.size()), abgelehnt ? 1 : 2);
        for (const Treffer& h : a.treffer) {
            QVERIFY(h->contains("punkte"));
            QCOMPARE(feld(*h, "entscheidung"), QString());
        }
        if (!abgelehnt)
            QVERIFY((*a.treffer[0])["punkte"].get<double>() > (*a.treffer[1])["punkte"].get<double>());
    }

    // A wanted property is checked on the hits' product pages: the page that confirms it
    // comes first, the one that contradicts it last; a missing page and one that never
    // finishes leave their hits unconfirmed, and the run goes on after the page's time-out.
    void eigenschaft_auf_produktseiten() {
        tor_setzen(produkt_tor, std::make_shared<testbib::Tor>());
        Mitschrift m;
        Laufoptionen o = optionen({s("markt-e.test")});
        o.eigenschaften = {s("vegan")};
        auto l = lauf(o, m);
        l->starten();
        QVERIFY(bis_zum_ende(*l, m));
        QCOMPARE(int(m.shops.size()), 1);
        const Shopergebnis& e = m.shops[0];
        QCOMPARE(e.zustand, s("ok"));
        QCOMPARE(int(e.treffer.size()), 4);
        const basis::Json& erster = *e.treffer.front();
        QCOMPARE(feld(erster, "titel"), s("Hafermilch Natur 1 l"));
        QVERIFY(gesetzt(erster, "eig_bestaetigt"));
        QVERIFY(gesetzt(erster, "_geprueft"));
        QVERIFY(erster["gruende"].dump().find("vegan bestätigt") != std::string::npos);
        const basis::Json& letzter = *e.treffer.back();
        QCOMPARE(feld(letzter, "titel"), s("Hafermilch Honig 1 l"));
        QVERIFY(gesetzt(letzter, "eig_widerspruch"));
        QVERIFY(letzter["gruende"].dump().find("vegan widersprochen") != std::string::npos);
        for (int i = 1; i < 3; ++i) {
            QVERIFY(!gesetzt(*e.treffer[i], "eig_bestaetigt"));
            QVERIFY(!gesetzt(*e.treffer[i], "eig_widerspruch"));
        }
        for (const char* pfad : {"/p/vegan.html", "/p/honig.html", "/p/fehlt.html", "/p/haengt.html"})
            QCOMPARE(anfragen_mit(s("www.markt-e.test"), s(pfad)), 1);
        QCOMPARE(m.texte_mit(sprache::t("{shop}: Eigenschaft wird auf der Produktseite geprüft …")
                                 .replace(s("{shop}"), s("markt-e.test"))),
                 4);
        QCOMPARE(int(m.enden.size()), 1);
    }

    // A hit whose product page a redirect takes to another site is no hit of the retailer:
    // what that site shows confirms nothing for it, and it is not delivered.
    void produktseite_endet_woanders() {
        Mitschrift m;
        Laufoptionen o = optionen({s("markt-u.test")});
        o.eigenschaften = {s("vegan")};
        auto l = lauf(o, m);
        l->starten();
        QVERIFY(bis_zum_ende(*l, m));
        QCOMPARE(int(m.shops.size()), 1);
        QCOMPARE(anfragen_mit(s("www.anderer-markt.test"), s("/p/x.html")), 1);
        QCOMPARE(titel_von(m.shops[0].treffer), QStringList{s("Hafermilch Natur 1 l")});
        QVERIFY(gesetzt(*m.shops[0].treffer.front(), "eig_bestaetigt"));
    }

    // A retailer without search address: closed at once without the fallback; with it, the
    // engines are asked for the retailer's site, look-alike hosts in their lists are never
    // opened, and the product pages found become the retailer's hits.
    void ohne_suchadresse_data() {
        QTest::addColumn<bool>("rueckfall");
        QTest::addColumn<QString>("zustand");
        QTest::addColumn<QStringList>("titel");
        QTest::newRow("ohne Rückfall") << false << s("keine_suche") << QStringList();
        QTest::newRow("über Suchmaschinen")
            << true << s("ok_suchmaschine")
            << QStringList{s("Hafermilch Sorte 1 1 l"), s("Hafermilch Sorte 2 1 l"), s("Hafermilch Sorte 3 1 l")};
    }
    void ohne_suchadresse() {
        QFETCH(bool, rueckfall);
        QFETCH(QString, zustand);
        QFETCH(QStringList, titel);
        Mitschrift m;
        Laufoptionen o = optionen({s("markt-c.test")});
        o.ueber_suchmaschine = rueckfall;
        auto l = lauf(o, m);
        l->starten();
        QVERIFY(bis_zum_ende(*l, m));
        QCOMPARE(int(m.shops.size()), 1);
        const Shopergebnis& c = m.shops[0];
        QCOMPARE(c.zustand, zustand);
        QStringList gefunden = titel_von(c.treffer);
        gefunden.sort();
        QCOMPARE(gefunden, titel);
        const QSet<QString> hosts = gefragte_hosts();
        QVERIFY(!hosts.contains(s("www.xmarkt-c.test")));
        QVERIFY(!hosts.contains(s("xmarkt-c.test")));
        QVERIFY(!hosts.contains(s("www.markt-c.test.evil.test")));
        if (!rueckfall) {
            QCOMPARE(c.grund, t_grund(s("keine_suche")));
            QVERIFY(hosts.isEmpty());
            QCOMPARE(m.enden.front().ohne_treffer, QStringList{s("markt-c.test")});
            return;
        }
        QVERIFY(c.grund.isEmpty());
        QCOMPARE(anfragen_mit(basis::fremdhosts::DUCKDUCKGO_HTML.toString(), s("/html/"), s("site%3Amarkt-c.test")), 1);
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(anfragen_mit(s("www.markt-c.test"), s("/p/hafer-%1.html").arg(i)), 1);
        for (const Treffer& h : c.treffer) {
            QCOMPARE(feld(*h, "domain"), s("markt-c.test"));
            QVERIFY(gesetzt(*h, "_geprueft"));
            QVERIFY(!(*h)["preis"].is_null());
        }
    }

    // A search page that does not load: a missing page and a dropped connection close the
    // retailer as not reachable (no fallback), and the run goes on to the next one.
    void suchseite_laedt_nicht_data() {
        QTest::addColumn<QString>("domain");
        QTest::newRow("404") << s("markt-n.test");
        QTest::newRow("Verbindung abgebrochen") << s("markt-x.test");
        QTest::newRow("keine Webadresse") << s("markt-q.test");
    }
    void suchseite_laedt_nicht() {
        QFETCH(QString, domain);
        Mitschrift m;
        auto l = lauf(optionen({domain, s("markt-a.test")}), m);
        l->starten();
        QVERIFY(bis_zum_ende(*l, m));
        QCOMPARE(int(m.shops.size()), 2);
        QCOMPARE(m.shops[0].zustand, s("nicht_erreichbar"));
        QCOMPARE(m.shops[0].grund, t_grund(s("nicht_erreichbar")));
        QVERIFY(m.shops[0].treffer.empty());
        QCOMPARE(m.shops[1].zustand, s("ok"));
        QCOMPARE(int(m.shops[1].treffer.size()), 2);
        QCOMPARE(m.enden.front().ohne_treffer, QStringList{domain});
        QVERIFY(!gefragte_hosts().contains(s("www.markt-q.test")));
        QVERIFY(!l->seite()->url().isLocalFile());
    }

    // A search page that never finishes: closed as timed out exactly when the page time-out
    // (12 s of the program clock) has passed, not a millisecond earlier.
    void suchseite_haengt() {
        auto tor = std::make_shared<testbib::Tor>();
        tor_setzen(suchseite_tor, tor);
        Mitschrift m;
        auto l = lauf(optionen({s("markt-h.test")}), m);
        l->starten();
        QTRY_VERIFY_WITH_TIMEOUT(tor->wartende() > 0, 20000);
        uhr->vorspulen(SUCHSEITE_TIMEOUT_MS - 1);
        QVERIFY(m.shops.empty());
        uhr->vorspulen(1);
        QCOMPARE(int(m.shops.size()), 1);
        QCOMPARE(m.shops[0].zustand, s("zeitueberschreitung"));
        QCOMPARE(m.shops[0].grund, t_grund(s("zeitueberschreitung")));
        QVERIFY(bis_zum_ende(*l, m));
        QCOMPARE(int(m.enden.size()), 1);
        QVERIFY(!m.enden[0].abgebrochen);
        // The held answer coming late changes nothing.
        tor->oeffnen();
        uhr->vorspulen(60000);
        QCOMPARE(int(m.shops.size()), 1);
        QCOMPARE(int(m.enden.size()), 1);
    }

    // A retailer the account protection holds paused is closed without loading its page,
    // with the pause's reason; the next retailer is searched as usual.
    void pausierter_haendler() {
        QVERIFY(kontoschutz::instanz().sperre_melden(s("https://www.markt-z.test/"), s("Captcha erkannt")));
        Mitschrift m;
        auto l = lauf(optionen({s("markt-z.test"), s("markt-a.test")}), m);
        l->starten();
        QVERIFY(bis_zum_ende(*l, m));
        QCOMPARE(int(m.shops.size()), 2);
        QCOMPARE(m.shops[0].zustand, s("zugriff"));
        QVERIFY(m.shops[0].treffer.empty());
        QVERIFY(m.shops[0].grund.contains(s("Captcha erkannt")));
        QCOMPARE(m.shops[1].zustand, s("ok"));
        QVERIFY(!gefragte_hosts().contains(s("www.markt-z.test")));
    }

    // Cancelling while a page loads, a search page or a product page under verification: one
    // end at once, cancelled, without the open retailer; a second cancel and everything that
    // comes late add nothing, and no further page or retailer is asked for.
    void abbrechen_mitten_im_lauf_data() {
        QTest::addColumn<QStringList>("domains");
        QTest::addColumn<bool>("produktseite");
        QTest::newRow("Suchseite") << QStringList{s("markt-a.test"), s("markt-h.test"), s("markt-b.test")} << false;
        QTest::newRow("Produktseite") << QStringList{s("markt-a.test"), s("markt-e.test"), s("markt-b.test")} << true;
    }
    void abbrechen_mitten_im_lauf() {
        QFETCH(QStringList, domains);
        QFETCH(bool, produktseite);
        auto tor = std::make_shared<testbib::Tor>();
        tor_setzen(produktseite ? produkt_tor : suchseite_tor, tor);
        Mitschrift m;
        Laufoptionen o = optionen(domains);
        if (produktseite) o.eigenschaften = {s("vegan")};
        auto l = lauf(o, m);
        l->starten();
        QVERIFY(treiben(*l, [&] { return tor->wartende() > 0; }));
        QCOMPARE(int(m.shops.size()), 1);
        l->abbrechen();
        QCOMPARE(int(m.enden.size()), 1);
        QVERIFY(m.enden[0].abgebrochen);
        QCOMPARE(m.enden[0].geprueft, 1);
        QCOMPARE(int(m.enden[0].ergebnisse.size()), 1);
        l->abbrechen();
        QCOMPARE(int(m.enden.size()), 1);
        const int anfragen = int(testbib::testweb().anfragen().size());
        // The page takes a navigation on at once: an address asked for later would show here
        // without waiting for the network.
        const QUrl zuletzt = l->seite()->requestedUrl();
        tor->oeffnen();
        QTRY_VERIFY_WITH_TIMEOUT(!l->seite()->isLoading(), 20000);
        uhr->vorspulen(300000);
        QCOMPARE(l->seite()->requestedUrl(), zuletzt);
        QCOMPARE(int(m.enden.size()), 1);
        QCOMPARE(int(m.shops.size()), 1);
        QVERIFY(!gefragte_hosts().contains(s("www.markt-b.test")));
        // The held page itself may still arrive; nothing is asked for after it.
        QVERIFY(int(testbib::testweb().anfragen().size()) <= anfragen);
    }

    // What the reader makes of pages without a usable list: a consent wall at once, an empty
    // page after two more readings with a nudge each, a list that appears only when the page
    // is scrolled after the first nudge.
    void seiten_ohne_liste_data() {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("zustand");
        QTest::addColumn<int>("wartetexte");
        QTest::addColumn<int>("treffer");
        QTest::newRow("Cookie-Hinweis") << s("markt-d.test") << s("zustimmung") << 0 << 0;
        QTest::newRow("leere Seite") << s("markt-l.test") << s("leer") << 2 << 0;
        QTest::newRow("Liste erst nach Scrollen") << s("markt-f.test") << s("ok") << 1 << 2;
    }
    void seiten_ohne_liste() {
        QFETCH(QString, domain);
        QFETCH(QString, zustand);
        QFETCH(int, wartetexte);
        QFETCH(int, treffer);
        Mitschrift m;
        auto l = lauf(optionen({domain}), m);
        l->starten();
        QVERIFY(bis_zum_ende(*l, m));
        QCOMPARE(int(m.shops.size()), 1);
        QCOMPARE(m.shops[0].zustand, zustand);
        QCOMPARE(int(m.shops[0].treffer.size()), treffer);
        QCOMPARE(m.texte_mit(s(": warte auf die Trefferliste …")), wartetexte);
        if (treffer == 0) QCOMPARE(m.shops[0].grund, t_grund(zustand));
    }

    // A stored postcode is entered once; the page the shop then loads with the market chosen
    // is the one read (its hit carries the price).
    void postleitzahl() {
        datenbank->einstellung_setzen(s("standort_plz"), " 12345 ");
        Mitschrift m;
        auto l = lauf(optionen({s("markt-p.test")}), m);
        l->starten();
        QVERIFY(bis_zum_ende(*l, m));
        QCOMPARE(int(m.shops.size()), 1);
        QCOMPARE(m.shops[0].zustand, s("ok"));
        QCOMPARE(int(m.shops[0].treffer.size()), 1);
        QCOMPARE((*m.shops[0].treffer[0])["preis"].get<double>(), 1.55);
        QCOMPARE(anfragen_mit(s("www.markt-p.test"), s("/suche.html"), s("plz=12345")), 1);
    }

    // A page that moves on by itself after it was read, while the run already waits for its
    // slot at the next retailer (another part of the program has just reserved one there): the
    // late load belongs to no step, so the next retailer is read from its own page and each
    // retailer is reported once.
    void seite_wechselt_selbst() {
        Mitschrift m;
        auto l = lauf(optionen({s("markt-g.test"), s("markt-b.test")}), m);
        int geladen = 0;
        QObject::connect(l->seite(), &QWebEnginePage::loadFinished, l.get(), [&](bool) { ++geladen; });
        QObject::connect(l.get(), &Lauf::shop_fertig, l.get(), [](const Shopergebnis& e) {
            if (e.domain == u"markt-g.test") kontoschutz::instanz().reservieren(s("https://www.markt-b.test/"), 5000);
        });
        l->starten();
        QVERIFY(treiben(*l, [&] { return !m.shops.empty(); }));
        uhr->vorspulen(0);
        QCOMPARE(m.texte_mit(sprache::t("Lokaler Kontoschutz koordiniert den Seitenaufruf …")), 1);
        const int vorher = geladen;
        weiter_frei = true;
        QTRY_VERIFY_WITH_TIMEOUT(anfragen_mit(s("www.markt-g.test"), s("/weiter.html")) == 1 && geladen > vorher, 20000);
        QVERIFY(bis_zum_ende(*l, m));
        QCOMPARE(int(m.shops.size()), 2);
        QCOMPARE(titel_von(m.shops[0].treffer), QStringList{s("Hafermilch Hafergold 1 l")});
        QCOMPARE(m.shops[1].domain, s("markt-b.test"));
        QCOMPARE(m.shops[1].zustand, s("ok"));
        QCOMPARE(titel_von(m.shops[1].treffer),
                 (QStringList{s("Hafermilch Classic 1 l"), s("Hafermilch Calcium 1 l")}));
        QCOMPARE(anfragen_mit(s("www.markt-b.test"), s("/suche.html")), 1);
        QCOMPARE(int(m.enden.size()), 1);
    }

    // Search variants one after the other at one retailer: the first finds nothing, the
    // second is loaded with its own term and brings the hit.
    void suchvarianten() {
        Mitschrift m;
        Laufoptionen o = optionen({s("markt-v.test")});
        o.suchvarianten = {s("Hafermilch"), s("Haferdrink")};
        auto l = lauf(o, m);
        l->starten();
        QVERIFY(bis_zum_ende(*l, m));
        QCOMPARE(int(m.shops.size()), 1);
        QCOMPARE(m.shops[0].zustand, s("ok"));
        QCOMPARE(titel_von(m.shops[0].treffer), QStringList{s("Haferdrink Hafermilch 1 l")});
        QCOMPARE(anfragen_mit(s("www.markt-v.test"), s("/suche.html"), s("q=Hafermilch")), 1);
        QCOMPARE(anfragen_mit(s("www.markt-v.test"), s("/suche.html"), s("q=Haferdrink")), 1);
        QCOMPARE(m.texte_mit(sprache::t("{shop}: weitere Suchvariante wird versucht …")
                                 .replace(s("{shop}"), s("markt-v.test"))),
                 1);
    }

    // Two runs at one retailer side by side: the account protection spaces their loads, and
    // each run reads its own page.
    void zwei_laeufe_ein_haendler() {
        Mitschrift m1, m2;
        auto l1 = lauf(optionen({s("markt-a.test")}), m1);
        auto l2 = lauf(optionen({s("markt-a.test")}), m2);
        l1->starten();
        l2->starten();
        // Both start once their profile's cache is changed; the second waits for its slot.
        QVERIFY(testbib::warten_bis(
            [&] { return m2.texte_mit(sprache::t("Lokaler Kontoschutz koordiniert den Seitenaufruf …")) > 0; }));
        QCOMPARE(m2.texte_mit(sprache::t("Lokaler Kontoschutz koordiniert den Seitenaufruf …")), 1);
        QCOMPARE(m1.texte_mit(sprache::t("Lokaler Kontoschutz koordiniert den Seitenaufruf …")), 0);
        QVERIFY(treiben(*l1, [&] { return !m1.enden.empty() && !m2.enden.empty(); }));
        for (const Mitschrift* m : {&m1, &m2}) {
            QCOMPARE(int(m->shops.size()), 1);
            QCOMPARE(m->shops[0].zustand, s("ok"));
            QCOMPARE(int(m->shops[0].treffer.size()), 2);
            QCOMPARE(int(m->enden.size()), 1);
        }
        QCOMPARE(anfragen_mit(s("www.markt-a.test"), s("/suche.html")), 2);
        // Different hit objects: each run holds its own.
        QVERIFY(m1.shops[0].treffer[0].get() != m2.shops[0].treffer[0].get());
    }

    // The shop writes its hits by a script file that it lets the cache keep for a day: the next
    // run reads the hits as they are now, not the file an earlier run fetched.
    void naechster_lauf_liest_neu() {
        auto preis = std::make_shared<std::atomic<int>>(119);
        haendler(s("markt-sk.test"), s("http://www.markt-sk.test/suche.html?q={suche}"));
        auto& web = testbib::testweb();
        web.handler(s("www.markt-sk.test"), s("/suche.html"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(s("<!doctype html><html><head><title>Hafermilch</title></head><body>"
                                            "<h1>Suche</h1><div id='liste'></div><script src='/treffer.js'></script></body></html>"));
        });
        web.handler(s("www.markt-sk.test"), s("/treffer.js"), [preis](const testbib::Anfrage&) {
            auto a = testbib::Antwort::text(
                s("document.getElementById('liste').innerHTML = '<div><a href=\"/p/skript.html\">Hafermilch Skript 1 l</a> "
                  "<span>%1 €</span></div>';")
                    .arg(QString::number(preis->load() / 100.0, 'f', 2).replace(u'.', u',')));
            a.kopf.setzen(s("Content-Type"), s("application/javascript"));
            a.kopf.setzen(s("Cache-Control"), s("max-age=86400"));
            return a;
        });
        web.handler(s("www.markt-sk.test"), s("/p/skript.html"),
                    [](const testbib::Anfrage&) { return testbib::Antwort::html(produktseite(s("Hafermilch Skript 1 l"))); });
        const auto gelesen = [this]() -> std::optional<double> {
            Mitschrift m;
            auto l = lauf(optionen({s("markt-sk.test")}), m);
            l->starten();
            if (!bis_zum_ende(*l, m) || m.shops.empty() || m.shops[0].treffer.empty()) return std::nullopt;
            return (*m.shops[0].treffer[0])["preis"].get<double>();
        };
        QCOMPARE(gelesen(), std::optional<double>(1.19));
        preis->store(99);
        QCOMPARE(gelesen(), std::optional<double>(0.99));
        QCOMPARE(testbib::testweb().anzahl(s("www.markt-sk.test"), s("/treffer.js")), 2);
    }

    // Two retailers of one site whose search pages take their hits from one script of the shop,
    // which the cache may keep (for an hour, or by its age alone): the shop changes the price
    // between the two searches, and the second reads the price it has now.
    void geteiltes_skript_data() {
        QTest::addColumn<QString>("kopf");
        QTest::addColumn<QString>("wert");
        QTest::newRow("max_age") << s("Cache-Control") << s("max-age=3600");
        QTest::newRow("last_modified") << s("Last-Modified") << s("Mon, 01 Jan 2024 00:00:00 GMT");
    }
    void geteiltes_skript() {
        QFETCH(QString, kopf);
        QFETCH(QString, wert);
        auto preis = std::make_shared<std::atomic<int>>(119);
        auto& web = testbib::testweb();
        // Both search pages on one host; the second retailer's hits lead to its own.
        for (const char* pfad : {"/eins.html", "/zwei.html"}) {
            const QString ziel = s(pfad) == u"/zwei.html" ? s("http://zwei.markt-ps.test") : QString();
            web.handler(s("www.markt-ps.test"), s(pfad), [ziel](const testbib::Anfrage&) {
                return testbib::Antwort::html(s("<!doctype html><html><head><title>Hafermilch</title></head><body>"
                                                "<h1>Suche</h1><div id='liste'></div><script>window.ziel = '%1';</script>"
                                                "<script src='/preise.js'></script></body></html>")
                                                  .arg(ziel));
            });
        }
        for (const char* host : {"www.markt-ps.test", "zwei.markt-ps.test"})
            web.handler(s(host), s("/p/geteilt.html"),
                        [](const testbib::Anfrage&) { return testbib::Antwort::html(produktseite(s("Hafermilch Geteilt 1 l"))); });
        haendler(s("markt-ps.test"), s("http://www.markt-ps.test/eins.html?q={suche}"));
        haendler(s("zwei.markt-ps.test"), s("http://www.markt-ps.test/zwei.html?q={suche}"));
        web.handler(s("www.markt-ps.test"), s("/preise.js"), [preis, kopf, wert](const testbib::Anfrage&) {
            auto a = testbib::Antwort::text(
                s("document.getElementById('liste').innerHTML = '<div><a href=\"' + window.ziel + '/p/geteilt.html\">"
                  "Hafermilch Geteilt 1 l</a> <span>%1 €</span></div>';")
                    .arg(QString::number(preis->load() / 100.0, 'f', 2).replace(u'.', u',')));
            a.kopf.setzen(s("Content-Type"), s("application/javascript"));
            a.kopf.setzen(kopf, wert);
            return a;
        });
        Mitschrift m;
        auto l = lauf(optionen({s("markt-ps.test"), s("zwei.markt-ps.test")}), m);
        QObject::connect(l.get(), &Lauf::shop_fertig, l.get(), [preis](const Shopergebnis&) { preis->store(99); });
        l->starten();
        QVERIFY(bis_zum_ende(*l, m));
        QCOMPARE(int(m.shops.size()), 2);
        QList<double> preise;
        for (const Shopergebnis& e : m.shops) {
            QCOMPARE(e.zustand, s("ok"));
            QCOMPARE(int(e.treffer.size()), 1);
            preise << (*e.treffer[0])["preis"].get<double>();
        }
        QCOMPARE(preise, (QList<double>{1.19, 0.99}));
        QCOMPARE(testbib::testweb().anzahl(s("www.markt-ps.test"), s("/preise.js")), 2);
    }

    // A shop app's service worker (over https) keeps the script that writes the hits in its own
    // store: a search page it controls is loaded once more past it, so the next run reads the
    // price the shop has now, and the shop sees the page twice only when the worker held it.
    void dienst_liest_neu() {
        auto preis = std::make_shared<std::atomic<int>>(119);
        haendler(s("markt-sw.test"), s("https://www.markt-sw.test/suche.html?q={suche}"));
        auto& web = testbib::testweb();
        web.handler(s("www.markt-sw.test"), s("/suche.html"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(s("<!doctype html><html><head><title>Hafermilch</title></head><body>"
                                            "<h1>Suche</h1><div id='liste'></div>"
                                            "<script>navigator.serviceWorker.register('/dienst.js');</script>"
                                            "<script src='/preis-treffer.js'></script></body></html>"));
        });
        dienst_einrichten();
        web.handler(s("www.markt-sw.test"), s("/preis-treffer.js"), [preis](const testbib::Anfrage&) {
            auto a = testbib::Antwort::text(
                s("document.getElementById('liste').innerHTML = '<div><a href=\"/p/dienst.html\">Hafermilch Dienst 1 l</a> "
                  "<span>%1 €</span></div>';")
                    .arg(QString::number(preis->load() / 100.0, 'f', 2).replace(u'.', u',')));
            a.kopf.setzen(s("Content-Type"), s("application/javascript"));
            return a;
        });
        web.handler(s("www.markt-sw.test"), s("/p/dienst.html"),
                    [](const testbib::Anfrage&) { return testbib::Antwort::html(produktseite(s("Hafermilch Dienst 1 l"))); });
        const auto gelesen = [this]() -> std::optional<double> {
            Mitschrift m;
            auto l = lauf(optionen({s("markt-sw.test")}), m);
            l->starten();
            if (!bis_zum_ende(*l, m) || m.shops.empty() || m.shops[0].treffer.empty()) return std::nullopt;
            return (*m.shops[0].treffer[0])["preis"].get<double>();
        };
        QCOMPARE(gelesen(), std::optional<double>(1.19));
        // The engine activates the worker in its own time after the first run: on a busy
        // machine the next run may still find the page uncontrolled (one load, read fresh).
        // Runs follow until one finds it controlled, each reading the new price.
        int preis_cent = 99;
        int vorlaeufe = 0;
        for (;;) {
            testbib::testweb().anfragen_leeren();
            preis->store(--preis_cent);
            QCOMPARE(gelesen(), std::optional<double>(preis_cent / 100.0));
            const int anfragen = anfragen_mit(s("www.markt-sw.test"), s("/suche.html"));
            QVERIFY2(anfragen == 1 || anfragen == 2, qPrintable(QString::number(anfragen)));
            if (anfragen == 2) break;
            QVERIFY2(++vorlaeufe < 5, "Der Dienst übernimmt die Seite nicht.");
        }
        QList<int> seitenanfragen;
        for (int lauf_nr = 1; lauf_nr <= 3; ++lauf_nr) {
            testbib::testweb().anfragen_leeren();
            preis->store(--preis_cent);
            QCOMPARE(gelesen(), std::optional<double>(preis_cent / 100.0));
            seitenanfragen << anfragen_mit(s("www.markt-sw.test"), s("/suche.html"));
        }
        // Once the worker holds the page: one load through it, one past it, every run.
        QCOMPARE(seitenanfragen, QList<int>({2, 2, 2}));
    }

    // A shop app shows the price it kept at once and fetches the current one, which the test web
    // holds: the hits are read once that request has ended, or, when it never ends within the
    // search page's time-out, the retailer says it was not read fresh. The page marks each question
    // of the run by a beacon, which the counter does not count.
    void gehaltener_preis_data() {
        QTest::addColumn<bool>("freigeben");
        QTest::newRow("spaeter_da") << true;
        QTest::newRow("nie_da") << false;
    }
    void gehaltener_preis() {
        QFETCH(bool, freigeben);
        auto tor = std::make_shared<testbib::Tor>();
        tor_setzen(suchseite_tor, tor);  // cleanup opens it
        haendler(s("markt-rh.test"), s("http://www.markt-rh.test/suche.html?q={suche}"));
        auto& web = testbib::testweb();
        web.handler(s("www.markt-rh.test"), s("/suche.html"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(
                s("<!doctype html><html><head><title>Hafermilch</title></head><body><h1>Suche</h1>"
                  "<div><a href=\"/p/kept.html\">Hafermilch Gemerkt 1 l</a> <span id='preis'>1,19 €</span></div><script>"
                  "document.addEventListener('kelvaro-ruhe-frage', () => { navigator.sendBeacon('/gefragt'); });"
                  "fetch('/preis').then(r => r.text()).then(t => { document.getElementById('preis').textContent = t;"
                  " navigator.sendBeacon('/angekommen'); });"
                  "</script></body></html>"));
        });
        web.handler(s("www.markt-rh.test"), s("/preis"), [tor](const testbib::Anfrage&) {
            auto a = testbib::Antwort::text(s("0,99 €"));
            a.tor = tor;
            return a;
        });
        for (const char* pfad : {"/gefragt", "/angekommen"})
            web.handler(s("www.markt-rh.test"), s(pfad), [](const testbib::Anfrage&) { return testbib::Antwort::text(s("")); });
        web.handler(s("www.markt-rh.test"), s("/p/kept.html"),
                    [](const testbib::Anfrage&) { return testbib::Antwort::html(produktseite(s("Hafermilch Gemerkt 1 l"))); });
        Mitschrift m;
        auto l = lauf(optionen({s("markt-rh.test")}), m);
        l->starten();
        // The run has asked while the price was on its way (or, without asking, ended).
        QVERIFY(treiben(*l, [&] { return !m.enden.empty() || anfragen_mit(s("www.markt-rh.test"), s("/gefragt")) > 0; }));
        // The price reaches the page in the engine's time, the run's clock standing still.
        if (freigeben) {
            tor->oeffnen();
            QVERIFY(testbib::warten_bis([] { return anfragen_mit(s("www.markt-rh.test"), s("/angekommen")) > 0; }));
        }
        QVERIFY(bis_zum_ende(*l, m));
        QCOMPARE(int(m.shops.size()), 1);
        if (freigeben) {
            QCOMPARE(m.shops[0].zustand, s("ok"));
            QCOMPARE(int(m.shops[0].treffer.size()), 1);
            QCOMPARE((*m.shops[0].treffer[0])["preis"].get<double>(), 0.99);
        } else {
            QCOMPARE(m.shops[0].zustand, s("nicht_frisch"));
            QCOMPARE(m.shops[0].grund, sprache::t("Preis nicht frisch vom Server gelesen"));
            QCOMPARE(int(m.shops[0].treffer.size()), 0);
        }
        QCOMPARE(anfragen_mit(s("www.markt-rh.test"), s("/preis")), 1);
    }

    // A shop app whose worker takes the search page over only after its load, while the run waits
    // to read it: the page showed the shop's price, the worker answers the hits' script from its
    // store, which holds an old one (the shop app put it there). The run's question when it reads
    // finds the worker, and the page is read past it. The test web holds the worker's script
    // until the run has had the load's end; the run's clock stands until the worker has claimed
    // the page and the page has shown the old price.
    void dienst_uebernimmt_beim_warten() {
        auto tor = std::make_shared<testbib::Tor>();
        tor_setzen(suchseite_tor, tor);  // cleanup opens it
        haendler(s("markt-su.test"), s("https://www.markt-su.test/suche.html?q={suche}"));
        auto& web = testbib::testweb();
        web.handler(s("www.markt-su.test"), s("/suche.html"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(s(
                "<!doctype html><html><head><title>Hafermilch</title></head><body><h1>Suche</h1><div id='liste'></div><script>"
                "const zeigen = () => { const e = document.createElement('script'); e.src = '/preis-treffer.js';"
                " document.body.appendChild(e); return e; };"
                "fetch('/alt-treffer.js').then(a => caches.open('preise').then(c => c.put('/preis-treffer.js', a)))"
                ".then(() => {"
                " navigator.serviceWorker.addEventListener('controllerchange', () => {"
                "  zeigen().onload = () => navigator.sendBeacon('/uebernommen'); });"
                " navigator.serviceWorker.register('/dienst.js'); });"
                "zeigen();</script></body></html>"));
        });
        web.handler(s("www.markt-su.test"), s("/dienst.js"), [tor](const testbib::Anfrage&) {
            auto a = testbib::preisdienst_skript();
            a.tor = tor;
            return a;
        });
        const auto treffer_skript = [](const QString& preis) {
            return [preis](const testbib::Anfrage&) {
                auto a = testbib::Antwort::text(
                    s("document.getElementById('liste').innerHTML = '<div><a href=\"/p/dienst.html\">Hafermilch Dienst 1 l"
                      "</a> <span>%1 €</span></div>';")
                        .arg(preis));
                a.kopf.setzen(s("Content-Type"), s("application/javascript"));
                return a;
            };
        };
        web.handler(s("www.markt-su.test"), s("/preis-treffer.js"), treffer_skript(s("0,99")));
        web.handler(s("www.markt-su.test"), s("/alt-treffer.js"), treffer_skript(s("1,19")));
        web.handler(s("www.markt-su.test"), s("/uebernommen"), [](const testbib::Anfrage&) { return testbib::Antwort::text(s("")); });
        web.handler(s("www.markt-su.test"), s("/p/dienst.html"),
                    [](const testbib::Anfrage&) { return testbib::Antwort::html(produktseite(s("Hafermilch Dienst 1 l"))); });
        Mitschrift m;
        auto l = lauf(optionen({s("markt-su.test")}), m);
        std::optional<qint64> geladen_ms;
        QObject::connect(l->seite(), &QWebEnginePage::loadFinished, l.get(), [&](bool) {
            if (!geladen_ms) geladen_ms = uhr->monoton_ms();
        });
        l->starten();
        // Past the question at the load's end (its answer awaited in real time), inside the wait.
        QVERIFY(treiben(*l, [&] { return !m.enden.empty() || (geladen_ms && uhr->monoton_ms() >= *geladen_ms + 300); }));
        QVERIFY(m.enden.empty());
        tor->oeffnen();
        testbib::Pumpart art;
        art.zeit_ms = 30000;
        art.schritt = 100;
        art.wurzeln = {l.get()};
        art.steht = [] { return anfragen_mit(s("www.markt-su.test"), s("/uebernommen")) == 0; };
        QVERIFY2(testbib::pumpen(*uhr, [] { return anfragen_mit(s("www.markt-su.test"), s("/uebernommen")) > 0; }, art),
                 "Der Dienst übernimmt die Seite nicht.");
        QVERIFY(bis_zum_ende(*l, m));
        QCOMPARE(int(m.shops.size()), 1);
        QCOMPARE(m.shops[0].zustand, s("ok"));
        QCOMPARE(int(m.shops[0].treffer.size()), 1);
        QCOMPARE((*m.shops[0].treffer[0])["preis"].get<double>(), 0.99);
        // Once through the worker's page, once past it.
        QCOMPARE(anfragen_mit(s("www.markt-su.test"), s("/suche.html")), 2);
    }

    // A search page whose every document that its worker does not control goes on to a new one,
    // which the worker controls: even loaded past the worker, the list shown may come from the
    // worker's store. The retailer gives no hits, and says why.
    void dienst_bleibt_kein_treffer() {
        haendler(s("markt-sw.test"), s("https://www.markt-sw.test/wandert.html?q={suche}"));
        dienst_einrichten();
        testbib::testweb().handler(s("www.markt-sw.test"), s("/wandert.html"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(
                s("<!doctype html><html><head><title>Hafermilch</title></head><body><h1>Suche</h1>"
                  "<div><a href=\"/p/dienst.html\">Hafermilch Dienst 1 l</a> <span>1,19 €</span></div><script>"
                  "navigator.serviceWorker.register('/dienst.js');"
                  "addEventListener('load', () => { if (!navigator.serviceWorker.controller)"
                  " setTimeout(() => location.replace(location.pathname + location.search + '&' + Date.now()), 0); });"
                  "</script></body></html>"));
        });
        Mitschrift m;
        auto l = lauf(optionen({s("markt-sw.test")}), m);
        l->starten();
        QVERIFY(bis_zum_ende(*l, m));
        QCOMPARE(int(m.shops.size()), 1);
        QCOMPARE(int(m.shops[0].treffer.size()), 0);
        // The page's own next document may also cut the load past the worker short.
        QVERIFY2(m.shops[0].zustand == u"nicht_frisch" || m.shops[0].zustand == u"nicht_erreichbar",
                 qPrintable(m.shops[0].zustand));
        if (m.shops[0].zustand == u"nicht_frisch")
            QCOMPARE(m.shops[0].grund, sprache::t("Preis nicht frisch vom Server gelesen"));
    }

    // The page's renderer ends while a search page loads: that page counts as not loaded, the
    // retailer is closed as not reachable, and the next retailer loads in a fresh renderer.
    void renderer_beendet() {
        auto tor = std::make_shared<testbib::Tor>();
        tor_setzen(suchseite_tor, tor);
        Mitschrift m;
        auto l = lauf(optionen({s("markt-a.test"), s("markt-h.test"), s("markt-b.test")}), m);
        l->starten();
        // Every search loads on a page of its own, whose renderer the engine may start only
        // after the request went out.
        QVERIFY(treiben(*l, [&] { return tor->wartende() > 0 && l->seite() && l->seite()->renderProcessPid() > 0; }));
        const qint64 pid = l->seite()->renderProcessPid();
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
        QVERIFY(treiben(*l, [&] { return m.shops.size() >= 2; }));
        QCOMPARE(m.shops[1].domain, s("markt-h.test"));
        QCOMPARE(m.shops[1].zustand, s("nicht_erreichbar"));
        tor->oeffnen();
        QVERIFY(bis_zum_ende(*l, m));
        QCOMPARE(int(m.shops.size()), 3);
        QCOMPARE(m.shops[2].zustand, s("ok"));
        QCOMPARE(int(m.shops[2].treffer.size()), 2);
        QCOMPARE(int(m.enden.size()), 1);
    }

    // A page whose own script never returns answers no script of the run either: each reading
    // counts as no answer after the page time-out, the retailer closes without hits, and the
    // next retailer is searched as usual.
    void skript_antwortet_nie() {
        Mitschrift m;
        auto l = lauf(optionen({s("markt-s.test"), s("markt-a.test")}), m);
        l->starten();
        QVERIFY(bis_zum_ende(*l, m));
        QCOMPARE(int(m.shops.size()), 2);
        QCOMPARE(m.shops[0].zustand, s("nicht_erkannt"));
        QVERIFY(m.shops[0].treffer.empty());
        QCOMPARE(m.texte_mit(s(": warte auf die Trefferliste …")), 2);
        QCOMPARE(m.shops[1].zustand, s("ok"));
        QCOMPARE(int(m.shops[1].treffer.size()), 2);
        QCOMPARE(int(m.enden.size()), 1);
    }

    // The retailer's 15 s budget in the fallback: the first engine's list never comes (12 s
    // time-out), the second gets the 3 s left as its time-out and lists nothing of the
    // retailer; then too little is left for a third load, and the retailer closes on its budget.
    void haendlerbudget_im_rueckfall() {
        auto tor = std::make_shared<testbib::Tor>();
        tor_setzen(maschine_tor, tor);
        Mitschrift m;
        Laufoptionen o = optionen({s("markt-k.test")});
        o.ueber_suchmaschine = true;
        auto l = lauf(o, m);
        l->starten();
        QVERIFY(bis_zum_ende(*l, m));
        QCOMPARE(int(m.shops.size()), 1);
        QCOMPARE(m.shops[0].zustand, s("haendler_zeitbudget"));
        QCOMPARE(m.shops[0].grund, t_grund(s("haendler_zeitbudget")));
        QVERIFY(m.shops[0].treffer.empty());
        QCOMPARE(anfragen_mit(basis::fremdhosts::DUCKDUCKGO_HTML.toString(), s("/html/"), s("site%3Amarkt-k.test")), 1);
        QCOMPARE(anfragen_mit(basis::fremdhosts::BING.toString(), s("/search"), s("site%3Amarkt-k.test")), 1);
        QCOMPARE(anfragen_mit(basis::fremdhosts::GOOGLE.toString(), s("/search"), s("site%3Amarkt-k.test")), 0);
    }

    // A load waiting for its slot behind another run at the same retailer: cancelling the
    // run meanwhile loads nothing; a pause recorded meanwhile closes the retailer instead.
    void wartezeit_am_kontoschutz_data() {
        QTest::addColumn<bool>("abbrechen");
        QTest::newRow("abgebrochen") << true;
        QTest::newRow("pausiert") << false;
    }
    void wartezeit_am_kontoschutz() {
        QFETCH(bool, abbrechen);
        Mitschrift m1, m2;
        auto l1 = lauf(optionen({s("markt-a.test")}), m1);
        auto l2 = lauf(optionen({s("markt-a.test")}), m2);
        l1->starten();
        l2->starten();
        // Both start once their profile's cache is changed; the second waits for its slot.
        QVERIFY(testbib::warten_bis(
            [&] { return m2.texte_mit(sprache::t("Lokaler Kontoschutz koordiniert den Seitenaufruf …")) > 0; }));
        QCOMPARE(m2.texte_mit(sprache::t("Lokaler Kontoschutz koordiniert den Seitenaufruf …")), 1);
        if (abbrechen) {
            l2->abbrechen();
            QCOMPARE(int(m2.enden.size()), 1);
            QVERIFY(m2.enden[0].abgebrochen);
        } else {
            QVERIFY(kontoschutz::instanz().sperre_melden(s("https://www.markt-a.test/"), s("Zugriff verweigert")));
        }
        QVERIFY(treiben(*l1, [&] { return !m1.enden.empty() && !m2.enden.empty(); }));
        uhr->vorspulen(10000);
        QCOMPARE(int(m2.enden.size()), 1);
        // The waiting run never navigated its page (a navigation shows there at once).
        QVERIFY(l2->seite()->requestedUrl().isEmpty());
        QCOMPARE(anfragen_mit(s("www.markt-a.test"), s("/suche.html")), 1);
        if (abbrechen) {
            QVERIFY(m2.shops.empty());
        } else {
            QCOMPARE(int(m2.shops.size()), 1);
            QCOMPARE(m2.shops[0].zustand, s("zugriff"));
            QVERIFY(m2.shops[0].grund.contains(s("Zugriff verweigert")));
        }
    }

    // A store error inside a step closes that retailer as not reachable; the run goes on to
    // the next one and ends once.
    void speicherfehler_im_schritt() {
        datenbank->con.ausfuehren(u"DROP TABLE match_entscheidung");
        datenbank->con.commit();
        Mitschrift m;
        Laufoptionen o = optionen({s("markt-a.test"), s("markt-b.test")});
        o.artikel = {{"eigene_nummer", "A-1"}, {"bezeichnung", "Hafermilch Barista 1 l"}};
        auto l = lauf(o, m);
        l->starten();
        QVERIFY(bis_zum_ende(*l, m));
        QCOMPARE(int(m.shops.size()), 2);
        for (const Shopergebnis& e : m.shops) {
            QCOMPARE(e.zustand, s("nicht_erreichbar"));
            QVERIFY(e.treffer.empty());
        }
        QCOMPARE(int(m.enden.size()), 1);
        QCOMPARE(m.enden[0].geprueft, 2);
    }

    // No hit confirms the wanted property on its page (three pages at most while the fallback
    // may follow), the engines list nothing of the retailer either: the retailer keeps its
    // uncontradicted shop hits.
    void nichts_bestaetigt_mit_rueckfall() {
        Mitschrift m;
        Laufoptionen o = optionen({s("markt-e.test")});
        o.eigenschaften = {s("glutenfrei")};
        o.ueber_suchmaschine = true;
        auto l = lauf(o, m);
        l->starten();
        QVERIFY(bis_zum_ende(*l, m));
        QCOMPARE(int(m.shops.size()), 1);
        const Shopergebnis& e = m.shops[0];
        QCOMPARE(e.zustand, s("ok"));
        QVERIFY(e.grund.isEmpty());
        QCOMPARE(int(e.treffer.size()), 4);
        for (const Treffer& h : e.treffer) QVERIFY(!gesetzt(*h, "eig_widerspruch"));
        int seiten = 0;
        for (const char* pfad : {"/p/vegan.html", "/p/honig.html", "/p/fehlt.html", "/p/haengt.html"})
            seiten += anfragen_mit(s("www.markt-e.test"), s(pfad));
        QCOMPARE(seiten, MAX_SHOP_PRODUKTSEITEN_MIT_SUCHFALLBACK);
        QCOMPARE(anfragen_mit(basis::fremdhosts::DUCKDUCKGO_HTML.toString(), s("/html/"), s("site%3Amarkt-e.test")), 1);
        QCOMPARE(anfragen_mit(basis::fremdhosts::BING.toString(), s("/search"), s("site%3Amarkt-e.test")), 1);
        QCOMPARE(anfragen_mit(basis::fremdhosts::GOOGLE.toString(), s("/search"), s("site%3Amarkt-e.test")), 1);
    }

    // The whole run's budget (210 s) is looked at between retailers: with a settle wait of a
    // minute per page the fourth retailer still starts (180 s gone), the fifth no more; the
    // run reports the skipped one and ends normally.
    void gesamtbudget() {
        Mitschrift m;
        Laufoptionen o = optionen({s("markt-a.test"), s("markt-b.test"), s("markt-a.test"), s("markt-b.test"),
                                   s("markt-a.test")});
        o.warte_ms = 60000;
        auto l = lauf(o, m);
        l->starten();
        QVERIFY(treiben(*l, [&] { return !m.enden.empty(); }, 1000));
        QCOMPARE(int(m.shops.size()), 4);
        for (const Shopergebnis& e : m.shops) QCOMPARE(e.zustand, s("ok"));
        QCOMPARE(m.enden[0].geprueft, 4);
        QVERIFY(!m.enden[0].abgebrochen);
        QCOMPARE(m.texte.last(), s("Zeitbudget erreicht – 1 Händler übersprungen."));
        QCOMPARE(anfragen_mit(s("www.markt-a.test"), s("/suche.html")), 2);
    }
};

}  // namespace marktlauf

KELVARO_WEBTEST_MAIN(marktlauf::TestWebMarktlauf)
#include "test_web_marktlauf.moc"

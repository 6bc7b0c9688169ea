// The product search run against the local test web as plain-HTTP proxy: retailers with shop
// search and product pages, one without search address, one unreachable, one that needs a
// browser, both web search engines answered locally; statuses, reports, deadlines and cancel.
#include "suchmaschine/lauf.h"

#include "basis/fehler.h"
#include "basis/json.h"
#include "basis/uhr.h"
#include "bib/netzweb.h"
#include "bib/webtest.h"
#include "matcher/tabellen.h"
#include "suchmaschine/auftrag.h"

#include <QUrl>
#include <QtTest>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

using basis::Json;
using testbib::Anfrage;
using testbib::Antwort;

namespace {

// Decodes the literals as UTF-8, which names such as "Zäh" need to compare equal to text read back
// from a page.
QString s(const char* t) { return QString::fromUtf8(t); }

const QString A = QStringLiteral("www.laden-a.test");
const QString B = QStringLiteral("www.laden-b.test");
const QString C = QStringLiteral("www.laden-c.test");
const QString D = QStringLiteral("www.laden-d.test");
const QString FREMD = QStringLiteral("www.fremdladen.test");
const QString DDG = QStringLiteral("html.duckduckgo.com");
const QString BING = QStringLiteral("www.bing.com");

// Without such_url the retailer has no shop search of its own and is expected as keine_suche. In a
// search address the run replaces {suche} with the term, so the handlers are registered by path
// alone.
haendler::Haendler laden(const QString& domain, const QString& such_url = QString()) {
    haendler::Haendler h;
    h.domain = domain;
    h.name = domain;
    h.such_url = such_url;
    return h;
}

// The three values go in through a single arg() call, which fills the markers by number and in one
// pass: %3 may stand before %2, and a percent sign inside a name such as "3,8 %" is not read as a
// marker. Nothing is escaped, so the values must not contain quotes or angle brackets.
QString jsonld_seite(const QString& name, const QString& preis, const QString& marke) {
    return QStringLiteral("<!doctype html><html><head><title>%1</title><script type=\"application/ld+json\">"
                          "{\"@context\":\"https://schema.org\",\"@type\":\"Product\",\"name\":\"%1\","
                          "\"brand\":{\"@type\":\"Brand\",\"name\":\"%3\"},\"offers\":{\"@type\":\"Offer\","
                          "\"price\":\"%2\",\"priceCurrency\":\"EUR\"}}</script></head><body><h1>%1</h1></body></html>")
        .arg(name, preis, marke);
}

// The second way a shop can state its product: microdata attributes in the body and no JSON-LD
// block. There is no brand here, and the price stands in the content attribute as a bare number
// beside the visible text with the euro sign.
QString mikrodaten_seite(const QString& name, const QString& preis) {
    return QStringLiteral("<!doctype html><html><head><title>%1</title></head><body>"
                          "<main itemscope itemtype=\"https://schema.org/Product\"><h1 itemprop=\"name\">%1</h1>"
                          "<div itemprop=\"offers\" itemscope itemtype=\"https://schema.org/Offer\">"
                          "<span itemprop=\"price\" content=\"%2\">%2 €</span>"
                          "<meta itemprop=\"priceCurrency\" content=\"EUR\"></div></main></body></html>")
        .arg(name, preis);
}

// The contact link is added even for an empty list, so a search page is never free of links. A's
// page shows the effect: two own product links, one link to another host and the contact link must
// be counted as ok/2, and with no product links the result must be leer/0.
QString suchseite(const QStringList& links) {
    QString html = QStringLiteral("<html><body><ul>");
    for (const QString& link : links) html += QStringLiteral("<li><a href=\"%1\">Treffer</a></li>").arg(link);
    return html + QStringLiteral("<a href=\"/hilfe/kontakt\">Kontakt</a></ul></body></html>");
}

// A DuckDuckGo result page: every target behind its redirect link.
QString ddg_seite(const QStringList& ziele) {
    QString html = QStringLiteral("<html><body>");
    for (const QString& ziel : ziele)
        html += QStringLiteral("<a class=\"result__a\" href=\"//duckduckgo.com/l/?uddg=%1&amp;rut=abc\">x</a>")
                    .arg(QString::fromLatin1(QUrl::toPercentEncoding(ziel)));
    return html + QStringLiteral("</body></html>");
}

// Unlike the page above, targets stand here as plain addresses in a heading link, so both forms of
// result link are read in the same run.
QString bing_seite(const QStringList& ziele) {
    QString html = QStringLiteral("<html><body>");
    for (const QString& ziel : ziele) html += QStringLiteral("<h2><a href=\"%1\">x</a></h2>").arg(ziel);
    return html + QStringLiteral("</body></html>");
}

// The checks come before the access, so a missing key or a value of another type gives an empty
// string and a failed comparison rather than an exception in the middle of a test.
QString text(const Json& satz, const char* schluessel) {
    if (!satz.is_object() || !satz.contains(schluessel) || !satz[schluessel].is_string()) return QString();
    return QString::fromStdString(satz[schluessel].get<std::string>());
}

// "host=status/count" for every status of a result, in its order.
QStringList stand(const Json& ergebnis) {
    // Each status value is a pair, the status word at index 0 and the hit count at index 1. The
    // order is kept as found, and tests whose searches run side by side sort the list before
    // comparing.
    QStringList aus;
    for (const auto& [host, wert] : ergebnis["haendler_status"].items())
        aus << QStringLiteral("%1=%2/%3")
                   .arg(QString::fromStdString(host), QString::fromStdString(wert[0].get<std::string>()))
                   .arg(wert[1].get<int>());
    return aus;
}

// A hit without a url still adds an empty entry, so the comparison with the expected list fails
// instead of passing over it.
QStringList adressen(const Json& ergebnis) {
    QStringList aus;
    for (const Json& t : ergebnis["treffer"]) aus << text(t, "url");
    return aus;
}

QStringList texte(const Json& liste) {
    QStringList aus;
    for (const Json& t : liste) aus << QString::fromStdString(t.get<std::string>());
    return aus;
}

// The reports of a run, safe to read from the test thread while the run is on another.
struct Berichte {
    // Mutable because the const readers have to lock it too. The mutex also makes the struct
    // non-copyable, which is why the tests hand it over with std::ref; the run then writes into
    // the very object the test reads.
    mutable std::mutex m;
    QStringList zeilen;
    void operator()(const QString& host, const QString& status, int anzahl) {
        std::lock_guard<std::mutex> sperre(m);
        zeilen << QStringLiteral("%1=%2/%3").arg(host, status).arg(anzahl);
    }
    // Returns a copy made under the lock, so the caller can sort or compare it while further
    // reports come in.
    QStringList liste() const {
        std::lock_guard<std::mutex> sperre(m);
        return zeilen;
    }
    // Matches a whole line: "laden-a.test=ok/2" is not found while the count is still another one.
    bool hat(const QString& zeile) const { return liste().contains(zeile); }
};

}  // namespace

// Each test registers handlers on the test web, runs suchmaschine::suche and then checks three
// things against each other: the returned result, the reports given during the run, and the log of
// requests that reached the web. The log is what proves that something was not asked for.
class TestLauf : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Netzweb> netz;
    // Points into the object owned by netz and is valid only between init and cleanup.
    testbib::Testweb* web = nullptr;

    // Requests the run sent to a host (any path).
    int anfragen_an(const QString& host) const {
        // CONNECT entries are left out because they only open a tunnel through the proxy and are
        // not requests for a page.
        int n = 0;
        for (const Anfrage& a : web->anfragen())
            if (a.host == host && a.methode != QLatin1String("CONNECT")) ++n;
        return n;
    }

    // The engines: a site-restricted query finds a page of the retailer without search address
    // and one the shop search of A found too; the open query finds a shop outside the list.
    void maschinen_einrichten() {
        // Builds one handler for each engine; they differ only in the page format. The flag is
        // captured by value because the handler lives on after this function has returned.
        const auto antwort = [](bool ddg) {
            return [ddg](const Anfrage& a) {
                // The query arrives encoded, so the colon may stand there as %3A and has to be
                // decoded before "site:" can be found. The answer depends on this alone, not on
                // which domains the query names: laden-c and laden-a come back even in tests that
                // list neither or just one of them.
                const bool site = QUrl::fromPercentEncoding(a.abfrage.toUtf8()).contains(QLatin1String("site:"));
                const QStringList ziele =
                    site ? QStringList{QStringLiteral("http://www.laden-c.test/p/vollmilch-77"),
                                       QStringLiteral("http://www.laden-a.test/p/vollmilch-1")}
                         : QStringList{QStringLiteral("http://www.fremdladen.test/p/vollmilch-99")};
                return Antwort::html(ddg ? ddg_seite(ziele) : bing_seite(ziele));
            };
        };
        web->handler(DDG, QStringLiteral("/html/"), antwort(true));
        web->handler(BING, QStringLiteral("/search"), antwort(false));
    }

    // Registers the normal state of all shops and both engines. A test that needs something else
    // calls this first and then registers its own handler for the same host and path, since the
    // later registration is the one that answers.
    void shops_einrichten() {
        // The third link leads to another host that has no handler; ganzer_lauf checks that it is
        // never requested.
        web->handler(A, QStringLiteral("/suche"), [](const Anfrage&) {
            return Antwort::html(suchseite({QStringLiteral("/p/vollmilch-1"), QStringLiteral("/p/vollmilch-2"),
                                            QStringLiteral("http://www.anderswo.test/p/vollmilch-5")}));
        });
        web->handler(A, QStringLiteral("/p/vollmilch-1"), [](const Anfrage&) {
            return Antwort::html(jsonld_seite(s("Hofgut Bio Vollmilch 1 l"), QStringLiteral("1.29"), s("Hofgut")));
        });
        web->handler(A, QStringLiteral("/p/vollmilch-2"), [](const Anfrage&) {
            return Antwort::html(jsonld_seite(s("Hofgut Vollmilch 3,8 % 1 l"), QStringLiteral("1.19"), s("Hofgut")));
        });
        web->handler(B, QStringLiteral("/search"), [](const Anfrage&) {
            return Antwort::html(suchseite({QStringLiteral("/artikel/vollmilch-frisch-4711")}));
        });
        web->handler(B, QStringLiteral("/artikel/vollmilch-frisch-4711"), [](const Anfrage&) {
            return Antwort::html(mikrodaten_seite(s("Bergbauern Frische Vollmilch 1 l"), QStringLiteral("1.49")));
        });
        // Only a product page and no search page: the engines' site query is the only way to reach
        // it.
        web->handler(C, QStringLiteral("/p/vollmilch-77"), [](const Anfrage&) {
            return Antwort::html(jsonld_seite(s("Landliebe Vollmilch 1 l"), QStringLiteral("1.39"), s("Landliebe")));
        });
        // A retailer whose server drops every connection.
        web->handler(D, QStringLiteral("/suche"), [](const Anfrage&) {
            Antwort a;
            a.abbrechen = true;
            return a;
        });
        // Belongs to no configured retailer. It is reached through the open query or, in
        // umleitung_ist_fremd, through a redirect.
        web->handler(FREMD, QStringLiteral("/p/vollmilch-99"), [](const Anfrage&) {
            return Antwort::html(jsonld_seite(s("Weidemilch Vollmilch 1 l"), QStringLiteral("1.59"), s("Weide")));
        });
        maschinen_einrichten();
    }

    // One retailer for each outcome of the search: the first needs a browser although it has a
    // search address, a and b answer, c has no search address and d is unreachable.
    static std::vector<haendler::Haendler> alle_laeden() {
        return {laden(QStringLiteral("metro.de"), QStringLiteral("https://www.metro.de/suche?q={suche}")),
                laden(QStringLiteral("laden-a.test"), QStringLiteral("http://www.laden-a.test/suche?q={suche}")),
                laden(QStringLiteral("laden-b.test"), QStringLiteral("http://www.laden-b.test/search?text={suche}")),
                laden(QStringLiteral("laden-c.test")),
                laden(QStringLiteral("laden-d.test"), QStringLiteral("http://www.laden-d.test/suche?q={suche}"))};
    }

    // The doubled braces make an object with one key, {"begriff": b}, the smallest request the
    // search accepts.
    static Json begriff(const char* b) { return Json{{"begriff", b}}; }

private slots:
    // Qt Test calls this once before the first test, so the word tables are set for every run that
    // follows.
    void initTestCase() { matcher::woerterbuch_setzen(matcher::ABKUERZUNGEN(), matcher::SYNONYME()); }
    // Runs before every test and every data row. Handlers and the request log therefore start
    // empty, and exact counts such as "requested once" hold without subtracting earlier runs.
    void init() {
        netz = std::make_unique<testbib::Netzweb>();
        web = &netz->web;
    }
    // Also runs after a failed test. The borrowed pointer is cleared before its owner goes.
    void cleanup() {
        web = nullptr;
        netz.reset();
    }

    // ---- Request and options -----------------------------------------------------------------

    void begriff_und_artikel_data() {
        // Fixes which form a request takes. A request with just a begriff stays a plain term, even
        // with a brand beside it or when the term is blank; the rows without a begriff, and the
        // one where a bezeichnung stands beside it, are articles, down to the empty object with
        // its empty term.
        QTest::addColumn<QString>("anfrage");
        QTest::addColumn<QString>("term");
        QTest::addColumn<bool>("mit_artikel");
        QTest::newRow("begriff") << s(R"({"begriff": "  Vollmilch 1 l "})") << s("Vollmilch 1 l") << false;
        QTest::newRow("begriff mit marke bleibt begriff")
            << s(R"({"begriff": "Vollmilch", "marke": "Hofgut", "ean": "4001"})") << s("Vollmilch") << false;
        QTest::newRow("leerer begriff") << s(R"({"begriff": "   "})") << QString() << false;
        // The term becomes the trimmed brand followed by the first five words of the name in lower
        // case. The name has six words, so "Karton" is dropped, and the given begriff is ignored.
        QTest::newRow("bezeichnung schlaegt begriff")
            << s(R"({"begriff": "egal", "bezeichnung": "Vollmilch frisch laktosefrei haltbar Flasche Karton", "marke": " Hofgut "})")
            << s("Hofgut vollmilch frisch laktosefrei haltbar flasche") << true;
        QTest::newRow("nur marke") << s(R"({"bezeichnung": "", "marke": "Hofgut"})") << s("Hofgut") << true;
        // With neither name nor brand the number itself becomes the search term.
        QTest::newRow("nur ean") << s(R"({"ean": "4001234567890"})") << s("4001234567890") << true;
        QTest::newRow("nichts") << s(R"({})") << QString() << true;
    }
    // QTEST compares with the column of the current row. For an article the whole request record
    // has to come back unchanged, not just the fields that went into the term.
    void begriff_und_artikel() {
        QFETCH(QString, anfrage);
        const Json satz = basis::json_lesen(anfrage.toStdString());
        const auto [term, artikel] = suchmaschine::_begriff_und_artikel(satz);
        QTEST(term, "term");
        QTEST(artikel.has_value(), "mit_artikel");
        if (artikel) QCOMPARE(*artikel, satz);
    }

    // The limits depend on each other: timeout has a floor of 2, and haendler_timeout follows
    // timeout when missing and never falls below it. A cap that is not given is 25.
    void optionen_data() {
        QTest::addColumn<QString>("optionen");
        QTest::addColumn<double>("timeout");
        QTest::addColumn<double>("haendler_timeout");
        QTest::addColumn<int>("max_treffer");  // -1: no cap
        QTest::newRow("keine") << s("null") << 8.0 << 8.0 << 25;
        // haendler_timeout is missing here and takes the already raised value, so both end at 2
        // and not at the default of 8.
        QTest::newRow("timeout 1 wird 2") << s(R"({"timeout": 1})") << 2.0 << 2.0 << 25;
        QTest::newRow("timeout 2 bleibt") << s(R"({"timeout": 2})") << 2.0 << 2.0 << 25;
        QTest::newRow("frist nicht unter timeout") << s(R"({"timeout": 5, "haendler_timeout": 1})") << 5.0 << 5.0 << 25;
        // A zero is treated like a missing value and gives the default of 8; it is not raised to
        // the floor of 2 as a timeout of 1 is.
        QTest::newRow("null zaehlt als fehlend") << s(R"({"timeout": 0, "haendler_timeout": 0})") << 8.0 << 8.0 << 25;
        QTest::newRow("zahl als text") << s(R"({"timeout": "3.5", "haendler_timeout": "12"})") << 3.5 << 12.0 << 25;
        // An explicit null removes the cap, whereas leaving the key out keeps 25.
        QTest::newRow("ohne deckel") << s(R"({"max_treffer": null})") << 8.0 << 8.0 << -1;
        QTest::newRow("deckel 0") << s(R"({"max_treffer": 0})") << 8.0 << 8.0 << 0;
        // Negative caps become 0, an empty list, and are not taken to mean "no cap".
        QTest::newRow("negativer deckel") << s(R"({"max_treffer": -3})") << 8.0 << 8.0 << 0;
    }
    void optionen() {
        QFETCH(QString, optionen);
        const suchmaschine::Optionen o = suchmaschine::optionen_lesen(basis::json_lesen(optionen.toStdString()));
        QTEST(o.timeout, "timeout");
        QTEST(o.haendler_timeout, "haendler_timeout");
        // The cap is an optional, and -1 stands for its absence. It cannot be mistaken for a real
        // value because negative caps have already been raised to 0.
        QTEST(o.max_treffer ? int(*o.max_treffer) : -1, "max_treffer");
    }

    // An unreadable time limit ends the run before any request.
    void unlesbare_frist_data() {
        // Counterpart to the row "zahl als text": "3.5" is accepted as a number, while a word or a
        // list is an input error and does not fall back to the default.
        QTest::addColumn<QString>("optionen");
        QTest::newRow("timeout text") << s(R"({"timeout": "schnell"})");
        QTest::newRow("frist liste") << s(R"({"haendler_timeout": [1]})");
    }
    void unlesbare_frist() {
        QFETCH(QString, optionen);
        // Shops and engines are ready to answer, so a run that carried on would show up in the
        // log.
        shops_einrichten();
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler,
                                 suchmaschine::suche(begriff("Vollmilch"), alle_laeden(),
                                                     basis::json_lesen(optionen.toStdString())));
        QCOMPARE(web->anfragen().size(), 0);
    }

    // ---- The run -------------------------------------------------------------------------------

    void leerer_begriff() {
        shops_einrichten();
        int aufrufe = 0;
        // The term is only white space and counts as empty after trimming. A null for the options
        // means all defaults.
        const Json e = suchmaschine::suche(begriff(" \t "), alle_laeden(), nullptr,
                                           [&](const QString&, const QString&, int) { ++aufrufe; });
        QCOMPARE(aufrufe, 0);
        QCOMPARE(web->anfragen().size(), 0);
        // Comparing the text rather than single fields also fixes the order of the keys and that
        // haendler_status is an empty object while the two lists are arrays.
        QCOMPARE(basis::json_qtext(e, basis::JsonStil::kompakt),
                 s(R"({"treffer":[],"haendler_status":{},"browser_offen":[],"begriff":""})"));
    }

    // The whole path: shop searches, both web searches, page fetch, reading, scoring, recount.
    void ganzer_lauf_data() {
        // Both rows share all expectations: a callback that throws must not change the result,
        // stop the run or keep later reports from coming.
        QTest::addColumn<bool>("rueckruf_wirft");
        QTest::newRow("rueckruf") << false;
        QTest::newRow("rueckruf wirft") << true;
    }
    void ganzer_lauf() {
        QFETCH(bool, rueckruf_wirft);
        shops_einrichten();
        QStringList berichte;
        // With mindest_punkte at 0 no hit is lost to its score, so the expected addresses do not
        // depend on how the scoring weighs words.
        const Json e = suchmaschine::suche(begriff("Vollmilch"), alle_laeden(), Json{{"mindest_punkte", 0}},
                                           [&](const QString& host, const QString& status, int anzahl) {
                                               berichte << QStringLiteral("%1=%2/%3").arg(host, status).arg(anzahl);
                                               // Thrown after the line was recorded, so the list of
                                               // reports is complete in both rows.
                                               if (rueckruf_wirft) throw basis::Laufzeitfehler(s("kaputt"));
                                           });

        // The browser retailer first, then every other exactly once as its search ended.
        QCOMPARE(berichte.value(0), s("metro.de=braucht_browser/0"));
        // The searches end in no fixed order, so everything after the first report is sorted
        // before the comparison.
        QStringList rest = berichte.mid(1);
        rest.sort();
        QCOMPARE(rest, (QStringList{s("laden-a.test=ok/2"), s("laden-b.test=ok/1"), s("laden-c.test=keine_suche/0"),
                                    s("laden-d.test=nicht_erreichbar/0")}));

        // Statuses after the recount, in report order.
        QStringList status = stand(e);
        QCOMPARE(status.value(0), s("metro.de=braucht_browser/0"));
        status.sort();
        // laden-c keeps keine_suche/0 although one of its pages is among the hits below: the
        // recount does not turn this status into ok, unlike leer in leer_wird_durch_websuche_ok.
        QCOMPARE(status, (QStringList{s("laden-a.test=ok/2"), s("laden-b.test=ok/1"), s("laden-c.test=keine_suche/0"),
                                      s("laden-d.test=nicht_erreichbar/0"), s("metro.de=braucht_browser/0")}));
        QCOMPARE(texte(e["browser_offen"]), QStringList{s("metro.de")});
        QCOMPARE(text(e, "begriff"), s("Vollmilch"));

        // Every product page once, whoever found it; the foreign shop's page is marked.
        QStringList urls = adressen(e);
        urls.sort();
        // Five pages in all: two from a, one from b, one from c through the site query and one
        // from the shop outside the list through the open query.
        QCOMPARE(urls, (QStringList{s("http://www.fremdladen.test/p/vollmilch-99"),
                                    s("http://www.laden-a.test/p/vollmilch-1"), s("http://www.laden-a.test/p/vollmilch-2"),
                                    s("http://www.laden-b.test/artikel/vollmilch-frisch-4711"),
                                    s("http://www.laden-c.test/p/vollmilch-77")}));
        // fremd and angelegt must be exact opposites on every hit, and each of the five pages must
        // have had its price confirmed, whether it came from JSON-LD or from microdata.
        for (const Json& t : e["treffer"]) {
            const bool fremd = text(t, "url").contains(QLatin1String("fremdladen"));
            QCOMPARE(t["fremd"], Json(fremd));
            QCOMPARE(t["angelegt"], Json(!fremd));
            QVERIFY(t["ist_produkt"].get<bool>());
            QVERIFY(t.contains("punkte"));
            QCOMPARE(text(t["_messnachweis"], "status"), s("preis_bestaetigt"));
        }
        // This page was found by A's shop search and by both engines, yet it may be fetched only
        // once.
        QCOMPARE(web->anzahl(A, QStringLiteral("/p/vollmilch-1")), 1);
        QCOMPARE(anfragen_an(QStringLiteral("www.metro.de")), 0);
        QCOMPARE(anfragen_an(QStringLiteral("www.anderswo.test")), 0);
        // Two requests to each engine: one query restricted to the retailers' sites and one open
        // query.
        QCOMPARE(web->anzahl(DDG, QStringLiteral("/html/")), 2);
        QCOMPARE(web->anzahl(BING, QStringLiteral("/search")), 2);
    }

    // The cap cuts the list, not the retailer's count; a filtered-out retailer ends LEER.
    void deckel_und_nachzaehlung() {
        shops_einrichten();
        // The excluded word stands in the name of b's only product, so its ok/1 falls to leer/0 in
        // the recount. The list is cut to one hit, but a still counts both of its own.
        const Json optionen{{"mindest_punkte", 0}, {"max_treffer", 1}, {"fremde_zeigen", false},
                            {"ausschluss", Json::array({"Bergbauern"})}};
        const Json e = suchmaschine::suche(begriff("Vollmilch"),
                                           {laden(QStringLiteral("laden-a.test"), QStringLiteral("http://www.laden-a.test/suche?q={suche}")),
                                            laden(QStringLiteral("laden-b.test"), QStringLiteral("http://www.laden-b.test/search?q={suche}"))},
                                           optionen);
        QCOMPARE(e["treffer"].size(), size_t(1));
        QStringList status = stand(e);
        status.sort();
        QCOMPARE(status, (QStringList{s("laden-a.test=ok/2"), s("laden-b.test=leer/0")}));
        // fremde_zeigen set to false leaves out the open query, the only way to this shop in this
        // setup.
        QCOMPARE(anfragen_an(FREMD), 0);
    }

    // A product link of the retailer that redirects to another site brings that site's page:
    // it is a foreign hit under the address it ended at, and the retailer's count keeps only
    // its own page.
    void umleitung_ist_fremd() {
        shops_einrichten();
        // Replaces the search page from shops_einrichten: the second link is on A's own host, and
        // only fetching it reveals the other site.
        web->handler(A, QStringLiteral("/suche"), [](const Anfrage&) {
            return Antwort::html(suchseite({QStringLiteral("/p/vollmilch-1"), QStringLiteral("/p/vollmilch-weiter")}));
        });
        web->handler(A, QStringLiteral("/p/vollmilch-weiter"), [](const Anfrage&) {
            return Antwort::umleitung(QStringLiteral("http://www.fremdladen.test/p/vollmilch-99"));
        });
        const Json e = suchmaschine::suche(
            begriff("Vollmilch"), {laden(QStringLiteral("laden-a.test"), QStringLiteral("http://www.laden-a.test/suche?q={suche}"))},
            Json{{"mindest_punkte", 0}, {"fremde_zeigen", false}});
        QCOMPARE(web->anzahl(FREMD, QStringLiteral("/p/vollmilch-99")), 1);
        QStringList urls = adressen(e);
        urls.sort();
        // The redirected page stays in the list although fremde_zeigen is false, because it was
        // reached through a link of the retailer. The laden-c page that the site query returns is
        // not there, as c is not configured in this run.
        QCOMPARE(urls, (QStringList{s("http://www.fremdladen.test/p/vollmilch-99"), s("http://www.laden-a.test/p/vollmilch-1")}));
        for (const Json& t : e["treffer"]) {
            const bool fremd = text(t, "url").contains(QLatin1String("fremdladen"));
            QCOMPARE(t["fremd"], Json(fremd));
            QCOMPARE(t["angelegt"], Json(!fremd));
            // The shop name follows the final address, so it changes along with the redirect.
            QCOMPARE(text(t, "shop"), fremd ? s("fremdladen.test") : s("laden-a.test"));
        }
        // The search found two links, but one ended at another site: the count falls to 1.
        QCOMPARE(stand(e), QStringList{s("laden-a.test=ok/1")});
    }

    // A retailer whose own search found nothing is reported "leer"; when the web search brings
    // one of its pages and that is kept, the recount makes it "ok" with that hit.
    void leer_wird_durch_websuche_ok() {
        shops_einrichten();
        // Takes away A's own product links; the page can now be found only through the engines'
        // site query.
        web->handler(A, QStringLiteral("/suche"), [](const Anfrage&) { return Antwort::html(suchseite({})); });
        Berichte berichte;
        const Json e = suchmaschine::suche(
            begriff("Vollmilch"), {laden(QStringLiteral("laden-a.test"), QStringLiteral("http://www.laden-a.test/suche?q={suche}"))},
            Json{{"mindest_punkte", 0}, {"fremde_zeigen", false}}, std::ref(berichte));
        // The report was given when the shop search ended and is not repeated or corrected later.
        // Only the status in the result shows the recount.
        QCOMPARE(berichte.liste(), QStringList{s("laden-a.test=leer/0")});
        QCOMPARE(adressen(e), QStringList{s("http://www.laden-a.test/p/vollmilch-1")});
        QCOMPARE(stand(e), QStringList{s("laden-a.test=ok/1")});
    }

    // A stop while the web-search engines drip their answers ends the search at once, not at
    // the engines' own limits.
    void abbruch_waehrend_die_maschinen_tropfen() {
        shops_einrichten();
        // A large body sent slowly, so the answers are still on their way when the stop comes.
        const auto tropfend = [](const Anfrage&) {
            Antwort a = Antwort::html(QString(100'000, QLatin1Char(' ')));
            a.tropfen_ms = 100;
            return a;
        };
        web->handler(DDG, QStringLiteral("/html/"), tropfend);
        web->handler(BING, QStringLiteral("/search"), tropfend);
        // Set by the test thread and read by the run. It is declared before the future, whose
        // destructor waits for the run to end, so the flag outlives every read of it.
        std::atomic<bool> stopp{false};
        auto ergebnis = std::async(std::launch::async, [&stopp] {
            return suchmaschine::suche(
                begriff("Vollmilch"),
                {laden(QStringLiteral("laden-a.test"), QStringLiteral("http://www.laden-a.test/suche?q={suche}"))},
                Json{{"mindest_punkte", 0}, {"haendler_timeout", 8}}, {}, [&stopp] { return stopp.load(); });
        });
        // Waits until two engine requests have been logged, so that the stop falls into their
        // answers and not before them.
        QTRY_VERIFY_WITH_TIMEOUT(anfragen_an(DDG) + anfragen_an(BING) == 2, 20'000);
        stopp = true;
        // Five seconds is deliberately less than the haendler_timeout of 8: a run that merely
        // reached that limit would be too late here.
        QCOMPARE(ergebnis.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        const Json e = ergebnis.get();
        QVERIFY(e["treffer"].empty());
        // Stopped before the page fetch, so the product page A's search offers was never requested
        // and the list is empty.
        QCOMPARE(web->anzahl(A, QStringLiteral("/p/vollmilch-1")), 0);
    }

    // Two entries of one registrable domain make one driver, the later one's, reported once.
    void unterdomains_fallen_zusammen() {
        shops_einrichten();
        web->handler(A, QStringLiteral("/suche2"), [](const Anfrage&) {
            return Antwort::html(suchseite({QStringLiteral("/p/vollmilch-2")}));
        });
        Berichte berichte;
        const Json e = suchmaschine::suche(
            begriff("Vollmilch"),
            {laden(QStringLiteral("www.laden-a.test"), QStringLiteral("http://www.laden-a.test/suche?q={suche}")),
             laden(QStringLiteral("laden-d.test")),
             laden(QStringLiteral("shop.laden-a.test"), QStringLiteral("http://www.laden-a.test/suche2?q={suche}"))},
            Json{{"mindest_punkte", 0}, {"fremde_zeigen", false}}, std::ref(berichte));
        // The search address of the later entry is the one in use; that of the first is never
        // asked.
        QCOMPARE(web->anzahl(A, QStringLiteral("/suche")), 0);
        QCOMPARE(web->anzahl(A, QStringLiteral("/suche2")), 1);
        QStringList liste = berichte.liste();
        liste.sort();
        QCOMPARE(liste, (QStringList{s("laden-a.test=ok/1"), s("laden-d.test=keine_suche/0")}));
        QCOMPARE(e["haendler_status"].size(), size_t(2));
        // The merged driver keeps the first entry's place: the site query names it first.
        QString frage;
        // With fremde_zeigen false there is just the site query to look at. The plus signs are
        // turned into spaces before decoding, since afterwards an encoded plus could no longer be
        // told from a space.
        for (const Anfrage& a : web->anfragen())
            if (a.host == DDG) frage = QUrl::fromPercentEncoding(a.abfrage.toUtf8().replace('+', ' '));
        QVERIFY2(frage.contains(s("site:laden-a.test OR site:laden-d.test")), qPrintable(frage));
    }

    void ohne_haendler_data() {
        QTest::addColumn<bool>("fremde");
        QTest::newRow("offene suche") << true;
        QTest::newRow("nichts") << false;
    }
    void ohne_haendler() {
        QFETCH(bool, fremde);
        shops_einrichten();
        int aufrufe = 0;
        // With an empty list there is no domain for a site query, so the open query is all that
        // can be asked, and fremde_zeigen decides whether it is.
        const Json e = suchmaschine::suche(begriff("Vollmilch"), {}, Json{{"mindest_punkte", 0}, {"fremde_zeigen", fremde}},
                                           [&](const QString&, const QString&, int) { ++aufrufe; });
        QCOMPARE(aufrufe, 0);
        QVERIFY(e["haendler_status"].empty());
        QVERIFY(e["browser_offen"].empty());
        if (!fremde) {
            QVERIFY(e["treffer"].empty());
            QCOMPARE(web->anfragen().size(), 0);
            return;
        }
        QCOMPARE(adressen(e), QStringList{s("http://www.fremdladen.test/p/vollmilch-99")});
        QCOMPARE(e["treffer"][0]["fremd"], Json(true));
        // One request to the engine instead of the two in ganzer_lauf, since the site query is
        // missing.
        QCOMPARE(web->anzahl(DDG, QStringLiteral("/html/")), 1);
    }

    // When every retailer needs a browser, only they are reported, in list order.
    void nur_browserhaendler() {
        shops_einrichten();
        Berichte berichte;
        // The first entry has no search address and is still reported as braucht_browser, not
        // keine_suche: needing a browser is decided first. The second is given with www and
        // reported without it.
        const Json e = suchmaschine::suche(begriff("Vollmilch"),
                                           {laden(QStringLiteral("selgros.de")), laden(QStringLiteral("www.metro.de"))},
                                           Json{{"fremde_zeigen", false}}, std::ref(berichte));
        // Not sorted before the comparison, because here the order of the list is part of what is
        // checked.
        QCOMPARE(berichte.liste(), (QStringList{s("selgros.de=braucht_browser/0"), s("metro.de=braucht_browser/0")}));
        QCOMPARE(texte(e["browser_offen"]), (QStringList{s("selgros.de"), s("metro.de")}));
        QCOMPARE(web->anfragen().size(), 0);
    }

    // A retailer's own cookies go with the pages credited to it, also those the engines found
    // on its host, and never to a shop outside the list.
    void cookies_nur_beim_haendler() {
        const QString hit = QStringLiteral("www.hit.de");
        web->handler(hit, QStringLiteral("/suche"), [](const Anfrage&) {
            return Antwort::html(suchseite({QStringLiteral("/p/vollmilch-3")}));
        });
        // The first page is linked by the shop search, the second is known only to the engines, so
        // both ways to a page of the retailer are covered.
        for (const char* pfad : {"/p/vollmilch-3", "/p/vollmilch-4"})
            web->handler(hit, QString::fromLatin1(pfad), [](const Anfrage&) {
                return Antwort::html(jsonld_seite(s("Hit Vollmilch 1 l"), QStringLiteral("1.09"), s("Hit")));
            });
        web->handler(FREMD, QStringLiteral("/p/vollmilch-99"), [](const Anfrage&) {
            return Antwort::html(jsonld_seite(s("Weidemilch Vollmilch 1 l"), QStringLiteral("1.59"), s("Weide")));
        });
        // Gives the same two targets to every query, restricted or open, so a page of the retailer
        // and a foreign one always arrive together.
        const auto antwort = [](bool ddg) {
            return [ddg](const Anfrage&) {
                const QStringList ziele{QStringLiteral("http://www.hit.de/p/vollmilch-4"),
                                        QStringLiteral("http://www.fremdladen.test/p/vollmilch-99")};
                return Antwort::html(ddg ? ddg_seite(ziele) : bing_seite(ziele));
            };
        };
        web->handler(DDG, QStringLiteral("/html/"), antwort(true));
        web->handler(BING, QStringLiteral("/search"), antwort(false));

        const Json e = suchmaschine::suche(begriff("Vollmilch"),
                                           {laden(QStringLiteral("hit.de"), QStringLiteral("http://www.hit.de/suche?q={suche}"))},
                                           Json{{"mindest_punkte", 0}});
        QCOMPARE(e["treffer"].size(), size_t(3));
        // Sorts the product page requests by whether they carried the consent cookie. Neither the
        // handlers nor laden() set one, so it comes from the search itself. Search pages and
        // engine requests are skipped.
        QStringList mit, ohne;
        for (const Anfrage& a : web->anfragen()) {
            if (a.methode != QLatin1String("GET") || !a.pfad.startsWith(QLatin1String("/p/"))) continue;
            const QString ziel = a.host + a.pfad;
            (a.kopf.wert(QStringLiteral("Cookie")).contains(QLatin1String("cookieConsent=true")) ? mit : ohne) << ziel;
        }
        mit.sort();
        QCOMPARE(mit, (QStringList{s("www.hit.de/p/vollmilch-3"), s("www.hit.de/p/vollmilch-4")}));
        // Compared as whole lists, so this also shows that every page was fetched only once
        // although both engines named it.
        QCOMPARE(ohne, QStringList{s("www.fremdladen.test/p/vollmilch-99")});
    }

    // ---- Cancel and deadlines ------------------------------------------------------------------

    // Cancelled before the retailer search: only the browser retailers were reported.
    void abbruch_vor_beginn() {
        shops_einrichten();
        Berichte berichte;
        // The stop condition is true from the first question on. The browser retailer is reported
        // regardless, because that needs no search.
        const Json e = suchmaschine::suche(begriff("Vollmilch"), alle_laeden(), nullptr, std::ref(berichte), [] { return true; });
        QCOMPARE(berichte.liste(), QStringList{s("metro.de=braucht_browser/0")});
        QCOMPARE(stand(e), QStringList{s("metro.de=braucht_browser/0")});
        QVERIFY(e["treffer"].empty());
        QCOMPARE(web->anfragen().size(), 0);
    }

    // Cancelled during the retailer search: the open search gets no report, nothing further is
    // asked or fetched.
    void abbruch_in_der_haendlersuche() {
        shops_einrichten();
        // Holds back b's answer, so only a can finish and the moment of the stop is fixed. Shared
        // ownership, because the handler and every answer it creates keep the gate too.
        auto tor = std::make_shared<testbib::Tor>();
        web->handler(B, QStringLiteral("/search"), [tor](const Anfrage&) {
            Antwort a = Antwort::html(suchseite({QStringLiteral("/artikel/vollmilch-frisch-4711")}));
            a.tor = tor;
            return a;
        });
        Berichte berichte;
        std::atomic<int> gefragt{0};
        const Json e = suchmaschine::suche(
            begriff("Vollmilch"),
            {laden(QStringLiteral("laden-a.test"), QStringLiteral("http://www.laden-a.test/suche?q={suche}")),
             laden(QStringLiteral("laden-b.test"), QStringLiteral("http://www.laden-b.test/search?q={suche}"))},
            nullptr, std::ref(berichte), [&] {
                // Stops as soon as a's report is there. The counter is checked at the end and
                // shows that the condition was really asked during the run.
                ++gefragt;
                return berichte.hat(s("laden-a.test=ok/2"));
            });
        // Opened only after the run has returned, which proves that it did not wait for b; the
        // held request can then finish.
        tor->oeffnen();
        QCOMPARE(berichte.liste(), QStringList{s("laden-a.test=ok/2")});
        // b is missing altogether and not entered as nicht_erreichbar: a search broken off by the
        // stop gives no status.
        QCOMPARE(stand(e), QStringList{s("laden-a.test=ok/2")});
        QVERIFY(e["treffer"].empty());
        QCOMPARE(anfragen_an(DDG) + anfragen_an(BING), 0);
        QCOMPARE(web->anzahl(A, QStringLiteral("/p/vollmilch-1")), 0);
        QVERIFY(gefragt.load() > 0);
    }

    // Cancelled while one host's pages are still held: the batches taken before stay, are read
    // and scored; the held retailer keeps no hit.
    void abbruch_im_seitenabruf() {
        shops_einrichten();
        const QString zaeh = QStringLiteral("www.zaeh.test");
        auto tor = std::make_shared<testbib::Tor>();
        web->handler(zaeh, QStringLiteral("/suche"), [](const Anfrage&) {
            return Antwort::html(suchseite({QStringLiteral("/p/vollmilch-8")}));
        });
        web->handler(zaeh, QStringLiteral("/p/vollmilch-8"), [tor](const Anfrage&) {
            Antwort a = Antwort::html(jsonld_seite(s("Zäh Vollmilch 1 l"), QStringLiteral("1.99"), s("Zäh")));
            a.tor = tor;
            return a;
        });
        // Asked on the run's own thread (this one) once A's pages are out and the other page is
        // held: the first two answers let the run take A's finished batch, then it stops.
        const auto lauf = std::this_thread::get_id();
        int danach = 0;
        const auto abbruch = [&] {
            if (std::this_thread::get_id() != lauf) return false;
            const bool a_fertig = web->anzahl(A, QStringLiteral("/p/vollmilch-1")) == 1 &&
                                  web->anzahl(A, QStringLiteral("/p/vollmilch-2")) == 1;
            // Both states have to hold before counting starts: a's two pages were requested, and
            // the other host's page is waiting at the gate.
            if (!a_fertig || tor->wartende() == 0) return false;
            // The first two calls count to 1 and 2 and return false; the third reaches 3 and stops
            // the run.
            return ++danach > 2;
        };
        QElapsedTimer dauer;
        dauer.start();
        const Json e = suchmaschine::suche(
            begriff("Vollmilch"),
            {laden(QStringLiteral("laden-a.test"), QStringLiteral("http://www.laden-a.test/suche?q={suche}")),
             laden(QStringLiteral("zaeh.test"), QStringLiteral("http://www.zaeh.test/suche?q={suche}"))},
            Json{{"mindest_punkte", 0}, {"fremde_zeigen", false}, {"haendler_timeout", 60}}, {}, abbruch);
        // It did not wait for the held batch's own limit.
        const qint64 ms = dauer.elapsed();
        tor->oeffnen();
        QVERIFY2(ms < 30000, qPrintable(QString::number(ms)));
        QStringList urls = adressen(e);
        urls.sort();
        QCOMPARE(urls, (QStringList{s("http://www.laden-a.test/p/vollmilch-1"), s("http://www.laden-a.test/p/vollmilch-2")}));
        // Scoring still takes place after a stop, for the pages that were already in.
        for (const Json& t : e["treffer"]) QVERIFY(t.contains("punkte"));
        QStringList status = stand(e);
        status.sort();
        // The held retailer ends as leer and not as nicht_erreichbar: its search was answered,
        // only the page never arrived.
        QCOMPARE(status, (QStringList{s("laden-a.test=ok/2"), s("zaeh.test=leer/0")}));
    }

    // Seven slow retailers: six searches start and one waits. At the deadline all seven are
    // unreachable; the waiting one never sent a request. The clock is the test's.
    void frist_ab_einreichung() {
        maschinen_einrichten();
        // One gate for all seven hosts, so wartende() counts how many searches are under way at
        // the same time.
        auto tor = std::make_shared<testbib::Tor>();
        std::vector<haendler::Haendler> liste;
        for (int i = 1; i <= 7; ++i) {
            const QString host = QStringLiteral("www.langsam-%1.test").arg(i);
            web->handler(host, QStringLiteral("/suche"), [tor](const Anfrage&) {
                Antwort a = Antwort::html(suchseite({}));
                a.tor = tor;
                return a;
            });
            liste.push_back(laden(QStringLiteral("langsam-%1.test").arg(i), QStringLiteral("http://%1/suche?q={suche}").arg(host)));
        }
        // Has to exist before the run starts, because the deadlines are measured on this clock.
        basis::TestUhr uhr;
        Berichte berichte;
        Json e;
        // The run gets its own thread so that the test can move the clock meanwhile. It writes e,
        // which is read only after join().
        std::thread lauf([&] {
            e = suchmaschine::suche(begriff("Vollmilch"), liste, Json{{"fremde_zeigen", false}}, std::ref(berichte));
        });
        const bool sechs = testbib::warten_bis([&] { return tor->wartende() == 6; });
        bool alle = false;
        if (sechs) {
            QCOMPARE(berichte.liste().size(), 0);
            // Moves the clock on by 1000 at every poll until all seven reports are in, so the test
            // does not sit through the real limit. The seventh search never got a slot, and its
            // time must still run out along with the others, counted from when it was submitted.
            alle = testbib::warten_bis([&] {
                uhr.vorspulen(1000);
                return berichte.liste().size() == 7;
            });
        }
        // Releases the six held requests so that the run can finish and join() returns.
        tor->oeffnen();
        lauf.join();
        // Both flags are checked only after the join: a failing QVERIFY leaves the function at
        // once, and destroying a thread that is still joinable would end the whole test program.
        QVERIFY(sechs);
        QVERIFY(alle);
        for (int i = 1; i <= 7; ++i)
            QVERIFY(berichte.hat(QStringLiteral("langsam-%1.test=nicht_erreichbar/0").arg(i)));
        // Searches start in list order, so the seventh host is the one that was left waiting.
        QCOMPARE(anfragen_an(QStringLiteral("www.langsam-7.test")), 0);
        QVERIFY(e["treffer"].empty());
    }
};

// Runs the tests with a core application, without any window system. The include after it is
// required because a class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestLauf)
#include "test_lauf.moc"

// The market search run in a real view against the test web: retailers with a search address
// and one with only a home page (the term typed into its field), hits collected and filtered,
// a login wall noted, a page that never finishes loading, cancelling, late answers, a
// renderer crash and the security-check pause. The program clock runs on a test clock, so
// settle delays, re-reads and deadlines pass in no time.
#include "bib/testdaten.h"
#include "marktsuche/marktsuche_dialog.h"

#include "basis/fremdhosts.h"
#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "bib/pumpen.h"
#include "bib/webtest.h"
#include "browser/cookies.h"
#include "browser/profile.h"
#include "browser/seite.h"
#include "db/datenbank.h"
#include "http/http.h"
#include "marktsuche/treffer.h"
#include "rewe_http/rewe_http.h"

#include <QCheckBox>
#include <QDateTime>
#include <QNetworkCookie>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QElapsedTimer>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QSet>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QThreadPool>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <QFile>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace marktsuche {

namespace {
QString s(const char* text) { return QString::fromUtf8(text); }
const QString DATEN = testbib::testdaten(u"/marktsuche_lauf/");
const QString MASCHINE = basis::fremdhosts::GOOGLE.toString();
// The version of the price the search page of fremdpreis.test reads from its interface host:
// its hit costs 1.79 + that many euros.
std::atomic<int> fremdpreis_stand{0};
// Whether the engine answers with its robot check instead of the result page.
std::atomic<bool> mit_captcha{false};
// Whether the chain's product list answers after the profile's cookie "p" (see kette_seite).
std::atomic<bool> kette_je_profil{false};
// The results the engine lists for laden-v.test, each on the retailer.
constexpr int V_ERGEBNISSE = 8;
// Guards what the test sets for the server thread below.
std::mutex tor_sperre;
// Gates for the chain's product list (every fetch, or the browser's fetches only) and for the
// hanging retailer's search page; null lets the answer through at once.
std::shared_ptr<testbib::Tor> kette_tor;
std::shared_ptr<testbib::Tor> kette_browser_tor;
std::shared_ptr<testbib::Tor> haengt_tor;
std::shared_ptr<testbib::Tor> z_tor;
std::shared_ptr<testbib::Tor> a_tor;
std::shared_ptr<testbib::Tor> tor_von(const std::shared_ptr<testbib::Tor>& tor) {
    const std::lock_guard<std::mutex> halten(tor_sperre);
    return tor;
}
void tor_setzen(std::shared_ptr<testbib::Tor>& tor, std::shared_ptr<testbib::Tor> neu) {
    const std::lock_guard<std::mutex> halten(tor_sperre);
    tor = std::move(neu);
}
// The chain's product list as a profile sees it: tiles without price, so that no page ends
// the read early; "eins" shows one fitting tile, "zwei" and "drei" two different ones each,
// "preis" one tile with a price.
QString kette_seite(const QString& cookie) {
    QString wer;
    int anzahl = 0;
    bool mit_preis = false;
    if (cookie.contains(QStringLiteral("p=preis"))) {
        wer = QStringLiteral("Preis");
        anzahl = 1;
        mit_preis = true;
    } else if (cookie.contains(QStringLiteral("p=eins"))) {
        wer = QStringLiteral("Eins");
        anzahl = 1;
    } else if (cookie.contains(QStringLiteral("p=zwei"))) {
        wer = QStringLiteral("Zwei");
        anzahl = 2;
    } else if (cookie.contains(QStringLiteral("p=drei"))) {
        wer = QStringLiteral("Drei");
        anzahl = 2;
    }
    QString html = QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"></head><body><main>");
    for (int i = 1; i <= anzahl; ++i) {
        const QString id = QString::number(300 + i);
        html += QStringLiteral("<div id=\"plr-%1\"><a href=\"/shop/p/hafermilch-%2-%3/%1\"><h4 id=\"plr-%1-title\">"
                               "Hafermilch %4 %3</h4></a>%5</div>")
                    .arg(id, wer.toLower(), QString::number(i), wer,
                         mit_preis ? QStringLiteral("<div id=\"plr-%1-price\">1,29 €</div>").arg(id) : QString());
    }
    return html + QStringLiteral("</main></body></html>");
}
// The plain request without the browser carries the plain client's own user agent; the
// engine's pages send the engine's agent, which the profiles strip of "QtWebEngine".
bool schlicht(const testbib::Anfrage& anfrage) { return anfrage.kopf.wert(QStringLiteral("User-Agent")) == rewe_http::UA; }
QByteArray lesen(const QString& pfad) {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

class TestWebMarktsucheLauf : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<db::Datenbank> datenbank;
    std::unique_ptr<basis::TestUhr> uhr;
    // The questions at the end of a run (logins to prepare) get their default answers.
    std::unique_ptr<testbib::Antworten> antworten;

    void haendler(const QString& domain, const QString& name, const QString& such_url) {
        db::Datenbank::Haendlerangaben a;
        a.name = name;
        if (!such_url.isEmpty()) a.such_url = such_url;
        a.eigen = 0;
        a.im_vergleich = 1;
        datenbank->haendler_setzen(domain, a);
    }
    std::unique_ptr<MarktSucheDialog> dialog(const QStringList& angekreuzt) {
        auto d = std::make_unique<MarktSucheDialog>(*datenbank, nullptr, std::nullopt, false,
                                                    MarktSucheDialog::Beschriftung{}, s("Hafermilch"));
        for (const auto& [domain, kreuz] : d->kreuze) kreuz->setChecked(angekreuzt.contains(domain));
        return d;
    }
    // Lets real page work and the test clock run together until `fertig` holds: the program
    // clock moves `schritt_ms` per round, and keeps to real time while a page of the dialog
    // loads (see testbib::pumpen). `gehalten` names a page the test holds back on purpose.
    // However slow a load on a busy machine, the clock stays short of the fallback that reads
    // a page whose load has not ended (a round's step may come on top): the cases about that
    // fallback move the clock to it themselves.
    bool treiben(const std::function<bool()>& fertig, int schritt_ms = 100,
                 std::function<bool(const QWebEnginePage&)> gehalten = {}) {
        testbib::Pumpart art;
        art.zeit_ms = 90000;
        art.schritt = schritt_ms;
        art.gehalten = std::move(gehalten);
        art.laden_hoechstens = std::max(0, MarktSucheDialog::RUECKFALL_MS - schritt_ms - 200);
        return testbib::pumpen(*uhr, fertig, art);
    }
    static QString zeile(const MarktSucheDialog& d, const QString& domain) {
        const QListWidgetItem* e = d._status_zeilen.value(domain, nullptr);
        return e ? e->text() : QString();
    }
    static bool erledigt(const MarktSucheDialog& d, const QString& domain) {
        const QString z = zeile(d, domain);
        return !z.isEmpty() && !z.startsWith(s("…"));
    }
    static int treffer_bei(const MarktSucheDialog& d, const QString& domain) {
        int n = 0;
        for (const auto& h : d.treffer) n += shop(h) == domain ? 1 : 0;
        return n;
    }

private slots:
    void initTestCase() {
        auto& web = testbib::testweb();
        // The first retailer's search page may wait at a gate.
        static const QByteArray a_suche = lesen(DATEN + s("a_suche.html"));
        web.handler(s("www.laden-a.test"), s("/suche.html"), [](const testbib::Anfrage&) {
            auto a = testbib::Antwort::html(QString::fromUtf8(a_suche));
            a.tor = tor_von(a_tor);
            return a;
        });
        web.datei(s("www.laden-b.test"), s("/suche.html"), DATEN + s("b_suche.html"));
        web.datei(s("www.preisladen.test"), s("/suche.html"), DATEN + s("e_suche.html"));
        web.datei(s("www.laden-c.test"), s("/"), DATEN + s("c_start.html"));
        web.datei(s("www.laden-c.test"), s("/suche"), DATEN + s("c_ergebnis.html"));
        web.datei(s("www.grosshandel.test"), s("/suche.html"), DATEN + s("g_suche.html"));
        web.datei(s("www.laden-x.test"), s("/p/hafer-x1"), DATEN + s("x_hafer1.html"));
        web.datei(s("www.laden-x.test"), s("/p/hafer-x2"), DATEN + s("x_hafer2.html"));
        static const QByteArray ergebnis = lesen(DATEN + s("x_maschine.html"));
        static const QByteArray captcha = lesen(testbib::testdaten(u"/marktsuche/suchmaschine/captcha.html"));
        static const QByteArray ergebnis_y = lesen(DATEN + s("y_maschine.html"));
        // Each retailer has its own result list; the query names the retailer's site.
        web.handler(MASCHINE, s("/search"), [](const testbib::Anfrage& a) {
            const QString frage = QUrlQuery(a.abfrage).queryItemValue(s("q"), QUrl::FullyDecoded);
            if (mit_captcha) return testbib::Antwort::html(QString::fromUtf8(captcha));
            if (frage.contains(s("site:laden-y.test"))) return testbib::Antwort::html(QString::fromUtf8(ergebnis_y));
            if (frage.contains(s("site:laden-u.test")))
                return testbib::Antwort::html(
                    s("<!doctype html><html><body><div id=\"suche\">"
                      "<div class=\"g\"><a href=\"https://www.laden-u.test/p/u1\"><h3>Hafermilch U 1</h3></a></div>"
                      "<div class=\"g\"><a href=\"https://www.laden-u.test/p/u2\"><h3>Hafermilch U 2</h3></a></div>"
                      "</div></body></html>"));
            if (frage.contains(s("site:laden-v.test"))) {
                QString html = s("<!doctype html><html><body><div id=\"suche\">");
                for (int i = 1; i <= V_ERGEBNISSE; ++i)
                    html += s("<div class=\"g\"><a href=\"https://www.laden-v.test/p/v%1\"><h3>Hafermilch V %1</h3></a></div>")
                                .arg(i);
                return testbib::Antwort::html(html + s("</div></body></html>"));
            }
            return testbib::Antwort::html(QString::fromUtf8(ergebnis));
        });
        web.datei(s("www.laden-y.test"), s("/p/hafer-y1"), DATEN + s("y_hafer1.html"));
        web.datei(s("www.laden-y.test"), s("/p/hafer-y2"), DATEN + s("y_hafer2.html"));
        web.datei(s("www.laden-y.test"), s("/p/hafer-y1-aktion"), DATEN + s("y_hafer1_aktion.html"));
        // Two opened pages whose product names no address of its own.
        for (int i = 1; i <= 2; ++i)
            web.handler(s("www.laden-u.test"), s("/p/u%1").arg(i), [i](const testbib::Anfrage&) {
                return testbib::Antwort::html(
                    s("<!doctype html><html><head><meta charset=\"utf-8\"><script type=\"application/ld+json\">"
                      "{\"@context\": \"https://schema.org\", \"@type\": \"Product\", \"name\": \"Hafermilch U %1\", "
                      "\"offers\": {\"@type\": \"Offer\", \"price\": \"1.2%1\"}}</script></head><body><p>Hafermilch U %1</p>"
                      "</body></html>")
                        .arg(i));
            });
        for (int i = 1; i <= V_ERGEBNISSE; ++i) {
            const QString pfad = s("/p/v%1").arg(i);
            web.handler(s("www.laden-v.test"), pfad, [i, pfad](const testbib::Anfrage&) {
                const QString name = s("Hafermilch V %1").arg(i);
                return testbib::Antwort::html(
                    s("<!doctype html><html><head><meta charset=\"utf-8\"><title>%1</title><script "
                      "type=\"application/ld+json\">{\"@context\": \"https://schema.org\", \"@type\": \"Product\", "
                      "\"name\": \"%1\", \"url\": \"https://www.laden-v.test%2\", \"offers\": {\"@type\": "
                      "\"Offer\", \"price\": \"1.%3\"}}</script></head><body><h1>%1</h1></body></html>")
                        .arg(name, pfad, QString::number(10 + i)));
            });
        }
        // The page counts each press of its consent button. With a gate set, its search page
        // shows a picture held at that gate: the page is there, its load does not end.
        static const QByteArray z_suche = lesen(DATEN + s("z_suche.html"));
        web.handler(s("www.laden-z.test"), s("/suche.html"), [](const testbib::Anfrage&) {
            QString html = QString::fromUtf8(z_suche);
            if (tor_von(z_tor)) html.replace(s("</body>"), s("<img src=\"/bild.png\"></body>"));
            return testbib::Antwort::html(html);
        });
        web.handler(s("www.laden-z.test"), s("/bild.png"), [](const testbib::Anfrage&) {
            testbib::Antwort a = testbib::Antwort::status_nur(404);
            a.tor = tor_von(z_tor);
            return a;
        });
        web.datei(s("www.laden-z.test"), s("/"), DATEN + s("z_start.html"));
        web.handler(s("www.laden-z.test"), s("/klick"), [](const testbib::Anfrage&) {
            return testbib::Antwort::text(s("ok"));
        });
        // The engine's redirect links lead on to their target, as the real ones do.
        web.handler(MASCHINE, s("/url"), [](const testbib::Anfrage& a) {
            return testbib::Antwort::umleitung(QUrlQuery(a.abfrage).queryItemValue(s("q"), QUrl::FullyDecoded));
        });
        web.datei(s("www.laden-s.test"), s("/suche.html"), DATEN + s("s_spaet.html"));
        // A shop whose pages load but list nothing: search page, home page with a field, result.
        for (const char* pfad : {"/leer.html", "/suche"})
            web.handler(s("www.laden-l.test"), s(pfad), [](const testbib::Anfrage&) {
                return testbib::Antwort::html(s("<!doctype html><html><body><p>Keine Treffer.</p></body></html>"));
            });
        web.datei(s("www.laden-l.test"), s("/"), DATEN + s("c_start.html"));
        // One product page named three ways on one result page.
        web.handler(s("www.laden-w.test"), s("/suche.html"), [](const testbib::Anfrage&) {
            QString liste;
            for (const char* adresse : {"http://www.laden-w.test/p/w", "https://laden-w.test/p/w/",
                                        "http://www.laden-w.test/p/w#bewertungen"})
                liste += s("%1{\"@type\": \"ListItem\", \"item\": {\"@type\": \"Product\", \"name\": "
                           "\"Hafermilch W 1 l\", \"url\": \"%2\", \"offers\": {\"@type\": \"Offer\", "
                           "\"price\": \"1.39\"}}}")
                             .arg(liste.isEmpty() ? QString() : s(", "), s(adresse));
            return testbib::Antwort::html(
                s("<!doctype html><html><head><meta charset=\"utf-8\"><script type=\"application/ld+json\">"
                  "{\"@context\": \"https://schema.org\", \"@type\": \"ItemList\", \"itemListElement\": [%1]}"
                  "</script></head><body><p>Suchergebnisse</p></body></html>")
                    .arg(liste));
        });
        static const QByteArray kette = lesen(DATEN + s("kette.html"));
        // The browser's gate holds the browser's fetches only; the plain request passes it.
        web.handler(basis::fremdhosts::REWE_SHOP, s("/shop/productList"), [](const testbib::Anfrage& anfrage) {
            auto a = testbib::Antwort::html(kette_je_profil ? kette_seite(anfrage.kopf.wert(s("Cookie")))
                                                            : QString::fromUtf8(kette));
            a.tor = tor_von(kette_tor);
            if (!a.tor && !schlicht(anfrage)) a.tor = tor_von(kette_browser_tor);
            return a;
        });
        // Sets the cookie given as `c` in the profile that loads it.
        web.handler(basis::fremdhosts::REWE_SHOP, s("/setzen"), [](const testbib::Anfrage& anfrage) {
            auto a = testbib::Antwort::html(s("<p>gesetzt</p>"));
            a.cookies << QUrlQuery(anfrage.abfrage).queryItemValue(s("c"), QUrl::FullyDecoded) + s("; Path=/");
            return a;
        });
        // Plain requests go through the test web too.
        http::netzhaken_setzen(web.proxy_adresse(), web.ca_pem());
        // Held at its gate as long as a test wants; without one, far beyond any deadline.
        web.handler(s("www.haengt.test"), s("/suche.html"), [](const testbib::Anfrage&) {
            auto a = testbib::Antwort::html(
                s("<html><head><script type=\"application/ld+json\">{\"@context\": \"https://schema.org\", "
                  "\"@type\": \"Product\", \"name\": \"Hafermilch spät\", \"url\": "
                  "\"http://www.haengt.test/p/hafer\", \"offers\": {\"@type\": \"Offer\", \"price\": "
                  "\"1.09\"}}</script></head><body>spät</body></html>"));
            a.tor = tor_von(haengt_tor);
            if (!a.tor) a.verzoegerung_ms = 120000;
            return a;
        });
    }
    void cleanupTestCase() { http::netzhaken_setzen(QString(), QByteArray()); }
    void init() {
        testbib::testweb().anfragen_leeren();
        ordner = std::make_unique<testbib::Datenordner>();
        datenbank = std::make_unique<db::Datenbank>(ordner->datei(s("roaming/test.db")));
        datenbank->einstellung_setzen(s("markt_onboarding"), "1");
        datenbank->einstellung_setzen(s("markt_laender_eingerichtet"), "CH");
        haendler(s("laden-a.test"), s("A Laden"), s("http://www.laden-a.test/suche.html?q={suche}"));
        haendler(s("laden-b.test"), s("B Laden"), s("http://www.laden-b.test/suche.html?q={suche}"));
        haendler(s("laden-c.test"), s("C Laden"), QString());
        haendler(s("grosshandel.test"), s("D Grosshandel"), s("http://www.grosshandel.test/suche.html?q={suche}"));
        haendler(s("laden-x.test"), s("X Laden"), s("http://www.laden-x.test/leer.html?q={suche}"));
        mit_captcha = false;
        kette_je_profil = false;
        tor_setzen(kette_tor, nullptr);
        tor_setzen(kette_browser_tor, nullptr);
        tor_setzen(haengt_tor, nullptr);
        tor_setzen(z_tor, nullptr);
        tor_setzen(a_tor, nullptr);
        haendler(s("laden-y.test"), s("Y Laden"), s("http://www.laden-y.test/leer.html?q={suche}"));
        haendler(s("laden-v.test"), s("V Laden"), s("http://www.laden-v.test/leer.html?q={suche}"));
        haendler(s("laden-u.test"), s("U Laden"), s("http://www.laden-u.test/leer.html?q={suche}"));
        haendler(s("laden-z.test"), s("Z Laden"), s("http://www.laden-z.test/suche.html?q={suche}"));
        haendler(s("rewe.de"), s("REWE"), QString());
        haendler(s("laden-s.test"), s("S Laden"), s("http://www.laden-s.test/suche.html?q={suche}"));
        haendler(s("haengt.test"), s("0 Hängt"), s("http://www.haengt.test/suche.html?q={suche}"));
        uhr = std::make_unique<basis::TestUhr>();
        antworten = std::make_unique<testbib::Antworten>();
    }
    void cleanup() {
        // A gate left shut would hold the server's connection for the next test.
        for (auto* tor : {&kette_tor, &kette_browser_tor, &haengt_tor, &z_tor, &a_tor})
            if (auto offen = tor_von(*tor)) offen->oeffnen();
        // A plain request still queued on the pool would reach the test web during the next
        // test, which counts its requests.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(60000));
        antworten.reset();
        uhr.reset();
        datenbank.reset();
        ordner.reset();
    }

    void eingaben_pruefen() {
        auto d = dialog({s("laden-a.test")});
        d->feld->setText(s("   "));
        d->suchen();
        QVERIFY(!d->_laeuft);
        QVERIFY(d->treffer.empty());
        d->feld->setText(s("Hafermilch"));
        for (const auto& [domain, kreuz] : d->kreuze) kreuz->setChecked(false);
        d->suchen();
        QVERIFY(!d->_laeuft);
        QCOMPARE(testbib::testweb().anfragen().size(), qsizetype(0));
    }

    // A shop whose tiles write their prices around titles' numbers, with old prices and cents
    // set apart: the list shows each price as a person reads it.
    void preise_wie_gezeigt() {
        haendler(s("preisladen.test"), s("E Preisladen"), s("http://www.preisladen.test/suche.html?q={suche}"));
        auto d = std::make_unique<MarktSucheDialog>(*datenbank, nullptr, std::nullopt, false,
                                                    MarktSucheDialog::Beschriftung{}, s("Kanne"));
        for (const auto& [domain, kreuz] : d->kreuze) kreuz->setChecked(domain == s("preisladen.test"));
        d->suchen();
        QVERIFY(treiben([&] { return erledigt(*d, s("preisladen.test")); }));
        std::map<QString, QString> gelesen;
        for (const auto& h : d->treffer) {
            const auto p = preis(h);
            gelesen[url(h).section(u'/', -1)] = p ? QString::number(*p, 'f', 2) : s("-");
        }
        // Each tile's number as in e_suche.html; the Swiss price lies above the list's cap.
        const std::map<QString, QString> erwartet = {
            {s("kanne-1"), s("2166.50")}, {s("kanne-2"), s("189.00")},  {s("kanne-3"), s("538.50")},
            {s("kanne-4"), s("699.00")},  {s("kanne-5"), s("1824.00")}, {s("kanne-6"), s("-")},
            {s("kanne-7"), s("1299.00")}, {s("kanne-8"), s("1299.00")}, {s("kanne-9"), s("79.99")},
            {s("kanne-10"), s("89.99")},  {s("kanne-11"), s("1299.00")}, {s("kanne-12"), s("49.95")},
            {s("kanne-13"), s("149.99")}};
        QCOMPARE(gelesen, erwartet);
    }

    // A retailer whose search page has its tiles' prices from its interface on another host,
    // which lets a browser keep them an hour: a search after the price changed shows the new
    // price, read from that host again, and the login cookie goes with it.
    void preis_von_anderem_host_frisch() {
        auto& web = testbib::testweb();
        web.handler(s("www.fremdpreis.test"), s("/suche.html"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(s(
                "<!doctype html><html><head><meta charset='utf-8'><title>Suche</title></head><body><p>Suchergebnisse</p>"
                "<script>fetch('http://api.fremdpreis.test/suche.json', {credentials: 'include'}).then(r => r.json())"
                ".then(j => { const e = document.createElement('script'); e.type = 'application/ld+json';"
                " e.textContent = JSON.stringify({'@context': 'https://schema.org', '@type': 'ItemList', itemListElement:"
                " [{'@type': 'ListItem', item: {'@type': 'Product', name: 'Bio Hafermilch 1 l',"
                " url: 'http://www.fremdpreis.test/p/hafer-1', offers: {'@type': 'Offer', price: j.preis}}}]});"
                " document.head.appendChild(e); });</script></body></html>"));
        });
        auto mit_anmeldung = std::make_shared<std::atomic<int>>(0);
        web.handler(s("api.fremdpreis.test"), s("/suche.json"), [mit_anmeldung](const testbib::Anfrage& a) {
            if (a.methode == u"OPTIONS") return testbib::Antwort::status_nur(405);
            if (a.kopf.wert(s("Cookie")).contains(s("konto=F1"))) ++*mit_anmeldung;
            auto antwort = testbib::Antwort::json(s("{\"preis\": \"%1\"}").arg(1.79 + fremdpreis_stand, 0, 'f', 2).toUtf8());
            antwort.kopf.setzen(s("Access-Control-Allow-Origin"), s("http://www.fremdpreis.test"));
            antwort.kopf.setzen(s("Access-Control-Allow-Credentials"), s("true"));
            antwort.kopf.setzen(s("Cache-Control"), s("max-age=3600"));
            return antwort;
        });
        haendler(s("fremdpreis.test"), s("F Fremdpreis"), s("http://www.fremdpreis.test/suche.html?q={suche}"));
        QNetworkCookie konto(QByteArrayLiteral("konto"), QByteArrayLiteral("F1"));
        konto.setDomain(s(".fremdpreis.test"));
        konto.setPath(s("/"));
        konto.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(1));
        browser::profil()->cookieStore()->setCookie(konto, QUrl(s("http://www.fremdpreis.test/")));
        const int vorher = web.anzahl(s("api.fremdpreis.test"), s("/suche.json"));
        for (int stand : {1, 2}) {
            fremdpreis_stand = stand;
            auto d = dialog({s("fremdpreis.test")});
            d->suchen();
            QVERIFY(treiben([&] { return erledigt(*d, s("fremdpreis.test")) && treffer_bei(*d, s("fremdpreis.test")) > 0; }));
            QCOMPARE(treffer_bei(*d, s("fremdpreis.test")), 1);
            for (const auto& h : d->treffer)
                if (shop(h) == s("fremdpreis.test")) QCOMPARE(preis(h).value_or(0), 1.79 + stand);
        }
        QCOMPARE(web.anzahl(s("api.fremdpreis.test"), s("/suche.json")), vorher + 2);
        QCOMPARE(mit_anmeldung->load(), 2);
    }

    void lauf_ueber_haendler() {
        auto d = dialog({s("laden-a.test"), s("laden-b.test"), s("laden-c.test"), s("grosshandel.test")});
        const int schritt_vorher = d->_schritt;
        d->suchen();
        QVERIFY(d->_laeuft);
        QVERIFY(!d->btn_suchen->isEnabled());
        QCOMPARE(d->balken->maximum(), 4);
        // Return while running changes nothing.
        d->suchen();
        const QStringList alle{s("laden-a.test"), s("laden-b.test"), s("laden-c.test"), s("grosshandel.test")};
        QVERIFY(treiben([&] {
            for (const auto& dom : alle)
                if (!erledigt(*d, dom)) return false;
            return true;
        }));
        // Kept hits on the retailer only, the off-term one dropped.
        QCOMPARE(treffer_bei(*d, s("laden-a.test")), 2);
        QCOMPARE(treffer_bei(*d, s("laden-b.test")), 1);
        QVERIFY(zeile(*d, s("laden-a.test")).startsWith(s("✓")));
        // Only a home page: the term was typed into its field and the result read.
        QCOMPARE(treffer_bei(*d, s("laden-c.test")), 1);
        QVERIFY(d->_getippt || d->_domain != s("laden-c.test"));
        QVERIFY(testbib::testweb().anzahl(s("www.laden-c.test"), s("/suche")) > 0);
        QVERIFY(d->_gefunden_shops.contains(s("laden-c.test")));
        // The login wall's hits carry no price: noted for the question after the run.
        bool notiert = false;
        for (const auto& [dom, art] : d->_login_noetig)
            notiert = notiert || (dom == s("grosshandel.test") && art == s("Anmeldung"));
        QVERIFY(notiert);
        QCOMPARE(d->_login_noetig.size(), std::size_t(1));
        QCOMPARE(d->balken->value(), 4);
        QVERIFY(d->_schritt > schritt_vorher + 3);
        for (const auto& h : d->treffer) QVERIFY(url(h).startsWith(s("http://www.")));
    }

    void frist_und_spaete_antwort() {
        auto tor = std::make_shared<testbib::Tor>();
        tor_setzen(haengt_tor, tor);
        auto d = dialog({s("haengt.test"), s("laden-a.test")});
        d->suchen();
        QCOMPARE(d->_domain, s("haengt.test"));
        QVERIFY(testbib::warten_bis([&] { return tor->wartende() > 0; }));
        // The fallback finds no page begun, and the deadline runs out before the answer.
        uhr->vorspulen(16000);
        QVERIFY(zeile(*d, s("haengt.test")).startsWith(s("!")));
        QCOMPARE(d->_domain, s("laden-a.test"));
        QVERIFY(d->_frist->aktiv());
        // The hanging retailer's page, with a hit that fits the term, is sent only now: it
        // must touch neither the next retailer's deadline nor the hits.
        tor->oeffnen();
        QVERIFY(testbib::warten_bis([&] { return tor->wartende() == 0; }));
        QCoreApplication::processEvents();
        QVERIFY(d->_frist->aktiv());
        QCOMPARE(d->_domain, s("laden-a.test"));
        QCOMPARE(treffer_bei(*d, s("haengt.test")), 0);
        QVERIFY(treiben([&] { return erledigt(*d, s("laden-a.test")); }));
        QCOMPARE(treffer_bei(*d, s("haengt.test")), 0);
        QCOMPARE(treffer_bei(*d, s("laden-a.test")), 2);
    }

    // A page slower to begin than the fallback is waited for and read once it has come, not
    // read as the page shown before it (a fresh view's empty one, or the previous retailer's)
    // and then given up for lack of hits.
    void langsame_seite_wird_abgewartet_data() {
        QTest::addColumn<bool>("vorher_ein_haendler");
        QTest::newRow("erste seite") << false;
        QTest::newRow("nach einer anderen seite") << true;
    }
    void langsame_seite_wird_abgewartet() {
        QFETCH(bool, vorher_ein_haendler);
        auto tor = std::make_shared<testbib::Tor>();
        tor_setzen(a_tor, tor);
        if (vorher_ein_haendler) {
            auto offen = std::make_shared<testbib::Tor>();
            offen->oeffnen();
            tor_setzen(haengt_tor, offen);
        }
        auto d = dialog(vorher_ein_haendler ? QStringList{s("haengt.test"), s("laden-a.test")}
                                            : QStringList{s("laden-a.test")});
        d->suchen();
        QVERIFY(treiben([&] { return d->_domain == s("laden-a.test") && tor->wartende() > 0; }));
        if (vorher_ein_haendler) QCOMPARE(treffer_bei(*d, s("haengt.test")), 1);
        // Past the fallback and past its next look, still short of the deadline.
        uhr->vorspulen(MarktSucheDialog::RUECKFALL_MS);
        QVERIFY(testbib::warten_bis([&] { return d->_rueckfall_ohne_seite == 1; }));
        uhr->vorspulen(MarktSucheDialog::RUECKFALL_WIEDER_MS);
        QVERIFY(testbib::warten_bis([&] { return d->_rueckfall_ohne_seite == 2; }));
        QVERIFY(!d->_verarbeitet);
        QVERIFY(zeile(*d, s("laden-a.test")).startsWith(s("…")));
        tor->oeffnen();
        QVERIFY(treiben([&] { return erledigt(*d, s("laden-a.test")); }));
        QCOMPARE(treffer_bei(*d, s("laden-a.test")), 2);
        QVERIFY(zeile(*d, s("laden-a.test")).startsWith(s("✓")));
    }

    // Answers of a step the run has left behind (a read, an engine click, an opened page)
    // arrive while the next retailer's page step runs: each is dropped whole, and that step's
    // deadline keeps running.
    void spaete_antworten_data() {
        QTest::addColumn<QString>("antwort");
        QTest::newRow("ergebnisseite") << s("ergebnis");
        QTest::newRow("suchmaschine klick") << s("klick");
        QTest::newRow("geoeffnete seite") << s("seite");
    }
    void spaete_antworten() {
        QFETCH(QString, antwort);
        auto tor = std::make_shared<testbib::Tor>();
        tor_setzen(haengt_tor, tor);
        auto d = dialog({s("haengt.test"), s("laden-a.test")});
        d->suchen();
        QCOMPARE(d->_domain, s("haengt.test"));
        const quint64 alt = d->_stempel.stand();
        uhr->vorspulen(16000);
        QCOMPARE(d->_domain, s("laden-a.test"));
        QVERIFY(d->_frist->aktiv());
        QVERIFY(!d->_stempel.gilt(alt));
        const QString phase = d->_phase;
        const int nachschlag = d->_nachschlag;
        // A hit on the current retailer: taking it up would be visible at once.
        const QVariant mit_treffer = s("{\"treffer\":[{\"titel\":\"Hafermilch spät\",\"preis\":1.09,"
                                       "\"url\":\"http://www.laden-a.test/p/hafer-spaet\"}]}");
        if (antwort == s("ergebnis"))
            d->_auslesen_fertig(alt, mit_treffer);
        else if (antwort == s("klick"))
            d->_google_klick_da(alt, s("{\"clicked\":true,\"gesamt\":3}"));
        else
            d->_google_seite_fertig(alt, mit_treffer);
        QVERIFY(d->_frist->aktiv());
        QCOMPARE(d->_domain, s("laden-a.test"));
        QCOMPARE(d->_phase, phase);
        QCOMPARE(d->_nachschlag, nachschlag);
        QCOMPARE(d->_google_klick_gesamt, 0);
        QVERIFY(d->treffer.empty());
        QVERIFY(zeile(*d, s("laden-a.test")).startsWith(s("…")));
        QVERIFY(treiben([&] { return erledigt(*d, s("laden-a.test")); }));
        QCOMPARE(treffer_bei(*d, s("laden-a.test")), 2);
        for (const auto& h : d->treffer) QVERIFY(titel(h) != s("Hafermilch spät"));
    }

    // One page step is read once, whichever comes first, its load or the fallback read that
    // stands in for a load that never reports its end: the consent script runs once when the
    // step is taken up and once before each read, and the page is read once and re-read three
    // times before the home page is tried. Each run of the consent script presses the page's
    // button once.
    void lesungen_je_seite_data() {
        QTest::addColumn<bool>("rueckfall_zuerst");
        QTest::addColumn<int>("klicks");
        // Taken up on its load; the fallback read comes while the page is still being re-read.
        QTest::newRow("seite vor dem rueckfall") << false << 5;
        // Taken up by the fallback read while a picture still holds the page's load; the
        // load's late end must not start a second reading.
        QTest::newRow("rueckfall vor dem ladeende") << true << 5;
    }
    void lesungen_je_seite() {
        QFETCH(bool, rueckfall_zuerst);
        QFETCH(int, klicks);
        std::shared_ptr<testbib::Tor> tor;
        if (rueckfall_zuerst) {
            tor = std::make_shared<testbib::Tor>();
            tor_setzen(z_tor, tor);
        }
        auto d = dialog({s("laden-z.test")});
        d->opt_google->setChecked(false);
        QSignalSpy geladen(d->ansicht, &QWebEngineView::loadFinished);
        d->suchen();
        QCOMPARE(d->_phase, s("suche"));
        if (rueckfall_zuerst) {
            QVERIFY(testbib::warten_bis([&] { return tor->wartende() > 0; }));
            QVERIFY(!d->_verarbeitet);
            uhr->vorspulen(MarktSucheDialog::RUECKFALL_MS);
            QVERIFY(testbib::warten_bis([&] { return d->_verarbeitet; }));
            QCOMPARE(d->_nachschlag, 0);
            QCOMPARE(d->_rueckfall_ohne_seite, 0);
            tor->oeffnen();
        }
        // The page is there before the clock moves on: its load starts the settle delay now.
        QVERIFY(testbib::warten_bis([&] { return !geladen.isEmpty() && d->ansicht->url().path() == s("/suche.html"); },
                                    15000));
        QVERIFY(treiben([&] { return d->_phase != s("suche"); }));
        QCOMPARE(d->_phase, s("startseite"));
        QCOMPARE(testbib::testweb().anzahl(s("www.laden-z.test"), s("/klick")), klicks);
        QVERIFY(treiben([&] { return erledigt(*d, s("laden-z.test")); }));
        QVERIFY(zeile(*d, s("laden-z.test")).startsWith(s("–")));
        QVERIFY(d->_getippt);
        QCOMPARE(testbib::testweb().anzahl(s("www.laden-z.test"), s("/suche.html")), 1);
        QCOMPARE(testbib::testweb().anzahl(s("www.laden-z.test"), s("/klick")), klicks);
    }

    void abbrechen_mitten_im_lauf() {
        auto d = dialog({s("laden-a.test"), s("laden-b.test")});
        d->suchen();
        QCOMPARE(d->_domain, s("laden-a.test"));
        // The page is loaded and its read is pending when the user stops.
        QVERIFY(treiben([&] { return d->_verarbeitet; }));
        d->abbrechen();
        QVERIFY(d->_abbruch);
        QVERIFY(!d->_laeuft);
        QVERIFY(!d->_frist->aktiv());
        QVERIFY(d->_queue.isEmpty());
        // Pending timers and answers find a stale stamp: the clock runs past every wait, and
        // a read still in the page answers before the test's own script does.
        uhr->vorspulen(30000);
        QVERIFY(d->_seite);
        testbib::skript(*d->_seite, s("1"));
        uhr->vorspulen(30000);
        QVERIFY(d->treffer.empty());
        QVERIFY(zeile(*d, s("laden-a.test")).startsWith(s("…")));
        QCOMPARE(testbib::testweb().anzahl(s("www.laden-b.test"), s("/suche.html")), 0);
        // Safe again, and when nothing runs.
        d->abbrechen();
        // A second run starts clean.
        const int schritt = d->_schritt;
        d->suchen();
        QVERIFY(d->_laeuft && !d->_abbruch);
        QVERIFY(d->_schritt > schritt);
        QVERIFY(treiben([&] { return erledigt(*d, s("laden-b.test")); }));
        QCOMPARE(treffer_bei(*d, s("laden-a.test")), 2);
        QCOMPARE(treffer_bei(*d, s("laden-b.test")), 1);
    }

    void renderer_absturz() {
        auto d = dialog({s("laden-a.test"), s("laden-b.test")});
        // Without the web search: it would take up the crashed retailer after the run and
        // still be asking the engine when this case ends, a request that a busy machine
        // delivers to the test web only during a later case.
        d->opt_google->setChecked(false);
        d->suchen();
        QCOMPARE(d->_domain, s("laden-a.test"));
        QPointer<QWebEnginePage> alt = d->_seite;
        QVERIFY(alt);
        emit alt->renderProcessTerminated(QWebEnginePage::CrashedTerminationStatus, 1);
        QVERIFY(zeile(*d, s("laden-a.test")).startsWith(s("!")));
        QVERIFY(d->_seite && d->_seite != alt);
        QCOMPARE(d->ansicht->page(), d->_seite.data());
        QCOMPARE(d->_domain, s("laden-b.test"));
        QVERIFY(treiben([&] { return erledigt(*d, s("laden-b.test")); }));
        QCOMPARE(treffer_bei(*d, s("laden-b.test")), 1);
        QCOMPARE(treffer_bei(*d, s("laden-a.test")), 0);
        // The replaced page goes.
        QVERIFY(treiben([&] { return alt.isNull(); }, 0));
        // Without a run a crash only replaces the page.
        d->_laeuft = false;
        QPointer<QWebEnginePage> zweite = d->_seite;
        const QString vorher = zeile(*d, s("laden-b.test"));
        emit zweite->renderProcessTerminated(QWebEnginePage::CrashedTerminationStatus, 1);
        QVERIFY(d->_seite != zweite);
        QCOMPARE(zeile(*d, s("laden-b.test")), vorher);
    }

    void sicherheitsabfrage() {
        auto d = dialog({s("laden-a.test")});
        d->show();
        d->_laeuft = true;
        d->_abbruch = false;
        d->_phase = s("google");
        d->_domain = s("laden-a.test");
        d->_google_klick_index = 2;
        d->_verarbeitet = true;
        d->_frist->start(16000, d->_stempel.neu());
        d->_captcha_pause();
        QVERIFY(d->btn_captcha->isVisible());
        QVERIFY(d->btn_captcha->isEnabled());
        QVERIFY(!d->_frist->aktiv());
        QVERIFY(!d->_settle->aktiv());
        // No deadline while paused, however long.
        uhr->vorspulen(600000);
        QVERIFY(d->_laeuft);
        QCOMPARE(d->_status_zeilen.size(), qsizetype(0));
        QCOMPARE(d->_google_klick_index, 2);
        // A load while paused starts no second reading.
        d->_geladen(true);
        uhr->vorspulen(2000);
        QVERIFY(d->_verarbeitet);
        d->_captcha_weiter();
        QVERIFY(!d->btn_captcha->isVisible());
        QVERIFY(d->_frist->aktiv());
        QCOMPARE(d->_frist->letzte_ms(), qint64(16000));
        QVERIFY(d->_verarbeitet);
        // Resuming does nothing once the run is over.
        d->btn_captcha->show();
        d->_laeuft = false;
        d->_captcha_weiter();
        QVERIFY(d->btn_captcha->isVisible());
        d->hide();
    }

    void suchmaschine() {
        auto d = dialog({s("laden-a.test"), s("laden-x.test")});
        QVERIFY(d->opt_google->isChecked());
        d->suchen();
        QVERIFY(treiben([&] { return zeile(*d, s("laden-x.test")).startsWith(s("✓")); }));
        QVERIFY(zeile(*d, s("laden-x.test")).contains(s("2")));
        // Only the retailer without hits went to the engine, restricted to its site.
        bool anfrage = false;
        for (const auto& a : testbib::testweb().anfragen()) {
            if (a.host != MASCHINE || a.pfad != s("/search")) continue;
            QVERIFY2(a.abfrage == s("q=Hafermilch+site%3Aladen-x.test&udm=14&hl=de"),
                     qPrintable(a.abfrage + s(" after „") + zeile(*d, s("laden-a.test")) + s("“")));
            anfrage = true;
        }
        QVERIFY(anfrage);
        QCOMPARE(treffer_bei(*d, s("laden-x.test")), 2);
        for (const auto& h : d->treffer)
            QCOMPARE(quelle(h), shop(h) == s("laden-x.test") ? s("google") : QString());
        QVERIFY(d->_gefunden_shops.contains(s("laden-x.test")));
        QCOMPARE(testbib::testweb().anzahl(s("www.fremd.test"), s("/p/hafer")), 0);
        QVERIFY(d->_google_queue.isEmpty());
    }

    // The web-search pass opens each counted result once, at most six, and reloads the
    // engine's list once per result, not beyond the counted total; hits of several opened
    // pages with one address count once, hits that name no address too.
    void suchmaschine_grenzen_data() {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<int>("suchen");   // engine result pages loaded for the retailer
        QTest::addColumn<int>("anzahl");   // hits kept
        QTest::addColumn<QStringList>("geoeffnet");
        QTest::addColumn<QStringList>("nie");
        QTest::newRow("zwei ergebnisse") << s("laden-x.test") << 2 << 2
                                         << QStringList{s("/p/hafer-x1"), s("/p/hafer-x2")} << QStringList{};
        QTest::newRow("mehr als sechs") << s("laden-v.test") << 6 << 6
                                        << QStringList{s("/p/v1"), s("/p/v2"), s("/p/v3"), s("/p/v4"), s("/p/v5"), s("/p/v6")}
                                        << QStringList{s("/p/v7"), s("/p/v8")};
        QTest::newRow("gleiche adresse") << s("laden-y.test") << 3 << 2
                                         << QStringList{s("/p/hafer-y1"), s("/p/hafer-y2"), s("/p/hafer-y1-aktion")}
                                         << QStringList{};
        QTest::newRow("ohne adresse") << s("laden-u.test") << 2 << 1 << QStringList{s("/p/u1"), s("/p/u2")}
                                      << QStringList{};
    }
    void suchmaschine_grenzen() {
        QFETCH(QString, domain);
        QFETCH(int, suchen);
        QFETCH(int, anzahl);
        QFETCH(QStringList, geoeffnet);
        QFETCH(QStringList, nie);
        auto d = dialog({domain});
        d->suchen();
        QVERIFY(treiben([&] { return !d->_laeuft; }));
        QVERIFY(zeile(*d, domain).startsWith(s("✓")));
        QVERIFY(zeile(*d, domain).contains(QString::number(anzahl) + s(" über Suchmaschine")));
        QCOMPARE(treffer_bei(*d, domain), anzahl);
        QStringList adressen;
        for (const auto& h : d->treffer) adressen << url(h);
        adressen.removeDuplicates();
        QCOMPARE(adressen.size(), qsizetype(anzahl));
        int such_seiten = 0;
        for (const auto& a : testbib::testweb().anfragen())
            if (a.host == MASCHINE && a.pfad == s("/search") && a.abfrage.contains(s("site%3A") + domain)) ++such_seiten;
        QCOMPARE(such_seiten, suchen);
        const QString host = s("www.") + domain;
        for (const QString& pfad : geoeffnet) QCOMPARE(testbib::testweb().anzahl(host, pfad), 1);
        for (const QString& pfad : nie) QCOMPARE(testbib::testweb().anzahl(host, pfad), 0);
    }

    void suchmaschine_aus() {
        auto d = dialog({s("laden-x.test")});
        d->opt_google->setChecked(false);
        d->suchen();
        QVERIFY(treiben([&] { return erledigt(*d, s("laden-x.test")); }));
        QVERIFY(zeile(*d, s("laden-x.test")).startsWith(s("–")));
        // The term was typed on the home page after the search address gave nothing.
        QVERIFY(d->_getippt);
        uhr->vorspulen(30000);
        QCOMPARE(testbib::testweb().anzahl(MASCHINE, s("/search")), 0);
    }

    void sicherheitsabfrage_im_lauf() {
        mit_captcha = true;
        auto d = dialog({s("laden-x.test")});
        d->suchen();
        QVERIFY(treiben([&] { return !d->btn_captcha->isHidden(); }));
        QCOMPARE(d->_phase, s("google"));
        QCOMPARE(d->_google_klick_index, 0);
        QVERIFY(!d->_frist->aktiv());
        QVERIFY(d->ladeschirm->isHidden());
        // However long the user takes, no deadline gives the retailer up.
        uhr->vorspulen(120000);
        QVERIFY(zeile(*d, s("laden-x.test")).startsWith(s("…")));
        // Solved: the engine shows its result page again; that load starts no reading.
        mit_captcha = false;
        d->ansicht->load(QUrl(MarktSucheDialog::_google_such_url(s("Hafermilch"), s("laden-x.test"))));
        QSignalSpy geladen(d->ansicht, &QWebEngineView::loadFinished);
        QVERIFY(geladen.wait(15000));
        uhr->vorspulen(3000);
        QCOMPARE(d->_google_klick_index, 0);
        d->_captcha_weiter();
        QVERIFY(d->btn_captcha->isHidden());
        QCOMPARE(d->_frist->letzte_ms(), qint64(16000));
        QVERIFY(treiben([&] { return zeile(*d, s("laden-x.test")).startsWith(s("✓")); }));
        QCOMPARE(treffer_bei(*d, s("laden-x.test")), 2);
    }
    void kette_als_seitentext() {
        auto d = dialog({s("laden-a.test"), s("rewe.de")});
        d->suchen();
        // The chain comes first, whatever the box order, and is read without the view.
        QVERIFY(treiben([&] { return erledigt(*d, s("rewe.de")) && erledigt(*d, s("laden-a.test")); }));
        QVERIFY(zeile(*d, s("rewe.de")).startsWith(s("✓")));
        QCOMPARE(treffer_bei(*d, s("rewe.de")), 2);
        QVERIFY(d->treffer.size() >= 2);
        QCOMPARE(shop(d->treffer[0]), s("rewe.de"));
        for (const auto& a : testbib::testweb().anfragen())
            if (a.pfad == s("/shop/productList")) QCOMPARE(a.abfrage, s("search=Hafermilch"));
        QCOMPARE(treffer_bei(*d, s("laden-a.test")), 2);
    }

    void kette_abbrechen_waehrend_abruf() {
        auto tor = std::make_shared<testbib::Tor>();
        tor_setzen(kette_tor, tor);
        auto d = dialog({s("laden-a.test"), s("rewe.de")});
        d->suchen();
        // The fetch answers later; the dialog does not wait for it.
        QVERIFY(d->_laeuft);
        QCOMPARE(d->_phase, s("http"));
        QVERIFY(testbib::warten_bis([&] { return tor->wartende() > 0; }));
        QPointer<QWebEnginePage> versteckt = d->_rewe_seite;
        QVERIFY(versteckt);
        d->abbrechen();
        // The page text is sent only after the stop: it is dropped, with no line, no hit and no
        // next retailer.
        tor->oeffnen();
        QVERIFY(testbib::warten_bis([&] { return tor->wartende() == 0 && versteckt.isNull(); }));
        QCoreApplication::processEvents();
        uhr->vorspulen(20000);
        QVERIFY(zeile(*d, s("rewe.de")).startsWith(s("…")));
        QVERIFY(d->treffer.empty());
        QCOMPARE(testbib::testweb().anzahl(s("www.laden-a.test"), s("/suche.html")), 0);
        QVERIFY(versteckt.isNull());
    }

    void kette_frist() {
        auto tor = std::make_shared<testbib::Tor>();
        tor_setzen(kette_browser_tor, tor);
        auto d = dialog({s("rewe.de"), s("laden-a.test")});
        d->opt_google->setChecked(false);
        d->suchen();
        QVERIFY(testbib::warten_bis([&] { return tor->wartende() > 0; }, 10000));
        // Every profile's fetch stays at the gate and gives up after its time; one plain
        // request without cookies is the last way, and the run goes on.
        QVERIFY(treiben([&] { return d->_domain == s("laden-a.test"); }, 1000, [&](const QWebEnginePage& seite) {
            return seite.requestedUrl().host() == basis::fremdhosts::REWE_SHOP && tor->wartende() > 0;
        }));
        QVERIFY(zeile(*d, s("rewe.de")).startsWith(s("✓")));
        QCOMPARE(treffer_bei(*d, s("rewe.de")), 2);
        int einfach = 0;
        for (const auto& a : testbib::testweb().anfragen()) {
            if (a.pfad != s("/shop/productList") || !schlicht(a)) continue;
            ++einfach;
            QVERIFY(!a.kopf.hat(s("Cookie")));
        }
        QCOMPARE(einfach, 1);
    }

    void spaete_treffer_beim_nachschlagen() {
        auto d = dialog({s("laden-s.test")});
        d->opt_google->setChecked(false);
        d->suchen();
        // The first read finds nothing; then the page shows its hits, as late shops do.
        QVERIFY(treiben([&] { return d->_nachschlag >= 1; }));
        QVERIFY(!erledigt(*d, s("laden-s.test")));
        d->ansicht->page()->runJavaScript(s("zeigen();"));
        QVERIFY(treiben([&] { return erledigt(*d, s("laden-s.test")); }));
        QVERIFY(zeile(*d, s("laden-s.test")).startsWith(s("✓")));
        QVERIFY(d->_nachschlag >= 1);
        QVERIFY(!d->_getippt);
        QCOMPARE(treffer_bei(*d, s("laden-s.test")), 1);
    }

    // The chain read through several profiles: among pages without a price the one with most
    // hits wins, and between equal counts the profile read earlier; a page with a price ends
    // the read at once, though a later profile would show more hits.
    void kette_gleichstand_data() {
        QTest::addColumn<QStringList>("werte");
        QTest::addColumn<QStringList>("erwartet");
        QTest::addColumn<int>("abrufe");
        // One hit, then two, then two others.
        QTest::newRow("gleichstand") << QStringList{s("p=eins"), s("p=zwei"), s("p=drei")}
                                     << QStringList{s("Hafermilch Zwei 1"), s("Hafermilch Zwei 2")} << 3;
        QTest::newRow("preis beendet") << QStringList{s("p=eins"), s("p=preis"), s("p=drei")}
                                       << QStringList{s("Hafermilch Preis 1")} << 2;
    }
    void kette_gleichstand() {
        QFETCH(QStringList, werte);
        QFETCH(QStringList, erwartet);
        QFETCH(int, abrufe);
        kette_je_profil = true;
        for (const char* p : {"Beta", "Gamma"}) datenbank->profil_anlegen(s(p));
        browser::ordnerzuordnung_aus(*datenbank);
        const QStringList reihenfolge = _rewe_profil_reihenfolge(profilbestand_lesen(*datenbank));
        QCOMPARE(reihenfolge, (QStringList{s("Standard"), s("Beta"), s("Gamma")}));
        for (int i = 0; i < 3; ++i) {
            std::unique_ptr<browser::BrowserSeite> seite(browser::neue_seite(nullptr, reihenfolge[i]));
            QVERIFY(testbib::laden(*seite, QUrl(s("https://") + basis::fremdhosts::REWE_SHOP + s("/setzen?c=") +
                                                QString::fromLatin1(QUrl::toPercentEncoding(werte[i])))));
            QVERIFY(testbib::warten_bis([&] { return !browser::cookies_fuer(s("rewe.de"), reihenfolge[i]).empty(); }));
        }
        testbib::testweb().anfragen_leeren();
        auto d = dialog({s("rewe.de")});
        d->opt_google->setChecked(false);
        d->suchen();
        QVERIFY(treiben([&] { return erledigt(*d, s("rewe.de")); }));
        QVERIFY(zeile(*d, s("rewe.de")).startsWith(s("✓")));
        QStringList titel_liste;
        for (const auto& h : d->treffer) titel_liste << titel(h);
        QCOMPARE(titel_liste, erwartet);
        // The profiles up to the deciding one were read; with hits found, no plain request
        // followed.
        int browser_abrufe = 0;
        for (const auto& a : testbib::testweb().anfragen()) {
            if (a.pfad != s("/shop/productList")) continue;
            QVERIFY(a.kopf.wert(s("Cookie")).contains(s("p=")));
            ++browser_abrufe;
        }
        QCOMPARE(browser_abrufe, abrufe);
    }

    void profilwechsel() {
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s("100");
        neu.bezeichnung = s("Hafermilch");
        neu.url = s("https://www.laden-b.test/p/hafer-b");
        const qint64 id = datenbank->artikel_anlegen(neu);
        datenbank->con.ausfuehren(u"UPDATE artikel SET browserprofil = ? WHERE id = ?", {s("Zweit"), id});
        datenbank->con.commit();
        auto d = dialog({s("laden-a.test"), s("laden-b.test")});
        QPointer<QWebEnginePage> erste = d->_seite;
        d->suchen();
        // The first retailer comes once the profiles' caches are changed.
        QVERIFY(treiben([&] { return !d->_domain.isEmpty(); }));
        // The first retailer shares the window's profile: no new page.
        QCOMPARE(d->_domain, s("laden-a.test"));
        QCOMPARE(d->_seite.data(), erste.data());
        QVERIFY(treiben([&] { return d->_domain == s("laden-b.test"); }));
        QCOMPARE(d->_seiten_profil, s("Zweit"));
        QVERIFY(d->_seite.data() != erste.data());
        QCOMPARE(d->ansicht->page(), d->_seite.data());
        QVERIFY(treiben([&] { return erledigt(*d, s("laden-b.test")); }));
        QCOMPARE(treffer_bei(*d, s("laden-b.test")), 1);
    }

    // The diagnostic candidates: the chain's profile order (its sources' profile, then
    // "Standard", then the rest), one per `_rdfa` value under the first profile holding it, a
    // profile without `_rdfa` on its own, one without the chain's cookies left out.
    void rewe_cookie_kandidaten() {
        for (const char* p : {"Nord", "Sued", "Leer"}) datenbank->profil_anlegen(s(p));
        browser::ordnerzuordnung_aus(*datenbank);
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s("200");
        neu.url = s("https://") + basis::fremdhosts::REWE_SHOP + s("/p/1");
        neu.browserprofil = s("Sued");
        datenbank->artikel_anlegen(neu);
        const std::vector<std::pair<QString, QString>> setzen{
            {s("Sued"), s("_rdfa=abc")}, {s("Standard"), s("_rdfa=abc")}, {s("Nord"), s("markt=7")}};
        for (const auto& [profil, cookie] : setzen) {
            std::unique_ptr<browser::BrowserSeite> seite(browser::neue_seite(nullptr, profil));
            QVERIFY(testbib::laden(*seite, QUrl(s("https://") + basis::fremdhosts::REWE_SHOP + s("/setzen?c=") +
                                                QString::fromLatin1(QUrl::toPercentEncoding(cookie)))));
            QVERIFY(testbib::warten_bis([&] { return !browser::cookies_fuer(s("rewe.de"), profil).empty(); }));
        }
        auto d = dialog({});
        const std::vector<Kandidat> kandidaten = d->_rewe_cookie_kandidaten();
        QStringList namen;
        for (const Kandidat& k : kandidaten) namen << k.profil;
        QCOMPARE(namen, (QStringList{s("Sued"), s("Nord")}));
        QVERIFY(kandidaten[0].cookies && kandidaten[0].cookies->contains({s("_rdfa"), s("abc")}));
        QVERIFY(kandidaten[1].cookies && kandidaten[1].cookies->contains({s("markt"), s("7")}));
    }

    void startseite_data() {
        QTest::addColumn<QString>("such_url");
        QTest::addColumn<QString>("start");
        QTest::newRow("pfad und abfrage") << s("https://shop.laden-t.test/a/b?q={suche}&x=1") << s("https://shop.laden-t.test/");
        QTest::newRow("port") << s("http://www.laden-t.test:8080/s?q={suche}") << s("http://www.laden-t.test:8080/");
        QTest::newRow("ohne vorlage") << QString() << s("https://www.laden-t.test/");
        QTest::newRow("ohne schema") << s("www.laden-t.test/s?q={suche}") << s("https://www.laden-t.test/");
    }
    void startseite() {
        QFETCH(QString, such_url);
        QFETCH(QString, start);
        if (!such_url.isEmpty()) haendler(s("laden-t.test"), s("T Laden"), such_url);
        auto d = dialog({});
        QCOMPARE(d->_basis_url(s("laden-t.test")), start);
    }

    // A product is listed once however the run meets it again: under a second entry of the
    // same shop, or named three ways on one page. Table, status list and message line name the
    // retailer as its box does, never by its bare domain.
    void ein_treffer_ein_name_data() {
        QTest::addColumn<QStringList>("angekreuzt");
        QTest::addColumn<int>("zeilen");
        QTest::newRow("zweiter eintrag desselben shops") << QStringList{s("laden-a.test"), s("www.laden-a.test")} << 2;
        QTest::newRow("eine seite, drei schreibweisen") << QStringList{s("laden-w.test")} << 1;
    }
    void ein_treffer_ein_name() {
        QFETCH(QStringList, angekreuzt);
        QFETCH(int, zeilen);
        haendler(s("www.laden-a.test"), s("A Laden zweiter Eintrag"), s("http://www.laden-a.test/suche.html?q={suche}"));
        haendler(s("laden-w.test"), s("W Laden"), s("http://www.laden-w.test/suche.html?q={suche}"));
        auto d = dialog(angekreuzt);
        d->opt_google->setChecked(false);
        QHash<QString, QString> kastentext;
        for (const auto& [domain, kreuz] : d->kreuze) kastentext.insert(domain, kreuz->text());
        d->suchen();
        QVERIFY(treiben([&] { return !d->_laeuft; }));

        QCOMPARE(d->tabelle->rowCount(), zeilen);
        QCOMPARE(static_cast<int>(d->treffer.size()), zeilen);
        const QString erster = angekreuzt.first();
        QSet<QString> adressen;
        for (int r = 0; r < d->tabelle->rowCount(); ++r) {
            QCOMPARE(d->tabelle->item(r, 0)->text(), kastentext.value(erster));
            adressen.insert(adresse_schluessel(url(d->_sichtbar[static_cast<size_t>(r)])));
        }
        QCOMPARE(adressen.size(), qsizetype(zeilen));
        for (const QString& domain : angekreuzt) {
            QVERIFY2(zeile(*d, domain).contains(kastentext.value(domain) + s(":")), qPrintable(zeile(*d, domain)));
            QVERIFY(!zeile(*d, domain).contains(domain));
        }
        QCOMPARE(d->statuszeile->text(), s("Fertig – %1 Artikel gefunden.").arg(zeilen));
    }

    // From its first step on the message line tells which retailer the run is at and what it
    // waits for; the end replaces it with the outcome.
    void meldezeile_im_lauf() {
        haendler(s("laden-l.test"), s("L Laden"), s("http://www.laden-l.test/leer.html?q={suche}"));
        auto d = dialog({s("laden-l.test")});
        d->opt_google->setChecked(false);
        QCOMPARE(d->statuszeile->text(), s("Begriff eintragen, Händler ankreuzen und „Suchen“ drücken."));
        d->suchen();
        // The first retailer comes once the profiles' caches are changed.
        QVERIFY(treiben([&] { return !d->_domain.isEmpty(); }));
        QCOMPARE(d->statuszeile->text(), s("Durchsuche L Laden …"));
        QCOMPARE(d->lade_unter->text(), s("Durchsuche L Laden …"));
        QVERIFY(treiben([&] { return d->_nachschlag == 1; }));
        QCOMPARE(d->statuszeile->text(), s("L Laden: noch nichts Passendes – sieht erneut nach (1 von 3) …"));
        QCOMPARE(d->lade_unter->text(), d->statuszeile->text());
        QVERIFY(treiben([&] { return d->_phase == s("startseite"); }));
        QCOMPARE(d->statuszeile->text(), s("L Laden: versucht die Suche über die Startseite …"));
        QVERIFY(treiben([&] { return d->_getippt; }));
        QCOMPARE(d->statuszeile->text(), s("L Laden: Suchbegriff eingetippt – warte auf die Ergebnisse …"));
        QVERIFY(treiben([&] { return !d->_laeuft; }));
        QVERIFY(d->statuszeile->text().startsWith(s("Nichts gefunden.")));
    }

    // Re-reads wait for hits a page writes late. A page that failed to load (here the test
    // web's 404) writes none: it is read once, then the home page is tried, and the retailer
    // ends without the six re-reads; a page that loaded without hits gets all of them.
    void nachschlag_nur_bei_geladener_seite_data() {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("such_url");
        QTest::addColumn<int>("nachschlaege");
        QTest::newRow("seite fehlt") << s("laden-f.test") << s("http://www.laden-f.test/suche.html?q={suche}") << 0;
        QTest::newRow("seite ohne treffer") << s("laden-l.test") << s("http://www.laden-l.test/leer.html?q={suche}") << 3;
    }
    void nachschlag_nur_bei_geladener_seite() {
        QFETCH(QString, domain);
        QFETCH(QString, such_url);
        QFETCH(int, nachschlaege);
        haendler(domain, s("Prüfladen"), such_url);
        auto d = dialog({domain});
        d->opt_google->setChecked(false);
        d->suchen();
        // The first retailer comes once the profiles' caches are changed.
        QVERIFY(treiben([&] { return !d->_domain.isEmpty(); }));
        int hoechstens = 0;
        QStringList phasen;
        QVERIFY(treiben([&] {
            hoechstens = std::max(hoechstens, d->_nachschlag);
            if (phasen.isEmpty() || phasen.last() != d->_phase) phasen << d->_phase;
            return !d->_laeuft;
        }));
        QCOMPARE(hoechstens, nachschlaege);
        // Both pages were tried: the search address, then the home page with the term typed.
        QCOMPARE(phasen, (QStringList{s("suche"), s("startseite"), s("ergebnis")}));
        QCOMPARE(zeile(*d, domain), s("–  Prüfladen: nichts Passendes gefunden"));
    }

    void keine_webadresse() {
        haendler(s("laden-t.test"), s("T Laden"), s("file:///etc/passwd?{suche}"));
        auto d = dialog({s("laden-t.test"), s("laden-a.test")});
        d->opt_google->setChecked(false);
        d->suchen();
        // A stored address that is no web address never reaches the view: the retailer is
        // skipped with a failure line and the run goes on.
        QVERIFY(treiben([&] { return erledigt(*d, s("laden-a.test")) && erledigt(*d, s("laden-t.test")); }));
        QVERIFY(zeile(*d, s("laden-t.test")).startsWith(s("!")));
        QVERIFY(d->ansicht->url().scheme() != s("file"));
        QCOMPARE(treffer_bei(*d, s("laden-a.test")), 2);
    }
};

}  // namespace marktsuche

KELVARO_WEBTEST_MAIN(marktsuche::TestWebMarktsucheLauf)
#include "test_web_marktsuche_lauf.moc"

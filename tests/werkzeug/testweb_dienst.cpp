// The test web as a process of its own, for trying the program by hand against the local test
// shops: it serves every folder of tests/daten/web/ plus the market-search shops, prints its
// proxy port and runs until stopped. Start the program with
//   QTWEBENGINE_CHROMIUM_FLAGS="--proxy-server=http://127.0.0.1:<port> --ignore-certificate-errors"
// so every page goes through it; nothing leaves 127.0.0.1.
//
//   kelvaro-testweb                 serve, print "port <n>"
//   kelvaro-testweb --cookies       the same, and print every request with the cookies it
//                                   carried; www.vorlagen-shop.test/anmelden logs in for a day
//   kelvaro-testweb --haendler DB   enter the market-search shops as retailers into DB and stop
//   kelvaro-testweb --vorlagen DB   enter sources of the template shop (three page layouts, a
//                                   page without price, another product's page) and its three
//                                   templates into DB and stop
//   kelvaro-testweb --entdeckung DB enter sources of the discovery shop (no templates: three
//                                   pages of one layout, a data-only page, a page without price)
//                                   into DB and stop
//   kelvaro-testweb --fremd DB      enter nine sources of the shop whose prices come from its
//                                   other hosts (an interface's JSON and a price script, read
//                                   during the load, after it, by a timer, through a redirect
//                                   or a service worker; served with Last-Modified only,
//                                   max-age=3600 or as immutable) into DB and stop; served
//                                   always, www.fremd-shop.test/naechster-preis raises every
//                                   price there by 1 €
//   kelvaro-testweb --laden DB      serve every source page of DB (a store of any size, as the
//                                   bench generates it) with its last price in every form the
//                                   stored fields read; print "port <n> quellen <m>", then
//                                   "seite <id>" for every page served
//   kelvaro-testweb --startbereit DB  accept the terms in DB, mark the tour done and quit without
//                                   asking, so a start goes straight to the main window; print
//                                   "datenordner <folder>" of this environment and stop
//   kelvaro-testweb --help          print this usage (any other argument: usage, exit 2)
#include "bib/bilddatei.h"
#include "bib/einfarbig_png.h"
#include "bib/preisdatei.h"
#include "bib/testdaten.h"
#include "bib/webp_flach.h"
#include "basis/json.h"
#include "bib/testweb.h"
#include "bib/vorlagen_shop.h"
#include "agb/agb.h"
#include "db/datenbank.h"
#include "db/verbindung.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>
#include <QTextStream>
#include <QUrl>

#include <cstdio>
#include <atomic>
#include <initializer_list>
#include <memory>
#include <mutex>

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }
const QString DATEN = testbib::testdaten(u"/marktsuche_lauf/");

struct Laden {
    const char* domain;
    const char* name;
    const char* such_url;  // empty: only a home page with a search field
};
const Laden LAEDEN[] = {
    {"laden-a.test", "A Laden", "http://www.laden-a.test/suche.html?q={suche}"},
    {"laden-b.test", "B Laden", "http://www.laden-b.test/suche.html?q={suche}"},
    {"laden-c.test", "C Laden", ""},
    {"grosshandel.test", "D Grosshandel", "http://www.grosshandel.test/suche.html?q={suche}"},
    // Tiles and product pages with prices as shops write them around titles' numbers, old
    // prices and cents set apart.
    {"preisladen.test", "E Preisladen", "http://www.preisladen.test/suche.html?q={suche}"},
    // Tiles and pages with charges, net amounts, tiers, footnote marks and style-struck prices.
    {"preisformen.test", "F Preisformen", "http://www.preisformen.test/suche.html?q={suche}"},
    // Tiles with struck, deposit, rate, member and data prices, sold-out tiles among them.
    {"kachel-shop.test", "G Kachelshop", "http://www.kachel-shop.test/suche.html?q={suche}"},
    // Tiles and pages where a charge, a saving, a recommended or old price or a net amount stands
    // beside the price.
    {"rollen-shop.test", "H Rollenshop", "http://www.rollen-shop.test/suche.html?q={suche}"},
};
constexpr int PREISLADEN_SEITEN = 13;

int haendler_eintragen(const QString& pfad) {
    db::Datenbank datenbank(pfad);
    for (const auto& l : LAEDEN) {
        db::Datenbank::Haendlerangaben a;
        a.name = s(l.name);
        if (*l.such_url) a.such_url = s(l.such_url);
        a.eigen = 0;
        a.im_vergleich = 1;
        datenbank.haendler_setzen(s(l.domain), a);
    }
    std::puts("Händler eingetragen.");
    return 0;
}

using testbib::vorlagen_shop::EINZEL;
using testbib::vorlagen_shop::SPAET;
using testbib::vorlagen_shop::STAFFEL;

// One source per page of a test shop, own numbers counting on from `nummer`.
void quellen_eintragen(db::Datenbank& datenbank, const char* host, const char* bezeichnung,
                       std::initializer_list<const char*> seiten, int nummer) {
    for (const char* seite : seiten) {
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = QString::number(++nummer);
        neu.bezeichnung = s(bezeichnung) + s(seite);
        neu.url = s("https://") + s(host) + u'/' + s(seite) + s(".html");
        datenbank.artikel_anlegen(neu);
    }
}

int vorlagen_eintragen(const QString& pfad) {
    db::Datenbank datenbank(pfad);
    const QString domain = s("vorlagen-shop.test");
    datenbank.variante_speichern(domain, s("Einzelpreis"), basis::json_lesen(EINZEL), s("einzel"));
    datenbank.variante_speichern(domain, s("Staffelpreis"), basis::json_lesen(STAFFEL), s("staffel"));
    datenbank.variante_speichern(domain, s("Spaetpreis"), basis::json_lesen(SPAET), s("einzel"));
    quellen_eintragen(datenbank, "www.vorlagen-shop.test", "Vorlagenartikel ",
                      {"einzel", "einzel2", "einzel3", "staffel", "staffel2", "spaet", "spaet2", "ohne-preis", "anderes"},
                      500);
    std::puts("Vorlagen und Quellen eingetragen.");
    return 0;
}

int entdeckung_eintragen(const QString& pfad) {
    db::Datenbank datenbank(pfad);
    quellen_eintragen(datenbank, "www.entdeckung-shop.test", "Entdeckungsartikel ",
                      {"layout1", "layout2", "layout3", "nurdaten", "ohnepreis"}, 700);
    std::puts("Quellen des Entdeckungs-Shops eingetragen.");
    return 0;
}

// The shop whose prices come from its other hosts: its pages on www.fremd-shop.test, its price
// interface on api.fremd-shop.test, its price scripts on cdn.fremd-shop.test. Pages read their
// price during the load, 1 s or 5 s after it, every 3 s, through a redirect of their own host,
// or (over https) through the shop app's service worker, which keeps price answers in its store.
struct Fremdquelle {
    const char* seite;
    const char* host;
    const char* pfad;
    const char* cache;  // "" none at all, as a plain file server
    const char* lesen;  // "laden", "skript", "1s", "5s", "takt", "umleitung", "dienst"
};
const Fremdquelle FREMDQUELLEN[] = {
    {"json-lm", "api.fremd-shop.test", "/preis-lm.json", "", "laden"},
    {"json-max", "api.fremd-shop.test", "/preis-max.json", "max-age=3600", "laden"},
    {"skript-lm", "cdn.fremd-shop.test", "/preis-lm.js", "", "skript"},
    {"skript-max", "cdn.fremd-shop.test", "/preis-max.js", "max-age=3600", "skript"},
    {"spaet-1s", "api.fremd-shop.test", "/preis-spaet-1s.json", "max-age=3600", "1s"},
    {"spaet-5s", "api.fremd-shop.test", "/preis-spaet-5s.json", "", "5s"},
    {"takt", "api.fremd-shop.test", "/preis-takt.json", "max-age=31536000, immutable", "takt"},
    {"umleitung", "api.fremd-shop.test", "/preis-umleitung.json", "max-age=3600", "umleitung"},
    {"dienst", "api.fremd-shop.test", "/preis-dienst.json", "max-age=3600", "dienst"},
};
std::atomic<int> fremdstand{1};

bool ueber_https(const Fremdquelle& q) { return QByteArray(q.lesen) == "dienst"; }
QString fremdseite(const Fremdquelle& q) {
    return (ueber_https(q) ? s("https://") : s("http://")) + s("www.fremd-shop.test/") + s(q.seite) + s(".html");
}

int rollen_eintragen(const QString& pfad) {
    db::Datenbank datenbank(pfad);
    quellen_eintragen(datenbank, "www.rollen-shop.test", "Rollenartikel ",
                      {"r1", "r2", "r3", "r4", "r5", "r6", "r7", "sparen"}, 800);
    std::puts("Quellen des Rollen-Shops eingetragen.");
    return 0;
}

int fremd_eintragen(const QString& pfad) {
    db::Datenbank datenbank(pfad);
    int nummer = 800;
    for (const Fremdquelle& q : FREMDQUELLEN) {
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = QString::number(++nummer);
        neu.bezeichnung = s("Fremdpreis ") + s(q.seite);
        neu.url = fremdseite(q);
        neu.felder = basis::Json::array({{{"name", "Preis"}, {"selektor", ".preis"}, {"ist_preis", true}},
                                         {{"name", "Bezeichnung"}, {"selektor", "h1"}, {"ist_preis", false}}});
        datenbank.artikel_anlegen(neu);
    }
    std::puts("Quellen des Fremdpreis-Shops eingetragen.");
    return 0;
}

void fremdshop_bereitstellen(testbib::Testweb& web) {
    web.handler(s("www.fremd-shop.test"), s("/anmelden"), [](const testbib::Anfrage&) {
        auto antwort = testbib::Antwort::html(s("<h1>Angemeldet</h1>"));
        antwort.cookies << s("login=fremd-%1; Domain=fremd-shop.test; Path=/; Max-Age=86400")
                               .arg(QDateTime::currentMSecsSinceEpoch());
        return antwort;
    });
    web.handler(s("www.fremd-shop.test"), s("/naechster-preis"), [](const testbib::Anfrage&) {
        return testbib::Antwort::text(QString::number(++fremdstand));
    });
    web.handler(s("www.fremd-shop.test"), s("/dienst.js"), [](const testbib::Anfrage&) { return testbib::preisdienst_skript(); });
    for (const Fremdquelle& q : FREMDQUELLEN) {
        const QByteArray art(q.lesen);
        const bool json = QByteArray(q.pfad).endsWith(".json");
        const QString ursprung = ueber_https(q) ? s("https://www.fremd-shop.test") : s("http://www.fremd-shop.test");
        const QString ort = (ueber_https(q) ? s("https://") : s("http://")) + s(q.host) + s(q.pfad);
        const QString holen = s("fetch('%1', {credentials: 'include'}).then(r => r.json())"
                                ".then(j => { document.querySelector('.preis').textContent = j.preis; });");
        QString laden;
        if (art == "skript")
            laden = s("<script src='%1'></script>").arg(ort);
        else if (art == "1s" || art == "5s")
            laden = s("<script>addEventListener('load', () => setTimeout(() => { %1 }, %2));</script>")
                        .arg(holen.arg(ort), art == "1s" ? s("1000") : s("5000"));
        else if (art == "takt")
            laden = s("<script>setInterval(() => { %1 }, 3000);</script>").arg(holen.arg(ort));
        else if (art == "umleitung")
            laden = s("<script>%1</script>").arg(holen.arg(s("/umleitung") + s(q.pfad)));
        else if (art == "dienst")
            laden = s("<script>navigator.serviceWorker.register('/dienst.js'); %1</script>").arg(holen.arg(ort));
        else
            laden = s("<script>%1</script>").arg(holen.arg(ort));
        const QString html = s("<html><head><title>%1</title></head><body><h1>Fremdpreis %1</h1>"
                               "<p><a href='/anmelden'>Anmelden</a></p><div class='preis'></div>%2</body></html>")
                                 .arg(s(q.seite), laden);
        web.handler(s("www.fremd-shop.test"), s("/") + s(q.seite) + s(".html"),
                    [html](const testbib::Anfrage&) { return testbib::Antwort::html(html); });
        if (art == "umleitung") {
            const QString ziel = s("http://") + s(q.host) + s(q.pfad);
            web.handler(s("www.fremd-shop.test"), s("/umleitung") + s(q.pfad),
                        [ziel](const testbib::Anfrage&) { return testbib::Antwort::umleitung(ziel); });
        }
        const QString cache = s(q.cache);
        web.handler(s(q.host), s(q.pfad), [json, cache, ursprung](const testbib::Anfrage& a) {
            // The interface answers no preflight, as many shops' interfaces.
            if (a.methode == u"OPTIONS") return testbib::Antwort::status_nur(405);
            const int stand = fremdstand;
            const QString preis = s("%1,05 €").arg(10 + stand);
            return testbib::preisdatei(
                a, stand,
                [&] {
                    if (json) return testbib::Antwort::json(s("{\"preis\": \"%1\"}").arg(preis).toUtf8());
                    testbib::Antwort skript =
                        testbib::Antwort::text(s("document.querySelector('.preis').textContent = '%1';").arg(preis));
                    skript.kopf.setzen(s("Content-Type"), s("application/javascript"));
                    return skript;
                },
                ursprung, cache);
        });
    }
}

// The picture shop: twenty pictures that take long to decode (interlaced PNGs of 8000 x 6000,
// decoded whole), twenty small ones from a shop that answers after 2.5 s, and valid pictures
// too big for the decoder's room (a 16-bit PNG of 8000 x 8000, WebPs of 16000 x 9000 and,
// lossless with transparency, 10000 x 10000).
const QString BILDHAUS = QStringLiteral("www.bildhaus.test");
const QString LANGSAM = QStringLiteral("www.langsamer-bildshop.test");
constexpr int BILDER_JE_SHOP = 20;
const char* const GROSSE_BILDER[] = {"png16-8000x8000.png", "webp-16000x9000.webp", "webp-alpha-10000x10000.webp"};

void bilder_bereitstellen(testbib::Testweb& web) {
    const auto als = [](const QByteArray& bytes, const char* typ, int verzoegerung_ms) {
        return [bytes, typ, verzoegerung_ms](const testbib::Anfrage&) {
            testbib::Antwort a;
            a.koerper = bytes;
            a.kopf.setzen(QStringLiteral("Content-Type"), QString::fromLatin1(typ));
            a.verzoegerung_ms = verzoegerung_ms;
            return a;
        };
    };
    const QByteArray langsam_dekodiert = testbib::png_flach(8000, 6000, testbib::Pngfarbe::rgb, 8, true);
    for (int i = 0; i < BILDER_JE_SHOP; ++i) {
        web.handler(BILDHAUS, QStringLiteral("/gang-%1.png").arg(i), als(langsam_dekodiert, "image/png", 0));
        web.handler(LANGSAM, QStringLiteral("/bild-%1.png").arg(i), als(testbib::bilddatei("PNG", 800 + i, 600), "image/png", 2500));
    }
    web.handler(BILDHAUS, s("/png16-8000x8000.png"), als(testbib::png_flach(8000, 8000, testbib::Pngfarbe::rgba, 16), "image/png", 0));
    web.handler(BILDHAUS, s("/webp-16000x9000.webp"), als(testbib::webp_flach(16000, 9000, qRgb(30, 200, 60), false), "image/webp", 0));
    web.handler(BILDHAUS, s("/webp-alpha-10000x10000.webp"),
                als(testbib::webp_flach(10000, 10000, qRgba(30, 200, 60, 128), true), "image/webp", 0));
}

int bilder_eintragen(const QString& pfad) {
    db::Datenbank datenbank(pfad);
    int nummer = 900;
    const auto anlegen = [&](const QString& bezeichnung, const QString& bild) {
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = QString::number(++nummer);
        neu.bezeichnung = bezeichnung;
        neu.url = s("http://www.bildhaus.test/p/") + neu.eigene_nummer;
        neu.bild_url = bild;
        datenbank.artikel_anlegen(neu);
    };
    for (int i = 0; i < BILDER_JE_SHOP; ++i)
        anlegen(QStringLiteral("Bildgang %1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("http://%1/gang-%2.png").arg(BILDHAUS).arg(i));
    for (int i = 0; i < BILDER_JE_SHOP; ++i)
        anlegen(QStringLiteral("Langsamer Shop %1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("http://%1/bild-%2.png").arg(LANGSAM).arg(i));
    for (const char* name : GROSSE_BILDER) anlegen(s("Großes Bild ") + s(name), s("http://") + BILDHAUS + u'/' + s(name));
    std::puts("Artikel des Bildershops eingetragen.");
    return 0;
}

// A store's own sources as a shop: each page carries the source's last price as a product's
// data, as microdata and in the elements every stored field's selector names.
QString ladenseite(const QString& name, double preis) {
    const QString zahl = QString::number(preis, 'f', 2);
    const QString text = QString(zahl).replace(u'.', u',') + s(" €");
    QString json = basis::json_qtext(basis::Json{{"@context", "https://schema.org"}, {"@type", "Product"},
                                                 {"name", name.toStdString()}, {"price", zahl.toStdString()},
                                                 {"offers", {{"@type", "Offer"}, {"price", zahl.toStdString()}, {"priceCurrency", "EUR"}}}},
                                     basis::JsonStil::kompakt);
    json.replace(s("</"), s("<\\/"));
    return s("<html><head><meta charset='utf-8'><title>%1</title>"
             "<script type='application/ld+json'>%2</script></head><body><h1>%1</h1>"
             "<div class='product-price price-box product-detail-price preis-aktuell price-current price--default "
             "price-final product--price'><span class='price preis' id='artikelpreis' itemprop='price' content='%3' "
             "data-price='%3'>%4</span></div>"
             "<div class='price-wrapper'><strong>%4</strong></div><div class='price'><span class='value'>%4</span></div>"
             "<table><tr><td class='preis'>%4</td></tr></table></body></html>")
        .arg(name.toHtmlEscaped(), json, zahl, text);
}

int laden(const QString& pfad) {
    testbib::Testweb web;
    // One line per page served, from the server's thread: the source's id.
    auto ausgabe = std::make_shared<std::mutex>();
    qint64 anzahl = 0;
    {
        db::Datenbank datenbank(db::Datenbank::NurLesen{}, pfad);
        const std::vector<db::Zeile> zeilen = datenbank.con.abfrage(
            u"SELECT a.id, a.url, a.bezeichnung, (SELECT f.letzte_zahl FROM feld f WHERE f.artikel_id = a.id AND f.ist_preis = 1 "
            u"ORDER BY f.sortierung LIMIT 1) FROM artikel a");
        for (const db::Zeile& z : zeilen) {
            const QUrl url(db::als_text(z[1]));
            if (!url.isValid() || url.host().isEmpty()) continue;
            const qint64 id = db::als_ganz(z[0]).value_or(0);
            const QString name = db::als_text(z[2]);
            // A source never read yet still shows a price.
            const double preis = db::als_zahl(z[3]).value_or(9.99);
            web.handler(url.host(), url.path(), [ausgabe, id, name, preis](const testbib::Anfrage& a) {
                if (a.methode == u"GET") {
                    std::lock_guard<std::mutex> halten(*ausgabe);
                    std::printf("seite %lld\n", static_cast<long long>(id));
                    std::fflush(stdout);
                }
                return testbib::Antwort::html(ladenseite(name, preis));
            });
            ++anzahl;
        }
    }
    {
        std::lock_guard<std::mutex> halten(*ausgabe);
        std::printf("port %d quellen %lld\n", int(web.port()), static_cast<long long>(anzahl));
        std::fflush(stdout);
    }
    return QCoreApplication::exec();
}

int startbereit(const QString& pfad) {
    db::Datenbank datenbank(pfad);
    agb::zustimmung_speichern(datenbank, agb::aktuelle(datenbank));
    datenbank.einstellung_setzen(s("tour_gemacht"), s("1"));
    datenbank.einstellung_setzen(s("schliessen_bestaetigen"), s("0"));
    datenbank.schliessen();
    QTextStream(stdout) << "datenordner " << db::data_dir() << Qt::endl;
    return 0;
}

const char* const HILFE =
    "Aufruf:\n"
    "  kelvaro-testweb                  die Test-Shops bereitstellen; gibt \"port <n>\" aus und läuft bis zum Abbruch\n"
    "  kelvaro-testweb --cookies        ebenso, und jede Anfrage mit ihren Cookies ausgeben;\n"
    "                                   www.vorlagen-shop.test/anmelden meldet für einen Tag an\n"
    "  kelvaro-testweb --haendler DB    die Händler der Marktsuche in die Datenbank DB eintragen\n"
    "  kelvaro-testweb --vorlagen DB    Quellen und Vorlagen des Vorlagen-Shops in DB eintragen\n"
    "  kelvaro-testweb --entdeckung DB  Quellen des Entdeckungs-Shops in DB eintragen\n"
    "  kelvaro-testweb --rollen DB      Quellen des Shops mit Versand, Ersparnis, UVP und Nettopreis neben\n"
    "                                   dem Preis in DB eintragen\n"
    "  kelvaro-testweb --bilder DB      Artikel mit den Bildern des Bildershops in DB eintragen\n"
    "  kelvaro-testweb --fremd DB       Quellen des Shops mit Preisen von anderen Hosts in DB eintragen;\n"
    "                                   www.fremd-shop.test/naechster-preis erhöht dort jeden Preis um 1 €\n"
    "  kelvaro-testweb --laden DB       jede Quellseite von DB mit ihrem letzten Preis bereitstellen; gibt\n"
    "                                   \"port <n> quellen <m>\" und je abgerufener Seite \"seite <id>\" aus\n"
    "  kelvaro-testweb --startbereit DB Nutzungsbedingungen in DB annehmen, Rundgang als gemacht, Beenden\n"
    "                                   ohne Rückfrage; gibt \"datenordner <ordner>\" aus\n"
    "  kelvaro-testweb --help           diese Hilfe\n"
    "\n"
    "Das Programm mit QTWEBENGINE_CHROMIUM_FLAGS=\"--proxy-server=http://127.0.0.1:<n> "
    "--ignore-certificate-errors\" starten.\n";

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList argumente = app.arguments();
    if (argumente.size() == 3 && argumente[1] == s("--haendler")) return haendler_eintragen(argumente[2]);
    if (argumente.size() == 3 && argumente[1] == s("--vorlagen")) return vorlagen_eintragen(argumente[2]);
    if (argumente.size() == 3 && argumente[1] == s("--entdeckung")) return entdeckung_eintragen(argumente[2]);
    if (argumente.size() == 3 && argumente[1] == s("--rollen")) return rollen_eintragen(argumente[2]);
    if (argumente.size() == 3 && argumente[1] == s("--bilder")) return bilder_eintragen(argumente[2]);
    if (argumente.size() == 3 && argumente[1] == s("--fremd")) return fremd_eintragen(argumente[2]);
    if (argumente.size() == 3 && argumente[1] == s("--laden")) return laden(argumente[2]);
    if (argumente.size() == 3 && argumente[1] == s("--startbereit")) return startbereit(argumente[2]);
    // Anything else than no argument is a question or a slip: never start serving on it.
    const bool cookies_zeigen = argumente.size() == 2 && argumente[1] == s("--cookies");
    if (argumente.size() > 1 && !cookies_zeigen) {
        const bool hilfe = argumente[1] == s("--help") || argumente[1] == s("-h");
        std::fputs(HILFE, hilfe ? stdout : stderr);
        return hilfe ? 0 : 2;
    }

    testbib::Testweb web;
    web.shops_einbinden();
    web.datei(s("www.laden-a.test"), s("/suche.html"), DATEN + s("a_suche.html"));
    web.datei(s("www.laden-b.test"), s("/suche.html"), DATEN + s("b_suche.html"));
    web.datei(s("www.laden-c.test"), s("/"), DATEN + s("c_start.html"));
    web.datei(s("www.laden-c.test"), s("/suche"), DATEN + s("c_ergebnis.html"));
    web.datei(s("www.grosshandel.test"), s("/suche.html"), DATEN + s("g_suche.html"));
    // Every hit's product page, so a preview shows a page.
    const QList<QPair<const char*, const char*>> produkte = {
        {"www.laden-a.test", "/p/hafer-1"}, {"www.laden-a.test", "/p/hafer-2"},
        {"www.laden-b.test", "/p/hafer-b"}, {"www.laden-c.test", "/p/hafer-c"},
        {"www.grosshandel.test", "/p/hafer-g1"}, {"www.grosshandel.test", "/p/hafer-g2"}};
    for (const auto& [host, pfad] : produkte) web.datei(s(host), s(pfad), DATEN + s("x_hafer1.html"));
    web.datei(s("www.preisladen.test"), s("/suche.html"), DATEN + s("e_suche.html"));
    for (int i = 1; i <= PREISLADEN_SEITEN; ++i)
        web.datei(s("www.preisladen.test"), s("/p/kanne-%1").arg(i), DATEN + s("e_kanne_%1.html").arg(i));
    bilder_bereitstellen(web);
    fremdshop_bereitstellen(web);

    QTextStream(stdout) << "port " << web.port() << Qt::endl;
    QTimer protokoll;
    if (cookies_zeigen) {
        web.handler(s("www.vorlagen-shop.test"), s("/anmelden"), [](const testbib::Anfrage&) {
            auto antwort = testbib::Antwort::html(s("<p>Angemeldet</p>"));
            antwort.cookies << s("sitzung=angemeldet-%1; Path=/; Max-Age=86400; HttpOnly")
                                   .arg(QDateTime::currentMSecsSinceEpoch());
            return antwort;
        });
        // The log grows while the program works; what came since the last look is printed.
        QObject::connect(&protokoll, &QTimer::timeout, [&web] {
            const QList<testbib::Anfrage> neu = web.anfragen();
            web.anfragen_leeren();
            QTextStream aus(stdout);
            for (const testbib::Anfrage& a : neu)
                if (a.methode != u"CONNECT")
                    aus << QDateTime::currentDateTime().toString(s("hh:mm:ss.zzz")) << ' ' << a.methode << ' ' << a.host
                        << a.pfad << " Cookie: " << a.kopf.wert(s("Cookie"))
                        << " Cache-Control: " << a.kopf.wert(s("Cache-Control"))
                        << " If-Modified-Since: " << a.kopf.wert(s("If-Modified-Since")) << Qt::endl;
        });
        protokoll.start(200);
    }
    return app.exec();
}

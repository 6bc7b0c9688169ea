// The template run against the test web: three page layouts and their variants, a page
// without a price, another product's page, failing, slow and missing addresses, a binding
// that cannot be written, load reports that are not the awaited load's, a second check
// start, a retailer paused by the account protection, and cancelling.

#include "basis/fehler.h"
#include "basis/uhr.h"
#include "bib/preisdatei.h"
#include "bib/pumpen.h"
#include "bib/vorlagen_shop.h"
#include "bib/vorlagenlauf_protokoll.h"
#include "bib/webtest.h"
#include "browser/profile.h"
#include "browser/seite.h"
#include "db/datenbank.h"
#include "kontoschutz/kontoschutz.h"
#include "vorlagenlauf/vorlagenlauf.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>

#include <atomic>
#include <memory>
#include <optional>

Q_DECLARE_METATYPE(basis::Json)

using basis::Json;
using testbib::satztext;
using vorlagenlauf::Vorlagenlauf;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }
Json j(const char* text) { return basis::json_lesen(text); }

const QString SHOP = s("https://www.vorlagen-shop.test/");
const QString DOMAIN = s("vorlagen-shop.test");

using testbib::vorlagen_shop::EINZEL;
using testbib::vorlagen_shop::SPAET;
using testbib::vorlagen_shop::STAFFEL;

using Protokoll = testbib::Laufprotokoll;

// A product page of the single-price layout, as the test web's einzel.html, for routes
// that add to it or hold it.
QString einzelseite(const QString& zusatz = QString()) {
    return s("<html><body><main id=\"kaufbox\"><h1 class=\"titel\">Bio Vollmilch frisch 1 Liter</h1>"
             "<span class=\"sku\">VM-1001</span><div class=\"preisbox\"><span class=\"preis\">1,29 €</span></div>"
             "</main>") + zusatz + s("</body></html>");
}

// The tier layout's page, as staffel.html.
QString staffelseite() {
    return s("<html><body><main id=\"kaufbox\"><h1 class=\"titel\">Holzschrauben 4x40 Vorratspack</h1>"
             "<span class=\"sku\">HS-5005</span><div class=\"betrag\">12,50 €</div><table class=\"staffel\">"
             "<tr><td class=\"menge\">ab 10</td><td class=\"stueckpreis\">11,90 €</td></tr></table></main></body></html>");
}

// The load reports of a run's page, as the run sees them (connected after the run).
struct Ladeberichte {
    QList<QWebEngineLoadingInfo> liste;
    void verbinden(QWebEnginePage* seite) {
        QObject::connect(seite, &QWebEnginePage::loadingChanged,
                         [this](const QWebEngineLoadingInfo& info) { liste << info; });
    }
    std::optional<QWebEngineLoadingInfo> letzter(QWebEngineLoadingInfo::LoadStatus status, const QString& pfad) const {
        for (auto it = liste.rbegin(); it != liste.rend(); ++it)
            if (it->status() == status && it->url().path() == pfad) return *it;
        return std::nullopt;
    }
    bool beendet() const {
        for (const auto& info : liste)
            if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus) return true;
        return false;
    }
};

// Waits until a script run now on `seite` has answered: every script the run sent to the
// page before has answered too, as the page runs them in order.
bool skripte_abgearbeitet(QWebEnginePage* seite) {
    bool fertig = false;
    seite->runJavaScript(s("1"), [&fertig](const QVariant&) { fertig = true; });
    return testbib::warten_bis([&] { return fertig; });
}

}  // namespace

namespace vorlagenlauf {
// Starts a check the way a stray second start for the same article would.
struct Pruefzugang {
    static void pruefen(Vorlagenlauf& lauf) { lauf._pruefen(lauf.marke_); }
};
}  // namespace vorlagenlauf

class TestWebVorlagenlauf : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> ordner;
    std::unique_ptr<db::Datenbank> datenbank;

    qint64 artikel(const char* nummer, const QString& url, const char* felder = EINZEL) {
        return testbib::laufartikel(*datenbank, nummer, url, felder);
    }
    std::vector<db::Zeile> zeilen(const QList<qint64>& ids) { return testbib::laufzeilen(*datenbank, ids); }
    void varianten_anlegen() {
        datenbank->variante_speichern(DOMAIN, s("Einzelpreis"), j(EINZEL), s("einzel"));
        datenbank->variante_speichern(DOMAIN, s("Staffelpreis"), j(STAFFEL), s("staffel"));
        datenbank->variante_speichern(DOMAIN, s("Spaetpreis"), j(SPAET), s("einzel"));
    }
    QString spalte(qint64 id, const char* name) { return db::als_text(datenbank->artikel(id)->wert(name)); }
    void letzter_wert(qint64 id, const char* feld, const char* wert) {
        datenbank->con.ausfuehren(u"UPDATE feld SET letzter_wert = ? WHERE artikel_id = ? AND name = ?",
                                  {s(wert), id, s(feld)});
        datenbank->con.commit();
    }
    QString letzter(qint64 id, const char* feld) {
        for (const db::Zeile& f : datenbank->felder(id))
            if (db::als_text(f.wert("name")) == s(feld)) return db::als_text(f.wert("letzter_wert"));
        return QString();
    }

    // One template run over the source `id`: whether its one result lacks the price; none when
    // the run did not end with exactly one result.
    std::optional<bool> preis_fehlt_nach_lauf(basis::TestUhr& uhr, qint64 id) {
        Vorlagenlauf lauf(*datenbank, DOMAIN, zeilen({id}), datenbank->varianten(DOMAIN), 0, 20, 0, 4000, false);
        Protokoll p;
        p.verbinden(lauf);
        lauf.starten();
        if (!testbib::pumpen(uhr, [&] { return !p.enden.isEmpty(); }, 60000) || p.ergebnisse.size() != 1) return std::nullopt;
        return p.ergebnisse[0]["preis_fehlt"].get<bool>();
    }

private slots:
    void init() {
        kontoschutz::instanz().vergessen();
        kontoschutz::instanz().zufall_setzen([](qint64) { return 0; });
        testbib::testweb().anfragen_leeren();
        ordner = std::make_unique<QTemporaryDir>();
        datenbank = std::make_unique<db::Datenbank>(ordner->filePath(s("kelvaro.db")));
    }
    void initTestCase() {
        // The late-price pages ask for this after their load and write the price when it comes.
        testbib::testweb().handler(s("www.vorlagen-shop.test"), s("/verzoegerung"), [](const testbib::Anfrage&) {
            auto a = testbib::Antwort::text(s("ok"));
            a.verzoegerung_ms = 300;
            return a;
        });
    }
    void cleanup() {
        datenbank.reset();
        ordner.reset();
        kontoschutz::instanz().zufall_setzen({});
    }

    // Each layout gets its variant, stored and marked checked; the late price is waited for.
    void drei_layouts_data() {
        QTest::addColumn<bool>("entdecken");
        QTest::newRow("pruefend") << false;
        QTest::newRow("mit entdecken") << true;
    }
    void drei_layouts() {
        QFETCH(bool, entdecken);
        basis::TestUhr uhr;
        varianten_anlegen();
        const qint64 a = artikel("A-1", SHOP + s("einzel.html"));
        const qint64 b = artikel("A-2", SHOP + s("staffel.html"));
        const qint64 c = artikel("A-3", SHOP + s("spaet.html"));
        // Surrounding blanks and no scheme, as an older store may hold the address.
        datenbank->con.ausfuehren(u"UPDATE artikel SET url = ? WHERE id = ?", {s("  www.vorlagen-shop.test/spaet.html  "), c});
        datenbank->con.commit();
        Vorlagenlauf lauf(*datenbank, DOMAIN, zeilen({a, b, c}), datenbank->varianten(DOMAIN), 0, 20, 0, 4000,
                          entdecken);
        Protokoll p;
        p.verbinden(lauf);
        // A page of this retailer was just requested elsewhere: the first article waits for its
        // slot, whatever the machine's speed.
        kontoschutz::instanz().reservieren(SHOP + s("einzel.html"));
        lauf.starten();
        QVERIFY(testbib::pumpen(uhr, [&] { return !p.enden.isEmpty(); }, 60000));
        QCOMPARE(p.enden.size(), 1);
        QCOMPARE(p.ergebnisse.size(), 3);

        const QStringList erwartet = {s("Einzelpreis"), s("Staffelpreis"), s("Spaetpreis")};
        const QList<qint64> ids = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            const Json& e = p.ergebnisse[i];
            QCOMPARE(satztext(e, "variante"), erwartet[i]);
            QVERIFY2(e["vollstaendig"].get<bool>(), qPrintable(satztext(e, "grund")));
            QVERIFY(!e["preis_fehlt"].get<bool>());
            QCOMPARE(e["artikel_id"].get<qint64>(), ids[i]);
            QCOMPARE(spalte(ids[i], "vorlage_name"), erwartet[i]);
            QVERIFY(!spalte(ids[i], "vorlage_geprueft").isEmpty());
        }
        QCOMPARE(satztext(p.ergebnisse[1], "grund"), s("alle 5 Felder gelesen"));
        // The record's keys in their order; the address as stored.
        QStringList schluessel;
        for (auto it = p.ergebnisse[0].begin(); it != p.ergebnisse[0].end(); ++it) schluessel << QString::fromStdString(it.key());
        QCOMPARE(schluessel, (QStringList{s("artikel_id"), s("nummer"), s("bezeichnung"), s("url"), s("variante"),
                                          s("vollstaendig"), s("automatisch"), s("preis_fehlt"), s("gelernt"),
                                          s("vorgemerkt"), s("grund")}));
        QCOMPARE(satztext(p.ergebnisse[2], "url"), s("  www.vorlagen-shop.test/spaet.html  "));

        // The tier page's fields are the variant's now.
        QStringList namen;
        for (const db::Zeile& f : datenbank->felder(b)) namen << db::als_text(f.wert("name"));
        QCOMPARE(namen, (QStringList{s("Preis"), s("Staffelpreis"), s("Staffelmenge"), s("Bezeichnung"),
                                     s("Artikelnummer"), s("Produktbild")}));

        const Json& z = p.enden.first();
        QCOMPARE(z["geprueft"].get<int>(), 3);
        QCOMPARE(z["zugeordnet"].get<int>(), 3);
        QCOMPARE(basis::json_qtext(z["je_variante"], basis::JsonStil::kompakt),
                 s(R"({"Einzelpreis":1,"Staffelpreis":1,"Spaetpreis":1})"));
        QCOMPARE(z["bekannte_treffer"].get<int>(), entdecken ? 3 : 0);
        QCOMPARE(z["freie_suchen"].get<int>(), 0);
        QVERIFY(!z["abgebrochen"].get<bool>());

        // One page for the one profile; progress counts from 1 and the pacing is announced.
        QCOMPARE(lauf.anzahl_seiten(), 1);
        QCOMPARE(p.fortschritte.first(), s("A-1 wird geprüft (1 von 3) …"));
        QVERIFY(p.fortschritte.contains(s("A-1: lokaler Kontoschutz koordiniert den Seitenaufruf …")));
        QCOMPARE(p.fortschritte.last(), s("3 von 3 geprüft"));
        QCOMPARE(testbib::testweb().anzahl(s("www.vorlagen-shop.test"), s("/spaet.html")), 1);
    }

    // The page's price comes from a script file the shop lets the cache keep for a day: the next
    // run reads the page as the shop shows it now, not the file an earlier run fetched.
    void naechster_lauf_liest_neu() {
        basis::TestUhr uhr;
        varianten_anlegen();
        auto mit_preis = std::make_shared<std::atomic<bool>>(false);
        testbib::testweb().handler(s("www.vorlagen-shop.test"), s("/skriptpreis.html"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(einzelseite(s("<script src='/skriptpreis.js'></script>"))
                                              .replace(s("1,29 €"), QString()));
        });
        testbib::testweb().handler(s("www.vorlagen-shop.test"), s("/skriptpreis.js"), [mit_preis](const testbib::Anfrage&) {
            auto a = testbib::Antwort::text(mit_preis->load() ? s("document.querySelector('.preis').textContent = '1,29 €';")
                                                              : s("void 0;"));
            a.kopf.setzen(s("Content-Type"), s("application/javascript"));
            a.kopf.setzen(s("Cache-Control"), s("max-age=86400"));
            return a;
        });
        // Plain http: the engine keeps nothing that came with the test web's certificate.
        const qint64 id = artikel("S-1", s("http://www.vorlagen-shop.test/skriptpreis.html"));
        const auto preis_fehlt = [&] { return preis_fehlt_nach_lauf(uhr, id); };
        QCOMPARE(preis_fehlt(), std::optional<bool>(true));
        mit_preis->store(true);
        QCOMPARE(preis_fehlt(), std::optional<bool>(false));
        QCOMPARE(testbib::testweb().anzahl(s("www.vorlagen-shop.test"), s("/skriptpreis.js")), 2);
    }

    // A shop app's service worker (over https, for its own folder only, so the other pages stay
    // free of it) keeps the script that writes the price in its own store: a page it controls is loaded once more past it, so the run after the shop put
    // its price up reads it.
    void dienst_liest_neu() {
        basis::TestUhr uhr;
        varianten_anlegen();
        auto mit_preis = std::make_shared<std::atomic<bool>>(false);
        auto& web = testbib::testweb();
        web.handler(s("www.vorlagen-shop.test"), s("/dienst/preis.html"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(
                einzelseite(s("<script>navigator.serviceWorker.register('/dienst/dienst.js');</script>"
                              "<script src='/dienst/preis-dienst.js'></script>"))
                    .replace(s("1,29 €"), QString()));
        });
        web.handler(s("www.vorlagen-shop.test"), s("/dienst/dienst.js"),
                    [](const testbib::Anfrage&) { return testbib::preisdienst_skript(); });
        web.handler(s("www.vorlagen-shop.test"), s("/dienst/preis-dienst.js"), [mit_preis](const testbib::Anfrage&) {
            auto a = testbib::Antwort::text(mit_preis->load() ? s("document.querySelector('.preis').textContent = '1,29 €';")
                                                              : s("void 0;"));
            a.kopf.setzen(s("Content-Type"), s("application/javascript"));
            return a;
        });
        const qint64 id = artikel("D-1", SHOP + s("dienst/preis.html"));
        const auto preis_fehlt = [&] { return preis_fehlt_nach_lauf(uhr, id); };
        QCOMPARE(preis_fehlt(), std::optional<bool>(true));
        QCOMPARE(preis_fehlt(), std::optional<bool>(true));
        mit_preis->store(true);
        web.anfragen_leeren();
        QCOMPARE(preis_fehlt(), std::optional<bool>(false));
        // The worker holds the page: one load through it, one past it.
        QCOMPARE(web.anzahl(s("www.vorlagen-shop.test"), s("/dienst/preis.html")), 2);
    }

    // A page whose every document that its worker does not control goes on to a new one at
    // once, which the worker controls: even loaded past the worker, what the page shows may
    // come from the worker's store. No layout is taken from it, and the article says why.
    void dienst_bleibt_nicht_frisch() {
        basis::TestUhr uhr;
        varianten_anlegen();
        auto& web = testbib::testweb();
        web.handler(s("www.vorlagen-shop.test"), s("/dienst/dienst.js"),
                    [](const testbib::Anfrage&) { return testbib::preisdienst_skript(); });
        web.handler(s("www.vorlagen-shop.test"), s("/dienst/heim.html"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(s("<script>navigator.serviceWorker.register('/dienst/dienst.js');</script>"));
        });
        web.handler(s("www.vorlagen-shop.test"), s("/dienst/wandert.html"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(
                einzelseite().replace(s("<html><body>"),
                                      s("<html><head><script>if (!navigator.serviceWorker.controller)"
                                        " location.replace(location.pathname + '?' + Date.now());</script></head><body>")));
        });
        {
            // The shop's worker is active for its folder, as after a visit of the shop.
            std::unique_ptr<QWebEnginePage> seite(browser::neue_seite(nullptr, browser::STANDARD));
            QVERIFY(testbib::laden(*seite, QUrl(SHOP + s("dienst/heim.html"))));
            QVERIFY(testbib::warten_auf(*seite, s("!!navigator.serviceWorker.controller"), 20000));
        }
        web.anfragen_leeren();
        const qint64 id = artikel("D-2", SHOP + s("dienst/wandert.html"));
        Vorlagenlauf lauf(*datenbank, DOMAIN, zeilen({id}), datenbank->varianten(DOMAIN), 0, 20, 0, 4000, false);
        Protokoll p;
        p.verbinden(lauf);
        lauf.starten();
        QVERIFY(testbib::pumpen(uhr, [&] { return !p.enden.isEmpty(); }, 60000));
        QCOMPARE(p.ergebnisse.size(), size_t(1));
        QCOMPARE(satztext(p.ergebnisse[0], "variante"), QString());
        QCOMPARE(satztext(p.ergebnisse[0], "grund"), s("Preis nicht frisch vom Server gelesen"));
        QCOMPARE(spalte(id, "vorlage_name"), QString());
        // Through the worker, past it, and the controlled document that one went on to.
        QCOMPARE(web.anzahl(s("www.vorlagen-shop.test"), s("/dienst/wandert.html")), 3);
    }

    // A shop app that shows the price it kept while it asks its shop for the current one, which
    // the shop holds: the check waits for that request in its pacing and takes the layout once
    // it has ended; a shop that never answers leaves the article without a layout, as not read
    // fresh.
    void gehaltener_preis_data() {
        QTest::addColumn<bool>("antwortet");
        QTest::newRow("spät") << true;
        QTest::newRow("nie") << false;
    }
    void gehaltener_preis() {
        QFETCH(bool, antwortet);
        basis::TestUhr uhr;
        varianten_anlegen();
        auto tor = std::make_shared<testbib::Tor>();
        auto& web = testbib::testweb();
        web.handler(s("www.vorlagen-shop.test"), s("/gehalten.html"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(einzelseite(s(
                "<script>var stelle = document.querySelector('.preisbox .preis');"
                "stelle.textContent = localStorage.getItem('preis') || '1,19 €';"
                "fetch('/gehalten-preis.json').then(r => r.json()).then(j => {"
                " stelle.textContent = j.preis; localStorage.setItem('preis', j.preis); });</script>")));
        });
        web.handler(s("www.vorlagen-shop.test"), s("/gehalten-preis.json"), [tor](const testbib::Anfrage&) {
            auto a = testbib::Antwort::json(R"({"preis": "1,29 €"})");
            a.tor = tor;
            return a;
        });
        const qint64 id = artikel("G-1", SHOP + s("gehalten.html"));
        Vorlagenlauf lauf(*datenbank, DOMAIN, zeilen({id}), datenbank->varianten(DOMAIN), 0, 20, 0, 4000, false);
        Protokoll p;
        p.verbinden(lauf);
        lauf.starten();
        if (antwortet) {
            // Read twice while the shop holds the current price: no layout is taken from it yet.
            QVERIFY(testbib::pumpen(uhr, [&] { return lauf.zeitanteile().lesungen >= 2 || !p.enden.isEmpty(); }, 60000));
            QVERIFY(p.ergebnisse.empty());
            tor->oeffnen();
        }
        QVERIFY(testbib::pumpen(uhr, [&] { return !p.enden.isEmpty(); }, 60000));
        tor->oeffnen();
        QCOMPARE(p.ergebnisse.size(), size_t(1));
        QCOMPARE(satztext(p.ergebnisse[0], "variante"), antwortet ? s("Einzelpreis") : QString());
        if (!antwortet) QCOMPARE(satztext(p.ergebnisse[0], "grund"), s("Preis nicht frisch vom Server gelesen"));
    }

    // No price on the page: the layout is assigned, and the article says its price is
    // missing. Another product's page: no variant fits, and price finding (tried once)
    // refuses the page, whose name and number contradict the article.
    void ohne_preis_und_fremdes_produkt() {
        basis::TestUhr uhr;
        varianten_anlegen();
        const qint64 a = artikel("B-1", SHOP + s("ohne-preis.html"));
        const qint64 b = artikel("B-2", SHOP + s("anderes.html"));
        datenbank->artikel_variante_merken(b, s("Einzelpreis"));
        letzter_wert(b, "Bezeichnung", "Bio Vollmilch frisch 1 Liter");
        letzter_wert(b, "Artikelnummer", "VM-1001");
        Vorlagenlauf lauf(*datenbank, DOMAIN, zeilen({a, b}), datenbank->varianten(DOMAIN), 0, 20, 0, 3000, false);
        Protokoll p;
        p.verbinden(lauf);
        lauf.starten();
        QVERIFY(testbib::pumpen(uhr, [&] { return !p.enden.isEmpty(); }, 60000));
        QCOMPARE(p.ergebnisse.size(), 2);

        const Json& ohne = p.ergebnisse[0];
        QCOMPARE(satztext(ohne, "variante"), s("Einzelpreis"));
        QVERIFY(ohne["preis_fehlt"].get<bool>());
        QVERIFY(!ohne["vollstaendig"].get<bool>());
        QCOMPARE(satztext(ohne, "grund"), s("2 von 3 Feldern gelesen, offen: Preis"));

        // Price finding sees the other product's name and number and adopts nothing.
        const Json& fremd = p.ergebnisse[1];
        QCOMPARE(satztext(fremd, "variante"), QString());
        QVERIFY(!fremd["automatisch"].get<bool>());
        QCOMPARE(satztext(fremd, "grund"), s("Seite zeigt ein anderes Produkt – Bezeichnung und Artikelnummer passen nicht zum Artikel"));
        QCOMPARE(spalte(b, "vorlage_geprueft"), QString());
        QCOMPARE(spalte(b, "vorlage_name"), s("Einzelpreis"));
        QCOMPARE(letzter(b, "Bezeichnung"), s("Bio Vollmilch frisch 1 Liter"));
        QVERIFY(p.fortschritte.contains(s("B-2: Vorlage abweichend – Preis wird automatisch gesucht …")));

        const Json& z = p.enden.first();
        QCOMPARE(z["layout_ohne_preis"].get<int>(), 1);
        QCOMPARE(z["freie_suchen"].get<int>(), 1);
        QCOMPARE(z["zugeordnet"].get<int>(), 1);
    }

    // Articles that cannot be read are closed with their reason and the run goes on; the
    // stopped load of the slow page never reaches the article after it.
    void nicht_lesbare_seiten() {
        basis::TestUhr uhr;
        testbib::testweb().handler(s("www.vorlagen-shop.test"), s("/kaputt.html"), [](const testbib::Anfrage&) {
            testbib::Antwort a;
            a.abbrechen = true;
            return a;
        });
        testbib::testweb().handler(s("www.vorlagen-shop.test"), s("/langsam.html"), [](const testbib::Anfrage&) {
            auto a = testbib::Antwort::html(s("<html><body><h1 class=\"titel\">Zu spät</h1></body></html>"));
            a.verzoegerung_ms = 15000;
            return a;
        });
        varianten_anlegen();
        const qint64 leer = artikel("C-1", s("   "));
        const qint64 ftp = artikel("C-2", SHOP + s("einzel.html"));
        // An address of another scheme, as an older store may still hold one.
        datenbank->con.ausfuehren(u"UPDATE artikel SET url = ? WHERE id = ?", {s("ftp://www.vorlagen-shop.test/einzel.html"), ftp});
        datenbank->con.commit();
        const qint64 kaputt = artikel("C-3", SHOP + s("kaputt.html"));
        const qint64 langsam = artikel("C-4", SHOP + s("langsam.html"));
        const qint64 gut = artikel("C-5", s("HTTPS://www.vorlagen-shop.test/einzel2.html"));
        Vorlagenlauf lauf(*datenbank, DOMAIN, zeilen({leer, ftp, kaputt, langsam, gut}), datenbank->varianten(DOMAIN),
                          0, 5, 0, 3000, false);
        Protokoll p;
        p.verbinden(lauf);
        lauf.starten();
        QVERIFY(testbib::pumpen(uhr, [&] { return !p.enden.isEmpty(); }, 60000, 40));
        QCOMPARE(p.ergebnisse.size(), 5);
        const QStringList gruende = {s("keine Adresse hinterlegt"),
                                     s("keine Web-Adresse (nur http und https werden geöffnet)"),
                                     s("Seite nicht erreichbar"), s("Zeitüberschreitung"), s("alle 3 Felder gelesen")};
        for (int i = 0; i < 5; ++i) QCOMPARE(satztext(p.ergebnisse[i], "grund"), gruende[i]);
        QCOMPARE(satztext(p.ergebnisse[4], "variante"), s("Einzelpreis"));
        // The upper-case scheme was loaded as it stands, not with a second scheme in front.
        QCOMPARE(testbib::testweb().anzahl(s("www.vorlagen-shop.test"), s("/einzel2.html")), 1);
        QCOMPARE(testbib::testweb().anzahl(s("www.vorlagen-shop.test"), s("/einzel.html")), 0);
        QCOMPARE(p.enden.size(), 1);
        QCOMPARE(p.enden.first()["ohne_treffer"].get<int>(), 4);
    }

    // The template binding cannot be written: the fields the variant would have brought
    // are not kept either, and the run ends as cancelled.
    void felder_und_bindung_zusammen() {
        basis::TestUhr uhr;
        varianten_anlegen();
        const qint64 a = artikel("H-1", SHOP + s("einzel.html"), STAFFEL);
        QStringList vorher;
        for (const db::Zeile& f : datenbank->felder(a))
            vorher << db::als_text(f.wert("name")) + u'|' + db::als_text(f.wert("selektor"));
        datenbank->con.skript(QStringLiteral("CREATE TRIGGER sperre BEFORE UPDATE OF vorlage_name ON artikel WHEN NEW.id = %1 "
                                             "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END;")
                                  .arg(a));
        QStringList gemeldet;
        basis::fehlermelder_setzen([&](const QString&, const QString& meldung) { gemeldet << meldung; });
        Vorlagenlauf lauf(*datenbank, DOMAIN, zeilen({a}), datenbank->varianten(DOMAIN), 0, 20, 0, 3000, false);
        Protokoll p;
        p.verbinden(lauf);
        lauf.starten();
        const bool geendet = testbib::pumpen(uhr, [&] { return !p.enden.isEmpty(); }, 60000);
        basis::fehlermelder_setzen({});
        QVERIFY(geendet);
        QVERIFY(p.enden.first()["abgebrochen"].get<bool>());
        QVERIFY(!gemeldet.isEmpty());
        QVERIFY(!datenbank->con.in_transaktion());
        QStringList nachher;
        for (const db::Zeile& f : datenbank->felder(a))
            nachher << db::als_text(f.wert("name")) + u'|' + db::als_text(f.wert("selektor"));
        QCOMPARE(nachher, vorher);
        QCOMPARE(spalte(a, "vorlage_name"), QString());
    }

    // After its load the page goes on to another address by itself, and a report of the
    // finished load comes once more: neither starts the article's wait a second time.
    void nur_die_erwartete_ladung() {
        basis::TestUhr uhr;
        testbib::testweb().handler(s("www.vorlagen-shop.test"), s("/wandert.html"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(einzelseite(
                s("<script>addEventListener('load', function () { setTimeout(function () { "
                  "location.href = '/ziel.html'; }, 0); });</script>")));
        });
        testbib::testweb().handler(s("www.vorlagen-shop.test"), s("/ziel.html"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(einzelseite());
        });
        varianten_anlegen();
        const qint64 a = artikel("J-1", SHOP + s("wandert.html"));
        constexpr int WARTEN = 777;  // the wait after a load, told apart from every other timer
        Vorlagenlauf lauf(*datenbank, DOMAIN, zeilen({a}), datenbank->varianten(DOMAIN), WARTEN, 20, 0, 3000, false);
        Protokoll p;
        p.verbinden(lauf);
        lauf.starten();
        auto* seite = lauf.findChild<QWebEnginePage*>();
        QVERIFY(seite);
        Ladeberichte berichte;
        berichte.verbinden(seite);
        // The clock stands still: the wait after the load has not run out meanwhile.
        QVERIFY(testbib::warten_bis(
            [&] { return berichte.letzter(QWebEngineLoadingInfo::LoadSucceededStatus, s("/ziel.html")).has_value(); }));
        const auto eigene = berichte.letzter(QWebEngineLoadingInfo::LoadSucceededStatus, s("/wandert.html"));
        QVERIFY(eigene);
        emit seite->loadingChanged(*eigene);
        QCOMPARE(uhr.registrierte().count(WARTEN), 1);
        QVERIFY(testbib::pumpen(uhr, [&] { return !p.enden.isEmpty(); }, 60000));
        QCOMPARE(p.ergebnisse.size(), 1);
        QCOMPARE(satztext(p.ergebnisse[0], "variante"), s("Einzelpreis"));
        QCOMPARE(uhr.registrierte().count(WARTEN), 1);
    }

    // The report of the previous article's load comes late, after the next load was asked
    // for and before that load began: the next article is read on its own page.
    void spaeter_bericht_vor_der_eigenen_ladung() {
        basis::TestUhr uhr;
        auto tor = std::make_shared<testbib::Tor>();
        testbib::testweb().handler(s("www.vorlagen-shop.test"), s("/staffel-tor.html"), [tor](const testbib::Anfrage&) {
            auto a = testbib::Antwort::html(staffelseite());
            a.tor = tor;
            return a;
        });
        varianten_anlegen();
        const qint64 a = artikel("K-1", SHOP + s("einzel.html"));
        const qint64 b = artikel("K-2", SHOP + s("staffel-tor.html"), STAFFEL);
        Vorlagenlauf lauf(*datenbank, DOMAIN, zeilen({a, b}), datenbank->varianten(DOMAIN), 0, 20, 0, 3000, false);
        Protokoll p;
        p.verbinden(lauf);
        lauf.starten();
        QPointer<QWebEnginePage> erste = lauf.findChild<QWebEnginePage*>();
        QVERIFY(erste);
        Ladeberichte berichte;
        berichte.verbinden(erste);
        // Step the clock until the run asks for the second page (on a page of its own); the
        // engine's report of that start is still queued then, and the first page's report is
        // sent in front of it.
        QPointer<QWebEnginePage> seite;
        QVERIFY(testbib::pumpen(uhr, [&] {
            for (QWebEnginePage* kind : lauf.findChildren<QWebEnginePage*>())
                if (kind->requestedUrl().path() == s("/staffel-tor.html")) seite = kind;
            return !seite.isNull();
        }, 60000));
        QVERIFY(seite != erste);
        QCOMPARE(p.ergebnisse.size(), 1);
        const auto frueher = berichte.letzter(QWebEngineLoadingInfo::LoadSucceededStatus, s("/einzel.html"));
        QVERIFY(frueher);
        const int lesungen = lauf.zeitanteile().lesungen;
        emit seite->loadingChanged(*frueher);
        // Had the report counted, the check would start now and read the page's empty first
        // document while the next one is held at the gate.
        uhr.vorspulen(0);
        QVERIFY(skripte_abgearbeitet(seite));
        QCOMPARE(lauf.zeitanteile().lesungen, lesungen);
        QCOMPARE(p.ergebnisse.size(), 1);
        QVERIFY(testbib::warten_bis([&] { return tor->wartende() > 0; }));
        tor->oeffnen();
        QVERIFY(testbib::pumpen(uhr, [&] { return !p.enden.isEmpty(); }, 60000));
        QCOMPARE(p.ergebnisse.size(), 2);
        QCOMPARE(satztext(p.ergebnisse[1], "variante"), s("Staffelpreis"));
        QCOMPARE(spalte(b, "vorlage_name"), s("Staffelpreis"));
    }

    // A second check start for the article under way is ignored: no second chain of
    // readings begins.
    void zweiter_pruefstart() {
        basis::TestUhr uhr;
        varianten_anlegen();
        const qint64 a = artikel("L-1", SHOP + s("ohne-preis.html"));
        Vorlagenlauf lauf(*datenbank, DOMAIN, zeilen({a}), datenbank->varianten(DOMAIN), 0, 20, 0, 3000, false);
        Protokoll p;
        p.verbinden(lauf);
        lauf.starten();
        auto* seite = lauf.findChild<QWebEnginePage*>();
        QVERIFY(seite);
        // Only timers due now run: the first reading finds no price and waits on the clock.
        QVERIFY(testbib::warten_bis([&] {
            uhr.vorspulen(0);
            return lauf.zeitanteile().lesungen == 1;
        }));
        vorlagenlauf::Pruefzugang::pruefen(lauf);
        QVERIFY(skripte_abgearbeitet(seite));
        QCOMPARE(lauf.zeitanteile().lesungen, 1);
        QVERIFY(p.ergebnisse.isEmpty());
        QVERIFY(testbib::pumpen(uhr, [&] { return !p.enden.isEmpty(); }, 60000));
        QCOMPARE(p.ergebnisse.size(), 1);
        QCOMPARE(satztext(p.ergebnisse[0], "grund"), s("2 von 3 Feldern gelesen, offen: Preis"));
    }

    // A paused retailer ends the run at its first article, without loading anything.
    void pausierter_haendler() {
        basis::TestUhr uhr;
        varianten_anlegen();
        const qint64 a = artikel("D-1", SHOP + s("einzel.html"));
        const qint64 b = artikel("D-2", SHOP + s("einzel2.html"));
        QVERIFY(kontoschutz::instanz().sperre_melden(SHOP + s("einzel.html"), s("Captcha erkannt")));
        Vorlagenlauf lauf(*datenbank, DOMAIN, zeilen({a, b}), datenbank->varianten(DOMAIN), 0, 20, 0, 3000);
        Protokoll p;
        p.verbinden(lauf);
        lauf.starten();
        QCOMPARE(p.enden.size(), 1);
        QCOMPARE(p.ergebnisse.size(), 1);
        const QString grund = s("Lokaler Kontoschutz pausiert diesen Händler nach einer Sicherheitsseite: Captcha erkannt");
        QCOMPARE(satztext(p.ergebnisse[0], "grund"), grund);
        const Json& z = p.enden.first();
        QCOMPARE(satztext(z, "blockiert"), grund);
        QVERIFY(!z["abgebrochen"].get<bool>());
        QCOMPARE(z["geprueft"].get<int>(), 1);
        // Nothing is left to fire, and no page was asked for an address: asking is
        // immediate, so this needs no waiting for a request that might still come.
        uhr.vorspulen(5000);
        QCOMPARE(uhr.offene(), 0);
        for (QWebEnginePage* seite : lauf.findChildren<QWebEnginePage*>()) QVERIFY(seite->requestedUrl().isEmpty());
        QCOMPARE(testbib::testweb().anzahl(s("www.vorlagen-shop.test"), s("/einzel.html")), 0);
        QCOMPARE(p.enden.size(), 1);
        QCOMPARE(p.ergebnisse.size(), 1);
    }

    // A pause that another run reports while this one waits for its slot ends the run at
    // the load step, without loading.
    void pause_waehrend_des_wartens() {
        basis::TestUhr uhr;
        varianten_anlegen();
        const qint64 a = artikel("F-1", SHOP + s("einzel.html"));
        const qint64 b = artikel("F-2", SHOP + s("einzel3.html"));
        Vorlagenlauf lauf(*datenbank, DOMAIN, zeilen({a, b}), datenbank->varianten(DOMAIN), 0, 20, 0, 3000);
        Protokoll p;
        p.verbinden(lauf);
        // Another run takes the retailer's next slot as the first article ends: the second one
        // then waits for a slot of its own, however long the first page took to load and read.
        p.bei_ergebnis = [&](const Json&) {
            if (p.ergebnisse.size() == 1) kontoschutz::instanz().reservieren(SHOP + s("einzel.html"));
        };
        bool wartet = false;
        QObject::connect(&lauf, &Vorlagenlauf::fortschritt, [&](int, int, const QString& t) {
            if (!t.startsWith(s("F-2: lokaler Kontoschutz"))) return;
            wartet = true;
            kontoschutz::instanz().sperre_melden(SHOP + s("einzel3.html"), s("Zugriff verweigert"));
        });
        lauf.starten();
        QVERIFY(testbib::pumpen(uhr, [&] { return !p.enden.isEmpty(); }, 30000));
        QVERIFY(wartet);
        QCOMPARE(p.ergebnisse.size(), 2);
        QCOMPARE(satztext(p.ergebnisse[0], "variante"), s("Einzelpreis"));
        QCOMPARE(satztext(p.enden.first(), "blockiert"),
                 s("Lokaler Kontoschutz pausiert diesen Händler nach einer Sicherheitsseite: Zugriff verweigert"));
        QCOMPARE(testbib::testweb().anzahl(s("www.vorlagen-shop.test"), s("/einzel3.html")), 0);
    }

    // Cancelling while a page loads, or from the handler of a finished article: the end is
    // reported once, at once, and nothing of the interrupted article follows.
    void abbrechen_data() {
        QTest::addColumn<bool>("im_handler");
        QTest::newRow("beim laden") << false;
        QTest::newRow("im ergebnis-handler") << true;
    }
    void abbrechen() {
        QFETCH(bool, im_handler);
        basis::TestUhr uhr;
        auto tor = std::make_shared<testbib::Tor>();
        testbib::testweb().handler(s("www.vorlagen-shop.test"), s("/zaeh.html"), [tor](const testbib::Anfrage&) {
            auto a = testbib::Antwort::html(s("<html><body><h1 class=\"titel\">Zäh</h1></body></html>"));
            a.tor = tor;
            return a;
        });
        varianten_anlegen();
        const qint64 a = artikel("E-1", SHOP + s(im_handler ? "einzel.html" : "zaeh.html"));
        const qint64 b = artikel("E-2", SHOP + s("einzel2.html"));
        Vorlagenlauf lauf(*datenbank, DOMAIN, zeilen({a, b}), datenbank->varianten(DOMAIN), 0, 20, 0, 3000);
        Protokoll p;
        p.verbinden(lauf);
        if (im_handler) p.bei_ergebnis = [&](const Json&) { lauf.abbrechen(); };
        lauf.starten();
        auto* seite = lauf.findChild<QWebEnginePage*>();
        QVERIFY(seite);
        Ladeberichte berichte;
        berichte.verbinden(seite);
        if (im_handler) {
            QVERIFY(testbib::pumpen(uhr, [&] { return !p.enden.isEmpty(); }, 30000));
            QCOMPARE(p.ergebnisse.size(), 1);
        } else {
            QVERIFY(testbib::warten_bis([&] { return tor->wartende() > 0; }));
            lauf.abbrechen();
            QCOMPARE(p.enden.size(), 1);
            QCOMPARE(p.ergebnisse.size(), 0);
            // The held answer is sent now; the page's load ends either way (stopped by the
            // cancel, or loaded), and the run has seen that report before this test does.
            tor->oeffnen();
            QVERIFY(testbib::warten_bis([&] { return berichte.beendet(); }));
        }
        QVERIFY(p.enden.first()["abgebrochen"].get<bool>());
        // Whatever was still under way (the answer, the pause before the next article)
        // changes nothing: the clock runs past every wait, and no next page is asked for.
        uhr.vorspulen(30000);
        QCOMPARE(uhr.offene(), 0);
        QVERIFY(seite->requestedUrl().path() != s("/einzel2.html"));
        QCOMPARE(p.enden.size(), 1);
        QCOMPARE(p.ergebnisse.size(), im_handler ? 1 : 0);
        lauf.abbrechen();
        QCOMPARE(p.enden.size(), 1);
        QCOMPARE(testbib::testweb().anzahl(s("www.vorlagen-shop.test"), s("/einzel2.html")), 0);
    }

    // A run deleted while its page loads (its window went) sends nothing more and leaves
    // nothing behind that could fire.
    void loeschen_waehrend_laden() {
        basis::TestUhr uhr;
        auto tor = std::make_shared<testbib::Tor>();
        testbib::testweb().handler(s("www.vorlagen-shop.test"), s("/zaeh2.html"), [tor](const testbib::Anfrage&) {
            auto a = testbib::Antwort::html(s("<html><body><h1 class=\"titel\">Zäh</h1></body></html>"));
            a.tor = tor;
            return a;
        });
        varianten_anlegen();
        const qint64 a = artikel("G-1", SHOP + s("zaeh2.html"));
        auto* lauf = new Vorlagenlauf(*datenbank, DOMAIN, zeilen({a}), datenbank->varianten(DOMAIN), 0, 20, 0, 3000);
        Protokoll p;
        p.verbinden(*lauf);
        lauf->starten();
        QList<QPointer<QWebEnginePage>> seiten;
        for (QWebEnginePage* seite : lauf->findChildren<QWebEnginePage*>()) seiten << seite;
        QCOMPARE(seiten.size(), 1);
        QVERIFY(testbib::warten_bis([&] { return tor->wartende() > 0; }));
        delete lauf;
        // Its pages went with it, so no load report can come; its timers are gone from the
        // clock, so running the clock past them fires nothing.
        for (const auto& seite : seiten) QVERIFY(seite.isNull());
        tor->oeffnen();
        QCOMPARE(uhr.offene(), 0);
        uhr.vorspulen(30000);
        QVERIFY(p.enden.isEmpty());
        QVERIFY(p.ergebnisse.isEmpty());
    }
};

KELVARO_WEBTEST_MAIN(TestWebVorlagenlauf)
#include "test_web_vorlagenlauf.moc"

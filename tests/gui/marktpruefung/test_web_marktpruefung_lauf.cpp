// The market check run in the article dialog against a fixture retailer whose price follows
// a market cookie: the start's conditions, the profiles it picks, the saved-profile pass with
// its pacing, reading (three attempts with their repeats) and time-out on the test clock, a security page ending the check
// through the account protection, late steps of an ended run, and the ways a run ends; a shop
// app's service worker, whose pages are read only once loaded past it, in the retailer's pacing.
#include "basis/json.h"
#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/kindprozess.h"
#include "bib/preisdatei.h"
#include "bib/marktpruefung_umfeld.h"
#include "bib/webtest.h"
#include "browser/profile.h"
#include "browser/seite.h"
#include "db/datenbank.h"
#include "kontoschutz/kontoschutz.h"
#include "marktpruefung/bericht.h"
#include "marktpruefung/fortschritt.h"
#include "marktpruefung/marktpruefung.h"
#include "picker/artikeldialog.h"
#include "sprache/sprache.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QSpinBox>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

using marktpruefung::Eintrag;
using marktpruefung::Marktpruefung;
using picker::ArtikelDialog;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

const QString HOST = s("www.kette.test");
const QString NORD = s("Kette – Nord");
const QString SUED = s("Kette – Süd");
// The article's EAN; the fixture's product data name it once a market is chosen.
const QString EAN = s("4012345678901");

QString adresse(const char* pfad) { return s("https://www.kette.test") + s(pfad); }

struct Umgebung {
    testbib::Datenordner ordner;
    std::unique_ptr<db::Datenbank> datenbank;
    explicit Umgebung(const QStringList& profile = {}) {
        datenbank = std::make_unique<db::Datenbank>(ordner.datei(s("roaming/marktpruefung.db")));
        for (const QString& p : profile) datenbank->profil_anlegen(p);
        browser::ordnerzuordnung_aus(*datenbank);
    }
    void quelle(const QString& url, const QString& profil) {
        datenbank->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, browserprofil) VALUES ('1', ?, ?)",
                                  {url, profil});
        datenbank->con.commit();
    }
};

// The article's one price field reads the fixture's price element.
basis::Json preisfelder() {
    return basis::json_lesen(R"([{"name":"Preis","selektor":"#preis","selektor_alt":[],"ist_preis":true,"wert":""}])");
}

std::unique_ptr<ArtikelDialog> neuer_dialog(db::Datenbank* datenbank, const QString& url,
                                            const QString& profil = QString()) {
    ArtikelDialog::Vorgaben v;
    v.dunkel = false;
    v.datenbank = datenbank;
    v.felder = preisfelder();
    auto d = std::make_unique<ArtikelDialog>(v);
    d->feld_ean->setText(EAN);
    // The profile first: with an address in the field, a change of profile reloads the
    // dialog's own page.
    if (!profil.isEmpty()) d->feld_profil->setCurrentIndex(d->feld_profil->findData(profil));
    d->feld_url->setText(url);
    return d;
}

// Sets the fixture's market cookie in a profile, as choosing a market in the shop would.
bool markt_waehlen(const QString& profil, const char* markt) {
    std::unique_ptr<QWebEnginePage> seite(browser::neue_seite(nullptr, profil));
    return testbib::laden(*seite, QUrl(adresse("/markt/") + s(markt)));
}

// Drives the run on the test clock until `ziel` holds or the run has ended: page loads
// and scripts take real time, the waits between them run on the clock; a repeated reading
// (1100 or 1600 ms) is let run exactly when it was asked for.
// The clock stands while `halten` says so (a page still on its way to its price).
template <typename F>
bool treiben(basis::TestUhr& uhr, Marktpruefung& p, F ziel, int grenze_ms = 60000,
             const std::function<bool()>& halten = {}) {
    QElapsedTimer dauer;
    dauer.start();
    qsizetype gesehen = uhr.registrierte().size();
    while (p.laeuft() && !ziel()) {
        if (dauer.elapsed() > grenze_ms) return false;
        if (halten && halten()) {
            QTest::qWait(20);
            continue;
        }
        const QList<int> registriert = uhr.registrierte();
        int wiederholung = 0;
        for (qsizetype i = std::min(gesehen, registriert.size()); i < registriert.size(); ++i)
            if (registriert[i] == 1100 || registriert[i] == 1600) wiederholung = registriert[i];
        gesehen = registriert.size();
        const QString phase = p.lauf()->phase;
        if (wiederholung)
            uhr.vorspulen(wiederholung);
        else if (phase == s("warten") || phase == s("dienst_warten"))
            uhr.vorspulen(1200);
        else if (phase == s("ruhe_warten"))
            uhr.vorspulen(Marktpruefung::RUHE_TAKT_MS);  // the page's own requests are still open
        else if (phase == s("fertig"))
            uhr.vorspulen(0);
        else if (phase == s("laden") || phase == s("dienst_laden"))
            uhr.vorspulen(20);  // a slot of the account protection may be due
        QTest::qWait(20);
    }
    return true;
}
template <typename F>
bool warten(Marktpruefung& p, F ziel, int grenze_ms = 20000) {
    return testbib::warten_bis([&] { return !p.laeuft() || ziel(); }, grenze_ms);
}

// A shop app over https whose service worker keeps the price answers in Cache Storage, for its
// own interface ("eigen") and for another host's ("fremd"); the interface hosts refuse
// preflights. The login comes from "/anmelden".
const QString DIENSTSHOP = s("www.dienstkette.test");
const QString DIENSTAPI = s("api.dienstkette.test");
const QString DIENSTPROFIL = s("Dienstkette Nord");

std::mutex dienst_sperre;
int dienst_stand = 1;              // the price is dienst_stand,19 €
std::map<QString, int> dienst_dokumente;  // product page requests, by path
std::map<QString, int> dienst_gezeigt;    // by page: its document requests when it last showed its price
QStringList dienst_ohne_anmeldung;
QStringList dienst_vorab;
QString dienst_zweit;  // what the shop does with a load past the worker of "/kanne-zweit.html"

QString dienstadresse(const QString& art) { return s("https://www.dienstkette.test/kanne-") + art + s(".html"); }

// The page reads its price from the worker's reach. `wandert`: a document the worker does not
// control at its load goes on to a new one at once; one it controls reads and shows the price.
QString dienstseite(const QString& preisort, bool wandert) {
    const QString lesen = s("fetch('%1', {credentials: 'include'}).then(r => r.json()).then(j => {"
                            " document.getElementById('preis').textContent = j.preis;"
                            " fetch('/gezeigt?' + encodeURIComponent(location.pathname), {method: 'POST'}); });")
                              .arg(preisort);
    return s("<html><head><meta charset='utf-8'><script type='application/ld+json'>{\"@type\":\"Product\","
             "\"name\":\"Kanne 1 l\",\"gtin13\":\"") +
           EAN +
           s("\"}</script></head><body><h1>Kanne 1 l</h1><span id='preis'></span><script>"
             "navigator.serviceWorker.register('/dienst.js');") +
           (wandert ? s("addEventListener('load', () => { if (!navigator.serviceWorker.controller)"
                        " setTimeout(() => location.replace(location.pathname + '?' + Date.now()), 0); else { %1 } });")
                          .arg(lesen)
                    : lesen) +
           s("</script></body></html>");
}

void dienstshop_einrichten() {
    testbib::Testweb& web = testbib::testweb();
    web.handler(DIENSTSHOP, s("/anmelden"), [](const testbib::Anfrage&) {
        auto antwort = testbib::Antwort::html(s("<p>Willkommen</p>"));
        antwort.cookies << s("login=K1; Domain=dienstkette.test; Path=/; Max-Age=86400");
        return antwort;
    });
    web.handler(DIENSTSHOP, s("/dienst.js"), [](const testbib::Anfrage&) { return testbib::preisdienst_skript(); });
    web.handler(DIENSTSHOP, s("/gezeigt"), [](const testbib::Anfrage& a) {
        const std::lock_guard<std::mutex> halten(dienst_sperre);
        const QString seite = QUrl::fromPercentEncoding(a.abfrage.toUtf8());
        dienst_gezeigt[seite] = dienst_dokumente[seite];
        return testbib::Antwort::status_nur(204);
    });
    const auto pruefen = [](const testbib::Anfrage& a) {
        if (!a.kopf.wert(s("Cookie")).contains(s("login=K1")))
            dienst_ohne_anmeldung << a.host + a.pfad + s(": ") + a.kopf.wert(s("Cookie"));
    };
    const struct {
        const char* art;
        QString host;
        bool wandert;
    } seiten[] = {{"eigen", DIENSTSHOP, false}, {"fremd", DIENSTAPI, false}, {"wandert", DIENSTAPI, true}};
    // The page whose load past the worker (the engine's reload past the cache asks with
    // "no-cache") the shop breaks off or answers only after the check's time-out.
    web.handler(DIENSTSHOP, s("/kanne-zweit.html"), [](const testbib::Anfrage& a) {
        const bool vorbei = a.kopf.wert(s("Cache-Control")).contains(s("no-cache"));
        testbib::Antwort antwort = testbib::Antwort::html(dienstseite(s("/preis-zweit.json"), false));
        {
            const std::lock_guard<std::mutex> halten(dienst_sperre);
            ++dienst_dokumente[s("/kanne-zweit.html")];
            if (vorbei && dienst_zweit == u"abbrechen") antwort.abbrechen = true;
            if (vorbei && dienst_zweit == u"haengt") antwort.verzoegerung_ms = 8000;
        }
        return antwort;
    });
    web.handler(DIENSTSHOP, s("/preis-zweit.json"), [](const testbib::Anfrage& a) {
        const std::lock_guard<std::mutex> halten(dienst_sperre);
        return testbib::preisdatei(
            a, dienst_stand, [] { return testbib::Antwort::json(s("{\"preis\": \"%1,19 €\"}").arg(dienst_stand).toUtf8()); },
            s("https://") + DIENSTSHOP, s("max-age=3600"));
    });
    for (const auto& q : seiten) {
        const QString pfad = s("/kanne-") + s(q.art) + s(".html");
        const QString preisdatei = s("/preis-") + s(q.art) + s(".json");
        const QString html = dienstseite(s("https://") + q.host + preisdatei, q.wandert);
        web.handler(DIENSTSHOP, pfad, [html, pfad, pruefen](const testbib::Anfrage& a) {
            const std::lock_guard<std::mutex> halten(dienst_sperre);
            pruefen(a);
            ++dienst_dokumente[pfad];
            return testbib::Antwort::html(html);
        });
        web.handler(q.host, preisdatei, [pruefen](const testbib::Anfrage& a) {
            const std::lock_guard<std::mutex> halten(dienst_sperre);
            if (a.methode == u"OPTIONS") {
                dienst_vorab << a.host + a.pfad;
                return testbib::Antwort::status_nur(405);
            }
            pruefen(a);
            return testbib::preisdatei(
                a, dienst_stand,
                [] { return testbib::Antwort::json(s("{\"preis\": \"%1,19 €\"}").arg(dienst_stand).toUtf8()); },
                s("https://") + DIENSTSHOP, s("max-age=3600"));
        });
    }
}

// A shop app that shows the price it kept at once and then asks its shop for the current one;
// the shop holds that answer at `halte_tor` (null: none).
std::shared_ptr<testbib::Tor> halte_tor;

void halteseite_einrichten() {
    testbib::Testweb& web = testbib::testweb();
    const QString html =
        s("<html><head><meta charset='utf-8'><script type='application/ld+json'>{\"@type\":\"Product\","
          "\"name\":\"Kanne 1 l\",\"gtin13\":\"") +
        EAN +
        s("\"}</script></head><body><h1>Kanne 1 l</h1><span id='preis'></span><script>"
          "var zeigen = p => { document.getElementById('preis').textContent = p; };"
          "var alt = localStorage.getItem('preis'); if (alt) zeigen(alt);"
          "fetch('/preis-gehalten.json').then(r => r.json()).then(j => { zeigen(j.preis); localStorage.setItem('preis', j.preis); });"
          "</script></body></html>");
    web.handler(DIENSTSHOP, s("/kanne-gehalten.html"), [html](const testbib::Anfrage&) { return testbib::Antwort::html(html); });
    web.handler(DIENSTSHOP, s("/preis-gehalten.json"), [](const testbib::Anfrage&) {
        const std::lock_guard<std::mutex> halten(dienst_sperre);
        auto antwort = testbib::Antwort::json(s("{\"preis\": \"%1,19 €\"}").arg(dienst_stand).toUtf8());
        antwort.tor = halte_tor;
        return antwort;
    });
}

// The clock stands from each document request of `pfad` until that document shows its price.
bool dienst_unterwegs(const QString& pfad) {
    const std::lock_guard<std::mutex> halten(dienst_sperre);
    return dienst_gezeigt[pfad] < dienst_dokumente[pfad];
}

}  // namespace

class TestWebMarktpruefungLauf : public QObject {
    Q_OBJECT

    // The check, once its profiles' caches are changed and its first market is under way.
    static Marktpruefung* pruefung(ArtikelDialog& d) {
        Marktpruefung* p = d._marktpruefung;
        if (p && p->laeuft()) testbib::warten_bis([p] { return !p->laeuft() || p->lauf()->begonnen; });
        return p;
    }
    std::unique_ptr<testbib::Marktpruefungsumfeld> umfeld;
    testbib::Antworten* antworten = nullptr;
    static QString status(ArtikelDialog& d) { return d.status_titel->text(); }

    static void dienst_zaehler_leeren(int stand) {
        const std::lock_guard<std::mutex> halten(dienst_sperre);
        dienst_stand = stand;
        dienst_dokumente.clear();
        dienst_gezeigt.clear();
        dienst_ohne_anmeldung.clear();
        dienst_vorab.clear();
    }

    // The page `art` shown in `seite` until its worker controls it, then once more, which the
    // worker answers and keeps.
    static bool dienst_aufnehmen(QWebEnginePage& seite, const QString& art) {
        const QString pfad = s("/kanne-") + art + s(".html");
        if (!testbib::laden(seite, QUrl(dienstadresse(art)))) return false;
        if (!testbib::warten_auf(seite, s("!!navigator.serviceWorker.controller"), 20000)) return false;
        if (!testbib::laden(seite, QUrl(dienstadresse(art)))) return false;
        return testbib::warten_bis([&] { return !dienst_unterwegs(pfad); }, 20000);
    }

    // One check of the service-worker page `art` at price version `version`: "" when it found
    // the version's price, the shop saw the page once through its worker and once past it, every
    // request carried the login and no preflight was sent; else what failed.
    QString dienst_pruefen(db::Datenbank& datenbank, const QString& art, int version) {
        dienst_zaehler_leeren(version);
        const QString pfad = s("/kanne-") + art + s(".html");
        basis::TestUhr uhr;
        auto d = neuer_dialog(&datenbank, dienstadresse(art), DIENSTPROFIL);
        d->_profile_pruefen();
        Marktpruefung* p = pruefung(*d);
        if (!p || !p->laeuft()) return s("Die Prüfung begann nicht: ") + status(*d);
        if (p->lauf()->profile != QStringList{DIENSTPROFIL}) return s("Profile: ") + p->lauf()->profile.join(u',');
        if (!treiben(
                uhr, *p, [&] { return p->lauf()->index == 1 && p->lauf()->phase == s("fertig"); }, 90000,
                [&] { return dienst_unterwegs(pfad); }))
            return s("Die Prüfung endete nicht.");
        QStringList fehler;
        const QList<Eintrag> erwartet{{DIENSTPROFIL, s("%1,19 EUR").arg(version)}};
        if (p->lauf()->treffer != erwartet) {
            QStringList funde;
            for (const Eintrag& e : p->lauf()->treffer + p->lauf()->fehler) funde << e.first + s(": ") + e.second;
            fehler << s("gefunden: ") + funde.join(s(" | "));
        }
        p->_marktcheck_beenden(true);
        const std::lock_guard<std::mutex> halten(dienst_sperre);
        const int n = dienst_dokumente[pfad];
        if (n != 2) fehler << s("%1 Dokumentabrufe").arg(n);
        if (!dienst_ohne_anmeldung.isEmpty()) fehler << s("ohne Anmeldung: ") + dienst_ohne_anmeldung.join(s(" | "));
        if (!dienst_vorab.isEmpty()) fehler << s("Vorabfragen: ") + dienst_vorab.join(s(" | "));
        return fehler.join(s(" · "));
    }

private slots:
    void initTestCase() {
        // The price follows the market cookie; without one the page shows no price.
        testbib::testweb().handler(HOST, s("/produkt"), [](const testbib::Anfrage& a) {
            const QString kekse = a.kopf.wert(s("cookie"));
            QString preis;
            if (kekse.contains(s("markt=nord"))) preis = s("1,29 €");
            if (kekse.contains(s("markt=sued"))) preis = s("1,49 €");
            // The product data come with a chosen market only.
            const QString daten =
                preis.isEmpty() ? QString()
                                : s("<script type=\"application/ld+json\">{\"@type\":\"Product\",\"name\":"
                                    "\"Apfelsaft 1 l\",\"gtin13\":\"") +
                                      EAN + s("\"}</script>");
            return testbib::Antwort::html(
                s("<html><head><meta charset=\"utf-8\">") + daten + s("</head><body><h1>Apfelsaft 1 l</h1>") +
                (preis.isEmpty() ? s("<p>Bitte wählen Sie einen Markt.</p>") : s("<span id=\"preis\">") + preis + s("</span>")) +
                s("</body></html>"));
        });
        for (const char* markt : {"nord", "sued"}) {
            testbib::testweb().handler(HOST, s("/markt/") + s(markt), [markt](const testbib::Anfrage&) {
                auto antwort = testbib::Antwort::html(s("<p>Markt gewählt</p>"));
                antwort.cookies << s("markt=") + s(markt) + s("; Path=/; Max-Age=86400");
                return antwort;
            });
        }
        testbib::testweb().handler(HOST, s("/captcha"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(
                s("<html><body><h1>Sicherheitsprüfung</h1><p>Bitte lösen Sie das Captcha, um fortzufahren.</p>"
                  "<span id=\"preis\">1,29 €</span></body></html>"));
        });
        testbib::testweb().handler(HOST, s("/kaputt"), [](const testbib::Anfrage&) {
            testbib::Antwort antwort;
            antwort.abbrechen = true;
            return antwort;
        });
        dienstshop_einrichten();
        // Answers only after the check's time-out would have passed.
        testbib::testweb().handler(HOST, s("/haengt"), [](const testbib::Anfrage&) {
            auto antwort = testbib::Antwort::html(s("<p>spät</p>"));
            antwort.verzoegerung_ms = 8000;
            return antwort;
        });
    }
    void init() {
        umfeld = std::make_unique<testbib::Marktpruefungsumfeld>();
        antworten = &umfeld->antworten;
    }
    void cleanup() {
        antworten = nullptr;
        umfeld.reset();
    }

    // --- start ---------------------------------------------------------------------------

    void start_bedingungen_data() {
        QTest::addColumn<QString>("eingabe");
        QTest::addColumn<QString>("erwartet");  // the run's address; empty: no run
        QTest::addColumn<QString>("meldung");   // the status line then
        QTest::newRow("leer") << s("   ") << QString() << s("Bitte zuerst die Produktadresse eintragen.");
        QTest::newRow("ohne Schema") << s("  www.kette.test/produkt  ") << adresse("/produkt") << QString();
        QTest::newRow("http bleibt") << s("http://www.kette.test/produkt") << s("http://www.kette.test/produkt")
                                     << QString();
        QTest::newRow("HTTP gross") << s("HTTP://www.kette.test/produkt") << s("HTTP://www.kette.test/produkt")
                                    << QString();
        QTest::newRow("anderes Schema")
            << s("ftp://www.kette.test/produkt") << QString()
            << s("Die Adresse „ftp://www.kette.test/produkt“ wird nicht geöffnet: Geladen werden nur http- und "
                 "https-Adressen.");
    }
    void start_bedingungen() {
        QFETCH(QString, eingabe);
        QFETCH(QString, erwartet);
        QFETCH(QString, meldung);
        basis::TestUhr uhr;
        Umgebung u({NORD, SUED});
        auto d = neuer_dialog(u.datenbank.get(), eingabe);
        d->_profile_pruefen();
        Marktpruefung* p = pruefung(*d);
        QVERIFY(p);
        if (erwartet.isEmpty()) {
            QVERIFY(!d->_marktcheck_laeuft());
            QCOMPARE(status(*d), meldung);
            QVERIFY(d->btn_profile_pruefen->isEnabled());
            // Nothing half-made is left: the next start is a real start, not a cancel.
            d->feld_url->setText(adresse("/produkt"));
            d->_profile_pruefen();
            QVERIFY(d->_marktcheck_laeuft());
        } else {
            QVERIFY(d->_marktcheck_laeuft());
            QCOMPARE(p->lauf()->adresse, erwartet);
            QCOMPARE(d->feld_url->text(), eingabe);
            QCOMPARE(p->lauf()->profile, (QStringList{s("Standard"), NORD, SUED}));
            QCOMPARE(p->lauf()->basisprofil, s("Standard"));
            QVERIFY(!d->btn_profile_pruefen->isEnabled());
            QVERIFY(!d->btn_profil_neu->isEnabled());
            QVERIFY(p->lauf()->dialog);
            QCOMPARE(p->lauf()->dialog->maximum(), 3);
            QCOMPARE(p->lauf()->dialog->value(), 0);
        }
        // A second click ends the run as cancelled and starts none.
        d->_profile_pruefen();
        QVERIFY(!d->_marktcheck_laeuft());
        QCOMPARE(status(*d), s("Marktprüfung abgebrochen."));
        QVERIFY(d->btn_profile_pruefen->isEnabled());
    }

    void ohne_datenbank_nichts() {
        auto d = neuer_dialog(nullptr, adresse("/produkt"));
        const QString vorher = status(*d);
        d->_profile_pruefen();
        QVERIFY(!d->_marktcheck_laeuft());
        QCOMPARE(status(*d), vorher);
    }

    // --- matching profiles ---------------------------------------------------------------

    void profilwahl_data() {
        QTest::addColumn<QStringList>("profile");
        QTest::addColumn<QString>("aktuell");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("quellen");  // "url|profil"
        QTest::addColumn<QString>("zugang");       // access store; "{ORDNER}" = folder of "Lager"
        QTest::addColumn<QStringList>("erwartet");
        const QStringList kette{NORD, SUED, s("Anderer")};
        QTest::newRow("Namenswort") << kette << QString() << adresse("/x") << QStringList() << QString()
                                    << QStringList{s("Standard"), NORD, SUED};
        QTest::newRow("aktuelles Profil") << kette << s("Anderer") << adresse("/x") << QStringList() << QString()
                                          << QStringList{s("Anderer"), NORD, SUED};
        QTest::newRow("ohne Host") << kette << s("Anderer") << s("https:///x") << QStringList() << QString()
                                   << QStringList{s("Anderer")};
        QTest::newRow("kurze Wörter") << QStringList{s("Ab Cd Nord")} << QString() << s("https://ab-cd.test/x")
                                      << QStringList() << QString() << QStringList{s("Standard")};
        QTest::newRow("Bindestrich") << QStringList{s("Mein-Markt Süd"), s("Markt Ost"), s("Kette")} << QString()
                                     << s("https://www.mein-markt.test/p") << QStringList() << QString()
                                     << QStringList{s("Standard"), s("Markt Ost"), s("Mein-Markt Süd")};
        QTest::newRow("Quelle des Händlers")
            << QStringList{s("Lager"), s("Fremd")} << QString() << s("https://shop.laden.test/p")
            << QStringList{s("https://SHOP.LADEN.TEST/a|Lager"), s("https://laden.example/b|Fremd"),
                           s("https://x.test/?u=laden.test|Fremd")}
            << QString() << QStringList{s("Standard"), s("Lager")};
        QTest::newRow("Zugang unter Subdomain")
            << QStringList{s("Lager"), s("Fremd")} << QString() << s("https://laden.test/p") << QStringList()
            << s(R"({"shop.laden.test":{"{ORDNER}":{},"browser_unbekannt":{}},"andere.test":{"browser":{}}})")
            << QStringList{s("Standard"), s("Lager")};
        // A training copy is no market profile, unless a source reads in it.
        QTest::newRow("Schulungskopie") << QStringList{s("Schulung – Kette")} << QString() << adresse("/x")
                                        << QStringList() << QString() << QStringList{s("Standard")};
        QTest::newRow("Schulungskopie mit Quelle")
            << QStringList{s("Schulung – Kette")} << QString() << adresse("/x")
            << QStringList{s("https://anders.test/a|Schulung – Kette")} << QString()
            << QStringList{s("Standard"), s("Schulung – Kette")};
        QTest::newRow("Zugang kaputt") << QStringList{s("Lager")} << QString() << s("https://laden.test/p")
                                       << QStringList() << s("[1,2") << QStringList{s("Standard")};
        QTest::newRow("Zugang als Liste") << QStringList{s("Lager")} << QString() << s("https://laden.test/p")
                                          << QStringList() << s("[{}]") << QStringList{s("Standard")};
    }
    void profilwahl() {
        QFETCH(QStringList, profile);
        QFETCH(QString, aktuell);
        QFETCH(QString, url);
        QFETCH(QStringList, quellen);
        QFETCH(QString, zugang);
        QFETCH(QStringList, erwartet);
        Umgebung u(profile);
        for (const QString& q : quellen) u.quelle(q.section(u'|', 0, 0), q.section(u'|', 1));
        if (!zugang.isEmpty()) {
            if (profile.contains(s("Lager")))
                zugang.replace(s("{ORDNER}"), u.datenbank->profil_ordner(s("Lager")));
            u.datenbank->einstellung_setzen(s("shop_zugangsstatus_v1"), zugang);
        }
        auto d = neuer_dialog(u.datenbank.get(), url, aktuell);
        Marktpruefung p(*d);
        QCOMPARE(p._passende_marktprofile(url), erwartet);
    }

    // --- the saved-profile pass ----------------------------------------------------------

    // Three profiles, two markets with their own price: each profile's page is read in order,
    // a price taken once two attempts agree, with the progress shown; a profile without a
    // market shows no product and fails after its third attempt; the end gives the buttons
    // back and sums up.
    void zwei_maerkte_zwei_preise() {
        Umgebung u({NORD, SUED});
        QVERIFY(markt_waehlen(NORD, "nord"));
        QVERIFY(markt_waehlen(SUED, "sued"));
        basis::TestUhr uhr;
        auto d = neuer_dialog(u.datenbank.get(), adresse("/produkt"));
        d->show();
        d->_profile_pruefen();
        Marktpruefung* p = pruefung(*d);
        QVERIFY(p->laeuft());
        QPointer<marktpruefung::MarktPruefDialog> fortschritt = p->lauf()->dialog;
        QVERIFY(fortschritt && fortschritt->isVisible());
        QVERIFY(fortschritt->labelText().startsWith(s("Markt 1 von 3 wird geladen:\nStandard")));
        QPointer<QWebEnginePage> erste = p->lauf()->seite;
        QPointer<QWidget> ansicht = p->lauf()->ansicht;
        QVERIFY(erste && ansicht);
        QCOMPARE(ansicht->objectName(), s("marktcheck_hintergrundansicht"));
        QVERIFY(ansicht->testAttribute(Qt::WA_DontShowOnScreen));
        QCOMPARE(ansicht->size(), QSize(1280, 900));
        QCOMPARE(erste->profile(), browser::profil(s("Standard")));

        QVERIFY(treiben(uhr, *p, [&] { return p->lauf()->index == 3 && p->lauf()->phase == s("fertig"); }));
        QVERIFY(p->laeuft());
        QCOMPARE(p->lauf()->treffer, (QList<Eintrag>{{NORD, s("1,29 EUR")}, {SUED, s("1,49 EUR")}}));
        QCOMPARE(p->lauf()->fehler,
                 (QList<Eintrag>{{s("Standard"), s("Produkt nicht eindeutig erkannt: die Seite nennt die EAN oder "
                                                   "Artikelnummer des Artikels nicht, und der Artikel hat keine "
                                                   "Bezeichnung zum Vergleich")}}));
        QCOMPARE(fortschritt->value(), 3);
        QCOMPARE(p->lauf()->seite->profile(), browser::profil(SUED));
        QVERIFY(!erste || erste != p->lauf()->seite);

        // Two finds: the user picks one of them, which the dialog then uses.
        antworten->auswahl(SUED + s("  \u00b7  1,49 EUR"));
        uhr.vorspulen(0);
        QVERIFY(!p->laeuft());
        QCOMPARE(antworten->gefragt().size(), 1);
        QCOMPARE(antworten->gefragt().first().titel, s("Passende Märkte gefunden"));
        QCOMPARE(status(*d), s("2 passende Marktprofile gefunden. Ausgewählt: ") + SUED);
        QCOMPARE(d->feld_profil->currentData().toString(), SUED);
        QVERIFY(d->btn_profile_pruefen->isEnabled());
        QVERIFY(d->btn_profil_neu->isEnabled());
        QVERIFY(testbib::warten_bis([&] { return !fortschritt && !erste; }));
        // One report of the whole run.
        const basis::Json berichte = marktpruefung::marktcheck_berichte_lesen(*u.datenbank);
        QCOMPARE(berichte.size(), size_t(1));
        QVERIFY(berichte[0]["status"] == basis::Json("abgeschlossen"));
        QVERIFY(d->btn_marktberichte->isEnabled());
    }

    // The first load of a retailer goes out at once; the next waits for its slot of the
    // account protection and says so. A page that never finishes is concluded 25 s after its
    // load was requested, not earlier.
    void kontoschutz_takt_und_zeitlimit() {
        basis::TestUhr uhr;
        Umgebung u({NORD, SUED});
        testbib::testweb().anfragen_leeren();
        auto d = neuer_dialog(u.datenbank.get(), adresse("/haengt"), NORD);
        d->_profile_pruefen();
        Marktpruefung* p = pruefung(*d);
        QCOMPARE(p->lauf()->profile, (QStringList{NORD, SUED}));
        QCOMPARE(p->lauf()->schutz_lade_id, 1);
        QVERIFY(uhr.registrierte().contains(25000));
        QVERIFY(!status(*d).contains(s("Kontoschutz")));

        uhr.vorspulen(24999);
        QCOMPARE(p->lauf()->phase, s("laden"));
        QVERIFY(p->lauf()->fehler.isEmpty());
        // Concluded, and the next profile follows on the 0 ms timer; its slot lies 1250 ms
        // after the first one's, long passed now, so it loads at once.
        uhr.zuruecksetzen_protokoll();
        uhr.vorspulen(1);
        QCOMPARE(p->lauf()->fehler, (QList<Eintrag>{{NORD, s("Zeitüberschreitung")}}));
        QCOMPARE(uhr.registrierte().first(), 0);
        QCOMPARE(p->lauf()->index, 2);
        QCOMPARE(p->lauf()->phase, s("laden"));
        QCOMPARE(p->lauf()->schutz_lade_id, 2);
        QVERIFY(uhr.registrierte().contains(25000));

        // A further load of the retailer right after: it waits 1250 ms for its slot.
        QPointer<QWebEnginePage> seite = p->lauf()->seite;
        uhr.zuruecksetzen_protokoll();
        QVERIFY(p->_marktcheck_geschuetzt_laden(p->lauf()->token, seite, adresse("/haengt"), [] {}));
        QCOMPARE(status(*d), s("Lokaler Kontoschutz koordiniert den nächsten Seitenaufruf …"));
        QCOMPARE(uhr.registrierte(), (QList<int>{1250}));
        uhr.vorspulen(1249);
        QVERIFY(!uhr.registrierte().contains(25000));
        uhr.vorspulen(1);
        QVERIFY(uhr.registrierte().contains(25000));

        // Two loads waiting for their slots: only the newer one is carried out.
        uhr.zuruecksetzen_protokoll();
        QVERIFY(p->_marktcheck_geschuetzt_laden(p->lauf()->token, seite, adresse("/haengt"), [] {}));
        QVERIFY(p->_marktcheck_geschuetzt_laden(p->lauf()->token, seite, adresse("/haengt"), [] {}));
        QCOMPARE(p->lauf()->schutz_lade_id, 5);
        QCOMPARE(uhr.registrierte(), (QList<int>{1250, 2500}));
        uhr.vorspulen(1250);
        QCOMPARE(uhr.registrierte().count(25000), 0);
        uhr.vorspulen(1250);
        QCOMPARE(uhr.registrierte().count(25000), 1);

        // Paused by another run while a load waits for its slot: the check ends there.
        uhr.zuruecksetzen_protokoll();
        QVERIFY(p->_marktcheck_geschuetzt_laden(p->lauf()->token, seite, adresse("/haengt"), [] {}));
        QVERIFY(kontoschutz::instanz().sperre_melden(adresse("/haengt"), s("Zu viele Anfragen")));
        uhr.vorspulen(1250);
        QVERIFY(!p->laeuft());
        QCOMPARE(uhr.registrierte().count(25000), 0);
        QVERIFY(status(*d).startsWith(s("In keinem gespeicherten Marktprofil wurde ein eindeutig lesbarer Produktpreis "
                                        "gefunden.    • ")));
    }

    // A security page ends the whole check: the retailer is paused for the other runs of the
    // program, the other profile is not visited, and a new check is refused at once.
    void captcha_beendet_pruefung() {
        basis::TestUhr uhr;
        Umgebung u({NORD, SUED});
        testbib::testweb().anfragen_leeren();
        auto d = neuer_dialog(u.datenbank.get(), adresse("/captcha"), NORD);
        d->_profile_pruefen();
        Marktpruefung* p = pruefung(*d);
        QVERIFY(treiben(uhr, *p, [] { return false; }));
        QVERIFY(!p->laeuft());
        QVERIFY(status(*d).contains(s("• Kontoschutz: Kontoschutz: Händlerprüfung lokal pausiert")));
        const auto [rest, grund] = kontoschutz::instanz().blockierung(adresse("/captcha"));
        QVERIFY(rest > 0);
        QCOMPARE(grund, s("Sicherheitsabfrage des Händlers aktiv"));
        int aufrufe = 0;
        for (const auto& a : testbib::testweb().anfragen())
            if (a.pfad == s("/captcha")) ++aufrufe;
        QCOMPARE(aufrufe, 1);

        // Paused: the next check ends at its first load, without a request.
        d->_profile_pruefen();
        QVERIFY(testbib::warten_bis([&] { return !p->laeuft(); }));
        int danach = 0;
        for (const auto& a : testbib::testweb().anfragen())
            if (a.pfad == s("/captcha")) ++danach;
        QCOMPARE(danach, 1);
    }

    // --- late steps and ends -------------------------------------------------------------

    // Steps of an ended run, and of a run another one replaced, change nothing.
    void spaete_schritte_schweigen() {
        basis::TestUhr uhr;
        Umgebung u({NORD, SUED});
        auto d = neuer_dialog(u.datenbank.get(), adresse("/produkt"), NORD);
        d->_profile_pruefen();
        Marktpruefung* p = pruefung(*d);
        QVERIFY(warten(*p, [&] { return p->lauf()->phase == s("warten"); }));
        const int alt = p->lauf()->token;
        QPointer<QWebEnginePage> alte_seite = p->lauf()->seite;
        // Cancel through the progress dialog.
        p->lauf()->dialog->abbrechen->click();
        QVERIFY(!p->laeuft());
        QCOMPARE(status(*d), s("Marktprüfung abgebrochen."));
        // The pending reading and time-out run into nothing.
        uhr.vorspulen(30000);

        d->_profile_pruefen();
        QVERIFY(p->laeuft());
        QVERIFY(p->lauf()->token != alt);
        const QString phase = p->lauf()->phase;
        const int index = p->lauf()->index;
        QWebEnginePage* neue = p->lauf()->seite;
        p->_marktcheck_geladen(true, alt, NORD, 0, neue);
        p->_marktcheck_timeout(alt, NORD, 0, neue);
        p->_marktcheck_abschliessen_profil(alt, NORD, neue, s("9,99 €"));
        p->_marktcheck_naechstes(alt);
        p->_marktcheck_fest_auslesen(alt, NORD, 0, neue, 0, 0);
        p->_marktcheck_kontoschutz_sperren(alt, s("captcha"));
        // A page of the run that is not its current page.
        p->_marktcheck_abschliessen_profil(p->lauf()->token, NORD, alte_seite, s("9,99 €"));
        QVERIFY(p->laeuft());
        QCOMPARE(p->lauf()->phase, phase);
        QCOMPARE(p->lauf()->index, index);
        QVERIFY(p->lauf()->treffer.isEmpty());
        QVERIFY(p->lauf()->fehler.isEmpty());
        QCOMPARE(p->lauf()->seite.data(), neue);
        QCOMPARE(kontoschutz::instanz().blockierung(adresse("/produkt")).first, 0);
        p->_marktcheck_beenden(true);
        // A second end does nothing.
        p->_marktcheck_beenden(false);
        QCOMPARE(status(*d), s("Marktprüfung abgebrochen."));
    }

    // The reading follows the load after 1200 ms plus the article's wait, at most 3000 ms of it.
    void wartezeit_data() {
        QTest::addColumn<int>("warte");
        QTest::addColumn<int>("erwartet");
        QTest::newRow("0") << 0 << 1200;
        QTest::newRow("2500") << 2500 << 3700;
        QTest::newRow("60000") << 60000 << 4200;
    }
    // A shop app whose service worker keeps the price answers in its own store, over https,
    // logged in by an earlier start: two checks in one process and one after a quit and a
    // start, the price raised on the server before each, find the new price.
    void dienst_liest_neu_data() {
        QTest::addColumn<QString>("art");
        QTest::newRow("eigene Schnittstelle") << s("eigen");
        QTest::newRow("fremder Host") << s("fremd");
    }
    void dienst_liest_neu() {
        QFETCH(QString, art);
        QTemporaryDir daten;
        for (const char* schritt : {"anmelden", "zwei_pruefungen", "nach_dem_neustart"}) {
            const auto [code, text] =
                testbib::kindprozess(s("dienst_kind"), art + u':' + s(schritt), daten.path(), 200000);
            QStringList zeilen;
            for (const QString& zeile : text.split(u'\n'))
                if (zeile.startsWith(u"FAIL!") || zeile.contains(u"Loc:")) zeilen << zeile;
            QVERIFY2(code == 0, qPrintable(s("%1: %2").arg(s(schritt), zeilen.isEmpty() ? text.right(1500) : zeilen.join(u'\n'))));
        }
    }

    // The steps of the test above, each in a process of its own on the data folder given.
    void dienst_kind() {
        const QString schritt = qEnvironmentVariable("KELVARO_KIND_SCHRITT");
        if (schritt.isEmpty()) QSKIP("Läuft nur als Kindprozess.");
        const QString daten = qEnvironmentVariable("KELVARO_KIND_DATEN");
        qputenv("APPDATA", daten.toUtf8());
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", testbib::webtest_flaggen(testbib::testweb().port()));
        const QString art = schritt.section(u':', 0, 0);
        const QString teil = schritt.section(u':', 1);
        {
            db::Datenbank datenbank(daten + s("/marktpruefung.db"));
            if (!datenbank.profilnamen(true).contains(DIENSTPROFIL)) datenbank.profil_anlegen(DIENSTPROFIL);
            browser::ordnerzuordnung_aus(datenbank);
            if (teil == u"anmelden") {
                std::unique_ptr<QWebEnginePage> seite(browser::neue_seite(nullptr, DIENSTPROFIL));
                QVERIFY(testbib::laden(*seite, QUrl(s("https://www.dienstkette.test/anmelden"))));
                // The user looks at the article in the shop: its worker keeps the price it has now.
                dienst_zaehler_leeren(0);
                QVERIFY(dienst_aufnehmen(*seite, art));
            } else if (teil == u"zwei_pruefungen") {
                for (int version : {1, 2}) {
                    const QString fehler = dienst_pruefen(datenbank, art, version);
                    QVERIFY2(fehler.isEmpty(), qPrintable(s("Prüfung %1: %2").arg(version).arg(fehler)));
                }
            } else if (teil == u"nach_dem_neustart") {
                const QString fehler = dienst_pruefen(datenbank, art, 3);
                QVERIFY2(fehler.isEmpty(), qPrintable(fehler));
            } else {
                QFAIL(qPrintable(schritt));
            }
        }
        browser::daten_sichern(300);
        browser::profile_abbauen();
    }

    // The load past the worker waits for the retailer's next slot: with a slot another run
    // took meanwhile, the shop sees the page again only once the clock reaches ours.
    void dienst_laden_im_takt() {
        Umgebung u({DIENSTPROFIL});
        const QString pfad = s("/kanne-eigen.html");
        const auto unterwegs = [&] { return dienst_unterwegs(pfad); };
        {
            dienst_zaehler_leeren(6);
            std::unique_ptr<QWebEnginePage> seite(browser::neue_seite(nullptr, DIENSTPROFIL));
            QVERIFY(dienst_aufnehmen(*seite, s("eigen")));
        }
        dienst_zaehler_leeren(7);
        kontoschutz::instanz().vergessen();
        basis::TestUhr uhr;
        auto d = neuer_dialog(u.datenbank.get(), dienstadresse(s("eigen")), DIENSTPROFIL);
        d->_profile_pruefen();
        Marktpruefung* p = pruefung(*d);
        // The first load goes out at once; the clock stands until its document shows its price.
        QVERIFY(warten(*p, [&] { return p->lauf()->phase == s("warten") && !unterwegs(); }, 30000));
        QVERIFY(kontoschutz::instanz().reservieren(dienstadresse(s("eigen"))) > 0);
        uhr.zuruecksetzen_protokoll();
        uhr.vorspulen(1200);
        QVERIFY(warten(*p, [&] { return p->lauf()->phase == s("dienst_laden"); }));
        // Its slot lies 2 × 1250 ms after the first load's, 1200 ms of which have passed.
        QVERIFY2(uhr.registrierte().contains(1300), qPrintable(QString::number(uhr.registrierte().size())));
        // The clock runs the slot's timer itself: one millisecond before it, the load past the
        // worker is reserved but not handed to the engine; at it, it is.
        uhr.vorspulen(1299);
        QVERIFY(p->lauf()->schutz_gesendet_id != p->lauf()->schutz_lade_id);
        {
            const std::lock_guard<std::mutex> halten(dienst_sperre);
            QCOMPARE(dienst_dokumente[pfad], 1);
        }
        QCOMPARE(p->lauf()->phase, s("dienst_laden"));
        uhr.zuruecksetzen_protokoll();
        uhr.vorspulen(1);
        QCOMPARE(p->lauf()->schutz_gesendet_id, p->lauf()->schutz_lade_id);
        // The document loaded past the worker settles as long as the first one before it is read.
        QVERIFY(warten(*p, [&] { return p->lauf()->phase == s("dienst_warten") && !unterwegs(); }, 30000));
        QVERIFY(uhr.registrierte().contains(1200));
        uhr.vorspulen(1199);
        QCOMPARE(p->lauf()->phase, s("dienst_warten"));
        QVERIFY(treiben(uhr, *p, [&] { return p->lauf()->phase == s("fertig"); }, 90000, unterwegs));
        QCOMPARE(p->lauf()->treffer, (QList<Eintrag>{{DIENSTPROFIL, s("7,19 EUR")}}));
        const std::lock_guard<std::mutex> halten(dienst_sperre);
        QCOMPARE(dienst_dokumente[pfad], 2);
    }

    // A page that shows the price it kept (the shop window's visit kept 1,19 €) while it asks
    // its shop for the current one: the check reads it only once that request has ended, and
    // finds the current price; a shop that never answers leaves the market without a price, as
    // not read fresh, once the wait has passed.
    void gehaltener_preis_data() {
        QTest::addColumn<bool>("antwortet");
        QTest::newRow("spät") << true;
        QTest::newRow("nie") << false;
    }
    void gehaltener_preis() {
        QFETCH(bool, antwortet);
        halteseite_einrichten();
        Umgebung u({DIENSTPROFIL});
        const QString ziel = s("https://www.dienstkette.test/kanne-gehalten.html");
        dienst_zaehler_leeren(1);
        {
            std::unique_ptr<QWebEnginePage> seite(browser::neue_seite(nullptr, DIENSTPROFIL));
            QVERIFY(testbib::laden(*seite, QUrl(ziel)));
            QVERIFY(testbib::warten_auf(*seite, s("localStorage.getItem('preis') == '1,19 €'"), 20000));
        }
        dienst_zaehler_leeren(2);
        halte_tor = std::make_shared<testbib::Tor>();
        basis::TestUhr uhr;
        auto d = neuer_dialog(u.datenbank.get(), ziel, DIENSTPROFIL);
        d->_profile_pruefen();
        Marktpruefung* p = pruefung(*d);
        QVERIFY(p && p->laeuft());
        if (antwortet) {
            // Read while the shop holds the current price: the check waits for it.
            QVERIFY(treiben(uhr, *p, [&] { return p->lauf()->phase == s("ruhe_warten"); }, 60000));
            halte_tor->oeffnen();
        }
        QVERIFY(treiben(uhr, *p, [&] { return p->lauf()->phase == s("fertig"); }, 90000));
        halte_tor->oeffnen();
        halte_tor.reset();
        if (antwortet) {
            QCOMPARE(p->lauf()->treffer, (QList<Eintrag>{{DIENSTPROFIL, s("2,19 EUR")}}));
        } else {
            QVERIFY(p->lauf()->treffer.isEmpty());
            QCOMPARE(p->lauf()->fehler, (QList<Eintrag>{{DIENSTPROFIL, sprache::t("Preis nicht frisch vom Server gelesen")}}));
        }
        p->_marktcheck_beenden(true);
    }

    // The mark that a document was loaded past its worker belongs to one entry of the check: a
    // worker that controls the document of another entry on the same page has that entry loaded
    // past it; of the same entry, the document is not read fresh. Only the end of the load past
    // the worker counts: an earlier load's late end leaves it waiting.
    void dienst_vorbei_je_eintrag_data() {
        QTest::addColumn<bool>("gleicher_eintrag");
        QTest::newRow("anderer eintrag") << false;
        QTest::newRow("derselbe eintrag") << true;
    }
    void dienst_vorbei_je_eintrag() {
        QFETCH(bool, gleicher_eintrag);
        basis::TestUhr uhr;
        Umgebung u({NORD});
        auto d = neuer_dialog(u.datenbank.get(), adresse("/produkt"), NORD);
        d->_profile_pruefen();
        Marktpruefung* p = pruefung(*d);
        QVERIFY(warten(*p, [&] { return p->lauf()->phase == s("warten"); }));
        marktpruefung::Marktlauf& l = *p->_marktcheck;
        QWebEnginePage* seite = l.seite;
        l.dienst_vorbei_seite = seite;
        l.dienst_vorbei_kennung = l.auto_kennung;
        if (!gleicher_eintrag) ++l.auto_kennung;
        l.phase = s("dienst_fragen");
        p->_marktcheck_dienst_geprueft(l.token, NORD, 0, seite, l.auto_kennung, true);
        if (gleicher_eintrag) {
            QCOMPARE(l.fehler, (QList<Eintrag>{{NORD, sprache::t("Preis nicht frisch vom Server gelesen")}}));
        } else {
            // It waits for the retailer's next slot, 1250 ms after the first load.
            QCOMPARE(l.phase, s("dienst_laden"));
            QVERIFY(l.schutz_gesendet_id != l.schutz_lade_id);
            // The first load's end, reported late: not the load past the worker.
            emit seite->loadFinished(true);
            QCOMPARE(l.phase, s("dienst_laden"));
            QVERIFY(treiben(uhr, *p, [&] { return l.phase == s("dienst_warten"); }, 30000));
            QCOMPARE(l.schutz_gesendet_id, l.schutz_lade_id);
        }
        p->_marktcheck_beenden(true);
    }

    // A page whose every document that its worker does not control goes on to a new one, which
    // the worker controls: even loaded past the worker, what it shows may come from the worker's
    // store. The market gets no price, and says why.
    void dienst_bleibt_nicht_frisch() {
        Umgebung u({DIENSTPROFIL});
        dienst_zaehler_leeren(8);
        basis::TestUhr uhr;
        auto d = neuer_dialog(u.datenbank.get(), dienstadresse(s("wandert")), DIENSTPROFIL);
        d->_profile_pruefen();
        Marktpruefung* p = pruefung(*d);
        const QString pfad = s("/kanne-wandert.html");
        QVERIFY(treiben(uhr, *p, [&] { return p->lauf()->phase == s("fertig"); }, 60000,
                        [&] { return dienst_unterwegs(pfad); }));
        QVERIFY(p->lauf()->treffer.isEmpty());
        QCOMPARE(p->lauf()->fehler, (QList<Eintrag>{{DIENSTPROFIL, sprache::t("Preis nicht frisch vom Server gelesen")}}));
        p->_marktcheck_beenden(true);
    }

    // The load past the worker fails or never ends: the market says so, and shows no price of
    // the document the worker answered.
    void dienst_zweite_ladung_scheitert_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("grund");
        QTest::newRow("abgebrochen") << s("abbrechen") << s("Seite nicht erreichbar");
        QTest::newRow("hängt") << s("haengt") << s("Zeitüberschreitung");
    }
    void dienst_zweite_ladung_scheitert() {
        QFETCH(QString, art);
        QFETCH(QString, grund);
        Umgebung u({DIENSTPROFIL});
        const QString pfad = s("/kanne-zweit.html");
        dienst_zaehler_leeren(4);
        {
            const std::lock_guard<std::mutex> halten(dienst_sperre);
            dienst_zweit.clear();
        }
        {
            std::unique_ptr<QWebEnginePage> seite(browser::neue_seite(nullptr, DIENSTPROFIL));
            QVERIFY(dienst_aufnehmen(*seite, s("zweit")));
        }
        dienst_zaehler_leeren(5);
        {
            const std::lock_guard<std::mutex> halten(dienst_sperre);
            dienst_zweit = art;
        }
        basis::TestUhr uhr;
        auto d = neuer_dialog(u.datenbank.get(), s("https://www.dienstkette.test/kanne-zweit.html"), DIENSTPROFIL);
        d->_profile_pruefen();
        Marktpruefung* p = pruefung(*d);
        const auto dokumente = [&] {
            const std::lock_guard<std::mutex> halten(dienst_sperre);
            return dienst_dokumente[pfad];
        };
        QVERIFY(treiben(uhr, *p, [&] { return p->lauf()->phase == s("dienst_laden") && dokumente() >= 2; }, 60000,
                        [&] { return dienst_unterwegs(pfad); }));
        if (art == u"haengt") {
            // The shop holds the load; its time-out passes on the clock, 25 s after the load went out.
            uhr.vorspulen(24000);
            QCOMPARE(p->lauf()->phase, s("dienst_laden"));
            uhr.vorspulen(1000);
        } else {
            QVERIFY(warten(*p, [&] { return p->lauf()->phase != s("dienst_laden"); }));
            QCOMPARE(p->lauf()->fehler, (QList<Eintrag>{{DIENSTPROFIL, sprache::t(grund.toUtf8().constData())}}));
            uhr.vorspulen(0);
        }
        // The one profile ended with that reason and no find, and so did the check.
        QVERIFY(!p->laeuft());
        QVERIFY2(status(*d).contains(DIENSTPROFIL + s(": ") + sprache::t(grund.toUtf8().constData())), qPrintable(status(*d)));
        const std::lock_guard<std::mutex> halten(dienst_sperre);
        dienst_zweit.clear();
    }

    // The worker question's answer counts only while the page waits for it: a late one (the
    // page concluded, another step under way) changes nothing. In the market list's steps, the
    // document loaded past the worker is its step's: still controlled, it is not read.
    void dienst_antwort_data() {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<bool>("gesteuert");
        QTest::addColumn<QString>("danach");
        QTest::newRow("fertig") << s("fertig") << false << s("fertig");
        QTest::newRow("warten") << s("warten") << false << s("warten");
        QTest::newRow("preisstellen") << s("preisstellen") << true << s("preisstellen");
        QTest::newRow("dienst_laden") << s("dienst_laden") << true << s("dienst_laden");
        QTest::newRow("gefragt, frei") << s("dienst_fragen") << false << s("preisstellen");
        QTest::newRow("gefragt, gesteuert") << s("dienst_fragen") << true << s("dienst_laden");
    }
    void dienst_antwort() {
        QFETCH(QString, phase);
        QFETCH(bool, gesteuert);
        QFETCH(QString, danach);
        basis::TestUhr uhr;
        Umgebung u({NORD});
        auto d = neuer_dialog(u.datenbank.get(), adresse("/haengt"), NORD);
        d->_profile_pruefen();
        Marktpruefung* p = pruefung(*d);
        QVERIFY(p->laeuft());
        p->_marktcheck->auto_kennung = 3;
        p->_marktcheck->phase = phase;
        p->_marktcheck_dienst_geprueft(p->lauf()->token, NORD, 0, p->lauf()->seite, 3, gesteuert);
        QCOMPARE(p->lauf()->phase, danach);
        // An answer for an earlier step of the same page changes nothing either.
        p->_marktcheck->phase = s("dienst_fragen");
        p->_marktcheck_dienst_geprueft(p->lauf()->token, NORD, 0, p->lauf()->seite, 2, true);
        QCOMPARE(p->lauf()->phase, s("dienst_fragen"));
        if (danach == u"dienst_laden" && phase == u"dienst_fragen") {
            // Asked again after the load past the worker, and still controlled.
            p->_marktcheck->phase = s("dienst_fragen");
            p->_marktcheck_dienst_geprueft(p->lauf()->token, NORD, 0, p->lauf()->seite, 3, true);
            QCOMPARE(p->lauf()->fehler, (QList<Eintrag>{{NORD, sprache::t("Preis nicht frisch vom Server gelesen")}}));
        }
        p->_marktcheck_beenden(true);
    }

    void wartezeit() {
        QFETCH(int, warte);
        QFETCH(int, erwartet);
        basis::TestUhr uhr;
        Umgebung u({NORD, SUED});
        auto d = neuer_dialog(u.datenbank.get(), adresse("/produkt"), NORD);
        d->feld_warte->setValue(warte);
        d->_profile_pruefen();
        Marktpruefung* p = pruefung(*d);
        uhr.zuruecksetzen_protokoll();
        QVERIFY(warten(*p, [&] { return p->lauf()->phase == s("warten"); }));
        QCOMPARE(uhr.registrierte(), (QList<int>{erwartet}));
        uhr.vorspulen(erwartet - 1);
        QCOMPARE(p->lauf()->phase, s("warten"));
        uhr.vorspulen(1);
        // The reading begins by asking whether a service worker controls the page.
        QCOMPARE(p->lauf()->phase, s("dienst_fragen"));
        p->_marktcheck_beenden(true);
    }

    // A page that does not load concludes its profile, and the pass goes on.
    void seite_nicht_erreichbar() {
        basis::TestUhr uhr;
        Umgebung u({NORD, SUED});
        auto d = neuer_dialog(u.datenbank.get(), adresse("/kaputt"), NORD);
        d->_profile_pruefen();
        Marktpruefung* p = pruefung(*d);
        QVERIFY(warten(*p, [&] { return p->lauf()->phase == s("fertig"); }));
        QCOMPARE(p->lauf()->fehler, (QList<Eintrag>{{NORD, s("Seite nicht erreichbar")}}));
        uhr.vorspulen(0);
        QCOMPARE(p->lauf()->index, 2);
        QCOMPARE(p->lauf()->seite->profile(), browser::profil(SUED));
        p->_marktcheck_beenden(true);
    }

    // The outcome of a page is taken once, and never while the run waits for its next list
    // market or saves the chosen one.
    void ausgang_nur_einmal_data() {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<bool>("genommen");
        QTest::newRow("warten") << s("warten") << true;
        QTest::newRow("preisstellen") << s("preisstellen") << true;
        QTest::newRow("fertig") << s("fertig") << false;
        QTest::newRow("auto_zwischen") << s("auto_zwischen") << false;
        QTest::newRow("auto_final_sichern") << s("auto_final_sichern") << false;
        QTest::newRow("zuordnung_sichern") << s("zuordnung_sichern") << false;
    }
    void ausgang_nur_einmal() {
        QFETCH(QString, phase);
        QFETCH(bool, genommen);
        basis::TestUhr uhr;
        Umgebung u({NORD, SUED});
        auto d = neuer_dialog(u.datenbank.get(), adresse("/haengt"), NORD);
        d->_profile_pruefen();
        Marktpruefung* p = pruefung(*d);
        const int token = p->lauf()->token;
        QWebEnginePage* seite = p->lauf()->seite;
        p->_marktcheck->phase = phase;
        uhr.zuruecksetzen_protokoll();
        const QString lang = QString(75, u'9');
        p->_marktcheck_abschliessen_profil(token, NORD, seite, lang);
        if (genommen) {
            QCOMPARE(p->lauf()->treffer, (QList<Eintrag>{{NORD, QString(60, u'9')}}));
            QCOMPARE(p->lauf()->phase, s("fertig"));
            QCOMPARE(p->lauf()->dialog->value(), 1);
            QCOMPARE(uhr.registrierte(), (QList<int>{0}));
            // A late time-out of the same page adds nothing.
            p->_marktcheck_timeout(token, NORD, 0, seite);
            p->_marktcheck_abschliessen_profil(token, NORD, seite, QString(), s("Zeitüberschreitung"));
            QCOMPARE(p->lauf()->treffer.size(), 1);
            QVERIFY(p->lauf()->fehler.isEmpty());
            QCOMPARE(uhr.registrierte(), (QList<int>{0}));
        } else {
            QVERIFY(p->lauf()->treffer.isEmpty());
            QCOMPARE(p->lauf()->phase, phase);
            QVERIFY(uhr.registrierte().isEmpty());
        }
        p->_marktcheck->phase = s("fertig");
        p->_marktcheck_beenden(true);
    }

    void ausgang_gruende_data() {
        QTest::addColumn<QString>("grund");
        QTest::addColumn<bool>("nicht_verfuegbar");
        QTest::addColumn<int>("liste");  // 1 nicht_verfuegbar, 2 fehler
        QTest::addColumn<QString>("text");
        QTest::newRow("nicht verfügbar") << QString() << true << 1 << s("Produkt gefunden, derzeit nicht verfügbar");
        QTest::newRow("nicht verfügbar, Grund") << s("ausverkauft") << true << 1 << s("ausverkauft");
        QTest::newRow("kein Preis") << QString() << false << 2 << s("kein Preis gefunden");
        QTest::newRow("Grund") << s("Seite nicht erreichbar") << false << 2 << s("Seite nicht erreichbar");
    }
    void ausgang_gruende() {
        QFETCH(QString, grund);
        QFETCH(bool, nicht_verfuegbar);
        QFETCH(int, liste);
        QFETCH(QString, text);
        basis::TestUhr uhr;
        Umgebung u({NORD, SUED});
        auto d = neuer_dialog(u.datenbank.get(), adresse("/haengt"), NORD);
        d->_profile_pruefen();
        Marktpruefung* p = pruefung(*d);
        p->_marktcheck_abschliessen_profil(p->lauf()->token, NORD, p->lauf()->seite, QString(), grund,
                                           nicht_verfuegbar);
        const QList<Eintrag> erwartet{{NORD, text}};
        QCOMPARE(p->lauf()->nicht_verfuegbar, liste == 1 ? erwartet : QList<Eintrag>());
        QCOMPARE(p->lauf()->fehler, liste == 2 ? erwartet : QList<Eintrag>());
        p->_marktcheck_beenden(true);
    }

    // The new reading of a chosen market decides whether the choice stands: confirmed, the
    // run moves on to saving it; refused, the check ends with the reason and the article
    // keeps its profile.
    void endauswahl_data() {
        QTest::addColumn<QString>("preis");
        QTest::addColumn<QString>("artikelpreis");
        QTest::addColumn<bool>("nicht_verfuegbar");
        QTest::addColumn<bool>("fund_verfuegbar");
        QTest::addColumn<QString>("grund");  // empty: confirmed
        const QString bestaetigen =
            s("Der angezeigte Preisfund konnte mit den gespeicherten Preisstellen dieses Artikels nicht erneut "
              "bestätigt werden. Bitte die Preisstellen prüfen.");
        const QString widerspruch =
            s("Der erkannte Preis und die gespeicherte Preisstelle widersprechen sich. Die Zuordnung wurde nicht "
              "geändert.");
        QTest::newRow("vertraeglich") << s("1,29 €") << s("1,30 €") << false << true << QString();
        QTest::newRow("vertraeglich, Fund ohne Preis") << s("1,29 €") << s("1,29 €") << false << false << QString();
        QTest::newRow("Faktor 1,19") << s("1,19 €") << s("1,00 €") << false << true << QString();
        QTest::newRow("Faktor 1,07") << s("1,07 €") << s("1,00 €") << false << true << QString();
        QTest::newRow("Widerspruch") << s("1,29 €") << s("2,00 €") << false << true << widerspruch;
        QTest::newRow("ohne Preisstelle") << s("1,29 €") << QString() << false << true << bestaetigen;
        QTest::newRow("ohne Preisstelle, Fund ohne Preis") << s("1,29 €") << QString() << false << false << widerspruch;
        QTest::newRow("nicht verfügbar") << QString() << QString() << true << true << bestaetigen;
        QTest::newRow("wieder nicht verfügbar") << QString() << QString() << true << false << QString();
        QTest::newRow("nichts erkannt") << QString() << QString() << false << false << s("Produkt nicht eindeutig erkannt");
    }
    void endauswahl() {
        QFETCH(QString, preis);
        QFETCH(QString, artikelpreis);
        QFETCH(bool, nicht_verfuegbar);
        QFETCH(bool, fund_verfuegbar);
        QFETCH(QString, grund);
        basis::TestUhr uhr;
        Umgebung u({NORD, SUED});
        auto d = neuer_dialog(u.datenbank.get(), adresse("/haengt"), NORD);
        d->_profile_pruefen();
        Marktpruefung* p = pruefung(*d);
        p->_marktcheck->final_auswahl = basis::Json{{"markt", NORD.toStdString()}, {"verfuegbar", fund_verfuegbar}};
        p->_marktcheck->artikelpreis = artikelpreis;
        const int kennung = p->lauf()->auto_kennung;
        p->_marktcheck_abschliessen_profil(p->lauf()->token, NORD, p->lauf()->seite, preis, QString(),
                                           nicht_verfuegbar);
        if (grund.isEmpty()) {
            QVERIFY(p->laeuft());
            QCOMPARE(p->lauf()->phase, s("auto_final_sichern"));
            QCOMPARE(p->lauf()->auto_kennung, kennung + 1);
            QVERIFY(p->lauf()->treffer.isEmpty());
            p->_marktcheck->final_auswahl.reset();
            p->_marktcheck_beenden(true);
        } else {
            QVERIFY(!p->laeuft());
            QCOMPARE(antworten->gefragt().first().titel, s("Gewählten Markt nicht übernommen"));
            QCOMPARE(antworten->gefragt().first().text,
                     s("Die Marktzuordnung konnte nicht abgeschlossen werden: ") + grund +
                         s(". Das bisherige Artikelprofil bleibt erhalten."));
        }
    }

    // Closing the article dialog ends the run as cancelled and releases its hidden page and
    // view; while a market is being adopted it stays open and the run goes on.
    void schliessen_beendet_lauf() {
        basis::TestUhr uhr;
        Umgebung u({NORD, SUED});
        auto d = neuer_dialog(u.datenbank.get(), adresse("/haengt"), NORD);
        d->show();
        d->_profile_pruefen();
        Marktpruefung* p = pruefung(*d);
        QPointer<QWebEnginePage> seite = p->lauf()->seite;
        QPointer<QWidget> ansicht = p->lauf()->ansicht;
        QPointer<marktpruefung::MarktPruefDialog> fortschritt = p->lauf()->dialog;

        p->_marktcheck->phase = s("zuordnung_sichern");
        QVERIFY(!d->close());
        d->reject();
        p->_marktcheck_beenden(true);
        QVERIFY(d->isVisible());
        QVERIFY(p->laeuft());

        p->_marktcheck->phase = s("laden");
        QVERIFY(d->close());
        QVERIFY(!d->_marktcheck_laeuft());
        QVERIFY(testbib::warten_bis([&] { return !seite && !ansicht && !fortschritt; }));
        uhr.vorspulen(30000);
    }

    // Rejecting the dialog (Escape) ends a run as well.
    void verwerfen_beendet_lauf() {
        basis::TestUhr uhr;
        Umgebung u({NORD, SUED});
        auto d = neuer_dialog(u.datenbank.get(), adresse("/haengt"), NORD);
        d->show();
        d->_profile_pruefen();
        QVERIFY(d->_marktcheck_laeuft());
        d->reject();
        QVERIFY(!d->_marktcheck_laeuft());
        QCOMPARE(d->result(), int(QDialog::Rejected));
        const basis::Json berichte = marktpruefung::marktcheck_berichte_lesen(*u.datenbank);
        QCOMPARE(berichte.size(), size_t(1));
        QVERIFY(berichte[0]["status"] == basis::Json("abgebrochen"));
    }

    // --- the field-reading job -----------------------------------------------------------

    void feldauftrag() {
        Umgebung u;
        ArtikelDialog::Vorgaben v;
        v.dunkel = false;
        v.datenbank = u.datenbank.get();
        using basis::Json;
        v.felder = Json::array({
            Json{{"name", "Preis"}, {"selektor", "#p"}, {"selektor_alt", "[\"#a\", \".\u00e4\"]"}, {"ist_preis", true}},
            Json{{"name", "Produktbild"}, {"selektor", "@image"}, {"selektor_alt", Json::array()}, {"ist_preis", false}},
            Json{{"name", ""}, {"selektor", ""}, {"selektor_alt", Json::array()}, {"ist_preis", true}},
            Json{{"name", ""}, {"selektor", "#g"}, {"selektor_alt", Json{{"x", 1}}}, {"ist_preis", true}}});
        ArtikelDialog d(v);
        d.feld_url->setText(adresse("/produkt"));
        Marktpruefung p(d);
        const basis::Json auftrag = p._marktcheck_feste_auftrag();
        const Json erwartet = Json::array(
            {Json{{"id", "artikel:0"}, {"selektor", "#p"}, {"selektor_alt", "[\"#a\", \".\\u00e4\"]"},
                  {"name", "Preis"}, {"ist_preis", true}},
             Json{{"id", "artikel:3"}, {"selektor", "#g"}, {"selektor_alt", "[]"}, {"name", "Preis"}, {"ist_preis", true}}});
        QCOMPARE(auftrag, erwartet);
    }

    // The price run's own page in the price run's profile: the lauf-shop's cup page, which
    // names its product only in its heading (no product data) and is read with a price field
    // alone. The heading that fits the article's name recognises it; otherwise the report
    // names the evidence that was missing.
    void laufshop_tasse_data() {
        QTest::addColumn<QString>("bezeichnung");
        QTest::addColumn<bool>("mit_bezeichnungsfeld");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("Überschrift passt") << s("Teetasse Nara weiss") << false
                                           << s("1 passendes Marktprofil gefunden. Ausgewählt: Standard");
        QTest::newRow("Bezeichnungsfeld passt") << s("Teetasse Nara") << true
                                                << s("1 passendes Marktprofil gefunden. Ausgewählt: Standard");
        QTest::newRow("anderer Name")
            << s("Kaffeebecher Oslo") << false
            << s("• Standard: Produkt nicht eindeutig erkannt: die Produktbezeichnung der Seite („Teetasse Nara“) "
                 "passt nicht zur Bezeichnung des Artikels („Kaffeebecher Oslo“)");
        QTest::newRow("ohne Namen")
            << QString() << false
            << s("• Standard: Produkt nicht eindeutig erkannt: der Artikel hat weder Bezeichnung noch EAN oder "
                 "Artikelnummer zum Vergleich");
    }
    void laufshop_tasse() {
        QFETCH(QString, bezeichnung);
        QFETCH(bool, mit_bezeichnungsfeld);
        QFETCH(QString, erwartet);
        basis::Json felder = basis::Json::array(
            {{{"name", "Preis"}, {"selektor", "#preis"}, {"selektor_alt", basis::Json::array()}, {"ist_preis", true},
              {"wert", "24,50 €"}}});
        if (mit_bezeichnungsfeld)
            felder.push_back({{"name", "Bezeichnung"}, {"selektor", "#titel"}, {"selektor_alt", basis::Json::array()},
                              {"ist_preis", false}, {"wert", "Teetasse Nara"}});
        basis::TestUhr uhr;
        Umgebung u;
        ArtikelDialog::Vorgaben v;
        v.dunkel = false;
        v.datenbank = u.datenbank.get();
        v.felder = felder;
        ArtikelDialog d(v);
        d.feld_bezeichnung->setText(bezeichnung);
        d.feld_url->setText(s("https://www.lauf-shop.test/tasse.html"));
        d._profile_pruefen();
        Marktpruefung* p = pruefung(d);
        QVERIFY(p && p->laeuft());
        QVERIFY(treiben(uhr, *p, [] { return false; }));
        QVERIFY(!p->laeuft());
        QVERIFY2(status(d).endsWith(erwartet), qPrintable(status(d)));
    }
};

KELVARO_WEBTEST_MAIN(TestWebMarktpruefungLauf)
#include "test_web_marktpruefung_lauf.moc"

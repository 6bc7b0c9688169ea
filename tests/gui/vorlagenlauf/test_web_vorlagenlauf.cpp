// The template run against the test web: three page layouts and their variants, a page
// without a price, another product's page, failing, slow and missing addresses, a retailer
// paused by the account protection, and cancelling.

#include "basis/uhr.h"
#include "bib/pumpen.h"
#include "bib/vorlagen_shop.h"
#include "bib/vorlagenlauf_protokoll.h"
#include "bib/webtest.h"
#include "db/datenbank.h"
#include "kontoschutz/kontoschutz.h"
#include "vorlagenlauf/vorlagenlauf.h"

#include <QTemporaryDir>

#include <memory>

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

}  // namespace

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
        uhr.vorspulen(5000);
        QTest::qWait(200);
        QCOMPARE(testbib::testweb().anzahl(s("www.vorlagen-shop.test"), s("/einzel.html")), 0);
        QCOMPARE(p.enden.size(), 1);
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
        QObject::connect(&lauf, &Vorlagenlauf::fortschritt, [&](int, int, const QString& t) {
            if (t.startsWith(s("F-2: lokaler Kontoschutz")))
                kontoschutz::instanz().sperre_melden(SHOP + s("einzel3.html"), s("Zugriff verweigert"));
        });
        lauf.starten();
        QVERIFY(testbib::pumpen(uhr, [&] { return !p.enden.isEmpty(); }, 30000));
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
        testbib::testweb().handler(s("www.vorlagen-shop.test"), s("/zaeh.html"), [](const testbib::Anfrage&) {
            auto a = testbib::Antwort::html(s("<html><body><h1 class=\"titel\">Zäh</h1></body></html>"));
            a.verzoegerung_ms = 1500;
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
        if (im_handler) {
            QVERIFY(testbib::pumpen(uhr, [&] { return !p.enden.isEmpty(); }, 30000));
            QCOMPARE(p.ergebnisse.size(), 1);
        } else {
            QVERIFY(testbib::warten_bis([&] { return testbib::testweb().anzahl(s("www.vorlagen-shop.test"), s("/zaeh.html")) > 0; }));
            lauf.abbrechen();
            QCOMPARE(p.enden.size(), 1);
            QCOMPARE(p.ergebnisse.size(), 0);
        }
        QVERIFY(p.enden.first()["abgebrochen"].get<bool>());
        // Whatever was still under way (the slow answer, the pause) changes nothing.
        QVERIFY(!testbib::pumpen(uhr, [&] { return p.enden.size() > 1 || p.ergebnisse.size() > (im_handler ? 1 : 0); },
                                 2500));
        lauf.abbrechen();
        QCOMPARE(p.enden.size(), 1);
        QCOMPARE(testbib::testweb().anzahl(s("www.vorlagen-shop.test"), s("/einzel2.html")), 0);
    }

    // A run deleted while its page loads (its window went) sends nothing more and leaves
    // nothing behind that could fire.
    void loeschen_waehrend_laden() {
        basis::TestUhr uhr;
        testbib::testweb().handler(s("www.vorlagen-shop.test"), s("/zaeh2.html"), [](const testbib::Anfrage&) {
            auto a = testbib::Antwort::html(s("<html><body><h1 class=\"titel\">Zäh</h1></body></html>"));
            a.verzoegerung_ms = 800;
            return a;
        });
        varianten_anlegen();
        const qint64 a = artikel("G-1", SHOP + s("zaeh2.html"));
        auto* lauf = new Vorlagenlauf(*datenbank, DOMAIN, zeilen({a}), datenbank->varianten(DOMAIN), 0, 20, 0, 3000);
        Protokoll p;
        p.verbinden(*lauf);
        lauf->starten();
        QVERIFY(testbib::warten_bis([&] { return testbib::testweb().anzahl(s("www.vorlagen-shop.test"), s("/zaeh2.html")) > 0; }));
        delete lauf;
        QVERIFY(!testbib::pumpen(uhr, [&] { return !p.enden.isEmpty() || !p.ergebnisse.isEmpty(); }, 2000));
        QCOMPARE(uhr.offene(), 0);
    }
};

KELVARO_WEBTEST_MAIN(TestWebVorlagenlauf)
#include "test_web_vorlagenlauf.moc"

// Template discovery against the test web: a layout learnt from two articles and used for
// a third, the correction of a result that named an adapted variant, block pages that end
// the run (the access check also pauses the retailer), a page with product data only,
// another product's page with and without a price, a write that fails before and after a
// variant was learnt, and a price that shows only after scrolling; repeats run on the test
// clock.

#include "basis/uhr.h"
#include "bib/pumpen.h"
#include "bib/vorlagenlauf_protokoll.h"
#include "bib/webtest.h"
#include "db/datenbank.h"
#include "kontoschutz/kontoschutz.h"
#include "vorlagenlauf/vorlagenlauf.h"

#include <QTemporaryDir>

#include <memory>
#include <tuple>

Q_DECLARE_METATYPE(basis::Json)

using basis::Json;
using testbib::satztext;
using vorlagenlauf::Vorlagenlauf;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }
Json j(const char* text) { return basis::json_lesen(text); }

const QString SHOP = s("https://www.entdeckung-shop.test/");
const QString DOMAIN = s("entdeckung-shop.test");

struct Protokoll : testbib::Laufprotokoll {
    bool pausiert = false;  // the retailer paused when the run ended
    QList<int> wartezeiten;  // every delay the run put on the clock
};

}  // namespace

class TestWebEntdeckung : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> ordner;
    std::unique_ptr<db::Datenbank> datenbank;

    qint64 artikel(const char* nummer, const QString& url, const char* felder = "[]") {
        return testbib::laufartikel(*datenbank, nummer, url, felder);
    }
    std::vector<db::Zeile> zeilen(const QList<qint64>& ids) { return testbib::laufzeilen(*datenbank, ids); }
    QString spalte(qint64 id, const char* name) { return db::als_text(datenbank->artikel(id)->wert(name)); }
    void letzter_wert(qint64 id, const char* feld, const char* wert) {
        datenbank->con.ausfuehren(u"UPDATE feld SET letzter_wert = ? WHERE artikel_id = ? AND name = ?",
                                  {s(wert), id, s(feld)});
        datenbank->con.commit();
    }
    // An article's fields as "name|selector|last value", in their order.
    QStringList feldzeilen(qint64 id) {
        QStringList zeilen;
        for (const db::Zeile& f : datenbank->felder(id))
            zeilen << db::als_text(f.wert("name")) + u'|' + db::als_text(f.wert("selektor")) + u'|' +
                          db::als_text(f.wert("letzter_wert"));
        return zeilen;
    }
    Protokoll laufen(const QList<qint64>& ids, bool entdecken = true) {
        basis::TestUhr uhr;
        Vorlagenlauf lauf(*datenbank, DOMAIN, zeilen(ids), datenbank->varianten(DOMAIN), 0, 20, 0, 3000, entdecken);
        Protokoll p;
        p.verbinden(lauf);
        lauf.starten();
        [&] { QVERIFY(testbib::pumpen(uhr, [&] { return !p.enden.isEmpty(); }, 90000)); }();
        p.pausiert = kontoschutz::instanz().blockierung(SHOP + s("layout1.html")).first != 0;
        p.wartezeiten = uhr.registrierte();
        return p;
    }

private slots:
    void init() {
        kontoschutz::instanz().vergessen();
        kontoschutz::instanz().zufall_setzen([](qint64) { return 0; });
        ordner = std::make_unique<QTemporaryDir>();
        datenbank = std::make_unique<db::Datenbank>(ordner->filePath(s("kelvaro.db")));
    }
    void cleanup() {
        datenbank.reset();
        ordner.reset();
        kontoschutz::instanz().zufall_setzen({});
        kontoschutz::instanz().vergessen();
    }

    // Two pages of one layout: the first is noted, the second saves the variant and
    // corrects the first; the third is read with the learnt variant.
    void layout_lernen() {
        const qint64 a = artikel("E-1", SHOP + s("layout1.html"));
        const qint64 b = artikel("E-2", SHOP + s("layout2.html"));
        const qint64 c = artikel("E-3", SHOP + s("layout3.html"));
        const Protokoll p = laufen({a, b, c});
        QCOMPARE(p.enden.size(), 1);
        QCOMPARE(p.ergebnisse.size(), 4);
        const QString name = s("Automatisch erkannt 1");
        QVERIFY2(p.ergebnisse[0]["vorgemerkt"].get<bool>(), qPrintable(satztext(p.ergebnisse[0], "grund")));
        QCOMPARE(satztext(p.ergebnisse[0], "variante"), QString());
        QCOMPARE(satztext(p.ergebnisse[2], "grund"), s("neues Seitenlayout an 2 Artikeln bestätigt und als „Automatisch erkannt 1“ gespeichert"));
        QCOMPARE(satztext(p.ergebnisse[2], "variante"), name);
        QVERIFY(p.ergebnisse[2]["gelernt"].get<bool>());
        QVERIFY(p.ergebnisse[2]["vollstaendig"].get<bool>());
        // The first article's corrected result comes before the second article's own.
        const Json& korr = p.ergebnisse[1];
        QVERIFY(korr.value("korrektur", false));
        QCOMPARE(korr["artikel_id"].get<qint64>(), a);
        QCOMPARE(satztext(korr, "variante"), name);
        QVERIFY(!korr["vorgemerkt"].get<bool>());
        // The third page is read by the learnt variant itself.
        QCOMPARE(satztext(p.ergebnisse[3], "variante"), name);
        QVERIFY(p.ergebnisse[3]["vollstaendig"].get<bool>());
        for (qint64 id : {a, b, c}) QCOMPARE(spalte(id, "vorlage_name"), name);
        const Json& z = p.enden.front();
        QCOMPARE(z["vorlagen_neu"], j(R"(["Automatisch erkannt 1"])"));
        QCOMPARE(z["ergebnisse"][0]["variante"].get<std::string>(), name.toStdString());
        QCOMPARE(z["vorgemerkt"].get<int>(), 0);
        const Json varianten = datenbank->varianten(DOMAIN);
        QCOMPARE(varianten.size(), std::size_t(1));
        QCOMPARE(satztext(varianten[0], "name"), name);
        QCOMPARE(varianten[0]["herkunft_id"].get<qint64>(), a);
    }

    // A checking run adapts a stored variant whose paths miss the page and ties the first
    // article to it while noting the page's layout. The second article of that layout (its
    // stored number contradicts the page, so the variant alone does not take it) makes the
    // layout a learnt variant: the first article's result, which named the adapted
    // variant, is corrected to the new one.
    void korrektur_einer_anderen_variante() {
        // The layout pages without product data, so the variant's price path has no
        // fall-back and the variant reads nothing on the first page.
        for (const auto& [pfad, name, preis, nummer] :
             {std::tuple{"/ohne-daten1.html", "Keramikbecher Blau", "14,90 €", "ES-100"},
              std::tuple{"/ohne-daten2.html", "Teekanne Weiss", "29,50 €", "ES-200"}}) {
            const QString html = s("<html><body><main><div class=\"produkt-detail\"><h1 class=\"produkt-titel\">%1</h1>"
                                   "<div class=\"kaufbox\"><span class=\"preis\">%2</span></div>"
                                   "<p>Artikelnummer: <span class=\"sku\">%3</span></p></div></main></body></html>")
                                     .arg(s(name), s(preis), s(nummer));
            testbib::testweb().handler(s("www.entdeckung-shop.test"), s(pfad),
                                       [html](const testbib::Anfrage&) { return testbib::Antwort::html(html); });
        }
        const char* alt = R"([{"name": "Preis", "selektor": ".alt-preis", "ist_preis": true},
                              {"name": "Bezeichnung", "selektor": ".alt-titel"},
                              {"name": "Artikelnummer", "selektor": ".alt-nummer"}])";
        datenbank->variante_speichern(DOMAIN, s("Alt"), j(alt), s("einzel"));
        const qint64 a = artikel("K-1", SHOP + s("ohne-daten1.html"));
        const qint64 b = artikel("K-2", SHOP + s("ohne-daten2.html"), alt);
        letzter_wert(b, "Artikelnummer", "ZZ-999");
        const Protokoll p = laufen({a, b}, false);
        QCOMPARE(p.ergebnisse.size(), 3);
        QCOMPARE(satztext(p.ergebnisse[0], "variante"), s("Alt"));
        const QString name = s("Automatisch erkannt 1");
        const Json& korr = p.ergebnisse[1];
        QVERIFY(korr.value("korrektur", false));
        QCOMPARE(korr["artikel_id"].get<qint64>(), a);
        QCOMPARE(satztext(korr, "variante"), name);
        QVERIFY(korr["gelernt"].get<bool>());
        QCOMPARE(satztext(p.ergebnisse[2], "variante"), name);
        QCOMPARE(p.enden.front()["ergebnisse"][0]["variante"].get<std::string>(), name.toStdString());
        for (qint64 id : {a, b}) QCOMPARE(spalte(id, "vorlage_name"), name);
    }

    void sperren_data() {
        QTest::addColumn<QString>("seite");
        QTest::addColumn<QString>("grund");
        QTest::addColumn<bool>("pausiert");
        QTest::newRow("anmeldung") << s("anmeldung.html")
                                   << s("Anmeldung abgelaufen oder erforderlich – Händler im Profil „Standard“ öffnen und erneut anmelden") << false;
        QTest::newRow("markt") << s("markt.html")
                               << s("Markt oder Filiale fehlt – Händler im Profil „Standard“ öffnen und Auswahl bestätigen") << false;
        QTest::newRow("captcha") << s("captcha.html")
                                 << s("Zugriffsprüfung des Händlers erforderlich – Seite im Profil „Standard“ einmal von Hand öffnen") << true;
    }
    void sperren() {
        QFETCH(QString, seite);
        QFETCH(QString, grund);
        QFETCH(bool, pausiert);
        const qint64 a = artikel("S-1", SHOP + seite);
        const qint64 b = artikel("S-2", SHOP + s("layout1.html"));
        const Protokoll p = laufen({a, b});
        QCOMPARE(p.ergebnisse.size(), 1);
        QCOMPARE(satztext(p.ergebnisse[0], "grund"), grund);
        QCOMPARE(satztext(p.enden.front(), "blockiert"), grund);
        QCOMPARE(p.pausiert, pausiert);
    }

    // A page with product data only, another product's page and a price shown only after
    // scrolling, in one run.
    void besondere_seiten() {
        const qint64 a = artikel("B-1", SHOP + s("nurdaten.html"));
        const qint64 b = artikel("B-2", SHOP + s("layout1.html"),
                                 R"([{"name": "Bezeichnung beim Händler", "selektor": ".x"}, {"name": "Artikelnummer des Händlers", "selektor": ".y"}])");
        datenbank->con.ausfuehren(u"UPDATE feld SET letzter_wert = ? WHERE artikel_id = ? AND name = ?",
                                  {s("Kaffee Bohnen Espresso"), b, s("Bezeichnung beim Händler")});
        datenbank->con.ausfuehren(u"UPDATE feld SET letzter_wert = ? WHERE artikel_id = ? AND name = ?",
                                  {s("ZZ-999"), b, s("Artikelnummer des Händlers")});
        datenbank->con.commit();
        const qint64 c = artikel("B-3", SHOP + s("scrollen.html"));
        const Protokoll p = laufen({a, b, c});
        QCOMPARE(p.ergebnisse.size(), 3);
        // Product data only: fields written from the data, nothing noted for a second article.
        QVERIFY(!p.ergebnisse[0]["vorgemerkt"].get<bool>());
        QVERIFY(p.ergebnisse[0]["automatisch"].get<bool>());
        bool datenpreis = false;
        for (const db::Zeile& f : datenbank->felder(a)) datenpreis = datenpreis || db::als_text(f.wert("selektor")) == s("@price");
        QVERIFY(datenpreis);
        QCOMPARE(satztext(p.ergebnisse[1], "grund"), s("Preis gefunden, aber weder Produktbezeichnung noch Artikelnummer sicher erkannt"));
        // A page without a price yet is scrolled and asked again, then read; counted once.
        QCOMPARE(p.fortschritte.count(s("B-3: Seitenaufbau und Produktfelder werden automatisch erkannt …")), 2);
        QVERIFY(p.ergebnisse[2]["vorgemerkt"].get<bool>());
        QString preisweg;
        for (const db::Zeile& f : datenbank->felder(c))
            if (db::als_text(f.wert("name")) == s("Preis")) preisweg = db::als_text(f.wert("selektor"));
        QCOMPARE(preisweg, s("@price"));
        QCOMPARE(p.enden.front()["freie_suchen"].get<int>(), 3);
    }

    // A page without a price and a known layout: the article whose name and number the page
    // shows gets the layout, the article whose name and number the page contradicts keeps its
    // fields and gets no variant, with the reason that the page shows another product.
    void ohne_preis_fremde_seite() {
        datenbank->variante_speichern(DOMAIN, s("Kaufbox"),
                                      j(R"([{"name": "Preis", "selektor": ".kaufbox .preis", "ist_preis": true},
                                           {"name": "Bezeichnung", "selektor": "h1.produkt-titel"},
                                           {"name": "Artikelnummer", "selektor": "span.sku"}])"),
                                      s("einzel"));
        const char* felder = R"([{"name": "Preis", "selektor": ".alt-preis", "ist_preis": true},
                                 {"name": "Bezeichnung", "selektor": ".alt-titel"},
                                 {"name": "Artikelnummer", "selektor": ".alt-nummer"}])";
        const qint64 eigen = artikel("P-1", SHOP + s("ohnepreis.html"), felder);
        letzter_wert(eigen, "Bezeichnung", "Teekanne Steingut");
        letzter_wert(eigen, "Artikelnummer", "ES-700");
        const qint64 fremd = artikel("P-2", SHOP + s("ohnepreis.html"), felder);
        letzter_wert(fremd, "Bezeichnung", "Kaffee Bohnen Espresso");
        letzter_wert(fremd, "Artikelnummer", "ZZ-999");
        const QStringList fremd_vorher = feldzeilen(fremd);

        const Protokoll p = laufen({eigen, fremd});
        QCOMPARE(p.ergebnisse.size(), 2);

        const Json& zugeordnet = p.ergebnisse[0];
        QCOMPARE(satztext(zugeordnet, "variante"), s("Kaufbox"));
        QVERIFY(zugeordnet["preis_fehlt"].get<bool>());
        QCOMPARE(spalte(eigen, "vorlage_name"), s("Kaufbox"));
        QVERIFY2(feldzeilen(eigen).contains(s("Bezeichnung|h1.produkt-titel|")),
                 qPrintable(feldzeilen(eigen).join(u'\n')));

        const Json& abgewiesen = p.ergebnisse[1];
        QCOMPARE(satztext(abgewiesen, "grund"),
                 s("Seite zeigt ein anderes Produkt – Bezeichnung und Artikelnummer passen nicht zum Artikel"));
        QCOMPARE(satztext(abgewiesen, "variante"), QString());
        QVERIFY(!abgewiesen["automatisch"].get<bool>());
        QVERIFY(!abgewiesen["preis_fehlt"].get<bool>());
        QCOMPARE(spalte(fremd, "vorlage_name"), QString());
        QCOMPARE(feldzeilen(fremd), fremd_vorher);

        const Json& z = p.enden.front();
        QCOMPARE(z["zugeordnet"].get<int>(), 1);
        QCOMPARE(z["layout_ohne_preis"].get<int>(), 1);
    }

    // A write that fails closes the article with the error and keeps nothing of it; the run
    // goes on and learns nothing from the failed article.
    void schreibfehler() {
        const qint64 a = artikel("F-1", SHOP + s("layout1.html"));
        const qint64 b = artikel("F-2", SHOP + s("layout2.html"));
        const std::size_t felder_vorher = datenbank->felder(a).size();
        datenbank->con.ausfuehren(
            u"CREATE TRIGGER kaputt BEFORE INSERT ON feld BEGIN SELECT RAISE(ABORT, 'Datenträger voll'); END");
        datenbank->con.commit();
        const Protokoll p = laufen({a, b});
        QCOMPARE(p.ergebnisse.size(), 2);
        for (const Json& e : p.ergebnisse) {
            QVERIFY2(satztext(e, "grund").contains(s("Datenträger voll")), qPrintable(satztext(e, "grund")));
            QCOMPARE(satztext(e, "variante"), QString());
        }
        QCOMPARE(datenbank->felder(a).size(), felder_vorher);
        QVERIFY(datenbank->varianten(DOMAIN).empty());
    }

    // The write that would save the learnt layout fails: the run forgets the variant with
    // it, so a later page of the layout is not tied to a variant the store never got; it
    // learns the layout anew from the first and the third page.
    void schreibfehler_nach_gelernter_variante() {
        const qint64 a = artikel("G-1", SHOP + s("layout1.html"));
        const qint64 b = artikel("G-2", SHOP + s("layout2.html"));
        const qint64 c = artikel("G-3", SHOP + s("layout3.html"));
        datenbank->con.skript(QStringLiteral("CREATE TRIGGER kaputt BEFORE INSERT ON feld WHEN NEW.artikel_id = %1 "
                                             "BEGIN SELECT RAISE(ABORT, 'Datenträger voll'); END;")
                                  .arg(b));
        const Protokoll p = laufen({a, b, c});
        QCOMPARE(p.enden.size(), 1);
        QStringList gespeichert;
        for (const Json& v : datenbank->varianten(DOMAIN)) gespeichert << satztext(v, "name");
        QCOMPARE(gespeichert, QStringList{s("Automatisch erkannt 1")});
        for (const Json& e : p.ergebnisse) {
            const QString variante = satztext(e, "variante");
            QVERIFY2(variante.isEmpty() || gespeichert.contains(variante), qPrintable(variante));
            if (e["artikel_id"].get<qint64>() == b) {
                QVERIFY2(satztext(e, "grund").contains(s("Datenträger voll")), qPrintable(satztext(e, "grund")));
                QCOMPARE(variante, QString());
            }
        }
        QCOMPARE(spalte(b, "vorlage_name"), QString());
        QCOMPARE(spalte(c, "vorlage_name"), s("Automatisch erkannt 1"));
        QCOMPARE(spalte(a, "vorlage_name"), s("Automatisch erkannt 1"));
        QCOMPARE(datenbank->varianten(DOMAIN)[0]["herkunft_id"].get<qint64>(), a);
        QCOMPARE(p.enden.front()["vorlagen_neu"], j(R"(["Automatisch erkannt 1"])"));
    }

    // A page that never shows a price is asked three times more, after growing waits, and
    // then closed without a price.
    void wiederholungen_ohne_preis() {
        const qint64 a = artikel("W-1", SHOP + s("ohnepreis.html"));
        const std::size_t felder_vorher = datenbank->felder(a).size();
        const Protokoll p = laufen({a});
        QCOMPARE(p.ergebnisse.size(), 1);
        QCOMPARE(satztext(p.ergebnisse[0], "grund"), s("automatisch kein eindeutiger Produktpreis gefunden"));
        QCOMPARE(p.fortschritte.count(s("W-1: Seitenaufbau und Produktfelder werden automatisch erkannt …")), 4);
        QList<int> wiederholt;
        for (int ms : p.wartezeiten)
            if (ms == 1000 || ms == 1450 || ms == 1900) wiederholt << ms;
        QCOMPARE(wiederholt, (QList<int>{1000, 1450, 1900}));
        QCOMPARE(p.enden.front()["freie_suchen"].get<int>(), 1);
        QCOMPARE(datenbank->felder(a).size(), felder_vorher);
    }
};

KELVARO_WEBTEST_MAIN(TestWebEntdeckung)
#include "test_web_entdeckung.moc"

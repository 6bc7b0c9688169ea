// The generic search hit reader in a real page against small result pages: hits from
// structured data and from priced links, the price choice in busy cards, wished product
// properties, the page state when nothing is left, and the check of what the script answers.
#include "bib/webtest.h"
#include "preise/seitentext.h"
#include "webjs/suchtreffer.h"

#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <memory>

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

QUrl seite(const char* datei) { return QUrl(s("http://www.such-shop.test/") + s(datei)); }

// Runs the reader in the program's own script world, as the program does, and checks the answer.
basis::Json lesen(testbib::Webseite& w, qint64 hoechstens, const QString& begriff,
                  const std::optional<QStringList>& eigenschaften = std::nullopt, bool nur_bestaetigt = false) {
    auto stand = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
    w.seite().runJavaScript(webjs::generische_treffer_js(hoechstens, begriff, eigenschaften, nur_bestaetigt),
                            QWebEngineScript::ApplicationWorld, [stand](const QVariant& v) {
                                stand->first = true;
                                stand->second = v;
                            });
    if (!testbib::warten_bis([&] { return stand->first; }, 15000)) return basis::Json();
    return webjs::generische_treffer_lesen(stand->second, hoechstens);
}

// The hit whose address ends with `ende`, or null.
basis::Json treffer_zu(const basis::Json& ergebnis, const QString& ende) {
    for (const auto& t : ergebnis["treffer"])
        if (QString::fromStdString(t["url"].get<std::string>()).endsWith(ende)) return t;
    return basis::Json();
}

QStringList titel(const basis::Json& ergebnis) {
    QStringList l;
    for (const auto& t : ergebnis["treffer"]) l << QString::fromStdString(t["titel"].get<std::string>());
    return l;
}

QString text(const basis::Json& j) { return j.is_string() ? QString::fromStdString(j.get<std::string>()) : QString(); }

}  // namespace

// The amount the program reads from what a link hit handed over, as a German amount text.
QString gelesener_preis(const basis::Json& t) {
    const auto text_von = [&](const char* k) {
        return t.contains(k) && t[k].is_string() ? QString::fromStdString(t[k].get<std::string>()) : QString();
    };
    const preise::Preisfund f = preise::trefferpreis(text_von("preis_text"), text_von("kachel_text"));
    return f.betrag ? preise::format_de(f.betrag) + QStringLiteral(" €") : QString();
}

class TestWebSuchtreffer : public QObject {
    Q_OBJECT
private slots:
    void treffer_der_suchseite() {
        testbib::Webseite w;
        QVERIFY(w.laden(seite("suche.html")));
        const basis::Json e = lesen(w, 25, s("Milch"));
        QCOMPARE(text(e["zustand"]), s("ok"));
        QCOMPARE(titel(e), QStringList({s("Bio Vollmilch 3,5 %"), s("Milchbecher"), s("Hafermilch Barista 1 l"),
                                         s("Milchschokolade Alpen"), s("Milchreis Klassik"),
                                         s("Milchpulver Großgebinde"), s("Milchkanne Edelstahl")}));
        // Only the spoon is dropped; the header link, the foreign shop and the look-alike host
        // are not candidates at all.
        QCOMPARE(e["verworfen"].get<int>(), 1);
        QCOMPARE(text(e["titel"]), s("Suche nach milch – Such-Shop"));
        QCOMPARE(text(e["adresse"]), s("http://www.such-shop.test/suche.html"));

        // The data hit and the link to the same product are one hit; the link fills what the data lacked.
        const basis::Json voll = e["treffer"][0];
        QCOMPARE(text(voll["url"]), s("http://www.such-shop.test/p/vollmilch/"));
        QCOMPARE(voll["preis_aus_daten"].get<bool>(), true);
        QCOMPARE(text(voll["preis_text"]), s("1.29"));
        QCOMPARE(text(voll["marke"]), s("Hofgut"));
        QCOMPARE(text(voll["ean"]), s("4001234567890"));
        QCOMPARE(text(voll["artikelnummer"]), s("VM-1"));
        QCOMPARE(text(voll["quelle_merkmale"]), s("strukturierte Daten"));
        QCOMPARE(voll["passgenauigkeit"].get<int>(), 100);

        // A data address that is no web address is emptied; the hit stays, keyed by its title.
        const basis::Json becher = e["treffer"][1];
        QCOMPARE(text(becher["url"]), QString());
        QCOMPARE(text(becher["preis_text"]), s("2.5"));
        QStringList daten_schluessel;
        for (auto it = becher.begin(); it != becher.end(); ++it) daten_schluessel << QString::fromStdString(it.key());
        QCOMPARE(daten_schluessel.join(u','),
                 s("titel,preis_text,preis_aus_daten,url,marke,artikelnummer,ean,quelle_merkmale,"
                   "passgenauigkeit,gruende,eig_bestaetigt,eig_widerspruch,rohtext"));

        // Image link and title link to one address: one hit, EAN from the card attribute.
        const basis::Json hafer = treffer_zu(e, s("/p/hafermilch"));
        QVERIFY(hafer.is_object());
        // The price element's and the tile's texts go to the program's price reader.
        QCOMPARE(gelesener_preis(hafer), s("1,99 €"));
        QCOMPARE(text(hafer["ean"]), s("4009999000011"));
        QCOMPARE(text(hafer["quelle_merkmale"]), s("Attribut"));

        // Link hits carry their keys in order.
        QStringList schluessel;
        for (auto it = hafer.begin(); it != hafer.end(); ++it) schluessel << QString::fromStdString(it.key());
        QCOMPARE(schluessel.join(u','),
                 s("titel,preis_text,kachel_text,preis_aus_daten,url,preis_brutto,preis_netto,steuer_unklar,standort_noetig,"
                   "passgenauigkeit,gruende,eig_bestaetigt,eig_widerspruch,marke,artikelnummer,ean,"
                   "quelle_merkmale,rohtext"));
    }

    void preiswahl_data() {
        QTest::addColumn<QString>("pfad");
        QTest::addColumn<QString>("preis");
        QTest::addColumn<bool>("brutto");
        QTest::addColumn<bool>("netto");
        QTest::addColumn<bool>("unklar");
        QTest::addColumn<bool>("standort");
        QTest::newRow("grundpreis danach") << s("/p/schoko") << s("4,99 €") << false << false << false << false;
        QTest::newRow("nur grundpreis") << s("/p/milchreis") << QString() << false << false << false << true;
        // A gross amount beside the net one is the price, and its tax note is the gross one.
        QTest::newRow("netto vor brutto") << s("/p/milchpulver") << s("25,57 €") << true << false << false << false;
        QTest::newRow("marken vertauscht") << s("/p/milchkanne") << s("16,80 €") << false << false << true << false;
    }
    void preiswahl() {
        QFETCH(QString, pfad);
        QFETCH(QString, preis);
        QFETCH(bool, brutto);
        QFETCH(bool, netto);
        QFETCH(bool, unklar);
        QFETCH(bool, standort);
        testbib::Webseite w;
        QVERIFY(w.laden(seite("suche.html")));
        const basis::Json t = treffer_zu(lesen(w, 25, s("milch")), pfad);
        QVERIFY(t.is_object());
        QCOMPARE(gelesener_preis(t), preis);
        QCOMPARE(t["preis_brutto"].get<bool>(), brutto);
        QCOMPARE(t["preis_netto"].get<bool>(), netto);
        QCOMPARE(t["steuer_unklar"].get<bool>(), unklar);
        QCOMPARE(t["standort_noetig"].get<bool>(), standort);
    }

    void passgenauigkeit_data() {
        QTest::addColumn<QString>("begriff");
        QTest::addColumn<QString>("pfad");
        QTest::addColumn<int>("wert");
        QTest::newRow("im titel") << s("milch") << s("/p/milchpulver") << 100;
        // One word in the title, one only in the card text: (1 + 0.75) / 2, rounded up from 87.5.
        QTest::newRow("eines nur in der karte") << s("milchpulver netto") << s("/p/milchpulver") << 88;
        // A quantity is no identity word, so it neither scores nor has to be found.
        QTest::newRow("menge zaehlt nicht") << s("milchschokolade 500 g") << s("/p/schoko") << 100;
    }
    void passgenauigkeit() {
        QFETCH(QString, begriff);
        QFETCH(QString, pfad);
        QFETCH(int, wert);
        testbib::Webseite w;
        QVERIFY(w.laden(seite("suche.html")));
        const basis::Json t = treffer_zu(lesen(w, 25, begriff), pfad);
        QVERIFY(t.is_object());
        QCOMPARE(t["passgenauigkeit"].get<int>(), wert);
    }

    void eigenschaften_data() {
        QTest::addColumn<QString>("begriff");
        QTest::addColumn<QStringList>("eigenschaften");
        QTest::addColumn<bool>("nur_bestaetigt");
        QTest::addColumn<QString>("zustand");
        QTest::addColumn<QStringList>("titel");
        QTest::addColumn<int>("verworfen");
        QTest::addColumn<QStringList>("gruende");  // per hit, joined by "|"
        QTest::addColumn<QList<int>>("passgenau");
        QTest::newRow("vegan aus dem begriff")
            << s("vegane milch") << QStringList() << false << s("ok")
            << QStringList({s("Milchkaffee Pulver"), s("Vegane Milchalternative Hafer"), s("Milchbrötchen 6 Stück")})
            << 1 << QStringList({s("vegan widersprochen"), s("vegan bestätigt"), s("vegan widersprochen")})
            << QList<int>({0, 100, 0});
        QTest::newRow("vegan nur bestaetigt")
            << s("vegane milch") << QStringList() << true << s("ok")
            << QStringList({s("Vegane Milchalternative Hafer")}) << 2 << QStringList({s("vegan bestätigt")})
            << QList<int>({100});
        QTest::newRow("laktosefrei gewuenscht")
            << s("milch") << QStringList({s("laktosefrei")}) << false << s("ok")
            << QStringList({s("Milchkaffee Pulver"), s("Vegane Milchalternative Hafer"), s("Milchbrötchen 6 Stück")})
            << 1
            << QStringList({s("laktosefrei widersprochen"), s("laktosefrei nicht verifiziert"),
                            s("laktosefrei widersprochen")})
            << QList<int>({0, 40, 0});
        // The data product is left out uncounted; the two link cards count as dropped.
        QTest::newRow("laktosefrei nur bestaetigt")
            << s("milch") << QStringList({s("laktosefrei")}) << true << s("nichts_passendes") << QStringList() << 3
            << QStringList() << QList<int>();
        QTest::newRow("zwei eigenschaften")
            << s("milch") << QStringList({s("zuckerfrei"), s("vegan")}) << false << s("ok")
            << QStringList({s("Milchkaffee Pulver"), s("Vegane Milchalternative Hafer"), s("Milchbrötchen 6 Stück")})
            << 1
            << QStringList({s("vegan widersprochen|zuckerfrei widersprochen"),
                            s("vegan bestätigt|zuckerfrei nicht verifiziert"),
                            s("vegan widersprochen|zuckerfrei nicht verifiziert")})
            << QList<int>({0, 70, 20});
    }
    void eigenschaften() {
        QFETCH(QString, begriff);
        QFETCH(QStringList, eigenschaften);
        QFETCH(bool, nur_bestaetigt);
        QFETCH(QString, zustand);
        QFETCH(QStringList, titel);
        QFETCH(int, verworfen);
        QFETCH(QStringList, gruende);
        QFETCH(QList<int>, passgenau);
        testbib::Webseite w;
        QVERIFY(w.laden(seite("vegan.html")));
        const basis::Json e = lesen(w, 25, begriff, eigenschaften, nur_bestaetigt);
        QCOMPARE(text(e["zustand"]), zustand);
        QCOMPARE(::titel(e), titel);
        QCOMPARE(e["verworfen"].get<int>(), verworfen);
        for (int i = 0; i < titel.size(); ++i) {
            const basis::Json& t = e["treffer"][i];
            QStringList g;
            for (const auto& x : t["gruende"]) g << text(x);
            QCOMPARE(g.join(u'|'), gruende[i]);
            QCOMPARE(t["passgenauigkeit"].get<int>(), passgenau[i]);
            QCOMPARE(t["eig_bestaetigt"].get<bool>(), !gruende[i].contains(s(" nicht ")) && !gruende[i].contains(s("widersprochen")));
            QCOMPARE(t["eig_widerspruch"].get<bool>(), gruende[i].contains(s("widersprochen")));
        }
    }

    void seitenzustand_data() {
        QTest::addColumn<QString>("datei");
        QTest::addColumn<QString>("begriff");
        QTest::addColumn<QString>("zustand");
        QTest::newRow("cookie-schicht") << s("cookie.html") << s("milch") << s("zustimmung");
        // A price on the page rules out the text test: only the covering layer tells.
        QTest::newRow("deckende schicht") << s("schicht.html") << s("milch") << s("zustimmung");
        QTest::newRow("begriff fehlt") << s("start.html") << s("vegane milch") << s("begriff_fehlt");
        QTest::newRow("shop hat nichts") << s("keine.html") << s("milch") << s("keine_treffer");
        QTest::newRow("nur kategorien") << s("sortiment.html") << s("milch") << s("nichts_passendes");
        QTest::newRow("leer") << s("leer.html") << s("milch") << s("leer");
        QTest::newRow("nicht erkannt") << s("text.html") << s("milch") << s("nicht_erkannt");
        QTest::newRow("ohne begriff") << s("start.html") << QString() << s("ok");
    }
    void seitenzustand() {
        QFETCH(QString, datei);
        QFETCH(QString, begriff);
        QFETCH(QString, zustand);
        testbib::Webseite w;
        // A shown view gives the page its window size, which the covering test measures against.
        QWebEngineView ansicht;
        ansicht.setPage(&w.seite());
        ansicht.resize(1024, 768);
        ansicht.show();
        QVERIFY(w.laden(seite(datei.toUtf8().constData())));
        const basis::Json e = lesen(w, 25, begriff);
        QCOMPARE(text(e["zustand"]), zustand);
        QCOMPARE(e["treffer"].empty(), zustand != s("ok"));
        QVERIFY(webjs::ZUSTAND_TEXT.count(zustand));
        QCOMPARE(webjs::ZUSTAND_TEXT.at(zustand).isEmpty(), zustand == s("ok"));
    }

    void hoechstens_begrenzt() {
        testbib::Webseite w;
        QVERIFY(w.laden(seite("suche.html")));
        const basis::Json null_treffer = lesen(w, 0, s("milch"));
        QCOMPARE(text(null_treffer["zustand"]), s("ok"));
        QVERIFY(null_treffer["treffer"].empty());
        QCOMPARE(lesen(w, 3, s("milch"))["treffer"].size(), std::size_t(3));
    }

    // A term full of quotes and placeholder text goes in as data and cannot change the script.
    void begriff_bleibt_daten() {
        testbib::Webseite w;
        QVERIFY(w.laden(seite("suche.html")));
        const basis::Json e = lesen(w, 25, s("\"'); document.title='x'; //__VORLAGE__ </script>\u2028"));
        QCOMPARE(text(e["titel"]), s("Suche nach milch – Such-Shop"));
        QVERIFY(e["treffer"].empty());
        QCOMPARE(text(e["zustand"]), s("begriff_fehlt"));
    }

    void antwort_pruefen_data() {
        QTest::addColumn<QVariant>("antwort");
        QTest::addColumn<QString>("zustand");
        QTest::addColumn<QStringList>("urls");
        QTest::newRow("kein text") << QVariant(42) << s("nicht_erkannt") << QStringList();
        QTest::newRow("kein json") << QVariant(s("{kaputt")) << s("nicht_erkannt") << QStringList();
        QTest::newRow("liste statt objekt") << QVariant(s("[]")) << s("nicht_erkannt") << QStringList();
        QTest::newRow("fremder zustand") << QVariant(s("{\"zustand\":\"__proto__\",\"treffer\":[]}"))
                                         << s("nicht_erkannt") << QStringList();
        QTest::newRow("adressen")
            << QVariant(s("{\"zustand\":\"ok\",\"treffer\":[{\"titel\":\"A\",\"url\":\"javascript:void 0\"},"
                          "{\"titel\":\"B\",\"url\":\"HTTP://x.test/b\"},{\"titel\":\"\",\"url\":\"https://x.test/c\"},"
                          "{\"titel\":\"D\",\"url\":7},\"kein treffer\",{\"titel\":\"E\",\"url\":\"https://x.test/e\"}]}"))
            << s("ok") << QStringList({QString(), s("HTTP://x.test/b"), QString()});
    }
    void antwort_pruefen() {
        QFETCH(QVariant, antwort);
        QFETCH(QString, zustand);
        QFETCH(QStringList, urls);
        // At most 3 hits: the fourth valid one ("E") is cut.
        const basis::Json e = webjs::generische_treffer_lesen(antwort, 3);
        QCOMPARE(text(e["zustand"]), zustand);
        QStringList gelesen;
        for (const auto& t : e["treffer"]) gelesen << text(t["url"]);
        QCOMPARE(gelesen, urls);
        QVERIFY(e["verworfen"].is_number_integer());
    }

    void antwort_typen() {
        const basis::Json e = webjs::generische_treffer_lesen(
            s("{\"zustand\":\"ok\",\"verworfen\":-4,\"titel\":5,\"adresse\":\"file:///etc/passwd\",\"treffer\":["
              "{\"titel\":\"T\",\"preis_aus_daten\":\"ja\",\"passgenauigkeit\":250,\"gruende\":[\"a\",3,null],\"eig_bestaetigt\":1}]}"),
            10);
        QCOMPARE(e["verworfen"].get<int>(), 0);
        QCOMPARE(text(e["titel"]), QString());
        QCOMPARE(text(e["adresse"]), QString());
        const basis::Json& t = e["treffer"][0];
        QCOMPARE(t["preis_aus_daten"].get<bool>(), false);
        QCOMPARE(t["passgenauigkeit"].get<int>(), 100);
        QCOMPARE(t["gruende"].size(), std::size_t(1));
        QCOMPARE(t["eig_bestaetigt"].get<bool>(), false);
    }

    // The flags a hit's page script may still send are not taken: the tax note is the price
    // reader's, from the tile's text, also for a data hit that a link hit's tile joined.
    void steuer_vom_leser_data() {
        QTest::addColumn<bool>("aus_daten");
        QTest::addColumn<QString>("kachel");
        QTest::addColumn<bool>("brutto");
        QTest::addColumn<bool>("standort");
        QTest::newRow("link, brutto") << false << s("21,49 € netto 25,57 € inkl. MwSt.") << true << false;
        QTest::newRow("link, ohne vermerk") << false << s("25,57 €") << false << false;
        QTest::newRow("link, nur grundpreis") << false << s("Grundpreis: 17,65 €/kg") << false << true;
        QTest::newRow("daten, brutto aus der kachel") << true << s("21,49 € netto 25,57 € inkl. MwSt.") << true << false;
        QTest::newRow("daten, ohne kachel") << true << QString() << false << false;
    }
    void steuer_vom_leser() {
        QFETCH(bool, aus_daten);
        QFETCH(QString, kachel);
        QFETCH(bool, brutto);
        QFETCH(bool, standort);
        basis::Json treffer = basis::Json::object();
        treffer["titel"] = "Milchpulver Großgebinde";
        treffer["preis_aus_daten"] = aus_daten;
        treffer["preis_text"] = aus_daten ? "25.57" : "";
        if (!kachel.isEmpty()) treffer["kachel_text"] = kachel.toStdString();
        // What an older script would have said.
        treffer["preis_brutto"] = !brutto;
        treffer["preis_netto"] = true;
        treffer["steuer_unklar"] = true;
        basis::Json antwort = basis::Json::object();
        antwort["zustand"] = "ok";
        antwort["treffer"] = basis::Json::array({treffer});
        const basis::Json e = webjs::generische_treffer_lesen(QString::fromStdString(antwort.dump()), 10);
        const basis::Json& t = e["treffer"][0];
        QCOMPARE(t.value("preis_brutto", false), brutto);
        QCOMPARE(t.value("preis_netto", false), false);
        QCOMPARE(t.value("steuer_unklar", false), false);
        QCOMPARE(t.value("standort_noetig", false), standort);
    }
};

KELVARO_WEBTEST_MAIN(TestWebSuchtreffer)
#include "test_web_suchtreffer.moc"

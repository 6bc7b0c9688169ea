// The template hit reader and the card finder in a real page: hits read by a shop's search
// template and completed from card attributes and structured data, the hit cap, the card
// learnt from one marked element, and the checks of what both scripts answer.
#include "bib/webtest.h"
#include "webjs/produktdaten.h"
#include "webjs/suchskripte.h"

#include <QWebEnginePage>

#include <memory>

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

QUrl seite(const char* datei) { return QUrl(s("http://www.karten-shop.test/") + s(datei)); }

QString text(const basis::Json& j) { return j.is_string() ? QString::fromStdString(j.get<std::string>()) : QString(); }

// Runs a script in the program's own world, as the program does; the raw answer.
QVariant ausfuehren(testbib::Webseite& w, const QString& skript) {
    auto stand = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
    w.seite().runJavaScript(skript, webjs::DATEN_WELT, [stand](const QVariant& v) {
        stand->first = true;
        stand->second = v;
    });
    if (!testbib::warten_bis([&] { return stand->first; }, 15000)) return QVariant();
    return stand->second;
}

basis::Json vorlage() {
    return basis::Json{{"treffer_selektor", "div.karte"}, {"titel_selektor", "h3.titel"},
                       {"preis_selektor", ".preis"},      {"link_selektor", "a.link"},
                       {"marke_selektor", ".marke"},      {"nummer_selektor", ".nummer"}};
}

basis::Json lesen(testbib::Webseite& w, const basis::Json& v, qint64 hoechstens) {
    return webjs::vorlagen_treffer_lesen(ausfuehren(w, webjs::treffer_lesen_js(v, hoechstens)), hoechstens);
}

QStringList titel(const basis::Json& liste) {
    QStringList l;
    for (const auto& t : liste) l << text(t["titel"]);
    return l;
}

QStringList schluessel(const basis::Json& o) {
    QStringList l;
    for (auto it = o.begin(); it != o.end(); ++it) l << QString::fromStdString(it.key());
    return l;
}

}  // namespace

class TestWebSuchskripte : public QObject {
    Q_OBJECT
private slots:
    void vorlage_im_skript() {
        // Stored names and short names both count; a non-text or missing value is empty; the
        // record's keys stand in their order, with the cap.
        basis::Json v = vorlage();
        v["titel_selektor"] = 7;
        v.erase("nummer_selektor");
        v["marke"] = "b.kurz";
        v.erase("marke_selektor");
        const QString js = webjs::treffer_lesen_js(v, 0);
        const QString erwartet = s("{\"treffer\": \"div.karte\", \"titel\": \"\", \"preis\": \".preis\", \"link\": \"a.link\", "
                                   "\"marke\": \"b.kurz\", \"nummer\": \"\", \"hoechstens\": 30}");
        QVERIFY(js.contains(erwartet));
        QVERIFY(!js.contains(s("__VORLAGE__")));
        const QString leer = s("\"treffer\": \"\", "), zwoelf = s("\"hoechstens\": 12}");
        QVERIFY(webjs::treffer_lesen_js(basis::Json(), -4).contains(leer));
        QVERIFY(webjs::treffer_lesen_js(vorlage(), 12).contains(zwoelf));
    }

    void treffer_der_vorlage() {
        testbib::Webseite w;
        QVERIFY(w.laden(seite("treffer.html")));
        const basis::Json l = lesen(w, vorlage(), 30);
        // The card with only an image has no title and is left out; the consent overlay does
        // not hide the cards from the reader.
        QCOMPARE(titel(l), QStringList({s("Kaffee Crema Bohnen 1 kg"), s("Kaffee Crema Bohnen rot"),
                                        s("Kaffee Espresso 500 g"), s("Ohne Titelelement Mehr"),
                                        s("Kaffeepads Klassik mild, 16 Stück"), s("Kaffeefilter Größe 4")}));
        QCOMPARE(schluessel(l[0]).join(u','),
                 s("titel,preis_text,kachel_text,url,marke,artikelnummer,ean,quelle_merkmale,rohtext"));

        // Card attributes: EAN, brand and number; the title's card link gives the address.
        QCOMPARE(text(l[0]["preis_text"]), s("12,99 €"));
        QCOMPARE(text(l[0]["url"]), s("http://www.karten-shop.test/p/1"));
        QCOMPARE(text(l[0]["ean"]), s("4000000000017"));
        QCOMPARE(text(l[0]["marke"]), s("Attributmarke"));
        QCOMPARE(text(l[0]["artikelnummer"]), s("A-1"));
        QCOMPARE(text(l[0]["quelle_merkmale"]), s("Attribut"));
        QCOMPARE(text(l[0]["rohtext"]), s("Kaffee Crema Bohnen 1 kg 12,99 €"));

        // The brand selector wins over the attribute; the EAN comes from the product with the
        // same address (a query after it); white space collapsed.
        QCOMPARE(text(l[1]["preis_text"]), s("13,49 €"));
        QCOMPARE(text(l[1]["marke"]), s("Wählmarke"));
        QCOMPARE(text(l[1]["artikelnummer"]), s("N-2"));
        QCOMPARE(text(l[1]["ean"]), s("1111111111116"));
        QCOMPARE(text(l[1]["quelle_merkmale"]), s("strukturierte Daten"));

        // ".../p/1" is no part of ".../p/12": the product at /p/12 is taken, with its brand
        // record's name and its maker's number.
        QCOMPARE(text(l[2]["ean"]), s("1212121212128"));
        QCOMPARE(text(l[2]["marke"]), s("Röstwerk"));
        QCOMPARE(text(l[2]["artikelnummer"]), s("M-12"));

        // Neither title nor link element: the card's text is the title, and the card's own
        // link is not taken.
        QCOMPARE(text(l[3]["url"]), QString());
        QCOMPARE(text(l[3]["ean"]), QString());
        QCOMPARE(text(l[3]["quelle_merkmale"]), QString());

        // The link selector's address; a structured product in a type list, matched by the
        // first 28 characters of its longer name; the card's itemprop number beats the data's.
        QCOMPARE(text(l[4]["url"]), s("http://www.karten-shop.test/p/16"));
        QCOMPARE(text(l[4]["ean"]), s("4000000000161"));
        QCOMPARE(text(l[4]["quelle_merkmale"]), s("strukturierte Daten"));
        QCOMPARE(text(l[4]["artikelnummer"]), s("IP-16"));
        QCOMPARE(text(l[4]["marke"]), QString());

        // A brand on the card's parent, the EAN of an itemprop element, a script link dropped.
        QCOMPARE(text(l[5]["marke"]), s("Großmarke"));
        QCOMPARE(text(l[5]["ean"]), s("4000000000444"));
        QCOMPARE(text(l[5]["quelle_merkmale"]), s("Attribut"));
        QCOMPARE(text(l[5]["url"]), QString());
    }

    void hoechstens_data() {
        QTest::addColumn<QString>("datei");
        QTest::addColumn<QString>("karte");
        QTest::addColumn<QString>("titel");
        QTest::addColumn<qint64>("hoechstens");
        QTest::addColumn<int>("anzahl");
        QTest::addColumn<QString>("letzter");
        // Cards without a title do not count towards the cap.
        QTest::newRow("zwei") << s("treffer.html") << s("div.karte") << s("h3.titel") << qint64(2) << 2
                              << s("Kaffee Crema Bohnen rot");
        QTest::newRow("vier ueber leere karte") << s("treffer.html") << s("div.karte") << s("h3.titel") << qint64(4)
                                                << 4 << s("Ohne Titelelement Mehr");
        QTest::newRow("null heisst dreissig") << s("viele.html") << s("li.eintrag") << s("span.wert") << qint64(0) << 30
                                              << s("Wert 1-30");
        QTest::newRow("negativ heisst dreissig") << s("viele.html") << s("li.eintrag") << s("span.wert") << qint64(-3)
                                                 << 30 << s("Wert 1-30");
        QTest::newRow("vierzig") << s("viele.html") << s("li.eintrag") << s("span.wert") << qint64(40) << 40
                                 << s("Wert 1-40");
        QTest::newRow("abgelehnter selektor") << s("treffer.html") << s("div[") << s("h3") << qint64(30) << 0
                                              << QString();
        QTest::newRow("ohne karte") << s("treffer.html") << QString() << s("h3") << qint64(30) << 0 << QString();
        QTest::newRow("leeres ergebnis") << s("leer.html") << s("div.karte") << s("h3") << qint64(30) << 0
                                         << QString();
    }
    void hoechstens() {
        QFETCH(QString, datei);
        QFETCH(QString, karte);
        QFETCH(QString, titel);
        QFETCH(qint64, hoechstens);
        QFETCH(int, anzahl);
        QFETCH(QString, letzter);
        testbib::Webseite w;
        QVERIFY(w.laden(QUrl(s("http://www.karten-shop.test/") + datei)));
        const basis::Json v{{"treffer", karte.toStdString()}, {"titel", titel.toStdString()}};
        const QVariant roh = ausfuehren(w, webjs::treffer_lesen_js(v, hoechstens));
        QCOMPARE(roh.typeId(), QMetaType::QString);  // the script answers, also with a bad selector
        const basis::Json l = webjs::vorlagen_treffer_lesen(roh, hoechstens);
        QCOMPARE(int(l.size()), anzahl);
        if (anzahl) QCOMPARE(text(l.back()["titel"]), letzter);
    }

    void karte_finden_data() {
        QTest::addColumn<QString>("datei");
        QTest::addColumn<QString>("selektor");
        QTest::addColumn<QString>("karte");
        QTest::addColumn<int>("anzahl");
        QTest::addColumn<QString>("feld");
        QTest::addColumn<bool>("rueckfall");
        QTest::addColumn<QString>("text");
        // Unstable class names (a state prefix, four digits) are left out of every part.
        QTest::newRow("kachel im li") << s("kacheln.html") << s("ul.raster > li:nth-child(1) > h3")
                                      << s("li.product-tile") << 24 << s("h3.tile-title.name") << false
                                      << s("Kachel 1");
        QTest::newRow("inneres wiederholt") << s("kacheln.html") << s("ul.reihen span.name") << s("div.innen") << 5
                                            << s("span.name") << false << s("Reihe 1");
        QTest::newRow("produkt-id") << s("kacheln.html") << s("article a.name") << s("article[data-product-id]") << 4
                                    << s("div > a.name") << false << s("Artikel 1");
        // 250 list items are too many for a card; the walk goes on to their lists.
        QTest::newRow("zu viele") << s("viele.html") << s("span.wert") << s("ul.zeilen") << 5
                                  << s("li.eintrag > span.wert") << false << s("Wert 1-1");
        QTest::newRow("rueckfall") << s("rueckfall.html") << s(".teaser-name") << s("span.teaser-name") << 2
                                   << QString() << true << s("Angebot der Woche");
    }
    void karte_finden() {
        QFETCH(QString, datei);
        QFETCH(QString, selektor);
        QFETCH(QString, karte);
        QFETCH(int, anzahl);
        QFETCH(QString, feld);
        QFETCH(bool, rueckfall);
        QFETCH(QString, text);
        testbib::Webseite w;
        QVERIFY(w.laden(QUrl(s("http://www.karten-shop.test/") + datei)));
        const auto e = webjs::karte_lesen(ausfuehren(w, webjs::karte_erkennen_js(selektor)));
        QVERIFY(e.has_value());
        QCOMPARE(schluessel(*e).join(u','), s("karte,anzahl,feld,rueckfall,text"));
        QCOMPARE(::text((*e)["karte"]), karte);
        QCOMPARE((*e)["anzahl"].get<int>(), anzahl);
        QCOMPARE(::text((*e)["feld"]), feld);
        QCOMPARE((*e)["rueckfall"].get<bool>(), rueckfall);
        QCOMPARE(::text((*e)["text"]), text);
        // The learnt selectors find the marked element's hit again.
        if (!rueckfall) {
            const basis::Json v{{"treffer", karte.toStdString()}, {"titel", feld.toStdString()}};
            const basis::Json l = lesen(w, v, 0);
            QVERIFY(!l.empty());
            QCOMPARE(::text(l[0]["titel"]), text);
        }
    }

    void keine_karte_data() {
        QTest::addColumn<QString>("selektor");
        QTest::newRow("einmalig") << s("#einzeln");
        QTest::newRow("nichts") << s(".gibt-es-nicht");
        QTest::newRow("leer") << QString();
        // A selector the engine rejects answers "null" too, instead of failing the script.
        QTest::newRow("abgelehnt") << s("span[[");
        QTest::newRow("mit anfuehrung") << s("span[title=\"a\"]\"); document.body.remove(); (\"");
    }
    void keine_karte() {
        QFETCH(QString, selektor);
        testbib::Webseite w;
        QVERIFY(w.laden(seite("rueckfall.html")));
        const QVariant roh = ausfuehren(w, webjs::karte_erkennen_js(selektor));
        QCOMPARE(roh.toString(), s("null"));
        QVERIFY(!webjs::karte_lesen(roh).has_value());
        QCOMPARE(w.skript(s("document.querySelectorAll('.angebot').length")).toInt(), 2);
    }

    void treffer_pruefen_data() {
        QTest::addColumn<QVariant>("antwort");
        QTest::addColumn<qint64>("hoechstens");
        QTest::addColumn<QString>("erwartet");  // compact JSON of the checked list
        const auto t = [](const char* j) { return QVariant(s(j)); };
        QTest::newRow("keine zeichenkette") << QVariant(42) << qint64(30) << s("[]");
        QTest::newRow("ungueltig") << t("[{") << qint64(30) << s("[]");
        QTest::newRow("objekt statt liste") << t("{\"titel\":\"x\"}") << qint64(30) << s("[]");
        QTest::newRow("ohne titel und fremde eintraege")
            << t("[1, \"x\", null, {\"titel\":\"\"}, {\"titel\":\"  \"}, {\"titel\":[\"a\"]}, {\"titel\":\"A\"}]") << qint64(30)
            << s("[{\"titel\":\"A\",\"preis_text\":\"\",\"kachel_text\":\"\",\"url\":\"\",\"marke\":\"\",\"artikelnummer\":\"\",\"ean\":\"\",\"quelle_merkmale\":\"\",\"rohtext\":\"\"}]");
        QTest::newRow("falsche typen und schemata")
            << t("[{\"titel\":\"A\",\"preis_text\":5,\"url\":\"javascript:alert(1);\",\"marke\":{\"a\":1},\"ean\":true,"
                 "\"quelle_merkmale\":\"erfunden\",\"rohtext\":null,\"extra\":\"weg\"},"
                 "{\"titel\":\"B\",\"url\":\"HTTP://x.test/p\",\"ean\":\"400\",\"quelle_merkmale\":\"Attribut\"},"
                 "{\"titel\":\"C\",\"url\":\"file:///etc/passwd\",\"quelle_merkmale\":\"strukturierte Daten\"}]")
            << qint64(30)
            << s("[{\"titel\":\"A\",\"preis_text\":\"\",\"kachel_text\":\"\",\"url\":\"\",\"marke\":\"\",\"artikelnummer\":\"\",\"ean\":\"\",\"quelle_merkmale\":\"\",\"rohtext\":\"\"},"
                 "{\"titel\":\"B\",\"preis_text\":\"\",\"kachel_text\":\"\",\"url\":\"HTTP://x.test/p\",\"marke\":\"\",\"artikelnummer\":\"\",\"ean\":\"400\",\"quelle_merkmale\":\"Attribut\",\"rohtext\":\"\"},"
                 "{\"titel\":\"C\",\"preis_text\":\"\",\"kachel_text\":\"\",\"url\":\"\",\"marke\":\"\",\"artikelnummer\":\"\",\"ean\":\"\",\"quelle_merkmale\":\"\",\"rohtext\":\"\"}]");
        QTest::newRow("begrenzt")
            << t("[{\"titel\":\"1\"},{\"titel\":\"2\"},{\"titel\":\"3\"}]") << qint64(2)
            << s("[{\"titel\":\"1\",\"preis_text\":\"\",\"kachel_text\":\"\",\"url\":\"\",\"marke\":\"\",\"artikelnummer\":\"\",\"ean\":\"\",\"quelle_merkmale\":\"\",\"rohtext\":\"\"},"
                 "{\"titel\":\"2\",\"preis_text\":\"\",\"kachel_text\":\"\",\"url\":\"\",\"marke\":\"\",\"artikelnummer\":\"\",\"ean\":\"\",\"quelle_merkmale\":\"\",\"rohtext\":\"\"}]");
    }
    void treffer_pruefen() {
        QFETCH(QVariant, antwort);
        QFETCH(qint64, hoechstens);
        QFETCH(QString, erwartet);
        const basis::Json l = webjs::vorlagen_treffer_lesen(antwort, hoechstens);
        QVERIFY(l.is_array());
        QCOMPARE(QString::fromStdString(l.dump()), erwartet);
    }

    void treffer_pruefen_grenzen() {
        // Texts are capped; a list of many hits is cut at 30 for a cap of 0.
        basis::Json roh = basis::Json::array();
        for (int i = 0; i < 50; ++i)
            roh.push_back({{"titel", std::string(1000, 'T')}, {"rohtext", std::string(5000, 'r')},
                           {"ean", std::string(500, '1')}, {"url", "https://x.test/" + std::string(9000, 'p')}});
        const basis::Json l = webjs::vorlagen_treffer_lesen(QString::fromStdString(roh.dump()), 0);
        QCOMPARE(int(l.size()), 30);
        QCOMPARE(text(l[0]["titel"]).size(), 300);
        QCOMPARE(text(l[0]["rohtext"]).size(), 300);
        QCOMPARE(text(l[0]["ean"]).size(), 64);
        QCOMPARE(text(l[0]["url"]).size(), 4096);
        // An answer beyond any page's size is not read at all.
        const QString riesig = s("[{\"titel\":\"") + QString(9 * 1024 * 1024, u'x') + s("\"}]");
        QVERIFY(webjs::vorlagen_treffer_lesen(riesig, 30).empty());
    }

    void karte_pruefen_data() {
        QTest::addColumn<QVariant>("antwort");
        QTest::addColumn<QString>("erwartet");  // compact JSON, or "" for none
        const auto t = [](const char* j) { return QVariant(s(j)); };
        QTest::newRow("null") << t("null") << QString();
        QTest::newRow("keine zeichenkette") << QVariant(QStringList({s("x")})) << QString();
        QTest::newRow("liste") << t("[{\"karte\":\"li\"}]") << QString();
        QTest::newRow("ohne karte") << t("{\"anzahl\":3,\"feld\":\"a\"}") << QString();
        QTest::newRow("karte kein text") << t("{\"karte\":5}") << QString();
        QTest::newRow("falsche typen")
            << t("{\"karte\":\"li.k\",\"anzahl\":-7,\"feld\":[\"x\"],\"rueckfall\":\"ja\",\"text\":12,\"mehr\":1}")
            << s("{\"karte\":\"li.k\",\"anzahl\":0,\"feld\":\"\",\"rueckfall\":false,\"text\":\"\"}");
        QTest::newRow("anzahl als text") << t("{\"karte\":\"li.k\",\"anzahl\":\"24\",\"feld\":\"h3\",\"rueckfall\":true}")
                                         << s("{\"karte\":\"li.k\",\"anzahl\":0,\"feld\":\"h3\",\"rueckfall\":true,\"text\":\"\"}");
        QTest::newRow("anzahl als bruch") << t("{\"karte\":\"li.k\",\"anzahl\":2.5}")
                                          << s("{\"karte\":\"li.k\",\"anzahl\":0,\"feld\":\"\",\"rueckfall\":false,\"text\":\"\"}");
    }
    void karte_pruefen() {
        QFETCH(QVariant, antwort);
        QFETCH(QString, erwartet);
        const auto e = webjs::karte_lesen(antwort);
        if (erwartet.isEmpty()) {
            QVERIFY(!e.has_value());
            return;
        }
        QVERIFY(e.has_value());
        QCOMPARE(QString::fromStdString(e->dump()), erwartet);
    }

    void karte_pruefen_grenzen() {
        // A selector too long to be one is refused whole (cut short it would be another one);
        // the text is capped at 120.
        const basis::Json lang{{"karte", std::string(3000, 'a')}, {"anzahl", 3}};
        QVERIFY(!webjs::karte_lesen(QString::fromStdString(lang.dump())).has_value());
        const basis::Json langes_feld{{"karte", "li"}, {"feld", std::string(3000, 'a')}};
        QVERIFY(!webjs::karte_lesen(QString::fromStdString(langes_feld.dump())).has_value());
        const basis::Json text_lang{{"karte", "li"}, {"anzahl", 3}, {"text", std::string(500, 'x')}};
        const auto e = webjs::karte_lesen(QString::fromStdString(text_lang.dump()));
        QVERIFY(e.has_value());
        QCOMPARE(text((*e)["text"]).size(), 120);
    }

    void selektor_als_literal() {
        // The selector is one JSON literal: quotes, a backslash, a line separator and a
        // placeholder text inside it change nothing of the script.
        const QString boese = s("a\"); window.x=1; (\"\\ \u2028 __SELEKTOR__");
        const QString js = webjs::karte_erkennen_js(boese);
        QVERIFY(!js.contains(s("var selektor = __SELEKTOR__")));
        const QString erwartet = s("var selektor = \"a\\\"); window.x=1; (\\\"\\\\ \\u2028 __SELEKTOR__\";");
        QVERIFY(js.contains(erwartet));
    }
};

KELVARO_WEBTEST_MAIN(TestWebSuchskripte)
#include "test_web_suchskripte.moc"

// The checks of what the market search's page scripts answer: everything a page gives back is
// untrusted, so only well-formed hits in bounded number and size come through, and a click
// answer is one known kind or none. Also: the term and the switches go into the scripts as
// literals.
#include "basis/json.h"
#include "webjs/marktsuche.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

// Feeds hand-made script answers to the readers of webjs and compares what they return; no page is
// loaded and no script is run. Hit answers go as JSON text through lesen() into
// markt_treffer_lesen, whose list is then checked by size, by member and by price. Click, consent
// and typing answers go straight to their own readers, and the last test looks at generated script
// text. The tests share no state, so they can run alone or in another order.
QString s(const char* text) { return QString::fromUtf8(text); }
// A member that is null or not a string reads as the null QString, which QCOMPARE treats as equal
// to an empty one. Comparing with QString() therefore shows that no text came through, not which
// of these cases it was.
QString text(const basis::Json& j) { return j.is_string() ? QString::fromStdString(j.get<std::string>()) : QString(); }

basis::Json lesen(const QString& antwort, qint64 hoechstens = webjs::MARKT_MAX_TREFFER) {
    return webjs::markt_treffer_lesen(QVariant(antwort), hoechstens);
}

}  // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus "_data", so a new case
// is usually just a new row. The row's name shows up in the failure message.
class TestMarktsucheAntworten : public QObject {
    Q_OBJECT
private slots:
    // These answers fail as a whole, before a single hit is judged: no value, a value that is not
    // text, broken JSON, a list at the top, or a "treffer" that is not a list.
    void unlesbar_data() {
        QTest::addColumn<QVariant>("antwort");
        QTest::newRow("nichts") << QVariant();
        QTest::newRow("zahl") << QVariant(3);
        QTest::newRow("kein json") << QVariant(s("{treffer: ["));
        QTest::newRow("liste") << QVariant(s("[{\"titel\": \"Milch\"}]"));
        QTest::newRow("treffer kein array") << QVariant(s("{\"treffer\": {\"titel\": \"Milch\"}}"));
        QTest::newRow("leer") << QVariant(s(""));
        QTest::newRow("uebergross") << QVariant(s("{\"treffer\": [], \"x\": \"") + QString(5 * 1024 * 1024, u'a') + s("\"}"));
    }
    void unlesbar() {
        QFETCH(QVariant, antwort);
        const basis::Json liste = webjs::markt_treffer_lesen(antwort);
        // An unreadable answer still gives an array, not a null value, so a caller can loop over
        // the result without asking first.
        QVERIFY(liste.is_array());
        QCOMPARE(liste.size(), size_t(0));
    }

    // A hit needs a title that is text and not blank. The address may be missing, but one that is
    // given must be http or https text of bounded length, or the whole hit goes.
    void eintraege_data() {
        QTest::addColumn<QString>("eintrag");
        QTest::addColumn<bool>("bleibt");
        QTest::newRow("gut") << s("{\"titel\": \"Milch\", \"url\": \"https://shop.test/p/1\"}") << true;
        QTest::newRow("ohne adresse") << s("{\"titel\": \"Milch\"}") << true;
        QTest::newRow("kein objekt") << s("\"Milch\"") << false;
        QTest::newRow("ohne titel") << s("{\"url\": \"https://shop.test/p/1\"}") << false;
        QTest::newRow("titel leer") << s("{\"titel\": \"  \"}") << false;
        QTest::newRow("titel zahl") << s("{\"titel\": 5}") << false;
        QTest::newRow("skriptadresse") << s("{\"titel\": \"Milch\", \"url\": \"javascript:top.x=1\"}") << false;
        QTest::newRow("dateiadresse") << s("{\"titel\": \"Milch\", \"url\": \"file:///etc/passwd\"}") << false;
        QTest::newRow("adresse zahl") << s("{\"titel\": \"Milch\", \"url\": 7}") << false;
        // The scheme is fine here, so the length of over 5000 characters alone costs the hit.
        // Titles and brands that are too long are cut instead, see felder().
        QTest::newRow("adresse ueberlang") << s("{\"titel\": \"Milch\", \"url\": \"https://shop.test/") + QString(5000, u'a') + s("\"}")
                                           << false;
        // The scheme is compared without regard to case.
        QTest::newRow("HTTP gross") << s("{\"titel\": \"Milch\", \"url\": \"HTTP://shop.test/p/1\"}") << true;
    }
    void eintraege() {
        QFETCH(QString, eintrag);
        QFETCH(bool, bleibt);
        // A good hit follows the entry under test, to show that a bad entry is dropped alone and
        // does not end the reading: the list has 2 hits if the entry stays, else 1, and "Danach"
        // is last both times.
        const basis::Json liste = lesen(s("{\"treffer\": [") + eintrag + s(", {\"titel\": \"Danach\"}]}"));
        QCOMPARE(liste.size(), size_t(bleibt ? 2 : 1));
        QCOMPARE(text(liste.back()["titel"]), s("Danach"));
    }

    // The hit's price is what the program reads from the texts the script handed over: the data's
    // value, else the price element's text, else the tile's text. A number the script gave as
    // the amount counts for nothing.
    void preis_data() {
        QTest::addColumn<QString>("angaben");   // the hit's members beside its title, as JSON
        QTest::addColumn<QString>("erwartet");  // as JSON text
        QTest::newRow("zahl des skripts") << s("\"preis\": 1.99") << s("null");
        QTest::newRow("daten text") << s("\"preis_daten\": \"1.99\"") << s("1.99");
        // A price comes out as a floating-point number, so the whole number 3 is written as 3.0.
        QTest::newRow("daten zahl") << s("\"preis_daten\": 3") << s("3.0");
        // German notation: the dot groups thousands and the comma starts the decimals, so 1.234,50
        // is 1234.5.
        QTest::newRow("daten deutsch") << s("\"preis_daten\": \"1.234,50 €\"") << s("1234.5");
        QTest::newRow("daten null") << s("\"preis_daten\": 0") << s("null");
        QTest::newRow("daten negativ") << s("\"preis_daten\": -2.5") << s("null");
        // 1e999 is beyond the range of a double. The hit must survive it and merely have no price.
        QTest::newRow("daten unendlich") << s("\"preis_daten\": 1e999") << s("null");
        QTest::newRow("daten liste") << s("\"preis_daten\": [1.5]") << s("null");
        QTest::newRow("daten wahr") << s("\"preis_daten\": true") << s("null");
        QTest::newRow("element") << s("\"preis_text\": \"1,99 €\"") << s("1.99");
        QTest::newRow("element ohne waehrung") << s("\"preis_text\": \"1.234,56\"") << s("1234.56");
        // The element's amount wins although the tile's text holds a readable one too.
        QTest::newRow("element vor kachel") << s("\"preis_text\": \"2,49 €\", \"kachel_text\": \"Tee 3,99 €\"") << s("2.49");
        // The fallback depends on whether an amount can be read, not on whether the text is there:
        // "ab" gives none, so the tile's 3,99 counts.
        QTest::newRow("kachel wenn element nichts") << s("\"preis_text\": \"ab\", \"kachel_text\": \"Tee 3,99 €\"")
                                                    << s("3.99");
        QTest::newRow("daten vor element") << s("\"preis_daten\": \"5.00\", \"preis_text\": \"2,49 €\"") << s("5.0");
        // The 1 of "1 kg" is a quantity and must not become a price of 1.0.
        QTest::newRow("kachel menge") << s("\"kachel_text\": \"Kaffee Crema 1 kg\", \"preis_hinweis\": \"Anmeldung\"")
                                      << s("null");
        QTest::newRow("kachel text zahl") << s("\"kachel_text\": 12") << s("null");
        // The JSON escape takes exactly four hex digits, so this is 89, the character U+E002, then
        // 99 €. That character stands between euros and cents set apart without a comma, which
        // gives 89.99.
        QTest::newRow("cent abgesetzt") << s("\"preis_text\": \"89\\ue00299 €\"") << s("89.99");
        // U+E000 and U+E001 enclose the old amount. The reader passes over 99,99 between them and
        // takes 79,99.
        QTest::newRow("alt und neu") << s("\"kachel_text\": \"Tee \\ue00099,99 €\\ue001 79,99 €\"") << s("79.99");
    }
    void preis() {
        QFETCH(QString, angaben);
        QFETCH(QString, erwartet);
        // Each row gets a known hint, because a tile text without a readable amount would
        // otherwise cost the hit and leave no price to compare.
        const basis::Json liste =
            lesen(s("{\"treffer\": [{\"titel\": \"Milch\", \"preis_hinweis\": \"ohne Onlinepreis\", ") + angaben + s("}]}"));
        QCOMPARE(liste.size(), size_t(1));
        // Comparing the dumped JSON tells null from a number and also pins the number's exact
        // value.
        QCOMPARE(QString::fromStdString(liste[0]["preis"].dump()), erwartet);
        // A hint tells only why a hit has no price.
        QCOMPARE(text(liste[0]["preis_hinweis"]).isEmpty(), erwartet != s("null"));
    }

    // A tile that showed a price-like text the reader takes for none, without a reason to show
    // it unpriced, is no hit; with a reason it stays, as a hit without a price.
    void kachel_ohne_betrag() {
        QCOMPARE(lesen(s("{\"treffer\": [{\"titel\": \"Milch\", \"kachel_text\": \"Milch 1 l\", \"preis_hinweis\": \"\"}]}")).size(),
                 size_t(0));
        // The hint must be one of the known reasons; some other text such as "x" counts as little
        // as an empty one.
        QCOMPARE(lesen(s("{\"treffer\": [{\"titel\": \"Milch\", \"kachel_text\": \"Milch 1 l\", \"preis_hinweis\": \"x\"}]}")).size(),
                 size_t(0));
        const basis::Json mit = lesen(
            s("{\"treffer\": [{\"titel\": \"Milch\", \"kachel_text\": \"Milch 1 l\", \"preis_hinweis\": \"Standort/Anmeldung\"}]}"));
        QCOMPARE(mit.size(), size_t(1));
        QVERIFY(mit[0]["preis"].is_null());
        QCOMPARE(text(mit[0]["preis_hinweis"]), s("Standort/Anmeldung"));
    }

    void felder() {
        // Longer than each of the limits checked below, so all three texts must be cut.
        const QString lang = QString(1000, u'x');
        const basis::Json liste = lesen(
            s("{\"treffer\": [{\"preis_hinweis\": \"Klick mich\", \"bild\": \"javascript:x\", \"ean\": 4001, \"zusatz\": 1, "
              "\"umfeld\": \"") +
            lang + s("\", \"marke\": \"") + lang + s("\", \"titel\": \"") + lang +
            s("\"}, {\"titel\": \"B\", \"preis_hinweis\": \"Anmeldung\", \"bild\": \"https://shop.test/b.png\"}, {\"titel\": \"C\"}]}"));
        QCOMPARE(liste.size(), size_t(3));
        const basis::Json& a = liste[0];
        QStringList schluessel;
        for (auto it = a.begin(); it != a.end(); ++it) schluessel << QString::fromStdString(it.key());
        // The members and their order are fixed by the reader, not by the answer: the title was
        // sent last and comes first, "url" is there though none was sent, and the unknown "zusatz"
        // is gone.
        QCOMPARE(schluessel.join(u','), s("titel,preis,url,marke,umfeld,ean,bild,preis_hinweis"));
        QCOMPARE(text(a["titel"]).size(), 300);
        QCOMPARE(text(a["marke"]).size(), 200);
        QCOMPARE(text(a["umfeld"]).size(), 500);
        // A number is not turned into text: 4001 does not become "4001".
        QCOMPARE(text(a["ean"]), QString());
        QCOMPARE(text(a["bild"]), QString());
        // An unknown hint is emptied but its key stays, unlike the third hit below, which was sent
        // without one. This hit has no tile text, so it stays even without a valid reason.
        QCOMPARE(text(a["preis_hinweis"]), QString());
        QVERIFY(a["preis"].is_null());
        QCOMPARE(text(liste[1]["preis_hinweis"]), s("Anmeldung"));
        QCOMPARE(text(liste[1]["bild"]), s("https://shop.test/b.png"));
        // A hit that came without a hint keeps having none.
        QVERIFY(!liste[2].contains("preis_hinweis"));
    }

    void obergrenze() {
        QStringList eintraege;
        for (int i = 0; i < 400; ++i) eintraege << s("{\"titel\": \"T%1\"}").arg(i);
        const QString antwort = s("{\"treffer\": [") + eintraege.join(u',') + s("]}");
        QCOMPARE(lesen(antwort).size(), size_t(webjs::MARKT_MAX_TREFFER));
        // The leading 1 is no hit and must not use up one of the five places: T0 to T4 come
        // through, so the limit counts kept hits, not entries looked at.
        const basis::Json fuenf = lesen(s("{\"treffer\": [1, ") + eintraege.join(u',') + s("]}"), 5);
        QCOMPARE(fuenf.size(), size_t(5));
        QCOMPARE(text(fuenf[0]["titel"]), s("T0"));
    }

    void klick_data() {
        using A = webjs::GoogleKlick::Art;
        QTest::addColumn<QVariant>("antwort");
        QTest::addColumn<int>("art");
        QTest::addColumn<qint64>("gesamt");
        QTest::newRow("geklickt") << QVariant(s("{\"clicked\": true, \"gesamt\": 4}")) << int(A::geklickt) << qint64(4);
        QTest::newRow("ende") << QVariant(s("{\"ende\": true, \"gesamt\": 0}")) << int(A::ende) << qint64(0);
        // The count is taken over only for a click and for the end of the list, so the 3 is
        // dropped here.
        QTest::newRow("captcha") << QVariant(s("{\"captcha\": true, \"gesamt\": 3}")) << int(A::captcha) << qint64(0);
        QTest::newRow("fehler") << QVariant(s("{\"fehler\": true}")) << int(A::fehler) << qint64(0);
        QTest::newRow("gesamt fehlt") << QVariant(s("{\"clicked\": true}")) << int(A::geklickt) << qint64(0);
        QTest::newRow("gesamt text") << QVariant(s("{\"clicked\": true, \"gesamt\": \"4\"}")) << int(A::geklickt) << qint64(0);
        QTest::newRow("gesamt negativ") << QVariant(s("{\"ende\": true, \"gesamt\": -3}")) << int(A::ende) << qint64(0);
        // A finite count is capped at 10000. An infinite one, as in the next row, is no number to
        // cap and gives 0.
        QTest::newRow("gesamt riesig") << QVariant(s("{\"ende\": true, \"gesamt\": 1e300}")) << int(A::ende) << qint64(10000);
        QTest::newRow("gesamt unendlich") << QVariant(s("{\"ende\": true, \"gesamt\": 1e999}")) << int(A::ende) << qint64(0);
        // Only the JSON value true sets a kind, not the text "true". Without a kind the count is 0
        // as well, though a valid 2 was sent.
        QTest::newRow("wahr als text") << QVariant(s("{\"clicked\": \"true\", \"gesamt\": 2}")) << int(A::leer) << qint64(0);
        QTest::newRow("kein json") << QVariant(s("clicked")) << int(A::leer) << qint64(0);
        QTest::newRow("kein text") << QVariant(true) << int(A::leer) << qint64(0);
        QTest::newRow("nichts") << QVariant() << int(A::leer) << qint64(0);
    }
    void klick() {
        QFETCH(QVariant, antwort);
        QFETCH(int, art);
        QFETCH(qint64, gesamt);
        const webjs::GoogleKlick k = webjs::google_klick_lesen(antwort);
        QCOMPARE(int(k.art), art);
        QCOMPARE(k.gesamt, gesamt);
    }

    void kleine_antworten() {
        QCOMPARE(webjs::consent_lesen(QVariant(true)), true);
        QCOMPARE(webjs::consent_lesen(QVariant(false)), false);
        // Only a real boolean true means consent; values that would convert to true, such as the
        // text "true" or 1, do not.
        QCOMPARE(webjs::consent_lesen(QVariant(s("true"))), false);
        QCOMPARE(webjs::consent_lesen(QVariant(1)), false);
        QCOMPARE(webjs::consent_lesen(QVariant()), false);
        for (const char* wort : {"KEIN_FELD", "FORM", "ENTER"})
            QCOMPARE(webjs::such_tippen_lesen(QVariant(s(wort))), s(wort));
        QCOMPARE(webjs::such_tippen_lesen(QVariant(s("form"))), QString());
        // The whole answer must equal a known word in the same case; containing one is not enough.
        QCOMPARE(webjs::such_tippen_lesen(QVariant(s("<b>FORM</b>"))), QString());
        QCOMPARE(webjs::such_tippen_lesen(QVariant(3)), QString());
    }

    void platzhalter() {
        // The term is one JS string literal, whatever it holds; no placeholder is left over.
        const QString tippen = webjs::such_tippen_js(s("a\"); alert(1); (\" __DETAIL__ ä"));
        const QString literal = s("String(\"a\\\"); alert(1); (\\\" __DETAIL__ \\u00e4\")");
        QVERIFY(tippen.contains(literal));
        QVERIFY(!tippen.contains(s("__BEGRIFF__")));
        QVERIFY(webjs::extrakt_js(true).contains(s("var detailErlaubt = true === true;")));
        QVERIFY(webjs::extrakt_js().contains(s("var detailErlaubt = false === true;")));
        const QString klick = webjs::google_klick_n_js(s("shop\".test"), -4, u"www.suche.test");
        const QString domain = s("String(\"shop\\\".test\")");
        QVERIFY(klick.contains(domain));
        // The negative index -4 goes into the script as 0.
        QVERIFY(klick.contains(s("Number(0)")));
        QVERIFY(klick.contains(s("String(\"www.suche.test\")")));
        // The typing script is left out of this loop, because its term holds __DETAIL__ on purpose
        // and would match the pattern.
        for (const QString& skript : {webjs::CONSENT_JS, webjs::extrakt_js(), klick})
            QVERIFY(!skript.contains(QRegularExpression(s("__[A-Z]+__"))));
    }
};

// The scripts are only inspected as text, so the tests need no window system.
QTEST_GUILESS_MAIN(TestMarktsucheAntworten)
#include "test_marktsuche_antworten.moc"

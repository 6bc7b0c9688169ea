// The search form, search field, product features and postcode scripts in a real page:
// which parameter a shop's form sends, a term typed into a field as the page's own listeners
// see it, the identity features of product pages by their four sources, the postcode entry,
// and the checks of what each script answers.
#include "basis/url.h"
#include "bib/webtest.h"
#include "webjs/formular.h"
#include "webjs/produktdaten.h"

#include <QWebEnginePage>

#include <memory>

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

QUrl seite(const QString& datei) { return QUrl(s("http://www.karten-shop.test/") + datei); }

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

// What the page's own listeners noted (main world), "" when nothing.
QString gemerkt(testbib::Webseite& w, const char* schluessel) {
    return w.skript(s("sessionStorage.getItem('%1') || ''").arg(s(schluessel))).toString();
}

}  // namespace

class TestWebFormular : public QObject {
    Q_OBJECT
private slots:
    void suchformular() {
        testbib::Webseite w;
        QVERIFY(w.laden(seite(s("formular.html"))));
        QCOMPARE(webjs::suchformular_js(), webjs::SUCHFORMULAR_VORLAGE);
        const QVariant roh = ausfuehren(w, webjs::suchformular_js());
        // Highest score first, equal scores in page order, at most four: the "keyword" form
        // (8, after the "Q" form) is cut. Hidden, e-mail and nameless inputs never count.
        const basis::Json roh_liste = basis::json_lesen(roh.toString().toStdString());
        QCOMPARE(int(roh_liste.size()), 4);
        QCOMPARE(text(roh_liste[0]["ziel"]), s("javascript:void(0)"));

        const basis::Json l = webjs::suchformular_lesen(roh);
        const QString erwartet =
            s("[{\"parameter\":\"search\",\"ziel\":\"\",\"methode\":\"get\",\"punkte\":18},"
              "{\"parameter\":\"begriffe\",\"ziel\":\"http://www.karten-shop.test/suche\",\"methode\":\"post\",\"punkte\":15},"
              "{\"parameter\":\"wort\",\"ziel\":\"http://www.karten-shop.test/suche\",\"methode\":\"post\",\"punkte\":10},"
              "{\"parameter\":\"Q\",\"ziel\":\"http://www.karten-shop.test/formular.html\",\"methode\":\"get\",\"punkte\":8}]");
        QCOMPARE(QString::fromStdString(l.dump()), erwartet);

        QVERIFY(w.laden(seite(s("leer.html"))));
        QCOMPARE(ausfuehren(w, webjs::suchformular_js()).toString(), s("[]"));
    }

    void suchformular_pruefen_data() {
        QTest::addColumn<QVariant>("antwort");
        QTest::addColumn<QString>("erwartet");
        const auto t = [](const char* j) { return QVariant(s(j)); };
        QTest::newRow("keine zeichenkette") << QVariant(3) << s("[]");
        QTest::newRow("ungueltig") << t("[{\"parameter\"") << s("[]");
        QTest::newRow("objekt") << t("{\"parameter\":\"q\",\"punkte\":8}") << s("[]");
        QTest::newRow("fremde eintraege")
            << t("[7, {\"parameter\":\"\",\"punkte\":8}, {\"parameter\":\"q\",\"punkte\":\"8\"}, {\"parameter\":\"q\",\"punkte\":0},"
                 "{\"parameter\":\"q\",\"punkte\":99}, {\"parameter\":[\"q\"],\"punkte\":8}, {\"parameter\":\"q\",\"punkte\":8.5},"
                 "{\"parameter\":\"s\",\"ziel\":\"HTTPS://x.test/s\",\"methode\":\"GET\",\"punkte\":8,\"mehr\":1}]")
            << s("[{\"parameter\":\"s\",\"ziel\":\"HTTPS://x.test/s\",\"methode\":\"get\",\"punkte\":8}]");
        QTest::newRow("hoechstens vier")
            << t("[{\"parameter\":\"a\",\"punkte\":1},{\"parameter\":\"b\",\"punkte\":1},{\"parameter\":\"c\",\"punkte\":1},"
                 "{\"parameter\":\"d\",\"punkte\":1},{\"parameter\":\"e\",\"punkte\":1}]")
            << s("[{\"parameter\":\"a\",\"ziel\":\"\",\"methode\":\"\",\"punkte\":1},{\"parameter\":\"b\",\"ziel\":\"\",\"methode\":\"\",\"punkte\":1},"
                 "{\"parameter\":\"c\",\"ziel\":\"\",\"methode\":\"\",\"punkte\":1},{\"parameter\":\"d\",\"ziel\":\"\",\"methode\":\"\",\"punkte\":1}]");
        QTest::newRow("ziel ohne web")
            << t("[{\"parameter\":\"q\",\"ziel\":\"data:text/html,x\",\"methode\":\"get\",\"punkte\":8}]")
            << s("[{\"parameter\":\"q\",\"ziel\":\"\",\"methode\":\"get\",\"punkte\":8}]");
    }
    void suchformular_pruefen() {
        QFETCH(QVariant, antwort);
        QFETCH(QString, erwartet);
        QCOMPARE(QString::fromStdString(webjs::suchformular_lesen(antwort).dump()), erwartet);
    }

    void suchfeld_bauen() {
        // Absent selector and term become empty JSON strings; the term's quotes and backslash
        // are escaped, a placeholder text inside a value stays as it is (one pass).
        const QString leer = webjs::suche_ausfuehren_js();
        QVERIFY(leer.contains(s("var selektor = \"\", begriff = \"\";")));
        const QString js = webjs::suche_ausfuehren_js(s("#x__BEGRIFF__"), s("a\"b\\c ä"));
        const QString erwartet = s("var selektor = \"#x__BEGRIFF__\", begriff = \"a\\\"b\\\\c \\u00e4\";");
        QVERIFY(js.contains(erwartet));
    }

    void suchfeld_im_formular() {
        testbib::Webseite w;
        QVERIFY(w.laden(seite(s("suchfeld.html"))));
        const QString begriff = s("Käse \"alt\" \\ 100 g");
        QSignalSpy geladen(&w.seite(), &QWebEnginePage::loadFinished);
        const basis::Json r = webjs::suchfeld_lesen(ausfuehren(w, webjs::suche_ausfuehren_js(s("#suche"), begriff)));
        const QString erwartet = s("{\"ok\":true,\"weg\":\"formular\"}");
        QCOMPARE(QString::fromStdString(r.dump()), erwartet);
        // The form was submitted through its submit event and sent the term as typed.
        QVERIFY(geladen.count() > 0 || geladen.wait(15000));
        QCOMPARE(w.seite().url().path(), s("/ergebnis.html"));
        QCOMPARE(w.seite().url().query(QUrl::FullyEncoded).section(u'=', 0, 0), s("q"));
        QCOMPARE(basis::form_dekodieren(w.seite().url().query(QUrl::FullyEncoded).section(u'=', 1)), begriff);
        QCOMPARE(gemerkt(w, "abgeschickt"), s("1"));
        for (const char* art : {"suche_input", "suche_change", "suche_keyup"}) QCOMPARE(gemerkt(w, art), begriff);
    }

    void suchfeld_verdeckte_methoden() {
        // Fields named "requestSubmit" and "submit" hide the form's methods of those names;
        // the form is submitted all the same.
        testbib::Webseite w;
        QVERIFY(w.laden(seite(s("suchfeld.html"))));
        QSignalSpy geladen(&w.seite(), &QWebEnginePage::loadFinished);
        const basis::Json r =
            webjs::suchfeld_lesen(ausfuehren(w, webjs::suche_ausfuehren_js(s("#verdeckt_feld"), s("tee"))));
        QCOMPARE(text(r["weg"]), s("formular"));
        QVERIFY(geladen.count() > 0 || geladen.wait(15000));
        QCOMPARE(w.seite().url().path(), s("/ergebnis.html"));
        QVERIFY(w.seite().url().query().startsWith(s("q=tee&")));
    }

    void suchfeld_ohne_formular() {
        testbib::Webseite w;
        QVERIFY(w.laden(seite(s("suchfeld.html"))));
        const QString begriff = s("Crème \"brûlée\" \\n 'x'");
        const basis::Json r = webjs::suchfeld_lesen(ausfuehren(w, webjs::suche_ausfuehren_js(s("#lose"), begriff)));
        const QString erwartet = s("{\"ok\":true,\"weg\":\"eingabetaste\"}");
        QCOMPARE(QString::fromStdString(r.dump()), erwartet);
        QCOMPARE(w.skript(s("document.getElementById('lose').value")).toString(), begriff);
        for (const char* art : {"lose_input", "lose_change", "lose_keyup"}) QCOMPARE(gemerkt(w, art), begriff);
        // The page's keydown listener sees Enter with its legacy key codes.
        QCOMPARE(gemerkt(w, "lose_taste"), s("Enter|Enter|13|13"));
        QCOMPARE(w.seite().url().path(), s("/suchfeld.html"));
    }

    void suchfeld_fehlt_data() {
        QTest::addColumn<QString>("selektor");
        QTest::newRow("absent") << QString();
        QTest::newRow("kein treffer") << s("#gibt-es-nicht");
        QTest::newRow("ungueltig") << s("input[[");
    }
    void suchfeld_fehlt() {
        QFETCH(QString, selektor);
        testbib::Webseite w;
        QVERIFY(w.laden(seite(s("suchfeld.html"))));
        const basis::Json r = webjs::suchfeld_lesen(ausfuehren(w, webjs::suche_ausfuehren_js(selektor, QString())));
        const QString erwartet = s("{\"ok\":false,\"fehler\":\"suchfeld_fehlt\"}");
        QCOMPARE(QString::fromStdString(r.dump()), erwartet);
        QCOMPARE(gemerkt(w, "suche_input"), QString());
    }

    void suchfeld_pruefen_data() {
        QTest::addColumn<QVariant>("antwort");
        QTest::addColumn<QString>("erwartet");
        const auto t = [](const char* j) { return QVariant(s(j)); };
        const QString kaputt = s("{\"ok\":false,\"fehler\":\"ungueltige_antwort\"}");
        QTest::newRow("formular") << t("{\"ok\":true,\"weg\":\"formular\",\"x\":1}") << s("{\"ok\":true,\"weg\":\"formular\"}");
        QTest::newRow("fehlt") << t("{\"ok\":false,\"fehler\":\"suchfeld_fehlt\"}")
                               << s("{\"ok\":false,\"fehler\":\"suchfeld_fehlt\"}");
        QTest::newRow("ok als text") << t("{\"ok\":\"true\",\"weg\":\"formular\"}") << kaputt;
        QTest::newRow("fremder weg") << t("{\"ok\":true,\"weg\":\"klick\"}") << kaputt;
        QTest::newRow("ok ohne weg") << t("{\"ok\":true}") << kaputt;
        QTest::newRow("fehler erfunden") << t("{\"ok\":false,\"fehler\":\"<b>x</b>\"}") << kaputt;
        QTest::newRow("liste") << t("[]") << kaputt;
        QTest::newRow("kein text") << QVariant(true) << kaputt;
        QTest::newRow("nichts") << QVariant() << kaputt;
    }
    void suchfeld_pruefen() {
        QFETCH(QVariant, antwort);
        QFETCH(QString, erwartet);
        QCOMPARE(QString::fromStdString(webjs::suchfeld_lesen(antwort).dump()), erwartet);
    }

    void merkmale_data() {
        QTest::addColumn<QString>("datei");
        QTest::addColumn<QStringList>("werte");  // ean, sku, marke, titel, inhalt, quelle
        // JSON-LD with gtin only; a brand record without name gives no brand; a later table
        // row does not overwrite the EAN.
        QTest::newRow("strukturiert") << s("produkt.html")
                                      << QStringList({s("4012345678901"), s("SKU-1"), QString(), s("Testprodukt 500 g"),
                                                      QString(), s("strukturierte Daten")});
        // A product nested in another one, in a graph, fills what the outer one left empty.
        QTest::newRow("verschachtelt") << s("verschachtelt.html")
                                       << QStringList({s("4012345000007"), s("MPN-7"), s("Innenmarke"),
                                                       s("Außenprodukt"), QString(), s("strukturierte Daten")});
        QTest::newRow("auszeichnung") << s("auszeichnung.html")
                                      << QStringList({s("96385074"), s("MK-1"), s("Mühle & Co"), s("Mühlenkaffee fein"),
                                                      QString(), s("Auszeichnung")});
        // A row naming a barcode without digits gives nothing, the next row the EAN; a maker's
        // number row gives the number and no brand; an over-long maker gives no brand.
        QTest::newRow("zeilen") << s("zeilen.html")
                                << QStringList({s("4001234567890"), s("HX-77"), s("Hofgut"), s("Zeilen – Karten-Shop"),
                                                QString(), s("Datentabelle")});
        // EAN plus pack count: all 14 digits; "Art.-Nr. – " is taken off the number.
        QTest::newRow("zeilen zwei") << s("zeilen2.html")
                                     << QStringList({s("40012345678906"), s("4711-A"), QString(),
                                                     s("Zeilen zwei – Karten-Shop"), QString(), s("Datentabelle")});
        QTest::newRow("fliesstext") << s("fliesstext.html")
                                    << QStringList({s("96385074"), s("12 345"), QString(), s("Fließtext – Karten-Shop"),
                                                    QString(), s("Fließtext")});
        // No EAN anywhere: EAN and source empty, the title from the document; a label written
        // together with the number stays in it.
        QTest::newRow("ohne") << s("ohne.html")
                              << QStringList({QString(), s("Artikelnummer4711"), QString(), s("Nur Titel – Karten-Shop"),
                                              QString(), QString()});
    }
    void merkmale() {
        QFETCH(QString, datei);
        QFETCH(QStringList, werte);
        testbib::Webseite w;
        QVERIFY(w.laden(seite(datei)));
        QCOMPARE(webjs::detail_merkmale_js(), webjs::DETAIL_VORLAGE);
        const basis::Json m = webjs::merkmale_lesen(ausfuehren(w, webjs::detail_merkmale_js()));
        QStringList namen, ist;
        for (auto it = m.begin(); it != m.end(); ++it) {
            namen << QString::fromStdString(it.key());
            ist << text(it.value());
        }
        QCOMPARE(namen.join(u','), s("ean,sku,marke,titel,inhalt,quelle"));
        QCOMPARE(ist, werte);
    }

    void merkmale_pruefen_data() {
        QTest::addColumn<QVariant>("antwort");
        QTest::addColumn<QString>("erwartet");
        const auto t = [](const char* j) { return QVariant(s(j)); };
        const QString leer = s("{\"ean\":\"\",\"sku\":\"\",\"marke\":\"\",\"titel\":\"\",\"inhalt\":\"\",\"quelle\":\"\"}");
        QTest::newRow("kein text") << QVariant(5) << leer;
        QTest::newRow("ungueltig") << t("{") << leer;
        QTest::newRow("liste") << t("[\"ean\"]") << leer;
        QTest::newRow("falsche typen")
            << t("{\"ean\":4001234567890,\"sku\":[\"a\"],\"marke\":null,\"titel\":{\"x\":1},\"inhalt\":\"Füllung\",\"quelle\":\"Datentabelle\"}")
            << leer;
        QTest::newRow("quelle erfunden") << t("{\"ean\":\"123\",\"quelle\":\"Bauchgefühl\"}")
                                         << s("{\"ean\":\"123\",\"sku\":\"\",\"marke\":\"\",\"titel\":\"\",\"inhalt\":\"\",\"quelle\":\"\"}");
        QTest::newRow("quelle ohne ean") << t("{\"ean\":\"\",\"titel\":\"T\",\"quelle\":\"Auszeichnung\"}")
                                         << s("{\"ean\":\"\",\"sku\":\"\",\"marke\":\"\",\"titel\":\"T\",\"inhalt\":\"\",\"quelle\":\"\"}");
    }
    void merkmale_pruefen() {
        QFETCH(QVariant, antwort);
        QFETCH(QString, erwartet);
        QCOMPARE(QString::fromStdString(webjs::merkmale_lesen(antwort).dump()), erwartet);
    }

    void merkmale_pruefen_grenzen() {
        const basis::Json roh{{"ean", std::string(300, '4')}, {"sku", std::string(300, 's')},
                              {"marke", std::string(300, 'm')}, {"titel", std::string(3000, 't')},
                              {"quelle", "Fließtext"}};
        const basis::Json m = webjs::merkmale_lesen(QString::fromStdString(roh.dump()));
        QCOMPARE(text(m["ean"]).size(), 64);
        QCOMPARE(text(m["sku"]).size(), 200);
        QCOMPARE(text(m["marke"]).size(), 200);
        QCOMPARE(text(m["titel"]).size(), 500);
        QCOMPARE(text(m["quelle"]), s("Fließtext"));
    }

    void plz_bauen_data() {
        QTest::addColumn<QVariant>("plz");
        QTest::addColumn<QString>("ziffern");  // "" for the script that yields "leer"
        QTest::newRow("land und ort") << QVariant(s("D-80331 München")) << s("80331");
        QTest::newRow("sieben ziffern") << QVariant(s("1234567")) << s("12345");
        QTest::newRow("zahl") << QVariant(4711) << s("4711");
        QTest::newRow("ohne ziffern") << QVariant(s("Berlin")) << QString();
        QTest::newRow("leer") << QVariant(QString()) << QString();
        QTest::newRow("absent") << QVariant() << QString();
        // Digits of other scripts are no postcode digits.
        QTest::newRow("fremde ziffern") << QVariant(s("١٢٣٤٥")) << QString();
        QTest::newRow("mit anfuehrung") << QVariant(s("1'2\"3\\4")) << s("1234");
    }
    void plz_bauen() {
        QFETCH(QVariant, plz);
        QFETCH(QString, ziffern);
        const QString js = webjs::plz_eintragen_js(plz);
        if (ziffern.isEmpty()) {
            QCOMPARE(js, s("(function(){return 'leer';})()"));
            return;
        }
        QVERIFY(js.contains(s("var plz = \"%1\";").arg(ziffern)));
        QVERIFY(!js.contains(s("__PLZ__")));
    }

    void plz_eintragen() {
        testbib::Webseite w;
        QVERIFY(w.laden(seite(s("plz.html"))));
        // The hidden field named plz is passed over; the zip field holds the code with a blank.
        QCOMPARE(webjs::plz_ergebnis_lesen(ausfuehren(w, webjs::plz_eintragen_js(s("12345")))), s("schon_gesetzt"));
        QCOMPARE(gemerkt(w, "zip_input"), QString());

        QCOMPARE(webjs::plz_ergebnis_lesen(ausfuehren(w, webjs::plz_eintragen_js(s("D-54321 Trier")))),
                 s("eingetragen_knopf"));
        QCOMPARE(w.skript(s("document.getElementById('zip').value")).toString(), s("54321"));
        QCOMPARE(gemerkt(w, "zip_input"), s("54321"));
        QCOMPARE(gemerkt(w, "zip_change"), s("54321"));
        QCOMPARE(gemerkt(w, "zip_taste"), s("Enter|13|13"));
        // The button found by its label, not the "Los" button before it nor the one outside the form.
        QCOMPARE(gemerkt(w, "geklickt"), s("knopf"));
        QCOMPARE(w.skript(s("document.getElementsByName('plz')[0].value")).toString(), QString());
    }

    void plz_andere_seiten_data() {
        QTest::addColumn<QString>("datei");
        QTest::addColumn<QVariant>("plz");
        QTest::addColumn<QString>("ergebnis");
        // A visible search field whose placeholder names a market is taken; no button, no form.
        QTest::newRow("marktsuche") << s("markt.html") << QVariant(s("10115")) << s("eingetragen");
        QTest::newRow("kein feld") << s("leer.html") << QVariant(s("10115")) << s("kein_feld");
        QTest::newRow("formularseite") << s("formular.html") << QVariant(s("10115")) << s("kein_feld");
        QTest::newRow("ohne ziffern") << s("plz.html") << QVariant(s("Köln")) << s("leer");
    }
    void plz_andere_seiten() {
        QFETCH(QString, datei);
        QFETCH(QVariant, plz);
        QFETCH(QString, ergebnis);
        testbib::Webseite w;
        QVERIFY(w.laden(seite(datei)));
        QCOMPARE(webjs::plz_ergebnis_lesen(ausfuehren(w, webjs::plz_eintragen_js(plz))), ergebnis);
        if (ergebnis == s("eingetragen")) QCOMPARE(gemerkt(w, "markt_input"), s("10115"));
        if (ergebnis == s("leer")) QCOMPARE(w.skript(s("document.getElementById('zip').value")).toString(), s("12 345"));
    }

    void plz_pruefen_data() {
        QTest::addColumn<QVariant>("antwort");
        QTest::addColumn<QString>("erwartet");
        for (const char* k : {"leer", "kein_feld", "schon_gesetzt", "eingetragen_knopf", "eingetragen"})
            QTest::newRow(k) << QVariant(s(k)) << s(k);
        QTest::newRow("gross") << QVariant(s("LEER")) << QString();
        QTest::newRow("mit leerzeichen") << QVariant(s("eingetragen ")) << QString();
        QTest::newRow("json") << QVariant(s("\"leer\"")) << QString();
        QTest::newRow("zahl") << QVariant(1) << QString();
        QTest::newRow("nichts") << QVariant() << QString();
    }
    void plz_pruefen() {
        QFETCH(QVariant, antwort);
        QFETCH(QString, erwartet);
        QCOMPARE(webjs::plz_ergebnis_lesen(antwort), erwartet);
    }
};

KELVARO_WEBTEST_MAIN(TestWebFormular)
#include "test_web_formular.moc"

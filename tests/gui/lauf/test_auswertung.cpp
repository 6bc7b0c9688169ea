// The evaluation of one reading of a posting's page: field results from field readings,
// their quality, the best reading per field over the reads, the re-read schedule, the
// known-missing shortcut, tier waiting, block pages and the page record.
#include "basis/fehler.h"
#include "basis/json.h"
#include "basis/text.h"
#include "basis/uhr.h"
#include "kontoschutz/kontoschutz.h"
#include "lauf/auswertung.h"

#include <QtTest>

using basis::Json;
using namespace lauf;

Q_DECLARE_METATYPE(Json)

namespace {

Json j(const char* text) { return basis::json_lesen(text); }
// Comparing this text instead of the Json values also pins the order of the keys and the form of
// the numbers, so 13.0 and 13 would differ.
QString kompakt(const Json& wert) { return basis::json_qtext(wert, basis::JsonStil::kompakt); }

// The last status is "ok", so a missing value in this field is unexpected and the known-missing
// shortcut does not cover it. The selector equals the default of lesung(), which leaves
// ausweichweg empty in the result.
Json preisfeld(int id, const char* name = "Preis", const char* selektor = ".preis") {
    return Json{{"id", id}, {"name", name}, {"selektor", selektor}, {"ist_preis", true}, {"letzter_status", "ok"}};
}
// Readings for these fields have to pass ".x" explicitly. With lesung()'s default ".preis" the two
// selectors would differ and the result would name ".preis" as ausweichweg.
Json textfeld(int id, const char* name, const char* selektor = ".x", const char* letzter = "ok") {
    return Json{{"id", id}, {"name", name}, {"selektor", selektor}, {"ist_preis", false}, {"letzter_status", letzter}};
}
// Keys in artikel_extra replace the defaults of the same name: {"eigene_nummer", 4711} turns the
// posting's "A-1" into the number 4711. Other defaults stay.
Json posten_mit(Json felder, Json artikel_extra = Json::object()) {
    Json artikel{{"id", 7}, {"url", "https://www.mein-shop.test/p/1"}, {"eigene_nummer", "A-1"}, {"vorlage_name", ""}};
    for (auto it = artikel_extra.begin(); it != artikel_extra.end(); ++it) artikel[it.key()] = it.value();
    return Json{{"artikel", artikel}, {"felder", std::move(felder)}};
}
// The id is a Json so that a test can pass a number or a text; the evaluation keeps 2 and "2"
// apart.
Json lesung(const Json& id, const char* text, const char* selektor = ".preis", const char* quelle = "seite") {
    return Json{{"id", id}, {"ok", true}, {"text", text}, {"fehler", ""}, {"weg", 0}, {"selektor", selektor}, {"quelle", quelle}};
}
// A reading that was delivered but failed. This differs from leaving the field's entry out of the
// answer, though both leave the field open unless the error code stands for a final status.
Json fehllesung(const Json& id, const char* fehler = "nicht_gefunden") {
    return Json{{"id", id}, {"ok", false}, {"text", ""}, {"fehler", fehler}, {"weg", -1}, {"selektor", ""}, {"quelle", ""}};
}
// The evaluation takes the answer as JSON text inside a QVariant, not as a parsed value, so
// parsing is part of what these tests run through.
QVariant antwort(const Json& liste) { return QVariant(kompakt(liste)); }

// The default settings: first read 250 ms after the load, threshold 2250 ms, budget 11250 ms.
Lesestand standard_stand() {
    // A fresh state means a new posting: no best readings and round 0. The tests reuse one object
    // across calls only where the calls are successive reads of the same posting.
    Lesestand s;
    s.lesebudget_ms = 11250;
    s.bekannt_fehlt_ab_ms = 2250;
    return s;
}

// The pointer leads into the state's own map and is null without an entry. The tests dereference
// it unchecked after an auswerten() call, because that call stores a result for a field even when
// the answer has no reading for it.
const Json* best(const Lesestand& s, const Json& id) {
    const auto it = s.bestes.find(feld_schluessel(id));
    return it == s.bestes.end() ? nullptr : &it->second;
}

}  // namespace

// No page and no timer is involved: a test hands auswerten() a made-up answer together with the
// elapsed milliseconds, and reads the outcome from the returned Entscheidung, from the Lesestand
// carried from read to read, and from the Zaehler. The smaller functions behind it are also called
// directly where their cases are easier to tell apart.
class TestAuswertung : public QObject {
    Q_OBJECT

private slots:
    // The account protection is one shared instance, and a block page recorded in one test leaves
    // a pause there. QtTest runs init() before each test function and each data row, so the rows
    // of sperrseite do not see one another's pause.
    void init() { kontoschutz::instanz().vergessen(); }

    // The column erwartet holds the complete result as compact JSON, or one of two markers that
    // feldergebnis() resolves itself: "STAFFEL:" followed by the expected number, or "GANZ" for a
    // result equal to that of an ordinary price field.
    void feldergebnis_data() {
        QTest::addColumn<QString>("feld");
        QTest::addColumn<QString>("treffer");  // "" for no reading
        QTest::addColumn<QString>("erwartet");
        const QString preis = R"({"id":1,"name":"Preis","selektor":".preis","ist_preis":true})";
        const QString bio = R"({"id":2,"name":"Bio","selektor":".bio","ist_preis":false})";
        const QString staffel = R"({"id":3,"name":"Staffelpreis","selektor":"","ist_preis":true})";
        // The result of a field without a value: the status alone carries the reason, and number
        // and currency are null, not 0 or empty text.
        auto fehlt = [](const char* status, int id = 1) {
            return QStringLiteral(R"({"feld_id":%1,"wert":"","zahl":null,"waehrung":null,"status":"%2","ausweichweg":""})")
                .arg(id)
                .arg(QString::fromUtf8(status));
        };
        QTest::newRow("keine-lesung") << preis << "" << fehlt("auf der Seite nicht gefunden");
        QTest::newRow("leere-lesung") << preis << "{}" << fehlt("auf der Seite nicht gefunden");
        QTest::newRow("lesung-kein-objekt") << preis << R"("9,99 €")" << fehlt("auf der Seite nicht gefunden");
        // A known error code is translated through FEHLERTEXT. An unknown one, as in the next row,
        // is shown as it came behind "Lesefehler: ", and the text delivered with it is ignored.
        QTest::newRow("kein-selektor") << preis << R"({"id":1,"ok":false,"fehler":"kein_selektor"})" << fehlt("nicht eingerichtet");
        QTest::newRow("seitenfehler") << preis << R"({"id":1,"ok":false,"fehler":"TypeError: a is null","text":"9,99 €"})"
                                      << fehlt("Lesefehler: TypeError: a is null");
        // Success needs the boolean true. A missing "ok" and the text "true" both count as
        // failure, so the price in the reading is not used.
        QTest::newRow("ok-fehlt") << preis << R"({"id":1,"text":"9,99 €","selektor":".preis"})" << fehlt("auf der Seite nicht gefunden");
        QTest::newRow("ok-kein-bool") << preis << R"({"id":1,"ok":"true","text":"9,99 €"})" << fehlt("auf der Seite nicht gefunden");
        QTest::newRow("ohne-fehlercode") << preis << R"({"id":1,"ok":false})" << fehlt("auf der Seite nicht gefunden");
        // An empty code is still a code and leaves the bare prefix. Only a code that is absent or
        // is no text falls back to "not found", as the rows around this one show.
        QTest::newRow("leerer-fehlercode") << preis << R"({"id":1,"ok":false,"fehler":""})" << fehlt("Lesefehler: ");
        QTest::newRow("fehlercode-kein-text") << preis << R"({"id":1,"ok":false,"fehler":{"x":1}})" << fehlt("auf der Seite nicht gefunden");

        // An empty text read successfully is "leer", a status of its own: the place was found but
        // had nothing in it.
        QTest::newRow("text-leer") << bio << R"({"id":2,"ok":true,"text":"","selektor":".bio","quelle":"seite"})"
                                   << R"({"feld_id":2,"wert":"","zahl":null,"waehrung":null,"status":"leer","ausweichweg":""})";
        QTest::newRow("text-bio") << bio << R"({"id":2,"ok":true,"text":"Bio","selektor":".bio","quelle":"seite"})"
                                  << R"({"feld_id":2,"wert":"Bio","zahl":null,"waehrung":null,"status":"ok","ausweichweg":""})";
        // Blanks are not trimmed here, so two spaces are a value with status "ok". The reading
        // came through ".bio-alt" and not the field's ".bio", hence the ausweichweg.
        QTest::newRow("text-blanks") << bio << R"({"id":2,"ok":true,"text":"  ","selektor":".bio-alt","quelle":"seite"})"
                                     << R"({"feld_id":2,"wert":"  ","zahl":null,"waehrung":null,"status":"ok","ausweichweg":".bio-alt"})";
        // A number in place of the text is not converted to "42"; it counts as empty text.
        QTest::newRow("text-keine-zeichenkette") << bio << R"({"id":2,"ok":true,"text":42,"selektor":".bio"})"
                                                 << R"({"feld_id":2,"wert":"","zahl":null,"waehrung":null,"status":"leer","ausweichweg":""})";

        QTest::newRow("preis-hauptweg") << preis << R"({"id":1,"ok":true,"text":"12,99 €","selektor":".preis","quelle":"seite"})"
                                        << R"({"feld_id":1,"wert":"12,99 €","zahl":12.99,"waehrung":"EUR","status":"ok","ausweichweg":""})";
        QTest::newRow("preis-ausweichweg") << preis << R"({"id":1,"ok":true,"text":"13 €","selektor":".alt .preis","quelle":"seite"})"
                                           << R"({"feld_id":1,"wert":"13 €","zahl":13.0,"waehrung":"EUR","status":"ok","ausweichweg":".alt .preis"})";
        // From the page, a price without a currency sign keeps its currency open. The data route
        // in the next row reports EUR for a bare "12.99".
        QTest::newRow("preis-ohne-waehrung") << preis << R"({"id":1,"ok":true,"text":"12,99","selektor":".preis","quelle":"seite"})"
                                             << R"({"feld_id":1,"wert":"12,99","zahl":12.99,"waehrung":null,"status":"ok","ausweichweg":""})";
        QTest::newRow("preis-datenweg") << R"({"id":1,"name":"Preis","selektor":"","ist_preis":true})"
                                        << R"({"id":1,"ok":true,"text":"12.99","selektor":"@price","quelle":"daten"})"
                                        << R"({"feld_id":1,"wert":"12.99","zahl":12.99,"waehrung":"EUR","status":"ok","ausweichweg":"@price"})";
        // The data's price gives way where a price box of the page shows it struck through.
        QTest::newRow("preis-datenweg-gestrichen")
            << R"({"id":1,"name":"Preis","selektor":"","ist_preis":true})"
            << R"({"id":1,"ok":true,"text":"1499.00","selektor":"@price","quelle":"daten","gestrichen":["Regal\ue0003,00 €\ue001 2,00 €","\ue0001.499,00 €\ue001 1.299,00 €"]})"
            << R"({"feld_id":1,"wert":"1.299,00 €","zahl":1299.0,"waehrung":"EUR","status":"ok","ausweichweg":"@price"})";
        // U+E000 and U+E001 enclose the struck part of a price box. In the row before, the data's
        // 1499.00 equals a struck 1.499,00 €, so the box's 1.299,00 € replaces it, while the other
        // box with 3,00 € has no say. Here the data already has the unstruck 1299.00 and its text
        // stays as delivered.
        QTest::newRow("preis-datenweg-wie-gezeigt")
            << R"({"id":1,"name":"Preis","selektor":"","ist_preis":true})"
            << R"({"id":1,"ok":true,"text":"1299.00","selektor":"@price","quelle":"daten","gestrichen":["\ue0001.499,00 €\ue001 1.299,00 €"]})"
            << R"({"feld_id":1,"wert":"1299.00","zahl":1299.0,"waehrung":"EUR","status":"ok","ausweichweg":"@price"})";
        // The struck prices matter only for readings from the data. A reading from the page keeps
        // its 1.499,00 € even though the box shows it struck.
        QTest::newRow("preis-seite-gestrichen-zaehlt-nicht")
            << preis << R"({"id":1,"ok":true,"text":"1.499,00 €","selektor":".preis","quelle":"seite","gestrichen":["\ue0001.499,00 €\ue001 1.299,00 €"]})"
            << R"({"feld_id":1,"wert":"1.499,00 €","zahl":1499.0,"waehrung":"EUR","status":"ok","ausweichweg":""})";
        // Entries of the list that are no text are passed over without an error, and the data's
        // price stands.
        QTest::newRow("preis-datenweg-gestrichen-kein-text")
            << R"({"id":1,"name":"Preis","selektor":"","ist_preis":true})"
            << R"({"id":1,"ok":true,"text":"1499.00","selektor":"@price","quelle":"daten","gestrichen":[7,null]})"
            << R"({"feld_id":1,"wert":"1499.00","zahl":1499.0,"waehrung":"EUR","status":"ok","ausweichweg":"@price"})";
        // A main selector that is no text counts as none. The number 5 is therefore not equal to
        // the reading's "5", and the route is reported as ausweichweg.
        QTest::newRow("preis-hauptselektor-kein-text") << R"({"id":1,"name":"Preis","selektor":5,"ist_preis":true})"
                                                       << R"({"id":1,"ok":true,"text":"12,99 €","selektor":"5","quelle":"seite"})"
                                                       << R"({"feld_id":1,"wert":"12,99 €","zahl":12.99,"waehrung":"EUR","status":"ok","ausweichweg":"5"})";
        // The text contains digits but is not confirmed as a price: it stays in "wert" for display
        // while the number remains null. The ausweichweg stays empty although ".alt" is not the
        // main selector.
        QTest::newRow("preis-unbestaetigt") << preis << R"({"id":1,"ok":true,"text":"Art.-Nr. 12345","selektor":".alt","quelle":"seite"})"
                                            << R"({"feld_id":1,"wert":"Art.-Nr. 12345","zahl":null,"waehrung":null,"status":"Preisstelle nicht sicher bestätigt","ausweichweg":""})";
        // "12,99" is accepted from ".preis" above. Here the same text is refused because of where
        // it was read: the selector points at a title.
        QTest::newRow("preis-titelselektor") << preis << R"({"id":1,"ok":true,"text":"12,99","selektor":"h1.product-title","quelle":"seite"})"
                                             << R"({"feld_id":1,"wert":"12,99","zahl":null,"waehrung":null,"status":"Preisstelle nicht sicher bestätigt","ausweichweg":""})";
        // When the reading names no selector, the field's own is judged in its place, so a title
        // selector there refuses the price as well.
        QTest::newRow("preis-ohne-weg-hauptselektor") << R"({"id":1,"name":"Preis","selektor":"h1.title","ist_preis":true})"
                                                      << R"({"id":1,"ok":true,"text":"12,99","quelle":"seite"})"
                                                      << R"({"feld_id":1,"wert":"12,99","zahl":null,"waehrung":null,"status":"Preisstelle nicht sicher bestätigt","ausweichweg":""})";
        // The id is copied into the result with its type, here a text. The field has no name,
        // which is allowed; only id and ist_preis are required.
        QTest::newRow("probe-id") << R"({"id":"probe:0","selektor":".p","ist_preis":true})"
                                  << R"({"id":"probe:0","ok":true,"text":"4,50 €","selektor":".p","quelle":"seite"})"
                                  << R"({"feld_id":"probe:0","wert":"4,50 €","zahl":4.5,"waehrung":"EUR","status":"ok","ausweichweg":""})";

        // For a tier price field the number is the smallest tier, here 5.99 out of 6.99, 6.49 and
        // 5.99, while "wert" keeps the whole list.
        QTest::newRow("staffel-kleinste") << staffel
                                          << R"({"id":3,"ok":true,"text":"6,99 € | 6,49 € | 5,99 €","selektor":"@staffelpreis","quelle":"daten"})"
                                          << "STAFFEL:5.99";
        // One unusable tier spoils the list: with an empty or a zero tier no smallest price is
        // taken from the remaining ones, although 5,99 € on its own would be readable.
        QTest::newRow("staffel-leere-stufe") << staffel
                                             << R"({"id":3,"ok":true,"text":"6,99 € | | 5,99 €","selektor":"@staffelpreis","quelle":"daten"})"
                                             << R"({"feld_id":3,"wert":"6,99 € | | 5,99 €","zahl":null,"waehrung":null,"status":"Preisstelle nicht sicher bestätigt","ausweichweg":""})";
        QTest::newRow("staffel-null") << staffel
                                      << R"({"id":3,"ok":true,"text":"6,99 € | 0 | 5,99 €","selektor":"@staffelpreis","quelle":"daten"})"
                                      << R"({"feld_id":3,"wert":"6,99 € | 0 | 5,99 €","zahl":null,"waehrung":null,"status":"Preisstelle nicht sicher bestätigt","ausweichweg":""})";
        // The tier rule depends on the field's name and on the source of the reading. An ordinary
        // price field here, and a reading from the page in the next row, lose it even with the
        // selector "@staffelpreis".
        QTest::newRow("staffel-anderes-feld") << R"({"id":4,"name":"Preis","selektor":"","ist_preis":true})"
                                              << R"({"id":4,"ok":true,"text":"6,99 € | 5,99 €","selektor":"@staffelpreis","quelle":"daten"})"
                                              << "GANZ";
        QTest::newRow("staffel-von-der-seite") << staffel
                                               << R"({"id":3,"ok":true,"text":"6,99 € | 5,99 €","selektor":"@staffelpreis","quelle":"seite"})"
                                               << "GANZ";
    }
    void feldergebnis() {
        QFETCH(QString, feld);
        QFETCH(QString, treffer);
        QFETCH(QString, erwartet);
        const Json f = j(feld.toUtf8().constData());
        const Json t = treffer.isEmpty() ? Json() : j(treffer.toUtf8().constData());
        // A null pointer stands for no reading at all. The row "leere-lesung" passes an existing
        // but empty object instead; both have to give the same result.
        const Json e = _als_ergebnis(f, treffer.isEmpty() ? nullptr : &t);
        // mid(8) skips the eight characters of "STAFFEL:", so "STAFFEL:5.99" is compared as the
        // number 5.99.
        if (erwartet.startsWith(u"STAFFEL:")) {
            QCOMPARE(e["zahl"].get<double>(), erwartet.mid(8).toDouble());
            QCOMPARE(e["wert"], t["text"]);
            QCOMPARE(e["status"], Json("ok"));
            QCOMPARE(e["ausweichweg"], Json("@staffelpreis"));
            return;
        }
        if (erwartet == u"GANZ") {
            // The whole text is verified in one piece, as any other price text.
            const Json ganz = _als_ergebnis(Json{{"id", f["id"]}, {"name", "Preis"}, {"selektor", ""}, {"ist_preis", true}},
                                            &t);
            QCOMPARE(kompakt(e), kompakt(ganz));
            // Equality with the ordinary field would also hold if both took the smallest tier, so
            // this rules out 5.99 separately.
            QVERIFY(e["zahl"] != Json(5.99));
            return;
        }
        QCOMPARE(kompakt(e), erwartet);
    }

    void feldergebnis_staffel_waehrung() {
        // The currency is that of the whole text's verification.
        const Json f = j(R"({"id":3,"name":"Staffelpreise","selektor":"","ist_preis":true})");
        // The field here is named in the plural, "Staffelpreise", while the rows above use
        // "Staffelpreis"; both names bring the tier rule into force.
        const Json t = j(R"({"id":3,"ok":true,"text":"6,99 € | 5,99 €","selektor":"@staffelpreis","quelle":"daten"})");
        const Json e = _als_ergebnis(f, &t);
        QCOMPARE(e["zahl"], Json(5.99));
        QCOMPARE(e["waehrung"], Json("EUR"));
    }

    // A field lacking one of these keys is an input error and not a field without a value. It
    // throws instead of returning a result with a status.
    void feldergebnis_ohne_pflichtschluessel_data() {
        QTest::addColumn<QString>("feld");
        QTest::newRow("ohne-id") << R"({"name":"Preis","ist_preis":true})";
        QTest::newRow("ohne-ist_preis") << R"({"id":1,"name":"Preis"})";
        QTest::newRow("kein-objekt") << R"([1])";
    }
    void feldergebnis_ohne_pflichtschluessel() {
        QFETCH(QString, feld);
        // The call passes no reading, so the exception can only come from the field itself.
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, _als_ergebnis(j(feld.toUtf8().constData()), nullptr));
    }

    // The quality decides which reading of a field is kept: 2 for a final status, "ok" or one
    // listed in ENDGUELTIG, even with an empty value; 1 for another status with some value; 0 for
    // the rest. A field below 2 is still open.
    void guete_data() {
        QTest::addColumn<QString>("ergebnis");
        QTest::addColumn<int>("guete");
        QTest::newRow("leer-null") << R"({"status":"","wert":null})" << 0;
        QTest::newRow("nichts") << "{}" << 0;
        QTest::newRow("unbestaetigt") << R"({"status":"Preisstelle nicht sicher bestätigt","wert":"9,99"})" << 1;
        QTest::newRow("nicht-eingerichtet") << R"({"status":"nicht eingerichtet","wert":""})" << 2;
        QTest::newRow("ok-leer") << R"({"status":"ok","wert":""})" << 2;
        QTest::newRow("leer-status") << R"({"status":"leer","wert":""})" << 0;
        // A single blank is enough for quality 1, since the value is not trimmed before it is
        // tested for emptiness.
        QTest::newRow("lesefehler-mit-wert") << R"({"status":"Lesefehler: x","wert":" "})" << 1;
        // The status is compared exactly. "OK" is not "ok", and with an empty value nothing else
        // lifts it above 0.
        QTest::newRow("ok-gross") << R"({"status":"OK","wert":""})" << 0;
    }
    void guete() {
        QFETCH(QString, ergebnis);
        QFETCH(int, guete);
        QCOMPARE(_guete(j(ergebnis.toUtf8().constData())), guete);
    }

    void tabellen() {
        QCOMPARE(FEHLERTEXT.size(), std::size_t(2));
        QCOMPARE(FEHLERTEXT.at("kein_selektor"), QStringLiteral("nicht eingerichtet"));
        QCOMPARE(ENDGUELTIG, std::vector<QString>{QStringLiteral("nicht eingerichtet")});
        // The key keeps the type of the id, so the number 5 and the text "5" do not share an entry
        // in the map of best readings.
        QVERIFY(feld_schluessel(Json(5)) != feld_schluessel(Json("5")));
    }

    // Empty or unreadable answers on every read: reads at the back-off times, pulled onto
    // the threshold and the end of the budget, then the missing-entry results.
    void zeitplan_ohne_antwort_data() {
        QTest::addColumn<QVariant>("rohdaten");
        QTest::newRow("leer") << QVariant();
        QTest::newRow("leerer-text") << QVariant(QString());
        // Broken JSON counts as no answer and leads to another read. JSON that parses but has the
        // wrong shape throws instead, see ungueltige_antwort.
        QTest::newRow("kaputtes-json") << QVariant(QStringLiteral("[{\"id\":1,"));
        // An empty object, text or list is treated like a missing answer. A filled object or text
        // is not, and neither are null, false or a number.
        QTest::newRow("leeres-objekt") << QVariant(QStringLiteral("{}"));
        QTest::newRow("leere-zeichenkette") << QVariant(QStringLiteral("\"\""));
        QTest::newRow("leere-liste") << QVariant(QStringLiteral("[]"));
        QTest::newRow("kein-text") << QVariant(42);
    }
    // Plays the caller's part: evaluate, wait for the returned delay, evaluate again with the same
    // state. Time is only added up, so the 11250 ms pass without waiting.
    void zeitplan_ohne_antwort() {
        QFETCH(QVariant, rohdaten);
        const Json posten = posten_mit(Json::array({preisfeld(1), textfeld(2, "Marke")}));
        Lesestand stand = standard_stand();
        Zaehler zaehler;
        QList<qint64> lesezeiten;
        QList<int> verzoegerungen;
        qint64 zeit = 0;
        Entscheidung e;
        // The bound of 20 ends the test if the evaluation never reports fertig; the expected
        // course needs nine reads.
        for (int i = 0; i < 20; ++i) {
            lesezeiten << zeit;
            e = auswerten(stand, zaehler, posten, rohdaten, zeit);
            if (e.fertig) break;
            QCOMPARE(e.fortschritt_text, QStringLiteral("A-1: warte auf 2 Felder …"));
            verzoegerungen << e.verzoegerung_ms;
            zeit += e.verzoegerung_ms;
        }
        // The steps grow from 750 to 1100 to 1800. The third read at 1850 would overshoot the
        // threshold, so its delay is cut to 2250 - 1850 = 400. From there five steps of 1800 land
        // exactly on the budget: 2250 + 9000 = 11250.
        QCOMPARE(lesezeiten, (QList<qint64>{0, 750, 1850, 2250, 4050, 5850, 7650, 9450, 11250}));
        QCOMPARE(verzoegerungen, (QList<int>{750, 1100, 400, 1800, 1800, 1800, 1800, 1800}));
        QVERIFY(e.fertig);
        // The round counts the waits that were scheduled, not the reads: nine reads have eight
        // waits between them.
        QCOMPARE(stand.runde, 8);
        // Running out of budget is a normal end and does not count as an accelerated one.
        QCOMPARE(zaehler.beschleunigt, 0);
        QCOMPARE(zaehler.nachgefasst, 0);
        // One result per field in the order of the posting, then the page record as the last
        // entry.
        QCOMPARE(e.ergebnisse.size(), std::size_t(3));
        QCOMPARE(e.ergebnisse[0]["status"], Json("auf der Seite nicht gefunden"));
        QCOMPARE(e.ergebnisse[1]["feld_id"], Json(2));
        const Json& seite = e.ergebnisse[2];
        QCOMPARE(seite["feld_id"], Json("__aktion__"));
        // The page record is complete even without any answer: feld_id, 15 page facts, and the
        // five keys status, wert, zahl, waehrung and ausweichweg that field results have too.
        // Missing facts appear as empty text or false.
        QCOMPARE(seite.size(), std::size_t(21));
        QCOMPARE(seite["login_sichtbar"], Json(false));
        QCOMPARE(seite["staffelpreis"], Json(""));
        QCOMPARE(seite["status"], Json("ok"));
    }

    // These answers parse but are no list of objects. They raise an error at once instead of being
    // read again until the budget is used up.
    void ungueltige_antwort_data() {
        QTest::addColumn<QString>("rohdaten");
        QTest::newRow("objekt") << R"({"id":1,"ok":true})";
        QTest::newRow("zahl") << "5";
        QTest::newRow("wahr") << "true";
        QTest::newRow("falsch") << "false";
        QTest::newRow("null") << "null";
        QTest::newRow("text") << R"("Fehler")";
        // One entry that is no object invalidates the whole list; the valid reading before it is
        // not used on its own.
        QTest::newRow("liste-mit-text") << R"([{"id":1,"ok":true,"text":"x"},"y"])";
        QTest::newRow("liste-mit-null") << R"([null])";
    }
    void ungueltige_antwort() {
        QFETCH(QString, rohdaten);
        Lesestand stand = standard_stand();
        Zaehler zaehler;
        QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler,
                                 auswerten(stand, zaehler, posten_mit(Json::array({preisfeld(1)})), QVariant(rohdaten), 0));
    }

    // The page writes the answer: one beyond the bounded reader's size counts as no answer,
    // even when it would read as a valid list; one just within still counts.
    void uebergrosse_antwort_data() {
        QTest::addColumn<qsizetype>("zusatz");  // characters beyond the bound
        QTest::addColumn<QString>("status");
        QTest::newRow("an der grenze") << qsizetype(0) << QStringLiteral("ok");
        QTest::newRow("ein zeichen mehr") << qsizetype(1) << QStringLiteral("auf der Seite nicht gefunden");
        QTest::newRow("weit darueber") << qsizetype(4 * 1024 * 1024) << QStringLiteral("auf der Seite nicht gefunden");
    }
    void uebergrosse_antwort() {
        QFETCH(qsizetype, zusatz);
        QFETCH(QString, status);
        // The list is reopened by cutting its closing bracket. The filler object and a new bracket
        // follow, so the text remains valid JSON and only its length decides the outcome.
        const QString kopf = kompakt(Json::array({lesung(1, "12,99 €")}));
        // A filler entry without id pads the list to the wanted length.
        const QString anfang = kopf.left(kopf.size() - 1) + QStringLiteral(R"(,{"x":")");
        const QString ende = QStringLiteral(R"("}])");
        // The bound counts characters of the QString, not UTF-8 bytes. The euro sign is one
        // character but three bytes, so the row at the bound is two bytes longer than 8388608 and
        // still has to be accepted.
        const qsizetype grenze = 8 * 1024 * 1024;
        const QString text = anfang + QString(grenze + zusatz - anfang.size() - ende.size(), QLatin1Char('a')) + ende;
        QCOMPARE(text.size(), grenze + zusatz);
        Lesestand stand = standard_stand();
        Zaehler zaehler;
        auswerten(stand, zaehler, posten_mit(Json::array({preisfeld(1)})), QVariant(text), 0);
        QCOMPARE(QString::fromStdString((*best(stand, Json(1)))["status"].get<std::string>()), status);
    }

    void gleiche_id_spaeterer_eintrag() {
        const Json posten = posten_mit(Json::array({textfeld(1, "Marke"), textfeld(2, "Farbe")}));
        Lesestand stand = standard_stand();
        Zaehler zaehler;
        // With two entries for one id the later one wins within the same answer, even though both
        // are of equal quality. Between two reads it is the other way round: at equal quality the
        // earlier reading stays. The "__aktion__" entry holds page facts and belongs to no field.
        const Json liste = Json::array({lesung(1, "Erst", ".x"), lesung(1, "Später", ".x"), lesung("2", "Text-Id", ".x"),
                                        Json{{"id", "__aktion__"}, {"ok", true}}});
        const Entscheidung e = auswerten(stand, zaehler, posten, antwort(liste), 0);
        QVERIFY(!e.fertig);
        QCOMPARE((*best(stand, Json(1)))["wert"], Json("Später"));
        // The entry with id "2" is no reading of the field with id 2.
        QCOMPARE((*best(stand, Json(2)))["status"], Json("auf der Seite nicht gefunden"));
        QCOMPARE(e.fortschritt_text, QStringLiteral("A-1: warte auf 1 Feld …"));
    }

    // The price goes through the qualities 1, 0 and 2 over three reads, the brand through 2, 0 and
    // 2. Only a better quality replaces what is kept, so the price changes at the third read and
    // the brand never does.
    void nachgefasst_und_bestes() {
        const Json posten = posten_mit(Json::array({preisfeld(1), textfeld(2, "Marke")}));
        Lesestand stand = standard_stand();
        Zaehler zaehler;
        // Read 1: the brand is final, the price not confirmed.
        auswerten(stand, zaehler, posten, antwort(Json::array({lesung(1, "ab 3 Stück"), lesung(2, "Acme", ".x")})), 0);
        QCOMPARE((*best(stand, Json(1)))["status"], Json("Preisstelle nicht sicher bestätigt"));
        // Read 2: nothing for either field; the earlier readings stay.
        auswerten(stand, zaehler, posten, antwort(Json::array({fehllesung(1), lesung(2, "", ".x")})), 750);
        QCOMPARE((*best(stand, Json(1)))["wert"], Json("ab 3 Stück"));
        QCOMPARE((*best(stand, Json(2)))["wert"], Json("Acme"));
        // The counter rises only when a later read improves a field. A worse reading, as in this
        // second read, leaves it alone.
        QCOMPARE(zaehler.nachgefasst, 0);
        // Read 3: the price is confirmed, and the brand's equal reading does not replace.
        const Entscheidung e =
            auswerten(stand, zaehler, posten, antwort(Json::array({lesung(1, "9,99 €"), lesung(2, "Andere", ".x")})), 1850);
        QCOMPARE(zaehler.nachgefasst, 1);
        QVERIFY(e.fertig);
        // All fields are final at 1850 ms, before the threshold of 2250 ms, which makes this an
        // accelerated end.
        QCOMPARE(zaehler.beschleunigt, 1);
        QCOMPARE(e.ergebnisse[0]["zahl"], Json(9.99));
        QCOMPARE(e.ergebnisse[1]["wert"], Json("Acme"));
    }

    // For fields with such names a longer text of equal quality replaces the shorter one, because
    // a list may still be filling up while the page loads. Other fields keep their first final
    // text.
    void staffelwachstum_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("waechst");
        QTest::newRow("staffelpreise") << "Staffelpreise" << true;
        QTest::newRow("bulk") << "Bulk price" << true;
        QTest::newRow("sortierung") << "Sortierung" << true;
        QTest::newRow("preis") << "Preis" << false;
    }
    void staffelwachstum() {
        QFETCH(QString, name);
        QFETCH(bool, waechst);
        const QByteArray n = name.toUtf8();
        // "Farbe" never gets a reading and so stays open, which gives the posting a reason for
        // further reads although the first field is final from the start.
        const Json posten = posten_mit(Json::array({textfeld(1, n.constData()), textfeld(2, "Farbe")}));
        Lesestand stand = standard_stand();
        Zaehler zaehler;
        auswerten(stand, zaehler, posten, antwort(Json::array({lesung(1, "1: 6,99", ".x")})), 0);
        auswerten(stand, zaehler, posten, antwort(Json::array({lesung(1, "1: 6,99 | 10: 5,99", ".x")})), 750);
        QCOMPARE((*best(stand, Json(1)))["wert"], Json(waechst ? "1: 6,99 | 10: 5,99" : "1: 6,99"));
        // Growth of the text counts as an improvement through a later read, although the quality
        // was already 2 before it.
        QCOMPARE(zaehler.nachgefasst, waechst ? 1 : 0);
        // A shorter text never replaces.
        auswerten(stand, zaehler, posten, antwort(Json::array({lesung(1, "1", ".x")})), 1850);
        QCOMPARE((*best(stand, Json(1)))["wert"], Json(waechst ? "1: 6,99 | 10: 5,99" : "1: 6,99"));
    }

    void alles_final_beim_ersten_lesen_data() {
        QTest::addColumn<qint64>("schwelle");
        QTest::addColumn<int>("beschleunigt");
        QTest::newRow("standard") << qint64(2250) << 1;
        // The end counts as accelerated only if it comes before the threshold. With a threshold of
        // 0 the first read at 0 ms is not before it, so the counter stays at 0.
        QTest::newRow("kurze-wartezeit") << qint64(0) << 0;
    }
    void alles_final_beim_ersten_lesen() {
        QFETCH(qint64, schwelle);
        QFETCH(int, beschleunigt);
        Lesestand stand;
        stand.bekannt_fehlt_ab_ms = schwelle;
        // Keeps the distance of the default settings: 9000 + 2250 gives the usual 11250, and a
        // threshold of 0 gives 9000.
        stand.lesebudget_ms = 9000 + schwelle;
        Zaehler zaehler;
        const Json posten = posten_mit(Json::array({preisfeld(1), textfeld(2, "EAN", "")}));
        // "kein_selektor" becomes "nicht eingerichtet", which is final: nothing can appear for a
        // field that was never set up, so it does not hold up the posting.
        const Entscheidung e = auswerten(
            stand, zaehler, posten, antwort(Json::array({lesung(1, "9,99 €"), fehllesung(2, "kein_selektor")})), 0);
        QVERIFY(e.fertig);
        QCOMPARE(zaehler.beschleunigt, beschleunigt);
        QCOMPARE(e.ergebnisse[1]["status"], Json("nicht eingerichtet"));
        // The posting ended without scheduling a wait, so the round was not advanced.
        QCOMPARE(stand.runde, 0);
    }

    // The only field is final from the first read on, yet the posting waits: the page facts
    // announce tiers with "staffel" but list just one. That wait ends at the threshold of 2250 ms
    // and not at the budget, and its end is not counted as accelerated.
    void warten_auf_staffel() {
        const Json posten = posten_mit(Json::array({preisfeld(1)}));
        Lesestand stand = standard_stand();
        Zaehler zaehler;
        const Json fakten{{"id", "__aktion__"}, {"ok", true}, {"staffel", "1"}, {"staffelpreis", "6,99 €"}, {"staffelmenge", "1"}};
        const QVariant roh = antwort(Json::array({lesung(1, "6,99 €"), fakten}));
        QList<qint64> lesezeiten;
        qint64 zeit = 0;
        Entscheidung e;
        for (int i = 0; i < 10; ++i) {
            lesezeiten << zeit;
            e = auswerten(stand, zaehler, posten, roh, zeit);
            if (e.fertig) break;
            QCOMPARE(e.fortschritt_text, QStringLiteral("A-1: warte auf vollständige Preisstaffel …"));
            zeit += e.verzoegerung_ms;
        }
        QCOMPARE(lesezeiten, (QList<qint64>{0, 750, 1850, 2250}));
        QVERIFY(e.fertig);
        QCOMPARE(zaehler.beschleunigt, 0);
        QCOMPARE(e.ergebnisse[1]["staffel"], Json("1"));

        // Two tiers in the page facts end the wait at once.
        Lesestand zweiter = standard_stand();
        // Price and quantity list are both given two entries so that the facts agree with each
        // other. A new state is used because the first one already stands for a finished posting.
        Json zwei = fakten;
        zwei["staffelpreis"] = "6,99 € | 5,99 €";
        zwei["staffelmenge"] = "1 | 10";
        QVERIFY(auswerten(zweiter, zaehler, posten, antwort(Json::array({lesung(1, "6,99 €"), zwei})), 0).fertig);
    }

    // A status that speaks of a block ends the posting at once and puts a pause on the shop. An
    // expired session is reported as seitenstatus too, but the reading goes on and no pause is
    // set.
    void sperrseite_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("sperre");
        QTest::newRow("sicherheitsabfrage") << "Sicherheitsabfrage des Händlers aktiv" << true;
        // The blanks around the text must not keep it from being recognised. They are trimmed in
        // the decision and in the recorded reason, but not in the page record.
        QTest::newRow("verweigert") << "  Zugriff auf die Produktseite verweigert " << true;
        QTest::newRow("sitzung") << "Anmeldung/Sitzung abgelaufen" << false;
    }
    void sperrseite() {
        QFETCH(QString, status);
        QFETCH(bool, sperre);
        // The pause is compared exactly with 900000, so the clock must not advance between the
        // evaluation and the query. The test clock therefore has to live until the end of the
        // function.
        basis::TestUhr uhr;
        const Json posten = posten_mit(Json::array({preisfeld(1)}));
        Lesestand stand = standard_stand();
        Zaehler zaehler;
        const Json fakten{{"id", "__aktion__"}, {"ok", true}, {"seitenstatus", status.toStdString()}};
        // The only field failed to read and is still open, so fertig can come from nothing but the
        // block status.
        const Entscheidung e = auswerten(stand, zaehler, posten, antwort(Json::array({fehllesung(1), fakten})), 0);
        QCOMPARE(e.fertig, sperre);
        QCOMPARE(e.sperre, sperre);
        QCOMPARE(e.seitenstatus, basis::trimmen(status));
        QCOMPARE(zaehler.beschleunigt, 0);
        const auto pause = kontoschutz::instanz().blockierung("https://mein-shop.test/");
        QCOMPARE(pause.first, sperre ? qint64(900000) : qint64(0));
        if (sperre) {
            QCOMPARE(pause.second, basis::trimmen(status));
            // The page record keeps the status as delivered.
            QCOMPARE(e.ergebnisse.back()["seitenstatus"], Json(status.toStdString()));
        }
    }

    // Without an address there is no shop to put a pause on. The block still has to end the
    // posting, and the missing key must not raise an error.
    void sperrseite_ohne_adresse() {
        basis::TestUhr uhr;
        Json posten = posten_mit(Json::array({preisfeld(1)}));
        posten["artikel"].erase("url");
        Lesestand stand = standard_stand();
        Zaehler zaehler;
        const Json fakten{{"id", "__aktion__"}, {"ok", true}, {"seitenstatus", "Bitte Captcha lösen"}};
        const Entscheidung e = auswerten(stand, zaehler, posten, antwort(Json::array({fakten})), 0);
        QVERIFY(e.fertig);
        QVERIFY(e.sperre);
    }

    // The first field has a confirmed price in each row, and the second is open. The rows decide
    // whether the second counts as known to be missing, in which case the posting ends at the
    // threshold instead of waiting for the budget.
    void bekannt_fehlend_data() {
        QTest::addColumn<QString>("zweites_feld");
        QTest::addColumn<QString>("zweite_lesung");
        QTest::addColumn<bool>("abkuerzung");
        // The name is matched without regard to case and surrounding blanks. A promotion hint is
        // often absent, so it qualifies although its last status was "ok".
        QTest::newRow("aktionshinweis") << R"({"id":2,"name":" AktionsHinweis ","selektor":".a","ist_preis":false,"letzter_status":"ok"})"
                                        << R"({"id":2,"ok":false,"fehler":"nicht_gefunden"})" << true;
        // Here the selector alone marks the field as a promotion hint, as its name is a different
        // one. A last status of null is accepted.
        QTest::newRow("aktion-selektor") << R"({"id":2,"name":"Hinweis","selektor":"@aktion_text","ist_preis":false,"letzter_status":null})"
                                         << R"({"id":2,"ok":true,"text":"","selektor":"@aktion_text","quelle":"daten"})" << true;
        // A field of any other name qualifies through its last status, again trimmed and without
        // regard to case. This holds for a second price field too.
        QTest::newRow("preis-zuletzt-leer") << R"({"id":2,"name":"Preis 2","selektor":".p2","ist_preis":true,"letzter_status":" Leer "})"
                                            << R"({"id":2,"ok":false,"fehler":"nicht_gefunden"})" << true;
        // The last status would allow the shortcut, but the field now has an unconfirmed text.
        // Something is there, so a later read may still confirm it.
        QTest::newRow("aktion-mit-text") << R"({"id":2,"name":"Aktionshinweis","selektor":".a","ist_preis":true,"letzter_status":"auf der Seite nicht gefunden"})"
                                         << R"({"id":2,"ok":true,"text":"ab 3 Stück","selektor":".a","quelle":"seite"})" << false;
        QTest::newRow("zuletzt-ok") << R"({"id":2,"name":"Marke","selektor":".m","ist_preis":false,"letzter_status":"ok"})"
                                    << R"({"id":2,"ok":false,"fehler":"nicht_gefunden"})" << false;
        // The name of the promotion hint counts only for a field that is no price. As a price
        // field that was last "ok", it is waited for.
        QTest::newRow("aktion-als-preis") << R"({"id":2,"name":"Aktionshinweis","selektor":".a","ist_preis":true,"letzter_status":"ok"})"
                                          << R"({"id":2,"ok":false,"fehler":"nicht_gefunden"})" << false;
    }
    void bekannt_fehlend() {
        QFETCH(QString, zweites_feld);
        QFETCH(QString, zweite_lesung);
        QFETCH(bool, abkuerzung);
        const Json posten = posten_mit(Json::array({preisfeld(1), j(zweites_feld.toUtf8().constData())}));
        const QVariant roh = antwort(Json::array({lesung(1, "9,99 €"), j(zweite_lesung.toUtf8().constData())}));
        Lesestand stand = standard_stand();
        Zaehler zaehler;
        Entscheidung e = auswerten(stand, zaehler, posten, roh, 0);
        QVERIFY(!e.fertig);
        QCOMPARE(e.fortschritt_text, QStringLiteral("A-1: warte auf 1 Feld …"));
        // The threshold is inclusive: the identical answer is still waited on at 2249 ms and ends
        // the posting at 2250 ms.
        e = auswerten(stand, zaehler, posten, roh, 2249);
        QVERIFY(!e.fertig);
        e = auswerten(stand, zaehler, posten, roh, 2250);
        QCOMPARE(e.fertig, abkuerzung);
        // An end through the shortcut counts as accelerated even though it comes at the threshold
        // and not before it.
        QCOMPARE(zaehler.beschleunigt, abkuerzung ? 1 : 0);
    }

    // Calls the shortcut's condition with all fields, the open ones and the best readings. The map
    // is changed step by step, so the order of the checks matters: from the confirmed price on,
    // only the second field's entry varies.
    void abkuerzung_direkt() {
        const Json preis = preisfeld(1);
        const Json aktion = textfeld(2, "Aktionshinweis");
        const Json felder = Json::array({preis, aktion});
        std::map<QString, Json> bestes;
        // No open fields: no shortcut.
        QVERIFY(!_nur_bekannt_fehlende_felder(felder, {}, bestes));
        // No price read yet (a field without best reading counts as empty).
        QVERIFY(!_nur_bekannt_fehlende_felder(felder, {aktion}, bestes));
        // A price field with status "ok" but without a number does not count as a price that was
        // read.
        bestes[feld_schluessel(Json(1))] = j(R"({"status":"ok","wert":"9,99","zahl":null})");
        QVERIFY(!_nur_bekannt_fehlende_felder(felder, {aktion}, bestes));
        bestes[feld_schluessel(Json(1))] = j(R"({"status":"ok","wert":"9,99","zahl":9.99})");
        QVERIFY(_nur_bekannt_fehlende_felder(felder, {aktion}, bestes));
        // Blanks alone count as empty for this condition, unlike in _guete, where one blank is
        // already a value.
        bestes[feld_schluessel(Json(2))] = j(R"({"status":"leer","wert":"   "})");
        QVERIFY(_nur_bekannt_fehlende_felder(felder, {aktion}, bestes));
        // An existing value rules the shortcut out even when its status reports an error.
        bestes[feld_schluessel(Json(2))] = j(R"({"status":"Lesefehler: x","wert":"x"})");
        QVERIFY(!_nur_bekannt_fehlende_felder(felder, {aktion}, bestes));
    }

    // The rows start in round 0, whose plain delay is 750 ms. It is shortened when the threshold
    // or the end of the budget comes sooner, 2250 - 2130 = 120 or 11250 - 10950 = 300, but not
    // below 50.
    void verzoegerung_data() {
        QTest::addColumn<qint64>("verstrichen");
        QTest::addColumn<int>("verzoegerung");
        QTest::newRow("120-vor-schwelle") << qint64(2130) << 120;
        // Only 20 ms remain, and the lower limit of 50 wins: the next read falls at 2280, slightly
        // past the threshold. At the budget, 11240 + 50 likewise goes beyond 11250.
        QTest::newRow("20-vor-schwelle") << qint64(2230) << 50;
        QTest::newRow("300-budget") << qint64(10950) << 300;
        QTest::newRow("10-budget") << qint64(11240) << 50;
        QTest::newRow("frei") << qint64(5000) << 750;
    }
    void verzoegerung() {
        QFETCH(qint64, verstrichen);
        QFETCH(int, verzoegerung);
        Lesestand stand = standard_stand();
        Zaehler zaehler;
        const Entscheidung e = auswerten(stand, zaehler, posten_mit(Json::array({preisfeld(1)})), QVariant(), verstrichen);
        QVERIFY(!e.fertig);
        QCOMPARE(stand.runde, 1);
        QCOMPARE(e.verzoegerung_ms, verzoegerung);
    }

    void fortschritt_und_bild() {
        // The image field's name is written with blanks and in lower case. The list is not moved
        // into the first posting because the second read builds its posting from it again.
        Json felder = Json::array({preisfeld(1), textfeld(2, "Marke"), textfeld(3, " produktbild ", "@image")});
        Lesestand stand = standard_stand();
        Zaehler zaehler;
        // An own number stored as a JSON number is shown as text in the progress line.
        Entscheidung e = auswerten(stand, zaehler, posten_mit(felder, {{"eigene_nummer", 4711}}), QVariant(), 0);
        QCOMPARE(e.fortschritt_text, QStringLiteral("4711: warte auf 3 Felder …"));
        QVERIFY(e.bild_offen);
        const Json mit_bild = Json::array({lesung(3, "https://www.mein-shop.test/b.jpg", "@image", "daten")});
        // Same state, later read: the image is now final, so it drops out of the count of open
        // fields and bild_offen ends, while the two fields without readings remain open.
        e = auswerten(stand, zaehler, posten_mit(felder), antwort(mit_bild), 750);
        QCOMPARE(e.fortschritt_text, QStringLiteral("A-1: warte auf 2 Felder …"));
        QVERIFY(!e.bild_offen);
    }

    void seitensatz() {
        const Json posten = posten_mit(Json::array({textfeld(1, "Marke")}));
        Lesestand stand = standard_stand();
        Zaehler zaehler;
        // "staffel" is set here, but both tier lists have two entries, so the posting does not
        // wait for more tiers and ends with the first read.
        const Json fakten = j(R"({"id":"__aktion__","ok":true,"streichpreis":"9,99 €","aktion_text":"-20 %","staffel":"1",)"
                              R"("staffelpreis":"5 € | 4 €","staffelmenge":"1 | 10","produktname":"Tee","marke":"Acme",)"
                              R"("gtin":"4006381333931","haendler_nr":"S-1","hersteller_nr":"M-1","inhalt":"500 g",)"
                              R"("produktbild":"https://x.test/b.jpg","seitenstatus":" ","login_sichtbar":true,)"
                              R"("konto_angemeldet":1})");
        const Entscheidung e = auswerten(stand, zaehler, posten, antwort(Json::array({lesung(1, "Acme", ".x"), fakten})), 0);
        QVERIFY(e.fertig);
        // The facts are copied unchanged, including the blank seitenstatus. Only the two flags are
        // turned into booleans: konto_angemeldet arrives as 1 and leaves as true.
        QCOMPARE(kompakt(e.ergebnisse.back()),
                 QStringLiteral(R"({"feld_id":"__aktion__","streichpreis":"9,99 €","aktion_text":"-20 %","staffel":"1",)"
                                R"("staffelpreis":"5 € | 4 €","staffelmenge":"1 | 10","produktname":"Tee","marke":"Acme",)"
                                R"("gtin":"4006381333931","haendler_nr":"S-1","hersteller_nr":"M-1","inhalt":"500 g",)"
                                R"("produktbild":"https://x.test/b.jpg","seitenstatus":" ","login_sichtbar":true,)"
                                R"("konto_angemeldet":true,"status":"ok","wert":"","zahl":null,"waehrung":null,"ausweichweg":""})"));
        // The decision has the trimmed status, so the single blank becomes empty and is not taken
        // for a message of the page.
        QCOMPARE(e.seitenstatus, QString());

        // Values of the wrong type give empty texts and false, never the raw value.
        Lesestand zweiter = standard_stand();
        // A numeric gtin is not turned into text, it is dropped. The flags accept other types by
        // their truth value: an empty text and 0 are false.
        const Json fremd = j(R"({"id":"__aktion__","marke":{"x":1},"gtin":4006381333931,"login_sichtbar":"","konto_angemeldet":0})");
        const Entscheidung f = auswerten(zweiter, zaehler, posten, antwort(Json::array({lesung(1, "Acme", ".x"), fremd})), 0);
        QCOMPARE(f.ergebnisse.back()["marke"], Json(""));
        QCOMPARE(f.ergebnisse.back()["gtin"], Json(""));
        QCOMPARE(f.ergebnisse.back()["login_sichtbar"], Json(false));
        QCOMPARE(f.ergebnisse.back()["konto_angemeldet"], Json(false));
    }

    void lange_texte_gekappt() {
        const Json posten = posten_mit(Json::array({textfeld(1, "Beschreibung")}));
        Lesestand stand = standard_stand();
        Zaehler zaehler;
        const std::string lang(50000, 'x');
        const Json liste = Json::array({Json{{"id", 1}, {"ok", true}, {"text", lang}, {"selektor", ".x"}}});
        const Entscheidung e = auswerten(stand, zaehler, posten, antwort(liste), 0);
        QVERIFY(e.fertig);
        // size() counts bytes here, which equals the number of characters because the text is
        // plain ASCII.
        QCOMPARE(e.ergebnisse[0]["wert"].get<std::string>().size(), std::size_t(20000));

        // A cut never leaves half of a character outside the basic plane.
        Lesestand zweiter = standard_stand();
        // The emoji takes two UTF-16 units and begins at the 20000th, so a plain cut at 20000
        // would keep its first half only. The whole character is dropped instead, which leaves
        // 19999.
        const std::string mit_emoji = std::string(19999, 'x') + "\xF0\x9F\x98\x80" + "yyy";
        const Json liste2 = Json::array({Json{{"id", 1}, {"ok", true}, {"text", mit_emoji}, {"selektor", ".x"}}});
        const Entscheidung f = auswerten(zweiter, zaehler, posten, antwort(liste2), 0);
        QCOMPARE(f.ergebnisse[0]["wert"], Json(std::string(19999, 'x')));
    }

    // Entries without an id belong to no field and are skipped without an error, the empty object
    // included. The field stays open as if the list had not mentioned it.
    void eintraege_ohne_id_zaehlen_nicht() {
        const Json posten = posten_mit(Json::array({textfeld(1, "Marke")}));
        Lesestand stand = standard_stand();
        Zaehler zaehler;
        const Json liste = Json::array({Json{{"ok", true}, {"text", "Ohne Id"}, {"selektor", ".x"}}, Json::object()});
        const Entscheidung e = auswerten(stand, zaehler, posten, antwort(liste), 0);
        QVERIFY(!e.fertig);
        QCOMPARE((*best(stand, Json(1)))["status"], Json("auf der Seite nicht gefunden"));
    }

    // The missing id is noticed even when the page delivered nothing, because a result is built
    // for each field on every read.
    void feld_ohne_id_ist_fehler() {
        Lesestand stand = standard_stand();
        Zaehler zaehler;
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler,
                                 auswerten(stand, zaehler, posten_mit(Json::array({Json{{"name", "Preis"}, {"ist_preis", true}}})),
                                           QVariant(), 0));
    }
};

// The evaluation needs no window, so a QCoreApplication is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestAuswertung)
#include "test_auswertung.moc"

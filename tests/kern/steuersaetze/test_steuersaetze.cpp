// The VAT-rate document: its check with a test key pair, the fetch over https, applying it to
// the VAT rules, and its stored copy that applies again at the next start.
#include "kern/signatur/dokumentweb.h"

#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "steuer/steuer.h"
#include "steuersaetze/steuersaetze.h"

#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using basis::Json;
using testdokumente::fehlerart;
constexpr auto e = testdokumente::eingabe;
constexpr auto l = testdokumente::laufzeit;

using testdokumente::Aenderung;

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

// Builds a document that passes the check once it is signed; the signature starts empty and
// signiert puts it in. The defaults 20 and 10 differ from the built-in 19 and 7, so a test can see
// whether the document was applied. The list has a padded and an empty entry: a document keeps
// them, and they go when its rules are set.
Json vat(double standard = 20.0, double ermaessigt = 10.0, Json bereiche = Json::array({" Obst ", "", "Backwaren"})) {
    return Json{{"schema", 1},
                {"produkt", "Kelvaro"},
                {"erstellt", "2026-12-01"},
                {"katalog", 4},
                {"mwst", {{"standard", standard}, {"ermaessigt", ermaessigt}, {"ermaessigte_bereiche", std::move(bereiche)}}},
                {"signatur", ""}};
}

}  // namespace

class TestSteuersaetze : public QObject {
    Q_OBJECT

    testregeln::Schluesselpaar paar;
    testregeln::Schluesselpaar fremd;
    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<db::Datenbank> datenbank;

    QString k() const { return paar.oeffentlich_hex(); }
    // The source names the test server and carries the public key of paar. One second is the limit
    // for an answer, which keeps the row with a slow server short.
    steuersaetze::Quelle quelle(const testdokumente::Dokumentweb& web) {
        steuersaetze::Quelle q;
        q.url = web.url();
        q.schluessel_hex = k();
        q.zeitlimit_ms = 1000;
        return q;
    }

private slots:
    void init() {
        steuer::regeln_setzen(steuer::RegelnZeiger());
        ordner = std::make_unique<testbib::Datenordner>();
        datenbank = std::make_unique<db::Datenbank>();
    }
    void cleanup() {
        datenbank.reset();
        ordner.reset();
        steuer::regeln_setzen(steuer::RegelnZeiger());
    }

    void pruefung_data() {
        QTest::addColumn<Aenderung>("aendern");
        QTest::addColumn<QString>("meldung");
        const QString gut = s("<kein Fehler>");
        const auto row = [](const char* name, Aenderung a, const QString& m) { QTest::newRow(name) << a << m; };
        const auto mwst = [](Aenderung a) { return [a](Json& d) { a(d["mwst"]); }; };
        row("gültig", [](Json&) {}, gut);
        row("Signierer zu viel", [](Json& d) { d["signierer"] = "x"; }, e("MwSt-Dokument hat ein unbekanntes Format."));
        row("ohne Signatur", [](Json& d) { d.erase("signatur"); }, e("MwSt-Dokument hat ein unbekanntes Format."));
        row("Schema 2", [](Json& d) { d["schema"] = 2; }, e("MwSt-Dokument gehört nicht zu Kelvaro."));
        row("Produkt groß", [](Json& d) { d["produkt"] = "KELVARO"; }, e("MwSt-Dokument gehört nicht zu Kelvaro."));
        row("erstellt leer", [](Json& d) { d["erstellt"] = ""; }, gut);
        row("erstellt 41", [](Json& d) { d["erstellt"] = std::string(41, 'x'); }, e("Erstellungsdatum des MwSt-Dokuments ist ungültig."));
        // The version must be a JSON integer: 2.0 is refused although it equals 2, and so are true
        // and "2"; 0 is refused too. The first entry spells out std::pair so that the type of the
        // list can be deduced. The lambda copies the value, because it runs later, when the loop
        // is over.
        for (const auto& [name, wert] : {std::pair{"Katalog 0", Json(0)}, {"Katalog true", Json(true)}, {"Katalog 2.0", Json(2.0)}, {"Katalog Text", Json("2")}})
            row(name, [w = wert](Json& d) { d["katalog"] = w; }, e("MwSt-Katalogversion ist ungültig."));
        row("mwst Schlüssel fehlt", mwst([](Json& m) { m.erase("ermaessigt"); }), e("MwSt-Angaben haben ein unbekanntes Format."));
        row("mwst kein Objekt", [](Json& d) { d["mwst"] = 19; }, e("MwSt-Angaben haben ein unbekanntes Format."));
        row("Standard 100", mwst([](Json& m) { m["standard"] = 100; }), gut);
        row("Standard 0", mwst([](Json& m) { m["standard"] = 0; }), gut);
        // Both ends, 0 and 100, pass as whole numbers in the rows above; 100.5 and -1 lie outside.
        // Unlike steuer::regeln_setzen, which takes the text "16.5" and replaces bad rates by
        // defaults, this check refuses text and rejects the whole document.
        for (const auto& [name, wert] : {std::pair{"Standard 100.5", Json(100.5)}, {"Standard -1", Json(-1)}, {"Standard true", Json(true)},
                                         {"Standard Text", Json("19")}, {"Standard NaN", Json(std::nan(""))}})
            row(name, mwst([w = wert](Json& m) { m["standard"] = w; }), e("MwSt-Satz „standard“ ist ungültig."));
        row("beide falsch", mwst([](Json& m) { m["standard"] = -1; m["ermaessigt"] = -1; }), e("MwSt-Satz „standard“ ist ungültig."));
        row("ermäßigt falsch", mwst([](Json& m) { m["ermaessigt"] = 101; }), e("MwSt-Satz „ermaessigt“ ist ungültig."));
        row("300 Bereiche", mwst([](Json& m) { m["ermaessigte_bereiche"] = Json(std::vector<std::string>(300, "x")); }), gut);
        row("301 Bereiche", mwst([](Json& m) { m["ermaessigte_bereiche"] = Json(std::vector<std::string>(301, "x")); }),
            e("Liste der ermäßigten Bereiche ist ungültig."));
        row("Bereich 60", mwst([](Json& m) { m["ermaessigte_bereiche"] = Json::array({std::string(60, 'b')}); }), gut);
        row("Bereich 61", mwst([](Json& m) { m["ermaessigte_bereiche"] = Json::array({std::string(61, 'b')}); }), e("Ein ermäßigter Bereich ist ungültig."));
        row("Bereich Zahl", mwst([](Json& m) { m["ermaessigte_bereiche"] = Json::array({"a", 5}); }), e("Ein ermäßigter Bereich ist ungültig."));
    }
    void pruefung() {
        QFETCH(Aenderung, aendern);
        QFETCH(QString, meldung);
        Json d = vat();
        aendern(d);
        // Signing comes after the change, so a row fails for its own fault and not for a stale
        // signature. The row that removed the field stays unsigned, since signing would put it
        // back.
        if (d.contains("signatur")) d = paar.signiert(d);
        // Success also means that the document comes back unchanged, blanks and empty entries
        // included.
        QCOMPARE(fehlerart([&] { QCOMPARE(steuersaetze::dokument_pruefen(d, k()), d); }), meldung);
    }

    void signatur_data() {
        QTest::addColumn<Aenderung>("aendern");
        QTest::addColumn<QString>("meldung");
        const auto row = [](const char* name, Aenderung a, const QString& m) { QTest::newRow(name) << a << m; };
        row("null", [](Json& d) { d["signatur"] = nullptr; }, e("MwSt-Signatur fehlt."));
        row("Zahl", [](Json& d) { d["signatur"] = 1; }, e("MwSt-Signatur fehlt."));
        row("201", [](Json& d) { d["signatur"] = std::string(201, 'A'); }, e("MwSt-Signatur fehlt."));
        // 21 is a permitted rate, so the format check has nothing to object to. Just the
        // comparison with the signed bytes can find the change, since signatur signs first and
        // alters afterwards.
        row("Wert geändert", [](Json& d) { d["mwst"]["standard"] = 21.0; }, e("MwSt-Signatur ist ungültig."));
        // 19 and 19.0 are different signed bytes; 20.00 in the text reads as 20.0.
        row("ganzzahlig statt Bruch", [](Json& d) { d["mwst"]["standard"] = 20; }, e("MwSt-Signatur ist ungültig."));
        row("mit Auffüllung", [](Json& d) { d["signatur"] = d["signatur"].get<std::string>() + "=="; }, s("<kein Fehler>"));
        row("anderer Schlüssel", [this](Json& d) { d = fremd.signiert(d); }, e("MwSt-Signatur ist ungültig."));
    }
    void signatur() {
        QFETCH(Aenderung, aendern);
        QFETCH(QString, meldung);
        Json d = paar.signiert(vat());
        aendern(d);
        QCOMPARE(fehlerart([&] { steuersaetze::dokument_pruefen(d, k()); }), meldung);
    }

    // The received text may order keys, spread blanks, write 20.00 or escape letters: the
    // canonical bytes stay the same.
    void empfangene_form_egal() {
        const Json d = paar.signiert(vat(20.0, 10.0, Json::array({"Käse"})));
        const std::string sig = d["signatur"].get<std::string>();
        // The keys stand in exactly the reverse order of vat(), inside mwst too. 2.0e1 reads as
        // 20.0 and the escape as ä, so the parsed values equal those that were signed. This works
        // only if the check rebuilds its bytes from the values and does not use the text as
        // received.
        const std::string text = "{ \"signatur\" : \"" + sig + "\", \"mwst\": {\"ermaessigte_bereiche\": [\"K\\u00e4se\"], "
                                 "\"ermaessigt\": 10.00, \"standard\": 2.0e1}, \"katalog\": 4, \"erstellt\": \"2026-12-01\", "
                                 "\"produkt\": \"Kelvaro\", \"schema\": 1 }";
        testdokumente::Dokumentweb web(s("/v1/steuersaetze"));
        web.antworten(testbib::Antwort::json(QByteArray::fromStdString(text)));
        QVERIFY(steuersaetze::laden(quelle(web)).has_value());
    }

    void laden_data() {
        using namespace testdokumente;
        QTest::addColumn<int>("fall");
        QTest::addColumn<QString>("meldung");
        const QString weg = l("MwSt-Server ist nicht erreichbar.");
        QTest::newRow("gültig") << int(gueltig) << s("<kein Fehler>");
        QTest::newRow("404") << int(nicht_da) << s("<kein Fehler>");
        QTest::newRow("500") << int(status_500) << l("MwSt-Server antwortet mit Fehler 500.");
        QTest::newRow("genau 65536 Bytes") << int(genau_grenze) << s("<kein Fehler>");
        QTest::newRow("65537 Bytes") << int(grenze_plus_eins) << e("MwSt-Dokument ist unerwartet groß.");
        QTest::newRow("langsam") << int(langsam) << weg;
        QTest::newRow("BOM") << int(mit_bom) << e("MwSt-Dokument ist kein gültiges JSON.");
        QTest::newRow("umgeleitet auf http") << int(umleitung_http) << weg;
        QTest::newRow("kein JSON") << eigen + 0 << e("MwSt-Dokument ist kein gültiges JSON.");
        QTest::newRow("Prüffehler kommt durch") << eigen + 1 << e("MwSt-Katalogversion ist ungültig.");
    }
    void laden() {
        QFETCH(int, fall);
        QFETCH(QString, meldung);
        const QString pfad = s("/v1/steuersaetze");
        testdokumente::Dokumentweb web(pfad);
        const Json d = paar.signiert(vat());
        testbib::Antwort a = testdokumente::antwort_fuer(fall, d, steuersaetze::MAX_BYTES, pfad);
        // Cases from eigen upwards belong to this test and change the prepared answer. For the
        // shared cases the difference must match neither label, so that the answer stays as
        // antwort_fuer made it.
        switch (fall - testdokumente::eigen) {
        case 0: a.koerper = "{\"schema\": 1,"; break;
        // The altered document is signed again; otherwise the message could be about the signature
        // and not the catalogue version.
        case 1: { Json f = d; f["katalog"] = 0; a.koerper = QByteArray::fromStdString(paar.signiert(f).dump()); break; }
        }
        web.antworten(a);
        // Plain http would hand over the same valid document: only https may carry it.
        web.ueber_http_anbieten(d);
        // A 404 is not among the good cases: it raises no error, but laden returns an empty result
        // and nothing is applied.
        const bool gut = fall == testdokumente::gueltig || fall == testdokumente::genau_grenze;
        std::optional<Json> geladen;
        QCOMPARE(fehlerart([&] { geladen = steuersaetze::laden(quelle(web)); }), meldung);
        // The http address must not even be asked. A fetch whose answer was then discarded could
        // give the same error message, so the counter is what tells the difference.
        if (fall == testdokumente::umleitung_http) QCOMPARE(web.http_abrufe(), 0);
        if (gut) QCOMPARE(geladen, std::optional<Json>(d));
        if (fall == testdokumente::nicht_da) QCOMPARE(geladen, std::optional<Json>());
        if (fall == testdokumente::gueltig) {
            const testbib::Anfrage r = web.letzte();
            QCOMPARE(r.kopf.wert(s("Cache-Control")), s("no-cache"));
            QVERIFY(!r.kopf.hat(s("Pragma")));
        }
        // A failed or empty update leaves the rules as they were and hands back no document.
        QCOMPARE(steuersaetze::aktualisieren_dokument(quelle(web)), gut ? std::optional<Json>(d) : std::nullopt);
        // The call above has already applied a good document. Resetting the rules makes the last
        // comparison prove that aktualisieren applies them itself: "Haushalt" goes from 19 to 20,
        // and stays at 19 in the rows without a document.
        steuer::regeln_setzen(steuer::RegelnZeiger());
        QCOMPARE(steuersaetze::aktualisieren(quelle(web)), gut);
        QCOMPARE(steuer::satz_fuer_bereich(u"Haushalt"), gut ? 20.0 : 19.0);
    }

    // Applied rules hold until the next start; the stored copy brings them back then.
    void naechster_start() {
        testdokumente::Dokumentweb web(s("/v1/steuersaetze"));
        const Json d = paar.signiert(vat(20.0, 10.0, Json::array({" Obst ", "", "Käse"})));
        web.antworten(d);
        const std::optional<Json> angewandt = steuersaetze::aktualisieren_dokument(quelle(web));
        QCOMPARE(angewandt, std::optional<Json>(d));
        steuersaetze::cache_schreiben(*datenbank, *angewandt);
        const QString gespeichert = datenbank->einstellung(steuersaetze::CACHE_SCHLUESSEL);
        // The stored text keeps " Obst " and the empty entry as they were signed. Storing the
        // cleaned list would change the signed content, and the copy would fail its check at the
        // next start. The number form 20.0 matters for the same reason.
        QCOMPARE(gespeichert,
                 s("{\"schema\": 1, \"produkt\": \"Kelvaro\", \"erstellt\": \"2026-12-01\", \"katalog\": 4, \"mwst\": "
                   "{\"standard\": 20.0, \"ermaessigt\": 10.0, \"ermaessigte_bereiche\": [\" Obst \", \"\", \"Käse\"]}, "
                   "\"signatur\": \"") + QString::fromStdString(d["signatur"].get<std::string>()) + s("\"}"));

        // A new start: the defaults, until the stored copy applies again.
        steuer::regeln_setzen(steuer::RegelnZeiger());
        QCOMPARE(steuer::satz_fuer_bereich(u"Obst"), 7.0);
        QVERIFY(steuersaetze::gespeichert_anwenden(*datenbank, k()));
        QCOMPARE(steuer::satz_fuer_bereich(u"Obst"), 10.0);
        QCOMPARE(steuer::satz_fuer_bereich(u"Käseplatte"), 10.0);
        QCOMPARE(steuer::satz_fuer_bereich(u"Haushalt"), 20.0);
        // Cleaning happened on the way into the rules: " Obst " became "obst", "Käse" became
        // "käse" and the empty entry is gone.
        QCOMPARE(steuer::regeln_holen()["ermaessigte_bereiche"], Json::array({"obst", "käse"}));

        // A copy changed by hand does not apply.
        datenbank->einstellung_setzen(steuersaetze::CACHE_SCHLUESSEL, QString(gespeichert).replace(s("20.0"), s("25.0")));
        // Without this reset the rules from the first copy would still be active, and the
        // comparison with 19 below would fail even though the altered copy was refused.
        steuer::regeln_setzen(steuer::RegelnZeiger());
        QVERIFY(!steuersaetze::gespeichert_anwenden(*datenbank, k()));
        QCOMPARE(steuer::satz_fuer_bereich(u"Haushalt"), 19.0);
        // Text that is no JSON gives false like a bad signature does; neither throws to the
        // caller.
        datenbank->einstellung_setzen(steuersaetze::CACHE_SCHLUESSEL, s("{kaputt"));
        QVERIFY(!steuersaetze::gespeichert_anwenden(*datenbank, k()));
    }

    void anwenden_ohne_dokument() {
        // No document and an empty one give false without an exception. A document with a wrong
        // signature throws instead, so a caller has to deal with both, and the rules stay as they
        // were each time.
        QVERIFY(!steuersaetze::anwenden(std::nullopt, k()));
        QVERIFY(!steuersaetze::anwenden(Json::object(), k()));
        Json d = paar.signiert(vat());
        d["mwst"]["standard"] = 50.0;
        QCOMPARE(fehlerart([&] { steuersaetze::anwenden(d, k()); }), e("MwSt-Signatur ist ungültig."));
        QCOMPARE(steuer::satz_fuer_bereich(u"Haushalt"), 19.0);
    }
};

QTEST_GUILESS_MAIN(TestSteuersaetze)
#include "test_steuersaetze.moc"

// The signed terms document: every check of the document in its order and at its limits, the
// signature over the canonical form, and the fetch over https with its caps and failures.
#include "kern/signatur/dokumentweb.h"

#include "agbdienst/agbdienst.h"
#include "basis/programm.h"

#include <QtTest>

using basis::Json;
using testdokumente::Aenderung;
using testdokumente::fehlerart;
// Both build the strings that the result of fehlerart is compared with in pruefung, signatur and
// laden, so a case pins the kind of the error as well as its wording.
constexpr auto e = testdokumente::eingabe;
constexpr auto l = testdokumente::laufzeit;

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

// Repeats a piece that may take several bytes, which the fill constructor of std::string cannot do
// with its single char. In UTF-8, mal("ä", 80) gives 160 bytes but 80 characters.
std::string mal(const char* stueck, int n) {
    std::string aus;
    for (int i = 0; i < n; ++i) aus += stueck;
    return aus;
}

// An unsigned terms document with all three information fields.
Json dokument() {
    // The signature starts out empty and is filled in by the key pair once a case has made its
    // changes. datenschutz, agb_en and datenschutz_en may be missing from a document, whereas
    // dropping stand or erstellt makes it fail.
    return Json{{"schema", 2},
                {"signierer", "agbserver"},
                {"produkt", "Kelvaro"},
                {"version", 3},
                {"stand", "21.12.2026"},
                {"aenderungshinweis", "Abschnitt 4 neu gefasst."},
                {"text", "# AGB\n\nDie Nutzung ist erlaubt.\n"},
                {"erstellt", "2026-12-21T08:00:00Z"},
                {"datenschutz", "Wir speichern nichts."},
                {"agb_en", "# Terms"},
                {"datenschutz_en", "We store nothing."},
                {"signatur", ""}};
}

// The same members, whatever their order.
bool gleich(const Json& a, const Json& b) {
    // The size check makes the one-way lookup below sufficient. Without it, an a with two members
    // would equal a b that holds the same two and a third one.
    if (!a.is_object() || !b.is_object() || a.size() != b.size()) return false;
    return std::all_of(a.items().begin(), a.items().end(), [&](const auto& m) { return b.contains(m.key()) && b.at(m.key()) == m.value(); });
}

}  // namespace

// One key pair serves the whole run, and its public half is passed to the checks explicitly. The
// cases build their own document from dokument(), so a change made in one does not reach the next.
class TestAgbdienst : public QObject {
    Q_OBJECT

    testregeln::Schluesselpaar paar;

    QString hex() const { return paar.oeffentlich_hex(); }

private slots:
    void adresse() { QVERIFY(agb::AGB_URL().endsWith(s("/v1/agb"))); }

    // The rows change the document first and sign it afterwards, so the signature fits the changed
    // content and the expected message comes from the check under test. Signing is switched off
    // where the signature itself is the subject, and for the array, which has no members to hold
    // one.
    void pruefung_data() {
        QTest::addColumn<Aenderung>("aendern");
        QTest::addColumn<bool>("signieren");
        QTest::addColumn<QString>("meldung");
        const QString gut = s("<kein Fehler>");
        const QString format = e("AGB-Datei hat ein unbekanntes Format.");
        const QString signierer = e("AGB-Datei hat einen unbekannten Signierer.");
        const QString version = e("AGB-Version ist ungültig.");
        const QString leer = e("AGB-Text ist leer oder zu groß.");
        const QString kopf = e("AGB-Kopfangaben sind zu lang.");
        const auto row = [](const char* name, Aenderung a, const QString& m, bool sig = true) { QTest::newRow(name) << a << sig << m; };
        row("vollständig", [](Json&) {}, gut);
        row("ohne Informationsfelder", [](Json& d) { d.erase("datenschutz"); d.erase("agb_en"); d.erase("datenschutz_en"); }, gut);
        row("Array", [](Json& d) { d = Json::array({1}); }, format, false);
        row("Schlüssel zu viel", [](Json& d) { d["extra"] = ""; }, format);
        row("ohne erstellt", [](Json& d) { d.erase("erstellt"); }, format);
        // Two faults at once show the order: the set of keys is judged before the schema number,
        // so the format message wins.
        row("fehlt und Schema falsch", [](Json& d) { d.erase("stand"); d["schema"] = 1; }, format);
        // A wrong schema number is reported with the signer's message, not with the one for the
        // format.
        row("Schema 1", [](Json& d) { d["schema"] = 1; }, signierer);
        // Numbers are compared by value, so 2.0 passes as 2, while the text "2" in the next row
        // does not.
        row("Schema 2.0", [](Json& d) { d["schema"] = 2.0; }, gut);
        row("Schema als Text", [](Json& d) { d["schema"] = "2"; }, signierer);
        row("fremder Signierer", [](Json& d) { d["signierer"] = "mitteilungsserver"; }, signierer);
        row("fremdes Produkt", [](Json& d) { d["produkt"] = "kelvaro"; }, e("AGB-Datei gehört nicht zu Kelvaro."));
        row("Version 0", [](Json& d) { d["version"] = 0; }, version);
        row("Version 1", [](Json& d) { d["version"] = 1; }, gut);
        // The version has to be a whole number from 1 upwards. A fraction, a text and the boolean
        // true are refused, so true does not slip through as 1.
        row("Version 1.5", [](Json& d) { d["version"] = 1.5; }, version);
        row("Version als Text", [](Json& d) { d["version"] = "3"; }, version);
        row("Version wahr", [](Json& d) { d["version"] = true; }, version);
        // The type checks of all four fields come before the text's own check.
        row("erstellt Zahl, Text leer", [](Json& d) { d["erstellt"] = 5; d["text"] = ""; }, e("AGB-Feld erstellt ist ungültig."));
        row("stand null", [](Json& d) { d["stand"] = nullptr; }, e("AGB-Feld stand ist ungültig."));
        // The no-break space U+00A0 and the ideographic space U+3000 count as blank too, so
        // trimming ASCII blanks alone would let this text pass.
        row("Text blank", [](Json& d) { d["text"] = " \n\t\u00a0\u3000"; }, leer);
        row("Text an der Grenze", [](Json& d) { d["text"] = std::string(agb::MAX_BYTES, 'a'); }, gut);
        row("Text über der Grenze", [](Json& d) { d["text"] = std::string(agb::MAX_BYTES + 1, 'a'); }, leer);
        row("Stand leer", [](Json& d) { d["stand"] = ""; d["aenderungshinweis"] = ""; }, gut);
        row("Stand 80", [](Json& d) { d["stand"] = std::string(80, 's'); }, gut);
        // These 80 characters take 160 bytes and still pass: the limit for stand counts
        // characters, not bytes.
        row("Stand 80 Umlaute", [](Json& d) { d["stand"] = mal("ä", 80); }, gut);
        row("Stand 81", [](Json& d) { d["stand"] = std::string(81, 's'); }, kopf);
        row("Hinweis 2000", [](Json& d) { d["aenderungshinweis"] = std::string(2000, 'h'); }, gut);
        row("Hinweis 2001", [](Json& d) { d["aenderungshinweis"] = std::string(2001, 'h'); }, kopf);
        row("Datenschutz null", [](Json& d) { d["datenschutz"] = nullptr; }, e("AGB-Feld datenschutz ist ungültig."));
        // An information field may be empty, unlike the main text, but null is refused because it
        // is not a text.
        row("Datenschutz leer", [](Json& d) { d["datenschutz"] = ""; }, gut);
        row("englischer Text zu groß", [](Json& d) { d["agb_en"] = std::string(agb::MAX_BYTES + 1, 'a'); }, e("AGB-Feld agb_en ist zu groß."));
        row("englischer Text an der Grenze", [](Json& d) { d["agb_en"] = std::string(agb::MAX_BYTES, 'a'); }, gut);
        // One key's two checks run before the next key is taken.
        row("zu groß vor ungültig", [](Json& d) { d["agb_en"] = std::string(agb::MAX_BYTES + 1, 'a'); d["datenschutz_en"] = 1; },
            e("AGB-Feld agb_en ist zu groß."));
        // A signature of the wrong type or over the length limit is reported as missing. One that
        // is empty or cannot be decoded gets as far as the verification and is reported as
        // invalid.
        row("Signatur 201", [](Json& d) { d["signatur"] = std::string(201, 'A'); }, e("AGB-Signatur fehlt."), false);
        row("Signatur Zahl", [](Json& d) { d["signatur"] = 7; }, e("AGB-Signatur fehlt."), false);
        row("Signatur leer", [](Json&) {}, e("AGB-Signatur ist ungültig."), false);
        row("Signatur kein base64", [](Json& d) { d["signatur"] = "@@@@"; }, e("AGB-Signatur ist ungültig."), false);
    }
    void pruefung() {
        QFETCH(Aenderung, aendern);
        QFETCH(bool, signieren);
        QFETCH(QString, meldung);
        Json d = dokument();
        aendern(d);
        if (signieren) d = paar.signiert(d);
        // The copy is taken after signing, so the last comparison shows that checking leaves its
        // argument untouched. The inner comparison shows that the result equals the document
        // passed in.
        const Json vorher = d;
        QCOMPARE(fehlerart([&] { QCOMPARE(agb::dokument_pruefen(d, hex()), d); }), meldung);
        QCOMPARE(d, vorher);
    }

    void signatur() {
        const QString falsch = e("AGB-Signatur ist ungültig.");
        const Json d = paar.signiert(dokument());
        // The padding may be given or left off.
        Json mit = d;
        mit["signatur"] = mit["signatur"].get<std::string>() + "==";
        QCOMPARE(fehlerart([&] { agb::dokument_pruefen(mit, hex()); }), s("<kein Fehler>"));
        // Key order and spacing of the received text do not matter; the values do.
        const Json neu_gelesen = Json::parse(" {\"version\" : 3,\n" + d.dump(2).substr(1));
        // The parsed text has "version" twice, in front and at its usual place. Both are 3, so the
        // repeated key changes the order but not the content.
        QCOMPARE(fehlerart([&] { agb::dokument_pruefen(neu_gelesen, hex()); }), s("<kein Fehler>"));
        Json anders = d;
        anders["text"] = "# AGB\n\nDie Nutzung ist erlaubt!\n";
        QCOMPARE(fehlerart([&] { agb::dokument_pruefen(anders, hex()); }), falsch);
        Json ohne = d;
        // Leaving out an information field is allowed by the key check, so here it is the
        // signature that has to notice the missing member.
        ohne.erase("datenschutz_en");
        QCOMPARE(fehlerart([&] { agb::dokument_pruefen(ohne, hex()); }), falsch);
        // Another key's signature, e.g. the build's own against a test document.
        QCOMPARE(fehlerart([&] { agb::dokument_pruefen(d); }), falsch);
        // This signature is well formed and fits the document, but it was made with another
        // private key than the one hex() belongs to.
        testregeln::Schluesselpaar fremd;
        QCOMPARE(fehlerart([&] { agb::dokument_pruefen(fremd.signiert(dokument()), hex()); }), falsch);
        // The result keeps its signature and passes again.
        const Json ergebnis = agb::dokument_pruefen(d, hex());
        QVERIFY(ergebnis.contains("signatur"));
        QCOMPARE(agb::dokument_pruefen(ergebnis, hex()), d);
    }

    // The cases below eigen are answers the shared helper prepares. Those written as eigen + n are
    // finished in the switch of laden, so both places must keep the same numbers.
    void laden_data() {
        using namespace testdokumente;
        QTest::addColumn<int>("fall");
        QTest::addColumn<QString>("meldung");
        // Faults in the content end in this one message. The extra key, for example, yields the
        // format message in pruefung but this one when the document is fetched.
        const QString ungueltig = e("AGB-Datei ist ungültig.");
        const QString weg = l("AGB-Server ist nicht erreichbar.");
        const QString gross = e("AGB-Datei ist unerwartet groß.");
        QTest::newRow("gültig") << int(gueltig) << s("<kein Fehler>");
        // A 404 is no error: laden then returns an empty optional, which the test checks
        // separately.
        QTest::newRow("404") << int(nicht_da) << s("<kein Fehler>");
        QTest::newRow("500") << int(status_500) << l("AGB-Server antwortet mit Fehler 500.");
        QTest::newRow("genau 262144 Bytes") << int(genau_grenze) << s("<kein Fehler>");
        QTest::newRow("262145 Bytes") << int(grenze_plus_eins) << gross;
        QTest::newRow("262145 angekündigt") << int(angekuendigt_plus_eins) << gross;
        QTest::newRow("langsam") << int(langsam) << weg;
        QTest::newRow("abgebrochen") << int(abgebrochen) << weg;
        QTest::newRow("BOM") << int(mit_bom) << ungueltig;
        QTest::newRow("umgeleitet auf http") << int(umleitung_http) << weg;
        QTest::newRow("Prüffehler") << eigen + 0 << ungueltig;
        QTest::newRow("falsche Signatur") << eigen + 1 << ungueltig;
        QTest::newRow("kein UTF-8") << eigen + 2 << ungueltig;
        QTest::newRow("leerer Körper") << eigen + 3 << ungueltig;
        QTest::newRow("doppelter Schlüssel, letzter gilt") << eigen + 4 << s("<kein Fehler>");
    }
    void laden() {
        QFETCH(int, fall);
        QFETCH(QString, meldung);
        const QString pfad = s("/v1/agb");
        testdokumente::Dokumentweb web(pfad);
        const Json d = paar.signiert(dokument());
        testbib::Antwort a = testdokumente::antwort_fuer(fall, d, agb::MAX_BYTES, pfad);
        // Shared cases match no label here and keep the prepared answer as it is.
        switch (fall - testdokumente::eigen) {
        // The extra key is signed again, so the signature is valid and the set of keys is what
        // gets the document refused.
        case 0: { Json f = d; f["extra"] = 1; a.koerper = QByteArray::fromStdString(paar.signiert(f).dump()); break; }
        // The version changes after signing and is not signed again, so the form is right and the
        // signature is not.
        case 1: { Json f = d; f["version"] = 4; a.koerper = QByteArray::fromStdString(f.dump()); break; }
        // The bytes FF and FE never occur in valid UTF-8.
        case 2: a.koerper.replace("Nutzung", "Nutz\xff\xfeng"); break;
        case 3: a.koerper.clear(); break;
        // A forged first "version" is overridden by the signed last one.
        case 4: a.koerper.insert(1, "\"version\":99,"); break;
        }
        web.antworten(a);
        // Plain http would hand over the same valid document: only https may carry it.
        web.ueber_http_anbieten(d);
        agb::Quelle q;
        q.url = web.url();
        q.schluessel_hex = hex();
        // One second keeps the slow case short while leaving the local server time to answer the
        // others.
        q.zeitlimit_ms = 1000;
        // It stays empty when laden throws as well as on a 404, so the message is compared first.
        std::optional<Json> geladen;
        QCOMPARE(fehlerart([&] { geladen = agb::laden(q); }), meldung);
        // The plain http side offers a valid document, so the message alone would not prove that
        // nothing was requested there; the counter does.
        if (fall == testdokumente::umleitung_http) QCOMPARE(web.http_abrufe(), 0);
        if (fall == testdokumente::nicht_da) QVERIFY(!geladen);
        // In the case with the doubled key this also proves that version 3 was taken and not 99.
        if (meldung == s("<kein Fehler>") && fall != testdokumente::nicht_da) QVERIFY(geladen && gleich(*geladen, d));
        if (fall == testdokumente::gueltig) {
            const testbib::Anfrage r = web.letzte();
            QCOMPARE(r.kopf.wert(s("Accept")), s("application/json"));
            QCOMPARE(r.kopf.wert(s("Cache-Control")), s("no-cache"));
            QCOMPARE(r.kopf.wert(s("Pragma")), s("no-cache"));
            QCOMPARE(r.kopf.wert(s("User-Agent")), s("Kelvaro/") + basis::VERSION);
        }
    }
};

// Runs the tests with a QCoreApplication and without a GUI. The moc file has to be included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestAgbdienst)
#include "test_agbdienst.moc"

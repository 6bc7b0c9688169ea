// The notices: the document check for both schemas and their keys, the ISO dates, the active
// notices of a day and a version in their order, and the fetch over https.
#include "kern/signatur/dokumentweb.h"

#include "basis/programm.h"
#include "mitteilungen/mitteilungen.h"

#include <QtTest>

#include <functional>

using basis::Json;
using testdokumente::fehlerart;
// Inside ids and aktive a local Json is also called e and hides this one, so an expected message
// can't be built there.
constexpr auto e = testdokumente::eingabe;
constexpr auto l = testdokumente::laufzeit;

using testdokumente::Aenderung;

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

// Gives a notice that passes the check as it stands: the key set is complete, since a missing key
// such as link is refused, and the empty link and version bounds set no limit. Tests then spoil
// one value at a time.
Json eintrag(const char* id, const char* wichtigkeit = "info", const char* von = "2026-12-01", const char* bis = "2026-12-31") {
    return Json{{"id", id},   {"titel", "Wartung"}, {"text", "Am Sonntag ist der Dienst kurz weg."},
                {"wichtigkeit", wichtigkeit}, {"von", von}, {"bis", bis},
                {"link", ""}, {"min_version", ""}, {"max_version", ""}};
}

// Builds an unsigned document. The signer goes into schema 2 alone, because schema 1 refuses it as
// an unknown key.
Json dokument(int schema, Json liste = Json::array({eintrag("a")})) {
    Json d{{"schema", schema}};
    if (schema == 2) d["signierer"] = "mitteilungsserver";
    d["produkt"] = "Kelvaro";
    d["erstellt"] = "2026-12-01";
    d["mitteilungen"] = std::move(liste);
    // Stays empty until a test passes the document through signiert.
    d["signatur"] = "";
    return d;
}

// Keeps the order of the list, so comparing the result also checks sorting. An id that is not a
// string makes get throw.
QStringList ids(const Json& liste) {
    QStringList aus;
    for (const Json& e : liste) aus << QString::fromStdString(e["id"].get<std::string>());
    return aus;
}

}  // namespace

// Qt Test runs the private slots in turn and calls a slot with the suffix _data first, to supply
// the rows for the slot of the same name. The two key pairs are shared by the tests.
class TestMitteilungen : public QObject {
    Q_OBJECT

    testregeln::Schluesselpaar update;
    testregeln::Schluesselpaar notiz;

    // The order matters: the update key comes first and verifies schema 1, the notiz key second
    // and verifies schema 2.
    mitteilungen::Schluessel schluessel() const { return {update.oeffentlich_hex(), notiz.oeffentlich_hex()}; }

private slots:
    void datum_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("gut");
        QTest::newRow("Kalender") << s("2026-12-01") << true;
        QTest::newRow("Grundform") << s("20261201") << true;
        QTest::newRow("Schalttag") << s("2028-02-29") << true;
        // 2026 is not divisible by four, so February ends on the 28th; 2028 in the row above is a
        // leap year.
        QTest::newRow("kein Schalttag") << s("2026-02-29") << false;
        QTest::newRow("Monat 13") << s("2026-13-01") << false;
        QTest::newRow("Jahr 0") << s("0000-01-01") << false;
        QTest::newRow("Jahr 1") << s("0001-01-01") << true;
        QTest::newRow("Woche mit Tag") << s("2026-W05-3") << true;
        QTest::newRow("Woche kurz") << s("2026W053") << true;
        // A week without a day counts as a date too, so a text that passes need not name a single
        // day.
        QTest::newRow("Woche ohne Tag") << s("2026-W05") << true;
        // 2026 begins on a Thursday and therefore has 53 ISO weeks. 2027 begins on a Friday and
        // has 52, so the same week number is refused there.
        QTest::newRow("Woche 53 in 2026") << s("2026-W53") << true;
        QTest::newRow("Woche 53 in 2027") << s("2027-W53") << false;
        QTest::newRow("Tag 8") << s("2026-W05-8") << false;
        // The hyphens must be used throughout or left out throughout; one of two is refused.
        QTest::newRow("gemischt") << s("2026-1201") << false;
        QTest::newRow("Uhrzeit") << s("2026-12-01T00:00") << false;
        QTest::newRow("leer") << QString() << false;
    }
    void datum() {
        QFETCH(QString, text);
        QFETCH(bool, gut);
        QCOMPARE(mitteilungen::ist_iso_datum(text), gut);
    }

    void pruefung_data() {
        QTest::addColumn<int>("schema");
        QTest::addColumn<Aenderung>("aendern");
        QTest::addColumn<QString>("meldung");
        const QString gut = s("<kein Fehler>");
        // The parameter type turns a row's lambda into an Aenderung. Streamed directly, the lambda
        // would have its own type and not fit the column.
        const auto row = [](const char* name, int schema, Aenderung a, const QString& m) { QTest::newRow(name) << schema << a << m; };
        // Lifts a change of one notice to a change of the document, applied to its first notice.
        // The inner lambda captures a by value because it outlives this call.
        const auto erste = [](Aenderung a) { return [a](Json& d) { a(d["mitteilungen"][0]); }; };
        row("Schema 1", 1, [](Json&) {}, gut);
        row("Schema 2", 2, [](Json&) {}, gut);
        row("leere Liste", 2, [](Json& d) { d["mitteilungen"] = Json::array(); }, gut);
        // An array can't carry a signature, so pruefung leaves this one unsigned and the format
        // must be refused first.
        row("kein Objekt", 2, [](Json& d) { d = Json::array(); }, e("Mitteilungsdatei hat ein unbekanntes Format."));
        row("Schema 1 mit Signierer", 1, [](Json& d) { d["signierer"] = "mitteilungsserver"; }, e("Mitteilungsdatei hat ein unbekanntes Format."));
        row("Schema 3", 2, [](Json& d) { d["schema"] = 3; }, e("Mitteilungsdatei hat einen unbekannten Signierer."));
        row("Schema 2 fremder Signierer", 2, [](Json& d) { d["signierer"] = "konfigserver"; }, e("Mitteilungsdatei hat einen unbekannten Signierer."));
        // The missing signer is reported as such and not as a wrong key set, unlike the surplus
        // signer in schema 1 above.
        row("Schema 2 ohne Signierer", 2, [](Json& d) { d.erase("signierer"); }, e("Mitteilungsdatei hat einen unbekannten Signierer."));
        row("Schlüssel zu viel", 1, [](Json& d) { d["extra"] = 1; }, e("Mitteilungsdatei hat ein unbekanntes Format."));
        row("fremdes Produkt", 1, [](Json& d) { d["produkt"] = "Halvexa"; }, e("Mitteilungsdatei gehört nicht zu Kelvaro."));
        row("erstellt 41", 1, [](Json& d) { d["erstellt"] = std::string(41, '1'); }, e("Erstellungsdatum der Mitteilungen ist ungültig."));
        // The ids run from 0 to 19 because a repeated id would be refused for itself and hide the
        // count being tested.
        row("20 Mitteilungen", 1, [](Json& d) { d["mitteilungen"] = Json::array(); for (int i = 0; i < 20; ++i) d["mitteilungen"].push_back(eintrag(std::to_string(i).c_str())); }, gut);
        row("21 Mitteilungen", 1, [](Json& d) { d["mitteilungen"] = Json::array(); for (int i = 0; i < 21; ++i) d["mitteilungen"].push_back(eintrag(std::to_string(i).c_str())); },
            e("Zu viele oder ungültige Mitteilungen."));
        row("ohne link", 1, erste([](Json& m) { m.erase("link"); }), e("Eine Mitteilung hat ein unbekanntes Format."));
        row("doppelte id", 1, [](Json& d) { d["mitteilungen"].push_back(eintrag("a")); }, e("Mitteilungskennung ist ungültig."));
        row("id 80", 1, erste([](Json& m) { m["id"] = std::string(80, 'i'); }), gut);
        row("id 81", 1, erste([](Json& m) { m["id"] = std::string(81, 'i'); }), e("Mitteilungskennung ist ungültig."));
        row("Titel blank", 1, erste([](Json& m) { m["titel"] = "   "; }), e("Mitteilungstitel ist ungültig."));
        row("Titel 120", 1, erste([](Json& m) { m["titel"] = std::string(120, 't'); }), gut);
        // The trailing blank counts: 120 letters and one blank make 121, over the limit. A title
        // of blanks alone is refused as well, so blanks add to the length but don't make a title.
        row("Titel 121 mit Blank", 1, erste([](Json& m) { m["titel"] = std::string(120, 't') + " "; }), e("Mitteilungstitel ist ungültig."));
        row("Text leer", 1, erste([](Json& m) { m["text"] = ""; }), e("Mitteilungstext ist ungültig."));
        row("Wichtigkeit", 1, erste([](Json& m) { m["wichtigkeit"] = "Info"; }), e("Wichtigkeit einer Mitteilung ist ungültig."));
        // The end date is valid, so the refusal must come from the start: 2027 has no 29 February.
        row("29. Februar", 1, erste([](Json& m) { m["von"] = "2027-02-29"; m["bis"] = "2027-03-01"; }), e("Gültigkeitsdatum einer Mitteilung ist ungültig."));
        row("von nach bis", 1, erste([](Json& m) { m["von"] = "2026-12-02"; m["bis"] = "2026-12-01"; }), e("Gültigkeitszeitraum einer Mitteilung ist ungültig."));
        row("von gleich bis", 1, erste([](Json& m) { m["von"] = "2026-12-02"; m["bis"] = "2026-12-02"; }), gut);
        // No bound is written as an empty string; null is not accepted in its place.
        row("Grenze null", 1, erste([](Json& m) { m["min_version"] = nullptr; }), e("Versionsgrenze einer Mitteilung ist ungültig."));
        row("Grenze 1.2", 1, erste([](Json& m) { m["max_version"] = "1.2"; }), e("Ungültige Versionsnummer in einer Mitteilung."));
        row("Link http", 1, erste([](Json& m) { m["link"] = "http://kelvaro.de/x"; }), e("Mitteilungslink muss eine HTTPS-Adresse sein."));
        row("Link HTTPS", 1, erste([](Json& m) { m["link"] = "HTTPS://kelvaro.de/x"; }), gut);
        // With one slash the address has no host part at all; with three, in the next row, the
        // host part is there but empty. Both must fail although the scheme is right.
        row("Link ohne Host", 1, erste([](Json& m) { m["link"] = "https:/x"; }), e("Mitteilungslink muss eine HTTPS-Adresse sein."));
        row("Link leerer Host", 1, erste([](Json& m) { m["link"] = "https:///x"; }), e("Mitteilungslink muss eine HTTPS-Adresse sein."));
        // The start of the address has 13 characters, and 13 + 488 = 501. The address is otherwise
        // well formed, so the length decides, with a message of its own.
        row("Link 501", 1, erste([](Json& m) { m["link"] = "https://k.de/" + std::string(488, 'x'); }), e("Link einer Mitteilung ist ungültig."));
        // The row's name matters: pruefung doesn't sign rows whose name starts with "Signatur",
        // which keeps this overlong string in place.
        row("Signatur 201", 1, [](Json& d) { d["signatur"] = std::string(201, 'A'); }, e("Mitteilungssignatur fehlt."));
    }
    void pruefung() {
        QFETCH(int, schema);
        QFETCH(Aenderung, aendern);
        QFETCH(QString, meldung);
        Json d = dokument(schema);
        aendern(d);
        // Goes by the row's name, so a new row whose name starts this way would also go unsigned.
        const bool sig_zeile = QByteArray(QTest::currentDataTag()).startsWith("Signatur");
        // Signing comes after the change, so the signature fits the altered content and the
        // refusal comes from the rule under test. The key follows the row's schema column, not the
        // document: the row "Schema 3" is signed with notiz.
        if (d.is_object() && !sig_zeile) d = (schema == 1 ? update : notiz).signiert(d);
        // An accepted document must come back unchanged. For a refused one the call throws before
        // the inner comparison, and fehlerart turns the error into the text compared with meldung.
        QCOMPARE(fehlerart([&] { QCOMPARE(mitteilungen::dokument_pruefen(d, schluessel()), d); }), meldung);
    }

    // Each schema verifies only with its own key; its signed bytes include the signer.
    void schluessel_je_schema() {
        const QString falsch = e("Mitteilungssignatur ist ungültig.");
        QCOMPARE(fehlerart([&] { mitteilungen::dokument_pruefen(notiz.signiert(dokument(1)), schluessel()); }), falsch);
        QCOMPARE(fehlerart([&] { mitteilungen::dokument_pruefen(update.signiert(dokument(2)), schluessel()); }), falsch);
        Json d = notiz.signiert(dokument(2));
        // Changed after signing, so the right key no longer verifies the content.
        d["mitteilungen"][0]["text"] = "Anders";
        QCOMPARE(fehlerart([&] { mitteilungen::dokument_pruefen(d, schluessel()); }), falsch);
    }

    void aktive_data() {
        QTest::addColumn<QString>("heute");
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("max");
        QTest::addColumn<bool>("aktiv");
        QTest::newRow("erster Tag") << s("2026-12-01") << QString() << QString() << true;
        QTest::newRow("letzter Tag") << s("2026-12-31") << QString() << QString() << true;
        QTest::newRow("Tag danach") << s("2027-01-01") << QString() << QString() << false;
        QTest::newRow("Tag davor") << s("2026-11-30") << QString() << QString() << false;
        QTest::newRow("Grenzen gleich") << s("2026-12-05") << s("0.9.3") << s("0.9.3.0") << true;
        QTest::newRow("max älter") << s("2026-12-05") << QString() << s("0.9.2") << false;
        // Parts compare as numbers: 10 is greater than 9, so 0.9.3 is too old. Compared as text,
        // "0.10.0" would sort before "0.9.3" and the notice would show.
        QTest::newRow("min neuer") << s("2026-12-05") << s("0.10.0") << QString() << false;
        // Contradictory bounds are no error; the notice simply doesn't show.
        QTest::newRow("min größer als max") << s("2026-12-05") << s("1.0.0") << s("0.1.0") << false;
    }
    void aktive() {
        QFETCH(QString, heute);
        QFETCH(QString, min);
        QFETCH(QString, max);
        QFETCH(bool, aktiv);
        Json e = eintrag("a");
        e["min_version"] = min.toStdString();
        e["max_version"] = max.toStdString();
        // The cast gives both sides the same type, which QCOMPARE needs.
        QCOMPARE(mitteilungen::aktive(Json::array({e}), heute, s("0.9.3")).size(), size_t(aktiv ? 1 : 0));
    }

    // Importance sorts first, then the earlier end date, then the id. w1 and w2 both end on 5
    // January and are given in reverse, so the id decides; w0 has the smallest id but ends a day
    // later and follows them. i ends first of all, yet comes last as mere info.
    void reihenfolge() {
        const Json liste = Json::array({eintrag("i", "info", "2026-12-01", "2027-01-01"),
                                        eintrag("k", "kritisch", "2026-12-01", "2027-01-10"),
                                        eintrag("w2", "warnung", "2026-12-01", "2027-01-05"),
                                        eintrag("w1", "warnung", "2026-12-01", "2027-01-05"),
                                        eintrag("w0", "warnung", "2026-12-01", "2027-01-06")});
        QCOMPARE(ids(mitteilungen::aktive(liste, s("2026-12-24"), s("0.9.3"))), (QStringList{"k", "w1", "w2", "w0", "i"}));
        // The program's own version is checked too, even though none of these notices sets a
        // bound.
        QCOMPARE(fehlerart([&] { mitteilungen::aktive(liste, s("2026-12-24"), s("0.9")); }),
                 e("Ungültige Versionsnummer in einer Mitteilung."));
    }

    void laden_data() {
        using namespace testdokumente;
        QTest::addColumn<int>("fall");
        QTest::addColumn<QString>("meldung");
        const QString ungueltig = e("Mitteilungsdatei ist ungültig.");
        const QString weg = l("Mitteilungsserver ist nicht erreichbar.");
        QTest::newRow("gültig") << int(gueltig) << s("<kein Fehler>");
        // A server without a notices file is no error: laden then returns an empty list.
        QTest::newRow("404") << int(nicht_da) << s("<kein Fehler>");
        QTest::newRow("500") << int(status_500) << l("Mitteilungsserver antwortet mit Fehler 500.");
        QTest::newRow("genau 262144 Bytes") << int(genau_grenze) << s("<kein Fehler>");
        QTest::newRow("262145 Bytes") << int(grenze_plus_eins) << e("Mitteilungsdatei ist unerwartet groß.");
        QTest::newRow("262145 angekündigt") << int(angekuendigt_plus_eins) << e("Mitteilungsdatei ist unerwartet groß.");
        QTest::newRow("langsam") << int(langsam) << weg;
        QTest::newRow("abgebrochen") << int(abgebrochen) << weg;
        QTest::newRow("BOM") << int(mit_bom) << ungueltig;
        QTest::newRow("umgeleitet auf http") << int(umleitung_http) << weg;
        // laden replaces the detailed message of dokument_pruefen with this general one.
        QTest::newRow("Prüffehler") << eigen + 0 << ungueltig;
        QTest::newRow("doppelter Schlüssel, letzter gilt") << eigen + 1 << s("<kein Fehler>");
    }
    void laden() {
        QFETCH(int, fall);
        QFETCH(QString, meldung);
        const QString pfad = s("/v1/mitteilungen");
        testdokumente::Dokumentweb web(pfad);
        const Json d = notiz.signiert(dokument(2, Json::array({eintrag("a"), eintrag("b", "kritisch")})));
        testbib::Antwort a = testdokumente::antwort_fuer(fall, d, mitteilungen::MAX_BYTES, pfad);
        // The cases from eigen on belong to this test and alter the prepared answer; the shared
        // ones match no label and keep it.
        switch (fall - testdokumente::eigen) {
        // Signed again after the change, so the check fails on the importance and not on the
        // signature.
        case 0: { Json f = d; f["mitteilungen"][0]["wichtigkeit"] = "hoch"; a.koerper = QByteArray::fromStdString(notiz.signiert(f).dump()); break; }
        // A forged first "produkt" is overridden by the signed last one.
        case 1: a.koerper.insert(1, "\"produkt\":\"Fremd\","); break;
        }
        web.antworten(a);
        // Plain http would hand over the same valid document: only https may carry it.
        web.ueber_http_anbieten(d);
        mitteilungen::Quelle q;
        q.url = web.url();
        q.schluessel = schluessel();
        q.zeitlimit_ms = 1000;
        // This day lies within the default period of eintrag, so both notices are active.
        q.heute = s("2026-12-10");
        q.version = s("0.9.3");
        Json geladen;
        QCOMPARE(fehlerart([&] { geladen = mitteilungen::laden(q); }), meldung);
        // The redirect must be refused before a request goes out over http, not after the answer
        // has come.
        if (fall == testdokumente::umleitung_http) QCOMPARE(web.http_abrufe(), 0);
        if (fall == testdokumente::nicht_da) QCOMPARE(geladen, Json::array());
        // The document lists a before b; the critical b comes first because laden also selects and
        // sorts the active notices.
        if (meldung == s("<kein Fehler>") && fall != testdokumente::nicht_da) QCOMPARE(ids(geladen), (QStringList{"b", "a"}));
        if (fall == testdokumente::gueltig) {
            const testbib::Anfrage r = web.letzte();
            QCOMPARE(r.kopf.wert(s("Cache-Control")), s("no-cache"));
            QCOMPARE(r.kopf.wert(s("Pragma")), s("no-cache"));
            QCOMPARE(r.kopf.wert(s("User-Agent")), s("Kelvaro/") + basis::VERSION);
        }
    }
};

// Supplies main with an application object but no GUI, so the tests run without a display.
QTEST_GUILESS_MAIN(TestMitteilungen)
#include "test_mitteilungen.moc"

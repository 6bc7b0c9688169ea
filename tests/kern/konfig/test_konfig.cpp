// The remote configuration: its check with a test key pair, the stored copy verified at every
// read (and its exact stored bytes), the version obligation, and the fetch over https.
#include "kern/signatur/dokumentweb.h"

#include "basis/programm.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "konfig/konfig.h"

#include <QtTest>

#include <functional>
#include <memory>

using basis::Json;
using testdokumente::fehlerart;
// Short names for the tables below; what these two return is compared directly with the result of
// fehlerart.
constexpr auto e = testdokumente::eingabe;
constexpr auto l = testdokumente::laufzeit;

using testdokumente::Aenderung;

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

// Builds the document with its nine members and an empty signature; a test has to pass it through
// signiert to make it valid. The order of the members matters, because gespeicherte_form compares
// the stored text character by character. Empty versions stand for no restriction.
Json konfig_dokument(const char* min = "", const char* empfohlen = "", bool vollpaket = false) {
    return Json{{"schema", 2},
                {"signierer", "konfigserver"},
                {"produkt", "Kelvaro"},
                {"erstellt", "2026-12-01T10:00:00Z"},
                {"min_version", min},
                {"empfohlene_version", empfohlen},
                {"update_hinweis", "Bitte „bald“ aktualisieren."},
                {"vollpaket_erlaubt", vollpaket},
                {"signatur", ""}};
}

}  // namespace

// Both key pairs live as long as the test object, while folder and database are renewed around
// every test function and every data row. Documents signed by paar are checked against its public
// half, k(), and must pass unless altered; those signed by fremd must fail.
class TestKonfig : public QObject {
    Q_OBJECT

    testregeln::Schluesselpaar paar;
    // Signs documents that are well formed in every respect but the key; its public half is not
    // used for checking anywhere here.
    testregeln::Schluesselpaar fremd;
    std::unique_ptr<testbib::Datenordner> ordner;
    // Declared after the folder, so that implicit destruction also takes the database first, as
    // cleanup does.
    std::unique_ptr<db::Datenbank> datenbank;

    // Dereferences without a check, so it may be used only between init and cleanup.
    db::Datenbank& db() { return *datenbank; }
    QString k() const { return paar.oeffentlich_hex(); }

private slots:
    // Qt Test calls this before each data row as well, so a copy stored by one row cannot
    // influence the next.
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        datenbank = std::make_unique<db::Datenbank>();
    }
    // The reverse of init: the database goes while its folder still exists, since an open file
    // could keep the folder from being deleted.
    void cleanup() {
        datenbank.reset();
        ordner.reset();
    }

    // Each row changes the document before it is signed. The signature therefore fits the changed
    // content, and the expected message comes from the content checks alone.
    void pruefung_data() {
        QTest::addColumn<Aenderung>("aendern");
        QTest::addColumn<QString>("meldung");
        // Taking the change as Aenderung converts each lambda to the declared column type;
        // streamed directly, every lambda would be a type of its own and not match the column.
        const auto row = [](const char* name, Aenderung a, const QString& m) { QTest::newRow(name) << a << m; };
        // The text fehlerart gives when the call throws nothing, which lets success and failure
        // share one column.
        const QString gut = s("<kein Fehler>");
        row("gültig", [](Json&) {}, gut);
        // An empty creation time passes while null further down does not: the field has to be a
        // string but may be blank.
        row("erstellt leer", [](Json& d) { d["erstellt"] = ""; }, gut);
        // The set of members is fixed: one too many gives the same message as one missing, and so
        // does a document that is no object.
        row("zehnter Schlüssel", [](Json& d) { d["neu"] = 1; }, e("Konfigurationsdatei hat ein unbekanntes Format."));
        row("ohne Signierer", [](Json& d) { d.erase("signierer"); }, e("Konfigurationsdatei hat ein unbekanntes Format."));
        row("kein Objekt", [](Json& d) { d = Json::array(); }, e("Konfigurationsdatei hat ein unbekanntes Format."));
        // A wrong schema number shares the signer's message, so the text does not tell the two
        // apart.
        row("Schema 1", [](Json& d) { d["schema"] = 1; }, e("Konfigurationsdatei hat einen unbekannten Signierer."));
        row("fremder Signierer", [](Json& d) { d["signierer"] = "agbserver"; }, e("Konfigurationsdatei hat einen unbekannten Signierer."));
        // The product name is compared with regard to case.
        row("fremdes Produkt", [](Json& d) { d["produkt"] = "KELVARO"; }, e("Konfigurationsdatei gehört nicht zu Kelvaro."));
        row("Hinweis als Zahl", [](Json& d) { d["update_hinweis"] = 3; }, e("Konfig-Feld update_hinweis ist ungültig."));
        // Both fields have the wrong type and the message names min_version, which pins down the
        // order in which fields are checked.
        row("min_version vor erstellt", [](Json& d) { d["min_version"] = 1; d["erstellt"] = 2; }, e("Konfig-Feld min_version ist ungültig."));
        row("erstellt null", [](Json& d) { d["erstellt"] = nullptr; }, e("Konfig-Feld erstellt ist ungültig."));
        // Only a real boolean counts. 0, 1 and the text "false" are all refused and not converted.
        row("Vollpaket 0", [](Json& d) { d["vollpaket_erlaubt"] = 0; }, e("Konfig-Feld vollpaket_erlaubt ist ungültig."));
        row("Vollpaket 1", [](Json& d) { d["vollpaket_erlaubt"] = 1; }, e("Konfig-Feld vollpaket_erlaubt ist ungültig."));
        row("Vollpaket Text", [](Json& d) { d["vollpaket_erlaubt"] = "false"; }, e("Konfig-Feld vollpaket_erlaubt ist ungültig."));
    }
    void pruefung() {
        QFETCH(Aenderung, aendern);
        QFETCH(QString, meldung);
        Json d = konfig_dokument();
        aendern(d);
        // The array from the "kein Objekt" row has no member to hold a signature, so it goes into
        // the check unsigned.
        if (d.is_object()) d = paar.signiert(d);
        // The inner comparison expects the document back unchanged. On failure it leaves only the
        // lambda, but the failure is recorded all the same.
        QCOMPARE(fehlerart([&] { QCOMPARE(konfig::dokument_pruefen(d, k()), d); }), meldung);
    }

    // The reverse of pruefung_data: here the change is made after signing, so the content stays
    // well formed and the signature is what fails.
    void signatur_data() {
        QTest::addColumn<Aenderung>("aendern");
        QTest::addColumn<QString>("meldung");
        const auto row = [](const char* name, Aenderung a, const QString& m) { QTest::newRow(name) << a << m; };
        row("geändert", [](Json& d) { d["vollpaket_erlaubt"] = true; }, e("Konfig-Signatur ist ungültig."));
        // An empty string counts as a signature that does not verify, while null and a text of 201
        // characters count as no signature at all.
        row("leer", [](Json& d) { d["signatur"] = ""; }, e("Konfig-Signatur ist ungültig."));
        row("201 Zeichen", [](Json& d) { d["signatur"] = std::string(201, 'A'); }, e("Konfig-Signatur fehlt."));
        row("null", [](Json& d) { d["signatur"] = nullptr; }, e("Konfig-Signatur fehlt."));
        // Two trailing padding characters are tolerated: the text differs from what signiert wrote
        // and still verifies.
        row("mit Auffüllung", [](Json& d) { d["signatur"] = d["signatur"].get<std::string>() + "=="; }, s("<kein Fehler>"));
    }
    void signatur() {
        QFETCH(Aenderung, aendern);
        QFETCH(QString, meldung);
        Json d = paar.signiert(konfig_dokument());
        aendern(d);
        QCOMPARE(fehlerart([&] { konfig::dokument_pruefen(d, k()); }), meldung);
        // Verified with the notices key only: the update key (or any other) does not do.
        QCOMPARE(fehlerart([&] { konfig::dokument_pruefen(fremd.signiert(konfig_dokument()), k()); }),
                 e("Konfig-Signatur ist ungültig."));
    }

    // The stored copy keeps the received order, ", " and ": ", and non-ASCII as it is.
    void gespeicherte_form() {
        // Both versions are filled in, so the getters below cannot pass by returning the empty
        // strings they give without a valid copy.
        const Json d = paar.signiert(konfig_dokument("0.9.0", "1.0.0", true));
        konfig::cache_schreiben(db(), d);
        const QString erwartet =
            s("{\"schema\": 2, \"signierer\": \"konfigserver\", \"produkt\": \"Kelvaro\", \"erstellt\": \"2026-12-01T10:00:00Z\", "
              "\"min_version\": \"0.9.0\", \"empfohlene_version\": \"1.0.0\", \"update_hinweis\": \"Bitte „bald“ aktualisieren.\", "
              "\"vollpaket_erlaubt\": true, \"signatur\": \"") +
            QString::fromStdString(d["signatur"].get<std::string>()) + s("\"}");
        // Compares the raw setting before anything parses it; a comparison of parsed documents
        // would miss changed spacing or escaped characters. The signature is taken from the
        // document because it depends on the key pair.
        QCOMPARE(db().einstellung(konfig::CACHE_SCHLUESSEL), erwartet);
        QCOMPARE(konfig::_cache(db(), k()), std::optional<Json>(d));
        QCOMPARE(konfig::min_version(db(), k()), s("0.9.0"));
        QCOMPARE(konfig::empfohlene_version(db(), k()), s("1.0.0"));
        QCOMPARE(konfig::update_hinweis(db(), k()), s("Bitte „bald“ aktualisieren."));
        QCOMPARE(konfig::vollpaket_erlaubt(db(), k()), true);

        // Nothing or an empty record writes nothing.
        konfig::cache_schreiben(db(), std::nullopt);
        konfig::cache_schreiben(db(), Json::object());
        // The earlier copy must survive both calls: an empty result neither overwrites nor clears
        // it.
        QCOMPARE(db().einstellung(konfig::CACHE_SCHLUESSEL), erwartet);
    }

    // Without a valid copy nothing is restricted; a copy edited by hand counts as absent.
    void ohne_gueltige_kopie_data() {
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<bool>("fehlt");
        QTest::newRow("keine") << QString() << true;
        QTest::newRow("kein JSON") << s("{kaputt") << false;
        // "aendern" here and "fremd" below are markers that the test turns into a stored document;
        // only "{kaputt" is stored literally.
        QTest::newRow("von Hand geändert") << s("aendern") << false;
        QTest::newRow("fremder Schlüssel") << s("fremd") << false;
    }
    void ohne_gueltige_kopie() {
        QFETCH(QString, gespeichert);
        QFETCH(bool, fehlt);
        if (gespeichert == s("aendern")) {
            // If this copy were believed, 99.0.0 would block version 0.9.3 and the full package
            // would be forbidden. Every result expected below is the opposite, so none can come
            // from the stored values.
            konfig::cache_schreiben(db(), paar.signiert(konfig_dokument("99.0.0", "99.0.0", false)));
            QString text = db().einstellung(konfig::CACHE_SCHLUESSEL);
            // Replaces both versions and leaves the signature alone. The text is still valid JSON
            // with all its members, so only the signature check can reject it.
            db().einstellung_setzen(konfig::CACHE_SCHLUESSEL, text.replace(s("99.0.0"), s("98.0.0")));
        } else if (gespeichert == s("fremd")) {
            konfig::cache_schreiben(db(), fremd.signiert(konfig_dokument("99.0.0", "99.0.0", false)));
        } else if (!fehlt) {
            db().einstellung_setzen(konfig::CACHE_SCHLUESSEL, gespeichert);
        }
        QCOMPARE(konfig::_cache(db(), k()), std::optional<Json>());
        QCOMPARE(konfig::min_version(db(), k()), QString());
        QCOMPARE(konfig::empfohlene_version(db(), k()), QString());
        QCOMPARE(konfig::update_hinweis(db(), k()), QString());
        // The fallback is permission, although the copies signed above say false.
        QCOMPARE(konfig::vollpaket_erlaubt(db(), k()), true);
        QCOMPARE(konfig::update_pflicht(db(), k(), s("0.9.3")), QString());
    }

    // All rows are measured against program version 0.9.3. A newer minimum gives "sperre"; failing
    // that, a newer recommendation gives "warnung"; otherwise the result is empty.
    void pflicht_data() {
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("empfohlen");
        QTest::addColumn<QString>("pflicht");
        QTest::newRow("nichts") << QString() << QString() << QString();
        QTest::newRow("Minimum gleich") << s("0.9.3") << QString() << QString();
        QTest::newRow("Minimum gleich mit Null") << s("0.9.3.0") << s("0.9.3") << QString();
        QTest::newRow("Empfehlung neuer") << QString() << s("0.9.4") << s("warnung");
        // Parts are compared as numbers: 0.10.0 is newer than 0.9.3, although it would sort before
        // it as text.
        QTest::newRow("Minimum älter, Empfehlung neuer") << s("0.9.2") << s("0.10.0") << s("warnung");
        QTest::newRow("beide neuer") << s("0.9.3.1") << s("1.0.0") << s("sperre");
        QTest::newRow("Minimum neuer, Empfehlung leer") << s("1.0.0") << QString() << s("sperre");
        // Two parts are too few for a version; the other rows show that three and four are
        // accepted. This row expects the text of the exception, not a level.
        QTest::newRow("Minimum ungültig") << s("1.0") << QString() << s("Ungültige Versionsnummer in der Update-Information.");
        // The minimum already blocks, so the unreadable recommendation is not reported.
        QTest::newRow("Empfehlung ungültig, Minimum entscheidet") << s("1.0.0") << s("x") << s("sperre");
    }
    void pflicht() {
        QFETCH(QString, min);
        QFETCH(QString, empfohlen);
        QFETCH(QString, pflicht);
        // The temporaries from toUtf8 live until the end of this statement, long enough for
        // konfig_dokument to copy the text into the document.
        konfig::cache_schreiben(db(), paar.signiert(konfig_dokument(min.toUtf8().constData(), empfohlen.toUtf8().constData())));
        QString erhalten;
        try {
            erhalten = konfig::update_pflicht(db(), k(), s("0.9.3"));
        } catch (const basis::Eingabefehler& f) {
            erhalten = f.meldung();
        }
        QCOMPARE(erhalten, pflicht);
    }

    // A row holds the number of a scenario and the expected message. Numbers below eigen are
    // answers prepared by antwort_fuer; eigen + n are cases that laden builds itself.
    void laden_data() {
        using namespace testdokumente;
        QTest::addColumn<int>("fall");
        QTest::addColumn<QString>("meldung");
        // Timeout, broken transfer and refused redirect all end in this one message.
        const QString weg = l("Konfig-Server ist nicht erreichbar.");
        QTest::newRow("gültig") << int(gueltig) << s("<kein Fehler>");
        QTest::newRow("404") << int(nicht_da) << s("<kein Fehler>");
        QTest::newRow("500") << int(status_500) << l("Konfig-Server antwortet mit Fehler 500.");
        // The limit is inclusive: 16384 bytes still load, one more is refused.
        QTest::newRow("genau 16384 Bytes") << int(genau_grenze) << s("<kein Fehler>");
        QTest::newRow("16385 Bytes") << int(grenze_plus_eins) << e("Konfigurationsdatei ist unerwartet groß.");
        // The announced length is not consulted: the short body then ends as a broken transfer.
        QTest::newRow("16385 angekündigt") << int(angekuendigt_plus_eins) << weg;
        QTest::newRow("langsam") << int(langsam) << weg;
        QTest::newRow("abgebrochen") << int(abgebrochen) << weg;
        QTest::newRow("BOM") << int(mit_bom) << e("Konfigurationsdatei ist ungültig.");
        QTest::newRow("umgeleitet auf http") << int(umleitung_http) << weg;
        // The fetch reports a bad signature with the same general message as a body that is no
        // JSON, not with the more precise text of dokument_pruefen.
        QTest::newRow("falsche Signatur") << eigen + 0 << e("Konfigurationsdatei ist ungültig.");
        QTest::newRow("kein JSON") << eigen + 1 << e("Konfigurationsdatei ist ungültig.");
    }
    void laden() {
        QFETCH(int, fall);
        QFETCH(QString, meldung);
        const QString pfad = s("/v1/konfig");
        testdokumente::Dokumentweb web(pfad);
        const Json d = paar.signiert(konfig_dokument("0.9.0"));
        testbib::Antwort a = testdokumente::antwort_fuer(fall, d, konfig::MAX_BYTES, pfad);
        switch (fall - testdokumente::eigen) {
        // Changing a field after signing leaves valid JSON whose signature no longer fits.
        case 0: { Json f = d; f["vollpaket_erlaubt"] = true; a.koerper = QByteArray::fromStdString(f.dump()); break; }
        case 1: a.koerper = "<html>Wartung</html>"; break;
        }
        web.antworten(a);
        // Plain http would hand over the same valid document: only https may carry it.
        web.ueber_http_anbieten(d);
        konfig::Quelle q;
        q.url = web.url();
        q.schluessel_hex = k();
        // One second keeps the row with the slow answer from holding up the run.
        q.zeitlimit_ms = 1000;
        // Declared outside the lambda, so the result can still be checked after fehlerart has
        // returned.
        std::optional<Json> geladen;
        QCOMPARE(fehlerart([&] { geladen = konfig::laden(q); }), meldung);
        // The error alone would not show whether the plain address had been asked; the counter
        // proves that no request went there.
        if (fall == testdokumente::umleitung_http) QCOMPARE(web.http_abrufe(), 0);
        if (fall == testdokumente::gueltig || fall == testdokumente::genau_grenze) QCOMPARE(geladen, std::optional<Json>(d));
        // Nothing published is an empty result, not an error.
        if (fall == testdokumente::nicht_da) QCOMPARE(geladen, std::optional<Json>());
        if (fall == testdokumente::gueltig) {
            const testbib::Anfrage r = web.letzte();
            QVERIFY(r.tls);
            QCOMPARE(r.kopf.wert(s("Accept")), s("application/json"));
            QCOMPARE(r.kopf.wert(s("Cache-Control")), s("no-cache"));
            QCOMPARE(r.kopf.wert(s("Pragma")), s("no-cache"));
            // Built from the program's own version constant, so a new release does not break the
            // comparison.
            QCOMPARE(r.kopf.wert(s("User-Agent")), s("Kelvaro/") + basis::VERSION);
        }
    }

    // A 404 finds nothing and leaves the stored copy as it was.
    void nichts_veroeffentlicht_behaelt_kopie() {
        const Json d = paar.signiert(konfig_dokument("0.9.0"));
        konfig::cache_schreiben(db(), d);
        testdokumente::Dokumentweb web(s("/v1/konfig"));
        web.antworten(testbib::Antwort::status_nur(404));
        konfig::Quelle q;
        q.url = web.url();
        q.schluessel_hex = k();
        // The empty result of the 404 goes straight into cache_schreiben, which ignores it; no
        // caller has to test for it first.
        konfig::cache_schreiben(db(), konfig::laden(q));
        QCOMPARE(konfig::_cache(db(), k()), std::optional<Json>(d));
    }
};

// Runs with a plain QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestKonfig)
#include "test_konfig.moc"

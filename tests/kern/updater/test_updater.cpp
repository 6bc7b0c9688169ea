// The update manifest: version numbers compared by value, the complete manifest check with a
// test key pair, and the fetch against the local test web over https.
#include "kern/signatur/dokumentweb.h"

#include "basis/programm.h"
#include "sprache/sprache.h"
#include "updater/updater.h"

#include <QtTest>

#include <functional>

using basis::Json;
using testdokumente::fehlerart;

using testdokumente::Aenderung;
// Lets a Json value travel through a QtTest data column and QFETCH. The macro specializes a Qt
// template and therefore has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Json)

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }
// Builds the expected text in the form fehlerart() returns: the kind, a colon and the message. The
// message goes through sprache::t(), so the comparison does not depend on the language in use.
QString e(const char* text) { return s("Eingabe: ") + sprache::t(s(text)); }
QString l(const char* text) { return s("Laufzeit: ") + sprache::t(s(text)); }

const char* const SIGNATUR_UNGUELTIG = "Die Update-Signatur ist ungültig. Die Datei wird aus Sicherheitsgründen nicht verwendet.";

// Builds a name of exactly `laenge` characters, ending included. With the four characters of
// ".deb", 20 gives "K", 15 times "x" and the ending. `laenge` must be at least the ending plus
// one, or the unsigned subtraction wraps around to a huge count.
std::string datei_name(qsizetype laenge) {
    const std::string endung = updater::INSTALLER_ENDUNG().toStdString();
    return "K" + std::string(size_t(laenge) - 1 - endung.size(), 'x') + endung;
}

// Changes name and address together. A row with a bad name then fails because of the name and not
// because the address no longer fits it.
void datei_setzen(Json& m, const std::string& name) {
    m["datei"] = name;
    m["url"] = "/v1/update/datei/" + name;
}

// A record with acceptable fields but an empty signature; it passes only after signiert(). Every
// call builds a new one, so a row may change its copy freely.
Json manifest() {
    Json m{{"schema", 1},        {"produkt", "Kelvaro"}, {"kanal", "stabil"}, {"version", "1.0.0"},
           {"datei", ""},        {"url", ""},            {"groesse", 1000},   {"sha256", std::string(64, 'a')},
           {"hinweise", "Neu"},  {"datum", "2026-12-01"}, {"signatur", ""}};
    datei_setzen(m, datei_name(20));
    return m;
}

}  // namespace

// Most checks follow one path: manifest() is signed with `paar`, changed, perhaps signed again and
// passed to pruefen(), which reduces the outcome to one text for comparison. The fetch tests use
// the same signed record but send it through a Dokumentweb, so a message there may come from the
// transfer or from the check behind it.
class TestUpdater : public QObject {
    Q_OBJECT

    testregeln::Schluesselpaar paar;
    // Signs correctly, but its public key is not given to the check.
    testregeln::Schluesselpaar fremd;

    // Also compares the returned record with the input. A difference is thrown as an error with a
    // text that no row expects, so "<kein Fehler>" means both accepted and handed back unchanged.
    QString pruefen(const Json& m) {
        return fehlerart([&] {
            const Json zurueck = updater::manifest_pruefen(m, paar.oeffentlich_hex());
            if (zurueck != m) throw basis::Eingabefehler(s("<anderes Ergebnis>"));
        });
    }

private slots:
    void vergleich_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("aktuell");
        QTest::addColumn<bool>("neuer");
        QTest::newRow("gleich") << s("1.2.3") << s("1.2.3") << false;
        // A missing fourth part counts as zero, so both spellings are equal and neither is newer.
        QTest::newRow("vier Teile mit Null") << s("1.2.3.0") << s("1.2.3") << false;
        QTest::newRow("drei gegen vier mit Null") << s("1.2.3") << s("1.2.3.0") << false;
        // As text "10" would sort before "9"; the parts have to be compared as numbers.
        QTest::newRow("zweistellig") << s("1.2.10") << s("1.2.9") << true;
        QTest::newRow("zweistellig rückwärts") << s("1.2.9") << s("1.2.10") << false;
        QTest::newRow("vierter Teil") << s("1.2.3.1") << s("1.2.3") << true;
        QTest::newRow("führende Null") << s("01.2.3") << s("1.2.3") << false;
        QTest::newRow("führende Null rückwärts") << s("1.2.3") << s("01.2.3") << false;
        // The last parts are 10^20 and 10^20 - 1. Both exceed the largest unsigned 64-bit value,
        // about 1.8 * 10^19, so a conversion to an integer type would overflow and lose the
        // difference.
        QTest::newRow("lange Gruppe") << s("1.2.100000000000000000000") << s("1.2.99999999999999999999") << true;
        QTest::newRow("erster Teil entscheidet") << s("2.0.0") << s("1.99.99.99") << true;
        QTest::newRow("älter") << s("0.9.2") << s("0.9.3") << false;
    }
    void vergleich() {
        QFETCH(QString, version);
        QFETCH(QString, aktuell);
        QFETCH(bool, neuer);
        QCOMPARE(updater::ist_neuer(version.toStdString(), aktuell.toStdString()), neuer);
    }

    void ungueltige_version_data() {
        QTest::addColumn<Json>("version");
        // The last entry starts with a full-width digit, which Unicode counts as a digit too; only
        // ASCII digits may pass. The entry with a trailing line feed matters because "$" in many
        // regex engines also matches just before a final one.
        for (const char* v : {"1.2", "1.2.3.4.5", "v1.2.3", " 1.2.3", "1.2.3 ", "1.2.3-beta", "1.2.3\n", "", "1..2.3", "１.2.3"})
            QTest::newRow(v) << Json(v);
        // A null value, neither a text nor a number; the check must answer with its own message
        // and not with an exception from the JSON library.
        QTest::newRow("fehlt") << Json();
        QTest::newRow("Zahl") << Json(1.2);
    }
    void ungueltige_version() {
        QFETCH(Json, version);
        const QString meldung = e("Ungültige Versionsnummer in der Update-Information.");
        // The bad value is tried on both sides, because a check of the first argument alone would
        // let the second one through.
        QCOMPARE(fehlerart([&] { updater::ist_neuer(version, "1.0.0"); }), meldung);
        QCOMPARE(fehlerart([&] { updater::ist_neuer("1.0.0", version); }), meldung);
    }

    void gegen_laufende_version() {
        // With one argument the comparison is against the running program, which is not newer than
        // itself. The two fixed numbers below hold as long as that version lies between 0.0.1 and
        // 99.0.0.
        QVERIFY(!updater::ist_neuer(basis::VERSION.toStdString()));
        QVERIFY(updater::ist_neuer("99.0.0"));
        QVERIFY(!updater::ist_neuer("0.0.1"));
    }

    // With `signieren` true the changed record gets a fitting signature, so a refusal can only
    // come from the field checks. With false the signature of the unchanged record stays, or the
    // one the row has put in.
    void pruefung_data() {
        QTest::addColumn<Aenderung>("aendern");
        QTest::addColumn<bool>("signieren");  // sign after the change
        QTest::addColumn<QString>("meldung");
        const QString gut = s("<kein Fehler>");
        const auto row = [](const char* name, Aenderung a, bool sig, const QString& m) {
            QTest::newRow(name) << a << sig << m;
        };
        row("gültig", [](Json&) {}, true, gut);
        // Rebuilds the object from its last key to its first and keeps the old signature. It has
        // to remain valid, so the signed form must not depend on the order in which keys arrive.
        row("Schlüssel umgeordnet", [](Json& m) { Json n; for (auto it = m.rbegin(); it != m.rend(); ++it) n[it.key()] = it.value(); m = n; }, false, gut);
        row("kein Objekt", [](Json& m) { m = Json::array({m}); }, false, e("Der Updateserver hat keine gültige Information geliefert."));
        row("Text", [](Json& m) { m = "manifest"; }, false, e("Der Updateserver hat keine gültige Information geliefert."));
        // Even a correctly signed record is refused when it has a key too many or, in the next
        // row, one too few.
        row("Schlüssel zu viel", [](Json& m) { m["kommentar"] = ""; }, true, e("Die Update-Information hat ein unbekanntes Format."));
        row("ohne hinweise", [](Json& m) { m.erase("hinweise"); }, true, e("Die Update-Information hat ein unbekanntes Format."));
        row("Schema 2", [](Json& m) { m["schema"] = 2; }, true, e("Die Update-Information gehört nicht zu Kelvaro."));
        // Any number equal to 1; true and the text "1" are no numbers.
        row("Schema 1.0", [](Json& m) { m["schema"] = 1.0; }, true, gut);
        // The JSON library stores unsigned integers as a type of their own, so a check for signed
        // integers only could miss this one.
        row("Schema 1 ohne Vorzeichen", [](Json& m) { m["schema"] = std::uint64_t(1); }, true, gut);
        row("Schema 1.5", [](Json& m) { m["schema"] = 1.5; }, true, e("Die Update-Information gehört nicht zu Kelvaro."));
        row("Schema true", [](Json& m) { m["schema"] = true; }, true, e("Die Update-Information gehört nicht zu Kelvaro."));
        row("Schema Text", [](Json& m) { m["schema"] = "1"; }, true, e("Die Update-Information gehört nicht zu Kelvaro."));
        row("Produkt klein", [](Json& m) { m["produkt"] = "kelvaro"; }, true, e("Die Update-Information gehört nicht zu Kelvaro."));
        row("Kanal", [](Json& m) { m["kanal"] = "beta"; }, true, e("Der Update-Kanal wird nicht unterstützt."));
        row("Version zweiteilig", [](Json& m) { m["version"] = "1.2"; }, true, e("Ungültige Versionsnummer in der Update-Information."));
        // The ending is compared with case, so the right letters in capitals are still refused.
        row("Endung groß", [](Json& m) { datei_setzen(m, "Kelvaro" + updater::INSTALLER_ENDUNG().toUpper().toStdString()); }, true,
            e("Der Dateiname des Updates ist ungültig."));
        row("fremde Endung", [](Json& m) { datei_setzen(m, "Kelvaro.zip"); }, true, e("Der Dateiname des Updates ist ungültig."));
        row("Bindestrich vorn", [](Json& m) { datei_setzen(m, "-K" + updater::INSTALLER_ENDUNG().toStdString()); }, true,
            e("Der Dateiname des Updates ist ungültig."));
        row("Leerzeichen", [](Json& m) { datei_setzen(m, "K x" + updater::INSTALLER_ENDUNG().toStdString()); }, true,
            e("Der Dateiname des Updates ist ungültig."));
        row("Schrägstrich", [](Json& m) { datei_setzen(m, "a/../K" + updater::INSTALLER_ENDUNG().toStdString()); }, true,
            e("Der Dateiname des Updates ist ungültig."));
        // The longest accepted name and, in the next row, one character more. With ".deb" the 164
        // characters are "K", 159 times "x" and the ending.
        row("Name 164 Zeichen", [](Json& m) { datei_setzen(m, datei_name(164)); }, true, gut);
        row("Name 165 Zeichen", [](Json& m) { datei_setzen(m, datei_name(165)); }, true, e("Der Dateiname des Updates ist ungültig."));
        // Only the bare path is accepted. A full address is refused even though its path fits the
        // file name.
        row("volle Adresse", [](Json& m) { m["url"] = "https://dienste.kelvaro.de" + m["url"].get<std::string>(); }, true,
            e("Die Download-Adresse des Updates ist ungültig."));
        row("Adresse anderer Datei", [](Json& m) { m["url"] = "/v1/update/datei/anders.deb"; }, true,
            e("Die Download-Adresse des Updates ist ungültig."));
        const QString groesse = e("Die Größe des Updates ist ungültig.");
        row("Größe 0", [](Json& m) { m["groesse"] = 0; }, true, groesse);
        row("Größe -1", [](Json& m) { m["groesse"] = -1; }, true, groesse);
        row("Größe true", [](Json& m) { m["groesse"] = true; }, true, groesse);
        // Unlike the schema number, where 1.0 passes, the size has to be stored as an integer; an
        // equal floating-point value is not enough.
        row("Größe 1000.0", [](Json& m) { m["groesse"] = 1000.0; }, true, groesse);
        row("Größe Text", [](Json& m) { m["groesse"] = "1000"; }, true, groesse);
        row("Größe über Höchstwert", [](Json& m) { m["groesse"] = updater::MAX_INSTALLER_BYTES + 1; }, true, groesse);
        // 2^63 is one more than a signed 64-bit integer can hold. Read as signed it would turn
        // negative, so the upper limit has to be tested without such a conversion.
        row("Größe riesig", [](Json& m) { m["groesse"] = std::uint64_t(1) << 63; }, true, groesse);
        row("Größe 1", [](Json& m) { m["groesse"] = 1; }, true, gut);
        row("Größe Höchstwert", [](Json& m) { m["groesse"] = updater::MAX_INSTALLER_BYTES; }, true, gut);
        row("Prüfsumme groß", [](Json& m) { m["sha256"] = std::string(64, 'A'); }, true, e("Die Prüfsumme des Updates ist ungültig."));
        row("Prüfsumme 63", [](Json& m) { m["sha256"] = std::string(63, 'a'); }, true, e("Die Prüfsumme des Updates ist ungültig."));
        row("Hinweise leer", [](Json& m) { m["hinweise"] = ""; }, true, gut);
        // 50000 umlauts take 100000 bytes in UTF-8 and still pass: the limit counts characters,
        // not bytes.
        row("Hinweise 50000 Umlaute", [](Json& m) { std::string h; for (int i = 0; i < 50000; ++i) h += "ä"; m["hinweise"] = h; }, true, gut);
        row("Hinweise 50001", [](Json& m) { m["hinweise"] = std::string(50001, 'x'); }, true, e("Die Update-Hinweise sind ungültig."));
        row("Datum 9 Zeichen", [](Json& m) { m["datum"] = "2026-12-1"; }, true, e("Das Veröffentlichungsdatum ist ungültig."));
        // Only the length of ten characters is checked, not whether the text is a date. The
        // umlauts in the next row take 20 bytes and show that characters are counted here too.
        row("Datum beliebig 10", [](Json& m) { m["datum"] = "irgendwann"; }, true, gut);
        row("Datum Umlaute 10", [](Json& m) { m["datum"] = "ääääääääää"; }, true, gut);
        // A signature that is too long or no text is reported as missing, while an empty text gets
        // as far as the signature check and is reported as invalid.
        row("Signatur 201", [](Json& m) { m["signatur"] = std::string(201, 'A'); }, false, e("Die Update-Signatur fehlt."));
        row("Signatur Zahl", [](Json& m) { m["signatur"] = 5; }, false, e("Die Update-Signatur fehlt."));
        row("Signatur leer", [](Json& m) { m["signatur"] = ""; }, false, e(SIGNATUR_UNGUELTIG));
        // Base64 padding at the end is tolerated, whereas one more real character, as in the next
        // row, makes the signature invalid.
        row("Signatur mit Auffüllung", [](Json& m) { m["signatur"] = m["signatur"].get<std::string>() + "=="; }, false, gut);
        row("Signatur 85 Zeichen", [](Json& m) { m["signatur"] = m["signatur"].get<std::string>() + "A"; }, false, e(SIGNATUR_UNGUELTIG));
        row("ein Leerzeichen mehr", [](Json& m) { m["hinweise"] = "Neu "; }, false, e(SIGNATUR_UNGUELTIG));
        // The signature no longer fits either, yet the channel is reported: the fields are checked
        // before the signature.
        row("Feldfehler vor Signatur", [](Json& m) { m["kanal"] = "beta"; }, false, e("Der Update-Kanal wird nicht unterstützt."));
    }
    void pruefung() {
        QFETCH(Aenderung, aendern);
        QFETCH(bool, signieren);
        QFETCH(QString, meldung);
        Json m = paar.signiert(manifest());
        aendern(m);
        // Signing needs an object to put the signature into, so a row that turns the record into
        // an array or a text is left unsigned whatever its flag says.
        if (signieren && m.is_object()) m = paar.signiert(m);
        QCOMPARE(pruefen(m), meldung);
    }

    void anderer_schluessel() {
        const Json m = fremd.signiert(manifest());
        QCOMPARE(pruefen(m), e(SIGNATUR_UNGUELTIG));
        // The record handed back passes again unchanged, and is readable.
        const Json gut = paar.signiert(manifest());
        const Json zurueck = updater::manifest_pruefen(gut, paar.oeffentlich_hex());
        // The returned record still carries its signature and can be checked again later, for
        // instance after it has been stored.
        QCOMPARE(updater::manifest_pruefen(zurueck, paar.oeffentlich_hex()), gut);
        const updater::Manifest gelesen = updater::manifest_lesen(zurueck);
        QCOMPARE(gelesen.version, s("1.0.0"));
        QCOMPARE(gelesen.groesse, qint64(1000));
        QCOMPARE(gelesen.url, s("/v1/update/datei/") + QString::fromStdString(datei_name(20)));
    }

    void adresse() {
        QCOMPARE(updater::UPDATE_MANIFEST_URL().endsWith(s("/v1/update/manifest")), true);
        QVERIFY(updater::UPDATE_MANIFEST_URL().startsWith(s("https://")));
        // Guards the joint between base address and path: a base ending in "/" would give "//v1".
        QVERIFY(!updater::UPDATE_MANIFEST_URL().contains(s("//v1")));
    }

    // Cases named in testdokumente get their answer from antwort_fuer(). Those written as eigen +
    // n belong to this test and must match the branches of the switch in laden().
    void laden_data() {
        using namespace testdokumente;
        QTest::addColumn<int>("fall");
        QTest::addColumn<QString>("meldung");
        const QString weg = l("Der Updateserver ist momentan nicht erreichbar. Kelvaro funktioniert unverändert weiter.");
        const QString gross = e("Die Update-Information ist unerwartet groß.");
        const QString kaputt = e("Der Updateserver hat keine gültige Information geliefert.");
        QTest::newRow("gültig") << int(gueltig) << s("<kein Fehler>");
        QTest::newRow("404") << int(nicht_da) << l("Derzeit ist noch kein Update veröffentlicht.");
        QTest::newRow("500") << int(status_500) << s("Laufzeit: ") + sprache::t("Der Updateserver antwortet mit Fehler {code}.", {{u"code", s("500")}});
        // 131072 is 128 * 1024 and still passes; one byte more is refused, both when it is sent
        // and when it is merely announced.
        QTest::newRow("genau 131072 Bytes") << int(genau_grenze) << s("<kein Fehler>");
        QTest::newRow("131073 Bytes") << int(grenze_plus_eins) << gross;
        QTest::newRow("131073 angekündigt") << int(angekuendigt_plus_eins) << gross;
        QTest::newRow("langsam") << int(langsam) << weg;
        QTest::newRow("abgebrochen") << int(abgebrochen) << weg;
        QTest::newRow("BOM") << int(mit_bom) << kaputt;
        QTest::newRow("umgeleitet auf http") << int(umleitung_http) << weg;
        QTest::newRow("JSON-Text") << eigen + 0 << kaputt;
        QTest::newRow("kein UTF-8") << eigen + 1 << kaputt;
        QTest::newRow("Feld falsch") << eigen + 2 << e("Der Update-Kanal wird nicht unterstützt.");
        QTest::newRow("gzip an der Grenze") << eigen + 3 << s("<kein Fehler>");
    }
    void laden() {
        QFETCH(int, fall);
        QFETCH(QString, meldung);
        const QString pfad = s("/v1/update/manifest");
        testdokumente::Dokumentweb web(pfad);
        const Json m = paar.signiert(manifest());
        testbib::Antwort a = testdokumente::antwort_fuer(fall, m, updater::MAX_MANIFEST_BYTES, pfad);
        // Only the tests' own cases give 0 to 3 here. For the others no branch matches and the
        // prepared answer stays as it is.
        switch (fall - testdokumente::eigen) {
        case 0: a.koerper = "\"manifest\""; break;
        // The byte 0xff occurs nowhere in valid UTF-8, so the body has to be refused although its
        // brackets and quotes are in order.
        case 1: a.koerper = "{\"a\":\"\xff\"}"; break;
        // Signed again after the change, so that the wrong channel is the only thing left to
        // object to.
        case 2: { Json f = m; f["kanal"] = "beta"; a.koerper = QByteArray::fromStdString(paar.signiert(f).dump()); break; }
        case 3: a.koerper = testdokumente::auf_laenge(m, updater::MAX_MANIFEST_BYTES); a.gzip = true; break;
        }
        web.antworten(a);
        // Plain http would hand over the same valid document: only https may carry it.
        web.ueber_http_anbieten(m);
        updater::Quelle q;
        q.url = web.url();
        q.schluessel_hex = paar.oeffentlich_hex();
        // One second is enough for the local web and keeps the slow case short.
        q.zeitlimit_ms = 1000;
        Json geladen;
        QCOMPARE(fehlerart([&] { geladen = updater::manifest_laden(q); }), meldung);
        // The error message alone would not show whether the redirect was followed first; the
        // count proves that no plain request was made.
        if (fall == testdokumente::umleitung_http) QCOMPARE(web.http_abrufe(), 0);
        // Also covers the document at exactly the size limit and the compressed one: both must
        // arrive with the same content as the signed original.
        if (meldung == s("<kein Fehler>")) QCOMPARE(geladen, m);
        if (fall == testdokumente::gueltig) {
            const testbib::Anfrage r = web.letzte();
            QVERIFY(r.tls);
            QCOMPARE(r.kopf.wert(s("Accept")), s("application/json"));
            QCOMPARE(r.kopf.wert(s("User-Agent")), s("Kelvaro/") + basis::VERSION);
            // The request carries no caching headers, neither the current one nor the old HTTP/1.0
            // form.
            QVERIFY(!r.kopf.hat(s("Cache-Control")));
            QVERIFY(!r.kopf.hat(s("Pragma")));
        }
    }
};

QTEST_GUILESS_MAIN(TestUpdater)
#include "test_updater.moc"

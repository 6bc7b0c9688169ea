// The shop-rule catalogue without network: its canonical bytes, the complete check with a
// test key pair, applying it to the retailer table of a fresh database, and the start-up check
// that fetches it on the pool and applies it on the GUI thread.
#include "test_shopregeln_signatur.h"

#include "auftraege/auftraege.h"
#include "basis/fehler.h"
#include "basis/uhr.h"
#include "basis/zeit.h"
#include "bib/datenordner.h"
#include "bib/pumpen.h"
#include "db/datenbank.h"
#include "db/verbindung.h"
#include "db/wert.h"
#include "shopregeln/shopregeln.h"
#include "shopregelpruefung/shopregelpruefung.h"
#include "signatur/signatur.h"
#include "sprache/sprache.h"
#include "steuer/steuer.h"
#include "steuersaetze/steuersaetze.h"

#include <QSemaphore>
#include <QtTest>

#include <functional>
#include <memory>

using basis::Json;
using testregeln::katalog;
using testregeln::regel;

// The data tables below keep such a function as a column value. QTest stores columns as QVariant,
// which needs the type declared as a metatype. The macro specialises a Qt template, so it has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(std::function<void(Json&)>)

namespace {

// Source bytes are read as UTF-8, so umlauts arrive as single characters. An empty literal gives
// an empty but not null string, a difference `pruefung_faellig` relies on.
QString s(const char* text) { return QString::fromUtf8(text); }

using Aenderung = std::function<void(Json&)>;

// The message `dokument_pruefen` gives, or "" when it passes.
QString meldung_von(const Json& daten, const QString& schluessel) {
    // Only Eingabefehler becomes a text. Another exception type leaves this helper and fails the
    // test, so a refusal has to come as a user-facing message.
    try {
        const Json zurueck = shopregeln::dokument_pruefen(daten, schluessel);
        // The check must hand the document back unchanged. The marker equals no expected message,
        // so a normalised or trimmed copy fails the comparison instead of passing as "".
        if (zurueck != daten) return s("<anderes Ergebnis>");
        return QString();
    } catch (const basis::Eingabefehler& f) {
        return f.meldung();
    }
}

// The order matters to the tests: index 0 has `gross` false, index 1 has it true. The rollback
// test also needs markt-a.de to come before gross-b.de.
Json zwei_regeln() {
    return Json::array({regel("markt-a.de", "Markt A", false), regel("gross-b.de", "Großmarkt B", true)});
}

}  // namespace

// One key pair serves the whole run, while folder and database are new for every test function and
// every data row, as QTest calls init and cleanup around each. No row can therefore see versions
// or retailers left by another.
class TestShopregeln : public QObject {
    Q_OBJECT

    std::unique_ptr<testregeln::Schluesselpaar> paar;
    // Declared before the database, so that even without cleanup the members are destroyed in the
    // right order: database first, then folder.
    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<db::Datenbank> datenbank;

    // It shares its name with the namespace. Before `::` the lookup skips functions, so
    // `db::Zeile` still names the type inside this class.
    db::Datenbank& db() { return *datenbank; }
    QString schluessel() const { return paar->oeffentlich_hex(); }
    // The default marks a setting that was never written, which keeps it apart from one stored as
    // an empty text. Both cases occur below.
    QString wert(const char* schluessel) { return db().einstellung(s(schluessel), s("<fehlt>")); }
    // A missing row gives its own marker, so it cannot be mistaken for a row whose column is
    // empty.
    QString spalte(const QString& domain, const char16_t* name) {
        const std::optional<db::Zeile> z = db().suchvorlage_holen(domain);
        return z ? db::als_text((*z)[name]) : s("<kein Eintrag>");
    }
    int eintraege() { return int(db().suchvorlagen().size()); }

private slots:
    // Runs once before all tests. The tests sign with this pair and pass its public half
    // explicitly, because the key built into the program would refuse their catalogues.
    void initTestCase() { paar = std::make_unique<testregeln::Schluesselpaar>(); }

    // The folder has to stand before the database is created; cleanup takes both down in reverse.
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        datenbank = std::make_unique<db::Datenbank>();
    }
    void cleanup() {
        // The services are global and the tests replace them with lambdas. One of these refers to
        // a local counter, so it must not outlive its test.
        auftraege::auftragsdienste() = auftraege::standard_auftragsdienste();
        datenbank.reset();
        ordner.reset();
    }

    // The signed bytes: keys by code point at every depth, no blanks, only the quotation mark,
    // the backslash and control characters escaped, everything else raw UTF-8.
    void kanonisch_golden() {
        // The input mixes the cases that tell encoders apart. Z (5A) sorts before a (61), and é
        // (E9) after z (7A). 1.0 must keep its fraction, and the slash stays bare.
        Json wert = Json::parse(std::string("{\"z\":1,\"\xc3\xa9\":2,\"Z\":3,\"a\":{\"y\":true,\"b\":[1.0,2.5,-3,false,null]},"
                                            "\"t\":\"q\\\"b\\\\s/d\\u007f\\b\\t\\n\\f\\r\\u0001\\u001f\xc3\xa4\xd0\x96\xe2\x82\xac\xf0\x9f\x98\x80\"}"));
        const QByteArray erwartet("{\"Z\":3,\"a\":{\"b\":[1.0,2.5,-3,false,null],\"y\":true},"
                                  "\"t\":\"q\\\"b\\\\s/d\x7f\\b\\t\\n\\f\\r\\u0001\\u001f\xc3\xa4\xd0\x96\xe2\x82\xac\xf0\x9f\x98\x80\","
                                  "\"z\":1,\"\xc3\xa9\":2}");
        QCOMPARE(shopregeln::_kanonisch(wert), erwartet);
        // The top level of a catalogue in its fixed order, whatever order it came in.
        Json k = katalog(7, Json::array({regel("a-b.de", "A")}));
        // A signature cannot be part of the bytes it signs, so the field is removed before they
        // are formed.
        k.erase("signatur");
        // The rule's own keys are sorted too, and `{suche}` and the slashes of the address stay as
        // they are. Any change to these bytes would invalidate signatures already issued.
        QCOMPARE(shopregeln::_kanonisch(k),
                 QByteArray("{\"erstellt\":\"2026-01-10T08:00:00Z\",\"katalog\":7,\"produkt\":\"Kelvaro\",\"regeln\":"
                            "[{\"domain\":\"a-b.de\",\"gross\":false,\"hinweis\":\"\",\"name\":\"A\",\"such_url\":"
                            "\"https://www.a-b.de/s?q={suche}\"}],\"schema\":1}"));
    }

    void url_der_basis() {
        QCOMPARE(shopregeln::url(s("https://dienst.test")), s("https://dienst.test/v1/shop-regeln"));
        // All trailing slashes of the base go, but its path stays: `/api///` becomes `/api` before
        // `/v1/shop-regeln` is appended.
        QCOMPARE(shopregeln::url(s("https://dienst.test/api///")), s("https://dienst.test/api/v1/shop-regeln"));
        QVERIFY(shopregeln::url().startsWith(s("https://")));
        // The built-in key must at least decode to a key, otherwise no catalogue could ever
        // verify.
        QVERIFY(signatur::schluessel_aus_hex(shopregeln::UPDATE_PUBKEY_HEX()).has_value());
    }

    // Catalogues that pass, each signed after its change.
    void gueltig_data() {
        QTest::addColumn<Aenderung>("aendern");
        // The explicit Aenderung is needed because `<<` deduces the type of its operand, and a
        // bare lambda has a type of its own that does not match the column.
        QTest::newRow("zwei Regeln") << Aenderung([](Json&) {});
        QTest::newRow("keine Regeln") << Aenderung([](Json& k) { k["regeln"] = Json::array(); });
        // The upper limit itself: 150 pass here, 151 are refused in `ungueltig`. The counter gives
        // each rule its own domain, h0.de to h149.de, since duplicates would be refused first.
        QTest::newRow("150 Regeln") << Aenderung([](Json& k) {
            Json r = Json::array();
            for (int i = 0; i < 150; ++i) r.push_back(regel(("h" + std::to_string(i) + ".de").c_str(), "H"));
            k["regeln"] = r;
        });
        // `schema` is compared by value, so 1.0 and true both count as 1. `katalog` is stricter
        // and refuses true and 3.0.
        QTest::newRow("schema 1.0") << Aenderung([](Json& k) { k["schema"] = 1.0; });
        QTest::newRow("schema true") << Aenderung([](Json& k) { k["schema"] = true; });
        // The creation date is checked only as a text of at most 40 characters. It is not parsed
        // as a date, so both nothing and forty x pass.
        QTest::newRow("erstellt leer") << Aenderung([](Json& k) { k["erstellt"] = ""; });
        QTest::newRow("erstellt 40") << Aenderung([](Json& k) { k["erstellt"] = std::string(40, 'x'); });
        QTest::newRow("domain mit -") << Aenderung([](Json& k) { k["regeln"][0]["domain"] = "-ab.de"; });
        // Blanks count towards the length: 2 + 96 + 2 gives exactly the 100 allowed.
        QTest::newRow("name 100 mit Rand") << Aenderung([](Json& k) { k["regeln"][0]["name"] = "  " + std::string(96, 'n') + "  "; });
        QTest::newRow("name Umlaute") << Aenderung([](Json& k) { k["regeln"][0]["name"] = "Bäckerei Müßig €"; });
        // The scheme is compared without regard to case.
        QTest::newRow("HTTPS gross") << Aenderung([](Json& k) { k["regeln"][0]["such_url"] = "HTTPS://www.markt-a.de/?q={suche}"; });
        // The limit of 300 counts characters. Counting UTF-8 bytes would refuse this text at 600.
        QTest::newRow("hinweis 300 Zeichen") << Aenderung([](Json& k) {
            std::string h;
            for (int i = 0; i < 300; ++i) h += "\xc3\xa4";  // 300 code points, 600 bytes
            k["regeln"][0]["hinweis"] = h;
        });
    }
    void gueltig() {
        QFETCH(Aenderung, aendern);
        Json k = katalog(4, zwei_regeln());
        // The change comes before signing, so the signature covers it and only the content is on
        // trial.
        aendern(k);
        const Json signiert = paar->signiert(k);
        QCOMPARE(meldung_von(signiert, schluessel()), QString());
        // Padding, key order and blanks of the received text do not matter.
        Json gepolstert = signiert;
        // Base64 in blocks of four: a signature of 86 characters, for example, gets two `=` to
        // reach 88. Both spellings must decode to the same bytes.
        std::string sig = gepolstert["signatur"].get<std::string>();
        while (sig.size() % 4) sig += '=';
        gepolstert["signatur"] = sig;
        QCOMPARE(meldung_von(gepolstert, schluessel()), QString());
        // Rebuilt with its keys in another order, then printed with an indent of three and parsed
        // again. It still verifies because the check forms the canonical bytes itself and never
        // looks at the text as received.
        Json umgestellt = Json::object();
        for (const char* n : {"signatur", "regeln", "katalog", "erstellt", "produkt", "schema"}) umgestellt[n] = signiert[n];
        QCOMPARE(meldung_von(Json::parse(umgestellt.dump(3)), schluessel()), QString());
    }

    // Each change is signed, so the named check is the one that fails.
    void ungueltig_data() {
        QTest::addColumn<Aenderung>("aendern");
        QTest::addColumn<QString>("meldung");
        const QString format = s("Händler-Regelkatalog hat ein unbekanntes Format.");
        const QString fremd = s("Händler-Regelkatalog gehört nicht zu Kelvaro.");
        const QString version = s("Katalogversion ist ungültig.");
        const QString regelformat = s("Eine Händler-Regel hat ein unbekanntes Format.");
        const QString domain = s("Eine Händler-Domain ist ungültig oder doppelt.");
        const QString name = s("Ein Händlername ist ungültig.");
        const QString https = s("Eine Händlersuchadresse muss HTTPS und {suche} enthalten.");
        const QString adresse = s("Eine Händlersuchadresse ist ungültig.");
        const QString basis_ = s("Die Händlerpreisbasis ist ungültig.");
        // Makes a change that sets one field of the first rule. It captures by value because the
        // change runs in the test function, after this data function has returned.
        const auto r0 = [](const char* feld, Json w) { return Aenderung([feld, w](Json& k) { k["regeln"][0][feld] = w; }); };

        // An array cannot carry a signature field, so `ungueltig` passes this one on unsigned.
        QTest::newRow("kein Objekt") << Aenderung([](Json& k) { k = Json::array({1}); }) << format;
        QTest::newRow("Zusatzschlüssel") << Aenderung([](Json& k) { k["signierer"] = "x"; }) << format;
        QTest::newRow("Schlüssel fehlt") << Aenderung([](Json& k) { k.erase("erstellt"); }) << format;
        // Schema and product share one message. A text "1" is not taken as the number 1, although
        // 1.0 and true are.
        QTest::newRow("schema Text") << Aenderung([](Json& k) { k["schema"] = "1"; }) << fremd;
        QTest::newRow("schema 2") << Aenderung([](Json& k) { k["schema"] = 2; }) << fremd;
        QTest::newRow("schema false") << Aenderung([](Json& k) { k["schema"] = false; }) << fremd;
        QTest::newRow("produkt klein") << Aenderung([](Json& k) { k["produkt"] = "kelvaro"; }) << fremd;
        QTest::newRow("erstellt 41") << Aenderung([](Json& k) { k["erstellt"] = std::string(41, 'x'); })
                                     << s("Erstellungsdatum des Händler-Regelkatalogs ist ungültig.");
        QTest::newRow("erstellt Zahl") << Aenderung([](Json& k) { k["erstellt"] = 2026; })
                                       << s("Erstellungsdatum des Händler-Regelkatalogs ist ungültig.");
        QTest::newRow("katalog 0") << Aenderung([](Json& k) { k["katalog"] = 0; }) << version;
        QTest::newRow("katalog -1") << Aenderung([](Json& k) { k["katalog"] = -1; }) << version;
        // true would equal 1 in a loose comparison, so the version check has to look at the type
        // as well as the value.
        QTest::newRow("katalog true") << Aenderung([](Json& k) { k["katalog"] = true; }) << version;
        QTest::newRow("katalog 2.5") << Aenderung([](Json& k) { k["katalog"] = 2.5; }) << version;
        QTest::newRow("katalog 3.0") << Aenderung([](Json& k) { k["katalog"] = 3.0; }) << version;
        QTest::newRow("katalog Text") << Aenderung([](Json& k) { k["katalog"] = "3"; }) << version;
        // 2 to the power of 63 is 9223372036854775808, one more than a signed 64-bit integer can
        // hold. It must be refused rather than wrap to a negative version.
        QTest::newRow("katalog über 64 Bit") << Aenderung([](Json& k) { k["katalog"] = std::uint64_t(1) << 63; }) << version;
        QTest::newRow("151 Regeln") << Aenderung([](Json& k) {
            Json r = Json::array();
            for (int i = 0; i < 151; ++i) r.push_back(regel(("h" + std::to_string(i) + ".de").c_str(), "H"));
            k["regeln"] = r;
        }) << s("Zu viele oder ungültige Händler-Regeln.");
        QTest::newRow("regeln Objekt") << Aenderung([](Json& k) { k["regeln"] = Json::object(); })
                                       << s("Zu viele oder ungültige Händler-Regeln.");
        // This change hits the second rule, which shows that the check does not stop after the
        // first.
        QTest::newRow("Regel kein Objekt") << Aenderung([](Json& k) { k["regeln"][1] = "x"; }) << regelformat;
        QTest::newRow("Regel Zusatzfeld") << Aenderung([](Json& k) { k["regeln"][0]["land"] = "DE"; }) << regelformat;
        QTest::newRow("Regel Feld fehlt") << Aenderung([](Json& k) { k["regeln"][0].erase("hinweis"); }) << regelformat;
        QTest::newRow("domain gross") << r0("domain", "Markt-a.de") << domain;
        QTest::newRow("domain Punkt vorn") << r0("domain", ".markt.de") << domain;
        QTest::newRow("domain Punkt hinten") << r0("domain", "markt.de.") << domain;
        QTest::newRow("domain zwei Punkte") << r0("domain", "markt..de") << domain;
        QTest::newRow("domain kurz") << r0("domain", "a.") << domain;
        QTest::newRow("domain 2") << r0("domain", "ab") << domain;
        // 177 letters plus `.dex` make 181 characters.
        QTest::newRow("domain 181") << r0("domain", std::string(177, 'a') + ".de" + "x") << domain;
        QTest::newRow("domain Unterstrich") << r0("domain", "markt_a.de") << domain;
        QTest::newRow("domain Umlaut") << r0("domain", "märkt.de") << domain;
        QTest::newRow("domain Zahl") << r0("domain", 5) << domain;
        // Both rules are valid alone. The clash shows only when the domains already seen are
        // remembered, and it has the same message as a malformed domain.
        QTest::newRow("domain doppelt") << Aenderung([](Json& k) { k["regeln"][1]["domain"] = "markt-a.de"; }) << domain;
        // Whether a name is empty is decided after trimming, whereas its length is measured
        // before.
        QTest::newRow("name leer") << r0("name", "   \t") << name;
        // 1 + 99 + 1 gives 101 characters. Trimmed it would be 99 and pass, so this pins the limit
        // to the untrimmed text.
        QTest::newRow("name 101") << r0("name", " " + std::string(99, 'n') + " ") << name;
        QTest::newRow("name Zahl") << r0("name", 1) << name;
        QTest::newRow("such_url http") << r0("such_url", "http://www.a.de/?q={suche}") << https;
        QTest::newRow("such_url ohne suche") << r0("such_url", "https://www.a.de/?q=milch") << https;
        // Scheme and placeholder are both there, but the host is empty. That falls under the HTTPS
        // message, not the general one for the address.
        QTest::newRow("such_url ohne Host") << r0("such_url", "https:///?q={suche}") << https;
        QTest::newRow("such_url javascript") << r0("such_url", "javascript:alert('{suche}')") << https;
        // This prefix meets the scheme, host and placeholder rules and is 30 characters long.
        // Filled up with 471 x it reaches 501, so the length alone is at fault.
        const std::string lang = "https://www.a.de/?q={suche}&x=";
        QTest::newRow("such_url 501") << r0("such_url", lang + std::string(501 - lang.size(), 'x')) << adresse;
        QTest::newRow("such_url Liste") << r0("such_url", Json::array()) << adresse;
        // Only a real boolean will do: 0 and 1 are refused, unlike the lenient treatment of
        // `schema`.
        QTest::newRow("gross 0") << r0("gross", 0) << basis_;
        QTest::newRow("gross 1") << r0("gross", 1) << basis_;
        QTest::newRow("hinweis 301") << r0("hinweis", std::string(301, 'h')) << s("Ein Händlerhinweis ist ungültig.");
        QTest::newRow("hinweis null") << r0("hinweis", nullptr) << s("Ein Händlerhinweis ist ungültig.");
    }
    void ungueltig() {
        QFETCH(Aenderung, aendern);
        QFETCH(QString, meldung);
        Json k = katalog(4, zwei_regeln());
        aendern(k);
        // Signing sets a field and therefore needs an object. All other changes are signed, so a
        // bad signature cannot hide the check under test.
        if (k.is_object()) k = paar->signiert(k);
        // The expected text goes through the same translation as the message, so the comparison
        // does not depend on the language set.
        QCOMPARE(meldung_von(k, schluessel()), sprache::t(meldung));
        // Guards the table itself: if the prefix or padding changed, the row might fail for
        // another reason or no longer test the limit.
        if (QByteArray(QTest::currentDataTag()) == "such_url 501")
            QCOMPARE(k["regeln"][0]["such_url"].get<std::string>().size(), size_t(501));
        if (QByteArray(QTest::currentDataTag()) == "name 101")
            QCOMPARE(k["regeln"][0]["name"].get<std::string>().size(), size_t(101));
    }

    // Signatures that do not verify, and the order of the checks.
    void signatur_data() {
        QTest::addColumn<Aenderung>("aendern");
        QTest::addColumn<QString>("meldung");
        const QString falsch = s("Händler-Regelsignatur ist ungültig.");
        const QString fehlt = s("Händler-Regelsignatur fehlt.");
        // An empty text is a signature that does not verify, so it is called invalid. "Missing" is
        // kept for a value that is no text or is too long, like the two rows after this one.
        QTest::newRow("leer") << Aenderung([](Json& k) { k["signatur"] = ""; }) << falsch;
        QTest::newRow("201 Zeichen") << Aenderung([](Json& k) { k["signatur"] = std::string(201, 'A'); }) << fehlt;
        QTest::newRow("kein Text") << Aenderung([](Json& k) { k["signatur"] = 5; }) << fehlt;
        QTest::newRow("kein base64") << Aenderung([](Json& k) { k["signatur"] = "!!!!"; }) << falsch;
        // The remaining 40 characters are still base64 but decode to only 30 bytes, so the length
        // has to be handled and not just the alphabet.
        QTest::newRow("zu kurz") << Aenderung([](Json& k) {
            k["signatur"] = k["signatur"].get<std::string>().substr(0, 40);
        }) << falsch;
        QTest::newRow("nachher geändert") << Aenderung([](Json& k) { k["regeln"][0]["name"] = "Markt X"; }) << falsch;
        QTest::newRow("Version geändert") << Aenderung([](Json& k) { k["katalog"] = 5; }) << falsch;
        // Two faults at once: the rule is malformed and, being changed after signing, no longer
        // matches the signature. The rule's message wins, so the content is checked before the
        // signature.
        QTest::newRow("Regel und Signatur falsch") << Aenderung([](Json& k) {
            k["regeln"][0]["gross"] = 1;
        }) << s("Die Händlerpreisbasis ist ungültig.");
    }
    void signatur() {
        QFETCH(Aenderung, aendern);
        QFETCH(QString, meldung);
        // Signed first and changed afterwards, the reverse of `gueltig` and `ungueltig`.
        Json k = paar->signiert(katalog(4, zwei_regeln()));
        aendern(k);
        QCOMPARE(meldung_von(k, schluessel()), sprache::t(meldung));
    }

    void signatur_schluessel() {
        const Json k = paar->signiert(katalog(4, zwei_regeln()));
        const QString falsch = sprache::t("Händler-Regelsignatur ist ungültig.");
        testregeln::Schluesselpaar anderes;
        // An unusable key must end in the same message as a wrong one, not in another exception.
        // The cases are another pair's key, no key, one with non-hex digits, and one of 62 digits,
        // which is 31 bytes.
        QCOMPARE(meldung_von(k, anderes.oeffentlich_hex()), falsch);
        QCOMPARE(meldung_von(k, QString()), falsch);
        QCOMPARE(meldung_von(k, s("zz") + schluessel().mid(2)), falsch);
        QCOMPARE(meldung_von(k, schluessel().left(62)), falsch);
        // The build's key is not the test's.
        QCOMPARE(meldung_von(k, shopregeln::UPDATE_PUBKEY_HEX()), falsch);
    }

    // A catalogue signed over escaped text instead of the UTF-8 bytes does not verify.
    void signatur_ueber_escapes() {
        Json k = katalog(4, Json::array({regel("markt-a.de", "M\xc3\xa4rkte")}));
        k.erase("signatur");
        QByteArray escaped = shopregeln::_kanonisch(k);
        // Without this check the replacement could find nothing. The test would then sign the
        // right bytes and fail for a misleading reason.
        QVERIFY(escaped.contains("M\xc3\xa4rkte"));
        escaped.replace("M\xc3\xa4rkte", "M\\u00e4rkte");
        k["signatur"] = testregeln::Schluesselpaar::base64url(paar->signieren(escaped)).toStdString();
        QCOMPARE(meldung_von(k, schluessel()), sprache::t("Händler-Regelsignatur ist ungültig."));
        // The same document signed the regular way passes, so the refusal above came only from the
        // bytes that were signed.
        QCOMPARE(meldung_von(paar->signiert(k), schluessel()), QString());
    }

    // --- applying ------------------------------------------------------------------------

    void anwenden_nichts() {
        // No value, a JSON null and an empty object all mean that there is no catalogue. They give
        // a result of zeros instead of the format error an incomplete catalogue would raise.
        for (const std::optional<Json>& nichts : {std::optional<Json>(), std::optional<Json>(Json()),
                                                  std::optional<Json>(Json::object())}) {
            const shopregeln::Ergebnis e = shopregeln::anwenden(db(), nichts, schluessel());
            QCOMPARE(e.aktualisiert, 0);
            QCOMPARE(e.geschuetzt, 0);
            QCOMPARE(e.katalog, qint64(0));
        }
        // The version must stay unset too. A stored 0 would already be a write.
        QCOMPARE(wert("shopregeln_katalog"), s("<fehlt>"));
        QCOMPARE(eintraege(), 0);
    }

    void anwenden_neue_eintraege() {
        // The test clock fixes the time, so that `geaendert_am` can be compared to the second.
        basis::TestUhr uhr(QDateTime(QDate(2026, 2, 3), QTime(9, 15, 30)));
        Json regeln = zwei_regeln();
        regeln[0]["name"] = "  Markt A";  // stored with its blanks
        const shopregeln::Ergebnis e = shopregeln::anwenden(db(), paar->signiert(katalog(1, regeln)), schluessel());
        QCOMPARE(e.aktualisiert, 2);
        QCOMPARE(e.geschuetzt, 0);
        QCOMPARE(e.katalog, qint64(1));
        QCOMPARE(wert("shopregeln_katalog"), s("1"));
        QCOMPARE(eintraege(), 2);
        QCOMPARE(spalte(s("markt-a.de"), u"anzeige_name"), s("  Markt A"));
        QCOMPARE(spalte(s("markt-a.de"), u"such_url"), s("https://www.markt-a.de/s?q={suche}"));
        QCOMPARE(spalte(s("markt-a.de"), u"gross"), s("0"));
        QCOMPARE(spalte(s("gross-b.de"), u"anzeige_name"), s("Großmarkt B"));
        QCOMPARE(spalte(s("gross-b.de"), u"gross"), s("1"));
        // What a new entry gets besides the rule's own fields: it is not the user's own, takes
        // part in the comparison, is searched by address and has no selectors.
        for (const QString& d : {s("markt-a.de"), s("gross-b.de")}) {
            QCOMPARE(spalte(d, u"eigen"), s("0"));
            QCOMPARE(spalte(d, u"im_vergleich"), s("1"));
            QCOMPARE(spalte(d, u"such_art"), s("url"));
            QCOMPARE(spalte(d, u"treffer_selektor"), QString());
            QCOMPARE(spalte(d, u"preis_selektor"), QString());
            QCOMPARE(spalte(d, u"geaendert_am"), s("2026-02-03T09:15:30"));
        }
    }

    // Only a strictly newer version changes anything; the version is never lowered.
    void anwenden_version_data() {
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<qint64>("neu");
        QTest::addColumn<bool>("angewandt");
        QTest::addColumn<qint64>("danach");
        QTest::newRow("gleich") << s("3") << qint64(3) << false << qint64(3);
        QTest::newRow("älter") << s("3") << qint64(2) << false << qint64(3);
        QTest::newRow("neuer") << s("3") << qint64(4) << true << qint64(4);
        // An empty stored version must not raise an error as "abc" does below. It counts as 0, so
        // version 1 is already newer.
        QTest::newRow("leer gilt als 0") << s("") << qint64(1) << true << qint64(1);
    }
    void anwenden_version() {
        QFETCH(QString, gespeichert);
        QFETCH(qint64, neu);
        QFETCH(bool, angewandt);
        QFETCH(qint64, danach);
        db().einstellung_setzen(s("shopregeln_katalog"), gespeichert);
        const shopregeln::Ergebnis e = shopregeln::anwenden(db(), paar->signiert(katalog(neu, zwei_regeln())), schluessel());
        // The result carries the version in force after the call, not the one offered: with 3
        // stored and 2 offered it says 3.
        QCOMPARE(e.katalog, danach);
        QCOMPARE(e.aktualisiert, angewandt ? 2 : 0);
        QCOMPARE(eintraege(), angewandt ? 2 : 0);
        QCOMPARE(wert("shopregeln_katalog"), angewandt ? QString::number(neu) : gespeichert);
    }

    void anwenden_ohne_regeln() {
        db().einstellung_setzen(s("shopregeln_katalog"), s("2"));
        // An existing shipped retailer that the new catalogue does not name.
        db().haendler_setzen(s("markt-a.de"), {s("Alt"), s("https://alt.de/{suche}"), 0, 0, nullptr});
        const shopregeln::Ergebnis e = shopregeln::anwenden(db(), paar->signiert(katalog(5)), schluessel());
        QCOMPARE(e.aktualisiert, 0);
        // An empty catalogue still counts as applied: the version moves from 2 to 5 and no
        // retailer is deleted. Leaving a domain out of a catalogue does not remove it.
        QCOMPARE(e.katalog, qint64(5));
        QCOMPARE(wert("shopregeln_katalog"), s("5"));
        QCOMPARE(spalte(s("markt-a.de"), u"anzeige_name"), s("Alt"));
    }

    // The user's own entries stay as they are; a shipped entry the user edited is not protected
    // by that, but keeps its template and switches.
    void anwenden_bestehende() {
        // The last three values are `gross`, `eigen` and `im_vergleich`, as the checks further
        // down confirm. `eigen` 1 is what protects this entry.
        db().haendler_setzen(s("gross-b.de"), {s("Mein B"), s("https://mein-b.de/?q={suche}"), 0, 1, 0});
        db().suchvorlage_speichern(s("markt-a.de"), Json{{"such_url", "https://a.de/alt?{suche}"},
                                                          {"such_art", "formular"},
                                                          {"treffer_selektor", ".treffer"},
                                                          {"preis_selektor", ".preis"}});
        // A shipped entry (`eigen` 0) that differs from the catalogue in name and `gross` and is
        // switched out of the comparison. Each of these shows below whether it was overwritten or
        // kept.
        db().haendler_setzen(s("markt-a.de"), {s("Alt A"), std::nullopt, 1, 0, 0});
        // Set by hand to an old date, because the calls above may have stamped the current time.
        // If applying touched the column, the comparison below would show it.
        db().con.ausfuehren(u"UPDATE shop_suche SET geaendert_am = '2025-05-05T05:05:05' WHERE domain = 'markt-a.de'");
        db().con.commit();
        const QString b_vorher = spalte(s("gross-b.de"), u"geaendert_am");

        const shopregeln::Ergebnis e = shopregeln::anwenden(db(), paar->signiert(katalog(2, zwei_regeln())), schluessel());
        // The protected entry is counted apart and does not hold back the version: 2 is stored
        // although only one of the two rules was written.
        QCOMPARE(e.aktualisiert, 1);
        QCOMPARE(e.geschuetzt, 1);
        QCOMPARE(e.katalog, qint64(2));
        QCOMPARE(wert("shopregeln_katalog"), s("2"));

        QCOMPARE(spalte(s("gross-b.de"), u"anzeige_name"), s("Mein B"));
        QCOMPARE(spalte(s("gross-b.de"), u"such_url"), s("https://mein-b.de/?q={suche}"));
        QCOMPARE(spalte(s("gross-b.de"), u"gross"), s("0"));
        QCOMPARE(spalte(s("gross-b.de"), u"eigen"), s("1"));
        QCOMPARE(spalte(s("gross-b.de"), u"im_vergleich"), s("0"));
        QCOMPARE(spalte(s("gross-b.de"), u"geaendert_am"), b_vorher);

        // Overwritten from the catalogue are the name, the address and `gross`, which goes from 1
        // to 0. Search type, selectors, the comparison switch and the date of change stay.
        QCOMPARE(spalte(s("markt-a.de"), u"anzeige_name"), s("Markt A"));
        QCOMPARE(spalte(s("markt-a.de"), u"such_url"), s("https://www.markt-a.de/s?q={suche}"));
        QCOMPARE(spalte(s("markt-a.de"), u"gross"), s("0"));
        QCOMPARE(spalte(s("markt-a.de"), u"eigen"), s("0"));
        QCOMPARE(spalte(s("markt-a.de"), u"such_art"), s("formular"));
        QCOMPARE(spalte(s("markt-a.de"), u"treffer_selektor"), s(".treffer"));
        QCOMPARE(spalte(s("markt-a.de"), u"preis_selektor"), s(".preis"));
        QCOMPARE(spalte(s("markt-a.de"), u"im_vergleich"), s("0"));
        QCOMPARE(spalte(s("markt-a.de"), u"geaendert_am"), s("2025-05-05T05:05:05"));

        // Removed by the user earlier: the next catalogue brings it back into the comparison.
        db().haendler_loeschen(s("markt-a.de"));
        // Version 3 is needed here, since 2 is already stored and would be skipped. `im_vergleich`
        // was 0 before the deletion and is now 1, so the old switch is not remembered.
        shopregeln::anwenden(db(), paar->signiert(katalog(3, zwei_regeln())), schluessel());
        QCOMPARE(spalte(s("markt-a.de"), u"im_vergleich"), s("1"));
        QCOMPARE(spalte(s("markt-a.de"), u"anzeige_name"), s("Markt A"));
    }

    // Nothing is read or written for a catalogue that fails, or a stored version that is no number.
    void anwenden_abgelehnt_data() {
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<bool>("veraendert");
        QTest::addColumn<QString>("meldung");
        // The catalogue itself is valid here. The error comes from the stored text, which the
        // message repeats, and the text is left in place.
        QTest::newRow("Version kein Text einer Zahl") << s("abc") << false
                                                      << s("Ungültige Version des Händlerregel-Katalogs: abc");
        QTest::newRow("nachher geändert") << s("0") << true << s("Händler-Regelsignatur ist ungültig.");
    }
    void anwenden_abgelehnt() {
        QFETCH(QString, gespeichert);
        QFETCH(bool, veraendert);
        QFETCH(QString, meldung);
        db().einstellung_setzen(s("shopregeln_katalog"), gespeichert);
        Json k = paar->signiert(katalog(4, zwei_regeln()));
        // The second rule was signed with true, so this makes a well-formed catalogue whose
        // signature no longer fits.
        if (veraendert) k["regeln"][1]["gross"] = false;
        try {
            shopregeln::anwenden(db(), k, schluessel());
            QFAIL("no error");
        } catch (const basis::Eingabefehler& f) {
            QCOMPARE(f.meldung(), sprache::t(meldung));
        }
        QCOMPARE(eintraege(), 0);
        QCOMPARE(wert("shopregeln_katalog"), gespeichert);
    }

    // A database error in the middle keeps neither the rules written before it nor the version.
    void anwenden_alles_oder_nichts() {
        // Blocks only the second rule, so markt-a.de has been written by the time the error comes.
        // In SQLite, ABORT undoes just the failing statement and leaves the transaction open. The
        // earlier rule therefore goes away only if applying rolls it back.
        db().con.ausfuehren(u"CREATE TRIGGER sperre BEFORE UPDATE ON shop_suche WHEN NEW.domain = 'gross-b.de' "
                            u"BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
        db().con.commit();
        bool geworfen = false;
        try {
            shopregeln::anwenden(db(), paar->signiert(katalog(1, zwei_regeln())), schluessel());
        } catch (const db::SqlFehler&) {
            geworfen = true;
        }
        QVERIFY(geworfen);
        db().con.commit();  // a later, unrelated commit must not make the half catalogue durable
        QCOMPARE(eintraege(), 0);
        QCOMPARE(wert("shopregeln_katalog"), s("<fehlt>"));

        db().con.ausfuehren(u"DROP TRIGGER sperre");
        db().con.commit();
        // The same version 1 is accepted now, which works only because the failed attempt did not
        // record it.
        const shopregeln::Ergebnis e = shopregeln::anwenden(db(), paar->signiert(katalog(1, zwei_regeln())), schluessel());
        QCOMPARE(e.aktualisiert, 2);
        QCOMPARE(eintraege(), 2);
    }

    // --- the start-up check ----------------------------------------------------------------

    void pruefung_faellig_data() {
        QTest::addColumn<QString>("letzte");
        QTest::addColumn<bool>("faellig");
        // The null string tells the test not to write the setting at all, as on a first start.
        QTest::newRow("fehlt") << QString() << true;
        QTest::newRow("unlesbar") << s("gestern") << true;
        QTest::newRow("eine Stunde") << s("2026-01-15T09:00:00") << false;
        // The clock stands at 10:00 on 15 January, so this is 23:59:59 ago and not yet due. One
        // second more, in the next row, is exactly a day and due.
        QTest::newRow("knapp ein Tag") << s("2026-01-14T10:00:01") << false;
        QTest::newRow("ein Tag") << s("2026-01-14T10:00:00") << true;
        QTest::newRow("eine Woche") << s("2026-01-08T10:00:00") << true;
        // A time ahead of the clock counts as due. Otherwise a clock once set wrong would hold
        // back checks until June.
        QTest::newRow("in der Zukunft") << s("2026-06-01T10:00:00") << true;
    }
    void pruefung_faellig() {
        QFETCH(QString, letzte);
        QFETCH(bool, faellig);
        basis::TestUhr uhr(QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
        if (!letzte.isNull()) db().einstellung_setzen(s("shopregeln_letzte_pruefung"), letzte);
        // Atomic because the loader counts on a pool thread while the test reads it on the GUI
        // thread.
        std::atomic<int> abrufe{0};
        auftraege::auftragsdienste().shopregeln_laden = [&]() -> std::optional<Json> {
            ++abrufe;
            return std::nullopt;
        };
        shopregelpruefung::Shopregelpruefung pruefung(db(), nullptr, schluessel());
        // The return value says whether a job was started, so it must match `faellig` before
        // anything has been pumped.
        QCOMPARE(pruefung.pruefen(), faellig);
        // The result comes back through the GUI thread's event loop, which does not run by itself
        // in a test. Pumping also keeps `abrufe` alive until the loader is done with it.
        QVERIFY(testbib::pumpen(uhr, [&] { return !pruefung.laeuft(); }));
        QCOMPARE(abrufe.load(), faellig ? 1 : 0);
        // The prefix fits 10:00 to 10:09, which leaves room for the clock to move on while
        // pumping. When nothing was due, the old time must stand unchanged.
        if (faellig) QVERIFY2(wert("shopregeln_letzte_pruefung").startsWith(s("2026-01-15T10:0")),
                              qPrintable(wert("shopregeln_letzte_pruefung")));
        else QCOMPARE(wert("shopregeln_letzte_pruefung"), letzte);
    }

    // Success records the time and applies the catalogue; a failure records nothing; a
    // catalogue that cannot be applied is dropped quietly with the time recorded.
    void pruefung_ergebnis_data() {
        // `art` picks what the loader does: 0 returns a good catalogue, 1 returns none, 2 throws,
        // 3 returns one signed with another key.
        QTest::addColumn<int>("art");
        QTest::addColumn<bool>("aufgezeichnet");
        QTest::addColumn<int>("eintraege_danach");
        QTest::newRow("Katalog") << 0 << true << 2;
        QTest::newRow("keiner veröffentlicht") << 1 << true << 0;
        // With no time recorded, the next start is due again at once and tries the server anew. A
        // refused catalogue, as in the next row, waits out the day.
        QTest::newRow("Fehler") << 2 << false << 0;
        QTest::newRow("fremder Schlüssel") << 3 << true << 0;
    }
    void pruefung_ergebnis() {
        QFETCH(int, art);
        QFETCH(bool, aufgezeichnet);
        QFETCH(int, eintraege_danach);
        basis::TestUhr uhr(QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
        QStringList gemeldet;
        // Collects whatever reaches the global error reporter. It must stay empty in all four
        // cases, as the check runs in the background and the user did not ask for it.
        basis::fehlermelder_setzen([&](const QString&, const QString& m) { gemeldet << m; });
        testregeln::Schluesselpaar fremd;
        const Json k = (art == 3 ? fremd : *paar).signiert(katalog(6, zwei_regeln()));
        // Captured by value, since the function runs on a pool thread.
        auftraege::auftragsdienste().shopregeln_laden = [art, k]() -> std::optional<Json> {
            if (art == 1) return std::nullopt;
            if (art == 2) throw basis::Laufzeitfehler(QStringLiteral("Händler-Regelserver ist nicht erreichbar."));
            return k;
        };
        shopregelpruefung::Shopregelpruefung pruefung(db(), nullptr, schluessel());
        QVERIFY(pruefung.pruefen());
        QVERIFY(pruefung.laeuft());
        // Certain to hit the running job: its result can only be handled once the event loop runs,
        // and nothing has been pumped yet.
        QVERIFY(!pruefung.pruefen());  // one job at a time
        QVERIFY(testbib::pumpen(uhr, [&] { return !pruefung.laeuft(); }));
        // The reporter is global and refers to the local list, so it is taken off before the list
        // goes away.
        basis::fehlermelder_setzen({});
        QCOMPARE(gemeldet, QStringList());
        QCOMPARE(wert("shopregeln_letzte_pruefung") != s("<fehlt>"), aufgezeichnet);
        QCOMPARE(eintraege(), eintraege_danach);
        QCOMPARE(wert("shopregeln_katalog"), eintraege_danach ? s("6") : s("<fehlt>"));
    }

    // The VAT rates the job applied first are kept for the next start, also when the shop
    // rules then fail.
    void pruefung_behaelt_steuersaetze() {
        basis::TestUhr uhr(QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
        // Signed with the same key and in the same manner as the shop rules, but with a `mwst`
        // part in place of `regeln`. 21 is the standard rate, and only obst is listed for the
        // reduced 9.
        const Json mwst = paar->signiert(Json{{"schema", 1}, {"produkt", "Kelvaro"}, {"erstellt", ""}, {"katalog", 2},
                                              {"mwst", {{"standard", 21.0}, {"ermaessigt", 9.0}, {"ermaessigte_bereiche", Json::array({"obst"})}}},
                                              {"signatur", ""}});
        const QString k = schluessel();
        // Hands the document back only if it was applied. That return value is what the check can
        // store for the next start.
        auftraege::auftragsdienste().steuersaetze_aktualisieren = [mwst, k]() -> std::optional<Json> {
            return steuersaetze::anwenden(mwst, k) ? std::optional<Json>(mwst) : std::nullopt;
        };
        auftraege::auftragsdienste().shopregeln_laden = []() -> std::optional<Json> {
            throw basis::Laufzeitfehler(QStringLiteral("Händler-Regelserver ist nicht erreichbar."));
        };
        shopregelpruefung::Shopregelpruefung pruefung(db(), nullptr, k);
        QVERIFY(pruefung.pruefen());
        QVERIFY(testbib::pumpen(uhr, [&] { return !pruefung.laeuft(); }));
        // Stored although the shop rules threw afterwards in the same job, so that failure must
        // not discard what the first step returned.
        QCOMPARE(wert("steuersaetze_dokument"), basis::json_qtext(mwst, basis::JsonStil::python_roh));
        // Drops the rates the job set in this process, as after a restart. The 21.0 below can then
        // only come from the stored document; Haushalt is not in the reduced list and gets the
        // standard rate.
        steuer::regeln_setzen(steuer::RegelnZeiger());
        QVERIFY(steuersaetze::gespeichert_anwenden(db(), k));
        QCOMPARE(steuer::satz_fuer_bereich(u"Haushalt"), 21.0);
        // The rates are global and not reset in cleanup, so they are taken back here for the tests
        // that follow.
        steuer::regeln_setzen(steuer::RegelnZeiger());
    }

    // The window closes the database on quitting before the job has reported: the late
    // handler writes nothing and reports no error.
    void pruefung_nach_geschlossener_datenbank() {
        basis::TestUhr uhr(QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
        QStringList gemeldet;
        basis::fehlermelder_setzen([&](const QString&, const QString& m) { gemeldet << m; });
        const Json k = paar->signiert(katalog(6, zwei_regeln()));
        // Starts at zero, so the loader blocks in acquire until the test releases it. Shared
        // ownership keeps it alive for as long as the loader function exists.
        auto halt = std::make_shared<QSemaphore>();
        auftraege::auftragsdienste().shopregeln_laden = [halt, k]() -> std::optional<Json> {
            halt->acquire();
            return k;
        };
        shopregelpruefung::Shopregelpruefung pruefung(db(), nullptr, schluessel());
        QVERIFY(pruefung.pruefen());
        // Closed while the job is surely still held, and released only afterwards. The handler
        // thus always meets a closed database, without depending on timing.
        db().schliessen();
        halt->release();
        QVERIFY(testbib::pumpen(uhr, [&] { return !pruefung.laeuft(); }));
        basis::fehlermelder_setzen({});
        // Writing to the closed database would raise an error. An empty list shows that the
        // handler finished without one being reported.
        QCOMPARE(gemeldet, QStringList());
    }
};

// Creates the application object that event loop and pool results need. The moc file is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestShopregeln)
#include "test_shopregeln.moc"

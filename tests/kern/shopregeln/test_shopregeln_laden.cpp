// The download of the shop-rule catalogue against the local test web, over https through the
// test proxy: the request, the verified result, 404 as "none published", the error statuses,
// the size cap at exactly 262144 bytes, the time-out, and https also after redirects.
#include "test_shopregeln_signatur.h"

#include "auftraege/auftraege.h"
#include "basis/fehler.h"
#include "basis/programm.h"
#include "bib/netzweb.h"
#include "http/http.h"
#include "shopregeln/shopregeln.h"
#include "sprache/sprache.h"

#include <QtTest>

#include <memory>
#include <mutex>

using basis::Json;
using testbib::Antwort;

namespace {

// Lets shopregeln::laden fetch from a local web that is rebuilt for every test row, and checks
// either the returned catalogue or the text and kind of the exception. A test first puts the next
// reply in place with antworten(), then calls laden() with a Quelle from quelle(), whose public
// key belongs to the pair that gueltig() signs with. The handler registered in init() reads that
// reply under the mutex at request time, so one test can swap replies between downloads. The reply
// outlives a row, so a test that reaches the service has to set its own first.
const QString DIENST = QStringLiteral("regeln.test");
const QString PFAD = QStringLiteral("/v1/shop-regeln");

// Reads the literal as UTF-8, which the umlauts in the expected messages need.
QString s(const char* text) { return QString::fromUtf8(text); }

// A signed catalogue's text padded with blanks (outside any value) to exactly `laenge` bytes.
QByteArray auf_laenge(const Json& katalog, qsizetype laenge) {
    // The blanks go in at index 1, directly behind the opening brace, where JSON allows
    // whitespace. The parsed catalogue and its canonical bytes stay the same, so the signature
    // still holds and only the body size changes. `laenge` must be at least the length of the
    // compact dump, since this can only lengthen the text.
    QByteArray text = QByteArray::fromStdString(katalog.dump());
    text.insert(1, QByteArray(laenge - text.size(), ' '));
    return text;
}

}  // namespace

// Members declared before the private slots section are plain helpers; Qt Test runs only the
// slots. The key pair is made once with the object and serves all rows, while the web is made anew
// for each.
class TestShopregelnLaden : public QObject {
    Q_OBJECT

    testregeln::Schluesselpaar paar;
    std::unique_ptr<testbib::Netzweb> netz;
    std::mutex sperre;
    Antwort antwort;  // what the service answers next, under `sperre`

    // Stores a copy. Changing the passed Antwort afterwards has no effect until it is handed over
    // again, which is why genau_an_der_grenze() calls this after each change.
    void antworten(const Antwort& a) {
        std::lock_guard<std::mutex> g(sperre);
        antwort = a;
    }
    // A catalogue of two rules, signed with the test's own key. Anything altered in the result
    // afterwards breaks the signature unless the catalogue goes through signiert() again.
    Json gueltig(qint64 version = 3) {
        return paar.signiert(testregeln::katalog(
            version, Json::array({testregeln::regel("markt-a.de", "Märkte A"), testregeln::regel("gross-b.de", "B", true)})));
    }
    // Points at the test service with the matching public key. The limit of 1500 ms has to stay
    // clearly below the 4000 ms delay of the "langsam" row, or that row would get its answer in
    // time.
    shopregeln::Quelle quelle(const QString& basis = QStringLiteral("https://regeln.test")) {
        shopregeln::Quelle q;
        q.basis = basis;
        q.schluessel_hex = paar.oeffentlich_hex();
        q.zeitlimit_ms = 1500;
        return q;
    }
    // The message of the failure of laden(), with its kind.
    QString fehler(const shopregeln::Quelle& q, QString* art = nullptr) {
        // A return without an exception gives "<kein Fehler>", also when laden() yields an empty
        // optional, and leaves `art` untouched. Exceptions of other types are not caught here and
        // fail the test by themselves.
        try {
            shopregeln::laden(q);
        } catch (const basis::Eingabefehler& f) {
            if (art) *art = s("Eingabe");
            return f.meldung();
        } catch (const basis::Laufzeitfehler& f) {
            if (art) *art = s("Laufzeit");
            return f.meldung();
        }
        return s("<kein Fehler>");
    }

private slots:
    // Runs once before all rows, ahead of the first init().
    void initTestCase() { QVERIFY(auftraege::netz_vorbereiten()); }

    void init() {
        netz = std::make_unique<testbib::Netzweb>();
        // The reply is looked up when the request arrives, not when the handler is registered, so
        // a later antworten() takes effect without registering again.
        netz->web.handler(DIENST, PFAD, [this](const testbib::Anfrage&) {
            std::lock_guard<std::mutex> g(sperre);
            return antwort;
        });
    }
    void cleanup() { netz.reset(); }

    void gueltiger_katalog() {
        const Json k = gueltig();
        // The body is indented by two blanks, while the signature covers the canonical bytes.
        // Loading therefore has to verify the parsed content rather than the bytes as received.
        antworten(Antwort::json(QByteArray::fromStdString(k.dump(2))));
        // The base ends in two slashes, yet the request must arrive at exactly /v1/shop-regeln;
        // the count of 1 for that path below proves that they do not end up in the URL.
        const std::optional<Json> geladen = shopregeln::laden(quelle(s("https://regeln.test//")));
        QVERIFY(geladen.has_value());
        QCOMPARE(*geladen, k);

        const QList<testbib::Anfrage> log = netz->web.anfragen();
        QCOMPARE(netz->web.anzahl(DIENST, PFAD), 1);
        const testbib::Anfrage& a = log.back();
        QVERIFY(a.tls);
        QCOMPARE(a.methode, s("GET"));
        QCOMPARE(a.kopf.wert(s("Accept")), s("application/json"));
        QCOMPARE(a.kopf.wert(s("Cache-Control")), s("no-cache"));
        QCOMPARE(a.kopf.wert(s("User-Agent")), s("Kelvaro/") + basis::VERSION);
        QVERIFY(a.koerper.isEmpty());
    }

    void nichts_veroeffentlicht() {
        antworten(Antwort::status_nur(404));
        // 404 is a regular result: an empty optional and no exception, unlike the 500 and 503
        // rows.
        QCOMPARE(shopregeln::laden(quelle()), std::optional<Json>());
    }

    // Every failure has its one message and kind; nothing partial comes back.
    void fehler_data() {
        QTest::addColumn<int>("fall");
        QTest::addColumn<QString>("art");
        // In rows 0 and 1 this column holds only the status number, which fehler() puts into the
        // message pattern; in the others it is the whole message before translation.
        QTest::addColumn<QString>("meldung");
        const QString weg = s("Händler-Regelserver ist nicht erreichbar.");
        QTest::newRow("500") << 0 << s("Laufzeit") << s("500");
        QTest::newRow("503") << 1 << s("Laufzeit") << s("503");
        QTest::newRow("falsche Signatur") << 2 << s("Eingabe") << s("Händler-Regelsignatur ist ungültig.");
        QTest::newRow("falsches Schema") << 3 << s("Eingabe") << s("Händler-Regelkatalog gehört nicht zu Kelvaro.");
        QTest::newRow("kein JSON") << 4 << s("Eingabe") << s("Händler-Regelkatalog ist kein gültiges JSON.");
        QTest::newRow("leer") << 5 << s("Eingabe") << s("Händler-Regelkatalog ist kein gültiges JSON.");
        QTest::newRow("262145 Bytes") << 6 << s("Eingabe") << s("Händler-Regelkatalog ist unerwartet groß.");
        QTest::newRow("ein MiB") << 7 << s("Eingabe") << s("Händler-Regelkatalog ist unerwartet groß.");
        QTest::newRow("langsam") << 8 << s("Laufzeit") << weg;
        QTest::newRow("abgebrochen") << 9 << s("Laufzeit") << weg;
        QTest::newRow("BOM") << 10 << s("Eingabe") << s("Händler-Regelkatalog ist kein gültiges JSON.");
    }
    void fehler() {
        QFETCH(int, fall);
        QFETCH(QString, art);
        QFETCH(QString, meldung);
        Json k = gueltig();
        Antwort a = Antwort::json(QByteArray::fromStdString(k.dump()));
        switch (fall) {
        // The body is valid JSON here, so the status alone must lead to the error. If the body
        // were looked at first, a catalogue message would come back instead.
        case 0: a = Antwort::json("{}", 500); break;
        case 1: a = Antwort::status_nur(503); break;
        // The name changes after signing and the old signature stays, so the JSON is well formed
        // but no longer matches it.
        case 2: k["regeln"][0]["name"] = "Anders"; a.koerper = QByteArray::fromStdString(k.dump()); break;
        // Signed again after the change, so that the signature is valid and only the schema number
        // can be the reason for the refusal.
        case 3: k["schema"] = 2; a.koerper = QByteArray::fromStdString(paar.signiert(k).dump()); break;
        case 4: a.koerper = "<html>Wartung</html>"; break;
        case 5: a.koerper.clear(); break;
        // One byte over the cap, 262144 + 1 = 262145. The padded catalogue is otherwise valid, so
        // nothing but its size can make it fail.
        case 6: a.koerper = auf_laenge(k, shopregeln::MAX_BYTES + 1); break;
        case 7: a.koerper = auf_laenge(k, 1 << 20); break;
        case 8: a.verzoegerung_ms = 4000; break;
        case 9: a.abbrechen = true; break;
        // The three bytes of a UTF-8 byte order mark stand before the brace; the loader must not
        // skip them silently.
        case 10: a.koerper.prepend("\xef\xbb\xbf"); break;
        }
        antworten(a);
        QString erhalten;
        const QString text = fehler(quelle(), &erhalten);
        QCOMPARE(erhalten, art);
        if (fall <= 1)
            QCOMPARE(text, sprache::t("Händler-Regelserver antwortet mit Fehler {status}.", {{u"status", meldung}}));
        else
            QCOMPARE(text, sprache::t(meldung));
    }

    // The cap counts the body: exactly 262144 bytes still pass.
    void genau_an_der_grenze() {
        const Json k = gueltig();
        const QByteArray text = auf_laenge(k, shopregeln::MAX_BYTES);
        // Pins the constant to its number, so that changing MAX_BYTES shows up here even though
        // the other sizes are derived from it.
        QCOMPARE(text.size(), qsizetype(262144));
        Antwort a = Antwort::json(text);
        antworten(a);
        QCOMPARE(shopregeln::laden(quelle()), std::optional<Json>(k));
        // Also when the server sends it compressed: the inflated size counts.
        a.gzip = true;
        antworten(a);
        QCOMPARE(shopregeln::laden(quelle()), std::optional<Json>(k));
        // `a` still has gzip set. The padding compresses to far less than the cap, so this body of
        // 262145 bytes is refused only if the size is counted after inflating.
        a.koerper = auf_laenge(k, shopregeln::MAX_BYTES + 1);
        antworten(a);
        QCOMPARE(fehler(quelle()), sprache::t("Händler-Regelkatalog ist unerwartet groß."));
    }

    // https only, also after redirects; a redirect within https is followed.
    void nur_https() {
        int http_abrufe = 0;
        // This address would deliver a valid catalogue. If the redirect to http were followed,
        // laden() would succeed and the counter would rise, so both checks below would notice.
        netz->web.handler(DIENST, s("/klar"), [&](const testbib::Anfrage&) {
            ++http_abrufe;
            return Antwort::json(QByteArray::fromStdString(gueltig().dump()));
        });
        netz->web.handler(DIENST, s("/neu/v1/shop-regeln"), [this](const testbib::Anfrage&) {
            // Version 9 instead of the default 3 shows that the catalogue came from the redirect's
            // target.
            return Antwort::json(QByteArray::fromStdString(gueltig(9).dump()));
        });
        const QString weg = sprache::t("Händler-Regelserver ist nicht erreichbar.");

        antworten(Antwort::umleitung(s("http://regeln.test/klar")));
        QCOMPARE(fehler(quelle()), weg);
        QCOMPARE(http_abrufe, 0);

        // A plain http base is refused before any request goes out; the count for the path stays
        // at 1.
        QCOMPARE(fehler(quelle(s("http://regeln.test"))), weg);
        QCOMPARE(netz->web.anzahl(DIENST, PFAD), 1);  // only the redirect above reached the service

        antworten(Antwort::umleitung(s("https://regeln.test/neu/v1/shop-regeln")));
        const std::optional<Json> geladen = shopregeln::laden(quelle());
        QVERIFY(geladen.has_value());
        QCOMPARE((*geladen)["katalog"].get<int>(), 9);
    }

    // Certificates are checked: the test web's certificate is not trusted without its CA.
    void zertifikat_geprueft() {
        antworten(Antwort::json(QByteArray::fromStdString(gueltig().dump())));
        // The empty CA leaves the proxy in place and takes away only the trust in the test web's
        // certificate.
        http::netzhaken_setzen(netz->web.proxy_adresse(), QByteArray());
        QCOMPARE(fehler(quelle()), sprache::t("Händler-Regelserver ist nicht erreichbar."));
        http::netzhaken_setzen(netz->web.proxy_adresse(), netz->web.ca_pem());
        // With the CA set again the same reply loads, which shows that the missing CA alone caused
        // the failure above.
        QVERIFY(shopregeln::laden(quelle()).has_value());
    }

    void nicht_erreichbar() {
        // The address is read while the web still runs and set again after the stop, so the
        // download goes to a proxy that no longer answers.
        const QString proxy = netz->web.proxy_adresse();
        netz->web.stoppen();
        http::netzhaken_setzen(proxy, netz->web.ca_pem());
        QString art;
        QCOMPARE(fehler(quelle(), &art), sprache::t("Händler-Regelserver ist nicht erreichbar."));
        QCOMPARE(art, s("Laufzeit"));
    }
};

QTEST_GUILESS_MAIN(TestShopregelnLaden)
#include "test_shopregeln_laden.moc"

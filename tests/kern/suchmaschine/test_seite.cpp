// Page fetching against the local test web: the browser-like headers and consent cookies,
// content codings, charsets, the byte cap, retries, the whole-fetch cap against a dripping
// server, cookies and redirects, and the parallel fetch with its deadline and abort.
#include "auftraege/auftraege.h"
#include "basis/fehler.h"
#include "bib/netzweb.h"
#include "suchmaschine/seite.h"

#include <QElapsedTimer>
#include <QtTest>

#include <atomic>
#include <future>
#include <limits>
#include <memory>

#include <zlib.h>

using testbib::Antwort;
using suchmaschine::Paare;

namespace {

// Takes the bytes as UTF-8, so a literal with an umlaut or the euro sign compares equal to page
// text that was decoded correctly.
QString s(const char* text) { return QString::fromUtf8(text); }

const QString SHOP = QStringLiteral("www.seite.test");

QString adresse(const char* pfad) { return s("http://") + SHOP + s(pfad); }

// `fenster` as deflateInit2 takes it: 31 gzip, 15 zlib, -15 raw deflate.
QByteArray packen(const QByteArray& roh, int fenster) {
    // The zeroed struct leaves zlib's allocator pointers null, which tells deflateInit2 to use its
    // default allocator; with leftover stack values it would call through them.
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, fenster, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    // deflateBound needs the initialised stream, as the bound depends on the settings and the
    // wrapper. With room for the worst case, the single Z_FINISH call below can write the whole
    // stream, so no loop is needed.
    QByteArray aus(int(deflateBound(&z, uLong(roh.size())) + 32), Qt::Uninitialized);
    // zlib declares its input pointer as non-const, hence the cast; deflate reads from it and does
    // not write to it.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(roh.constData()));
    z.avail_in = uInt(roh.size());
    z.next_out = reinterpret_cast<Bytef*>(aus.data());
    z.avail_out = uInt(aus.size());
    deflate(&z, Z_FINISH);
    // Cuts the buffer to the bytes actually written. Without this the uninitialised tail would be
    // sent as part of the body.
    aus.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return aus;
}

// Labels the body but never changes it: the caller packs it beforehand. That lets a test send a
// coding header that contradicts its bytes. An empty `kodierung` leaves the Content-Encoding
// header out altogether.
Antwort roh(const QByteArray& koerper, const QString& kodierung = QString(), const QString& art = s("text/html")) {
    Antwort a;
    a.koerper = koerper;
    a.kopf.setzen(s("Content-Type"), art);
    if (!kodierung.isEmpty()) a.kopf.setzen(s("Content-Encoding"), kodierung);
    return a;
}

// The consent cookies as one header value: eight pairs joined by "; ", with `consent` in sixth
// place. Tests depend on both facts: cookies() replaces the sixth pair, and viele_auftraege()
// skips eight pairs to reach the caller's own.
QString zustimmung_text() {
    return s("OptanonAlertBoxClosed=2024-01-01T00:00:00.000Z; "
             "OptanonConsent=isGpcEnabled=0&datestamp=Mon+Jan+01+2024&version=6.0.0&groups=C0001:1,C0002:1,C0003:1,C0004:1; "
             "CookieConsent={stamp:'-',necessary:true,preferences:true,statistics:true,marketing:true}; "
             "cookie_consent=accepted; cookieconsent_status=allow; consent=true; gdpr=1; eu_cookie=1");
}

}  // namespace

// QtTest calls the private slots by name: a slot ending in _data supplies the rows, and the slot
// of the same name without that ending runs once per row. A test registers handlers on `web`,
// fetches through suchmaschine, then checks both the result and the request log.
class TestSeite : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Netzweb> netz;
    // Points into `netz` and owns nothing, so it is valid only between init() and cleanup().
    testbib::Testweb* web = nullptr;

    // Serves a fixed page under SHOP. The handler runs later, when a request arrives, so it
    // captures the text by value; a reference would dangle once this call has returned.
    void seite(const char* pfad, const QString& text) {
        web->handler(SHOP, s(pfad), [text](const testbib::Anfrage&) { return Antwort::html(text); });
    }

private slots:
    // Runs once before the tests. If it fails, QtTest runs none of them.
    void initTestCase() { QVERIFY(auftraege::netz_vorbereiten()); }
    // QtTest calls this before every test and every data row, so each starts with no handlers and
    // an empty request log. The exact request counts below rely on that.
    void init() {
        netz = std::make_unique<testbib::Netzweb>();
        web = &netz->web;
    }
    // Runs after a failed test too. The borrowed pointer is cleared before its owner is destroyed.
    void cleanup() {
        web = nullptr;
        netz.reset();
    }

    // The thirteen browser headers in their order with their exact values, extra headers
    // merged in by name without regard to case, and the Cookie header last.
    void kopfzeilen() {
        seite("/k", s("<p>ok</p>"));
        // The name is given in lower case on purpose: it has to replace the value of the existing
        // entry, not add a second header. X-Probe matches no entry and must therefore be appended.
        const auto text = suchmaschine::holen(adresse("/k"), 8, {},
                                              {{s("accept-language"), s("en")}, {s("X-Probe"), s("1")}});
        QCOMPARE(text, std::optional<QString>(s("<p>ok</p>")));
        const auto log = web->anfragen();
        QCOMPARE(log.size(), 1);
        Paare erwartet = suchmaschine::_BASIS_KOPF;
        // Index 2 is the language entry of `_BASIS_KOPF`. Only its value changes, so the sent
        // header must keep the table's position and spelling of the name. If the table is
        // reordered, this index has to follow.
        erwartet[2].second = s("en");
        erwartet.append({s("X-Probe"), s("1")});
        erwartet.append({s("Cookie"), zustimmung_text()});
        Paare gesendet;
        // Collects the headers in the order they were sent. Comparing whole lists, not looking
        // names up, also catches a wrong order, a duplicate or an unexpected header.
        for (const auto& [name, wert] : log[0].kopf.zeilen()) {
            // What HTTP and the test proxy themselves need.
            if (name.compare(s("Host"), Qt::CaseInsensitive) == 0) continue;
            if (name.compare(s("Proxy-Connection"), Qt::CaseInsensitive) == 0) continue;
            gesendet.append({name, wert});
        }
        QCOMPARE(gesendet, erwartet);
        // Written out here because `erwartet` is built from `_BASIS_KOPF` itself and would not
        // notice a wrong value in that table.
        QCOMPARE(log[0].kopf.wert(s("sec-ch-ua")),
                 s("\"Chromium\";v=\"122\", \"Not(A:Brand\";v=\"24\", \"Google Chrome\";v=\"122\""));
        QCOMPARE(log[0].kopf.wert(s("User-Agent")), suchmaschine::_UA);
    }

    void cookies_data() {
        QTest::addColumn<bool>("zustimmung");
        QTest::addColumn<Paare>("cookies");
        QTest::addColumn<Paare>("extra");
        QTest::addColumn<QString>("erwartet");  // "-" for no Cookie header
        QTest::newRow("nur Zustimmung") << true << Paare{} << Paare{} << zustimmung_text();
        // The replacement hits one place: the comparison is case-sensitive, and in the other pairs
        // whose names end in "consent" the equals sign is followed by something other than "true".
        // The caller's value must take over that position, not be appended.
        QTest::newRow("consent behält Platz 6")
            << true << Paare{{s("consent"), s("nein")}} << Paare{}
            << QString(zustimmung_text()).replace(s("consent=true"), s("consent=nein"));
        // Differs from the consent pair `CookieConsent` only in case. Cookie names are compared
        // exactly, so this is a new name and both pairs are sent.
        QTest::newRow("neuer Name ans Ende") << true << Paare{{s("cookieConsent"), s("true")}} << Paare{}
                                             << zustimmung_text() + s("; cookieConsent=true");
        QTest::newRow("ohne Zustimmung, ohne Cookies") << false << Paare{} << Paare{} << s("-");
        QTest::newRow("ohne Zustimmung, Zahl") << false << Paare{{s("markt"), s("540")}} << Paare{} << s("markt=540");
        // A semicolon in a value would start a second cookie, here b=2. The whole pair is dropped,
        // not cut short, and the usable pair after it is still sent.
        QTest::newRow("Paar mit Semikolon fällt weg")
            << false << Paare{{s("a"), s("1;b=2")}, {s("c"), s("3")}} << Paare{} << s("c=3");
        // A line break in the name would end the Cookie line and begin a new header. With its only
        // pair dropped, the request must carry no Cookie header, not an empty one.
        QTest::newRow("nur unbrauchbare Paare") << false << Paare{{s("a\r\nX-Boese"), s("1")}} << Paare{} << s("-");
        // The caller's lower-case `cookie` header is discarded: alt=1 does not appear, and the
        // consent cookies stand alone.
        QTest::newRow("eigener Cookie-Kopf ersetzt") << true << Paare{} << Paare{{s("cookie"), s("alt=1")}}
                                                     << zustimmung_text();
    }
    void cookies() {
        QFETCH(bool, zustimmung);
        QFETCH(Paare, cookies);
        QFETCH(Paare, extra);
        QFETCH(QString, erwartet);
        seite("/c", s("da"));
        QVERIFY(suchmaschine::holen(adresse("/c"), 8, cookies, extra, zustimmung).has_value());
        const auto log = web->anfragen();
        QCOMPARE(log.size(), 1);
        if (erwartet == s("-")) {
            QVERIFY(!log[0].kopf.hat(s("Cookie")));
        } else {
            // Comparing the list of all Cookie headers also proves that there is exactly one;
            // reading a single value could hide a second.
            QCOMPARE(log[0].kopf.alle(s("Cookie")), QStringList{erwartet});
        }
    }

    void kodierungen_data() {
        const QByteArray html = QByteArray("<html><body>") + QByteArray("<p>Käse 2,49 €</p>").repeated(300) + "</body></html>";
        QTest::addColumn<QByteArray>("koerper");
        QTest::addColumn<QString>("kodierung");
        QTest::addColumn<QByteArray>("erwartet");
        QTest::newRow("keine") << html << QString() << html;
        QTest::newRow("gzip") << packen(html, 31) << s("gzip") << html;
        // The coding name must be recognised in its x- form and in capitals.
        QTest::newRow("x-gzip gross") << packen(html, 31) << s("X-GZIP") << html;
        QTest::newRow("deflate zlib") << packen(html, 15) << s("deflate") << html;
        // The same header value as the row before, but without the zlib wrapper. Servers send both
        // forms under "deflate", so the fetch has to cope with either.
        QTest::newRow("deflate roh") << packen(html, -15) << s("deflate") << html;
        // The body is packed once, with gzip, although the header lists two codings. The leftover
        // "deflate" must not spoil the text that has already been unpacked.
        QTest::newRow("gzip vor deflate") << packen(html, 31) << s("deflate, gzip") << html;
        QTest::newRow("gzip, aber keine gzip-Daten") << QByteArray("<p>roh</p>") << s("gzip") << QByteArray("<p>roh</p>");
        QTest::newRow("deflate, aber nichts davon") << QByteArray("<p>roh</p>") << s("deflate") << QByteArray("<p>roh</p>");
        // Brotli is not asked for, so a body that claims it stays as it came.
        QTest::newRow("br bleibt") << QByteArray("\x1b\x10\x01nicht entpackt") << s("br")
                                  << QByteArray("\x1b\x10\x01nicht entpackt");
        // A genuine gzip start of up to 40 bytes followed by 200 bytes of rubbish, so unpacking
        // begins and then fails. The expected result is the whole body as received, not the part
        // unpacked before the error.
        QTest::newRow("gzip innen beschädigt") << packen(html, 31).left(40) + QByteArray(200, '\x07') << s("gzip")
                                               << packen(html, 31).left(40) + QByteArray(200, '\x07');
    }
    void kodierungen() {
        QFETCH(QByteArray, koerper);
        QFETCH(QString, kodierung);
        QFETCH(QByteArray, erwartet);
        web->handler(SHOP, s("/z"), [=](const testbib::Anfrage&) { return roh(koerper, kodierung, s("text/html; charset=utf-8")); });
        const auto text = suchmaschine::holen(adresse("/z"));
        QVERIFY(text.has_value());
        // The expected bytes go through the same decoder because some rows are not valid UTF-8,
        // such as the damaged gzip data. Both sides then hold the same replacement characters.
        QCOMPARE(*text, suchmaschine::_dekodieren(erwartet, s("utf-8")));
        QCOMPARE(web->anfragen().first().kopf.wert(s("Accept-Encoding")), s("gzip, deflate"));
    }

    void zeichensaetze_data() {
        QTest::addColumn<QByteArray>("koerper");
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("latin-1") << QByteArray("K\xe4se \xa3") << s("text/html; charset=iso-8859-1") << s("Käse £");
        QTest::newRow("Latin-1 gross, Anführung") << QByteArray("K\xe4se") << s("text/html; Charset=\"ISO-8859-1\"") << s("Käse");
        // Byte 0x80 is the euro sign in windows-1252 but a control character in ISO 8859-1, so
        // this row fails if the two are treated as one.
        QTest::newRow("windows-1252") << QByteArray("2,49 \x80") << s("text/html;charset=windows-1252") << s("2,49 €");
        QTest::newRow("utf-8") << QByteArray("K\xc3\xa4se") << s("text/html; charset=UTF-8") << s("Käse");
        QTest::newRow("unbekannt wird utf-8") << QByteArray("K\xc3\xa4se") << s("text/html; charset=x-unbekannt") << s("Käse");
        // In UTF-8, 0xE4 opens a three-byte sequence, but the "s" after it cannot continue one.
        // The single bad byte becomes one U+FFFD and the "s" survives.
        QTest::newRow("ohne charset, ungültiges Byte") << QByteArray("K\xe4se") << s("text/html") << s("K\uFFFDse");
        // The page names Latin-1 in its markup, but its bytes are UTF-8. Without a charset in the
        // header the text is read as UTF-8, and the tag stays in the result as plain text.
        QTest::newRow("Meta-Angabe zählt nicht")
            << QByteArray("<meta charset=\"iso-8859-1\">K\xc3\xa4se") << s("text/html")
            << s("<meta charset=\"iso-8859-1\">Käse");
    }
    void zeichensaetze() {
        QFETCH(QByteArray, koerper);
        QFETCH(QString, art);
        QFETCH(QString, erwartet);
        web->handler(SHOP, s("/l"), [=](const testbib::Anfrage&) { return roh(koerper, QString(), art); });
        QCOMPARE(suchmaschine::holen(adresse("/l")), std::optional<QString>(erwartet));
    }

    // 1,500,000 bytes, as received and once inflated.
    void bytegrenze_data() {
        QTest::addColumn<bool>("gzip");
        QTest::newRow("2 MB roh") << false;
        QTest::newRow("2 MB nach gzip") << true;
    }
    void bytegrenze() {
        QFETCH(bool, gzip);
        // Half a million bytes over the cap. Gzip shrinks this run of equal bytes to a tiny
        // fraction, so in the packed row a limit on received bytes alone would never take effect.
        const QByteArray gross(2'000'000, 'a');
        web->handler(SHOP, s("/gross"), [=](const testbib::Anfrage&) {
            return gzip ? roh(packen(gross, 31), s("gzip")) : roh(gross);
        });
        const auto text = suchmaschine::holen(adresse("/gross"));
        QVERIFY(text.has_value());
        // Characters can be compared with a byte limit here because each "a" is one byte in UTF-8.
        // The next check pins the figure itself, so changing the constant fails the test.
        QCOMPARE(text->size(), qsizetype(suchmaschine::_MAX_BYTES));
        QCOMPARE(*text, QString(1'500'000, QLatin1Char('a')));
    }

    // Which answers lead to another attempt; `folge` is the answer per request, the last repeats.
    void versuche_data() {
        QTest::addColumn<QList<int>>("folge");  // a status; 0 drops the connection
        QTest::addColumn<int>("versuche");
        QTest::addColumn<int>("anfragen");
        QTest::addColumn<bool>("seite");
        // A 404 is final: one request, although five attempts are allowed.
        QTest::newRow("404 einmal trotz 5 Versuchen") << QList<int>{404} << 5 << 1 << false;
        QTest::newRow("503 zweimal") << QList<int>{503} << 2 << 2 << false;
        QTest::newRow("503 dann 200") << QList<int>{503, 200} << 2 << 2 << true;
        QTest::newRow("Versuche 0 heißt einer") << QList<int>{503} << 0 << 1 << false;
        QTest::newRow("Versuche -3 heißt einer") << QList<int>{503} << -3 << 1 << false;
        QTest::newRow("500, 502, 200 bei 3") << QList<int>{500, 502, 200} << 3 << 3 << true;
        QTest::newRow("Abbruch, dann 200") << QList<int>{0, 200} << 2 << 2 << true;
        // Two requests but one attempt: the first is redirected to the same path, the second gets
        // the 404. As that is not retried, the count stays at 2; a second attempt would raise it
        // to 3.
        QTest::newRow("302 auf 404") << QList<int>{302, 404} << 2 << 2 << false;
    }
    void versuche() {
        QFETCH(QList<int>, folge);
        QFETCH(int, versuche);
        QFETCH(int, anfragen);
        // Hides the helper seite() inside this test, so the handler below is registered directly.
        QFETCH(bool, seite);
        // The counter is held through a shared pointer because the lambda captures by value and
        // its call operator is const; copies of the handler still advance the same counter.
        auto zahl = std::make_shared<std::atomic<int>>(0);
        web->handler(SHOP, s("/v"), [=](const testbib::Anfrage&) {
            // fetch_add returns the count before this request, and the minimum holds it at the
            // last entry. With {503, 200}, requests one, two and three read indexes 0, 1 and 1.
            const int status = folge.value(std::min<int>(zahl->fetch_add(1), int(folge.size()) - 1));
            if (status == 0) {
                Antwort a;
                a.abbrechen = true;
                return a;
            }
            if (status == 302) return Antwort::umleitung(s("/v"));
            return Antwort::html(status == 200 ? s("zweite") : s("Fehler"), status);
        });
        const auto text = suchmaschine::holen(adresse("/v"), 8, {}, {}, true, versuche);
        QCOMPARE(web->anzahl(SHOP, s("/v")), anfragen);
        QCOMPARE(text.has_value(), seite);
        if (seite) QCOMPARE(*text, s("zweite"));
    }

    void leere_seite() {
        web->handler(SHOP, s("/leer"), [](const testbib::Anfrage&) { return Antwort::status_nur(200); });
        // An empty page is still a page: the result is an optional holding an empty string, not
        // the nullopt of a failed fetch. holen_viele() differs and leaves empty pages out, as the
        // check below shows.
        QCOMPARE(suchmaschine::holen(adresse("/leer")), std::optional<QString>(QString()));
        seite("/voll", s("x"));
        const suchmaschine::Seiten seiten = suchmaschine::holen_viele({adresse("/leer"), adresse("/voll")});
        QCOMPARE(seiten.adressen(), QStringList{adresse("/voll")});
    }

    // A redirect to another host carries no Cookie header at all; the first host had them.
    void umleitung_ohne_cookies() {
        web->handler(SHOP, s("/alt"), [](const testbib::Anfrage&) { return Antwort::umleitung(s("http://www.anders.test/neu")); });
        web->handler(s("www.anders.test"), s("/neu"), [](const testbib::Anfrage&) { return Antwort::html(s("neu")); });
        QCOMPARE(suchmaschine::holen(adresse("/alt"), 8, {{s("sitzung"), s("geheim")}}), std::optional<QString>(s("neu")));
        const auto log = web->anfragen();
        QCOMPARE(log.size(), 2);
        // Shows that the first request did carry the caller's cookie behind the consent pairs.
        // Otherwise the missing header on the second request would prove nothing.
        QVERIFY(log[0].kopf.wert(s("Cookie")).endsWith(s("; sitzung=geheim")));
        QCOMPARE(log[1].host, s("www.anders.test"));
        QVERIFY(!log[1].kopf.hat(s("Cookie")));
        QCOMPARE(log[1].kopf.wert(s("User-Agent")), suchmaschine::_UA);  // the browser headers stay
    }

    // Every fetch keeps where it ended: that address, not the one asked for, says whose page
    // it is.
    void endadresse() {
        web->handler(SHOP, s("/alt"), [](const testbib::Anfrage&) { return Antwort::umleitung(s("http://www.anders.test/neu")); });
        web->handler(s("www.anders.test"), s("/neu"), [](const testbib::Anfrage&) { return Antwort::html(s("neu")); });
        seite("/bleibt", s("hier"));
        const std::optional<suchmaschine::Abgeholt> einzeln = suchmaschine::abholen(adresse("/alt"));
        QVERIFY(einzeln);
        QCOMPARE(einzeln->text, s("neu"));
        QCOMPARE(einzeln->adresse, s("http://www.anders.test/neu"));
        const suchmaschine::Seiten seiten = suchmaschine::holen_viele({adresse("/alt"), adresse("/bleibt")}, 8, 2);
        // Results are looked up by the address that was asked for, even after a redirect;
        // endadresse() translates it into the final one.
        QCOMPARE(seiten.wert(adresse("/alt")), std::optional<QString>(s("neu")));
        QCOMPARE(seiten.endadresse(adresse("/alt")), s("http://www.anders.test/neu"));
        QCOMPARE(seiten.endadresse(adresse("/bleibt")), adresse("/bleibt"));
        // For an address that was never fetched, endadresse() hands the same address back, so
        // callers need no separate check.
        QCOMPARE(seiten.endadresse(adresse("/nie")), adresse("/nie"));
    }

    // A caller's cookies go only to hosts on the retailer's domain; consent goes everywhere.
    void cookie_domain_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("mit");
        QTest::newRow("die Domain") << s("seite.test") << true;
        QTest::newRow("www") << s("www.seite.test") << true;
        QTest::newRow("Unterdomain") << s("shop.seite.test") << true;
        QTest::newRow("endet nur gleich") << s("www.fremdseite.test") << false;
        QTest::newRow("enthält die Domain") << s("seite.test.fremd.test") << false;
    }
    void cookie_domain() {
        QFETCH(QString, host);
        QFETCH(bool, mit);
        web->handler(host, s("/p"), [](const testbib::Anfrage&) { return Antwort::html(s("ok")); });
        suchmaschine::Abrufrahmen rahmen;
        rahmen.cookie_domain = s("seite.test");
        QVERIFY(suchmaschine::holen(s("http://") + host + s("/p"), 8, {{s("markt"), s("540")}}, {}, true, 2, rahmen));
        const QString keks = web->anfragen().first().kopf.wert(s("Cookie"));
        QCOMPARE(keks, mit ? zustimmung_text() + s("; markt=540") : zustimmung_text());
    }

    // Neither an address nor a redirect reaches this machine or a bare address.
    void nie_lokal_data() {
        QTest::addColumn<QString>("ziel");
        QTest::newRow("127.0.0.1") << s("http://127.0.0.1:9/x");
        QTest::newRow("localhost") << s("http://localhost/x");
        QTest::newRow("IPv6") << s("http://[::1]/x");
        QTest::newRow("eine Zahl") << s("http://2130706433/x");
        QTest::newRow("HTTPS gross, 10.x") << s("HTTPS://10.1.2.3/x");
    }
    void nie_lokal() {
        QFETCH(QString, ziel);
        web->handler(SHOP, s("/weiter"), [ziel](const testbib::Anfrage&) { return Antwort::umleitung(ziel); });
        // A tunnel to the proxy may open before the refusal; no request goes through it.
        const auto anfragen = [this] {
            int n = 0;
            for (const auto& a : web->anfragen()) n += a.methode != s("CONNECT");
            return n;
        };
        QCOMPARE(suchmaschine::holen(adresse("/weiter")), std::nullopt);
        QCOMPARE(anfragen(), 1);
        // Empties the log so that the direct request is judged alone. There the refusal must come
        // before anything is sent, not even a CONNECT.
        web->anfragen_leeren();
        QCOMPARE(suchmaschine::holen(ziel), std::nullopt);
        QVERIFY(web->anfragen().isEmpty());
    }

    // A server that sends a byte now and then never trips the per-wait limit; the cap on the
    // whole fetch (2 x timeout + 5 s) ends it all the same.
    void tropfender_server() {
        web->handler(SHOP, s("/tropf"), [](const testbib::Anfrage&) {
            Antwort a = Antwort::html(QString(100'000, QLatin1Char('x')));
            a.tropfen_ms = 100;
            return a;
        });
        QElapsedTimer uhr;
        uhr.start();
        // With a timeout of 2 the cap is 2 x 2 + 5 = 9 s. The bounds of 8.5 and 12 s below leave
        // some slack around it while ruling out an end at the 2 s wait limit.
        QCOMPARE(suchmaschine::holen(adresse("/tropf"), 2), std::nullopt);
        QVERIFY2(uhr.elapsed() < 12'000, qPrintable(QString::number(uhr.elapsed())));
        QVERIFY2(uhr.elapsed() >= 8'500, qPrintable(QString::number(uhr.elapsed())));  // not the per-wait limit
        QCOMPARE(web->anzahl(SHOP, s("/tropf")), 1);  // the cap covers both attempts together
    }

    // A caller that gives up raises the flag: the fetch ends at the client's next progress
    // call without a further attempt, while the server still holds its answer.
    void abbruchflagge() {
        auto tor = std::make_shared<testbib::Tor>();
        web->handler(SHOP, s("/gehalten"), [tor](const testbib::Anfrage&) {
            Antwort a = Antwort::html(s("spät"));
            a.tor = tor;
            return a;
        });
        auto flagge = std::make_shared<std::atomic<bool>>(false);
        suchmaschine::Abrufrahmen rahmen;
        rahmen.abbruch = flagge;
        // The frame is copied into the task, but its flag is a shared pointer, so the store below
        // reaches the running fetch. With a timeout of 30 the fetch's own cap is 65 s; finishing
        // within 10 s can only be due to the flag.
        auto ergebnis = std::async(std::launch::async, [rahmen] {
            return suchmaschine::holen(adresse("/gehalten"), 30, {}, {}, true, 2, rahmen);
        });
        // Waits until the server is holding the request. If the flag were raised earlier, the
        // fetch could end before sending anything, and the count of 1 below would not hold.
        QTRY_VERIFY_WITH_TIMEOUT(tor->wartende() > 0, 10'000);
        flagge->store(true);
        QCOMPARE(ergebnis.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        QCOMPARE(ergebnis.get(), std::nullopt);
        QCOMPARE(web->anzahl(SHOP, s("/gehalten")), 1);
        QVERIFY(!tor->offen());
        // Releases the answer still held at the gate before cleanup() takes the server down.
        tor->oeffnen();
    }

    void viele_leer() {
        QElapsedTimer uhr;
        uhr.start();
        QVERIFY(suchmaschine::holen_viele({}, 8, 0).isEmpty());
        QVERIFY(web->anfragen().isEmpty());
        // A parallel count of 0 is an error only when there is work: the empty list above passes
        // with the same 0, while one address makes it throw.
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, suchmaschine::holen_viele({adresse("/x")}, 8, 0));
    }

    // Each job with its own cookies; a bare address and an absent map send none of the
    // caller's; the same address twice is fetched twice and stored once.
    void viele_auftraege() {
        // section() counts from 0, so field 8 is the ninth pair, the first after the eight consent
        // cookies. For this job the page becomes "A:k=1", which shows in the result which cookies
        // arrived.
        web->handler(SHOP, s("/a"), [](const testbib::Anfrage& a) { return Antwort::html(s("A:") + a.kopf.wert(s("Cookie")).section(s("; "), 8)); });
        web->handler(SHOP, s("/b"), [](const testbib::Anfrage&) { return Antwort::html(s("B")); });
        const QList<suchmaschine::Auftrag> auftraege{
            suchmaschine::Auftrag(adresse("/a"), Paare{{s("k"), s("1")}}),
            adresse("/b"),
            suchmaschine::Auftrag(adresse("/b"), std::nullopt),
        };
        const suchmaschine::Seiten seiten = suchmaschine::holen_viele(auftraege, 8, 2);
        // Three jobs, two entries: both fetches of /b share one key, although the server sees two
        // requests.
        QCOMPARE(seiten.size(), 2);
        QCOMPARE(seiten.wert(adresse("/a")), std::optional<QString>(s("A:k=1")));
        QCOMPARE(seiten.wert(adresse("/b")), std::optional<QString>(s("B")));
        QCOMPARE(web->anzahl(SHOP, s("/b")), 2);
        for (const auto& a : web->anfragen())
            if (a.pfad == s("/b")) QCOMPARE(a.kopf.wert(s("Cookie")), zustimmung_text());
    }

    // Pages come in the order their fetches finish.
    void viele_reihenfolge() {
        auto tor = std::make_shared<testbib::Tor>();
        web->handler(SHOP, s("/spaet"), [tor](const testbib::Anfrage&) {
            Antwort a = Antwort::html(s("spät"));
            a.tor = tor;
            return a;
        });
        seite("/frueh", s("früh"));
        auto ergebnis = std::async(std::launch::async, [] {
            // The held page is listed first, so results in input order would fail the check. Two
            // parallel fetches are required: with one, /spaet would block /frueh and the wait
            // below would time out.
            return suchmaschine::holen_viele({adresse("/spaet"), adresse("/frueh")}, 8, 2);
        });
        QTRY_VERIFY_WITH_TIMEOUT(tor->wartende() > 0 && web->anzahl(SHOP, s("/frueh")) == 1, 10'000);
        tor->oeffnen();
        const suchmaschine::Seiten seiten = ergebnis.get();
        QCOMPARE(seiten.adressen(), QStringList({adresse("/frueh"), adresse("/spaet")}));
    }

    // An abort at the first finished fetch gives nothing, and fetches not yet started never run.
    void viele_abbruch() {
        seite("/1", s("eins"));
        seite("/2", s("zwei"));
        seite("/3", s("drei"));
        std::atomic<int> gefragt{0};
        // With one fetch at a time, /2 and /3 are still waiting when the question is first asked.
        // It answers true at once, so even the finished page /1 is dropped and the log holds a
        // single request.
        const suchmaschine::Seiten seiten = suchmaschine::holen_viele(
            {adresse("/1"), adresse("/2"), adresse("/3")}, 8, 1, [&] { return ++gefragt >= 1; });
        QVERIFY(seiten.isEmpty());
        QCOMPARE(gefragt.load(), 1);
        QCOMPARE(web->anfragen().size(), 1);
    }

    void viele_abbruch_wirft() {
        seite("/1", s("eins"));
        // An exception from the abort question must reach the caller unchanged, not be taken for a
        // yes or a no. The explicit bool is needed because a body that only throws would be
        // deduced as returning void.
        QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler, suchmaschine::holen_viele({adresse("/1")}, 8, 1, []() -> bool {
            throw basis::Laufzeitfehler(QStringLiteral("Abbruchfrage gescheitert"));
        }));
    }

    // A stop asked for while a server drips its answer ends the wait at once, not at the
    // fetch's own limit (2 x 8 + 5 s here), and the fetch is told to stop.
    void viele_abbruch_beim_tropfen() {
        web->handler(SHOP, s("/tropf"), [](const testbib::Anfrage&) {
            Antwort a = Antwort::html(QString(100'000, QLatin1Char('x')));
            a.tropfen_ms = 100;
            return a;
        });
        std::atomic<bool> stopp{false};
        auto ergebnis = std::async(std::launch::async, [&stopp] {
            return suchmaschine::holen_viele({adresse("/tropf")}, 8, 1, [&stopp] { return stopp.load(); });
        });
        // Stops only once the request has arrived, so the abort falls into a running answer and
        // not before the start.
        QTRY_VERIFY_WITH_TIMEOUT(web->anzahl(SHOP, s("/tropf")) == 1, 10'000);
        stopp = true;
        QCOMPARE(ergebnis.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        QVERIFY(ergebnis.get().isEmpty());
    }

    // A limit of years is no limit: it must not overflow into none, so a page that answers a
    // little later is still had.
    void viele_frist_ohne_ende_data() {
        QTest::addColumn<double>("timeout");
        QTest::addColumn<double>("gesamt");  // 0: none given
        // 1e10 s is about 317 years. In nanoseconds that is 1e19, more than the roughly 9.2e18 a
        // signed 64-bit integer holds, so an unchecked conversion could come out as a limit
        // already past.
        QTest::newRow("Gesamtfrist 1e10 s") << 8.0 << 1e10;
        QTest::newRow("Gesamtfrist 1e300 s") << 8.0 << 1e300;
        QTest::newRow("Gesamtfrist unendlich") << 8.0 << std::numeric_limits<double>::infinity();
        QTest::newRow("Zeitsperre 1e10 s") << 1e10 << 0.0;
    }
    void viele_frist_ohne_ende() {
        QFETCH(double, timeout);
        QFETCH(double, gesamt);
        web->handler(SHOP, s("/spaeter"), [](const testbib::Anfrage&) {
            Antwort a = Antwort::html(s("später"));
            // The delay is what exposes an overflow: a limit that had collapsed to zero or below
            // would end the wait before these 400 ms are over, and the page would be missing.
            a.verzoegerung_ms = 400;
            return a;
        });
        const suchmaschine::Seiten seiten = suchmaschine::holen_viele(
            {adresse("/spaeter")}, timeout, 1, {}, gesamt == 0 ? std::nullopt : std::optional<double>(gesamt));
        QCOMPARE(seiten.wert(adresse("/spaeter")), std::optional<QString>(s("später")));
    }

    // The overall limit ends the wait for a page that never comes; the others are kept.
    void viele_frist() {
        auto tor = std::make_shared<testbib::Tor>();
        web->handler(SHOP, s("/nie"), [tor](const testbib::Anfrage&) {
            Antwort a = Antwort::html(s("nie"));
            a.tor = tor;
            return a;
        });
        seite("/da", s("da"));
        QElapsedTimer uhr;
        uhr.start();
        // The limit of 1 s is far below the fetch's own cap of 2 x 8 + 5 = 21 s, so returning in
        // under 5 s shows that the overall limit ended the wait.
        const suchmaschine::Seiten seiten = suchmaschine::holen_viele({adresse("/nie"), adresse("/da")}, 8, 2, {}, 1.0);
        QVERIFY2(uhr.elapsed() < 5'000, qPrintable(QString::number(uhr.elapsed())));
        QCOMPARE(seiten.adressen(), QStringList{adresse("/da")});
        // The request for /nie is still held at the gate, so the page is missing because of the
        // limit and not because its fetch failed early.
        QCOMPARE(tor->wartende(), 1);
        tor->oeffnen();
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSeite)
#include "test_seite.moc"

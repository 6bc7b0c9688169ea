// The test web as libcurl and a raw socket see it, and the data-folder fixture.
#include "bib/testdaten.h"
#include "bib/datenordner.h"
#include "bib/testweb.h"
#include "bib/testzertifikat.h"

#include <QSslCertificate>
#include <QTcpSocket>
#include <QDir>
#include <QtTest>

#include <curl/curl.h>

#include <atomic>
#include <thread>

using testbib::Anfrage;
using testbib::Antwort;

namespace {

// What one transfer left behind. `kopf` collects the raw header lines of each answer received, so
// interim answers and followed redirects stand in it before the final one. The -1 means that no
// connection count was read.
struct Abruf {
    CURLcode code = CURLE_OK;
    long status = 0;
    QByteArray koerper;
    QByteArray kopf;
    QString ende_url;
    long neue_verbindungen = -1;
    qint64 dauer_ms = 0;

    // Takes the first line whose name matches, whatever its case; the trimming also removes the
    // "\r" left by the split at "\n". A missing line and one without a value both give an empty
    // result, so a test that must tell them apart has to search `kopf` itself. Status lines of the
    // form "HTTP/1.1 200 OK" have no colon and are passed over.
    QByteArray kopfwert(const QByteArray& name) const {
        for (const QByteArray& zeile : kopf.split('\n')) {
            const qsizetype doppelpunkt = zeile.indexOf(':');
            if (doppelpunkt > 0 && zeile.left(doppelpunkt).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                return zeile.mid(doppelpunkt + 1).trimmed();
        }
        return {};
    }
};

// Serves as libcurl's callback for body and header alike; the target is set separately for each.
// It has to return the full number of bytes it was given, because libcurl takes a different number
// as a failed write and aborts the transfer.
size_t sammeln(char* daten, size_t groesse, size_t anzahl, void* ziel) {
    static_cast<QByteArray*>(ziel)->append(daten, qsizetype(groesse * anzahl));
    return groesse * anzahl;
}

// One easy handle; consecutive abrufe() reuse its connections and cookies, as a worker would.
class Curl {
public:
    // Address and CA are read here once, so a fetch does not go back to the Testweb object. That
    // lets a client try a server that is being stopped.
    explicit Curl(const testbib::Testweb& web) : h_(curl_easy_init()) {
        proxy_ = web.proxy_adresse().toUtf8();
        ca_ = web.ca_pem();
    }
    // Also closes the connections the handle kept open for reuse.
    ~Curl() { curl_easy_cleanup(h_); }
    Curl(const Curl&) = delete;
    Curl& operator=(const Curl&) = delete;

    CURL* h() { return h_; }
    // Has to be switched off before the first abrufen(): options stay on an easy handle, so a CA
    // once set would still be used by later fetches.
    bool mit_ca = true;

    // Performs one blocking transfer and gathers its result. Options a test set through h()
    // beforehand (time-out, cookies, method) stay in force, since only the options named here are
    // written again. A failed transfer is reported in `code`, not by an exception.
    Abruf abrufen(const QString& url) {
        Abruf a;
        // Named so that the bytes outlive the setopt call; libcurl copies string options itself.
        const QByteArray adresse = url.toUtf8();
        curl_easy_setopt(h_, CURLOPT_URL, adresse.constData());
        curl_easy_setopt(h_, CURLOPT_PROXY, proxy_.constData());
        // Setting this on the handle keeps a no_proxy variable of the machine from deciding which
        // hosts bypass the test web.
        curl_easy_setopt(h_, CURLOPT_NOPROXY, "");
        if (mit_ca) {
            // With CURL_BLOB_COPY libcurl keeps its own copy, so `blob` may end with this block
            // while the transfer runs later.
            curl_blob blob{const_cast<char*>(ca_.constData()), size_t(ca_.size()), CURL_BLOB_COPY};
            curl_easy_setopt(h_, CURLOPT_CAINFO_BLOB, &blob);
        }
        curl_easy_setopt(h_, CURLOPT_WRITEFUNCTION, sammeln);
        // Both targets point into this call's `a`, which is why they are set anew for each fetch
        // and not once in the constructor.
        curl_easy_setopt(h_, CURLOPT_WRITEDATA, &a.koerper);
        curl_easy_setopt(h_, CURLOPT_HEADERFUNCTION, sammeln);
        curl_easy_setopt(h_, CURLOPT_HEADERDATA, &a.kopf);
        QElapsedTimer uhr;
        // Only the transfer itself is timed, so the setup above does not count towards the limits
        // the tests check.
        uhr.start();
        a.code = curl_easy_perform(h_);
        a.dauer_ms = uhr.elapsed();
        // The status of the last answer: after followed redirects that of the final page, and 0
        // when no answer came. The proxy's reply to a CONNECT is not reported here.
        curl_easy_getinfo(h_, CURLINFO_RESPONSE_CODE, &a.status);
        char* ende = nullptr;
        // The string belongs to the handle, so it is copied into `a` before another transfer can
        // replace it.
        curl_easy_getinfo(h_, CURLINFO_EFFECTIVE_URL, &ende);
        a.ende_url = QString::fromUtf8(ende ? ende : "");
        // Counts the connections opened for this transfer: 0 means an existing one was reused,
        // which is how the keep-alive tests recognise reuse.
        curl_easy_getinfo(h_, CURLINFO_NUM_CONNECTS, &a.neue_verbindungen);
        return a;
    }

private:
    CURL* h_;
    QByteArray proxy_;
    QByteArray ca_;
};

// Sends raw bytes straight to the server (no proxy semantics) and reads until `bis` answers
// are complete or the peer closes.
QByteArray roh(quint16 port, const QByteArray& senden, int antworten = 1, int zeit_ms = 5000) {
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    // The text returned on failure is no HTTP answer, so it cannot be mistaken for one;
    // stoppen_mit_offener_verbindung() compares against it to see that the port is shut.
    if (!s.waitForConnected(zeit_ms))
        return "KEINE VERBINDUNG";
    s.write(senden);
    QByteArray gelesen;
    QElapsedTimer uhr;
    uhr.start();
    // Three things end the loop: enough complete answers, a closed connection, or the time limit.
    // In the last two cases the caller gets whatever had arrived, possibly a partial answer.
    while (uhr.elapsed() < zeit_ms) {
        // Pipelined answers arrive as one stream, so they are counted by their status lines. Only
        // the last one needs its length checked, as those before it must be complete for it to
        // have begun.
        if (gelesen.count("HTTP/1.1 ") >= antworten) {
            // Complete when the last answer's body (by Content-Length) has arrived.
            const qsizetype letzte = gelesen.lastIndexOf("HTTP/1.1 ");
            const qsizetype kopfende = gelesen.indexOf("\r\n\r\n", letzte);
            if (kopfende >= 0) {
                const qsizetype cl = gelesen.indexOf("Content-Length: ", letzte);
                // The 16 is the length of "Content-Length: ". For "Content-Length: 4\r\n" the cut
                // runs from the digit to the line end and gives 4. A match behind the end of the
                // head would be body text and does not count; without a length the answer is
                // complete after its head.
                const qsizetype laenge = (cl >= 0 && cl < kopfende)
                                             ? gelesen.mid(cl + 16, gelesen.indexOf("\r\n", cl) - cl - 16).toLongLong()
                                             : 0;
                // The 4 covers the blank line "\r\n\r\n" that `kopfende` points at, so a 4-byte
                // body needs kopfende + 8 bytes.
                if (gelesen.size() >= kopfende + 4 + laenge)
                    break;
            }
        }
        // A quiet 100 ms is no end in itself, because a delayed answer may still come; only a lost
        // connection stops the reading early.
        if (!s.waitForReadyRead(100)) {
            if (s.state() != QAbstractSocket::ConnectedState)
                break;
            continue;
        }
        gelesen += s.readAll();
    }
    // Bytes that arrived together with the peer's close can still be in the socket's buffer when
    // the loop ends.
    gelesen += s.readAll();
    return gelesen;
}

// Both names must exist as folders of the fixture web; init() checks that before each test.
const QString shop_a = QStringLiteral("www.shop-a.test");
const QString shop_b = QStringLiteral("www.shop-b.test");

}  // namespace

// Qt Test calls init() and cleanup() around each test function and each data row, so each starts
// with a new server and an empty request log. The exact counts in the tests rest on that, as does
// registering handlers without removing them.
class TestTestweb : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<testbib::Testweb> web;

private slots:
    // Global set-up belongs before the first easy handle, and here it happens while the test has
    // started no thread of its own that uses libcurl.
    void initTestCase() { QCOMPARE(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK); }
    void cleanupTestCase() { curl_global_cleanup(); }

    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        web = std::make_unique<testbib::Testweb>();
        // Every folder of the fixture web is a shop host.
        const QStringList hosts = web->shops_einbinden();
        // Compares order as well as names, so shops_einbinden() has to report the hosts sorted as
        // QDir::Name sorts them.
        QCOMPARE(hosts, QDir(testbib::testdaten(u"/web")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name));
        QVERIFY(hosts.contains(shop_a) && hosts.contains(shop_b));
    }
    void cleanup() {
        // The server goes first: it may still be serving files that inhaltstyp() and vorrang() put
        // into the data folder.
        web.reset();
        ordner.reset();
    }

    // ------------------------------------------------------------ files, http and https

    void shopseite_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("preis");
        QTest::addColumn<bool>("tls");
        QTest::newRow("http-shop-a") << "http://www.shop-a.test/produkt.html" << "12,99 €" << false;
        // The entity is looked for as written in the page, since the body is compared raw and
        // nothing resolves `&nbsp;`.
        QTest::newRow("https-shop-b") << "https://www.shop-b.test/produkt.html" << "11,49&nbsp;€" << true;
        QTest::newRow("https-shop-a") << "https://www.shop-a.test/produkt.html" << "12,99 €" << true;
        // Covers two things at once: the log has to hold the host in lower case and the path
        // without "?x=1".
        QTest::newRow("grossschreibung-host") << "http://WWW.Shop-B.test/produkt.html?x=1" << "11,49&nbsp;€" << false;
    }
    void shopseite() {
        QFETCH(QString, url);
        QFETCH(QString, preis);
        QFETCH(bool, tls);
        Curl c(*web);
        const Abruf a = c.abrufen(url);
        QCOMPARE(a.code, CURLE_OK);
        QCOMPARE(a.status, 200L);
        QCOMPARE(a.kopfwert("Content-Type"), QByteArray("text/html; charset=utf-8"));
        QVERIFY(QString::fromUtf8(a.koerper).contains(preis));
        QVERIFY(a.koerper.contains("application/ld+json"));

        const QList<Anfrage> log = web->anfragen();
        // Through a proxy https takes two requests, a CONNECT that opens the tunnel and the GET
        // inside it. Plain http sends the GET straight to the proxy, so one entry is logged.
        QCOMPARE(log.size(), tls ? 2 : 1);
        if (tls) {
            QCOMPARE(log[0].methode, QStringLiteral("CONNECT"));
            QCOMPARE(log[0].host, QUrl(url).host());
        }
        const Anfrage& letzte = log.last();
        QCOMPARE(letzte.methode, QStringLiteral("GET"));
        QCOMPARE(letzte.host, QUrl(url).host().toLower());
        QCOMPARE(letzte.pfad, QStringLiteral("/produkt.html"));
        QCOMPARE(letzte.tls, tls);
        // The CONNECT does not add to this count, because it does not ask for this path.
        QCOMPARE(web->anzahl(QUrl(url).host(), "/produkt.html"), 1);
    }

    // Verification is really on: without the test CA the same https fetch fails.
    void https_ohne_test_ca_scheitert() {
        Curl c(*web);
        c.mit_ca = false;  // the system's CA store only
        const Abruf a = c.abrufen("https://www.shop-b.test/produkt.html");
        QCOMPARE(a.code, CURLE_PEER_FAILED_VERIFICATION);
        // The client breaks off during the handshake, before it has sent its GET, so the page must
        // not appear in the log even though the tunnel was asked for.
        QCOMPARE(web->anzahl(shop_b, "/produkt.html"), 0);
    }

    void zertifikat() {
        // Asked for in mixed case on purpose of the check below: the name in the certificate, and
        // the cache entry, must be the lower-case one.
        const testbib::Zertifikat z = testbib::zertifikat_fuer("WWW.Shop-B.test");
        const QSslCertificate blatt(z.zertifikat_pem);
        const QSslCertificate ca(testbib::test_ca_pem());
        QVERIFY(!blatt.isNull());
        QVERIFY(!ca.isNull());
        QCOMPARE(blatt.subjectAlternativeNames().values(QSsl::DnsEntry), QStringList{"www.shop-b.test"});
        // Compares names only; that the leaf really verifies against this CA is shown by the https
        // fetches that succeed with it.
        QCOMPARE(blatt.issuerDisplayName(), ca.subjectDisplayName());
        QVERIFY(blatt.expiryDate() > QDateTime::currentDateTimeUtc().addDays(7));
        QVERIFY(blatt.effectiveDate() < QDateTime::currentDateTimeUtc());
        // Cached per host, one CA per process, and a distinct leaf per host.
        QCOMPARE(testbib::zertifikat_fuer("www.shop-b.test").zertifikat_pem, z.zertifikat_pem);
        QCOMPARE(z.ca_pem, web->ca_pem());
        QVERIFY(testbib::zertifikat_fuer(shop_a).zertifikat_pem != z.zertifikat_pem);
        // An address has to stand as an IP entry, because clients do not match a numeric host
        // against DNS entries. Gegenstelle depends on this with its default host 127.0.0.1.
        QCOMPARE(QSslCertificate(testbib::zertifikat_fuer("127.0.0.1").zertifikat_pem)
                     .subjectAlternativeNames()
                     .values(QSsl::IpAddressEntry),
                 QStringList{"127.0.0.1"});
        // A host text that would bring a second entry into the certificate's name list must be
        // refused with an exception, not turned into a certificate.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, testbib::zertifikat_fuer("a,DNS:b"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, testbib::zertifikat_fuer(""));
    }

    void inhaltstyp_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("typ");
        QTest::newRow("json") << "daten.json" << QByteArray("application/json");
        QTest::newRow("js") << "app.js" << QByteArray("application/javascript; charset=utf-8");
        // The upper-case ending shows that the type is found regardless of case.
        QTest::newRow("css") << "stil.CSS" << QByteArray("text/css; charset=utf-8");
        QTest::newRow("png") << "bild.png" << QByteArray("image/png");
        // An ending without a known type falls back to plain bytes instead of failing.
        QTest::newRow("unbekannt") << "datei.xyz" << QByteArray("application/octet-stream");
    }
    void inhaltstyp() {
        QFETCH(QString, name);
        QFETCH(QByteArray, typ);
        const QString pfad = ordner->datei(name);
        QFile f(pfad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("inhalt-" + name.toUtf8());
        // Closing flushes QFile's buffer; the server, which opens the file on its own, could
        // otherwise read it empty.
        f.close();
        web->datei(shop_a, "/einzeln/" + name, pfad);
        Curl c(*web);
        const Abruf a = c.abrufen("http://www.shop-a.test/einzeln/" + name);
        QCOMPARE(a.status, 200L);
        QCOMPARE(a.kopfwert("Content-Type"), typ);
        QCOMPARE(a.koerper, "inhalt-" + name.toUtf8());
    }

    // Handler before single file before folder; folders map "/" to index.html.
    void vorrang() {
        const QString wurzel = ordner->datei("seiten");
        // Creates `wurzel` on the way, so both levels exist before the files are written.
        QVERIFY(QDir().mkpath(wurzel + "/unter"));
        for (const auto& [name, inhalt] : {std::pair{"index.html", "ordner-index"}, {"x.html", "ordner-x"},
                                           {"unter/index.html", "unter-index"}, {"einzeln.txt", "einzeln"}}) {
            // Declared inside the loop so that each file is flushed and closed at the end of its
            // round, before a request asks for it.
            QFile f(wurzel + "/" + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(inhalt);
        }
        web->ordner("www.shop-c.test", wurzel);
        // The path /x.html now has two sources, and the target's different content tells which one
        // answered: "einzeln" for the single file, "ordner-x" for the folder.
        web->datei("www.shop-c.test", "/x.html", wurzel + "/einzeln.txt");
        Curl c(*web);
        QCOMPARE(c.abrufen("http://www.shop-c.test/x.html").koerper, QByteArray("einzeln"));
        // Registered while the server runs and after the path was already served once, so the next
        // request has to see it at once.
        web->handler("www.shop-c.test", "/x.html", [](const Anfrage&) { return Antwort::text("handler"); });
        QCOMPARE(c.abrufen("http://www.shop-c.test/x.html").koerper, QByteArray("handler"));
        QCOMPARE(c.abrufen("http://www.shop-c.test/").koerper, QByteArray("ordner-index"));
        QCOMPARE(c.abrufen("http://www.shop-c.test/unter/").koerper, QByteArray("unter-index"));
        // Without the closing slash the index must come directly: this client follows no redirect,
        // so one would show up as a different body.
        QCOMPARE(c.abrufen("http://www.shop-c.test/unter").koerper, QByteArray("unter-index"));
    }

    // Answers are kept out of browser caches unless a handler says otherwise: its own
    // Cache-Control line, or none at all as a plain file server sends.
    void cache_zeile_data() {
        QTest::addColumn<QString>("eigene");  // the handler's own Cache-Control line, "" for none
        QTest::addColumn<bool>("ohne");
        QTest::addColumn<QByteArray>("gesendet");
        QTest::newRow("vorgabe") << "" << false << QByteArray("no-store");
        QTest::newRow("eigene zeile") << "max-age=600" << false << QByteArray("max-age=600");
        QTest::newRow("keine zeile") << "" << true << QByteArray();
    }
    void cache_zeile() {
        QFETCH(QString, eigene);
        QFETCH(bool, ohne);
        QFETCH(QByteArray, gesendet);
        // Captures by value, because the server keeps the handler until cleanup(), after the
        // locals of this function are gone.
        web->handler(shop_a, "/stand.html", [eigene, ohne](const Anfrage&) {
            Antwort a = Antwort::html("<p>stand</p>");
            a.kopf.setzen("Last-Modified", "Tue, 01 Dec 2026 08:00:00 GMT");
            if (!eigene.isEmpty()) a.kopf.setzen("Cache-Control", eigene);
            a.ohne_cache_zeile = ohne;
            return a;
        });
        Curl c(*web);
        const Abruf a = c.abrufen("http://www.shop-a.test/stand.html");
        QCOMPARE(a.status, 200L);
        QCOMPARE(a.kopfwert("Cache-Control"), gesendet);
        // kopfwert() cannot tell a missing line from a blank one, so the raw head is searched too.
        // In the row "keine zeile" the name must not occur at all.
        QCOMPARE(a.kopf.toLower().contains("cache-control:"), !gesendet.isEmpty());
        QCOMPARE(a.kopfwert("Last-Modified"), QByteArray("Tue, 01 Dec 2026 08:00:00 GMT"));
    }

    // ------------------------------------------------------------ status codes and errors

    void status_data() {
        QTest::addColumn<QString>("url");
        // The column is long because libcurl reports the status as long; the rows need the L
        // suffix, as Qt Test insists on the exact type.
        QTest::addColumn<long>("status");
        QTest::newRow("fehlende-datei") << "http://www.shop-a.test/gibt-es-nicht.html" << 404L;
        QTest::newRow("unbekannter-host") << "http://www.niemand.test/produkt.html" << 404L;
        // The tunnel and its certificate must work for an unknown host as well: the 404 comes from
        // inside the TLS connection, not as a failed CONNECT.
        QTest::newRow("unbekannter-host-https") << "https://www.niemand.test/" << 404L;
        QTest::newRow("handler-204") << "http://www.shop-a.test/status/204" << 204L;
        QTest::newRow("handler-429") << "http://www.shop-a.test/status/429" << 429L;
        QTest::newRow("handler-503-https") << "https://www.shop-a.test/status/503" << 503L;
        QTest::newRow("handler-wirft") << "http://www.shop-a.test/wirft" << 500L;
    }
    void status() {
        QFETCH(QString, url);
        QFETCH(long, status);
        for (int code : {204, 429, 503})
            web->handler(shop_a, QStringLiteral("/status/%1").arg(code), [code](const Anfrage&) {
                return Antwort::status_nur(code);
            });
        // The return type has to be written out. The body only throws, so the lambda would
        // otherwise count as returning void and not fit a handler that gives an Antwort.
        web->handler(shop_a, "/wirft", [](const Anfrage&) -> Antwort { throw std::runtime_error("kaputt"); });
        Curl c(*web);
        const Abruf a = c.abrufen(url);
        // An error status is still a successful transfer for libcurl, so `code` stays CURLE_OK
        // even for 404 and 500.
        QCOMPARE(a.code, CURLE_OK);
        QCOMPARE(a.status, status);
        if (status == 500)
            QVERIFY(a.koerper.contains("kaputt"));
        // A 204 has no body by definition; stray bytes would be read as the start of the next
        // answer on the connection.
        if (status == 204)
            QVERIFY(a.koerper.isEmpty());
    }

    void abbruch() {
        web->handler(shop_a, "/weg", [](const Anfrage&) {
            Antwort a;
            // The server closes without sending a byte, which libcurl reports as CURLE_GOT_NOTHING
            // and not as a status.
            a.abbrechen = true;
            return a;
        });
        Curl c(*web);
        QCOMPARE(c.abrufen("http://www.shop-a.test/weg").code, CURLE_GOT_NOTHING);
        // The request is logged although no answer left. It is counted once because the connection
        // was new; libcurl repeats a request by itself only when a reused connection turns out
        // dead.
        QCOMPARE(web->anzahl(shop_a, "/weg"), 1);
        // The server survives it.
        QCOMPARE(c.abrufen("http://www.shop-a.test/produkt.html").status, 200L);
    }

    // ------------------------------------------------------------ redirects

    void umleitung_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("ziel");
        QTest::addColumn<int>("code");
        QTest::newRow("relativ-302") << "http://www.shop-a.test/alt" << "/produkt.html" << 302;
        QTest::newRow("anderer-host-301") << "http://www.shop-a.test/alt" << "http://www.shop-b.test/produkt.html" << 301;
        QTest::newRow("zu-https-308") << "http://www.shop-a.test/alt" << "https://www.shop-b.test/produkt.html" << 308;
        QTest::newRow("https-zu-http-303") << "https://www.shop-b.test/alt" << "http://www.shop-a.test/produkt.html" << 303;
    }
    void umleitung() {
        QFETCH(QString, start);
        QFETCH(QString, ziel);
        QFETCH(int, code);
        const QUrl start_url(start);
        // Registered for the start's own host, which differs between the rows.
        web->handler(start_url.host(), "/alt", [ziel, code](const Anfrage&) { return Antwort::umleitung(ziel, code); });
        Curl c(*web);
        curl_easy_setopt(c.h(), CURLOPT_FOLLOWLOCATION, 1L);
        const Abruf a = c.abrufen(start);
        QCOMPARE(a.code, CURLE_OK);
        QCOMPARE(a.status, 200L);
        const QUrl erwartet = start_url.resolved(QUrl(ziel));
        QCOMPARE(a.ende_url, erwartet.toString());
        QVERIFY(a.koerper.contains("class=\"preis\""));
        // Has to be checked before the second client below asks for /alt again and raises the
        // count to 2.
        QCOMPARE(web->anzahl(start_url.host(), "/alt"), 1);
        QCOMPARE(web->anzahl(erwartet.host(), "/produkt.html"), 1);

        // Not followed: the redirect itself with its Location.
        Curl ohne(*web);
        const Abruf r = ohne.abrufen(start);
        QCOMPARE(r.status, long(code));
        // The target must go out exactly as the handler gave it, a relative one unresolved.
        QCOMPARE(r.kopfwert("Location"), ziel.toUtf8());
    }

    // ------------------------------------------------------------ gzip

    void gzip() {
        QString seite = QStringLiteral("<html><body>");
        // Two hundred nearly equal lines compress well, which the size check further down relies
        // on.
        for (int i = 0; i < 200; ++i)
            seite += QStringLiteral("<p class=\"zeile\">Zeile %1: Preis 12,99 €</p>\n").arg(i);
        seite += QStringLiteral("</body></html>");
        web->handler(shop_a, "/gross", [seite](const Anfrage&) {
            Antwort a = Antwort::html(seite);
            a.gzip = true;
            return a;
        });
        Curl c(*web);
        // With this option set libcurl decodes the body before it reaches sammeln(), whereas the
        // header lines stay as sent.
        curl_easy_setopt(c.h(), CURLOPT_ACCEPT_ENCODING, "");
        const Abruf a = c.abrufen("http://www.shop-a.test/gross");
        QCOMPARE(a.code, CURLE_OK);
        QCOMPARE(a.kopfwert("Content-Encoding"), QByteArray("gzip"));
        QCOMPARE(QString::fromUtf8(a.koerper), seite);
        // Content-Length states the compressed size, so it is compared with the page's size in
        // UTF-8 bytes, not in characters; "€" alone takes three bytes.
        QVERIFY(a.kopfwert("Content-Length").toLongLong() < seite.toUtf8().size() / 4);

        // Without decoding the bytes on the wire are gzip.
        Curl roh_c(*web);
        // This handle neither offers an encoding nor decodes one, so it also shows that `gzip` on
        // the answer alone decides, not what the client accepts.
        const Abruf r = roh_c.abrufen("https://www.shop-a.test/gross");
        // These two bytes open each gzip stream.
        QVERIFY(r.koerper.startsWith("\x1f\x8b"));
        QCOMPARE(r.koerper.size(), r.kopfwert("Content-Length").toLongLong());
    }

    // ------------------------------------------------------------ slow answers

    void zeitueberschreitung() {
        web->handler(shop_a, "/langsam", [](const Anfrage&) {
            Antwort a = Antwort::text("spät");
            a.verzoegerung_ms = 3000;
            return a;
        });
        Curl c(*web);
        // The client gives up after 300 ms, the answer would come after 3000. The limit of 2500
        // below lies between the two, so it holds only if the client did not wait for the answer.
        curl_easy_setopt(c.h(), CURLOPT_TIMEOUT_MS, 300L);
        const Abruf a = c.abrufen("http://www.shop-a.test/langsam");
        QCOMPARE(a.code, CURLE_OPERATION_TIMEDOUT);
        QVERIFY2(a.dauer_ms < 2500, QByteArray::number(a.dauer_ms));
        // A request is logged when it arrives, not when it is answered; other tests use this to
        // wait until a slow request is under way.
        QCOMPARE(web->anzahl(shop_a, "/langsam"), 1);
    }

    // A dripping answer arrives whole, piece by piece, with its full length announced first,
    // and the connection closes after it.
    void tropfen() {
        web->handler(shop_a, "/tropf", [](const Anfrage&) {
            Antwort a = Antwort::text("0123456789");
            a.tropfen_ms = 30;
            // Ten bytes in pieces of three leave as 3, 3, 3 and 1.
            a.tropfen_bytes = 3;
            return a;
        });
        Curl c(*web);
        const Abruf a = c.abrufen("http://www.shop-a.test/tropf");
        QCOMPARE(a.code, CURLE_OK);
        QCOMPARE(a.koerper, QByteArray("0123456789"));
        QCOMPARE(a.kopfwert("Content-Length"), QByteArray("10"));
        QCOMPARE(a.kopfwert("Connection"), QByteArray("close"));
        QVERIFY2(a.dauer_ms >= 90, QByteArray::number(a.dauer_ms));  // four pieces, three gaps at least
    }

    // A delayed answer holds only its own connection: another client is served meanwhile, and
    // the slow one still gets its answer.
    void verzoegerung_blockiert_nicht() {
        web->handler(shop_b, "/langsam", [](const Anfrage&) {
            Antwort a = Antwort::text("endlich");
            a.verzoegerung_ms = 1500;
            return a;
        });
        // Written by the thread and read only after join(), so it needs no lock.
        Abruf langsam;
        std::thread faden([&] {
            // An easy handle must not be used by two threads at the same time, so the thread makes
            // its own client.
            Curl c(*web);
            langsam = c.abrufen("https://www.shop-b.test/langsam");
        });
        // Waits until the slow request has reached the server. Without this the quick fetch might
        // run first and prove nothing.
        QTRY_COMPARE_WITH_TIMEOUT(web->anzahl(shop_b, "/langsam"), 1, 5000);
        Curl schnell(*web);
        const Abruf a = schnell.abrufen("http://www.shop-a.test/produkt.html");
        // Joined ahead of the checks below, because a failing QCOMPARE returns at once and
        // destroying a thread that is still joinable terminates the program.
        faden.join();
        QCOMPARE(a.status, 200L);
        // Had the quick fetch been queued behind the slow answer, it would have taken close to
        // 1500 ms.
        QVERIFY2(a.dauer_ms < 1000, QByteArray::number(a.dauer_ms));
        QCOMPARE(langsam.code, CURLE_OK);
        QCOMPARE(langsam.koerper, QByteArray("endlich"));
        QVERIFY2(langsam.dauer_ms >= 1400, QByteArray::number(langsam.dauer_ms));
    }

    // A held answer leaves only when its gate opens, while the server serves others; a later
    // answer at an open gate goes at once.
    void tor_haelt_bis_zur_freigabe() {
        // Shared because the handler on the server's side and the test both use the gate, and
        // neither can know which of them lets go last.
        auto tor = std::make_shared<testbib::Tor>();
        web->handler(shop_b, "/gehalten", [tor](const Anfrage&) {
            Antwort a = Antwort::text("frei");
            a.tor = tor;
            return a;
        });
        Abruf gehalten;
        // Read while the thread is still running, hence atomic. It is set after `gehalten` is
        // filled, so false means the fetch has not returned yet.
        std::atomic<bool> fertig{false};
        std::thread faden([&] {
            Curl c(*web);
            gehalten = c.abrufen("https://www.shop-b.test/gehalten");
            fertig = true;
        });
        // One waiting answer proves that the request has reached the gate; only then do the next
        // checks say anything about holding.
        QTRY_COMPARE_WITH_TIMEOUT(tor->wartende(), 1, 5000);
        Curl schnell(*web);
        QCOMPARE(schnell.abrufen("http://www.shop-a.test/produkt.html").status, 200L);
        QVERIFY(!fertig);
        tor->oeffnen();
        faden.join();
        QCOMPARE(gehalten.code, CURLE_OK);
        QCOMPARE(gehalten.koerper, QByteArray("frei"));
        QCOMPARE(tor->wartende(), 0);
        Curl danach(*web);
        // The gate stays open once opened: without a second oeffnen() this fetch would hang if it
        // closed again.
        QCOMPARE(danach.abrufen("https://www.shop-b.test/gehalten").koerper, QByteArray("frei"));
    }

    // ------------------------------------------------------------ cookies, POST, HEAD, keep-alive

    void cookies() {
        web->handler(shop_b, "/anmelden", [](const Anfrage&) {
            Antwort a = Antwort::html("<p>angemeldet</p>");
            a.cookies << "sitzung=abc123; Path=/; HttpOnly" << "land=DE; Path=/";
            return a;
        });
        web->handler(shop_b, "/konto", [](const Anfrage& anfrage) {
            // Lower-case lookup of a header curl sends as "Cookie".
            return Antwort::text(anfrage.kopf.wert("cookie"));
        });
        Curl c(*web);
        // Switches on the handle's cookie engine; without it the cookies of the first answer would
        // not be sent with the second request.
        curl_easy_setopt(c.h(), CURLOPT_COOKIEFILE, "");
        const Abruf anmelden = c.abrufen("https://www.shop-b.test/anmelden");
        QCOMPARE(anmelden.status, 200L);
        const Abruf konto = c.abrufen("https://www.shop-b.test/konto");
        QCOMPARE(konto.koerper, QByteArray("sitzung=abc123; land=DE"));
        // Asked in upper case to show that the lookup ignores case; both cookies must have come in
        // a single header line.
        QCOMPARE(web->anfragen().last().kopf.alle("COOKIE").size(), 1);
    }

    void post_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("groesse");
        QTest::addColumn<QByteArray>("zusatz");
        QTest::newRow("klein") << "http://www.shop-a.test/echo" << 20 << QByteArray();
        // curl waits up to a second for "100 Continue" before it sends the body anyway.
        QTest::newRow("gross-mit-expect") << "http://www.shop-a.test/echo" << 300000 << QByteArray("Expect: 100-continue");
        QTest::newRow("https") << "https://www.shop-a.test/echo" << 5000 << QByteArray();
        // Here the length is not announced, so the server has to find the end of the body from the
        // chunks and strip their framing before the handler sees it.
        QTest::newRow("chunked") << "http://www.shop-a.test/echo" << 70000 << QByteArray("Transfer-Encoding: chunked");
    }
    void post() {
        QFETCH(QString, url);
        QFETCH(int, groesse);
        QFETCH(QByteArray, zusatz);
        web->handler(shop_a, "/echo", [](const Anfrage& a) {
            Antwort antwort = Antwort::text(QString());
            // Sends back method, query and body, so one comparison covers all three. The query is
            // echoed undecoded: "%C3%A4" has to come back as it was sent.
            antwort.koerper = a.methode.toUtf8() + ' ' + a.abfrage.toUtf8() + ' ' + a.koerper;
            return antwort;
        });
        QByteArray daten(groesse, 'x');
        // Sets a mark every 97 bytes whose letter changes with the position (byte 0 is 'a', byte
        // 97 is 't'), so a lost or swapped block shows, which a body of equal letters would hide.
        for (int i = 0; i < groesse; i += 97)
            daten[i] = char('a' + (i % 26));
        Curl c(*web);
        curl_easy_setopt(c.h(), CURLOPT_POST, 1L);
        // libcurl does not copy these bytes, so `daten` has to live until the fetch is done.
        curl_easy_setopt(c.h(), CURLOPT_POSTFIELDS, daten.constData());
        curl_easy_setopt(c.h(), CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(daten.size()));
        curl_slist* kopf = nullptr;
        if (!zusatz.isEmpty())
            kopf = curl_slist_append(kopf, zusatz.constData());
        // A null list, as in the rows without an extra header, leaves libcurl's default headers
        // alone.
        curl_easy_setopt(c.h(), CURLOPT_HTTPHEADER, kopf);
        const Abruf a = c.abrufen(url + "?a=1&b=%C3%A4");
        // The list is not copied either, so it may be freed only after the transfer; the handle
        // makes no further fetch after this.
        curl_slist_free_all(kopf);
        QCOMPARE(a.code, CURLE_OK);
        QCOMPARE(a.status, 200L);
        QCOMPARE(a.koerper, "POST a=1&b=%C3%A4 " + daten);
        // The logged body must have the plain size, 70000 in the chunked row, without the framing.
        QCOMPARE(web->anfragen().last().koerper.size(), qsizetype(groesse));
        // curl passes 1xx heads to the header callback: the interim answer came.
        QCOMPARE(a.kopf.contains("HTTP/1.1 100 Continue"), zusatz.startsWith("Expect"));
    }

    void head() {
        Curl c(*web);
        // Turns the request into a HEAD and tells libcurl to expect no body.
        curl_easy_setopt(c.h(), CURLOPT_NOBODY, 1L);
        const Abruf a = c.abrufen("http://www.shop-a.test/produkt.html");
        QCOMPARE(a.code, CURLE_OK);
        QCOMPARE(a.status, 200L);
        QVERIFY(a.koerper.isEmpty());
        QFile datei(testbib::testdaten(u"/web/www.shop-a.test/produkt.html"));
        // The answer has to state the length a GET would have, though it sends none of those
        // bytes.
        QCOMPARE(a.kopfwert("Content-Length").toLongLong(), datei.size());
        QCOMPARE(web->anfragen().last().methode, QStringLiteral("HEAD"));
        // The connection stays usable after a body-less answer.
        curl_easy_setopt(c.h(), CURLOPT_NOBODY, 0L);
        const Abruf danach = c.abrufen("http://www.shop-a.test/produkt.html");
        QCOMPARE(danach.koerper.size(), datei.size());
        // Zero new connections means the HEAD answer left nothing behind on the line; body bytes
        // sent by mistake would have spoilt this second answer.
        QCOMPARE(danach.neue_verbindungen, 0L);
    }

    void keep_alive_data() {
        QTest::addColumn<QString>("basis");
        QTest::newRow("http") << "http://www.shop-a.test";
        QTest::newRow("https-tunnel") << "https://www.shop-b.test";
    }
    void keep_alive() {
        QFETCH(QString, basis);
        Curl c(*web);
        const Abruf erste = c.abrufen(basis + "/produkt.html");
        const Abruf zweite = c.abrufen(basis + "/produkt.html");
        // A missing page is part of the check, since an error answer must not cost the connection
        // either.
        const Abruf dritte = c.abrufen(basis + "/fehlt.html");
        QCOMPARE(erste.neue_verbindungen, 1L);
        QCOMPARE(zweite.neue_verbindungen, 0L);
        QCOMPARE(dritte.neue_verbindungen, 0L);
        QCOMPARE(dritte.status, 404L);
        QCOMPARE(zweite.koerper, erste.koerper);
    }

    // ------------------------------------------------------------ raw protocol

    // Pipelined requests are answered in order even when the first one is slow.
    void pipelining_in_reihenfolge() {
        web->handler(shop_a, "/eins", [](const Anfrage&) {
            Antwort a = Antwort::text("eins");
            a.verzoegerung_ms = 300;
            return a;
        });
        web->handler(shop_a, "/zwei", [](const Anfrage&) { return Antwort::text("zwei"); });
        // Both requests go out in one write. The second names its host in the request line and a
        // useless one in the Host header, so "zwei" comes back only if the address in the request
        // line wins.
        const QByteArray antwort = roh(web->port(),
                                       "GET /eins HTTP/1.1\r\nHost: www.shop-a.test\r\n\r\n"
                                       "GET http://www.shop-a.test/zwei HTTP/1.1\r\nHost: egal\r\n\r\n",
                                       2);
        // Searching with the blank line in front finds the text only as the start of a body.
        const qsizetype eins = antwort.indexOf("\r\n\r\neins");
        const qsizetype zwei = antwort.indexOf("\r\n\r\nzwei");
        QVERIFY2(eins > 0 && zwei > eins, antwort.constData());
        QCOMPARE(antwort.count("Connection: keep-alive"), 2);
    }

    void rohe_anfragen_data() {
        QTest::addColumn<QByteArray>("anfrage");
        QTest::addColumn<QByteArray>("statuszeile");
        QTest::addColumn<bool>("geschlossen");
        // Paths that lead out of the shop's folder must look like any missing file: 404, with the
        // connection left open.
        QTest::newRow("aus-dem-ordner-heraus")
            << QByteArray("GET /../../../../etc/passwd HTTP/1.1\r\nHost: www.shop-a.test\r\n\r\n")
            << QByteArray("HTTP/1.1 404") << false;
        // The same with the dots percent-encoded, so the check has to hold for the decoded path.
        QTest::newRow("kodiert-heraus")
            << QByteArray("GET /%2e%2e/%2e%2e/www.shop-b.test/produkt.html HTTP/1.1\r\nHost: www.shop-a.test\r\n\r\n")
            << QByteArray("HTTP/1.1 404") << false;
        QTest::newRow("backslash")
            << QByteArray("GET /..\\..\\etc\\passwd HTTP/1.1\r\nHost: www.shop-a.test\r\n\r\n")
            << QByteArray("HTTP/1.1 404") << false;
        // After a request that cannot be parsed it is unclear where the next one would begin, so
        // these rows expect a 400 and a close.
        QTest::newRow("kaputte-zeile") << QByteArray("KAPUTT\r\n\r\n") << QByteArray("HTTP/1.1 400") << true;
        QTest::newRow("kaputter-kopf")
            << QByteArray("GET / HTTP/1.1\r\nohne-doppelpunkt\r\n\r\n") << QByteArray("HTTP/1.1 400") << true;
        QTest::newRow("falsche-laenge")
            << QByteArray("POST /x HTTP/1.1\r\nHost: a\r\nContent-Length: -5\r\n\r\n") << QByteArray("HTTP/1.1 400") << true;
        // HTTP/1.0 closes after the answer unless the client asks otherwise, so the same file is
        // expected with "Connection: close".
        QTest::newRow("http10-schliesst")
            << QByteArray("GET /produkt.html HTTP/1.0\r\nHost: www.shop-a.test\r\n\r\n") << QByteArray("HTTP/1.1 200") << true;
        QTest::newRow("connection-close")
            << QByteArray("GET /produkt.html HTTP/1.1\r\nHost: www.shop-a.test\r\nConnection: close\r\n\r\n")
            << QByteArray("HTTP/1.1 200") << true;
        // Plain files answer reading methods only; the request itself is well formed, so the
        // connection may go on.
        QTest::newRow("post-auf-datei")
            << QByteArray("POST /produkt.html HTTP/1.1\r\nHost: www.shop-a.test\r\nContent-Length: 0\r\n\r\n")
            << QByteArray("HTTP/1.1 405") << false;
    }
    void rohe_anfragen() {
        QFETCH(QByteArray, anfrage);
        QFETCH(QByteArray, statuszeile);
        QFETCH(bool, geschlossen);
        const QByteArray antwort = roh(web->port(), anfrage);
        QVERIFY2(antwort.startsWith(statuszeile), antwort.left(200).constData());
        // Judged by what the answer announces, not by the state of the socket.
        QCOMPARE(antwort.contains("Connection: close"), geschlossen);
        // Lines of /etc/passwd for the superuser start this way, so none of that file may be in
        // the answer.
        QVERIFY(!antwort.contains("root:"));
    }

    // ------------------------------------------------------------ life cycle

    void stoppen_mit_offener_verbindung() {
        web->handler(shop_a, "/haengt", [](const Anfrage&) {
            Antwort a = Antwort::text("nie");
            a.verzoegerung_ms = 20000;
            return a;
        });
        Abruf haengend;
        std::thread faden([&] {
            Curl c(*web);
            // An upper limit for the thread: should stoppen() fail to cut the connection, the
            // fetch still ends after 15 s and join() returns.
            curl_easy_setopt(c.h(), CURLOPT_TIMEOUT_MS, 15000L);
            haengend = c.abrufen("http://www.shop-a.test/haengt");
        });
        QTRY_COMPARE_WITH_TIMEOUT(web->anzahl(shop_a, "/haengt"), 1, 5000);
        // Kept beforehand, because the port is tried again after the server has stopped.
        const quint16 port = web->port();
        web->stoppen();
        web->stoppen();  // idempotent
        faden.join();
        QVERIFY(haengend.code != CURLE_OK);
        // Well below the client's own 15 s and the answer's 20 s, so only the stop can have ended
        // the fetch this early.
        QVERIFY2(haengend.dauer_ms < 5000, QByteArray::number(haengend.dauer_ms));
        // Nobody may listen on the old port any more; roh() then returns its text for a failed
        // connection.
        QCOMPARE(roh(port, "GET / HTTP/1.1\r\n\r\n", 1, 1000), QByteArray("KEINE VERBINDUNG"));
    }

    // Handlers run on the server thread and may query the log from there.
    void handler_faden_und_log() {
        std::atomic<bool> anderer_faden = false;
        QThread* test_faden = QThread::currentThread();
        testbib::Testweb* w = web.get();
        // Capturing the atomic by reference works because both fetches that call the handler
        // finish before this function returns.
        web->handler(shop_a, "/zaehler", [&, w](const Anfrage&) {
            anderer_faden = QThread::currentThread() != test_faden;
            // The request is already logged when its handler runs, so the first answer is "1" and
            // not "0". The call would block if the server held the log's lock around handlers.
            return Antwort::text(QString::number(w->anzahl(shop_a, "/zaehler")));
        });
        Curl c(*web);
        QCOMPARE(c.abrufen("http://www.shop-a.test/zaehler").koerper, QByteArray("1"));
        QCOMPARE(c.abrufen("http://www.shop-a.test/zaehler").koerper, QByteArray("2"));
        QVERIFY(anderer_faden);
        web->anfragen_leeren();
        QCOMPARE(web->anzahl(shop_a, "/zaehler"), 0);
        QVERIFY(web->anfragen().isEmpty());
    }

    // ------------------------------------------------------------ Datenordner

    void datenordner() {
        const QByteArrayList namen{"APPDATA", "LOCALAPPDATA", "HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                   "XDG_CONFIG_HOME"};
        // The fixture from init() is active; nest one more and watch both unwind.
        const QString aussen_home = ordner->home();
        QCOMPARE(qEnvironmentVariable("HOME"), aussen_home);
        qunsetenv("XDG_CONFIG_HOME");  // unset before: must be unset again afterwards
        // A value set beforehand is the second case: it must come back exactly, not merely be
        // removed.
        qputenv("APPDATA", "/vorher/roaming");
        QString pfad;
        {
            testbib::Datenordner innen;
            pfad = innen.pfad();
            QCOMPARE(qEnvironmentVariable("APPDATA"), innen.roaming());
            QCOMPARE(qEnvironmentVariable("LOCALAPPDATA"), innen.lokal());
            QCOMPARE(qEnvironmentVariable("HOME"), innen.home());
            QCOMPARE(QDir::homePath(), innen.home());
            // Each variable has to name an existing folder below the fixture's own, so that code
            // under test can write there straight away.
            for (const QByteArray& n : namen) {
                const QString wert = qEnvironmentVariable(n.constData());
                QVERIFY2(wert.startsWith(pfad + "/"), n.constData());
                QVERIFY2(QFileInfo(wert).isDir(), n.constData());
            }
            // Checks Qt's own view too, since programs usually ask QStandardPaths and not the
            // environment.
            QVERIFY(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).startsWith(pfad));
            QVERIFY(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation).startsWith(pfad));
            // Leaves a file behind, so the removal has to cope with a folder that is not empty.
            // `f` is declared after `innen` and therefore closed before the folder goes.
            QFile f(innen.datei("roaming/probe.txt"));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(!QFileInfo::exists(pfad));
        QCOMPARE(qgetenv("APPDATA"), QByteArray("/vorher/roaming"));
        QVERIFY(!qEnvironmentVariableIsSet("XDG_CONFIG_HOME"));
        QCOMPARE(qEnvironmentVariable("HOME"), aussen_home);
    }
};

// Runs with a QCoreApplication only, so the test needs no display; the moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestTestweb)
#include "test_testweb.moc"

// The plain-HTTP client against the local test web: success only for 2xx, gzip and deflate
// inflated up to the cap, http(s) only also after redirects, the low-speed stop, the Cookie
// header that drops pairs able to split it, further attempts, a request's own cancel flag and
// charset decoding.
#include "auftraege/auftraege.h"
#include "basis/fehler.h"
#include "bib/netzweb.h"
#include "bib/umgebung.h"
#include "http/http.h"

#include <QElapsedTimer>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

#include <zlib.h>

using testbib::Antwort;

namespace {

const QString SHOP = QStringLiteral("www.shop-a.test");

// `fenster` as deflateInit2 takes it: 31 gzip, 15 zlib, -15 raw deflate.
QByteArray packen(const QByteArray& roh, int fenster) {
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, fenster, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    QByteArray aus(int(deflateBound(&z, uLong(roh.size())) + 32), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(roh.constData()));
    z.avail_in = uInt(roh.size());
    z.next_out = reinterpret_cast<Bytef*>(aus.data());
    z.avail_out = uInt(aus.size());
    deflate(&z, Z_FINISH);
    aus.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return aus;
}

Antwort kodiert(const QByteArray& koerper, const QString& kodierung) {
    Antwort a = Antwort::html(QString());
    a.koerper = koerper;
    a.kopf.setzen(QStringLiteral("Content-Encoding"), kodierung);
    return a;
}

const QByteArray SEITE = QByteArray("<html><body>") + QByteArray("<p>Milch 1,99 €</p>").repeated(200) + "</body></html>";

}  // namespace

class TestHttp : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Netzweb> netz;
    testbib::Testweb* web = nullptr;

    http::Antwort holen(const QString& pfad, qint64 max_bytes = 2'000'000) {
        http::Anfrage a;
        a.url = QStringLiteral("http://") + SHOP + pfad;
        a.max_bytes = max_bytes;
        return http::abrufen(a);
    }

private slots:
    void initTestCase() { QVERIFY(auftraege::netz_vorbereiten()); }

    void init() {
        netz = std::make_unique<testbib::Netzweb>();
        web = &netz->web;
    }
    void cleanup() {
        web = nullptr;
        netz.reset();
    }

    // Every coding the request may meet comes back as the same page.
    void koerper_data() {
        QTest::addColumn<QString>("art");
        QTest::newRow("roh") << "roh";
        QTest::newRow("gzip") << "gzip";
        QTest::newRow("GZIP gross") << "GZIP";
        QTest::newRow("deflate zlib") << "deflate";
        QTest::newRow("deflate roh") << "deflate-roh";
        QTest::newRow("https") << "https";
    }
    void koerper() {
        QFETCH(QString, art);
        web->handler(SHOP, QStringLiteral("/seite"), [art](const testbib::Anfrage&) {
            if (art == u"gzip") {
                Antwort a = Antwort::html(QString::fromUtf8(SEITE));
                a.gzip = true;
                return a;
            }
            if (art == u"GZIP") return kodiert(packen(SEITE, 31), QStringLiteral("GZIP"));
            if (art == u"deflate") return kodiert(packen(SEITE, 15), QStringLiteral("deflate"));
            if (art == u"deflate-roh") return kodiert(packen(SEITE, -15), QStringLiteral("Deflate"));
            return Antwort::html(QString::fromUtf8(SEITE));
        });
        http::Anfrage a;
        a.url = (art == u"https" ? QStringLiteral("https://") : QStringLiteral("http://")) + SHOP + QStringLiteral("/seite?q=1");
        a.kopf = {{QStringLiteral("Accept-Encoding"), QStringLiteral("gzip, deflate")},
                  {QStringLiteral("X-Erste"), QStringLiteral("1")},
                  {QStringLiteral("X-Zweite"), QStringLiteral("\"Chromium\";v=\"122\"")}};
        const http::Antwort r = http::abrufen(a);
        QCOMPARE(r.status, 200L);
        QCOMPARE(r.koerper, SEITE);
        QVERIFY(!r.gekappt);
        QCOMPARE(r.kopfwert(QStringLiteral("content-type")), std::optional<QString>(QStringLiteral("text/html; charset=utf-8")));

        const testbib::Anfrage gesendet = web->anfragen().last();
        QCOMPARE(gesendet.abfrage, QStringLiteral("q=1"));
        QCOMPARE(gesendet.kopf.wert(QStringLiteral("Accept-Encoding")), QStringLiteral("gzip, deflate"));
        QCOMPARE(gesendet.kopf.wert(QStringLiteral("X-Zweite")), QStringLiteral("\"Chromium\";v=\"122\""));
        QCOMPARE(gesendet.tls, art == u"https");
    }

    // The cap bounds the body as received and, for a small bomb, the inflated form.
    void kappe_data() {
        QTest::addColumn<bool>("gzip");
        QTest::newRow("roh") << false;
        QTest::newRow("gzip bombe") << true;
    }
    void kappe() {
        QFETCH(bool, gzip);
        const QByteArray gross(gzip ? 20'000'000 : 50'000, 'x');
        const QByteArray koerper = gzip ? packen(gross, 31) : gross;
        web->handler(SHOP, QStringLiteral("/gross"), [=](const testbib::Anfrage&) {
            return gzip ? kodiert(koerper, QStringLiteral("gzip")) : Antwort::text(QString::fromLatin1(koerper));
        });
        const http::Antwort r = holen(QStringLiteral("/gross"), 1000);
        QCOMPARE(r.koerper, QByteArray(1000, 'x'));
        QVERIFY(r.gekappt);
    }

    void status_fehler_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("umweg");
        QTest::newRow("403") << 403 << false;
        QTest::newRow("404") << 404 << false;
        QTest::newRow("500") << 500 << false;
        QTest::newRow("umleitung auf 403") << 403 << true;
    }
    void status_fehler() {
        QFETCH(int, status);
        QFETCH(bool, umweg);
        web->handler(SHOP, QStringLiteral("/ziel"), [status](const testbib::Anfrage&) { return Antwort::html(QStringLiteral("<p>nein</p>"), status); });
        web->handler(SHOP, QStringLiteral("/umweg"), [](const testbib::Anfrage&) { return Antwort::umleitung(QStringLiteral("/ziel")); });
        try {
            holen(umweg ? QStringLiteral("/umweg") : QStringLiteral("/ziel"));
            QFAIL("no error");
        } catch (const basis::Laufzeitfehler& f) {
            QVERIFY2(f.meldung().contains(QString::number(status)), qPrintable(f.meldung()));
        }
        QCOMPARE(web->anzahl(SHOP, QStringLiteral("/ziel")), 1);
    }

    // An announced length above the limit ends a 2xx answer before its body; the limit itself
    // passes, and neither a redirect's head nor an error answer's is measured.
    void angekuendigte_laenge_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("laenge");
        QTest::addColumn<qint64>("angekuendigt");  // -1: the body's true length
        QTest::addColumn<bool>("umweg");
        QTest::addColumn<QString>("ergebnis");
        QTest::newRow("an der Grenze") << 200 << 100 << qint64(-1) << false << QStringLiteral("ok 100");
        QTest::newRow("eins darüber") << 200 << 101 << qint64(-1) << false << QStringLiteral("Laenge 101");
        QTest::newRow("klein, groß angekündigt") << 200 << 10 << qint64(5000) << false << QStringLiteral("Laenge 5000");
        QTest::newRow("große Umleitung") << 200 << 100 << qint64(-1) << true << QStringLiteral("ok 100");
        QTest::newRow("großer Fehlerstatus") << 404 << 500 << qint64(-1) << false << QStringLiteral("Status 404");
    }
    void angekuendigte_laenge() {
        QFETCH(int, status);
        QFETCH(int, laenge);
        QFETCH(qint64, angekuendigt);
        QFETCH(bool, umweg);
        QFETCH(QString, ergebnis);
        web->handler(SHOP, QStringLiteral("/doku"), [=](const testbib::Anfrage&) {
            Antwort a = Antwort::text(QString(laenge, QLatin1Char('x')), status);
            a.angekuendigt = angekuendigt;
            return a;
        });
        web->handler(SHOP, QStringLiteral("/umweg"), [](const testbib::Anfrage&) {
            Antwort a = Antwort::umleitung(QStringLiteral("/doku"));
            a.koerper = QByteArray(500, 'u');
            return a;
        });
        http::Anfrage a;
        a.url = QStringLiteral("http://") + SHOP + (umweg ? QStringLiteral("/umweg") : QStringLiteral("/doku"));
        a.max_bytes = 1000;
        a.max_angekuendigt = 100;
        QString erhalten;
        try {
            erhalten = QStringLiteral("ok ") + QString::number(http::abrufen(a).koerper.size());
        } catch (const http::Laengenfehler& f) {
            erhalten = QStringLiteral("Laenge ") + QString::number(f.angekuendigt);
        } catch (const http::Statusfehler& f) {
            erhalten = QStringLiteral("Status ") + QString::number(f.status);
        }
        QCOMPARE(erhalten, ergebnis);
    }

    void umleitung_gefolgt() {
        web->handler(SHOP, QStringLiteral("/alt"), [](const testbib::Anfrage&) { return Antwort::umleitung(QStringLiteral("http://www.shop-b.test/neu"), 301); });
        web->handler(QStringLiteral("www.shop-b.test"), QStringLiteral("/neu"), [](const testbib::Anfrage&) { return Antwort::text(QStringLiteral("da")); });
        const http::Antwort r = holen(QStringLiteral("/alt"));
        QCOMPARE(r.koerper, QByteArray("da"));
        QCOMPARE(r.url, QStringLiteral("http://www.shop-b.test/neu"));
    }

    // The Cookie header of one shop never travels along a redirect to another host.
    void umleitung_ohne_cookie() {
        web->handler(SHOP, QStringLiteral("/alt"), [](const testbib::Anfrage&) { return Antwort::umleitung(QStringLiteral("http://www.shop-b.test/neu")); });
        web->handler(QStringLiteral("www.shop-b.test"), QStringLiteral("/neu"), [](const testbib::Anfrage&) { return Antwort::text(QStringLiteral("da")); });
        http::Anfrage a;
        a.url = QStringLiteral("http://www.shop-a.test/alt");
        a.kopf = {{QStringLiteral("Cookie"), http::cookie_kopf({{QStringLiteral("markt"), QStringLiteral("540")}})}};
        QCOMPARE(http::abrufen(a).koerper, QByteArray("da"));
        const auto log = web->anfragen();
        QCOMPARE(log.size(), 2);
        QCOMPARE(log[0].kopf.wert(QStringLiteral("Cookie")), QStringLiteral("markt=540"));
        QVERIFY(!log[1].kopf.hat(QStringLiteral("Cookie")));
    }

    // Neither a typed address nor a redirect reaches anything but http(s).
    void nur_web_adressen_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("umleitung");
        QTest::newRow("file") << "file:///etc/passwd" << "";
        QTest::newRow("ftp") << "ftp://www.shop-a.test/x" << "";
        QTest::newRow("ohne schema") << "www.shop-a.test/x" << "";
        QTest::newRow("umleitung file") << "http://www.shop-a.test/weg" << "file:///etc/passwd";
        QTest::newRow("umleitung ftp") << "http://www.shop-a.test/weg" << "ftp://www.shop-a.test/x";
        QTest::newRow("umleitung gopher") << "http://www.shop-a.test/weg" << "gopher://www.shop-a.test/x";
    }
    void nur_web_adressen() {
        QFETCH(QString, url);
        QFETCH(QString, umleitung);
        web->handler(SHOP, QStringLiteral("/weg"), [umleitung](const testbib::Anfrage&) { return Antwort::umleitung(umleitung); });
        http::Anfrage a;
        a.url = url;
        QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler, http::abrufen(a));
        QCOMPARE(web->anzahl(SHOP, QStringLiteral("/weg")), umleitung.isEmpty() ? 0 : 1);
    }

    // The caller's rule is asked for every address of the transfer, the first and each hop's,
    // before that request is sent; a refused one is never asked of its server.
    void ziel_erlaubt_data() {
        QTest::addColumn<QString>("verboten");
        QTest::addColumn<bool>("gelingt");
        QTest::addColumn<int>("erste");
        QTest::addColumn<int>("zweite");
        QTest::addColumn<int>("dritte");
        QTest::newRow("alle erlaubt") << "" << true << 1 << 1 << 1;
        QTest::newRow("erste adresse") << "www.shop-a.test" << false << 0 << 0 << 0;
        QTest::newRow("erster umweg") << "www.shop-b.test" << false << 1 << 0 << 0;
        QTest::newRow("letzter umweg") << "www.shop-c.test" << false << 1 << 1 << 0;
    }
    void ziel_erlaubt() {
        QFETCH(QString, verboten);
        QFETCH(bool, gelingt);
        web->handler(SHOP, QStringLiteral("/alt"), [](const testbib::Anfrage&) { return Antwort::umleitung(QStringLiteral("http://www.shop-b.test/mitte")); });
        web->handler(QStringLiteral("www.shop-b.test"), QStringLiteral("/mitte"), [](const testbib::Anfrage&) { return Antwort::umleitung(QStringLiteral("/weiter"), 301); });
        web->handler(QStringLiteral("www.shop-b.test"), QStringLiteral("/weiter"), [](const testbib::Anfrage&) { return Antwort::umleitung(QStringLiteral("http://www.shop-c.test/neu")); });
        web->handler(QStringLiteral("www.shop-c.test"), QStringLiteral("/neu"), [](const testbib::Anfrage&) { return Antwort::text(QStringLiteral("da")); });
        QStringList gefragt;
        http::Anfrage a;
        a.url = QStringLiteral("http://www.shop-a.test/alt");
        a.ziel_erlaubt = [&](const QString& ziel) {
            gefragt << ziel;
            return QUrl(ziel).host() != verboten;
        };
        if (gelingt) {
            QCOMPARE(http::abrufen(a).koerper, QByteArray("da"));
            QCOMPARE(gefragt, (QStringList{QStringLiteral("http://www.shop-a.test/alt"), QStringLiteral("http://www.shop-b.test/mitte"),
                                           QStringLiteral("http://www.shop-b.test/weiter"), QStringLiteral("http://www.shop-c.test/neu")}));
        } else {
            QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler, http::abrufen(a));
        }
        QTEST(web->anzahl(SHOP, QStringLiteral("/alt")), "erste");
        QTEST(web->anzahl(QStringLiteral("www.shop-b.test"), QStringLiteral("/mitte")), "zweite");
        QTEST(web->anzahl(QStringLiteral("www.shop-c.test"), QStringLiteral("/neu")), "dritte");
    }

    // A rule that throws refuses; nothing of it crosses the network library.
    void ziel_erlaubt_wirft() {
        web->handler(SHOP, QStringLiteral("/x"), [](const testbib::Anfrage&) { return Antwort::text(QStringLiteral("da")); });
        http::Anfrage a;
        a.url = QStringLiteral("http://www.shop-a.test/x");
        a.ziel_erlaubt = [](const QString&) -> bool { throw std::runtime_error("kaputt"); };
        QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler, http::abrufen(a));
        QCOMPARE(web->anzahl(SHOP, QStringLiteral("/x")), 0);
    }

    // What counts as this machine or a local network, by the connected address alone.
    void adresse_oertlich_data() {
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<bool>("oertlich");
        QTest::newRow("loopback") << "127.0.0.1" << true;
        QTest::newRow("loopback, other") << "127.255.1.2" << true;
        QTest::newRow("this network") << "0.0.0.0" << true;
        QTest::newRow("10/8") << "10.20.30.40" << true;
        QTest::newRow("172.16/12, first") << "172.16.0.1" << true;
        QTest::newRow("172.16/12, last") << "172.31.255.254" << true;
        QTest::newRow("172.32 is public") << "172.32.0.1" << false;
        QTest::newRow("172.15 is public") << "172.15.255.255" << false;
        QTest::newRow("192.168/16") << "192.168.1.1" << true;
        QTest::newRow("shared 100.64/10") << "100.64.0.1" << true;
        QTest::newRow("100.128 is public") << "100.128.0.1" << false;
        QTest::newRow("link-local") << "169.254.169.254" << true;
        QTest::newRow("multicast") << "224.0.0.1" << true;
        QTest::newRow("broadcast") << "255.255.255.255" << true;
        QTest::newRow("public v4") << "93.184.216.34" << false;
        QTest::newRow("v6 loopback") << "::1" << true;
        QTest::newRow("v6 unspecified") << "::" << true;
        QTest::newRow("v6 bracketed loopback") << "[::1]" << true;
        QTest::newRow("v6 link-local") << "fe80::1" << true;
        QTest::newRow("v6 link-local with zone") << "fe80::1%eth0" << true;
        QTest::newRow("v6 link-local fe90") << "fe90::1" << true;
        QTest::newRow("v6 link-local, last of fe80::/10") << "febf::1" << true;
        QTest::newRow("v6 unique-local fc") << "fc00::1" << true;
        QTest::newRow("v6 unique-local fd") << "fd12:3456::1" << true;
        QTest::newRow("v6 site-local") << "fec0::1" << true;
        QTest::newRow("v6 multicast") << "ff02::1" << true;
        QTest::newRow("v4-mapped loopback") << "::ffff:127.0.0.1" << true;
        QTest::newRow("v4-mapped private") << "::ffff:10.0.0.1" << true;
        QTest::newRow("v4-mapped in hex") << "::ffff:7f00:1" << true;
        QTest::newRow("v4-mapped public") << "::ffff:93.184.216.34" << false;
        QTest::newRow("v4-compatible loopback") << "::127.0.0.1" << true;
        QTest::newRow("NAT64 loopback") << "64:ff9b::127.0.0.1" << true;
        QTest::newRow("NAT64 private, in hex") << "64:ff9b::a00:1" << true;
        QTest::newRow("NAT64 link-local") << "64:ff9b::169.254.169.254" << true;
        QTest::newRow("NAT64 public") << "64:ff9b::8.8.8.8" << false;
        QTest::newRow("public v6") << "2606:2800:220:1:248:1893:25c8:1946" << false;
        QTest::newRow("no address") << "www.shop-a.test" << true;
        QTest::newRow("empty") << "" << true;
    }
    void adresse_oertlich() {
        QFETCH(QString, adresse);
        QFETCH(bool, oertlich);
        QCOMPARE(http::adresse_oertlich(adresse), oertlich);
    }

    // A public-looking name that resolves to this machine is refused by the address the
    // connection reached, before anything is asked; without the rule the same request gets
    // through, and the configured proxy (on this machine too) carries it on.
    void nie_oertlich_nach_aufloesung() {
        web->handler(QStringLiteral("www.oeffentlich.test"), QStringLiteral("/seite"),
                     [](const testbib::Anfrage&) { return Antwort::text(QStringLiteral("da")); });
        const QString adresse = QStringLiteral("http://www.oeffentlich.test:%1/seite").arg(web->port());
        const auto anfragen = [this] {
            int n = 0;
            for (const auto& a : web->anfragen()) n += a.methode != QLatin1String("CONNECT");
            return n;
        };
        http::Anfrage a;
        a.url = adresse;
        a.nie_oertlich = true;
        // Through the proxy the connection is the proxy's, which the program was told to use.
        QCOMPARE(http::abrufen(a).koerper, QByteArray("da"));
        QCOMPARE(anfragen(), 1);
        web->anfragen_leeren();

        // Directly, with the name leading to 127.0.0.1 and no proxy from the environment either.
        http::netzhaken_setzen(QString(), QByteArray());
        http::namen_festlegen({QStringLiteral("www.oeffentlich.test:%1:127.0.0.1").arg(web->port())});
        QList<QPair<QByteArray, QByteArray>> umgebung;
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
            umgebung.append({name, qgetenv(name)});
            qunsetenv(name);
        }
        struct Zurueck {
            QList<QPair<QByteArray, QByteArray>>& werte;
            ~Zurueck() {
                http::namen_festlegen({});
                for (const auto& [name, wert] : werte)
                    if (!wert.isEmpty()) qputenv(name.constData(), wert);
            }
        } zurueck{umgebung};

        a.nie_oertlich = false;
        QCOMPARE(http::abrufen(a).koerper, QByteArray("da"));
        QCOMPARE(anfragen(), 1);
        web->anfragen_leeren();

        a.nie_oertlich = true;
        try {
            http::abrufen(a);
            QFAIL("a name resolving to this machine was fetched");
        } catch (const basis::Laufzeitfehler& f) {
            QVERIFY2(f.meldung().contains(QStringLiteral("www.oeffentlich.test")), qPrintable(f.meldung()));
        }
        QCOMPARE(anfragen(), 0);
    }

    // The exemption for a proxy of the environment holds for its address and port together:
    // a name that leads to the proxy's machine at another port is refused like any local
    // address, while what the proxy itself carries gets through.
    void proxy_nur_an_seinem_port() {
        testbib::Testweb anderer;  // a second server on this machine, at another port
        const QString name = QStringLiteral("www.oeffentlich.test");
        anderer.handler(name, QStringLiteral("/seite"), [](const testbib::Anfrage&) { return Antwort::text(QStringLiteral("da")); });
        web->handler(SHOP, QStringLiteral("/seite"), [](const testbib::Anfrage&) { return Antwort::text(QStringLiteral("vom proxy")); });

        http::netzhaken_setzen(QString(), QByteArray());
        const testbib::Umgebung proxy("http_proxy", web->proxy_adresse());
        const testbib::Umgebung ohne_https("https_proxy", std::nullopt);
        const testbib::Umgebung ohne_https_gross("HTTPS_PROXY", std::nullopt);
        const testbib::Umgebung ohne_alle("all_proxy", std::nullopt);
        const testbib::Umgebung ohne_alle_gross("ALL_PROXY", std::nullopt);
        const testbib::Umgebung direkt("no_proxy", name);
        const testbib::Umgebung direkt_gross("NO_PROXY", name);
        http::namen_festlegen({QStringLiteral("%1:%2:127.0.0.1").arg(name).arg(anderer.port())});
        struct Zurueck {
            ~Zurueck() { http::namen_festlegen({}); }
        } zurueck;

        http::Anfrage a;
        a.nie_oertlich = true;
        a.url = QStringLiteral("http://") + SHOP + QStringLiteral("/seite");
        QCOMPARE(http::abrufen(a).koerper, QByteArray("vom proxy"));

        a.url = QStringLiteral("http://%1:%2/seite").arg(name).arg(anderer.port());
        a.nie_oertlich = false;
        QCOMPARE(http::abrufen(a).koerper, QByteArray("da"));  // the name does lead there
        QCOMPARE(anderer.anzahl(name, QStringLiteral("/seite")), 1);
        a.nie_oertlich = true;
        try {
            http::abrufen(a);
            QFAIL("the proxy's machine at another port was fetched");
        } catch (const basis::Laufzeitfehler& f) {
            QVERIFY2(f.meldung().contains(name), qPrintable(f.meldung()));
        }
        QCOMPARE(anderer.anzahl(name, QStringLiteral("/seite")), 1);
        QCOMPARE(web->anzahl(name, QStringLiteral("/seite")), 0);
    }

    // A server that sends nothing for longer than the low-speed time ends the request early.
    void langsamer_server() {
        web->handler(SHOP, QStringLiteral("/langsam"), [](const testbib::Anfrage&) {
            Antwort a = Antwort::text(QStringLiteral("spät"));
            a.verzoegerung_ms = 4000;
            return a;
        });
        http::Anfrage a;
        a.url = QStringLiteral("http://www.shop-a.test/langsam");
        a.langsam_s = 1;
        QElapsedTimer uhr;
        uhr.start();
        QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler, http::abrufen(a));
        QVERIFY2(uhr.elapsed() < 3500, qPrintable(QString::number(uhr.elapsed())));
    }

    // A header that could split the request is refused before anything is sent.
    void kopfzeile_ungueltig_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("wert");
        QTest::newRow("CR LF im wert") << "X-A" << "1\r\nX-B: 2";
        QTest::newRow("LF im namen") << "X\nA" << "1";
        QTest::newRow("NUL") << "X-A" << QString(QChar(0));
        QTest::newRow("doppelpunkt im namen") << "X:A" << "1";
    }
    void kopfzeile_ungueltig() {
        QFETCH(QString, name);
        QFETCH(QString, wert);
        http::Anfrage a;
        a.url = QStringLiteral("http://www.shop-a.test/x");
        a.kopf = {{name, wert}};
        QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler, http::abrufen(a));
        QVERIFY(web->anfragen().isEmpty());
    }

    void entpacken_data() {
        QTest::addColumn<QByteArray>("roh");
        QTest::addColumn<QString>("kodierung");
        QTest::addColumn<QByteArray>("erwartet");  // "FEHLER" for an error
        const QByteArray text("hallo welt, hallo welt");
        const QByteArray gz = packen(text, 31);
        QByteArray falsche_pruefsumme = gz;
        falsche_pruefsumme[falsche_pruefsumme.size() - 6] = char(falsche_pruefsumme[falsche_pruefsumme.size() - 6] ^ 0x55);
        QByteArray kaputt = packen(QByteArray(5000, 'a') + QByteArray("bcdefgh").repeated(300), 31);
        for (int i = 12; i < 40; ++i) kaputt[i] = char(0xff);
        QTest::newRow("keine kodierung") << gz << QString() << gz;
        QTest::newRow("br bleibt") << gz << "br" << gz;
        QTest::newRow("gzip") << gz << "gzip" << text;
        QTest::newRow("x-gzip") << gz << "x-gzip" << text;
        QTest::newRow("zwei gzip teile") << gz + gz << "gzip" << text + text;
        QTest::newRow("kein gzip") << QByteArray("<html>") << "gzip" << QByteArray("<html>");
        QTest::newRow("falsche pruefsumme") << falsche_pruefsumme << "gzip" << falsche_pruefsumme;
        QTest::newRow("abgeschnitten") << gz.left(gz.size() - 12) << "gzip" << QByteArray("FEHLER");
        QTest::newRow("innen beschaedigt") << kaputt << "gzip" << QByteArray("FEHLER");
        QTest::newRow("deflate") << packen(text, 15) << "deflate" << text;
        QTest::newRow("kein deflate") << QByteArray("<html>") << "deflate" << QByteArray("<html>");
    }
    void entpacken() {
        QFETCH(QByteArray, roh);
        QFETCH(QString, kodierung);
        QFETCH(QByteArray, erwartet);
        const std::optional<QString> k = kodierung.isNull() ? std::nullopt : std::optional<QString>(kodierung);
        if (erwartet == "FEHLER") {
            QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler, http::entpacken(roh, k, 1'000'000));
        } else {
            QCOMPARE(http::entpacken(roh, k, 1'000'000), erwartet);
        }
    }

    void cookie_kopf_data() {
        QTest::addColumn<http::Kopfliste>("paare");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("leer") << http::Kopfliste{} << "";
        QTest::newRow("zwei in folge") << http::Kopfliste{{"markt", "540"}, {"sitzung", "a b"}} << "markt=540; sitzung=a b";
        QTest::newRow("strichpunkt") << http::Kopfliste{{"a", "1; admin=1"}, {"b", "2"}} << "b=2";
        QTest::newRow("zeilenumbruch") << http::Kopfliste{{"a\r\nX-Evil", "1"}, {"b", "2\n"}, {"c", "3"}} << "c=3";
        QTest::newRow("NUL") << http::Kopfliste{{"a", QString(QChar(0))}, {"b", "2"}} << "b=2";
    }
    void cookie_kopf() {
        QFETCH(http::Kopfliste, paare);
        QFETCH(QString, erwartet);
        QCOMPARE(http::cookie_kopf(paare), erwartet);
    }

    // A request's own cancel flag ends its transfer while it waits on a held answer, and a
    // later request with the flag already raised sends nothing.
    void abbruch_beendet_uebertragung() {
        auto tor = std::make_shared<testbib::Tor>();
        web->handler(SHOP, QStringLiteral("/gehalten"), [tor](const testbib::Anfrage&) {
            Antwort a = Antwort::html(QStringLiteral("<p>spät</p>"));
            a.tor = tor;
            return a;
        });
        auto flagge = std::make_shared<std::atomic<bool>>(false);
        std::atomic<bool> fertig{false};
        QString meldung;
        std::thread faden([&, flagge] {
            try {
                http::Anfrage a;
                a.url = QStringLiteral("http://") + SHOP + QStringLiteral("/gehalten");
                a.langsam_s = 0;
                a.versuche = 3;
                a.abbruch = flagge;
                (void)http::abrufen(a);
                meldung = QStringLiteral("kein Fehler");
            } catch (const basis::Laufzeitfehler& e) {
                meldung = basis::fehlertext(e);
            }
            fertig = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(tor->wartende() > 0, 10000);
        QVERIFY(!fertig);
        flagge->store(true);
        QTRY_VERIFY_WITH_TIMEOUT(fertig.load(), 10000);
        faden.join();
        QCOMPARE(meldung, QStringLiteral("Die Anfrage an www.shop-a.test wurde abgebrochen."));
        QCOMPARE(web->anzahl(SHOP, QStringLiteral("/gehalten")), 1);  // no further attempt
        QVERIFY(!http::stopp_gesetzt());
        http::Anfrage spaeter;
        spaeter.url = QStringLiteral("http://") + SHOP + QStringLiteral("/x");
        spaeter.abbruch = flagge;
        QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler, http::abrufen(spaeter));
        QCOMPARE(web->anzahl(SHOP, QStringLiteral("/x")), 0);
        tor->oeffnen();
    }

    // Further attempts follow only passing faults; the last attempt's error is reported.
    void versuche_data() {
        QTest::addColumn<int>("erst");
        QTest::addColumn<int>("versuche");
        QTest::addColumn<int>("anfragen");
        QTest::addColumn<QString>("ergebnis");
        QTest::newRow("503 dann 200") << 503 << 2 << 2 << QStringLiteral("ok");
        QTest::newRow("503 ohne Wiederholung") << 503 << 1 << 1 << QStringLiteral("Status 503");
        QTest::newRow("404 nie wiederholt") << 404 << 4 << 1 << QStringLiteral("Status 404");
        QTest::newRow("abgebrochene Verbindung") << 0 << 2 << 2 << QStringLiteral("ok");
    }
    void versuche() {
        QFETCH(int, erst);
        QFETCH(int, versuche);
        QFETCH(int, anfragen);
        QFETCH(QString, ergebnis);
        auto zahl = std::make_shared<std::atomic<int>>(0);
        web->handler(SHOP, QStringLiteral("/v"), [zahl, erst](const testbib::Anfrage&) {
            if (zahl->fetch_add(1) > 0) return Antwort::text(QStringLiteral("ok"));
            Antwort a = Antwort::status_nur(erst == 0 ? 200 : erst);
            a.abbrechen = erst == 0;
            return a;
        });
        http::Anfrage a;
        a.url = QStringLiteral("http://") + SHOP + QStringLiteral("/v");
        a.versuche = versuche;
        QString erhalten;
        try {
            erhalten = QString::fromUtf8(http::abrufen(a).koerper);
        } catch (const http::Statusfehler& f) {
            erhalten = QStringLiteral("Status ") + QString::number(f.status);
        }
        QCOMPARE(erhalten, ergebnis);
        QCOMPARE(web->anzahl(SHOP, QStringLiteral("/v")), anfragen);
    }

    void zeichensatz_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("name");
        QTest::newRow("einfach") << QStringLiteral("text/html; charset=ISO-8859-1") << QStringLiteral("iso-8859-1");
        QTest::newRow("Anführung, Leerraum") << QStringLiteral("text/html ;Charset = \"UTF-8\" ; q=1") << QStringLiteral("utf-8");
        QTest::newRow("keiner") << QStringLiteral("text/html") << QString();
        QTest::newRow("nur im Typ") << QStringLiteral("charset=utf-8") << QString();
        QTest::newRow("anderer Parameter") << QStringLiteral("text/html; charsetx=1; charset=koi8-r") << QStringLiteral("koi8-r");
    }
    void zeichensatz() {
        QFETCH(QString, art);
        QFETCH(QString, name);
        QCOMPARE(http::zeichensatz(art), name);
        QCOMPARE(http::zeichensatz(std::nullopt), QString());
    }

    void text_dekodieren_data() {
        QTest::addColumn<QByteArray>("roh");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("latin-1") << QByteArray("K\xe4se \x80") << QStringLiteral("iso-8859-1") << QStringLiteral("Käse \u0080");
        QTest::newRow("windows-1252") << QByteArray("\x80") << QStringLiteral("windows-1252") << QStringLiteral("€");
        QTest::newRow("unbekannt") << QByteArray("K\xc3\xa4se") << QStringLiteral("x-gibt-es-nicht") << QStringLiteral("Käse");
        QTest::newRow("leer, kaputt") << QByteArray("a\xff") << QString() << QStringLiteral("a\uFFFD");
        QTest::newRow("am Ende abgeschnitten") << QByteArray("a\xc3") << QStringLiteral("utf-8") << QStringLiteral("a\uFFFD");
    }
    void text_dekodieren() {
        QFETCH(QByteArray, roh);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QCOMPARE(http::text_dekodieren(roh, name), text);
    }

    // Quitting stops a transfer that waits on a held answer, without the answer ever being
    // released, and refuses every later request until the flag is lifted.
    void stopp_beendet_laufende_uebertragung() {
        auto tor = std::make_shared<testbib::Tor>();
        web->handler(SHOP, QStringLiteral("/gehalten"), [tor](const testbib::Anfrage&) {
            Antwort a = Antwort::html(QStringLiteral("<p>spät</p>"));
            a.tor = tor;
            return a;
        });
        std::atomic<bool> fertig{false};
        QString meldung;
        std::thread faden([&] {
            try {
                http::Anfrage a;
                a.url = QStringLiteral("http://") + SHOP + QStringLiteral("/gehalten");
                a.langsam_s = 0;  // only the stop may end it
                (void)http::abrufen(a);
                meldung = QStringLiteral("kein Fehler");
            } catch (const basis::Laufzeitfehler& e) {
                meldung = basis::fehlertext(e);
            }
            fertig = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(tor->wartende() > 0, 10000);
        QVERIFY(!fertig);
        http::stopp_setzen();
        QTRY_VERIFY_WITH_TIMEOUT(fertig.load(), 10000);
        faden.join();
        QVERIFY(!tor->offen());
        QCOMPARE(meldung, QStringLiteral("Die Übertragung wurde abgebrochen, weil Kelvaro beendet wird."));
        QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler, holen(QStringLiteral("/")));
        http::stopp_setzen(false);
        tor->oeffnen();
        QVERIFY(!http::stopp_gesetzt());
    }
};

QTEST_GUILESS_MAIN(TestHttp)
#include "test_http.moc"

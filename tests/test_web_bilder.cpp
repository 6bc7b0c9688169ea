// The product picture cache against the test web: what it fetches and what it refuses
// (addresses of the local machine and networks, other schemes, redirects there), the time
// limit, the size cap, content that is no picture, the shrunk stored copy, the cache budget,
// and that the caller never waits for the network.

#include "bilder/bilder.h"
#include "db/datenbank.h"

#include "bib/datenordner.h"
#include "bib/webtest.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QNetworkProxy>
#include <QPainter>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

const QString HOST = QStringLiteral("www.bilder.test");

QString s(const char* t) { return QString::fromUtf8(t); }

QByteArray bild(int breite, int hoehe, const char* format, Qt::GlobalColor farbe = Qt::darkCyan) {
    QImage b(breite, hoehe, QImage::Format_RGB32);
    b.fill(farbe);
    QPainter maler(&b);
    maler.fillRect(0, 0, breite / 2, hoehe / 2, Qt::yellow);
    maler.end();
    QByteArray bytes;
    QBuffer puffer(&bytes);
    puffer.open(QIODevice::WriteOnly);
    b.save(&puffer, format);
    return bytes;
}

testbib::Antwort bildantwort(const QByteArray& bytes, const char* typ) {
    testbib::Antwort a;
    a.koerper = bytes;
    a.kopf.setzen(QStringLiteral("Content-Type"), QString::fromLatin1(typ));
    return a;
}

// Requests that reached the test web for any other host than the picture host (CONNECT
// tunnels included).
int fremde_anfragen() {
    int n = 0;
    for (const testbib::Anfrage& a : testbib::testweb().anfragen())
        if (a.host != HOST) ++n;
    return n;
}

// Loopback addresses are never sent through a proxy: with the test web's port, a fetch that
// should have been refused lands at the test web directly and shows in its log.
QString lokal(const char* host) {
    return QStringLiteral("http://%1:%2/bild.png").arg(QString::fromUtf8(host)).arg(testbib::testweb().port());
}

}  // namespace

class TestWebBilder : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;

    static QString adresse(const QString& pfad) { return QStringLiteral("http://") + HOST + pfad; }
    // Waits for the picture of `url` to arrive in the cache.
    static bool ankommen(const QString& url, int ms = 8000) {
        QElapsedTimer uhr;
        uhr.start();
        while (bilder::pfad(url).isEmpty() && uhr.elapsed() < ms) QTest::qWait(20);
        return !bilder::pfad(url).isEmpty();
    }
    QString cacheordner() const { return db::lokal_dir() + QStringLiteral("/bildcache"); }

private slots:
    void initTestCase() {
        testbib::Testweb& web = testbib::testweb();
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), web.port()));

        const QByteArray klein = bild(40, 30, "PNG");
        for (const char* pfad : {"/klein.png", "/zweimal.png", "/faden.png", "/ziel.png", "/kontrolle.png"})
            web.handler(HOST, QString::fromLatin1(pfad), [klein](const testbib::Anfrage&) { return bildantwort(klein, "image/png"); });
        web.handler(HOST, QStringLiteral("/breit.png"),
                    [b = bild(1200, 800, "PNG")](const testbib::Anfrage&) { return bildantwort(b, "image/png"); });
        // Under the cap: a plain bitmap of 3.6 MB.
        web.handler(HOST, QStringLiteral("/hoch.bmp"),
                    [b = bild(1000, 1200, "BMP")](const testbib::Anfrage&) { return bildantwort(b, "image/bmp"); });
        // Over the cap: 5.9 MB, once announced by its length, once hidden behind gzip (a few
        // kilobytes on the wire, the size shows only while reading).
        const QByteArray riesig = bild(1400, 1400, "BMP", Qt::white);
        web.handler(HOST, QStringLiteral("/riesig.bmp"), [riesig](const testbib::Anfrage&) { return bildantwort(riesig, "image/bmp"); });
        web.handler(HOST, QStringLiteral("/gepackt.bmp"), [riesig](const testbib::Anfrage&) {
            testbib::Antwort a = bildantwort(riesig, "image/bmp");
            a.gzip = true;
            return a;
        });
        web.handler(HOST, QStringLiteral("/seite.html"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(QStringLiteral("<html><body>Kein Bild</body></html>"));
        });
        web.handler(HOST, QStringLiteral("/kaputt.png"), [](const testbib::Anfrage&) {
            return bildantwort(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(500, 'x'), "image/png");
        });
        web.handler(HOST, QStringLiteral("/fehlt.png"), [klein](const testbib::Anfrage&) {
            testbib::Antwort a = bildantwort(klein, "image/png");
            a.status = 404;
            return a;
        });
        web.handler(HOST, QStringLiteral("/langsam.png"), [klein](const testbib::Anfrage&) {
            testbib::Antwort a = bildantwort(klein, "image/png");
            a.verzoegerung_ms = 1500;
            return a;
        });
        web.handler(HOST, QStringLiteral("/zu-langsam.png"), [klein](const testbib::Anfrage&) {
            testbib::Antwort a = bildantwort(klein, "image/png");
            a.verzoegerung_ms = 3000;
            return a;
        });
        web.handler(HOST, QStringLiteral("/weiter.png"), [](const testbib::Anfrage&) {
            return testbib::Antwort::umleitung(QStringLiteral("http://www.bilder.test/ziel.png"));
        });
        web.handler(HOST, QStringLiteral("/nach-innen.png"), [](const testbib::Anfrage&) {
            return testbib::Antwort::umleitung(QStringLiteral("http://169.254.169.254/bild.png"));
        });
        // Literal public addresses are fetched like any host; the refused ranges must never
        // reach the test web.
        for (const char* host : {"93.184.216.34", "172.32.0.1", "100.128.0.1", "169.254.169.254", "127.0.0.1", "10.1.2.3"})
            web.handler(QString::fromLatin1(host), QStringLiteral("/bild.png"),
                        [klein](const testbib::Anfrage&) { return bildantwort(klein, "image/png"); });
    }
    void cleanupTestCase() { QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy)); }

    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        testbib::testweb().anfragen_leeren();
    }
    void cleanup() { ordner.reset(); }

    void kleines_bild_gespeichert() {
        const QString url = adresse(s("/klein.png"));
        QCOMPARE(bilder::pfad(url), QString());
        bilder::holen(url);
        QVERIFY(ankommen(url));
        const QString datei = bilder::pfad(url);
        QCOMPARE(QFileInfo(datei).absolutePath(), QDir(cacheordner()).absolutePath());
        QCOMPARE(QFileInfo(datei).fileName(),
                 QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex()) +
                     s(".jpg"));
        QFile f(datei);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(2) == QByteArray("\xff\xd8", 2));
        const QImage gelesen(datei);
        QCOMPARE(gelesen.size(), QSize(40, 30));
        // No temporary file stays behind.
        QCOMPARE(QDir(cacheordner()).entryList(QDir::Files), QStringList{QFileInfo(datei).fileName()});

        // Cached: asked again, nothing is fetched.
        testbib::testweb().anfragen_leeren();
        bilder::holen(url);
        QTest::qWait(300);
        QCOMPARE(testbib::testweb().anzahl(HOST, s("/klein.png")), 0);
    }

    void verkleinert_data() {
        QTest::addColumn<QString>("pfad");
        QTest::addColumn<QSize>("groesse");
        QTest::newRow("breit") << s("/breit.png") << QSize(600, 400);
        QTest::newRow("hoch, knapp unter der grenze") << s("/hoch.bmp") << QSize(500, 600);
    }
    void verkleinert() {
        QFETCH(QString, pfad);
        QFETCH(QSize, groesse);
        const QString url = adresse(pfad);
        bilder::holen(url);
        QVERIFY(ankommen(url));
        QCOMPARE(QImage(bilder::pfad(url)).size(), groesse);
    }

    void nicht_gespeichert_data() {
        QTest::addColumn<QString>("pfad");
        QTest::addColumn<int>("zeitgrenze");
        QTest::newRow("groesser als erlaubt") << s("/riesig.bmp") << 8;
        QTest::newRow("erst beim lesen zu gross") << s("/gepackt.bmp") << 8;
        QTest::newRow("kein bild") << s("/seite.html") << 8;
        QTest::newRow("kaputtes bild") << s("/kaputt.png") << 8;
        QTest::newRow("fehlerseite") << s("/fehlt.png") << 8;
        QTest::newRow("zeitgrenze") << s("/zu-langsam.png") << 1;
        QTest::newRow("umleitung nach innen") << s("/nach-innen.png") << 8;
    }
    void nicht_gespeichert() {
        QFETCH(QString, pfad);
        QFETCH(int, zeitgrenze);
        const QString url = adresse(pfad);
        bilder::holen(url, zeitgrenze);
        // It was asked for, but nothing came of it.
        QTRY_COMPARE_WITH_TIMEOUT(testbib::testweb().anzahl(HOST, pfad), 1, 5000);
        QTest::qWait(zeitgrenze == 1 ? 3500 : 800);
        QCOMPARE(bilder::pfad(url), QString());
        QCOMPARE(QDir(cacheordner()).entryList(QDir::Files), QStringList{});
        QCOMPARE(fremde_anfragen(), 0);
    }

    // A failed fetch leaves nothing behind that would keep the address from a later try.
    void nach_fehlschlag_erneut() {
        const QString url = adresse(s("/fehlt.png"));
        bilder::holen(url);
        QTRY_COMPARE_WITH_TIMEOUT(testbib::testweb().anzahl(HOST, s("/fehlt.png")), 1, 5000);
        QTest::qWait(300);
        bilder::holen(url);
        QTRY_COMPARE_WITH_TIMEOUT(testbib::testweb().anzahl(HOST, s("/fehlt.png")), 2, 5000);
    }

    void umleitung_gefolgt() {
        const QString url = adresse(s("/weiter.png"));
        bilder::holen(url);
        QVERIFY(ankommen(url));
        QCOMPARE(testbib::testweb().anzahl(HOST, s("/ziel.png")), 1);
    }

    void abgelehnte_adressen_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("loopback") << lokal("127.0.0.1");
        QTest::newRow("loopback weit") << lokal("127.200.1.1");
        // Short, whole-number, hex, octal and wide-digit forms all name 127.0.0.1.
        QTest::newRow("kurzform") << lokal("127.1");
        QTest::newRow("als zahl") << lokal("2130706433");
        QTest::newRow("hexadezimal") << lokal("0x7f000001");
        QTest::newRow("oktal") << lokal("0177.0.0.1");
        QTest::newRow("breite ziffern") << lokal("１２７.0.0.1");
        QTest::newRow("schlusspunkt") << lokal("127.0.0.1.");
        QTest::newRow("ipv6 loopback") << lokal("[::1]");
        QTest::newRow("ipv4 in ipv6 loopback") << lokal("[::ffff:7f00:1]");
        QTest::newRow("privat 10") << s("http://10.1.2.3/bild.png");
        QTest::newRow("privat 172.16") << s("http://172.16.0.1/bild.png");
        QTest::newRow("privat 172.31 https") << s("https://172.31.255.254/bild.png");
        QTest::newRow("privat 192.168") << s("http://192.168.178.1:8080/bild.png");
        QTest::newRow("link-local") << s("http://169.254.169.254/bild.png");
        QTest::newRow("geteilt 100.64") << s("http://100.64.0.1/bild.png");
        QTest::newRow("geteilt 100.127") << s("http://100.127.255.1/bild.png");
        QTest::newRow("unbestimmt") << s("http://0.0.0.0/bild.png");
        QTest::newRow("ipv6 unbestimmt") << s("http://[::]/bild.png");
        QTest::newRow("ipv6 eindeutig lokal") << s("http://[fd12:3456::1]/bild.png");
        QTest::newRow("ipv6 fc00") << s("http://[fc00::1]/bild.png");
        QTest::newRow("ipv6 link-local") << s("http://[fe80::1]/bild.png");
        QTest::newRow("ipv4 in ipv6") << s("http://[::ffff:10.0.0.1]/bild.png");
        QTest::newRow("ftp") << s("ftp://www.bilder.test/kontrolle.png");
        QTest::newRow("file") << s("file:///etc/hostname");
        QTest::newRow("data") << s("data:image/png;base64,iVBORw0KGgo=");
        QTest::newRow("ohne schema") << s("www.bilder.test/kontrolle.png");
        QTest::newRow("protokollrelativ") << s("//www.bilder.test/kontrolle.png");
        QTest::newRow("leer") << QString();
    }
    void abgelehnte_adressen() {
        QFETCH(QString, url);
        bilder::holen(url);
        // A fetch that is allowed, started afterwards, as the sign that the manager has run.
        const QString kontrolle = adresse(s("/klein.png"));
        bilder::holen(kontrolle);
        QVERIFY(ankommen(kontrolle));
        QTest::qWait(300);
        QCOMPARE(bilder::pfad(url), QString());
        QCOMPARE(fremde_anfragen(), 0);
        QCOMPARE(testbib::testweb().anzahl(HOST, s("/kontrolle.png")), 0);
        QCOMPARE(QDir(cacheordner()).entryList(QDir::Files).size(), qsizetype(1));
    }

    void erlaubte_adressen_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("grosses schema") << s("HTTP://www.bilder.test/kontrolle.png");
        QTest::newRow("oeffentliche ip") << s("http://93.184.216.34/bild.png");
        QTest::newRow("neben 172.16/12") << s("http://172.32.0.1/bild.png");
        QTest::newRow("neben 100.64/10") << s("http://100.128.0.1/bild.png");
    }
    void erlaubte_adressen() {
        QFETCH(QString, url);
        bilder::holen(url);
        QVERIFY(ankommen(url));
    }

    // The caller goes on at once; the picture arrives later.
    void blockiert_nicht() {
        const QString url = adresse(s("/langsam.png"));
        QElapsedTimer uhr;
        uhr.start();
        bilder::holen(url);
        QVERIFY2(uhr.elapsed() < 200, qPrintable(QString::number(uhr.elapsed())));
        QCOMPARE(bilder::pfad(url), QString());
        QVERIFY(ankommen(url));
        QVERIFY(uhr.elapsed() >= 1400);
    }

    // One address asked for twice while it is on its way is fetched once.
    void zweimal_gleichzeitig() {
        const QString url = adresse(s("/zweimal.png"));
        bilder::holen(url);
        bilder::holen(url);
        QVERIFY(ankommen(url));
        QTest::qWait(200);
        QCOMPARE(testbib::testweb().anzahl(HOST, s("/zweimal.png")), 1);
    }

    // Asked from a worker thread, the transfer still runs on the application's thread.
    void aus_anderem_faden() {
        const QString url = adresse(s("/faden.png"));
        std::unique_ptr<QThread> faden(QThread::create([url] { bilder::holen(url); }));
        faden->start();
        QVERIFY(faden->wait(5000));
        QVERIFY(ankommen(url));
    }

    // Over 200 MB the oldest files go first; the new picture stays.
    void cachegrenze() {
        QDir().mkpath(cacheordner());
        const QDateTime jetzt = QDateTime::currentDateTime();
        const QStringList namen = {s("a.jpg"), s("b.jpg"), s("c.jpg")};
        for (int i = 0; i < namen.size(); ++i) {
            QFile f(cacheordner() + u'/' + namen[i]);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(90LL * 1024 * 1024));  // sparse: costs no disk
            f.close();
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(jetzt.addSecs(-3600 + 60 * i), QFileDevice::FileModificationTime));
            f.close();
        }
        const QString url = adresse(s("/klein.png"));
        bilder::holen(url);
        QVERIFY(ankommen(url));
        QStringList bleiben = QDir(cacheordner()).entryList(QDir::Files);
        QVERIFY(!bleiben.contains(s("a.jpg")));
        QVERIFY(bleiben.contains(s("b.jpg")));
        QVERIFY(bleiben.contains(s("c.jpg")));
        QVERIFY(bleiben.contains(QFileInfo(bilder::pfad(url)).fileName()));
    }
};

KELVARO_WEBTEST_MAIN(TestWebBilder)
#include "test_web_bilder.moc"

// The product-picture cache against the test web, and the detail pane's picture loaded
// through it: file names, what is fetched and what is refused (type, size, redirects, no
// picture, pictures over the decoder's bounds, local and non-web addresses, names that lead to
// this machine), every form of every format Qt reads stored, how the stored copy is
// re-encoded, that cached pictures cause no request, the answer to a caller that is gone,
// clean-up and emptying.
#include "basis/uhr.h"
#include "bilder/bilder.h"
#include "db/datenbank.h"
#include "detailbereich/detailbereich.h"
#include "http/http.h"
#include "theme/farben.h"

#include "bib/bilddatei.h"
#include "bib/datenordner.h"
#include "bib/einfarbig_png.h"
#include "bib/ersatzdekoder.h"
#include "bib/jpeg_scans.h"
#include "bib/kindprozess.h"
#include "bib/umgebung.h"
#include "bib/webtest.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QThread>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

const QString HOST = QStringLiteral("www.bild-shop.test");
// Articles of the walk through the pane.
constexpr int GANG = 20;
const QString OEFFENTLICH = QStringLiteral("www.oeffentlich.test");
const QString ANDERER_NAME = QStringLiteral("www.anderer-name.test");

QString s(const char* t) { return QString::fromUtf8(t); }
QString adresse(const char* pfad) { return QStringLiteral("http://") + HOST + QString::fromUtf8(pfad); }

using testbib::bilddatei;
using testbib::einfarbig_png;
using testbib::Pngfarbe;
using testbib::png_flach;

testbib::Antwort antwort(const QByteArray& bytes, const char* typ) {
    testbib::Antwort a;
    a.koerper = bytes;
    a.kopf.setzen(QStringLiteral("Content-Type"), QString::fromLatin1(typ));
    return a;
}

// A picture padded to `groesse` bytes: the decoder stops at the picture's end.
QByteArray aufgefuellt(qint64 groesse) {
    QByteArray b = bilddatei("PNG", 30, 30);
    b.append(QByteArray(groesse - b.size(), '\0'));
    return b;
}

// Waits for the answer of one fetch; "<keine>" when none came. `seite`: the page that names
// the picture.
QString holen_und_warten(const QString& url, int zeitgrenze = 8, const QString& seite = QString()) {
    QObject kontext;
    QString ergebnis = s("<keine>");
    bilder::holen(url, seite, &kontext, [&](const QString& pfad) { ergebnis = pfad; }, zeitgrenze);
    (void)QTest::qWaitFor([&] { return ergebnis != u"<keine>"; }, 10000);
    return ergebnis;
}

// The test web as a server on this machine, by its literal address.
QString lokal(const char* pfad) {
    return QStringLiteral("http://127.0.0.1:%1").arg(testbib::testweb().port()) + QString::fromUtf8(pfad);
}

class Pruefbereich : public detailbereich::Detailbereich {
public:
    using Detailbereich::Detailbereich;
    using Detailbereich::_bild_zeigen;
};

}  // namespace

class TestWebProduktbild : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;

private slots:
    void initTestCase() {
        testbib::Testweb& web = testbib::testweb();
        http::netzhaken_setzen(web.proxy_adresse(), web.ca_pem());
        web.handler(HOST, s("/seite.jpg"), [](const testbib::Anfrage&) { return testbib::Antwort::html(s("<html>Kein Bild</html>")); });
        web.handler(HOST, s("/kaputt.jpg"), [](const testbib::Anfrage&) { return antwort(QByteArray(500, 'x'), "image/jpeg"); });
        web.handler(HOST, s("/leer.jpg"), [](const testbib::Anfrage&) { return antwort(QByteArray(), "image/jpeg"); });
        web.handler(HOST, s("/genau.png"), [](const testbib::Anfrage&) {
            return antwort(aufgefuellt(bilder::HOECHSTENS_BYTES), "image/png");
        });
        web.handler(HOST, s("/zuviel.png"), [](const testbib::Anfrage&) {
            return antwort(aufgefuellt(bilder::HOECHSTENS_BYTES + 1), "image/png");
        });
        // Too big, announced by no length: the size shows only while reading.
        web.handler(HOST, s("/gepackt.png"), [](const testbib::Anfrage&) {
            testbib::Antwort a = antwort(aufgefuellt(4 * 1024 * 1024), "image/png");
            a.gzip = true;
            return a;
        });
        web.handler(HOST, s("/langsam.png"), [](const testbib::Anfrage&) {
            testbib::Antwort a = antwort(bilddatei("PNG", 20, 20), "IMAGE/PNG; charset=binary");
            a.verzoegerung_ms = 2500;
            return a;
        });
        web.handler(HOST, s("/kopf.png"), [](const testbib::Anfrage&) {
            testbib::Antwort a = antwort(bilddatei("PNG", 20, 20), "image/png");
            a.verzoegerung_ms = 300;
            return a;
        });
        web.handler(HOST, s("/weiter.png"), [](const testbib::Anfrage&) {
            return testbib::Antwort::umleitung(QStringLiteral("http://www.bild-shop.test/klein.png"));
        });
        // "/kette-N.png" is N redirects in front of a picture.
        for (int n = 1; n <= 6; ++n)
            web.handler(HOST, QStringLiteral("/kette-%1.png").arg(n), [n](const testbib::Anfrage&) {
                return testbib::Antwort::umleitung(QStringLiteral("/kette-%1.png").arg(n - 1));
            });
        web.handler(HOST, s("/kette-0.png"), [](const testbib::Anfrage&) { return antwort(bilddatei("PNG", 20, 20), "image/png"); });
        // Pictures of every form, made once, and pictures whose few bytes name huge sizes. What
        // their decode holds: 8-bit colour rows shrunk as they are read, a JPEG decoded at an
        // eighth of its edges, one bit or one byte a pixel for grey decoded whole, 4 bytes
        // interlaced, and a progressive JPEG's coefficients (2 bytes each, 1.5 a pixel at
        // 4:2:0) besides; the decoder's bounds (bilder::dekodieren) refuse what costs more.
        const QByteArray progressiv = bilddatei("JPEG", 64, 64, {}, true);
        QVERIFY(testbib::scans_von(progressiv) < 20);
        QCOMPARE(testbib::scans_von(testbib::jpeg_je_komponente(800, 600)), 3);
        for (const auto& [pfad, bytes] :
             {std::pair{"/pixel-4096x4096.png", einfarbig_png(4096, 4096)},
              std::pair{"/pixel-5600x5600.png", einfarbig_png(5600, 5600)},
              std::pair{"/pixel-100000x1.png", einfarbig_png(100000, 1)},
              std::pair{"/farbig-4200x4000.png", einfarbig_png(4200, 4000, true)},
              std::pair{"/grau-8192x4097.png", png_flach(8192, 4097, Pngfarbe::grau, 8)},
              std::pair{"/farbig-8192x4097.png", einfarbig_png(8192, 4097, true)},
              std::pair{"/zeilensprung-4096x4096.png", png_flach(4096, 4096, Pngfarbe::rgb, 8, true)},
              std::pair{"/zeilensprung-4097x4096.png", png_flach(4097, 4096, Pngfarbe::rgb, 8, true)},
              std::pair{"/zoom-5000x5000.jpg", bilddatei("JPEG", 5000, 5000)},
              std::pair{"/zoom-6000x4000.jpg", bilddatei("JPEG", 6000, 4000)},
              std::pair{"/progressiv-2000x2000.jpg", bilddatei("JPEG", 2000, 2000, {}, true)},
              std::pair{"/progressiv-5000x5000.jpg", bilddatei("JPEG", 5000, 5000, {}, true)},
              std::pair{"/scans-1000.jpg", testbib::mit_scans(progressiv, 1000)},
              // A comment whose text holds an end marker: the decoder skips it by its length.
              std::pair{"/scans-hinter-kommentar.jpg",
                        testbib::mit_scans(progressiv, 1000, QByteArray("\xff\xfe\x00\x04\xff\xd9", 6))},
              std::pair{"/flaeche-400x200.gif", testbib::gif_flaeche(400, 200)},
              std::pair{"/gif87a.gif", testbib::gif_bild(400, 200, "GIF87a")},
              std::pair{"/gif89a.gif", testbib::gif_bild(400, 200, "GIF89a")},
              std::pair{"/je-komponente.jpg", testbib::jpeg_je_komponente(800, 600)},
              std::pair{"/bild.bmp", bilddatei("BMP", 600, 400)},
              std::pair{"/bild.ico", bilddatei("ICO", 64, 64)},
              std::pair{"/bild.webp", bilddatei("WEBP", 800, 600)},
              // Taken for an icon by the content's guess; the address names the reader.
              std::pair{"/bild.tga", testbib::tga_bild(640, 400)},
              // The directory says 16 x 16; the PNG inside is 8192 x 4096, decoded whole.
              std::pair{"/luegt.ico", testbib::ico_mit(einfarbig_png(8192, 4096, true), 16, 16)},
              // A stuffed byte pair before the frame, which the decoder drops.
              std::pair{"/verdeckt-16384.jpg", testbib::jpeg_verdeckter_rahmen(16384, 16384)},
              // A control block of length 0 before the frame, whose next byte the decoder
              // takes for the size of a block.
              std::pair{"/steuerblock-8192x4096.gif", testbib::gif_hinter_leerem_steuerblock(QSize(8192, 4096))},
              // Minutes of decoding: each scan over the whole frame, or each code thousands of pixels.
              std::pair{"/scans-hinter-laenge-null.jpg", testbib::jpeg_scans_hinter_laenge_null(4096, 4096, 16000)},
              std::pair{"/lzw-bombe.gif", testbib::gif_lzw_bombe(64, 2 * 1024 * 1024)}})
            web.handler(HOST, s(pfad), [bytes = bytes](const testbib::Anfrage&) { return antwort(bytes, "image/png"); });
        // The pictures of a walk through twenty articles.
        for (int i = 0; i < GANG; ++i)
            web.handler(HOST, QStringLiteral("/gang-%1.png").arg(i), [i](const testbib::Anfrage&) {
                return antwort(bilddatei("PNG", 400 + i, 300), "image/png");
            });
        web.handler(HOST, s("/gross.jpg"), [](const testbib::Anfrage&) { return antwort(bilddatei("JPEG", 1600, 900), "image/jpeg"); });
        // No extension: the response's type names the reader.
        web.handler(HOST, s("/tga"), [](const testbib::Anfrage&) { return antwort(testbib::tga_bild(640, 400), "image/x-tga"); });
        // Stored wide, shown upright: the orientation tag turns it.
        web.handler(HOST, s("/gedreht.jpg"), [](const testbib::Anfrage&) {
            return antwort(bilddatei("JPEG", 1600, 900, QImageIOHandler::TransformationRotate90), "image/jpeg");
        });
        web.handler(HOST, s("/nach-innen.png"), [](const testbib::Anfrage&) {
            return testbib::Antwort::umleitung(QStringLiteral("http://169.254.169.254/bild.png"));
        });
        // The refused ranges must never reach the test web; a public literal address is
        // fetched like any host.
        for (const char* host : {"93.184.216.34", "169.254.169.254", "127.0.0.1", "10.1.2.3"})
            web.handler(QString::fromLatin1(host), s("/bild.png"), [](const testbib::Anfrage&) { return antwort(bilddatei("PNG", 5, 5), "image/png"); });
        web.handler(s("127.0.0.1"), s("/weiter-im-server.png"), [](const testbib::Anfrage&) {
            return testbib::Antwort::umleitung(QStringLiteral("/bild.png"));
        });
        web.handler(s("127.0.0.1"), s("/weiter-hinaus.png"), [](const testbib::Anfrage&) {
            return testbib::Antwort::umleitung(QStringLiteral("http://10.1.2.3/bild.png"));
        });
        // Public-looking names that lead to this machine (see name_fuehrt_nach_innen).
        for (const QString& host : {OEFFENTLICH, ANDERER_NAME})
            web.handler(host, s("/bild.png"), [](const testbib::Anfrage&) { return antwort(bilddatei("PNG", 5, 5), "image/png"); });
        web.handler(OEFFENTLICH, s("/weiter.png"), [](const testbib::Anfrage&) {
            return testbib::Antwort::umleitung(
                QStringLiteral("http://%1:%2/bild.png").arg(ANDERER_NAME).arg(testbib::testweb().port()));
        });
    }
    void cleanupTestCase() { http::netzhaken_setzen(QString(), QByteArray()); }
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        testbib::testweb().anfragen_leeren();
    }
    void cleanup() { ordner.reset(); }

    void dateiname_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("endung");
        QTest::newRow("png gross") << s("https://x.test/A.PNG") << s(".png");
        QTest::newRow("webp") << s("https://x.test/a.webp") << s(".jpg");
        QTest::newRow("gif") << s("https://x.test/a.gif") << s(".jpg");
        QTest::newRow("jpeg") << s("https://x.test/a.jpeg") << s(".jpg");
        QTest::newRow("ohne") << s("https://x.test/bild?id=3") << s(".jpg");
        QTest::newRow("png mit jpg in der abfrage") << s("https://x.test/a.png?alt=b.jpg") << s(".jpg");
        QTest::newRow("png in der abfrage") << s("https://x.test/bild?f=.png") << s(".png");
    }
    void dateiname() {
        QFETCH(QString, url);
        QFETCH(QString, endung);
        const QString datei = bilder::_dateiname(url);
        QCOMPARE(QFileInfo(datei).absolutePath(), QDir(db::data_dir() + s("/bilder")).absolutePath());
        const QString kern = QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex().left(20));
        QCOMPARE(QFileInfo(datei).fileName(), kern + endung);
        // The address as it is: a blank makes another file.
        QVERIFY(bilder::_dateiname(url + u' ') != datei);
    }

    void vorhanden() {
        QCOMPARE(bilder::vorhanden(QString()), QString());
        const QString url = adresse("/klein.png");
        QCOMPARE(bilder::vorhanden(url), QString());
        QFile f(bilder::_dateiname(url));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // A 0-byte file counts as absent, and is fetched again.
        QCOMPARE(bilder::vorhanden(url), QString());
        QCOMPARE(holen_und_warten(url), bilder::_dateiname(url));
        QCOMPARE(testbib::testweb().anzahl(HOST, s("/klein.png")), 1);
        QCOMPARE(QImage(bilder::vorhanden(url)).size(), QSize(200, 100));
    }

    void gespeichert_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QSize>("groesse");
        QTest::addColumn<QByteArray>("anfang");  // PNG or JPEG signature
        QTest::newRow("breit verkleinert, als jpeg") << adresse("/breit.png?x=.jpg") << QSize(320, 160) << QByteArray("\xff\xd8", 2);
        QTest::newRow("breit verkleinert, als png") << adresse("/breit.png") << QSize(320, 160) << QByteArray("\x89PNG", 4);
        QTest::newRow("klein bleibt klein") << adresse("/klein.png") << QSize(200, 100) << QByteArray("\x89PNG", 4);
        QTest::newRow("genau an der grenze") << adresse("/genau.png") << QSize(30, 30) << QByteArray("\x89PNG", 4);
        QTest::newRow("grosses schema, typ gross") << s("HTTP://") + HOST + s("/langsam.png") << QSize(20, 20) << QByteArray("\x89PNG", 4);
        QTest::newRow("grosses jpeg verkleinert") << adresse("/gross.jpg") << QSize(320, 180) << QByteArray("\xff\xd8", 2);
        QTest::newRow("gedreht, aufrecht verkleinert") << adresse("/gedreht.jpg") << QSize(180, 320) << QByteArray("\xff\xd8", 2);
        // Large but cheap to decode: kept at the stored size.
        QTest::newRow("einfarbig 4096 mal 4096") << adresse("/pixel-4096x4096.png") << QSize(320, 320) << QByteArray("\x89PNG", 4);
        QTest::newRow("einfarbig 5600 mal 5600") << adresse("/pixel-5600x5600.png") << QSize(320, 320) << QByteArray("\x89PNG", 4);
        QTest::newRow("ein pixel hoch, sehr breit") << adresse("/pixel-100000x1.png") << QSize(320, 1) << QByteArray("\x89PNG", 4);
        QTest::newRow("farbiges png 4200 mal 4000") << adresse("/farbig-4200x4000.png") << QSize(320, 304) << QByteArray("\x89PNG", 4);
        QTest::newRow("zoombild 5000 mal 5000") << adresse("/zoom-5000x5000.jpg") << QSize(320, 320) << QByteArray("\xff\xd8", 2);
        QTest::newRow("zoombild 6000 mal 4000") << adresse("/zoom-6000x4000.jpg") << QSize(320, 213) << QByteArray("\xff\xd8", 2);
        QTest::newRow("progressiv 2000 mal 2000") << adresse("/progressiv-2000x2000.jpg") << QSize(320, 320) << QByteArray("\xff\xd8", 2);
        // About 75 MiB of coefficients, within the decoder's bound.
        QTest::newRow("progressiv 5000 mal 5000") << adresse("/progressiv-5000x5000.jpg") << QSize(320, 320) << QByteArray("\xff\xd8", 2);
        QTest::newRow("jpeg, ein scan je farbe") << adresse("/je-komponente.jpg") << QSize(320, 240) << QByteArray("\xff\xd8", 2);
        QTest::newRow("gif, ganz als seine flaeche") << adresse("/flaeche-400x200.gif") << QSize(320, 160) << QByteArray("\xff\xd8", 2);
        // Its frame hides behind an empty control block from a reader that guesses; the
        // decoder reads it as what it is, within the bound its size justifies.
        QTest::newRow("gif, rahmen hinter leerem steuerblock") << adresse("/steuerblock-8192x4096.gif") << QSize(320, 160)
                                                               << QByteArray("\xff\xd8", 2);
        QTest::newRow("gif87a") << adresse("/gif87a.gif") << QSize(320, 160) << QByteArray("\xff\xd8", 2);
        QTest::newRow("gif89a") << adresse("/gif89a.gif") << QSize(320, 160) << QByteArray("\xff\xd8", 2);
        QTest::newRow("bmp") << adresse("/bild.bmp") << QSize(320, 213) << QByteArray("\xff\xd8", 2);
        QTest::newRow("ico") << adresse("/bild.ico") << QSize(64, 64) << QByteArray("\xff\xd8", 2);
        QTest::newRow("webp") << adresse("/bild.webp") << QSize(320, 240) << QByteArray("\xff\xd8", 2);
        QTest::newRow("tga nach endung") << adresse("/bild.tga") << QSize(320, 200) << QByteArray("\xff\xd8", 2);
        QTest::newRow("tga nach typ") << adresse("/tga") << QSize(320, 200) << QByteArray("\xff\xd8", 2);
        // Decoded whole, and many scans of a small picture: cheap enough.
        QTest::newRow("grau ganz 8192 mal 4097") << adresse("/grau-8192x4097.png") << QSize(320, 160) << QByteArray("\x89PNG", 4);
        QTest::newRow("farbig in zeilen 8192 mal 4097") << adresse("/farbig-8192x4097.png") << QSize(320, 160) << QByteArray("\x89PNG", 4);
        QTest::newRow("zeilensprung 4096 mal 4096") << adresse("/zeilensprung-4096x4096.png") << QSize(320, 320) << QByteArray("\x89PNG", 4);
        QTest::newRow("zeilensprung 4097 mal 4096") << adresse("/zeilensprung-4097x4096.png") << QSize(320, 320) << QByteArray("\x89PNG", 4);
        QTest::newRow("tausend scans eines kleinen bildes") << adresse("/scans-1000.jpg") << QSize(64, 64) << QByteArray("\xff\xd8", 2);
        QTest::newRow("scans hinter einem kommentar mit ende darin") << adresse("/scans-hinter-kommentar.jpg") << QSize(64, 64) << QByteArray("\xff\xd8", 2);
    }
    void gespeichert() {
        QFETCH(QString, url);
        QFETCH(QSize, groesse);
        QFETCH(QByteArray, anfang);
        if (url.endsWith(u".webp") && !QImageWriter::supportedImageFormats().contains("webp"))
            QSKIP("Qt hat hier keinen WebP-Leser (Paket qt6-image-formats-plugins).");
        const QString pfad = holen_und_warten(url);
        QCOMPARE(pfad, bilder::_dateiname(url));
        QCOMPARE(QImage(pfad).size(), groesse);
        QFile f(pfad);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.read(anfang.size()), anfang);
        // Re-encoded: never the bytes as they came (the padded one is far smaller now).
        QVERIFY(f.size() < bilder::HOECHSTENS_BYTES / 2);
        QCOMPARE(QDir(bilder::_ordner()).entryList(QDir::Files), QStringList{QFileInfo(pfad).fileName()});

        // Cached: no request, the same path at once.
        testbib::testweb().anfragen_leeren();
        QCOMPARE(holen_und_warten(url), pfad);
        QCOMPARE(testbib::testweb().anfragen().size(), qsizetype(0));
    }

    void durchsichtig() {
        const QString als_jpg = adresse("/durchsichtig.png?.jpg");
        const QImage jpg(holen_und_warten(als_jpg));
        QVERIFY(!jpg.hasAlphaChannel());
        QCOMPARE(QColor(jpg.pixel(50, 50)).lightness(), 255);
        const QImage png_bild(holen_und_warten(adresse("/durchsichtig.png")));
        QVERIFY(png_bild.hasAlphaChannel());
        QCOMPARE(qAlpha(png_bild.pixel(50, 50)), 0);
    }

    void nicht_gespeichert_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("anfragen");
        QTest::newRow("kein bildtyp") << adresse("/seite.jpg") << 1;
        QTest::newRow("keine bilddaten") << adresse("/kaputt.jpg") << 1;
        QTest::newRow("leer") << adresse("/leer.jpg") << 1;
        QTest::newRow("ein byte zu viel") << adresse("/zuviel.png") << 1;
        QTest::newRow("erst beim lesen zu gross") << adresse("/gepackt.png") << 1;
        QTest::newRow("fehlt") << adresse("/fehlt.png") << 1;
        // Over the decoder's memory bound, whatever the header says.
        QTest::newRow("ico, dessen verzeichnis luegt") << adresse("/luegt.ico") << 1;
        QTest::newRow("jpeg, rahmen hinter gestopftem byte") << adresse("/verdeckt-16384.jpg") << 1;
        // Over its time bound.
        QTest::newRow("jpeg, scans hinter kommentar der laenge 0") << adresse("/scans-hinter-laenge-null.jpg") << 1;
        QTest::newRow("gif, lzw-bombe") << adresse("/lzw-bombe.gif") << 1;
        QTest::newRow("ftp") << s("ftp://") + HOST + s("/klein.png") << 0;
        QTest::newRow("ohne schema") << HOST + s("/klein.png") << 0;
        QTest::newRow("umleitung nach innen") << adresse("/nach-innen.png") << 1;
        QTest::newRow("leer adresse") << QString() << 0;
        QTest::newRow("file") << s("file:///etc/hostname") << 0;
        QTest::newRow("data") << s("data:image/png;base64,iVBORw0KGgo=") << 0;
        QTest::newRow("protokollrelativ") << s("//www.bild-shop.test/klein.png") << 0;
        // A fetch that should have been refused would reach the test web, through the proxy
        // hook or directly under its port, and show in its log.
        const auto lokal = [](const char* host) {
            return QStringLiteral("http://%1:%2/bild.png").arg(QString::fromUtf8(host)).arg(testbib::testweb().port());
        };
        QTest::newRow("loopback") << lokal("127.0.0.1") << 0;
        QTest::newRow("loopback weit") << lokal("127.200.1.1") << 0;
        QTest::newRow("kurzform") << lokal("127.1") << 0;
        QTest::newRow("als zahl") << lokal("2130706433") << 0;
        QTest::newRow("hexadezimal") << lokal("0x7f000001") << 0;
        QTest::newRow("oktal") << lokal("0177.0.0.1") << 0;
        QTest::newRow("breite ziffern") << lokal("１２７.0.0.1") << 0;
        QTest::newRow("schlusspunkt") << lokal("127.0.0.1.") << 0;
        QTest::newRow("ipv6 loopback") << lokal("[::1]") << 0;
        QTest::newRow("ipv4 in ipv6 loopback") << lokal("[::ffff:7f00:1]") << 0;
        QTest::newRow("privat 10") << s("http://10.1.2.3/bild.png") << 0;
        QTest::newRow("privat 172.31 https") << s("https://172.31.255.254/bild.png") << 0;
        QTest::newRow("privat 192.168") << s("http://192.168.178.1:8080/bild.png") << 0;
        QTest::newRow("link-local") << s("http://169.254.169.254/bild.png") << 0;
        QTest::newRow("geteilt 100.64") << s("http://100.64.0.1/bild.png") << 0;
        QTest::newRow("unbestimmt") << s("http://0.0.0.0/bild.png") << 0;
        QTest::newRow("ipv6 eindeutig lokal") << s("http://[fd12:3456::1]/bild.png") << 0;
        QTest::newRow("ipv6 link-local") << s("http://[fe80::1]/bild.png") << 0;
        QTest::newRow("ipv4 in ipv6") << s("http://[::ffff:10.0.0.1]/bild.png") << 0;
        // The rule of the connection check judges literal addresses too.
        QTest::newRow("nat64 loopback") << s("http://[64:ff9b::7f00:1]/bild.png") << 0;
        QTest::newRow("ipv6 site-local") << s("http://[fec0::1]/bild.png") << 0;
        // Names of this machine or the local network, judged as the product search does.
        QTest::newRow("localhost") << lokal("localhost") << 0;
        QTest::newRow("localhost gross, schlusspunkt") << lokal("LocalHost.") << 0;
        QTest::newRow("unter localhost") << lokal("shop.localhost") << 0;
        QTest::newRow("name ohne punkt") << s("http://drucker/bild.png") << 0;
        QTest::newRow("name ohne punkt https") << s("https://nas:8443/bild.png") << 0;
    }
    void nicht_gespeichert() {
        QFETCH(QString, url);
        QFETCH(int, anfragen);
        QCOMPARE(holen_und_warten(url), QString());
        int n = 0;
        for (const testbib::Anfrage& a : testbib::testweb().anfragen()) n += a.host == HOST ? 1 : 0;
        QCOMPARE(n, anfragen);
        for (const testbib::Anfrage& a : testbib::testweb().anfragen()) QVERIFY(a.host == HOST);
        QCOMPARE(QDir(db::data_dir() + s("/bilder")).entryList(QDir::Files), QStringList{});
    }

    // Redirects are counted by the HTTP client itself: five lead to the picture, a sixth ends
    // the transfer before the picture is asked for.
    void umleitungen_data() {
        QTest::addColumn<int>("umleitungen");
        QTest::addColumn<bool>("geholt");
        QTest::newRow("fuenf") << 5 << true;
        QTest::newRow("sechs") << 6 << false;
    }
    void umleitungen() {
        QFETCH(int, umleitungen);
        QFETCH(bool, geholt);
        const QString url = adresse("/kette-") + QString::number(umleitungen) + s(".png");
        QCOMPARE(holen_und_warten(url), geholt ? bilder::_dateiname(url) : QString());
        QCOMPARE(testbib::testweb().anzahl(HOST, s("/kette-1.png")), 1);
        QCOMPARE(testbib::testweb().anzahl(HOST, s("/kette-0.png")), geholt ? 1 : 0);
    }

    void erlaubt_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("umleitung") << adresse("/weiter.png");
        QTest::newRow("oeffentliche ip") << s("http://93.184.216.34/bild.png");
    }
    void erlaubt() {
        QFETCH(QString, url);
        QCOMPARE(holen_und_warten(url), bilder::_dateiname(url));
    }

    // A literal local address is fetched only from the very server (scheme, host, port) of
    // the page that names the picture, also after a redirect; a page from anywhere else, or
    // none, cannot make the cache knock there.
    void eigener_server_data() {
        QTest::addColumn<QString>("pfad");
        QTest::addColumn<QString>("seite");  // "{server}" is the test web at 127.0.0.1
        QTest::addColumn<bool>("geholt");
        QTest::addColumn<int>("lokal");  // requests that reached 127.0.0.1
        QTest::newRow("eigener server") << s("/bild.png") << s("{server}/produkt.html") << true << 1;
        QTest::newRow("eigener server, ohne pfad") << s("/bild.png") << s("{server}") << true << 1;
        QTest::newRow("anderer port") << s("/bild.png") << s("http://127.0.0.1:1/produkt.html") << false << 0;
        QTest::newRow("anderes schema") << s("/bild.png") << s("https://127.0.0.1:{port}/produkt.html") << false << 0;
        QTest::newRow("seite im netz") << s("/bild.png") << s("http://www.bild-shop.test/produkt.html") << false << 0;
        QTest::newRow("ohne seite") << s("/bild.png") << QString() << false << 0;
        QTest::newRow("umleitung im server") << s("/weiter-im-server.png") << s("{server}/p.html") << true << 2;
        QTest::newRow("umleitung hinaus") << s("/weiter-hinaus.png") << s("{server}/p.html") << false << 1;
    }
    void eigener_server() {
        QFETCH(QString, pfad);
        QFETCH(QString, seite);
        QFETCH(bool, geholt);
        QFETCH(int, lokal);
        const QString url = ::lokal(pfad.toUtf8().constData());
        seite.replace(s("{server}"), ::lokal("")).replace(s("{port}"), QString::number(testbib::testweb().port()));
        QCOMPARE(holen_und_warten(url, 8, seite), geholt ? bilder::_dateiname(url) : QString());
        int n = 0;
        for (const testbib::Anfrage& a : testbib::testweb().anfragen()) n += a.host == u"127.0.0.1" ? 1 : 0;
        QCOMPARE(n, lokal);
        QCOMPARE(testbib::testweb().anzahl(s("10.1.2.3"), s("/bild.png")), 0);
    }

    // A public-looking name that resolves to this machine is judged by the address its
    // connection reached: fetched only from the server of the page that names the picture,
    // and a redirect from there to another such name is refused at its own connection.
    void name_fuehrt_nach_innen_data() {
        QTest::addColumn<QString>("pfad");
        QTest::addColumn<QString>("seite");  // "{server}": the picture's own server
        QTest::addColumn<bool>("geholt");
        QTest::addColumn<int>("anfragen");  // requests that reached the test web
        QTest::newRow("seite anderswo") << s("/bild.png") << s("http://www.bild-shop.test/produkt.html") << false << 0;
        QTest::newRow("ohne seite") << s("/bild.png") << QString() << false << 0;
        QTest::newRow("eigener server") << s("/bild.png") << s("{server}/produkt.html") << true << 1;
        QTest::newRow("umleitung zu anderem namen") << s("/weiter.png") << s("{server}/produkt.html") << false << 1;
    }
    void name_fuehrt_nach_innen() {
        QFETCH(QString, pfad);
        QFETCH(QString, seite);
        QFETCH(bool, geholt);
        QFETCH(int, anfragen);
        testbib::Testweb& web = testbib::testweb();
        const QString server = QStringLiteral("http://%1:%2").arg(OEFFENTLICH).arg(web.port());
        seite.replace(s("{server}"), server);
        // No proxy: the names resolve to the test web at 127.0.0.1, as a public name might.
        http::netzhaken_setzen(QString(), QByteArray());
        std::vector<std::unique_ptr<testbib::Umgebung>> ohne_proxy;
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            ohne_proxy.push_back(std::make_unique<testbib::Umgebung>(name, std::nullopt));
        http::namen_festlegen({QStringLiteral("%1:%2:127.0.0.1").arg(OEFFENTLICH).arg(web.port()),
                               QStringLiteral("%1:%2:127.0.0.1").arg(ANDERER_NAME).arg(web.port())});
        struct Zurueck {
            ~Zurueck() {
                http::namen_festlegen({});
                http::netzhaken_setzen(testbib::testweb().proxy_adresse(), testbib::testweb().ca_pem());
            }
        } zurueck;

        const QString url = server + pfad;
        QCOMPARE(holen_und_warten(url, 8, seite), geholt ? bilder::_dateiname(url) : QString());
        QCOMPARE(web.anfragen().size(), qsizetype(anfragen));
        QCOMPARE(web.anzahl(ANDERER_NAME, s("/bild.png")), 0);
    }

    // What the cache holds, or fetches right now for a caller that knew the page, reaches a
    // caller that does not know it (the detail pane) without a request of its own.
    void ohne_seite_aus_dem_cache() {
        const QString url = lokal("/bild.png");
        const QString seite = lokal("/produkt.html");
        QObject kontext;
        QString mitgefahren;
        bilder::holen(url, seite);
        bilder::holen(url, &kontext, [&](const QString& p) { mitgefahren = p; });
        QTRY_COMPARE_WITH_TIMEOUT(mitgefahren, bilder::_dateiname(url), 8000);
        QCOMPARE(holen_und_warten(url), bilder::_dateiname(url));
        QCOMPARE(testbib::testweb().anzahl(s("127.0.0.1"), s("/bild.png")), 1);
    }

    // Asked from a worker thread, the fetch is still booked and answered on the application's
    // thread.
    void aus_anderem_faden() {
        const QString url = adresse("/klein.png");
        std::unique_ptr<QThread> faden(QThread::create([url] { bilder::holen(url); }));
        faden->start();
        QVERIFY(faden->wait(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!bilder::vorhanden(url).isEmpty(), 8000);
    }

    // The answer comes once the fetch thread gave up, so nothing it read can be written later.
    void zeitgrenze() {
        QCOMPARE(holen_und_warten(adresse("/langsam.png"), 1), QString());
        QCOMPARE(bilder::vorhanden(adresse("/langsam.png")), QString());
    }

    // The request carries its own headers; two callers of one address share one transfer;
    // a caller that is gone gets no answer; the call returns at once.
    void anfrage_und_antworten() {
        const QString url = adresse("/kopf.png");
        auto weg = std::make_unique<QObject>();
        bool weg_gerufen = false;
        QObject da;
        QString pfad;
        QElapsedTimer uhr;
        uhr.start();
        bilder::holen(url, weg.get(), [&](const QString&) { weg_gerufen = true; });
        bilder::holen(url, &da, [&](const QString& p) { pfad = p; });
        bilder::holen(url);  // ahead of time, nobody waits
        QVERIFY(uhr.elapsed() < 200);
        QCOMPARE(pfad, QString());
        weg.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!pfad.isEmpty(), 8000);
        // The answers are posted in the order of the callers: the one that is gone came first.
        QVERIFY(!weg_gerufen);
        QCOMPARE(testbib::testweb().anzahl(HOST, s("/kopf.png")), 1);
        const testbib::Anfrage a = testbib::testweb().anfragen().front();
        QCOMPARE(a.kopf.wert(QStringLiteral("User-Agent")), s("Mozilla/5.0"));
        QCOMPARE(a.kopf.wert(QStringLiteral("Accept")), s("image/*"));
    }

    // The pane: "lädt …", then the picture; a failed fetch gives "kein Bild"; a fetch for an
    // address no longer shown is withdrawn.
    void im_detailbereich() {
        db::Datenbank datenbank(ordner->datei(s("roaming/bild.db")));
        Pruefbereich bereich(datenbank, theme::palette(false));
        QLabel* bild = bereich.findChild<QLabel*>(s("artikelbild"));

        bereich._bild_zeigen(adresse("/breit.png"), QString());
        QCOMPARE(bild->text(), s("lädt …"));
        QTRY_VERIFY_WITH_TIMEOUT(!bild->pixmap().isNull(), 8000);
        QCOMPARE(bild->pixmap().size(), QSize(68, 34));
        QCOMPARE(bild->cursor().shape(), Qt::PointingHandCursor);

        bereich._bild_zeigen(adresse("/seite.jpg"), QString());
        QTRY_COMPARE_WITH_TIMEOUT(bild->text(), s("kein\nBild"), 8000);

        // A slow picture, then a cached one: the slow one's fetch is withdrawn with the pane's
        // wait, its transfer ends, and nothing replaces the picture shown. Asked for again by
        // someone who waits, it is fetched anew.
        bereich._bild_zeigen(adresse("/langsam.png"), QString());
        QTRY_COMPARE_WITH_TIMEOUT(testbib::testweb().anzahl(HOST, s("/langsam.png")), 1, 5000);
        bereich._bild_zeigen(adresse("/breit.png"), QString());
        QTRY_VERIFY(!bild->pixmap().isNull());
        QCOMPARE(holen_und_warten(adresse("/langsam.png")), bilder::_dateiname(adresse("/langsam.png")));
        QCOMPARE(testbib::testweb().anzahl(HOST, s("/langsam.png")), 2);
        QCOMPARE(bild->pixmap().size(), QSize(68, 34));

        // The same picture asked for again while it is on its way (the card filled anew)
        // keeps its fetch: one request, and the picture.
        bereich._bild_zeigen(adresse("/kopf.png"), QString());
        QTRY_COMPARE_WITH_TIMEOUT(testbib::testweb().anzahl(HOST, s("/kopf.png")), 1, 5000);
        bereich._bild_zeigen(adresse("/kopf.png"), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!bild->pixmap().isNull(), 8000);
        QCOMPARE(testbib::testweb().anzahl(HOST, s("/kopf.png")), 1);
    }

    // The user walks through twenty articles whose pictures are not cached yet, the helper
    // holding every decode it takes, and stops at the last: every fetch the pane left is
    // withdrawn, its decode included, so once the helper lets go the last picture waits for
    // none of them; only a fetch ahead of time (here for the sixth) goes on, and is decoded
    // before it. Without the withdrawal all twenty would be decoded and stored first.
    void gang_durch_artikel() {
        db::Datenbank datenbank(ordner->datei(s("roaming/bild.db")));
        Pruefbereich bereich(datenbank, theme::palette(false));
        QLabel* bild = bereich.findChild<QLabel*>(s("artikelbild"));
        basis::TestUhr uhr;
        testbib::Ersatzdekoder ersatz("*=halten");
        const auto url = [](int i) { return adresse("/gang-") + QString::number(i) + s(".png"); };
        const auto pfad_von = [](int i) { return QStringLiteral("/gang-%1.png").arg(i); };
        constexpr int VORAUS = 5;
        for (int i = 0; i < GANG; ++i) {
            bereich._bild_zeigen(url(i), QString());
            QCOMPARE(bild->text(), s("lädt …"));
            uhr.vorspulen(60);
            if (i == VORAUS) bilder::holen(url(i));
            QTRY_COMPARE_WITH_TIMEOUT(testbib::testweb().anzahl(HOST, pfad_von(i)), 1, 5000);
        }
        // The last one's decode waits behind the one fetched ahead of time, which the helper
        // holds; nothing else is queued.
        QTRY_VERIFY(bilder::in_arbeit() == 1);
        ersatz.freigeben();
        QTRY_VERIFY_WITH_TIMEOUT(!bild->pixmap().isNull(), 8000);
        QStringList erwartet{QFileInfo(bilder::_dateiname(url(VORAUS))).fileName(), QFileInfo(bilder::_dateiname(url(GANG - 1))).fileName()};
        erwartet.sort();
        QStringList da = QDir(bilder::_ordner()).entryList(QDir::Files);
        da.sort();
        QCOMPARE(da, erwartet);
        // Taken by the helper at most: the first six (each ended once left) and the last, for
        // its fetch and for the pane.
        QVERIFY2(ersatz.auftraege().size() <= VORAUS + 3, qPrintable(ersatz.auftraege().join(u'|')));
        // Asked for once each.
        for (int i = 0; i < GANG; ++i) QCOMPARE(testbib::testweb().anzahl(HOST, pfad_von(i)), 1);
    }

    // A pane that closes while its picture is being decoded withdraws the fetch: the helper at
    // work on it is ended, and nothing is stored for it.
    void bereich_geschlossen() {
        db::Datenbank datenbank(ordner->datei(s("roaming/bild.db")));
        auto bereich = std::make_unique<Pruefbereich>(datenbank, theme::palette(false));
        basis::TestUhr uhr;
        testbib::Ersatzdekoder ersatz("*=halten");
        const QString url = adresse("/gang-0.png");
        bereich->_bild_zeigen(url, QString());
        uhr.vorspulen(60);
        QTRY_VERIFY_WITH_TIMEOUT(ersatz.auftraege().size() == 1 && bilder::in_arbeit() == 1, 5000);
        const qint64 helfer = bilder::helfer_pid();
        bereich.reset();
        QTRY_VERIFY_WITH_TIMEOUT(testbib::prozess_beendet(helfer), 2000);
        QTRY_COMPARE(bilder::in_arbeit(), 0);
        QVERIFY(!QFileInfo::exists(bilder::_dateiname(url)));
    }

    void bereinigen() {
        const QString ordner_pfad = bilder::_ordner();
        // `unkomprimiert`: a PNG written without compression, far bigger than it needs to be.
        const auto schreiben = [](const QString& pfad, QSize groesse, bool unkomprimiert) {
            QImage b(groesse, QImage::Format_RGB32);
            b.fill(Qt::gray);
            QVERIFY(b.save(pfad, "PNG", unkomprimiert ? 100 : -1));
        };
        const QString klein = s("https://x.test/klein.png");
        const QString gross = s("https://x.test/gross.png");
        const QString breit = s("https://x.test/breit.png");
        schreiben(bilder::_dateiname(klein), QSize(100, 100), false);
        schreiben(bilder::_dateiname(gross), QSize(300, 300), true);  // well over 120 KiB
        schreiben(bilder::_dateiname(breit), QSize(640, 100), false);
        schreiben(ordner_pfad + s("/fremd.jpg"), QSize(10, 10), false);
        schreiben(bilder::_dateiname(klein) + s(".tmp"), QSize(10, 10), false);
        QVERIFY(QFileInfo(bilder::_dateiname(gross)).size() > 122880);
        const QDateTime alt = QFileInfo(bilder::_dateiname(klein)).lastModified();
        const QByteArray klein_vorher = [&] { QFile f(bilder::_dateiname(klein)); f.open(QIODevice::ReadOnly); return f.readAll(); }();

        const bilder::Bereinigung b = bilder::bereinigen({klein, gross, breit, QString()});
        QCOMPARE(b.verwaist, qint64(2));
        QVERIFY(b.vorher > b.nachher);
        QCOMPARE(b.frei, b.vorher - b.nachher);
        QCOMPARE(b.nachher, bilder::_belegt());
        QStringList bleiben = QDir(ordner_pfad).entryList(QDir::Files);
        bleiben.sort();
        QStringList erwartet{QFileInfo(bilder::_dateiname(klein)).fileName(), QFileInfo(bilder::_dateiname(gross)).fileName(),
                             QFileInfo(bilder::_dateiname(breit)).fileName()};
        erwartet.sort();
        QCOMPARE(bleiben, erwartet);
        // Small and fitting: untouched. Too big a file or too wide: re-encoded.
        QFile f(bilder::_dateiname(klein));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), klein_vorher);
        QCOMPARE(QFileInfo(bilder::_dateiname(klein)).lastModified(), alt);
        QVERIFY(QFileInfo(bilder::_dateiname(gross)).size() < 122880);
        QCOMPARE(QImage(bilder::_dateiname(breit)).size(), QSize(320, 50));

        // No address in use: everything goes.
        const bilder::Bereinigung alles = bilder::bereinigen();
        QCOMPARE(alles.verwaist, qint64(3));
        QCOMPARE(alles.nachher, qint64(0));
    }

    void groesse_begrenzen() {
        const QString o = bilder::_ordner();
        const QDateTime jetzt = QDateTime::currentDateTime();
        const QStringList namen{s("c.jpg"), s("a.jpg"), s("b.jpg")};
        for (int i = 0; i < namen.size(); ++i) {
            QFile f(o + u'/' + namen[i]);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(1000, 'x'));
            f.close();
            QVERIFY(f.open(QIODevice::ReadWrite));
            // a and b equally old: the path decides.
            QVERIFY(f.setFileTime(jetzt.addSecs(i == 0 ? -100 : -50), QFileDevice::FileModificationTime));
            f.close();
        }
        QCOMPARE(bilder::_groesse_begrenzen(3000), qint64(0));
        QCOMPARE(bilder::_groesse_begrenzen(2500), qint64(1000));
        QCOMPARE(QDir(o).entryList(QDir::Files, QDir::Name), (QStringList{s("a.jpg"), s("b.jpg")}));
        QCOMPARE(bilder::_groesse_begrenzen(1000), qint64(1000));
        QCOMPARE(QDir(o).entryList(QDir::Files, QDir::Name), QStringList{s("b.jpg")});
    }

    void platz_freigeben() {
        const QString o = bilder::_ordner();
        QVERIFY(QDir().mkpath(o + s("/unter")));
        for (const char* name : {"a.jpg", "b.png.tmp"}) {
            QFile f(o + u'/' + QString::fromLatin1(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        QCOMPARE(bilder::platz_freigeben(), 2);
        QCOMPARE(QDir(o).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{s("unter")});
    }
};

KELVARO_WEBTEST_MAIN(TestWebProduktbild)
#include "test_web_produktbild.moc"

// The supermarket chain's product-list page: tiles read into hits, and the plain-HTTP search
// against the local test web standing in for the chain's shop host behind the proxy.
#include "bib/testdaten.h"
#include "auftraege/auftraege.h"
#include "basis/fehler.h"
#include "basis/fremdhosts.h"
#include "basis/json.h"
#include "bib/netzweb.h"
#include "http/http.h"
#include "rewe_http/rewe_http.h"

#include <QFile>
#include <QtTest>

#include <zlib.h>

using testbib::Antwort;

namespace {

// Reads the stored product-list page as raw bytes. A missing file ends the whole run through
// qFatal: an empty page would otherwise pass as one without hits.
QByteArray fixture() {
    QFile f(testbib::testdaten(u"/rewe/produktliste.html"));
    if (!f.open(QIODevice::ReadOnly)) qFatal("fixture missing");
    return f.readAll();
}

// Packs into the zlib format, the one the HTTP coding "deflate" stands for. laenge goes in as the
// buffer's capacity, sized for the worst case by compressBound, and comes back as the bytes
// written, so the final resize cuts off the unused tail.
QByteArray zlib_packen(const QByteArray& roh) {
    uLongf laenge = compressBound(uLong(roh.size()));
    QByteArray aus(qsizetype(laenge), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef*>(aus.data()), &laenge, reinterpret_cast<const Bytef*>(roh.constData()), uLong(roh.size()), 6);
    aus.resize(qsizetype(laenge));
    return aus;
}

// Joins the hits into one compact JSON text, so that a single comparison covers their order, their
// keys and the form of the numbers.
QString als_text(const std::vector<basis::Json>& liste) {
    basis::Json a = basis::Json::array();
    for (const auto& s : liste) a.push_back(s);
    return basis::json_qtext(a, basis::JsonStil::kompakt);
}

// Builds a page of numbered tiles, each with title, link and price. i % 90 + 10 stays between 10
// and 99, so the cents have two digits: tile 1 costs 1,11 € and tile 60 costs 1,70 €.
QByteArray kacheln(int anzahl) {
    QByteArray html("<html><body><main>");
    for (int i = 1; i <= anzahl; ++i)
        html += QStringLiteral("<div id=\"plr-%1\"><a href=\"/shop/p/x/%1\"><h4 id=\"plr-%1-title\">Artikel %1</h4></a><div id=\"plr-%1-price\">1,%2 €</div></div>")
                    .arg(i).arg(i % 90 + 10).toUtf8();
    return html + "</main></body></html>";
}

// The eight hits of the stored page in page order. A hit carries either preis or preis_hinweis,
// Brot has no link and so an empty url, and the & in the first title is decoded while its link
// keeps &amp; as written.
const QString ERWARTET = QStringLiteral(
    "[{\"titel\":\"Milch & Honig\",\"url\":\"https://www.rewe.de/shop/p/milch-honig/101?x=1&amp;y=2\",\"umfeld\":\"Milch & Honig\",\"preis\":2.49},"
    "{\"titel\":\"Butter\",\"url\":\"https://www.rewe.de/shop/p/butter/102\",\"umfeld\":\"Butter\",\"preis\":2.29},"
    "{\"titel\":\"Käse\",\"url\":\"https://www.rewe.de/shop/p/kaese/103\",\"umfeld\":\"Käse\",\"preis\":3.49},"
    "{\"titel\":\"Brot\",\"url\":\"\",\"umfeld\":\"Brot\",\"preis_hinweis\":\"standort\"},"
    "{\"titel\":\"Saft\",\"url\":\"https://www.rewe.de/shop/p/saft/107\",\"umfeld\":\"Saft\",\"preis_hinweis\":\"standort\"},"
    "{\"titel\":\"Wasser\",\"url\":\"https://www.rewe.de/shop/p/wasser/108\",\"umfeld\":\"Wasser\",\"preis\":0.59},"
    "{\"titel\":\"Apfel\",\"url\":\"https://www.rewe.de/shop/p/apfel/109\",\"umfeld\":\"Apfel\",\"preis\":1.1},"
    "{\"titel\":\"Kaffee 500 g\",\"url\":\"https://www.rewe.de/shop/p/kaffee/110\",\"umfeld\":\"Kaffee 500 g\",\"preis_hinweis\":\"standort\"}]");

// The path without its query: the test web picks the handler by host and path, and the search term
// is checked separately.
const QString PFAD = QStringLiteral("/shop/productList");
// Stops inside the open price element; the caller appends the content and the two closing tags.
const QString KACHEL_ANFANG = QStringLiteral("<div id=\"plr-7\"><h4 id=\"plr-7-title\">T</h4><div id=\"plr-7-price\">");
const QString CHROMIUM = QStringLiteral("\"Chromium\";v=\"122\", \"Not(A:Brand\";v=\"24\", \"Google Chrome\";v=\"122\"");

}  // namespace

// Each test runs against its own test web, so handlers and the request log never carry over from
// one data row to the next.
class TestReweHttp : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Netzweb> netz;
    // Points into netz and owns nothing; it is valid only between init() and cleanup().
    testbib::Testweb* web = nullptr;

    // Answers every product-list request with a fresh result of macher, whatever the request
    // holds. The handler keeps its own copy of macher, so callers capture by value what must
    // outlive their block.
    void antwort_setzen(std::function<Antwort()> macher) {
        web->handler(basis::fremdhosts::REWE_SHOP, PFAD, [macher](const testbib::Anfrage&) { return macher(); });
    }

private slots:
    // Runs once before all tests; if it fails, QtTest runs none of them.
    void initTestCase() { QVERIFY(auftraege::netz_vorbereiten()); }
    void init() {
        netz = std::make_unique<testbib::Netzweb>();
        web = &netz->web;
    }
    void cleanup() {
        // Cleared before the object it points into is destroyed.
        web = nullptr;
        netz.reset();
    }

    // Embedded prices win, tiles without title are skipped, a tile without link keeps its hit,
    // tiles without a readable amount get the hint, titles are decoded and trimmed.
    void seite_lesen() {
        const auto liste = rewe_http::treffer_lesen(QString::fromUtf8(fixture()));
        // The page has a narrow no-break space in "500 g", which must survive the trimming. The
        // replacement changes it in both titel and umfeld.
        QCOMPARE(als_text(liste), QString(ERWARTET).replace(QStringLiteral("500 g"), QStringLiteral("500\u202Fg")));
        // The two bools add up to 1 only if exactly one key is there; both would give 2, neither
        // 0.
        for (const auto& s : liste) QCOMPARE(s.contains("preis") + s.contains("preis_hinweis"), 1);
    }

    void ohne_kacheln_data() {
        QTest::addColumn<QString>("html");
        QTest::newRow("leer") << "";
        QTest::newRow("ohne kachel") << "<html><body><h4>x</h4></body></html>";
        // A title element whose content starts with a tag yields no title, so the tile is dropped.
        QTest::newRow("titel mit tag") << "<div id=\"plr-1\"><h4 id=\"plr-1-title\"><b>x</b></h4></div>";
    }
    void ohne_kacheln() {
        QFETCH(QString, html);
        QVERIFY(rewe_http::treffer_lesen(html).empty());
    }

    // What the price element's content reads as.
    void kachelpreis_data() {
        QTest::addColumn<QString>("inhalt");
        QTest::addColumn<double>("preis");  // -1: the hint "standort"
        QTest::newRow("komma euro") << "1,99 €" << 1.99;
        QTest::newRow("punkt euro") << "1.99 €" << 1.99;
        QTest::newRow("punkt ohne leer") << "12.49€" << 12.49;
        QTest::newRow("nbsp entity") << "1,99&nbsp;" << 1.99;
        QTest::newRow("nbsp zahl") << "1,99&#160;" << 1.99;
        QTest::newRow("euro entity") << "1,99&euro;" << 1.99;
        QTest::newRow("euro zahl") << "1,99 &#8364;" << 1.99;
        QTest::newRow("nbsp zeichen dann euro") << "1,99\u00A0€" << 1.99;
        // The bare no-break space character does not mark an amount, though its two entity
        // spellings above do.
        QTest::newRow("nbsp zeichen allein") << "1,99\u00A0" << -1.0;
        // An amount needs two decimals: neither "2 €" nor "2,5 €" in the next row is read as a
        // price.
        QTest::newRow("ganze euro") << "2 €" << -1.0;
        QTest::newRow("eine nachkommastelle") << "2,5 €" << -1.0;
        QTest::newRow("erster betrag zaehlt") << "<s>3,49 €</s> 2,99 €" << 3.49;
        QTest::newRow("leer") << "" << -1.0;
    }
    void kachelpreis() {
        QFETCH(QString, inhalt);
        QFETCH(double, preis);
        const QString html = KACHEL_ANFANG + inhalt +
                             QStringLiteral("</div></div>");
        const auto liste = rewe_http::treffer_lesen(html);
        // The tile stays a hit even when its price cannot be read.
        QCOMPARE(liste.size(), std::size_t(1));
        if (preis < 0) {
            QVERIFY(!liste[0].contains("preis"));
            QCOMPARE(liste[0]["preis_hinweis"], basis::Json("standort"));
        } else {
            // QCOMPARE allows doubles a small relative tolerance, so the last bit need not match.
            QCOMPARE(liste[0]["preis"].get<double>(), preis);
            QVERIFY(!liste[0].contains("preis_hinweis"));
        }
    }

    void sechzig_kacheln() {
        const QByteArray html = kacheln(60);
        // Reading the page has no limit; the cut to 40 hits, or to the third argument, belongs to
        // the search.
        QCOMPARE(rewe_http::treffer_lesen(QString::fromUtf8(html)).size(), std::size_t(60));
        antwort_setzen([html] { return Antwort::html(QString::fromUtf8(html)); });
        const auto liste = rewe_http::suche(QStringLiteral("artikel"));
        QCOMPARE(liste.size(), std::size_t(40));
        // The cut keeps the first tiles in page order.
        QCOMPARE(liste.back()["titel"], basis::Json("Artikel 40"));
        QCOMPARE(rewe_http::suche(QStringLiteral("artikel"), 12, 5).size(), std::size_t(5));
    }

    // Every coding the page may come in; failures of the fetch give no hits.
    void suche_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<int>("anzahl");
        QTest::newRow("roh") << "roh" << 8;
        QTest::newRow("gzip") << "gzip" << 8;
        QTest::newRow("GZIP gross") << "GZIP" << 8;
        QTest::newRow("deflate") << "deflate" << 8;
        // The header claims gzip but the body is plain; the page is still read in full.
        QTest::newRow("als gzip bezeichnet, roh") << "falsch-gzip" << 8;
        QTest::newRow("403") << "403" << 0;
        QTest::newRow("langsam") << "langsam" << 0;
        QTest::newRow("abbruch") << "abbruch" << 0;
    }
    void suche() {
        QFETCH(QString, art);
        QFETCH(int, anzahl);
        const QByteArray seite = fixture();
        antwort_setzen([art, seite] {
            Antwort a = Antwort::html(QString::fromUtf8(seite));
            if (art == u"gzip") a.gzip = true;
            // Body and header are set by hand here, so that the coding's name goes out in
            // capitals.
            if (art == u"GZIP") {
                a = Antwort::html(QString());
                a.koerper = testbib_gzip(seite);
                a.kopf.setzen(QStringLiteral("Content-Encoding"), QStringLiteral("GZIP"));
            }
            if (art == u"deflate") {
                a.koerper = zlib_packen(seite);
                a.kopf.setzen(QStringLiteral("Content-Encoding"), QStringLiteral("deflate"));
            }
            if (art == u"falsch-gzip") a.kopf.setzen(QStringLiteral("Content-Encoding"), QStringLiteral("gzip"));
            if (art == u"403") a.status = 403;
            if (art == u"langsam") a.verzoegerung_ms = 3000;
            if (art == u"abbruch") a.abbrechen = true;
            return a;
        });
        // With 1 as the second argument the search gives up before the 3000 ms delay of "langsam"
        // is over.
        const auto liste = rewe_http::suche(QStringLiteral("milch"), 1);
        QCOMPARE(int(liste.size()), anzahl);
        if (anzahl) QCOMPARE(liste[0]["preis"].get<double>(), 2.49);
        // One request in every row: a failed fetch is not repeated.
        QCOMPARE(web->anzahl(basis::fremdhosts::REWE_SHOP, PFAD), 1);
    }

    // A stream damaged inside is the caller's error, not an empty list.
    void suche_beschaedigtes_gzip() {
        QByteArray gz = testbib_gzip(fixture());
        // The ten-byte gzip header stays intact, so the body is still taken for gzip and breaks
        // only while unpacking, unlike the plain body of "falsch-gzip". The packed page must be at
        // least 60 bytes long.
        for (int i = 12; i < 60; ++i) gz[i] = char(0xff);
        antwort_setzen([gz] {
            Antwort a = Antwort::html(QString());
            a.koerper = gz;
            a.kopf.setzen(QStringLiteral("Content-Encoding"), QStringLiteral("gzip"));
            return a;
        });
        QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler, rewe_http::suche(QStringLiteral("milch")));
    }

    // The request: https to the shop host, the form-encoded term, the 13 headers in order, then
    // the cookies that cannot split the header.
    void anfrage_data() {
        QTest::addColumn<http::Kopfliste>("cookies");
        QTest::addColumn<QString>("cookie_kopf");  // null: no Cookie header
        QTest::newRow("ohne") << http::Kopfliste{} << QString();
        QTest::newRow("zwei") << http::Kopfliste{{"markt", "540"}, {"ort", "Köln"}} << "markt=540; ort=Köln";
        // A semicolon in a value or a line break in a name drops that whole cookie, and the others
        // are still sent.
        QTest::newRow("unsaubere fallen weg") << http::Kopfliste{{"a", "1;b=2"}, {"c\r\n", "3"}, {"d", "4"}} << "d=4";
        QTest::newRow("nur unsaubere") << http::Kopfliste{{"a", "1\n"}} << QString();
    }
    void anfrage() {
        QFETCH(http::Kopfliste, cookies);
        QFETCH(QString, cookie_kopf);
        antwort_setzen([] { return Antwort::html(QString::fromUtf8(fixture())); });
        QCOMPARE(rewe_http::suche(QStringLiteral("  Milch & Honig 1,5%  "), 12, 40, cookies).size(), std::size_t(8));
        const auto log = web->anfragen();
        // The proxy sees CONNECT first, then the real request inside the tunnel.
        QCOMPARE(log.size(), 2);
        QCOMPARE(log[0].methode, QStringLiteral("CONNECT"));
        const testbib::Anfrage& a = log[1];
        QVERIFY(a.tls);
        QCOMPARE(a.host, basis::fremdhosts::REWE_SHOP);
        // Outer blanks are gone, inner ones become +, and &, comma and % are percent-encoded.
        QCOMPARE(a.abfrage, QStringLiteral("search=Milch+%26+Honig+1%2C5%25"));
        QStringList namen;
        // Host is not part of the KOPF table, so it is left out of the comparison.
        for (const auto& [name, wert] : a.kopf.zeilen())
            if (name != u"Host") namen << name;
        QStringList erwartet;
        for (const auto& [name, wert] : rewe_http::KOPF) {
            erwartet << name;
            QCOMPARE(a.kopf.wert(name), wert);
        }
        if (!cookie_kopf.isNull()) erwartet << QStringLiteral("Cookie");
        // Comparing whole lists also catches an extra header or a changed order.
        QCOMPARE(namen, erwartet);
        QCOMPARE(a.kopf.hat(QStringLiteral("Cookie")), !cookie_kopf.isNull());
        if (!cookie_kopf.isNull()) QCOMPARE(a.kopf.wert(QStringLiteral("Cookie")), cookie_kopf);
    }

    void leerer_begriff_data() {
        QTest::addColumn<QString>("begriff");
        QTest::newRow("leer") << "";
        QTest::newRow("blanks") << "   ";
        // No-break space and tab count as blank too.
        QTest::newRow("nbsp und tab") << "\u00A0\t";
    }
    void leerer_begriff() {
        QFETCH(QString, begriff);
        QVERIFY(rewe_http::suche(begriff).empty());
        // Not even a CONNECT goes out: the search returns before any traffic.
        QVERIFY(web->anfragen().isEmpty());
    }

    void kopf_tabelle() {
        QCOMPARE(rewe_http::KOPF.size(), 13);
        QCOMPARE(rewe_http::KOPF[0].second, rewe_http::UA);
        QCOMPARE(rewe_http::KOPF[6].second, CHROMIUM);
        // Only the start is fixed, up to the point where the encoded term follows.
        QVERIFY(rewe_http::SUCH_URL.startsWith(QStringLiteral("https://") + basis::fremdhosts::REWE_SHOP + QStringLiteral("/shop/productList?search=")));
    }

private:
    // Packs with a gzip wrapper in one pass. It stands outside the slots section, so QtTest does
    // not run it as a test.
    static QByteArray testbib_gzip(const QByteArray& roh) {
        z_stream z{};
        // 31 is 15 + 16: the largest window, plus 16 to ask for a gzip wrapper instead of the zlib
        // one.
        deflateInit2(&z, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
        // deflateBound needs the initialised stream. With a buffer of that size a single deflate
        // call with Z_FINISH can complete the stream.
        QByteArray aus(int(deflateBound(&z, uLong(roh.size())) + 32), Qt::Uninitialized);
        // next_in may be declared without const; zlib only reads from it.
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(roh.constData()));
        z.avail_in = uInt(roh.size());
        z.next_out = reinterpret_cast<Bytef*>(aus.data());
        z.avail_out = uInt(aus.size());
        deflate(&z, Z_FINISH);
        // The length is taken from the stream before deflateEnd releases its state.
        aus.resize(qsizetype(z.total_out));
        deflateEnd(&z);
        return aus;
    }
};

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestReweHttp)
#include "test_rewe_http.moc"

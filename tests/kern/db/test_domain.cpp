// The retailer domain key: one key for every address of one shop, three labels under the
// two-part endings, and the empty text for addresses the URL syntax refuses.
#include "db/domain.h"

#include <QtTest>

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

}  // namespace

class TestDomain : public QObject {
    Q_OBJECT

private slots:
    void schluessel_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("domain");
        // one shop, many spellings
        QTest::newRow("voll") << s("https://www.Shop.de/p/1?x=1#f") << s("shop.de");
        QTest::newRow("Schema gross und Port") << s("HTTP://WWW.SHOP.DE:8080") << s("shop.de");
        QTest::newRow("ohne Schema") << s("www.shop.de/pfad") << s("shop.de");
        QTest::newRow("nackt") << s("shop.de") << s("shop.de");
        QTest::newRow("ohne Schema mit Port") << s("shop.de:8080/x") << s("shop.de");
        QTest::newRow("anderes Schema") << s("ftp://files.shop.de") << s("shop.de");
        QTest::newRow("tiefe Unterdomain") << s("https://a.b.c.shop.de") << s("shop.de");
        QTest::newRow("Punkt am Ende") << s("https://www.shop.de./") << s("shop.de");
        QTest::newRow("doppelte Punkte") << s("https://www..shop..de") << s("shop.de");
        // two-part endings
        QTest::newRow("co.uk mit www") << s("https://www.shop.co.uk/x") << s("shop.co.uk");
        QTest::newRow("co.uk ohne www") << s("https://shop.co.uk") << s("shop.co.uk");
        QTest::newRow("com.au tief") << s("https://a.b.shop.com.au") << s("shop.com.au");
        QTest::newRow("drei Labels mit www") << s("https://www.co.uk") << s("www.co.uk");
        QTest::newRow("nur Endung") << s("https://co.uk") << s("co.uk");
        QTest::newRow("nur letztes Label einer Endung") << s("https://www.shop.uk") << s("shop.uk");
        QTest::newRow("com ist keine Endung") << s("https://www.shop.com") << s("shop.com");
        QTest::newRow("fremde zweiteilige Endung") << s("https://www.shop.co.at") << s("co.at");
        // one and two labels stay whole
        QTest::newRow("www und Endung") << s("https://www.de") << s("www.de");
        QTest::newRow("ein Label") << s("http://localhost:3000/x") << s("localhost:3000");
        QTest::newRow("ein Label ohne Port") << s("http://LocalHost/x") << s("localhost");
        QTest::newRow("ein Label, leerer Port") << s("http://localhost:/x") << s("localhost");
        // IP addresses get no special treatment
        QTest::newRow("IPv4") << s("http://192.168.1.20:8080/x") << s("192.168.1.20:8080");
        QTest::newRow("IPv4 ohne Port") << s("https://127.0.0.1/p/1") << s("127.0.0.1");
        QTest::newRow("IPv4 ohne Schema") << s("127.0.0.1:8443/p") << s("127.0.0.1:8443");
        QTest::newRow("keine IPv4: Zahl zu gross") << s("http://1.2.3.256/") << s("3.256");
        QTest::newRow("keine IPv4: fuenf Teile") << s("http://1.2.3.4.5/") << s("4.5");
        QTest::newRow("IPv6") << s("http://[::1]:8080/") << s("[::1]:8080");
        QTest::newRow("IPv6 lang") << s("http://[2001:DB8::8a2e:370:7334]/") << s("[2001:db8::8a2e:370:7334]");
        QTest::newRow("IPv6 mit IPv4") << s("http://[::ffff:192.0.2.1]/") << s("[::ffff:192.0.2.1]");
        QTest::newRow("IPv6 Zone") << s("http://[fe80::1%25eth0]/") << s("[fe80::1%25eth0]");
        QTest::newRow("IPv6 voll") << s("http://[1:2:3:4:5:6:7:8]/") << s("[1:2:3:4:5:6:7:8]");
        QTest::newRow("IPvFuture") << s("http://[v1.x]/") << s("[v1.x]");
        // user information
        QTest::newRow("Benutzer mit www") << s("https://kunde@www.shop.de") << s("shop.de");
        QTest::newRow("Benutzer im ersten Label") << s("https://kunde@shop.de") << s("kunde@shop.de");
        QTest::newRow("Benutzer mit Passwort") << s("https://kunde:geheim@www.shop.de") << s("kunde");
        QTest::newRow("Benutzer mit Passwort und Port") << s("https://kunde:geheim@localhost:8080/") << s("kunde");
        // Unicode hosts stay in Unicode, lower case
        QTest::newRow("Umlaut") << s("https://www.BÄCKEREI-Müller.de") << s("bäckerei-müller.de");
        QTest::newRow("volle Kleinschreibung") << s("https://İSTANBUL.shop.com.tr") << s("shop.com.tr");
        // nothing to key on
        QTest::newRow("fehlt") << QString() << s("");
        QTest::newRow("leer") << s("") << s("");
        QTest::newRow("nur Schema") << s("https://") << s("");
        QTest::newRow(":// erst in der Abfrage") << s("suche?u=https://shop.de") << s("");
        // addresses the URL syntax refuses
        QTest::newRow("[ ohne ]") << s("http://[::1/") << s("");
        QTest::newRow("] ohne [") << s("http://::1]/") << s("");
        QTest::newRow("IPv4 in Klammern") << s("http://[192.168.1.1]/") << s("");
        QTest::newRow("Name in Klammern") << s("http://[shop.de]/") << s("");
        QTest::newRow("zwei ::") << s("http://[1::2::3]/") << s("");
        QTest::newRow("neun Gruppen") << s("http://[1:2:3:4:5:6:7:8:9]/") << s("");
        QTest::newRow("Gruppe zu lang") << s("http://[12345::]/") << s("");
        QTest::newRow("fuehrende Null in IPv4") << s("http://[::1.2.3.04]/") << s("");
        QTest::newRow("Klammern im Benutzer") << s("http://[x]@shop.de/") << s("");
        QTest::newRow("Text vor [") << s("http://a[::1]/") << s("");
        QTest::newRow("Text nach ]") << s("http://[::1]x/") << s("");
        QTest::newRow("NFKC wird a/c") << s("https://shop\u2100.de") << s("");
        // white space as the URL splitting treats it
        QTest::newRow("Blanks vorn") << s("  https://shop.de") << s("shop.de");
        QTest::newRow("Zeilenumbruch im Host") << s("https://sh\nop.de") << s("shop.de");
    }
    void schluessel() {
        QFETCH(QString, url);
        QFETCH(QString, domain);
        QCOMPARE(db::domain_von(url), domain);
    }

    void zweiteilige_endungen_data() {
        QTest::addColumn<QString>("endung");
        for (const char* e : {"ac.uk", "co.jp", "co.kr", "co.nz", "co.uk", "co.za", "com.au", "com.br", "com.cn", "com.es",
                              "com.mx", "com.pl", "com.tr", "gov.uk", "net.au", "org.au", "org.uk"})
            QTest::newRow(e) << s(e);
    }
    void zweiteilige_endungen() {
        QFETCH(QString, endung);
        QCOMPARE(db::domain_von(s("https://www.haendler.") + endung + s("/p")), s("haendler.") + endung);
        QCOMPARE(db::domain_von(s("www.") + endung), s("www.") + endung);
    }

    // The count both the retailer filter and the retailer page show: rows of two column
    // layouts (one without "url"), keys joined over www. and sub-domains, rows without a key
    // (null, empty, rejected) left out; an integer read as its text, a single-label host.
    void quellen_je_haendler() {
        const auto mit_url = std::make_shared<const QStringList>(QStringList{s("id"), s("url")});
        const auto ohne_url = std::make_shared<const QStringList>(QStringList{s("id"), s("bezeichnung")});
        std::vector<db::Zeile> quellen;
        const auto quelle = [&](db::Wert url) { quellen.emplace_back(mit_url, std::vector<db::Wert>{qint64(1), url}); };
        quelle(s("https://www.a.de/1"));
        quelle(s("a.de/2"));
        quelle(s("https://shop.a.de:8080/3"));
        quellen.emplace_back(ohne_url, std::vector<db::Wert>{qint64(2), s("https://a.de/4")});
        quelle(s("https://b.co.uk/x"));
        quelle(std::monostate{});
        quelle(s(""));
        quelle(s("https://[zz]/"));
        quelle(qint64(7));
        quelle(s("http://127.0.0.1:9000/p"));
        const std::map<QString, qint64> erwartet{{s("a.de"), 3}, {s("b.co.uk"), 1}, {s("127.0.0.1:9000"), 1}, {s("7"), 1}};
        QCOMPARE(db::quellen_je_haendler(quellen), erwartet);
        QVERIFY(db::quellen_je_haendler({}).empty());
    }
};

QTEST_GUILESS_MAIN(TestDomain)
#include "test_domain.moc"

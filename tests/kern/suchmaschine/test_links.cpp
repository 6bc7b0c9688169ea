// Product links of a shop's result page: resolution, the own-host test by host labels, the
// product-path shape, repeats and the limit; and the gate every candidate address passes.
#include "bib/testdaten.h"
#include "suchmaschine/links.h"

#include <QFile>
#include <QtTest>

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

// The href goes into the markup unescaped, so a row that needs an entity writes it out itself, as
// in "&amp;". A double quote inside it would end the attribute early.
QString link(const char* href) { return s("<a href=\"%1\">x</a>").arg(s(href)); }

const QString BASIS = QStringLiteral("https://www.shop.test/suche?q=milch");

}  // namespace

class TestLinks : public QObject {
    Q_OBJECT

private slots:
    // The shop search fixture: relative, protocol-relative, encoded, foreign and look-alike
    // links, a repeat, short and non-product paths, a "#" link, an address by number.
    void shopseite() {
        QFile datei(testbib::testdaten(u"/suchmaschine/shopsuche.html"));
        QVERIFY(datei.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(datei.readAll());
        // The comparison covers order as well as content: links come back in the order they are
        // found on the page, and the repeat adds no entry.
        const QStringList erwartet{
            s("https://www.such-netz.test/p/100200"),
            s("https://www.such-netz.test/de/artikel-4711?farbe=weiss&groesse=1l"),
            s("https://www.such-netz.test/produkt/frischmilch-1l"),
            s("https://bio.such-netz.test/item/bio-milch-500"),
            s("https://www.such-netz.test/dp/B000MILCH1"),
        };
        QCOMPARE(suchmaschine::produktlinks(html, s("https://www.such-netz.test/suche?q=milch")), erwartet);
        // The limit cuts the same list short, so two links means the first two of the full result.
        QCOMPARE(suchmaschine::produktlinks(html, s("https://www.such-netz.test/suche?q=milch"), 2), erwartet.mid(0, 2));
    }

    void einzelfaelle_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("basis");
        QTest::addColumn<QStringList>("erwartet");
        // Together with the next row this fixes the minimum path length: "/p/12345" has 8
        // characters and passes, "/p/1234" has 7 and is dropped.
        QTest::newRow("8 Zeichen") << link("/p/12345") << BASIS << QStringList{s("https://www.shop.test/p/12345")};
        QTest::newRow("7 Zeichen") << link("/p/1234") << BASIS << QStringList{};
        // The path is long enough, so only the word test can reject it: "products" is not one of
        // the accepted words.
        QTest::newRow("products ist kein Wort") << link("/products/12345") << BASIS << QStringList{};
        QTest::newRow("Wort mit Bindestrich") << link("/de/artikel-4711") << BASIS
                                              << QStringList{s("https://www.shop.test/de/artikel-4711")};
        // The word test ignores case, but the address is returned with the spelling of the link.
        QTest::newRow("Großschreibung") << link("/DP/ABC12345") << BASIS << QStringList{s("https://www.shop.test/DP/ABC12345")};
        // Only the path counts towards the length. "/p/1" has 4 characters, and the query cannot
        // lift it to 8.
        QTest::newRow("Abfrage macht nicht lang") << link("/p/1?abcdefgh") << BASIS << QStringList{};
        QTest::newRow("Parameter macht nicht lang") << link("/p/1;abcdefgh") << BASIS << QStringList{};
        // The "p" here follows a semicolon instead of a slash, so it does not count as a path
        // word.
        QTest::newRow("Semikolon mitten im Pfad") << link("/x/y;p/12345") << BASIS << QStringList{};
        // A fragment discards the whole link. It is not cut off to keep the rest.
        QTest::newRow("Sprungmarke verwirft") << link("/p/12345#oben") << BASIS << QStringList{};
        QTest::newRow("nur Raute") << link("#") << BASIS << QStringList{};
        QTest::newRow("amp dekodiert") << link("/p/12345?a=1&amp;b=2") << BASIS
                                       << QStringList{s("https://www.shop.test/p/12345?a=1&b=2")};
        // The base is http here, unlike BASIS, to show that a link without a scheme inherits the
        // one of the page.
        QTest::newRow("zwei Schrägstriche") << link("//www.shop.test/p/12345") << s("http://www.shop.test/s")
                                            << QStringList{s("http://www.shop.test/p/12345")};
        // The "www" of the base is not required of the link, so a sibling such as "m.shop.test"
        // still belongs to the shop.
        QTest::newRow("Unterdomain") << link("https://m.shop.test/p/12345") << BASIS
                                     << QStringList{s("https://m.shop.test/p/12345")};
        QTest::newRow("anderer Host") << link("https://www.anders.test/p/12345") << BASIS << QStringList{};
        // As plain text "meinshop.test" ends with "shop.test". Comparing whole labels tells them
        // apart.
        QTest::newRow("Host endet nur gleich") << link("https://www.meinshop.test/p/12345") << BASIS << QStringList{};
        QTest::newRow("Host enthält den Shop") << link("https://shop.test.fremd.test/p/12345") << BASIS << QStringList{};
        // Without a host in the base there is nothing to compare with, so the own-host test lets a
        // link to another host through.
        QTest::newRow("Basis ohne Host") << link("https://www.anders.test/p/12345") << s("/suche")
                                         << QStringList{s("https://www.anders.test/p/12345")};
        // Repeats are judged by the full address including the query: the third link equals the
        // first and is dropped, the second stays.
        QTest::newRow("mit und ohne Abfrage") << link("/p/12345") + link("/p/12345?x=1") + link("/p/12345") << BASIS
                                              << QStringList{s("https://www.shop.test/p/12345"),
                                                             s("https://www.shop.test/p/12345?x=1")};
        // The search works on the text, not on parsed elements, so it also finds an attribute
        // ending in "href", single quotes and an assignment inside a script.
        QTest::newRow("data-href und einfache Anführung")
            << s("<div data-href='/p/12345'></div><script>var u = \"x\"; h.href=\"/p/67890\";</script>") << BASIS
            << QStringList{s("https://www.shop.test/p/12345"), s("https://www.shop.test/p/67890")};
        QTest::newRow("Leerzeichen ums Gleich") << s("<a href = \"/p/12345\">") << BASIS << QStringList{};
        QTest::newRow("ohne Anführung") << s("<a href=/p/12345>") << BASIS << QStringList{};
        // The unclosed bracket makes the address unusable. Only that link is skipped, and the one
        // after it is still found.
        QTest::newRow("eckige Klammer") << link("http://[www.shop.test/p/12345") + link("/p/67890") << BASIS
                                        << QStringList{s("https://www.shop.test/p/67890")};
        QTest::newRow("leere Seite") << QString() << BASIS << QStringList{};
        // Base and links by number or on this machine are never candidates.
        QTest::newRow("Basis als Zahl") << link("/p/12345") << s("http://192.168.0.1/suche") << QStringList{};
        QTest::newRow("lokale Basis") << link("/p/12345") << s("http://localhost/suche") << QStringList{};
        // The own-host test cannot reject these, because the base has no host. The candidate gate
        // has to do it.
        QTest::newRow("Link als Zahl ohne Basis-Host") << link("http://10.0.0.1/p/12345") + link("mailto:p/12345") << s("/suche")
                                                       << QStringList{};
    }
    void einzelfaelle() {
        QFETCH(QString, html);
        QFETCH(QString, basis);
        QFETCH(QStringList, erwartet);
        QCOMPARE(suchmaschine::produktlinks(html, basis), erwartet);
    }

    void grenze_data() {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("anzahl");
        QTest::newRow("3 von 10") << 3 << 3;
        QTest::newRow("1") << 1 << 1;
        // A limit of zero or below does not mean "none" or "unlimited": one link is still
        // returned.
        QTest::newRow("0 gibt den ersten") << 0 << 1;
        QTest::newRow("-5 gibt den ersten") << -5 << 1;
        QTest::newRow("mehr als da") << 20 << 10;
    }
    void grenze() {
        QFETCH(int, limit);
        QFETCH(int, anzahl);
        QString html;
        // The temporary byte array lives until the end of the statement, so the pointer stays
        // valid during the call. One digit is appended each time, which gives ten different paths
        // of exactly 8 characters.
        for (int i = 0; i < 10; ++i) html += link(QByteArray("/p/1000" + QByteArray::number(i)).constData());
        const QStringList links = suchmaschine::produktlinks(html, BASIS, limit);
        // A wrong count ends the test here, so first() below is not reached with an empty list.
        QCOMPARE(links.size(), anzahl);
        QCOMPARE(links.first(), s("https://www.shop.test/p/10000"));
    }

    void zulaessig_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("gut");
        QTest::newRow("https") << s("https://www.shop.test/p/1") << true;
        QTest::newRow("HTTP gross") << s("HTTP://www.shop.test/p/1") << true;
        QTest::newRow("ftp") << s("ftp://www.shop.test/p/1") << false;
        QTest::newRow("ohne Host") << s("https:///p/1") << false;
        QTest::newRow("localhost") << s("http://localhost/p/1") << false;
        // Case and the trailing dot of a fully qualified name must not hide the local host.
        QTest::newRow("LOCALHOST. mit Punkt") << s("http://LOCALHOST./p/1") << false;
        QTest::newRow("unter localhost") << s("http://shop.localhost:8080/p/1") << false;
        QTest::newRow("IPv4") << s("http://127.0.0.1/p/1") << false;
        // Short for 127.0.0.1. Address parsers fill in the missing parts, so a check for four
        // numbers would not be enough.
        QTest::newRow("IPv4 kurz") << s("http://127.1/p/1") << false;
        QTest::newRow("IPv4 hex") << s("http://0x7f.0.0.1/p/1") << false;
        // The same address as a single number: 127 * 16777216 + 1 = 2130706433.
        QTest::newRow("IPv4 als eine Zahl") << s("http://2130706433/p/1") << false;
        QTest::newRow("IPv6") << s("http://[::1]/p/1") << false;
        QTest::newRow("Zahl im Namen") << s("https://www.shop24.test/p/1") << true;
        // Digits in one label do not make an address by number. This row and its neighbours guard
        // against a gate that is too strict.
        QTest::newRow("Ziffern vorn") << s("https://123.shop.test/p/1") << true;
        QTest::newRow("localhost im Namen") << s("https://localhost-shop.test/p/1") << true;
    }
    void zulaessig() {
        QFETCH(QString, url);
        QFETCH(bool, gut);
        QCOMPARE(suchmaschine::kandidat_zulaessig(url), gut);
    }
};

QTEST_GUILESS_MAIN(TestLinks)
#include "test_links.moc"

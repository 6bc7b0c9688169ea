// The web search's shared pieces without a page: the engine table, search addresses, the
// product-page test and the check of what the result script answers.
#include "basis/fremdhosts.h"
#include "basis/url.h"
#include "websuche/websuche.h"

#include <QtTest>

using websuche::Treffer;

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

// One hit entry as the script writes it.
QString eintrag(const QString& titel, const QString& url, const QString& shop = s("shop.test")) {
    // The values go in unescaped, so a quote or backslash in them would break the JSON. The
    // three-argument form of arg() replaces all places in one pass, so a "%1" inside a value is
    // left alone.
    return s("{\"titel\":\"%1\",\"url\":\"%2\",\"shop\":\"%3\"}").arg(titel, url, shop);
}

}  // namespace

class TestWebsuche : public QObject {
    Q_OBJECT

private slots:
    void maschinen() {
        QStringList namen;
        for (const auto& m : websuche::MASCHINEN) {
            namen << m.name;
            // Exactly one placeholder: with none the term would be lost, with two it would appear
            // twice in the address.
            QCOMPARE(m.vorlage.count(s("{suche}")), 1);
            QVERIFY(m.vorlage.startsWith(s("https://")));
            // Each engine's own pages are never taken for a product page.
            QVERIFY(!websuche::brauchbar(QString(m.vorlage).replace(s("{suche}"), s("x"))));
        }
        // The order counts as well as the names, because the next check relies on DuckDuckGo being
        // the first entry.
        QCOMPARE(namen, QStringList({s("DuckDuckGo"), s("Google"), s("Bing"), s("Ecosia"), s("Startpage")}));
        QCOMPARE(basis::url_host(websuche::MASCHINEN.first().vorlage), basis::fremdhosts::DUCKDUCKGO_HTML.toString());
        for (QStringView stueck : websuche::UNINTERESSANT) {
            QVERIFY(stueck.endsWith(u'.'));
            QCOMPARE(stueck.toString(), stueck.toString().toLower());
        }
    }

    void adresse_bauen_data() {
        QTest::addColumn<QString>("maschine");
        QTest::addColumn<QString>("begriff");
        QTest::addColumn<QString>("shop");
        QTest::addColumn<QString>("adresse");
        // Outer blanks go, inner ones become "+", and the comma is encoded as %2C.
        QTest::newRow("getrimmt") << s("DuckDuckGo") << s("  Pommes Frites 2,5 kg ") << QString()
                                  << s("https://html.duckduckgo.com/html/?q=Pommes+Frites+2%2C5+kg&kl=de-de");
        QTest::newRow("mit shop") << s("Google") << s(" Tee ") << s("shop.de")
                                  << s("https://www.google.com/search?q=Tee+site%3Ashop.de&hl=de");
        // The term is trimmed but the shop is not: " a/b" keeps its blank as "+" after "site%3A".
        // Callers that take the shop from a text field have to trim it themselves.
        QTest::newRow("shop ungetrimmt") << s("Bing") << s("Tee") << s(" a/b")
                                         << s("https://www.bing.com/search?q=Tee+site%3A+a%2Fb&setlang=de");
        // An empty term is not refused here; the blank before "site:" remains as "+". Asking for a
        // term is the window's task.
        QTest::newRow("leerer begriff") << s("Ecosia") << s("") << s("shop.de")
                                        << s("https://www.ecosia.org/search?q=+site%3Ashop.de");
        // "ä" becomes its two UTF-8 bytes, %C3%A4, while the characters ~ _ . - stay as they are.
        QTest::newRow("utf8") << s("Startpage") << s("Käse ~_.-") << QString()
                              << s("https://www.startpage.com/sp/search?query=K%C3%A4se+~_.-");
        // Engine names are compared with their letter case, so "duckduckgo" is as unknown as
        // "Yahoo" and gives an empty address.
        QTest::newRow("klein geschrieben") << s("duckduckgo") << s("Tee") << QString() << QString();
        QTest::newRow("unbekannt") << s("Yahoo") << s("Tee") << QString() << QString();
        // A term that looks like the placeholder is encoded as ordinary text and not filled in a
        // second time.
        QTest::newRow("platzhalter im begriff") << s("Ecosia") << s("{suche}") << QString()
                                                << s("https://www.ecosia.org/search?q=%7Bsuche%7D");
    }
    void adresse_bauen() {
        QFETCH(QString, maschine);
        QFETCH(QString, begriff);
        QFETCH(QString, shop);
        QFETCH(QString, adresse);
        QCOMPARE(websuche::adresse_bauen(maschine, begriff, shop), adresse);
    }

    void brauchbar_data() {
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<bool>("brauchbar");
        QTest::newRow("shop") << s("https://www.shop.de/p/1?x=2#a") << true;
        QTest::newRow("http") << s("http://shop.de/") << true;
        // The scheme as written; the host may be in any letter case.
        QTest::newRow("schema gross") << s("HTTPS://Shop.DE/p") << false;
        QTest::newRow("schema teils gross") << s("Http://shop.de/p") << false;
        QTest::newRow("host gross") << s("https://Shop.DE/p") << true;
        QTest::newRow("leer") << QString() << false;
        QTest::newRow("ftp") << s("ftp://shop.de/p") << false;
        QTest::newRow("javascript") << s("javascript:alert(1)") << false;
        QTest::newRow("data") << s("data:text/html,x") << false;
        // A scheme and a path are not enough; the address needs a host.
        QTest::newRow("ohne host") << s("https:///p") << false;
        QTest::newRow("kaputtes ipv6") << s("http://[::1/p") << false;
        QTest::newRow("ipv6") << s("http://[::1]:8080/p") << true;
        QTest::newRow("suchmaschine") << s("https://html.duckduckgo.com/html/?q=x") << false;
        QTest::newRow("suchmaschine land") << s("https://www.google.co.uk/search?q=x") << false;
        // The fragment is searched anywhere in the host, so a shop whose label merely ends in
        // "youtube" is refused too.
        QTest::newRow("fragment mitten im label") << s("https://shop-youtube.com/p") << false;
        // User name, password and port around the host do not hide it from the fragment test.
        QTest::newRow("fragment mit userinfo") << s("https://u:p@m.facebook.com:443/x") << false;
        QTest::newRow("ohne punkt") << s("https://www.googleshop.test/p") << true;
        // Fragments are looked for in the host alone; "google." in the path does no harm.
        QTest::newRow("nur im pfad") << s("https://shop.de/google.html") << true;
    }
    void brauchbar() {
        QFETCH(QString, adresse);
        QFETCH(bool, brauchbar);
        QCOMPARE(websuche::brauchbar(adresse), brauchbar);
    }

    void auswerten_data() {
        QTest::addColumn<QString>("rohdaten");
        QTest::addColumn<int>("hoechstens");
        QTest::addColumn<QStringList>("urls");
        const QString a = s("https://a.test/1"), b = s("https://b.test/2");
        QTest::newRow("leer") << QString() << 25 << QStringList();
        QTest::newRow("kein json") << s("[{") << 25 << QStringList();
        // A single hit that is not wrapped in a list gives nothing, although the hit itself would
        // be good.
        QTest::newRow("objekt") << s("{\"titel\":\"Lange Überschrift\",\"url\":\"https://a.test/1\"}") << 25 << QStringList();
        QTest::newRow("zwei") << s("[%1,%2]").arg(eintrag(s("Erster Treffer"), a), eintrag(s("Zweiter Treffer"), b))
                              << 25 << QStringList({a, b});
        // The limit keeps the first hits in page order.
        QTest::newRow("hoechstens eins")
            << s("[%1,%2]").arg(eintrag(s("Erster Treffer"), a), eintrag(s("Zweiter Treffer"), b)) << 1
            << QStringList({a});
        // Entries that are not objects are skipped one by one and the good hit after them
        // survives.
        QTest::newRow("keine objekte") << s("[1,\"x\",null,[],%1]").arg(eintrag(s("Zweiter Treffer"), b)) << 25
                                       << QStringList({b});
        QTest::newRow("unbrauchbar") << s("[%1,%2,%3,%4]").arg(eintrag(s("Suchmaschine"), s("https://www.bing.com/x")),
                                                               eintrag(s("Skript-Adresse"), s("javascript:alert(1)")),
                                                               eintrag(s("Schema groß geschrieben"), s("HTTPS://a.test/1")),
                                                               eintrag(s("Zweiter Treffer"), b))
                                     << 25 << QStringList({b});
        // The three refused entries share a good address, so the title alone decides: "kurz" is
        // too short, 221 characters are too long and a number is no text. The entry with 220
        // characters is just allowed.
        QTest::newRow("titel geprueft") << s("[%1,%2,{\"titel\":12345678,\"url\":\"%3\"},%4]")
                                               .arg(eintrag(s("kurz"), a), eintrag(QString(221, u'x'), a), a,
                                                    eintrag(QString(220, u'y'), b))
                                        << 25 << QStringList({b});
        QTest::newRow("url kein text") << s("[{\"titel\":\"Erster Treffer\",\"url\":[\"https://a.test/1\"]}]") << 25
                                       << QStringList();
        // The trailing blanks leave the JSON valid but push the text past ROHDATEN_HOECHSTENS, so
        // its length alone makes the answer void.
        QTest::newRow("zu gross") << s("[%1]").arg(eintrag(s("Erster Treffer"), a)) + QString(websuche::ROHDATEN_HOECHSTENS, u' ')
                                  << 25 << QStringList();
        // Fifty brackets within the outer list are too deep, and the whole answer is dropped
        // together with the good first hit. An empty "[]" in the row above with the non-objects
        // costs only that entry.
        QTest::newRow("zu tief") << s("[%1,%2]").arg(eintrag(s("Erster Treffer"), a), QString(50, u'[') + QString(50, u']'))
                                 << 25 << QStringList();
    }
    void auswerten() {
        QFETCH(QString, rohdaten);
        QFETCH(int, hoechstens);
        QFETCH(QStringList, urls);
        QStringList gelesen;
        // Goes through the overload for optional text; auswerten_felder covers the one for
        // QVariant.
        for (const Treffer& t : websuche::treffer_auswerten(std::optional<QString>(rohdaten), hoechstens)) gelesen << t.url;
        QCOMPARE(gelesen, urls);
    }

    void auswerten_felder() {
        const auto liste = websuche::treffer_auswerten(
            QVariant(s("[{\"titel\":\"Tee im Beutel\",\"url\":\"http://Shop.test/p\",\"shop\":7},"
                       "{\"url\":\"https://b.test/2\",\"titel\":\"Zweiter Treffer\",\"shop\":\"b.test\",\"mehr\":1}]")));
        QCOMPARE(liste.size(), 2);
        // A shop that is not text leaves the field empty but keeps the hit, and the address keeps
        // its capital letter as written.
        QCOMPARE(liste[0], (Treffer{s("Tee im Beutel"), s("http://Shop.test/p"), QString()}));
        // The order of the keys and an unknown extra key make no difference.
        QCOMPARE(liste[1], (Treffer{s("Zweiter Treffer"), s("https://b.test/2"), s("b.test")}));
        // What a page script answers is text; any other value is no answer.
        QVERIFY(websuche::treffer_auswerten(QVariant()).isEmpty());
        QVERIFY(websuche::treffer_auswerten(QVariant(QVariantList{QVariant(1)})).isEmpty());
        QVERIFY(websuche::treffer_auswerten(std::nullopt).isEmpty());
    }

    void vierzig_gekappt() {
        QStringList teile;
        for (int i = 0; i < 40; ++i) teile << eintrag(s("Treffer Nummer %1").arg(i), s("https://t%1.test/").arg(i));
        // Called without a limit, so the default of 25 applies: of t0 to t39 the last one kept is
        // t24.
        const auto liste = websuche::treffer_auswerten(std::optional<QString>(s("[") + teile.join(u',') + s("]")));
        QCOMPARE(liste.size(), 25);
        QCOMPARE(liste.last().url, s("https://t24.test/"));
    }
};

QTEST_GUILESS_MAIN(TestWebsuche)
#include "test_websuche.moc"

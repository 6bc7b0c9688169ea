// Search drivers: the normal form of the domain, the correction table laid over the stored
// retailer entry, and entries with missing keys.
#include "basis/fremdhosts.h"
#include "haendler/markt.h"
#include "suchmaschine/treiber.h"

#include <QtTest>

namespace {

// Checks how a search driver is derived from a bare domain through fuer and from a retailer entry
// or its JSON form through aus_haendler. QtTest runs a slot once per row that the slot with the
// suffix _data adds, and QFETCH picks up the columns by name. The domain is reduced first and the
// result is looked up in the correction table, so a spelling that does not reduce to a table key
// gets none of its corrections. The slots share no state and may run in any order.
QString s(const char* text) { return QString::fromUtf8(text); }

}  // namespace

class TestTreiber : public QObject {
    Q_OBJECT

private slots:
    void normalform_data() {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("erwartet");
        QTest::addColumn<bool>("browser");
        QTest::newRow("www weg") << s("www.metro.de") << s("metro.de") << true;
        QTest::newRow("gross") << s("SELGROS.DE") << s("selgros.de") << true;
        QTest::newRow("WWW. gross bleibt") << s("WWW.metro.de") << s("www.metro.de") << false;
        QTest::newRow("jedes www.") << s("www.shop.www.test") << s("shop.test") << false;
        QTest::newRow("Unterdomain bleibt") << s("shop.rewe.de") << s("shop.rewe.de") << false;
        QTest::newRow("kein Trimmen") << s(" metro.de") << s(" metro.de") << false;
        QTest::newRow("leer") << QString() << QString() << false;
    }
    void normalform() {
        QFETCH(QString, domain);
        QFETCH(QString, erwartet);
        QFETCH(bool, browser);
        const suchmaschine::Treiber t = suchmaschine::fuer(domain);
        QCOMPARE(t.domain, erwartet);
        QCOMPARE(t.braucht_browser, browser);
    }

    // The table wins over the list for the fields it names and leaves the others alone.
    void ueberschreibungen_data() {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<bool>("browser");
        QTest::addColumn<bool>("gross");
        QTest::addColumn<QString>("hinweis");
        QTest::addColumn<int>("cookies");
        QTest::newRow("Metro") << s("www.metro.de") << true << true << s("Preise erst nach Anmeldung; netto") << 0;
        QTest::newRow("Selgros") << s("selgros.de") << true << true << s("Sortiment erst nach Anmeldung; netto") << 0;
        QTest::newRow("REWE") << s("rewe.de") << false << false << s("Preise erst mit gewähltem Markt") << 0;
        QTest::newRow("REWE-Shop") << s("shop.rewe.de") << false << false << s("Preise erst mit gewähltem Markt") << 0;
        QTest::newRow("Lieferdienst") << s("bringmeister.de") << false << false << s("Lieferdienst – Sortiment ortsabhängig") << 0;
        // The correction for this domain sets a cookie and no note, so the note of the list must
        // survive.
        QTest::newRow("HIT") << s("www.hit.de") << false << false << s("Notiz der Liste") << 1;
        QTest::newRow("Penny") << s("penny.de") << false << false << s("Oft keine echte Produktsuche") << 0;
        QTest::newRow("ALDI Süd") << s("aldi-sued.de") << false << false << s("Lebensmittel oft ohne Onlinepreis") << 0;
        QTest::newRow("ALDI Nord") << s("aldi-nord.de") << false << false << s("Lebensmittel oft ohne Onlinepreis") << 0;
        QTest::newRow("Lidl") << s("lidl.de") << false << false << s("Lebensmittel oft ohne Onlinepreis") << 0;
        // The control row: a domain without a correction keeps the values of the list.
        QTest::newRow("ohne Zeile") << s("www.kaufland.de") << false << false << s("Notiz der Liste") << 0;
    }
    void ueberschreibungen() {
        QFETCH(QString, domain);
        QFETCH(bool, browser);
        QFETCH(bool, gross);
        QFETCH(QString, hinweis);
        QFETCH(int, cookies);
        haendler::Eintrag e;
        e.domain = domain;
        e.such_url = s("https://") + domain + s("/suche?q={suche}");
        e.hinweis = s("Notiz der Liste");
        const suchmaschine::Treiber t = suchmaschine::aus_haendler(e);
        // remove changes the string in place, so it works on a copy. The rows are lower case
        // already, which is why no lower-casing is needed here.
        QCOMPARE(t.domain, QString(domain).remove(s("www.")));
        QCOMPARE(t.such_url, e.such_url);
        QCOMPARE(t.braucht_browser, browser);
        QCOMPARE(t.grosshandel, gross);
        QCOMPARE(t.hinweis, hinweis);
        QCOMPARE(t.cookies.size(), cookies);
        if (cookies) QCOMPARE(t.cookies, suchmaschine::Paare({{s("cookieConsent"), s("true")}}));
        QVERIFY(!t.kandidaten);
    }

    void tabelle() {
        // A new entry breaks this count on purpose of notice: ueberschreibungen needs a row for it
        // as well, where ten domains with a correction stand beside one without.
        QCOMPARE(suchmaschine::UEBERSCHREIBUNGEN().size(), 10);
        QVERIFY(suchmaschine::UEBERSCHREIBUNGEN().contains(basis::fremdhosts::METRO));
        QCOMPARE(basis::fremdhosts::METRO, s("metro.de"));
        QCOMPARE(basis::fremdhosts::SELGROS, s("selgros.de"));
        for (auto it = suchmaschine::UEBERSCHREIBUNGEN().cbegin(); it != suchmaschine::UEBERSCHREIBUNGEN().cend(); ++it)
            QCOMPARE(suchmaschine::fuer(it.key()).domain, it.key());  // keys are in normal form
    }

    // A record from JSON: missing keys are empty or false, the flag may be stored as a number.
    void json_eintrag_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("such_url");
        QTest::addColumn<bool>("gross");
        QTest::newRow("voll") << s("{\"domain\":\"www.shop.test\",\"such_url\":\"https://www.shop.test/s?q={suche}\",\"gross\":true,\"hinweis\":\"h\",\"name\":\"S\"}")
                              << s("shop.test") << s("https://www.shop.test/s?q={suche}") << true;
        QTest::newRow("ohne gross") << s("{\"domain\":\"shop.test\"}") << s("shop.test") << QString() << false;
        QTest::newRow("gross als Zahl") << s("{\"domain\":\"shop.test\",\"gross\":1}") << s("shop.test") << QString() << true;
        QTest::newRow("ohne domain") << s("{\"such_url\":\"x\"}") << QString() << s("x") << false;
        // Valid JSON that is no object yields an empty driver instead of an exception.
        QTest::newRow("kein Objekt") << s("[1,2]") << QString() << QString() << false;
    }
    void json_eintrag() {
        QFETCH(QString, text);
        QFETCH(QString, domain);
        QFETCH(QString, such_url);
        QFETCH(bool, gross);
        const suchmaschine::Treiber t = suchmaschine::aus_haendler(basis::Json::parse(text.toStdString()));
        QCOMPARE(t.domain, domain);
        QCOMPARE(t.such_url, such_url);
        QCOMPARE(t.grosshandel, gross);
        // No domain in these rows has a correction, so cookies and the browser flag must stay at
        // their defaults.
        QVERIFY(t.cookies.isEmpty());
        QVERIFY(!t.braucht_browser);
    }
};

QTEST_GUILESS_MAIN(TestTreiber)
#include "test_treiber.moc"

// The market run object as its callers build it: what it makes of its options, a start
// without term or retailers, a retailer without search address, and cancelling once.

#include "basis/text.h"
#include "basis/uhr.h"
#include "basis/url.h"
#include "bib/pumpen.h"
#include "bib/webtest.h"
#include "browser/seite.h"
#include "db/datenbank.h"
#include "kontoschutz/kontoschutz.h"
#include "marktlauf/marktlauf.h"
#include "sprache/sprache.h"

#include <QTemporaryDir>

#include <memory>

using marktlauf::Laufoptionen;
using marktlauf::Marktlauf;


namespace {

// Takes the literal as UTF-8, so expected texts with umlauts or "…" compare correctly as QString.
QString s(const char* t) { return QString::fromUtf8(t); }

// Keeps what a run emits, in order of arrival. The lambdas in verbinden() capture `this`, so a
// recorder must not be copied or moved once it is connected.
struct Aufzeichnung {
    QList<marktlauf::Shopergebnis> shops;
    QList<marktlauf::Zusammenfassung> enden;
    // Two numbers and the text shown with them, for example (1, 2, "1 von 2 Händlern geprüft")
    // once the first of two retailers is closed.
    QList<std::tuple<int, int, QString>> schritte;
    // Must be called before starten(), because a run can emit shop_fertig and even fertig before
    // starten() returns. The connections have no receiver object, so the lambdas run directly
    // inside the emit and the lists can be checked right after the call.
    void verbinden(Marktlauf& lauf) {
        QObject::connect(&lauf, &marktlauf::Lauf::shop_fertig, [this](const marktlauf::Shopergebnis& e) { shops << e; });
        QObject::connect(&lauf, &marktlauf::Lauf::fertig, [this](const marktlauf::Zusammenfassung& z) { enden << z; });
        QObject::connect(&lauf, &marktlauf::Lauf::fortschritt,
                         [this](int a, int b, const QString& t) { schritte << std::make_tuple(a, b, t); });
    }
};

}  // namespace

// Each test function, and each data row, runs between its own init() and cleanup(), so no stored
// search template carries over from one to the next.
class TestMarktlaufObjekt : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> ordner;
    // Its file lies inside `ordner`. Being declared after it, the database is also destroyed first
    // if the members go without cleanup().
    std::unique_ptr<db::Datenbank> datenbank;

private slots:
    // The kontoschutz object is reached through instanz() and not rebuilt per test, so it has to
    // be reset here; the new database alone would not do that.
    void init() {
        kontoschutz::instanz().vergessen();
        ordner = std::make_unique<QTemporaryDir>();
        datenbank = std::make_unique<db::Datenbank>(ordner->filePath(s("kelvaro.db")));
    }
    // The order matters: the database lets go of its file before QTemporaryDir deletes the
    // directory around it.
    void cleanup() {
        datenbank.reset();
        ordner.reset();
    }

    // The first five columns go into the options, the last three are what the run must make of
    // them.
    void optionen_data() {
        QTest::addColumn<QString>("begriff");
        QTest::addColumn<QString>("marke");
        QTest::addColumn<QString>("produkt");
        QTest::addColumn<QStringList>("varianten");
        QTest::addColumn<QStringList>("eigenschaften");
        QTest::addColumn<QString>("pflicht");
        QTest::addColumn<QStringList>("varianten_danach");
        QTest::addColumn<QStringList>("eigenschaften_danach");
        // Without variants the trimmed term becomes the only search variant, and without brand and
        // product it is also the `pflicht` value.
        QTest::newRow("nur begriff") << s("  Hafermilch  ") << QString() << QString() << QStringList() << QStringList()
                                     << s("Hafermilch") << QStringList{s("Hafermilch")} << QStringList();
        // Brand and product are both set and the brand wins, trimmed but with its capital letter
        // kept.
        QTest::newRow("marke zuerst") << s("Hafermilch") << s(" Oatly ") << s("Haferdrink Barista") << QStringList()
                                      << QStringList() << s("Oatly") << QStringList{s("Hafermilch")} << QStringList();
        // With the brand empty the product decides, ahead of the term: "Haferdrink Barista" yields
        // its last word in lower case, "barista".
        QTest::newRow("kopf des produkts") << s("Hafermilch") << QString() << s("Haferdrink Barista") << QStringList()
                                           << QStringList() << s("barista") << QStringList{s("Hafermilch")}
                                           << QStringList();
        // Only empty entries go; blanks-only entries and duplicates stay, untrimmed.
        QTest::newRow("leere varianten") << s("Milch") << QString() << QString()
                                         << QStringList{QString(), s("Milch 3,5%"), s(" "), s("Milch 3,5%"), QString()}
                                         << QStringList{s("vegan"), QString(), s("bio")} << s("Milch")
                                         << QStringList{s("Milch 3,5%"), s(" "), s("Milch 3,5%")}
                                         << QStringList{s("vegan"), s("bio")};
        // Two empty entries filter down to an empty list, which then falls back to the term just
        // as if no variants had been given. The fallback therefore has to come after the
        // filtering.
        QTest::newRow("alle varianten leer") << s(" Milch ") << QString() << QString() << QStringList{QString(), QString()}
                                             << QStringList() << s("Milch") << QStringList{s("Milch")} << QStringList();
    }
    // starten() is never called here: the getters must already give the settled values once the
    // run is constructed.
    void optionen() {
        QFETCH(QString, begriff);
        QFETCH(QString, marke);
        QFETCH(QString, produkt);
        QFETCH(QStringList, varianten);
        QFETCH(QStringList, eigenschaften);
        Laufoptionen o;
        o.begriff = begriff;
        o.marke = marke;
        o.produkt = produkt;
        o.suchvarianten = varianten;
        o.eigenschaften = eigenschaften;
        o.domains = {s("a.test")};
        Marktlauf lauf(*datenbank, o);
        QCOMPARE(lauf.begriff(), basis::trimmen(begriff));
        // QTEST compares with the named column of the current data row.
        QTEST(lauf.identitaet_daten().pflicht, "pflicht");
        QTEST(lauf.suchvarianten(), "varianten_danach");
        QTEST(lauf.eigenschaften(), "eigenschaften_danach");
    }

    // Negative times are raised to 0 rather than kept or refused, and an empty profile name
    // becomes "Standard".
    void zahlen_und_profil() {
        Laufoptionen o;
        o.begriff = s("Milch");
        o.domains = {s("a.test")};
        o.warte_ms = -5;
        o.pause_ms = -1;
        o.profil = QString();
        Marktlauf lauf(*datenbank, o);
        QCOMPARE(lauf.warte_ms(), 0);
        QCOMPARE(lauf.pause_ms(), 0);
        QCOMPARE(lauf.profil(), s("Standard"));
    }

    // Nothing to search: `fertig` before starten() returns, no retailer, no progress.
    void start_ohne_arbeit_data() {
        QTest::addColumn<QString>("begriff");
        QTest::addColumn<QStringList>("domains");
        // Each row lacks just one of the two things a run needs, so each check is tested on its
        // own.
        QTest::newRow("leerer begriff") << s("   ") << QStringList{s("a.test")};
        QTest::newRow("keine haendler") << s("Milch") << QStringList();
    }
    void start_ohne_arbeit() {
        QFETCH(QString, begriff);
        QFETCH(QStringList, domains);
        Laufoptionen o;
        o.begriff = begriff;
        o.domains = domains;
        Marktlauf lauf(*datenbank, o);
        Aufzeichnung a;
        a.verbinden(lauf);
        lauf.starten();
        // No event loop turns and no clock is advanced before this line, so the one `fertig` must
        // have come from inside starten().
        QCOMPARE(a.enden.size(), 1);
        QCOMPARE(a.enden.front().geprueft, 0);
        // Ending for lack of work does not count as cancelled.
        QVERIFY(!a.enden.front().abgebrochen);
        QVERIFY(a.shops.isEmpty());
        QVERIFY(a.schritte.isEmpty());
        // A cancel after the end changes nothing.
        lauf.abbrechen();
        QCOMPARE(a.enden.size(), 1);
    }

    // Retailers without search address and no web searches close at once, in order, on the
    // program's clock; the pause between them runs there too.
    void ohne_suchadresse() {
        // The run is not handed this clock; the clock works by existing. It is declared first so
        // that it is there before the run is built and outlives it.
        basis::TestUhr uhr;
        Laufoptionen o;
        o.begriff = s("Milch");
        o.domains = {s("unbekannt-a.test"), s("unbekannt-b.test")};
        // With web searches off and no template in the fresh database, nothing is left to search
        // with, hence `keine_suche` below.
        o.ueber_suchmaschine = false;
        o.pause_ms = 700;
        Marktlauf lauf(*datenbank, o);
        Aufzeichnung a;
        a.verbinden(lauf);
        lauf.starten();
        // The first retailer is closed inside starten(), before any time has passed.
        QCOMPARE(a.shops.size(), 1);
        QCOMPARE(a.shops.front().zustand, s("keine_suche"));
        QCOMPARE(a.shops.front().shop, s("unbekannt-a.test"));
        QCOMPARE(a.shops.front().grund, marktlauf::t_grund(s("keine_suche")));
        QVERIFY(!a.shops.front().grund.isEmpty());
        // Checks the exact edge of the pause: at 699 ms the second retailer is still waiting, at
        // 700 ms it closes.
        uhr.vorspulen(699);
        QCOMPARE(a.shops.size(), 1);
        uhr.vorspulen(1);
        QCOMPARE(a.shops.size(), 2);
        // The last retailer is followed by a pause as well, so `fertig` comes at 1400 ms and not
        // together with the second result.
        QVERIFY(a.enden.isEmpty());
        uhr.vorspulen(700);
        QCOMPARE(a.enden.size(), 1);
        const marktlauf::Zusammenfassung& z = a.enden.front();
        QCOMPARE(z.geprueft, 2);
        QCOMPARE(z.mit_treffern, 0);
        // Retailers that could not be searched are listed as without hits too, in the order of the
        // options.
        QCOMPARE(z.ohne_treffer, (QStringList{s("unbekannt-a.test"), s("unbekannt-b.test")}));
        // The opening text counts the retailer being worked on, from 1, while the later one counts
        // those already closed.
        QCOMPARE(std::get<2>(a.schritte.front()), s("unbekannt-a.test wird durchsucht … (1 von 2)"));
        QVERIFY(a.schritte.contains(std::make_tuple(1, 2, s("1 von 2 Händlern geprüft"))));
    }

    // One real retailer of the test web: its search page is loaded, settled on the program's
    // clock, read, priced and closed with its hits.
    void ein_haendler() {
        basis::TestUhr uhr;
        // The template must be stored before the run starts; it is what sets this retailer apart
        // from the ones that end in `keine_suche`.
        QVERIFY(datenbank->suchvorlage_speichern(
            s("such-shop.test"), basis::Json{{"such_url", "http://www.such-shop.test/suche.html?q={suche}"}}));
        Laufoptionen o;
        o.begriff = s("Milch");
        o.domains = {s("such-shop.test")};
        o.ueber_suchmaschine = false;
        o.warte_ms = 0;
        Marktlauf lauf(*datenbank, o);
        Aufzeichnung a;
        a.verbinden(lauf);
        // Unlike the runs without a search address, this one cannot finish inside starten(): the
        // page load needs the event loop, so the test has to pump until `fertig` arrives.
        lauf.starten();
        // The page loads in real time; every wait of the run is on the test clock.
        QVERIFY(testbib::pumpen(uhr, [&] { return !a.enden.isEmpty(); }, 30000, 100,
                                [&] { return lauf.seite()->isLoading(); }));
        QCOMPARE(a.enden.size(), 1);
        QCOMPARE(a.shops.size(), 1);
        const marktlauf::Shopergebnis& e = a.shops.front();
        QCOMPARE(e.zustand, s("ok"));
        // Also guards the front() call further down, which needs at least one hit; on failure the
        // retailer's own reason is printed.
        QVERIFY2(!e.treffer.empty(), qPrintable(e.grund));
        for (const marktlauf::Treffer& t : e.treffer) {
            QCOMPARE(marktlauf::feld(*t, "domain"), s("such-shop.test"));
            // The reader empties a script address; every address kept is the retailer's.
            const QString url = marktlauf::feld(*t, "url");
            QVERIFY2(url.isEmpty() || basis::url_host(url).endsWith(u"such-shop.test"),
                     basis::json_text(*t, basis::JsonStil::kompakt).c_str());
        }
        // The price is kept as text with a decimal point, and this hit must come first in the
        // list.
        QCOMPARE(marktlauf::feld(*e.treffer.front(), "preis"), s("1.29"));
    }

    // Cancelling during the pause: `fertig` at once, with the closed retailer only; the
    // pending pause ends nothing more, and a second cancel emits nothing.
    void abbrechen_einmal() {
        basis::TestUhr uhr;
        Laufoptionen o;
        o.begriff = s("Milch");
        o.domains = {s("unbekannt-a.test"), s("unbekannt-b.test"), s("unbekannt-c.test")};
        o.ueber_suchmaschine = false;
        Marktlauf lauf(*datenbank, o);
        Aufzeichnung a;
        a.verbinden(lauf);
        // The first retailer closes in here, so the cancel on the next line falls into the pause
        // before the second, leaving 1 of 3 checked.
        lauf.starten();
        lauf.abbrechen();
        QCOMPARE(a.enden.size(), 1);
        QVERIFY(a.enden.front().abgebrochen);
        QCOMPARE(a.enden.front().geprueft, 1);
        lauf.abbrechen();
        // Gives a pause still pending the time to run out; the counts below would grow if it
        // opened the next retailer or ended the run again.
        uhr.vorspulen(10000);
        QCOMPARE(a.enden.size(), 1);
        QCOMPARE(a.shops.size(), 1);
    }
};

// The class has Q_OBJECT in a .cpp file, so the moc output must be included after its definition.
KELVARO_WEBTEST_MAIN(TestMarktlaufObjekt)
#include "test_web_marktlauf_objekt.moc"

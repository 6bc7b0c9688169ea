// The account protection: retailer keys, block signals, spacing of page starts with a fixed
// random source, and pauses after a block page, all on the test clock.
#include "basis/uhr.h"
#include "kontoschutz/kontoschutz.h"

#include <QtTest>

#include <thread>
#include <vector>

using namespace kontoschutz;

// Every slot creates its own clock and its own protection, so no state passes between them. The
// clock is not handed over: the protection follows it while it is in scope, and time moves only
// through vorspulen. Addresses are reduced to a retailer key, and under that key reservieren hands
// out start slots as waiting times in milliseconds, while sperre_melden sets the pause that
// blockierung reports.
class TestKontoschutz : public QObject {
    Q_OBJECT

private slots:
    void schluessel_data() {
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<QString>("schluessel");
        QTest::newRow("www") << "https://www.mein-shop.de/p/1" << "mein-shop.de";
        QTest::newRow("unterdomain") << "https://shop.b.example.de/x" << "example.de";
        QTest::newRow("co.at") << "https://www.shop.co.at/a" << "shop.co.at";
        QTest::newRow("co.uk") << "http://a.b.shop.co.uk" << "shop.co.uk";
        // An ending that is not listed is treated as the shop's own name, so different shops under
        // com.br would share one key.
        QTest::newRow("com.br-nicht-gelistet") << "https://x.com.br/" << "com.br";
        QTest::newRow("port") << "https://www.shop.de:8443/p" << "shop.de";
        QTest::newRow("ohne-schema") << "  WWW.Shop.DE/artikel  " << "shop.de";
        QTest::newRow("ein-label") << "https://www.example/" << "example";
        QTest::newRow("punkte-aussen") << "https://.shop.de./" << "shop.de";
        QTest::newRow("nutzer") << "https://kunde:pw@www.shop.de/" << "shop.de";
        // Without a usable host the key is empty, and the tests below show that an empty key is
        // neither spaced nor paused.
        QTest::newRow("leer") << "   " << "";
        QTest::newRow("ohne-host") << "https:///pfad" << "";
        QTest::newRow("klammer-offen") << "https://[::1/x" << "";
    }
    void schluessel() {
        QFETCH(QString, adresse);
        QFETCH(QString, schluessel);
        QCOMPARE(haendler_schluessel(adresse), schluessel);
    }

    void sperrsignal_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("signal");
        QTest::newRow("sicherheitsabfrage") << "Sicherheitsabfrage des Händlers aktiv" << true;
        QTest::newRow("verweigert") << "Zugriff auf die Produktseite verweigert" << true;
        QTest::newRow("zugriffspruefung") << "Zugriffsprüfung des Händlers erforderlich – Seite öffnen" << true;
        // Case is ignored and any run of whitespace, including tab and no-break space, counts as a
        // single space.
        QTest::newRow("gross-und-leerraum") << "TOO   MANY\u00a0\tREQUESTS" << true;
        QTest::newRow("captcha") << "Bitte CAPTCHA lösen" << true;
        QTest::newRow("rate-limit") << "rate\nlimit exceeded" << true;
        QTest::newRow("vorlaeufig") << "Vorübergehend blockiert" << true;
        // Related words are not enough: a page called "Sicherheitsseite" is no signal, while
        // "Sicherheitsabfrage" is.
        QTest::newRow("sicherheitsseite") << "Sicherheitsseite erkannt" << false;
        QTest::newRow("sitzung") << "Anmeldung/Sitzung abgelaufen" << false;
        QTest::newRow("leer") << "" << false;
        // A hyphen is not whitespace, so the words joined by it do not match.
        QTest::newRow("getrennt") << "access-denied" << false;
    }
    void sperrsignal() {
        QFETCH(QString, text);
        QFETCH(bool, signal);
        QCOMPARE(ist_sperrsignal(text), signal);
    }

    void reservieren_mit_abstand_und_streuung() {
        basis::TestUhr uhr;
        LokalerKontoschutz schutz;
        QList<qint64> gefragt;
        // Replaces the random source: it notes the upper limit it was asked for and returns a
        // fixed 100, which makes each gap 1250 + 100 = 1350.
        schutz.zufall_setzen([&](qint64 bis) {
            gefragt << bis;
            return qint64(100);
        });
        QCOMPARE(schutz.reservieren("https://www.shop.de/a"), 0);
        // The second start of the same retailer waits for the first slot: 1250 + 100.
        QCOMPARE(schutz.reservieren("https://shop.de/b"), 1350);
        // Another retailer is not held up.
        QCOMPARE(schutz.reservieren("https://anderer.de/"), 0);
        uhr.vorspulen(400);
        // The third slot lies at 2 * 1350 = 2700 on the clock, of which 400 have already passed.
        // The host m.shop.de shares the key of shop.de.
        QCOMPARE(schutz.reservieren("https://m.shop.de/c"), 2700 - 400);
        // Each of the four reservations drew once, including those that could start immediately.
        QCOMPARE(gefragt, (QList<qint64>{350, 350, 350, 350}));
        // Long after the last slot a start is immediate again.
        uhr.vorspulen(10000);
        // The clock now stands at 10400, far beyond the last slot at 2700; unused time is not
        // saved up, so the next call waits the full 500 again.
        QCOMPARE(schutz.reservieren("https://shop.de/d", 500, 0), 0);
        QCOMPARE(schutz.reservieren("https://shop.de/d", 500, 0), 500);
        QCOMPARE(gefragt.size(), 4);  // no draw for a spread of 0
        // Negative values count as 0.
        QCOMPARE(schutz.reservieren("https://neu.de/", -5, -5), 0);
        QCOMPARE(schutz.reservieren("https://neu.de/", -5, -5), 0);
    }

    void reservieren_ohne_schluessel() {
        basis::TestUhr uhr;
        LokalerKontoschutz schutz;
        schutz.zufall_setzen([](qint64) { return qint64(0); });
        QCOMPARE(schutz.reservieren(""), 0);
        // If the empty key were treated as a retailer, this second call would have to wait 1250.
        QCOMPARE(schutz.reservieren(""), 0);
    }

    void streuung_im_bereich() {
        basis::TestUhr uhr;
        LokalerKontoschutz schutz;
        // The system source stays within [0, spread]; an injected source out of range is held to it.
        for (int i = 0; i < 50; ++i) {
            const qint64 warten = schutz.reservieren("https://shop.de/", 0, 3);
            // With no fixed gap the waits grow only by the draws, each between 0 and 3, so call
            // number i waits 3 * i at most: 0 for the first, 147 for the last.
            QVERIFY(warten >= 0 && warten <= 3 * i);
        }
        // Clears the slots taken in the loop, so the next reservation starts from an empty state.
        schutz.vergessen();
        schutz.zufall_setzen([](qint64 bis) { return bis * 10; });
        schutz.reservieren("https://shop.de/", 1000, 200);
        // The source answers 2000 when asked for up to 200; it is cut to 200, giving 1000 + 200.
        QCOMPARE(schutz.reservieren("https://shop.de/", 1000, 200), 1200);
    }

    void pause_nach_sperre() {
        basis::TestUhr uhr;
        LokalerKontoschutz schutz;
        // The pair holds the milliseconds left and the reason; zero with an empty text means not
        // blocked.
        QCOMPARE(schutz.blockierung("https://www.shop.de/"), (std::pair<qint64, QString>{0, QString()}));
        // No signal, or no retailer: nothing changes.
        QVERIFY(!schutz.sperre_melden("https://www.shop.de/", "Sicherheitsseite erkannt"));
        QVERIFY(!schutz.sperre_melden("", "captcha"));
        QCOMPARE(schutz.blockierung("https://www.shop.de/").first, 0);

        // Reported without a duration, the pause lasts 900000 ms, which is 15 minutes. It applies
        // to the whole retailer, and the reason is stored without its outer whitespace.
        QVERIFY(schutz.sperre_melden("https://www.shop.de/p/1", "  Sicherheitsabfrage des Händlers aktiv \n"));
        QCOMPARE(schutz.blockierung("https://shop.de/p/2"),
                 (std::pair<qint64, QString>{900000, QStringLiteral("Sicherheitsabfrage des Händlers aktiv")}));
        QCOMPARE(schutz.blockierung("https://anderer.de/").first, 0);
        uhr.vorspulen(899999);
        QCOMPARE(schutz.blockierung("https://shop.de/").first, 1);
        uhr.vorspulen(1);
        // The pause is over at exactly 900000, and the reason disappears with it.
        QCOMPARE(schutz.blockierung("https://shop.de/"), (std::pair<qint64, QString>{0, QString()}));
    }

    void pause_wird_verlaengert_nie_verkuerzt() {
        basis::TestUhr uhr;
        LokalerKontoschutz schutz;
        QVERIFY(schutz.sperre_melden("https://shop.de/", "captcha", 60000));
        uhr.vorspulen(1000);
        // A shorter report keeps the later end but takes the new reason.
        QVERIFY(schutz.sperre_melden("https://shop.de/", "Too many requests", 5000));
        // The first pause ends at 60000 and the clock stands at 1000, so 59000 remain; the second
        // report would have ended at 6000.
        QCOMPARE(schutz.blockierung("https://shop.de/"), (std::pair<qint64, QString>{59000, QStringLiteral("Too many requests")}));
        // A longer report renews the pause.
        QVERIFY(schutz.sperre_melden("https://shop.de/", "captcha", 120000));
        // Counted from the report: 1000 + 120000 = 121000, later than the old end at 60000.
        QCOMPARE(schutz.blockierung("https://shop.de/").first, 120000);
        // At least one second.
        QVERIFY(schutz.sperre_melden("https://kurz.de/", "captcha", 10));
        QCOMPARE(schutz.blockierung("https://kurz.de/").first, 1000);
        // After a pause ran out, a new one starts from now.
        uhr.vorspulen(1000);
        QCOMPARE(schutz.blockierung("https://kurz.de/").first, 0);
        QVERIFY(schutz.sperre_melden("https://kurz.de/", "captcha", 3000));
        QCOMPARE(schutz.blockierung("https://kurz.de/").first, 3000);
        schutz.vergessen();
        // The clock stands at 2000, so 119000 would still be left; the zero comes from vergessen
        // and not from time passing.
        QCOMPARE(schutz.blockierung("https://shop.de/").first, 0);
    }

    void reservierung_unabhaengig_von_pause() {
        basis::TestUhr uhr;
        LokalerKontoschutz schutz;
        schutz.zufall_setzen([](qint64) { return qint64(0); });
        QVERIFY(schutz.sperre_melden("https://shop.de/", "captcha"));
        // A pause does not delay reservations, so a caller has to ask blockierung as well before
        // opening a page.
        QCOMPARE(schutz.reservieren("https://shop.de/"), 0);
        QCOMPARE(schutz.blockierung("https://shop.de/").first, 900000);
    }

    void viele_threads() {
        basis::TestUhr uhr;
        LokalerKontoschutz schutz;
        schutz.zufall_setzen([](qint64) { return qint64(0); });
        std::vector<std::thread> faeden;
        // Sized before the threads start: each writes only its own 25 elements, f * 25 + i, so the
        // vector needs no lock and does not reallocate.
        std::vector<qint64> warten(8 * 25);
        for (int f = 0; f < 8; ++f)
            faeden.emplace_back([&, f] {
                for (int i = 0; i < 25; ++i) warten[f * 25 + i] = schutz.reservieren("https://shop.de/", 10, 0);
            });
        // All threads must have finished before the results are read.
        for (auto& f : faeden) f.join();
        // Every reservation got its own slot.
        std::sort(warten.begin(), warten.end());
        // The clock stands still, so 200 reservations 10 apart must give 0, 10, 20 up to 1990. A
        // slot handed out twice would break the sequence.
        for (std::size_t i = 0; i < warten.size(); ++i) QCOMPARE(warten[i], qint64(10 * i));
    }

    void eine_instanz() {
        // Compares addresses: both calls must return a reference to the same object, or callers
        // would not share slots and pauses.
        QCOMPARE(&instanz(), &instanz());
    }
};

QTEST_GUILESS_MAIN(TestKontoschutz)
#include "test_kontoschutz.moc"

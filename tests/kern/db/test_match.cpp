// Match decisions: the latest decision for a hit wins while its first title stays, scores are
// cut to whole numbers, a decision holds however the own number is written, reading and
// forgetting by retailer, and decisions outlive the sources of their own number.

#include "basis/fehler.h"
#include "basis/uhr.h"
#include "db/datenbank.h"

#include "bib/datenordner.h"
#include "bib/werte.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

using db::Datenbank;
using db::Wert;

// QTest carries the score column through the meta-type system as a std::optional<double>, so that
// "no score" can be a data row of its own.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

const QString SHOP_A = QStringLiteral("shop-a.test");
const QString SHOP_B = QStringLiteral("shop-b.test");
const QString HIT_1 = QStringLiteral("https://www.shop-a.test/p/1");
const QString HIT_2 = QStringLiteral("https://www.shop-a.test/p/2");
const QString HIT_B = QStringLiteral("https://shop-b.test/artikel/9");

using Karte = QMap<QString, QString>;

}  // namespace

// QTest uses one object for the whole run, so the state lives in pointers that init() fills and
// cleanup() empties around each test and each data row. No test sees the rows of another.
class TestMatch : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<Datenbank> db;

    // Reads a single number past the methods under test. If als_ganz yields nothing the result is
    // -1, which no caller expects; a fallback of 0 would let the checks for an empty table pass by
    // mistake.
    qint64 zahl(const char* sql) { return db::als_ganz(db->con.wert(QString::fromUtf8(sql))).value_or(-1); }
    // Reads the table itself, because match_entscheidungen returns only address and decision and
    // would hide extra rows, the stored form of the number, title, score and time.
    std::vector<db::Zeile> zeilen() {
        return db->con.abfrage(u"SELECT eigene_nummer, domain, url, entscheidung, titel, punkte, zeit "
                               u"FROM match_entscheidung ORDER BY rowid");
    }

private slots:
    // The database comes last, when folder and clock are in place. The clock starts at a fixed
    // time, so stored times can be compared as exact text.
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        uhr = std::make_unique<basis::TestUhr>(QDateTime(QDate(2026, 3, 1), QTime(8, 0, 5)));
        db = std::make_unique<Datenbank>();
    }
    // Takes down in the reverse order of init(): the database goes first, while its folder and
    // clock still exist.
    void cleanup() {
        db.reset();
        uhr.reset();
        ordner.reset();
    }

    void spaeter_entschieden_ersetzt_frueher() {
        db->match_merken(s("A-1"), SHOP_A, HIT_1, s("abgelehnt"), s("Erster Titel"), 40);
        // match_merken has to close its own transaction; the tests never commit after it.
        QVERIFY(!db->con.in_transaktion());
        // Milliseconds: 08:00:05 plus 90 s gives the 08:01:35 expected below, which shows that the
        // second decision also renews the time.
        uhr->vorspulen(90'000);
        db->match_merken(s("A-1"), SHOP_A, HIT_1, s("bestaetigt"), s("Zweiter Titel"), 91.5);

        const auto z = zeilen();
        QCOMPARE(z.size(), size_t(1));
        QCOMPARE(z[0]["entscheidung"], Wert(s("bestaetigt")));
        QCOMPARE(z[0]["punkte"], Wert(qint64(91)));
        QCOMPARE(z[0]["zeit"], Wert(s("2026-03-01T08:01:35")));
        QCOMPARE(z[0]["titel"], Wert(s("Erster Titel")));  // the title stored first stays
        QCOMPARE(db->match_entscheidungen(s("A-1"), SHOP_A), (Karte{{HIT_1, s("bestaetigt")}}));
    }

    void punkte_data() {
        QTest::addColumn<std::optional<double>>("punkte");
        QTest::addColumn<qint64>("gespeichert");
        QTest::newRow("bruch abgeschnitten") << std::optional<double>(87.9) << qint64(87);
        // Tells cutting from rounding down: -3.7 becomes -3, where rounding down would give -4.
        QTest::newRow("negativ zur null hin") << std::optional<double>(-3.7) << qint64(-3);
        // A missing score is stored as 0, so in the table it can't be told from a real score of 0.
        QTest::newRow("nichts") << std::optional<double>() << qint64(0);
        QTest::newRow("null") << std::optional<double>(0.0) << qint64(0);
        QTest::newRow("ganz") << std::optional<double>(42) << qint64(42);
    }
    void punkte() {
        QFETCH(std::optional<double>, punkte);
        QFETCH(qint64, gespeichert);
        db->match_merken(s("A-1"), SHOP_A, HIT_1, s("abgelehnt"), s("T"), punkte);
        QCOMPARE(db->con.wert(u"SELECT punkte FROM match_entscheidung"), Wert(gespeichert));
    }

    void unbrauchbare_punkte_schreiben_nichts_data() {
        QTest::addColumn<double>("punkte");
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("unendlich") << std::numeric_limits<double>::infinity();
        QTest::newRow("zu gross") << 1e30;
        // Below the smallest qint64, about -9.22e18, so there is no whole number to store. 1e30
        // fails the same way at the upper end.
        QTest::newRow("zu klein") << -1e19;
    }
    void unbrauchbare_punkte_schreiben_nichts() {
        QFETCH(double, punkte);
        // A valid decision goes in first, so that a partial write by the refused call would show
        // up as a changed decision or score.
        db->match_merken(s("A-1"), SHOP_A, HIT_1, s("abgelehnt"), s("T"), 10);
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler,
                                 db->match_merken(s("A-1"), SHOP_A, HIT_1, s("bestaetigt"), s("T"), punkte));
        // The exception must not leave a transaction open, or later writes on this connection
        // would fall into it.
        QVERIFY(!db->con.in_transaktion());
        QCOMPARE(db->match_entscheidungen(s("A-1")), (Karte{{HIT_1, s("abgelehnt")}}));
        QCOMPARE(zahl("SELECT punkte FROM match_entscheidung"), qint64(10));
    }

    // A rejected hit stays rejected however the own number is written, and a later decision
    // under another form replaces it instead of adding a second row.
    void nummer_in_anderer_schreibweise_data() {
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<QString>("gefragt");
        QTest::newRow("blanks und gross") << s(" ab-1 ") << s("AB-1");
        QTest::newRow("tab und zeilenende") << s("\tAb-1\n") << s("aB-1");
        // Needs full case folding, where "ß" becomes "ss": both forms fold to "strasse-7". Plain
        // lower-casing would keep "straße-7" apart.
        QTest::newRow("volle faltung") << s("Straße-7") << s("STRASSE-7");
        // The no-break space at the edge counts as a blank too, not just ASCII space, tab and line
        // end.
        QTest::newRow("geschuetztes leerzeichen") << s("\u00a0X-2") << s("x-2");
    }
    void nummer_in_anderer_schreibweise() {
        QFETCH(QString, gespeichert);
        QFETCH(QString, gefragt);
        db->match_merken(gespeichert, SHOP_A, HIT_1, s("abgelehnt"), s("Falscher Treffer"), 12);
        QCOMPARE(db->match_entscheidungen(gefragt, SHOP_A), (Karte{{HIT_1, s("abgelehnt")}}));
        QCOMPARE(db->match_entscheidungen(gefragt), (Karte{{HIT_1, s("abgelehnt")}}));

        db->match_merken(gefragt, SHOP_A, HIT_1, s("bestaetigt"), s("Neuer Titel"), 80);
        const auto z = zeilen();
        QCOMPARE(z.size(), size_t(1));
        QCOMPARE(z[0]["eigene_nummer"], Wert(gespeichert));  // the first form stays
        QCOMPARE(z[0]["entscheidung"], Wert(s("bestaetigt")));
        QCOMPARE(z[0]["titel"], Wert(s("Falscher Treffer")));

        // Forgetting must match by the same folding as reading, since the row still holds the
        // first form.
        db->match_vergessen(gefragt, SHOP_A);
        QCOMPARE(zahl("SELECT COUNT(*) FROM match_entscheidung"), qint64(0));
    }

    void andere_nummern_bleiben_getrennt() {
        // The same address decided for two own numbers: two rows, each with its own decision.
        db->match_merken(s("AB-1"), SHOP_A, HIT_1, s("abgelehnt"));
        // "AB-10" starts with "AB-1", which would catch a comparison by prefix; "AB 1" below shows
        // that blanks inside a number count and are not dropped or equated with the hyphen.
        db->match_merken(s("AB-10"), SHOP_A, HIT_1, s("bestaetigt"));
        db->match_merken(s("AB 1"), SHOP_A, HIT_1, s("bestaetigt"));
        QCOMPARE(zahl("SELECT COUNT(*) FROM match_entscheidung"), qint64(3));
        QCOMPARE(db->match_entscheidungen(s("ab-1")), (Karte{{HIT_1, s("abgelehnt")}}));
        QCOMPARE(db->match_entscheidungen(s("AB-10")), (Karte{{HIT_1, s("bestaetigt")}}));
        db->match_vergessen(s("AB-1"));
        QCOMPARE(zahl("SELECT COUNT(*) FROM match_entscheidung"), qint64(2));
    }

    // Rows of several forms of one number (left by older versions) are read as one decision,
    // the latest, and the next decision reaches all of them.
    void mehrere_schreibweisen_im_bestand() {
        // Inserted by SQL because match_merken would update the first row instead of adding a
        // second. The newer decision is inserted first, so taking the last row inserted would give
        // the wrong answer; the time has to decide.
        db->con.ausfuehren(u"INSERT INTO match_entscheidung (eigene_nummer, domain, url, entscheidung, titel, zeit) "
                           u"VALUES ('ab-1', ?, ?, 'bestaetigt', 'neu', '2026-02-02T10:00:00'), "
                           u"('AB-1', ?, ?, 'abgelehnt', 'alt', '2026-02-01T10:00:00')",
                           {SHOP_A, HIT_1, SHOP_A, HIT_1});
        db->con.commit();
        QCOMPARE(db->match_entscheidungen(s("Ab-1"), SHOP_A), (Karte{{HIT_1, s("bestaetigt")}}));

        // The trailing blank makes this a third form that equals neither stored one, yet it must
        // update both rows and add none.
        db->match_merken(s("AB-1 "), SHOP_A, HIT_1, s("abgelehnt"), s("x"), 5);
        QCOMPARE(zahl("SELECT COUNT(*) FROM match_entscheidung"), qint64(2));
        QCOMPARE(zahl("SELECT COUNT(*) FROM match_entscheidung WHERE entscheidung = 'abgelehnt' AND punkte = 5"),
                 qint64(2));
        QCOMPARE(db->match_entscheidungen(s("ab-1"), SHOP_A), (Karte{{HIT_1, s("abgelehnt")}}));
    }

    void nach_haendler_lesen_und_vergessen() {
        db->match_merken(s("A-1"), SHOP_A, HIT_1, s("abgelehnt"));
        db->match_merken(s("A-1"), SHOP_A, HIT_2, s("bestaetigt"));
        db->match_merken(s("A-1"), SHOP_B, HIT_B, s("abgelehnt"));
        // Same address and shop as a decision of A-1, but the opposite verdict, to show at the end
        // that forgetting A-1 leaves other numbers alone.
        db->match_merken(s("B-2"), SHOP_A, HIT_1, s("bestaetigt"));

        const Karte alle{{HIT_1, s("abgelehnt")}, {HIT_2, s("bestaetigt")}, {HIT_B, s("abgelehnt")}};
        QCOMPARE(db->match_entscheidungen(s("A-1")), alle);
        // An empty domain means no filter, just like leaving the argument out.
        QCOMPARE(db->match_entscheidungen(s("A-1"), s("")), alle);
        QCOMPARE(db->match_entscheidungen(s("A-1"), SHOP_B), (Karte{{HIT_B, s("abgelehnt")}}));
        QCOMPARE(db->match_entscheidungen(s("A-1"), s("www.shop-b.test")), Karte{});
        QCOMPARE(db->match_entscheidungen(s("C-3")), Karte{});

        db->match_vergessen(s("A-1"), SHOP_A);
        QVERIFY(!db->con.in_transaktion());
        QCOMPARE(db->match_entscheidungen(s("A-1")), (Karte{{HIT_B, s("abgelehnt")}}));
        // Here too the empty domain means all retailers, so this deletes whatever is left for the
        // number.
        db->match_vergessen(s("A-1"), s(""));
        QCOMPARE(db->match_entscheidungen(s("A-1")), Karte{});
        db->match_vergessen(s("A-1"));  // nothing left: no error
        QCOMPARE(db->match_entscheidungen(s("B-2")), (Karte{{HIT_1, s("bestaetigt")}}));
    }

    void entscheidungen_ueberdauern_quellen() {
        Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s("A-1");
        neu.url = HIT_1;
        const qint64 id = db->artikel_anlegen(neu);
        db->match_merken(s("A-1"), SHOP_A, HIT_1, s("bestaetigt"), s("T"), 90);
        // Removes the only source of A-1. The decision must survive, because it hangs on the own
        // number and not on the id of the source.
        db->artikel_loeschen(id);
        QCOMPARE(db->match_entscheidungen(s("A-1")), (Karte{{HIT_1, s("bestaetigt")}}));
    }
};

// Runs without a GUI application, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestMatch)
#include "test_match.moc"

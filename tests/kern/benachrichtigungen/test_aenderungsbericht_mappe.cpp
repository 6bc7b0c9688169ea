// The Excel change report read back from its bytes: the head rows, one row per event in the
// order of the returned list with links, formats and the formula-looking name kept as text,
// the empty report, the threshold and article choice, the reliability sheet and its period
// in calendar days, and the English texts.
#include "basis/uhr.h"
#include "benachrichtigungen/aenderungsbericht_mappe.h"
#include "bib/auswertungen_fixture.h"
#include "bib/datenordner.h"
#include "bib/mappe_lesen.h"
#include "sprache/sprache.h"

#include <QtTest>

#include <memory>

using namespace testfixture;
using benachrichtigungen::excel_erstellen;

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

QDateTime zeit(const char* text) { return QDateTime::fromString(s(text), Qt::ISODate); }

QStringList nummern(const std::vector<benachrichtigungen::Preisereignis>& ev) {
    QStringList aus;
    for (const auto& e : ev) aus << e.eigene_nummer;
    return aus;
}

// The report's sources, read within the last three days before JETZT:
//   N-1 "=1+2", important, own price 1.25, a link with "&": 2.00 -> 2.50 (+25 %)
//   N-2 without address or own price: 4.00 -> 3.00 (-25 %)
//   N-3 with an ftp address: 1.00 -> 1.10 (+10 %)
//   N-4: 1.00 -> 1.02 (+2 %), then a "prüfen" and a failed reading
//   N-5 active without readings; N-6 inactive with a change.
void fuellen_bericht(db::Datenbank& db) {
    const db::Wert nichts;
    const qint64 a = quelle(db, "N-1", "=1+2", "Obst", "https://www.shop-a.test/p/1?x=1&y=2", "", 1, 1.25, 2.5, 1);
    lesung(db, a, vor_tagen(3), 2.00);
    lesung(db, a, vor_tagen(1), 2.50);
    const qint64 b = quelle(db, "N-2", "Birnen", "Obst", "", "", 1, nichts, 3.0);
    lesung(db, b, vor_tagen(3), 4.00);
    lesung(db, b, vor_tagen(2), 3.00);
    const qint64 c = quelle(db, "N-3", "Kiwi", "Exoten", "ftp://x.test/k", "", 1, 0.99, 1.1);
    lesung(db, c, vor_tagen(3), 1.00);
    lesung(db, c, vor_tagen(1), 1.10);
    const qint64 d = quelle(db, "N-4", "Mango", "Exoten", "https://www.shop-b.test/m", "", 1, nichts, 1.02);
    lesung(db, d, vor_tagen(3), 1.00);
    lesung(db, d, vor_tagen(2), 1.02);
    lesung(db, d, vor_tagen(1), 5.00, "prüfen");
    lesung(db, d, vor_tagen(1, 1), nichts, "Preis nicht gefunden");
    quelle(db, "N-5", "Leer", "Obst", "https://www.shop-a.test/p/5", "", 1, nichts, nichts);
    const qint64 f = quelle(db, "N-6", "Alt", "Obst", "https://www.shop-a.test/p/6", "", 0, nichts, 2.0);
    lesung(db, f, vor_tagen(3), 1.00);
    lesung(db, f, vor_tagen(1), 2.00);
    db.con.commit();
}

}  // namespace

class TestAenderungsberichtMappe : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<db::Datenbank> db;

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        uhr = std::make_unique<basis::TestUhr>(JETZT);
        db = std::make_unique<db::Datenbank>();
    }
    void cleanup() {
        sprache::waehlen(s("de"));
        db.reset();
        uhr.reset();
        ordner.reset();
    }

    void ereignisse_als_zeilen() {
        fuellen_bericht(*db);
        const auto bericht = excel_erstellen(*db, JETZT.addDays(-7), JETZT, 5.0, false);
        QCOMPARE(nummern(bericht.ereignisse), (QStringList{s("N-1"), s("N-2"), s("N-3")}));
        const testbib::Gelesen m = testbib::mappe_lesen(bericht.xlsx);
        QCOMPARE(m.fehler, QString());
        QCOMPARE(m.titel(), (QStringList{s("Preisänderungen"), s("Zuverlässigkeit")}));
        const testbib::Gelesenes_blatt& b = m.blaetter.at(0);

        QCOMPARE(b.zeile(1, 5), (QStringList{s("Kelvaro Preisänderungen"), "", "", "", ""}));
        QCOMPARE(b.zeile(2, 5), (QStringList{s("Zeitraum"), s("23.06.2026 12:00"), s("bis"), s("30.06.2026 12:00"), ""}));
        QCOMPARE(b.zelle(s("B3")).zahl, std::optional<double>(0.05));
        QCOMPARE(b.zelle(s("B3")).stil.zahlformat, s("0.0%"));
        QCOMPARE(b.zeile(4, 3), (QStringList{s("Artikelauswahl"), s("Alle Artikel"), ""}));
        for (const char* ref : {"A1", "A2", "B2", "A3", "A4", "B4"}) {
            QVERIFY(!b.zelle(s(ref)).stil.fett);
            QCOMPARE(b.zelle(s(ref)).stil.fuellung, QString());
        }
        QVERIFY(b.zeile(5, 11).join(QString()).isEmpty());
        QCOMPARE(b.zeile(6, 12), (QStringList{s("Zeitpunkt"), s("Eigene Nr."), s("Bezeichnung"), s("Bereich"),
                                              s("Händler"), s("Vorher"), s("Jetzt"), s("Änderung"), s("Änderung %"),
                                              s("Eigener VK"), s("Priorisiert"), ""}));
        for (char c = 'A'; c <= 'K'; ++c) {
            const testbib::Stil st = b.zelle(QString(QChar(c)) + u'6').stil;
            QVERIFY(st.fett);
            QCOMPARE(st.schriftfarbe, s("FFFFFFFF"));
            QCOMPARE(st.fuellung, s("FF0B62D4"));
        }

        // N-1: every column; the name that reads like a sum is a text, not a formula.
        QCOMPARE(b.zeile(7, 11), (QStringList{vor_tagen(1), s("N-1"), s("=1+2"), s("Obst"), s("shop-a.test"), s("2.0"),
                                              s("2.5"), s("0.5"), s("0.25"), s("1.25"), s("Ja")}));
        QVERIFY(b.zelle(s("C7")).ist_text);
        QVERIFY(!b.zelle(s("C7")).formel);
        QVERIFY(b.zelle(s("A7")).ist_text);
        for (const char* ref : {"F7", "G7", "H7", "J7"}) QCOMPARE(b.zelle(s(ref)).stil.zahlformat, s("#,##0.00 \"€\""));
        QCOMPARE(b.zelle(s("I7")).stil.zahlformat, s("0.0%"));
        QCOMPARE(b.links.at(s("E7")).ziel, s("https://www.shop-a.test/p/1?x=1&y=2"));
        QCOMPARE(b.links.at(s("E7")).modus, s("External"));
        const testbib::Stil link = b.zelle(s("E7")).stil;
        QVERIFY(link.unterstrichen);
        QVERIFY(!link.fett);
        QCOMPARE(link.schriftfarbe, s("FF0563C1"));

        // N-2 without address: a plain retailer cell; no own price: an empty cell that still
        // carries the currency format.
        QCOMPARE(b.zeile(8, 11), (QStringList{vor_tagen(2), s("N-2"), s("Birnen"), s("Obst"), "", s("4.0"), s("3.0"),
                                              s("-1.0"), s("-0.25"), "", s("Nein")}));
        QVERIFY(b.zelle(s("J8")).gibt_es);
        QVERIFY(!b.zelle(s("J8")).zahl);
        QCOMPARE(b.zelle(s("J8")).stil.zahlformat, s("#,##0.00 \"€\""));
        // N-3 with an address that is no web address: plain text in the default font.
        QCOMPARE(b.zelle(s("E9")).text, s("x.test"));
        QVERIFY(!b.zelle(s("E9")).stil.unterstrichen);
        QCOMPARE(b.zelle(s("E9")).stil.schriftfarbe, QString());
        QCOMPARE(b.links.size(), std::size_t(1));

        QCOMPARE(b.letzte_zeile, 9);
        QCOMPARE(b.fixiert, s("A7"));
        QCOMPARE(b.fixiert_zeilen, 6);
        QCOMPARE(b.fixiert_spalten, 0);
        QCOMPARE(b.filter, s("A6:K9"));
        const QList<double> breiten{19, 16, 32, 20, 25, 13, 13, 13, 14, 13, 13};
        QCOMPARE(int(b.breiten.size()), breiten.size());
        // Stored with the cell padding added: a little more than the characters asked for.
        for (int c = 0; c < breiten.size(); ++c) {
            QVERIFY2(b.breiten.at(c + 1) > breiten[c] && b.breiten.at(c + 1) < breiten[c] + 1, qPrintable(QString::number(c)));
        }

        // The reliability of the last eight days over the active sources.
        const testbib::Gelesenes_blatt& z = m.blaetter.at(1);
        QCOMPARE(z.zeile(1, 2), (QStringList{s("Kennzahl"), s("Wert")}));
        QVERIFY(z.zelle(s("A1")).stil.fett && z.zelle(s("B1")).stil.fett);
        QCOMPARE(z.zelle(s("B1")).stil.fuellung, s("FF0B62D4"));
        QCOMPARE(z.zeile(2, 2), (QStringList{s("Abfrageversuche"), s("10.0")}));
        QCOMPARE(z.zeile(3, 2), (QStringList{s("Erfolgreich"), s("8.0")}));
        QCOMPARE(z.zeile(4, 2), (QStringList{s("Plausibilität prüfen"), s("1.0")}));
        QCOMPARE(z.zeile(5, 2), (QStringList{s("Fehler"), s("1.0")}));
        QCOMPARE(z.zeile(6, 2), (QStringList{s("Erfolgsquote"), s("80.0")}));
        QCOMPARE(z.zeile(7, 2), (QStringList{s("Artikel ohne Abfrage"), s("1.0")}));
        QCOMPARE(z.zelle(s("B6")).stil.zahlformat, QString());
        QCOMPARE(z.letzte_zeile, 7);
        QCOMPARE(z.fixiert, QString());
        QCOMPARE(z.filter, QString());
        QCOMPARE(int(z.breiten.size()), 2);
        QVERIFY(z.breiten.at(1) > 28 && z.breiten.at(1) < 29);
        QVERIFY(z.breiten.at(2) > 16 && z.breiten.at(2) < 17);
    }

    // A name and an address with characters XML 1.0 cannot hold (as a page may bring them):
    // the report still parses, the name carries the workbook escape, the link target the
    // characters percent-encoded.
    void fremde_zeichen() {
        fuellen_bericht(*db);
        db->con.ausfuehren(u"UPDATE artikel SET bezeichnung = ?, url = ? WHERE eigene_nummer = 'N-1'",
                           {s("Äpfel") + QChar(0xFFFE) + s("\x02"), s("https://www.shop-a.test/p/1?x=") + QChar(0xFFFF)});
        db->con.commit();
        const auto bericht = excel_erstellen(*db, JETZT.addDays(-7), JETZT, 5.0, false);
        const testbib::Gelesen m = testbib::mappe_lesen(bericht.xlsx);
        QCOMPARE(m.fehler, QString());
        const testbib::Gelesenes_blatt& b = m.blaetter.at(0);
        QCOMPARE(b.zelle(s("B7")).text, s("N-1"));
        QCOMPARE(b.zelle(s("C7")).text, s("Äpfel_xFFFE__x0002_"));
        QCOMPARE(b.zelle(s("E7")).text, s("shop-a.test"));
        QCOMPARE(b.links.at(s("E7")).ziel, s("https://www.shop-a.test/p/1?x=%EF%BF%BF"));
    }

    void auswahl_data() {
        QTest::addColumn<double>("schwelle");
        QTest::addColumn<bool>("nur_wichtige");
        QTest::addColumn<double>("b3");
        QTest::addColumn<QString>("b4");
        QTest::addColumn<QStringList>("nummern");
        // Threshold 0 lists every change above 0.0001, N-4's 2 % too.
        QTest::newRow("null") << 0.0 << false << 0.0 << s("Alle Artikel")
                              << QStringList{s("N-1"), s("N-2"), s("N-3"), s("N-4")};
        // A change exactly at the threshold stays.
        QTest::newRow("grenze") << 10.0 << false << 0.1 << s("Alle Artikel") << QStringList{s("N-1"), s("N-2"), s("N-3")};
        QTest::newRow("ueber grenze") << 10.5 << false << 0.105 << s("Alle Artikel") << QStringList{s("N-1"), s("N-2")};
        QTest::newRow("nur wichtige") << 5.0 << true << 0.05 << s("Nur priorisierte Artikel") << QStringList{s("N-1")};
    }
    void auswahl() {
        QFETCH(double, schwelle);
        QFETCH(bool, nur_wichtige);
        QFETCH(double, b3);
        QFETCH(QString, b4);
        QFETCH(QStringList, nummern);
        fuellen_bericht(*db);
        const auto bericht = excel_erstellen(*db, JETZT.addDays(-7), JETZT, schwelle, nur_wichtige);
        QCOMPARE(::nummern(bericht.ereignisse), nummern);
        const testbib::Gelesen m = testbib::mappe_lesen(bericht.xlsx);
        QCOMPARE(m.fehler, QString());
        const testbib::Gelesenes_blatt& b = m.blaetter.at(0);
        QCOMPARE(b.zelle(s("B3")).zahl, std::optional<double>(b3));
        QCOMPARE(b.zelle(s("B4")).text, b4);
        QStringList zeilen;
        for (int r = 7; r <= b.letzte_zeile; ++r) zeilen << b.zelle(s("B%1").arg(r)).text;
        QCOMPARE(zeilen, nummern);
        QCOMPARE(b.filter, s("A6:K%1").arg(6 + nummern.size()));
    }

    // Nothing in the period and no reading at all: the head and the styled header row, frozen
    // and filtered, and an empty list; the success quote cell stays empty.
    void ohne_ereignisse() {
        quelle(*db, "N-5", "Leer", "Obst", "https://www.shop-a.test/p/5", "", 1, db::Wert(), db::Wert());
        quelle(*db, "N-7", "Auch leer", "Obst", "https://www.shop-a.test/p/7", "", 1, db::Wert(), db::Wert());
        db->con.commit();
        const auto bericht = excel_erstellen(*db, JETZT.addDays(-1), JETZT, 5.0, false);
        QVERIFY(bericht.ereignisse.empty());
        const testbib::Gelesen m = testbib::mappe_lesen(bericht.xlsx);
        QCOMPARE(m.fehler, QString());
        const testbib::Gelesenes_blatt& b = m.blaetter.at(0);
        QCOMPARE(b.letzte_zeile, 6);
        QCOMPARE(b.zelle(s("K6")).text, s("Priorisiert"));
        QVERIFY(b.zelle(s("K6")).stil.fett);
        QCOMPARE(b.fixiert, s("A7"));
        QCOMPARE(b.filter, s("A6:K6"));
        const testbib::Gelesenes_blatt& z = m.blaetter.at(1);
        for (int r = 2; r <= 5; ++r) QCOMPARE(z.zelle(s("B%1").arg(r)).zahl, std::optional<double>(0.0));
        QVERIFY(!z.zelle(s("B6")).zahl);
        QCOMPARE(z.zelle(s("A6")).text, s("Erfolgsquote"));
        QCOMPARE(z.zelle(s("B7")).zahl, std::optional<double>(2.0));
    }

    // The key figures cover whole calendar days from the date of `seit` to that of `bis`,
    // counted back from now: readings 12 h, 36 h and 7.5 days ago tell how far.
    void zuverlaessigkeit_tage_data() {
        QTest::addColumn<QDateTime>("seit");
        QTest::addColumn<QDateTime>("bis");
        QTest::addColumn<double>("versuche");
        QTest::newRow("ein tag") << zeit("2026-06-30T08:00:00") << zeit("2026-06-30T12:00:00") << 1.0;
        QTest::newRow("ueber mitternacht") << zeit("2026-06-29T23:00:00") << zeit("2026-06-30T00:10:00") << 2.0;
        QTest::newRow("sieben tage") << zeit("2026-06-23T12:00:00") << zeit("2026-06-30T12:00:00") << 3.0;
        QTest::newRow("verkehrt mindestens einer") << zeit("2026-06-30T12:00:00") << zeit("2026-06-28T12:00:00") << 1.0;
    }
    void zuverlaessigkeit_tage() {
        QFETCH(QDateTime, seit);
        QFETCH(QDateTime, bis);
        QFETCH(double, versuche);
        const qint64 a = quelle(*db, "N-1", "Äpfel", "Obst", "https://www.shop-a.test/p/1", "", 1, db::Wert(), 1.0);
        lesung(*db, a, JETZT.addSecs(-12 * 3600).toString(Qt::ISODate), 1.0);
        lesung(*db, a, JETZT.addSecs(-36 * 3600).toString(Qt::ISODate), 1.0);
        lesung(*db, a, JETZT.addSecs(-180 * 3600).toString(Qt::ISODate), 1.0);
        db->con.commit();
        const testbib::Gelesen m = testbib::mappe_lesen(excel_erstellen(*db, seit, bis, 5.0, false).xlsx);
        QCOMPARE(m.fehler, QString());
        QCOMPARE(m.blaetter.at(1).zelle(s("B2")).zahl, std::optional<double>(versuche));
    }

    void englisch() {
        fuellen_bericht(*db);
        QCOMPARE(sprache::waehlen(s("en")), s("en"));
        const auto bericht = excel_erstellen(*db, JETZT.addDays(-7), JETZT, 5.0, true);
        const testbib::Gelesen m = testbib::mappe_lesen(bericht.xlsx);
        QCOMPARE(m.titel(), (QStringList{s("Price changes"), s("Reliability")}));
        const testbib::Gelesenes_blatt& b = m.blaetter.at(0);
        QCOMPARE(b.zeile(1, 1), QStringList{s("Kelvaro price changes")});
        // The period's ends in the English date form, as every time on screen.
        QCOMPARE(b.zeile(2, 4), (QStringList{s("Period"), s("2026-06-23 12:00"), s("to"), s("2026-06-30 12:00")}));
        QCOMPARE(b.zeile(4, 2), (QStringList{s("Article selection"), s("Prioritised articles only")}));
        QCOMPARE(b.zeile(6, 11), (QStringList{s("Time"), s("Own no."), s("Description"), s("Area"), s("Retailer"),
                                              s("Previous"), s("Now"), s("Change"), s("Change %"), s("Own price"),
                                              s("Prioritised")}));
        QCOMPARE(b.zelle(s("K7")).text, s("Yes"));
        QCOMPARE(m.blaetter.at(1).zeile(1, 2), (QStringList{s("Key figure"), s("Value")}));
        QCOMPARE(m.blaetter.at(1).zelle(s("A7")).text, s("Articles without a check"));
    }
};

QTEST_MAIN(TestAenderungsberichtMappe)
#include "test_aenderungsbericht_mappe.moc"

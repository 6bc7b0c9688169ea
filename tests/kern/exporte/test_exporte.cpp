// The export writers: the bytes of the three CSV kinds, the workbooks as Excel reads them
// back, the evaluation sheet's figures, the change lines of a run's end, the automatic export
// and the mail report's due rule.
#include "basis/mappe.h"
#include "basis/uhr.h"
#include "benachrichtigungen/mailbericht.h"
#include "db/datenbank.h"
#include "exporte/exportdaten.h"
#include "exporte/schreiber.h"
#include "importieren/eintraege.h"
#include "importieren/leser.h"
#include "sprache/sprache.h"
#include "bib/dateigrenze.h"
#include "bib/datenordner.h"
#include "bib/mappe_lesen.h"
#include "bib/sprache.h"
#include "bib/werte.h"
#include "bib/zeile_einfuegen.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QUuid>

#include <quazip.h>
#include <quazipfile.h>

#include <memory>

#include <cerrno>

using db::Benannt;
using db::Datenbank;
using db::Wert;

// Lets the data tables carry a whole set of named column values as one test column:
// maschinen_zeilen_data and exportdaten_woerter_data put a Benannt in a row and the test fetches
// it back by type. The macro has to stand outside any namespace, before the first use of the type
// as a column.
Q_DECLARE_METATYPE(db::Benannt)

namespace {

// Decodes the literal as UTF-8, so umlauts, the euro sign and the arrows in expected texts arrive
// as single characters. `s("")` is an empty text, which the tables keep apart from `Wert()`, a
// value that is nothing at all.
QString s(const char* text) { return QString::fromUtf8(text); }

// Reads the raw bytes, without text mode, so CR LF and the byte order mark can be compared exactly
// on each platform. A file that cannot be opened gives an empty array, the same as an empty file;
// a comparison with expected bytes then fails with a plain difference.
QByteArray lesen(const QString& pfad) {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One entry of a ZIP package.
QByteArray eintrag(const QString& pfad, const QString& name) {
    // A missing package, a missing entry and an entry that does not open all end in an empty
    // array. A check that something is absent from an entry therefore holds for a missing entry
    // too, and needs a second check for something that must be present, as texte_bleiben_texte has
    // it.
    QuaZip zip(pfad);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(name)) return {};
    QuaZipFile datei(&zip);
    if (!datei.open(QIODevice::ReadOnly)) return {};
    return datei.readAll();
}

// A workbook file as Excel reads it.
testbib::Gelesen mappe_aus(const QString& pfad) { return testbib::mappe_lesen(lesen(pfad)); }

// The width Excel stores for a column width in characters (libxlsxwriter adds the padding).
double breite_gespeichert(double zeichen) { return std::floor((zeichen * 7.0 + 5.0) / 7.0 * 256.0) / 256.0; }

}  // namespace

// Each test fills the database through `quelle`, `geaendert` and `feld`, runs one writer into the
// temporary folder and reads the file back. QtTest calls `init` and `cleanup` around each test,
// and around each single row of a `_data` table, so no row sees the sources or files of another
// and the row order of a table does not matter.
class TestExporte : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // Declared after `ordner`, so that it is also destroyed before the folder if the object goes
    // away without `cleanup`.
    std::unique_ptr<Datenbank> db;

    // Inserts one row into `artikel` and returns its id, which `feld` needs. The number and the
    // address given as parameters replace entries of the same name in `werte`; they are passed on
    // unchanged, so a test can store spellings such as " ab-1" with its blank.
    qint64 quelle(const QString& nummer, const QString& url, Benannt werte = {}) {
        werte[s("eigene_nummer")] = nummer;
        werte[s("url")] = url;
        const std::pair<const char*, Wert> vorgaben[] = {{"mwst_auto", qint64(0)},
                                                         {"mwst_satz", 19.0},
                                                         {"vk_preisbasis", s("brutto")},
                                                         {"quell_preisbasis", s("brutto")}};
        // A default goes in only where the caller gave nothing, so a test can set one price basis
        // to "netto" and still get "brutto" for the other. The "19,00" that voll_csv_bytes expects
        // under "MwSt. %" comes from here.
        for (const auto& [name, wert] : vorgaben)
            if (!werte.finden(s(name))) werte[s(name)] = wert;
        const qint64 id = testbib::zeile_einfuegen(db->con, QStringLiteral("artikel"), werte);
        // Each source is committed by itself. `feld` does not commit, so the tests that add fields
        // commit once after the last of them.
        db->con.commit();
        return id;
    }
    // A changed source: previous and current price, good reading.
    qint64 geaendert(const QString& nummer, const QString& url, double vorher, double jetzt, Benannt werte = {}) {
        // The two prices and the mark are written over whatever `werte` holds, while the status is
        // only a default: auswertungsblatt passes "neu" and keeps it, other callers get "ok". A
        // test that needs the mark without a previous price has to call `quelle` itself, as
        // aenderungsbericht does for N5.
        werte[s("vorheriger_preis")] = vorher;
        werte[s("letzter_preis")] = jetzt;
        werte[s("geaendert")] = qint64(1);
        if (!werte.finden(s("letzter_status"))) werte[s("letzter_status")] = s("ok");
        return quelle(nummer, url, werte);
    }
    // Only joins the name to the test's folder and creates nothing, so a name with a subfolder
    // that does not exist is a valid way to provoke a failing write.
    QString pfad(const QString& name) const { return QDir(ordner->pfad()).filePath(name); }
    // A field of source `id` with its last text and number.
    void feld(qint64 id, const char* name, bool preis, const char* wert, Wert zahl = {}) {
        // The text and the number are stored side by side and need not agree. Without `zahl` the
        // number is nothing, which is how a price field with a marker or with tier texts is built.
        // The source must have been inserted first, since its id is stored in the row.
        testbib::zeile_einfuegen(db->con, s("feld"),
                                 {{s("artikel_id"), id}, {s("name"), s(name)}, {s("ist_preis"), qint64(preis)},
                                  {s("letzter_wert"), s(wert)}, {s("letzte_zahl"), zahl}});
    }

private slots:
    void init() {
        // The folder is made before the database and, in `cleanup`, removed after it.
        ordner = std::make_unique<testbib::Datenordner>();
        db = std::make_unique<Datenbank>();
    }
    void cleanup() {
        // The database goes first, so that it does not outlive the folder the test works in.
        db.reset();
        ordner.reset();
    }

    // The number form of the machine-readable CSV: a point as decimal sign, no thousands
    // separator, at most four decimals and no trailing zeros. Whatever is not a number in that
    // form becomes an empty text, not a zero.
    void zahl_data() {
        QTest::addColumn<Wert>("wert");
        QTest::addColumn<QString>("text");
        QTest::newRow("nichts") << Wert() << QString();
        QTest::newRow("leer") << Wert(s("")) << QString();
        QTest::newRow("kein text einer zahl") << Wert(s("abc")) << QString();
        // A decimal comma is not read as a number, so the result is empty, neither 1.5 nor 1.
        QTest::newRow("dezimalkomma") << Wert(s("1,5")) << QString();
        QTest::newRow("text mit punkt") << Wert(s("1.25")) << s("1.25");
        QTest::newRow("ganz") << Wert(qint64(2)) << s("2");
        QTest::newRow("2.5") << Wert(2.5) << s("2.5");
        // Rounded to four places: 0.123456 becomes 0.1235, while 2.5 and 100 lose the zeros behind
        // their last digit.
        QTest::newRow("vier stellen") << Wert(0.123456) << s("0.1235");
        QTest::newRow("100") << Wert(100.0) << s("100");
        QTest::newRow("0") << Wert(0.0) << s("0");
        QTest::newRow("1234.5") << Wert(1234.5) << s("1234.5");
        QTest::newRow("1234.56789") << Wert(1234.56789) << s("1234.5679");
        // Four decimals turn -0.00001 into -0.0000; the zeros fall away and the sign stays, which
        // leaves "-0". A stored minus zero gives the same text.
        QTest::newRow("klein negativ") << Wert(-0.00001) << s("-0");
        QTest::newRow("minus null") << Wert(-0.0) << s("-0");
    }
    void zahl() {
        QFETCH(Wert, wert);
        QFETCH(QString, text);
        QCOMPARE(exporte::zahl(wert), text);
    }

    // The full data CSV: mark, separator, CR LF, minimal quoting, German amounts, a text that
    // a spreadsheet would run neutralised; with an empty separator setting ";".
    void voll_csv_bytes() {
        db->einstellung_setzen(s("csv_trenner"), s(""));
        // The description begins like a formula and also holds the separator and quotation marks,
        // so one cell goes through neutralising, quoting and doubling of quotes. The status is
        // none of the known states and therefore passes through as it is stored.
        quelle(s("A-1"), s("https://www.shop-a.test/x"),
               {{s("bezeichnung"), s("=1+2; \"x\"")},
                {s("eigener_preis"), 10.0},
                {s("letzte_pruefung"), s("2024-05-03T07:04:09")},
                {s("letzter_status"), s("Seite fehlt")}});
        const QString ziel = pfad(s("voll.csv"));
        // The writers return an optional error text: empty means the file was written. The
        // negation therefore reads as "no error" here and at the other calls.
        QVERIFY(!exporte::csv_schreiben(*db, ziel));
        // The 19 fixed headers of a store without page fields and without own tiers. The umlauts
        // are written as UTF-8 bytes, so the expectation is about the bytes of the file and not
        // about a decoded text.
        const QByteArray kopf =
            "Eigene Nummer;Bezeichnung;Bereich;Aktionsart;Vergleichspreis brutto;Eigener VK brutto;"
            "Abstand zum G\xC3\xBCnstigsten;Eigener VK;Vorheriger Preis;Differenz;\xC3\x84nderung %;VK-Preisbasis;"
            "MwSt. %;H\xC3\xA4ndlerpreisbasis;Shop;Markt / Profil;Status;Letzte Abfrage;Adresse\r\n";
        // The apostrophe goes in first, then the field is quoted and its inner quotes doubled:
        // `=1+2; "x"` becomes `"'=1+2; ""x"""`. The own price 10.0 appears twice, as gross price
        // and as own price, because the basis is "brutto". The retailer's price, the gap and the
        // price step stay empty since no price was read. The time loses its seconds.
        const QByteArray zeile = "A-1;\"'=1+2; \"\"x\"\"\";;;;10,00;;10,00;;;;brutto;19,00;brutto;shop-a.test;Standard;"
                                 "Seite fehlt;03.05.2024 07:04;https://www.shop-a.test/x\r\n";
        QCOMPARE(lesen(ziel), QByteArray("\xEF\xBB\xBF") + kopf + zeile);

        // Only the changed rows: the header alone here.
        QVERIFY(!exporte::csv_schreiben(*db, ziel, true));
        // The second export goes to the same path and must replace the earlier file completely,
        // with no old row left behind the header.
        QCOMPARE(lesen(ziel), QByteArray("\xEF\xBB\xBF") + kopf);
    }

    // The machine-readable CSV keeps values as they are (no mark, commas, numbers by `zahl`),
    // but for a formula from outside, which it neutralises as the full CSV does.
    void maschinen_csv_bytes() {
        // The separator setting is ";" on purpose: the expected file uses commas all the same, so
        // the setting must not reach this writer.
        db->einstellung_setzen(s("csv_trenner"), s(";"));
        // The step from 9.99 to 10.49 is 0.5, and 0.5 / 9.99 * 100 = 5.005005..., which four
        // decimals and the dropped zeros turn into 5.005. The factor 0 comes out as 1. Both the
        // offer and the tier mark are set, and the offer wins: "promotion", not "bulk".
        geaendert(s("B-1"), s("https://www.shop-b.test/b"), 9.99, 10.49,
                  {{s("bezeichnung"), s("=HYPERLINK(\"x\"), gut")},
                   {s("faktor"), 0.0},
                   {s("letzte_aktion"), qint64(1)},
                   {s("letzte_staffel"), qint64(1)},
                   {s("letzte_pruefung"), s("2024-05-03T07:04:09")}});
        const QString ziel = pfad(s("maschine.csv"));
        QVERIFY(!exporte::maschinen_csv_schreiben(*db, ziel));
        QCOMPARE(lesen(ziel),
                 QByteArray("item_no,description,category,shop,market,url,price,currency,previous_price,difference,"
                            "change_percent,own_price,gap_to_cheapest,factor,status,checked_at,action_type\r\n"
                            "B-1,\"'=HYPERLINK(\"\"x\"\"), gut\",,shop-b.test,Standard,https://www.shop-b.test/b,10.49,EUR,"
                            "9.99,0.5,5.005,,,1,ok,2024-05-03T07:04:09,promotion\r\n"));
    }

    // The list as shown with a tab: fields holding it quoted, a formula text neutralised, a
    // rendered number left alone.
    void liste_csv_bytes() {
        exporte::Listenstand liste;
        liste.kopf = QStringList{s("Bezeichnung"), s("Preis"), s("Aktionsart")};
        // "-3,50" begins with a minus sign but reads as a number, so it gets no apostrophe; the
        // formula text does. Only the first cell holds the tab that separates the fields, so only
        // that one is quoted.
        liste.zeilen.push_back({s("a\tb"), s("-3,50"), s("=SUMME(A1)")});
        const QString ziel = pfad(s("liste.csv"));
        QVERIFY(!exporte::liste_csv_schreiben(liste, u'\t', ziel));
        // The literal is split after the byte order mark because a hex escape takes in all hex
        // digits that follow: the "B" of "Bezeichnung" would otherwise become part of the last
        // byte.
        QCOMPARE(lesen(ziel), QByteArray("\xEF\xBB\xBF"
                                         "Bezeichnung\tPreis\tAktionsart\r\n"
                                         "\"a\tb\"\t-3,50\t'=SUMME(A1)\r\n"));
    }

    // A target in a folder that does not exist: each writer gives the system's text and
    // leaves nothing behind.
    void fehlender_ordner() {
        quelle(s("A-1"), s("https://www.shop-a.test/x"));
        // The parent folder is missing, not just the file. These writers do not create it, unlike
        // automatischer_export, which makes its target folder itself; the last check of this test
        // holds them to that.
        const QString ziel = pfad(s("fehlt/datei"));
        const auto csv = exporte::csv_schreiben(*db, ziel);
        const auto maschine = exporte::maschinen_csv_schreiben(*db, ziel);
        const auto xlsx = exporte::xlsx_schreiben(*db, ziel);
        // The list carries its own content and needs no database; a header without rows is enough
        // to reach the point where the file is written.
        const auto liste = exporte::liste_xlsx_schreiben({QStringList{s("a")}, {}}, ziel);
        for (const auto& fehler : {csv, maschine, xlsx, liste}) {
            QVERIFY(fehler.has_value());
            QVERIFY2(!fehler->isEmpty(), "the operating system's text");
        }
        QVERIFY(!QDir(pfad(s("fehlt"))).exists());
    }

    // Under a limit on the size of files each export says which file it could not write and
    // why, in German, and leaves nothing at the target.
    void unter_dateigrenze_data() {
        QTest::addColumn<QString>("art");
        QTest::newRow("csv") << "csv";
        QTest::newRow("maschinen-csv") << "maschine";
        QTest::newRow("arbeitsmappe") << "xlsx";
        QTest::newRow("listen-arbeitsmappe") << "liste";
    }
    void unter_dateigrenze() {
        QFETCH(QString, art);
#ifndef Q_OS_UNIX
        QSKIP("no limit on the size of a file here");
#else
        // The texts are random UUIDs because a workbook is a compressed package: repeated text
        // could shrink below the limit of 2048 bytes and the write would succeed. With 300
        // different descriptions both the CSV and the compressed files stay well above it.
        for (int i = 0; i < 300; ++i)
            quelle(QStringLiteral("A-%1").arg(i), QStringLiteral("https://www.shop-a.test/%1").arg(i),
                   {{s("bezeichnung"), QUuid::createUuid().toString() + QUuid::createUuid().toString()}});
        const QString ziel = pfad(s("export.") + (art == u"xlsx" || art == u"liste" ? s("xlsx") : s("csv")));
        QStringList kopf;
        // The list writer takes nothing from the database, so it gets its bulk here, as 300 random
        // header cells.
        for (int i = 0; i < 300; ++i) kopf << QUuid::createUuid().toString();
        std::optional<QString> fehler;
        {
            // The inner block confines the limit to the export call. The rows are already in the
            // database when it starts, and the comparisons follow after it has ended.
            const testbib::Dateigrenze grenze(2048);
            if (art == u"csv") fehler = exporte::csv_schreiben(*db, ziel);
            if (art == u"maschine") fehler = exporte::maschinen_csv_schreiben(*db, ziel);
            if (art == u"xlsx") fehler = exporte::xlsx_schreiben(*db, ziel);
            if (art == u"liste") fehler = exporte::liste_xlsx_schreiben({kopf, {}}, ziel);
        }
        QVERIFY(fehler.has_value());
        // The message has two parts: a German reason chosen for EFBIG and the system's own words
        // as the detail. Both placeholders are filled by one `arg` call, so a percent sign with a
        // digit in the path cannot be taken for the second placeholder.
        const QString erwartet = s("Die Datei %1 kann nicht geschrieben werden: Die Datei würde größer, als das System einer "
                                   "Datei erlaubt (technische Angabe: %2).")
                                     .arg(QDir::toNativeSeparators(ziel), qt_error_string(EFBIG));
        QCOMPARE(*fehler, erwartet);
        // The pattern matches the name with anything before or after it, and hidden files are
        // listed as well, so a temporary file named after the target would be found along with a
        // half-written target.
        QCOMPARE(QDir(ordner->pfad()).entryList({s("*export*")}, QDir::Files | QDir::Hidden), QStringList());
#endif
    }

    // The export rows of a changed source and a group's shared own tiers.
    void exportdaten_werte() {
        // The tiers are stored under "E-1" while the source below is " e-1": they are found only
        // if both spellings are folded to the same number, without regard to the blank and the
        // case.
        db->eigene_staffel_setzen(s("E-1"), {{Wert(qint64(10)), Wert(1.5)}, {Wert(qint64(50)), Wert(1.2)}});
        geaendert(s(" e-1"), s("https://www.shop-a.test/1"), 10.0, 12.0);
        quelle(s("Z-9"), s("https://www.shop-b.test/9"),
               {{s("letzte_aktion"), qint64(1)}, {s("letzte_aktionsart"), s("coupon")}});
        const exporte::Exportdaten d = exporte::exportdaten(*db, exporte::grundlage_lesen(*db));
        // 19 fixed headers plus two own tiers with a quantity and a price column each. The second
        // source has no tiers but gets the same columns, since all rows share one header.
        QCOMPARE(d.kopf.size(), 19 + 4);
        // Finds a cell by the first header of that name. The name has to exist in the header,
        // because `indexOf` gives -1 for an unknown one and that is no index into the row.
        auto spalte = [&](int zeile, const char* name) { return d.zeilen[std::size_t(zeile)][std::size_t(d.kopf.indexOf(s(name)))]; };
        QCOMPARE(spalte(0, "Vorheriger Preis"), Wert(10.0));
        // 12 - 10 = 2, and 2 / 10 gives 20 %.
        QCOMPARE(spalte(0, "Differenz"), Wert(2.0));
        QCOMPARE(spalte(0, "Änderung %"), Wert(20.0));
        QCOMPARE(spalte(0, "Eigene Staffelmenge 2"), Wert(qint64(50)));
        QCOMPARE(spalte(0, "Eigener Staffelpreis 1"), Wert(1.5));
        // A source without tiers, offer or price step has an empty text in those cells, not
        // nothing and not 0.
        QCOMPARE(spalte(1, "Eigene Staffelmenge 1"), Wert(s("")));
        QCOMPARE(spalte(1, "Aktionsart"), Wert(s("Coupon-/App-Preis")));
        QCOMPARE(spalte(1, "Vorheriger Preis"), Wert(s("")));
        // Tier prices count as number columns, tier quantities do not, although the quantities are
        // stored as numbers as well.
        QVERIFY(d.zahl_spalten.contains(s("Eigener Staffelpreis 2")));
        QVERIFY(!d.zahl_spalten.contains(s("Eigene Staffelmenge 1")));
        // One flag per row, in the order of the rows.
        QCOMPARE(d.geaendert_zeilen, (std::vector<bool>{true, false}));
    }

    // The full data CSV with each separator: a field holding it is quoted (a German amount
    // under ","), and only then.
    void voll_csv_trenner_data() {
        // The expected texts end after the sixth column. 1234.5 is written "1.234,50", whose comma
        // forces quotes only when the comma is the separator; the description "x,y" follows the
        // same rule.
        QTest::addColumn<QString>("trenner");
        QTest::addColumn<QByteArray>("zeile");
        QTest::newRow("semikolon") << s(";") << QByteArray("A;x,y;;;;1.234,50;");
        QTest::newRow("komma") << s(",") << QByteArray("A,\"x,y\",,,,\"1.234,50\",");
        QTest::newRow("tab") << s("\t") << QByteArray("A\tx,y\t\t\t\t1.234,50\t");
    }
    void voll_csv_trenner() {
        QFETCH(QString, trenner);
        QFETCH(QByteArray, zeile);
        db->einstellung_setzen(s("csv_trenner"), trenner);
        quelle(s("A"), s("https://www.shop-a.test/x"), {{s("bezeichnung"), s("x,y")}, {s("eigener_preis"), 1234.5}});
        const QString ziel = pfad(s("t.csv"));
        QVERIFY(!exporte::csv_schreiben(*db, ziel));
        const QList<QByteArray> zeilen = lesen(ziel).split('\n');
        QCOMPARE(zeilen.size(), 3);  // header, row, nothing after the last CR LF
        QVERIFY2(zeilen[1].startsWith(zeile), zeilen[1].constData());
        QCOMPARE(zeilen[0].count(trenner.toUtf8().at(0)), 18);  // 19 headers
    }

    // One source per row of the machine-readable CSV: the price step whether or not it is
    // still marked, the factor's fallback, the action kind, the group found through the
    // folded own number.
    void maschinen_zeilen_data() {
        QTest::addColumn<Benannt>("werte");
        QTest::addColumn<QString>("erwartet");  // price..factor, status, checked_at, action_type
        // The expected text begins at the seventh column: price, currency, previous price,
        // difference, percent, own price, gap, factor, status, time, kind of offer. A source
        // without a stored price still gets "EUR", the factor 1 and the state "neu".
        QTest::newRow("nie gelesen") << Benannt{} << s(",EUR,,,,,,1,neu,,");
        QTest::newRow("10 auf 12") << Benannt{{s("vorheriger_preis"), 10.0}, {s("letzter_preis"), 12.0}, {s("geaendert"), qint64(1)}}
                                   << s("12,EUR,10,2,20,,,1,neu,,");
        // A previous price of 0 is shown, but neither a difference nor a percentage is given for
        // it, as nothing can be divided by 0.
        QTest::newRow("vorher 0") << Benannt{{s("vorheriger_preis"), 0.0}, {s("letzter_preis"), 3.0}}
                                  << s("3,EUR,0,,,,,1,neu,,");
        // The mark is 0, yet the step is still there: 9 - 10 = -1, which is -10 % of 10. A
        // consumer of this file thus sees the last step for as long as both prices are stored.
        QTest::newRow("markierung weg") << Benannt{{s("vorheriger_preis"), 10.0}, {s("letzter_preis"), 9.0}, {s("geaendert"), qint64(0)}}
                                        << s("9,EUR,10,-1,-10,,,1,neu,,");
        QTest::newRow("faktor halb") << Benannt{{s("faktor"), 0.5}, {s("letzte_waehrung"), s("CHF")}} << s(",CHF,,,,,,0.5,neu,,");
        // A factor of 0 is replaced by 1, while 0.5 above is kept.
        QTest::newRow("faktor null") << Benannt{{s("faktor"), 0.0}} << s(",EUR,,,,,,1,neu,,");
        QTest::newRow("aktion und staffel") << Benannt{{s("letzte_aktion"), qint64(1)}, {s("letzte_staffel"), qint64(1)}}
                                            << s(",EUR,,,,,,1,neu,,promotion");
        // The tier mark gives "bulk" only without an offer mark; the row before has both and gives
        // "promotion". The time keeps its stored ISO form here, where the full CSV turns it into
        // German notation.
        QTest::newRow("nur staffel") << Benannt{{s("letzte_staffel"), qint64(1)}, {s("letzter_status"), s("Seite fehlt")},
                                                {s("letzte_pruefung"), s("2024-05-03T07:04:09")}}
                                     << s(",EUR,,,,,,1,Seite fehlt,2024-05-03T07:04:09,bulk");
    }
    void maschinen_zeilen() {
        QFETCH(Benannt, werte);
        QFETCH(QString, erwartet);
        quelle(s("M-1"), s("https://www.shop-m.test/1"), werte);
        const QString ziel = pfad(s("m.csv"));
        QVERIFY(!exporte::maschinen_csv_schreiben(*db, ziel));
        const QStringList zeilen = QString::fromUtf8(lesen(ziel)).split(s("\r\n"));
        QCOMPARE(zeilen.size(), 3);
        // `section` counts commas and knows nothing of quotes, so the first six columns must not
        // hold a comma. They do not here: number, two empty texts, shop, "Standard" and the
        // address.
        QCOMPARE(zeilen[1].section(u',', 6), erwartet);
    }

    // Every text from outside that a spreadsheet would run as a formula gets the apostrophe,
    // whichever column it stands in; numbers with a sign, and a text with the sign inside, stay.
    void maschinen_formeln_data() {
        QTest::addColumn<QString>("spalte");
        QTest::addColumn<QString>("wert");
        // The position of the column in the header, counted from 0: item_no is 0, description 1,
        // category 2, status 14.
        QTest::addColumn<int>("feld");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("befehl") << s("bezeichnung") << s("=cmd|' /C calc'!A0") << 1 << s("'=cmd|' /C calc'!A0");
        // The quotation marks inside the text force quoting and are doubled; the semicolon alone
        // would not, since this file separates by commas.
        QTest::newRow("verweis") << s("bezeichnung") << s("=HYPERLINK(\"http://x.test\";\"klick\")") << 1
                                 << s("\"'=HYPERLINK(\"\"http://x.test\"\";\"\"klick\"\")\"");
        QTest::newRow("plus") << s("bereich") << s("+1+cmd") << 2 << s("'+1+cmd");
        // "-2+3" is an expression and gets the apostrophe, while "-12" further down is a plain
        // number and stays. The sign alone does not decide.
        QTest::newRow("minus") << s("eigene_nummer") << s("-2+3") << 0 << s("'-2+3");
        QTest::newRow("at") << s("letzter_status") << s("@SUMME(A1)") << 14 << s("'@SUMME(A1)");
        QTest::newRow("tabulator") << s("bezeichnung") << s("\t=1+1") << 1 << s("'\t=1+1");
        // A carriage return forces quotes around the field, a tab as in the row before does not.
        // The apostrophe stands inside the quotes, directly before the control character.
        QTest::newRow("wagenruecklauf") << s("bezeichnung") << s("\r=1+1") << 1 << s("\"'\r=1+1\"");
        QTest::newRow("zahl mit minus bleibt") << s("eigene_nummer") << s("-12") << 0 << s("-12");
        QTest::newRow("gleich in der mitte bleibt") << s("bezeichnung") << s("a=b") << 1 << s("a=b");
    }
    void maschinen_formeln() {
        QFETCH(QString, spalte);
        QFETCH(QString, wert);
        QFETCH(int, feld);
        QFETCH(QString, erwartet);
        // The own number has to go in through the parameter, because `quelle` overwrites an entry
        // "eigene_nummer" in the map.
        if (spalte == u"eigene_nummer")
            quelle(wert, s("https://www.shop-m.test/1"));
        else
            quelle(s("M-1"), s("https://www.shop-m.test/1"), {{spalte, wert}});
        const QString ziel = pfad(s("m.csv"));
        QVERIFY(!exporte::maschinen_csv_schreiben(*db, ziel));
        const QString text = QString::fromUtf8(lesen(ziel));
        const QString zeile = text.mid(text.indexOf(s("\r\n")) + 2);
        // The first column has no comma before it, so it is checked at the start of the row. For
        // the others the value must stand between two commas, which also shows that nothing was
        // put before the apostrophe.
        if (feld == 0) QVERIFY2(zeile.startsWith(erwartet + u','), qPrintable(zeile));
        else QVERIFY2(zeile.contains(u',' + erwartet + u','), qPrintable(zeile));
    }

    // "gap_to_cheapest" of two spellings of one own number is the group's, found for both.
    void maschinen_gruppe_gefaltet() {
        // Both numbers fold to one group. Its cheapest price is 8 and its own price 10, stored at
        // the first source alone, so the gap is 10 - 8 = 2 in both rows, the one with the retailer
        // price 9 included.
        quelle(s(" ab-1"), s("https://www.shop-a.test/1"),
               {{s("eigener_preis"), 10.0}, {s("letzter_preis"), 8.0}, {s("letzter_status"), s("ok")}});
        quelle(s("AB-1 "), s("https://www.shop-b.test/1"), {{s("letzter_preis"), 9.0}, {s("letzter_status"), s("ok")}});
        const QString ziel = pfad(s("m.csv"));
        QVERIFY(!exporte::maschinen_csv_schreiben(*db, ziel));
        const QStringList zeilen = QString::fromUtf8(lesen(ziel)).split(s("\r\n"));
        QCOMPARE(zeilen.size(), 4);
        // Column 12, counted from 0, is gap_to_cheapest.
        QCOMPARE(zeilen[1].section(u',', 12, 12), s("2"));
        QCOMPARE(zeilen[2].section(u',', 12, 12), s("2"));
    }

    // The page fields as columns: a name that is a price at one source and a text at another
    // stands once among the price fields; the tier fields give the tier columns instead,
    // as many as the source with most tiers has. An availability keeps its stored value, not
    // the screen's words.
    void exportdaten_felder() {
        const qint64 a = quelle(s("F-1"), s("https://www.shop-a.test/1"));
        const qint64 b = quelle(s("F-2"), s("https://www.shop-b.test/2"));
        // "Grundpreis" is a price field at this source and a text field at the other one. One
        // source marking it as a price is enough to place the column among the price fields for
        // both.
        feld(a, "Grundpreis", true, "1,20 €/kg", 1.2);
        // The tiers of a page are one text, separated by "|". The export splits it into quantity
        // and price: the third part, "ab 50 Stück 3,99 €", becomes the number 3.99 in the third
        // price column.
        feld(a, "Staffelpreis", true, "ab 10 Stück 4,99 €|ab 20 Stück 4,50 €|ab 50 Stück 3,99 €");
        feld(a, "Staffelmenge", false, "");
        feld(a, "Marke", false, "Hausmarke");
        feld(b, "Grundpreis", false, "auf Anfrage");
        feld(b, "Staffelpreis", true, "ab 5 Stück 2,00 €");
        feld(a, "Verfügbarkeit", false, "InStock");
        feld(b, "Verfügbarkeit", false, "https://schema.org/OutOfStock");
        db->con.commit();
        const exporte::Exportdaten d = exporte::exportdaten(*db, exporte::grundlage_lesen(*db));
        // The field names still list the two tier fields; only the header replaces them by
        // numbered columns. Code that walks `feldnamen` must not expect a column of the same name
        // for each entry.
        QCOMPARE(d.feldnamen,
                 (QStringList{s("Grundpreis"), s("Staffelpreis"), s("Staffelmenge"), s("Marke"), s("Verfügbarkeit")}));
        // The eight headers after "Änderung %" are one price field, three tiers of two columns
        // each, and "VK-Preisbasis" as the first fixed header behind them, which proves that
        // nothing else slipped in.
        const QStringList mitte = d.kopf.mid(d.kopf.indexOf(s("Änderung %")) + 1, 8);
        QCOMPARE(mitte, (QStringList{s("Grundpreis"), s("Händler-Staffelmenge 1"), s("Händler-Staffelpreis 1"),
                                     s("Händler-Staffelmenge 2"), s("Händler-Staffelpreis 2"), s("Händler-Staffelmenge 3"),
                                     s("Händler-Staffelpreis 3"), s("VK-Preisbasis")}));
        QCOMPARE(d.kopf.count(s("Grundpreis")), 1);
        QVERIFY(!d.kopf.contains(s("Staffelpreis")) && !d.kopf.contains(s("Staffelmenge")));
        // Text fields stand in a second block, between "Händlerpreisbasis" and "Shop", apart from
        // the price fields.
        QCOMPARE(d.kopf.at(d.kopf.indexOf(s("Händlerpreisbasis")) + 1), s("Marke"));
        auto zelle = [&](int zeile, const char* name) { return d.zeilen[std::size_t(zeile)][std::size_t(d.kopf.indexOf(s(name)))]; };
        // The price field gives its number at the first source; the second has no number and gives
        // its text in the same column.
        QCOMPARE(zelle(0, "Grundpreis"), Wert(1.2));
        QCOMPARE(zelle(1, "Grundpreis"), Wert(s("auf Anfrage")));
        QCOMPARE(zelle(0, "Händler-Staffelpreis 3"), Wert(3.99));
        QCOMPARE(zelle(1, "Händler-Staffelpreis 1"), Wert(2.0));
        // The second source has one tier, so the columns that exist for the other's second and
        // third tier are empty in its row.
        QCOMPARE(zelle(1, "Händler-Staffelmenge 2"), Wert(s("")));
        QCOMPARE(zelle(1, "Marke"), Wert(s("")));
        QCOMPARE(zelle(0, "Verfügbarkeit"), Wert(s("InStock")));
        QCOMPARE(zelle(1, "Verfügbarkeit"), Wert(s("https://schema.org/OutOfStock")));
        QCOMPARE(d.kopf.at(d.kopf.indexOf(s("Verfügbarkeit")) + 1), s("Shop"));
        QVERIFY(d.zahl_spalten.contains(s("Grundpreis")));
    }

    // The status column shows the stored states in the interface language, the run's own
    // states as well; a field cell holds what is stored in either language: a price field
    // its number when it has one (zero too), else its text, a marker such as "nicht gefunden"
    // included.
    void exportdaten_status_und_marker_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QStringList>("status");
        QTest::newRow("de") << s("de")
                            << QStringList{s("gelesen"), s("auf der Seite nicht gefunden"), s("Lesefehler: 404"),
                                           s("Produktseite nicht gefunden (HTTP 404)")};
        QTest::newRow("en") << s("en")
                            << QStringList{s("read"), s("not found on the page"), s("Reading error: 404"),
                                           s("Product page not found (HTTP 404)")};
    }
    void exportdaten_status_und_marker() {
        QFETCH(QString, sprache);
        QFETCH(QStringList, status);
        const testbib::Sprache gewaehlt(sprache);
        // Builds a source that differs in its state alone; the calls below give the rows 0 to 3 in
        // the order in which the sources were inserted.
        const auto mit_status = [&](const char* nummer, const char* url, const char* stand) {
            Benannt werte;
            werte[s("letzter_status")] = s(stand);
            return quelle(s(nummer), s(url), werte);
        };
        const qint64 a = mit_status("S-1", "https://www.shop-a.test/1", "ok");
        const qint64 b = mit_status("S-2", "https://www.shop-b.test/2", "auf der Seite nicht gefunden");
        const qint64 c = mit_status("S-3", "https://www.shop-c.test/3", "Lesefehler: 404");
        feld(a, "EAN", false, "4006381333931");
        feld(b, "EAN", false, "nicht gefunden");
        feld(c, "EAN", false, "Lesefehler: 404");
        feld(a, "Produktbild", false, "https://www.shop-a.test/1.jpg");
        feld(b, "Produktbild", false, "auf der Seite nicht gefunden");
        // The number 0 counts as present, so the cell is 0.0 and not the text "0,00 €". A check
        // for a non-zero number would lose it.
        feld(a, "Grundpreis", true, "0,00 €", 0.0);
        feld(b, "Grundpreis", true, "nicht gefunden");
        feld(c, "Grundpreis", true, "");
        mit_status("S-4", "https://www.shop-d.test/4", "Produktseite nicht gefunden (HTTP 404)");
        db->con.commit();
        const exporte::Exportdaten d = exporte::exportdaten(*db, exporte::grundlage_lesen(*db));
        auto zelle = [&](int zeile, const char* name) { return d.zeilen[std::size_t(zeile)][std::size_t(d.kopf.indexOf(s(name)))]; };
        // The text of a state is translated, but its detail is kept: "Lesefehler: 404" becomes
        // "Reading error: 404". The very same text in a field cell stays German below, because
        // field cells show what is stored.
        for (int i = 0; i < int(status.size()); ++i) QCOMPARE(zelle(i, "Status"), Wert(status[i]));
        QCOMPARE(zelle(0, "EAN"), Wert(s("4006381333931")));
        QCOMPARE(zelle(1, "EAN"), Wert(s("nicht gefunden")));
        QCOMPARE(zelle(2, "EAN"), Wert(s("Lesefehler: 404")));
        QCOMPARE(zelle(1, "Produktbild"), Wert(s("auf der Seite nicht gefunden")));
        QCOMPARE(zelle(2, "Produktbild"), Wert(s("")));
        QCOMPARE(zelle(0, "Grundpreis"), Wert(0.0));
        QCOMPARE(zelle(1, "Grundpreis"), Wert(s("nicht gefunden")));
        QCOMPARE(zelle(2, "Grundpreis"), Wert(s("")));
        // The fourth source has no fields at all; its cells in the field columns are empty texts.
        QCOMPARE(zelle(3, "Grundpreis"), Wert(s("")));
        // The headings stay as they are.
        QVERIFY(d.kopf.contains(s("Status")) && d.kopf.contains(s("EAN")));
    }

    // The kind of offer and the price bases are the file's own German words in every interface
    // language, the stored values as they are.
    void exportdaten_woerter_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<Benannt>("werte");
        QTest::addColumn<QStringList>("erwartet");  // Aktionsart, VK-Preisbasis, Händlerpreisbasis
        // Builds the marks of an offer of the given kind. An empty kind and an unknown one such as
        // "sonder" both fall back to "Aktionspreis".
        const auto aktion = [](const char* art) {
            Benannt w;
            w[s("letzte_aktion")] = qint64(1);
            w[s("letzte_aktionsart")] = s(art);
            return w;
        };
        // Only the tier mark, no offer mark, gives "Mengenstaffel". Both bases are "netto" here,
        // so that the test does not pass on the defaults of `quelle` alone.
        Benannt staffel;
        staffel[s("letzte_staffel")] = qint64(1);
        staffel[s("vk_preisbasis")] = s("netto");
        staffel[s("quell_preisbasis")] = s("netto");
        QTest::newRow("de aktion") << s("de") << aktion("aktion") << QStringList{s("Aktionspreis"), s("brutto"), s("brutto")};
        QTest::newRow("en aktion") << s("en") << aktion("aktion") << QStringList{s("Aktionspreis"), s("brutto"), s("brutto")};
        QTest::newRow("en aktion ohne art") << s("en") << aktion("") << QStringList{s("Aktionspreis"), s("brutto"), s("brutto")};
        QTest::newRow("en andere art") << s("en") << aktion("sonder") << QStringList{s("Aktionspreis"), s("brutto"), s("brutto")};
        QTest::newRow("en coupon") << s("en") << aktion("coupon") << QStringList{s("Coupon-/App-Preis"), s("brutto"), s("brutto")};
        QTest::newRow("en kundenpreis") << s("en") << aktion("kundenpreis")
                                        << QStringList{s("Kundenkartenpreis"), s("brutto"), s("brutto")};
        QTest::newRow("de staffel netto") << s("de") << staffel << QStringList{s("Mengenstaffel"), s("netto"), s("netto")};
        QTest::newRow("en staffel netto") << s("en") << staffel << QStringList{s("Mengenstaffel"), s("netto"), s("netto")};
    }
    void exportdaten_woerter() {
        QFETCH(QString, sprache);
        QFETCH(Benannt, werte);
        QFETCH(QStringList, erwartet);
        sprache::waehlen(sprache);
        // The language is a setting of the whole process. The guard sets German again on each way
        // out, a failed comparison included, which returns from the function early; later tests
        // would otherwise compare German texts with English ones.
        const auto zurueck = qScopeGuard([] { sprache::waehlen(s("de")); });
        // A known state is needed for the comparison at the end, where the status is "read" or
        // "gelesen" while the words beside it stay German.
        werte[s("letzter_status")] = s("ok");
        quelle(s("W-1"), s("https://www.shop-a.test/w"), werte);
        const exporte::Exportdaten d = exporte::exportdaten(*db, exporte::grundlage_lesen(*db));
        QCOMPARE(d.zeilen.size(), std::size_t(1));
        const auto zelle = [&](const char* name) { return d.zeilen[0][std::size_t(d.kopf.indexOf(s(name)))]; };
        QCOMPARE(zelle("Aktionsart"), Wert(erwartet[0]));
        QCOMPARE(zelle("VK-Preisbasis"), Wert(erwartet[1]));
        QCOMPARE(zelle("Händlerpreisbasis"), Wert(erwartet[2]));
        // The states beside them stay in the interface language.
        QCOMPARE(zelle("Status"), Wert(sprache == u"en" ? s("read") : s("gelesen")));
        QVERIFY2(sprache::fehlende().isEmpty(), qPrintable(sprache::fehlende().join(u'|')));
    }

    // A full-data file written in either interface language reads back through the article
    // import: the price bases and the own price come in as they were stored, beside a kind of
    // offer in the file.
    void voll_zurueck_importiert_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("datei");
        QTest::newRow("csv de") << s("de") << s("voll.csv");
        QTest::newRow("csv en") << s("en") << s("voll.csv");
        QTest::newRow("xlsx en") << s("en") << s("voll.xlsx");
    }
    void voll_zurueck_importiert() {
        QFETCH(QString, sprache);
        QFETCH(QString, datei);
        sprache::waehlen(sprache);
        const auto zurueck = qScopeGuard([] { sprache::waehlen(s("de")); });
        // The tier mark puts a kind of offer into the file, beside bases that differ from the
        // defaults of `quelle`. An import that fell back to "brutto" would show in the comparison.
        quelle(s("R-1"), s("https://www.shop-a.test/r"),
               {{s("vk_preisbasis"), s("netto")}, {s("quell_preisbasis"), s("netto")}, {s("eigener_preis"), 4.5},
                {s("letzte_staffel"), qint64(1)}});
        quelle(s("R-2"), s("https://www.shop-b.test/r"), {{s("quell_preisbasis"), s("auto")}});
        const QString ziel = pfad(datei);
        QVERIFY(!(datei.endsWith(u".csv") ? exporte::csv_schreiben(*db, ziel) : exporte::xlsx_schreiben(*db, ziel)));
        // The way back runs through the import's own steps: read the file, accept it, build the
        // entries. The state has to be checked before `annahme.datei` is used.
        importieren::Dateiannahme annahme = importieren::datei_annehmen(importieren::datei_lesen(ziel));
        QVERIFY(annahme.ergebnis == importieren::Dateipruefung::angenommen);
        const std::vector<importieren::Importeintrag> e = importieren::eintraege_bilden(*db, annahme.datei, true);
        QCOMPARE(e.size(), std::size_t(2));
        QCOMPARE(e[0].eigene_nummer, s("R-1"));
        QVERIFY2(e[0].import_fehler.isEmpty(), qPrintable(e[0].import_fehler.join(u'|')));
        // Compared as optionals, so a value the import did not find fails the test as well as a
        // wrong one. The own price travels through the CSV as "4,50" and has to come back as 4.5.
        QCOMPARE(e[0].vk_preisbasis, std::optional<QString>(s("netto")));
        QCOMPARE(e[0].quell_preisbasis, std::optional<QString>(s("netto")));
        QCOMPARE(e[0].eigener_preis, std::optional<double>(4.5));
        // "auto" is written as the basis it stands for at that retailer.
        QVERIFY2(e[1].import_fehler.isEmpty(), qPrintable(e[1].import_fehler.join(u'|')));
        QCOMPARE(e[1].vk_preisbasis, std::optional<QString>(s("brutto")));
        QCOMPARE(e[1].quell_preisbasis, std::optional<QString>(s("brutto")));
    }

    // Both full-data files as another program reads them, by their headers: the retailer
    // under "Shop", the page fields' stored values, not the screen's words in the interface
    // language and not emptied of a marker.
    void voll_dateien_gespeicherte_werte_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("datei");
        QTest::newRow("csv de") << s("de") << s("voll.csv");
        QTest::newRow("csv en") << s("en") << s("voll.csv");
        QTest::newRow("xlsx de") << s("de") << s("voll.xlsx");
        QTest::newRow("xlsx en") << s("en") << s("voll.xlsx");
    }
    void voll_dateien_gespeicherte_werte() {
        QFETCH(QString, sprache);
        QFETCH(QString, datei);
        const testbib::Sprache gewaehlt(sprache);
        const qint64 a = quelle(s("V-1"), s("https://www.shop-a.test/v"));
        feld(a, "Verfügbarkeit", false, "InStock");
        feld(a, "EAN", false, "nicht gefunden");
        // A price field without a number, whose text is a reading error: the file has to hold that
        // text and not an empty price cell.
        feld(a, "Grundpreis", true, "Lesefehler: 404");
        db->con.commit();
        const QString ziel = pfad(datei);
        QVERIFY(!(datei.endsWith(u".csv") ? exporte::csv_schreiben(*db, ziel) : exporte::xlsx_schreiben(*db, ziel)));
        const importieren::Tabelle t = importieren::datei_lesen(ziel);
        QCOMPARE(t.zeilen.size(), std::size_t(1));
        // Looks a value up by its header, as a foreign program would. A missing column gives a
        // text of its own, so it cannot be mistaken for an empty cell; a row shorter than the
        // header gives an empty text.
        const auto unter = [&](const char* kopf) {
            for (std::size_t i = 0; i < t.kopf.size(); ++i)
                if (importieren::zelltext(t.kopf[i]) == s(kopf))
                    return i < t.zeilen[0].size() ? importieren::zelltext(t.zeilen[0][i]) : QString();
            return s("(keine Spalte)");
        };
        QCOMPARE(unter("Shop"), s("shop-a.test"));
        QCOMPARE(unter("Verfügbarkeit"), s("InStock"));
        QCOMPARE(unter("EAN"), s("nicht gefunden"));
        QCOMPARE(unter("Grundpreis"), s("Lesefehler: 404"));
    }

    // The last check time as the export files show it.
    void exportzeit_data() {
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<QString>("gezeigt");
        QTest::newRow("iso") << s("2024-05-03T07:04:09") << s("03.05.2024 07:04");
        QTest::newRow("mit blank") << s("2024-05-03 07:04:09") << s("03.05.2024 07:04");
        // The time is cut to the minute, not rounded: 23:59:59.999 stays 23:59 on the same day.
        QTest::newRow("mit bruchteil") << s("2024-05-03T23:59:59.999") << s("03.05.2024 23:59");
        QTest::newRow("kein datum") << s("gestern") << s("gestern");
        // The thirtieth of February has the right form but is no date. Whatever cannot be read as
        // a time comes out unchanged, so the stored text is still visible in the export.
        QTest::newRow("unmöglich") << s("2024-02-30T07:04:09") << s("2024-02-30T07:04:09");
        QTest::newRow("leer") << QString() << QString();
    }
    void exportzeit() {
        QFETCH(QString, gespeichert);
        QFETCH(QString, gezeigt);
        QCOMPARE(exporte::exportzeit(gespeichert), gezeigt);
    }

    // No text leaves a workbook as a formula, on any sheet, whatever it begins with; the text
    // is kept exactly; numbers and formatted empty cells keep their kind; the same workbook
    // gives the same bytes when saved again.
    void texte_bleiben_texte_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("summe") << s("=1+2");
        QTest::newRow("blank davor") << s(" =1+2");
        QTest::newRow("gleich mittendrin") << s("a=b");
        QTest::newRow("plus") << s("+1+1");
        QTest::newRow("minus") << s("-A1");
        QTest::newRow("at") << s("@SUMME(A1)");
        QTest::newRow("hyperlink") << s("=HYPERLINK(\"http://127.0.0.1/\";\"x\")");
        QTest::newRow("tab") << s("\t=1");
        QTest::newRow("nur gleich") << s("=");
    }
    void texte_bleiben_texte() {
        QFETCH(QString, text);
        basis::Arbeitsmappe mappe;
        basis::Zellformat geld;
        geld.zahlformat = s("#,##0.00 €");
        basis::Arbeitsblatt& eins = mappe.blatt(s("Eins"));
        eins.zahl(0, 0, 12.5, geld);
        // An empty cell with a format must be written all the same: the reader finds the money
        // format in B1, with neither number nor text. Rows and columns count from 0 here, so (0,
        // 1) is B1.
        eins.leer(0, 1, geld);
        basis::Arbeitsblatt& zwei = mappe.blatt(s("Zwei"));
        zwei.text(0, 0, s("Kopf"));
        zwei.text(1, 0, text);
        const QString ziel = pfad(s("texte.xlsx"));
        QVERIFY(!mappe.speichern(ziel));
        const testbib::Gelesen m = mappe_aus(ziel);
        QCOMPARE(m.blaetter[1].zelle(s("A2")).text, text);
        QVERIFY(!m.blaetter[1].zelle(s("A2")).formel);
        // The raw XML is checked too, since the reader could hide a difference: no formula element
        // anywhere on the sheet, and A2 stored as a reference into the shared texts. The second
        // check also proves that the entry was found, because a missing one would satisfy the
        // first.
        QVERIFY(!eintrag(ziel, s("xl/worksheets/sheet2.xml")).contains("<f"));
        QVERIFY(eintrag(ziel, s("xl/worksheets/sheet2.xml")).contains("<c r=\"A2\" t=\"s\">"));
        QCOMPARE(m.blaetter[0].zelle(s("A1")).zahl, std::optional<double>(12.5));
        QCOMPARE(m.blaetter[0].zelle(s("A1")).stil.zahlformat, s("#,##0.00 €"));
        QCOMPARE(m.blaetter[0].zelle(s("B1")).stil.zahlformat, s("#,##0.00 €"));
        QVERIFY(!m.blaetter[0].zelle(s("B1")).zahl && m.blaetter[0].zelle(s("B1")).text.isEmpty());
        // Saving must not alter the workbook and must not put anything into the package that
        // differs from one call to the next.
        QVERIFY(mappe.bytes() == mappe.bytes());
    }

    // The full-data workbook as Excel reads it back: no formula anywhere, money and percent
    // formats, frozen panes at D2, the filter over the used range, fitted widths, the changed
    // rows once more on "Änderungen", the evaluation sheet last.
    void voll_xlsx_zurueckgelesen() {
        // From 10 to 12.5 is 25 %, the value of K2 below. Only this source is marked, so the sheet
        // of changes holds one data row and the first sheet two.
        geaendert(s("A-1"), s("https://www.shop-a.test/1"), 10.0, 12.5, {{s("bezeichnung"), s("=1+2")}});
        quelle(s("B-2"), s("https://www.shop-b.test/2"), {{s("bezeichnung"), QString(60, u'x')}});
        const QString ziel = pfad(s("voll.xlsx"));
        QVERIFY(!exporte::xlsx_schreiben(*db, ziel));
        const testbib::Gelesen m = mappe_aus(ziel);
        QCOMPARE(m.titel(), (QStringList{s("Kelvaro"), s("Änderungen"), s("Auswertung")}));
        for (const testbib::Gelesenes_blatt& b : m.blaetter)
            for (const auto& [ref, z] : b.zellen) QVERIFY2(!z.formel, qPrintable(ref));
        QCOMPARE(m.blaetter[0].zelle(s("B2")).text, s("=1+2"));
        // A pane frozen at D2 keeps the header row and the columns A to C in view.
        QCOMPARE(m.blaetter[0].fixiert, s("D2"));
        // 19 columns end at S; the last row is the header plus two sources here, and the header
        // plus one on the sheet of changes.
        QCOMPARE(m.blaetter[0].filter, s("A1:S3"));
        QCOMPARE(m.blaetter[1].filter, s("A1:S2"));
        QCOMPARE(m.blaetter[1].fixiert, s("D2"));
        QCOMPARE(m.blaetter[0].hoehen.at(1), 24.0);
        // "Vorheriger Preis" is column I, "Änderung %" K.
        QCOMPARE(m.blaetter[0].zelle(s("I2")).stil.zahlformat, s("#,##0.00"));
        // The cell holds 25.0 and not 0.25, so the percent sign has to be quoted text in the
        // format: a bare one would make the program multiply by 100. The third part shows a dash
        // for 0.
        QCOMPARE(m.blaetter[0].zelle(s("K2")).stil.zahlformat, s("+0.00\" %\";-0.00\" %\";\"—\""));
        // The sheet of changes uses the money format for the same column; the two sheets are
        // formatted by different rules.
        QCOMPARE(m.blaetter[1].zelle(s("K2")).stil.zahlformat, s("#,##0.00"));
        QCOMPARE(m.blaetter[0].zelle(s("K2")).zahl, std::optional<double>(25.0));
        // The fill marks a changed row on the first sheet only. On the sheet of changes each row
        // is a changed one, and there the cell has no fill.
        QCOMPARE(m.blaetter[0].zelle(s("A2")).stil.fuellung, s("FFFFF3D6"));
        QCOMPARE(m.blaetter[0].zelle(s("A1")).stil.fuellung, s("FF1F6FEB"));
        QCOMPARE(m.blaetter[1].zelle(s("A2")).stil.fuellung, QString());
        // Widths: 60 characters give 48, "Eigene Nummer" (13) gives 16, a 5-character text 11.
        QCOMPARE(m.blaetter[0].breiten.at(2), breite_gespeichert(48));
        // Widths are the longest text plus 3, kept between 11 and 48: 13 + 3 = 16, and 60 + 3 is
        // cut to 48. The columns count from 1.
        QCOMPARE(m.blaetter[0].breiten.at(1), breite_gespeichert(16));
        // The only row of this sheet has a description of four characters, and still column B is
        // 48 wide. The width comes from the longest text of the whole export, not from the rows
        // shown here.
        QCOMPARE(m.blaetter[1].breiten.at(2), breite_gespeichert(48));
    }

    // An empty store: the styled header row alone, widths from the headers, the filter
    // ending in row 1, no sheet of changes.
    void voll_xlsx_leer() {
        const QString ziel = pfad(s("leer.xlsx"));
        QVERIFY(!exporte::xlsx_schreiben(*db, ziel));
        const testbib::Gelesen m = mappe_aus(ziel);
        QCOMPARE(m.titel(), (QStringList{s("Kelvaro"), s("Auswertung")}));
        QCOMPARE(m.blaetter[0].filter, s("A1:S1"));
        QCOMPARE(m.blaetter[0].fixiert, s("D2"));
        QCOMPARE(m.blaetter[0].zelle(s("O1")).text, s("Shop"));
        QCOMPARE(m.blaetter[0].breiten.at(15), breite_gespeichert(11));  // "Shop": 4 + 3, raised to 11
        QCOMPARE(m.blaetter[0].breiten.at(7), breite_gespeichert(26));   // "Abstand zum Günstigsten": 23 + 3
        QCOMPARE(m.blaetter[0].zelle(s("S1")).stil.fuellung, s("FF1F6FEB"));
        // 19 cells are the 19 headers: no empty cells may be written below them, since the used
        // range would then reach past row 1.
        QCOMPARE(m.blaetter[0].zellen.size(), std::size_t(19));
    }

    // A page field that bears a fixed header's name: the number and percent formats go to
    // the first column of that name only.
    void voll_xlsx_doppelter_kopf() {
        // The mark matters here, not the step: with equal prices the source still counts as
        // changed, which makes the second sheet exist for the last check.
        const qint64 a = quelle(s("D-1"), s("https://www.shop-a.test/1"),
                                {{s("eigener_preis"), 5.0}, {s("geaendert"), qint64(1)}, {s("vorheriger_preis"), 4.0},
                                 {s("letzter_preis"), 4.0}});
        testbib::zeile_einfuegen(db->con, s("feld"),
                                 {{s("artikel_id"), a}, {s("name"), s("Eigener VK")}, {s("ist_preis"), qint64(1)},
                                  {s("letzter_wert"), s("7,00 €")}, {s("letzte_zahl"), 7.0}});
        testbib::zeile_einfuegen(db->con, s("feld"),
                                 {{s("artikel_id"), a}, {s("name"), s("Änderung %")}, {s("ist_preis"), qint64(0)},
                                  {s("letzter_wert"), s("12")}});
        db->con.commit();
        // The header list is built a second time to learn at which positions the doubled names
        // stand; the workbook is expected to follow the same order.
        const exporte::Exportdaten d = exporte::exportdaten(*db, exporte::grundlage_lesen(*db));
        QCOMPARE(d.kopf.count(s("Eigener VK")), 2);
        QCOMPARE(d.kopf.count(s("Änderung %")), 2);
        const QString ziel = pfad(s("doppelt.xlsx"));
        QVERIFY(!exporte::xlsx_schreiben(*db, ziel));
        const testbib::Gelesen m = mappe_aus(ziel);
        // Turns a column index into its letters by repeated division by 26 without a zero digit: 0
        // gives A, 25 gives Z, and 26 gives n = 27, so A, then n = 1, so A again, which is "AA2".
        auto ref = [&](int spalte) {  // 0-based column of the header list, row 2
            QString buchstaben;
            for (int n = spalte + 1; n > 0; n = (n - 1) / 26) buchstaben.prepend(QChar(u'A' + (n - 1) % 26));
            return buchstaben + u'2';
        };
        const int vk1 = int(d.kopf.indexOf(s("Eigener VK"))), vk2 = int(d.kopf.lastIndexOf(s("Eigener VK")));
        const int pr1 = int(d.kopf.indexOf(s("Änderung %"))), pr2 = int(d.kopf.lastIndexOf(s("Änderung %")));
        QCOMPARE(m.blaetter[0].zelle(ref(vk1)).stil.zahlformat, s("#,##0.00"));
        QCOMPARE(m.blaetter[0].zelle(ref(vk2)).zahl, std::optional<double>(7.0));
        // The page field keeps its number 7.0 but gets no format, since the formats are placed by
        // the first match of a header name.
        QCOMPARE(m.blaetter[0].zelle(ref(vk2)).stil.zahlformat, QString());
        QCOMPARE(m.blaetter[0].zelle(ref(pr1)).stil.zahlformat, s("+0.00\" %\";-0.00\" %\";\"—\""));
        // "12" belongs to a field that is no price, so it stays a text and is not turned into a
        // number.
        QCOMPARE(m.blaetter[0].zelle(ref(pr2)).text, s("12"));
        QCOMPARE(m.blaetter[0].zelle(ref(pr2)).stil.zahlformat, QString());
        QCOMPARE(m.blaetter[1].zelle(ref(pr1)).stil.zahlformat, s("#,##0.00"));  // the sheet of changes: money format there
    }

    // A text longer than a cell holds is cut at Excel's limit, not refused.
    void zelle_gekuerzt() {
        basis::Arbeitsmappe mappe;
        mappe.blatt(s("X")).text(0, 0, QString(40000, u'a'));
        const QString ziel = pfad(s("lang.xlsx"));
        QVERIFY(!mappe.speichern(ziel));
        QCOMPARE(mappe_aus(ziel).blaetter[0].zelle(s("A1")).text.size(), 32767);
        // The emoji takes two UTF-16 units, so the text has 32768 and the limit of 32767 falls
        // between them. The cut drops the whole character instead of leaving half a pair, hence
        // 32766.
        QCOMPARE(basis::zellentext(QString(32766, u'a') + QString::fromUcs4(U"😀")).size(), 32766);
    }

    // The list as shown: numbers with the money format, texts never formulas, A2 frozen,
    // widths from the longest text (7 gives 9, short ones 8, long ones 40).
    void liste_xlsx_zurueckgelesen() {
        exporte::Listenstand liste;
        liste.kopf = QStringList{s("Preis"), s("Name"), s("Notiz")};
        // A row mixes numbers and texts; the type of the entry decides whether the cell becomes a
        // number with a format or a text.
        liste.zeilen.push_back({12.99, s("=A1*2"), QString(45, u'n')});
        liste.zeilen.push_back({7.0, s("1234567"), s("")});
        const QString ziel = pfad(s("liste.xlsx"));
        QVERIFY(!exporte::liste_xlsx_schreiben(liste, ziel));
        const testbib::Gelesen m = mappe_aus(ziel);
        QCOMPARE(m.titel(), QStringList{s("Kelvaro")});
        QCOMPARE(m.blaetter[0].zelle(s("A2")).zahl, std::optional<double>(12.99));
        QCOMPARE(m.blaetter[0].zelle(s("A2")).stil.zahlformat, s("#,##0.00"));
        QCOMPARE(m.blaetter[0].zelle(s("B2")).text, s("=A1*2"));
        QVERIFY(!m.blaetter[0].zelle(s("B2")).formel);
        QCOMPARE(m.blaetter[0].fixiert, s("A2"));
        QCOMPARE(m.blaetter[0].filter, QString());
        QCOMPARE(m.blaetter[0].zelle(s("A1")).stil.fuellung, s("FF2B78C4"));
        // The list has its own width rule, the longest text plus 2 within 8 and 40, where the full
        // export adds 3 within 11 and 48. "Preis" would give 7 and is raised to 8, 7 + 2 gives 9,
        // and 45 + 2 is cut to 40.
        QCOMPARE(m.blaetter[0].breiten.at(1), breite_gespeichert(8));
        QCOMPARE(m.blaetter[0].breiten.at(2), breite_gespeichert(9));
        QCOMPARE(m.blaetter[0].breiten.at(3), breite_gespeichert(40));
    }

    // Each workbook writer with texts that XML 1.0 cannot hold (from a page, an import or a
    // package): every part still parses, and the cells carry the workbook escape, not the
    // raw character.
    void fremde_zeichen_data() {
        QTest::addColumn<QString>("schreiber");
        QTest::newRow("alle daten") << s("voll");
        QTest::newRow("automatischer export") << s("automatisch");
        QTest::newRow("liste wie angezeigt") << s("liste");
    }
    void fremde_zeichen() {
        QFETCH(QString, schreiber);
        // The literal is split after the control character because "c" is a hex digit and would be
        // read into the escape. The carriage return is allowed in XML, but a parser turns it into
        // a line feed, so it has to be escaped to survive.
        const QString name = s("Mil\x01" "ch") + QChar(0xFFFE) + QChar(0xFFFF) + s("\r");
        // The workbook escape is `_x`, four upper-case hex digits and `_`: character 1 becomes
        // `_x0001_`, the carriage return `_x000D_`.
        const QString gespeichert = s("Mil_x0001_ch_xFFFE__xFFFF__x000D_");
        QString ziel = pfad(s("fremd.xlsx"));
        if (schreiber == u"liste") {
            exporte::Listenstand liste;
            liste.kopf = QStringList{s("Name"), s("Preis")};
            // A lone surrogate is added only on this path, which does not go through the database:
            // it has no valid UTF-8 form.
            liste.zeilen.push_back({name + QChar(0xD800), 2.5});
            QVERIFY(!exporte::liste_xlsx_schreiben(liste, ziel));
            const testbib::Gelesen m = mappe_aus(ziel);
            QCOMPARE(m.fehler, QString());
            QCOMPARE(m.blaetter[0].zelle(s("A2")).text, gespeichert + s("_xD800_"));
            return;
        }
        geaendert(s("A-1"), s("https://www.shop-a.test/1"), 10.0, 12.5,
                  {{s("bezeichnung"), name}, {s("bereich"), s("Obst") + QChar(0xFFFF)}});
        if (schreiber == u"voll") {
            QVERIFY(!exporte::xlsx_schreiben(*db, ziel));
        } else {
            // Fixes the time the automatic export sees for as long as the object lives.
            const basis::TestUhr uhr(QDateTime(QDate(2024, 5, 3), QTime(7, 4, 9)));
            db->einstellung_setzen(s("auto_export"), s("1"));
            db->einstellung_setzen(s("auto_export_ordner"), pfad(s("auto")));
            db->einstellung_setzen(s("auto_export_format"), s("xlsx"));
            // The callback for errors may be empty. A failed write would then show in the next
            // check, as a path missing from the returned list.
            const QStringList dateien = exporte::automatischer_export(*db, {});
            QVERIFY(!dateien.isEmpty());
            ziel = dateien.first();
            QVERIFY(ziel.endsWith(s(".xlsx")));
        }
        const testbib::Gelesen m = mappe_aus(ziel);
        QCOMPARE(m.fehler, QString());
        QCOMPARE(m.titel(), (QStringList{s("Kelvaro"), s("Änderungen"), s("Auswertung")}));
        QCOMPARE(m.blaetter[0].zelle(s("B2")).text, gespeichert);
        QCOMPARE(m.blaetter[1].zelle(s("B2")).text, gespeichert);
    }

    // The evaluation sheet: overview, areas by count (ties in first order), retailers, the
    // changes, rounded half to even, and its layout rows.
    void auswertungsblatt() {
        // Area "Obst": two groups, lowest best price 0.125 -> 0.12, highest 0.375 -> 0.38.
        quelle(s("O-1"), s("https://www.shop-a.test/o1"),
               {{s("bereich"), s("Obst")}, {s("letzter_preis"), 0.125}, {s("letzter_status"), s("ok")},
                {s("eigener_preis"), 0.1}});
        // The own price 1.0 is above the 0.375 of the retailer, while O-1 with 0.1 is below its
        // 0.125. That makes "1 / 2" in B8: cheapest in one of the two groups that have an own
        // price.
        quelle(s("O-2"), s("https://www.shop-b.test/o2"),
               {{s("bereich"), s("Obst")}, {s("letzter_preis"), 0.375}, {s("letzter_status"), s("ok")},
                {s("eigener_preis"), 1.0}});
        // No area; a change of +5.234 % and one of -3 %.
        geaendert(s("X-1"), s("https://www.shop-a.test/x1"), 10.0, 10.5234, {{s("letzter_status"), s("neu")}});
        geaendert(s("X-2"), s("https://www.shop-a.test/x2"), 10.0, 9.7, {{s("letzter_status"), s("neu")}});
        basis::Arbeitsmappe mappe;
        exporte::excel_auswertung(mappe, exporte::grundlage_lesen(*db), exporte::kopf_fuellung_und_schrift());
        const QString ziel = pfad(s("auswertung.xlsx"));
        QVERIFY(!mappe.speichern(ziel));
        const testbib::Gelesen m = mappe_aus(ziel);
        auto text = [&](const char* ref) { return m.blaetter[0].zelle(s(ref)).text; };
        // A cell without a number gives -999, which no expectation uses, so a missing value fails
        // as a wrong one would.
        auto zahl = [&](const char* ref) { return m.blaetter[0].zelle(s(ref)).zahl.value_or(-999); };
        QCOMPARE(text("A1"), s("Auswertung – Kelvaro"));
        QCOMPARE(text("A3"), s("Überblick"));
        QCOMPARE(zahl("B4"), 4.0);   // groups
        QCOMPARE(zahl("B5"), 4.0);   // with a market price
        QCOMPARE(text("B8"), s("1 / 2"));  // cheapest of those with an own price
        // 20.7234 / 4 = 5.18085, rounded to 5.18. The rounding is in the stored value itself, not
        // left to the cell format.
        QCOMPARE(zahl("B9"), 5.18);  // (0.125 + 0.375 + 10.5234 + 9.7) / 4
        QCOMPARE(m.blaetter[0].zelle(s("B9")).stil.zahlformat, s("#,##0.00"));
        QCOMPARE(text("A11"), s("Nach Bereich"));
        QCOMPARE(m.blaetter[0].hoehen.at(11), 20.0);
        QCOMPARE(text("A13"), s("Obst"));
        // Both areas have two groups. The tie leaves them in the order in which they were first
        // met, so "Obst" stands before the sources without an area, which appear under a dash.
        QCOMPARE(text("A14"), s("—"));
        QCOMPARE(zahl("D13"), 0.12);
        QCOMPARE(zahl("E13"), 0.38);
        QCOMPARE(zahl("B14"), 2.0);
        QCOMPARE(zahl("E14"), 10.52);
        QCOMPARE(m.blaetter[0].zelle(s("E14")).stil.zahlformat, s("#,##0.00"));
        QCOMPARE(text("A16"), s("Günstigster Händler"));
        QCOMPARE(text("A18"), s("shop-a.test"));
        // This shop is the cheapest for O-1, X-1 and X-2; the other one for O-2 alone.
        QCOMPARE(zahl("B18"), 3.0);
        QCOMPARE(text("A21"), s("Preisänderungen (letzter Lauf)"));
        QCOMPARE(zahl("B22"), 2.0);
        QCOMPARE(zahl("B25"), 1.12);  // (5.234 - 3) / 2 = 1.117
        QCOMPARE(zahl("B26"), 5.23);
        QCOMPARE(zahl("B27"), -3.0);
        // The format shows one decimal although the stored value has two: 5.23 appears as +5.2 %.
        QCOMPARE(m.blaetter[0].zelle(s("B26")).stil.zahlformat, s("+0.0\" %\";-0.0\" %\";\"—\""));
        QVERIFY(text("A29").startsWith(s("Für eigene Auswertungen")));
        QCOMPARE(m.blaetter[0].breiten.at(1), breite_gespeichert(30));
        QCOMPARE(m.blaetter[0].breiten.at(7), breite_gespeichert(12));
    }

    // The sheet for an empty store: its blocks keep their headings, and later rows move up when a
    // line or a block is shorter. Expected cell references therefore depend on the data, here as
    // well as in auswertungsblatt.
    void auswertungsblatt_leer() {
        basis::Arbeitsmappe mappe;
        exporte::excel_auswertung(mappe, exporte::grundlage_lesen(*db), exporte::kopf_fuellung_und_schrift());
        const QString ziel = pfad(s("leer.xlsx"));
        QVERIFY(!mappe.speichern(ziel));
        const testbib::Gelesen m = mappe_aus(ziel);
        QCOMPARE(m.blaetter[0].zelle(s("A8")).text, s("Ø bester Preis brutto"));  // no line "wir sind günstigster"
        // Without groups the average is 0.0, a number; the division by a count of 0 has to be
        // avoided.
        QCOMPARE(m.blaetter[0].zelle(s("B8")).zahl, std::optional<double>(0.0));
        QCOMPARE(m.blaetter[0].zelle(s("A11")).text, s("Bereich"));
        QCOMPARE(m.blaetter[0].zelle(s("A17")).text, s("Keine Änderungen im letzten Lauf."));
        QVERIFY(m.blaetter[0].zelle(s("A19")).text.startsWith(s("Für eigene Auswertungen")));
    }

    // The change lines: largest relative change first, stable among equals, the cut after
    // sorting and the closing line.
    void aenderungsbericht() {
        // The relative changes are +5 %, -5 % and -10 % for N1 to N3. N3 comes first by size
        // regardless of direction, and N1 stays before N2 because equal sizes keep their order. N4
        // has no percentage, since its previous price is 0, and goes last. N5 is marked but has no
        // previous price and gets no line.
        geaendert(s("N1"), s("https://www.a.test/1"), 10.0, 10.5, {{s("bezeichnung"), s("Zehn hoch")}});
        geaendert(s("N2"), s("https://www.b.test/2"), 10.0, 9.5, {{s("bezeichnung"), s("Zehn runter")}});
        geaendert(s("N3"), s("https://www.c.test/3"), 5.0, 4.5);
        geaendert(s("N4"), s("https://www.d.test/4"), 0.0, 4.5);
        quelle(s("N5"), s("https://www.e.test/5"), {{s("geaendert"), qint64(1)}, {s("letzter_preis"), 3.0}});
        const QStringList alle = exporte::aenderungsbericht(*db);
        QCOMPARE(alle, (QStringList{s("↓ c.test  N3: 5,00 → 4,50  (−10,0 %)"), s("↑ a.test  Zehn hoch: 10,00 → 10,50  (+5,0 %)"),
                                    s("↓ b.test  Zehn runter: 10,00 → 9,50  (−5,0 %)"), s("↑ d.test  N4: 0,00 → 4,50")}));
        // The rest is counted after sorting: four changes, two shown, "2 weitere". With 0 the
        // closing line alone is left.
        QCOMPARE(exporte::aenderungsbericht(*db, 2),
                 (QStringList{alle[0], alle[1], s("… und 2 weitere")}));
        QCOMPARE(exporte::aenderungsbericht(*db, 0), QStringList{s("… und 4 weitere")});

        // In English the amounts, the percentage and the closing line take its forms.
        sprache::waehlen(s("en"));
        // Sets German again on leaving the function, also after a failed comparison.
        const auto zurueck = qScopeGuard([] { sprache::waehlen(s("de")); });
        // +25 % is the largest change now, so the new source leads; with five changes and one line
        // shown, four are left for the closing line.
        geaendert(s("N6"), s("https://www.f.test/6"), 1000.0, 1250.0);
        QCOMPARE(exporte::aenderungsbericht(*db, 1),
                 (QStringList{s("↑ f.test  N6: 1,000.00 → 1,250.00  (+25.0 %)"), s("… and 4 more")}));
    }

    // The cut at `hoechstens` with and without the closing line; equal prices count as a
    // fall of 0 % and sort behind every non-zero change.
    void aenderungsbericht_schnitt_data() {
        QTest::addColumn<int>("quellen");
        QTest::addColumn<int>("hoechstens");
        QTest::addColumn<int>("zeilen");
        QTest::addColumn<QString>("letzte");
        QTest::newRow("11 von 8") << 11 << 8 << 9 << s("… und 3 weitere");
        // Exactly as many changes as lines allowed: no closing line, and the last entry is the one
        // with equal prices, sorted behind the others and shown with the falling arrow and +0,0 %.
        QTest::newRow("genau 8") << 8 << 8 << 8 << s("↓ e.test  N0: 3,00 → 3,00  (+0,0 %)");
        QTest::newRow("9 von 8") << 9 << 8 << 9 << s("… und 1 weitere");
        QTest::newRow("keine zeile") << 3 << 0 << 1 << s("… und 3 weitere");
        QTest::newRow("nichts geändert") << 0 << 8 << 0 << QString();
    }
    void aenderungsbericht_schnitt() {
        QFETCH(int, quellen);
        QFETCH(int, hoechstens);
        QFETCH(int, zeilen);
        QFETCH(QString, letzte);
        // Has two different prices but no mark, so it must not appear and must not be counted in
        // the closing line either.
        quelle(s("X"), s("https://www.x.test/x"), {{s("letzter_preis"), 2.0}, {s("vorheriger_preis"), 1.0}});
        if (quellen > 0) geaendert(s("N0"), s("https://www.e.test/0"), 3.0, 3.0);
        // The source i goes from 10 to 10 + i, so its change is i * 10 % and the last one inserted
        // is the largest. With 11 sources N10 leads with +100 %, against the order of insertion.
        for (int i = 1; i < quellen; ++i)
            geaendert(s("N%1").arg(i), s("https://www.a.test/%1").arg(i), 10.0, 10.0 + i);
        const QStringList bericht = exporte::aenderungsbericht(*db, hoechstens);
        QCOMPARE(bericht.size(), zeilen);
        if (zeilen > 0) QCOMPARE(bericht.last(), letzte);
        // Left out where the closing line is the whole report, as with three sources and a limit
        // of 0.
        if (zeilen > 1) QVERIFY(bericht.first().startsWith(s("↑ a.test  N%1: ").arg(quellen - 1)));
    }

    // Due is decided by calendar day and calendar week, not by the time passed since the last
    // mail. An unreadable time counts as no mail sent.
    void faellig_data() {
        QTest::addColumn<QString>("aktiv");
        QTest::addColumn<QString>("intervall");
        QTest::addColumn<QString>("letzter");
        QTest::addColumn<QString>("jetzt");
        QTest::addColumn<bool>("erwartet");
        QTest::newRow("aus") << s("0") << s("taeglich") << s("") << s("2024-05-07T00:00:00") << false;
        QTest::newRow("nie gesendet") << s("1") << s("taeglich") << s("") << s("2024-05-07T00:00:00") << true;
        QTest::newRow("unlesbar") << s("1") << s("taeglich") << s("gestern") << s("2024-05-07T00:00:00") << true;
        QTest::newRow("täglich vor mitternacht") << s("1") << s("taeglich") << s("2024-05-06T23:50:00")
                                                  << s("2024-05-06T23:59:59") << false;
        // Ten minutes after the last mail, but on the next day, so it is due; the row before, nine
        // minutes after it, is not.
        QTest::newRow("täglich ab mitternacht") << s("1") << s("taeglich") << s("2024-05-06T23:50:00")
                                                 << s("2024-05-07T00:00:00") << true;
        // The last mail went out on a Monday. The Sunday six days later still belongs to that
        // week; the Monday after it begins a new one at midnight.
        QTest::newRow("wöchentlich sonntag") << s("1") << s("woechentlich") << s("2024-05-06T18:00:00")
                                              << s("2024-05-12T23:59:00") << false;
        QTest::newRow("wöchentlich montag") << s("1") << s("woechentlich") << s("2024-05-06T18:00:00")
                                             << s("2024-05-13T00:00:00") << true;
        // The last mail lies a day ahead, as after a clock set back. A mere test for a different
        // day would call this due; the day has to be later than the last one.
        QTest::newRow("in der zukunft") << s("1") << s("taeglich") << s("2024-05-09T08:00:00")
                                         << s("2024-05-08T08:00:00") << false;
    }
    void faellig() {
        QFETCH(QString, aktiv);
        QFETCH(QString, intervall);
        QFETCH(QString, letzter);
        QFETCH(QString, jetzt);
        QFETCH(bool, erwartet);
        db->einstellung_setzen(s("mail_aktiv"), aktiv);
        db->einstellung_setzen(s("mail_intervall"), intervall);
        db->einstellung_setzen(s("mail_letzter_versand"), letzter);
        // The current time is passed in, so this test needs no fixed clock.
        QCOMPARE(benachrichtigungen::faellig(*db, QDateTime::fromString(jetzt, Qt::ISODate)), erwartet);
    }

    // The automatic export: off unless exactly "1", the folder made several levels deep, the
    // files by format, the changes file only with changes, a folder that cannot be made
    // reported once.
    void automatischer_export() {
        // The date and the minute in the expected file names come from this clock, so it has to
        // live until the last export of the test.
        const basis::TestUhr uhr(QDateTime(QDate(2024, 5, 3), QTime(7, 4, 9)));
        QStringList fehler;
        auto melden = [&](const QString& ziel, const QString& text) { fehler << ziel + s(": ") + text; };
        const QString ordner_pfad = pfad(s("a/b/c"));
        // The blanks around the folder are part of the setting; the paths expected below are built
        // without them, so the export has to trim it.
        db->einstellung_setzen(s("auto_export_ordner"), s("  ") + ordner_pfad + s(" "));
        // Any value but "1" leaves the export off, and the folder must not be made in that case
        // either.
        db->einstellung_setzen(s("auto_export"), s("ja"));
        QVERIFY(exporte::automatischer_export(*db, melden).isEmpty());
        QVERIFY(!QDir(ordner_pfad).exists());

        db->einstellung_setzen(s("auto_export"), s("1"));
        db->einstellung_setzen(s("auto_export_format"), s("maschine"));
        quelle(s("A-1"), s("https://www.shop-a.test/x"));
        const QString aktuell = QDir(ordner_pfad).filePath(s("kelvaro_aktuell.csv"));
        // With "maschine" only the file with the fixed name is written. No source is marked yet,
        // so there is no file of changes.
        QCOMPARE(exporte::automatischer_export(*db, melden), QStringList{aktuell});

        geaendert(s("B-1"), s("https://www.shop-b.test/x"), 1.0, 2.0);
        db->einstellung_setzen(s("auto_export_format"), s("beides"));
        const QDir d(ordner_pfad);
        // The order of the returned paths is part of the expectation: the workbook, the full CSV,
        // the file with the fixed name, the changes.
        QCOMPARE(exporte::automatischer_export(*db, melden),
                 (QStringList{d.filePath(s("kelvaro_2024-05-03_0704.xlsx")), d.filePath(s("kelvaro_2024-05-03_0704.csv")),
                              aktuell, d.filePath(s("aenderungen_2024-05-03_0704.csv"))}));
        QVERIFY(fehler.isEmpty());
        // Two line ends are the header and the one changed source; A-1 is not in it.
        QCOMPARE(lesen(d.filePath(s("aenderungen_2024-05-03_0704.csv"))).count("\r\n"), 2);

        // A folder below a file cannot be made.
        db->einstellung_setzen(s("auto_export_ordner"), aktuell + s("/unter"));
        QVERIFY(exporte::automatischer_export(*db, melden).isEmpty());
        // One report for the folder, not one for each of the files that would have gone into it.
        QCOMPARE(fehler.size(), 1);
        QVERIFY(fehler[0].startsWith(aktuell + s("/unter: ")));
        // The reason in German, the system's words only as the detail.
        QVERIFY2(fehler[0].contains(s("Der Ordner der Datei ist nicht vorhanden (technische Angabe: ")), qPrintable(fehler[0]));
    }

    // One file that cannot be written is reported with its path and left out; the files
    // after it are still written.
    void eine_datei_scheitert() {
        const basis::TestUhr uhr(QDateTime(QDate(2024, 5, 3), QTime(7, 4, 9)));
        const QString ordner_pfad = pfad(s("ausgabe"));
        // A folder stands where the file should go, so exactly this one write fails while its
        // neighbours in the same folder still work.
        QVERIFY(QDir().mkpath(QDir(ordner_pfad).filePath(s("kelvaro_aktuell.csv"))));  // a folder in its place
        db->einstellung_setzen(s("auto_export"), s("1"));
        db->einstellung_setzen(s("auto_export_ordner"), ordner_pfad);
        // The format "csv" also writes the file with the fixed name, between the full CSV and the
        // changes, which is what lets the test see that the later file is still written.
        db->einstellung_setzen(s("auto_export_format"), s("csv"));
        geaendert(s("B-1"), s("https://www.shop-b.test/x"), 1.0, 2.0);
        QStringList fehler;
        const QStringList dateien = exporte::automatischer_export(
            *db, [&](const QString& ziel, const QString& text) { fehler << ziel + s(": ") + text; });
        const QDir d(ordner_pfad);
        QCOMPARE(dateien, (QStringList{d.filePath(s("kelvaro_2024-05-03_0704.csv")),
                                       d.filePath(s("aenderungen_2024-05-03_0704.csv"))}));
        QCOMPARE(fehler.size(), 1);
        QVERIFY2(fehler[0].startsWith(d.filePath(s("kelvaro_aktuell.csv")) + s(": ")), qPrintable(fehler[0]));
        // Longer than the path and the ": " after it, so some reason must follow.
        QVERIFY(fehler[0].size() > d.filePath(s("kelvaro_aktuell.csv")).size() + 2);
    }

    // "kelvaro_aktuell.csv" is replaced, not rewritten in place: a program that has the old
    // file open keeps reading the old whole file, the folder holds no other file afterwards.
    void aktuell_ersetzt() {
        const basis::TestUhr uhr(QDateTime(QDate(2024, 5, 3), QTime(7, 4, 9)));
        const QString ordner_pfad = pfad(s("ausgabe"));
        db->einstellung_setzen(s("auto_export"), s("1"));
        db->einstellung_setzen(s("auto_export_ordner"), ordner_pfad);
        db->einstellung_setzen(s("auto_export_format"), s("maschine"));
        quelle(s("A-1"), s("https://www.shop-a.test/x"));
        // QFAIL ends only this function object and not the test; the failure is recorded all the
        // same, and the count of returned files is checked after each call.
        const auto ohne_fehler = [](const QString& ziel, const QString& text) { QFAIL(qPrintable(ziel + text)); };
        QCOMPARE(exporte::automatischer_export(*db, ohne_fehler).size(), 1);
        const QString aktuell = QDir(ordner_pfad).filePath(s("kelvaro_aktuell.csv"));
        const QByteArray vorher = lesen(aktuell);
        // Opened before the second export and read after it. If the file were rewritten in place,
        // this handle would see the new or a half-written content.
        QFile offen(aktuell);
        QVERIFY(offen.open(QIODevice::ReadOnly));

        quelle(s("B-2"), s("https://www.shop-b.test/y"));
        QCOMPARE(exporte::automatischer_export(*db, ohne_fehler).size(), 1);
        QCOMPARE(offen.readAll(), vorher);
        // The header and two sources, so the new content really is at the path while the old
        // handle still gives the old one.
        QCOMPARE(lesen(aktuell).count("\r\n"), 3);
        // Hidden files are listed too, so a temporary file left from the replacement would show.
        QCOMPARE(QDir(ordner_pfad).entryList(QDir::Files | QDir::Hidden), QStringList{s("kelvaro_aktuell.csv")});
    }
};

// Makes a `main` with a core application and no windows, so the tests run without a display. The
// moc output is included below because the class with Q_OBJECT is defined in a source file, not in
// a header.
QTEST_GUILESS_MAIN(TestExporte)
#include "test_exporte.moc"

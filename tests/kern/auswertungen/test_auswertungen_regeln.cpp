// Rules of the dashboard that need no window: the column count for a width, the placement of
// the chosen tiles, the stored filter record and tile choice, and the number, date and delta
// texts in both interface languages.

#include "auswertungen/daten.h"
#include "auswertungen/filter.h"
#include "auswertungen/raster.h"
#include "auswertungen/zahltexte.h"
#include "basis/json.h"
#include "basis/uhr.h"
#include "sprache/sprache.h"
#include "theme/farben.h"

#include <QtTest>

#include <ctime>

using namespace auswertungen;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }
// Non-breaking space that the percent rows below put between number and sign. It is spelled by
// code point because in the source it would look like an ordinary blank.
const QString NBSP = QString(QChar(0x00a0));

const QStringList KATALOG = {"k_artikel", "k_quellen", "k_abdeckung", "k_letzter", "k_bewegungen",
                             "k_auffaellig", "datenqualitaet", "quellenstatus", "position", "bereiche",
                             "top_abweichler", "preisindex", "verlauf", "todo"};
// What kachelwahl expects whenever the stored text is empty, broken or of the wrong shape.
const QStringList STANDARD = {"k_bewegungen", "k_auffaellig", "verlauf", "todo"};

// kind and width weight of each catalogue tile
Rasterkachel kachel(const QString& kid) {
    // Weights are relative shares of a row, not columns: "position" with 3 beside "bereiche" with
    // 2 gets 4 of 6 columns. The entry "fremd" is not in KATALOG; it stands for a kind the layout
    // does not know, with weight 0.
    static const QHash<QString, std::pair<QString, int>> art = {
        {"k_artikel", {"kennzahl", 1}},      {"k_quellen", {"kennzahl", 1}},
        {"k_abdeckung", {"kennzahl", 1}},    {"k_letzter", {"kennzahl", 1}},
        {"k_bewegungen", {"kennzahl", 1}},   {"k_auffaellig", {"kennzahl", 1}},
        {"datenqualitaet", {"erfassung", 2}}, {"quellenstatus", {"erfassung", 2}},
        {"position", {"position", 3}},       {"bereiche", {"diagramm", 2}},
        {"top_abweichler", {"diagramm", 2}}, {"preisindex", {"diagramm", 4}},
        {"verlauf", {"diagramm", 2}},        {"todo", {"tabelle", 4}},
        {"fremd", {"sonstwas", 0}},
    };
    // An id missing from the table gives an empty kind and weight 0 instead of an error, so a
    // typing mistake in a data row shows up only as an odd placement.
    const auto a = art.value(kid);
    return {kid, a.first, a.second};
}

// "kid:spalte+breite" per tile, rows separated by " | ".
QString plan(const QStringList& kids, int n) {
    // Flattens the layout into one line of text, so that a failing row prints the whole expected
    // and actual placement side by side. Columns count from 0: "bereiche:5+4" covers columns 5 to
    // 8.
    std::vector<Rasterkachel> k;
    for (const QString& kid : kids) k.push_back(kachel(kid));
    QStringList reihen;
    for (const Rasterreihe& r : anordnen(k, n)) {
        QStringList teile;
        for (const Rasterplatz& p : r.kacheln) teile << QStringLiteral("%1:%2+%3").arg(p.kid).arg(p.spalte).arg(p.breite);
        reihen << teile.join(u' ');
    }
    return reihen.join(QStringLiteral(" | "));
}

}  // namespace

// Nearly all rules are tables: a slot ending in _data fills the rows and the slot of the same name
// runs once per row. The texts depend on two settings of the whole process, the time zone, set
// once before the first test, and the interface language, put back after each run. A test that
// needs English therefore switches it on itself and leaves the way back to cleanup.
class TestAuswertungenRegeln : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this once before the first test function, so no date is worked out under the
    // machine's own zone.
    void initTestCase() {
        // The "Z" case below is worked out for Central European time.
        qputenv("TZ", "Europe/Berlin");
        // Changing the variable alone is not enough: tzset makes the C library read it again.
        tzset();
    }
    // Runs after every test function and every data row, also after a failed one. A failing
    // QCOMPARE leaves its function at once, so a reset at the end of a test body would be skipped
    // and English would leak into the next rows.
    void cleanup() { sprache::waehlen(QStringLiteral("de")); }

    // The limits have a dead band, so that a window dragged around a limit does not flip back and
    // forth. Without a previous count they lie at 1080 and 650. Growing takes 40 more, 1120 and
    // 690; shrinking happens only below 1020 and below 610.
    void spaltenzahl_data() {
        QTest::addColumn<int>("breite");
        QTest::addColumn<int>("letzte");  // 0: none yet
        QTest::addColumn<int>("erwartet");
        QTest::newRow("erst-1080") << 1080 << 0 << 12;
        QTest::newRow("erst-1079") << 1079 << 0 << 6;
        QTest::newRow("erst-650") << 650 << 0 << 6;
        QTest::newRow("erst-649") << 649 << 0 << 2;
        QTest::newRow("12-1020") << 1020 << 12 << 12;
        QTest::newRow("12-1019") << 1019 << 12 << 6;
        // One step per call: a width of 300 would mean 2 columns at first sight, but coming from
        // 12 it goes only to 6.
        QTest::newRow("12-300-ein-schritt") << 300 << 12 << 6;
        QTest::newRow("6-1120") << 1120 << 6 << 12;
        QTest::newRow("6-1119") << 1119 << 6 << 6;
        QTest::newRow("6-610") << 610 << 6 << 6;
        QTest::newRow("6-609") << 609 << 6 << 2;
        QTest::newRow("2-690") << 690 << 2 << 6;
        QTest::newRow("2-689") << 689 << 2 << 2;
        QTest::newRow("2-2000-ein-schritt") << 2000 << 2 << 6;
        // The same width with two results: 1050 lies inside the band from 1020 to 1119, so the
        // previous count stays, whichever it was.
        QTest::newRow("1050-bleibt-12") << 1050 << 12 << 12;
        QTest::newRow("1050-bleibt-6") << 1050 << 6 << 6;
    }
    void spaltenzahl() {
        QFETCH(int, breite);
        QFETCH(int, letzte);
        QFETCH(int, erwartet);
        // The table's 0 becomes an empty optional, meaning no earlier layout. The namespace has to
        // be written out here, as in filter_lesen and filter_aktiv, because the test slot of the
        // same name hides the function.
        QCOMPARE(auswertungen::spaltenzahl(breite, letzte ? std::optional<int>(letzte) : std::nullopt), erwartet);
    }

    void anordnung_data() {
        QTest::addColumn<QStringList>("kacheln");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("erwartet");
        const QStringList sechs = {"k_artikel", "k_quellen", "k_abdeckung", "k_letzter", "k_bewegungen", "k_auffaellig"};
        QTest::newRow("sechs-kennzahlen-12") << sechs << 12
            << "k_artikel:0+2 k_quellen:2+2 k_abdeckung:4+2 k_letzter:6+2 k_bewegungen:8+2 k_auffaellig:10+2";
        // The widths come out when each tile takes its share of what is still left, rounded half
        // to even: 12/5 = 2.4 gives 2, 10/4 = 2.5 gives 2, 8/3 gives 3, 5/2 = 2.5 gives 2, and the
        // last tile takes the remaining 3. Rounding halves up would give 2, 3, 2, 3, 2.
        QTest::newRow("fuenf-kennzahlen-halbe-gerade") << sechs.mid(0, 5) << 12
            << "k_artikel:0+2 k_quellen:2+2 k_abdeckung:4+3 k_letzter:7+2 k_bewegungen:9+3";
        // Weights 3, 2 and 2: 12*3/7 = 5.1 gives 5, then 7*2/4 = 3.5 goes to the even 4, and 3
        // remain. Equal weights can thus end up with different widths, but the row is always
        // filled. The kinds "position" and "diagramm" share a row.
        QTest::newRow("position-bereiche-top") << QStringList{"position", "bereiche", "top_abweichler"} << 12
            << "position:0+5 bereiche:5+4 top_abweichler:9+3";
        QTest::newRow("ueberblick-diagramme") << QStringList{"preisindex", "position", "top_abweichler"} << 12
            << "preisindex:0+5 position:5+4 top_abweichler:9+3";
        QTest::newRow("index-verlauf") << QStringList{"preisindex", "verlauf"} << 12 << "preisindex:0+8 verlauf:8+4";
        QTest::newRow("erfassung-12") << QStringList{"datenqualitaet", "quellenstatus"} << 12
            << "datenqualitaet:0+6 quellenstatus:6+6";
        // Six tiles on six columns would be one column each; they are split into two rows of three
        // instead.
        QTest::newRow("sechs-kennzahlen-6") << sechs << 6
            << "k_artikel:0+2 k_quellen:2+2 k_abdeckung:4+2 | k_letzter:0+2 k_bewegungen:2+2 k_auffaellig:4+2";
        QTest::newRow("position-bereiche-6") << QStringList{"position", "bereiche"} << 6 << "position:0+4 bereiche:4+2";
        QTest::newRow("erfassung-6") << QStringList{"datenqualitaet", "quellenstatus"} << 6
            << "datenqualitaet:0+3 quellenstatus:3+3";
        // On two columns only the key figures pair up, and an odd one left over takes the full
        // width. The other kinds get a row each, where the weight no longer matters.
        QTest::newRow("schmal-paare-und-einzeln") << QStringList{"k_artikel", "k_quellen", "k_letzter", "position", "todo"} << 2
            << "k_artikel:0+1 k_quellen:1+1 | k_letzter:0+2 | position:0+2 | todo:0+2";
        QTest::newRow("reihenfolge-nur-je-gruppe")
            << QStringList{"todo", "k_artikel", "position", "datenqualitaet", "k_quellen"} << 12
            << "k_artikel:0+6 k_quellen:6+6 | datenqualitaet:0+12 | position:0+12 | todo:0+12";
        // An unknown kind is still shown, behind all known groups, even when it was chosen first.
        // Two weights of 0 must not lead to a division by zero; the tiles share the row equally, 6
        // and 6.
        QTest::newRow("fremde-art-zuletzt-gewicht-0") << QStringList{"fremd", "todo", "fremd"} << 12
            << "todo:0+12 | fremd:0+6 fremd:6+6";
    }
    void anordnung() {
        QFETCH(QStringList, kacheln);
        QFETCH(int, n);
        QFETCH(QString, erwartet);
        QCOMPARE(plan(kacheln, n), erwartet);
    }

    void kachelwahl_data() {
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<QStringList>("erwartet");
        QTest::newRow("nichts") << "" << STANDARD;
        QTest::newRow("leere-liste") << "[]" << STANDARD;
        QTest::newRow("kein-json") << "[\"todo\"" << STANDARD;
        QTest::newRow("alte-schluessel")
            << R"(["heatmap", "todo", "ueber", "k_artikel", "gibtsnicht"])" << QStringList{"bereiche", "todo", "k_artikel"};
        QTest::newRow("drei-alte-ein-todo") << R"(["ueber", "k_artikel", "unter", "preisalarme"])"
                                            << QStringList{"todo", "k_artikel"};
        QTest::newRow("doppelt") << R"(["heatmap", "bereiche"])" << QStringList{"bereiche"};
        QTest::newRow("geschachtelt") << R"(["todo", ["k_artikel"]])" << STANDARD;
        // An object counts as the list of its keys, in the order they were written and not sorted.
        QTest::newRow("objekt-namen") << R"({"verlauf": 1, "k_artikel": 2})" << QStringList{"verlauf", "k_artikel"};
        QTest::newRow("text-zeichen") << R"("todo")" << STANDARD;
        QTest::newRow("zahl") << "7" << STANDARD;
        QTest::newRow("skalare-fallen-weg") << R"([1, null, true, "todo"])" << QStringList{"todo"};
    }
    void kachelwahl() {
        QFETCH(QString, gespeichert);
        QFETCH(QStringList, erwartet);
        QCOMPARE(auswahl_aus_text(gespeichert, KATALOG, STANDARD), erwartet);
    }

    void kachelwahl_speicherform() {
        QCOMPARE(auswahl_speicherform({"k_artikel", "todo"}), s(R"(["k_artikel", "todo"])"));
        // An empty choice can be written but does not survive reading: "[]" comes back as
        // STANDARD.
        QCOMPARE(auswahl_speicherform({}), s("[]"));
    }

    // The stored filter record, byte for byte: key order, ", " and ": ", \u escapes, 5.0.
    void filter_speicherform_golden() {
        // The threshold goes in as the text "5" and is stored as the number 5.0.
        const basis::Json satz = filter_satz("90", s("Getränke – süß"), "shop-a.test", "Standard", "5");
        QCOMPARE(filter_speicherform(satz),
                 s(R"({"zeitraum": "90", "bereich": "Getr\u00e4nke \u2013 s\u00fc\u00df", "shop": "shop-a.test", )"
                   R"("profil": "Standard", "schwelle": 5.0})"));
        // An empty threshold is stored as 0.0. Read again it stays 0 and does not turn into the
        // default 5.
        QCOMPARE(filter_speicherform(filter_satz("30", "", "", "", "")),
                 s(R"({"zeitraum": "30", "bereich": "", "shop": "", "profil": "", "schwelle": 0.0})"));
        // What is written reads back to the same record.
        QCOMPARE(filter_aus_text(filter_speicherform(satz)), satz);
    }

    void filter_lesen_data() {
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<QString>("zeitraum");
        QTest::addColumn<int>("tage");
        QTest::addColumn<double>("schwelle");
        // Empty, cut off or not an object: all three give the defaults of 30 days and a threshold
        // of 5.
        QTest::newRow("leer") << "" << "30" << 30 << 5.0;
        QTest::newRow("abgebrochen") << "{" << "30" << 30 << 5.0;
        QTest::newRow("keine-map") << "[1, 2]" << "30" << 30 << 5.0;
        QTest::newRow("nur-zeitraum") << R"({"zeitraum": "90"})" << "90" << 90 << 5.0;
        // An unknown period keeps its text but counts as 30 days, so zeitraum and tage may
        // disagree.
        QTest::newRow("fremder-zeitraum") << R"({"zeitraum": "45"})" << "45" << 30 << 5.0;
        QTest::newRow("schwelle-zahl") << R"({"schwelle": 10.0})" << "30" << 30 << 10.0;
        QTest::newRow("schwelle-text") << R"({"schwelle": "3"})" << "30" << 30 << 3.0;
        // A key that is present but empty means 0; only a missing key gives 5. The next row guards
        // the same line for a real 0, which must not be taken for missing.
        QTest::newRow("schwelle-leer") << R"({"schwelle": ""})" << "30" << 30 << 0.0;
        QTest::newRow("schwelle-null") << R"({"schwelle": 0})" << "30" << 30 << 0.0;
    }
    void filter_lesen() {
        QFETCH(QString, gespeichert);
        QFETCH(QString, zeitraum);
        QFETCH(int, tage);
        QFETCH(double, schwelle);
        const Filterwerte w = auswertungen::filter_lesen(filter_aus_text(gespeichert));
        QCOMPARE(w.zeitraum, zeitraum);
        QCOMPARE(w.tage, tage);
        QCOMPARE(w.schwelle, schwelle);
    }

    // One digit per filter in the order of the columns, 1 where the value differs from its
    // default. The defaults are "30" and "5" for period and threshold and empty for the rest.
    void filter_aktiv_data() {
        QTest::addColumn<QStringList>("werte");  // period, area, retailer, profile, threshold
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("standard") << QStringList{"30", "", "", "", "5"} << "00000";
        QTest::newRow("jahr-und-null") << QStringList{"365", "", "", "", "0"} << "10001";
        QTest::newRow("nur-bereich") << QStringList{"30", "Obst", "", "", "5"} << "01000";
        QTest::newRow("alle") << QStringList{"7", "Obst", "shop-a.test", "Standard", "10"} << "11111";
        // An empty threshold is read as 0, which differs from 5, so this filter counts as active
        // although its field is blank.
        QTest::newRow("leere-schwelle-ist-0") << QStringList{"30", "", "", "", ""} << "00001";
    }
    void filter_aktiv() {
        QFETCH(QStringList, werte);
        QFETCH(QString, erwartet);
        // Indexes five entries without a check, so every row must supply exactly that many.
        const auto a = auswertungen::filter_aktiv(werte[0], werte[1], werte[2], werte[3], werte[4]);
        QString text;
        for (bool b : a) text += b ? u'1' : u'0';
        QCOMPARE(text, erwartet);
    }

    // The column art picks the function under test. QtTest turns the literals into QString as
    // UTF-8, which keeps the dash, the arrows and the euro sign intact.
    void zahltexte_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("wert");  // "" for none
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("zahl-nichts") << "de" << "zahl0" << "" << "—";
        QTest::newRow("zahl-0") << "de" << "zahl0" << "0" << "0";
        QTest::newRow("zahl-0-2") << "de" << "zahl2" << "0" << "0,00";
        QTest::newRow("zahl-gross") << "de" << "zahl0" << "1234567.891" << "1.234.568";
        QTest::newRow("zahl-gross-2") << "de" << "zahl2" << "1234567.891" << "1.234.567,89";
        // Exact halves go to the even neighbour: -1234.5 gives -1.234, 2.5 gives 2, 3.5 gives 4
        // and 0.125 gives 0,12. Rounding comes before grouping, so 999.5 becomes 1.000 with its
        // separator.
        QTest::newRow("zahl-neg") << "de" << "zahl0" << "-1234.5" << "-1.234";
        QTest::newRow("zahl-neg-2") << "de" << "zahl2" << "-1234.5" << "-1.234,50";
        QTest::newRow("zahl-2.5") << "de" << "zahl0" << "2.5" << "2";
        QTest::newRow("zahl-3.5") << "de" << "zahl0" << "3.5" << "4";
        QTest::newRow("zahl-999.5") << "de" << "zahl0" << "999.5" << "1.000";
        QTest::newRow("zahl-0.125") << "de" << "zahl2" << "0.125" << "0,12";
        QTest::newRow("zahl-kein-text") << "de" << "zahl0" << "abc" << "—";
        QTest::newRow("geld") << "de" << "geld" << "1234.5" << "1.234,50 €";
        QTest::newRow("geld-0") << "de" << "geld" << "0" << "0,00 €";
        // The minus sign survives rounding to zero, for money here and for percentages further
        // down.
        QTest::newRow("geld-minus-null") << "de" << "geld" << "-0.004" << "-0,00 €";
        QTest::newRow("geld-kein-text") << "de" << "geld" << "zwölf" << "—";
        QTest::newRow("en-zahl") << "en" << "zahl2" << "1234567.891" << "1,234,567.89";
        QTest::newRow("en-geld") << "en" << "geld" << "1234.5" << "1,234.50 €";
        QTest::newRow("proz") << "de" << "proz" << "12.345" << "+12,3" + NBSP + "%";
        QTest::newRow("proz-0") << "de" << "proz" << "0" << "+0,0" + NBSP + "%";
        QTest::newRow("proz-neg") << "de" << "proz" << "-5" << "-5,0" + NBSP + "%";
        QTest::newRow("proz-minus-null") << "de" << "proz" << "-0.04" << "-0,0" + NBSP + "%";
        // Percentages carry no thousands separator, unlike numbers and amounts of money.
        QTest::newRow("proz-ohne-gruppen") << "de" << "proz" << "1234.56" << "+1234,6" + NBSP + "%";
        QTest::newRow("proz-kein-text") << "de" << "proz" << "x%" << "—";
        // Up to and including 2 in either direction the mark is ≈. The unrounded value decides:
        // 2.0001 already gets an arrow, although the text beside it still reads +2,0.
        QTest::newRow("marke-2") << "de" << "marke" << "2" << "≈ +2,0" + NBSP + "%";
        QTest::newRow("marke--2") << "de" << "marke" << "-2" << "≈ -2,0" + NBSP + "%";
        QTest::newRow("marke-2.0001") << "de" << "marke" << "2.0001" << "↑ +2,0" + NBSP + "%";
        QTest::newRow("marke--2.04") << "de" << "marke" << "-2.04" << "↓ -2,0" + NBSP + "%";
        QTest::newRow("marke-5.26") << "de" << "marke" << "5.26" << "↑ +5,3" + NBSP + "%";
        QTest::newRow("datum-iso") << "de" << "datum" << "2024-03-05T07:08:09" << "05.03.2024";
        QTest::newRow("datum-tag") << "de" << "datum" << "2024-03-05" << "05.03.2024";
        // Blanks around the value are ignored, and a blank may stand in place of the T.
        QTest::newRow("datum-blank") << "de" << "datum" << " 2024-03-05 07:08 " << "05.03.2024";
        QTest::newRow("datum-grundform") << "de" << "datum" << "20240305T070809" << "05.03.2024";
        // Only ISO forms are read; the German form that the function itself writes is not accepted
        // as input.
        QTest::newRow("datum-deutsch") << "de" << "datum" << "31.12.2024" << "—";
        QTest::newRow("datum-leer") << "de" << "datum" << "" << "—";
        QTest::newRow("datum-0") << "de" << "datum" << "0" << "—";
        QTest::newRow("en-datum") << "en" << "datum" << "2024-03-05T07:08:09" << "2024-03-05";
    }
    void zahltexte() {
        QFETCH(QString, sprache);
        QFETCH(QString, art);
        QFETCH(QString, wert);
        QFETCH(QString, erwartet);
        // The local variable has the same name as the namespace. This works because a name before
        // :: is looked up only among namespaces and types.
        sprache::waehlen(sprache);
        const std::optional<double> zahl = wert.isEmpty() ? std::nullopt : std::optional<double>(wert.toDouble());
        QString ist;
        if (art == u"zahl0") ist = wert.isEmpty() ? _zahl(std::nullopt) : _zahl(wert);
        else if (art == u"zahl2") ist = _zahl(wert, 2);
        else if (art == u"geld") ist = _geld(wert);
        else if (art == u"proz") ist = _proz(wert);
        else if (art == u"marke") ist = _abweichungsmarke(zahl);
        else if (art == u"datum") ist = _datumstext(wert);
        // A misspelled art leaves ist empty and fails here, because no row expects an empty text.
        QCOMPARE(ist, erwartet);
    }

    void zeiten() {
        const QDateTime zeit(QDate(2024, 3, 5), QTime(7, 8, 9));
        QCOMPARE(_zeitstempel(zeit), s("05.03.2024 07:08"));
        // In winter Berlin is an hour ahead of UTC; the result carries no zone.
        const std::optional<QDateTime> z = _zeitwert(QStringLiteral("2024-03-05T06:08:09Z"));
        QVERIFY(z);
        // Checked separately because == on QDateTime compares the moment in time: 06:08:09 in UTC
        // would equal zeit as well, and a result still carrying its zone would pass unnoticed.
        QCOMPARE(z->timeSpec(), Qt::LocalTime);
        QCOMPARE(*z, zeit);
        QCOMPARE(*_zeitwert(QStringLiteral("2024-03-05T07:08:09+01:00")), zeit);
        // Without a value: the clock's minute.
        basis::TestUhr uhr(QDateTime(QDate(2026, 1, 15), QTime(10, 4, 59)));
        // The 59 seconds are cut off, not rounded up to 10:05.
        QCOMPARE(_zeitstempel(), s("15.01.2026 10:04"));
        sprache::waehlen(QStringLiteral("en"));
        QCOMPARE(_zeitstempel(zeit), s("2024-03-05 07:08"));
    }

    void deltas_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<double>("aktuell");  // NaN for none
        QTest::addColumn<double>("vorher");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("ton");
        // The columns are plain doubles, so NaN stands for a missing value until deltas turns it
        // into an empty optional.
        const double nichts = std::nan("");
        QTest::newRow("rate-auf") << "rate" << 97.5 << 95.0 << "↑ 2,5 Prozentpunkte zur Vorperiode" << "gut";
        QTest::newRow("rate-ab") << "rate" << 90.0 << 95.0 << "↓ 5,0 Prozentpunkte zur Vorperiode" << "schlecht";
        QTest::newRow("rate-gleich") << "rate" << 95.02 << 95.0 << "≈ 0,0 Prozentpunkte zur Vorperiode" << "neutral";
        // A difference of exactly 0.05 is a change.
        QTest::newRow("rate-genau-005-auf") << "rate" << 0.05 << 0.0 << "↑ 0,1 Prozentpunkte zur Vorperiode" << "gut";
        // The limit belongs to the arrows: only a difference below 0.05 is ≈. At the limit the
        // text rounds to 0,1, so an arrow never stands beside 0,0 here.
        QTest::newRow("rate-genau-005-ab") << "rate" << 0.0 << 0.05 << "↓ 0,1 Prozentpunkte zur Vorperiode" << "schlecht";
        // On paper the difference is 0.05 as well, but as doubles 88.88 - 88.83 comes out slightly
        // smaller, so this row falls on the ≈ side.
        QTest::newRow("rate-knapp-unter") << "rate" << 88.88 << 88.83 << "≈ 0,0 Prozentpunkte zur Vorperiode" << "neutral";
        QTest::newRow("rate-von-0") << "rate" << 100.0 << 0.0 << "↑ 100,0 Prozentpunkte zur Vorperiode" << "gut";
        QTest::newRow("rate-ohne") << "rate" << nichts << 95.0 << "Keine Vergleichsdaten zur Vorperiode" << "neutral";
        // Counts are compared relative to the earlier value, (12 - 10) / 10 = 20 %, whereas rates
        // are subtracted. More or fewer is neither good nor bad here, so the tone stays neutral in
        // all count rows.
        QTest::newRow("anzahl-auf") << "anzahl" << 12.0 << 10.0 << "↑ 20,0 % zur Vorperiode" << "neutral";
        QTest::newRow("anzahl-ab") << "anzahl" << 7.0 << 10.0 << "↓ 30,0 % zur Vorperiode" << "neutral";
        QTest::newRow("anzahl-gleich") << "anzahl" << 10.0 << 10.0 << "≈ 0,0 % zur Vorperiode" << "neutral";
        QTest::newRow("anzahl-drittel") << "anzahl" << 1.0 << 3.0 << "↓ 66,7 % zur Vorperiode" << "neutral";
        // With an earlier count of 0 there is no percentage to compute; a text takes its place. If
        // both are 0 or missing, the result is a fixed "≈ 0 %" without a decimal, unlike the
        // computed "≈ 0,0 %" above.
        QTest::newRow("anzahl-neu") << "anzahl" << 5.0 << 0.0 << "Neu in dieser Periode" << "neutral";
        QTest::newRow("anzahl-null") << "anzahl" << 0.0 << 0.0 << "≈ 0 % zur Vorperiode" << "neutral";
        QTest::newRow("anzahl-nichts") << "anzahl" << nichts << nichts << "≈ 0 % zur Vorperiode" << "neutral";
        // Fractions are dropped before comparing: 12 against 10 gives 20,0 %, while 12.9 against
        // 10.2 would give 26,5 %.
        QTest::newRow("anzahl-bruch") << "anzahl" << 12.9 << 10.2 << "↑ 20,0 % zur Vorperiode" << "neutral";
    }
    void deltas() {
        QFETCH(QString, art);
        QFETCH(double, aktuell);
        QFETCH(double, vorher);
        QFETCH(QString, text);
        QFETCH(QString, ton);
        auto opt = [](double d) { return std::isnan(d) ? std::nullopt : std::optional<double>(d); };
        const Delta d = art == u"rate" ? _raten_delta(opt(aktuell), opt(vorher)) : _anzahl_delta(opt(aktuell), opt(vorher));
        QCOMPARE(d.text, text);
        QCOMPARE(d.ton, ton);
    }

    // Pins the whole markup once; after that only the colour matters. The tone "schlecht" takes
    // the theme's "fehler", and "neutral" and any unknown tone fall back to "schrift_leise"
    // instead of failing on a missing key.
    void delta_html() {
        const QString text = s("↑ 2,5 Prozentpunkte zur Vorperiode");
        QCOMPARE(_delta_html(text, "gut", theme::HELL),
                 "<span style=\"color:" + theme::HELL.at("gut") + ";font-weight:600\">" + text + "</span>");
        QVERIFY(_delta_html(text, "schlecht", theme::HELL).contains(theme::HELL.at("fehler")));
        QVERIFY(_delta_html(text, "neutral", theme::DUNKEL).contains(theme::DUNKEL.at("schrift_leise")));
        QVERIFY(_delta_html(text, "sonstwas", theme::HELL).contains(theme::HELL.at("schrift_leise")));
    }

    void englische_deltas() {
        sprache::waehlen(QStringLiteral("en"));
        QCOMPARE(_raten_delta(97.5, 95.0).text, s("↑ 2.5 percentage points against the previous period"));
    }
};

// Creates a QCoreApplication only, so the tests run without a display.
QTEST_GUILESS_MAIN(TestAuswertungenRegeln)
#include "test_auswertungen_regeln.moc"

// The PDF report's rules without a page: grading bounds, the table's row height and status
// colours, the figures read from the reliability record, the overview's counts, notices and
// to-do points, the market slide's bars, the conspicuity rows and the top-cases slides.

#include "auswertungen/bericht_regeln.h"
#include "sprache/sprache.h"

#include <QtTest>

#include <cmath>

using namespace auswertungen;

// Column values of the data-driven tests travel through QVariant, so the meta-type system has to
// know these types; the optional is the element type of the list column in balken_data.
Q_DECLARE_METATYPE(auswertungen::Berichtfarbe)
Q_DECLARE_METATYPE(auswertungen::Note)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// Decodes UTF-8, so literals with umlauts, "€" or "—" compare equal to the text the rules return.
QString s(const char* t) { return QString::fromUtf8(t); }

// Own price and median are fixed at 12.5 and 10.0 whatever deviation is passed, so a market-only
// row shows 12,50 € and 10,00 € even beside -25 %. A null name falls back to the number, while an
// empty one stays empty; balken_ohne_name relies on that difference.
db::MarktpositionZeile zeile(const char* nummer, std::optional<double> abstand, const char* name = nullptr) {
    db::MarktpositionZeile z;
    z.eigene_nummer = s(nummer);
    z.bezeichnung = name ? s(name) : s(nummer);
    z.abstand_prozent = abstand;
    z.eigener_preis = 12.5;
    z.markt_median = 10.0;
    return z;
}

// Derives the percentage from the two prices, relative to the earlier one: 10.0 to 6.5 gives -35.
// The earlier price must therefore not be zero.
benachrichtigungen::Preisereignis ereignis(const char* nummer, double vorher, double jetzt, const char* shop,
                                           const char* name = "Äpfel") {
    benachrichtigungen::Preisereignis e;
    e.eigene_nummer = s(nummer);
    e.bezeichnung = s(name);
    e.shop = s(shop);
    e.vorher = vorher;
    e.jetzt = jetzt;
    e.prozent = (jetzt - vorher) / vorher * 100.0;
    return e;
}

// All rows as "a|b|…" lines; the no-break space before "%" written as a blank.
QStringList zeilen_text(const db::MarktpositionErgebnis& mp, const Preisereignisse& ev) {
    // Asks for the full range from 0 to size(), so the placeholder row of an empty result is part
    // of the text too.
    const Auffaelligkeitszeilen zeilen(mp, ev);
    QStringList text;
    for (const QStringList& z : zeilen.zeilen(0, zeilen.size())) text << z.join(u'|').replace(QChar(0x00a0), u' ');
    return text;
}

}  // namespace

// Each slot ending in _data supplies the rows for the slot of the same name without that ending.
// The chosen language is shared by all slots, which is why it is set again before each of them.
class TestBerichtRegeln : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row. Without it the English chosen
    // in statusfarben or auffaelligkeiten_englisch would reach the German texts expected by later
    // tests.
    void init() { sprache::waehlen(QStringLiteral("de")); }
    void cleanupTestCase() { sprache::waehlen(QStringLiteral("de")); }

    // The lower bounds belong to the better grade: 95 is still gut and 75 still maessig, while a
    // tenth less drops one grade.
    void noten_data() {
        QTest::addColumn<double>("prozent");
        QTest::addColumn<Note>("erwartet");
        QTest::newRow("100") << 100.0 << Note::gut;
        QTest::newRow("95 genau") << 95.0 << Note::gut;
        QTest::newRow("94.9") << 94.9 << Note::maessig;
        QTest::newRow("75 genau") << 75.0 << Note::maessig;
        QTest::newRow("74.9") << 74.9 << Note::schlecht;
        QTest::newRow("0") << 0.0 << Note::schlecht;
    }
    void noten() {
        QFETCH(double, prozent);
        QFETCH(Note, erwartet);
        QCOMPARE(note(prozent), erwartet);
    }

    // The expected heights fit 38 units held back before the rest is divided among the rows, with
    // the result kept between 30 and 43. For 20 rows, (622 - 38) / 20 = 29.2 rises to 30; for 11
    // rows, 53.1 falls to 43; for 9 rows on 366 units, 328 / 9 lies in between and stays.
    void zeilenhoehen_data() {
        QTest::addColumn<double>("hoehe");
        QTest::addColumn<int>("zeilen");
        QTest::addColumn<double>("erwartet");
        QTest::newRow("top 11") << 622.0 << 11 << 43.0;
        QTest::newRow("top 20") << 622.0 << 20 << 30.0;
        QTest::newRow("eine zeile") << 622.0 << 1 << 43.0;
        QTest::newRow("quellen 9") << 366.0 << 9 << 328.0 / 9.0;
        // No rows gives the same result as one row instead of a division by zero: 584 is cut to 43
        // here, and in the next row 60 - 38 = 22 is raised to 30.
        QTest::newRow("keine zeile hoch") << 622.0 << 0 << 43.0;
        QTest::newRow("keine zeile flach") << 60.0 << 0 << 30.0;
    }
    void zeilenhoehen() {
        QFETCH(double, hoehe);
        QFETCH(int, zeilen);
        QFETCH(double, erwartet);
        // QCOMPARE compares doubles with a relative tolerance, so the quotient 328 / 9 needs no
        // exact bit match.
        QCOMPARE(zeilenhoehe(hoehe, zeilen), erwartet);
    }

    // The word is matched without regard to case, but only against the words of the chosen
    // language. Text that matches nothing gets the accent colour.
    void statusfarben_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("wort");
        QTest::addColumn<Berichtfarbe>("erwartet");
        QTest::newRow("kritisch") << "de"
                                  << "Kritisch" << Berichtfarbe::fehler;
        QTest::newRow("klein") << "de"
                               << "kritisch" << Berichtfarbe::fehler;
        QTest::newRow("gross") << "de"
                               << "KRITISCH" << Berichtfarbe::fehler;
        // Blanks are not trimmed, so a leading one is enough to miss the red colour.
        QTest::newRow("mit blank") << "de"
                                   << " Kritisch" << Berichtfarbe::akzent;
        QTest::newRow("fehler") << "de"
                                << "Fehler" << Berichtfarbe::fehler;
        QTest::newRow("warnung") << "de"
                                 << "Warnung" << Berichtfarbe::warn;
        // The Ö has to be matched across cases as well, which a comparison folding only ASCII
        // letters would miss.
        QTest::newRow("verzoegert") << "de"
                                    << "VERZÖGERT" << Berichtfarbe::warn;
        QTest::newRow("ok") << "de"
                            << "ok" << Berichtfarbe::gut;
        QTest::newRow("normal") << "de"
                                << "Normal" << Berichtfarbe::gut;
        QTest::newRow("beobachten") << "de"
                                    << "Beobachten" << Berichtfarbe::akzent;
        QTest::newRow("leer") << "de"
                              << "" << Berichtfarbe::akzent;
        QTest::newRow("englisch") << "en"
                                  << "critical" << Berichtfarbe::fehler;
        QTest::newRow("englisch verzoegert") << "en"
                                             << "Delayed" << Berichtfarbe::warn;
        // The same word is red under German. Under English it is unknown and falls to the accent
        // colour.
        QTest::newRow("deutsch im englischen") << "en"
                                               << "Kritisch" << Berichtfarbe::akzent;
    }
    void statusfarben() {
        QFETCH(QString, sprache);
        QFETCH(QString, wort);
        QFETCH(Berichtfarbe, erwartet);
        // The language must be set before the call, because the status words are those of the
        // current language; init() puts German back before the next row.
        sprache::waehlen(sprache);
        QCOMPARE(statusfarbe(wort), erwartet);
    }

    void kennzahlen() {
        // The total number of sources comes from the argument, so it is 4 even with an empty
        // record.
        const Berichtkennzahlen leer = berichtkennzahlen(db::Zuverlaessigkeit{}, 4);
        QCOMPARE(leer.quellen_gesamt, 4);
        QCOMPARE(leer.quellen_aktiv, 0);
        QCOMPARE(leer.quellartikel, 0);
        QCOMPARE(leer.ohne, 0);
        // With no articles there is nothing to divide by; the coverage is then 0 rather than a
        // NaN, which would not compare equal here.
        QCOMPARE(leer.abdeckung, 0.0);
        QCOMPARE(leer.quote, 0.0);

        // Coverage is the checked share of the articles: (40 - 10) / 40 = 75 %. The quote is
        // handed on unrounded.
        db::Zuverlaessigkeit h;
        h.artikel = 40;
        h.ohne_pruefung = 10;
        h.quote = 96.27;
        h.shops.resize(3);
        // The record holds three shops but the total passed is 2: the active count follows the
        // shops and is not capped by the total.
        const Berichtkennzahlen k = berichtkennzahlen(h, 2);
        QCOMPARE(k.quellen_aktiv, 3);
        QCOMPARE(k.abdeckung, 75.0);
        QCOMPARE(k.quote, 96.27);
    }

    void kritische_zaehlen() {
        db::MarktpositionErgebnis mp;
        // The bound of 20 counts the magnitude and includes the bound itself: -20, 20 and 31 are
        // counted, 19.99 is not, and a row without a deviation is skipped.
        mp.details = {zeile("a", -20.0), zeile("b", 20.0), zeile("c", 19.99), zeile("d", std::nullopt),
                      zeile("e", 31.0)};
        // The changes are -35 %, +20 % and +19.9 %, so the first two count. Falling prices weigh
        // as much as rising ones.
        const Preisereignisse ev{ereignis("x", 10.0, 6.5, "s"), ereignis("y", 10.0, 12.0, "s"),
                                 ereignis("z", 10.0, 11.99, "s")};
        const Kritische k = kritische(mp, ev);
        QCOMPARE(k.markt, 3);
        QCOMPARE(k.bewegung, 2);
        QCOMPARE(k.gesamt(), 5);
    }

    // A count of zero leaves its notice out altogether, and the market notice stands before the
    // one on failed queries.
    void hinweise_data() {
        QTest::addColumn<int>("markt");
        QTest::addColumn<int>("fehler");
        QTest::addColumn<QStringList>("erwartet");
        QTest::newRow("keine") << 0 << 0 << QStringList();
        QTest::newRow("nur fehler") << 0 << 4 << QStringList{s("4 Abfragen waren nicht erfolgreich")};
        QTest::newRow("beide") << 3 << 4
                               << QStringList{s("3 Produkte weichen mehr als 20 % vom Markt ab"),
                                              s("4 Abfragen waren nicht erfolgreich")};
    }
    void hinweise() {
        QFETCH(int, markt);
        QFETCH(int, fehler);
        QFETCH(QStringList, erwartet);
        QCOMPARE(meldungen(markt, fehler), erwartet);
    }

    // The points come in a fixed order: above the market, without a market price, failed queries,
    // unseen changes. Zero counts drop out.
    void aufgaben_data() {
        QTest::addColumn<int>("darueber");
        QTest::addColumn<int>("ohne_markt");
        QTest::addColumn<int>("fehler");
        QTest::addColumn<int>("ungesehen");
        QTest::addColumn<QStringList>("erwartet");
        // When all four counts are zero the list is not empty but holds a single point in the good
        // colour.
        QTest::newRow("nichts") << 0 << 0 << 0 << 0 << QStringList{s("gut:Keine dringenden Aufgaben")};
        QTest::newRow("darueber und ungesehen")
            << 12 << 0 << 0 << 3
            << QStringList{s("fehler:12 Artikel über der Marktmitte"), s("akzent:3 ungesehene Änderungen")};
        // 1234 must appear as "1.234", so the count is grouped by the rules of the chosen
        // language.
        QTest::newRow("alle vier") << 1 << 2 << 1234 << 4
                                   << QStringList{s("fehler:1 Artikel über der Marktmitte"),
                                                  s("warn:2 Artikel ohne Marktpreis"),
                                                  s("warn:1.234 fehlgeschlagene Abfragen"),
                                                  s("akzent:4 ungesehene Änderungen")};
        // A count of one takes the singular, as in "1 fehlgeschlagene Abfrage" against "1.234
        // fehlgeschlagene Abfragen" above.
        QTest::newRow("je eins") << 0 << 1 << 1 << 1
                                 << QStringList{s("warn:1 Artikel ohne Marktpreis"), s("warn:1 fehlgeschlagene Abfrage"),
                                                s("akzent:1 ungesehene Änderung")};
    }
    void aufgaben() {
        QFETCH(int, darueber);
        QFETCH(int, ohne_markt);
        QFETCH(int, fehler);
        QFETCH(int, ungesehen);
        QFETCH(QStringList, erwartet);
        db::MarktpositionErgebnis mp;
        mp.darueber = darueber;
        mp.ohne_markt = ohne_markt;
        // Turns the colour into a word so that colour, text and order are compared in one list. A
        // colour outside these four becomes "anders" and shows up in the failure message.
        const auto rolle = [](Berichtfarbe f) {
            switch (f) {
            case Berichtfarbe::fehler: return s("fehler");
            case Berichtfarbe::warn: return s("warn");
            case Berichtfarbe::akzent: return s("akzent");
            case Berichtfarbe::gut: return s("gut");
            default: return s("anders");
            }
        };
        QStringList punkte;
        for (const Handlungspunkt& p : handlungspunkte(mp, fehler, ungesehen)) punkte << rolle(p.farbe) + u':' + p.text;
        QCOMPARE(punkte, erwartet);
    }

    // Width and colour of each bar on the full track of 190 units: "name:breite:farbe".
    void balken_data() {
        QTest::addColumn<QList<std::optional<double>>>("abstaende");
        QTest::addColumn<QStringList>("erwartet");
        using L = QList<std::optional<double>>;
        // The largest deviation normally fills the track, but the scale does not go below one
        // percent: 0.5 gives 0.5 × 190 = 95, not the full 190.
        QTest::newRow("unter einem prozent") << L{0.5, -0.25} << QStringList{"0:95:warn", "1:47.5:warn"};
        // Zero and a missing deviation both keep a bar of the minimum width 4 in the warning
        // colour, so neither row vanishes from the slide.
        QTest::newRow("null und fehlend") << L{0.0, std::nullopt} << QStringList{"0:4:warn", "1:4:warn"};
        // Up to and including 2 % either way the bar has the warning colour; beyond that, dearer
        // is red and cheaper is good. The widths are 2.0 / 2.01 × 190, about 189.055.
        QTest::newRow("grenzen zwei prozent")
            << L{2.0, -2.0, 2.01, -2.01}
            << QStringList{"2:190:fehler", "3:190:gut", "0:189.055:warn", "1:189.055:warn"};
        // Length and order follow the magnitude, the colour follows the sign. With 40 as the
        // largest, 20 gives 95 and 10 gives 47.5.
        QTest::newRow("groesster fuellt, negativ ebenso")
            << L{10.0, -40.0, 20.0} << QStringList{"1:190:gut", "2:95:fehler", "0:47.5:fehler"};
        // Equal magnitudes keep the order of the input, so the sort has to be stable.
        QTest::newRow("gleicher betrag behaelt reihenfolge")
            << L{-5.0, 5.0} << QStringList{"0:190:gut", "1:190:fehler"};
        // Only the six largest are drawn, still scaled to the largest of all: 3 / 8 × 190 = 71.25
        // is the last one shown, while 1 and 2 fall away.
        QTest::newRow("sechs von acht") << L{1, 2, 3, 4, 5, 6, 7, 8}
                                        << QStringList{"7:190:fehler",    "6:166.25:fehler", "5:142.5:fehler",
                                                       "4:118.75:fehler", "3:95:fehler",     "2:71.25:fehler"};
        QTest::newRow("keine") << L{} << QStringList{};
    }
    void balken() {
        QFETCH(QList<std::optional<double>>, abstaende);
        QFETCH(QStringList, erwartet);
        std::vector<db::MarktpositionZeile> details;
        // Each row is named by its input index, so the result shows where a bar came from. The
        // temporary byte array lives until the end of the statement, by when zeile() has copied
        // its text into a QString.
        for (qsizetype i = 0; i < abstaende.size(); ++i)
            details.push_back(zeile(QByteArray::number(i).constData(), abstaende[i]));
        QStringList ist;
        for (const Abweichungsbalken& b : abweichungsbalken(details)) {
            const char* farbe = b.farbe == Berichtfarbe::fehler ? "fehler"
                                : b.farbe == Berichtfarbe::gut  ? "gut"
                                                                : "warn";
            // QString::number writes six significant digits, hence "189.055" in the expected rows.
            ist << QStringLiteral("%1:%2:%3").arg(b.name, QString::number(b.breite), s(farbe));
        }
        QCOMPARE(ist, erwartet);
    }

    // A narrower track scales every bar to it; the shortest stays 4 wide.
    void balken_schmale_spur() {
        QStringList ist;
        for (const Abweichungsbalken& b : abweichungsbalken({zeile("a", 10.0), zeile("b", -40.0), zeile("c", 0.0)}, 150.0))
            ist << QStringLiteral("%1:%2").arg(b.name, QString::number(b.breite));
        // 10 / 40 × 150 = 37.5. The minimum width does not shrink with the track.
        QCOMPARE(ist, (QStringList{s("b:150"), s("a:37.5"), s("c:4")}));
    }

    // An empty name is shown as a dash, so the bar is not left without a label.
    void balken_ohne_name() {
        const auto b = abweichungsbalken({zeile("x", 3.0, "")});
        QCOMPARE(b.size(), size_t(1));
        QCOMPARE(b[0].name, s("—"));
    }

    // The nine cells are name, shop, kind of shop, new price, old price, market median, change,
    // deviation from the market and status. The new price comes before the old one, the reverse of
    // the arguments of ereignis().
    void auffaelligkeiten_data() {
        QTest::addColumn<std::vector<db::MarktpositionZeile>>("details");
        QTest::addColumn<Preisereignisse>("ev");
        QTest::addColumn<QStringList>("erwartet");
        using D = std::vector<db::MarktpositionZeile>;
        using E = Preisereignisse;
        // 9.99 lies just under the bound of 10 for a row based on the market alone. With nothing
        // to show, one placeholder row with the status Normal takes the table's place.
        QTest::newRow("nichts auffaellig")
            << D{zeile("A-1", 9.99)} << E{} << QStringList{s("Keine Auffälligkeiten im Zeitraum|—|—|—|—|—|—|—|Normal")};
        QTest::newRow("ereignis ohne marktsatz")
            << D{} << E{ereignis("A-1", 1.5, 1.2, "shop-a.test")}
            << QStringList{s("Äpfel|shop-a.test|Einzelhandel|1,20 €|1,50 €|—|-20,0 %|—|Kritisch")};
        // Event and market row meet on the trimmed number without regard to case. The larger of
        // the two magnitudes sets the status: 12 % beats 5 % and makes it a warning.
        QTest::newRow("nummer ohne gross und blanks")
            << D{zeile("a-1", 12.0)} << E{ereignis(" A-1 ", 10.0, 10.5, "metro.de")}
            << QStringList{s("Äpfel|metro.de|Großhandel|10,50 €|10,00 €|10,00 €|+5,0 %|+12,0 %|Warnung")};
        // An empty number is a key like any other, so the two are joined. The empty shop is shown
        // as a dash but still classed as retail.
        QTest::newRow("leere nummern treffen sich")
            << D{zeile("", -21.0)} << E{ereignis("", 10.0, 10.5, "")}
            << QStringList{s("Äpfel|—|Einzelhandel|10,50 €|10,00 €|10,00 €|+5,0 %|-21,0 %|Kritisch")};
        // The status uses the unrounded change: 109.99 after 100 is 9.99 % and stays at
        // Beobachten, although the cell reads +10,0 % just like the warning above it.
        QTest::newRow("staerke grenzen") << D{}
                                         << E{ereignis("a", 10.0, 12.0, "s"), ereignis("b", 10.0, 11.0, "s"),
                                              ereignis("c", 100.0, 109.99, "s")}
                                         << QStringList{
                                                s("Äpfel|s|Einzelhandel|12,00 €|10,00 €|—|+20,0 %|—|Kritisch"),
                                                s("Äpfel|s|Einzelhandel|11,00 €|10,00 €|—|+10,0 %|—|Warnung"),
                                                s("Äpfel|s|Einzelhandel|109,99 €|100,00 €|—|+10,0 %|—|Beobachten")};
        // Event rows come first, then market rows that have no event and deviate by 10 % or more,
        // in input order and not by strength. E-1 is not repeated: its 40 % already raises the
        // event row to critical. M-2 with 9.99 % drops out.
        QTest::newRow("nur markt, ereignis geht vor")
            << D{zeile("M-1", 10.0, "Zehn"), zeile("M-2", 9.99), zeile("M-3", -25.0, "Minus"), zeile("E-1", 40.0)}
            << E{ereignis("e-1", 10.0, 10.5, "s")}
            << QStringList{s("Äpfel|s|Einzelhandel|10,50 €|10,00 €|10,00 €|+5,0 %|+40,0 %|Kritisch"),
                           s("Zehn|Marktvergleich|—|12,50 €|—|10,00 €|—|+10,0 %|Warnung"),
                           s("Minus|Marktvergleich|—|12,50 €|—|10,00 €|—|-25,0 %|Kritisch")};
        // Two events of one article give two rows, each with the article's market figures. The
        // empty name of the second event becomes a dash and is not filled in from the market row.
        QTest::newRow("mehrere ereignisse eines artikels")
            << D{zeile("A", 3.0)} << E{ereignis("A", 10.0, 11.0, "s"), ereignis("A", 11.0, 10.0, "t", "")}
            << QStringList{s("Äpfel|s|Einzelhandel|11,00 €|10,00 €|10,00 €|+10,0 %|+3,0 %|Warnung"),
                           s("—|t|Einzelhandel|10,00 €|11,00 €|10,00 €|-9,1 %|+3,0 %|Beobachten")};
    }
    void auffaelligkeiten() {
        QFETCH(std::vector<db::MarktpositionZeile>, details);
        QFETCH(Preisereignisse, ev);
        QFETCH(QStringList, erwartet);
        db::MarktpositionErgebnis mp;
        mp.details = details;
        QCOMPARE(zeilen_text(mp, ev), erwartet);
    }

    void auffaelligkeiten_englisch() {
        sprache::waehlen(QStringLiteral("en"));
        // The change is (1000 - 1234.5) / 1234.5, about -19.0 %. Separators, kind of shop and
        // status all follow the language chosen before the rows are built.
        const auto zeilen = zeilen_text({}, {ereignis("A-1", 1234.5, 1000.0, "metro.de")});
        QCOMPARE(zeilen, QStringList{s("Äpfel|metro.de|Wholesale|1,000.00 €|1,234.50 €|—|-19.0 %|—|Warning")});
        QCOMPARE(zeilen_text({}, {}), QStringList{s("No anomalies in the period|—|—|—|—|—|—|—|Normal")});
    }

    // A slide holds at most 11 rows, and the page suffix appears only when there is more than one
    // slide.
    void folien_data() {
        QTest::addColumn<int>("zeilen");
        QTest::addColumn<QStringList>("erwartet");
        QTest::newRow("eine") << 1 << QStringList{"0+1"};
        QTest::newRow("sieben") << 7 << QStringList{"0+7"};
        QTest::newRow("acht") << 8 << QStringList{"0+8"};
        QTest::newRow("elf") << 11 << QStringList{"0+11"};
        QTest::newRow("zwoelf") << 12 << QStringList{"0+11 · 1/2", "11+1 · 2/2"};
        // An exact multiple of 11 must not add an empty slide; only the 23rd row opens a third
        // one.
        QTest::newRow("zweiundzwanzig") << 22 << QStringList{"0+11 · 1/2", "11+11 · 2/2"};
        QTest::newRow("dreiundzwanzig") << 23 << QStringList{"0+11 · 1/3", "11+11 · 2/3", "22+1 · 3/3"};
    }
    void folien() {
        QFETCH(int, zeilen);
        QFETCH(QStringList, erwartet);
        QStringList ist;
        for (const Topfolie& f : topfolien(zeilen))
            ist << QStringLiteral("%1+%2%3").arg(f.start).arg(f.anzahl).arg(f.zusatz);
        QCOMPARE(ist, erwartet);
    }

    // Exact words only; the slide's rows alone.
    void zaehlung() {
        // The status is read from the ninth cell, so the eight cells before it may stay empty.
        const auto z = [](const char* status) { return QStringList{"", "", "", "", "", "", "", "", s(status)}; };
        // Unlike the status colour, the count is case-sensitive: "warnung" is left out, as is the
        // critical word with a leading blank.
        const QList<QStringList> zeilen{z("Kritisch"),   z("Warnung"), z("warnung"), z(" Kritisch"),
                                        z("Beobachten"), z("Normal"),  z("Warnung")};
        const Statuszaehlung alle = statuszaehlung(zeilen);
        QCOMPARE(alle.kritisch, 1);
        QCOMPARE(alle.warnung, 2);
        QCOMPARE(alle.beobachten, 1);
        // Passing only the last row counts only that row, the way a later slide counts its own
        // rows.
        const Statuszaehlung letzte = statuszaehlung(zeilen.mid(6));
        QCOMPARE(letzte.kritisch, 0);
        QCOMPARE(letzte.warnung, 1);
        QCOMPARE(letzte.beobachten, 0);
    }

    // The slug keeps letters and numbers of any script, one "_" for every other character,
    // nothing at either end, lower case by mapping (not folding).
    void dateibasis_data() {
        QTest::addColumn<QString>("titel");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("bindestrich") << s("Preis-Monitoring") << s("kelvaro_preis_monitoring_2026-03-05");
        QTest::newRow("umlaut") << s("Preisänderungen") << s("kelvaro_preisänderungen_2026-03-05");
        QTest::newRow("grosse umlaute, ß bleibt") << s("ÄRGER Straße") << s("kelvaro_ärger_straße_2026-03-05");
        // Blank, hyphen and blank give three underscores in a row; runs are not merged.
        QTest::newRow("jedes zeichen ein _") << s("A - B") << s("kelvaro_a___b_2026-03-05");
        QTest::newRow("rand ohne _") << s(" -Start. ") << s("kelvaro_start_2026-03-05");
        // The superscript two is a number in Unicode and stays, while the Greek capital is lowered
        // to ω.
        QTest::newRow("hochgestellt, schrift") << s("m² Ωmega") << s("kelvaro_m²_ωmega_2026-03-05");
        // Punctuation alone leaves nothing once the ends are stripped, so the fixed word
        // "auswertung" keeps the name usable; an empty title ends the same way.
        QTest::newRow("nur satzzeichen") << s("– … / !") << s("kelvaro_auswertung_2026-03-05");
        QTest::newRow("leer") << QString() << s("kelvaro_auswertung_2026-03-05");
    }
    void dateibasis() {
        QFETCH(QString, titel);
        QFETCH(QString, erwartet);
        // The namespace is needed because the slot of the same name hides the free function inside
        // the class. The date is passed in, so the result does not depend on the day of the run.
        QCOMPARE(auswertungen::dateibasis(titel, QDate(2026, 3, 5)), erwartet);
    }
};

// The class is defined in this source file, so the moc output included below has to be compiled
// with it.
QTEST_MAIN(TestBerichtRegeln)
#include "test_bericht_regeln.moc"

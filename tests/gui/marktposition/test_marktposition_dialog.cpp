// The market-position window: the area chart's rows, scale, texts and the height that shows
// all twelve rows; the card reflow; the filter lists, one evaluation per opening, the cards
// and table cells with their colours and tooltips, the filters; a failing evaluation that
// leaves the last content.

#include "basis/fehler.h"
#include "db/datenbank.h"
#include "marktposition/abweichungsmodell.h"
#include "marktposition/bereichsdiagramm.h"
#include "marktposition/marktposition_dialog.h"
#include "sprache/sprache.h"
#include "tabellen/tabellenklassen.h"
#include "theme/farben.h"
#include "theme/tooltip.h"

#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "bib/zellen.h"
#include "bib/zeile_einfuegen.h"
#include "mainwindow/hauptfenster.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QBrush>
#include <QTableView>
#include <QtTest>

#include <memory>

using db::Benannt;
using db::Datenbank;
using db::Wert;
using marktposition::Bereichsdiagramm;
using marktposition::MarktpositionDialog;
using marktposition::_abstandstext;

// Registers the type with Qt's meta-type system, through which QtTest carries its data columns:
// geld_data declares a column of it and geld fetches it. The macro specialises a Qt template, so
// it stands at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }
// What the dialog shows for a missing value: an article without a name, an average with nothing to
// average, an absent amount.
const QString STRICH = QStringLiteral("\u2014");

// Fills just the two fields the chart tests vary; the others keep their defaults. std::nullopt
// stands for an area without a distance.
db::MarktpositionBereich bereich(const QString& name, std::optional<double> prozent) {
    db::MarktpositionBereich b;
    b.bereich = name;
    b.abstand_prozent = prozent;
    return b;
}

// Finds the card's label by its object name, "kennzahl_" plus the key. The label is used directly,
// so the key must belong to a card the dialog has built.
QString text_von(MarktpositionDialog& d, const char* karte) {
    return d.findChild<QLabel*>(QStringLiteral("kennzahl_") + QString::fromLatin1(karte))->text();
}

// Collects the card texts in the order of KARTEN, so the expected lists are positional: comparable
// articles, average distance, articles below, within and above the market band, and the two gap
// counts as "a / b".
QStringList karten(MarktpositionDialog& d) {
    QStringList texte;
    for (const QString& k : marktposition::KARTEN) texte << d.findChild<QLabel*>(QStringLiteral("kennzahl_") + k)->text();
    return texte;
}

QStringList zeile(const QAbstractItemModel* m, int r) { return testbib::zeilentexte(m, r); }
QVariant rolle(const QAbstractItemModel* m, int r, int c, int welche) { return m->data(m->index(r, c), welche); }
// A cell without a tooltip gives an invalid QVariant and so an empty string; inhalt uses that to
// check that a market column has none.
QString tipp(const QAbstractItemModel* m, int r, int c) { return rolle(m, r, c, Qt::ToolTipRole).toString(); }
QString text(const QAbstractItemModel* m, int r, int c) { return rolle(m, r, c, Qt::DisplayRole).toString(); }
using testbib::eintraege;

}  // namespace

// Each test function, and each data row of it, runs between init and cleanup and so gets its own
// data folder and empty database. The content tests first write rows with quelle or bestand and
// then build the dialog, which evaluates while it opens; rows added later would show up after
// another evaluation. The chart tests need no rows: they build the chart widget alone and read its
// static helpers, its fields or its painted pixels.
class TestMarktpositionDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // Declared after the folder, so that implicit destruction too closes the database before its
    // folder goes.
    std::unique_ptr<Datenbank> db;

    // A source with a good current reading at `preis` (gross) unless told otherwise.
    void quelle(const QString& nummer, const QString& url, Benannt werte = {}) {
        // Number and address are set last and replace such entries in `werte`; the defaults below
        // fill in just the names the caller left out.
        werte[s("eigene_nummer")] = nummer;
        werte[s("url")] = url;
        // eigener_preis is deliberately absent from these defaults: a row that does not name it
        // belongs to an article without an own price, which D-4 in bestand relies on.
        const std::pair<const char*, Wert> vorgaben[] = {
            {"letzter_preis", 10.0},        {"letzter_status", s("ok")},   {"mwst_auto", qint64(0)},
            {"mwst_satz", 19.0},            {"vk_preisbasis", s("brutto")}, {"quell_preisbasis", s("brutto")},
            {"browserprofil", s("Standard")}};
        for (const auto& [name, wert] : vorgaben)
            if (!werte.finden(s(name))) werte[s(name)] = wert;
        testbib::zeile_einfuegen(db->con, QStringLiteral("artikel"), werte);
        db->con.commit();
    }

    // Four own articles: one 25 % above the market (net entered, umlaut area, a name that
    // looks like markup), one below, one without market price, one without own price.
    void bestand() {
        // The net price is kept unrounded so that the gross one comes out even: 10.504201680672269
        // * 1.19 = 12.50, which is 25 % above the market price of 10.00. With 10.50 the gross
        // price would be 12.495 and the distance just under 25 %.
        quelle(s("A-1"), s("https://www.alpha.test/a"),
               {{s("eigener_preis"), 10.504201680672269}, {s("vk_preisbasis"), s("netto")}, {s("letzter_preis"), 10.0},
                {s("bereich"), s("Getränke")}, {s("bezeichnung"), s("<b>Saft</b>")}});
        // Same number, other shop: the two rows are one article with two market prices. Both are
        // 10.00, so lowest, middle and highest price agree, and the article stays comparable when
        // the list is narrowed to beta.test.
        quelle(s("A-1"), s("https://www.beta.test/a"),
               {{s("eigener_preis"), 10.504201680672269}, {s("vk_preisbasis"), s("netto")}, {s("letzter_preis"), 10.0},
                {s("bereich"), s("Getränke")}, {s("bezeichnung"), s("<b>Saft</b>")}});
        // Already gross, so the 7 % rate must not change it: (9 - 10) / 10 = -10 %. This is the
        // one row with the profile "Nord" and it has no beta.test price; the filter tests depend
        // on both.
        quelle(s("B-2"), s("https://www.alpha.test/b"),
               {{s("eigener_preis"), 9.0}, {s("letzter_preis"), 10.0}, {s("mwst_satz"), 7.0}, {s("bereich"), s("Kaffee")},
                {s("browserprofil"), s("Nord")}});
        // The default price of 10.00 is still stored here, but the failed status keeps it from
        // counting as a market price. C-3 is therefore the article in the second gap count.
        quelle(s("C-3"), s("https://www.alpha.test/c"),
               {{s("eigener_preis"), 5.0}, {s("letzter_status"), s("fehler")}, {s("bereich"), s("Kaffee")}});
        // Has a good market price and no own price, which makes it the article in the first gap
        // count.
        quelle(s("D-4"), s("https://www.beta.test/d"), {{s("bereich"), s("Kaffee")}});
    }

private slots:
    // The folder comes first, because the database is opened without a path of its own.
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        db = std::make_unique<Datenbank>();
    }
    void cleanup() {
        // fehler_laesst_inhalt installs a handler that captures a local list by reference.
        // Removing it here rather than at the end of that test also covers a failed check, which
        // leaves the test function early and would otherwise keep a handler pointing at a dead
        // list.
        basis::fehlermelder_setzen({});
        db.reset();
        ordner.reset();
    }

    // ---- area chart

    void diagramm_zeilenhoehe_data() {
        // The expected heights fit (height - 20) / rows, rounded down and held between 20 and 30.
        // For 170 px: one row gives 150, held to 30; seven give 21.4, so 21; twelve give 12.5,
        // raised to 20. A height of 10 leaves negative room and still yields 20.
        QTest::addColumn<int>("hoehe");
        QTest::addColumn<int>("zeilen");
        QTest::addColumn<int>("zeilenhoehe");
        QTest::newRow("eine zeile hoechstens 30") << 170 << 1 << 30;
        QTest::newRow("zwoelf in 170 mindestens 20") << 170 << 12 << 20;
        QTest::newRow("abgerundet") << 170 << 7 << 21;
        QTest::newRow("zu klein") << 10 << 3 << 20;
    }
    void diagramm_zeilenhoehe() {
        QFETCH(int, hoehe);
        QFETCH(int, zeilen);
        QFETCH(int, zeilenhoehe);
        QCOMPARE(Bereichsdiagramm::zeilenhoehe(hoehe, zeilen), zeilenhoehe);
    }

    // The sign is written even for zero, and -0.0 counts as positive. A missing distance reads as
    // zero in the chart, while the dialog's _abstandstext turns it into a dash; the two functions
    // agree for real values and differ there on purpose of the checks below.
    void diagramm_texte() {
        QCOMPARE(Bereichsdiagramm::werttext(3.44), s("+3,4\u00a0%"));
        QCOMPARE(Bereichsdiagramm::werttext(-12.0), s("-12,0\u00a0%"));
        QCOMPARE(Bereichsdiagramm::werttext(0.0), s("+0,0\u00a0%"));
        QCOMPARE(Bereichsdiagramm::werttext(-0.0), s("+0,0\u00a0%"));
        QCOMPARE(Bereichsdiagramm::werttext(std::nullopt), s("+0,0\u00a0%"));
        // The chart and the dialog's figures write one distance the same way, in both languages.
        QCOMPARE(_abstandstext(22.45), s("+22,4\u00a0%"));
        // The stored double decides the rounding, not the decimal in the source: 22.45 is held
        // slightly below its decimal value and gives 22,4, while 16.05 is held slightly above and
        // gives 16.1.
        QCOMPARE(Bereichsdiagramm::werttext(22.45), _abstandstext(22.45));
        // The language is global state. Both English texts are taken first and the language is set
        // back before they are compared, because a failing QCOMPARE returns at once and would
        // leave the following tests in English.
        sprache::waehlen(s("en"));
        const QString englisch = Bereichsdiagramm::werttext(-16.05);
        const QString englisch_dialog = _abstandstext(-16.05);
        sprache::waehlen(s("de"));
        QCOMPARE(englisch, s("-16.1\u00a0%"));
        QCOMPARE(englisch_dialog, englisch);
        QCOMPARE(_abstandstext(std::nullopt), s("—"));
        // The limit counts characters, not UTF-8 bytes, of which ü and ß take two each. 18
        // characters stay whole; 19 are cut to the first 16 plus the ellipsis.
        QCOMPARE(Bereichsdiagramm::name_kuerzen(s("Süßwaren und Snack")), s("Süßwaren und Snack"));  // 18
        QCOMPARE(Bereichsdiagramm::name_kuerzen(s("Süßwaren und Snacks")), s("Süßwaren und Sna…"));  // 19
        // The role is a key into the theme's colour map. Both edges of the band belong to
        // "warnung"; one tenth beyond them the role changes, downwards to "gut" and upwards to
        // "fehler".
        QCOMPARE(QString::fromLatin1(Bereichsdiagramm::rolle(-2.0)), s("warnung"));
        QCOMPARE(QString::fromLatin1(Bereichsdiagramm::rolle(2.0)), s("warnung"));
        QCOMPARE(QString::fromLatin1(Bereichsdiagramm::rolle(-2.1)), s("gut"));
        QCOMPARE(QString::fromLatin1(Bereichsdiagramm::rolle(2.1)), s("fehler"));
    }

    void diagramm_skala() {
        Bereichsdiagramm d(theme::HELL);
        d.setzen({bereich(s("a"), 5.0), bereich(s("b"), std::nullopt)});
        // The scale is the largest distance regardless of sign, but at least 10, so small
        // distances do not fill the chart. An area without a distance adds nothing to it.
        QCOMPARE(d.skala(), 10.0);
        d.setzen({bereich(s("a"), 5.0), bereich(s("b"), -25.0)});
        QCOMPARE(d.skala(), 25.0);
        // Names and values take 196 px of the width here: 1000 - 196 = 804. At 200 px just 4 would
        // be left, so the lower limit of 40 applies.
        QCOMPARE(Bereichsdiagramm::balkenbreite(1000), 804);
        QCOMPARE(Bereichsdiagramm::balkenbreite(200), 40);
    }

    void diagramm_hoehe_data() {
        // The minimum height is 20 px per kept row plus 20, and at least 170: eight rows need 8 *
        // 20 + 20 = 180, twelve need 260. The thirteenth row is dropped, so it adds no height.
        QTest::addColumn<int>("zeilen");
        QTest::addColumn<int>("behalten");
        QTest::addColumn<int>("mindesthoehe");
        QTest::newRow("leer") << 0 << 0 << 170;
        QTest::newRow("acht") << 8 << 8 << 180;
        QTest::newRow("zwoelf") << 12 << 12 << 260;
        QTest::newRow("dreizehn") << 13 << 12 << 260;
    }
    void diagramm_hoehe() {
        QFETCH(int, zeilen);
        QFETCH(int, behalten);
        QFETCH(int, mindesthoehe);
        Bereichsdiagramm d(theme::HELL);
        std::vector<db::MarktpositionBereich> daten;
        for (int i = 0; i < zeilen; ++i) daten.push_back(bereich(QStringLiteral("B%1").arg(i), i));
        d.setzen(daten);
        QCOMPARE(int(d.daten.size()), behalten);
        // The name of the last kept row shows that the surplus was cut from the end. The check is
        // skipped for no rows, since back() on an empty vector is undefined.
        if (behalten) QCOMPARE(d.daten.back().bereich, QStringLiteral("B%1").arg(behalten - 1));
        QCOMPARE(d.minimumHeight(), mindesthoehe);
    }

    // At its minimum height the chart paints the twelfth row's bar inside the widget.
    void diagramm_zwoelfte_zeile_sichtbar() {
        Bereichsdiagramm d(theme::HELL);
        std::vector<db::MarktpositionBereich> daten;
        for (int i = 0; i < 12; ++i) daten.push_back(bereich(QStringLiteral("B%1").arg(i), 1.0));
        // This distance sets the scale to 40, so its bar fills the right half, about 202 px at a
        // width of 600. The other rows, at 1.0, get bars of about 5 px, which cannot reach the
        // tested point 50 px from the middle.
        daten.back().abstand_prozent = 40.0;  // full-length bar in the "fehler" colour
        d.setzen(daten);
        d.resize(600, d.minimumHeight());
        // grab() renders the widget without showing it. The points below are counted in image
        // pixels and so assume a device pixel ratio of 1.
        const QImage bild = d.grab().toImage();
        const int zh = Bereichsdiagramm::zeilenhoehe(d.height(), 12);
        // 10 px top margin, eleven full rows, half a row: with 260 px and 20 px rows that is 10 +
        // 220 + 10 = 240.
        const int y = 10 + 11 * zh + zh / 2;
        const int mitte = 130 + Bereichsdiagramm::balkenbreite(600) / 2;
        QVERIFY(y < bild.height());
        QCOMPARE(bild.pixelColor(mitte + 50, y).name(), theme::HELL.at(s("fehler")));
    }

    // The painted bar's colour: the ±2 % band, its edges included, is a warning.
    void diagramm_balkenfarbe_data() {
        QTest::addColumn<double>("wert");
        QTest::addColumn<QString>("rolle");
        QTest::newRow("-2.1") << -2.1 << s("gut");
        QTest::newRow("-2") << -2.0 << s("warnung");
        QTest::newRow("-1.9") << -1.9 << s("warnung");
        QTest::newRow("+2") << 2.0 << s("warnung");
        QTest::newRow("+2.1") << 2.1 << s("fehler");
    }
    void diagramm_balkenfarbe() {
        QFETCH(double, wert);
        QFETCH(QString, rolle);
        Bereichsdiagramm d(theme::HELL);
        d.setzen({bereich(s("Tee"), wert)});
        d.resize(600, 170);
        const QImage bild = d.grab().toImage();
        const int zh = Bereichsdiagramm::zeilenhoehe(d.height(), 1);
        // 130 px for the names plus half of the 404 px bar area puts the zero line at 332. The
        // scale is at its minimum of 10, so a distance of 2 paints 202 * 2 / 10, about 40 px, and
        // the point 20 px off the line lies well inside the bar.
        const int mitte = 130 + Bereichsdiagramm::balkenbreite(600) / 2;
        // Half way along the bar, on its side of the zero line.
        const int x = mitte + (wert < 0 ? -20 : 20);
        QCOMPARE(bild.pixelColor(x, 10 + zh / 2).name(), theme::HELL.at(rolle));
    }

    // A name wider than the default column widens it, as far as a third of the chart, so it
    // is never cut at its left edge; the bars give the room.
    void diagramm_namen_ganz_data() {
        // A third of 700 px is 233, room enough for the long name. A third of 360 px is 120, less
        // than the default column of 130, so there the default stays.
        QTest::addColumn<int>("breite");
        QTest::addColumn<bool>("ganz");
        QTest::newRow("breit genug") << 700 << true;
        QTest::newRow("schmal") << 360 << false;
    }
    void diagramm_namen_ganz() {
        QFETCH(int, breite);
        QFETCH(bool, ganz);
        Bereichsdiagramm d(theme::HELL);
        QFont schrift = d.font();
        // A size in pixels keeps the text width independent of the screen's resolution.
        schrift.setPixelSize(16);
        d.setFont(schrift);
        d.setzen({bereich(s("Gewürze & Saucen"), 3.0), bereich(s("Tee"), -1.0)});
        d.resize(breite, 170);
        const int text = QFontMetrics(schrift).horizontalAdvance(s("Gewürze & Saucen"));
        // Guards the test itself: with a narrower font the name would fit the default 130 px and
        // the wide row would prove nothing. The 9 px are the room the column needs beside the
        // text.
        QVERIFY2(text + 9 > 130, "the name must not fit the default column");
        // Measured with the font the widget itself reports, not with the one handed to it.
        const QFontMetrics masse(d.font());
        if (ganz)
            QVERIFY2(d.namenspalte(masse) >= text + 9, qPrintable(s("%1 px for %2 px").arg(d.namenspalte(masse)).arg(text)));
        else
            QCOMPARE(d.namenspalte(masse), 130);
        // Short names keep the default column.
        d.setzen({bereich(s("Tee"), -1.0)});
        QCOMPARE(d.namenspalte(masse), 130);
    }

    // Without rows there is nothing to compare against zero, so the line must be absent. The point
    // tested lies on its course, 130 + 204 / 2 = 232 px from the left, near the top edge.
    void diagramm_leer_ohne_mittellinie() {
        Bereichsdiagramm d(theme::HELL);
        d.resize(400, 170);
        const QImage bild = d.grab().toImage();
        const int c = 130 + Bereichsdiagramm::balkenbreite(400) / 2;
        QVERIFY(bild.pixelColor(c, 8).name() != theme::HELL.at(s("rand_stark")));
    }

    // ---- cards

    void karten_anordnen_data() {
        // The widths sit in pairs on both sides of each limit: 1086 and 1085, 716 and 715, 486 and
        // 485. The column counts 6, 3, 2 and 1 all divide the six cards, so no row is left partly
        // filled.
        QTest::addColumn<int>("breite");
        QTest::addColumn<int>("spalten");
        QTest::newRow("1180") << 1180 << 6;
        QTest::newRow("1086") << 1086 << 6;
        QTest::newRow("1085") << 1085 << 3;
        QTest::newRow("716") << 716 << 3;
        QTest::newRow("715") << 715 << 2;
        QTest::newRow("486") << 486 << 2;
        QTest::newRow("485") << 485 << 1;
        QTest::newRow("30") << 30 << 1;
    }
    void karten_anordnen() {
        QFETCH(int, breite);
        QFETCH(int, spalten);
        QCOMPARE(MarktpositionDialog::spalten_fuer(breite), spalten);
        MarktpositionDialog d(*db, false);
        // Without this, resize() would stop at the dialog's minimum size and the narrow rows of
        // the table could not be reached.
        d.setMinimumSize(0, 0);
        d.resize(breite, 600);
        // Called by hand because the dialog is hidden, and Qt holds back the resize event of a
        // hidden widget until it is shown.
        d._karten_anordnen();
        QCOMPARE(d._karten_spalten, spalten);
        for (int i = 0; i < 6; ++i) {
            // Cards fill the grid row by row: with three columns, card 4 belongs in row 1, column
            // 1.
            QLayoutItem* eintrag = d.kennzahlenraster->itemAtPosition(i / spalten, i % spalten);
            QVERIFY(eintrag);
            QCOMPARE(eintrag->widget(), static_cast<QWidget*>(d.kartenrahmen[i]));
            // `i` is a column here, not a card. Columns given up by a narrower layout must lose
            // their stretch, or they would go on taking width while empty.
            QCOMPARE(d.kennzahlenraster->columnStretch(i), i < spalten ? 1 : 0);
        }
    }

    // ---- content

    void oeffnen_wertet_einmal_aus() {
        bestand();
        MarktpositionDialog d(*db, false);
        // Filling the filter lists changes their current entry; that must not start evaluations of
        // its own beside the one for opening.
        QCOMPARE(d.auswertungen(), 1);
        // eintraege writes each entry as "text=data". The entries for all areas, shops and
        // profiles carry empty data, which stands for no restriction.
        QCOMPARE(eintraege(d.findChild<QComboBox*>(s("zeitraum"))), QStringList{s("Aktueller Stand=aktuell")});
        QVERIFY(!d.zeitraum->isEnabled());
        QCOMPARE(eintraege(d.findChild<QComboBox*>(s("bereich"))),
                 (QStringList{s("Alle Bereiche="), s("Getränke=Getränke"), s("Kaffee=Kaffee")}));
        QCOMPARE(eintraege(d.findChild<QComboBox*>(s("shop"))),
                 (QStringList{s("Alle Händler="), s("alpha.test=alpha.test"), s("beta.test=beta.test")}));
        QCOMPARE(eintraege(d.findChild<QComboBox*>(s("profil"))).first(), s("Alle Profile="));
        // A choice evaluates once more, and so does the button.
        d.bereich->setCurrentIndex(2);
        QCOMPARE(d.auswertungen(), 2);
        d.findChild<QPushButton*>(s("aktualisieren"))->click();
        QCOMPARE(d.auswertungen(), 3);
    }

    // A column that gives way is titled by a short form of its own title: the short title is the
    // start or the end of one of the title's words, or the title's first words, on the column of
    // that title.
    void kurztitel_gehoeren_zu_ihren_spalten() {
        marktposition::Abweichungsmodell modell;
        // Counts the columns really checked, so that the loop cannot pass by skipping every one of
        // them.
        int kurze = 0;
        for (int spalte = 0; spalte < modell.columnCount(); ++spalte) {
            const QString kurz = modell.headerData(spalte, Qt::Horizontal, tabellen::KURZTITEL_ROLLE).toString();
            if (kurz.isEmpty()) continue;
            ++kurze;
            const QString titel = modell.headerData(spalte, Qt::Horizontal, Qt::DisplayRole).toString();
            // A trailing full stop marks an abbreviation and is dropped before the words are
            // compared: "Pos." becomes "Pos", with which "Position" starts. The test for the
            // title's first words keeps the short title as it is and asks for a space after it, so
            // it cannot end inside a word.
            QString stamm = kurz;
            if (stamm.endsWith(u'.')) stamm.chop(1);
            bool gehoert = titel.startsWith(kurz + u' ');
            for (const QString& wort : titel.split(u' ', Qt::SkipEmptyParts))
                gehoert = gehoert || wort.startsWith(stamm, Qt::CaseInsensitive) || wort.endsWith(stamm, Qt::CaseInsensitive);
            QVERIFY2(gehoert, qPrintable(QStringLiteral("column %1 \"%2\" titled short \"%3\"").arg(spalte).arg(titel, kurz)));
        }
        // The article number, the market centre and the position have one.
        QVERIFY(kurze >= 3);
        QCOMPARE(modell.headerData(8, Qt::Horizontal, Qt::DisplayRole).toString(), sprache::t("Position"));
        QCOMPARE(modell.headerData(8, Qt::Horizontal, tabellen::KURZTITEL_ROLLE).toString(), sprache::t("Pos."));
    }

    void inhalt() {
        bestand();
        MarktpositionDialog d(*db, false);
        // A-1 is at +25 % and B-2 at -10 %, so the average is (25 - 10) / 2 = +7,5 %. C-3 and D-4
        // cannot be compared and appear in the gap counts alone.
        QCOMPARE(karten(d), (QStringList{s("2"), s("+7,5\u00a0%"), s("1"), s("0"), s("1"), s("1 / 1")}));
        QCOMPARE(d.kennzahlen.value(s("luecken"))->toolTip(), s("Ohne eigenen VK / ohne erfolgreichen Marktpreis"));
        QCOMPARE(d.kennzahlen.value(s("abstand"))->textFormat(), Qt::PlainText);
        QCOMPARE(d.diagramm->daten.size(), std::size_t(2));
        QCOMPARE(d.diagramm->daten[0].bereich, s("Getränke"));

        QTableView* t = d.findChild<QTableView*>(s("tabelle"));
        const QAbstractItemModel* m = t->model();
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(m->headerData(3, Qt::Horizontal).toString(), s("Eigener VK (brutto)"));
        // The last two figures are position and number of market prices. Both market prices of
        // 10,00 € are below 12,50 €, which puts A-1 third; B-2 undercuts its single competitor and
        // is first.
        QCOMPARE(zeile(m, 0), (QStringList{s("A-1"), s("<b>Saft</b>"), s("Getränke"), s("12,50 €"), s("10,00 €"), s("10,00 €"),
                                           s("10,00 €"), s("+25,0\u00a0%"), s("3"), s("2")}));
        QCOMPARE(zeile(m, 1), (QStringList{s("B-2"), STRICH, s("Kaffee"), s("9,00 €"), s("10,00 €"), s("10,00 €"),
                                           s("10,00 €"), s("-10,0\u00a0%"), s("1"), s("1")}));
        QCOMPARE(rolle(m, 0, 7, Qt::ForegroundRole).value<QBrush>().color().name(), theme::HELL.at(s("fehler")));
        QCOMPARE(rolle(m, 1, 7, Qt::ForegroundRole).value<QBrush>().color().name(), theme::HELL.at(s("gut")));
        // The tooltip shows the price as entered with its basis and then the gross figure used for
        // comparison: a net entry is raised by the tax, a gross one stays at 9,00 € whatever the
        // rate.
        QCOMPARE(tipp(m, 0, 3), s("Eingabe: 10,50 € (Netto)\nMwSt.: 19 %\nVergleichswert brutto: 12,50 €"));
        QCOMPARE(tipp(m, 1, 3), s("Eingabe: 9,00 € (Brutto)\nMwSt.: 7 %\nVergleichswert brutto: 9,00 €"));
        // The article's name is shown literally, never as markup.
        QVERIFY(!tipp(m, 0, 1).contains(s("<b>")));
        QVERIFY(tipp(m, 0, 1).contains(s("&lt;b&gt;Saft")));
        QVERIFY(tipp(m, 1, 1).contains(STRICH));
        QVERIFY(tipp(m, 0, 5).isEmpty());
        // The text columns and the two counts repeat their cell's text in the tooltip, passed
        // through the helper that escapes foreign text.
        for (int r = 0; r < m->rowCount(); ++r)
            for (const int c : {0, 1, 2, 8, 9}) QCOMPARE(tipp(m, r, c), theme::fremdtext_tooltip(text(m, r, c)));
        QCOMPARE(rolle(m, 0, 3, Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
        QVERIFY(!(rolle(m, 0, 0, Qt::TextAlignmentRole).toInt() & Qt::AlignRight));
        QCOMPARE(t->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(t->verticalHeader()->isHidden());
    }

    // Three market prices that all differ: each market column shows its own figure, and the
    // distance is taken from the median, not from the mean (11,33 €) or an end.
    void marktspalten() {
        // The prices are stored as 15, 8, 11, neither rising nor falling, so taking them in stored
        // order would put wrong figures in the columns. The median is 11, and (12 - 11) / 11 =
        // 9.09 %; from the mean it would be about 5.9 %.
        quelle(s("E-5"), s("https://www.alpha.test/e"), {{s("eigener_preis"), 12.0}, {s("letzter_preis"), 15.0}});
        quelle(s("E-5"), s("https://www.beta.test/e"), {{s("eigener_preis"), 12.0}, {s("letzter_preis"), 8.0}});
        quelle(s("E-5"), s("https://www.gamma.test/e"), {{s("eigener_preis"), 12.0}, {s("letzter_preis"), 11.0}});
        MarktpositionDialog d(*db, false);
        QCOMPARE(d.tabelle->model()->rowCount(), 1);
        const QStringList z = zeile(d.tabelle->model(), 0);
        QCOMPARE(z.mid(3, 5), (QStringList{s("12,00 €"), s("8,00 €"), s("11,00 €"), s("15,00 €"), s("+9,1\u00a0%")}));
        QCOMPARE(z.at(9), s("3"));
    }

    void filter_data() {
        // `karten` holds all six card texts, `nummern` the article numbers left in the table. The
        // gap counts show the difference between the filters: a shop filter keeps every article
        // and removes prices, so B-2 joins C-3 without a market price ("1 / 2"); the profile
        // filter leaves out the other articles, gaps included ("0 / 0").
        QTest::addColumn<QString>("liste");
        QTest::addColumn<QString>("wert");
        QTest::addColumn<QStringList>("karten");
        QTest::addColumn<QStringList>("nummern");
        QTest::newRow("bereich") << s("bereich") << s("Kaffee")
                                 << QStringList{s("1"), s("-10,0\u00a0%"), s("1"), s("0"), s("0"), s("1 / 1")}
                                 << QStringList{s("B-2")};
        // Only beta's prices count: B-2 has none there.
        QTest::newRow("haendler") << s("shop") << s("beta.test")
                                  << QStringList{s("1"), s("+25,0\u00a0%"), s("0"), s("0"), s("1"), s("1 / 2")}
                                  << QStringList{s("A-1")};
        QTest::newRow("profil") << s("profil") << s("Nord")
                                << QStringList{s("1"), s("-10,0\u00a0%"), s("1"), s("0"), s("0"), s("0 / 0")}
                                << QStringList{s("B-2")};
    }
    void filter() {
        QFETCH(QString, liste);
        QFETCH(QString, wert);
        QFETCH(QStringList, karten);
        QFETCH(QStringList, nummern);
        bestand();
        // Must come before the dialog, which fills its lists as it opens.
        db->profil_anlegen(s("Nord"));
        MarktpositionDialog d(*db, false);
        auto* feld = d.findChild<QComboBox*>(liste);
        const int index = feld->findData(wert);
        // -1 would mean the value is missing and 0 is the entry for everything; with either one
        // nothing would be filtered.
        QVERIFY(index > 0);
        feld->setCurrentIndex(index);
        // The fetched column hides the helper of the same name, hence the leading ::.
        QCOMPARE(::karten(d), karten);
        QStringList gezeigt;
        for (int r = 0; r < d.tabelle->model()->rowCount(); ++r) gezeigt << text(d.tabelle->model(), r, 0);
        QCOMPARE(gezeigt, nummern);
    }

    void ohne_vergleich() {
        // Neither an own price nor a successful reading: the one article counts in both gaps, and
        // the average becomes a dash instead of a zero. The second constructor argument, true,
        // selects the dark palette.
        quelle(s("C-3"), s("https://www.alpha.test/c"), {{s("letzter_status"), s("fehler")}});
        MarktpositionDialog d(*db, true);
        QCOMPARE(karten(d), (QStringList{s("0"), STRICH, s("0"), s("0"), s("0"), s("1 / 1")}));
        QCOMPARE(d.tabelle->model()->rowCount(), 0);
        QVERIFY(d.diagramm->daten.empty());
        QCOMPARE(d.farben, theme::DUNKEL);
    }

    // The evaluation fails: the guard reports it, and what was shown stays.
    void fehler_laesst_inhalt() {
        bestand();
        MarktpositionDialog d(*db, false);
        QStringList gemeldet;
        basis::fehlermelder_setzen([&](const QString&, const QString& meldung) { gemeldet << meldung; });
        // Renaming the table makes the next evaluation fail in its query while the connection
        // itself stays usable.
        db->con.ausfuehren(u"ALTER TABLE artikel RENAME TO artikel_weg");
        db->con.commit();
        d.aktualisieren->click();
        QCOMPARE(gemeldet.size(), 1);
        QCOMPARE(text_von(d, "vergleichbar"), s("2"));
        QCOMPARE(d.tabelle->model()->rowCount(), 2);
        QCOMPARE(text(d.tabelle->model(), 0, 0), s("A-1"));
        QCOMPARE(d.diagramm->daten.size(), std::size_t(2));
    }

    // The ribbon's button opens one work window; a second call brings that one forward.
    void aus_dem_hauptfenster() {
        // The main window is given no database, so the fixture's own is closed before it starts.
        db.reset();
        testbib::Antworten antworten;
        Hauptfenster f(false);
        auto* knopf = f.findChild<QPushButton*>(QStringLiteral("btn_marktposition"));
        QVERIFY(knopf);
        knopf->click();
        // Takes the same way as the button without a click; the count below shows that no second
        // window was made.
        f.marktposition_zeigen();
        QCOMPARE(f.findChildren<MarktpositionDialog*>().size(), qsizetype(1));
        MarktpositionDialog* d = f.findChild<MarktpositionDialog*>();
        QVERIFY(d->isVisible());
        QVERIFY(!d->isModal());
        QCOMPARE(d->farben, theme::HELL);
        QVERIFY(antworten.nicht_gebaut().isEmpty());
        d->close();
        // The closed window is destroyed through the event loop, not within close(), so the check
        // is repeated until it is gone.
        QTRY_COMPARE(f.findChildren<MarktpositionDialog*>().size(), qsizetype(0));
    }

    // No amount and an amount of zero are different things: the first is a dash, the second "0,00
    // €". The largest value shows the cut to two decimals and the dots between thousands.
    void geld_data() {
        QTest::addColumn<std::optional<double>>("wert");
        QTest::addColumn<QString>("text");
        QTest::newRow("keiner") << std::optional<double>() << STRICH;
        QTest::newRow("null") << std::optional<double>(0.0) << s("0,00 €");
        QTest::newRow("negativ") << std::optional<double>(-3.0) << s("-3,00 €");
        QTest::newRow("tausender") << std::optional<double>(1234567.891) << s("1.234.567,89 €");
    }
    void geld() {
        QFETCH(std::optional<double>, wert);
        QFETCH(QString, text);
        QCOMPARE(marktposition::_geld(wert), text);
    }
};

QTEST_MAIN(TestMarktpositionDialog)
#include "test_marktposition_dialog.moc"

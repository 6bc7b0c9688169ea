// The grouped article list: availability of a group row, tier marks and tier lines, the
// fold-arrow zone, the content of a source row, writing a source row into the list's table,
// and folding a group by a click on its arrow or its sources cell in every zoom and scroll state.
#include "artikelliste/artikelliste.h"
#include "artikelliste/gruppenansicht.h"
#include "basis/text.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "db/gruppen.h"
#include "layouthilfe/layouthilfe.h"
#include "mainwindow/hauptfenster.h"
#include "sprache/sprache.h"
#include "tabellen/kopieren.h"
#include "tabellen/zoomtabelle.h"
#include "theme/farben.h"
#include "theme/tooltip.h"
#include "vokabular/vokabular.h"

#include <QComboBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidgetItem>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace artikelliste;
using namespace tabellen;
using namespace vokabular;

namespace {

// Decodes as UTF-8, so the umlauts, dashes, arrows and the euro sign in the expected texts compare
// as characters, not as bytes.
QString s(const char* text) { return QString::fromUtf8(text); }

// A source row as the database hands it out, with exactly these columns.
db::Zeile quellzeile(std::initializer_list<std::pair<const char*, db::Wert>> werte) {
    // Names and values are filled in the same pass, so the name at index i belongs to the value at
    // index i. A column left out of `werte` is missing from the row altogether, which is a
    // different case from a column that is there with an empty db::Wert; the tests below use both.
    auto spalten = std::make_shared<QStringList>();
    std::vector<db::Wert> liste;
    for (const auto& [name, wert] : werte) {
        *spalten << QString::fromUtf8(name);
        liste.push_back(wert);
    }
    return db::Zeile(spalten, liste);
}

// What a tooltip shows: rich text as Qt renders it, with the break chances taken out.
QString gezeigt(const QString& tooltip) {
    // Plain text comes back untouched, so the same helper serves tooltips that are built as rich
    // text and those that are not.
    if (!Qt::mightBeRichText(tooltip)) return tooltip;
    QTextDocument dokument;
    dokument.setHtml(tooltip);
    // U+200B is the zero-width space that theme::fremdtext_tooltip() puts into long runs as a
    // break chance. It has to go before comparing, as the expected texts do not hold it.
    return dokument.toPlainText().remove(QChar(0x200b));
}

// The first comparison price, going from `brutto` in direction `richtung` (+1 or -1) one
// representable step at a time, whose distance to `brutto` is not below the tolerance.
double erste_ausserhalb(double brutto, int richtung) {
    // Starts next to the boundary: a few steps settle which side of it the sum fell on.
    double wert = brutto + richtung * BESTPREIS_TOLERANZ;
    // Only the direction of this far target matters to std::nextafter: it lies well beyond the
    // prices used here, so each step leads away from `brutto`.
    const double weg = richtung > 0 ? 1e9 : -1e9;
    while (std::abs(wert - brutto) >= BESTPREIS_TOLERANZ) wert = std::nextafter(wert, brutto);
    while (std::abs(wert - brutto) < BESTPREIS_TOLERANZ) wert = std::nextafter(wert, weg);
    // The first loop ends inside the tolerance and the second then leaves it by single steps, so
    // the value one step nearer to `brutto` is still inside. bester_preis_toleranz_data() relies
    // on that when it steps back once from this result.
    return wert;
}

// A group for the availability test: it sets the two counts, the text read and the outdated flag,
// and leaves the other fields at their defaults.
db::Gruppe gruppe_mit(int anzahl, int mit_preis, const QString& verfuegbar = QString(), bool veraltet = false) {
    db::Gruppe g;
    g.anzahl_quellen = anzahl;
    g.mit_preis = mit_preis;
    g.verfuegbarkeit = verfuegbar;
    g.preis_veraltet = veraltet;
    return g;
}

}  // namespace

// Two kinds of test share this class. Most build a db::Gruppe and a source row by hand and check
// the texts made of them, with no list involved. The folding tests call liste_zeigen() first,
// write their own rows with gruppen_schreiben() and then read liste->offene_gruppen(). The window,
// list and database members are set only by liste_zeigen(), so a test that skips it must not touch
// them.
class TestGruppenansicht : public QObject {
    Q_OBJECT

    // Rows of a small grouped table of the list: row 0 group "a-1" with arrow, row 1 a source
    // row (no key), row 2 a group without own number. Written anew before every click, since
    // a reload may rebuild the table.
    void gruppen_schreiben() {
        // Row and column counts come before the items, because QTableWidget takes no item for a
        // cell outside its range. setItem() hands the item to the table, which deletes the one it
        // replaces, so this can run again before each click; pointers to earlier items are invalid
        // afterwards.
        auto* tab = liste->tabelle();
        tab->setColumnCount(GRUPPEN_SPALTEN().size());
        tab->setRowCount(3);
        const QString schluessel[] = {s("a-1"), QString(), QString()};
        for (int zeile = 0; zeile < 3; ++zeile) {
            haken_setzen(*tab, zeile);
            // Row 0 alone gets a filled key. The item is dereferenced here, so haken_setzen() has
            // to come first.
            if (!schluessel[zeile].isNull()) tab->item(zeile, SPALTE_HAKEN)->setData(Qt::UserRole + 2, schluessel[zeile]);
            // Row 2 stores an empty key while row 1 stores none at all. These are the two ways a
            // row can be without a group to fold, and umklappen_regeln() clicks both.
            if (zeile == 2) tab->item(zeile, SPALTE_HAKEN)->setData(Qt::UserRole + 2, QString());
            tab->setItem(zeile, GRUPPE_BEZEICHNUNG(), new QTableWidgetItem(s("\u25b8  Artikel")));
            tab->setItem(zeile, GRUPPE_QUELLEN(), new QTableWidgetItem(s("2")));
            tab->setItem(zeile, GRUPPE_SHOP(), new QTableWidgetItem(s("shop-a.de")));
        }
    }

    // The click goes to the viewport, since visualItemRect() and visualRect() give viewport
    // coordinates; sent to the view itself it would be off by the headers. Taking the base class
    // lets the list's table and the frozen view share this.
    static void klicken(QAbstractItemView* ansicht, const QPoint& ort) {
        QTest::mouseClick(ansicht->viewport(), Qt::LeftButton, Qt::NoModifier, ort);
    }

    // Switches the view through the combo box, as a user would. `halter` must exist, so this works
    // only from within or after liste_zeigen().
    void ansicht_waehlen(const char* ansicht) {
        layouthilfe::_auswahl_setzen(halter->findChild<QComboBox*>(QStringLiteral("ansichtswahl")), s(ansicht));
    }

    // The data folder comes first: db::Datenbank is opened without a path, so the folder has to be
    // in place before a test creates one. cleanup() takes the three down in the opposite order.
    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<db::Datenbank> datenbank;
    std::unique_ptr<QWidget> halter;
    // Not owned here: the list is given `halter` as its parent. It is usable from liste_zeigen()
    // until cleanup() resets `halter`.
    Artikelliste* liste = nullptr;

    // The list alone, its table shown in a window of 1400 x 900 in the grouped view.
    ZoomTabelle* liste_zeigen() {
        // The order counts: the list is built on a reference to the database, so the database is
        // created first, and the view is chosen through a combo box looked up below `halter`, so
        // that comes after the table is built.
        datenbank = std::make_unique<db::Datenbank>();
        halter = std::make_unique<QWidget>();
        liste = new Artikelliste(*datenbank, theme::palette(false), halter.get());
        auto* aufbau = new QVBoxLayout(halter.get());
        aufbau->addWidget(liste->tabelle_bauen(halter.get()));
        halter->resize(1400, 900);
        halter->show();
        ansicht_waehlen("gruppe");
        // On failure QVERIFY executes a bare `return;`, which does not compile in a function that
        // returns a pointer, hence the lambda. A failure therefore leaves just the lambda: the
        // test is marked as failed, but the lines below still run.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(halter.get())); }();
        // Makes the scroll bar count in pixels. The click tests set it to 25 or 200 and mean
        // pixels; scrolling per item would make these column steps.
        liste->tabelle()->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        return liste->tabelle();
    }

private slots:
    // QtTest calls this before each test function and each of its data rows, so no row sees what
    // another one stored.
    void init() { ordner = std::make_unique<testbib::Datenordner>(); }
    // The widgets go first, as the list still refers to the database, then the database, and last
    // the folder its files lie in.
    void cleanup() {
        halter.reset();
        datenbank.reset();
        ordner.reset();
    }

    // Cell texts of a group row: the own price, the best price's mark, span, position and
    // the retailer's number, each built from one record.
    void gruppenzeile_texte_data() {
        // `fall` picks one of the five records built in gruppenzeile_texte(), `spalte` the cell to
        // look at. Case 0 has no prices at all; cases 1 to 4 share the same prices and differ in
        // marks, quantities, position and sources.
        QTest::addColumn<int>("fall");
        QTest::addColumn<int>("spalte");
        QTest::addColumn<QString>("text");
        QTest::newRow("vk-fehlt") << 0 << GRUPPE_VK() << s("—");
        QTest::newRow("vk-netto") << 1 << GRUPPE_VK() << s("12,50 netto");
        // Case 2 stores the basis as "NETTO" and still shows "brutto": the comparison is exact,
        // and whatever is not "netto" counts as gross.
        QTest::newRow("vk-sonst-brutto") << 2 << GRUPPE_VK() << s("12,50 brutto");
        // Case 1 has both the offer and the tier flag set, so this row fixes their rank: the offer
        // is named and the tier is not.
        QTest::newRow("aktion-vor-staffel") << 1 << GRUPPE_BESTER_PREIS() << s("3,00  · Aktion");
        QTest::newRow("staffel-ohne-menge") << 2 << GRUPPE_BESTER_PREIS() << s("3,00  · Staffel");
        // The stored quantity is " 10+ ": outer blanks are dropped and the plus turns into "ab".
        // Case 4 stores "10" without a plus and gets no "ab".
        QTest::newRow("staffel-ab") << 3 << GRUPPE_BESTER_PREIS() << s("3,00  · Staffel ab 10");
        QTest::newRow("staffel-genau") << 4 << GRUPPE_BESTER_PREIS() << s("3,00  · Staffel 10");
        QTest::newRow("kein-preis") << 0 << GRUPPE_BESTER_PREIS() << s("—");
        // A span of zero is a real result and is shown as 0,00; the dash is kept for a span that
        // is not set.
        QTest::newRow("spanne-null") << 1 << GRUPPE_SPANNE() << s("0,00");
        QTest::newRow("spanne-fehlt") << 0 << GRUPPE_SPANNE() << s("—");
        // The total is one more than mit_preis, which is 3 in each of these records. A position of
        // 0 is treated like a missing one and gives the dash.
        QTest::newRow("position") << 1 << GRUPPE_POSITION() << s("1 von 4");
        QTest::newRow("position-null") << 2 << GRUPPE_POSITION() << s("—");
        QTest::newRow("position-fehlt") << 0 << GRUPPE_POSITION() << s("—");
        QTest::newRow("shopnummer-eine-quelle") << 1 << GRUPPE_SHOPNUMMER() << s("SKU-1");
        // The record still holds "SKU-1", but with two sources one retailer number cannot stand
        // for the group, so the cell shows a dash.
        QTest::newRow("shopnummer-zwei-quellen") << 2 << GRUPPE_SHOPNUMMER() << s("—");
        QTest::newRow("hoechster-ohne-menge") << 1 << GRUPPE_HOECHSTER() << s("4,00");
        // The highest price takes its tier quantity as it is, with no "ab", and without a quantity
        // it carries no mark.
        QTest::newRow("hoechster-mit-menge") << 3 << GRUPPE_HOECHSTER() << s("4,00  · Staffel 1–9");
        QTest::newRow("name-mit-haendlername") << 1 << GRUPPE_BEZEICHNUNG() << s("▸  Milch   ·   Frische Milch");
        // The retailer's name is added after the own name only where the two differ and the group
        // has one source: "Frische Milch" shows in case 1, is dropped here because it equals
        // "Milch", and is dropped in case 2 because of the second source.
        QTest::newRow("name-gleich-haendlername") << 4 << GRUPPE_BEZEICHNUNG() << s("▸  Milch");
        QTest::newRow("name-zwei-quellen") << 2 << GRUPPE_BEZEICHNUNG() << s("▸  Milch");
        // Priced sources first, then the total. The counts 3 and 1 could not occur together in
        // real data; being different, they show which field lands on which side.
        QTest::newRow("quellen") << 1 << GRUPPE_QUELLEN() << s("3 von 1");
    }
    void gruppenzeile_texte() {
        QFETCH(int, fall);
        QFETCH(int, spalte);
        QFETCH(QString, text);
        const db::Zeile quelle = quellzeile({{"id", qint64(1)}, {"url", s("https://www.shop-a.test/a")}});
        db::Gruppe g;
        g.bezeichnung = s("Milch");
        g.shopnummer = s("SKU-1");
        g.quellen = {quelle};
        g.mit_preis = 3;
        g.anzahl_quellen = 1;
        // Case 0 skips this block, so its prices stay unset rather than zero, which is what its
        // dashes depend on.
        if (fall >= 1) {
            g.eigener_preis = 12.5;
            g.bester_preis = 3.0;
            g.hoechster_preis = 4.0;
            g.spanne = 0.0;
            g.bester_staffel = true;
        }
        QString haendler = s("Frische Milch");
        switch (fall) {
        case 1:
            g.vk_preisbasis = s("netto");
            g.bester_aktion = true;
            g.position = 1;
            break;
        case 2:
            g.vk_preisbasis = s("NETTO");
            g.position = 0;
            // anzahl_quellen stays 1 here, so it is the list of sources itself that decides
            // whether the retailer's name and number are shown.
            g.quellen = {quelle, quelle};
            break;
        case 3:
            g.beste_staffelmenge = s(" 10+ ");
            g.hoechste_staffelmenge = s("1–9");
            break;
        case 4:
            g.beste_staffelmenge = s("10");
            haendler = s("Milch");
            break;
        default: break;
        }
        const Gruppenzeile z = gruppenzeile_bauen(g, haendler, false, {s("● OK"), QString()}, Gruppentexte());
        // Checked before the index below is used: if the row had fewer texts than the table has
        // columns, QCOMPARE returns here instead of letting the access run past the end.
        QCOMPARE(z.texte.size(), GRUPPEN_SPALTEN().size());
        QCOMPARE(z.texte[spalte], text);
        // True for case 1 alone, the one with position 1, although cases 2 to 4 have the same own
        // price and the same best price.
        QCOMPARE(z.vk_gut, fall == 1);
    }

    // The cheapest retailer's tooltip: one line per source with its factor and gross value.
    void haendler_tooltip_data() {
        // `preis` and `faktor` are database values, not numbers, so that a row can also hand in
        // NULL or text, as a column of the store may.
        QTest::addColumn<db::Wert>("preis");
        QTest::addColumn<db::Wert>("faktor");
        QTest::addColumn<QString>("zeile");
        QTest::newRow("faktor-1") << db::Wert(2.0) << db::Wert(1.0) << s("shop-a.test: 2,00  (brutto; Vergleich brutto: 2,00)");
        // A factor this close to 1 counts as 1: the line shows neither the factor nor a product.
        QTest::newRow("faktor-fast-1") << db::Wert(2.0) << db::Wert(1.00005) << s("shop-a.test: 2,00  (brutto; Vergleich brutto: 2,00)");
        // A factor of 0 is taken as 1; multiplied in, it would turn the comparison price into
        // 0,00.
        QTest::newRow("faktor-null") << db::Wert(2.0) << db::Wert(0.0) << s("shop-a.test: 2,00  (brutto; Vergleich brutto: 2,00)");
        QTest::newRow("faktor-leer") << db::Wert(2.0) << db::Wert(s("")) << s("shop-a.test: 2,00  (brutto; Vergleich brutto: 2,00)");
        // 2,00 times 6 gives 12,00, and the gross comparison repeats it because the basis is
        // already gross.
        QTest::newRow("faktor-6") << db::Wert(2.0) << db::Wert(6.0)
                                  << s("shop-a.test: 2,00  ×6,00  = 12,00  (brutto; Vergleich brutto: 12,00)");
        // With a factor that is not a number no comparison can be worked out, so the line ends
        // after the price read instead of guessing a factor of 1.
        QTest::newRow("faktor-unlesbar") << db::Wert(2.0) << db::Wert(s("sechs")) << s("shop-a.test: 2,00");
        QTest::newRow("ohne-preis") << db::Wert{} << db::Wert(6.0) << s("shop-a.test: —");
    }
    void haendler_tooltip() {
        QFETCH(db::Wert, preis);
        QFETCH(db::Wert, faktor);
        QFETCH(QString, zeile);
        db::Gruppe g;
        // The second source has neither price nor factor column. Its fixed line "shop-b.test: —"
        // shows that missing columns are tolerated and that one source's values do not leak into
        // the next line.
        g.quellen = {quellzeile({{"id", qint64(1)}, {"url", s("https://www.shop-a.test/a")}, {"letzter_preis", preis},
                                 {"faktor", faktor}, {"quell_preisbasis", s("brutto")}}),
                     quellzeile({{"id", qint64(2)}, {"url", s("https://shop-b.test/b")}})};
        QCOMPARE(gezeigt(gruppen_tooltip(g, GRUPPE_SHOP(), s("€"))), zeile + s("\nshop-b.test: —"));
    }

    void preis_tooltips() {
        // One record filled once and asked for several columns, with "CHF" and "€" as currency:
        // the unit is whatever the caller passes, not something stored in the group.
        db::Gruppe g;
        g.eigener_preis = 10.0;
        g.eigener_preis_brutto = 11.9;
        g.vk_preisbasis = s("netto");
        g.bester_preis = 3.0;
        g.bester_staffel = true;
        g.staffel_quelle_normalpreis = 4.0;
        g.staffel_quelle_domain = s("shop-a.test");
        g.beste_staffelmenge = s("10+");
        g.staffel_vorteil_prozent = 25.0;
        g.umgerechnet = true;
        // The tiers are listed in the order stored. The saving of 25,0 % shown above them is the
        // field set two lines up, and it fits the step from 4,00 to 3,00.
        g.beste_staffeln = {{s("1"), 4.0}, {s("10+"), 3.0}};
        g.hoechste_staffelmenge = s(" 1–9 ");
        // Compared without gezeigt(), so this tooltip has to be plain text exactly as written.
        QCOMPARE(gruppen_tooltip(g, GRUPPE_VK(), s("CHF")),
                 s("Netto: 10,00 CHF\nVergleichswert brutto: 11,90 CHF\nMwSt.: 19,00 %"));
        QCOMPARE(gezeigt(gruppen_tooltip(g, GRUPPE_BESTER_PREIS(), s("€"))),
                 s("Brutto-Vergleichswert der günstigsten Marktquelle.\nGebindegröße umgerechnet\n\n"
                   "Staffelvergleich derselben Quelle:\nHändler: shop-a.test\nRegulärer Preis brutto: 4,00 €\n"
                   "Staffelpreis brutto: 3,00 €\nStaffelmenge: 10+\nErsparnis: 25,0 %\n\nPreisstaffeln:\n1: 4,00\n10+: 3,00"));
        // The quantity keeps its outer blanks here, which is why the expected text has two blanks
        // after the colon and one at the end.
        QVERIFY(gezeigt(gruppen_tooltip(g, GRUPPE_HOECHSTER(), s("€"))).endsWith(s("\nPreisstaffel:  1–9 ")));
        // Without an own price there is nothing to compare, so the tooltip is empty. The number
        // column has none in any case, even with the group's other fields filled.
        g.eigener_preis.reset();
        QCOMPARE(gruppen_tooltip(g, GRUPPE_VK(), s("€")), QString());
        QCOMPARE(gruppen_tooltip(g, GRUPPE_NUMMER(), s("€")), QString());
    }

    void verfuegbarkeit_data() {
        // The rows follow the order of precedence: the outdated flag first, then a text read from
        // the page, and the counts of sources only where there is no text.
        QTest::addColumn<bool>("veraltet");
        QTest::addColumn<QString>("gelesen");
        QTest::addColumn<int>("anzahl");
        QTest::addColumn<int>("mit_preis");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rolle");
        const QString lang = s("Lieferbar in 3 bis 5 Werktagen ab Zentrallager");  // 46 characters
        // The flag beats a good text and a full count: an old "Lieferbar" must not look current.
        QTest::newRow("veraltet vor Text") << true << s("Lieferbar") << 3 << 3 << s("● letzter Stand") << s("warnung");
        QTest::newRow("nicht") << false << s("Nicht lieferbar") << 3 << 3 << s("Nicht lieferbar") << s("fehler");
        // The word is looked for anywhere in the text and regardless of case, so a text that
        // merely begins with "Out" gets the error colour too.
        QTest::newRow("out") << false << s("Outlet-Ware") << 1 << 0 << s("Outlet-Ware") << s("fehler");
        QTest::newRow("sold out") << false << s("SOLD OUT") << 1 << 1 << s("SOLD OUT") << s("fehler");
        QTest::newRow("vergriffen") << false << s("Leider vergriffen") << 1 << 1 << s("Leider vergriffen") << s("fehler");
        // Blanks and line breaks around the text are removed before it is shown.
        QTest::newRow("auf Lager") << false << s("  Auf Lager \n") << 2 << 1 << s("Auf Lager") << s("gut");
        // The text is cut to its first 28 characters, with no sign added to mark the cut.
        QTest::newRow("gekürzt") << false << lang << 1 << 1 << lang.left(28) << s("gut");
        // Availability values of product data in words.
        QTest::newRow("InStock") << false << s("InStock") << 1 << 1 << s("lieferbar") << s("gut");
        // The address in front is taken off and the value is put into words. The colour then fits
        // those words, which contain "nicht".
        QTest::newRow("schema.org OutOfStock") << false << s("https://schema.org/OutOfStock") << 1 << 1
                                               << s("nicht lieferbar") << s("fehler");
        QTest::newRow("http schema.org klein") << false << s("http://schema.org/preorder") << 1 << 1
                                               << s("vorbestellbar") << s("gut");
        QTest::newRow("Discontinued") << false << s("Discontinued") << 1 << 1 << s("nicht mehr erhältlich")
                                      << s("fehler");
        // Only addresses of schema.org are turned into words. This one has 23 characters, so the
        // limit of 28 does not cut it either.
        QTest::newRow("fremde Adresse bleibt") << false << s("https://shop.de/InStock") << 1 << 1
                                               << s("https://shop.de/InStock") << s("gut");
        // Blanks alone count as no text, so the counts decide: 3 of 3 priced gives OK.
        QTest::newRow("nur Leerraum") << false << s("   ") << 3 << 3 << s("● OK") << s("gut");
        QTest::newRow("alle") << false << QString() << 3 << 3 << s("● OK") << s("gut");
        QTest::newRow("teilweise") << false << QString() << 3 << 1 << s("● teilweise") << s("warnung");
        QTest::newRow("keine") << false << QString() << 3 << 0 << s("● keine Daten") << s("schrift_zart");
        // Both counts are equal here as well, 0 and 0, but no source must not read as complete;
        // the result is the one for missing data.
        QTest::newRow("ohne Quellen") << false << QString() << 0 << 0 << s("● keine Daten") << s("schrift_zart");
    }
    void verfuegbarkeit() {
        QFETCH(bool, veraltet);
        QFETCH(QString, gelesen);
        QFETCH(int, anzahl);
        QFETCH(int, mit_preis);
        QFETCH(QString, text);
        QFETCH(QString, rolle);
        // Each row names a colour role, not a colour, so the same expectation is checked against
        // the light and the dark palette.
        for (const bool dunkel : {false, true}) {
            const theme::Palette& farben = theme::palette(dunkel);
            // The namespace is needed: inside this class the plain name finds the test slot of the
            // same name and hides the function under test. The same goes for the other slots named
            // after what they check.
            const auto [t, farbe] = artikelliste::verfuegbarkeit(gruppe_mit(anzahl, mit_preis, gelesen, veraltet), farben);
            QCOMPARE(t, text);
            QCOMPARE(farbe, farben.at(rolle));
        }
    }

    void gekuerzt_nach_zeichen() {
        // 30 characters outside the basic plane: cut after 28 characters, never inside one.
        QString text;
        // This sign lies above U+FFFF and takes two QChars, so the text has 30 characters but a
        // size() of 60.
        for (int i = 0; i < 30; ++i) text += s("\U0001F4E6");
        const auto [t, farbe] = artikelliste::verfuegbarkeit(gruppe_mit(1, 1, text), theme::HELL);
        // 28 characters of two QChars each make 56. A cut counted in QChars would have left 28,
        // that is 14 signs.
        QCOMPARE(t.size(), 56);
        // The last unit is the second half of a pair, so the cut did not split a character.
        QVERIFY(t.at(55).isLowSurrogate());
    }

    void staffelzusatz_data() {
        // Each mark begins with two blanks and the dot, ready to be appended to a price; without a
        // quantity it is empty, so the caller can append it unconditionally.
        QTest::addColumn<QString>("menge");
        QTest::addColumn<QString>("marke");
        QTest::newRow("leer") << QString() << QString();
        QTest::newRow("plus") << s("10+") << s("  · Staffel ab 10");
        // Blanks around the number go together with the plus: " 10 +" and "10+" give the same
        // mark.
        QTest::newRow("plus mit Leerraum") << s(" 10 +") << s("  · Staffel ab 10");
        QTest::newRow("Bereich") << s("5-9") << s("  · Staffel 5-9");
        // A text that has its own "ab" is left alone and so does not get a second one.
        QTest::newRow("ohne Plus") << s("ab 10") << s("  · Staffel ab 10");
        // Nothing remains once the plus is taken off, so the quantity is shown as stored instead
        // of an "ab" with no number. The next row shows that its blanks stay as well, which makes
        // three blanks in a row.
        QTest::newRow("Plus allein") << s("+") << s("  · Staffel +");
        QTest::newRow("Leerraum und Plus") << s("  +") << s("  · Staffel   +");
    }
    void staffelzusatz() {
        QFETCH(QString, menge);
        QFETCH(QString, marke);
        QCOMPARE(artikelliste::staffelzusatz(menge), marke);
    }

    // In English the mark's words come from the shipped catalogue; the quantity stays as stored.
    void staffelzusatz_englisch() {
        sprache::programmordner_setzen(QString());
        QCOMPARE(sprache::waehlen(QStringLiteral("en")), QStringLiteral("en"));
        const QString ab = artikelliste::staffelzusatz(s("10+"));
        const QString bereich = artikelliste::staffelzusatz(s("5-9"));
        // Read before the language is set back, so that it reflects the English lookups just made.
        const QStringList fehlend = sprache::fehlende();
        // Back to German before the first comparison: a failing QCOMPARE returns at once, and the
        // tests after this one expect German texts.
        sprache::waehlen(QStringLiteral("de"));
        QCOMPARE(ab, s("  · Tier from 10"));
        QCOMPARE(bereich, s("  · Tier 5-9"));
        QVERIFY2(fehlend.isEmpty(), qPrintable(fehlend.join(u'|')));
    }

    void staffel_zeilen() {
        // Lines are joined by a break with none at the end, and the prices use the German form,
        // with a point for thousands and a comma for decimals.
        QCOMPARE(artikelliste::staffel_zeilen({{s("ab 10"), 1.5}, {s("ab 50"), 1234.5}}), s("ab 10: 1,50\nab 50: 1.234,50"));
        QCOMPARE(artikelliste::staffel_zeilen({}), QString());
    }

    void pfeil_getroffen_data() {
        // The zone starts at the cell's left edge, is 28 pixels wide at 100 % and includes its
        // last pixel. It scales with the zoom and is rounded down: 28 * 70 / 100 gives 19 and 28 *
        // 160 / 100 gives 44, so 20 and 45 are already outside.
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("abstand");
        QTest::addColumn<bool>("treffer");
        QTest::newRow("100 linker Rand") << 100 << 0 << true;
        QTest::newRow("100 bei 28") << 100 << 28 << true;
        QTest::newRow("100 bei 29") << 100 << 29 << false;
        QTest::newRow("100 links davon") << 100 << -1 << false;
        QTest::newRow("70 bei 19") << 70 << 19 << true;
        QTest::newRow("70 bei 20") << 70 << 20 << false;
        QTest::newRow("160 bei 44") << 160 << 44 << true;
        QTest::newRow("160 bei 45") << 160 << 45 << false;
    }
    void pfeil_getroffen() {
        QFETCH(int, zoom);
        QFETCH(int, abstand);
        QFETCH(bool, treffer);
        // The cell starts at 120 and not at 0, so a function that forgot to subtract the cell's
        // left edge would fail here.
        const QRect zelle(120, 34, 200, 34);
        QCOMPARE(artikelliste::pfeil_getroffen(zelle, 120 + abstand, zoom), treffer);
    }

    // Read price 10, factor 2, net basis, VAT 19 and no comparison values of the group:
    // the gross price is computed here, the net column stays empty.
    void quelle_ohne_vergleichswerte() {
        // quell_werte has no entry for source 7, which is the state that makes
        // quellenzeile_bauen() work out the price itself: 10,00 times factor 2 is 20,00, plus 19 %
        // VAT gives 23,80.
        db::Gruppe g;
        g.mwst_satz = 19.0;
        const auto q = quellzeile({{"id", qint64{7}}, {"url", s("https://www.shop-b.de/x")}, {"letzter_preis", 10.0},
                                   {"faktor", 2.0}, {"quell_preisbasis", s("netto")}, {"letzte_waehrung", db::Wert{}},
                                   {"letzter_status", s("ok")}, {"bezeichnung", s("Schraube")}});
        const Quellenzeile z = quellenzeile_bauen(q, g, QString(), QString(), s("€"));
        QCOMPARE(z.id, qint64{7});
        QCOMPARE(z.texte.size(), 17);
        QCOMPARE(z.texte[GRUPPE_BESTER_PREIS()], s("23,80"));
        // The net cell is filled from the group's comparison values alone and is not worked out
        // here, although the price read is a net one.
        QCOMPARE(z.texte[GRUPPE_BESTER_NETTO()], QString());
        QCOMPARE(z.texte[GRUPPE_SHOP()], s("shop-b.de"));
        QCOMPARE(z.texte[GRUPPE_BEZEICHNUNG()], s("        └─  Schraube"));
        // The source's currency is NULL, so the amount read is shown in the currency passed in.
        QCOMPARE(z.preis_tooltip, s("Gelesen: 10,00 € (netto)\nGebindefaktor: 2,00\nVergleich brutto: 23,80 €"));
        // Neither the group's best price nor a comparison value is set; a missing best price must
        // not count as a match.
        QVERIFY(!z.bester_preis);
        for (const int leer : {GRUPPE_NUMMER(), GRUPPE_BEREICH(), GRUPPE_VK(), GRUPPE_SPANNE(), GRUPPE_QUELLEN(),
                               GRUPPE_INHALT(), GRUPPE_HOECHSTER(), GRUPPE_POSITION(), 14, GRUPPE_HOECHSTER_NETTO()})
            QCOMPARE(z.texte[leer], QString());
    }

    // Only id, address and price: factor 1, basis "auto", the home currency.
    void quelle_ohne_optionale_spalten() {
        db::Gruppe g;
        // The other columns do not exist in this row, so each of them has to be looked up in a way
        // that allows for its absence. The basis that results is shown as "brutto" in the tooltip.
        const auto q = quellzeile({{"id", qint64{3}}, {"url", s("https://www.shop-a.de/p")}, {"letzter_preis", 5.0}});
        const Quellenzeile z = quellenzeile_bauen(q, g, QString(), QString(), s("CHF"));
        QCOMPARE(z.texte[GRUPPE_BESTER_PREIS()], s("5,00"));
        QCOMPARE(z.preis_tooltip, s("Gelesen: 5,00 CHF (brutto)\nGebindefaktor: 1,00\nVergleich brutto: 5,00 CHF"));
        QCOMPARE(z.texte[GRUPPE_VERFUEGBAR()], s("● keine Daten"));
        // With neither a retailer's name nor a stored one, a fixed wording takes the place, so the
        // name is never blank.
        QCOMPARE(z.name, s("Quelle ohne Bezeichnung"));
    }

    // The full tooltip with tier list and the tier comparison of the same source.
    void preis_tooltip_mit_staffeln() {
        db::Gruppe g;
        // Off by 0.00005 from the source's 8.0 on purpose: the row still counts as the best price,
        // because the comparison allows a tolerance.
        g.bester_preis = 8.00005;
        db::QuellWerte w;
        w.brutto = 8.0;
        w.netto = 6.72;
        w.staffel = true;
        w.staffelmenge = s("10+");
        w.staffeln = {{s("1-9"), 10.0}, {s("10+"), 8.0}};
        w.normal_brutto = 10.0;
        w.staffel_vorteil_prozent = 20.0;
        // The comparison values are stored by source id, so this key has to equal the "id" of the
        // row below; otherwise the row would be treated as one without them.
        g.quell_werte[5] = w;
        const auto q = quellzeile({{"id", qint64{5}}, {"url", s("https://www.shop-a.de/p")}, {"letzter_preis", 8.0},
                                   {"quell_preisbasis", s("brutto")}, {"letzte_waehrung", s("EUR")},
                                   {"letzter_status", s("ok")}});
        const Quellenzeile z = quellenzeile_bauen(q, g, s("Schraube M4"), s("4711"), s("€"));
        // In a source row "ab" is put before the quantity as stored, plus sign included. The group
        // row words it differently and would say "ab 10" for the same "10+".
        QCOMPARE(z.texte[GRUPPE_BESTER_PREIS()], s("8,00  · Staffel ab 10+"));
        QCOMPARE(z.texte[GRUPPE_BESTER_NETTO()], s("6,72"));
        QCOMPARE(z.texte[GRUPPE_SHOPNUMMER()], s("4711"));
        QCOMPARE(z.name, s("Schraube M4"));
        QVERIFY(z.bester_preis);
        // Two currencies in one text: the price read carries the source's own "EUR", the
        // comparison value the currency passed in.
        QCOMPARE(z.preis_tooltip, s("Gelesen: 8,00 EUR (brutto)\nGebindefaktor: 1,00\nVergleich brutto: 8,00 €\n"
                                    "\nPreisstaffeln:\n1-9: 10,00\n10+: 8,00\n"
                                    "\nStaffelvergleich derselben Quelle:\nRegulärer Preis brutto: 10,00 €\n"
                                    "Staffelpreis brutto: 8,00 €\nStaffelmenge: 10+\nErsparnis: 20,0 %"));
        // Without a tier quantity and saving: dashes.
        g.quell_werte[5].staffelmenge.clear();
        g.quell_werte[5].staffel_vorteil_prozent.reset();
        // Without tiers the whole section goes, heading included. The comparison of the tier with
        // the regular price stays, since it hangs on normal_brutto, which is still set.
        g.quell_werte[5].staffeln.clear();
        const Quellenzeile ohne = quellenzeile_bauen(q, g, QString(), QString(), s("€"));
        QVERIFY(ohne.preis_tooltip.endsWith(s("\nStaffelmenge: —\nErsparnis: —")));
        QVERIFY(!ohne.preis_tooltip.contains(s("Preisstaffeln:")));
        QCOMPARE(ohne.texte[GRUPPE_BESTER_PREIS()], s("8,00  · Staffel"));
    }

    void preismarke_data() {
        QTest::addColumn<bool>("aktion");
        QTest::addColumn<bool>("staffel");
        QTest::addColumn<QString>("menge");
        QTest::addColumn<QString>("text");
        // The offer hides the tier and its quantity here too, the same rank as in the group row.
        QTest::newRow("Aktion verdeckt Staffel") << true << true << s("10") << s("9,50  · Aktion");
        QTest::newRow("Staffel mit Menge") << false << true << s("10") << s("9,50  · Staffel ab 10");
        QTest::newRow("Staffel ohne Menge") << false << true << QString() << s("9,50  · Staffel");
        // The quantity alone makes no mark: without the tier flag it is ignored.
        QTest::newRow("ohne Marke") << false << false << s("10") << s("9,50");
    }
    void preismarke() {
        QFETCH(bool, aktion);
        QFETCH(bool, staffel);
        QFETCH(QString, menge);
        QFETCH(QString, text);
        db::Gruppe g;
        db::QuellWerte w;
        w.brutto = 9.5;
        w.aktion = aktion;
        w.staffel = staffel;
        w.staffelmenge = menge;
        g.quell_werte[1] = w;
        const auto q = quellzeile({{"id", qint64{1}}, {"url", s("https://a.de/")}, {"letzter_preis", 9.5}});
        QCOMPARE(quellenzeile_bauen(q, g, QString(), QString(), s("€")).texte[GRUPPE_BESTER_PREIS()], text);
    }

    // The rows approach the limit from both sides, first with decimal prices that lie clearly
    // inside or outside, then with the neighbouring representable values, and last with prices so
    // small that the distance is exact.
    void bester_preis_toleranz_data() {
        QTest::addColumn<double>("brutto");
        QTest::addColumn<double>("bester");
        QTest::addColumn<bool>("fett");
        QTest::newRow("gleich") << 12.5 << 12.5 << true;
        QTest::newRow("knapp darunter") << 12.5 << 12.49995 << true;
        QTest::newRow("knapp darüber") << 12.5 << 12.50009 << true;
        QTest::newRow("0,00011 darüber") << 12.5 << 12.50011 << false;
        QTest::newRow("0,00011 darunter") << 12.5 << 12.49989 << false;
        // NaN stands for "not set" in this table, as the column is a plain double; the test below
        // leaves bester_preis unset for it.
        QTest::newRow("kein bester Preis") << 12.5 << std::nan("") << false;
        // The boundary itself: the first value at the tolerance is not the best price, the
        // representable value just inside it still is, above and below.
        const double oben = erste_ausserhalb(12.5, +1);
        const double unten = erste_ausserhalb(12.5, -1);
        QTest::newRow("grenze darüber") << 12.5 << oben << false;
        // One step towards 0 from the first value outside leads back towards 12.5, so it is the
        // last value still inside. The row two below does the same from the other side by stepping
        // towards 100.
        QTest::newRow("knapp innerhalb darüber") << 12.5 << std::nextafter(oben, 0.0) << true;
        QTest::newRow("grenze darunter") << 12.5 << unten << false;
        QTest::newRow("knapp innerhalb darunter") << 12.5 << std::nextafter(unten, 100.0) << true;
        // Only tiny prices can lie exactly one tolerance apart: that distance is outside.
        const double tol = BESTPREIS_TOLERANZ;
        // Near 12.5 the subtraction rounds and may miss the tolerance by a little; from 0 the
        // difference is the tolerance itself. The expected false shows that the comparison is
        // strictly "less than".
        QTest::newRow("genau eine toleranz darüber") << 0.0 << tol << false;
        QTest::newRow("genau eine toleranz darunter") << 2 * tol << tol << false;
        QTest::newRow("eine stufe unter der toleranz") << 0.0 << std::nextafter(tol, 0.0) << true;
    }
    void bester_preis_toleranz() {
        QFETCH(double, brutto);
        QFETCH(double, bester);
        QFETCH(bool, fett);
        db::Gruppe g;
        if (!std::isnan(bester)) g.bester_preis = bester;
        db::QuellWerte w;
        w.brutto = brutto;
        g.quell_werte[2] = w;
        const auto q = quellzeile({{"id", qint64{2}}, {"url", s("https://a.de/")}, {"letzter_preis", brutto}});
        QCOMPARE(quellenzeile_bauen(q, g, QString(), QString(), s("€")).bester_preis, fett);
    }

    // Without price and comparison values: dash, no mark, not bold, the address as tooltip.
    void quelle_ohne_preis() {
        db::Gruppe g;
        // The group has a best price from elsewhere, so this shows that a source without a price
        // is not measured against it.
        g.bester_preis = 3.0;
        const auto q = quellzeile({{"id", qint64{4}}, {"url", s("https://a.de/4")}, {"letzter_preis", db::Wert{}},
                                   {"letzter_status", db::Wert{}}});
        const Quellenzeile z = quellenzeile_bauen(q, g, QString(), QString(), s("€"));
        QCOMPARE(z.texte[GRUPPE_BESTER_PREIS()], s("—"));
        QCOMPARE(z.preis_tooltip, QString());
        QCOMPARE(z.url, s("https://a.de/4"));
        QVERIFY(!z.bester_preis);
    }

    // Outside text in tooltips shows as written, line breaks kept; a long address gets break
    // chances, so the tooltip wraps instead of growing as wide as the text.
    void fremdtext_tooltip_data() {
        // Each text is a way in which rich text could distort what was read: tags, entities, line
        // breaks, double blanks and long runs.
        QTest::addColumn<QString>("text");
        QTest::newRow("markup") << s("https://a.de/<b>x</b>?a=1&b=2");
        // Ready-made entities have to be escaped once more, or the tooltip would show "&" and "<"
        // instead of the text as read.
        QTest::newRow("entitaet") << s("Preis &amp; mehr &lt;");
        QTest::newRow("zeilen und blanks") << s("Gelesen: 5,00 <i>€</i> (brutto)\n\nPreisstaffeln:\n10+:  4,00");
        // 146 characters without a blank, far too long for one line unless break chances are
        // added.
        QTest::newRow("lange adresse") << s("https://www.shop-a.de/") + s("abcdefghij").repeated(12) + s("?x=1");
        // Letters and signs of two QChars alternate, so a break chance placed by counting QChars
        // could land inside a pair and damage the sign.
        QTest::newRow("langer lauf mit sonderzeichen") << s("a\U0001F600").repeated(40);
        QTest::newRow("kurz") << s("ab 10");
    }
    void fremdtext_tooltip() {
        QFETCH(QString, text);
        const QString tipp = theme::fremdtext_tooltip(text);
        // Rich text, so Qt renders it as such whatever the text looks like, and the text shows
        // unchanged.
        QVERIFY(Qt::mightBeRichText(tipp));
        QCOMPARE(gezeigt(tipp), text);
        QVERIFY(!tipp.contains(s("<b>")));
        // No run without a break chance is longer than the limit.
        QTextDocument dokument;
        dokument.setHtml(tipp);
        int lauf = 0, laengster = 0;
        // Counts characters, not QChars, and starts again at each break chance or blank, where the
        // tooltip may wrap. `laengster` is thus the longest piece that cannot be broken.
        for (const char32_t c : basis::codepunkte(dokument.toPlainText())) {
            lauf = (c == 0x200b || basis::ist_leerraum(c)) ? 0 : lauf + 1;
            laengster = std::max(laengster, lauf);
        }
        QVERIFY2(laengster <= theme::TOOLTIP_LAUF, qPrintable(QString::number(laengster)));
        // A short text gets no break chances at all.
        if (text.size() <= theme::TOOLTIP_LAUF) QVERIFY(!tipp.contains(QChar(0x200b)));
    }
    // Stays empty instead of becoming empty markup, since Qt shows no tooltip at all for an empty
    // text.
    void fremdtext_tooltip_leer() { QCOMPARE(theme::fremdtext_tooltip(QString()), QString()); }

    // A source whose address and currency hold markup: every cell's tooltip shows them as text.
    void quellenzeile_mit_markup() {
        db::Gruppe g;
        const QString adresse = s("https://www.shop-a.de/<b>x</b>");
        const auto q = quellzeile({{"id", qint64{9}}, {"url", adresse}, {"letzter_preis", 2.0},
                                   {"letzte_waehrung", s("<i>EUR</i>")}});
        // No list and no database are needed: quellenzeile_schreiben() fills any table that has
        // the columns and the row.
        ZoomTabelle tabelle;
        tabelle.setColumnCount(GRUPPEN_SPALTEN().size());
        tabelle.setRowCount(1);
        artikelliste::quellenzeile_schreiben(tabelle, 0, quellenzeile_bauen(q, g, QString(), QString(), s("€")),
                                             theme::palette(false));
        for (int spalte = 1; spalte < GRUPPEN_SPALTEN().size(); ++spalte) {
            // The price cell has its own tooltip, checked below. The loop starts at 1 because the
            // check cell is not part of this rule.
            if (spalte == GRUPPE_BESTER_PREIS()) continue;
            QCOMPARE(gezeigt(tabelle.item(0, spalte)->toolTip()), adresse);
        }
        const QString preis = gezeigt(tabelle.item(0, GRUPPE_BESTER_PREIS())->toolTip());
        QVERIFY2(preis.startsWith(s("Gelesen: 2,00 <i>EUR</i> (brutto)\nGebindefaktor: 1,00\n")), qPrintable(preis));
    }

    void lesestatus_data() {
        QTest::addColumn<db::Wert>("status");
        QTest::addColumn<bool>("ok");
        QTest::newRow("ok") << db::Wert(s("ok")) << true;
        // The status has to be exactly "ok": capitals or a trailing blank already count as not
        // read.
        QTest::newRow("OK") << db::Wert(s("OK")) << false;
        QTest::newRow("mit Leerraum") << db::Wert(s("ok ")) << false;
        QTest::newRow("Fehler") << db::Wert(s("Fehler: 404")) << false;
        QTest::newRow("NULL") << db::Wert{} << false;
    }
    void lesestatus() {
        QFETCH(db::Wert, status);
        QFETCH(bool, ok);
        // The row has no price column, so the status alone decides between "● OK" and "● keine
        // Daten".
        const auto q = quellzeile({{"id", qint64{1}}, {"url", s("https://a.de/")}, {"letzter_status", status}});
        const Quellenzeile z = quellenzeile_bauen(q, db::Gruppe{}, QString(), QString(), s("€"));
        QCOMPARE(z.gelesen_ok, ok);
        QCOMPARE(z.texte[GRUPPE_VERFUEGBAR()], ok ? s("● OK") : s("● keine Daten"));
    }

    // The row as the list writes it: 17 items, colours, alignment, bold best price, copy text of
    // the name, an unchecked check item with the source's ids and no group key; names and
    // retailer numbers come from the source's fields.
    void quellenzeile_schreiben_data() {
        QTest::addColumn<bool>("dunkel");
        QTest::newRow("hell") << false;
        QTest::newRow("dunkel") << true;
    }
    void quellenzeile_schreiben() {
        QFETCH(bool, dunkel);
        // A database of its own, which hides the member of the same name; it opens in the folder
        // that init() has set up.
        db::Datenbank datenbank;
        const qint64 id = datenbank.artikel_anlegen({.eigene_nummer = s("A-1"), .bezeichnung = QString(),
                                                     .url = s("https://www.shop-a.de/p")});
        datenbank.con.ausfuehren(u"UPDATE artikel SET letzter_preis = 4.0, letzter_status = 'ok' WHERE id = ?", {id});
        datenbank.con.ausfuehren(u"INSERT INTO feld (artikel_id, name, letzter_wert) VALUES (?, ?, ?)",
                                 {id, s("Artikelnummer des Händlers"), s("  SA-99 ")});
        const auto gruppen = datenbank.gruppen_uebersicht(datenbank.alle_artikel());
        QCOMPARE(gruppen.size(), size_t{1});
        // A reference into `gruppen`, which therefore has to stay alive and unchanged while `g` is
        // used.
        const db::Gruppe& g = gruppen.front();
        const auto bezeichnung = [&](const db::Zeile& q) { return feldwert(datenbank, q, s("Bezeichnung beim Händler")); };
        const auto shopnummer = [&](const db::Zeile& q) { return feldwert(datenbank, q, s("Artikelnummer des Händlers")); };
        // The lambdas read the store at the time of the call. The field does not exist yet, which
        // gives an empty text; the insert below makes the same call return the name when
        // `schreiben` runs.
        QCOMPARE(bezeichnung(g.quellen.front()), QString());
        datenbank.con.ausfuehren(u"INSERT INTO feld (artikel_id, name, letzter_wert) VALUES (?, ?, ?)",
                                 {id, s("Bezeichnung beim Händler"), s(" Profi-Schraube ")});
        const theme::Palette& farben = theme::palette(dunkel);
        const auto schreiben = [&](QTableWidget& tabelle, const db::Gruppe& gruppe) {
            const db::Zeile& q = gruppe.quellen.front();
            artikelliste::quellenzeile_schreiben(tabelle, 1,
                                                 quellenzeile_bauen(q, gruppe, bezeichnung(q), shopnummer(q), s("\u20ac")),
                                                 farben);
        };

        ZoomTabelle tabelle;
        auto* tab = &tabelle;
        tab->setColumnCount(GRUPPEN_SPALTEN().size());
        tab->setRowCount(2);
        // An old item with text and a group key is put into the cell first. The row must not
        // inherit either of them, or a click on this source row would fold the group "a-1".
        tab->setItem(1, SPALTE_HAKEN, new QTableWidgetItem(s("alt")));
        tab->item(1, SPALTE_HAKEN)->setData(Qt::UserRole + 2, s("a-1"));
        schreiben(tabelle, g);

        for (int spalte = 0; spalte < 17; ++spalte) QVERIFY(tab->item(1, spalte));
        auto* name = tab->item(1, GRUPPE_BEZEICHNUNG());
        QCOMPARE(name->text(), s("        └─  Profi-Schraube"));
        // The cell shows the name behind an indent and a branch sign; copying has to give the bare
        // name, which is therefore stored in its own role.
        QCOMPARE(name->data(KOPIERTEXT_ROLLE).toString(), s("Profi-Schraube"));
        QCOMPARE(_kopierwert(name), s("Profi-Schraube"));
        QCOMPARE(name->foreground().color(), QColor(farben.at(s("schrift_leise"))));
        QCOMPARE(gezeigt(name->toolTip()), s("https://www.shop-a.de/p"));
        QCOMPARE(tab->item(1, GRUPPE_SHOPNUMMER())->text(), s("SA-99"));

        auto* preis = tab->item(1, GRUPPE_BESTER_PREIS());
        QCOMPARE(preis->text(), s("4,00"));
        // The group has this one source, so its 4,00 is the best price and is set in bold.
        QVERIFY(preis->font().bold());
        QVERIFY(gezeigt(preis->toolTip()).startsWith(s("Gelesen: 4,00 € (brutto)\n")));
        QCOMPARE(preis->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
        for (const int rechts : {GRUPPE_VK(), GRUPPE_SPANNE(), GRUPPE_HOECHSTER(), GRUPPE_QUELLEN()})
            QCOMPARE(tab->item(1, rechts)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
        QVERIFY(!(tab->item(1, GRUPPE_BESTER_NETTO())->textAlignment() & Qt::AlignRight));
        QVERIFY(!tab->item(1, GRUPPE_SHOP())->font().bold());

        auto* verfuegbar = tab->item(1, GRUPPE_VERFUEGBAR());
        QCOMPARE(verfuegbar->text(), s("● OK"));
        QCOMPARE(verfuegbar->foreground().color(), QColor(farben.at(s("gut"))));

        auto* haken = tab->item(1, SPALTE_HAKEN);
        QCOMPARE(haken->text(), QString());
        QCOMPARE(haken->checkState(), Qt::Unchecked);
        // The flags are compared as a whole, so an additional one, such as editable, would fail
        // here.
        QCOMPARE(haken->flags(), Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        QCOMPARE(haken->data(Qt::UserRole).toLongLong(), id);
        // The list role holds the ids a row stands for; for a source row that is its own id alone.
        QCOMPARE(haken->data(Qt::UserRole + 1).toList(), QVariantList{id});
        // Asks for "never stored", which is stricter than an empty key.
        QVERIFY(!haken->data(Qt::UserRole + 2).isValid());

        // A failed reading: muted availability colour.
        datenbank.con.ausfuehren(u"UPDATE artikel SET letzter_status = 'Zeitüberschreitung' WHERE id = ?", {id});
        // Read again because `gruppen` holds the rows as they were before the update. The price of
        // 4,00 is still in the store, so the changed text and colour come from the status.
        const auto neu = datenbank.gruppen_uebersicht(datenbank.alle_artikel());
        schreiben(tabelle, neu.front());
        QCOMPARE(tab->item(1, GRUPPE_VERFUEGBAR())->text(), s("● keine Daten"));
        QCOMPARE(tab->item(1, GRUPPE_VERFUEGBAR())->foreground().color(), QColor(farben.at(s("schrift_zart"))));
    }

    // The sources cell folds on any click; other cells, source rows, groups without number and
    // the one-row-per-source view never do.
    void umklappen_regeln() {
        ZoomTabelle* tab = liste_zeigen();
        const auto offen = [this] { return liste->offene_gruppen(); };
        // The table's cell click, as the view reports it.
        const auto umklappen = [tab](int zeile, int spalte) { emit tab->cellClicked(zeile, spalte); };
        // Written again before the clicks that follow a fold, because folding reloads the list and
        // may replace these rows with those of the empty database.
        gruppen_schreiben();
        // The same click opens the group here and closes it three lines below, so the open groups
        // work as a toggle by key.
        umklappen(0, GRUPPE_QUELLEN());
        QCOMPARE(offen(), QSet<QString>{s("a-1")});
        gruppen_schreiben();
        umklappen(0, GRUPPE_QUELLEN());
        QVERIFY(offen().isEmpty());
        gruppen_schreiben();
        // Four clicks that must do nothing: another cell of the group, a row without a key, a
        // group whose key is empty, and the check cell.
        for (const auto& [zeile, spalte] : {std::pair{0, GRUPPE_SHOP()}, std::pair{1, GRUPPE_QUELLEN()},
                                           std::pair{2, GRUPPE_QUELLEN()}, std::pair{0, SPALTE_HAKEN}}) {
            umklappen(zeile, spalte);
            QVERIFY2(offen().isEmpty(), qPrintable(QString::number(zeile) + u'/' + QString::number(spalte)));
        }
        // No click known yet: the name cell does not fold.
        umklappen(0, GRUPPE_BEZEICHNUNG());
        // The signal is sent without a mouse click, so there is no position to hold against the
        // arrow zone, and the name cell does not count as hit.
        QVERIFY(offen().isEmpty());
        ansicht_waehlen("einzeln");
        // The grouped rows are written into the table although the other view is chosen, so the
        // key is there and the view is the only reason left not to fold.
        gruppen_schreiben();
        umklappen(0, GRUPPE_QUELLEN());
        QVERIFY(offen().isEmpty());
    }

    // Real clicks on the name cell: inside the arrow zone the group folds, just outside it does
    // not, at every zoom and with the table scrolled sideways.
    void pfeilklick_data() {
        // `zoom` is in percent, `verschoben` in pixels; liste_zeigen() has set scrolling to
        // pixels.
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("verschoben");
        for (const int zoom : {70, 100, 160}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 %").arg(zoom))) << zoom << 0;
            QTest::newRow(qPrintable(QStringLiteral("%1 % verschoben").arg(zoom))) << zoom << 25;
        }
    }
    void pfeilklick() {
        QFETCH(int, zoom);
        QFETCH(int, verschoben);
        ZoomTabelle* tab = liste_zeigen();
        tab->zoom_setzen(zoom);
        gruppen_schreiben();
        tab->setColumnWidth(SPALTE_HAKEN, 60);
        // With 17 columns this makes 60 + 16 * 300 = 4860 pixels, far wider than the window of
        // 1400, so there is something to scroll.
        for (int spalte = 1; spalte < tab->columnCount(); ++spalte) tab->setColumnWidth(spalte, 300);
        // Lets the new widths reach the scroll bar. Its range has to be up to date first, or the
        // value set next would be cut to the old maximum; the comparison after it makes sure the
        // shift took effect.
        QCoreApplication::processEvents();
        tab->horizontalScrollBar()->setValue(verschoben);
        QCOMPARE(tab->horizontalScrollBar()->value(), verschoben);

        // Whole-number arithmetic, so 70, 100 and 160 percent give 19, 28 and 44 pixels, the
        // limits that pfeil_getroffen_data() uses.
        const int zone = 28 * zoom / 100;
        const auto ort = [&](int abstand) {
            // Looked up at each call, because gruppen_schreiben() replaces the items and a reload
            // may move the cells.
            const QRect zelle = tab->visualItemRect(tab->item(0, GRUPPE_BEZEICHNUNG()));
            return QPoint(zelle.left() + abstand, zelle.center().y());
        };
        klicken(tab, ort(zone + 2));
        QVERIFY(liste->offene_gruppen().isEmpty());
        gruppen_schreiben();
        // Exactly on the last pixel of the zone, which still belongs to it; the click two pixels
        // further right did nothing.
        klicken(tab, ort(zone));
        QCOMPARE(liste->offene_gruppen(), QSet<QString>{s("a-1")});
        gruppen_schreiben();
        // A second hit near the left edge closes the group again.
        klicken(tab, ort(2));
        QVERIFY(liste->offene_gruppen().isEmpty());
        // The sources cell of a source row folds nothing.
        gruppen_schreiben();
        // This lands in the name cell of row 1, two pixels from its left edge and thus inside the
        // arrow zone. It is the missing group key that keeps it from folding.
        klicken(tab, tab->visualItemRect(tab->item(1, GRUPPE_BEZEICHNUNG())).topLeft() + QPoint(2, 5));
        QVERIFY(liste->offene_gruppen().isEmpty());
    }

    // The frozen view lies unscrolled over the scrolled table: a click on the arrow it shows
    // folds the group, measured on its own cell.
    void pfeilklick_in_fixierter_ansicht() {
        ZoomTabelle* tab = liste_zeigen();
        gruppen_schreiben();
        tab->setColumnWidth(SPALTE_HAKEN, 60);
        for (int spalte = 1; spalte < tab->columnCount(); ++spalte) tab->setColumnWidth(spalte, 300);
        // The check column and the name column stay in place while the rest scrolls. The widths
        // are set beforehand, so the frozen view is laid out with them.
        tab->fixierte_spalten_setzen({SPALTE_HAKEN, GRUPPE_BEZEICHNUNG()});
        QCoreApplication::processEvents();
        QTableView* fix = tab->fixieransicht;
        QVERIFY(fix->isVisible());
        tab->horizontalScrollBar()->setValue(tab->horizontalScrollBar()->minimum() + 200);
        QCoreApplication::processEvents();
        // Measured anew before every click: each fold reloads, and the reload lays out the
        // table again.
        const auto zelle = [fix] { return fix->visualRect(fix->model()->index(0, GRUPPE_BEZEICHNUNG())); };
        // Guards the test itself: if both views showed the cell at the same place, measuring on
        // the wrong one would go unnoticed.
        QVERIFY(zelle().left() != tab->visualItemRect(tab->item(0, GRUPPE_BEZEICHNUNG())).left());
        klicken(fix, QPoint(zelle().left() + 10, zelle().center().y()));
        QCOMPARE(liste->offene_gruppen(), QSet<QString>{s("a-1")});
        gruppen_schreiben();
        QCoreApplication::processEvents();
        // 40 pixels are beyond the zone of 28, so the group has to stay open as the click before
        // left it.
        klicken(fix, QPoint(zelle().left() + 40, zelle().center().y()));
        QCOMPARE(liste->offene_gruppen(), QSet<QString>{s("a-1")});
        gruppen_schreiben();
        QCoreApplication::processEvents();
        klicken(fix, QPoint(zelle().left() + 3, zelle().center().y()));
        QVERIFY(liste->offene_gruppen().isEmpty());
    }
};

QTEST_MAIN(TestGruppenansicht)
#include "test_gruppenansicht.moc"

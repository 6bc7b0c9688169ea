// The article table's helper classes: ownership of the copy frame, the headers and delegates,
// the copy frame letting the mouse through and its running dashes, the select-all header
// handing presses on section 0 to its callback and drawing its box, the check boxes of the
// cells in their three looks and their toggle through the model, and the cell font that follows
// the table's zoom. Pictures are checked on rendered images, pixel by pixel at known points.
#include "bib/haendlerzelle.h"
#include "tabellen/tabellenklassen.h"
#include "tabellen/zoomtabelle.h"
#include "theme/farben.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QHeaderView>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QVBoxLayout>
#include <QAbstractTableModel>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <memory>

using tabellen::AuswahlKopf;
using tabellen::HakenDelegate;
using tabellen::KopierRahmen;
using tabellen::ZoomZellDelegate;

// Lets the event type travel through a QVariant, as the column "art" of haken_umschalten needs.
Q_DECLARE_METATYPE(QEvent::Type)

namespace {

// Painted where nothing else paints, so every pixel that differs was drawn.
const QColor GRUND(0x80, 0x80, 0x80);

// Expected colours are read from the theme, not written out here, so a changed palette moves the
// expectation with it and only a wrong choice of role fails.
QColor rolle(bool dunkel, const char* name) {
    return QColor(theme::palette(dunkel).at(QString::fromLatin1(name)));
}

// Colour of the dash and the check mark on a filled box, and of the gaps between the copy frame's
// dashes.
const QColor WEISS(0xff, 0xff, 0xff);

// The largest difference in a single channel, from 0 to 255, with alpha left out. It is meant for
// antialiased borders, whose pixels are blends and equal no palette colour exactly: the tests ask
// which colour a pixel is nearer to.
int abstand(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// A box's look as read at three points measured from its top-left corner: inside the dash
// only, on the check mark's first leg only, and on the left border half-way down.
struct Boxbild {
    QColor strich;
    QColor haken;
    QColor rand;
};

// The three points tell the looks apart. With a dash, (5, 7) is white and (5, 10) is not; with a
// check mark it is the other way round; in an empty box both show the surface. links_oben is the
// corner of the 16 x 16 box, without the soft pixel around it, and the three points have to lie
// inside the picture.
Boxbild box_lesen(const QImage& bild, QPoint links_oben) {
    return {bild.pixelColor(links_oben + QPoint(5, 7)), bild.pixelColor(links_oben + QPoint(5, 10)),
            bild.pixelColor(links_oben + QPoint(0, 8))};
}

// The bounding rectangle of every pixel that is not the ground colour.
QRect bemalt(const QImage& bild) {
    // Starts as a null rectangle, which takes on the first differing pixel when united with it. A
    // picture nobody painted on thus returns a null rectangle, and the callers test for that with
    // isNull(). Something drawn in exactly the ground colour would not count.
    QRect flaeche;
    for (int y = 0; y < bild.height(); ++y)
        for (int x = 0; x < bild.width(); ++x)
            if (bild.pixelColor(x, y) != GRUND) flaeche |= QRect(x, y, 1, 1);
    return flaeche;
}

// A new QImage holds undefined pixels; the fill gives bemalt() its ground to compare against.
QImage leeres_bild(QSize groesse) {
    QImage bild(groesse, QImage::Format_ARGB32);
    bild.fill(GRUND);
    return bild;
}

// One cell of the check-mark column on a one-cell table.
struct HakenZelle {
    // The table is never shown. It only supplies a model and an index, while the delegate paints
    // straight into an image, so window, style frame and neighbouring cells cannot disturb the
    // picture.
    QTableWidget tabelle{1, 1};
    // Handed to the table by setItem(), which then owns it; the plain pointer stays valid as long
    // as tabelle lives.
    QTableWidgetItem* zelle = new QTableWidgetItem;

    HakenZelle() {
        // The delegate draws and toggles a box only for a cell that can be checked by the user. No
        // check state is set here, so the case of a missing value can be tested as well.
        zelle->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        tabelle.setItem(0, 0, zelle);
    }
    // Made afresh for each call, since a QModelIndex is not meant to be kept.
    QModelIndex index() const { return tabelle.model()->index(0, 0); }

    QImage malen(const HakenDelegate& delegate, QRect rechteck, QSize bildgroesse = {}) const {
        // Without a given size the picture just reaches the far corner of the cell: QRect(30, 20,
        // 50, 40) needs 80 x 60. The default QSize is invalid, which is what selects this case.
        QImage bild = leeres_bild(bildgroesse.isValid() ? bildgroesse : rechteck.size() + QSize(rechteck.x(), rechteck.y()));
        QPainter maler(&bild);
        QStyleOptionViewItem option;
        option.rect = rechteck;
        option.state = QStyle::State_Enabled;
        delegate.paint(&maler, option, index());
        // Painting is finished before the image is handed out.
        maler.end();
        return bild;
    }
};

// A shown table of three columns whose horizontal header is a select-all header that counts
// the calls of its toggle callback.
struct KopfAufbau {
    QTableWidget tabelle{4, 3};
    AuswahlKopf* kopf = nullptr;
    int umgeschaltet = 0;

    // The callback captures this and counts in umgeschaltet, so the object must stay where it was
    // built; the tests keep it as a local variable. With mit_umschalten false the header gets an
    // empty callback instead. Columns of 80 px give the offsets in auswahl_kopf_druck their
    // meaning.
    explicit KopfAufbau(bool mit_umschalten = true) {
        AuswahlKopf::Umschalten umschalten;
        if (mit_umschalten) umschalten = [this] { ++umgeschaltet; };
        // The null pointer stands in the place of the state callback, so this header has nobody to
        // ask and shows the empty box.
        kopf = new AuswahlKopf(Qt::Horizontal, &tabelle, umschalten, nullptr, theme::palette(false));
        tabelle.setHorizontalHeader(kopf);
        for (int spalte = 0; spalte < 3; ++spalte) tabelle.setColumnWidth(spalte, 80);
        tabelle.resize(400, 200);
        tabelle.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabelle));
    }

    // A point in the given section, `versatz` pixels right of its left edge.
    QPoint in_abschnitt(int abschnitt, int versatz) const {
        // Works in viewport coordinates, as mouse events and logicalIndexAt() expect. With columns
        // of 80 px, section 1 and an offset of 40 give x = 120 while nothing is scrolled.
        return {kopf->sectionViewportPosition(abschnitt) + versatz, kopf->height() / 2};
    }
};

} // namespace

namespace {

// Three columns with titles of several words and cells of a few characters; the middle ones
// have short titles.
class Kurztitelmodell final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    // The parent index is ignored, which is enough for a flat table whose cells have no children.
    int rowCount(const QModelIndex& = {}) const override { return 3; }
    int columnCount(const QModelIndex& = {}) const override { return 4; }
    // Column 0 gets a long text and the others just "12", so in columns 1 and 2 the title and not
    // the cells decides the width. That difference is the room spalten_weichen_der_reihe_nach
    // takes away and gives back.
    QVariant data(const QModelIndex& index, int rolle) const override {
        if (rolle != Qt::DisplayRole) return {};
        return index.column() == 0 ? QStringLiteral("Pommes frites 2,5 kg") : QStringLiteral("12");
    }
    // Columns 1 and 2 have a short title. For 0 and 3 the short-title role returns an invalid
    // value, not an empty string, which is how the model says that there is none.
    QVariant headerData(int abschnitt, Qt::Orientation richtung, int rolle) const override {
        if (richtung != Qt::Horizontal) return {};
        static const QStringList titel{QStringLiteral("Bezeichnung"), QStringLiteral("Artikelnummer beim Hersteller"),
                                       QStringLiteral("Position im Markt"), QStringLiteral("Abstand")};
        static const QStringList kurz{QString(), QStringLiteral("Nummer"), QStringLiteral("Pos."), QString()};
        if (rolle == Qt::DisplayRole) return titel.value(abschnitt);
        if (rolle == tabellen::KURZTITEL_ROLLE && !kurz.value(abschnitt).isEmpty()) return kurz.value(abschnitt);
        return {};
    }
};

// The header's caption of a column as it paints it.
class Kopfsonde final : public tabellen::Umbruchkopf {
public:
    using Umbruchkopf::Umbruchkopf;
    // Fills the style option in the order general settings first, then the section, and reads the
    // text back. The caption can be checked this way without painting; deriving from the header
    // gives access to the two protected methods.
    QString gezeigt(int nummer) const {
        QStyleOptionHeader option;
        initStyleOption(&option);
        initStyleOptionForIndex(&option, nummer);
        return option.text;
    }
    // The width at which the whole title still fits, used as the exact border between the long and
    // the short caption.
    int voll(int nummer) const { return sectionSizeFromContents(nummer).width(); }
};

}  // namespace

// Each slot builds its own widgets, so no state passes from one test to the next and the order
// does not matter. Most visual tests paint into an image and probe single pixels; those that need
// real events or layout show a window first and wait until it is exposed.
class TestTabellenklassen : public QObject {
    Q_OBJECT

private slots:
    // A header title of several words breaks at the space that leaves the longer line the
    // shortest; one word stays as it is.
    void zweizeilig_data() {
        QTest::addColumn<QString>("titel");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("ein wort") << QStringLiteral("Position") << QStringLiteral("Position");
        QTest::newRow("zwei woerter") << QStringLiteral("Markt min.") << QStringLiteral("Markt\nmin.");
        // Breaks after 3, 11 or 17 letters leave longer lines of 21, 13 and 17 letters. 13 is the
        // shortest, so the second space wins.
        QTest::newRow("mitte statt erstes leerzeichen")
            << QStringLiteral("Own selling price (gross)") << QStringLiteral("Own selling\nprice (gross)");
        // Here the first space wins: 14 and 9 letters against 21 and 2.
        QTest::newRow("langes erstes wort") << QStringLiteral("Vergleichswert brutto ab")
                                            << QStringLiteral("Vergleichswert\nbrutto ab");
        QTest::newRow("leer") << QString() << QString();
    }
    void zweizeilig() {
        QFETCH(QString, titel);
        QFETCH(QString, erwartet);
        // A font of equal letters, so the widths are the letters' count on any machine.
        QFont schrift(QStringLiteral("DejaVu Sans Mono"));
        // Where the named family is not installed, the hint steers the font choice to another one
        // with fixed widths.
        schrift.setStyleHint(QFont::Monospace);
        QCOMPARE(tabellen::Umbruchkopf::zweizeilig(titel, QFontMetrics(schrift)), erwartet);
    }

    // A table exactly as high as its rows grows by the sideways bar only while that shows: a
    // table whose columns fit keeps its height (no empty strip under its rows), one whose
    // columns grow past it gains the bar's height, and loses it when they narrow again.
    void hoehe_mit_leiste_data() {
        QTest::addColumn<QList<int>>("breiten");  // the columns' width, one step after the other
        QTest::addColumn<QList<bool>>("leiste");  // whether the table is higher by the bar after each
        // Three columns of 90 px take 270 of the table's 300 px and fit; three of 200 px take 600
        // and do not.
        QTest::newRow("passt") << QList<int>{90} << QList<bool>{false};
        QTest::newRow("zu breit") << QList<int>{200} << QList<bool>{true};
        QTest::newRow("zu breit, dann passend") << QList<int>{200, 90} << QList<bool>{true, false};
        QTest::newRow("passend, dann zu breit, dann passend") << QList<int>{90, 200, 90} << QList<bool>{false, true, false};
    }
    void hoehe_mit_leiste() {
        QFETCH(QList<int>, breiten);
        QFETCH(QList<bool>, leiste);
        QWidget fenster;
        fenster.resize(300, 300);
        auto* tabelle = new QTableWidget(2, 3, &fenster);
        tabelle->setGeometry(0, 0, 300, 100);
        // An upright bar would take width from the columns and could call up the sideways bar in
        // the fitting case.
        tabelle->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A stretched last column would take its width from the room left over and not from
        // resizeSection() below.
        tabelle->horizontalHeader()->setStretchLastSection(false);
        const int grund = 100;
        // The height is fixed before hoehe_mit_leiste() is called; the heights expected below are
        // this one, with or without the bar.
        tabelle->setFixedHeight(grund);
        tabellen::hoehe_mit_leiste(tabelle);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        const int balken = tabelle->horizontalScrollBar()->sizeHint().height();
        // With a bar of height 0 both expected heights would be the same and the test could not
        // fail.
        QVERIFY(balken > 0);
        // The steps run on the same table, one after the other, so a height gained in one step has
        // to be given back in the next. That is the point of the rows with several widths.
        for (qsizetype i = 0; i < breiten.size(); ++i) {
            for (int spalte = 0; spalte < 3; ++spalte) tabelle->horizontalHeader()->resizeSection(spalte, breiten[i]);
            const int soll = grund + (leiste[i] ? balken : 0);
            // Minimum and maximum are both checked because a fixed height is the two being equal.
            // The check is retried, as the height may follow only once events have been processed.
            QTRY_VERIFY2(tabelle->minimumHeight() == soll && tabelle->maximumHeight() == soll,
                         qPrintable(QStringLiteral("step %1: %2..%3 px, %4 wanted").arg(i).arg(tabelle->minimumHeight())
                                        .arg(tabelle->maximumHeight()).arg(soll)));
            // A range above 0 means that there is something to scroll sideways. It ties the
            // expected height to the real state of the bar, not just to the numbers in the row.
            QCOMPARE(tabelle->horizontalScrollBar()->maximum() > 0, leiste[i]);
        }
    }

    // A retailer's cell cuts its name against the names its filler set from the data, not
    // against the cells: set anew after a change in place, the new neighbour counts.
    void haendlerzelle_nach_aenderung_an_ort() {
        // The two long names differ only in "nord" and "sued" close to the end. Cut at the end
        // they would look the same in a narrow column, so once both are present the delegate has
        // to keep the part that tells them apart.
        QTableWidget tabelle(2, 1);
        tabelle.setItemDelegateForColumn(0, new tabellen::HaendlerDelegate(&tabelle));
        const QString nord = QStringLiteral("fachhandel-fuer-gastronomie-und-grossverbraucher-nord.de");
        const QString sued = QStringLiteral("fachhandel-fuer-gastronomie-und-grossverbraucher-sued.de");
        tabelle.setItem(0, 0, new QTableWidgetItem(nord));
        tabelle.setItem(1, 0, new QTableWidgetItem(QStringLiteral("metro.de")));
        tabellen::haendlernamen_setzen(tabelle.model(), 0, {nord, QStringLiteral("metro.de")});
        // 56 characters do not fit into 160 px, so the name has to be cut.
        tabelle.setColumnWidth(0, 160);
        tabelle.resize(300, 200);
        tabelle.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabelle));
        const auto gezeigt = [&](int r) { return testbib::gezeigter_haendler(&tabelle, tabelle.model()->index(r, 0)); };
        // Alone with a short name, the long one keeps its own start.
        QVERIFY2(gezeigt(0).startsWith(QStringLiteral("fachhandel-fuer-g")), qPrintable(gezeigt(0)));
        // Changing the item's text does not touch the stored names; only the call after it makes
        // the new neighbour count.
        tabelle.item(1, 0)->setText(sued);
        tabellen::haendlernamen_setzen(tabelle.model(), 0, {nord, sued});
        QVERIFY2(gezeigt(0) != gezeigt(1), qPrintable(gezeigt(0)));
        QVERIFY2(gezeigt(0).contains(QStringLiteral("nord")), qPrintable(gezeigt(0)));
        // The stored list comes back complete and in the order it was set, so the second call
        // replaced the first list and did not add to it.
        QCOMPARE(tabellen::haendlernamen(tabelle.model(), 0), (QStringList{nord, sued}));
    }

    // Where the cell shows more than the name, the rest stays whole and only the name is cut,
    // at every width: the name filling its room to the pixel leaves the rest its own.
    void haendlerzelle_mit_zusatz_data() {
        QTest::addColumn<QString>("zusatz");
        QTest::newRow("kurz") << QStringLiteral(" · Markt Nord");
        QTest::newRow("mit umlaut") << QStringLiteral(" · Markt Köln-Porz");
    }
    void haendlerzelle_mit_zusatz() {
        QFETCH(QString, zusatz);
        QTableWidget tabelle(1, 1);
        tabelle.setItemDelegateForColumn(0, new tabellen::HaendlerDelegate(&tabelle));
        const QString name = QStringLiteral("fachhandel-fuer-gastronomie-und-grossverbraucher-nord.de");
        auto* zelle = new QTableWidgetItem(QStringLiteral("\u25b8  ") + name + zusatz);
        // The role tells the delegate which part of the shown text is the name. What stands before
        // and after it, the arrow and the addition, must stay whole.
        zelle->setData(tabellen::HAENDLERNAME_ROLLE, name);
        tabelle.setItem(0, 0, zelle);
        tabelle.resize(400, 200);
        tabelle.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabelle));
        // Goes through 101 widths pixel by pixel, so that the width at which the name just fills
        // its room is sure to be among them. An error of one pixel in dividing the room would show
        // only there.
        for (int breite = 220; breite <= 320; ++breite) {
            tabelle.setColumnWidth(0, breite);
            const QString text = testbib::gezeigter_haendler(&tabelle, tabelle.model()->index(0, 0));
            // Arrow and start of the name at the front, ".de" and the addition at the end:
            // whatever was left out must come from the middle of the name.
            QVERIFY2(text.startsWith(QStringLiteral("\u25b8  fach")) && text.endsWith(QStringLiteral(".de") + zusatz),
                     qPrintable(QStringLiteral("%1 at %2 px").arg(text).arg(breite)));
            // The text must also fit. Without this check, a delegate that cuts nothing would pass
            // the one above.
            QVERIFY(tabelle.fontMetrics().horizontalAdvance(text) <= breite);
        }
    }

    // A price's mark loses whole words, never letters of one; the amount stays.
    // A column shows its short title only while it is narrower than its whole title needs; a
    // column without one keeps its title (cut) however narrow.
    void kurztitel_nur_wo_der_titel_nicht_passt_data() {
        QTest::addColumn<int>("spalte");
        QTest::addColumn<int>("weniger");  // pixels below the whole title's width
        QTest::addColumn<QString>("erwartet");  // empty: the whole title, in its two lines
        // 0 leaves the column exactly as wide as the whole title needs, 1 makes it a single pixel
        // too narrow. The pair of rows fixes the switch to the short title to that pixel.
        QTest::newRow("Nummer ganz") << 1 << 0 << QString();
        QTest::newRow("Nummer knapp") << 1 << 1 << QStringLiteral("Nummer");
        QTest::newRow("Position ganz") << 2 << 0 << QString();
        QTest::newRow("Position knapp") << 2 << 1 << QStringLiteral("Pos.");
        // No short title to switch to: the caption stays the full one although it no longer fits.
        QTest::newRow("ohne Kurztitel knapp") << 3 << 1 << QString();
    }
    void kurztitel_nur_wo_der_titel_nicht_passt() {
        QFETCH(int, spalte);
        QFETCH(int, weniger);
        QFETCH(QString, erwartet);
        QTableView tabelle;
        Kurztitelmodell modell;
        auto* kopf = new Kopfsonde(&tabelle);
        tabelle.setHorizontalHeader(kopf);
        tabelle.setModel(&modell);
        // voll() is asked after the model is set, since the width comes from the title the model
        // returns.
        kopf->resizeSection(spalte, kopf->voll(spalte) - weniger);
        // The expected caption is broken by the same function and with the header's own font, so
        // the row does not depend on where the break falls on a given machine.
        const QString ganz = tabellen::Umbruchkopf::zweizeilig(modell.headerData(spalte, Qt::Horizontal, Qt::DisplayRole).toString(),
                                                               kopf->fontMetrics());
        QCOMPARE(kopf->gezeigt(spalte), erwartet.isEmpty() ? ganz : erwartet);
    }

    // The columns that give way narrow from their titles' widths down to their cells' (or their
    // short titles'), the first before the next, where the stretched column would fall below its
    // floor, and widen back to their titles as the room returns.
    void spalten_weichen_der_reihe_nach() {
        QWidget halter;
        auto* rahmen = new QVBoxLayout(&halter);
        // Without margins the table is exactly as wide as halter, which sicht_setzen below relies
        // on.
        rahmen->setContentsMargins(0, 0, 0, 0);
        auto* tabelle = new QTableView(&halter);
        rahmen->addWidget(tabelle);
        Kurztitelmodell modell;
        auto* kopf = new tabellen::Umbruchkopf(tabelle);
        tabelle->setHorizontalHeader(kopf);
        tabelle->setModel(&modell);
        // With the row header gone, only the frame is left between the table's width and its
        // viewport's.
        tabelle->verticalHeader()->hide();
        const int boden = 200;
        // Column 0 takes the spare room but keeps at least 200 px. Columns 1 and 2 give way in the
        // order of the list.
        tabellen::dehnspalte_mit_boden(tabelle, 0, boden, {1, 2});
        halter.resize(1200, 300);
        halter.show();
        QVERIFY(QTest::qWaitForWindowExposed(&halter));
        // sizeHintForColumn() is protected in QTableView but public in its base class, hence the
        // view through the base pointer.
        const auto* ansicht = static_cast<const QAbstractItemView*>(tabelle);
        // How far a column can shrink: to the wider of what its cells need and what the header
        // names as the least width for its title.
        const auto inhalt = [&](int spalte) { return std::max(ansicht->sizeHintForColumn(spalte), kopf->titel_mindestbreite(spalte)); };
        // The width a column goes back to when there is room: that of its full title, but never
        // less than inhalt.
        const auto titel = [&](int spalte) { return std::max(inhalt(spalte), kopf->sectionSizeHint(spalte)); };
        // Text for failures only: the four section widths and the viewport's.
        const auto breiten = [&] {
            return QStringLiteral("%1 %2 %3 %4 in %5")
                .arg(kopf->sectionSize(0)).arg(kopf->sectionSize(1)).arg(kopf->sectionSize(2)).arg(kopf->sectionSize(3))
                .arg(tabelle->viewport()->width());
        };
        QTRY_VERIFY2(kopf->sectionSize(1) == titel(1) && kopf->sectionSize(2) == titel(2), qPrintable(breiten()));
        // Both columns must have something to give. Otherwise the narrow and the wide state would
        // be the same and the steps below would show nothing.
        QVERIFY(titel(1) > inhalt(1) && titel(2) > inhalt(2));
        // Column 3 is not in the list of those that give way. Its width enters the sums below as a
        // constant.
        const int rest = kopf->sectionSize(3);
        // Room for the floor and both titles but a few pixels: the first one gives them.
        const auto sicht_setzen = [&](int breite) {
            // Sets the width of the viewport, not of the window: the difference between table and
            // viewport is added back on.
            halter.resize(breite + (tabelle->width() - tabelle->viewport()->width()), 300);
        };
        // The floor of 200, both titles and column 3 would fit if there were 5 px more. Column 0
        // may not go below its floor, so the 5 px come from column 1 and column 2 stays as it is.
        sicht_setzen(boden + titel(1) + titel(2) + rest - 5);
        QTRY_VERIFY2(kopf->sectionSize(1) == titel(1) - 5 && kopf->sectionSize(2) == titel(2), qPrintable(breiten()));
        // Less than the first can give: it is down to its cells, the next one gives the rest.
        sicht_setzen(boden + inhalt(1) + titel(2) + rest - 3);
        // Column 1 has given all it can, and the 3 px still missing come from column 2. The second
        // column starts only when the first is at its end.
        QTRY_VERIFY2(kopf->sectionSize(1) == inhalt(1) && kopf->sectionSize(2) == titel(2) - 3, qPrintable(breiten()));
        // The room back: both at their titles again.
        sicht_setzen(1200);
        QTRY_VERIFY2(kopf->sectionSize(1) == titel(1) && kopf->sectionSize(2) == titel(2), qPrintable(breiten()));
    }

    void wortweise_gekuerzt_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("bis");  // the widest text that must be cut to
        QTest::addColumn<QString>("erwartet");
        // Two words follow the amount after the dot, then a quantity, so there are several places
        // to cut and each row reaches a different one.
        const QString staffel = QStringLiteral("20,75  \u00b7 Staffel ab 10");
        QTest::newRow("passt") << staffel << staffel << staffel;
        QTest::newRow("ohne menge") << staffel << QStringLiteral("20,75  \u00b7 Staffel ab\u2026")
                                    << QStringLiteral("20,75  \u00b7 Staffel ab\u2026");
        // The room is enough for one letter of "ab" and the ellipsis. Since a word goes as a
        // whole, the text falls back to "Staffel".
        QTest::newRow("ein wort") << staffel << QStringLiteral("20,75  \u00b7 Staffel a\u2026")
                                  << QStringLiteral("20,75  \u00b7 Staffel\u2026");
        // Not even "Staffel" with the ellipsis fits. The dot goes too, as it would have nothing
        // left to separate, and the amount remains.
        QTest::newRow("nur der betrag") << staffel << QStringLiteral("20,75  \u00b7 Sta")
                                        << QStringLiteral("20,75 \u2026");
    }
    void wortweise_gekuerzt() {
        QFETCH(QString, text);
        QFETCH(QString, bis);
        QFETCH(QString, erwartet);
        // The room is measured with the same metrics the function gets, so the rows hold for any
        // default font. The braces keep the line from being read as a function declaration.
        const QFontMetrics masse{QFont()};
        QCOMPARE(tabellen::wortweise_gekuerzt(text, masse, masse.horizontalAdvance(bis)), erwartet);
    }

    void kopier_rahmen_liegt_verborgen_auf_dem_viewport() {
        QTableWidget tabelle(3, 3);
        auto* rahmen = new KopierRahmen(tabelle.viewport(), QColor("#1e6fff"));
        QCOMPARE(rahmen->parentWidget(), tabelle.viewport());
        // This attribute is what lets clicks reach the cells under the frame;
        // kopier_rahmen_laesst_die_maus_durch tests its effect.
        QVERIFY(rahmen->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(rahmen->farbe(), QColor(0x1e, 0x6f, 0xff));
        QCOMPARE(rahmen->phase(), 0);

        // Hidden on its own account: showing the table does not show the frame.
        tabelle.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabelle));
        // isHidden() and not the opposite of isVisible(): it is true only for a widget hidden on
        // its own, whereas an ordinary child would have appeared together with the table.
        QVERIFY(rahmen->isHidden());
    }

    void kopier_rahmen_stirbt_mit_dem_viewport() {
        auto tabelle = std::make_unique<QTableWidget>(1, 1);
        // The QPointer turns null when the frame is deleted, so the test can ask afterwards
        // without touching freed memory. The frame has no owner but the viewport.
        QPointer<KopierRahmen> rahmen = new KopierRahmen(tabelle->viewport(), QColor("#1e6fff"));
        tabelle.reset();
        QVERIFY(!rahmen);
    }

    void kopier_rahmen_laesst_die_maus_durch() {
        QTableWidget tabelle(3, 3);
        tabelle.resize(400, 200);
        auto* rahmen = new KopierRahmen(tabelle.viewport(), QColor("#1e6fff"));
        tabelle.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabelle));
        // The frame must cover the point (10, 10) asked about below.
        rahmen->setGeometry(0, 0, 120, 60);
        rahmen->show();
        rahmen->raise();
        // Makes sure that the null result below comes from the mouse passing through and not from
        // a frame that is hidden.
        QVERIFY(rahmen->isVisible());
        // The hit test finds no child under the frame: a click goes to the table's viewport.
        QCOMPARE(tabelle.viewport()->childAt(QPoint(10, 10)), nullptr);
    }

    void kopier_rahmen_farbe_aus_text() {
        QWidget wirt;
        // The colour can also be given as text, in the form the palettes use.
        KopierRahmen rahmen(&wirt, QStringLiteral("#0b62d4"));
        QCOMPARE(rahmen.farbe(), QColor(0x0b, 0x62, 0xd4));
    }

    void kopier_rahmen_phase_laeuft_um() {
        QWidget wirt;
        KopierRahmen rahmen(&wirt, Qt::red);
        QList<int> phasen;
        for (int i = 0; i < 5; ++i) {
            rahmen.phase_weiter();
            phasen << rahmen.phase();
        }
        // Steps of 2 running round at 8: after 6 comes 0, so four steps make one full turn.
        QCOMPARE(phasen, (QList<int>{2, 4, 6, 0, 2}));
    }

    void kopier_rahmen_zeichnet_striche_auf_weiss() {
        QWidget wirt;
        const QColor blau(0x1e, 0x6f, 0xff);
        KopierRahmen rahmen(&wirt, blau);
        rahmen.resize(64, 24);
        QImage bild = leeres_bild(rahmen.size());
        // The last argument switches off the render flags. By default the widget's background
        // would be painted as well and would cover the ground colour that the checks look for.
        rahmen.render(&bild, {}, {}, {});

        // Nothing is filled: inside the border the ground stays.
        QCOMPARE(bemalt(bild).size(), rahmen.size());
        // The border is 2 px wide, so in a frame of 64 x 24 the inside runs from (2, 2) to (61,
        // 21). The two outer points sit in the innermost corners, right next to the border.
        for (const QPoint innen : {QPoint(2, 2), QPoint(32, 12), QPoint(61, 21)})
            QCOMPARE(bild.pixelColor(innen), GRUND);

        // The two pixels of every edge are dash colour or white, and both show on each edge.
        auto kante_pruefen = [&](const QList<QPoint>& punkte) {
            int blaue = 0;
            int weisse = 0;
            for (const QPoint& p : punkte) {
                // Exact comparison is possible because the lines run along whole pixels: a blended
                // colour counts as foreign and fails.
                const QColor farbe = bild.pixelColor(p);
                if (farbe == blau) ++blaue;
                else if (farbe == WEISS) ++weisse;
                else QFAIL(qPrintable(QStringLiteral("fremde Farbe %1 bei %2,%3").arg(farbe.name()).arg(p.x()).arg(p.y())));
            }
            // Both colours must occur, since a border in a single colour would pass the loop
            // above.
            QVERIFY(blaue > 0);
            QVERIFY(weisse > 0);
        };
        // Corners aside, where the pen's joins decide.
        QList<QPoint> oben, links;
        // Columns 2 to 61 leave out the two pixels at either end that belong to the side edges.
        for (int x = 2; x < 62; ++x) oben << QPoint(x, 0) << QPoint(x, 1);
        for (int y = 2; y < 22; ++y) links << QPoint(0, y) << QPoint(1, y);
        kante_pruefen(oben);
        kante_pruefen(links);
    }

    void kopier_rahmen_striche_laufen() {
        QWidget wirt;
        KopierRahmen rahmen(&wirt, QColor("#1e6fff"));
        rahmen.resize(80, 30);
        // Renders the frame in its present phase, on a fresh ground each time so that nothing of
        // an earlier picture shows through.
        auto bild = [&rahmen] {
            QImage b = leeres_bild(rahmen.size());
            rahmen.render(&b, {}, {}, {});
            return b;
        };
        const QImage anfang = bild();
        rahmen.phase_weiter();
        const QImage versetzt = bild();
        QVERIFY(versetzt != anfang);
        // Two pen widths of offset move the top edge's pattern 4 pixels to the left.
        for (int x = 8; x < 60; ++x)
            QCOMPARE(versetzt.pixelColor(x, 0), anfang.pixelColor(x + 4, 0));
        // Three more steps lead from phase 2 over 4 and 6 back to 0. The picture must then equal
        // the first one exactly, or the dashes would jump at the end of each turn.
        rahmen.phase_weiter();
        rahmen.phase_weiter();
        rahmen.phase_weiter();
        QCOMPARE(rahmen.phase(), 0);
        QCOMPARE(bild(), anfang);
    }

    void haken_box_aussehen_data() {
        QTest::addColumn<bool>("dunkel");
        QTest::addColumn<QVariant>("stand");
        QTest::addColumn<QString>("art");

        for (const bool dunkel : {false, true}) {
            const char* thema = dunkel ? "dunkel" : "hell";
            QTest::addRow("%s, ohne wert", thema) << dunkel << QVariant() << "leer";
            QTest::addRow("%s, nicht angehakt", thema) << dunkel << QVariant(int(Qt::Unchecked)) << "leer";
            QTest::addRow("%s, teilweise", thema) << dunkel << QVariant(int(Qt::PartiallyChecked)) << "strich";
            QTest::addRow("%s, angehakt", thema) << dunkel << QVariant(int(Qt::Checked)) << "haken";
            // A value outside the three states is drawn like a checked box.
            QTest::addRow("%s, unerwartet 3", thema) << dunkel << QVariant(3) << "haken";
        }
    }

    void haken_box_aussehen() {
        QFETCH(bool, dunkel);
        QFETCH(QVariant, stand);
        QFETCH(QString, art);

        HakenZelle zelle;
        // For the row without a value the role is left unset, so the delegate meets an invalid
        // QVariant and not a 0.
        if (stand.isValid()) zelle.zelle->setData(Qt::CheckStateRole, stand);
        HakenDelegate delegate(theme::palette(dunkel));
        // A 40 x 34 cell has its centre at (19, 16): the box's top-left corner is (11, 8).
        const QImage bild = zelle.malen(delegate, QRect(0, 0, 40, 34));
        const Boxbild box = box_lesen(bild, QPoint(11, 8));

        const QColor flaeche = rolle(dunkel, "flaeche");
        const QColor akzent = rolle(dunkel, "akzent");
        if (art == QLatin1String("leer")) {
            QCOMPARE(box.strich, flaeche);
            QCOMPARE(box.haken, flaeche);
            // The border is the strong border colour, not the surface.
            QVERIFY(abstand(box.rand, rolle(dunkel, "rand_stark")) < abstand(box.rand, flaeche));
        } else {
            QCOMPARE(box.strich, art == QLatin1String("strich") ? WEISS : akzent);
            QCOMPARE(box.haken, art == QLatin1String("haken") ? WEISS : akzent);
            // The border of a filled box is antialiased, so it only has to be close to the accent
            // colour.
            QVERIFY(abstand(box.rand, akzent) < 40);
        }
        // Only the box is drawn: no native indicator, no text, no background.
        QCOMPARE(bemalt(bild), QRect(10, 7, 18, 18));
    }

    void haken_box_mittig_und_fest_data() {
        QTest::addColumn<QRect>("zelle");
        QTest::newRow("klein") << QRect(0, 0, 24, 22);
        QTest::newRow("gross") << QRect(0, 0, 120, 60);
        QTest::newRow("ungerade") << QRect(0, 0, 33, 27);
        // For this cell the integer centre is ((30 + 79) / 2, (20 + 59) / 2) = (54, 39), so the
        // painted area must start at (45, 30). It shows that the cell's position is taken into
        // account and not just its size.
        QTest::newRow("versetzt") << QRect(30, 20, 50, 40);
    }

    // The box keeps 16 x 16 whatever the cell's size (and so the table's zoom), centred on the
    // cell's integer centre; the antialiased border reaches one pixel beyond it.
    void haken_box_mittig_und_fest() {
        QFETCH(QRect, zelle);
        HakenZelle haken;
        haken.zelle->setCheckState(Qt::Checked);
        HakenDelegate delegate(theme::palette(false));
        // The picture is larger than any of the cells, so paint outside the cell would show up
        // too.
        const QImage bild = haken.malen(delegate, zelle, QSize(200, 120));
        const QPoint mitte = zelle.center();
        QCOMPARE(bemalt(bild), QRect(mitte.x() - 9, mitte.y() - 9, 18, 18));
    }

    void haken_zelle_ohne_ankreuzen_nur_grund() {
        HakenZelle haken;
        haken.zelle->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        haken.zelle->setCheckState(Qt::Checked);
        haken.zelle->setText(QStringLiteral("Text"));
        HakenDelegate delegate(theme::palette(false));
        // The state is checked and a text is set, yet neither appears: without the flag for
        // checking, the cell stays as empty as if it had no content.
        QVERIFY(bemalt(haken.malen(delegate, QRect(0, 0, 60, 34))).isNull());

        // The style's background does show, a selected cell included.
        QImage bild = leeres_bild(QSize(60, 34));
        QPainter maler(&bild);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 60, 34);
        // A selected cell needs a visible background, so the highlight is set to a colour found
        // nowhere else here.
        option.state = QStyle::State_Enabled | QStyle::State_Selected;
        option.palette.setColor(QPalette::Highlight, Qt::green);
            option.showDecorationSelected = true;
        delegate.paint(&maler, option, haken.index());
        maler.end();
        QCOMPARE(bild.pixelColor(30, 5), QColor(Qt::green));
        // (30, 17) lies where the box would be, with the cell's centre at (29, 16). Green there
        // means that the background was painted and no box on top of it.
        QCOMPARE(bild.pixelColor(30, 17), QColor(Qt::green));
    }

    void haken_umschalten_data() {
        QTest::addColumn<QVariant>("vorher");
        QTest::addColumn<QEvent::Type>("art");
        QTest::addColumn<Qt::MouseButton>("taste");
        QTest::addColumn<bool>("behandelt");
        QTest::addColumn<int>("nachher");

        const auto los = QEvent::MouseButtonRelease;
        QTest::newRow("ohne wert, links") << QVariant() << los << Qt::LeftButton << true << 2;
        QTest::newRow("nicht angehakt, links") << QVariant(0) << los << Qt::LeftButton << true << 2;
        // There is no way back to the partial state by clicking: checked goes to unchecked, and
        // the other values in these rows go to checked.
        QTest::newRow("teilweise, links wird angehakt") << QVariant(1) << los << Qt::LeftButton << true << 2;
        QTest::newRow("angehakt, links") << QVariant(2) << los << Qt::LeftButton << true << 0;
        QTest::newRow("unerwartet 3, links") << QVariant(3) << los << Qt::LeftButton << true << 2;
        QTest::newRow("rechts") << QVariant(0) << los << Qt::RightButton << false << 0;
        QTest::newRow("mitte") << QVariant(2) << los << Qt::MiddleButton << false << 2;
        QTest::newRow("nur gedrueckt") << QVariant(0) << QEvent::MouseButtonPress << Qt::LeftButton << false << 0;
        QTest::newRow("bewegt") << QVariant(0) << QEvent::MouseMove << Qt::NoButton << false << 0;
        // Reported as handled but without a change. In Qt a double click is followed by a release
        // of its own, and that release does the toggling; changing the state here too would cancel
        // it out.
        QTest::newRow("doppelklick") << QVariant(0) << QEvent::MouseButtonDblClick << Qt::LeftButton << true << 0;
        // QStyledItemDelegate toggles on the space key, this delegate does not.
        QTest::newRow("leertaste") << QVariant(0) << QEvent::KeyPress << Qt::NoButton << false << 0;
    }

    void haken_umschalten() {
        QFETCH(QVariant, vorher);
        QFETCH(QEvent::Type, art);
        QFETCH(Qt::MouseButton, taste);
        QFETCH(bool, behandelt);
        QFETCH(int, nachher);

        HakenZelle haken;
        if (vorher.isValid()) haken.zelle->setData(Qt::CheckStateRole, vorher);
        // Set up after the starting value is stored, so that this first change is not counted.
        QSignalSpy geaendert(&haken.tabelle, &QTableWidget::itemChanged);
        HakenDelegate delegate(theme::palette(false));
        QStyleOptionViewItem option;
        // Far from the box: where the click lands does not matter.
        option.rect = QRect(0, 0, 200, 34);
        // The box would sit around (99, 16); the click lands near the upper right corner of the
        // cell.
        const QPointF punkt(195, 2);

        std::unique_ptr<QEvent> ereignis;
        // On a release the button is already up, so the event's set of held buttons is empty; the
        // other mouse events name their button as held.
        if (art == QEvent::KeyPress)
            ereignis = std::make_unique<QKeyEvent>(art, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        else
            ereignis = std::make_unique<QMouseEvent>(art, punkt, punkt, taste,
                                                     art == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(taste),
                                                     Qt::NoModifier);
        QCOMPARE(delegate.editorEvent(ereignis.get(), haken.tabelle.model(), option, haken.index()), behandelt);
        QCOMPARE(HakenDelegate::_stand_int(haken.zelle->data(Qt::CheckStateRole)), nachher);
        // The model may be written to only when the value really changes. A missing value counts
        // as 0, so going from there to 2 is one change, while rows with the same state before and
        // after must send no signal.
        const bool gewechselt = nachher != HakenDelegate::_stand_int(vorher);
        QCOMPARE(geaendert.count(), gewechselt ? 1 : 0);
    }

    void haken_ohne_ankreuzen_bleibt() {
        HakenZelle haken;
        haken.zelle->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        haken.zelle->setCheckState(Qt::Unchecked);
        HakenDelegate delegate(theme::palette(false));
        const QPointF punkt(5, 5);
        // Both events that a checkable cell takes are refused here, and returning false leaves
        // them to the view.
        for (const auto art : {QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick}) {
            QMouseEvent ereignis(art, punkt, punkt, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QVERIFY(!delegate.editorEvent(&ereignis, haken.tabelle.model(), QStyleOptionViewItem(), haken.index()));
        }
        QCOMPARE(haken.zelle->checkState(), Qt::Unchecked);
    }

    // On a shown table: clicks anywhere in the cell toggle it, the space key does not.
    void haken_klick_in_der_tabelle() {
        QTableWidget tabelle(2, 2);
        tabelle.setEditTriggers(QAbstractItemView::NoEditTriggers);
        // setItemDelegateForColumn() does not take ownership, so the table is given as parent.
        auto* delegate = new HakenDelegate(theme::palette(false), &tabelle);
        tabelle.setItemDelegateForColumn(0, delegate);
        for (int zeile = 0; zeile < 2; ++zeile) {
            auto* zelle = new QTableWidgetItem;
            zelle->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            zelle->setCheckState(Qt::Unchecked);
            tabelle.setItem(zeile, 0, zelle);
        }
        tabelle.setColumnWidth(0, 120);
        tabelle.resize(300, 200);
        tabelle.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabelle));

        const QRect zelle = tabelle.visualItemRect(tabelle.item(0, 0));
        // Three pixels in from the corner, well away from the box in the middle of a column 120 px
        // wide.
        const QPoint am_rand = zelle.topLeft() + QPoint(3, 3);
        QTest::mouseClick(tabelle.viewport(), Qt::LeftButton, {}, am_rand);
        QCOMPARE(tabelle.item(0, 0)->checkState(), Qt::Checked);
        QTest::mouseClick(tabelle.viewport(), Qt::LeftButton, {}, zelle.center());
        QCOMPARE(tabelle.item(0, 0)->checkState(), Qt::Unchecked);
        // The right button goes last, on an unchecked cell: a toggle would leave it checked.
        QTest::mouseClick(tabelle.viewport(), Qt::RightButton, {}, zelle.center());
        QCOMPARE(tabelle.item(0, 0)->checkState(), Qt::Unchecked);

        // Key presses go to the widget with the focus and concern its current cell, so both are
        // set first. Row 1 has not been clicked and must stay unchecked.
        tabelle.setFocus();
        tabelle.setCurrentCell(1, 0);
        QTest::keyClick(&tabelle, Qt::Key_Space);
        QCOMPARE(tabelle.item(1, 0)->checkState(), Qt::Unchecked);
    }

    void auswahl_kopf_gehoert_der_tabelle() {
        auto tabelle = std::make_unique<QTableWidget>(2, 2);
        // The header is not installed in the table, so it is the parent alone that deletes it
        // here.
        QPointer<AuswahlKopf> kopf =
            new AuswahlKopf(Qt::Horizontal, tabelle.get(), nullptr, nullptr, theme::palette(false));
        QCOMPARE(kopf->parent(), tabelle.get());
        QCOMPARE(kopf->orientation(), Qt::Horizontal);
        // A plain QHeaderView starts with clickable sections off; the select-all header turns them
        // on itself.
        QVERIFY(kopf->sectionsClickable());
        QCOMPARE(kopf->farben(), theme::palette(false));
        tabelle.reset();
        QVERIFY(!kopf);
    }

    void auswahl_kopf_zustand_vom_rueckruf() {
        QTableWidget tabelle(1, 1);
        // These headers live on the stack and are declared after the table, so they go first and
        // the table does not try to delete them. Without a callback the state counts as unchecked.
        AuswahlKopf ohne(Qt::Horizontal, &tabelle, nullptr, nullptr, theme::palette(false));
        QCOMPARE(ohne.zustand(), Qt::Unchecked);

        Qt::CheckState stand = Qt::PartiallyChecked;
        // The lambda refers to stand, so changing the variable changes the answer without a word
        // to the header.
        AuswahlKopf mit(Qt::Horizontal, &tabelle, nullptr, [&stand] { return stand; }, theme::palette(false));
        QCOMPARE(mit.zustand(), Qt::PartiallyChecked);
        stand = Qt::Checked;  // asked afresh every time
        QCOMPARE(mit.zustand(), Qt::Checked);
    }

    void auswahl_kopf_farben_setzen() {
        QTableWidget tabelle(1, 1);
        AuswahlKopf kopf(Qt::Horizontal, &tabelle, nullptr, nullptr, theme::palette(false));
        kopf.farben_setzen(theme::palette(true));
        QCOMPARE(kopf.farben(), theme::palette(true));
    }

    void auswahl_kopf_druck_data() {
        QTest::addColumn<int>("abschnitt");
        QTest::addColumn<int>("versatz");
        QTest::addColumn<Qt::MouseButton>("taste");
        QTest::addColumn<int>("umschaltungen");

        QTest::newRow("abschnitt 0, mitte, links") << 0 << 40 << Qt::LeftButton << 1;
        // The right button toggles as well, unlike in the cells, where only the left one does.
        QTest::newRow("abschnitt 0, rechte taste") << 0 << 40 << Qt::RightButton << 1;
        QTest::newRow("abschnitt 0, nahe am linken rand") << 0 << 1 << Qt::LeftButton << 1;
        // With a section of 80 px, 1 and 78 lie right at its borders. A standard header would take
        // a press near a border as the start of a change of width; in section 0 it must still
        // toggle.
        QTest::newRow("abschnitt 0, nahe am rechten rand") << 0 << 78 << Qt::LeftButton << 1;
        QTest::newRow("abschnitt 1") << 1 << 40 << Qt::LeftButton << 0;
        QTest::newRow("abschnitt 2") << 2 << 40 << Qt::LeftButton << 0;
    }

    void auswahl_kopf_druck() {
        QFETCH(int, abschnitt);
        QFETCH(int, versatz);
        QFETCH(Qt::MouseButton, taste);
        QFETCH(int, umschaltungen);

        KopfAufbau aufbau;
        QSignalSpy gedrueckt(aufbau.kopf, &QHeaderView::sectionPressed);
        const QPoint punkt = aufbau.in_abschnitt(abschnitt, versatz);
        // Confirms that the point really lies in the section meant, before anything is pressed.
        QCOMPARE(aufbau.kopf->logicalIndexAt(punkt), abschnitt);
        QTest::mousePress(aufbau.kopf->viewport(), taste, {}, punkt);
        // The release is sent as well, so that a toggle on release would push the count above 1.
        QTest::mouseRelease(aufbau.kopf->viewport(), taste, {}, punkt);

        QCOMPARE(aufbau.umgeschaltet, umschaltungen);
        if (abschnitt == 0) {
            // The base header never sees the press in section 0.
            QCOMPARE(gedrueckt.count(), 0);
        } else if (taste == Qt::LeftButton) {
            // In the other sections the press must reach the base class, which reports it once,
            // with the logical index of the section.
            QCOMPARE(gedrueckt.count(), 1);
            QCOMPARE(gedrueckt.at(0).at(0).toInt(), abschnitt);
        }
    }

    void auswahl_kopf_druck_ohne_rueckruf() {
        KopfAufbau aufbau(false);
        QSignalSpy gedrueckt(aufbau.kopf, &QHeaderView::sectionPressed);
        QTest::mousePress(aufbau.kopf->viewport(), Qt::LeftButton, {}, aufbau.in_abschnitt(0, 40));
        // The press in section 0 is swallowed even when there is no callback to hand it to.
        QCOMPARE(gedrueckt.count(), 0);
        QCOMPARE(aufbau.umgeschaltet, 0);
    }

    void auswahl_kopf_box_data() {
        QTest::addColumn<bool>("mit_zustand");
        QTest::addColumn<int>("stand");
        QTest::addColumn<QString>("art");
        // stand is checked here on purpose: without a callback the value has no way to the header,
        // so the box stays empty.
        QTest::newRow("ohne rueckruf") << false << int(Qt::Checked) << "leer";
        QTest::newRow("nicht angehakt") << true << int(Qt::Unchecked) << "leer";
        QTest::newRow("teilweise") << true << int(Qt::PartiallyChecked) << "strich";
        QTest::newRow("angehakt") << true << int(Qt::Checked) << "haken";
        QTest::newRow("unerwartet 3") << true << 3 << "haken";
    }

    void auswahl_kopf_box() {
        QFETCH(bool, mit_zustand);
        QFETCH(int, stand);
        QFETCH(QString, art);

        for (const bool dunkel : {false, true}) {
            QTableWidget tabelle(2, 3);
            AuswahlKopf::Zustand zustand;
            if (mit_zustand) zustand = [stand] { return static_cast<Qt::CheckState>(stand); };
            // Built with the light palette in both rounds. The dark one is set only after the
            // table is shown, so the second round also tests the change of colours.
            auto* kopf = new AuswahlKopf(Qt::Horizontal, &tabelle, nullptr, zustand, theme::palette(false));
            tabelle.setHorizontalHeader(kopf);
            for (int spalte = 0; spalte < 3; ++spalte) tabelle.setColumnWidth(spalte, 80);
            tabelle.resize(400, 200);
            tabelle.show();
            QVERIFY(QTest::qWaitForWindowExposed(&tabelle));
            if (dunkel) kopf->farben_setzen(theme::palette(true));

            const QImage bild = kopf->viewport()->grab().toImage();
            const QRect abschnitt(kopf->sectionViewportPosition(0), 0, kopf->sectionSize(0), kopf->viewport()->height());
            const QPoint mitte = abschnitt.center();
            // The box is 16 px wide, so its corner lies 8 px up and left of the section's centre,
            // the same rule as in the cells. box_lesen can be used for both.
            const Boxbild box = box_lesen(bild, mitte - QPoint(8, 8));
            const QColor flaeche = rolle(dunkel, "flaeche");
            const QColor akzent = rolle(dunkel, "akzent");
            if (art == QLatin1String("leer")) {
                QCOMPARE(box.strich, flaeche);
                QCOMPARE(box.haken, flaeche);
                QVERIFY(abstand(box.rand, rolle(dunkel, "rand_stark")) < abstand(box.rand, flaeche));
            } else {
                QCOMPARE(box.strich, art == QLatin1String("strich") ? WEISS : akzent);
                QCOMPARE(box.haken, art == QLatin1String("haken") ? WEISS : akzent);
            }
        }
    }

    // Outside the box every section looks exactly as in a standard header.
    void auswahl_kopf_sonst_wie_standard() {
        // Both tables go through the same steps, so the header is the one difference between them.
        // Column 0 has an empty label, as text there would lie under the box.
        auto aufbauen = [](QTableWidget& tabelle, QHeaderView* kopf) {
            tabelle.setHorizontalHeader(kopf);
            tabelle.setHorizontalHeaderLabels({QString(), QStringLiteral("Bezeichnung"), QStringLiteral("Preis")});
            for (int spalte = 0; spalte < 3; ++spalte) tabelle.setColumnWidth(spalte, 80);
            tabelle.resize(400, 200);
            tabelle.show();
        };
        QTableWidget mit(2, 3);
        auto* kopf = new AuswahlKopf(Qt::Horizontal, &mit, nullptr, [] { return Qt::Checked; }, theme::palette(false));
        aufbauen(mit, kopf);
        QTableWidget ohne(2, 3);
        auto* standard = new QHeaderView(Qt::Horizontal, &ohne);
        // AuswahlKopf has clickable sections, so the header it is compared with needs them too;
        // the setting can change how a style draws the sections.
        standard->setSectionsClickable(true);
        aufbauen(ohne, standard);
        QVERIFY(QTest::qWaitForWindowExposed(&mit));
        QVERIFY(QTest::qWaitForWindowExposed(&ohne));

        const QImage a = kopf->viewport()->grab().toImage();
        const QImage b = standard->viewport()->grab().toImage();
        QCOMPARE(a.size(), b.size());
        const QPoint mitte = QRect(kopf->sectionViewportPosition(0), 0, 80, a.height()).center();
        // The box with its soft edge of one pixel on each side, 324 pixels in all.
        const QRect box(mitte.x() - 9, mitte.y() - 9, 18, 18);
        int anders_in_box = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                if (box.contains(x, y)) {
                    // Adds 1 for each pixel that differs.
                    anders_in_box += a.pixelColor(x, y) != b.pixelColor(x, y);
                } else if (a.pixelColor(x, y) != b.pixelColor(x, y)) {
                    QFAIL(qPrintable(QStringLiteral("Unterschied bei %1,%2").arg(x).arg(y)));
                }
            }
        // Shows that the box was drawn at all: two headers without one would be equal everywhere
        // and pass the loop.
        QVERIFY(anders_in_box > 100);
    }

    // The state is asked at each paint; a new palette repaints the header with no further call.
    void auswahl_kopf_malt_neu() {
        int gefragt = 0;
        QTableWidget tabelle(1, 2);
        auto* kopf = new AuswahlKopf(
            Qt::Horizontal, &tabelle, nullptr,
            [&gefragt] {
                // Counts how often the header asks, which stands in for counting its paints.
                ++gefragt;
                return Qt::Unchecked;
            },
            theme::palette(false));
        tabelle.setHorizontalHeader(kopf);
        tabelle.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabelle));
        // Painting comes through the event loop, so the first question may arrive a little after
        // the window is shown.
        QTRY_VERIFY(gefragt > 0);

        // Taken after the first paint, so that only later questions count.
        const int vorher = gefragt;
        kopf->farben_setzen(theme::palette(true));
        QTRY_VERIFY(gefragt > vorher);
    }

    void haken_delegate_besitz() {
        // Without a parent the caller owns the delegate; with one, it dies together with the
        // parent, as the QPointer below shows.
        HakenDelegate frei(theme::palette(false));
        QCOMPARE(frei.parent(), nullptr);
        QCOMPARE(frei.farben(), theme::palette(false));

        auto eltern = std::make_unique<QObject>();
        QPointer<HakenDelegate> eigen = new HakenDelegate(theme::palette(true), eltern.get());
        QCOMPARE(eigen->parent(), eltern.get());
        QCOMPARE(eigen->farben(), theme::palette(true));
        eltern.reset();
        QVERIFY(!eigen);
    }

    void haken_delegate_farben_setzen() {
        HakenDelegate delegate(theme::palette(false));
        delegate.farben_setzen(theme::palette(true));
        QCOMPARE(delegate.farben(), theme::palette(true));
    }

    void stand_int_data() {
        QTest::addColumn<QVariant>("stand");
        QTest::addColumn<int>("erwartet");

        QTest::newRow("leer") << QVariant() << 0;
        QTest::newRow("enum nicht angehakt") << QVariant::fromValue(Qt::Unchecked) << 0;
        QTest::newRow("enum teilweise") << QVariant::fromValue(Qt::PartiallyChecked) << 1;
        QTest::newRow("enum angehakt") << QVariant::fromValue(Qt::Checked) << 2;
        QTest::newRow("int 0") << QVariant(0) << 0;
        QTest::newRow("int 1") << QVariant(1) << 1;
        QTest::newRow("int 2") << QVariant(2) << 2;
        // Values are passed on as they are and not held to the range 0 to 2; the callers decide
        // what a 3 means.
        QTest::newRow("int 3 ohne begrenzung") << QVariant(3) << 3;
        QTest::newRow("int negativ") << QVariant(-1) << -1;
        QTest::newRow("long long") << QVariant(qlonglong(2)) << 2;
        // Text and floating-point values count as 0. QVariant::toInt() would turn both into 2, so
        // the function goes by the stored type and not by what can be converted.
        QTest::newRow("text") << QVariant(QStringLiteral("2")) << 0;
        QTest::newRow("kommazahl") << QVariant(2.0) << 0;
    }

    void stand_int() {
        QFETCH(QVariant, stand);
        QFETCH(int, erwartet);
        QCOMPARE(HakenDelegate::_stand_int(stand), erwartet);
    }

    void stand_int_ohne_variant() {
        // Called with plain enum values and an int, not with a ready QVariant; the result is the
        // same.
        QCOMPARE(HakenDelegate::_stand_int(Qt::Unchecked), 0);
        QCOMPARE(HakenDelegate::_stand_int(Qt::PartiallyChecked), 1);
        QCOMPARE(HakenDelegate::_stand_int(Qt::Checked), 2);
        QCOMPARE(HakenDelegate::_stand_int(7), 7);
    }

    void stand_int_aus_zelle_data() {
        QTest::addColumn<int>("stand");
        QTest::newRow("nicht angehakt") << int(Qt::Unchecked);
        QTest::newRow("teilweise") << int(Qt::PartiallyChecked);
        QTest::newRow("angehakt") << int(Qt::Checked);
    }

    // What a table item hands over under the check-state role, as the delegate will read it.
    void stand_int_aus_zelle() {
        QFETCH(int, stand);
        QTableWidgetItem zelle;
        zelle.setCheckState(static_cast<Qt::CheckState>(stand));
        // Closes the gap to the table above: whichever type the item stores the state in, it must
        // be one that the function accepts.
        QCOMPARE(HakenDelegate::_stand_int(zelle.data(Qt::CheckStateRole)), stand);
        QTableWidgetItem ohne;
        QCOMPARE(HakenDelegate::_stand_int(ohne.data(Qt::CheckStateRole)), 0);
    }

    void zoom_zell_schrift_data() {
        QTest::addColumn<bool>("mit_tabelle");
        QTest::addColumn<bool>("pixelschrift");
        QTest::addColumn<double>("erwartet");
        QTest::newRow("folgt der tabelle") << true << false << 14.5;
        // A font set in pixels has no point size, and pointSizeF() returns -1. There is nothing to
        // follow then, so the cell keeps its own 9 points.
        QTest::newRow("pixelschrift der tabelle") << true << true << 9.0;
        QTest::newRow("ohne tabelle") << false << false << 9.0;
    }

    void zoom_zell_schrift() {
        QFETCH(bool, mit_tabelle);
        QFETCH(bool, pixelschrift);
        QFETCH(double, erwartet);

        tabellen::ZoomTabelle tabelle(1, 1);
        QFont tabellenschrift = tabelle.font();
        if (pixelschrift) tabellenschrift.setPixelSize(30);
        else tabellenschrift.setPointSizeF(14.5);
        tabelle.setFont(tabellenschrift);

        auto* zelle = new QTableWidgetItem(QStringLiteral("x"));
        // Family, bold and italic are set so that the checks at the end can show that only the
        // size is taken from the table.
        QFont eigen(QStringLiteral("Serif"));
        eigen.setPointSizeF(9.0);
        eigen.setBold(true);
        eigen.setItalic(true);
        zelle->setFont(eigen);
        tabelle.setItem(0, 0, zelle);

        ZoomZellDelegate delegate(mit_tabelle ? &tabelle : nullptr);
        QStyleOptionViewItem option;
        // Asks for the prepared option directly; no painting is needed to see the font.
        delegate.initStyleOption(&option, tabelle.model()->index(0, 0));
        QCOMPARE(option.font.pointSizeF(), erwartet);
        QVERIFY(option.font.bold());
        QVERIFY(option.font.italic());
        QCOMPARE(option.font.family(), eigen.family());
        QCOMPARE(option.text, QStringLiteral("x"));
    }

    void zoom_zell_ohne_tabelle_wie_basis() {
        QTableWidget tabelle(1, 1);
        auto* zelle = new QTableWidgetItem(QStringLiteral("Preis 12,50"));
        zelle->setBackground(Qt::yellow);
        tabelle.setItem(0, 0, zelle);
        const QModelIndex index = tabelle.model()->index(0, 0);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 120, 34);
        option.state = QStyle::State_Enabled;

        auto malen = [&](const QStyledItemDelegate& delegate) {
            QImage bild = leeres_bild(QSize(120, 34));
            QPainter maler(&bild);
            delegate.paint(&maler, option, index);
            return bild;
        };
        const QImage eigen = malen(ZoomZellDelegate());
        QCOMPARE(eigen, malen(QStyledItemDelegate()));
        // Two untouched pictures would be equal as well. The yellow near the corner proves that
        // the cell was painted.
        QCOMPARE(eigen.pixelColor(118, 2), QColor(Qt::yellow));
    }

    // Under the article table: the current row shows as selected and the current cell's frame
    // is drawn over the box.
    void haken_mit_tabelle_zeile_und_rahmen() {
        tabellen::ZoomTabelle tabelle(2, 2);
        // The table gets the dark palette and the delegate the light one, so a frame in the
        // table's accent can be told from a box in the delegate's.
        tabelle.auswahl_farben_setzen(theme::palette(true));
        for (int zeile = 0; zeile < 2; ++zeile) {
            auto* zelle = new QTableWidgetItem;
            zelle->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            zelle->setCheckState(Qt::Checked);
            tabelle.setItem(zeile, 0, zelle);
        }
        // Makes row 0 current through its other column: the cell painted first lies in the current
        // row without being the current cell.
        tabelle.setCurrentCell(0, 1);
        HakenDelegate delegate(theme::palette(false), &tabelle);

        auto malen = [&](int zeile, QRect rechteck) {
            QImage bild = leeres_bild(rechteck.size());
            QPainter maler(&bild);
            QStyleOptionViewItem option;
            option.rect = rechteck;
            // The option does not say selected, so a green background can only come from the
            // delegate asking the table for its current row.
            option.state = QStyle::State_Enabled;
            option.palette.setColor(QPalette::Highlight, Qt::green);
            option.showDecorationSelected = true;
            delegate.paint(&maler, option, tabelle.model()->index(zeile, 0));
            return bild;
        };
        const QColor akzent = rolle(false, "akzent");
        // Row 0 is the current row: selected background around the box.
        QImage bild = malen(0, QRect(0, 0, 40, 34));
        QCOMPARE(bild.pixelColor(2, 2), QColor(Qt::green));
        QCOMPARE(box_lesen(bild, QPoint(11, 8)).strich, akzent);
        // Row 1 is not: only the box.
        QCOMPARE(bemalt(malen(1, QRect(0, 0, 40, 34))), QRect(10, 7, 18, 18));

        // The current cell: in a cell as small as the box, the frame lies over the box's edge.
        tabelle.setCurrentCell(1, 0);
        // The centre of an 18 x 16 cell is (8, 7), which puts the box's corner at (0, -1): it
        // fills the cell and the frame has to lie on it.
        bild = malen(1, QRect(0, 0, 18, 16));
        const QColor fokus = tabelle.fokusfarbe();
        QCOMPARE(fokus, rolle(true, "akzent"));
        QCOMPARE(bild.pixelColor(1, 8), fokus);
        QCOMPARE(bild.pixelColor(8, 1), fokus);
        // With that corner the dash point is read at (5, 6), inside the frame, where the box must
        // still show.
        QCOMPARE(box_lesen(bild, QPoint(0, -1)).strich, akzent);
    }

    void zoom_zell_mit_tabelle() {
        tabellen::ZoomTabelle tabelle(2, 3);
        for (int zeile = 0; zeile < 2; ++zeile)
            for (int spalte = 0; spalte < 3; ++spalte)
                tabelle.setItem(zeile, spalte, new QTableWidgetItem(QString()));
        // Row 0 then holds both cases, the current cell in column 1 and mere neighbours beside it.
        tabelle.setCurrentCell(0, 1);
        ZoomZellDelegate delegate(&tabelle);

        auto malen = [&](int zeile, int spalte) {
            QImage bild = leeres_bild(QSize(60, 34));
            QPainter maler(&bild);
            QStyleOptionViewItem option;
            option.rect = QRect(0, 0, 60, 34);
            option.state = QStyle::State_Enabled;
            option.palette.setColor(QPalette::Highlight, Qt::green);
            option.showDecorationSelected = true;
            delegate.paint(&maler, option, tabelle.model()->index(zeile, spalte));
            return bild;
        };
        // Another cell of the current row paints selected, without a frame.
        QImage bild = malen(0, 2);
        QCOMPARE(bild.pixelColor(1, 17), QColor(Qt::green));
        QCOMPARE(bild.pixelColor(30, 17), QColor(Qt::green));
        // The current cell gets the frame on top.
        bild = malen(0, 1);
        // (1, 17) is on the left edge, half-way down: green in the neighbour above, the focus
        // colour here. The middle stays green, so the frame does not fill the cell.
        QCOMPARE(bild.pixelColor(1, 17), tabelle.fokusfarbe());
        QCOMPARE(bild.pixelColor(30, 17), QColor(Qt::green));
        // Another row: untouched.
        QVERIFY(bemalt(malen(1, 1)).isNull());
    }

    void zoom_zell_delegate_wie_styled_delegate() {
        ZoomZellDelegate frei;
        QCOMPARE(frei.parent(), nullptr);

        tabellen::ZoomTabelle tabelle;
        // The table brings its own delegate of this type and is its parent, so no caller has to
        // install or delete one.
        auto* delegate = qobject_cast<ZoomZellDelegate*>(tabelle.itemDelegate());
        QVERIFY(delegate);
        QCOMPARE(delegate->parent(), &tabelle);
    }
};

// Supplies main() with the application object that the widgets in these tests need.
QTEST_MAIN(TestTabellenklassen)
#include "test_tabellenklassen.moc"

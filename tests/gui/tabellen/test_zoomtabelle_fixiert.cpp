// Frozen leading columns of the article table: which indices are taken, the overlay's columns,
// order, widths and place, the table's left margin and scroll range, the scroll position kept
// across a change, width changes in either header, and the views following each other.
#include "tabellen/zoomtabelle.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

using tabellen::ZoomTabelle;

namespace {

// A shown table, 60 rows, with the given column widths.
struct Aufbau {
    ZoomTabelle tabelle;

    // The window is shown and awaited here because the checks read real geometry, and margins,
    // header heights and scroll ranges are only settled once the layout has run. The table takes
    // ownership of the items it is given.
    explicit Aufbau(const QList<int>& breiten, QSize groesse = QSize(500, 300))
        : tabelle(60, static_cast<int>(breiten.size())) {
        for (int z = 0; z < tabelle.rowCount(); ++z)
            for (int s = 0; s < tabelle.columnCount(); ++s)
                tabelle.setItem(z, s, new QTableWidgetItem(QStringLiteral("%1/%2").arg(z).arg(s)));
        for (int s = 0; s < breiten.size(); ++s) tabelle.setColumnWidth(s, breiten[s]);
        tabelle.resize(groesse);
        tabelle.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabelle));
    }

    // The overlay is a public member of the table, so tests can drive its header, scroll bar and
    // selection directly.
    QTableView* fix() const { return tabelle.fixieransicht; }
    QScrollBar* waagrecht() const { return tabelle.horizontalScrollBar(); }
    // The viewport margins, read from where the viewport sits inside the frame.
    int rand_links() const { return tabelle.viewport()->geometry().left() - tabelle.frameWidth(); }
    // Measured like the left margin: the distance from the inner edge of the frame to the
    // viewport, which is the room the horizontal header occupies.
    int rand_oben() const { return tabelle.viewport()->geometry().top() - tabelle.frameWidth(); }

    // The overlay's shown columns, left to right.
    QList<int> fix_reihenfolge() const {
        // The loop runs over visual positions and maps each to its logical column. The header's
        // count includes hidden sections, so these have to be filtered out to leave only what the
        // overlay shows.
        QList<int> spalten;
        QHeaderView* kopf = fix()->horizontalHeader();
        for (int v = 0; v < kopf->count(); ++v) {
            const int logisch = kopf->logicalIndex(v);
            if (!fix()->isColumnHidden(logisch)) spalten << logisch;
        }
        return spalten;
    }

    // Overlay, margin and scroll minimum all show the frozen width `breite`.
    void pruefe_breite(int breite) const {
        // Overlay, margin and scroll bar are checked together because they have to agree: the
        // margin keeps the viewport clear of the overlay, and the scroll minimum equals the same
        // width, so at the leftmost position the frozen columns are already scrolled out behind
        // it.
        QVERIFY(fix()->isVisible());
        QCOMPARE(rand_links(), breite);
        QCOMPARE(waagrecht()->minimum(), breite);
        QVERIFY(waagrecht()->value() >= breite);
        const int f = tabelle.frameWidth();
        // The overlay starts at the inner corner of the frame and covers header plus viewport
        // height, so it ends where the viewport ends and leaves the horizontal scroll bar free.
        QCOMPARE(fix()->geometry(),
                 QRect(f, f, breite, tabelle.horizontalHeader()->height() + tabelle.viewport()->height()));
    }
};

// Ten columns of 100 make 1000 pixels in a window 500 wide, so there is something to scroll
// horizontally.
QList<int> zehn_spalten() {
    return QList<int>(10, 100);
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. Each test builds its own table, so no frozen columns or widths carry
// over.
class TestZoomtabelleFixiert : public QObject {
    Q_OBJECT

private slots:
    void auswahl_der_spalten_data() {
        QTest::addColumn<QList<int>>("spalten");
        QTest::addColumn<QList<int>>("erwartet");
        // With ten columns the valid indices are 0 to 9, which drops 99 and -1. Column 1 is hidden
        // by the test, and the second 3 is a duplicate, so only the first 3 remains.
        QTest::newRow("ungueltige und doppelte fallen weg") << QList<int>{3, 1, 3, 99, -1} << QList<int>{3};
        QTest::newRow("reihenfolge bleibt") << QList<int>{2, 0} << QList<int>{2, 0};
        QTest::newRow("leer") << QList<int>{} << QList<int>{};
        // 10 lies just past the last index 9, -5 is negative and 1 is hidden, so the result is the
        // same as for an empty list.
        QTest::newRow("nur ungueltige") << QList<int>{10, -5, 1} << QList<int>{};
    }

    void auswahl_der_spalten() {
        QFETCH(QList<int>, spalten);
        QFETCH(QList<int>, erwartet);
        Aufbau a(zehn_spalten());
        // Hidden before the call on purpose: columns that are hidden at this moment are not taken,
        // while one hidden later stays in the list.
        a.tabelle.setColumnHidden(1, true);
        a.tabelle.fixierte_spalten_setzen(spalten);
        QCOMPARE(a.tabelle.fixierte_spalten(), erwartet);
        if (erwartet.isEmpty()) {
            QVERIFY(a.fix()->isHidden());
            QCOMPARE(a.rand_links(), 0);
            QCOMPARE(a.waagrecht()->minimum(), 0);
        } else {
            // The overlay shows the frozen columns in the list's order, whatever the table's.
            QCOMPARE(a.fix_reihenfolge(), erwartet);
            // Every column is 100 wide, so {2, 0} gives a frozen width of 200.
            a.pruefe_breite(100 * static_cast<int>(erwartet.size()));
        }
    }

    void scrollwert_bleibt_hinter_der_fixierung() {
        Aufbau a({150, 90, 100, 100, 100, 100, 100, 100, 100, 100});
        a.tabelle.fixierte_spalten_setzen({0});
        a.pruefe_breite(150);
        a.waagrecht()->setValue(400);
        // The distance scrolled past the frozen part is kept: 400 - 150 = 250 pixels, and with the
        // new frozen width of 90 the value becomes 250 + 90 = 340.
        a.tabelle.fixierte_spalten_setzen({1});
        QCOMPARE(a.waagrecht()->value(), 340);
        a.pruefe_breite(90);

        a.tabelle.fixierte_spalten_setzen({0});
        // 150 is the minimum while column 0 is frozen, so the distance past the frozen part is 0
        // and releasing the column must land at 0.
        a.waagrecht()->setValue(150);
        a.tabelle.fixierte_spalten_setzen({});
        QCOMPARE(a.waagrecht()->value(), 0);
        QVERIFY(a.fix()->isHidden());
        QCOMPARE(a.rand_links(), 0);
        QCOMPARE(a.waagrecht()->minimum(), 0);

        a.tabelle.fixierte_spalten_setzen({0});
        // Releasing takes the frozen width off the value: 400 - 150 = 250, so the same columns
        // stay in view.
        a.waagrecht()->setValue(400);
        a.tabelle.fixierte_spalten_setzen({});
        QCOMPARE(a.waagrecht()->value(), 250);
    }

    void bereich_beginnt_bei_der_fixierung() {
        Aufbau a({150, 100, 100, 100, 100, 100, 100, 100, 100, 100});
        a.tabelle.fixierte_spalten_setzen({0});
        QScrollBar* leiste = a.waagrecht();

        // A range set from outside starts at 0, as the base view would set it. The table lifts the
        // minimum to the frozen width 150 and leaves the maximum of 800 alone.
        leiste->setRange(0, 800);
        QCOMPARE(leiste->minimum(), 150);
        QCOMPARE(leiste->maximum(), 800);
        // The maximum 100 lies below the frozen width, so it is lifted to 150 as well. The range
        // then holds a single value and the bar cannot be moved.
        leiste->setRange(0, 100);
        QCOMPARE(leiste->minimum(), 150);
        QCOMPARE(leiste->maximum(), 150);
        QCOMPARE(leiste->value(), 150);

        // Already starting at the frozen width: the maximum is not looked at.
        leiste->setRange(150, 700);
        // Called directly with a range that would need correcting. The bar itself already starts
        // at 150, so the passed 50 must not replace the maximum of 700.
        a.tabelle._horizontalbereich_fixieren(0, 50);
        QCOMPARE(leiste->maximum(), 700);

        // Without frozen columns a range from 0 stays.
        a.tabelle.fixierte_spalten_setzen({});
        leiste->setRange(0, 300);
        QCOMPARE(leiste->minimum(), 0);
        QCOMPARE(leiste->maximum(), 300);
    }

    void dehnende_spalte_wird_interaktiv() {
        Aufbau a({100, 100, 100, 100});
        QHeaderView* kopf = a.tabelle.horizontalHeader();
        kopf->setSectionResizeMode(3, QHeaderView::Stretch);
        // The stretched width has to be laid out before the widths are recorded, otherwise the
        // comparison below would start from a stale value.
        QApplication::processEvents();
        QList<int> vorher;
        for (int s = 0; s < 4; ++s) vorher << a.tabelle.columnWidth(s);

        // Freezing switches the stretching column to Interactive but keeps the width it had
        // reached by stretching. Releasing the frozen columns does not bring Stretch back.
        a.tabelle.fixierte_spalten_setzen({0});
        QCOMPARE(kopf->sectionResizeMode(3), QHeaderView::Interactive);
        for (int s = 0; s < 4; ++s) QCOMPARE(a.tabelle.columnWidth(s), vorher[s]);
        a.tabelle.fixierte_spalten_setzen({});
        QCOMPARE(kopf->sectionResizeMode(3), QHeaderView::Interactive);
    }

    void verborgene_spalte_behaelt_breite() {
        Aufbau a(zehn_spalten());
        a.tabelle.setColumnWidth(5, 130);
        // A hidden column reports width 0, so freezing must not store that as its width. Shown
        // again, the column has to return with 130.
        a.tabelle.setColumnHidden(5, true);
        a.tabelle.fixierte_spalten_setzen({0});
        a.tabelle.setColumnHidden(5, false);
        QCOMPARE(a.tabelle.columnWidth(5), 130);
    }

    void breite_im_overlay_ziehen() {
        Aufbau a({150, 100, 100, 100, 100, 100, 100, 100, 100, 100});
        a.tabelle.fixierte_spalten_setzen({0});
        // Stands for dragging the column edge in the overlay. The new width goes to the table's
        // column, and margin, scroll minimum and overlay size follow from there.
        a.fix()->horizontalHeader()->resizeSection(0, 200);
        QCOMPARE(a.tabelle.columnWidth(0), 200);
        QCOMPARE(a.fix()->columnWidth(0), 200);
        a.pruefe_breite(200);
        // The table's own width change was remembered as base width.
        QCOMPARE(a.tabelle.basisbreite(0).value_or(-1), 200.0);
    }

    void breite_in_der_tabelle() {
        Aufbau a(zehn_spalten());
        a.tabelle.fixierte_spalten_setzen({0, 1});
        // The opposite direction: a change in the table reaches the overlay, and the frozen width
        // becomes 100 + 60 = 160.
        a.tabelle.setColumnWidth(1, 60);
        QCOMPARE(a.fix()->columnWidth(1), 60);
        a.pruefe_breite(160);
    }

    void verborgene_fixierte_spalte() {
        Aufbau a(zehn_spalten());
        a.tabelle.fixierte_spalten_setzen({0, 2});
        a.tabelle.setColumnHidden(2, true);
        // The header reports the width 0 before it marks the column hidden; the width is
        // right at once, the overlay's columns after the next refresh.
        a.pruefe_breite(100);
        // A new size makes the table refresh, after which the overlay must have dropped column 2.
        a.tabelle.resize(510, 300);
        QApplication::processEvents();
        a.pruefe_breite(100);
        QCOMPARE(a.fix_reihenfolge(), QList<int>{0});
        // The list keeps the hidden column, which is why showing it again below restores the width
        // of 200 without another call to fixierte_spalten_setzen.
        QCOMPARE(a.tabelle.fixierte_spalten(), (QList<int>{0, 2}));

        a.tabelle.setColumnHidden(2, false);
        a.pruefe_breite(200);
        QCOMPARE(a.fix_reihenfolge(), (QList<int>{0, 2}));
    }

    void weniger_spalten_im_modell() {
        Aufbau a(zehn_spalten());
        a.tabelle.fixierte_spalten_setzen({0, 7});
        // Column 7 no longer exists, so only column 0 counts towards the width. The list still
        // holds 7 for the time when the model has that column again.
        a.tabelle.setColumnCount(5);
        a.tabelle.resize(520, 300);
        QApplication::processEvents();
        a.pruefe_breite(100);
        QCOMPARE(a.tabelle.fixierte_spalten(), (QList<int>{0, 7}));

        a.tabelle.setColumnCount(10);
        // An explicit width makes the expected sum independent of the default width of new
        // columns: 100 + 80 = 180.
        a.tabelle.setColumnWidth(7, 80);
        a.pruefe_breite(180);
    }

    void alle_sichtbaren_spalten() {
        Aufbau a({100, 100, 100});
        a.tabelle.setColumnHidden(1, true);
        a.tabelle.fixierte_spalten_setzen({0, 1, 2});
        a.pruefe_breite(200);
        // With columns 0 and 2 both frozen, nothing is left to scroll. The maximum must still not
        // fall below the minimum of 200.
        QVERIFY(a.waagrecht()->maximum() >= 200);
    }

    void rand_oben_und_rechts() {
        Aufbau a(zehn_spalten());
        a.tabelle.fixierte_spalten_setzen({0});
        QCOMPARE(a.rand_oben(), a.tabelle.horizontalHeader()->height());
        // The header starts where the viewport starts, right of the overlay.
        QCOMPARE(a.tabelle.horizontalHeader()->geometry().left(), a.tabelle.frameWidth() + 100);
        // Equal header heights keep the overlay's rows level with the table's rows.
        QCOMPARE(a.fix()->horizontalHeader()->height(), a.tabelle.horizontalHeader()->height());
    }

    void neue_zeilen_behalten_den_rand() {
        // The base view lays out its viewport again when rows arrive; the margin must survive.
        Aufbau a(zehn_spalten());
        a.tabelle.fixierte_spalten_setzen({0, 1});
        a.tabelle.setRowCount(200);
        a.tabelle.insertRow(0);
        QApplication::processEvents();
        a.pruefe_breite(200);
    }

    void senkrecht_gekoppelt() {
        Aufbau a(zehn_spalten());
        a.tabelle.fixierte_spalten_setzen({0});
        // The bars count pixels: with one step per row, 60 rows could not reach 123. Both
        // directions are checked, since either view can be the one being scrolled.
        a.tabelle.verticalScrollBar()->setValue(123);
        QCOMPARE(a.fix()->verticalScrollBar()->value(), 123);
        a.fix()->verticalScrollBar()->setValue(47);
        QCOMPARE(a.tabelle.verticalScrollBar()->value(), 47);
    }

    void zeilenhoehe_uebernommen() {
        Aufbau a(zehn_spalten());
        // No column is frozen here, so the overlay has to follow row heights even when it is not
        // in use.
        a.tabelle.setRowHeight(4, 77);
        QCOMPARE(a.fix()->rowHeight(4), 77);
    }

    void auswahl_im_overlay_ist_die_der_tabelle() {
        Aufbau a(zehn_spalten());
        a.tabelle.fixierte_spalten_setzen({0});
        // The selection is made through the overlay's own selection model and read back through
        // the table's item.
        a.fix()->selectionModel()->select(a.fix()->model()->index(3, 0), QItemSelectionModel::ClearAndSelect);
        QVERIFY(a.tabelle.item(3, 0)->isSelected());
    }

    // The overlay paints the current row as the table does, and a second selected cell
    // outside the frozen columns ends the highlight there too.
    void overlay_malt_aktive_zeile() {
        Aufbau a(zehn_spalten());
        // Text and grid lines share the colour of the cell background, so the pixel sampled below
        // tells selected from unselected without hitting a glyph or a line.
        a.tabelle.setStyleSheet(QStringLiteral("QTableView{background:#ffffff;gridline-color:#ffffff;}"
                                               "QTableView::item{background:#ffffff;color:#ffffff;}"
                                               "QTableView::item:selected{background:#00ff00;color:#00ff00;}"));
        a.tabelle.setShowGrid(false);
        a.fix()->setShowGrid(false);
        a.tabelle.fixierte_spalten_setzen({0});
        // The current cell lies in column 4, outside the frozen part. The overlay must still paint
        // its own cell of row 1 as selected.
        a.tabelle.setCurrentCell(1, 4);
        QApplication::processEvents();
        // Renders the overlay's viewport and samples a point 10 pixels inside the cell of column 0
        // in the given row.
        const auto pixel = [&](int zeile) {
            const QImage bild = a.fix()->viewport()->grab().toImage();
            const QRect zelle = a.fix()->visualRect(a.fix()->model()->index(zeile, 0));
            return QColor(bild.pixel(zelle.left() + 10, zelle.top() + 10));
        };
        const QColor gruen(QStringLiteral("#00ff00"));
        const QColor weiss(QStringLiteral("#ffffff"));
        QCOMPARE(pixel(1), gruen);
        QCOMPARE(pixel(2), weiss);

        a.tabelle.selectionModel()->select(a.tabelle.model()->index(1, 6), QItemSelectionModel::Select);
        QApplication::processEvents();
        QCOMPARE(pixel(1), weiss);
    }

    void zoom_mit_fixierung() {
        Aufbau a(zehn_spalten());
        a.tabelle.fixierte_spalten_setzen({0, 1});
        a.tabelle.zoom_setzen(150);
        // At 150 percent two columns of 100 become 150 each, so the frozen width is 300. The
        // overlay's default row height scales too.
        a.pruefe_breite(300);
        QCOMPARE(a.fix()->columnWidth(0), 150);
        QCOMPARE(a.fix()->verticalHeader()->defaultSectionSize(), 51);
    }

    void ersetzter_kopf_meldet_zuerst_der_tabelle() {
        Aufbau a(zehn_spalten());
        auto* kopf = new QHeaderView(Qt::Horizontal, &a.tabelle);
        // Qt calls slots in the order they were connected. The table must connect to the new
        // header inside this call to run before handlers added later.
        a.tabelle.setHorizontalHeader(kopf);
        a.tabelle.fixierte_spalten_setzen({0});

        // A handler connected after the header was set sees overlay and base width updated.
        QList<int> overlay;
        QList<double> basis;
        connect(kopf, &QHeaderView::sectionResized, &a.tabelle, [&](int spalte, int, int) {
            overlay << a.fix()->columnWidth(spalte);
            basis << a.tabelle.basisbreite(spalte).value_or(-1);
        });
        a.tabelle.setColumnWidth(0, 140);
        // One entry in each list also shows that the width change was reported exactly once.
        QCOMPARE(overlay, QList<int>{140});
        QCOMPARE(basis, QList<double>{140.0});
        a.pruefe_breite(140);

        // A move of a section refreshes the overlay too.
        kopf->moveSection(3, 0);
        QCOMPARE(a.fix_reihenfolge(), QList<int>{0});
        a.pruefe_breite(140);
    }
};

QTEST_MAIN(TestZoomtabelleFixiert)
#include "test_zoomtabelle_fixiert.moc"
